// What the application costs while nobody touches it: the introduction, the
// sign-in screen, home (documents tab) and home's passwords tab, each left
// idle for 10 s in a 1,280 x 720 window, then minimised: the processor time
// of the process over the wall time (share of one core) and its wake-ups
// (context switches of all its threads, per second and per frame drawn),
// with the frames drawn per second, beside the same figures for the least Qt
// Widgets window, still and with a small square repainted by a bare timer at
// the introduction's frame rate (Qt's own cost per frame). Each screen runs in its own process against the stand-in
// backend, under Xvfb (software painting, as on many laptops) when xvfb-run
// is on the machine, else on the offscreen platform. Targets: at most 2 % of
// a core and 2 wake-ups per frame drawn shown; 0 wake-ups when nothing moves
// and when minimised. Printed only.
//
//   bench_ui_idle                                       runs the comparison
//   bench_ui_idle --child SCREEN API TOKEN SECRET       one screen (intro,
//                                                      signin, home or
//                                                      passwords)
//   bench_ui_idle --shots TAG                           saves each screen at
//                                                      fixed animation times
//                                                      (idle_<screen>_<t>_TAG.png
//                                                      under the screenshots
//                                                      folder) to compare looks
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

#include "app/dashboard/dashboard2_page.h"
#include "app/login/login2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/start/my_app.h"
#include "guest/guest_ui/guest_ambient.h"
#include "idle_probe.h"
#include "services/app_settings.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/navigation.h"
#include "widgets/startup_splash.h"

namespace {
constexpr int kIdleMs = 10000;
constexpr int kMinimisedMs = 5000;
// The animated yardstick's frame interval: the introduction's halo at 1,280 x
// 720 draws a frame every 33 ms.
constexpr int kYardstickFrameMs = 33;

int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString screen = QString::fromLocal8Bit(argv[2]);
    const QString api = QString::fromLocal8Bit(argv[3]);
    const QString shotsTag = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    AppSettings s = AppSettings::defaults();
    s.apiBase = api;
    s.webBase = api;
    s.connectivityHost = QStringLiteral("localhost");
    setAppSettings(s);
    auto secure = std::make_shared<MemorySecureStore>();
    const bool home = screen == QLatin1String("home") || screen == QLatin1String("passwords");
    if (home) {
        secure->entries[QStringLiteral("token")] = QString::fromLocal8Bit(argv[4]);
        secure->entries[QStringLiteral("sessionSecret")] = QString::fromLocal8Bit(argv[5]);
    }
    SecureStore::setShared(secure);

    StartupServices services;
    const bool firstStart = screen == QLatin1String("intro");
    services.readSettings = [firstStart]() -> QCoro::Task<std::optional<ShareSettingModel>> {
        if (firstStart)
            co_return std::nullopt;
        ShareSettingModel record;
        record.language = QStringLiteral("en");
        record.formatDate = QStringLiteral("usa");
        co_return record;
    };
    MyApp root(services);
    root.window()->resize(1280, 720);
    StartupSplash::instance().hold([&root] { root.showWindow(); });
    QTimer::singleShot(0, &app, [&] {
        const auto shown = [&]() -> bool {
            for (QWidget *w : QApplication::allWidgets()) {
                if (!w->isVisible())
                    continue;
                if ((screen == QLatin1String("intro") && qobject_cast<Onboarding2Page *>(w))
                    || (screen == QLatin1String("signin") && qobject_cast<Login2Page *>(w))
                    || (home && qobject_cast<Dashboard2Page *>(w)))
                    return true;
            }
            return false;
        };
        if (!idleprobe::waitUntil(shown, 30000)) {
            std::fprintf(stderr, "%s: the screen did not show\n", qPrintable(screen));
            QCoreApplication::exit(1);
            return;
        }
        if (screen == QLatin1String("passwords")) {
            for (Dashboard2Page *page : root.window()->findChildren<Dashboard2Page *>()) {
                if (page->isVisible())
                    page->setTab(1);
            }
        }
        if (shotsTag.isEmpty()) {
            idleprobe::measureAndQuit(root.window(), kIdleMs, kMinimisedMs);
            return;
        }
        // The same frames on every run: every ambient animation of the window
        // placed at fixed times, the window grabbed at each.
        idleprobe::runFor(2000);
        for (const double t : {0.1, 0.45, 0.8}) {
            for (GuestAmbientAnimation *a : root.window()->findChildren<GuestAmbientAnimation *>()) {
                a->stop();
                a->setValue(t);
            }
            const QString name = QStringLiteral("idle_%1_t%2_%3").arg(screen).arg(int(t * 100), 2, 10, QChar('0')).arg(shotsTag);
            root.window()->grab().save(hbtest::screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        QCoreApplication::quit();
    });
    return app.exec();
}

struct Figures {
    double shown = -1, minimised = -1;                   // share of one core, %
    double wakeShown = -1, wakeMinimised = -1;           // per second
    double framesShown = -1, framesMinimised = -1;       // per second
};

// Runs one program to its "idle" line, under Xvfb when `xvfb` is not empty.
Figures measure(const QString &xvfb, const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (xvfb.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, args);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.start(xvfb, QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                                  program}
                          + args);
    }
    Figures f;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
        return f;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 7 && parts[0] == "idle") {
            f.shown = parts[1].toDouble();
            f.minimised = parts[2].toDouble();
            f.wakeShown = parts[3].toDouble();
            f.wakeMinimised = parts[4].toDouble();
            f.framesShown = parts[5].toDouble();
            f.framesMinimised = parts[6].toDouble();
        }
    }
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    standin::Backend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    backend.seedDemo();
    // No published version: home stays home.
    backend.withData([](standin::FamilyData &d) { d.versionFile = Json(nullptr); });
    const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
    if (!session) {
        std::fprintf(stderr, "no demo session\n");
        return 1;
    }
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString self = QCoreApplication::applicationFilePath();
    const QString token = QString::fromLatin1(session->token), secret = QString::fromLatin1(session->sessionSecret);
    if (argc == 3 && qstrcmp(argv[1], "--shots") == 0) {
        for (const char *name : {"intro", "signin", "home"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(self, {QStringLiteral("--child"), QString::fromLatin1(name), backend.baseUrl(), token, secret,
                           QString::fromLocal8Bit(argv[2])});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return 1;
        }
        return 0;
    }

    std::printf("an idle 1280x720 window, %s, over %d s shown and %d s minimised:\n"
                "  CPU = processor time / wall time (share of one core); wake-ups = voluntary + involuntary context\n"
                "  switches summed over the process's threads; frames = repaint passes of the window\n",
                xvfb.isEmpty() ? "offscreen platform (nothing is flushed to a screen)"
                               : "under Xvfb (software painting)",
                kIdleMs / 1000, kMinimisedMs / 1000);
    std::printf("  %-27s %8s %10s %8s %12s | %9s %10s %8s\n", "", "CPU", "wake-ups/s", "frames/s", "wake-ups/frm",
                "min. CPU", "wake-ups/s", "frames/s");
    const auto row = [](const char *label, const Figures &f) {
        char perFrame[32];
        if (f.framesShown > 0)
            std::snprintf(perFrame, sizeof perFrame, "%.1f", f.wakeShown / f.framesShown);
        else
            std::snprintf(perFrame, sizeof perFrame, "no frames");
        std::printf("  %-27s %6.2f %% %10.1f %8.1f %12s | %7.2f %% %10.1f %8.1f", label, f.shown, f.wakeShown,
                    f.framesShown, perFrame, f.minimised, f.wakeMinimised, f.framesMinimised);
    };
    const Figures yard = measure(xvfb, QStringLiteral(HB_MINIMAL_WINDOW),
                                 {QStringLiteral("--idle"), QString::number(kIdleMs), QString::number(kMinimisedMs)});
    bool ran = yard.shown >= 0;
    if (ran) {
        row("minimal Qt Widgets window:", yard);
        std::printf("\n");
    } else {
        std::printf("  %-27s did not run\n", "minimal Qt Widgets window:");
    }
    // The floor under every animated screen: the same window with a small
    // square repainted by a bare timer at the introduction's frame interval
    // (what Qt itself costs per frame: painting, flushing to the display
    // server and waiting for its replies).
    const Figures animated =
        measure(xvfb, QStringLiteral(HB_MINIMAL_WINDOW),
                {QStringLiteral("--idle"), QString::number(kIdleMs), QString::number(kMinimisedMs),
                 QStringLiteral("--animate"), QString::number(kYardstickFrameMs)});
    if (animated.shown >= 0) {
        row("minimal window, animated:", animated);
        std::printf("\n");
    } else {
        std::printf("  %-27s did not run\n", "minimal window, animated:");
        ran = false;
    }
    for (const auto &[name, label] :
         {std::pair{"intro", "Hearthbox introduction:"}, std::pair{"signin", "Hearthbox sign-in:"},
          std::pair{"home", "Hearthbox home (documents):"}, std::pair{"passwords", "Hearthbox passwords tab:"}}) {
        const Figures f = measure(xvfb, self,
                                  {QStringLiteral("--child"), QString::fromLatin1(name), backend.baseUrl(), token, secret});
        if (f.shown < 0) {
            std::printf("  %-27s did not run\n", label);
            ran = false;
            continue;
        }
        // Shown: 2 % of a core, 2 wake-ups per frame drawn (none when
        // nothing is drawn); minimised: nothing (below half a unit).
        const bool wakeUpsWithin = f.framesShown > 0 ? f.wakeShown <= 2.0 * f.framesShown : f.wakeShown < 0.5;
        const bool within = f.shown <= 2.0 && wakeUpsWithin && f.minimised < 0.5 && f.wakeMinimised < 0.5;
        row(label, f);
        std::printf("  %s\n", within ? "within targets" : "OVER TARGET");
    }
    std::printf("  targets: shown <= 2 %% of a core and <= 2 wake-ups per frame drawn (0 wake-ups/s when nothing "
                "moves); minimised 0 %% and 0 wake-ups/s\n");
    std::fflush(stdout);
    return ran ? 0 : 1;
}
