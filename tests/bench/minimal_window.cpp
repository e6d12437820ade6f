// The yardstick of the start-up and idle benchmarks: the least Qt Widgets
// program that opens one window. Prints "first-frame" once the window's
// first frame is painted, then quits; with --idle MS MINIMISED_MS it stays
// open instead and prints what it costs idle (idle_probe.h). With --animate
// FRAME_MS after that, a small square in it is repainted every FRAME_MS by a
// timer that does nothing but ask for the repaint (the timer stops while the
// window is minimised): what any animated Qt window costs per frame, the
// floor under the application's figures.
#include <QApplication>
#include <QBasicTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "idle_probe.h"

namespace {
class Window : public QWidget {
public:
    bool quitAfterFirstFrame = true;
    bool withText = false; // one line in the default font: the least start that reads fonts

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (withText) {
            QPainter p(this);
            p.drawText(QPointF(40, 60), QStringLiteral("Hearthbox"));
        }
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

// A square that turns a shade lighter on every tick of its timer, which runs
// while the square is shown.
class Pulse : public QWidget {
public:
    Pulse(int frameMs, QWidget *parent) : QWidget(parent), m_frameMs(frameMs) { setGeometry(600, 320, 80, 80); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromHsv(210, 120, 120 + (m_shade * 4) % 120));
    }
    void showEvent(QShowEvent *) override { m_timer.start(m_frameMs, Qt::PreciseTimer, this); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void timerEvent(QTimerEvent *) override
    {
        ++m_shade;
        update();
    }

private:
    int m_frameMs;
    int m_shade = 0;
    QBasicTimer m_timer;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1280, 720);
    window.withText = argc == 2 && qstrcmp(argv[1], "--text") == 0;
    if ((argc == 4 || (argc == 6 && qstrcmp(argv[4], "--animate") == 0)) && qstrcmp(argv[1], "--idle") == 0) {
        if (argc == 6)
            new Pulse(qMax(1, atoi(argv[5])), &window);
        window.quitAfterFirstFrame = false;
        const int idleMs = atoi(argv[2]), minimisedMs = atoi(argv[3]);
        QTimer::singleShot(0, &window, [&window, idleMs, minimisedMs] {
            idleprobe::measureAndQuit(&window, idleMs, minimisedMs);
        });
    }
    window.show();
    return app.exec();
}
