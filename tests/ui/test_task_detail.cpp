// The task detail and the task editor against the stand-in, with a family of
// our own in the store and "today" set to 2025-03-10: the status change and
// its requests in order, the comment rules, the disabled actions while a
// change or a deletion runs, the hero's due texts, the history, the document
// card, the deletion, the paste, the layouts at 1000 / 900 / 500 px, and the
// editor's validation, failures, pickers and due text.
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCalendarWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include "app/doc/doc_editor_kit.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_edit_page.h"
#include "app/tasks/task_form_kit.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/task_dates.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/task_screen_fixture.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "support/way_out_driving.h"

using hbtest::settle;
using hbtest::shown;
using hbtest::store;
using hbtest::text;

namespace {
DateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return *DateTime::fromFields(y, m, d, h, min);
}

} // namespace

class TestTaskDetail : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::unique_ptr<Navigator> nav;
    QString me;
    MemoryClipboard *clipboard = nullptr;

    void signIn(bool admin = true)
    {
        me = hbtest::signInTaskFamily(backend, admin, {{"u-bobby", "Bobby"}});
        QVERIFY(!me.isEmpty());
    }

    TaskModel task(const QString &status = QStringLiteral("todo"), std::optional<DateTime> due = std::nullopt)
    {
        TaskModel t = newTaskModel();
        t.keyTask = QStringLiteral("task-1");
        t.keyFamily = store().currentFamily().keyFamily;
        t.title = QStringLiteral("Pay the rent");
        t.description = QStringLiteral("  For March  ");
        t.status = status;
        t.dateNeedToBeDone = due;
        t.keyAuthor = me;
        t.listKeyPerson = {me, QStringLiteral("u-bobby")};
        t.dateCreated = at(2025, 3, 1, 8, 15);
        t.dateLatUpdated = at(2025, 3, 2, 18, 40);
        return t;
    }

    // A task made on the service and held in the store, as a list read
    // leaves it; the requests made on the way are forgotten.
    TaskModel storedOnService()
    {
        TaskModel fresh = task("TODO", at(2025, 3, 14, 9, 0));
        fresh.keyTask.clear();
        const TaskModel stored = hbtest::awaitTask(AppService().postTask(fresh));
        store().setTaks({stored});
        backend.server().clearRequests();
        return stored;
    }

    // `t` held by the service as it is (its key kept) and by the store, as
    // a list read leaves it; the requests made on the way are forgotten. A
    // change of a task is built on the task as the service holds it.
    TaskModel held(const TaskModel &t)
    {
        const TaskModel stored = hbtest::awaitTask(AppService().postTask(t));
        store().setTaks({stored});
        backend.server().clearRequests();
        return stored;
    }

    // The service's copy of the task `keyTask` (an empty task when it holds
    // none).
    TaskModel serviceTask(const QString &keyTask)
    {
        for (const TaskModel &t : QCoro::waitFor(AppService().getTasks()))
            if (t.keyTask == keyTask)
                return t;
        return TaskModel{};
    }

    TaskDetail2Page *open(const TaskModel &t, int width = 1000, int height = 900)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        auto *page = new TaskDetail2Page(t);
        nav->push(page, Transition::none());
        settle();
        return page;
    }

    // The editor alone over an empty page.
    TaskEditPage *openEditor(const TaskModel &t, int width = 1000)
    {
        auto *editor = new TaskEditPage(t);
        nav = std::make_unique<Navigator>();
        nav->resize(width, 900);
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        nav->push(editor, Transition::none());
        settle();
        return editor;
    }

    GuestPrimaryButton *mainButton(TaskDetail2Page *page) { return page->mainButton(); }

    void typeComment(TaskDetail2Page *page, const QString &value)
    {
        page->commentField()->setFocus();
        page->commentField()->setPlainText(value);
    }

    static QString buttonLabel(GuestPrimaryButton *b) { return b->accessibleName(); }

private slots:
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
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        TaskDetail2Page::setTodayForTests(QDate(2025, 3, 10));
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        auto clip = std::make_unique<MemoryClipboard>();
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
        signIn();
        // The tests share the service: no task of an earlier one stays.
        backend.withData([](standin::FamilyData &d) {
            d.tasks.removeIf([](const Json &t) { return t.value("keyTask", std::string()) == "task-1"; });
        });
        backend.server().clearRequests();
    }
    void cleanup()
    {
        nav.reset();
        Clipboard::setInstance(nullptr);
    }
    void cleanupTestCase()
    {
        TaskDetail2Page::setTodayForTests(std::nullopt);
        setConnectivity(nullptr);
    }

    // ---- status change ----

    void commentKeepsTheStatusThenAStatusIsPicked()
    {
        TaskDetail2Page *page = open(held(task()));
        QCOMPARE(page->newStatus(), QStringLiteral("TODO"));
        auto *todo = shown<TaskStatusChip>(page, "status_TODO");
        QVERIFY(todo->isSelected());
        QCOMPARE(todo->text(), QStringLiteral("To Do · current"));
        QCOMPARE(buttonLabel(mainButton(page)), QStringLiteral("Add the comment"));

        // A blank comment is refused and sends nothing; a letter clears it.
        typeComment(page, QStringLiteral("   "));
        QTest::keyClick(page->commentField(), Qt::Key_Return, Qt::ControlModifier);
        settle();
        QCOMPARE(page->commentError(), std::optional<QString>(QStringLiteral("Your comment is required.")));
        QCOMPARE(text(page, "commentError"), QStringLiteral("Your comment is required."));
        QVERIFY(page->commentField()->hasFocus());
        QTest::keyClick(page->commentField(), Qt::Key_P);
        QVERIFY(!page->commentError());
        QCOMPARE(backend.server().requestCount(), 0);

        // Ctrl+Enter sends the trimmed comment with the status kept as the
        // service holds it, in its own spelling ("todo"); the entry carries
        // it so.
        typeComment(page, QStringLiteral("  paid  "));
        QTest::keyClick(page->commentField(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!page->isSubmitting());
        // The task read as the service holds it, the comment onto it, and
        // the activity entry following the change it records.
        QTRY_COMPARE(backend.server().requests().size(), 3);
        const QList<standin::RecordedRequest> requests = backend.server().requests();
        QCOMPARE(requests[0].path(), QByteArray("/api/app/getTasks/"));
        QCOMPARE(requests[1].path(), QByteArray("/api/app/postTask/"));
        QCOMPARE(requests[2].path(), QByteArray("/api/app/postFamilyLog/"));
        QCOMPARE(requests[2].json().value("actionName", ""), std::string("[TASK_MSG02]"));
        const Json body = requests[1].json();
        QCOMPARE(body["status"].get<std::string>(), std::string("todo"));
        QVERIFY(body.contains("dateLatUpdated"));
        QCOMPARE(body["workflow"].size(), size_t(1));
        const Json entry = body["workflow"].back();
        QCOMPARE(entry["keyPerson"].get<std::string>(), me.toStdString());
        QCOMPARE(entry["newStatus"].get<std::string>(), std::string("todo"));
        QCOMPARE(entry["comment"].get<std::string>(), std::string("paid"));

        QCOMPARE(page->snack()->message(), QStringLiteral("Task updated"));
        QVERIFY(!page->snack()->isError());
        QCOMPARE(page->commentField()->toPlainText(), QString());
        QCOMPARE(page->currentTask().status, QStringLiteral("todo"));
        QCOMPARE(store().tasks().first().workflow.size(), 1);
        QCOMPARE(text(page, "historyCount"), QStringLiteral("1"));
        QCOMPARE(text(page, "entryComment"), QStringLiteral("paid"));
        // The caller's task is untouched.
        QCOMPARE(page->task().workflow.size(), 0);

        // Picking BLOCKED turns the button; picking TODO again turns it back.
        page->pickStatus(QStringLiteral("BLOCKED"));
        QCOMPARE(buttonLabel(mainButton(page)), QStringLiteral("Set to “Blocked”"));
        QCOMPARE(mainButton(page)->fillColor(), taskStatusColor("BLOCKED", guestPalette().isDark, guestPalette().accent));
        nav->grab().save(hbtest::screenshotPath("task_detail", "dark", "en", 1000));
        page->pickStatus(QStringLiteral("TODO"));
        QCOMPARE(buttonLabel(mainButton(page)), QStringLiteral("Add the comment"));
    }

    void failedSendKeepsEverything()
    {
        TaskDetail2Page *page = open(held(task()));
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::answer(500, "{}"));
        page->pickStatus(QStringLiteral("COMPLETED"));
        typeComment(page, QStringLiteral("done"));
        page->submitStatus();
        QTRY_VERIFY(!page->isSubmitting());
        QCOMPARE(page->snack()->message(), QStringLiteral("A server error occurred. Please try again later."));
        QVERIFY(page->snack()->isError());
        QCOMPARE(page->commentField()->toPlainText(), QStringLiteral("done"));
        QCOMPARE(page->newStatus(), QStringLiteral("COMPLETED"));
        QCOMPARE(page->currentTask().status, QStringLiteral("todo"));
        // A refused change records no entry.
        backend.server().waitUntilQuiet(300, 2000);
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 0);

        // Offline: nothing is sent at all, and the bar says why.
        backend.server().clearRequests();
        setConnectivity(std::make_shared<FixedConnectivity>(false));
        page->submitStatus();
        QTRY_COMPARE(page->snack()->message(), QStringLiteral("No Internet connection."));
        QVERIFY(page->snack()->isError());
        QCOMPARE(page->commentField()->toPlainText(), QStringLiteral("done"));
        QCOMPARE(backend.server().requestCount(), 0);
    }

    void sendAndDeleteExcludeEachOther()
    {
        TaskDetail2Page *page = open(held(task()));
        auto *edit = shown<QAbstractButton>(page, "edit");
        auto *del = shown<QAbstractButton>(page, "delete");
        QVERIFY(edit && del);
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
        typeComment(page, QStringLiteral("on it"));
        page->submitStatus();
        QTRY_VERIFY(page->isSubmitting());
        settle();
        QVERIFY(!edit->isEnabled());
        QVERIFY(!del->isEnabled());
        QVERIFY(page->commentField()->isReadOnly());
        QVERIFY(!shown<TaskStatusChip>(page, "status_BLOCKED")->isEnabled());
        // A second Ctrl+Enter does nothing while the first runs.
        QTest::keyClick(page->commentField(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        backend.server().release("/api/app/postTask/");
        QTRY_VERIFY(!page->isSubmitting());
        QCOMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        QVERIFY(edit->isEnabled());
        QVERIFY(del->isEnabled());

        // While a deletion runs, the status change is off.
        backend.server().setBehaviour("/api/app/deleteTask/*", standin::Behaviour::hold(
                                                                   standin::Reply::json(Json{{"error", true}, {"message", ""}})));
        page->deleteTask();
        QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
        QTest::mouseClick(shown<QAbstractButton>(nav.get(), "discard"), Qt::LeftButton);
        QTRY_VERIFY(page->isDeleting());
        settle();
        QVERIFY(!edit->isEnabled());
        QVERIFY(shown(page, "deleteSpinner"));
        QVERIFY(!mainButton(page)->isEnabled());
        typeComment(page, QStringLiteral("late"));
        page->submitStatus();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/deleteTask/task-1").size(), 1);
        backend.server().release("/api/app/deleteTask/*");
        QTRY_VERIFY(!page->isDeleting());
        QCOMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        // A failed deletion with an empty message keeps the screen.
        QCOMPARE(page->snack()->message(), QStringLiteral("The task could not be deleted."));
        QCOMPARE(nav->top(), page);
        QCOMPARE(store().tasks().size(), 1);
    }

    void deletionClosesAndRemoves()
    {
        const TaskModel stored = hbtest::awaitTask(AppService().postTask(task()));
        QVERIFY(!stored.keyTask.isEmpty());
        store().setTaks({stored});
        TaskDetail2Page *page = open(stored);
        page->deleteTask();
        QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
        // Keep editing answers no.
        QTest::mouseClick(shown<QAbstractButton>(nav.get(), "keepEditing"), Qt::LeftButton);
        QTRY_COMPARE(nav->top(), page);
        QVERIFY(backend.server().requestsTo("/api/app/deleteTask/" + stored.keyTask.toUtf8()).isEmpty());
        page->deleteTask();
        QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
        QTest::mouseClick(shown<QAbstractButton>(nav.get(), "discard"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 1);
        QVERIFY(store().tasks().isEmpty());
    }

    // A change of a screen left while it waits ends with the screen: one
    // still in the client's queue is never sent (nor is its activity entry,
    // which follows the change), and one that went out and trickles ends
    // within the silence time-out and frees its connection, so that the next
    // read is answered. The trickling answer never saved anything: the task
    // read again says so, and no activity entry records it. The task in the
    // store is untouched.
    void leftScreensChangeEndsWithIt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("wentOut");
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<int>("logs");
        for (const bool wentOut : {false, true}) {
            const char *when = wentOut ? "went out" : "queued";
            const int logs = 0;
            QTest::addRow("status change, %s", when) << "status" << wentOut << QByteArray("/api/app/postTask/") << logs;
            QTest::addRow("deletion, %s", when) << "delete" << wentOut << QByteArray("/api/app/deleteTask/") << 0;
            QTest::addRow("editor's save, %s", when) << "editor" << wentOut << QByteArray("/api/app/postTask/") << logs;
        }
    }
    void leftScreensChangeEndsWithIt()
    {
        QFETCH(QString, action);
        QFETCH(bool, wentOut);
        QFETCH(QByteArray, route);
        QFETCH(int, logs);
        // A save reads the task first: the service holds it. A deletion
        // that went out and trickles finds it gone when it reads again.
        if (action == QLatin1String("delete"))
            store().setTaks({task()});
        else
            held(task("todo", at(2025, 3, 14, 9, 0)));
        // Queued requests keep the usual time-out: a short one would end
        // them in the queue before their screen goes.
        std::optional<hbtest::SilenceTimeout> quick;
        if (wentOut) {
            quick.emplace(1);
            backend.server().setBehaviour(route + '*', hbtest::tricklingReply());
        }
        QPointer<QWidget> screen;
        std::function<bool()> waiting;
        std::optional<hbtest::BusyConnections> busy;
        const auto occupy = [&] {
            busy.emplace(backend, hbtest::BusyConnections::perHost - (wentOut ? 1 : 0));
            return busy->ok();
        };
        if (action == QLatin1String("editor")) {
            TaskEditPage *editor = openEditor(store().tasks().first());
            screen = editor;
            QVERIFY(occupy());
            shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("New title"));
            editor->save();
            waiting = [editor] { return editor->isBusy(); };
        } else {
            TaskDetail2Page *page = open(store().tasks().first());
            screen = page;
            QVERIFY(occupy());
            if (action == QLatin1String("status")) {
                typeComment(page, QStringLiteral("on it"));
                page->submitStatus();
            } else {
                page->deleteTask();
                QTRY_VERIFY(shown<QWidget>(nav.get(), "discardDialog"));
                QTest::mouseClick(shown<QAbstractButton>(nav.get(), "discard"), Qt::LeftButton);
            }
            waiting = [page] { return page->isSubmitting() || page->isDeleting(); };
        }
        QTRY_VERIFY(waiting());
        if (wentOut)
            QTRY_COMPARE(hbtest::requestsStartingWith(backend, route), 1);
        else
            QTest::qWait(200);
        nav->replaceAll(new QWidget, Transition::none());
        QTRY_VERIFY(!screen);
        if (wentOut) {
            // Five connections still trickle: the next read needs the one
            // the left screen's change held.
            // The usual time-out again: the next read waits in the queue meanwhile.
            quick.reset();
            QCoro::Task<api::ListResult<TaskModel>> next = AppService().getTasksChecked();
            QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), 15000);
            QVERIFY(QCoro::waitFor(std::move(next)).ok);
        } else {
            busy->release();
            backend.server().waitUntilQuiet(500);
        }
        QCOMPARE(hbtest::requestsStartingWith(backend, route), wentOut ? 1 : 0);
        // The entry of a change that went out would follow it, behind the
        // read of the task that decides it.
        backend.server().waitUntilQuiet(300, 3000);
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), logs);
        if (action == QLatin1String("delete") && wentOut) {
            // The tasks read again to decide the lost deletion (nobody's
            // read: it comes after the connections held) list no such task:
            // the store follows what the service holds.
            busy->release();
            QTRY_COMPARE(store().tasks().size(), 0);
        } else {
            QCOMPARE(store().tasks().size(), 1);
            QCOMPARE(store().tasks().first().status, QStringLiteral("todo"));
        }
        busy.reset();
        backend.server().clearBehaviours();
    }

    // The editor's save that lasts never holds the member: after a while
    // Back and the back keys leave; the save goes on without its screen and
    // is told on the screen showing then.
    void aLastingSaveOpensTheEditorsWayOut()
    {
        const TaskModel stored = storedOnService();
        QVERIFY(!stored.keyTask.isEmpty());
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
        QPointer<TaskEditPage> editor = openEditor(stored);
        shown<GuestField>(editor.data(), "titleField")->lineEdit()->setText(QStringLiteral("New title"));
        editor->save();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        hbtest::leaveByTheWayOut(nav.get(), editor, shown<QAbstractButton>(editor.data(), "back"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(backend.server().release("/api/app/postTask/"), 1);
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                 QStringLiteral("The changes to the task \u201CNew title\u201D: done."));
        QTRY_COMPARE(store().tasks().first().title, QStringLiteral("New title"));
        QCOMPARE(serviceTask(stored.keyTask).title, QStringLiteral("New title"));
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        backend.server().clearBehaviours();
    }

    // A change whose reply is lost after its screen was left: the task is
    // read again into the store and the window now showing says it was
    // done, so that the next comment, sent from the task as stored, keeps
    // what the service kept. When the tasks cannot be read, it says that
    // this is not known.
    void lostReplyOfALeftScreenIsReadAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("rereadFails");
        QTest::addColumn<QString>("told");
        const QString notKnown = QStringLiteral(": it is not known whether this was done. Check before trying again.");
        QTest::newRow("comment") << "status" << false
                                 << QStringLiteral("The comment on the task \u201CPay the rent\u201D: done.");
        QTest::newRow("comment, tasks not read")
            << "status" << true << QStringLiteral("The comment on the task \u201CPay the rent\u201D") + notKnown;
        QTest::newRow("editor's save") << "editor" << false
                                       << QStringLiteral("The changes to the task \u201CNew title\u201D: done.");
    }
    void lostReplyOfALeftScreenIsReadAgain()
    {
        QFETCH(QString, action);
        QFETCH(bool, rereadFails);
        QFETCH(QString, told);
        const TaskModel stored = storedOnService();
        QVERIFY(!stored.keyTask.isEmpty());
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::holdRouteThenClose());
        QPointer<QWidget> screen;
        if (action == QLatin1String("editor")) {
            TaskEditPage *editor = openEditor(stored);
            screen = editor;
            shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("New title"));
            editor->save();
        } else {
            TaskDetail2Page *page = open(stored);
            screen = page;
            typeComment(page, QStringLiteral("first"));
            page->submitStatus();
        }
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postTask/").size(), 1);
        // The tasks fail from here: the read the save was built on was done.
        if (rereadFails)
            backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(500, "{}"));
        nav->replaceAll(new QWidget, Transition::none());
        QTRY_VERIFY(!screen);
        QCOMPARE(backend.server().release("/api/app/postTask/"), 1);
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
        // The entry only for a change the read found done.
        if (rereadFails) {
            backend.server().waitUntilQuiet(300, 2000);
            QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 0);
        } else {
            QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        }
        backend.server().clearBehaviours();
        if (rereadFails) {
            QCOMPARE(store().tasks().first().workflow.size(), 0);
            return;
        }
        // The store holds what the service holds.
        const TaskModel held = serviceTask(stored.keyTask);
        QCOMPARE(store().tasks().size(), 1);
        QCOMPARE(store().tasks().first().toJson(), held.toJson());
        // The next comment, from the task as stored, keeps it.
        TaskDetail2Page *again = open(store().tasks().first());
        typeComment(again, QStringLiteral("second"));
        again->submitStatus();
        QTRY_VERIFY(!again->isSubmitting());
        QCOMPARE(again->snack()->message(), QStringLiteral("Task updated"));
        const TaskModel after = serviceTask(stored.keyTask);
        QStringList comments;
        for (const TaskWorkflowModel &w : after.workflow)
            comments.append(w.comment);
        const QStringList expected =
            action == QLatin1String("editor") ? QStringList{"second"} : QStringList{"first", "second"};
        QCOMPARE(comments, expected);
        QCOMPARE(after.title, action == QLatin1String("editor") ? QStringLiteral("New title") : stored.title);
    }

    // A comment whose reply is lost and whose task cannot be read again
    // leaves the task's state not known on the screen: the next submit reads
    // the task first and sends onto the service's copy, so the lost comment
    // stays; while the task cannot be read nothing is sent and the reason is
    // shown with the comment kept; the same comment pressed again, which the
    // service holds, is not sent twice.
    void nextCommentAfterAnUnknownOne_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("stillUnread");
        QTest::addColumn<QStringList>("held"); // the service's comments in the end
        QTest::newRow("another comment, the task read first") << "second" << false << QStringList{"first", "second"};
        QTest::newRow("another comment, the task still not read") << "second" << true << QStringList{"first"};
        QTest::newRow("the same comment again, the task read first") << "first" << false << QStringList{"first"};
    }
    void nextCommentAfterAnUnknownOne()
    {
        QFETCH(QString, second);
        QFETCH(bool, stillUnread);
        QFETCH(QStringList, held);
        const TaskModel stored = storedOnService();
        QVERIFY(!stored.keyTask.isEmpty());
        auto &server = backend.server();
        const auto serviceComments = [&] {
            QStringList out;
            for (const TaskWorkflowModel &w : serviceTask(stored.keyTask).workflow)
                out.append(w.comment);
            return out;
        };
        const QString lost = QStringLiteral(
            "The connection was lost before the answer came: this may have been done. Check before trying again.");
        TaskDetail2Page *page = open(stored);
        server.setBehaviour("/api/app/postTask/", standin::Behaviour::holdRouteThenClose());
        typeComment(page, QStringLiteral("first"));
        page->submitStatus();
        QTRY_COMPARE(server.requestsTo("/api/app/postTask/").size(), 1);
        // The tasks fail from here: the read the comment was built on was done.
        server.setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release("/api/app/postTask/"), 1);
        QTRY_VERIFY(!page->isSubmitting());
        QCOMPARE(page->snack()->message(), lost);
        QCOMPARE(page->commentField()->toPlainText(), QStringLiteral("first"));

        server.clearBehaviours();
        if (stillUnread)
            server.setBehaviour("/api/app/getTasks/", standin::Behaviour::answer(500, "{}"));
        const qsizetype reads = server.requestsTo("/api/app/getTasks/").size();
        typeComment(page, second);
        page->submitStatus();
        QTRY_VERIFY(server.requestsTo("/api/app/getTasks/").size() > reads);
        QTRY_VERIFY(!page->isSubmitting());
        server.clearBehaviours();
        QStringList shown;
        for (const TaskWorkflowModel &w : page->currentTask().workflow)
            shown.append(w.comment);
        if (stillUnread) {
            // Not sent, and why; what was typed stays.
            QCOMPARE(page->snack()->message(), QStringLiteral("A server error occurred. Please try again later."));
            QVERIFY(page->snack()->isError());
            QCOMPARE(page->commentField()->toPlainText(), second);
            QCOMPARE(server.requestsTo("/api/app/postTask/").size(), 1);
            QCOMPARE(shown, QStringList{});
        } else {
            QCOMPARE(page->snack()->message(), QStringLiteral("Task updated"));
            QVERIFY(page->commentField()->toPlainText().isEmpty());
            QCOMPARE(server.requestsTo("/api/app/postTask/").size(), second == QLatin1String("first") ? 1 : 2);
            // The screen and the store show what the service holds.
            QCOMPARE(shown, held);
            QCOMPARE(store().tasks().size(), 1);
            QCOMPARE(store().tasks().first().workflow.size(), held.size());
        }
        QCOMPARE(serviceComments(), held);
    }

    // A save after an earlier one whose reply was lost and whose task could
    // not be read again reads the task first; a screen left while that read
    // is under way sent nothing: the window now showing says "not sent"
    // (not "not known"), the service gets no second save, and the task
    // stays unsure, so that the next save reads it first again.
    void aSaveLeftWhileItsTaskIsReadFirstIsNotSent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("told");
        const QString notSent = QStringLiteral(": not sent, the screen was closed before it went out.");
        QTest::newRow("editor's save")
            << "editor" << QStringLiteral("The changes to the task \u201CSecond title\u201D") + notSent;
        QTest::newRow("comment") << "status"
                                 << QStringLiteral("The comment on the task \u201CPay the rent\u201D") + notSent;
    }
    void aSaveLeftWhileItsTaskIsReadFirstIsNotSent()
    {
        QFETCH(QString, action);
        QFETCH(QString, told);
        const TaskModel stored = storedOnService();
        QVERIFY(!stored.keyTask.isEmpty());
        auto &server = backend.server();
        const QByteArray post = "/api/app/postTask/";
        const QByteArray read = "/api/app/getTasks/";
        const QString record = QStringLiteral("task:") + stored.keyTask;
        QPointer<QWidget> screen;
        std::function<void(const QString &)> save;
        std::function<bool()> busy;
        std::function<void()> leave;
        if (action == QLatin1String("editor")) {
            TaskEditPage *editor = openEditor(stored);
            screen = editor;
            save = [editor](const QString &title) {
                shown<GuestField>(editor, "titleField")->lineEdit()->setText(title);
                editor->save();
            };
            busy = [editor] { return editor->isBusy(); };
            leave = [this, editor] {
                hbtest::leaveByTheWayOut(nav.get(), editor, shown<QAbstractButton>(editor, "back"));
            };
        } else {
            TaskDetail2Page *page = open(stored);
            screen = page;
            save = [this, page](const QString &comment) {
                typeComment(page, comment);
                page->submitStatus();
            };
            busy = [page] { return page->isSubmitting(); };
            leave = [this] { nav->back(); };
        }
        // The earlier save: its reply lost, the tasks not read again.
        server.setBehaviour(post, standin::Behaviour::holdRouteThenClose());
        save(QStringLiteral("First title"));
        QTRY_COMPARE(server.requestsTo(post).size(), 1);
        server.setBehaviour(read, standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release(post), 1);
        QTRY_VERIFY(!busy());
        QVERIFY(change::Outbox::instance().unsure(record));
        server.clearBehaviours();
        nav->hideNotice();

        // The second save reads the task first; the screen goes meanwhile.
        server.setBehaviour(read, standin::Behaviour::holdRoute());
        const qsizetype reads = server.requestsTo(read).size();
        save(QStringLiteral("Second title"));
        QTRY_VERIFY(server.requestsTo(read).size() > reads);
        leave();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), told);
        server.release(read);
        server.clearBehaviours();
        server.waitUntilQuiet(300, 3000);
        QCOMPARE(server.requestsTo(post).size(), 1);
        QVERIFY(change::Outbox::instance().unsure(record));
    }

    // One change of a task at a time: a comment left while its save is
    // under way, then another comment or the editor's save on the same task
    // from a screen opened meanwhile (on the task as the store held it,
    // without the first comment): the second waits for the first, says so,
    // and is then made on the task as the service holds it, so the service
    // keeps both.
    void aChangeOfATaskWaitsForTheOneBefore_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("another comment") << "comment";
        QTest::newRow("the editor's save") << "editor";
    }
    void aChangeOfATaskWaitsForTheOneBefore()
    {
        QFETCH(QString, second);
        const TaskModel stored = storedOnService();
        QVERIFY(!stored.keyTask.isEmpty());
        auto &server = backend.server();
        server.setBehaviour("/api/app/postTask/", standin::Behaviour::holdRoute());
        QPointer<TaskDetail2Page> first = open(stored);
        typeComment(first, QStringLiteral("first"));
        first->submitStatus();
        QTRY_COMPARE(server.requestsTo("/api/app/postTask/").size(), 1);
        nav->replaceAll(new QWidget, Transition::none());
        QTRY_VERIFY(!first);

        const QString waiting =
            QStringLiteral("Waiting for an earlier change of the same item to end before sending this one.");
        QPointer<QWidget> screen;
        std::function<bool()> busy;
        if (second == QLatin1String("editor")) {
            auto *editor = new TaskEditPage(store().tasks().first());
            nav->push(editor, Transition::none());
            settle();
            screen = editor;
            shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("New title"));
            editor->save();
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->noticeWidget()->accessibleDescription(), waiting);
            busy = [editor] { return editor->isBusy(); };
        } else {
            TaskDetail2Page *page = open(store().tasks().first());
            screen = page;
            typeComment(page, QStringLiteral("second"));
            page->submitStatus();
            QTRY_COMPARE(page->snack()->message(), waiting);
            busy = [page] { return page->isSubmitting(); };
        }
        // Nothing of the second change goes out while the first has not ended.
        QTest::qWait(100);
        QCOMPARE(server.requestsTo("/api/app/postTask/").size(), 1);
        QVERIFY(busy());
        QCOMPARE(server.release("/api/app/postTask/"), 1);
        QTRY_COMPARE(server.requestsTo("/api/app/postTask/").size(), 2);
        // (QTRY_* evaluates its expression more than once.)
        int released = 0;
        QTRY_VERIFY((released += server.release("/api/app/postTask/")) == 1);
        QTRY_VERIFY(!screen || !busy());
        server.clearBehaviours();
        const TaskModel held = serviceTask(stored.keyTask);
        QStringList comments;
        for (const TaskWorkflowModel &w : held.workflow)
            comments.append(w.comment);
        if (second == QLatin1String("editor")) {
            QCOMPARE(comments, QStringList{"first"});
            QCOMPARE(held.title, QStringLiteral("New title"));
        } else {
            QCOMPARE(comments, (QStringList{"first", "second"}));
        }
    }

    void memberSeesNoAdminActions()
    {
        MemoryDataProvider::resetForTests();
        signIn(false);
        TaskDetail2Page *page = open(task());
        QVERIFY(!shown(page, "edit"));
        QVERIFY(!shown(page, "delete"));
    }

    // ---- the task card ----

    void dueTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("days"); // -100: no due date
        QTest::addColumn<QString>("dueValue");
        QTest::addColumn<bool>("overduePill");
        QTest::newRow("no due date") << "TODO" << -100 << "No due date" << false;
        QTest::newRow("yesterday, open") << "TODO" << -1 << "03/09/2025 09:00  ·  1 d late" << true;
        QTest::newRow("yesterday, completed") << "COMPLETED" << -1 << "03/09/2025 09:00" << false;
        QTest::newRow("yesterday, draft") << "DRAFT" << -1 << "03/09/2025 09:00" << false;
        QTest::newRow("yesterday, testing") << "testing" << -1 << "03/09/2025 09:00" << false;
        QTest::newRow("today") << "TODO" << 0 << "03/10/2025 09:00  ·  Today" << false;
        QTest::newRow("tomorrow") << "BLOCKED" << 1 << "03/11/2025 09:00  ·  Tomorrow" << false;
        QTest::newRow("in 10 days") << "PENDING" << 10 << "03/20/2025 09:00  ·  In 10 days" << false;
    }
    void dueTexts()
    {
        QFETCH(QString, status);
        QFETCH(int, days);
        QFETCH(QString, dueValue);
        QFETCH(bool, overduePill);
        std::optional<DateTime> due;
        if (days != -100)
            due = at(2025, 3, 10, 9, 0).addDays(days);
        TaskDetail2Page *page = open(task(status, due));
        QCOMPARE(shown<QLabel>(page, "dueValue")->property("plainText").toString(), dueValue);
        auto *pill = shown<TaskPill>(page, "overduePill");
        QCOMPARE(bool(pill), overduePill);
        if (pill)
            QCOMPARE(pill->text(), QStringLiteral("1 d late"));
    }

    void cardHistoryAndPeople()
    {
        TaskModel t = task("INPROGRESS");
        t.isImportant = true;
        for (const auto &[who, code, comment] : {std::tuple{me, "TODO", "  first  "}, std::tuple{QString("u-bobby"), "BLOCKED", ""},
                                                 std::tuple{QString("u-gone"), "INPROGRESS", "third"}}) {
            TaskWorkflowModel w = newTaskWorkflowModel();
            w.keyPerson = who;
            w.newStatus = QString::fromLatin1(code);
            w.comment = QString::fromLatin1(comment);
            w.dateCreated = at(2025, 3, 3, 9, 5);
            t.workflow.append(w);
        }
        TaskDetail2Page *page = open(t);
        QCOMPARE(text(page, "heroDescription"), QStringLiteral("For March"));
        QVERIFY(shown<TaskPill>(page, "importantPill"));
        QCOMPARE(text(page, "historyCount"), QStringLiteral("3"));
        QStringList names;
        for (QLabel *l : page->findChildren<QLabel *>("entryName"))
            names.append(l->text());
        QCOMPARE(names, QStringList({"Unknown", "Bobby", "Ana Lopez"}));
        QStringList comments;
        for (QLabel *l : page->findChildren<QLabel *>("entryComment"))
            comments.append(l->text());
        QCOMPARE(comments, QStringList({"third", "first"}));
        QCOMPARE(page->findChildren<QLabel *>("entryTime").first()->text(), QStringLiteral("03/03/2025 · 09:05"));
        QCOMPARE(text(page, "creationText"), QStringLiteral("Created by Ana Lopez"));
        QStringList people;
        for (QLabel *l : page->findChildren<QLabel *>("person"))
            people.append(l->text());
        QCOMPARE(people, QStringList({"Ana Lopez", "Bobby"}));

        // No author, nobody assigned, no history.
        TaskModel bare = task();
        bare.keyAuthor.clear();
        bare.listKeyPerson.clear();
        page = open(bare);
        QCOMPARE(text(page, "authorValue"), QStringLiteral("—"));
        QCOMPARE(text(page, "creationText"), QStringLiteral("Task created"));
        QCOMPARE(text(page, "historyCount"), QStringLiteral("0"));
        QCOMPARE(text(page, "noPerson"), QStringLiteral("No one assigned"));
        // An author the store does not know.
        bare.keyAuthor = QStringLiteral("u-gone");
        page = open(bare);
        QCOMPARE(text(page, "authorValue"), QStringLiteral("Unknown"));
        QCOMPARE(text(page, "creationText"), QStringLiteral("Created by Unknown"));
    }

    void documentCard_data()
    {
        QTest::addColumn<QString>("keyDoc");
        QTest::addColumn<QString>("missing");
        QTest::newRow("no document") << "" << "This task is not linked to a document.";
        QTest::newRow("not in the store")
            << "doc-archived" << "The linked document is not available (archived, deleted or private).";
        QTest::newRow("shown") << "doc-1" << "<none>";
    }
    void documentCard()
    {
        QFETCH(QString, keyDoc);
        QFETCH(QString, missing);
        DocModel doc;
        doc.keyDoc = QStringLiteral("doc-1");
        doc.publishedDate = at(2025, 2, 1);
        for (int i = 0; i < 5; ++i) {
            DocImageModel p;
            p.keyImageThumbnail = QStringLiteral("thumb-%1").arg(i);
            doc.pictures.append(p);
        }
        for (int i = 0; i < 2; ++i) {
            DocPdfModel pdf;
            DocImageModel page;
            page.keyImageThumbnail = QStringLiteral("pdf-%1").arg(i);
            pdf.pages.append(page);
            doc.pdfs.append(pdf);
        }
        store().setDocs({doc});
        TaskModel t = task();
        t.keyDoc = keyDoc;
        TaskDetail2Page *page = open(t);
        QCOMPARE(text(page, "docMissing"), missing);
        if (keyDoc == QLatin1String("doc-1")) {
            QCOMPARE(text(page, "moreThumbs"), QStringLiteral("+4"));
            QCOMPARE(text(page, "docPublished"), QStringLiteral("Published 02/01/2025  ·  5 image(s)  ·  2 PDF"));
            QCOMPARE(text(page, "docType"), QStringLiteral("Document"));
        }
    }

    void pasteReplacesTheSelection()
    {
        TaskDetail2Page *page = open(task());
        clipboard->value.clear();
        page->paste();
        QCOMPARE(page->snack()->message(), QStringLiteral("Clipboard is empty."));
        QVERIFY(page->snack()->isError());
        typeComment(page, QStringLiteral("pay 100 now"));
        QTextCursor c = page->commentField()->textCursor();
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        page->commentField()->setTextCursor(c);
        clipboard->value = QStringLiteral("250");
        page->paste();
        QCOMPARE(page->commentField()->toPlainText(), QStringLiteral("pay 250 now"));
        QCOMPARE(page->commentField()->textCursor().position(), 7);
        QVERIFY(!page->commentField()->textCursor().hasSelection());
    }

    void layoutsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<bool>("hint");
        QTest::newRow("1000") << 1000 << true << true;
        QTest::newRow("900") << 900 << false << true;
        QTest::newRow("500") << 500 << false << false;
    }
    void layoutsByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, twoColumns);
        QFETCH(bool, hint);
        TaskDetail2Page *page = open(task("BLOCKED", at(2025, 3, 8, 9, 0)), width, 900);
        QCOMPARE(page->isTwoColumns(), twoColumns);
        QCOMPARE(bool(shown(page, "shortcutHint")), hint);
        QWidget *doc = shown(page, "docCard");
        QWidget *status = shown(page, "statusCard");
        QWidget *history = shown(page, "historyCard");
        QVERIFY(doc && status && history);
        if (twoColumns) {
            QCOMPARE(doc->width(), 400);
            QVERIFY(doc->mapTo(page, QPoint()).x() > status->mapTo(page, QPoint()).x() + status->width());
        } else {
            QVERIFY(doc->y() > status->y());
            QVERIFY(doc->y() < history->y());
        }
        // Its usual width, or what its label needs when that is more.
        QCOMPARE(mainButton(page)->width(), std::max(width < 600 ? 220 : 260, mainButton(page)->sizeHint().width()));
        nav->grab().save(hbtest::screenshotPath("task_detail_layout", "dark", "en", width));
    }

    // ---- the editor ----

    void editorSavesAndTheDetailFollows()
    {
        TaskDetail2Page *page = open(held(task("BLOCKED", at(2025, 3, 14, 14, 5))));
        QTest::mouseClick(shown<QAbstractButton>(page, "edit"), Qt::LeftButton);
        QTRY_COMPARE(nav->depth(), 3);
        auto *editor = qobject_cast<TaskEditPage *>(nav->top());
        QVERIFY(editor);
        QCOMPARE(nav->lastTransitionMs(), 300);
        QCOMPARE(text(editor, "dateText"), QStringLiteral("03/14/2025  at 2:05 PM"));
        nav->grab().save(hbtest::screenshotPath("task_edit", "dark", "en", 1000));
        auto *title = shown<GuestField>(editor, "titleField");
        auto *description = shown<GuestField>(editor, "descriptionField");
        title->lineEdit()->setText(QStringLiteral("  Pay the March rent  "));
        description->textEdit()->setPlainText(QStringLiteral("\n  keep the receipt  \n"));
        QTest::mouseClick(shown<QAbstractButton>(editor, "importantSwitch"), Qt::LeftButton);
        editor->save();
        QTRY_COMPARE(nav->depth(), 2);
        // The task read first; the activity entry follows the save once it
        // went out.
        QTRY_COMPARE(backend.server().requests().size(), 3);
        QCOMPARE(backend.server().requests().first().path(), QByteArray("/api/app/getTasks/"));
        const QList<standin::RecordedRequest> logs = backend.server().requestsTo("/api/app/postFamilyLog/");
        QCOMPARE(logs.size(), 1);
        QCOMPARE(logs[0].json().value("actionName", ""), std::string("[TASK_MSG03]"));
        const QList<standin::RecordedRequest> saves = backend.server().requestsTo("/api/app/postTask/");
        QCOMPARE(saves.size(), 1);
        const Json body = saves[0].json();
        QCOMPARE(body["title"].get<std::string>(), std::string("Pay the March rent"));
        QCOMPARE(body["description"].get<std::string>(), std::string("\n  keep the receipt  \n"));
        QCOMPARE(body["isImportant"].get<bool>(), true);
        QCOMPARE(body["status"].get<std::string>(), std::string("BLOCKED"));
        QCOMPARE(page->currentTask().title, QStringLiteral("Pay the March rent"));
        QCOMPARE(text(page, "heroTitle"), QStringLiteral("Pay the March rent"));
        QCOMPARE(store().tasks().first().title, QStringLiteral("Pay the March rent"));
    }

    void editorValidation()
    {
        auto *editor = new TaskEditPage(task());
        nav = std::make_unique<Navigator>();
        nav->resize(500, 900);
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        nav->push(editor, Transition::none());
        settle();
        shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("   "));
        editor->save();
        settle();
        QCOMPARE(editor->titleError(), std::optional<QString>(QStringLiteral("Title is required.")));
        QVERIFY(editor->isDateMissing());
        QVERIFY(shown(editor, "dateRequired"));
        nav->grab().save(hbtest::screenshotPath("task_edit_errors", "dark", "en", 500));
        QCOMPARE(backend.server().requestCount(), 0);
        // Typing removes the title error.
        QTest::keyClick(shown<GuestField>(editor, "titleField")->lineEdit(), Qt::Key_A);
        QVERIFY(!editor->titleError());
    }

    // The date box ends in the clear button, heard as what it does, or,
    // without a date, in the edit-calendar icon.
    void editorDateBox()
    {
        TaskEditPage *editor = openEditor(task("TODO", at(2025, 3, 14, 9, 0)));
        auto *clear = shown<QAbstractButton>(editor, "clearDate");
        QVERIFY(clear);
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear the date"));
        QVERIFY(!shown(editor, "dateIcon"));
        QTest::mouseClick(clear, Qt::LeftButton);
        settle();
        QVERIFY(!editor->currentTask().dateNeedToBeDone);
        QVERIFY(!shown(editor, "clearDate"));
        QVERIFY(shown(editor, "dateIcon"));
        QCOMPARE(text(editor, "dateText"), QStringLiteral("Choose a date"));
        nav->grab().save(hbtest::screenshotPath("task_edit_nodate", "dark", "en", 1000));

        // The title's input is clear on its field's box: at its right end it
        // shows what the box shows beyond it.
        auto *field = shown<GuestField>(editor, "titleField");
        const QImage box = field->grab().toImage();
        QLineEdit *input = field->lineEdit();
        const QPoint inputEnd = input->mapTo(field, QPoint(input->width() - 3, input->height() / 2));
        const QPoint beyond = input->mapTo(field, QPoint(input->width() + 3, input->height() / 2));
        QCOMPARE(box.pixel(inputEnd), box.pixel(beyond));
        // The bar's title stands level with the back arrow.
        auto inkMiddle = [](QWidget *w) {
            const QImage image = w->grab().toImage();
            const QRgb ground = image.pixel(0, 0);
            int top = -1, bottom = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != ground) {
                        if (top < 0)
                            top = y;
                        bottom = y;
                        break;
                    }
            return w->mapTo(w->window(), QPoint(0, (top + bottom) / 2)).y();
        };
        const int arrow = inkMiddle(shown(editor, "back"));
        const int title = inkMiddle(shown(editor, "title"));
        QVERIFY2(qAbs(arrow - title) <= 3, qPrintable(QStringLiteral("arrow %1, title %2").arg(arrow).arg(title)));
    }

    void editorFailures_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("logs");
        QTest::newRow("offline") << false << 0;
        // Refused: the service holds nothing, and no entry records it.
        QTest::newRow("500") << true << 0;
    }
    void editorFailures()
    {
        QFETCH(bool, online);
        QFETCH(int, logs);
        auto *editor = new TaskEditPage(held(task("TODO", at(2025, 3, 14, 9, 0))));
        setConnectivity(std::make_shared<FixedConnectivity>(online));
        backend.server().setBehaviour("/api/app/postTask/", standin::Behaviour::answer(500, "{}"));
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 900);
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        nav->push(editor, Transition::none());
        settle();
        shown<GuestField>(editor, "titleField")->lineEdit()->setText(QStringLiteral("New title"));
        editor->save();
        if (!online) {
            QTRY_VERIFY(nav->isNoticeShown());
            QCOMPARE(nav->noticeWidget()->accessibleDescription(), QStringLiteral("No Internet connection."));
            QCOMPARE(backend.server().requestCount(), 0);
            QVERIFY(!editor->saveError());
        } else {
            QTRY_VERIFY(editor->saveError());
            QCOMPARE(text(editor, "errorText"), QStringLiteral("Problem saving your task. Nothing was changed."));
            backend.server().waitUntilQuiet(300, 2000);
            QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), logs);
            nav->grab().save(hbtest::screenshotPath("task_edit_500", "dark", "en", 1000));
        }
        QVERIFY(!editor->isBusy());
        QCOMPARE(nav->top(), editor);
        QCOMPARE(shown<GuestField>(editor, "titleField")->text(), QStringLiteral("New title"));
    }

    void editorPickers_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("hadDate");
        QTest::addColumn<bool>("chooseTime");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en, no date, time closed") << "en" << false << false << "03/20/2025";
        QTest::newRow("en, 14:30 kept") << "en" << true << false << "03/20/2025  at 2:30 PM";
        QTest::newRow("fr, 24-hour time chosen") << "fr" << true << true << "20/03/2025  à 18:45";
    }
    void editorPickers()
    {
        QFETCH(QString, language);
        QFETCH(bool, hadDate);
        QFETCH(bool, chooseTime);
        QFETCH(QString, shown);
        store().setLanguage(language);
        if (language != QLatin1String("en"))
            store().setDateFormat(QStringLiteral("eu"));
        auto *editor = new TaskEditPage(task("TODO", hadDate ? std::optional(at(2025, 3, 14, 14, 30)) : std::nullopt));
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 900);
        nav->replaceAll(new QWidget, Transition::none());
        nav->show();
        nav->push(editor, Transition::none());
        settle();
        editor->pickDateTime();
        QTRY_VERIFY(qobject_cast<TaskDatePicker *>(nav->top()));
        auto *datePicker = qobject_cast<TaskDatePicker *>(nav->top());
        QCOMPARE(datePicker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(datePicker->calendar()->maximumDate(), QDate(2100, 1, 1));
        datePicker->choose(QDate(1999, 12, 31)); // refused
        QCOMPARE(nav->top(), datePicker);
        datePicker->choose(QDate(2025, 3, 20));
        QTRY_VERIFY(qobject_cast<TaskTimePicker *>(nav->top()));
        auto *timePicker = qobject_cast<TaskTimePicker *>(nav->top());
        QCOMPARE(timePicker->isTwelveHour(), language == QLatin1String("en"));
        QCOMPARE(timePicker->shownTime(), hadDate ? QTime(14, 30) : QTime(9, 0));
        nav->grab().save(hbtest::screenshotPath("task_time_picker", "dark", language, 1000));
        if (chooseTime)
            timePicker->choose(QTime(18, 45));
        else
            timePicker->cancel();
        QTRY_COMPARE(nav->top(), editor);
        QTRY_COMPARE(editor->dueText(), shown);
        QCOMPARE(editor->currentTask().dateNeedToBeDone->second(), 0);
    }

    // The date picker speaks the UI language (month and day names, first day
    // of the week) and takes the design's colours, weekends included.
    void pickerFollowsLanguageAndDesign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("firstDay");
        QTest::newRow("fr") << "fr" << 0 << "décembre" << "lun.";
        QTest::newRow("es") << "es" << 1 << "diciembre" << "lun";
        QTest::newRow("en") << "en" << 2 << "December" << "Sun";
    }
    void pickerFollowsLanguageAndDesign()
    {
        QFETCH(QString, language);
        QFETCH(int, design);
        QFETCH(QString, month);
        QFETCH(QString, firstDay);
        store().setLanguage(language);
        store().setDesignIndex(design);
        TaskEditPage *editor = openEditor(task("TODO", at(2025, 12, 10, 9, 0)));
        editor->pickDateTime();
        QTRY_VERIFY(qobject_cast<TaskDatePicker *>(nav->top()));
        settle();
        QCalendarWidget *calendar = qobject_cast<TaskDatePicker *>(nav->top())->calendar();
        QCOMPARE(calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text(), month);
        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        QCOMPARE(view->model()->index(0, 0).data().toString(), firstDay);
        // The marked cell is the due date's.
        QCOMPARE(calendar->selectedDate(), QDate(2025, 12, 10));
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("10"));
        const GuestPalette palette = guestPalette();
        for (Qt::DayOfWeek d : {Qt::Monday, Qt::Saturday, Qt::Sunday})
            QCOMPARE(calendar->weekdayTextFormat(d).foreground().color(), palette.text);
        QCOMPARE(calendar->palette().color(QPalette::Highlight), palette.button);
        QCOMPARE(calendar->palette().color(QPalette::Base), palette.card);
        // The month bar is drawn in the button colour.
        QWidget *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(bar);
        const QImage barImage = bar->grab().toImage();
        QCOMPARE(barImage.pixel(2, barImage.height() / 2), palette.button.rgba());
        nav->grab().save(hbtest::screenshotPath("task_date_picker", palette.isDark ? "dark" : "light", language, 1000));
        store().setDesignIndex(0);
    }

    void labelTablesMatch()
    {
        for (const auto &[en, fr, es] : {std::tuple{&TaskDetail2Page::labelsEN(), &TaskDetail2Page::labelsFR(), &TaskDetail2Page::labelsES()},
                                         std::tuple{&TaskEditPage::labelsEN(), &TaskEditPage::labelsFR(), &TaskEditPage::labelsES()}}) {
            QCOMPARE(fr->size(), en->size());
            QCOMPARE(es->size(), en->size());
            for (int i = 0; i < en->size(); ++i) {
                QCOMPARE((*fr)[i].code, (*en)[i].code);
                QCOMPARE((*es)[i].code, (*en)[i].code);
            }
        }
        QCOMPARE(TaskDetail2Page::labelsEN().size(), 56);
        QCOMPARE(TaskEditPage::labelsEN().size(), 17);
        // The editor's lookup has no common fallback.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(TaskEditPage::translate(QStringLiteral("submit")), QStringLiteral("Error: submit"));
        store().setLanguage(QStringLiteral("es"));
        QCOMPARE(TaskDetail2Page::t(QStringLiteral("change_to")), QStringLiteral("Pasar a «{status}»"));
        TaskDetail2Page *page = open(task("BLOCKED", at(2025, 3, 8, 9, 0)), 500, 900);
        nav->grab().save(hbtest::screenshotPath("task_detail", "dark", "es", 500));
        QCOMPARE(page->relativeDue(), QStringLiteral("2 d de retraso"));
    }
};

QTEST_MAIN(TestTaskDetail)
#include "test_task_detail.moc"
