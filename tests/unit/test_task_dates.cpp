// HB_TEST_IN_TWO_ZONES: dates without a zone stay on their wall clock.
// The task screens' dates without widgets: the strict ISO 8601 reading of the
// analysis' texts, the pre-filled due date, the shown due date and time of
// the editor and the new-task screen, the history's time, and the new-task
// form's changed rule.
#include <QTest>

#include "services/task_dates.h"

namespace {
// Builds a value without a zone. The optional from fromFields is dereferenced at once, so pass
// only fields that form a real date. The last argument is in microseconds.
DateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int us = 0)
{
    return *DateTime::fromFields(y, m, d, h, min, s, us);
}
// The final true marks the fields as UTC; the same rule about real dates applies as for local.
DateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return *DateTime::fromFields(y, m, d, h, min, 0, 0, true);
}
TaskEventDateCandidateModel candidate(const QString &date, const QString &time)
{
    TaskEventDateCandidateModel c;
    c.date = date;
    c.time = time;
    return c;
}
} // namespace

class TestTaskDates : public QObject {
    Q_OBJECT
private slots:
    // In the rows that must be refused, the expected value is a mere filler that the test does not
    // look at.
    void parsesByTheGrammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<DateTime>("expected");
        QTest::newRow("date") << "2025-03-14" << true << local(2025, 3, 14);
        QTest::newRow("basic date") << "20250314" << true << local(2025, 3, 14);
        QTest::newRow("T hh:mm:ss") << "2025-03-14T10:30:00" << true << local(2025, 3, 14, 10, 30);
        QTest::newRow("blank hh:mm") << "2025-06-01 09:00" << true << local(2025, 6, 1, 9, 0);
        QTest::newRow("hour alone") << "2025-06-01T09" << true << local(2025, 6, 1, 9);
        // The fraction is a decimal part of a second: .25 becomes 250,000 microseconds, not 25.
        QTest::newRow("fraction") << "2025-06-01T09:00:05.25" << true << local(2025, 6, 1, 9, 0, 5, 250000);
        QTest::newRow("Z") << "2025-03-14T08:30:00Z" << true << utc(2025, 3, 14, 8, 30);
        // An offset is taken off and the value is then held as UTC: 09:30 at +01:00 is 08:30. In
        // the next row 03:30 at -05 gives 08:30 as well.
        QTest::newRow("+01:00") << "2025-03-14T09:30+01:00" << true << utc(2025, 3, 14, 8, 30);
        QTest::newRow("-05") << "2025-03-14T03:30-05" << true << utc(2025, 3, 14, 8, 30);
        QTest::newRow("one-digit hour") << "2025-06-01 9:00" << false << DateTime();
        // Hyphens stand in both places or in neither; one alone matches neither the extended nor
        // the basic form.
        QTest::newRow("mixed hyphens") << "2025-0314" << false << DateTime();
        QTest::newRow("month 13") << "2025-13-01" << false << DateTime();
        // A day beyond the end of its month is refused and not carried over into March.
        QTest::newRow("30 February") << "2025-02-30" << false << DateTime();
        QTest::newRow("hour 24") << "2025-03-14T24:00" << false << DateTime();
        QTest::newRow("zone without time") << "2025-03-14Z" << false << DateTime();
        QTest::newRow("trailing newline") << "2025-03-14\n" << false << DateTime();
        QTest::newRow("words") << "next Friday" << false << DateTime();
        QTest::newRow("empty") << "" << false << DateTime();
    }
    void parsesByTheGrammar()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(DateTime, expected);
        const std::optional<DateTime> got = parseTaskIsoDate(text);
        // Must come before the dereference below: the comparison ends the test when a readable
        // text gave no value.
        QCOMPARE(got.has_value(), ok);
        if (ok) {
            QVERIFY2(got->identical(expected), qPrintable(got->toIso()));
        }
    }

    // A task tries its due date first and then its start, an event the other way round. The
    // candidates come into play when neither can be read, and then just the first one counts.
    void prefillsTheDueDate_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("candidateTime");
        QTest::addColumn<QString>("expected"); // local ISO, or "" for none
        QTest::addColumn<int>("selected");     // -1: none
        QTest::newRow("task reads due first") << "task" << "2025-03-10" << "2025-03-14" << "" << "2025-03-14T00:00:00.000" << -1;
        QTest::newRow("task falls back to start") << "task" << "2025-03-10" << "" << "" << "2025-03-10T00:00:00.000" << -1;
        QTest::newRow("event reads start first") << "event" << "2025-03-10T08:00" << "2025-03-14" << "" << "2025-03-10T08:00:00.000" << -1;
        QTest::newRow("event falls back to due") << "event" << "" << "2025-03-14T10:30:00" << "" << "2025-03-14T10:30:00.000" << -1;
        // An unreadable text is passed over like an empty one, so the event goes on to its due
        // date.
        QTest::newRow("unreadable start, due read") << "event" << "soon" << "20250314" << "" << "2025-03-14T00:00:00.000" << -1;
        // The candidate's date and time are read together as 2025-06-01 at 09:00, and its index 0
        // is reported as the selected one.
        QTest::newRow("first candidate") << "event" << "" << "" << "09:00" << "2025-06-01T09:00:00.000" << 0;
        // The strict reading wants a two-digit hour, so the first candidate fails. The result
        // stays empty although the second candidate could be read.
        QTest::newRow("one-digit hour: no due date") << "event" << "" << "" << "9:00" << "" << -1;
    }
    void prefillsTheDueDate()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, due);
        QFETCH(QString, candidateTime);
        QFETCH(QString, expected);
        QFETCH(int, selected);
        TaskEventItemModel item = newTaskEventItemModel();
        item.type = type;
        item.start = start;
        item.due = due;
        // The second candidate is readable but never tried.
        const QList<TaskEventDateCandidateModel> candidates = {candidate("2025-06-01", candidateTime),
                                                               candidate("2025-07-01", "10:00")};
        const TaskPrefill p = prefillDue(item, candidates);
        // A missing due date becomes an empty text, which is how the rows write none.
        QCOMPARE(p.due ? p.due->toIso() : QString(), expected);
        // -1 cannot be a list index, so it can stand for no selected candidate without hiding a
        // real one.
        QCOMPARE(p.selectedCandidate.value_or(-1), selected);
    }

    // The two screens differ by one blank: the editor puts two before the joining word, the
    // new-task screen one. Each row holds both texts so that neither gets adapted to the other.
    void showsTheDueDate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("at");
        QTest::addColumn<DateTime>("value");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("newTask");
        QTest::newRow("en usa afternoon") << "en" << "usa" << "at" << local(2025, 3, 14, 14, 5)
                                          << "03/14/2025  at 2:05 PM" << "03/14/2025 at 2:05 PM";
        // Midnight counts as a date without a time, so no time is shown. A task really due at
        // 00:00 looks the same.
        QTest::newRow("en midnight") << "en" << "usa" << "at" << local(2025, 3, 14) << "03/14/2025" << "03/14/2025";
        // Half past midnight has a time to show, and the twelve-hour clock writes hour 0 as 12 AM.
        // Noon in the next row stays 12 but turns to PM.
        QTest::newRow("en 00:30") << "en" << "usa" << "at" << local(2025, 3, 14, 0, 30)
                                  << "03/14/2025  at 12:30 AM" << "03/14/2025 at 12:30 AM";
        QTest::newRow("en noon") << "en" << "usa" << "at" << local(2025, 3, 14, 12, 0)
                                 << "03/14/2025  at 12:00 PM" << "03/14/2025 at 12:00 PM";
        QTest::newRow("en 10:30") << "en" << "usa" << "at" << local(2025, 3, 14, 10, 30)
                                  << "03/14/2025  at 10:30 AM" << "03/14/2025 at 10:30 AM";
        QTest::newRow("fr eu") << "fr" << "eu" << "à" << local(2025, 3, 14, 14, 5)
                               << "14/03/2025  à 14:05" << "14/03/2025 à 14:05";
        QTest::newRow("es midnight") << "es" << "eu" << "a las" << local(2025, 3, 14) << "14/03/2025" << "14/03/2025";
        // Just the hour and the minute decide whether there is a time: 00:00:30 is still shown as
        // a bare date.
        QTest::newRow("seconds do not count") << "fr" << "eu" << "à" << local(2025, 3, 14, 0, 0, 30)
                                              << "14/03/2025" << "14/03/2025";
    }
    // The joining word is handed in by the caller together with the language, so these functions
    // can be tested without a label table.
    void showsTheDueDate()
    {
        QFETCH(QString, language);
        QFETCH(QString, format);
        QFETCH(QString, at);
        QFETCH(DateTime, value);
        QFETCH(QString, editor);
        QFETCH(QString, newTask);
        QCOMPARE(editorDueText(value, language, format, at), editor);
        QCOMPARE(newTaskDueText(value, language, format, at), newTask);
    }

    // The history keeps the 24-hour clock even with the usa format, unlike the due texts above;
    // the format changes just the order of day and month.
    void historyTimeIsTwentyFourHour()
    {
        QCOMPARE(historyEntryTime(local(2025, 3, 14, 9, 5), "usa"), QStringLiteral("03/14/2025 · 09:05"));
        QCOMPARE(historyEntryTime(local(2025, 3, 14, 21, 40), "eu"), QStringLiteral("14/03/2025 · 21:40"));
    }

    void daysAreCountedOnTheCalendar()
    {
        // Across the change to summer time (30 March 2025 in Europe).
        QCOMPARE(calendarDaysFrom(QDate(2025, 3, 29), localDate(local(2025, 3, 30, 23, 0))), 1);
        // The time of day has no weight: 23:59 on the same date is 0 days, and 00:01 on the date
        // before is already -1.
        QCOMPARE(calendarDaysFrom(QDate(2025, 3, 14), localDate(local(2025, 3, 14, 23, 59))), 0);
        QCOMPARE(calendarDaysFrom(QDate(2025, 3, 14), localDate(local(2025, 3, 13, 0, 1))), -1);
        // The held date of a UTC value is its UTC calendar day.
        QCOMPARE(heldDate(utc(2025, 3, 14, 23, 30)), QDate(2025, 3, 14));
    }

    // The rows vary one field at a time against the item built in the test. Blanks at either end
    // of a text are no change, while emptying the description is.
    void formChangedRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("important");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("changed");
        QTest::newRow("as found") << "Pay rent" << "From the lease" << false << "TODO" << false << false;
        QTest::newRow("blanks added") << "Pay rent  " << " From the lease\n" << false << "TODO" << false << false;
        QTest::newRow("title changed") << "Pay the rent" << "From the lease" << false << "TODO" << false << true;
        QTest::newRow("description changed") << "Pay rent" << "" << false << "TODO" << false << true;
        QTest::newRow("important") << "Pay rent" << "From the lease" << true << "TODO" << false << true;
        QTest::newRow("status") << "Pay rent" << "From the lease" << false << "BLOCKED" << false << true;
        // Once the form is done nothing counts as changed, even though every other field differs
        // here.
        QTest::newRow("done") << "Other" << "" << true << "BLOCKED" << true << false;
    }
    void formChangedRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, important);
        QFETCH(QString, status);
        QFETCH(bool, done);
        QFETCH(bool, changed);
        TaskEventItemModel item = newTaskEventItemModel();
        // The leading blank is deliberate: the row named as found passes the title without it, so
        // the item's own text has to be trimmed for the comparison too.
        item.title = QStringLiteral(" Pay rent");
        item.sourceSnippet = QStringLiteral("From the lease");
        QCOMPARE(newTaskFormChanged(item, title, description, important, status, done), changed);
    }

    // Status codes match in either case, and to-do takes the caller's accent unchanged. BLOCKED
    // has two colours, chosen by the second argument, so a colour must be checked with both values
    // of it.
    void statusColours()
    {
        const QColor accent(0x12, 0x34, 0x56);
        QCOMPARE(taskStatusColor("todo", true, accent), accent);
        QCOMPARE(taskStatusColor("BLOCKED", true, accent), QColor::fromRgba(0xFFFF6B6B));
        QCOMPARE(taskStatusColor("blocked", false, accent), QColor::fromRgba(0xFFC92A2A));
        QCOMPARE(taskStatusColor("TESTING", false, accent), QColor::fromRgba(0xFF4263EB));
        QCOMPARE(taskStatusColor("WAITING", true, accent), QColor::fromRgba(0xFF91A7FF));
    }
};

// No GUI application is needed, since QColor is a plain value type that works without one.
QTEST_GUILESS_MAIN(TestTaskDates)
#include "test_task_dates.moc"
