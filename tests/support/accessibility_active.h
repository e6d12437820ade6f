#pragma once

// Qt's accessibility switched on for a test, as an assistive tool that
// attaches switches it on: Qt hands its accessibility events to an update
// handler (a client's view of them, as the platform's bridge gets them) only
// while the platform's accessibility is active, and on the offscreen
// platform nothing ever attaches. The switch is Qt's own, in its private
// API (the platform's accessibility object), reached by its exported
// symbols as the in-process reader of tests/tools reaches Qt's functions.
// True when accessibility is in the state asked for afterwards (a test
// that needs it fails rather than passing on events it never saw).

#include <QAccessible>

#include <dlfcn.h>

namespace hbtest {

inline bool setAccessibilityActive(bool active)
{
    // The platform's accessibility: the offscreen platform keeps Qt's
    // default one, which QPlatformIntegration::accessibility() makes once.
    using Accessibility = void *(*)(const void *integration);
    using SetActive = void (*)(void *accessibility, bool active);
    auto *const *integration =
        static_cast<void *const *>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
    const auto accessibility =
        reinterpret_cast<Accessibility>(dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
    const auto setActive = reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
    if (!integration || !*integration || !accessibility || !setActive)
        return false;
    if (void *platform = accessibility(*integration))
        setActive(platform, active);
    return QAccessible::isActive() == active;
}

} // namespace hbtest
