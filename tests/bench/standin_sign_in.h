#pragma once

// The benchmarks' start against the stand-in: the demo family seeded, the
// application pointed at it and online, and the demo administrator signed
// in (the store holds the session, the family, the member and the members).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <memory>

#include "app/dashboard/dashboard2_page.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "ui_base/navigation.h"

namespace benchsetup {

inline bool signInDemoAdmin(standin::Backend &backend)
{
    if (!backend.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return false;
    }
    backend.seedDemo();
    AppSettings settings = AppSettings::defaults();
    settings.apiBase = backend.baseUrl();
    settings.webBase = backend.baseUrl();
    settings.connectivityHost = QStringLiteral("localhost");
    setAppSettings(settings);
    setConnectivity(std::make_shared<FixedConnectivity>(true));

    MemoryDataProvider &store = MemoryDataProvider::instance();
    const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
    store.setToken(QString::fromLatin1(session->token));
    store.setSessionSecret(QString::fromLatin1(session->sessionSecret));
    AppService service;
    store.setCurrentFamily(hbtest::awaitTask(service.getFamily()));
    store.setCurrentUser(hbtest::awaitTask(service.getUser()));
    store.setUsers(hbtest::awaitTask(service.getUsers()));
    return true;
}

// Home in `nav` at 1,280 x 800, shown, once it has loaded (at most 20 s);
// null, with a line on stderr, when it did not.
inline Dashboard2Page *openHome(Navigator &nav)
{
    nav.resize(1280, 800);
    auto *page = new Dashboard2Page(QStringList());
    nav.replaceAll(page, Transition::none());
    nav.show();
    QElapsedTimer wait;
    wait.start();
    while (!page->isReady() && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!page->isReady()) {
        std::fprintf(stderr, "the home screen did not become ready\n");
        return nullptr;
    }
    return page;
}

} // namespace benchsetup
