#pragma once

// A wait never holds the member: a busy state that lasts opens its way out
// (the screen's Back) after a while. What then becomes of the request under
// way is the change rule's (ui_base/change.h): the screen may go, and
// the member is told on the screen showing then.

#include <functional>

#include <QtGlobal>

class QObject;

class WayOut {
public:
    static constexpr int afterMs = 5000;

    // A new wait starts: `opened` runs once, `afterMs` from now, unless the
    // wait ended or another one started first, or `context` is gone.
    void begin(QObject *context, std::function<void()> opened);
    // The wait is over: its way out closes (Back follows the screen's own
    // rules again).
    void end();
    bool isOpen() const { return m_open; }

private:
    quint64 m_run = 0;
    bool m_open = false;
};
