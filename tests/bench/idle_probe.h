#pragma once
// What an idle window costs: the processor time of this process (every
// thread, user and system) over a stretch of wall-clock time in which nothing
// happens but the window's own work, as a share of one core. Used by
// bench_ui_idle for the application and by hb_minimal_window (--idle) for
// the yardstick; each prints one line "idle <shown %> <minimised %>".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of one core (percent) that the process takes over `ms`.
inline double cpuShare(int ms)
{
    QElapsedTimer wall;
    wall.start();
    const double c0 = processCpuMs();
    runFor(ms);
    return 100.0 * (processCpuMs() - c0) / double(wall.elapsed());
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
    runFor(2000); // entry fades and first loads
    const double shown = cpuShare(idleMs);
    window->showMinimized();
    runFor(1000);
    const double minimised = cpuShare(minimisedMs);
    std::printf("idle %.2f %.2f\n", shown, minimised);
    std::fflush(stdout);
    QCoreApplication::quit();
}

} // namespace idleprobe
