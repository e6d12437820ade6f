// The yardstick of the start-up and idle benchmarks: the least Qt Widgets
// program that opens one window. Prints "first-frame" once the window's
// first frame is painted, then quits; with --idle MS MINIMISED_MS it stays
// open instead and prints what it costs idle (idle_probe.h).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "idle_probe.h"

namespace {
class Window : public QWidget {
public:
    bool quitAfterFirstFrame = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted || !quitAfterFirstFrame)
            return;
        m_painted = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1280, 720);
    if (argc == 4 && qstrcmp(argv[1], "--idle") == 0) {
        window.quitAfterFirstFrame = false;
        const int idleMs = atoi(argv[2]), minimisedMs = atoi(argv[3]);
        QTimer::singleShot(0, &window, [&window, idleMs, minimisedMs] {
            idleprobe::measureAndQuit(&window, idleMs, minimisedMs);
        });
    }
    window.show();
    return app.exec();
}
