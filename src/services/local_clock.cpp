#include "services/local_clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>

struct SystemLocalClock::Impl {
    std::map<quint64, QPointer<QTimer>> waits;
    quint64 next = 1;
};

SystemLocalClock::SystemLocalClock() : d(std::make_unique<Impl>()) {}

SystemLocalClock::~SystemLocalClock()
{
    // The timers belong to the application object, which may have gone
    // first (a clock kept until the end of the process).
    for (auto &[id, timer] : d->waits)
        delete timer.data();
}

quint64 SystemLocalClock::callAfter(qint64 ms, std::function<void()> fn)
{
    const quint64 id = d->next++;
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    // A coarse timer may fire a few per cent early.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
        d->waits.erase(id);
        timer->deleteLater();
        fn();
    });
    d->waits.emplace(id, timer);
    timer->start();
    return id;
}

void SystemLocalClock::cancel(quint64 id)
{
    const auto it = d->waits.find(id);
    if (it == d->waits.end())
        return;
    delete it->second.data();
    d->waits.erase(it);
}

quint64 ManualLocalClock::callAfter(qint64 ms, std::function<void()> fn)
{
    const quint64 id = m_next++;
    m_waits.append({id, m_now.addMSecs(std::max<qint64>(ms, 0)), std::move(fn)});
    return id;
}

void ManualLocalClock::cancel(quint64 id)
{
    m_waits.removeIf([id](const Wait &w) { return w.id == id; });
}

void ManualLocalClock::set(QDateTime time)
{
    // One at a time: a wait may ask for or cancel others.
    for (;;) {
        auto next = m_waits.end();
        for (auto it = m_waits.begin(); it != m_waits.end(); ++it) {
            if (it->due <= time && (next == m_waits.end() || it->due < next->due))
                next = it;
        }
        if (next == m_waits.end())
            break;
        Wait due = std::move(*next);
        m_waits.erase(next);
        if (due.due > m_now)
            m_now = due.due;
        due.fn();
    }
    m_now = std::move(time);
}
