// A cold start of the application to the first painted frame of the sign-in
// screen (offscreen, against the stand-in backend, with the tests' in-memory
// secure store), beside the same figure for the least Qt Widgets program
// that opens one window. Each start is a new process, timed from its launch
// to the line it prints after that frame. Target: at most 1.5 times the
// yardstick. For scale, the same window drawing one line of text (the least
// start that reads the fonts) is timed too, and that window again loading
// the shared libraries the application loads (the least start of any
// program built on them). Printed only.
//
//   bench_ui_startup                    runs the comparison
//   bench_ui_startup --child API TOKEN  one start of the application (TOKEN
//                                       "-" for no stored session)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/login/login2_page.h"
#include "app/start/my_app.h"
#include "services/app_settings.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "widgets/startup_splash.h"

namespace {
// Prints the line once the first frame of the sign-in screen is painted.
class FirstFrameProbe : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && qobject_cast<Login2Page *>(watched)) {
            m_done = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString api = QString::fromLocal8Bit(argv[2]);
    const QString token = QString::fromLocal8Bit(argv[3]);
    AppSettings s = AppSettings::defaults();
    s.apiBase = api;
    s.webBase = api;
    s.connectivityHost = QStringLiteral("localhost");
    setAppSettings(s);
    auto secure = std::make_shared<MemorySecureStore>();
    if (token != QLatin1String("-"))
        secure->entries[QStringLiteral("token")] = token;
    SecureStore::setShared(secure);

    StartupServices services;
    services.readSettings = []() -> QCoro::Task<std::optional<ShareSettingModel>> {
        ShareSettingModel record;
        record.language = QStringLiteral("en");
        record.formatDate = QStringLiteral("usa");
        co_return record;
    };
    FirstFrameProbe probe;
    app.installEventFilter(&probe);
    MyApp root(services);
    StartupSplash::instance().hold([&root] { root.showWindow(); });
    return app.exec();
}

// Milliseconds from the launch of `program` to its "first-frame" line.
double timeToFirstFrame(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains("first-frame\n")) {
        if (!p.waitForReadyRead(20000)) {
            std::fprintf(stderr, "%s: no first frame\n", qPrintable(program));
            return -1;
        }
        out += p.readAllStandardOutput();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    standin::Backend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    backend.seedDemo();
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal = QStringLiteral(HB_MINIMAL_WINDOW);
    const QString minimalWithLibs = QStringLiteral(HB_MINIMAL_WINDOW_LIBS);
    const QStringList noSession{QStringLiteral("--child"), backend.baseUrl(), QStringLiteral("-")};
    const QStringList refused{QStringLiteral("--child"), backend.baseUrl(), QStringLiteral("tok-expired")};

    // One start of each first, so that every program is in the file cache.
    for (const auto &[program, args] : {std::pair{minimal, QStringList{}}, std::pair{minimalWithLibs, QStringList{}},
                                        std::pair{self, noSession}, std::pair{self, refused}})
        if (timeToFirstFrame(program, args) < 0)
            return 1;
    const int runs = 15;
    std::vector<double> yard, texted, linked, bare, stale;
    for (int i = 0; i < runs; ++i) {
        yard.push_back(timeToFirstFrame(minimal, {}));
        texted.push_back(timeToFirstFrame(minimal, {QStringLiteral("--text")}));
        linked.push_back(timeToFirstFrame(minimalWithLibs, {QStringLiteral("--text")}));
        bare.push_back(timeToFirstFrame(self, noSession));
        stale.push_back(timeToFirstFrame(self, refused));
    }
    for (const std::vector<double> *v : {&yard, &texted, &linked, &bare, &stale})
        if (*std::min_element(v->begin(), v->end()) < 0)
            return 1;
    const double y = median(yard), tx = median(texted), lk = median(linked), b = median(bare), st = median(stale);
    const auto least = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("cold start to the first painted frame, offscreen, median (fastest) of %d starts:\n", runs);
    std::printf("  minimal Qt Widgets window:                   %7.1f ms (%6.1f)\n", y, least(yard));
    const auto line = [&](const char *what, double ms, double fastest) {
        std::printf("  %-44s %7.1f ms (%6.1f)  %.2f x the minimal window (target <= 1.5 x): %s\n", what, ms, fastest,
                    ms / y, ms <= 1.5 * y ? "within target" : "OVER TARGET");
    };
    line("Hearthbox sign-in, no stored session:", b, least(bare));
    line("Hearthbox sign-in, stored token refused:", st, least(stale));
    // The blank window reads no font; the same window with one line of text
    // shows what reading the fonts alone adds to a start.
    std::printf("  for scale, the minimal window with one line of text: %.1f ms (%.1f), %.2f x the blank window;\n"
                "  the application's starts are %.2f x and %.2f x of it\n",
                tx, least(texted), tx / y, b / tx, st / tx);
    // That window again, loading every shared library the application
    // loads: what is left above it is the application's own work.
    std::printf("  for scale, that window loading the application's shared libraries: %.1f ms (%.1f), %.2f x the blank\n"
                "  window; the application's starts are %.2f x and %.2f x of it\n",
                lk, least(linked), lk / y, b / lk, st / lk);
    return 0;
}
