#pragma once

// Copying a secret to the clipboard and taking it back later: a slot holds at
// most one pending clearing. Copying a hidden value replaces the pending
// clearing with a new one; when it falls due, the clipboard is emptied only if
// it still holds exactly the copied text, so whatever the member copied since
// is left alone. A plain copy leaves the pending clearing as it is.
//
// The shared slots are also cleared at once, by the same rule, when the lock
// screen shows, at every sign-out and when the application closes or quits
// (clearShared, clearSharedAtClose), so that a secret never outlives them.

#include <QString>

class QObject;

#include <functional>
#include <memory>

// One-shot timers, behind an interface so that tests move time by hand.
class OneShotTimers {
public:
    virtual ~OneShotTimers() = default;
    // Runs `fn` once in `ms` milliseconds on the UI thread; gives an id
    // that cancel() takes.
    virtual quint64 start(int ms, std::function<void()> fn) = 0;
    // Cancels a pending timer; an id that already ran is ignored.
    virtual void cancel(quint64 id) = 0;
};

// QTimer-based: the real implementation.
class SystemOneShotTimers : public OneShotTimers {
public:
    SystemOneShotTimers();
    ~SystemOneShotTimers() override;
    quint64 start(int ms, std::function<void()> fn) override;
    void cancel(quint64 id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Test implementation: nothing falls due until advance() moves time on.
class ManualOneShotTimers : public OneShotTimers {
public:
    quint64 start(int ms, std::function<void()> fn) override;
    void cancel(quint64 id) override;
    // Moves time on by `ms`, running the timers that fall due in due order.
    void advance(qint64 ms);
    int pending() const { return int(m_timers.size()); }

private:
    struct Timer {
        quint64 id;
        qint64 due;
        std::function<void()> fn;
    };
    QList<Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_next = 1;
};

class SecretClipboardSlot {
public:
    static constexpr int clearAfterMs = 30000;

    // Timers: the shared ones (see setSharedTimers) unless given.
    explicit SecretClipboardSlot(std::shared_ptr<OneShotTimers> timers = {});
    ~SecretClipboardSlot();
    SecretClipboardSlot(const SecretClipboardSlot &) = delete;
    SecretClipboardSlot &operator=(const SecretClipboardSlot &) = delete;

    // Puts `value` on the clipboard as plain text; a hidden value arms the
    // clearing in place of the pending one. An empty value does nothing.
    void copy(const QString &value, bool hidden);
    bool isArmed() const { return m_timer != 0; }
    // Does now what the pending clearing would do when it falls due (the
    // clipboard emptied only if it still holds exactly the copied text) and
    // drops it. Nothing pending: nothing happens.
    void clearNow();

    // The vault helpers' slot and the entry editor's slot: one each for the
    // whole run; they do not end with the screen that armed them.
    static SecretClipboardSlot &vault();
    static SecretClipboardSlot &editor();
    // Clears both shared slots now (clearNow): the lock showing, a sign-out.
    static void clearShared();
    // Clears both shared slots when `window` closes (hidden by the
    // application; a minimised window stays) and when the application is
    // about to quit, so that no clipboard manager keeps a secret.
    static void clearSharedAtClose(QObject *window);

    // The timers that slots made without their own use from now on (tests;
    // null puts the real ones back). Pending clearings of the two shared
    // slots are dropped.
    static void setSharedTimers(std::shared_ptr<OneShotTimers> timers);

private:
    void disarm();
    void fire();
    OneShotTimers &timers();

    std::shared_ptr<OneShotTimers> m_ownTimers;
    std::shared_ptr<OneShotTimers> m_usedTimers; // the ones m_timer runs on
    quint64 m_timer = 0;
    QString m_copied;
};
