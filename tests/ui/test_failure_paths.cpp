// Every failure is told, on every screen that sends, against the demo
// stand-in answering 500, with the connection off, or stopped mid-way while
// the connectivity check still says yes: for each action the
// text shown (the one outage text of every screen), nothing shown as done,
// the list shown unchanged, the typed text kept, and the requests sent
// (none at all without a connection).
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QTest>

#include "app/admin/admin_entities.h"
#include "app/admin/admin_family.h"
#include "app/admin/admin_inheritace_page.h"
#include "app/admin/family_export_page.h"
#include "app/ask/ask2_page.h"
#include "app/ask/ask2_widgets.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/doc/doc_editor_kit.h"
#include "app/doc/docs_new2_page.h"
#include "app/events/analyze_doc_event2_page.h"
#include "app/login/login2_page.h"
#include "app/tasks/task_detail2_page.h"
#include "app/tasks/task_new2_page.h"
#include "app/tasks/tasks2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "services/api_request.h"
#include "services/app_service.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "standin/standin_media.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/confirm_message_widget.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

const QString kNoConnection = QStringLiteral("No Internet connection.");
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");
const QString kResultUnknown = QStringLiteral(
    "The connection was lost before the answer came: this may have been done. Check before trying again.");

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A stored conversation of the signed-in member.
Json chat(const std::string &key, const std::string &question, const QString &keyUser, const QString &keyFamily)
{
    Json item = {{"userquestion", question},
                 {"airesponse", {{"error", false}, {"message", ""}, {"response", "Yes."}, {"keyDocs", Json::array()}}},
                 {"questionDate", "2026-03-01T09:15:00.000"}};
    return Json{{"keyDocAskChat", key},
                {"keyFamily", keyFamily.toStdString()},
                {"keyUser", keyUser.toStdString()},
                {"chatItems", Json::array({item})},
                {"publishedDate", "2026-03-01T10:00:00.000"}};
}

TaskModel storedTask()
{
    TaskModel t = newTaskModel();
    t.keyTask = QStringLiteral("task-failing");
    t.keyFamily = store().currentFamily().keyFamily;
    t.title = QStringLiteral("Renew the lease");
    t.status = QStringLiteral("TODO");
    t.keyAuthor = store().currentUser().keyUser;
    t.dateNeedToBeDone = *DateTime::fromFields(2026, 5, 1, 9, 0);
    t.dateCreated = *DateTime::fromFields(2026, 3, 1, 8, 0);
    t.dateLatUpdated = t.dateCreated;
    return t;
}

TaskEventItemModel foundItem()
{
    TaskEventItemModel item = newTaskEventItemModel();
    item.type = QStringLiteral("event");
    item.title = QStringLiteral("Pay the rent");
    item.start = QStringLiteral("2026-04-01T09:30:00");
    item.confidence = 0.9;
    TaskEventDateCandidateModel due;
    due.date = QStringLiteral("2026-04-01");
    due.time = QStringLiteral("09:30");
    due.confidence = 0.9;
    due.role = QStringLiteral("due");
    item.dateCandidates = {due};
    return item;
}
} // namespace

class TestFailurePaths : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> net = std::make_shared<FixedConnectivity>(true);
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    quint16 port = 0;
    bool stopService = false; // the failure: the service stopped mid-way

    // What one action gave: the text it showed and the requests to its
    // endpoints.
    struct Told {
        QString text;
        int sent = 0;
    };

    void show(QWidget *page, bool pushed = false)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 860);
        if (pushed) {
            nav->replaceAll(new Page, Transition::none());
            nav->push(page, Transition::none());
        } else {
            nav->replaceAll(page, Transition::none());
        }
        nav->show();
        nav->activateWindow();
        if (!QTest::qWaitForWindowActive(nav.get()))
            qWarning("window not active");
        settle();
    }
    QString notice() const
    {
        return nav && nav->isNoticeShown() && nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription()
                                                                   : QString();
    }
    // From now on the calls to `paths` fail: with no connection, or with
    // status 500. The requests counted start here.
    void failFromHere(bool offline, const QList<QByteArray> &paths)
    {
        // What the screen asked before (its pictures' links) is answered
        // first: the outage starts from here.
        QDeadlineTimer quiet(10000);
        while (!api::requestsUnderWay().isEmpty() && !quiet.hasExpired())
            QTest::qWait(10);
        if (stopService) {
            // The connectivity check still says yes; nothing answers.
            backend.stop();
        } else if (offline) {
            net->setConnected(false);
        } else {
            for (const QByteArray &p : paths)
                backend.server().setBehaviour(p + "*", standin::Behaviour::answer(500, "{}"));
        }
        backend.server().clearRequests();
    }
    int sentTo(const QList<QByteArray> &paths)
    {
        int n = 0;
        for (const standin::RecordedRequest &r : backend.server().requests())
            for (const QByteArray &p : paths)
                n += r.path().startsWith(p);
        return n;
    }
    void storeChats(int count)
    {
        QList<Json> chats;
        for (int i = 0; i < count; ++i)
            chats.append(chat("c-" + std::to_string(i), "Question " + std::to_string(i), store().currentUser().keyUser,
                              store().currentFamily().keyFamily));
        backend.withData([&](standin::FamilyData &d) { d.chats = chats; });
    }
    void shot(const QString &action, const QString &how)
    {
        settle();
        QDir().mkpath(hbtest::screenshotDir());
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("failure_") + action, "design0",
                                                QString(how).replace(u' ', u'_'), 1280));
    }

    // ---- the actions ----

    void askDeleteAll(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/deleteChat/"};
        storeChats(2);
        auto *page = new Ask2Page(QString());
        show(page);
        QTRY_COMPARE(page->chats().size(), 2);
        QTRY_VERIFY(!page->isLoadingChats());
        const QString shownKey = page->chatKey();
        auto *panel = shown<AskConversationsPanel>(page, QStringLiteral("conversationsPanel"));
        QVERIFY(panel);
        failFromHere(offline, paths);
        auto *deleteAll = shown<QAbstractButton>(panel, QStringLiteral("deleteAllButton"));
        QVERIFY(deleteAll);
        deleteAll->click();
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton()->click();
        QTRY_VERIFY(nav->top() == page);
        QTRY_VERIFY(!page->isLoadingChats());
        QTRY_VERIFY(!notice().isEmpty());
        settle();
        // The conversations stay listed, and the service still holds them.
        QCOMPARE(page->chats().size(), 2);
        QCOMPARE(panel->tiles().size(), 2);
        QVERIFY(shown(panel, QStringLiteral("deleteAllButton")));
        QVERIFY(!shown(panel, QStringLiteral("noConversations")));
        QCOMPARE(page->chatKey(), shownKey);
        QCOMPARE(backend.withData([](standin::FamilyData &d) { return int(d.chats.size()); }), 2);
        told = {notice(), sentTo(paths)};
    }

    void askHistory(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/getChats/"};
        storeChats(2);
        failFromHere(offline, paths);
        auto *page = new Ask2Page(QString());
        show(page);
        QTRY_VERIFY(!page->isLoadingChats());
        QTRY_VERIFY(!notice().isEmpty());
        settle();
        auto *panel = shown<AskConversationsPanel>(page, QStringLiteral("conversationsPanel"));
        QVERIFY(panel);
        // Not an empty history: the failure stands in place of the empty text.
        QVERIFY(!shown(panel, QStringLiteral("noConversations")));
        auto *failed = shown<QLabel>(panel, QStringLiteral("conversationsFailed"));
        QVERIFY(failed);
        QCOMPARE(failed->text(), notice());
        told = {notice(), sentTo(paths)};
    }

    void homeArchive(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/getDocsArchived/"};
        auto *page = new Dashboard2Page({});
        show(page);
        QTRY_VERIFY(page->isReady());
        settle();
        const qsizetype docs = store().docs().size();
        const QString count = shown<QLabel>(page, QStringLiteral("resultsCount"))->text();
        failFromHere(offline, paths);
        QTest::mouseClick(shown(page, QStringLiteral("archivesLink")), Qt::LeftButton);
        QTRY_VERIFY(!notice().isEmpty());
        QTRY_VERIFY(!page->isArchiveLoading());
        settle();
        // No empty archive: the documents stay as they were.
        QVERIFY(!page->filter().archive);
        QVERIFY(!shown(page, QStringLiteral("archiveBanner")));
        QCOMPARE(store().docs().size(), docs);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("resultsCount"))->text(), count);
        told = {notice(), sentTo(paths)};
    }

    void newDocumentSend(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/postImage/", "/api/app/postPdf/", "/api/app/postDoc"};
        // A stored document edited: its files are on the service already, so
        // the send goes straight to the post.
        auto *page = new DocsNew2Page(store().docs().first(), {});
        show(page, true);
        QLineEdit *type = page->typeField()->lineEdit();
        type->setFocus();
        type->selectAll();
        QTest::keyClicks(type, QStringLiteral("Lease"));
        failFromHere(offline, paths);
        awaitTask(page->submit());
        settle();
        QCOMPARE(page->errors().size(), 1);
        QVERIFY(!page->isBusy());
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->typeField()->text(), QStringLiteral("Lease"));
        told = {page->errors().value(0), sentTo(paths)};
    }

    void newDocumentUpload(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/postImage/", "/api/app/postPdf/", "/api/app/postDoc"};
        auto *page = new DocsNew2Page();
        show(page, true);
        QVERIFY(page->addFile(QStringLiteral("scan.png"), standin::media::paperPng(120, 160, Qt::darkCyan, 1)));
        failFromHere(offline, paths);
        awaitTask(page->submit());
        settle();
        QVERIFY(!page->isBusy());
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->images().size(), 1);
        QVERIFY(!page->images().first().uploaded());
        QVERIFY(!page->errors().isEmpty());
        // An upload that failed names its file and says why.
        QString text = page->errors().first();
        if (!offline) {
            QVERIFY(text.startsWith(QStringLiteral("scan.png : ")));
            text = text.mid(11);
        }
        told = {text, sentTo(paths)};
    }

    void newTaskCreate(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/postTask/"};
        const qsizetype tasks = store().tasks().size();
        auto *page = new TaskNew2Page(foundItem(), store().docs().first());
        show(page, true);
        page->titleField()->setFocus();
        page->titleField()->selectAll();
        QTest::keyClicks(page->titleField(), QStringLiteral("Pay the rent today"));
        failFromHere(offline, paths);
        awaitTask(page->create());
        QTRY_VERIFY(!page->isBusy());
        settle();
        QCOMPARE(nav->top(), page);
        QCOMPARE(store().tasks().size(), tasks);
        QCOMPARE(page->titleField()->toPlainText(), QStringLiteral("Pay the rent today"));
        QCOMPARE(page->errors().size(), 1);
        told = {page->errors().value(0), sentTo(paths)};
    }

    void taskStatusChange(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/postTask/"};
        // The service holds the task: the comment is built on its copy.
        QVERIFY(!awaitTask(AppService().postTask(storedTask())).keyTask.isEmpty());
        backend.server().clearRequests();
        store().setTaks({storedTask()});
        auto *page = new TaskDetail2Page(storedTask());
        show(page, true);
        page->pickStatus(QStringLiteral("COMPLETED"));
        page->commentField()->setFocus();
        QTest::keyClicks(page->commentField(), QStringLiteral("Paid at the bank"));
        failFromHere(offline, paths);
        awaitTask(page->submitStatus());
        QTRY_VERIFY(!page->isSubmitting());
        settle();
        QVERIFY(page->snack()->isError());
        QCOMPARE(page->commentField()->toPlainText(), QStringLiteral("Paid at the bank"));
        QCOMPARE(page->newStatus(), QStringLiteral("COMPLETED"));
        QCOMPARE(page->currentTask().status, QStringLiteral("TODO"));
        QCOMPARE(store().tasks().first().status, QStringLiteral("TODO"));
        told = {page->snack()->message(), sentTo(paths)};
    }

    void wizardAnalyze(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/findAllEvents2/"};
        auto *page = new AnalyzeDocEvent2Page(store().docs().first());
        show(page, true);
        failFromHere(offline, paths);
        QWidget *analyze = shown(page, QStringLiteral("analyzeButton"));
        QVERIFY(analyze);
        QTest::mouseClick(analyze, Qt::LeftButton);
        QTRY_VERIFY(!page->errors().isEmpty());
        QTRY_VERIFY(!page->isBusy());
        settle();
        QCOMPARE(page->step(), 1);
        QCOMPARE(page->run(), 0);
        QVERIFY(shown(page, QStringLiteral("errorsPanel")));
        told = {page->errors().value(0), sentTo(paths)};
    }

    void tasksReload(bool offline, Told &told)
    {
        const QList<QByteArray> paths{"/api/app/getTasks/"};
        TaskModel other = storedTask();
        other.keyTask = QStringLiteral("task-other");
        other.title = QStringLiteral("Call the bank");
        store().setTaks({storedTask(), other});
        auto *page = new Tasks2Page();
        show(page);
        failFromHere(offline, paths);
        awaitTask(page->refresh());
        QTRY_VERIFY(!notice().isEmpty());
        settle();
        QVERIFY(!page->isRefreshing());
        QCOMPARE(store().tasks().size(), 2);
        told = {notice(), sentTo(paths)};
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
        port = backend.server().port();
        setConnectivity(net);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        net->setConnected(true);
        backend.withData([](standin::FamilyData &d) {
            d.versionFile = Json{{"version", "1.0.0+37"}, {"url", ""}, {"needToUpgrade", false}, {"messages", Json::array()}};
        });
        Dashboard2Page::setUpdateIntervalMs(0);
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks | hbtest::favorites);
    }
    void cleanup()
    {
        nav.reset();
        settle();
        stopService = false;
        if (!backend.server().isRunning())
            QVERIFY(backend.start(port));
        net->setConnected(true);
        backend.server().clearBehaviours();
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    void everyFailureIsTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("how"); // "server error", "offline" or "stopped"
        const QStringList actions{"ask_delete_all",     "ask_history",     "home_archive",
                                  "new_document_send",  "new_document_upload", "new_task_create",
                                  "task_status_change", "wizard_analyze",  "tasks_reload"};
        for (const QString &action : actions) {
            for (const QString &how : {QStringLiteral("server error"), QStringLiteral("offline"), QStringLiteral("stopped")}) {
                // An upload's failure carries no reason of its own: with the
                // connection there, it reads as a failure of the service.
                if (action == QLatin1String("new_document_upload") && how == QLatin1String("stopped"))
                    continue;
                QTest::newRow(qPrintable(action + QStringLiteral(": ") + how)) << action << how;
            }
        }
    }
    void everyFailureIsTold()
    {
        QFETCH(QString, action);
        QFETCH(QString, how);
        // No connection, and a service that cannot be reached, read alike.
        const bool offline = how != QLatin1String("server error");
        stopService = how == QLatin1String("stopped");
        Told told;
        if (action == QLatin1String("ask_delete_all"))
            askDeleteAll(offline, told);
        else if (action == QLatin1String("ask_history"))
            askHistory(offline, told);
        else if (action == QLatin1String("home_archive"))
            homeArchive(offline, told);
        else if (action == QLatin1String("new_document_send"))
            newDocumentSend(offline, told);
        else if (action == QLatin1String("new_document_upload"))
            newDocumentUpload(offline, told);
        else if (action == QLatin1String("new_task_create"))
            newTaskCreate(offline, told);
        else if (action == QLatin1String("task_status_change"))
            taskStatusChange(offline, told);
        else if (action == QLatin1String("wizard_analyze"))
            wizardAnalyze(offline, told);
        else if (action == QLatin1String("tasks_reload"))
            tasksReload(offline, told);
        else
            QFAIL("unknown action");
        if (QTest::currentTestFailed())
            return;
        shot(action, how);
        // The same outage reads the same on every screen. A service that
        // stopped may have closed a connection the client still keeps: a
        // change sent over it cannot be told from one whose answer was lost
        // (and is not sent again), so it reads as a result that is not known.
        if (how == QLatin1String("stopped") && told.text == kResultUnknown)
            QCOMPARE(told.sent, 0);
        else
            QCOMPARE(told.text, offline ? kNoConnection : kServerError);
        // A screen reader hears it: an alert reads the message in its name
        // or text.
        QVERIFY2(hbtest::alertReads(nav.get(), told.text),
                 qPrintable(hbtest::shownAlerts(nav.get()).join(QStringLiteral("; "))));
        if (how == QLatin1String("offline")) {
            // Nothing at all leaves without a connection.
            QCOMPARE(backend.server().requestCount(), 0);
        } else if (how == QLatin1String("server error")) {
            // One request, no retry (a delete-all stops at the first failure).
            QCOMPARE(told.sent, 1);
        }
    }

    // The members, or the lists, that sign-in could not read: the session
    // goes on, and the administration page that shows them says why in
    // place of an empty list, with the page's own reload failing the same
    // way; once the service answers again, opening the page fills it.
    void aListThatFailedAtSignInIsNeverShownEmpty_data()
    {
        QTest::addColumn<bool>("members"); // else the lists
        QTest::addColumn<QString>("how");
        for (const bool members : {true, false})
            for (const QString &how : {QStringLiteral("server error"), QStringLiteral("offline"), QStringLiteral("stopped")})
                QTest::newRow(qPrintable((members ? QStringLiteral("members: ") : QStringLiteral("lists: ")) + how))
                    << members << how;
    }
    void aListThatFailedAtSignInIsNeverShownEmpty()
    {
        QFETCH(bool, members);
        QFETCH(QString, how);
        const bool offline = how != QLatin1String("server error");
        const QByteArray path = members ? "/api/app/getUsers/" : "/api/app/getFilterItems/";
        // A fresh sign-in whose read of that list answers 500.
        const QString token = store().token();
        const QString secret = store().sessionSecret();
        store().clearSession();
        store().setToken(token);
        store().setSessionSecret(secret);
        backend.server().setBehaviour(path + "*", standin::Behaviour::answer(500, "{}"));
        QCOMPARE(awaitTask(Login2Page::loadDataForThisSession()), QString());
        QVERIFY(!store().docs().isEmpty());
        QCOMPARE(members ? store().usersFailure() : store().filterItemsFailure(), kServerError);
        QCOMPARE(members ? store().filterItemsFailure() : store().usersFailure(), QString());
        QVERIFY(members ? store().users().isEmpty() : store().filterItems().isEmpty());

        stopService = how == QLatin1String("stopped");
        failFromHere(offline, {path});
        const QString failedName = members ? QStringLiteral("membersFailed") : QStringLiteral("listsFailed");
        const auto memberCards = [](QWidget *root) {
            int n = 0;
            for (QWidget *w : root->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^card_"))))
                n += w->isVisibleTo(root);
            return n;
        };
        // Opens the page and waits for its load; null when it never ends.
        const auto open = [&]() -> QWidget * {
            // The window first, as in the application: a page that fails at
            // once tells the navigator it opens in.
            show(new Page);
            auto *family = members ? new AdminFamily : nullptr;
            auto *lists = members ? nullptr : new AdminEntities;
            QWidget *page = family ? static_cast<QWidget *>(family) : lists;
            nav->replaceAll(page, Transition::none());
            const bool done = QTest::qWaitFor([&] { return family ? !family->isLoading() : !lists->isLoading(); }, 10000);
            return done ? page : nullptr;
        };
        QWidget *page = open();
        QVERIFY(page);
        QTRY_VERIFY(!notice().isEmpty());
        settle();
        shot(members ? QStringLiteral("admin_members") : QStringLiteral("admin_lists"), how);
        auto *failed = shown<QLabel>(page, failedName);
        QVERIFY(failed);
        QCOMPARE(failed->text(), offline ? kNoConnection : kServerError);
        QCOMPARE(failed->text(), notice());
        if (members)
            QCOMPARE(memberCards(page), 1); // the member's own card only
        else
            QVERIFY(!shown(page, QStringLiteral("emptyPanel")));

        // The service answers again: the page opened next is filled.
        if (!backend.server().isRunning())
            QVERIFY(backend.start(port));
        net->setConnected(true);
        backend.server().clearBehaviours();
        nav->hideNotice();
        page = open();
        QVERIFY(page);
        settle();
        QVERIFY(!shown(page, failedName));
        QVERIFY(members ? !store().users().isEmpty() : !store().filterItems().isEmpty());
        QCOMPARE(members ? store().usersFailure() : store().filterItemsFailure(), QString());
        if (members)
            QVERIFY(memberCards(page) > 1);
        else
            QVERIFY(shown(page, QStringLiteral("grid")));
    }

    // The everyday screens' reads end with their screens. Each visit opens
    // the screen, starts its read, which trickles a byte at a time, and
    // leaves; after more visits than the client keeps connections to the
    // service, the service is reached at once once it is well again, and
    // the screen's read ends.
    void aLeftScreenFreesItsReads_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("task list") << "tasks" << QByteArray("/api/app/getTasks/");
        QTest::newRow("ask history") << "ask" << QByteArray("/api/app/getChats/");
        QTest::newRow("home reload") << "home" << QByteArray("/api/app/getDocs/");
        QTest::newRow("inheritance") << "inheritance" << QByteArray("/api/app/getFamily/");
        QTest::newRow("export code") << "export" << QByteArray("/api/app/checkRequestFamilyCode/");
    }
    void aLeftScreenFreesItsReads()
    {
        QFETCH(QString, screen);
        QFETCH(QByteArray, path);
        // Opens the screen and starts its read; gives whether the read ended.
        const auto open = [&]() -> std::function<bool()> {
            if (screen == QLatin1String("tasks")) {
                auto *page = new Tasks2Page();
                show(page);
                page->refresh();
                return [page = QPointer(page)] { return page && !page->isRefreshing(); };
            }
            if (screen == QLatin1String("ask")) {
                auto *page = new Ask2Page(QString());
                show(page);
                return [page = QPointer(page)] { return page && !page->isLoadingChats(); };
            }
            if (screen == QLatin1String("home")) {
                auto *page = new Dashboard2Page({});
                show(page);
                if (!QTest::qWaitFor([page] { return page->isReady(); }))
                    return [] { return false; };
                page->reload();
                return [page = QPointer(page)] { return page && !page->isReloading(); };
            }
            if (screen == QLatin1String("inheritance")) {
                auto *page = new AdminInheritacePage;
                show(page, true);
                return [page = QPointer(page)] { return page && !page->isLoading(); };
            }
            auto *page = new FamilyExportPage;
            show(page, true);
            QLineEdit *edit = shown<GuestField>(page, QStringLiteral("code"))->lineEdit();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("ABCD2345"));
            QTest::mouseClick(shown(page, QStringLiteral("verify")), Qt::LeftButton);
            return [page = QPointer(page)] { return page && !page->isVerifying(); };
        };
        const standin::Reply slow = standin::Reply::json(standin::Json::array({std::string(100000, 'x')}));
        backend.server().setBehaviour(path, standin::Behaviour::drip(slow, 100));
        backend.server().clearRequests();
        for (int visit = 1; visit <= 8; ++visit) {
            const std::function<bool()> ended = open();
            QTRY_COMPARE(backend.server().requestsTo(path).size(), visit);
            QVERIFY(!ended());
            nav.reset();
            settle();
        }
        backend.server().clearBehaviours();
        const std::function<bool()> ended = open();
        QTRY_COMPARE(backend.server().requestsTo(path).size(), 9);
        QTRY_VERIFY(ended());
    }

    // The archive shown survives a reload whose fetch fails.
    void aFailedArchiveReloadKeepsTheArchive()
    {
        auto *page = new Dashboard2Page({});
        show(page);
        QTRY_VERIFY(page->isReady());
        page->setArchive(true);
        QTRY_VERIFY(page->filter().archive && !page->isArchiveLoading());
        settle();
        const QString count = shown<QLabel>(page, QStringLiteral("resultsCount"))->text();
        QVERIFY(count != QStringLiteral("0 documents"));
        failFromHere(false, {"/api/app/getDocsArchived/"});
        awaitTask(page->reload());
        QTRY_VERIFY(!page->isReloading());
        settle();
        QCOMPARE(notice(), kServerError);
        QVERIFY(page->filter().archive);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("resultsCount"))->text(), count);
    }
};

QTEST_MAIN(TestFailurePaths)
#include "test_failure_paths.moc"
