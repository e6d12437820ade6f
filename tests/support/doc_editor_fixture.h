#pragma once

// What the tests of the document's editor screens share: the stand-in with
// the demo family, a signed-in session in the shared store, a personal key
// in an in-memory secure store, awaiting a pushed screen's result, and
// screenshots. Header only: it needs the application library, which the
// support library does not link.

#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace editorfixture {

inline MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

struct Env {
    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();

    // initTestCase: instant motion, a manual delay clock, the in-memory
    // secure store and the stand-in with the demo family.
    bool start()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Motion::setPreference(std::make_unique<FixedMotionPreference>(false));
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        if (!backend.start())
            return false;
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        return true;
    }

    void stop()
    {
        Motion::setPreference(nullptr);
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // The state sign-in leaves for the demo administrator: credentials,
    // family, member and members (the lists are the test's own).
    bool signIn()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        if (!session)
            return false;
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        AppService app;
        store().setCurrentFamily(hbtest::awaitTask(app.getFamily()));
        store().setCurrentUser(hbtest::awaitTask(app.getUser()));
        store().setUsers(hbtest::awaitTask(app.getUsers()));
        backend.server().clearRequests();
        return !store().currentUser().keyUser.isEmpty();
    }

    // The three personal-key entries of the signed-in member, the data key
    // being `key` (32 bytes).
    void storePersonalKey(const QByteArray &key)
    {
        const QString keyUser = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + keyUser, QString::fromLatin1(QByteArray(16, 's').toBase64()));
        secure->entries.insert(StorageService::phrasePrefix + keyUser, QStringLiteral("a phrase of the test"));
        secure->entries.insert(StorageService::dataKeyPrefix + keyUser, QString::fromLatin1(key.toBase64()));
    }
};

template <typename R>
struct Outcome {
    bool done = false;
    std::optional<R> value;
};

template <typename R>
QCoro::Task<> awaitRoute(RouteResult<R> route, Outcome<R> *out)
{
    out->value = co_await route;
    out->done = true;
}

// Lets deferred deletions and queued resumptions run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A navigator of `width` x `height` with a home page under the screen.
inline std::unique_ptr<Navigator> makeNavigator(int width = 1100, int height = 760)
{
    auto nav = std::make_unique<Navigator>();
    nav->resize(width, height);
    auto *home = new Page;
    home->setObjectName(QStringLiteral("home"));
    nav->replaceAll(home, Transition::none());
    nav->show();
    return nav;
}

// Saves a screenshot of the whole navigator under build/screenshots:
// <screen>_<design>_<language>_<width>.png.
inline void screenshot(QWidget *nav, const QString &screen)
{
    settle();
    const QString path = hbtest::screenshotPath(screen, QString::number(store().designIndex()), store().language(),
                                                nav->width());
    QDir().mkpath(QFileInfo(path).absolutePath());
    nav->grab().save(path);
}

template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

} // namespace editorfixture
