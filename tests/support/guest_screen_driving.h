#pragma once

// What the widget tests of the guest screens (sign-in, second factor,
// introduction, guest contact) share to drive them: the app pointed at the
// stand-in backend, a signed-in session as the sign-in leaves it, a screen
// opened alone in a navigator, its shown controls found by name and
// clicked, the floating notice read, replaced parts settled, the label
// tables' keys, and screenshots by width, height, design and language.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include "models/label_model.h"
#include "models/family_models.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/standin_settings.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

namespace hbtest {

// For initTestCase: test folders, instant motion and manual delays, the
// stand-in started (with the demo family when `seed`), the app's addresses
// and its connectivity check on it, and `secure` as the secure store when
// given. False when the stand-in did not start.
inline bool startGuestStandin(standin::Backend &backend, std::shared_ptr<Connectivity> online,
                              std::shared_ptr<SecureStore> secure = nullptr, bool seed = true)
{
    QStandardPaths::setTestModeEnabled(true);
    Motion::setInstantForTests(true);
    Delay::setManualForTests(true);
    if (!backend.start())
        return false;
    if (seed)
        backend.seedDemo();
    pointSettingsAt(backend);
    setConnectivity(std::move(online));
    if (secure)
        SecureStore::setShared(std::move(secure));
    return true;
}

// A session of the account of `email` in the session store, as the sign-in
// leaves it: token, session secret and the current member. False when the
// stand-in refused.
inline bool signInGuestSession(standin::Backend &backend, const QString &email, const QString &keyUser,
                               const QString &name = {})
{
    const std::optional<standin::Session> s = backend.openSessionFor(email);
    if (!s)
        return false;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    store.setToken(QString::fromLatin1(s->token));
    store.setSessionSecret(QString::fromLatin1(s->sessionSecret));
    UserModel user;
    user.keyUser = keyUser;
    if (!name.isEmpty())
        user.name = name;
    user.email = email;
    store.setCurrentUser(user);
    return true;
}

// Shows `page` as the only route of a new navigator of that size (the one
// held before goes), its window made active when asked.
template <typename P>
P *openAlone(std::unique_ptr<Navigator> &nav, P *page, QSize size, bool activate = false)
{
    nav = std::make_unique<Navigator>();
    nav->resize(size);
    nav->replaceAll(page, Transition::none());
    nav->show();
    if (activate)
        nav->activateWindow();
    QCoreApplication::processEvents();
    return page;
}

// The first widget of that name under `root` that shows with `page`
// (replaced parts linger hidden until they are deleted); null without root.
template <typename T = QWidget>
T *shownChild(const QWidget *root, const QString &name, const QWidget *page)
{
    if (!root)
        return nullptr;
    for (T *w : root->template findChildren<T *>(name))
        if (w->isVisibleTo(page))
            return w;
    return nullptr;
}

inline void clickCentre(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The message of the navigator's floating notice (with `shownOnly`, only
// while it shows), else "".
inline QString noticeOf(const std::unique_ptr<Navigator> &nav, bool shownOnly = false)
{
    if (!nav || !nav->noticeWidget() || (shownOnly && !nav->isNoticeShown()))
        return QString();
    return nav->noticeWidget()->accessibleDescription();
}

// Lets replaced parts go before a look is taken.
inline void settleReplaced()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The keys of a label table, in order.
inline QStringList labelCodes(const QList<LabelModel> &rows)
{
    QStringList out;
    for (const LabelModel &r : rows)
        out.append(r.code);
    return out;
}

// The name of a design in screenshot names.
inline QString designName(int index)
{
    return QStringList{QStringLiteral("dark"), QStringLiteral("pink"), QStringLiteral("light"),
                       QStringLiteral("green")}
        .value(index);
}

// The columns of a screenshot table: width, height, design, language.
inline void screenshotColumns()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("design");
    QTest::addColumn<QString>("language");
}

// The current screenshot row, its design and language put in the session
// store.
struct ScreenshotRow {
    int width;
    int height;
    QString design;
    QString language;
};
inline ScreenshotRow screenshotRow()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, design);
    QFETCH(QString, language);
    MemoryDataProvider::instance().setDesignIndex(design);
    MemoryDataProvider::instance().setLanguage(language);
    return {width, height, designName(design), language};
}

} // namespace hbtest
