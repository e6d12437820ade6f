/*
 * Runs a function once after a delay, on a Qt single-shot timer or, in manual mode, from a queue
 * that only advancing the clock by hand empties.
 */
#include "ui_base/delay.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
struct Pending {
    qint64 due;
    // Breaks ties: delays due at the same time run in the order they were added.
    quint64 order;
    QPointer<QObject> context;
    std::function<void()> fn;
};

struct ManualClock {
    bool on = false;
    qint64 now = 0;
    quint64 next = 0;
    std::vector<Pending> pending;
};

ManualClock &manualClock()
{
    static ManualClock c;
    return c;
}
} // namespace

namespace Delay {
void after(int ms, QObject *context, std::function<void()> fn)
{
    ManualClock &c = manualClock();
    if (c.on) {
        c.pending.push_back({c.now + std::max(ms, 0), c.next++, QPointer<QObject>(context), std::move(fn)});
        return;
    }
    QTimer::singleShot(std::max(ms, 0), context, std::move(fn));
}

void setManualForTests(bool manual)
{
    ManualClock &c = manualClock();
    c.on = manual;
    c.now = 0;
    // Queued delays are dropped unrun; Qt timers already started still fire.
    c.pending.clear();
}

bool isManualForTests()
{
    return manualClock().on;
}

void advanceForTests(int ms)
{
    ManualClock &c = manualClock();
    const qint64 end = c.now + std::max(ms, 0);
    for (;;) {
        // A delay run here may add others; take the earliest due one each time.
        auto it = std::min_element(c.pending.begin(), c.pending.end(), [](const Pending &a, const Pending &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (it == c.pending.end() || it->due > end)
            break;
        // Moved out and erased first, since `fn` may add to the vector and invalidate `it`.
        Pending p = std::move(*it);
        c.pending.erase(it);
        // Delays added by `fn` count from here: advancing 100 from 0, one due at 30 that adds 50
        // makes one due at 80, run in this same call.
        c.now = p.due;
        if (p.context)
            p.fn();
    }
    c.now = end;
}
} // namespace Delay
