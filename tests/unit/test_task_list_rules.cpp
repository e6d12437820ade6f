// HB_TEST_IN_TWO_ZONES: calendar days must not move with daylight saving.
// The task list's rules over a store of its own and a clock set by hand:
// days left and their wording in three languages, groups, due windows, the
// keyword, the five orders, sections, counts and visibility.
#include <QSet>
#include <algorithm>
#include <QTest>

#include "providers/memory_data_provider.h"
#include "services/local_clock.h"
#include "services/task_list_labels.h"
#include "services/task_list_rules.h"

namespace {

// Builds a value on the local wall clock. The optional is dereferenced unchecked, so the fields
// must form a real date.
DateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return *DateTime::fromFields(y, m, d, h, min);
}

// The title repeats the key, so a list of keys also reads as a list of titles. Every task starts
// with the same created and updated dates, which makes them ties until a test sets its own.
TaskModel task(const QString &key, const QString &status, std::optional<DateTime> due = std::nullopt,
               bool important = false)
{
    TaskModel t = newTaskModel();
    t.keyTask = key;
    t.title = key;
    t.status = status;
    t.dateNeedToBeDone = due;
    t.isImportant = important;
    t.dateCreated = at(2025, 1, 1);
    t.dateLatUpdated = at(2025, 1, 1);
    return t;
}

// Keeps the order of the list, so comparing the result checks the order as well as the selection.
QStringList keys(const QList<TaskModel> &tasks)
{
    QStringList out;
    for (const TaskModel &t : tasks)
        out.append(t.keyTask);
    return out;
}

} // namespace

// The rules see later changes to the store and the clock, so each test sets those up and then asks
// the rules. The store, clock and rules live as long as the test object, and what one test sets
// stays in place unless init or the next test replaces it.
class TestTaskListRules : public QObject {
    Q_OBJECT

    MemoryDataProvider store;
    // The store and the clock must stay declared above the rules, because members are built in
    // order of declaration and the rules receive both.
    ManualLocalClock clock;
    // Looks up the language at every call, so a change in the store takes effect at once. A key
    // without a label gives a visible text such as "Error: late_days" and no empty one.
    TaskListRules rules{store, clock, [this](const QString &key) {
                            return taskListLabel(store.language(), key).value_or(QStringLiteral("Error: ") + key);
                        }};

    void setToday(int y, int m, int d) { clock.set(QDateTime(QDate(y, m, d), QTime(8, 30))); }

    // An administrator "me" and two members, Bobby and Carla.
    void signIn(bool admin)
    {
        // The administrator flag sits in the family's member record and not in the user. The
        // shared key "me" ties the two together, so it must be the same in both.
        FamilyModel family;
        family.keyFamily = QStringLiteral("fam");
        FamilyMemberModel me;
        me.keyUser = QStringLiteral("me");
        me.admin = admin;
        me.isActive = true;
        family.members = {me};
        store.setCurrentFamily(family);
        UserModel user;
        user.keyUser = QStringLiteral("me");
        user.name = QStringLiteral("Ana");
        store.setCurrentUser(user);
        UserModel bob;
        bob.keyUser = QStringLiteral("bob");
        bob.name = QStringLiteral("Bobby");
        UserModel carla;
        carla.keyUser = QStringLiteral("carla");
        carla.name = QStringLiteral("Carla");
        // The user list supplies the names that the keyword search reads; Bobby and Carla are not
        // members of the family record.
        store.setUsers({user, bob, carla});
    }

private slots:
    // Puts back what tests change on the shared objects: language, tasks, chosen group, keyword,
    // signed-in member and day. A test that alters anything else has to set it itself.
    void init()
    {
        store.setLanguage(QStringLiteral("en"));
        store.setDateFormat(QStringLiteral("usa"));
        store.setTaks({});
        rules.group.reset();
        rules.keyword.clear();
        signIn(true);
        // The expected dates and day counts in many rows are worked out from this day, so moving
        // it means recalculating them.
        setToday(2025, 3, 10); // a Monday
    }

    // ---- days left, wording, group and section ----

    void dueDateRows_data()
    {
        // Each row ties one due date to everything derived from it, as the wording, the group and
        // the section have different limits.
        QTest::addColumn<std::optional<DateTime>>("due");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("todayStat");
        QTest::newRow("yesterday 10:00") << std::optional(at(2025, 3, 9, 10)) << "1 d late" << int(TaskGroup2::overdue)
                                         << "sec_overdue" << 0;
        // The time of day does not matter: 23:30 today and 00:00 tomorrow are half an hour apart
        // but belong to different days.
        QTest::newRow("today 23:30") << std::optional(at(2025, 3, 10, 23, 30)) << "Today"
                                     << int(TaskGroup2::upcoming) << "sec_today" << 1;
        QTest::newRow("tomorrow") << std::optional(at(2025, 3, 11)) << "Tomorrow" << int(TaskGroup2::upcoming)
                                  << "sec_week" << 0;
        QTest::newRow("in 6 days") << std::optional(at(2025, 3, 16)) << "In 6 days" << int(TaskGroup2::upcoming)
                                   << "sec_week" << 0;
        // Two limits meet here. The wording in days ends at six, so day seven shows its date,
        // while the week section still includes day seven and ends before day eight. The time is
        // written because it is not midnight.
        QTest::newRow("in 7 days 09:00") << std::optional(at(2025, 3, 17, 9)) << "03/17/2025 09:00"
                                         << int(TaskGroup2::upcoming) << "sec_week" << 0;
        QTest::newRow("in 8 days at midnight") << std::optional(at(2025, 3, 18)) << "03/18/2025"
                                               << int(TaskGroup2::upcoming) << "sec_later" << 0;
        QTest::newRow("no due date") << std::optional<DateTime>() << "No due date" << int(TaskGroup2::noDate)
                                     << "sec_nodate" << 0;
    }
    void dueDateRows()
    {
        QFETCH(std::optional<DateTime>, due);
        QFETCH(QString, label);
        QFETCH(int, group);
        QFETCH(QString, section);
        QFETCH(int, todayStat);
        const TaskModel t = task(QStringLiteral("t"), QStringLiteral("TODO"), due);
        QCOMPARE(rules.dueLabel(t), label);
        QCOMPARE(int(rules.groupOf(t)), group);
        QCOMPARE(rules.section(t), section);
        // With a single task in the list each count is 0 or 1, so it states directly whether this
        // task was counted.
        QCOMPARE(rules.stats({t}).today, todayStat);
        QCOMPARE(rules.stats({t}).overdue, group == int(TaskGroup2::overdue) ? 1 : 0);
    }

    void lateDaysInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << "en" << "3 d late";
        QTest::newRow("fr") << "fr" << "3 j de retard";
        QTest::newRow("es") << "es" << "3 d de retraso";
        // Another language has no table: the lookup's fallback answers.
        QTest::newRow("de") << "de" << "Error: late_days";
    }
    void lateDaysInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        store.setLanguage(language);
        // From 7 March at 18:00 to 10 March at 08:30 is less than three full days, yet three
        // calendar days are counted.
        QCOMPARE(rules.dueLabel(task(QStringLiteral("t"), QStringLiteral("TODO"), at(2025, 3, 7, 18))), label);
    }

    // Day counts must come from calendar dates and not from elapsed hours. In Paris, 29 to 31
    // March spans 47 hours from midnight to midnight, and dividing by 24 would give one day in
    // place of two. From 25 to 27 October it is 49 hours.
    void daysAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DateTime>("due");
        QTest::addColumn<QString>("label");
        // Paris springs forward on 2025-03-30 and falls back on 2025-10-26.
        QTest::newRow("day before spring") << QDate(2025, 3, 29) << at(2025, 3, 31) << "In 2 days";
        QTest::newRow("day after spring") << QDate(2025, 3, 31) << at(2025, 3, 30) << "1 d late";
        QTest::newRow("late evening across spring") << QDate(2025, 3, 29) << at(2025, 3, 31, 23, 59) << "In 2 days";
        QTest::newRow("day before autumn") << QDate(2025, 10, 25) << at(2025, 10, 27) << "In 2 days";
        QTest::newRow("day after autumn") << QDate(2025, 10, 27) << at(2025, 10, 26, 23, 30) << "1 d late";
    }
    void daysAcrossDaylightSaving()
    {
        QFETCH(QDate, today);
        QFETCH(DateTime, due);
        QFETCH(QString, label);
        // The label must be the same at any time of today. At 23:59 on 29 March the midnight that
        // begins 31 March is just 23 hours and one minute away in Paris, but the label still says
        // two days.
        for (QTime time : {QTime(0, 0), QTime(0, 30), QTime(23, 59)}) {
            clock.set(QDateTime(today, time));
            QCOMPARE(rules.dueLabel(task(QStringLiteral("t"), QStringLiteral("TODO"), due)), label);
        }
    }

    void utcDueDateCountsByItsLocalDay()
    {
        // A date held as UTC is placed on the local calendar.
        const DateTime due = *DateTime::parse(u"2025-03-11T12:00:00Z");
        // Noon UTC falls on 11 March in every zone from -12:00 up to just below +12:00, so the
        // result does not depend on where the test runs. 99 stands for a missing count and cannot
        // pass for a real one.
        QCOMPARE(rules.daysLeft(task(QStringLiteral("t"), QStringLiteral("TODO"), due)).value_or(99), 1);
    }

    // The status is weighed before the date: a blocked, completed or closed task is not overdue
    // however old its date is. Statuses the rules do not know are treated as open and grouped by
    // their date.
    void groupsByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("pastDue");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("rank");
        // The rank is the group's place in the smart order: overdue 0, blocked 1, no date 3,
        // completed 4 and closed 5. Upcoming tasks come between blocked and undated ones, as
        // smartOrder shows.
        QTest::newRow("blocked past its date") << "BLOCKED" << true << int(TaskGroup2::blocked) << true << 1;
        QTest::newRow("completed in lower case") << "completed" << true << int(TaskGroup2::completed) << false << 4;
        QTest::newRow("testing is closed") << "TESTING" << false << int(TaskGroup2::closed) << false << 5;
        QTest::newRow("draft") << "Draft" << true << int(TaskGroup2::closed) << false << 5;
        QTest::newRow("cancelled") << "CANCELLED" << false << int(TaskGroup2::closed) << false << 5;
        QTest::newRow("archived") << "ARCHIVED" << false << int(TaskGroup2::closed) << false << 5;
        QTest::newRow("in review past due") << "INREVIEW" << true << int(TaskGroup2::overdue) << true << 0;
        QTest::newRow("unknown status, no date") << "WAITING" << false << int(TaskGroup2::noDate) << true << 3;
        QTest::newRow("empty status past due") << "" << true << int(TaskGroup2::overdue) << true << 0;
    }
    void groupsByStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, pastDue);
        QFETCH(int, group);
        QFETCH(bool, open);
        QFETCH(int, rank);
        // The row's name takes part in the test: a name containing "no date" gets no due date, so
        // renaming such a row changes what it checks. The others are due nine days before or ten
        // days after today.
        const std::optional<DateTime> due =
            QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("no date"))
                ? std::nullopt
                : std::optional(pastDue ? at(2025, 3, 1) : at(2025, 3, 20));
        const TaskModel t = task(QStringLiteral("t"), status, due);
        QCOMPARE(int(rules.groupOf(t)), group);
        QCOMPARE(rules.isOpen(t), open);
        QCOMPARE(rules.smartRank(t), rank);
        const TaskStats s = rules.stats({t});
        QCOMPARE(s.open, open ? 1 : 0);
        QCOMPARE(s.overdue, group == int(TaskGroup2::overdue) ? 1 : 0);
    }

    void unknownStatusLabelFallsBack()
    {
        // The code is put into upper case before the lookup, which is why the fallback below reads
        // WAITING although it was given in lower case.
        QCOMPARE(rules.statusLabel(QStringLiteral("todo")), QStringLiteral("To Do"));
        QCOMPARE(rules.statusLabel(QStringLiteral("waiting")), QStringLiteral("Error: WAITING"));
    }

    // ---- orders ----

    void smartOrder_data()
    {
        // The smart order takes no notice of the direction; both rows expect the same list.
        QTest::addColumn<bool>("descending");
        QTest::newRow("ascending") << false;
        QTest::newRow("descending") << true;
    }
    void smartOrder()
    {
        QFETCH(bool, descending);
        // The letters give the expected places. The tasks are listed so that none starts where it
        // must end up, and a sort that does nothing would fail.
        const QList<TaskModel> tasks = {
            task(QStringLiteral("G"), QStringLiteral("DRAFT"), at(2025, 3, 1)),
            task(QStringLiteral("E"), QStringLiteral("TODO")),
            task(QStringLiteral("D"), QStringLiteral("TODO"), at(2025, 3, 12)),
            task(QStringLiteral("F"), QStringLiteral("COMPLETED"), at(2025, 3, 1)),
            task(QStringLiteral("C"), QStringLiteral("BLOCKED"), at(2025, 3, 2)),
            task(QStringLiteral("A"), QStringLiteral("TODO"), at(2025, 3, 1)),
            task(QStringLiteral("B"), QStringLiteral("PENDING"), at(2025, 3, 5), true),
        };
        TaskFilter2 filter;
        filter.descending = descending;
        // Sorting happens in place, so it works on a copy.
        QList<TaskModel> list = tasks;
        rules.sorted(list, filter);
        // Groups come first: overdue, blocked, upcoming, undated, completed, closed. Inside the
        // overdue group B goes ahead of A although A is due four days earlier, because B is
        // important.
        QCOMPARE(keys(list), QStringList({"B", "A", "C", "D", "E", "F", "G"}));
        // Sections keep the smart order inside them.
        QStringList sectionKeys;
        // Completed and closed tasks share sec_done, with the completed ones first. Sections
        // without a task, such as sec_today here, are left out.
        for (const TaskSection &s : rules.sections(list))
            sectionKeys.append(s.key + QLatin1Char(':') + keys(s.tasks).join(QLatin1Char(',')));
        QCOMPARE(sectionKeys, QStringList({"sec_overdue:B,A", "sec_blocked:C", "sec_week:D", "sec_nodate:E",
                                           "sec_done:F,G"}));
    }

    // All four open tasks are overdue and important, so nothing but the finer rules can separate
    // them. The task named later has a newer update than earlier, which shows that the due time is
    // compared before the update.
    void smartOrderTies()
    {
        TaskModel older = task(QStringLiteral("older"), QStringLiteral("TODO"), at(2025, 3, 3, 9), true);
        TaskModel newer = task(QStringLiteral("newer"), QStringLiteral("TODO"), at(2025, 3, 3, 9), true);
        newer.dateLatUpdated = at(2025, 2, 1);
        TaskModel earlier = task(QStringLiteral("earlier"), QStringLiteral("TODO"), at(2025, 3, 4, 8), true);
        TaskModel later = task(QStringLiteral("later"), QStringLiteral("TODO"), at(2025, 3, 4, 17), true);
        later.dateLatUpdated = at(2025, 2, 20);
        TaskModel doneOld = task(QStringLiteral("doneOld"), QStringLiteral("COMPLETED"), at(2025, 1, 1));
        TaskModel doneNew = task(QStringLiteral("doneNew"), QStringLiteral("COMPLETED"), at(2025, 3, 30));
        // Taken from doneOld while that still says 1 January, which gives 29 December. The next
        // line then moves doneOld on to 6 January, so it is the more recent of the two.
        doneNew.dateLatUpdated = doneOld.dateLatUpdated.addDays(-3);
        doneOld.dateLatUpdated = doneOld.dateLatUpdated.addDays(5);
        QList<TaskModel> list = {doneNew, later, older, doneOld, earlier, newer};
        rules.sorted(list, TaskFilter2());
        // Same due instant: newest update first; same day: earlier time first;
        // completed tasks by last update alone.
        QCOMPARE(keys(list), QStringList({"newer", "older", "earlier", "later", "doneOld", "doneNew"}));
    }

    void otherOrders_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("order");
        // Titles: "Zeta", "éclair", "alpha", "Beta"; created and updated days 3, 1, 4, 2;
        // due 03-20, none, 03-11, 03-15.
        QTest::newRow("title") << int(TaskSort2::title) << false << QStringList({"alpha", "Beta", "Zeta", "éclair"});
        // The exact reverse of the row above. Case is ignored, as alpha comes before Beta, but é
        // is compared by its character value, which lies beyond z, and not by a language's
        // alphabet.
        QTest::newRow("title desc") << int(TaskSort2::title) << true << QStringList({"éclair", "Zeta", "Beta", "alpha"});
        QTest::newRow("due") << int(TaskSort2::dueDate) << false << QStringList({"alpha", "Beta", "Zeta", "éclair"});
        // The direction turns the dated tasks around while the undated one stays at the end, so
        // this is not simply the ascending list reversed.
        QTest::newRow("due desc") << int(TaskSort2::dueDate) << true << QStringList({"Zeta", "Beta", "alpha", "éclair"});
        // For created and updated, the direction that is not descending puts the newest first:
        // days 4, 3, 2, 1. The descending flag then gives the oldest first.
        QTest::newRow("created") << int(TaskSort2::created) << false << QStringList({"alpha", "Zeta", "Beta", "éclair"});
        QTest::newRow("created desc") << int(TaskSort2::created) << true
                                      << QStringList({"éclair", "Beta", "Zeta", "alpha"});
        QTest::newRow("updated") << int(TaskSort2::updated) << false << QStringList({"alpha", "Zeta", "Beta", "éclair"});
        QTest::newRow("updated desc") << int(TaskSort2::updated) << true
                                      << QStringList({"éclair", "Beta", "Zeta", "alpha"});
    }
    void otherOrders()
    {
        QFETCH(int, sort);
        QFETCH(bool, descending);
        QFETCH(QStringList, order);
        struct Row {
            const char *title;
            int day;
            std::optional<DateTime> due;
        };
        const Row rows[] = {{"Zeta", 3, at(2025, 3, 20)},
                            {"éclair", 1, std::nullopt},
                            {"alpha", 4, at(2025, 3, 11)},
                            {"Beta", 2, at(2025, 3, 15)}};
        QList<TaskModel> list;
        for (const Row &r : rows) {
            // The title goes in as the key, and the helper copies it back to the title, so the
            // result can be compared as titles. Reading the text as UTF-8 is needed for the é.
            TaskModel t = task(QString::fromUtf8(r.title), QStringLiteral("TODO"), r.due);
            t.dateCreated = at(2025, 2, r.day);
            t.dateLatUpdated = at(2025, 2, r.day, 12);
            list.append(t);
        }
        TaskFilter2 filter;
        filter.sort = TaskSort2(sort);
        filter.descending = descending;
        rules.sorted(list, filter);
        QCOMPARE(keys(list), order);
    }

    // Due dates and updates around the days the clocks change (in the Paris
    // run), mixed with values held as UTC: the orders follow the instants.
    void ordersAcrossZoneChanges()
    {
        // In Paris 01:59 and 03:00 on 30 March are one minute apart, and 02:30 on 26 October
        // happens twice. The UTC value 01:45 is 02:45 there, so comparing the written fields would
        // put it ahead of the local 02:30. A sort by fields would therefore go wrong.
        const QList<DateTime> times = {at(2025, 10, 26, 3, 30),  at(2025, 10, 26, 2, 30), at(2025, 10, 26, 1, 30),
                                       at(2025, 10, 25, 23, 59), at(2025, 10, 26, 0, 10), at(2025, 3, 30, 3, 0),
                                       at(2025, 3, 30, 1, 59),   at(2025, 3, 30, 0, 30),  at(2025, 3, 31, 0, 0),
                                       *DateTime::fromFields(2025, 10, 26, 1, 45, 0, 0, true),
                                       *DateTime::fromFields(2025, 3, 30, 0, 45, 0, 0, true)};
        QList<TaskModel> list;
        for (int i = 0; i < times.size(); ++i) {
            TaskModel t = task(QStringLiteral("t%1").arg(i), QStringLiteral("TODO"), times[i]);
            // Due date and update hold the same instant, so one expected order can serve both
            // sorts.
            t.dateLatUpdated = times[i];
            list.append(t);
        }
        QList<TaskModel> expected = list;
        // The expected order is worked out apart from the rules, straight from the microseconds
        // since the epoch.
        std::stable_sort(expected.begin(), expected.end(), [](const TaskModel &a, const TaskModel &b) {
            return a.dateNeedToBeDone->toMicrosSinceEpoch() < b.dateNeedToBeDone->toMicrosSinceEpoch();
        });
        TaskFilter2 filter;
        filter.sort = TaskSort2::dueDate;
        QList<TaskModel> byDue = list;
        rules.sorted(byDue, filter);
        QCOMPARE(keys(byDue), keys(expected));
        // Newest update first.
        filter.sort = TaskSort2::updated;
        QList<TaskModel> byUpdate = list;
        rules.sorted(byUpdate, filter);
        // Reversing yields newest first as long as all the instants differ. With two equal ones it
        // would swap them as well, so a time added to the list should be an instant of its own.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(keys(byUpdate), keys(expected));
    }

    // ---- filter ----

    void dueWindows_data()
    {
        // The week and month windows begin today and not at the start of the period. The week ends
        // on Sunday, so on a Sunday just that day remains; the month ends on its last day.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QStringList>("kept");
        // Candidates: every day from two days before today to 40 days after.
        QTest::newRow("week on a Sunday") << QDate(2025, 3, 16) << "week" << QStringList({"2025-03-16"});
        QTest::newRow("week on a Monday") << QDate(2025, 3, 10) << "week"
                                          << QStringList({"2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13",
                                                          "2025-03-14", "2025-03-15", "2025-03-16"});
        QTest::newRow("month on 31 December") << QDate(2025, 12, 31) << "month" << QStringList({"2025-12-31"});
        // 2024 is a leap year, so the window has to reach 29 February.
        QTest::newRow("month in February") << QDate(2024, 2, 27) << "month"
                                           << QStringList({"2024-02-27", "2024-02-28", "2024-02-29"});
        QTest::newRow("today") << QDate(2025, 3, 10) << "today" << QStringList({"2025-03-10"});
        QTest::newRow("overdue") << QDate(2025, 3, 10) << "overdue" << QStringList({"2025-03-08", "2025-03-09"});
        // Paris: the week that holds the spring change.
        QTest::newRow("week across spring") << QDate(2025, 3, 28) << "week"
                                            << QStringList({"2025-03-28", "2025-03-29", "2025-03-30"});
    }
    void dueWindows()
    {
        QFETCH(QDate, today);
        QFETCH(QString, due);
        QFETCH(QStringList, kept);
        // The clock stands late in the evening and each task is due at 23:59, so a window measured
        // in hours from now would keep the wrong days.
        clock.set(QDateTime(today, QTime(23, 45)));
        QList<TaskModel> tasks = {task(QStringLiteral("undated"), QStringLiteral("TODO"))};
        // Makes 43 dated tasks, enough to pass the end of any week or month in the rows. The ISO
        // date is used as the key, so the expected lists can be read as dates.
        for (int i = -2; i <= 40; ++i) {
            const QDate d = today.addDays(i);
            tasks.append(task(d.toString(Qt::ISODate), QStringLiteral("TODO"), at(d.year(), d.month(), d.day(), 23, 59)));
        }
        TaskFilter2 filter;
        filter.due = due;
        QCOMPARE(keys(rules.apply(tasks, filter)), kept);
        filter.due.clear();
        // Without a window nothing is dropped, and the undated task, which every window above
        // leaves out, is back.
        QCOMPARE(rules.apply(tasks, filter).size(), tasks.size());
    }

    void statusesAssigneesAndImportant()
    {
        TaskModel a = task(QStringLiteral("a"), QStringLiteral("completed"));
        a.listKeyPerson = {QStringLiteral("bob")};
        TaskModel b = task(QStringLiteral("b"), QStringLiteral("TODO"), std::nullopt, true);
        b.listKeyPerson = {QStringLiteral("carla"), QStringLiteral("me")};
        TaskModel c = task(QStringLiteral("c"), QStringLiteral("BLOCKED"));
        const QList<TaskModel> tasks = {a, b, c};
        TaskFilter2 f;
        // The filter holds the upper-case code while the task says completed in lower case; they
        // must still match.
        f.statuses = {QStringLiteral("COMPLETED")};
        QCOMPARE(keys(rules.apply(tasks, f)), QStringList({"a"}));
        f = TaskFilter2();
        f.assignees = {QStringLiteral("me"), QStringLiteral("bob")};
        // One chosen person among the assignees is enough: bob brings in a, and b qualifies
        // through me, the second name in its list.
        QCOMPARE(keys(rules.apply(tasks, f)), QStringList({"a", "b"}));
        f.important = true;
        // The different kinds of filter must all hold at once, so a drops out because it is not
        // important.
        QCOMPARE(keys(rules.apply(tasks, f)), QStringList({"b"}));
        // The chips' pass leaves out the important flag and the group.
        rules.group = TaskGroup2::blocked;
        QCOMPARE(keys(rules.apply(tasks, f, false)), QStringList({"a", "b"}));
        // With the group back in play nothing is left: c is the one blocked task, and neither
        // chosen person is assigned to it.
        QCOMPARE(rules.apply(tasks, f).size(), 0);
    }

    // The search covers the title, the description, the assignees' names and the status label in
    // the current language. A term has to match with its accents, and the English label is not
    // found while the language is French.
    void keyword_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("assignee name") << "en" << " Bob " << QStringList({"todo"});
        QTest::newRow("spaces only") << "en" << "   " << QStringList({"todo", "done", "other"});
        QTest::newRow("title") << "en" << "INVOICE" << QStringList({"other"});
        QTest::newRow("description") << "en" << "plumber" << QStringList({"done"});
        QTest::newRow("status in French") << "fr" << "à faire" << QStringList({"todo"});
        QTest::newRow("status in Spanish") << "es" << "completado" << QStringList({"done"});
        QTest::newRow("English status in French") << "fr" << "to do" << QStringList();
        QTest::newRow("no accent folding") << "fr" << "a faire" << QStringList();
        // An assignee key without a user has no name to search, and the key itself is not searched
        // in its place.
        QTest::newRow("unknown user key") << "en" << "ghost" << QStringList();
    }
    void keyword()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        store.setLanguage(language);
        TaskModel todo = task(QStringLiteral("todo"), QStringLiteral("TODO"));
        todo.title = QStringLiteral("Call the bank");
        // The unknown key comes first on purpose, so the search has to go on past it to reach
        // Bobby.
        todo.listKeyPerson = {QStringLiteral("ghost"), QStringLiteral("bob")};
        TaskModel done = task(QStringLiteral("done"), QStringLiteral("COMPLETED"));
        done.title = QStringLiteral("Fix the sink");
        done.description = QStringLiteral("Ask the Plumber");
        TaskModel other = task(QStringLiteral("other"), QStringLiteral("PENDING"));
        other.title = QStringLiteral("Pay the invoice");
        // The text is prepared before it is handed to the rules: " Bob " becomes "bob", and a text
        // of blanks becomes empty, which filters nothing out.
        rules.keyword = typed.trimmed().toLower();
        QCOMPARE(keys(rules.apply({todo, done, other}, TaskFilter2())), found);
    }

    // Letters typed one after another, taken back, and typed anew: the
    // prepared index (which reads again only the tasks that held an earlier
    // keyword inside the new one) finds what a plain pass finds.
    void keywordsTypedInTurn()
    {
        QList<TaskModel> tasks;
        const char *titles[] = {"Call the bank", "Banana bread", "Pay the invoice", "Abandon ship", "Bake", "Nab"};
        for (int i = 0; i < 6; ++i) {
            TaskModel t = task(QStringLiteral("t%1").arg(i), i % 2 ? QStringLiteral("TODO") : QStringLiteral("PENDING"));
            t.title = QString::fromLatin1(titles[i]);
            // The title Bake does not contain "bob", so this task can be found for that keyword
            // through its assignee alone.
            if (i == 4)
                t.listKeyPerson = {QStringLiteral("bob")};
            tasks.append(t);
        }
        // The store must be filled before the index is built from it.
        store.setTaks(tasks);
        // Built once, outside the loop, so that what it remembers of one keyword is still there
        // for the next. Building it anew for each keyword would leave that reuse untested.
        const TaskListIndex index(rules);
        // The order of the keywords is part of the test: they grow, shrink, become empty and jump
        // to others. "bank" after "an" contains an earlier keyword without beginning with it, and
        // "xa" follows one that found nothing.
        for (const char *typed : {"b", "ba", "ban", "bank", "ban", "b", "", "a", "an", "bank", "bob", "x", "xa", "n",
                                  "an", "ban", "nab", "do"}) {
            rules.keyword = QString::fromLatin1(typed);
            QStringList plain = keys(rules.apply(tasks, TaskFilter2()));
            QStringList fromIndex;
            // The index returns positions in its own task list, so they must be looked up there
            // and not in the local list.
            for (int i : index.apply(TaskFilter2(), rules.keyword, std::nullopt).listed)
                fromIndex.append(index.tasks()[i].keyTask);
            // Both lists are sorted by key because the comparison is about which tasks are found,
            // not their order.
            plain.sort();
            fromIndex.sort();
            QVERIFY2(plain == fromIndex, typed);
        }
    }

    // ---- counts and visibility ----

    void chipCountsIgnoreTheChips()
    {
        // Tasks 0 to 3 are to do and 4 to 9 completed. 0 and 1 are past due and 2 and 3 have no
        // date, which gives the counts 2, 2 and 6. Important are 3, 6 and 9.
        QList<TaskModel> tasks;
        for (int i = 0; i < 10; ++i)
            tasks.append(task(QString::number(i), i < 4 ? QStringLiteral("TODO") : QStringLiteral("COMPLETED"),
                              i < 2 ? std::optional(at(2025, 3, 1)) : std::nullopt, i % 3 == 0 && i > 0));
        store.setTaks(tasks);
        const QList<TaskModel> visible = rules.visibleBase();
        TaskFilter2 f;
        const TaskChipCounts before = rules.chipCounts(visible, f);
        QCOMPARE(before.all, 10);
        QCOMPARE(before.important, 3);
        QCOMPARE(before.of(TaskGroup2::overdue), 2);
        QCOMPARE(before.of(TaskGroup2::noDate), 2);
        QCOMPARE(before.of(TaskGroup2::completed), 6);
        f.important = true;
        rules.group = TaskGroup2::completed;
        // The important flag and the chosen group are themselves chips. If they narrowed the
        // counts, picking one chip would change the numbers on the others.
        const TaskChipCounts after = rules.chipCounts(visible, f);
        QCOMPARE(after.all, 10);
        QCOMPARE(after.important, 3);
        QVERIFY(after.groups == before.groups);
        // The list does follow the chips: of the three important tasks, 6 and 9 are completed.
        QCOMPARE(rules.apply(visible, f).size(), 2);
        QVERIFY(rules.isFiltered(f));
        // A status filter does change them.
        f.statuses = {QStringLiteral("TODO")};
        QCOMPARE(rules.chipCounts(visible, f).all, 4);
    }

    // An administrator sees every task in the store's order. Another member sees the tasks
    // assigned to them, and having written a task is not enough.
    void visibility()
    {
        TaskModel mine = task(QStringLiteral("mine"), QStringLiteral("TODO"));
        mine.listKeyPerson = {QStringLiteral("bob"), QStringLiteral("me")};
        TaskModel written = task(QStringLiteral("written"), QStringLiteral("TODO"));
        written.keyAuthor = QStringLiteral("me");
        TaskModel others = task(QStringLiteral("others"), QStringLiteral("TODO"));
        others.listKeyPerson = {QStringLiteral("carla")};
        store.setTaks({others, mine, written});
        QCOMPARE(keys(rules.visibleBase()), QStringList({"others", "mine", "written"}));
        // Signing in again replaces the family and the users but leaves the tasks, so the same
        // three are judged anew.
        signIn(false);
        QCOMPARE(keys(rules.visibleBase()), QStringList({"mine"}));
        // A member without a record in the family is no administrator.
        store.setCurrentFamily(FamilyModel());
        QCOMPARE(keys(rules.visibleBase()), QStringList({"mine"}));
    }

    // The task's own picture goes before the one of its linked document. A link to a document that
    // is not in the store gives no thumbnail and is no error.
    void thumbnails()
    {
        DocModel doc = newDocModel();
        doc.keyDoc = QStringLiteral("doc");
        DocImageModel picture;
        picture.keyImageThumbnail = QStringLiteral("doc-thumb");
        doc.pictures = {picture};
        store.setDocs({doc});
        TaskModel t = task(QStringLiteral("t"), QStringLiteral("TODO"));
        QVERIFY(!rules.thumbKey(t));
        t.keyDoc = QStringLiteral("missing");
        QVERIFY(!rules.thumbKey(t));
        t.keyDoc = QStringLiteral("doc");
        QCOMPARE(rules.thumbKey(t).value_or(QString()), QStringLiteral("doc-thumb"));
        // The document link is still set, so this shows which of the two pictures wins.
        t.picture.keyImageThumbnail = QStringLiteral("own");
        QCOMPARE(rules.thumbKey(t).value_or(QString()), QStringLiteral("own"));
    }

    // Sort and direction do not make a filter active, as they hide nothing. The important flag,
    // the due window, the statuses and the assignees each add one, giving four.
    void filterRecord()
    {
        TaskFilter2 f;
        QCOMPARE(f.activeCount(), 0);
        f.sort = TaskSort2::title;
        f.descending = true;
        QVERIFY(!f.isActive());
        f.important = true;
        f.due = QStringLiteral("week");
        // Toggling adds a code that is absent and removes one that is present, as the copy below
        // shows with BLOCKED.
        TaskFilter2::toggle(f.statuses, QStringLiteral("BLOCKED"));
        TaskFilter2::toggle(f.assignees, QStringLiteral("bob"));
        QCOMPARE(f.activeCount(), 4);
        TaskFilter2 c = f.copy();
        TaskFilter2::toggle(c.statuses, QStringLiteral("BLOCKED"));
        TaskFilter2::toggle(c.statuses, QStringLiteral("TODO"));
        TaskFilter2::toggle(c.statuses, QStringLiteral("PENDING"));
        QCOMPARE(f.statuses, QStringList({"BLOCKED"}));
        QCOMPARE(c.statuses, QStringList({"TODO", "PENDING"}));
    }

    void labelTablesMatch()
    {
        const QList<LabelModel> &en = taskListLabelsEN();
        // 73 rows, and the two of a list that could not be read.
        QCOMPARE(en.size(), 75);
        for (const QList<LabelModel> *other : {&taskListLabelsFR(), &taskListLabelsES()}) {
            // The sizes are compared first because the loop reads both tables by the same index.
            QCOMPARE(other->size(), en.size());
            for (int i = 0; i < en.size(); ++i) {
                // The tables must agree row by row, so the order of the codes matters too and a
                // new row belongs at the same place in each.
                QCOMPARE(other->at(i).code, en[i].code);
                QVERIFY2(!other->at(i).value.isEmpty(), qPrintable(en[i].code));
                // The same placeholders in every language.
                for (const char *ph : {"{n}", "{total}", "{name}"})
                    QCOMPARE(other->at(i).value.contains(QLatin1String(ph)), en[i].value.contains(QLatin1String(ph)));
            }
        }
        // Checking English is enough, since the loop above has shown that the other tables hold
        // the same codes.
        for (const QString &code : taskStatusCodes())
            QVERIFY(taskListLabel(QStringLiteral("en"), code).has_value());
    }

    // The same name must give the same colour each time. Different names may share one, so the ten
    // names just have to produce more than a single colour.
    void personColourIsFixed()
    {
        QCOMPARE(taskPersonColor(QStringLiteral("Bobby")), taskPersonColor(QStringLiteral("Bobby")));
        QSet<QRgb> seen;
        for (const char *n : {"Ana", "Bobby", "Carla", "Dan", "Eve", "Farid", "Gus", "Hana", "Ivo", "Jo"})
            seen.insert(taskPersonColor(QString::fromLatin1(n)).rgba());
        QVERIFY(seen.size() > 1);
    }
};

QTEST_GUILESS_MAIN(TestTaskListRules)
#include "test_task_list_rules.moc"
