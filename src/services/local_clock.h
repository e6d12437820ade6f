#pragma once

// The local wall clock, behind a small interface so that tests can move time
// on by hand, with one-shot waits on the same clock (the app lock's deadline
// while the window is away), so that a test moving the time on also runs
// what falls due, in order.

#include <QDateTime>

#include <functional>
#include <memory>

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual QDateTime now() const = 0;
    // Runs `fn` once, on the thread that asked, when `ms` more milliseconds
    // have passed; gives the id that cancel() takes (never 0). `fn` must not
    // throw.
    virtual quint64 callAfter(qint64 ms, std::function<void()> fn) = 0;
    // Drops a wait that has not run; an id that ran, or 0, is ignored.
    virtual void cancel(quint64 id) = 0;
};

// The system's time; the waits are precise QTimers (a wait longer than a
// timer takes runs when a timer's longest interval has passed: the caller
// checks the time itself and waits again).
class SystemLocalClock : public LocalClock {
public:
    SystemLocalClock();
    ~SystemLocalClock() override;
    SystemLocalClock(const SystemLocalClock &) = delete;
    SystemLocalClock &operator=(const SystemLocalClock &) = delete;
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    quint64 callAfter(qint64 ms, std::function<void()> fn) override;
    void cancel(quint64 id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Shows the time it is set to; advance() and set() move it on, running the
// waits that fall due on the way, each at its due time, in the order of
// their due times (then of their asking).
class ManualLocalClock : public LocalClock {
public:
    explicit ManualLocalClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    quint64 callAfter(qint64 ms, std::function<void()> fn) override;
    void cancel(quint64 id) override;
    void advance(qint64 ms) { set(m_now.addMSecs(ms)); }
    void set(QDateTime time);
    // The waits that have not run yet.
    int pendingWaits() const { return int(m_waits.size()); }

private:
    struct Wait {
        quint64 id;
        QDateTime due;
        std::function<void()> fn;
    };
    QDateTime m_now;
    QList<Wait> m_waits;
    quint64 m_next = 1;
};
