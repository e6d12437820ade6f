/*
 * Puts text on the clipboard and, for hidden values, empties it again after a delay. copy() arms
 * one timer and keeps the copied text; when the timer runs, or clearNow() forces it, fire()
 * compares the clipboard with that text before emptying it, then wipes its own copy. Slots made
 * without timers draw on one shared set, made on first use, and an armed slot holds the set its
 * timer runs on until it fires or is disarmed.
 */
#include "services/secret_clipboard.h"

#include "helpers/secret_key.h"
#include "services/clipboard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>

struct SystemOneShotTimers::Impl {
    QHash<quint64, QPointer<QTimer>> timers;
    // Ids start at 1 because a slot's m_timer uses 0 for nothing pending.
    quint64 next = 1;
};

SystemOneShotTimers::SystemOneShotTimers() : d(std::make_unique<Impl>()) { }

SystemOneShotTimers::~SystemOneShotTimers()
{
    for (const QPointer<QTimer> &t : std::as_const(d->timers))
        delete t.data();
}

quint64 SystemOneShotTimers::start(int ms, std::function<void()> fn)
{
    const quint64 id = d->next++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    Impl *impl = d.get();
    QObject::connect(timer, &QTimer::timeout, timer, [impl, id, timer, fn = std::move(fn)] {
        // The order matters: fn may release the last reference to these timers, as fire() can
        // through m_usedTimers, and so destroy impl. The entry is taken out first, so that the
        // destructor does not delete the timer whose signal is still running, and impl is not
        // touched after fn.
        impl->timers.remove(id);
        timer->deleteLater();
        fn();
    });
    d->timers.insert(id, timer);
    timer->start(ms);
    return id;
}

void SystemOneShotTimers::cancel(quint64 id)
{
    const QPointer<QTimer> timer = d->timers.take(id);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

quint64 ManualOneShotTimers::start(int ms, std::function<void()> fn)
{
    const quint64 id = m_next++;
    m_timers.append(Timer{id, m_now + std::max(0, ms), std::move(fn)});
    return id;
}

void ManualOneShotTimers::cancel(quint64 id)
{
    m_timers.removeIf([id](const Timer &t) { return t.id == id; });
}

void ManualOneShotTimers::advance(qint64 ms)
{
    const qint64 end = m_now + std::max<qint64>(0, ms);
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer &a, const Timer &b) { return a.due < b.due; });
        if (next == m_timers.end() || next->due > end)
            break;
        // Taken out before it runs, since fn may start or cancel timers. The clock stands at its
        // due time meanwhile: in advance(100) from 0, a timer due at 30 that starts one of 50 ms
        // gets it due at 80, run in the same call.
        Timer t = std::move(*next);
        m_timers.erase(next);
        m_now = t.due;
        t.fn();
    }
    m_now = end;
}

namespace {

std::shared_ptr<OneShotTimers> &sharedTimers()
{
    static std::shared_ptr<OneShotTimers> timers;
    return timers;
}

} // namespace

SecretClipboardSlot::SecretClipboardSlot(std::shared_ptr<OneShotTimers> timers) : m_ownTimers(std::move(timers)) { }

SecretClipboardSlot::~SecretClipboardSlot()
{
    disarm();
}

OneShotTimers &SecretClipboardSlot::timers()
{
    if (!m_ownTimers) {
        std::shared_ptr<OneShotTimers> &shared = sharedTimers();
        if (!shared)
            shared = std::make_shared<SystemOneShotTimers>();
        m_usedTimers = shared;
    } else {
        m_usedTimers = m_ownTimers;
    }
    return *m_usedTimers;
}

void SecretClipboardSlot::copy(const QString &value, bool hidden)
{
    if (value.isEmpty())
        return;
    Clipboard::instance().setText(value);
    if (!hidden)
        return;
    // Must come before m_copied is set, as it wipes that text. Hidden copies at 0 s and 20 s leave
    // one clearing, at 50 s.
    disarm();
    m_copied = value;
    m_timer = timers().start(clearAfterMs, [this] { fire(); });
}

void SecretClipboardSlot::clearNow()
{
    if (m_timer == 0)
        return;
    if (m_usedTimers)
        m_usedTimers->cancel(m_timer);
    fire();
}

void SecretClipboardSlot::disarm()
{
    // Cancelled on the set that started it, which may no longer be the shared one.
    if (m_timer != 0 && m_usedTimers)
        m_usedTimers->cancel(m_timer);
    m_timer = 0;
    m_usedTimers.reset();
    wipeBuffer(m_copied);
}

void SecretClipboardSlot::fire()
{
    m_timer = 0;
    m_usedTimers.reset();
    try {
        Clipboard &clipboard = Clipboard::instance();
        if (clipboard.text() == m_copied)
            clipboard.setText(QString());
    } catch (const std::exception &e) {
        qWarning("SecretClipboardSlot: clearing failed: %s", e.what());
    }
    // Reached after a failure too, and only after the comparison that needs the text.
    wipeBuffer(m_copied);
}

SecretClipboardSlot &SecretClipboardSlot::vault()
{
    static SecretClipboardSlot slot;
    return slot;
}

SecretClipboardSlot &SecretClipboardSlot::editor()
{
    static SecretClipboardSlot slot;
    return slot;
}

void SecretClipboardSlot::clearShared()
{
    vault().clearNow();
    editor().clearNow();
}

namespace {

// Clears the shared slots when the window it watches is hidden by the
// application (its close); a minimised window is hidden spontaneously.
class ClearAtClose : public QObject {
public:
    explicit ClearAtClose(QObject *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous())
            SecretClipboardSlot::clearShared();
        return false;
    }
};

} // namespace

void SecretClipboardSlot::clearSharedAtClose(QObject *window)
{
    if (window)
        new ClearAtClose(window);
    // Once for each application object of the run.
    static QPointer<QCoreApplication> watched;
    QCoreApplication *app = QCoreApplication::instance();
    // The QPointer turns null with its application, so a later one gets its own connection, while
    // repeated calls for the same one add none.
    if (!app || watched == app)
        return;
    watched = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { clearShared(); });
}

void SecretClipboardSlot::setSharedTimers(std::shared_ptr<OneShotTimers> timers)
{
    vault().disarm();
    editor().disarm();
    sharedTimers() = std::move(timers);
}
