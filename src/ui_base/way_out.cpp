#include "ui_base/way_out.h"

#include "ui_base/delay.h"

void WayOut::begin(QObject *context, std::function<void()> opened)
{
    const quint64 run = ++m_run;
    m_open = false;
    // The object is a member of the context's screen: it lives as long as
    // the delay can run.
    Delay::after(afterMs, context, [this, run, opened = std::move(opened)] {
        if (run != m_run)
            return;
        m_open = true;
        if (opened)
            opened();
    });
}

void WayOut::end()
{
    ++m_run;
    m_open = false;
}
