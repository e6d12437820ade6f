/*
 * Awaits the task inside a second coroutine, so that a failure ends as a warning.
 */
#include "ui_base/detached_task.h"

#include <QtDebug>

#include <exception>

void DetachedStarter::operator()(QCoro::Task<void> task, const char *what) const
{
    // Task and names are passed as parameters, which the coroutine keeps; captures would go with
    // the temporary lambda.
    [](QCoro::Task<void> t, const char *where, const char *name) -> QCoro::Task<void> {
        try {
            co_await t;
        } catch (const std::exception &e) {
            qWarning("%s: %s failed: %s", where, name, e.what());
        } catch (...) {
            qWarning("%s: %s failed", where, name);
        }
    }(std::move(task), m_where, what);
}
