#pragma once

// One run from the event loop for any number of requests made before it:
// a screen that hears several store signals in a row rebuilds once, and a
// tapped control that is part of what a rebuild replaces is not deleted
// under its own click.

#include <functional>

class QObject;

class QueuedCall {
public:
    // `run` is called on `context`'s thread; nothing runs once `context` is
    // gone. It lives no longer than `context` (make it a member of it).
    QueuedCall(QObject *context, std::function<void()> run);

    // Queues the run unless one is waiting already.
    void schedule();
    // The waiting run, if any, does nothing: the work was done directly.
    void cancel() { m_pending = false; }
    bool isPending() const { return m_pending; }

private:
    QObject *m_context;
    std::function<void()> m_run;
    bool m_pending = false;
};
