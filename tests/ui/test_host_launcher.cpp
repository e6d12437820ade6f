// HB_TEST_WITH_KEYRING: the launcher's own process uses the real secure store.
// The Linux host's road: the real application started through the engine
// interface, the plug-ins registered in their order, the view shown at its
// first frame and not before; a malformed setting makes no view; the
// hearthbox_app program itself starts and keeps running.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/start/my_app.h"
#include "engine/qt_engine.h"
#include "engine_client.h"
#include "host_core.h"
#include "host_window.h"
#include "providers/memory_data_provider.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

using namespace hbhost;

class TestHostLauncher : public QObject {
    Q_OBJECT

    standin::Backend backend;

    void pointAtBackend()
    {
        qputenv("HEARTHBOX_API_BASE", backend.baseUrl().toUtf8());
        qputenv("HEARTHBOX_WEB_BASE", backend.baseUrl().toUtf8());
        qputenv("HEARTHBOX_CONNECTIVITY_HOST", "localhost");
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        SecureStore::setShared(std::make_shared<MemorySecureStore>());
    }
    void init() { pointAtBackend(); }
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        MemoryDataProvider::resetForTests();
    }

    void startsTheApplicationThroughTheEngine()
    {
        EngineClient engine;
        std::unique_ptr<ViewController> controller =
            engine.createViewController(windowSize.width, windowSize.height, projectFor("data", {"ignored"}));
        QVERIFY(controller);
        QVERIFY(controller->hasEngine() && controller->hasView());
        auto *handle = static_cast<HbViewControllerRef>(EngineClient::controllerHandle(*controller));
        QPointer<Navigator> window(hbengine::applicationOf(handle)->window());
        QVERIFY(window);

        NativeHandle content = nullptr;
        int shows = 0;
        ViewController &view = *controller;
        startView(view, [&content](NativeHandle h) { content = h; }, [&shows, &view] {
            ++shows;
            EngineClient::showViewWindow(view);
        });
        QCOMPARE(hbengine::registeredPlugins(HbViewControllerGetEngine(handle)),
                 (QStringList{"file_drop_target", "file_selector", "secure_storage", "engine_context", "local_auth",
                              "share_sheet", "clipboard", "link_launcher"}));
        QCOMPARE(content, reinterpret_cast<NativeHandle>(window->winId()));
        // Hidden until the road has drawn its first screen.
        QCOMPARE(shows, 0);
        QVERIFY(!window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(shows, 1, 10000);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Hearthbox"));
        QCOMPARE(window->size(), QSize(1280, 720));
        // The road's first screen: the introduction, or sign-in where the
        // tests' shared preferences already hold a settings record.
        QTRY_VERIFY(window->findChild<Onboarding2Page *>() || window->findChild<Login2Page *>());
        window->grab().save(hbtest::screenshotPath(QStringLiteral("host_launcher_first_screen"),
                                                   QStringLiteral("design0"), QStringLiteral("en"), 1280));

        // A forced redraw later gives one more frame callback, once.
        startView(view, [](NativeHandle) {}, [&shows] { ++shows; });
        QTRY_COMPARE(shows, 2);
        QTest::qWait(50);
        QCOMPARE(shows, 2);

        controller.reset();
        QVERIFY(!window);
    }

    void aMalformedSettingMakesNoView()
    {
        qputenv("HEARTHBOX_API_BASE", "ftp://example.org");
        QString message;
        // The start names the setting in a message box; close it when it shows.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&message] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                message = box->text();
                box->done(QMessageBox::Ok);
            }
        });
        closer.start(20);
        EngineClient engine;
        const auto controller = engine.createViewController(1280, 720, projectFor("data", {}));
        QVERIFY(!controller);
        QVERIFY2(message.contains(QStringLiteral("HEARTHBOX_API_BASE")), qPrintable(message));
    }

    void theProgramStartsAndRuns()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(HB_HOST_APP_EXE), {QStringLiteral("h\u00e9llo")});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // Still running once the first screen has long been drawn.
        QVERIFY(!program.waitForFinished(3000));
        const QByteArray errors = program.readAllStandardError();
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY2(!errors.contains("Failed to create view controller."), errors.constData());
    }
};

QTEST_MAIN(TestHostLauncher)
#include "test_host_launcher.moc"
