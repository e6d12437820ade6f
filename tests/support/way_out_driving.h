#pragma once

// Drives a screen held by a busy state to its way out, as the member does:
// until WayOut::afterMs has passed (on the manual delay clock) its way-out
// button is off and the back keys leave nothing; then the button is on, and
// its accessible press leaves. Check QTest::currentTestFailed() after it.

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include "support/accessible_walk.h"
#include "ui_base/delay.h"
#include "ui_base/navigation.h"
#include "ui_base/way_out.h"

namespace hbtest {
inline void leaveByTheWayOut(Navigator *nav, QWidget *screen, QAbstractButton *button)
{
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    QVERIFY(button);
    QPointer<QWidget> held(screen);
    QVERIFY(!button->isEnabled());
    QTest::keyClick(nav, Qt::Key_Escape);
    settle();
    QCOMPARE(nav->top(), screen);
    Delay::advanceForTests(WayOut::afterMs - 1);
    settle();
    QVERIFY(!button->isEnabled());
    Delay::advanceForTests(1);
    settle();
    QVERIFY(button->isEnabled());
    QVERIFY(doAccessibleAction(QAccessible::queryAccessibleInterface(button),
                               QAccessibleActionInterface::pressAction()));
    QTRY_VERIFY(!held);
}
} // namespace hbtest
