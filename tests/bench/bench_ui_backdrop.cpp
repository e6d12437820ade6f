// One frame of the animated backdrop at 1280 x 720: what the ambient
// animation costs on every tick. Target: at most 4 ms (a quarter of a 60 Hz
// frame).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "guest/guest_ui/guest_ambient.h"
#include "models/design_model.h"

namespace {
// Processor time of this thread: unlike the wall clock it does not count the
// time other programs on a busy machine take from us.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Stats {
    double median, mean, p95;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {v[v.size() / 2], sum / double(v.size()), v[v.size() * 95 / 100]};
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const GuestPalette palette = GuestPalette::of(designs()[0]);
    GuestAmbientAnimation ambient(GuestAmbientAnimation::guestCycleMs);
    GuestBackdrop backdrop(&ambient, palette);
    backdrop.resize(1280, 720);

    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const int warmup = 10, frames = 300;
    std::vector<double> cpu, wall;
    for (int i = 0; i < warmup + frames; ++i) {
        const double t = double(i % 240) / 240.0;
        QElapsedTimer timer;
        timer.start();
        const double c0 = threadCpuMs();
        {
            QPainter p(&target);
            backdrop.paintFrame(p, QSizeF(1280, 720), t);
        }
        const double c1 = threadCpuMs();
        if (i >= warmup) {
            cpu.push_back(c1 - c0);
            wall.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    const Stats c = stats(cpu), w = stats(wall);
    std::printf("backdrop frame 1280x720: processor time median %.2f ms, mean %.2f ms, p95 %.2f ms; "
                "wall clock median %.2f ms (target <= 4 ms processor time): %s\n",
                c.median, c.mean, c.p95, w.median, c.median <= 4.0 ? "within target" : "OVER TARGET");
    return 0;
}
