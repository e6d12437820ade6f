#pragma once

// A sign-out made while changes are under way, left at once: the sign-out's
// wait for them shows, its "Sign out now" is pressed, and the sign-in shows.
// A failed check fails the calling test (see QTest::currentTestFailed()).

#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "ui_base/navigation.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QTest>

namespace hbtest {

inline void signOutAtOnce(Navigator *nav)
{
    QCoro::Task<void> out = appSignOutToLogin(0, QString());
    QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
    auto *now = nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"));
    QVERIFY(now);
    now->click();
    QTRY_VERIFY(out.isReady());
    QVERIFY(qobject_cast<Login2Page *>(nav->top()));
}

} // namespace hbtest
