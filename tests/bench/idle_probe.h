#pragma once
// What an idle window costs over a stretch of wall-clock time in which
// nothing happens but the window's own work: the processor time of this
// process (every thread, user and system) as a share of one core, its
// wake-ups (voluntary and involuntary context switches summed over its
// threads, from /proc) and the frames the window drew (its update requests:
// one per repaint pass). Used by bench_ui_idle for the application and by
// hb_minimal_window (--idle) for the yardstick; each prints one line
// "idle <shown %> <minimised %> <shown wake-ups/s> <minimised wake-ups/s>
//  <shown frames/s> <minimised frames/s>".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace idleprobe {

inline double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval &tv) { return double(tv.tv_sec) * 1e3 + double(tv.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Voluntary plus involuntary context switches of every thread of this
// process so far (threads that ended before the call are not counted).
inline qint64 contextSwitches()
{
    qint64 sum = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return sum;
}

// Counts the repaint passes of a top-level window: Qt posts it one update
// request for each frame it paints and flushes.
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(QWidget *window) : QObject(window) { window->installEventFilter(this); }
    qint64 frames = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return QObject::eventFilter(watched, event);
    }
};

inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Window {
    double cpuShare = 0; // percent of one core
    double wakeUpsPerSecond = 0;
    double framesPerSecond = 0;
};

// What the process costs over `ms` while `frames` counts its window's frames.
inline Window measure(int ms, const FrameCounter &frames)
{
    QElapsedTimer wall;
    wall.start();
    const double c0 = processCpuMs();
    const qint64 w0 = contextSwitches();
    const qint64 f0 = frames.frames;
    runFor(ms);
    const qint64 w1 = contextSwitches();
    const double c1 = processCpuMs();
    const double seconds = double(wall.elapsed()) / 1e3;
    return {100.0 * (c1 - c0) / (seconds * 1e3), double(w1 - w0) / seconds, double(frames.frames - f0) / seconds};
}

// Waits (polling every 50 ms, at most `timeoutMs`) until `ready` holds.
inline bool waitUntil(const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > timeoutMs)
            return false;
        runFor(50);
    }
    return true;
}

// Lets `window` settle, measures it shown for `idleMs`, minimises it and
// measures again; prints the line and quits the application.
inline void measureAndQuit(QWidget *window, int idleMs, int minimisedMs)
{
    const auto *frames = new FrameCounter(window);
    runFor(2000); // entry fades and first loads
    const Window shown = measure(idleMs, *frames);
    window->showMinimized();
    runFor(1000);
    const Window minimised = measure(minimisedMs, *frames);
    std::printf("idle %.2f %.2f %.1f %.1f %.2f %.2f\n", shown.cpuShare, minimised.cpuShare, shown.wakeUpsPerSecond,
                minimised.wakeUpsPerSecond, shown.framesPerSecond, minimised.framesPerSecond);
    std::fflush(stdout);
    QCoreApplication::quit();
}

} // namespace idleprobe
