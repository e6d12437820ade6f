// The calendar export under the zone Europe/Paris (set before any date work):
// the UTC stamps, the iCalendar text and its escaping, the written file, and
// the event-template link with its encoding.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <ctime>

#include "services/calendar_export.h"

namespace {
// Reads the fields in the process's local zone, which is Paris only because main sets it first.
DateTime paris(int y, int m, int d, int h, int min)
{
    return *DateTime::fromFields(y, m, d, h, min);
}
// The default start is worked out at each call, so after main has set the zone. 09:30 in Paris on
// 14 March is 08:30 UTC, the stamp expected in many cases below.
CalendarEvent calEvent(const QString &title, const QString &details, DateTime start = paris(2025, 3, 14, 9, 30))
{
    return CalendarEvent{start, title, details};
}
} // namespace

class TestCalendarExport : public QObject {
    Q_OBJECT
private slots:
    void fileTextLineByLine()
    {
        // The last argument makes these fields UTC, so 07:00 must appear unshifted as 070000Z.
        const DateTime stamp = *DateTime::fromFields(2025, 3, 1, 7, 0, 0, 0, true);
        const QString uid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString text = icsText(calEvent("Pay rent; call the bank, today", "Line 1\nLine 2"), uid, stamp);
        // A closing line break would add an empty element to the split below and upset the line
        // counts.
        QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
        // Finds a line feed without a carriage return before it. An unescaped break from the
        // details would show up here.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // The event carries only a start; DTEND is one hour later. Commas and semicolons in the
        // title get a backslash, and the line break in the details becomes the two characters \n.
        const QStringList expected = {
            "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//HEARTHBOX//EN", "CALSCALE:GREGORIAN", "METHOD:PUBLISH",
            "BEGIN:VEVENT", "UID:" + uid, "DTSTAMP:20250301T070000Z", "DTSTART:20250314T083000Z",
            "DTEND:20250314T093000Z", "SUMMARY:Pay rent\\; call the bank\\, today", "DESCRIPTION:Line 1\\nLine 2",
            "END:VEVENT", "END:VCALENDAR"};
        QCOMPARE(lines, expected);

        // No description line without details: 13 lines.
        const QStringList bare = icsText(calEvent("Réunion", ""), uid, stamp).split(QStringLiteral("\r\n"));
        QCOMPARE(bare.size(), 13);
        QCOMPARE(bare[10], QStringLiteral("SUMMARY:Réunion"));
        QCOMPARE(bare[11], QStringLiteral("END:VEVENT"));
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The backslash has to be doubled before other characters are escaped. Done last, it would
        // also double the added ones, turning "a,b" into "a\\,b".
        QTest::newRow("backslash first") << "a\\n" << "a\\\\n";
        QTest::newRow("comma semicolon") << "a,b;c" << "a\\,b\\;c";
        QTest::newRow("colon kept") << "Time: 9" << "Time: 9";
        // Replacing CR and LF separately would turn this single break into two.
        QTest::newRow("CR LF is one break") << "Line 1\r\nLine 2" << "Line 1\\nLine 2";
        QTest::newRow("lone CR") << "Line 1\rLine 2" << "Line 1\\nLine 2";
        QTest::newRow("blank line kept") << "a\n\nb" << "a\\n\\nb";
    }
    void escaping()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(escapeIcs(in), out);
    }

    void stampsKeepOneHourAcrossSummerTime_data()
    {
        QTest::addColumn<DateTime>("start");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("winter") << paris(2025, 3, 14, 9, 30) << "20250314T083000Z" << "20250314T093000Z";
        // Paris is one hour ahead in winter, so the UTC stamp falls on the previous day.
        QTest::newRow("local midnight") << paris(2025, 3, 14, 0, 0) << "20250313T230000Z" << "20250314T000000Z";
        // Clocks jump from 02:00 to 03:00 that night. An hour added to the local fields would give
        // 02:30, which does not exist; added to the instant it gives 01:30 UTC.
        QTest::newRow("into summer time") << paris(2025, 3, 30, 1, 30) << "20250330T003000Z" << "20250330T013000Z";
        // Before the change Paris is two hours ahead, so 01:30 is 23:30 UTC on the day before. The
        // end, 00:30 UTC, is the first of two local 02:30s.
        QTest::newRow("out of summer time") << paris(2025, 10, 26, 1, 30) << "20251025T233000Z" << "20251026T003000Z";
    }
    void stampsKeepOneHourAcrossSummerTime()
    {
        QFETCH(DateTime, start);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QStringList lines = icsText(calEvent("x", "", start), "u", DateTime::nowUtc()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines[8], "DTSTART:" + from);
        QCOMPARE(lines[9], "DTEND:" + to);
        // The link must carry the same two stamps as the file, with the slash between them encoded
        // as %2F.
        QVERIFY(calendarTemplateLink("calendar.example", calEvent("x", "", start))
                    .contains("&dates=" + from + "%2F" + to + "&"));
    }

    void templateLink_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("query");
        // The link uses form encoding: a blank becomes +, a line break %0A. The iCalendar
        // backslashes must not appear in it.
        QTest::newRow("escaped title, two lines")
            << "Pay rent; call the bank, today" << "Line 1\nLine 2"
            << "action=TEMPLATE&text=Pay+rent%3B+call+the+bank%2C+today&dates=20250314T083000Z%2F20250314T093000Z"
               "&details=Line+1%0ALine+2";
        // The accented letter is encoded as its two UTF-8 bytes. Empty details leave the bare key,
        // without an equals sign.
        QTest::newRow("UTF-8, empty details")
            << "Réunion" << ""
            << "action=TEMPLATE&text=R%C3%A9union&dates=20250314T083000Z%2F20250314T093000Z&details";
        QTest::newRow("unreserved kept") << "a-b.c_d~e*f" << "x/y"
                                         << "action=TEMPLATE&text=a-b.c_d~e%2Af&dates=20250314T083000Z%2F"
                                            "20250314T093000Z&details=x%2Fy";
    }
    void templateLink()
    {
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, query);
        QCOMPARE(calendarTemplateLink("calendar.example", calEvent(title, details)),
                 "https://calendar.example/calendar/render?" + query);
    }

    void writesUtf8WithoutMarkAndNeverOverwrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString text = icsText(calEvent("Réunion", ""), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     DateTime::nowUtc());
        // The number becomes part of the file name, so a fixed one makes the name predictable.
        const QString first = writeIcsFile(dir.path(), text, 1741940000123);
        QCOMPARE(first, dir.path() + "/event_1741940000123.ics");
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Equal bytes also prove that the CR LF line ends were written unchanged.
        QCOMPARE(bytes, text.toUtf8());
        // The same millisecond again: the next free name.
        QCOMPARE(writeIcsFile(dir.path(), text, 1741940000123), dir.path() + "/event_1741940000124.ics");
        // No folder: nothing written.
        QCOMPARE(writeIcsFile(QString(), text, 1), QString());
        // A path to a missing folder fails like an empty path, and the empty result tells the
        // caller so.
        QCOMPARE(writeIcsFile(dir.path() + "/missing", text, 1), QString());
    }
};

// Written out instead of using a QTest main macro, so that the zone is set before the application
// object and any date exist. The result of qExec becomes the exit code, which is zero only if
// nothing failed.
int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Paris");
    // Makes the C library read TZ again; setting the variable alone need not change a zone it has
    // already loaded.
    tzset();
    QCoreApplication app(argc, argv);
    TestCalendarExport test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_calendar_export.moc"
