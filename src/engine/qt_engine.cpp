#include "engine/qt_engine.h"

#include "app/start/my_app.h"
#include "constants.h"
#include "hearthbox_plugins.h"
#include "services/app_settings.h"
#include "ui_base/navigation.h"
#include "widgets/startup_splash.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct HbPluginRegistrarState {
    HbEngineState *engine = nullptr;
    std::string name;
};

struct HbEngineState {
    std::unique_ptr<QApplication> ownApplication;
    std::vector<std::string> arguments; // the application ignores them
    std::map<std::string, std::unique_ptr<HbPluginRegistrarState>> registrars;
    QStringList plugins;
    void (*nextFrame)(void *) = nullptr;
    void *nextFrameData = nullptr;
    bool firstScreenShown = false;
    // Held weakly by the start-up splash's release, which may come late.
    std::shared_ptr<HbEngineState *> self = std::make_shared<HbEngineState *>(this);

    // Runs the pending next-frame callback once.
    void frameDrawn()
    {
        auto callback = std::exchange(nextFrame, nullptr);
        void *data = std::exchange(nextFrameData, nullptr);
        if (callback)
            callback(data);
    }
};

struct HbViewControllerState {
    HbEngineState *engine = nullptr;
    std::unique_ptr<MyApp> application;
};

namespace {

// QApplication keeps references to these for its whole life.
int g_argc = 1;
char g_programName[] = "hearthbox_app";
char *g_argv[] = {g_programName, nullptr};

void recordPlugin(HbPluginRegistrarRef registrar, const char *name)
{
    if (registrar && registrar->engine && registrar->name == name)
        registrar->engine->plugins << QString::fromStdString(registrar->name);
}

} // namespace

namespace hbengine {

std::unique_ptr<MyApp> startApplication(std::function<void()> onFirstScreen)
{
    QApplication::setApplicationName(constants::appName);
    // Backend addresses, access code and connectivity host: a malformed value
    // stops the start with a message that names it.
    const AppSettingsLoad settings =
        loadAppSettings(defaultSettingsFilePath(), QProcessEnvironment::systemEnvironment());
    if (!settings.ok()) {
        const QString text = QStringLiteral("Hearthbox cannot start because of its settings:\n\n")
            + settings.problems.join(u'\n');
        std::fprintf(stderr, "%s\n", qPrintable(text));
        QMessageBox::critical(nullptr, constants::appName, text);
        return nullptr;
    }
    setAppSettings(settings.settings);

    // The window stays hidden until the start-up road has chosen its first
    // screen; the road starts with the event loop.
    auto root = std::make_unique<MyApp>();
    StartupSplash::instance().hold(std::move(onFirstScreen));
    return root;
}

QStringList registeredPlugins(HbEngineRef engine)
{
    return engine ? engine->plugins : QStringList();
}

MyApp *applicationOf(HbViewControllerRef controller)
{
    return controller ? controller->application.get() : nullptr;
}

} // namespace hbengine

extern "C" {

HbEngineRef HbEngineCreate(const HbEngineProperties *properties)
{
    auto engine = std::make_unique<HbEngineState>();
    if (!QCoreApplication::instance())
        engine->ownApplication = std::make_unique<QApplication>(g_argc, g_argv);
    else if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (int i = 0; properties && i < properties->entrypoint_argc; ++i)
        engine->arguments.emplace_back(properties->entrypoint_argv[i] ? properties->entrypoint_argv[i] : "");
    return engine.release();
}

void HbEngineDestroy(HbEngineRef engine)
{
    delete engine;
}

HbViewControllerRef HbViewControllerCreate(int width, int height, HbEngineRef engine)
{
    std::unique_ptr<HbEngineState> owned(engine);
    if (!engine)
        return nullptr;
    auto controller = std::make_unique<HbViewControllerState>();
    controller->engine = engine;
    controller->application = hbengine::startApplication([alive = std::weak_ptr(engine->self)] {
        if (const auto self = alive.lock()) {
            (*self)->firstScreenShown = true;
            (*self)->frameDrawn();
        }
    });
    if (!controller->application)
        return nullptr;
    if (width > 0 && height > 0)
        controller->application->window()->resize(width, height);
    owned.release();
    return controller.release();
}

void HbViewControllerDestroy(HbViewControllerRef controller)
{
    if (!controller)
        return;
    controller->application.reset();
    std::unique_ptr<HbEngineState> engine(controller->engine);
    delete controller;
}

HbEngineRef HbViewControllerGetEngine(HbViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

HbViewRef HbViewControllerGetView(HbViewControllerRef controller)
{
    return controller && controller->application ? reinterpret_cast<HbViewRef>(controller) : nullptr;
}

void HbViewControllerForceRedraw(HbViewControllerRef controller)
{
    // Before the first screen the road draws it; after it, a repaint.
    if (!controller || !controller->engine->firstScreenShown)
        return;
    QPointer<Navigator> window(controller->application->window());
    window->update();
    QTimer::singleShot(0, window, [alive = std::weak_ptr(controller->engine->self)] {
        if (const auto self = alive.lock())
            (*self)->frameDrawn();
    });
}

bool HbViewControllerHandleTopLevelWindowProc(HbViewControllerRef, void *, unsigned, uintptr_t, intptr_t, intptr_t *)
{
    // The view's own native window receives what the application needs.
    return false;
}

void *HbViewGetNativeWindow(HbViewRef view)
{
    auto *controller = reinterpret_cast<HbViewControllerState *>(view);
    return reinterpret_cast<void *>(controller->application->window()->winId());
}

void HbViewShowWindow(HbViewRef view)
{
    reinterpret_cast<HbViewControllerState *>(view)->application->showWindow();
}

HbPluginRegistrarRef HbEngineGetPluginRegistrar(HbEngineRef engine, const char *pluginName)
{
    if (!engine || !pluginName)
        return nullptr;
    std::unique_ptr<HbPluginRegistrarState> &slot = engine->registrars[pluginName];
    if (!slot)
        slot = std::make_unique<HbPluginRegistrarState>(HbPluginRegistrarState{engine, pluginName});
    return slot.get();
}

void HbEngineSetNextFrameCallback(HbEngineRef engine, void (*callback)(void *), void *userData)
{
    if (!engine)
        return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void HbEngineReloadSystemFonts(HbEngineRef)
{
    // The toolkit keeps its own font database.
}

int HbEngineRunLoop(HbEngineRef)
{
    return QApplication::exec();
}

unsigned HbGetDpiForMonitor(void *)
{
    // The toolkit scales for each screen itself; the primary one answers.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<unsigned>(qRound(screen->logicalDotsPerInch())) : 96u;
}

void HbEngineResyncOutputStreams(void)
{
    // The application writes through the C streams that the host reopened.
}

// The application's platform layers are part of its library (file picker,
// secure store, device authentication, share, clipboard, link launcher,
// window lifecycle); registering a plug-in connects it to this engine.
void HbFileDropTargetPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "file_drop_target");
}
void HbFileSelectorPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "file_selector");
}
void HbSecureStoragePluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "secure_storage");
}
void HbEngineContextPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "engine_context");
}
void HbLocalAuthPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "local_auth");
}
void HbShareSheetPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "share_sheet");
}
void HbClipboardPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "clipboard");
}
void HbLinkLauncherPluginRegister(HbPluginRegistrarRef registrar)
{
    recordPlugin(registrar, "link_launcher");
}

} // extern "C"
