#pragma once

// The benchmarks' start against the stand-in: the demo family seeded, the
// application pointed at it and online, and the demo administrator signed
// in (the store holds the session, the family, the member and the members).

#include <QString>

#include <cstdio>
#include <memory>

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"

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

} // namespace benchsetup
