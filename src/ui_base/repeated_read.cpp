/*
 * Chains single delays into a repeated read: each tick starts a read without waiting for it, then
 * sets the next delay. A generation number marks the one tick that still counts. A tick that finds
 * the screen hidden breaks the chain, and the event filter starts it again once the screen shows.
 */
#include "ui_base/repeated_read.h"

#include "services/signal_wait.h"
#include "ui_base/delay.h"

#include <QEvent>
#include <QWidget>

RepeatedRead::RepeatedRead(QWidget *screen, std::function<int()> intervalMs, Read read)
    : QObject(screen), m_screen(screen), m_intervalMs(std::move(intervalMs)), m_read(std::move(read))
{
    m_screen->installEventFilter(this);
}

void RepeatedRead::start()
{
    m_running = true;
    m_paused = false;
    schedule();
}

void RepeatedRead::stop()
{
    m_running = false;
    m_paused = false;
    ++m_generation; // the pending tick finds itself stale
}

void RepeatedRead::schedule()
{
    // Makes every tick set earlier stale, so a second start() leaves one chain: with ticks 4 and 5
    // waiting, only 5 passes the check in tick().
    const quint64 generation = ++m_generation;
    Delay::after(m_intervalMs(), this, [this, generation] { tick(generation); });
}

bool RepeatedRead::screenShown() const
{
    const QWidget *window = m_screen->window();
    return m_screen->isVisible() && !(window && window->isMinimized());
}

void RepeatedRead::tick(quint64 generation)
{
    if (generation != m_generation || !m_running)
        return;
    if (!screenShown()) {
        // Hidden or minimised: the ticks wait until the screen shows again.
        m_paused = true;
        QWidget *window = m_screen->window();
        // The filter follows the screen when it has moved to another window since the last pause.
        if (window != m_screen && window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            m_window->installEventFilter(this);
        }
        return;
    }
    // The last read still under way: it is let be, not joined by another.
    if (!m_underWay)
        runOnce();
    schedule();
}

void RepeatedRead::resumeIfShown()
{
    if (!m_running || !m_paused || !screenShown())
        return;
    m_paused = false;
    schedule();
}

bool RepeatedRead::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_screen && type == QEvent::Show) || (watched == m_window && type == QEvent::WindowStateChange))
        resumeIfShown();
    return QObject::eventFilter(watched, event);
}

QCoro::Task<void> RepeatedRead::readNow()
{
    if (m_underWay) {
        co_await nextEmission(this, &RepeatedRead::readEnded);
        co_return;
    }
    co_await runOnce();
}

QCoro::Task<void> RepeatedRead::runOnce()
{
    // The screen may go during the read and take this object along, so members are touched
    // afterwards only if the guard still holds.
    QPointer<RepeatedRead> self(this);
    m_underWay = true;
    try {
        co_await m_read();
    } catch (const std::exception &e) {
        // A failed read ends like any other: m_underWay clears and later ticks can read again.
        qWarning("RepeatedRead: a read failed: %s", e.what());
    }
    if (!self)
        co_return;
    m_underWay = false;
    emit readEnded();
}
