#pragma once

// The local wall clock, behind a small interface so that tests can move time
// on by hand.

#include <QDateTime>

#include <memory>

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual QDateTime now() const = 0;
};

class SystemLocalClock : public LocalClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Shows the time it is set to; advance() moves it on.
class ManualLocalClock : public LocalClock {
public:
    explicit ManualLocalClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }
    void set(QDateTime time) { m_now = std::move(time); }

private:
    QDateTime m_now;
};
