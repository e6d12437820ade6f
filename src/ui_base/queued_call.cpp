/*
 * Folds repeated requests into one queued call, guarded by a pending flag.
 */
#include "ui_base/queued_call.h"

#include <QMetaObject>
#include <QObject>

QueuedCall::QueuedCall(QObject *context, std::function<void()> run) : m_context(context), m_run(std::move(run)) {}

void QueuedCall::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (!m_pending)
                return;
            // Cleared before the run, so that m_run can schedule another.
            m_pending = false;
            m_run();
        },
        Qt::QueuedConnection);
}
