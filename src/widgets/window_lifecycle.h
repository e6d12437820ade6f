#pragma once

// The application's lifecycle as the main window shows it, reported to the
// app lock. Qt's application state cannot tell a minimised window from one
// that merely lost the focus on Windows, so the window itself is watched:
//   minimised or hidden          -> hidden, then paused
//   restored or shown again      -> resumed
//   focus lost while on screen   -> inactive (never arms the lock)
//   focus back while on screen   -> resumed
//   the application quitting     -> detached

#include "services/app_lock_service.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class WindowLifecycleWatcher : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(AppLifecycleState)>;

    // Watches `window`; the watcher belongs to it.
    WindowLifecycleWatcher(QWidget *window, Report report);

    // Whether the window counts as in the background now.
    bool isInBackground() const { return m_background; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toBackground();
    void toForeground();

    QPointer<QWidget> m_window;
    Report m_report;
    bool m_background = false;
    bool m_inactive = false;
};

// Watches `window` for the shared app lock (its observer registration).
void watchWindowForAppLock(QWidget *window);
