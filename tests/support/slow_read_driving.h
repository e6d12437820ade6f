#pragma once

// A screen's read that waits, as its tests drive it: the manual clock moved
// to just short of WayOut::afterMs (nothing is said), then past it (the
// note's line shows, read as an alert), and the note's way out pressed
// through its accessible action.
//
// Header only, for the widget tests.

#include "support/accessible_walk.h"
#include "ui_base/delay.h"
#include "ui_base/way_out.h"
#include "widgets/slow_read_note.h"

#include <QCoreApplication>
#include <QTest>

namespace hbtest {

// The note shown (open) under `root`, else null.
inline SlowReadNote *shownSlowNote(QWidget *root)
{
    for (SlowReadNote *note : root->findChildren<SlowReadNote *>())
        if (note->isVisible())
            return note;
    return nullptr;
}

inline void settleSlowRead()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Nothing said a millisecond short of WayOut::afterMs, then the line as an
// alert under `root` (which shows in `window`). Fails the test otherwise.
inline void expectSlowNoteAfterWayOut(QWidget *root, QWidget *window)
{
    const QString line = SlowReadNote::t(QStringLiteral("still_waiting"));
    settleSlowRead();
    Delay::advanceForTests(WayOut::afterMs - 1);
    settleSlowRead();
    QVERIFY2(!shownSlowNote(root), "the note shows before its time");
    QVERIFY(!alertReads(window, line));
    Delay::advanceForTests(1);
    settleSlowRead();
    QVERIFY2(shownSlowNote(root), "the note does not show");
    QVERIFY(alertReads(window, line));
}

// Presses the way out of the note shown under `root` through its accessible
// action; false when no note shows or its button has no accessible name.
inline bool pressSlowWayOut(QWidget *root)
{
    SlowReadNote *note = shownSlowNote(root);
    if (!note || accessibleName(note->wayOutButton()).isEmpty())
        return false;
    return doAccessibleAction(QAccessible::queryAccessibleInterface(note->wayOutButton()),
                              QAccessibleActionInterface::pressAction());
}

} // namespace hbtest
