#pragma once

// The application as the desktop host's engine: the engine's C interface
// (hearthbox_engine.h, hearthbox_plugins.h) carried out by the Qt
// application. The engine is the QApplication (made when none exists), the
// view is the root window of MyApp, the first frame is the first screen the
// start-up road chooses, and the eight plug-ins are the application's own
// platform layers (file picker, secure store, clipboard, link launcher, ...),
// which the application library carries.

#include "hearthbox_engine.h"

#include <QStringList>

#include <functional>
#include <memory>

class MyApp;

namespace hbengine {

// The application's start: the backend settings (a malformed value stops it
// with a message that names it, and gives nothing), then the root, hidden
// until the start-up road has chosen its first screen, which runs
// `onFirstScreen`.
std::unique_ptr<MyApp> startApplication(std::function<void()> onFirstScreen);

// The plug-ins registered with the engine, in their order.
QStringList registeredPlugins(HbEngineRef engine);
// The application behind a view controller.
MyApp *applicationOf(HbViewControllerRef controller);

} // namespace hbengine
