// The new-task screen and its calendar export against the stand-in, under the
// zone Europe/Paris (set before any date work) with "today" 2025-03-10: the
// pre-fill from a found item, the candidates, the relative day, the errors
// panel, create and its requests, the leaving rule, the paste, the calendar
// link and file, and the layouts wide and narrow.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <ctime>

#include "app/doc/doc_editor_kit.h"
#include "app/tasks/task_form_kit.h"
#include "app/tasks/task_new2_page.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/link_launcher.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/busy_connections.h"
#include "support/fake_link_launcher.h"
#include "support/task_screen_fixture.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "support/way_out_driving.h"

using hbtest::settle;
using hbtest::shown;
using hbtest::store;
using hbtest::text;

namespace {
// Builds one suggested date as the reading of a letter would give it. The date and time stay raw
// strings, so a caller can pass an empty time or a word such as "soon" to drive the unreadable
// case; the confidence decides the place the page gives it in its list.
TaskEventDateCandidateModel candidate(const QString &date, const QString &time, double confidence,
                                      const QString &role = QStringLiteral("due"))
{
    TaskEventDateCandidateModel c;
    c.date = date;
    c.time = time;
    c.confidence = confidence;
    c.role = role;
    c.reason = QStringLiteral("Written in the letter");
    c.sourceSnippet = QStringLiteral("before ") + date;
    return c;
}

} // namespace

// The backend is started once and serves every test, so what one test creates there can still be
// there for the next; tests that count tasks use a distinct title or a difference. The navigator,
// the clipboard and the link launcher are made anew for each test or data row.
class TestTaskNew : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Owns the window and the pages pushed on it. It stays empty until open() is called, and
    // cleanup() destroys it before the services the page uses are taken away.
    std::unique_ptr<Navigator> nav;
    QString me;
    // Borrowed pointers to the doubles that init() hands over to Clipboard and LinkLauncher. They
    // are valid only until cleanup() replaces those instances, so they must not be kept across
    // tests.
    MemoryClipboard *clipboard = nullptr;
    hbtest::FakeLinkLauncher *links = nullptr;
    // Receives the calendar files. It lives as long as the test object, so files from several
    // tests may lie in it together.
    QTemporaryDir temp;

    // A failed QVERIFY returns from this helper only, not from its caller, but it still marks the
    // running test as failed.
    void signIn()
    {
        me = hbtest::signInTaskFamily(backend, true, {{"u-bobby", "Bobby"}, {"u-carla", "Carla"}});
        QVERIFY(!me.isEmpty());
    }

    // An item that passes the form's checks as it stands, since it has a title and a readable
    // start. The semicolon, the comma and the line break are there for the calendar escaping. The
    // candidates are out of order on purpose: by confidence 0.3, 0.9 and 0.1 become places 1, 0
    // and 2 on the page.
    TaskEventItemModel found()
    {
        TaskEventItemModel item = newTaskEventItemModel();
        item.type = QStringLiteral("event");
        item.title = QStringLiteral("Pay rent; call the bank, today");
        item.sourceSnippet = QStringLiteral("Line 1\nLine 2");
        item.start = QStringLiteral("2025-03-14T09:30:00");
        item.confidence = 0.4;
        item.persons = {QStringLiteral("Ana"), QStringLiteral("Mr Smith")};
        item.dateCandidates = {candidate("2025-03-20", "", 0.3, "reminder"), candidate("2025-03-14", "09:30", 0.9),
                               candidate("soon", "", 0.1, "other")};
        return item;
    }

    // The description has two lines because the page's document card is expected to show the first
    // one only.
    DocModel doc()
    {
        DocModel d;
        d.keyDoc = QStringLiteral("doc-1");
        d.userTypeDocument = QStringLiteral("Lease");
        d.description = QStringLiteral("Flat on the second floor\nmore");
        return d;
    }

    // The pending result of the pushed page: true after a creation, no value when the form is left
    // without one. It is optional because each open() puts a new one in its place.
    std::optional<RouteResult<bool>> route;

    // Shows the form in a window of the given size and keeps its result in route. The returned
    // page belongs to the navigator; a test that makes the page go away holds it in a QPointer
    // instead of a plain pointer.
    TaskNew2Page *open(const TaskEventItemModel &item, const DocModel &d, int width = 1100, int height = 900)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        // A blank screen goes underneath first, so that the form has something to pop back to when
        // it closes.
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        auto *page = new TaskNew2Page(item, d);
        route.emplace(nav->push<bool>(page, Transition::none()));
        settle();
        return page;
    }

private slots:
    // Test mode moves the standard paths away from the user's own files. The backend must be
    // started before its address is read into the settings, and the day is fixed so that texts
    // such as "In 4 days" do not depend on the date of the run.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        TaskNew2Page::setTodayForTests(QDate(2025, 3, 10));
        QVERIFY(temp.isValid());
    }
    // Runs before each test function and again before each data row, so rows do not inherit one
    // another's behaviours, clipboard or launched links.
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        auto clip = std::make_unique<MemoryClipboard>();
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
        auto launcher = std::make_unique<hbtest::FakeLinkLauncher>();
        links = launcher.get();
        LinkLauncher::setInstance(std::move(launcher));
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), QString(), temp.path()));
        signIn();
        // Signing in makes requests of its own. Clearing the record here lets a test count from
        // zero, and read requests()[0] as the first thing the form sent.
        backend.server().clearRequests();
    }
    void cleanup()
    {
        // The page goes first, while the clipboard, the launcher and the folders it may reach for
        // are still in place.
        nav.reset();
        Clipboard::setInstance(nullptr);
        LinkLauncher::setInstance(nullptr);
        UserFolders::setInstance(nullptr);
    }
    void cleanupTestCase()
    {
        TaskNew2Page::setTodayForTests(std::nullopt);
        setConnectivity(nullptr);
    }

    // Each row gives the item's raw dates and what the form makes of them. A selected value of -1
    // stands for no candidate chosen; the candidateTime goes into the more confident of the two
    // candidates that prefill() builds.
    void prefill_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("candidateTime");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("selected");
        // The due date wins over the start: with start March 10 and due March 14 the form shows
        // March 14, four days after the fixed day.
        QTest::newRow("task due date") << "task" << "2025-03-10" << "2025-03-14" << "" << "03/14/2025" << "In 4 days" << -1;
        QTest::newRow("event due date-time") << "event" << "" << "2025-03-14T10:30:00" << "" << "03/14/2025 at 10:30 AM"
                                             << "In 4 days" << -1;
        QTest::newRow("basic form") << "task" << "" << "20250314" << "" << "03/14/2025" << "In 4 days" << -1;
        // With neither start nor due, the most confident candidate fills the date and its tile is
        // selected. June 1 is 21 + 30 + 31 + 1 = 83 days after March 10.
        QTest::newRow("first candidate") << "event" << "" << "" << "09:00" << "06/01/2025 at 9:00 AM" << "In 83 days" << 0;
        // A time of "9:00" without its leading zero is not read, and the whole pre-fill is given
        // up: the form neither keeps June 1 without a time nor falls back to the July candidate.
        QTest::newRow("one-digit hour") << "event" << "" << "" << "9:00" << "" << "" << -1;
        QTest::newRow("yesterday") << "task" << "" << "2025-03-09" << "" << "03/09/2025" << "1 day(s) ago" << -1;
        // A time without seconds is accepted, and it is kept for an item of type task as well. The
        // relative text counts calendar days, so 14:05 on March 11 is simply tomorrow.
        QTest::newRow("tomorrow, summer time next") << "task" << "" << "2025-03-11T14:05" << "" << "03/11/2025 at 2:05 PM"
                                                    << "Tomorrow" << -1;
    }
    void prefill()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, due);
        QFETCH(QString, candidateTime);
        // This local string hides the helper function of the same name, so shown(page, ...) cannot
        // be called inside this function.
        QFETCH(QString, shown);
        QFETCH(QString, relative);
        QFETCH(int, selected);
        TaskEventItemModel item = newTaskEventItemModel();
        item.type = type;
        item.title = QStringLiteral("Renew the insurance");
        item.start = start;
        item.due = due;
        // The less confident candidate is given first, so the last check of this test proves that
        // the page sorts them: 0.8 comes before 0.2.
        item.dateCandidates = {candidate("2025-07-01", "10:00", 0.2), candidate("2025-06-01", candidateTime, 0.8)};
        TaskNew2Page *page = open(item, doc());
        QCOMPARE(page->dueText(), shown);
        QCOMPARE(page->relativeText(), relative);
        QCOMPARE(page->selectedCandidate().value_or(-1), selected);
        QCOMPARE(page->task().status, QStringLiteral("TODO"));
        QCOMPARE(page->task().listKeyPerson, QStringList{me});
        QCOMPARE(page->task().keyDoc, QStringLiteral("doc-1"));
        QCOMPARE(page->candidates().first().date, QStringLiteral("2025-06-01"));
    }

    // Language and date format are separate settings, and both are needed for this text: the
    // format gives day before month and no AM or PM, the language gives the joining word. An empty
    // document makes the entry a manual one even though the item carries a due date.
    void frenchDueText()
    {
        store().setLanguage(QStringLiteral("fr"));
        store().setDateFormat(QStringLiteral("eu"));
        TaskEventItemModel item = newTaskEventItemModel();
        item.due = QStringLiteral("2025-03-14T10:30:00");
        TaskNew2Page *page = open(item, DocModel());
        QCOMPARE(page->dueText(), QStringLiteral("14/03/2025 à 10:30"));
        QCOMPARE(text(page, "subtitle"), QStringLiteral("Saisie manuelle"));
        nav->grab().save(hbtest::screenshotPath("task_new_manual", "dark", "fr", 1100));
    }

    void candidatesAndPeople()
    {
        TaskNew2Page *page = open(found(), doc());
        QCOMPARE(text(page, "subtitle"), QStringLiteral("Suggested by the AI from your document"));
        QVERIFY(shown(page, "aiBanner"));
        QCOMPARE(text(page, "lowConfidence"), QStringLiteral("Low confidence: please check carefully."));
        QCOMPARE(text(page, "peopleHint"), QStringLiteral("People in your document: Ana, Mr Smith"));
        QCOMPARE(text(page, "docTitle"), QStringLiteral("Lease"));
        QCOMPARE(text(page, "docSubtitle"), QStringLiteral("Flat on the second floor"));
        // The start was read, so no tile is selected.
        QVERIFY(!page->selectedCandidate());
        // Tiles are numbered after sorting by confidence, so candidate_0 is the 0.9 one although
        // found() lists it second.
        QCOMPARE(shown<QAbstractButton>(page, "candidate_0")->accessibleName(), QStringLiteral("03/14/2025 at 9:30 AM  ·  Due date"));
        QCOMPARE(shown<QAbstractButton>(page, "candidate_2")->accessibleName(), QStringLiteral("soon  ·  Other"));
        QVERIFY(!shown<QAbstractButton>(page, "candidate_2")->isEnabled());
        // The tile is disabled, so the method is called directly to reach its own guard. It
        // answers with a message, and the next call shows that the page still accepts a readable
        // candidate.
        page->useCandidate(2);
        QCOMPARE(page->snack()->message(), QStringLiteral("This date could not be read."));
        // Place 1 is the reminder of March 20, which has no time. Choosing it replaces the whole
        // due value, so the 9:30 read from the start does not linger behind the new date.
        page->useCandidate(1);
        settle();
        QCOMPARE(page->selectedCandidate(), std::optional<int>(1));
        QCOMPARE(page->dueText(), QStringLiteral("03/20/2025"));
        nav->grab().save(hbtest::screenshotPath("task_new", "dark", "en", 1100));

        // Every member's chip is whole and none covers another.
        QList<QAbstractButton *> chips;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->objectName().startsWith(QStringLiteral("person_")) && b->isVisible())
                chips.append(b);
        // Without this check the loops below would pass on an empty list, for instance after a
        // change of the object names.
        QVERIFY(chips.size() >= 2);
        for (int i = 0; i < chips.size(); ++i) {
            // A chip at its minimum size was not squeezed by the layout, and lying inside its
            // parent's rectangle means it is not cut off at an edge.
            QCOMPARE(chips[i]->size(), chips[i]->minimumSize());
            QVERIFY(chips[i]->parentWidget()->rect().contains(chips[i]->geometry()));
            // Starting at i + 1 compares each pair once and never a chip with itself. Geometries
            // are relative to the parent, so the comparison relies on the chips sharing one.
            for (int j = i + 1; j < chips.size(); ++j)
                QVERIFY2(!chips[i]->geometry().intersects(chips[j]->geometry()),
                         qPrintable(chips[i]->objectName() + QStringLiteral(" covers ") + chips[j]->objectName()));
        }

        // Assignees toggle; the count follows.
        QTest::mouseClick(shown<QAbstractButton>(page, "person_u-bobby"), Qt::LeftButton);
        settle();
        // Assignees are kept in the order they were added, so the signed-in member comes before
        // the one just clicked.
        QCOMPARE(page->task().listKeyPerson, QStringList({me, "u-bobby"}));
        QCOMPARE(text(page, "assigneeCount"), QStringLiteral("2"));
        // The signed-in member is only a default and can be taken off like anyone else.
        QTest::mouseClick(shown<QAbstractButton>(page, "person_" + me), Qt::LeftButton);
        settle();
        QCOMPARE(page->task().listKeyPerson, QStringList({"u-bobby"}));
        QCOMPARE(text(page, "assigneeCount"), QStringLiteral("1"));
    }

    // With an empty item and an empty document, the cards that depend on them stay hidden; the
    // calendar card needs both a title and a date. The width of 500 also puts the page in its
    // narrow layout.
    void manualEntry()
    {
        TaskNew2Page *page = open(newTaskEventItemModel(), DocModel(), 500);
        QCOMPARE(text(page, "subtitle"), QStringLiteral("Manual entry"));
        QVERIFY(!shown(page, "aiBanner"));
        QVERIFY(!shown(page, "candidatesTitle"));
        QVERIFY(!shown(page, "docCard"));
        QVERIFY(!shown(page, "calendarCard"));
        QCOMPARE(text(page, "peopleHint"), QStringLiteral("Pick who should take care of it."));
        QVERIFY(page->isNarrow());
        nav->grab().save(hbtest::screenshotPath("task_new_manual", "dark", "en", 500));
    }

    // Walks one form from a refused press to a creation: both errors are listed, each is then
    // dealt with, and the same form is sent. The steps depend on one another, since the later
    // error lists are what the earlier steps left.
    void createListsErrorsThenPosts()
    {
        TaskEventItemModel item = newTaskEventItemModel();
        TaskNew2Page *page = open(item, doc());
        // The shortcut is sent to the title field, which shows that Ctrl+S creates the task from
        // within a text field too.
        QTest::keyClick(page->titleField(), Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(page->errors(), QStringList({"The title is required.", "The date is required."}));
        QCOMPARE(text(page, "errorsText"), QStringLiteral("•  The title is required.\n•  The date is required."));
        QCOMPARE(text(page, "titleError"), QStringLiteral("The title is required."));
        QVERIFY(page->titleField()->hasFocus());
        // The form is checked before anything goes out, so a refused press costs no request.
        QCOMPARE(backend.server().requestCount(), 0);
        nav->grab().save(hbtest::screenshotPath("task_new_errors", "dark", "en", 1100));
        // A date removes its line only; typing clears only the field's error.
        page->pickDateTime();
        // The date picker and then the time picker become the navigator's top page, each a little
        // after the step before it, hence the retries before each cast is used.
        QTRY_VERIFY(qobject_cast<TaskDatePicker *>(nav->top()));
        qobject_cast<TaskDatePicker *>(nav->top())->choose(QDate(2025, 3, 14));
        QTRY_VERIFY(qobject_cast<TaskTimePicker *>(nav->top()));
        // Cancelling the time keeps the date already chosen and makes it a due date without a
        // time.
        qobject_cast<TaskTimePicker *>(nav->top())->cancel();
        QTRY_COMPARE(page->errors(), QStringList({"The title is required."}));
        QCOMPARE(page->dueText(), QStringLiteral("03/14/2025"));
        page->titleField()->setPlainText(QStringLiteral("  Sign the lease  "));
        QVERIFY(!page->titleError());
        // The panel still lists what the last press found. Typing removes the mark at the field,
        // and the list is made again only by the next create().
        QCOMPARE(page->errors(), QStringList({"The title is required."}));
        page->descriptionField()->setPlainText(QStringLiteral("  both copies \n"));

        page->create();
        QTRY_VERIFY(route->isFinished());
        // The result is read straight from the awaiter, which is valid only once isFinished() has
        // been seen to be true.
        QCOMPARE(route->await_resume(), std::optional<bool>(true));
        // The activity entry follows the change it records.
        QTRY_COMPARE(backend.server().requests().size(), 2);
        const QList<standin::RecordedRequest> requests = backend.server().requests();
        QCOMPARE(requests[1].path(), QByteArray("/api/app/postFamilyLog/"));
        QCOMPARE(requests[1].json().value("actionName", ""), std::string("[TASK_MSG01]"));
        const Json body = requests[0].json();
        // Blanks and line breaks around the title and the description are removed before sending:
        // "  both copies \n" goes out as "both copies".
        QCOMPARE(body["title"].get<std::string>(), std::string("Sign the lease"));
        QCOMPARE(body["description"].get<std::string>(), std::string("both copies"));
        QCOMPARE(body["status"].get<std::string>(), std::string("TODO"));
        QCOMPARE(body["keyAuthor"].get<std::string>(), me.toStdString());
        // A new task is sent with an empty key, and the service gives it one; the stored task
        // checked below must therefore hold the answer, not the form's own copy.
        QCOMPARE(body["keyTask"].get<std::string>(), std::string(""));
        QCOMPARE(store().tasks().size(), 1);
        QVERIFY(!store().tasks().first().keyTask.isEmpty());
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), QStringLiteral("Task created"));
    }

    // Typing the title after a date was chosen shows the calendar card, which
    // rebuilds the screen: the field keeps the focus, its text and its caret,
    // and no key reaches the close button. Emptying the title rebuilds again.
    void typingAfterADateKeepsTheField()
    {
        TaskNew2Page *page = open(newTaskEventItemModel(), doc());
        // Focus is only real in an active window; without this wait the focus checks below could
        // fail for reasons outside the page.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        page->pickDateTime();
        QTRY_VERIFY(qobject_cast<TaskDatePicker *>(nav->top()));
        qobject_cast<TaskDatePicker *>(nav->top())->choose(QDate(2025, 3, 14));
        QTRY_VERIFY(qobject_cast<TaskTimePicker *>(nav->top()));
        qobject_cast<TaskTimePicker *>(nav->top())->choose(QTime(10, 0));
        QTRY_COMPARE(nav->top(), page);
        settle();
        QVERIFY(!shown(page, "calendarCard"));
        // Kept for the whole test on purpose: comparing the focus with this same pointer later
        // proves that the rebuilds reuse the field instead of making a new one.
        QWidget *title = page->titleField();
        QTest::mouseClick(page->titleField()->viewport(), Qt::LeftButton);
        QTRY_VERIFY(title->hasFocus());
        const QString typed = QStringLiteral("Return the form");
        for (const QChar c : typed) {
            // Each key goes to whatever widget has the focus, not to the title itself. A focus
            // lost in a rebuild then shows up as lost letters or as a press on another button.
            QWidget *target = QApplication::focusWidget();
            QVERIFY(target);
            QTest::keyClick(target, c.toLatin1());
            settle();
        }
        QCOMPARE(page->titleText(), typed);
        QCOMPARE(QApplication::focusWidget(), title);
        QVERIFY(shown(page, "calendarCard"));
        QVERIFY(!shown<QWidget>(nav.get(), "discardDialog"));
        QCOMPARE(nav->top(), page);
        // The caret stays where it was, also when a rebuild happens mid-text.
        QTest::keyClick(title, Qt::Key_Home);
        QTest::keyClick(title, Qt::Key_Right);
        // The caret stands after the "R". The text has 15 characters, so the first 14 deletes
        // empty what follows and the last one, at the end of the text, does nothing.
        for (int i = 0; i < typed.size(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        settle();
        QCOMPARE(page->titleText(), QStringLiteral("R"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        settle();
        QCOMPARE(page->titleText(), QString());
        QVERIFY(!shown(page, "calendarCard"));
        QCOMPARE(QApplication::focusWidget(), title);
        // The first letter brings the calendar card back, so the field is rebuilt around while
        // text is being typed. With the caret moved left between "a" and "b", the "x" must land
        // there; a caret put at the end would give "abx".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), 'x');
        settle();
        QCOMPARE(page->titleText(), QStringLiteral("axb"));
        QVERIFY(!shown<QWidget>(nav.get(), "discardDialog"));
        // A chip pressed from the keyboard keeps the focus in its rebuilt card.
        shown<QWidget>(page, "person_u-bobby")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        QCOMPARE(page->task().listKeyPerson, QStringList({me, "u-bobby"}));
        QVERIFY(QApplication::focusWidget());
        // The chip is compared by name and not by pointer, because its card may have made a new
        // button for the same person.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("person_u-bobby"));
    }

    // The title wraps onto two lines as it is typed, then scrolls; Enter
    // moves on to the description, and a pasted line break becomes a blank.
    void titleTakesTwoLines()
    {
        TaskNew2Page *page = open(newTaskEventItemModel(), doc(), 700);
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QPlainTextEdit *title = page->titleField();
        title->setFocus(Qt::TabFocusReason);
        const int oneLine = title->height();
        QTest::keyClicks(title, QStringLiteral("Return the signed form"));
        settle();
        QCOMPARE(title->height(), oneLine);
        QTest::keyClicks(title, QStringLiteral(" to the insurance office before the end of the month, with a copy"));
        settle();
        const int twoLines = title->height();
        // The margin of 10 pixels makes sure that a whole line was added and not just a small
        // change of frame or spacing.
        QVERIFY2(twoLines > oneLine + 10, qPrintable(QStringLiteral("%1 -> %2").arg(oneLine).arg(twoLines)));
        QTest::keyClicks(title, QStringLiteral(" of the identity card and the proof of address of the family home"));
        settle();
        QCOMPARE(title->height(), twoLines);
        nav->grab().save(hbtest::screenshotPath("task_new_two_line_title", "dark", "en", 700));
        QTest::keyClick(title, Qt::Key_Return);
        QVERIFY(page->descriptionField()->hasFocus());
        QVERIFY(!page->titleText().contains(u'\n'));
        // Pasted through the offscreen platform's own clipboard.
        title->setFocus(Qt::TabFocusReason);
        title->selectAll();
        // Typing over the selection replaces the long title, so the pasted text has a single known
        // letter in front of it.
        QTest::keyClicks(title, QStringLiteral("a"));
        // QPlainTextEdit pastes from Qt's clipboard, not from the MemoryClipboard that init()
        // installs, so the text has to be put here.
        QGuiApplication::clipboard()->setText(QStringLiteral("first\nsecond"));
        title->paste();
        QCOMPARE(page->titleText(), QStringLiteral("afirst second"));
    }

    // The item already has a title and a date, so the press passes the form's own checks and the
    // error can only come from the service.
    void failedCreateKeepsTheForm()
    {
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::answer(500, "{}"));
        TaskNew2Page *page = open(found(), doc());
        page->create();
        QTRY_COMPARE(page->errors(), QStringList({"A server error occurred. Please try again later."}));
        QVERIFY(!page->isBusy());
        QCOMPARE(page->titleField()->toPlainText(), found().title);
        QVERIFY(!route->isFinished());
        // A refused change records no entry.
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 0);
    }

    // A task whose reply is lost or unreadable may have been made: the tasks
    // are read again; a second press, once they could be read, changes the
    // task found instead of making another one.
    void unknownCreateMakesOneTask_data()
    {
        // The shared helper fills the table, so it has to provide the columns reply, rereadFails
        // and told that the test fetches.
        hbtest::addUnknownChangeRows(R"({"keyTask":7,"title":[]})", R"({"keyTask":"t","title":"x"})",
                                     "found at once", "tasks unread");
    }
    void unknownCreateMakesOneTask()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QString, told);
        // The row's name is part of the title, so the count at the end cannot pick up a task that
        // another row left on the shared backend.
        const QString title = QStringLiteral("Renew the lease (%1)").arg(QTest::currentDataTag());
        // Counts what the service holds, not what the store shows. It needs getTasks to answer
        // normally, which is why the behaviours are cleared before it is used.
        const auto tasksNamed = [&] {
            int n = 0;
            for (const TaskModel &t : QCoro::waitFor(AppService().getTasks()))
                n += t.title == title;
            return n;
        };
        backend.server().setBehaviour("/api/app/postTask/", reply);
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(500, "{}"));
        TaskNew2Page *page = open(found(), doc());
        page->titleField()->setPlainText(title);
        page->create();
        // Either end is awaited: the page closes when the task was found, or it stays open and
        // idle with an error. Waiting for the close alone would run out of time in the rows where
        // the reading fails.
        QTRY_VERIFY(route->isFinished() || !page->isBusy());
        if (!rereadFails) {
            QVERIFY(route->isFinished());
            QCOMPARE(route->await_resume(), std::optional<bool>(true));
        } else {
            QVERIFY(!route->isFinished());
            QCOMPARE(page->errors(), QStringList{told});
            QCOMPARE(page->titleField()->toPlainText(), title);
            // Pressed again while the tasks cannot be read: nothing is sent.
            page->create();
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(page->errors(), QStringList({"A server error occurred. Please try again later."}));
            // Still the one request of the first press. Before sending again the page must know
            // whether the task exists, and it gives up with an error when it cannot find out.
            QCOMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
            // Once they can, the task made is the one sent.
            backend.server().clearBehaviours();
            page->create();
            QTRY_VERIFY(route->isFinished());
            QCOMPARE(route->await_resume(), std::optional<bool>(true));
        }
        backend.server().clearBehaviours();
        QCOMPARE(tasksNamed(), 1);
        QCOMPARE(store().tasks().size(), 1);
    }

    // A creation whose screen is left while it waits: one still queued
    // behind six busy connections is never sent, nor is its activity entry;
    // one that went out and trickles ends within the silence time-out and
    // frees its connection for the next read; one that went out and is
    // answered soon after the screen left still brings its task to the
    // store; one whose reply is lost after the screen left is looked for,
    // and the task the service made reaches the store. The window now showing
    // tells each end as the service has it.
    void leftScreensCreationEndsWithIt_data()
    {
        // The when column picks the path through the test, made says whether the service ends up
        // with the task, logs is the number of activity entries, and told is the notice expected
        // on the window that remains.
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("logs");
        QTest::addColumn<QString>("told");
        const QString name = QStringLiteral("The new task \u201CRenew the lease\u201D");
        QTest::newRow("queued") << "queued" << false << 0
                                << name + QStringLiteral(": not sent, the screen was closed before it went out.");
        // Never made (its answer only trickled): the tasks read again say
        // so, and the log records nothing.
        QTest::newRow("went out, trickling") << "trickling" << false << 0 << name + QStringLiteral(": not done.");
        QTest::newRow("went out, answered after") << "answered" << true << 1 << name + QStringLiteral(": done.");
        QTest::newRow("went out, reply lost after") << "lost" << true << 1 << name + QStringLiteral(": done.");
        // Not known: nothing decides it, and the log records nothing.
        QTest::newRow("went out, reply lost after, tasks not read")
            << "lost, unread" << true << 0
            << name + QStringLiteral(": it is not known whether this was done. Check before trying again.");
    }
    void leftScreensCreationEndsWithIt()
    {
        QFETCH(QString, when);
        QFETCH(bool, made);
        QFETCH(int, logs);
        QFETCH(QString, told);
        const bool queued = when == QLatin1String("queued");
        // Matches both "lost" and "lost, unread", which differ only in whether the tasks can be
        // read again afterwards.
        const bool lost = when.startsWith(QLatin1String("lost"));
        const auto tasksNamed = [] {
            int n = 0;
            for (const TaskModel &t : QCoro::waitFor(AppService().getTasks()))
                n += t.title == QLatin1String("Renew the lease");
            return n;
        };
        // Earlier rows leave tasks of the same title on the backend, so only the difference
        // counts. It is taken before getTasks is made to fail and before the connections are
        // occupied, as either would disturb this read.
        const int before = tasksNamed();
        // The shortened time-out lasts as long as this object does; it is optional so that only
        // the trickling row sets it and can end it early.
        std::optional<hbtest::SilenceTimeout> quick;
        if (when == QLatin1String("trickling")) {
            quick.emplace(1);
            backend.server().setBehaviour("/api/app/postTask/", hbtest::tricklingReply());
        } else if (when == QLatin1String("answered")) {
            backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
        } else if (lost) {
            backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRouteThenClose());
        }
        if (when == QLatin1String("lost, unread"))
            backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(500, "{}"));
        QPointer<TaskNew2Page> page = open(found(), doc());
        // The queued row occupies every connection to the host, so the creation cannot go out. The
        // other rows leave exactly one free, which the creation then takes: with six per host,
        // five are busy.
        hbtest::BusyConnections busy(backend, hbtest::BusyConnections::perHost - (queued ? 0 : 1));
        QVERIFY(busy.ok());
        page->titleField()->setPlainText(QStringLiteral("Renew the lease"));
        page->create();
        QTRY_VERIFY(page->isBusy());
        // A queued request leaves no trace at the backend to wait for, so this row waits a fixed
        // time. The others go on as soon as the request has arrived.
        if (queued)
            QTest::qWait(200);
        else
            QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        // Replacing all pages removes the form directly, without its question about unsaved
        // changes. The navigator itself stays, as it has to show the notice.
        nav->replaceAll(new QWidget, Transition::none());
        QTRY_VERIFY(!page);
        if (queued) {
            // The connections are freed first, so that a creation still in the queue would now
            // have its chance to go out; only then does finding none mean something.
            busy.release();
            backend.server().waitUntilQuiet(500);
            QVERIFY(backend.server().requestsTo("/api/app/postTask/").isEmpty());
            QVERIFY(store().tasks().isEmpty());
        } else if (when == QLatin1String("trickling")) {
            // The usual time-out again: the next read waits in the queue meanwhile.
            quick.reset();
            // All the connections are taken, the last one by the trickling creation, so this read
            // can start only once that one has been given up. Its finishing in time is the proof
            // that the connection was freed.
            QCoro::Task<api::ListResult<TaskModel>> next = AppService().getTasksChecked();
            QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), 15000);
            QVERIFY(QCoro::waitFor(std::move(next)).ok);
            QVERIFY(store().tasks().isEmpty());
        } else {
            // The answer is let go only after the page is gone. The returned count of 1 confirms
            // that the request was still held until then.
            QCOMPARE(backend.server().release("/api/app/postTask/"), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(nav->isNoticeShown(), 15000);
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
        // The service holds the task exactly when it was made; the store
        // holds it once the service's answer or the tasks read say so.
        const bool unread = when == QLatin1String("lost, unread");
        // The reading works again only after the notice was seen; allowed earlier, it could settle
        // the outcome this row needs to stay unknown. The store is then expected empty although
        // tasksNamed() has just read the task, so that read must not fill the store.
        if (unread)
            backend.server().clearBehaviour("/api/app/getTasks/");
        QCOMPARE(tasksNamed() - before, made ? 1 : 0);
        if (made && !unread) {
            QCOMPARE(store().tasks().size(), 1);
            QCOMPARE(store().tasks().first().title, QStringLiteral("Renew the lease"));
        } else {
            QVERIFY(store().tasks().isEmpty());
        }
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), logs);
        busy.release();
        backend.server().waitUntilQuiet(300);
        // For rows expecting no entry the check above passes at once. Repeating it after the
        // traffic has ended catches an entry sent late or twice.
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), logs);
        backend.server().clearBehaviours();
    }

    // A send that lasts never holds the member: after a while the close
    // button and the back keys leave, without the question of a form left
    // unsent; the send goes on without its screen and is told on the screen
    // showing then.
    void aLastingSendOpensItsWayOut()
    {
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
        QPointer<TaskNew2Page> page = open(found(), doc());
        page->titleField()->setPlainText(QStringLiteral("Renew the lease"));
        page->create();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        // While the send is recent the page refuses to be popped; the helper below then drives it
        // until a way out is offered.
        QVERIFY(!page->canPop());
        hbtest::leaveByTheWayOut(nav.get(), page, shown<QAbstractButton>(page.data(), "close"));
        // A failed check inside the helper returns only from the helper, so the test has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!shown<QWidget>(nav.get(), "discardDialog"));
        QCOMPARE(backend.server().release("/api/app/postTask/"), 1);
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                 QStringLiteral("The new task \u201CRenew the lease\u201D: done."));
        QTRY_COMPARE(store().tasks().size(), 1);
        QCOMPARE(store().tasks().first().title, QStringLiteral("Renew the lease"));
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        // Leaving did not send the task a second time: the held request is the one that was
        // completed.
        QCOMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
    }

    // Whether the form counts as changed is worked out by comparing it with its starting values,
    // not by remembering that something was touched. Setting a value back therefore lets the form
    // close without a question.
    void leavingAsksOnlyWhenChanged()
    {
        TaskNew2Page *page = open(found(), doc());
        // Blanks at the end of the title, the due date and the assignees do not count.
        page->titleField()->setPlainText(found().title + QStringLiteral("  "));
        page->clearDue();
        page->toggleAssignee(QStringLiteral("u-carla"));
        QVERIFY(!page->isDirty());
        page->setStatus(QStringLiteral("BLOCKED"));
        QVERIFY(page->isDirty());
        page->setStatus(QStringLiteral("TODO"));
        page->setImportant(true);
        QVERIFY(page->isDirty());
        QVERIFY(!page->canPop()); // the back action is held back and asks instead
        page->leave();
        QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
        QTest::mouseClick(shown<QAbstractButton>(nav.get(), "keepEditing"), Qt::LeftButton);
        QTRY_COMPARE(nav->top(), page);
        settle();
        page->setImportant(false);
        QVERIFY(!page->isDirty());
        page->leave();
        QTRY_VERIFY(route->isFinished());
        // An empty result tells the caller that nothing was created, as opposed to true.
        QCOMPARE(route->await_resume(), std::optional<bool>());
    }

    // The snippet becomes the starting description. With no caret placed in it, pasted text goes
    // to the end after a blank, so "note" and "abc" give "note abc".
    void pasteIntoTheDescription()
    {
        TaskEventItemModel item = newTaskEventItemModel();
        item.sourceSnippet = QStringLiteral("note");
        TaskNew2Page *page = open(item, DocModel());
        clipboard->value = QStringLiteral("abc");
        page->paste();
        QCOMPARE(page->descriptionField()->toPlainText(), QStringLiteral("note abc"));
        page->descriptionField()->setPlainText(QStringLiteral("123456"));
        QTextCursor c = page->descriptionField()->textCursor();
        // textCursor() returns a copy, so moving it has no effect on the field until it is set
        // back.
        c.setPosition(3);
        page->descriptionField()->setTextCursor(c);
        page->paste();
        QCOMPARE(page->descriptionField()->toPlainText(), QStringLiteral("123abc456"));
        // The text goes in at the caret without an added blank, and the caret ends behind it: 3 +
        // 3 = 6.
        QCOMPARE(page->descriptionField()->textCursor().position(), 6);
        clipboard->value.clear();
        page->paste();
        QCOMPARE(page->snack()->message(), QStringLiteral("Clipboard is empty."));
    }

    void calendarLinkAndFile()
    {
        TaskNew2Page *page = open(found(), doc());
        QVERIFY(shown(page, "calendarCard"));
        QCOMPARE(page->dueText(), QStringLiteral("03/14/2025 at 9:30 AM"));
        page->addGoogle();
        QCOMPARE(links->launched.size(), 1);
        // Times are sent in UTC: 9:30 in Paris is 08:30 on March 14, when winter time still
        // applies, and the end is one hour later. The fully encoded form is compared so that the
        // semicolon, the comma and the line break of the item are seen as %3B, %2C and %0A.
        QCOMPARE(links->launched.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://calendar.google.com/calendar/render?action=TEMPLATE"
                                "&text=Pay+rent%3B+call+the+bank%2C+today&dates=20250314T083000Z%2F20250314T093000Z"
                                "&details=Line+1%0ALine+2"));
        QVERIFY(!page->snack()->isShowing());

        // Exported twice to show that each call writes its own file with its own UID. The launcher
        // then holds three links: the web one first and the two files after it.
        page->addIcs();
        page->addIcs();
        QCOMPARE(page->snack()->message(), QStringLiteral("Sent to your system calendar."));
        QCOMPARE(links->launched.size(), 3);
        const QString first = links->launched[1].toLocalFile();
        const QString second = links->launched[2].toLocalFile();
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(temp.path()).absolutePath());
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("event_")));
        QFile a(first), b(second);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QStringList la = QString::fromUtf8(a.readAll()).split(QStringLiteral("\r\n"));
        const QStringList lb = QString::fromUtf8(b.readAll()).split(QStringLiteral("\r\n"));
        // The lines are checked by their position, so adding or moving a line in the export means
        // adjusting the indexes 6, 8, 10 and 11 as well as this count.
        QCOMPARE(la.size(), 14);
        QCOMPARE(la[8], QStringLiteral("DTSTART:20250314T083000Z"));
        // In the file a semicolon or comma is preceded by one backslash, and a line break becomes
        // a backslash and an "n", so that each property stays on its line. The doubled backslashes
        // are C++ spelling.
        QCOMPARE(la[10], QStringLiteral("SUMMARY:Pay rent\\; call the bank\\, today"));
        QCOMPARE(la[11], QStringLiteral("DESCRIPTION:Line 1\\nLine 2"));
        QVERIFY(la[6].startsWith(QStringLiteral("UID:")) && la[6] != lb[6]);

        // The platform cannot open the link: the error snack.
        links->answer = false;
        page->addGoogle();
        QCOMPARE(page->snack()->message(), QStringLiteral("Could not open this link!"));
        QVERIFY(page->snack()->isError());
        // No temporary folder: the file cannot be made.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), QString(), QString()));
        page->addIcs();
        QCOMPARE(page->snack()->message(), QStringLiteral("Unable to generate your .ics file."));

        // The card goes with the title.
        page->titleField()->setPlainText(QStringLiteral("   "));
        settle();
        QVERIFY(!shown(page, "calendarCard"));
    }

    void labelTablesMatch()
    {
        const auto &en = TaskNew2Page::labelsEN();
        // Has to be changed together with the tables. The sizes are compared before the codes, so
        // that a shorter table fails here and is never indexed past its end.
        QCOMPARE(en.size(), 67);
        for (const QList<LabelModel> *other : {&TaskNew2Page::labelsFR(), &TaskNew2Page::labelsES()}) {
            QCOMPARE(other->size(), en.size());
            // The codes must agree place by place, not just as a set: an entry added to one
            // language goes at the same index in the others.
            for (int i = 0; i < en.size(); ++i)
                QCOMPARE((*other)[i].code, en[i].code);
        }
        store().setLanguage(QStringLiteral("es"));
        TaskNew2Page *page = open(found(), doc(), 500);
        QCOMPARE(text(page, "candidatesTitle"), QStringLiteral("FECHAS ENCONTRADAS EN EL DOCUMENTO"));
        nav->grab().save(hbtest::screenshotPath("task_new", "dark", "es", 500));
    }

    // The time picker's fields are named in the session's language, as the
    // screen reader says them.
    void timePickerFieldsAreNamedInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::newRow("en") << "en" << "Hour" << "Minute";
        QTest::newRow("fr") << "fr" << "Heure" << "Minute";
        QTest::newRow("es") << "es" << "Hora" << "Minuto";
    }
    void timePickerFieldsAreNamedInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        const QList<LabelModel> &en = TaskTimePicker::labelsEN();
        for (const QList<LabelModel> *other : {&TaskTimePicker::labelsFR(), &TaskTimePicker::labelsES()}) {
            QCOMPARE(other->size(), en.size());
            for (int i = 0; i < en.size(); ++i)
                QCOMPARE((*other)[i].code, en[i].code);
        }
        // The picker is not told the language of its field names, so the session's language has to
        // be set before it is built.
        store().setLanguage(language);
        TaskTimePicker picker(guestPalette(), QStringLiteral("Finish by: time"), QTime(9, 30), language == "en",
                              QStringLiteral("Cancel"));
        auto *hourField = picker.findChild<QSpinBox *>(QStringLiteral("hour"));
        auto *minuteField = picker.findChild<QSpinBox *>(QStringLiteral("minute"));
        // findChild gives null when no field has that name; checking first turns a renamed field
        // into a failed test instead of a crash.
        QVERIFY(hourField && minuteField);
        QCOMPARE(hourField->accessibleName(), hour);
        QCOMPARE(minuteField->accessibleName(), minute);
    }
};

int main(int argc, char **argv)
{
    // The zone must be in the environment and read by tzset() before the application or a date
    // uses local time; the UTC times expected by the calendar test depend on it.
    qputenv("TZ", "Europe/Paris");
    tzset();
    QApplication app(argc, argv);
    // Declared after the application so that it is destroyed before it, since widgets must not
    // outlive the QApplication.
    TestTaskNew test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_task_new.moc"
