#pragma once

// Starting a coroutine that nobody waits for (a button's action, a reload):
// the task runs to its end on its own, and what it raises stops here as the
// log line "<where>: <what> failed: <reason>" instead of leaving the event
// loop. A screen keeps one starter named after it:
//
//     constexpr DetachedStarter detachedTasks{"Tasks2"};
//     ...
//     detachedTasks(refresh(), "reload");

#include <QCoroTask>

class DetachedStarter {
public:
    // `where` names the screen in the log line; a literal.
    constexpr explicit DetachedStarter(const char *where) : m_where(where) {}

    // Starts `task`; `what` (a literal) names it in the log line.
    void operator()(QCoro::Task<void> task, const char *what) const;

private:
    const char *m_where;
};
