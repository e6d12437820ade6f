// The task list screen against the stand-in, with a family of its own in the
// store and "today" set to Monday 2025-03-10: the chips and the results line,
// the search (names, statuses in the UI language), the panels, the tags and
// "Clear filters", the reload that never empties the list, a list that could
// not be read told as such, the filter sheet, the cards, the layouts at
// 849/850 and 1,199/1,200 px, Ctrl+K, the cards built only in view and kept
// by key, the detail screen's return, and a scrolled list whose tasks go or
// shrink (a sign-out among them).
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <algorithm>

#include "app/events/analyze_doc_event2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/shell/app_shell.h"
#include "app/tasks/task_card2.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_edit_page.h"
#include "app/tasks/task_new2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "app/tasks/task_filter_sheet2.h"
#include "app/tasks/task_list_widgets.h"
#include "app/tasks/tasks2_page.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/way_out.h"
#include "widgets/slow_read_note.h"

using hbtest::awaitTask;

namespace {
// Asked for on each call instead of being kept in a member, so no test depends on whether
// resetForTests in init leaves the same object behind.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// Looks through every descendant with that object name and returns the first one not hidden, or
// null. isVisibleTo(root) judges visibility as if root itself were on screen, so a page covered by
// another one can still be examined, while a widget inside a hidden panel counts as absent.
// Because null means "not shown", the tests use it both to find a widget and to check that
// something is missing. root itself is never a match.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// The result of fromFields is dereferenced unchecked, so the fields must make a real date. The
// loops that compute a day keep it in range: 1 + i % 20 gives 1 to 20, which every month has.
DateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return *DateTime::fromFields(y, m, d, h, min);
}

// Starts from newTaskModel, so the fields not given here have the values of a new task. The status
// is stored exactly as passed: some tests rely on that to hand in a lowercase or unknown code.
// Without a due date or people the task has none.
TaskModel task(const QString &key, const QString &title, const QString &status,
               std::optional<DateTime> due = std::nullopt, bool important = false, QStringList people = {})
{
    TaskModel t = newTaskModel();
    t.keyTask = key;
    t.keyFamily = QStringLiteral("fam-1");
    t.title = title;
    t.status = status;
    t.dateNeedToBeDone = due;
    t.isImportant = important;
    t.listKeyPerson = std::move(people);
    return t;
}

UserModel user(const QString &key, const QString &name)
{
    UserModel u;
    u.keyUser = key;
    u.name = name;
    return u;
}

QString text(QWidget *root, const QString &name)
{
    if (auto *label = shown<QLabel>(root, name))
        return label->text();
    return QStringLiteral("<none>");
}
} // namespace

class TestTasksPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with the pages through setClockForTests in initTestCase, so every page judges
    // "overdue" and "late" against the same fixed moment, whatever day the tests run on.
    std::shared_ptr<ManualLocalClock> clock = std::make_shared<ManualLocalClock>();
    // Pages are created with new and handed to this navigator; the tests never delete them.
    // Resetting it in cleanup is what ends a test's screens.
    std::unique_ptr<Navigator> nav;
    // The key of the signed-in user, taken from the session in signIn. It is empty before that, so
    // task lists that name "me" must be built after signIn has run.
    QString me;

    int getTasksRequests() { return int(backend.server().requestsTo("/api/app/getTasks/").size()); }

    // The demo administrator's session, with a family of our own: "me"
    // (admin unless told), Bobby, Carla, Dan, Eve and Fay.
    void signIn(bool admin = true)
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        me = session->keyUser;
        FamilyModel family;
        family.keyFamily = QStringLiteral("fam-1");
        // "me" must stay first in this list: users.first() becomes the current user below.
        QList<UserModel> users = {user(me, QStringLiteral("Ana Lopez"))};
        // The keys are the names in lowercase behind "u-", so "Bobby" becomes "u-bobby". The tests
        // write these keys out by hand, so a name changed here must be changed there too.
        for (const char *n : {"Bobby", "Carla", "Dan", "Eve", "Fay"})
            users.append(user(QStringLiteral("u-") + QString::fromLatin1(n).toLower(), QString::fromLatin1(n)));
        for (const UserModel &u : users) {
            FamilyMemberModel m;
            m.keyUser = u.keyUser;
            // Nobody but "me" can be an administrator. With signIn(false) the family has no
            // administrator at all, which is how memberWithoutTasks gets the view of a plain
            // member.
            m.admin = u.keyUser == me && admin;
            m.isActive = true;
            family.members.append(m);
        }
        store().setCurrentFamily(family);
        store().setCurrentUser(users.first());
        store().setUsers(users);
        store().setDocs({});
    }

    // Ten tasks for "me", three of them important; Bobby is on the first.
    QList<TaskModel> tenTasks()
    {
        QList<TaskModel> out;
        const QString codes[] = {"TODO", "PENDING", "INPROGRESS", "BLOCKED", "TODO",
                                 "COMPLETED", "DRAFT", "TODO", "INREVIEW", "TODO"};
        for (int i = 0; i < 10; ++i) {
            // The tasks from the fourth on keep an empty due date, so the overdue count comes from
            // the first three alone.
            std::optional<DateTime> due;
            if (i < 3)
                due = at(2025, 3, 5 + i * 3); // 03-05, 03-08 overdue, 03-11 upcoming
            // i % 4 == 1 holds for 1, 5 and 9, which gives the three important tasks. Each task is
            // assigned to "me", so the tests can count all ten.
            out.append(task(QStringLiteral("t%1").arg(i), QStringLiteral("Task %1").arg(i), codes[i], due, i % 4 == 1,
                            {me}));
        }
        // Bobby is on t0 alone and stands after "me". A search for his name, old or new, must
        // therefore find exactly one task.
        out[0].listKeyPerson.append(QStringLiteral("u-bobby"));
        return out;
    }

    // Opens the list in a window of the given size and returns the page, which belongs to nav. The
    // window is sized before the page is put in, so the first layout is already made for the width
    // under test. Whatever the page should show from the start must be in the store before this
    // call; later changes need a settle().
    Tasks2Page *open(int width = 1280, int height = 800)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *page = new Tasks2Page();
        nav->replaceAll(page, Transition::none());
        nav->show();
        nav->activateWindow();
        // An inactive window gives a warning and not a failure, since many tests never use the
        // keyboard focus. When ctrlKFocusesTheSearch or tabOrderFollowsTheScreen fails, this
        // warning is the first thing to look for.
        if (!QTest::qWaitForWindowActive(nav.get()))
            qWarning("window not active");
        settle();
        return page;
    }

    // Lets queued redraws run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Null while that chip is not shown. The tests that use the result directly must have put
    // tasks in the store first.
    TaskGroupChip *chip(Tasks2Page *page, const QString &name) { return shown<TaskGroupChip>(page, "chip_" + name); }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so the run does not touch the user's
        // own files. It has to come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        // Transitions finish at once, yet the navigator still records the length asked for, which
        // is why tests can compare lastTransitionMs() with 300.
        Motion::setInstantForTests(true);
        // From here the application's delays move on by Delay::advanceForTests alone. That lets
        // the slow-read test stand one millisecond before a limit without really waiting.
        Delay::setManualForTests(true);
        // A sign-out deletes the stored session from here.
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        // The moment the expected texts are worked out from: a task due on 03-07 is "3 d late",
        // one due on 03-08 is overdue and one due on 03-11 is not.
        clock->set(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        Tasks2Page::setClockForTests(clock);
    }
    // The order matters. The store is emptied before signIn fills it, the answers arranged by an
    // earlier test are removed, and the request log is cleared last, so that each test counts its
    // requests from zero.
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        signIn();
        backend.server().clearRequests();
    }
    // Runs after a failed test as well. The pages go before the next init resets the store, so no
    // screen of one test is left to react to the data of another.
    void cleanup() { nav.reset(); }
    void cleanupTestCase()
    {
        // The shared objects installed by initTestCase are taken back before the test object,
        // which holds a reference to the clock, goes away.
        Tasks2Page::setClockForTests(nullptr);
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // ---- panels, chips, results ----

    void emptyStoreShowsTheEmptyPanel()
    {
        // signIn puts no task in the store and records no failure, and that combination is what
        // the empty panel stands for. After a failed read the same empty store must show something
        // else: see aFailedReadIsNeverShownAsNoTask.
        Tasks2Page *page = open();
        QVERIFY(shown(page, "emptyPanel"));
        QCOMPARE(text(page, "emptyTitle"), QStringLiteral("No tasks yet"));
        QVERIFY(!shown(page, "groupChips"));
        QVERIFY(!shown(page, "resultsLine"));
        QVERIFY(!shown(page, "filterTags"));
        // With a list known to be empty, zero is a true count and the pill stays. After a failed
        // read the pills are hidden.
        QCOMPARE(shown<TaskStatPill>(page, "stat_open")->text(), QStringLiteral("0 open"));
        nav->grab().save(hbtest::screenshotPath("tasks_empty", "dark", "en", 1280));
        // Opening the screen asked the service for nothing.
        QCOMPARE(getTasksRequests(), 0);
        // The button leads to the document wizard, started without a document. It is pushed on top
        // of the list, hence the depth of 2.
        QTest::mouseClick(shown(page, "emptyNewTask"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 2);
        auto *wizard = qobject_cast<AnalyzeDocEvent2Page *>(nav->top());
        QVERIFY(wizard);
        QVERIFY(!wizard->doc().has_value());
        QCOMPARE(nav->lastTransitionMs(), 300);
    }

    // The chips count the tasks before the "Important" criterion is applied, so 10 and 3 stay as
    // they are while the results line goes from "10 task(s)" to "3 of 10 task(s)". The second half
    // checks that "Important" and a group chip exclude each other in both directions.
    void importantChipKeepsTheCounts()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        QCOMPARE(chip(page, "all")->count(), 10);
        QCOMPARE(chip(page, "important")->count(), 3);
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("10 task(s)"));
        QCOMPARE(shown<TaskStatPill>(page, "stat_open")->text(), QStringLiteral("8 open"));
        // t0 (03-05) and t1 (03-08) are due before 03-10; t2 (03-11) is not. No task is due on the
        // day itself, so the pill for today is left out rather than shown with a zero.
        QCOMPARE(shown<TaskStatPill>(page, "stat_overdue")->text(), QStringLiteral("2 overdue"));
        QVERIFY(!shown(page, "stat_today"));
        QVERIFY(chip(page, "all")->isSelected());
        QTest::mouseClick(chip(page, "important"), Qt::LeftButton);
        settle();
        QCOMPARE(chip(page, "all")->count(), 10);
        QCOMPARE(chip(page, "important")->count(), 3);
        QVERIFY(chip(page, "important")->isSelected());
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("3 of 10 task(s)"));
        QCOMPARE(page->listed().size(), 3);
        // The important flag is a criterion: a tag, and the button's badge.
        QVERIFY(shown(page, "tag_important"));
        QCOMPARE(shown<TaskFilterButton>(page, "filterButton")->badge(), 1);

        // A group chip switches "Important" off; the same chip again selects "All".
        page->selectGroup(TaskGroup2::overdue);
        settle();
        QVERIFY(!page->filter().important);
        QVERIFY(chip(page, "overdue")->isSelected());
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("2 of 10 task(s)"));
        // The opposite direction: switching "Important" on drops the selected overdue group.
        page->toggleImportant();
        settle();
        QVERIFY(!page->group());
        page->selectGroup(TaskGroup2::blocked);
        settle();
        // Selecting the group that is already selected undoes it, which brings back "All" and the
        // plain line without "of".
        page->selectGroup(TaskGroup2::blocked);
        settle();
        QVERIFY(chip(page, "all")->isSelected());
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("10 task(s)"));
    }

    void searchFindsNamesAndStatuses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("line");
        // The blanks around the word are ignored and part of a name is enough: "Bob" finds Bobby,
        // who is on t0 alone.
        QTest::newRow("assignee") << "en" << " Bob " << QStringList({"t0"}) << "1 of 10 task(s)";
        QTest::newRow("status in French") << "fr" << "à faire" << QStringList({"t0", "t4", "t7", "t9"})
                                          << "4 sur 10 tâche(s)";
        // Blanks alone are no search, so the line has no "of". The empty list of keys tells the
        // test to skip the comparison of keys; it does not mean that nothing is found.
        QTest::newRow("spaces only") << "en" << "   " << QStringList() << "10 task(s)";
    }
    void searchFindsNamesAndStatuses()
    {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(QString, line);
        store().setLanguage(language);
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        page->searchEdit()->setText(typed);
        settle();
        QCOMPARE(text(page, "resultsLine"), line);
        if (!found.isEmpty()) {
            QStringList keys;
            for (const TaskModel &t : page->listed())
                keys.append(t.keyTask);
            // listed() is in screen order, so the keys are sorted before the comparison. Plain
            // text order is enough because each key here has a single digit.
            std::sort(keys.begin(), keys.end());
            QCOMPARE(keys, found);
        }
    }

    // The search reads the tasks and names prepared for it: a change of the
    // store, heard before or after the keystroke, reaches the next search.
    void searchSeesChangedData_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("settleFirst");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("line");
        QTest::newRow("task retitled") << "retitle" << true << QStringList({"t3"}) << "1 of 10 task(s)";
        // Without the settle() the new search is typed in the same turn as the store's change,
        // before queued work has had a chance to run. The search must still see the new title.
        QTest::newRow("task retitled, same turn") << "retitle" << false << QStringList({"t3"}) << "1 of 10 task(s)";
        QTest::newRow("task added") << "add" << true << QStringList({"t10"}) << "1 of 11 task(s)";
        // The tasks themselves do not change in this row. t0 is found because the name of the
        // person assigned to it now contains the word.
        QTest::newRow("member renamed") << "rename" << true << QStringList({"t0"}) << "1 of 10 task(s)";
    }
    void searchSeesChangedData()
    {
        QFETCH(QString, change);
        QFETCH(bool, settleFirst);
        QFETCH(QStringList, found);
        QFETCH(QString, line);
        QList<TaskModel> tasks = tenTasks();
        store().setTaks(tasks);
        Tasks2Page *page = open();
        // A first search makes the page prepare its search data from the old tasks and names, so
        // the later one would fail if that data were not renewed. It matches each of the ten, and
        // the line still says "10 of 10" because a search is active.
        page->searchEdit()->setText(QStringLiteral("task"));
        settle();
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("10 of 10 task(s)"));
        if (change == QLatin1String("retitle")) {
            tasks[3].title = QStringLiteral("Task 3 urgent");
            store().setTaks(tasks);
        } else if (change == QLatin1String("add")) {
            tasks.append(task(QStringLiteral("t10"), QStringLiteral("Urgent call"), QStringLiteral("TODO"),
                              std::nullopt, false, {me}));
            store().setTaks(tasks);
        } else {
            // The list is changed as a copy and set again as a whole, so the page hears of the new
            // name through the store.
            QList<UserModel> users = store().users();
            for (UserModel &u : users)
                if (u.keyUser == QLatin1String("u-bobby"))
                    u.name = QStringLiteral("Bobby Urgent");
            store().setUsers(users);
        }
        if (settleFirst)
            settle();
        page->searchEdit()->setText(QStringLiteral("urgent"));
        settle();
        QCOMPARE(text(page, "resultsLine"), line);
        // Unlike the "Important" criterion, the search does narrow the chips: "All" counts the
        // tasks found, one in each row.
        QCOMPARE(chip(page, "all")->count(), int(found.size()));
        QStringList keys;
        for (const TaskModel &t : page->listed())
            keys.append(t.keyTask);
        // No sorting is needed, as each row expects a single key. The view is compared too, so
        // that the page's list and the rows laid out from it cannot drift apart.
        QCOMPARE(keys, found);
        QCOMPARE(page->listView()->taskKeys(), found);
    }

    void memberWithoutTasks()
    {
        // Signs in again over what init did, this time as a plain member. The store holds ten
        // tasks, all given to Carla, so none is for "me" and yet the list is not the empty one of
        // emptyStoreShowsTheEmptyPanel.
        signIn(false);
        QList<TaskModel> tasks = tenTasks();
        for (TaskModel &t : tasks)
            t.listKeyPerson = {QStringLiteral("u-carla")};
        store().setTaks(tasks);
        Tasks2Page *page = open();
        QCOMPARE(text(page, "noResultsText"), QStringLiteral("No task is assigned to you yet"));
        QVERIFY(!shown(page, "groupChips"));
        // Nothing narrows the list yet, so there is nothing to clear and no button for it. Once
        // something is typed, the text blames the filters and the button appears; pressing it
        // empties the field and brings the first text back.
        QVERIFY(!shown(page, "clearAllPanel"));
        QTest::keyClicks(page->searchEdit(), QStringLiteral("tax"));
        settle();
        QCOMPARE(text(page, "noResultsText"), QStringLiteral("No task matches your filters"));
        QTest::mouseClick(shown(page, "clearAllPanel"), Qt::LeftButton);
        settle();
        QCOMPARE(page->searchEdit()->text(), QString());
        QCOMPARE(text(page, "noResultsText"), QStringLiteral("No task is assigned to you yet"));
    }

    void tagsAndClearFiltersKeepTheSort()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        TaskFilter2 f;
        f.sort = TaskSort2::title;
        f.descending = true;
        f.statuses = {QStringLiteral("TODO"), QStringLiteral("BLOCKED")};
        f.due = QStringLiteral("overdue");
        f.assignees = {QStringLiteral("u-bobby"), me};
        // The group is chosen before the filter is adopted, so the check below can show that
        // adopting a filter without "important" leaves it alone.
        page->selectGroup(TaskGroup2::overdue);
        page->adoptFilter(f);
        settle();
        // A filter without "important" keeps the group chip.
        QCOMPARE(page->group(), std::optional(TaskGroup2::overdue));
        QCOMPARE(shown<TaskFilterTag>(page, "tag_statuses")->text(), QStringLiteral("Status: To Do, Blocked"));
        QCOMPARE(shown<TaskFilterTag>(page, "tag_due")->text(), QStringLiteral("Due: Overdue"));
        // The names follow the order of the filter's own list, Bobby before "me", not the order of
        // the family.
        QCOMPARE(shown<TaskFilterTag>(page, "tag_assignees")->text(), QStringLiteral("Assigned to: Bobby, Ana Lopez"));
        // The badge counts kinds of criteria, not values: statuses, due and assignees make 3
        // although two statuses and two people are chosen. Neither the sort nor the group chip
        // adds to it.
        QCOMPARE(shown<TaskFilterButton>(page, "filterButton")->badge(), 3);
        QCOMPARE(text(page, "sortLabel"), QStringLiteral("Title"));
        nav->grab().save(hbtest::screenshotPath("tasks_tags", "dark", "en", 1280));
        // Closing one tag removes that criterion alone.
        QTest::mouseClick(shown<TaskFilterTag>(page, "tag_due")->closeButton(), Qt::LeftButton);
        settle();
        QVERIFY(page->filter().due.isEmpty());
        QCOMPARE(page->filter().statuses.size(), 2);
        // Clearing takes away the remaining criteria and the group chip but leaves the sort, since
        // an order hides no task. isActive() follows the same rule and is false with the sort
        // still set.
        QTest::mouseClick(shown(page, "clearAllTags"), Qt::LeftButton);
        settle();
        QCOMPARE(page->filter().sort, TaskSort2::title);
        QVERIFY(page->filter().descending);
        QVERIFY(!page->filter().isActive());
        QVERIFY(!page->group());
        QVERIFY(!shown(page, "filterTags"));
        auto *button = shown<TaskFilterButton>(page, "filterButton");
        // The highlight without a badge is what tells the user that an order of their own is still
        // in force although no criterion is.
        QVERIFY(button->isHighlighted());
        QCOMPARE(button->badge(), 0);
        // Titles descending, listed plainly without sections.
        QCOMPARE(page->listed().first().title, QStringLiteral("Task 9"));
        QVERIFY(page->listView()->headings().isEmpty());
    }

    // The counterpart of the check in tagsAndClearFiltersKeepTheSort: a filter that brings
    // "important" along replaces the group, as the two exclude each other.
    void filterWithImportantClearsTheGroup()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        page->selectGroup(TaskGroup2::overdue);
        TaskFilter2 f;
        f.important = true;
        page->adoptFilter(f);
        settle();
        QVERIFY(!page->group());
        QVERIFY(chip(page, "important")->isSelected());
    }

    // ---- reload ----

    void reloadNeverEmptiesTheList()
    {
        QList<TaskModel> five = tenTasks().mid(0, 5);
        store().setTaks(five);
        Tasks2Page *page = open();
        QCOMPARE(getTasksRequests(), 0);
        // The service answers successfully, but with an empty array. The page must not take that
        // for "all tasks are gone": the five in the store stay, and the list with them.
        backend.server().setBehaviour("/api/app/getTasks/",
                                      standin::Behaviour::answer(standin::Reply::json(Json::array())));
        awaitTask(page->refresh());
        QCOMPARE(getTasksRequests(), 1);
        QCOMPARE(store().tasks().size(), 5);
        settle();
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("5 task(s)"));
        QVERIFY(!page->isRefreshing());
    }

    // A reload asked for while another is under way must return without a second request. The
    // route is held, so the first one is certain to be unfinished when the second is asked for.
    void oneReloadAtATime()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::holdRoute());
        bool firstDone = false;
        // The coroutine reaches its captures through the lambda object, so the lambda has to be a
        // named local that lives until the coroutine ends. Calling a temporary lambda here would
        // leave it with dangling references.
        auto run = [&]() -> QCoro::Task<void> {
            co_await page->refresh();
            firstDone = true;
        };
        // The coroutine runs at once up to its first wait, so the page already counts as
        // refreshing on the next line, before any event has been processed.
        QCoro::Task<void> first = run();
        QVERIFY(page->isRefreshing());
        QVERIFY(shown(page, "refreshRing"));
        QVERIFY(!shown(page, "refreshButton"));
        awaitTask(page->refresh()); // returns at once
        // The request leaves through the event loop, hence the wait. The count is taken again
        // after the release, to show that the second call did not send one later either.
        QTRY_COMPARE(getTasksRequests(), 1);
        backend.server().release("/api/app/getTasks/");
        QTRY_VERIFY(firstDone);
        QCOMPARE(getTasksRequests(), 1);
        QVERIFY(!page->isRefreshing());
        settle();
        QVERIFY(shown(page, "refreshButton"));
        // The family's own tasks from the stand-in replaced ours.
        QVERIFY(store().tasks().first().keyFamily != QStringLiteral("fam-1"));
    }

    void unreadableTaskIsLeftOut()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        Json list = Json::array();
        list.push_back(task(QStringLiteral("r1"), QStringLiteral("One"), QStringLiteral("TODO"), {}, false, {me}).toJson());
        // The title is a number where a text is expected, so this entry cannot be read as a task.
        // It alone is dropped; the entries before and after it are kept in their order.
        list.push_back(Json{{"keyTask", "bad"}, {"title", 42}});
        list.push_back(task(QStringLiteral("r3"), QStringLiteral("Three"), QStringLiteral("TODO"), {}, false, {me}).toJson());
        backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(standin::Reply::json(list)));
        awaitTask(page->refresh());
        QStringList keys;
        for (const TaskModel &t : store().tasks())
            keys.append(t.keyTask);
        QCOMPARE(keys, QStringList({"r1", "r3"}));
    }

    void wheelAtTheTopReloads()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        auto *scroll = shown<QScrollArea>(page, "tasksScroll");
        QVERIFY(scroll);
        for (int i = 0; i < 3; ++i) {
            // An angle of +120 is one notch upwards, sent to the viewport while the list already
            // stands at its top. The three notches in a row must lead to one reload, not three.
            QWheelEvent wheel(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &wheel);
        }
        QTRY_COMPARE(getTasksRequests(), 1);
        QTRY_VERIFY(!page->isRefreshing());
    }

    // The first read of a list that could not be read, waiting in the
    // client's queue or on the wire: nothing is said before WayOut::afterMs;
    // then a line says so (an alert) with "Try again", which drops the read
    // waiting and reads afresh.
    void aReadThatWaitsSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("queued") << true;
        QTest::newRow("on the wire") << false;
    }
    void aReadThatWaitsSaysSoAndTriesAgain()
    {
        QFETCH(bool, queued);
        // Starts from a recorded failure with no task held, since that is the state in which the
        // page shows the "Try again" button pressed below.
        store().setTasksFailed(QStringLiteral("No Internet connection."));
        Tasks2Page *page = open();
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, "/api/app/getTasks/");
        QVERIFY(!busy || busy->ok());
        QTest::mouseClick(shown(page, "tasksReload"), Qt::LeftButton);
        QVERIFY(page->isRefreshing());
        // This counts reads under way as the client sees them, whether queued or sent, so it is 1
        // in both rows, unlike getTasksRequests().
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/app/getTasks/"), 1);
        const QString line = SlowReadNote::t(QStringLiteral("still_waiting"));
        // A redraw while it waits carries the wait on.
        store().setDateFormat(QStringLiteral("yyyy-MM-dd"));
        settle();
        // One millisecond short of the limit nothing may be said; the single millisecond added
        // next must bring the line. Together the two steps pin the limit itself, and also show
        // that the redraw above did not restart the wait.
        Delay::advanceForTests(WayOut::afterMs - 1);
        settle();
        QVERIFY(!shown(page, "slowReadNote"));
        QVERIFY(!hbtest::alertReads(nav.get(), line));
        Delay::advanceForTests(1);
        settle();
        QVERIFY(shown(page, "slowReadNote"));
        QVERIFY(hbtest::alertReads(nav.get(), line));
        nav->grab().save(hbtest::screenshotPath("tasks_slow_read", "dark", "en", 1280));
        QWidget *again = shown(page, "slowReadTryAgain");
        QVERIFY(again);
        QCOMPARE(hbtest::accessibleName(again), SlowReadNote::t(QStringLiteral("try_again_name")));
        // Pressed through the accessibility interface, as a screen reader would do it, rather than
        // with the mouse.
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(again),
                                           QAccessibleActionInterface::pressAction()));
        settle();
        // The read waiting went; one read, the new one, is under way, and the
        // wait starts again.
        QVERIFY(page->isRefreshing());
        QVERIFY(!shown(page, "slowReadNote"));
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/app/getTasks/"), 1);
        // On the wire, the new read went out beside the one given up; queued,
        // neither has gone out yet.
        QTRY_COMPARE(getTasksRequests(), queued ? 0 : 2);
        // Giving up a read is not a new failure, so no notice is shown; it is not a success
        // either, so the earlier reason stays recorded until a read is answered.
        QCOMPARE(store().tasksFailure(), QStringLiteral("No Internet connection."));
        QVERIFY(!nav->isNoticeShown());
        Delay::advanceForTests(WayOut::afterMs);
        settle();
        QVERIFY(shown(page, "slowReadNote"));
        // The new read answers: the list shows and the line goes.
        backend.server().clearBehaviour("/api/app/getTasks/");
        if (busy) {
            busy->release();
        } else {
            // The trickling read is given up once more, and the next is answered.
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(shown(page, "slowReadTryAgain")),
                                               QAccessibleActionInterface::pressAction()));
        }
        QTRY_VERIFY(!page->isRefreshing());
        settle();
        // Queued, the read given up never went out.
        QCOMPARE(getTasksRequests(), queued ? 1 : 3);
        QVERIFY(!shown(page, "slowReadNote"));
        QVERIFY(!shown(page, "tasksLoadError"));
        QCOMPARE(hbtest::requestsUnderWay("/api/app/getTasks/"), 0);
    }

    // A read of the tasks that failed (at sign-in, or a reload of this
    // screen) while no task is held is told in place, with its reason and a
    // way to read again: never the empty panel, nor "0 open" as a count.
    void aFailedReadIsNeverShownAsNoTask_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("atSignIn");
        QTest::addColumn<QString>("reason");
        // The two ways to fail must give two reasons: an answer with status 500 speaks of the
        // server, a connection closed without an answer speaks of the Internet connection.
        const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
        const QString offline = QStringLiteral("No Internet connection.");
        QTest::newRow("500 at sign-in") << false << true << serverError;
        QTest::newRow("closed at sign-in") << true << true << offline;
        QTest::newRow("500 on reload") << false << false << serverError;
        QTest::newRow("closed on reload") << true << false << offline;
    }
    void aFailedReadIsNeverShownAsNoTask()
    {
        QFETCH(bool, closed);
        QFETCH(bool, atSignIn);
        QFETCH(QString, reason);
        const auto failReads = [&] {
            backend.server().setBehaviour("/api/app/getTasks/", closed ? standin::Behaviour::close()
                                                                       : standin::Behaviour::answer(500, "{}"));
        };
        // Gives an empty text when no notice is shown, so that "no notice" can be compared like
        // any other value.
        const auto notice = [&] {
            return nav->isNoticeShown() ? nav->noticeWidget()->accessibleDescription() : QString();
        };
        Tasks2Page *page = nullptr;
        // At sign-in the failure is merely recorded in the store, and opening the page must show
        // it without reading anything. On a reload the page first shows the empty panel
        // truthfully, and the failure then has to replace it.
        if (atSignIn) {
            // What sign-in records when the tasks cannot be read.
            store().setTasksFailed(reason);
            page = open();
            QCOMPARE(getTasksRequests(), 0);
        } else {
            page = open();
            QVERIFY(shown(page, "emptyPanel"));
            failReads();
            awaitTask(page->refresh());
            QCOMPARE(notice(), reason);
            QCOMPARE(store().tasksFailure(), reason);
            settle();
        }
        // Told the same after a try again that fails again, which the notice
        // tells too.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) {
                failReads();
                // The old notice is removed first; otherwise it could be mistaken for the one the
                // second failure must show.
                nav->hideNotice();
                const int before = getTasksRequests();
                QTest::mouseClick(shown(page, "tasksReload"), Qt::LeftButton);
                QTRY_VERIFY(!page->isRefreshing());
                // Read again (a read closed unanswered may be sent twice by
                // the HTTP client).
                QVERIFY(getTasksRequests() > before);
                QCOMPARE(notice(), reason);
                settle();
            }
            QVERIFY(shown(page, "tasksLoadError"));
            QCOMPARE(text(page, "tasksLoadErrorText"), QStringLiteral("Unable to load your tasks."));
            QCOMPARE(text(page, "tasksLoadErrorDetail"), reason);
            QCOMPARE(hbtest::accessibleName(shown(page, "tasksReload")), QStringLiteral("Try again"));
            QVERIFY(!shown(page, "emptyPanel"));
            QVERIFY(!shown(page, "noResults"));
            QVERIFY(!shown(page, "statPills"));
            QVERIFY(!shown(page, "resultsLine"));
            QVERIFY(!shown(page, "groupChips"));
            // Typing in the search changes none of it.
            if (attempt == 0) {
                nav->hideNotice();
                settle();
                nav->grab().save(hbtest::screenshotPath("tasks_load_error", "dark", "en", 1280));
                // A search over a list that could not be read must not turn the message into "no
                // match", which would claim that the tasks are known.
                QTest::keyClicks(page->searchEdit(), QStringLiteral("pay"));
                settle();
                QVERIFY(shown(page, "tasksLoadError"));
                QVERIFY(!shown(page, "noResults"));
                page->searchEdit()->clear();
                settle();
            }
        }

        // The service answers again: the try again shows its tasks.
        backend.server().clearBehaviours();
        nav->hideNotice();
        QTest::mouseClick(shown(page, "tasksReload"), Qt::LeftButton);
        QTRY_VERIFY(!page->isRefreshing());
        settle();
        QCOMPARE(store().tasksFailure(), QString());
        QVERIFY(!store().tasks().isEmpty());
        QVERIFY(!shown(page, "tasksLoadError"));
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("%1 task(s)").arg(store().tasks().size()));
        QVERIFY(shown(page, "stat_open"));
        QCOMPARE(notice(), QString());
    }

    // A reload that fails while tasks are shown keeps them, counted, tells
    // why and records the failure as home's reload does.
    void aFailedReloadKeepsTheTasksShown_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << false << "A server error occurred. Please try again later.";
        QTest::newRow("connection closed") << true << "No Internet connection.";
    }
    void aFailedReloadKeepsTheTasksShown()
    {
        QFETCH(bool, closed);
        QFETCH(QString, reason);
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        backend.server().setBehaviour("/api/app/getTasks/", closed ? standin::Behaviour::close()
                                                                   : standin::Behaviour::answer(500, "{}"));
        awaitTask(page->refresh());
        QVERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), reason);
        // What was loaded before stays, and the reason is recorded even so. The error panel is for
        // a failure with no task held; here the list, its counts and the notice are shown
        // together.
        QCOMPARE(store().tasks().size(), 10);
        QCOMPARE(store().tasksFailure(), reason);
        settle();
        QVERIFY(!page->isRefreshing());
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("10 task(s)"));
        QVERIFY(shown(page, "stat_open"));
        QVERIFY(!shown(page, "tasksLoadError"));
    }

    // The reload is the screen's: dropped as the screen closes, it is no
    // failure of the service and the store records none.
    void aReloadDroppedWithItsScreenRecordsNoFailure()
    {
        Tasks2Page *page = open();
        // The answer is held back so that the page goes away in the middle of its reload.
        backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::hold());
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await page->refresh();
            done = true;
        };
        QCoro::Task<void> reload = run();
        QTRY_COMPARE(getTasksRequests(), 1);
        // The shell opens another destination meanwhile.
        auto *next = new Tasks2Page();
        nav->replaceAll(next, Transition::none());
        // refresh() has to come to an end although its page is gone; a coroutine left waiting
        // would never set this flag.
        QTRY_VERIFY(done);
        QCOMPARE(store().tasksFailure(), QString());
        settle();
        // The new page reads the same store. Had the dropped reload been recorded as a failure,
        // the error panel would stand here instead of the empty one.
        QVERIFY(shown(next, "emptyPanel"));
        QVERIFY(!shown(next, "tasksLoadError"));
        backend.server().release("/api/app/getTasks/");
    }

    // ---- filter sheet ----

    void filterSheet()
    {
        QList<TaskModel> tasks;
        for (int i = 0; i < 12; ++i)
            tasks.append(task(QStringLiteral("s%1").arg(i), QStringLiteral("Item %1").arg(i),
                              i < 2 ? QStringLiteral("BLOCKED") : QStringLiteral("TODO"), std::nullopt, false, {me}));
        store().setTaks(tasks);
        Tasks2Page *page = open(1280, 900);
        QTest::mouseClick(shown(page, "filterButton"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 2);
        auto *sheet = qobject_cast<TaskFilterSheet2 *>(nav->top());
        QVERIFY(sheet);
        settle();
        // The button counts while the filter is being edited in the sheet; the list behind it has
        // not changed yet.
        QCOMPARE(sheet->showButton()->accessibleName(), QStringLiteral("Show 12 task(s)"));
        nav->grab().save(hbtest::screenshotPath("tasks_filter_sheet", "dark", "en", 1280));
        // A status twice: nothing selected and the count back.
        QTest::mouseClick(shown(sheet, "status_BLOCKED"), Qt::LeftButton);
        settle();
        QCOMPARE(sheet->showButton()->accessibleName(), QStringLiteral("Show 2 task(s)"));
        QTest::mouseClick(shown(sheet, "status_BLOCKED"), Qt::LeftButton);
        settle();
        QVERIFY(sheet->filter().statuses.isEmpty());
        QCOMPARE(sheet->count(), 12);
        // Title, then Title again: the arrow turns, the count stays.
        QTest::mouseClick(shown(sheet, "sort_title"), Qt::LeftButton);
        settle();
        QCOMPARE(shown<TaskSortRow>(sheet, "sort_title")->arrow(), TaskSortRow::Arrow::up);
        QTest::mouseClick(shown(sheet, "sort_title"), Qt::LeftButton);
        settle();
        QCOMPARE(shown<TaskSortRow>(sheet, "sort_title")->arrow(), TaskSortRow::Arrow::down);
        QCOMPARE(sheet->count(), 12);
        // The first click on this row already points the arrow down, whereas the title starts with
        // the arrow up. One row at a time carries an arrow.
        QTest::mouseClick(shown(sheet, "sort_created"), Qt::LeftButton);
        settle();
        QCOMPARE(shown<TaskSortRow>(sheet, "sort_created")->arrow(), TaskSortRow::Arrow::down);
        QCOMPARE(shown<TaskSortRow>(sheet, "sort_title")->arrow(), TaskSortRow::Arrow::none);
        // Two assignees, then Anyone.
        QTest::mouseClick(shown(sheet, "assignee_u-bobby"), Qt::LeftButton);
        settle();
        QTest::mouseClick(shown(sheet, QStringLiteral("assignee_") + me), Qt::LeftButton);
        settle();
        QCOMPARE(sheet->filter().assignees.size(), 2);
        // "Anyone" stands for an empty list of assignees. It goes off as soon as somebody is
        // chosen, and selecting it empties the list.
        QVERIFY(!shown<TaskChoiceChip>(sheet, "anyone")->isSelected());
        QTest::mouseClick(shown(sheet, "anyone"), Qt::LeftButton);
        settle();
        QVERIFY(sheet->filter().assignees.isEmpty());
        QVERIFY(shown<TaskChoiceChip>(sheet, "anyone")->isSelected());
        // Reset, then Cancel: the list's filter as it was.
        QTest::mouseClick(shown(sheet, "importantSwitch"), Qt::LeftButton);
        settle();
        QVERIFY(sheet->filter().important);
        QTest::mouseClick(shown(sheet, "resetButton"), Qt::LeftButton);
        settle();
        QCOMPARE(sheet->filter(), TaskFilter2());
        QVERIFY(shown<TaskChoiceChip>(sheet, "due_all")->isSelected());
        QTest::mouseClick(shown(sheet, "cancelButton"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 1);
        settle();
        // Cancelling hands nothing over: neither the edits nor the reset made in the sheet reach
        // the page.
        QCOMPARE(page->filter(), TaskFilter2());

        // The show button hands the edited filter over.
        QTest::mouseClick(shown(page, "filterButton"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 2);
        sheet = qobject_cast<TaskFilterSheet2 *>(nav->top());
        QTest::mouseClick(shown(sheet, "due_week"), Qt::LeftButton);
        settle();
        QCOMPARE(sheet->showButton()->accessibleName(), QStringLiteral("Show 0 task(s)"));
        QTest::mouseClick(sheet->showButton(), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 1);
        settle();
        QCOMPARE(page->filter().due, QStringLiteral("week"));
        QCOMPARE(text(page, "noResultsText"), QStringLiteral("No task matches your filters"));
    }

    void sheetWithoutMembersHasNoAssigneeSection()
    {
        // An empty family has no members to choose from, so the sheet leaves the whole assignee
        // section out, "Anyone" included. The tasks remain listed, and the other parts of the
        // sheet can be used.
        store().setCurrentFamily(FamilyModel());
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        startDetachedOpen(page);
        QTRY_COMPARE(nav->depth(), 2);
        auto *sheet = qobject_cast<TaskFilterSheet2 *>(nav->top());
        settle();
        QVERIFY(!shown(sheet, "section_assignee"));
        QVERIFY(!shown(sheet, "anyone"));
        QVERIFY(nav->back());
        QTRY_COMPARE(nav->depth(), 1);
    }

    // ---- cards ----

    void cards()
    {
        QList<TaskModel> tasks;
        // Five people, three of them with an avatar of their own and the others as 5 - 3 = "+2".
        // The text beside the avatars still names all five, in the order of the task's list.
        tasks.append(task(QStringLiteral("five"), QStringLiteral("Five people"), QStringLiteral("TODO"), at(2025, 3, 20),
                          true,
                          {me, QStringLiteral("u-bobby"), QStringLiteral("u-carla"), QStringLiteral("u-dan"),
                           QStringLiteral("u-eve")}));
        // No title, a status in lowercase, and an assignee and author whose key belongs to no
        // user. The card must show a dash, still recognise the status as completed, and treat the
        // unknown people as nobody rather than show a key.
        tasks.append(task(QStringLiteral("ghost"), QString(), QStringLiteral("completed"), std::nullopt, false,
                          {QStringLiteral("u-nobody")}));
        // Blank lines and indentation come first, so the card must look for the first line with
        // text and trim it. The description of the late task has blanks alone and must give no
        // line.
        tasks[1].description = QStringLiteral("\n\n  First line\nsecond line");
        tasks[1].keyAuthor = QStringLiteral("u-nobody");
        tasks.append(task(QStringLiteral("late"), QStringLiteral("Late"), QStringLiteral("TODO"), at(2025, 3, 7), false,
                          {QStringLiteral("u-fay")}));
        tasks[2].keyAuthor = QStringLiteral("u-bobby");
        tasks[2].description = QStringLiteral("   \n  ");
        tasks.append(task(QStringLiteral("cancelled"), QStringLiteral("Cancelled"), QStringLiteral("CANCELLED")));
        tasks.append(task(QStringLiteral("odd"), QStringLiteral("Odd status"), QStringLiteral("WAITING")));
        store().setTaks(tasks);
        Tasks2Page *page = open(1280, 1000);
        settle();
        TaskListView *list = page->listView();
        // Stops the run when the card is missing. QVERIFY cannot be used here, as it leaves the
        // function with a plain return and this lambda has to return a card.
        auto card = [&](const char *key) {
            TaskCard2 *c = list->cardFor(QString::fromLatin1(key));
            if (!c)
                qFatal("no card %s", key);
            return c;
        };
        TaskCard2 *five = card("five");
        QCOMPARE(five->avatarTexts(), QStringList({"AL", "B", "C", "+2"}));
        QCOMPARE(five->avatarStripWidth(), 72);
        QCOMPARE(five->peopleText(), QStringLiteral("Ana Lopez, Bobby, Carla, Dan, Eve"));
        QCOMPARE(five->dueText(), QStringLiteral("03/20/2025"));
        QCOMPARE(five->starTooltip(), QStringLiteral("Important"));
        QCOMPARE(five->starColor(), TaskListRules::importantColor(guestPalette().isDark));
        QCOMPARE(five->accessibleName(), QStringLiteral("Five people"));

        TaskCard2 *ghost = card("ghost");
        QCOMPARE(ghost->titleText(), QStringLiteral("—"));
        QCOMPARE(ghost->avatarTexts(), QStringList());
        QCOMPARE(ghost->peopleText(), QStringLiteral("No one assigned"));
        QCOMPARE(ghost->peopleColor(), guestPalette().textSoft);
        QCOMPARE(ghost->authorText(), QString());
        QCOMPARE(ghost->descriptionLine(), QStringLiteral("First line"));
        QCOMPARE(ghost->statusText(), QStringLiteral("Completed"));
        QVERIFY(ghost->isTitleStruck());
        QCOMPARE(ghost->titleColor(), guestPalette().textMuted);

        TaskCard2 *late = card("late");
        // 10 - 7 = 3 days after the due date. The important task due on 03-20 still lies ahead and
        // shows its date instead.
        QCOMPARE(late->dueText(), QStringLiteral("3 d late"));
        QCOMPARE(late->dueColor(), TaskListRules::groupColor(TaskGroup2::overdue, guestPalette().isDark));
        QCOMPARE(late->descriptionLine(), QString());
        QCOMPARE(late->authorText(), QStringLiteral("by Bobby"));

        TaskCard2 *cancelled = card("cancelled");
        QCOMPARE(cancelled->group(), TaskGroup2::closed);
        // Cancelled and completed share muted colours, but the title is struck through for a
        // completed task alone.
        QVERIFY(!cancelled->isTitleStruck());
        QCOMPARE(cancelled->titleColor(), guestPalette().textMuted);
        QVERIFY(!cancelled->thumbnailKey());
        QCOMPARE(cancelled->dueColor(), guestPalette().textMuted);

        // A status the application does not know is shown with its raw code, so the task stays in
        // the list and can be recognised.
        QCOMPARE(card("odd")->statusText(), QStringLiteral("Error: WAITING"));
        nav->grab().save(hbtest::screenshotPath("tasks_cards", "dark", "en", 1280));

        // A tap opens the detail with the task itself.
        QTest::mouseClick(five, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE(nav->depth(), 2);
        auto *detail = qobject_cast<TaskDetail2Page *>(nav->top());
        QVERIFY(detail);
        QCOMPARE(detail->task().keyTask, QStringLiteral("five"));
        QCOMPARE(nav->lastTransitionMs(), 300);
        // Changed and deleted meanwhile: the list shows it on return.
        TaskModel changed = tasks[0];
        changed.status = QStringLiteral("COMPLETED");
        // Both changes reach the store while the detail covers the list. The list has to catch up
        // on return, without a reload.
        store().updateTask(changed);
        store().removeTask(tasks[2]);
        nav->pop();
        QTRY_COMPARE(nav->depth(), 1);
        settle();
        QCOMPARE(list->cardFor(QStringLiteral("five"))->statusText(), QStringLiteral("Completed"));
        QVERIFY(!list->taskKeys().contains(QStringLiteral("late")));
    }

    // A save or deletion answered after its screen was closed (the shell
    // replaced the stack meanwhile) still reaches the store, and the list
    // shown then follows without a reload.
    void lateAnswersReachTheList_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("editor") << "editor";
        QTest::newRow("detail status") << "status";
        QTest::newRow("detail deletion") << "delete";
        QTest::newRow("new task") << "new";
    }
    void lateAnswersReachTheList()
    {
        QFETCH(QString, screen);
        // The first task is on the stand-in too, so that it can be deleted.
        QList<TaskModel> tasks = tenTasks();
        tasks[0].keyTask.clear();
        const auto stored = awaitTask(AppService().postTaskChecked(tasks[0]));
        QVERIFY2(stored.ok() && !stored.value.keyTask.isEmpty(),
                 qPrintable(QStringLiteral("%1 ended:%2 dropped:%3 failure:%4")
                                .arg(stored.message)
                                .arg(stored.sessionEnded)
                                .arg(stored.dropped)
                                .arg(int(stored.failure))));
        tasks[0] = stored.value;
        store().setTaks(tasks);
        Tasks2Page *page = open(1000, 900);
        const TaskModel first = store().tasks().first();
        const bool deleting = screen == QLatin1String("delete");
        const QByteArray held = deleting ? "/api/app/deleteTask/*" : "/api/app/postTask/";
        // The behaviour is set for the route with a wildcard, but the request is logged under its
        // real path with the key in it, so a deletion needs two different texts. For a save they
        // are the same.
        const QByteArray sent = deleting ? "/api/app/deleteTask/" + first.keyTask.toUtf8() : held;
        // Drops the request that created the first task above; it went to the same route and would
        // otherwise be counted as the save under test.
        backend.server().clearRequests();
        backend.server().setBehaviour(held, standin::Behaviour::holdRoute());
        if (screen == QLatin1String("new")) {
            // The editor for a new task starts from an item as found in a document, here with an
            // empty document. create() is called directly, so no button has to be found.
            TaskEventItemModel item = newTaskEventItemModel();
            item.title = QStringLiteral("Brand new task");
            item.due = QStringLiteral("2025-03-12");
            auto *fresh = new TaskNew2Page(item, DocModel());
            nav->push(fresh, Transition::none());
            settle();
            fresh->create();
        } else {
            page->openTask(first);
            QTRY_VERIFY(qobject_cast<TaskDetail2Page *>(nav->top()));
            auto *detail = qobject_cast<TaskDetail2Page *>(nav->top());
            if (screen == QLatin1String("editor")) {
                detail->edit();
                QTRY_VERIFY(qobject_cast<TaskEditPage *>(nav->top()));
                auto *editor = qobject_cast<TaskEditPage *>(nav->top());
                settle();
                shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("Renamed late"));
                editor->save();
                QTRY_VERIFY(editor->isBusy());
                // While it saves, the back arrow is off and the back action waits.
                QVERIFY(!shown<QAbstractButton>(editor, "back")->isEnabled());
                // The request to go back may not close the editor while the save is unanswered:
                // after the events have run, the editor is still on top.
                nav->back();
                settle();
                QCOMPARE(nav->top(), editor);
            } else if (screen == QLatin1String("status")) {
                detail->pickStatus(QStringLiteral("COMPLETED"));
                detail->commentField()->setPlainText(QStringLiteral("Paid"));
                detail->submitStatus();
            } else {
                detail->deleteTask();
                QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
                // The deletion asks first, and the button named "discard" in that dialog is the
                // one that confirms it.
                QTest::mouseClick(shown<QAbstractButton>(nav.get(), "discard"), Qt::LeftButton);
            }
        }
        QTRY_COMPARE(backend.server().requestsTo(sent).size(), 1);
        // A save read the task before it went (as the service holds it);
        // the list reads nothing of its own.
        const int reads = getTasksRequests();
        // The shell replaces the whole stack with a new list.
        auto *list = new Tasks2Page();
        nav->replaceAll(list, Transition::none());
        settle();
        // release() gives the number of requests it let go. Exactly one shows that closing the
        // screen did not withdraw the change.
        QCOMPARE(backend.server().release(held), 1);
        if (screen == QLatin1String("editor"))
            QTRY_COMPARE(list->listView()->cardFor(first.keyTask)->titleText(), QStringLiteral("Renamed late"));
        else if (screen == QLatin1String("status"))
            QTRY_VERIFY(std::any_of(list->listed().begin(), list->listed().end(), [&](const TaskModel &t) {
                // Looks among the listed tasks rather than for a card, because a card exists only
                // for rows near the view and a completed task may have moved out of it.
                return t.keyTask == first.keyTask && t.status == QLatin1String("COMPLETED");
            }));
        else if (screen == QLatin1String("delete"))
            QTRY_VERIFY(!list->listView()->taskKeys().contains(first.keyTask));
        else
            QTRY_COMPARE(list->listed().size(), 11);
        // The list followed the answer through the store: the number of reads is the same as
        // before the list was opened.
        QCOMPARE(getTasksRequests(), reads);
    }

    // The list scrolled down, then its tasks go or shrink while a change is
    // under way or after it, the list shown or covered by a task's page: the
    // list lays its rows out again before it builds a card from them (rows
    // of the tasks it listed before, read for the tasks it lists now, named
    // tasks past the end), and a sign-out waiting for the change ends on the
    // sign-in.
    void aScrolledListLosingItsTasks_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("covered");
        QTest::newRow("fewer tasks") << "fewer" << false;
        QTest::newRow("fewer tasks, covered") << "fewer" << true;
        QTest::newRow("session cleared") << "cleared" << false;
        QTest::newRow("session cleared, covered") << "cleared" << true;
        QTest::newRow("cleared and replaced") << "replaced" << true;
        QTest::newRow("sign-out after a held status change") << "sign-out" << true;
    }
    void aScrolledListLosingItsTasks()
    {
        QFETCH(QString, road);
        QFETCH(bool, covered);
        // The first task is on the stand-in too, so that its status can change.
        QList<TaskModel> tasks;
        // Forty tasks due from 04-01 to 04-20 are far more than a window 700 high can show, which
        // the scrolling below needs. The two-digit keys, m00 to m39, sort as text in their numeric
        // order.
        for (int i = 0; i < 40; ++i)
            tasks.append(task(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Task %1").arg(i),
                              QStringLiteral("TODO"), at(2025, 4, 1 + i % 20), false, {me}));
        tasks[0].keyTask.clear();
        const auto stored = awaitTask(AppService().postTaskChecked(tasks[0]));
        QVERIFY2(stored.ok(), qPrintable(stored.message));
        tasks[0] = stored.value;
        store().setTaks(tasks);
        Tasks2Page *page = open(1000, 700);
        auto *scroll = shown<QScrollArea>(page, "tasksScroll");
        QVERIFY(scroll);
        // At the very end the view works with the last rows. When 3 of the 40 tasks remain, a row
        // number kept from before would point far past the new end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        // Becomes null when the page is deleted, so the test can tell without touching the page
        // itself.
        QPointer<Tasks2Page> list(page);
        TaskDetail2Page *detail = nullptr;
        if (covered) {
            page->openTask(store().tasks().first());
            QTRY_VERIFY(qobject_cast<TaskDetail2Page *>(nav->top()));
            detail = qobject_cast<TaskDetail2Page *>(nav->top());
            settle();
        }
        if (road == QLatin1String("fewer")) {
            store().setTaks(tasks.mid(0, 3));
        } else if (road == QLatin1String("cleared")) {
            store().clearSession();
        } else if (road == QLatin1String("replaced")) {
            // As the sign-out ends a session: the store cleared, then every
            // page replaced by the sign-in (the old ones go from the event loop).
            store().clearSession();
            nav->replaceAll(new Login2Page(true), Transition::none());
        } else {
            backend.server().clearRequests();
            // The answer to the status change is held, so that the sign-out finds a change under
            // way and has to wait for it.
            backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
            detail->pickStatus(QStringLiteral("COMPLETED"));
            detail->commentField()->setPlainText(QStringLiteral("Paid"));
            detail->submitStatus();
            QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
            QCoro::Task<void> out = appSignOutToLogin(0, QString());
            // The notice that the sign-out is waiting proves that it did not go ahead; only then
            // is the change let through.
            QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
            QCOMPARE(backend.server().release("/api/app/postTask/"), 1);
            // The events in the main loop's order: QTest::qWait would also
            // delete what is due for deletion between two of them, so that
            // the old pages could go before the redraws they had queued.
            QDeadlineTimer deadline(20000);
            // The deadline of 20 seconds keeps a sign-out that never ends from blocking the run;
            // the check after the loop then fails.
            while (!out.isReady() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            QVERIFY(out.isReady());
        }
        settle();
        if (road == QLatin1String("replaced") || road == QLatin1String("sign-out")) {
            QVERIFY(qobject_cast<Login2Page *>(nav->top()));
            // The old page has to disappear in the end. The test returns here because page no
            // longer points to anything that may be used.
            QTRY_VERIFY(!list);
            return;
        }
        if (covered) {
            nav->pop();
            QTRY_COMPARE(nav->top(), page);
            settle();
        }
        QStringList keys;
        for (const TaskModel &t : store().tasks())
            keys.append(t.keyTask);
        keys.sort();
        QStringList listed = page->listView()->taskKeys();
        listed.sort();
        QCOMPARE(listed, keys);
        QStringList built;
        // At most three tasks are left, few enough to be in view at once, so the cards built must
        // match the tasks exactly: none missing, and none left over from the longer list.
        for (TaskCard2 *card : page->listView()->cards())
            built.append(card->task().keyTask);
        built.sort();
        QCOMPARE(built, keys);
        if (keys.isEmpty())
            QVERIFY(shown(page, "emptyPanel") || shown(page, "tasksLoadError"));
    }

    void layoutsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("columns");
        // Each pair stands on the two sides of a limit: 850 is the first width that is not narrow,
        // and 1200 the first with two columns.
        QTest::newRow("849") << 849 << true << 1;
        QTest::newRow("850") << 850 << false << 1;
        QTest::newRow("1199") << 1199 << false << 1;
        QTest::newRow("1200") << 1200 << false << 2;
    }
    void layoutsByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(int, columns);
        QList<TaskModel> tasks = tenTasks();
        tasks[1].description = QStringLiteral("Call the insurer about the claim");
        tasks[2].title = QStringLiteral("A long title that needs more room than one line gives it on a narrow card");
        store().setTaks(tasks);
        Tasks2Page *page = open(width, 900);
        settle();
        QCOMPARE(page->isNarrow(), narrow);
        // The narrow layout shows the account button and does without the refresh button and the
        // hint in the search field; the wide one is the reverse.
        QCOMPARE(bool(shown(page, "accountButton")), narrow);
        QCOMPARE(bool(shown(page, "refreshButton")), !narrow);
        QCOMPARE(shown<TaskSearchField>(page, "searchField")->isHintShown(), !narrow);
        QCOMPARE(page->listView()->columns(), columns);
        // Two overdue cards share a row; the blocked section's one card
        // stands on the left.
        QCOMPARE(page->listView()->cardFor(QStringLiteral("t3"))->x(), 0);
        // t0 and t1 are the two overdue tasks. They must stand at the same height with equal
        // widths, t1 (important, due 03-08) on the left of t0 (due 03-05).
        if (columns == 2) {
            TaskCard2 *a = page->listView()->cardFor(QStringLiteral("t1"));
            TaskCard2 *b = page->listView()->cardFor(QStringLiteral("t0"));
            QVERIFY(a && b);
            QCOMPARE(a->y(), b->y());
            QVERIFY(a->x() < b->x());
            QCOMPARE(a->width(), b->width());
        }
        nav->grab().save(hbtest::screenshotPath("tasks", "dark", "en", width));
    }

    void ctrlKFocusesTheSearch()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open();
        settle();
        QWidget *card = page->listView()->cards().first();
        // The focus is put on a card, so the shortcut has to work from anywhere on the page and
        // not just from the field.
        card->setFocus();
        QVERIFY(!page->searchEdit()->hasFocus());
        QTest::keyClick(card, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(page->searchEdit()->hasFocus());
        // Moves the focus off the field again, so the second shortcut cannot pass on the result of
        // the first. On macOS Qt reports the Command key as Control and the Control key as Meta,
        // so the two cover both keys there.
        page->setFocus();
        QTest::keyClick(page, Qt::Key_K, Qt::MetaModifier);
        QTRY_VERIFY(page->searchEdit()->hasFocus());
    }

    void onlyCardsInViewAndKeptByKey()
    {
        QList<TaskModel> tasks;
        for (int i = 0; i < 300; ++i)
            tasks.append(task(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Task %1").arg(i),
                              QStringLiteral("TODO"), at(2025, 4, 1 + i % 20), false, {me}));
        store().setTaks(tasks);
        Tasks2Page *page = open(1000, 800);
        settle();
        TaskListView *list = page->listView();
        const int built = int(list->cards().size());
        // With 300 tasks, fewer than 40 cards may exist. The exact number depends on the height of
        // the cards and the window, so a limit is checked and the number is printed if it fails.
        QVERIFY2(built > 0 && built < 40, qPrintable(QString::number(built)));
        const QString firstKey = page->listed().first().keyTask;
        TaskCard2 *first = list->cardFor(firstKey);
        QVERIFY(first);
        // Another task changes: the first card is the same widget, refreshed.
        TaskModel changed = page->listed().first();
        // It is the first listed task itself that is renamed. Its card must be the same widget as
        // before with the new title, which shows that cards are matched by key and refreshed in
        // place, not built again.
        changed.title = QStringLiteral("Renamed");
        store().updateTask(changed);
        settle();
        QCOMPARE(list->cardFor(firstKey), first);
        QCOMPARE(first->titleText(), QStringLiteral("Renamed"));
        // Scrolled to the end: the last cards are built, the first are gone.
        auto *scroll = shown<QScrollArea>(page, "tasksScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        QVERIFY(list->cardFor(page->listed().last().keyTask));
        // Waited for, since the cards that left the view may be removed a little after the new
        // ones are built.
        QTRY_VERIFY(!list->cardFor(firstKey));
        QVERIFY(list->cards().size() < 40);
    }

    // Typing narrows the list and emptying the field brings every task back:
    // the list shows the matching tasks in order, each card (cards are given
    // to other tasks as the view changes) shows its own task at the width the
    // rows were laid out at, the scroll bar shows exactly when the list
    // overflows, and the window as painted change by change is the window
    // drawn afresh: nothing stale stays on screen.
    void typingKeepsTheScreenTrue()
    {
        QList<TaskModel> tasks;
        const QString codes[] = {"TODO", "BLOCKED", "COMPLETED", "INPROGRESS"};
        // The remainders mix the cases: the status changes with i % 4, each third task has no due
        // date, and k005 alone is important. The list thus has several sections whose sizes change
        // as the search narrows.
        for (int i = 0; i < 300; ++i)
            tasks.append(task(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Task %1").arg(i),
                              codes[i % 4], i % 3 ? std::optional<DateTime>(at(2025, 3, 1 + i % 20)) : std::nullopt,
                              i == 5, {me}));
        store().setTaks(tasks);
        Tasks2Page *page = open(1280, 800);
        settle();
        auto *scroll = shown<QScrollArea>(page, "tasksScroll");
        TaskListView *list = page->listView();
        // The steps go from 300 tasks to 138, 13 and 1, back to 300 and then to 57. For "12" these
        // are 12, 112, 212 and 120 to 129. Widening straight from 1 to 300 is the step in which
        // cards given to other tasks are most likely to show.
        for (const QString &typed : {"", "1", "12", "121", "", "5"}) {
            page->searchEdit()->setText(typed);
            settle();
            // The first settle may show or hide the scroll bar, which changes the width available
            // and can ask for another layout. The second lets that one run too.
            settle();
            QStringList expected;
            for (int i = 0; i < 300; ++i)
                if (QString::number(i).contains(typed))
                    expected.append(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')));
            QStringList listed = list->taskKeys();
            std::sort(listed.begin(), listed.end());
            QCOMPARE(listed, expected);
            QStringList order;
            for (const TaskModel &t : page->listed())
                order.append(t.keyTask);
            QCOMPARE(list->taskKeys(), order);
            QVERIFY(!list->cards().isEmpty());
            // Two columns with one gap between them, at the list's present width. A card still
            // laid out for the width before the scroll bar came or went would differ from it.
            const int cardW = (list->width() - TaskListView::cardGap) / 2;
            for (TaskCard2 *card : list->cards()) {
                // Looking up the key of the task a card shows must lead back to that same card.
                // The title is then worked out from the key: "k012" gives 12 and so "Task 12".
                QCOMPARE(list->cardFor(card->task().keyTask), card);
                QCOMPARE(card->titleText(), QStringLiteral("Task %1").arg(card->task().keyTask.mid(1).toInt()));
                QCOMPARE(card->accessibleName(), card->titleText());
                QCOMPARE(card->width(), cardW);
            }
            const bool overflows = scroll->widget()->height() > scroll->viewport()->height();
            QCOMPARE(scroll->verticalScrollBar()->isVisible(), overflows);
            // The counts in this test are 1 or at least 13, so the limit of 4 tells the single
            // match, which fits, from the lists that do not.
            QCOMPARE(overflows, expected.size() > 4);
            // The window's backing store against a fresh drawing of it; the
            // search field's caret may blink between the two.
            QImage painted = nav->windowHandle()->screen()->grabWindow(nav->winId()).toImage();
            QImage fresh = nav->grab().toImage();
            QCOMPARE(painted.size(), fresh.size());
            // Both pictures are brought to one pixel format, so that the same colour gives the
            // same value in the comparison.
            painted = painted.convertToFormat(QImage::Format_ARGB32);
            fresh = fresh.convertToFormat(QImage::Format_ARGB32);
            const QWidget *field = shown(page, "searchField");
            // The whole search field is left out of the comparison, not just the caret. The
            // rectangle is in window coordinates and is compared with image pixels, so the two
            // have to be on the same scale.
            const QRect caret(field->mapTo(nav.get(), QPoint(0, 0)), field->size());
            int differing = 0;
            for (int y = 0; y < fresh.height(); ++y)
                for (int x = 0; x < fresh.width(); ++x)
                    if (!caret.contains(x, y) && painted.pixel(x, y) != fresh.pixel(x, y))
                        ++differing;
            if (differing)
                painted.save(hbtest::screenshotPath("tasks_typed_stale", "dark", "en", 1280));
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("\"%1\": %2 pixels differ").arg(typed).arg(differing)));
        }
        nav->grab().save(hbtest::screenshotPath("tasks_typed", "dark", "en", 1280));
        // With filter tags below the chips, chips that come and go keep their
        // place in the Tab order: after the filter button, before the tags.
        TaskFilter2 statuses;
        // The four statuses that occur in this test are all selected: the filter shows its tag
        // below the chips without hiding any task.
        statuses.statuses = {QStringLiteral("TODO"), QStringLiteral("BLOCKED"), QStringLiteral("COMPLETED"),
                             QStringLiteral("INPROGRESS")};
        page->adoptFilter(statuses);
        settle();
        // "121" leaves a single task, so chips of other groups go, and the second "1" brings them
        // back. Chips made again must return to their place in the Tab order and not end up behind
        // the tags.
        for (const QString &typed : {"1", "121", "1"}) {
            page->searchEdit()->setText(typed);
            settle();
            QStringList chain;
            QWidget *w = shown(page, "filterButton");
            // Follows Qt's focus chain from the filter button. The chain is a ring, so the number
            // of steps is limited and names met a second time are removed afterwards. Hidden
            // widgets, those Tab skips, those outside the page and the cards are left out.
            for (int i = 0; i < 200 && w; ++i, w = w->nextInFocusChain())
                if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && page->isAncestorOf(w)
                    && !qobject_cast<TaskCard2 *>(w))
                    chain.append(w->objectName());
            chain.removeDuplicates();
            const qsizetype tag = chain.indexOf(QStringLiteral("tagClose"));
            qsizetype lastChip = -1;
            for (qsizetype i = 0; i < chain.size(); ++i)
                if (chain[i].startsWith(QStringLiteral("chip_")))
                    lastChip = i;
            // Position 0 is the filter button, so "All" must be at 1, at least one more chip must
            // follow, and the tag's close button must come directly after the last chip.
            QVERIFY2(chain.indexOf(QStringLiteral("chip_all")) == 1 && lastChip > 1 && tag == lastChip + 1,
                     qPrintable(chain.join(u',')));
        }
    }

    // A change of design while the list is shown repaints every card in the
    // new design's colours: its fill and the group bar along its left edge.
    void designChangeRepaintsTheCards()
    {
        store().setTaks(tenTasks());
        Tasks2Page *page = open(1280, 900);
        settle();
        auto sampled = [&](const char *design) {
            // Read on every call, so the colours expected are those of the design in force at that
            // moment.
            const GuestPalette palette = guestPalette();
            const QList<TaskCard2 *> cards = page->listView()->cards();
            QVERIFY(cards.size() >= 6);
            for (TaskCard2 *card : cards) {
                const QImage image = card->grab().toImage();
                const qreal dpr = image.devicePixelRatio();
                // Sampled in the middle, 3 px below the top edge, where the fill shows, then 2 px
                // from the left at half height, where the bar is. The image is in device pixels,
                // hence the multiplication by its ratio.
                QCOMPARE(image.pixel(int(card->width() / 2 * dpr), int(3 * dpr)), palette.card.rgba());
                QCOMPARE(image.pixel(int(2 * dpr), int(card->height() / 2 * dpr)),
                         TaskListRules::groupColor(card->group(), palette.isDark).rgba());
            }
            nav->grab().save(hbtest::screenshotPath("tasks_design", design, "en", 1280));
        };
        sampled("dark");
        store().setDesignIndex(2);
        settle();
        QVERIFY(!guestPalette().isDark);
        sampled("light");
        // The palette belongs to the whole program and not to this page, so the design is put back
        // for the tests that follow.
        store().setDesignIndex(0);
    }

    // Tab walks the screen as it stands: from the filter button through named
    // controls only, then the cards in the order shown, also after a re-sort
    // that kept the cards.
    void tabOrderFollowsTheScreen()
    {
        store().setTaks(tenTasks());
        // The window is 2400 high so that all ten cards are in view. A card outside the view is
        // not built, and Tab could not reach it.
        Tasks2Page *page = open(1000, 2400);
        settle();
        TaskFilter2 byTitle;
        byTitle.sort = TaskSort2::title;
        byTitle.descending = true;
        // The cards already exist in the first order when the sort changes. If they kept their old
        // places in the focus chain, Tab would jump about on the screen.
        page->adoptFilter(byTitle);
        settle();
        QTRY_COMPARE(page->listView()->cards().size(), 10);
        QStringList expected;
        for (const TaskModel &t : page->listed())
            expected.append(t.title);
        QCOMPARE(expected.first(), QStringLiteral("Task 9"));
        QWidget *filter = shown(page, "filterButton");
        QVERIFY(filter);
        filter->setFocus(Qt::TabFocusReason);
        QStringList before, cards;
        // Sixty presses bound the walk in case the focus goes round without reaching every card.
        // Controls are recorded up to the first card, with a marker for those that have no
        // accessible name.
        for (int i = 0; i < 60 && cards.size() < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            if (auto *card = qobject_cast<TaskCard2 *>(now))
                cards.append(card->task().title);
            else if (cards.isEmpty())
                before.append(now->accessibleName().isEmpty() ? QStringLiteral("<unnamed %1>").arg(now->metaObject()->className())
                                                              : now->accessibleName());
        }
        QVERIFY2(!before.join(u',').contains(QStringLiteral("<unnamed")), qPrintable(before.join(u',')));
        QCOMPARE(cards, expected);
    }

    void labelsFollowTheLanguage()
    {
        store().setTaks(tenTasks());
        store().setLanguage(QStringLiteral("es"));
        Tasks2Page *page = open();
        QCOMPARE(text(page, "title"), QStringLiteral("Eventos y tareas"));
        QCOMPARE(text(page, "resultsLine"), QStringLiteral("10 tarea(s)"));
        // The language changes while the page is open, so its texts have to be set again and not
        // just chosen when it is built.
        store().setLanguage(QStringLiteral("fr"));
        settle();
        QCOMPARE(text(page, "title"), QStringLiteral("Événements et tâches"));
        nav->grab().save(hbtest::screenshotPath("tasks", "dark", "fr", 1280));
        // Another language: the common table, else "Error: " + key.
        store().setLanguage(QStringLiteral("de"));
        // Asked directly from the translation function, so no redraw has to run first. A missing
        // text shows its key instead of an empty label.
        QCOMPARE(Tasks2Page::t(QStringLiteral("page_title")), QStringLiteral("Error: page_title"));
    }

private:
    // A plain click on the filter button. The sheet opens through the event loop, so the caller
    // has to wait for the navigator's depth to become 2.
    void startDetachedOpen(Tasks2Page *page) { QTest::mouseClick(shown(page, "filterButton"), Qt::LeftButton); }
};

// Supplies main() with a QApplication, as widgets need one. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestTasksPage)
#include "test_tasks_page.moc"
