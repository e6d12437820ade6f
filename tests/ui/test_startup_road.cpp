// The start-up road against the stand-in backend, through the application's
// root (hidden window, splash, navigator): offline and "Try Again", a first
// start, stored settings without a session, a restored session with its
// data and activity record, a token renewal that could not be made or was
// refused and the start after it, a renewal stored just before a sign-out,
// a refused token, a stored session while the service is stopped or failing,
// the app lock at start, failures raised on the way; the
// no-connection screen in three languages, wide and compact.
#include <QAbstractButton>
#include <QLabel>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/start/app_initializer.h"
#include "app/start/maintenance_page.h"
#include "app/start/my_app.h"
#include "app/start/no_connection_page.h"
#include "app/doc/doc_notes.h"
#include "support/busy_connections.h"
#include "app/shell/app_sign_out.h"
#include "constants.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/share_service.h"
#include "services/signal_wait.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/picture_cache.h"
#include "support/scripted_device_authenticator.h"
#include "support/test_paths.h"
#include "widgets/app_assets.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/startup_splash.h"

using Status = AppInitializer::Status;
using standin::Behaviour;
Q_DECLARE_METATYPE(standin::Behaviour)

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// Connectivity whose answer can be held back until the test lets it go.
class GateConnectivity : public QObject, public Connectivity {
    Q_OBJECT
public:
    bool connected = true;
    bool holding = false;
    int asked = 0;
    QCoro::Task<bool> isConnected() override
    {
        ++asked;
        if (holding)
            co_await nextEmission(this, &GateConnectivity::opened);
        co_return connected;
    }
    void open()
    {
        holding = false;
        emit opened();
    }
signals:
    void opened();
};

// The test's secure store, whose writes of one entry can be held: a
// credential store that takes its time over a write.
class GatedSecureStore : public QObject, public MemorySecureStore {
    Q_OBJECT
public:
    // Writes of this entry wait for releaseWrites().
    QString heldKey;
    // Writes waiting now.
    int held = 0;
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (!heldKey.isEmpty() && key == heldKey) {
            ++held;
            co_await nextEmission(this, &GatedSecureStore::released);
            --held;
        }
        co_await MemorySecureStore::write(std::move(key), std::move(value));
    }
    void releaseWrites()
    {
        heldKey.clear();
        emit released();
    }
signals:
    void released();
};

// Every console line written while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    ~ConsoleCapture() { qInstallMessageHandler(s_previous); }
    static QStringList lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
    {
        s_lines.append(text);
        if (s_previous)
            s_previous(type, ctx, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

ShareSettingModel record(const QString &language, int design, int color, const QString &format)
{
    ShareSettingModel s;
    s.language = language;
    s.indexDesign = design;
    s.indexColor = color;
    s.formatDate = format;
    return s;
}

const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
} // namespace

class TestStartupRoad : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<GateConnectivity> net = std::make_shared<GateConnectivity>();
    std::shared_ptr<GatedSecureStore> secure = std::make_shared<GatedSecureStore>();
    std::shared_ptr<ScriptedDeviceAuthenticator> auth;
    // The preferences store: the record, or none; a failing read.
    std::optional<ShareSettingModel> settings;
    bool settingsFail = false;
    std::unique_ptr<MyApp> app;
    int shows = 0;

    StartupServices services()
    {
        StartupServices s;
        s.readSettings = [this]() -> QCoro::Task<std::optional<ShareSettingModel>> {
            if (settingsFail)
                throw SettingsStoreError("settings: the stored record is not JSON");
            co_return settings;
        };
        return s;
    }

    // A cold start: the root, its hidden window and the splash that shows it.
    AppInitializer *launch(int width = 900, int height = 760)
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppLockService::resetForTests();
        lock().setAuthenticator(auth);
        shows = 0;
        app = std::make_unique<MyApp>(services());
        app->window()->resize(width, height);
        StartupSplash::instance().hold([this] {
            ++shows;
            app->showWindow();
        });
        return app->initializer();
    }
    // Closes the running application, then waits until the stand-in has
    // received nothing new for a while: a request already on its way when the
    // window closed is not counted against the next start.
    void closeAppAndLetRequestsLand()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend.server().waitUntilQuiet(200, 10000);
    }
    static AppLockService &lock() { return AppLockService::instance(); }
    // Waits until the road has shown `status` and nothing changes any more.
    static bool settledOn(AppInitializer *init, Status status)
    {
        return QTest::qWaitFor([&] { return init && init->shownStatus() == status && init->status() == status; });
    }
    QStringList paths()
    {
        QStringList out;
        for (const standin::RecordedRequest &r : backend.server().requests())
            out.append(QString::fromLatin1(r.path()));
        return out;
    }
    standin::Session openAnaSession()
    {
        const auto session = backend.openSessionFor(kAna);
        Q_ASSERT(session);
        secure->entries[QStringLiteral("token")] = QString::fromLatin1(session->token);
        secure->entries[QStringLiteral("sessionSecret")] = QString::fromLatin1(session->sessionSecret);
        return *session;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        backend.setJobStepMs(0);
        // No published version: home stays home.
        backend.withData([](standin::FamilyData &d) { d.versionFile = Json(nullptr); });
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(net);
        SecureStore::setShared(secure);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        net->connected = true;
        net->holding = false;
        net->asked = 0;
        secure->entries.clear();
        secure->failing = false;
        secure->releaseWrites();
        settings = record(QStringLiteral("en"), 0, 0, QStringLiteral("usa"));
        settingsFail = false;
        auth = std::make_shared<ScriptedDeviceAuthenticator>();
        backend.server().clearBehaviours();
        backend.server().clearRequests();
    }
    void cleanup()
    {
        // Let what is still on its way (the activity record is not awaited;
        // home checks the published version) reach the stand-in before the
        // next test starts counting.
        backend.server().waitUntilQuiet(200, 3000);
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    void offlineShowsNoConnectionAndTryAgainComesBack()
    {
        net->connected = false;
        settings.reset();
        QTest::ignoreMessage(QtInfoMsg, "📴 No internet → showing NoConnectionPage");
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::noInternetPage));
        QCOMPARE(shows, 1);
        QVERIFY(app->window()->isVisible());
        auto *page = qobject_cast<NoConnectionPage *>(init->screen());
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>("title")->text(), QStringLiteral("No Internet Connection"));
        QCOMPARE(page->findChild<QLabel *>("subtitle")->text(),
                 QStringLiteral("Please check your network settings and try again."));
        QCOMPARE(page->findChild<AppAssetImage *>("logo")->asset(), designs()[0].logo);
        // Nothing read or written, nothing sent.
        QCOMPARE(backend.server().requestCount(), 0);
        QCOMPARE(store().language(), QStringLiteral("en"));

        // "Try Again" while still offline: the spinner, then the same screen.
        net->holding = true;
        QTest::ignoreMessage(QtInfoMsg, "📴 No internet → showing NoConnectionPage");
        QTest::mouseClick(page->findChild<QWidget *>("try_again"), Qt::LeftButton);
        QCOMPARE(init->status(), Status::loading);
        QVERIFY(settledOn(init, Status::loading));
        QVERIFY(init->screen()->findChild<QWidget *>("spinner")->isVisible());
        net->open();
        QVERIFY(settledOn(init, Status::noInternetPage));
        QCOMPARE(net->asked, 2);
        // A restart has no splash to release: the window was shown once.
        QCOMPARE(shows, 1);
        QCOMPARE(StartupSplash::instance().effectiveReleases(), 1);

        // Back online: the road goes on to the introduction.
        net->connected = true;
        QTest::mouseClick(init->screen()->findChild<QWidget *>("try_again"), Qt::LeftButton);
        QVERIFY(settledOn(init, Status::introPage));
        QVERIFY(qobject_cast<Onboarding2Page *>(init->screen()));
    }

    void noConnectionPageLooks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("en wide") << "en" << 0 << 1280 << "No Internet Connection" << "Try Again";
        QTest::newRow("en compact") << "en" << 0 << 360 << "No Internet Connection" << "Try Again";
        QTest::newRow("fr wide") << "fr" << 2 << 1280 << "Pas de connexion Internet" << "Réessayer";
        QTest::newRow("fr compact") << "fr" << 2 << 360 << "Pas de connexion Internet" << "Réessayer";
        QTest::newRow("es wide") << "es" << 1 << 1280 << "Sin conexión a Internet" << "Intentar de nuevo";
        QTest::newRow("es compact") << "es" << 3 << 360 << "Sin conexión a Internet" << "Intentar de nuevo";
        // No fallback to another table.
        QTest::newRow("de") << "de" << 0 << 900 << "Error: no_connection_title" << "Error: try_again";
    }
    void noConnectionPageLooks()
    {
        QFETCH(QString, language);
        QFETCH(int, design);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, button);
        // As after a restart, when the settings were read by an earlier run.
        store().setLanguage(language);
        store().setDesignIndex(design);
        net->connected = false;
        QTest::ignoreMessage(QtInfoMsg, "📴 No internet → showing NoConnectionPage");
        AppInitializer *init = launch(width, 760);
        QVERIFY(settledOn(init, Status::noInternetPage));
        auto *page = init->screen();
        QCOMPARE(page->findChild<QLabel *>("title")->text(), title);
        QCOMPARE(page->findChild<QAbstractButton *>("try_again")->text(), button);
        QCOMPARE(page->findChild<AppAssetImage *>("logo")->asset(), designs()[design].logo);
        QVERIFY(page->findChild<QWidget *>("try_again")->geometry().right() <= page->width());
        const QString designName = designs()[design].name.toLower();
        QVERIFY(app->window()->grab().save(hbtest::screenshotPath("no_connection", designName, language, width)));
    }

    void labelTablesMatch()
    {
        const QList<LabelModel> &en = NoConnectionPage::labelsEN();
        for (const QList<LabelModel> *t : {&NoConnectionPage::labelsFR(), &NoConnectionPage::labelsES()}) {
            QCOMPARE(t->size(), en.size());
            for (int i = 0; i < en.size(); ++i)
                QCOMPARE(t->at(i).code, en.at(i).code);
        }
    }

    void firstStartShowsTheIntroduction()
    {
        settings.reset();
        store().setLanguage(QStringLiteral("fr"));
        store().setDateFormat(QStringLiteral("eu"));
        store().setDesignIndex(2);
        store().setColorIndex(3);
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::introPage));
        QVERIFY(qobject_cast<Onboarding2Page *>(init->screen()));
        QCOMPARE(shows, 1);
        QCOMPARE(store().language(), QStringLiteral("en"));
        QCOMPARE(store().dateFormat(), QStringLiteral("usa"));
        QCOMPARE(store().designIndex(), 0);
        QCOMPARE(store().colorIndex(), 0);
        QCOMPARE(backend.server().requestCount(), 0);
        // The window is the application's.
        QCOMPARE(app->window()->windowTitle(), constants::appName);
        QCOMPARE(app->window()->depth(), 1);
        // It cannot be made smaller than the size every screen fits in.
        QCOMPARE(app->window()->minimumSize(), MyApp::minimumWindowSize);
        app->window()->resize(320, 240);
        QCOMPARE(app->window()->size(), MyApp::minimumWindowSize);
    }

    void storedSettingsWithoutASession_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<std::optional<QString>>("secret");
        QTest::newRow("no entries") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("empty token, empty secret") << std::optional<QString>(QString()) << std::optional<QString>(QString());
        QTest::newRow("empty token, a secret") << std::optional<QString>(QString()) << std::optional<QString>("s-1");
    }
    void storedSettingsWithoutASession()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(std::optional<QString>, secret);
        settings = record(QStringLiteral("es"), 3, 2, QStringLiteral("eu"));
        if (token)
            secure->entries[QStringLiteral("token")] = *token;
        if (secret)
            secure->entries[QStringLiteral("sessionSecret")] = *secret;
        store().setSessionSecret(QStringLiteral("before"));
        // Pictures an earlier session kept, its sign-out cut short by the
        // process's end (the stored session went at its confirm).
        QVERIFY(hbtest::keepAPicture(backend.server(), QStringLiteral("doc-001-thumb")));
        backend.server().clearRequests();
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::loginPage));
        QVERIFY(hbtest::pictureCacheIsEmpty());
        auto *login = qobject_cast<Login2Page *>(init->screen());
        QVERIFY(login);
        QCOMPARE(login->signIn(), false);
        QCOMPARE(store().language(), QStringLiteral("es"));
        QCOMPARE(store().designIndex(), 3);
        QCOMPARE(store().colorIndex(), 2);
        QCOMPARE(store().dateFormat(), QStringLiteral("eu"));
        // A stored secret, even an empty one, is taken; none leaves the store as it was.
        QCOMPARE(store().sessionSecret(), secret ? *secret : QStringLiteral("before"));
        QCOMPARE(store().token(), QString());
        QCOMPARE(backend.server().requestCount(), 0);
        QCOMPARE(secure->entries.value(QStringLiteral("token")), token.value_or(QString()));
        QCOMPARE(StartupSplash::instance().effectiveReleases(), 1);
    }

    void aStoredSessionRestoresHome_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("settings stored") << true;
        QTest::newRow("no settings record") << false;
    }
    void aStoredSessionRestoresHome()
    {
        QFETCH(bool, withSettings);
        if (withSettings)
            settings = record(QStringLiteral("fr"), 2, 1, QStringLiteral("eu"));
        else
            settings.reset();
        const standin::Session session = openAnaSession();
        ConsoleCapture console;
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        auto *home = qobject_cast<Dashboard2Page *>(init->screen());
        QVERIFY(home);
        QVERIFY(home->keyDocAI().isEmpty());
        QCOMPARE(shows, 1);

        // The display settings: the record's, or the defaults of a first start.
        QCOMPARE(store().language(), withSettings ? QStringLiteral("fr") : QStringLiteral("en"));
        QCOMPARE(store().dateFormat(), withSettings ? QStringLiteral("eu") : QStringLiteral("usa"));
        QCOMPARE(store().designIndex(), withSettings ? 2 : 0);
        QCOMPARE(store().colorIndex(), withSettings ? 1 : 0);

        // The signed-in data: family and member side by side, then the
        // rest side by side, then the activity record; the token renewal
        // only behind home. (The record is not awaited, and home's own
        // checks may come before it.)
        QVERIFY(backend.server().waitForRequests(9));
        QTRY_VERIFY(paths().contains(QStringLiteral("/api/app/postFamilyLog/")));
        QTRY_VERIFY(paths().contains(QStringLiteral("/api/auth/refreshToken/")));
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(paths().mid(0, 2)), (QStringList{"/api/app/getFamily/", "/api/app/getUser/"}));
        QCOMPARE(sorted(paths().mid(2, 5)), (QStringList{"/api/app/getDocs/", "/api/app/getFilterItems/",
                                                          "/api/app/getLastDocUpdated", "/api/app/getTasks/",
                                                          "/api/app/getUsers/"}));
        QVERIFY(paths().indexOf(QStringLiteral("/api/auth/refreshToken/")) > 6);
        const standin::RecordedRequest log = backend.server().requestsTo("/api/app/postFamilyLog/").constFirst();
        QCOMPARE(QString::fromStdString(log.json().at("actionName").get<std::string>()), QStringLiteral("[LOGIN_MSG01]"));
        QCOMPARE(QString::fromStdString(log.json().at("category").get<std::string>()), QStringLiteral("[LOGIN]"));
        QCOMPARE(QString::fromStdString(log.json().at("keyDoc").get<std::string>()), QString());
        QTRY_VERIFY(backend.withData([](standin::FamilyData &d) {
            for (const Json &l : d.familyLogs)
                if (l.value("actionName", "") == "[LOGIN_MSG01]")
                    return true;
            return false;
        }));

        QCOMPARE(store().currentUser().keyUser, session.keyUser);
        QCOMPARE(store().currentFamily().keyFamily, session.keyFamily);
        QVERIFY(!store().users().isEmpty());
        QVERIFY(!store().filterItems().isEmpty());
        QVERIFY(!store().docs().isEmpty());
        QVERIFY(!store().lastDocUpdated().isEmpty());
        QCOMPARE(store().newDocsAvailable(), false);
        QCOMPARE(store().sessionSecret(), QString::fromLatin1(session.sessionSecret));

        // The renewed token is stored for the next start; this run carries on
        // with the token it started with.
        QTRY_VERIFY(secure->entries.value(QStringLiteral("token")) != QString::fromLatin1(session.token));
        const QString renewed = secure->entries.value(QStringLiteral("token"));
        QVERIFY(!renewed.isEmpty());
        QVERIFY(renewed != QString::fromLatin1(session.token));
        QCOMPARE(store().token(), QString::fromLatin1(session.token));
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").constFirst().bearer(), session.token);

        // No token or secret on the console.
        for (const QString &line : ConsoleCapture::lines()) {
            QVERIFY2(!line.contains(QString::fromLatin1(session.token)), qPrintable(line));
            QVERIFY2(!line.contains(renewed), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(session.sessionSecret)), qPrintable(line));
        }

        // A second start with the renewed token restores the session again.
        backend.server().clearRequests();
        init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        QVERIFY(backend.server().waitForRequests(9));
    }

    void aStoredSessionWithANewerVersionShowsTheUpdateScreen()
    {
        settings = record(QStringLiteral("en"), 0, 0, QStringLiteral("usa"));
        openAnaSession();
        backend.withData([](standin::FamilyData &d) {
            d.versionFile = Json{{"version", "9.9.9+99"}, {"url", ""}, {"needToUpgrade", true}, {"messages", Json::array()}};
        });
        auto restore = qScopeGuard([this] {
            backend.withData([](standin::FamilyData &d) { d.versionFile = Json(nullptr); });
        });
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        // Home's own start check replaces the whole stack with the update screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MaintenancePage *>(app->window()->top()), 10000);
        QCOMPARE(qobject_cast<MaintenancePage *>(app->window()->top())->config().version, QStringLiteral("9.9.9+99"));
        QCOMPARE(app->window()->routes().size(), 1);
    }

    // A renewal that could not be made is no refused session: the stored
    // session stays, and the next start goes home.
    void aRenewalNotMadeKeepsTheSession_data()
    {
        QTest::addColumn<Behaviour>("renewal");
        QTest::newRow("stalled") << Behaviour::holdRoute();
        QTest::newRow("trickling") << Behaviour::drip(standin::Reply::json(Json(std::string(200, 't'))), 100);
        QTest::newRow("server error") << Behaviour::answer(500, "{}");
        QTest::newRow("connection dropped") << Behaviour::close();
        QTest::newRow("unreadable reply") << Behaviour::answer(200, "<html>busy</html>", "text/html");
    }
    void aRenewalNotMadeKeepsTheSession()
    {
        QFETCH(Behaviour, renewal);
        // The renewal is cut after the silence time-out, shortened here.
        const AppSettings before = appSettings();
        auto restore = qScopeGuard([&] {
            setAppSettings(before);
            backend.server().clearBehaviours();
            backend.server().release("/api/auth/refreshToken/");
        });
        AppSettings quick = before;
        quick.requestTimeoutSeconds = 2;
        setAppSettings(quick);
        const standin::Session session = openAnaSession();
        backend.server().setBehaviour("/api/auth/refreshToken/", renewal);
        ConsoleCapture console;
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        // The renewal ends (told on the console) or something is stored.
        QTRY_VERIFY_WITH_TIMEOUT(
            ConsoleCapture::lines().contains(QStringLiteral("Start-up: the token could not be renewed; the stored session stays"))
                || secure->entries.value(QStringLiteral("token")) != QString::fromLatin1(session.token),
            20000);
        QCOMPARE(secure->entries.value(QStringLiteral("token")), QString::fromLatin1(session.token));
        QCOMPARE(store().token(), QString::fromLatin1(session.token));

        // The next start restores the session.
        closeAppAndLetRequestsLand();
        backend.server().clearBehaviours();
        backend.server().release("/api/auth/refreshToken/");
        backend.server().clearRequests();
        MemoryDataProvider::resetForTests();
        init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        QCOMPARE(store().currentUser().keyUser, session.keyUser);
        QVERIFY(!store().docs().isEmpty());
    }

    // The service refuses the renewal (a 200 answer that is no token): the
    // empty token is stored, and the next start signs in. Refused as a
    // session it no longer knows, the session ends at once.
    void aRefusedRenewalSendsTheNextStartToSignIn_data()
    {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("endsNow");
        const QByteArray refused = R"({"error":true,"message":"[MSG001]"})";
        QTest::newRow("settings stored") << true << refused << false;
        QTest::newRow("no settings record") << false << refused << false;
        QTest::newRow("an empty token") << true << QByteArray(R"("")") << false;
        QTest::newRow("session not known") << true << QByteArray(R"({"error":true,"message":"[MSG013]"})") << true;
    }
    void aRefusedRenewalSendsTheNextStartToSignIn()
    {
        QFETCH(bool, withSettings);
        QFETCH(QByteArray, answer);
        QFETCH(bool, endsNow);
        if (!withSettings)
            settings.reset();
        const standin::Session session = openAnaSession();
        backend.server().setBehaviour("/api/auth/refreshToken/", Behaviour::answer(200, answer));
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        if (endsNow) {
            // Signed out, told why on the sign-in screen; nothing is stored.
            QTRY_VERIFY(qobject_cast<Login2Page *>(app->window()->top()));
            QCOMPARE(app->window()->depth(), 1);
            QTRY_COMPARE(app->window()->noticeWidget() ? app->window()->noticeWidget()->accessibleDescription() : QString(),
                         QStringLiteral("Your session is invalid. Please sign in again."));
            QCOMPARE(store().token(), QString());
            QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
            QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        } else {
            // This run goes on signed in with the token it started with.
            QCOMPARE(store().token(), QString::fromLatin1(session.token));
            QTRY_COMPARE(secure->entries.value(QStringLiteral("token"), QStringLiteral("absent")), QString());
            QVERIFY(!store().docs().isEmpty());
            QVERIFY(backend.server().waitForRequests(9));
            QTRY_COMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 1);
        }

        // The next start: sign-in on its registration view, or the introduction.
        // The first run goes first, with the requests it still had on the way.
        closeAppAndLetRequestsLand();
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        MemoryDataProvider::resetForTests();
        init = launch();
        const Status expected = withSettings ? Status::loginPage : Status::introPage;
        QVERIFY(settledOn(init, expected));
        if (withSettings) {
            auto *login = qobject_cast<Login2Page *>(init->screen());
            QVERIFY(login);
            QCOMPARE(login->signIn(), false);
        }
        QCOMPARE(backend.server().requestCount(), 0);
        if (!endsNow)
            QCOMPARE(store().sessionSecret(), QString::fromLatin1(session.sessionSecret));
    }

    // A renewal answered just before a sign-out, whose token the credential
    // store is still writing when the sign-out deletes the stored one: the
    // deletion comes after the write, and the next start signs in.
    void aRenewalStoredJustBeforeASignOutStaysSignedOut()
    {
        openAnaSession();
        backend.server().setBehaviour("/api/auth/refreshToken/", Behaviour::holdRoute());
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        QTRY_COMPARE(backend.server().requestsTo("/api/auth/refreshToken/").size(), 1);
        secure->heldKey = QStringLiteral("token");
        backend.server().clearBehaviours();
        backend.server().release("/api/auth/refreshToken/");
        QTRY_COMPARE(secure->held, 1);

        // The member signs out while the renewed token is being written.
        QCoro::Task<void> signOut = appSignOutToLogin(0, QString());
        secure->releaseWrites();
        QTRY_VERIFY(signOut.isReady());
        QVERIFY(qobject_cast<Login2Page *>(app->window()->top()));
        QTRY_COMPARE(secure->held, 0);
        QVERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));

        closeAppAndLetRequestsLand();
        backend.server().clearRequests();
        MemoryDataProvider::resetForTests();
        init = launch();
        QVERIFY(settledOn(init, Status::loginPage));
        QCOMPARE(backend.server().requestCount(), 0);
    }

    // A renewal answered while a sign-out waits for a change under way: the
    // stored session went at the confirm, and the renewal stores nothing
    // back, so a start after the process ended during the wait opens
    // signed out.
    void aRenewalDuringASignOutsWaitStoresNothing()
    {
        openAnaSession();
        backend.server().setBehaviour("/api/auth/refreshToken/", Behaviour::holdRoute());
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::dashboardPage));
        QTRY_COMPARE(backend.server().requestsTo("/api/auth/refreshToken/").size(), 1);
        backend.server().setBehaviour("/api/app/postNewMessage/", Behaviour::holdRoute());
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, QStringLiteral("Under way"));
        QTRY_COMPARE(backend.server().requestsTo("/api/app/postNewMessage/").size(), 1);

        QCoro::Task<void> signOut = appSignOutToLogin(0, QString());
        QTRY_VERIFY(app->window()->findChild<QWidget *>(QStringLiteral("signOutWait")));
        QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        QCOMPARE(backend.server().release("/api/auth/refreshToken/"), 1);
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/auth/refreshToken/"), 0);
        QTest::qWait(100);
        QVERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!signOut.isReady());

        // The process ends here, the change still under way.
        closeAppAndLetRequestsLand();
        backend.server().release("/api/app/postNewMessage/");
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        MemoryDataProvider::resetForTests();
        init = launch();
        QVERIFY(settledOn(init, Status::loginPage));
        QCOMPARE(backend.server().requestCount(), 0);
    }

    void aRefusedTokenEndsOnSignIn()
    {
        secure->entries[QStringLiteral("token")] = QStringLiteral("tok-no-longer-valid");
        secure->entries[QStringLiteral("sessionSecret")] = QStringLiteral("sec-1");
        AppInitializer *init = launch();
        // The sign-in screen stands from the start; the road ends with the window shown.
        QTRY_COMPARE(shows, 1);
        QVERIFY(settledOn(init, Status::loginPage));
        QVERIFY(qobject_cast<Login2Page *>(init->screen()));
        // Family and member were asked together, and nothing after them.
        QVERIFY(paths().contains(QStringLiteral("/api/app/getFamily/")));
        QVERIFY(!paths().contains(QStringLiteral("/api/app/getDocs/")));
        QVERIFY(!paths().contains(QStringLiteral("/api/auth/refreshToken/")));
        // The store keeps what the road put in; the secure store is untouched.
        QCOMPARE(store().token(), QStringLiteral("tok-no-longer-valid"));
        QCOMPARE(store().sessionSecret(), QStringLiteral("sec-1"));
        QCOMPARE(secure->entries.value(QStringLiteral("token")), QStringLiteral("tok-no-longer-valid"));
        QCOMPARE(store().currentUser().keyUser, QString());
    }

    // The service out of reach or failing is not a refused session: the
    // no-connection screen, the stored session kept, and "Try Again" reaches
    // home once the service answers again.
    void aStoredSessionWithTheServiceDownWaitsForIt_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QByteArray>("failing"); // the path answering 500
        QTest::newRow("service stopped") << true << QByteArray();
        QTest::newRow("server error") << false << QByteArray("/api/app/getFamily/");
        QTest::newRow("documents failing") << false << QByteArray("/api/app/getDocs/");
    }
    void aStoredSessionWithTheServiceDownWaitsForIt()
    {
        QFETCH(bool, stopped);
        QFETCH(QByteArray, failing);
        const standin::Session session = openAnaSession();
        const quint16 port = backend.server().port();
        if (stopped)
            backend.stop();
        else
            backend.server().setBehaviour(failing, Behaviour::answer(500, "{}"));
        auto restart = qScopeGuard([&] {
            if (!backend.server().isRunning())
                QVERIFY(backend.start(port));
        });
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::noInternetPage));
        QVERIFY(qobject_cast<NoConnectionPage *>(init->screen()));
        QCOMPARE(shows, 1);
        // Nothing past the failing call was asked; the session stays stored
        // (renewed for the next start once the member was read).
        if (failing == "/api/app/getFamily/") {
            QStringList asked = paths();
            asked.removeAll(QStringLiteral("/api/app/getUser/"));
            QCOMPARE(asked.join(' '), QStringLiteral("/api/app/getFamily/"));
            QCOMPARE(secure->entries.value(QStringLiteral("token")), QString::fromLatin1(session.token));
            QCOMPARE(store().currentUser().keyUser, QString());
        } else if (failing == "/api/app/getDocs/") {
            QVERIFY(paths().contains(QStringLiteral("/api/app/getDocs/")));
            QVERIFY(!secure->entries.value(QStringLiteral("token")).isEmpty());
            QVERIFY(!paths().contains(QStringLiteral("/api/app/postFamilyLog/")));
        } else {
            QCOMPARE(secure->entries.value(QStringLiteral("token")), QString::fromLatin1(session.token));
        }
        QCOMPARE(store().token(), QString::fromLatin1(session.token));

        // The service is back: "Try Again" opens home with the session.
        if (stopped)
            QVERIFY(backend.start(port));
        else
            backend.server().clearBehaviours();
        QTest::mouseClick(init->screen()->findChild<QWidget *>("try_again"), Qt::LeftButton);
        QVERIFY(settledOn(init, Status::dashboardPage));
        QVERIFY(qobject_cast<Dashboard2Page *>(init->screen()));
        QCOMPARE(store().currentUser().keyUser, session.keyUser);
        QVERIFY(!store().docs().isEmpty());
    }

    // A service that holds its replies never holds the start: the window
    // shows at once, the reads go out side by side, the no-connection
    // screen offers "Try Again" after a while on the spinner, and the road
    // reaches home once the replies come. The renewal is never waited for.
    void aSlowServiceNeverHoldsTheStart_data()
    {
        QTest::addColumn<QList<QByteArray>>("held");
        QTest::addColumn<bool>("holdsTheRoad");
        QTest::newRow("renewal dripping") << QList<QByteArray>{"/api/auth/refreshToken/"} << false;
        QTest::newRow("family and member silent") << QList<QByteArray>{"/api/app/getFamily/", "/api/app/getUser/"} << true;
        QTest::newRow("four reads silent")
            << QList<QByteArray>{"/api/app/getUsers/", "/api/app/getFilterItems/", "/api/app/getDocs/", "/api/app/getTasks/"}
            << true;
    }
    void aSlowServiceNeverHoldsTheStart()
    {
        QFETCH(QList<QByteArray>, held);
        QFETCH(bool, holdsTheRoad);
        const standin::Session session = openAnaSession();
        for (const QByteArray &path : held) {
            if (path == "/api/auth/refreshToken/")
                backend.server().setBehaviour(path, Behaviour::drip(standin::Reply::json(Json("renewed-token")), 1000));
            else
                backend.server().setBehaviour(path, Behaviour::holdRoute());
        }
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            for (const QByteArray &path : held)
                backend.server().release(path);
        });
        AppInitializer *init = launch();
        if (!holdsTheRoad) {
            // Home, while the renewal still trickles: the stored token is
            // the one the start began with.
            QVERIFY(settledOn(init, Status::dashboardPage));
            QCOMPARE(shows, 1);
            QTRY_VERIFY(paths().contains(QStringLiteral("/api/auth/refreshToken/")));
            QCOMPARE(secure->entries.value(QStringLiteral("token")), QString::fromLatin1(session.token));
            return;
        }
        // The window shows on the spinner while every held read is under way.
        QTRY_COMPARE(shows, 1);
        for (const QByteArray &path : held)
            QTRY_COMPARE(backend.server().requestsTo(path).size(), 1);
        QCOMPARE(init->shownStatus(), Status::loading);
        QVERIFY(!paths().contains(QStringLiteral("/api/auth/refreshToken/")));

        // A while on the spinner: "Try Again" is there, the replies still held.
        Delay::advanceForTests(AppInitializer::wayOnAfterMs);
        QVERIFY(settledOn(init, Status::noInternetPage));
        QVERIFY(init->screen()->findChild<QWidget *>("try_again"));
        for (const QByteArray &path : held)
            QCOMPARE(backend.server().requestsTo(path).size(), 1);

        // The replies come: the road goes on to home behind it.
        backend.server().clearBehaviours();
        for (const QByteArray &path : held)
            backend.server().release(path);
        QVERIFY(settledOn(init, Status::dashboardPage));
        QCOMPARE(store().currentUser().keyUser, session.keyUser);
        QVERIFY(!store().docs().isEmpty());
        QVERIFY(!store().tasks().isEmpty());
        QCOMPARE(shows, 1);
    }

    // "Try Again" while the reads are held drops them and starts afresh.
    void tryAgainWhileHeldStartsAfresh()
    {
        const standin::Session session = openAnaSession();
        backend.server().setBehaviour("/api/app/getDocs/", Behaviour::holdRoute());
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release("/api/app/getDocs/");
        });
        AppInitializer *init = launch();
        QTRY_COMPARE(backend.server().requestsTo("/api/app/getDocs/").size(), 1);
        Delay::advanceForTests(AppInitializer::wayOnAfterMs);
        QVERIFY(settledOn(init, Status::noInternetPage));
        backend.server().clearBehaviours();
        QTest::mouseClick(init->screen()->findChild<QWidget *>("try_again"), Qt::LeftButton);
        QVERIFY(settledOn(init, Status::dashboardPage));
        QCOMPARE(store().currentUser().keyUser, session.keyUser);
        QVERIFY(!store().docs().isEmpty());
        QCOMPARE(backend.server().requestsTo("/api/app/getDocs/").size(), 2);
    }

    void theLockComesFirst()
    {
        const standin::Session session = openAnaSession();
        secure->entries[AppLockService::enabledPrefix + session.keyUser] = QStringLiteral("1");
        // The delay does not matter at start, not even "never".
        secure->entries[AppLockService::delayPrefix + session.keyUser] = QStringLiteral("-1");
        auth->holdPrompts = true;
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::lockPage));
        QVERIFY(qobject_cast<LockPage *>(init->screen()));
        QCOMPARE(shows, 1);
        QTRY_COMPARE(auth->prompts, 1);
        QVERIFY(backend.server().waitForRequests(9));
        QVERIFY(app->window()->grab().save(hbtest::screenshotPath("startup_lock", "dark", "en", 900)));

        // Unlocking shows home in place: same route, no transition.
        auth->finishPrompt();
        QVERIFY(settledOn(init, Status::dashboardPage));
        QVERIFY(qobject_cast<Dashboard2Page *>(init->screen()));
        QCOMPARE(app->window()->depth(), 1);
        QCOMPARE(app->window()->top(), init);
        QCOMPARE(app->window()->lastTransitionMs(), 0);
        QVERIFY(!lock().isLockVisible());
    }

    void aFailureOnTheWayEndsOnSignIn_data()
    {
        QTest::addColumn<bool>("secureStoreFails");
        QTest::addColumn<bool>("settingsFail");
        QTest::newRow("secure store") << true << false;
        QTest::newRow("settings record") << false << true;
    }
    void aFailureOnTheWayEndsOnSignIn()
    {
        QFETCH(bool, secureStoreFails);
        QFETCH(bool, settingsFail);
        settings.reset();
        openAnaSession();
        secure->failing = secureStoreFails;
        this->settingsFail = settingsFail;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Start-up failed"));
        AppInitializer *init = launch();
        QVERIFY(settledOn(init, Status::loginPage));
        QVERIFY(qobject_cast<Login2Page *>(init->screen()));
        QCOMPARE(shows, 1);
        QCOMPARE(StartupSplash::instance().effectiveReleases(), 1);
        QCOMPARE(backend.server().requestCount(), 0);
    }

    void aReplacedStackStopsTheRoad()
    {
        const standin::Session session = openAnaSession();
        backend.server().setBehaviour("/api/app/getFamily/", Behaviour::holdRoute());
        AppInitializer *init = launch();
        QVERIFY(backend.server().waitForRequests(1));
        QPointer<AppInitializer> road(init);
        // A screen replaces the stack while the road waits.
        app->window()->replaceAll(new Page, Transition::none());
        backend.server().release("/api/app/getFamily/");
        QTRY_VERIFY(!road);
        // The window showed at once, on the spinner; the road's reads went
        // with it: nothing more is asked or stored, and nothing shown.
        QCOMPARE(shows, 1);
        backend.server().waitUntilQuiet(200, 3000);
        QVERIFY(!paths().contains(QStringLiteral("/api/app/getDocs/")));
        QVERIFY(!paths().contains(QStringLiteral("/api/auth/refreshToken/")));
        QCOMPARE(store().currentUser().keyUser, QString());
        QCOMPARE(app->window()->depth(), 1);
    }
};

QTEST_MAIN(TestStartupRoad)
#include "test_startup_road.moc"
