#pragma once

// Points the application's backend settings at a running stand-in: its
// address as the API and web site base, and "localhost" as the host the
// connectivity check resolves.

#include "services/app_settings.h"
#include "standin/standin_backend.h"

namespace hbtest {
inline void pointSettingsAt(const standin::Backend &backend)
{
    AppSettings s = AppSettings::defaults();
    s.apiBase = backend.baseUrl();
    s.webBase = backend.baseUrl();
    s.connectivityHost = QStringLiteral("localhost");
    setAppSettings(s);
}
} // namespace hbtest
