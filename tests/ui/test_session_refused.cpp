// A session that the service no longer knows, once the member is home: the
// reply that says so to a signed-in request (an error reply "[MSG013]" where
// a list or an action's answer was expected, or HTTP 401) ends the session
// as a sign-out does and shows the service's words on the sign-in screen,
// once however many requests are refused; nothing of the refused requests
// is told as a failure.
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

#include "app/doc/doc_notes.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "ui_base/change.h"
#include "app/shell/app_shell.h"
#include "app/start/app_initializer.h"
#include "app/start/my_app.h"
#include "app/tasks/tasks2_page.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"
#include "widgets/startup_splash.h"

using standin::Behaviour;
using standin::Reply;
Q_DECLARE_METATYPE(standin::Reply)

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

const QString kSessionInvalid = QStringLiteral("Your session is invalid. Please sign in again.");
} // namespace

class TestSessionRefused : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<MyApp> app;

    // Ana's stored session restored by the start: home, with the renewed
    // token stored and what the start sent landed.
    void startHome()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        secure->entries[QStringLiteral("token")] = QString::fromLatin1(session->token);
        secure->entries[QStringLiteral("sessionSecret")] = QString::fromLatin1(session->sessionSecret);
        StartupServices services;
        services.readSettings = []() -> QCoro::Task<std::optional<ShareSettingModel>> {
            ShareSettingModel s;
            s.language = QStringLiteral("en");
            s.formatDate = QStringLiteral("usa");
            co_return s;
        };
        app = std::make_unique<MyApp>(services);
        app->window()->resize(1280, 720);
        StartupSplash::instance().hold([this] { app->showWindow(); });
        QTRY_VERIFY(app->initializer() && app->initializer()->shownStatus() == AppInitializer::Status::dashboardPage);
        QTRY_VERIFY(secure->entries.value(QStringLiteral("token")) != QString::fromLatin1(session->token));
        backend.server().waitUntilQuiet(200, 3000);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
        // No published version: home stays home.
        backend.withData([](standin::FamilyData &d) { d.versionFile = Json(nullptr); });
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        backend.server().clearRequests();
    }
    void cleanup()
    {
        backend.server().clearBehaviours();
        app.reset();
        hbtest::endPendingWork();
    }
    void cleanupTestCase() { SecureStore::setShared(nullptr); }

    // Tasks' Refresh and a change under way are refused together: one
    // sign-out, to the sign-in screen with the service's words, the stored
    // session deleted, and neither request told as a failure.
    void aRefusedSessionSignsOutOnce_data()
    {
        QTest::addColumn<Reply>("refusal");
        QTest::newRow("session not known") << Reply::json(Json{{"error", true}, {"message", "[MSG013]"}});
        QTest::newRow("HTTP 401") << Reply::raw(401, "{}", "application/json");
    }
    void aRefusedSessionSignsOutOnce()
    {
        QFETCH(Reply, refusal);
        startHome();
        appNavigate(AppDestination::tasks, AppDestination::home);
        QTRY_VERIFY(qobject_cast<Tasks2Page *>(app->window()->top()));
        auto *tasks = static_cast<Tasks2Page *>(app->window()->top());
        QTRY_VERIFY(hbtest::shown(tasks, QStringLiteral("refreshButton")));

        // From now on the service knows the session no more.
        backend.server().setBehaviour("/api/app/*", Behaviour::hold(refusal));
        QTest::mouseClick(hbtest::shown(tasks, QStringLiteral("refreshButton")), Qt::LeftButton);
        std::optional<api::Checked<ApiMessageModel>> change;
        const auto deleteDoc = [&change]() -> QCoro::Task<void> {
            change = co_await AppService().deleteDocChecked(QStringLiteral("doc-001"));
        };
        QCoro::Task<void> running = deleteDoc();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/getTasks/").size(), 1);
        QTRY_COMPARE(backend.server().requestsTo("/api/app/deleteDoc/doc-001").size(), 1);
        QCOMPARE(backend.server().release("/api/app/*"), 2);

        QTRY_VERIFY(qobject_cast<Login2Page *>(app->window()->top()));
        const QPointer<Login2Page> signIn = static_cast<Login2Page *>(app->window()->top());
        QCOMPARE(signIn->signIn(), true);
        QCOMPARE(app->window()->depth(), 1);
        QTRY_COMPARE(app->window()->noticeWidget() ? app->window()->noticeWidget()->accessibleDescription() : QString(),
                     kSessionInvalid);
        QVERIFY(app->window()->isNoticeShown());
        QCOMPARE(store().token(), QString());
        QCOMPARE(store().currentUser().keyUser, QString());
        QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));

        // The refused change tells nothing of its own.
        QTRY_VERIFY(change.has_value());
        QVERIFY(change->sessionEnded);
        QCOMPARE(change->message, QString());

        // Everything refused has been handled: the same sign-in screen stays,
        // with the same notice.
        backend.server().waitUntilQuiet(200, 3000);
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/app/"), 0);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(app->window()->top(), signIn.data());
        QCOMPARE(app->window()->depth(), 1);
        QCOMPARE(app->window()->noticeWidget()->accessibleDescription(), kSessionInvalid);
    }

    // The service refuses the session while the member's notes are under
    // way (the first on the wire, the second waiting its turn), and while a
    // sign-out waits for them or not: the sign-in shows at once, with no
    // wait the member could dismiss, naming both notes; neither of them, nor
    // any other request of the session, goes out after the refusal.
    void aRefusalCutsTheChangesUnderWayAndNamesThem_data()
    {
        QTest::addColumn<bool>("signingOut");
        QTest::newRow("home") << false;
        QTest::newRow("signing out, its wait showing") << true;
    }
    void aRefusalCutsTheChangesUnderWayAndNamesThem()
    {
        QFETCH(bool, signingOut);
        startHome();
        auto &server = backend.server();
        server.setBehaviour("/api/app/postNewMessage/", Behaviour::holdRoute());
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, QStringLiteral("First words"));
        DocNotes::instance().add(doc, QStringLiteral("Second words"));
        QTRY_COMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        std::optional<QCoro::Task<void>> signOut;
        if (signingOut) {
            signOut.emplace(appSignOutToLogin(0, QString()));
            QTRY_VERIFY(app->window()->findChild<QWidget *>(QStringLiteral("signOutWait")));
        }

        server.setBehaviour("/api/app/getTasks/", Behaviour::answer(Reply::json(Json{{"error", true}, {"message", "[MSG013]"}})));
        std::optional<api::ListResult<TaskModel>> tasks;
        const auto readTasks = [&tasks]() -> QCoro::Task<void> { tasks = co_await AppService().getTasksChecked(); };
        QCoro::Task<void> reading = readTasks();
        QTRY_VERIFY(qobject_cast<Login2Page *>(app->window()->top()));
        QCOMPARE(app->window()->depth(), 1);
        QTRY_VERIFY(app->window()->isNoticeShown());
        const QString told = app->window()->noticeMessage();
        QVERIFY2(told.startsWith(kSessionInvalid), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("“First words”")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("“Second words”")), qPrintable(told));
        QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
        if (signOut)
            QTRY_VERIFY(signOut->isReady());

        // Nothing more of the session goes out: not the second note, not a
        // read made now with its token.
        const qsizetype before = server.requests().size();
        server.release("/api/app/postNewMessage/");
        backend.server().waitUntilQuiet(200, 3000);
        QCOMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        QCOMPARE(server.requests().size(), before);
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        QCOMPARE(app->window()->noticeMessage(), told);
    }

    // A refusal met anywhere in a change's life names it on the sign-in: in
    // its own reply, or in the read that decides a reply that was lost (the
    // service took the note, the connection closed before its answer, and
    // the notes read again to know it is refused).
    void aRefusalInAChangesLifeNamesIt_data()
    {
        QTest::addColumn<bool>("inTheRead");
        QTest::newRow("its own reply") << false;
        QTest::newRow("the read that decides it") << true;
    }
    void aRefusalInAChangesLifeNamesIt()
    {
        QFETCH(bool, inTheRead);
        startHome();
        auto &server = backend.server();
        const Reply refusal = Reply::json(Json{{"error", true}, {"message", "[MSG013]"}});
        if (inTheRead) {
            server.setBehaviour("/api/app/postNewMessage/", Behaviour::routeThenClose());
            server.setBehaviour("/api/app/getDocs/", Behaviour::answer(refusal));
            server.setBehaviour("/api/app/getDocsArchived/", Behaviour::answer(refusal));
        } else {
            server.setBehaviour("/api/app/postNewMessage/", Behaviour::answer(refusal));
        }
        server.clearRequests();
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, QStringLiteral("Lost words"));
        QTRY_VERIFY(qobject_cast<Login2Page *>(app->window()->top()));
        QTRY_VERIFY(app->window()->isNoticeShown());
        const QString told = app->window()->noticeMessage();
        QVERIFY2(told.startsWith(kSessionInvalid), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("\u201CLost words\u201D")), qPrintable(told));
        if (inTheRead)
            QCOMPARE(server.requestsTo("/api/app/getDocs/").size(), 1);
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
    }
};

QTEST_MAIN(TestSessionRefused)
#include "test_session_refused.moc"
