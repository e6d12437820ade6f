/*
 * Turns one window's events into lifecycle reports, through an event filter that lets each event
 * go on to the window. Two flags remember the last state, so repeated events, such as a hide after
 * a minimise, report a change once.
 */
#include "widgets/window_lifecycle.h"

#include <QCoreApplication>
#include <QEvent>

WindowLifecycleWatcher::WindowLifecycleWatcher(QWidget *window, Report report)
    : QObject(window), m_window(window), m_report(std::move(report))
{
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_report(AppLifecycleState::detached); });
}

void WindowLifecycleWatcher::toBackground()
{
    if (m_background)
        return;
    m_background = true;
    // Cleared because the return itself reports resumed; left set, the focus coming back would
    // report it a second time.
    m_inactive = false;
    m_report(AppLifecycleState::hidden);
    m_report(AppLifecycleState::paused);
}

void WindowLifecycleWatcher::toForeground()
{
    if (!m_background)
        return;
    m_background = false;
    m_report(AppLifecycleState::resumed);
}

bool WindowLifecycleWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (m_window->windowState() & Qt::WindowMinimized)
            toBackground();
        else if (m_window->isVisible())
            toForeground();
        break;
    case QEvent::Hide:
        toBackground();
        break;
    case QEvent::Show:
        // A window shown minimised is not on screen yet; the state change that restores it reports
        // the return.
        if (!(m_window->windowState() & Qt::WindowMinimized))
            toForeground();
        break;
    case QEvent::ActivationChange:
        // In the background, focus changes say nothing new.
        if (m_background)
            break;
        if (!m_window->isActiveWindow() && !m_inactive) {
            m_inactive = true;
            m_report(AppLifecycleState::inactive);
        } else if (m_window->isActiveWindow() && m_inactive) {
            m_inactive = false;
            m_report(AppLifecycleState::resumed);
        }
        break;
    default:
        break;
    }
    return false;
}

void watchWindowForAppLock(QWidget *window)
{
    new WindowLifecycleWatcher(window, [](AppLifecycleState state) {
        AppLockService::instance().didChangeAppLifecycleState(state);
    });
}
