/*
 * Turns the host's engine calls into calls of the engine's C functions, with one C++ object owning
 * the C controller handle. createViewController builds an engine, gives it to a view controller
 * and wraps the resulting handle; methods that need the engine or the view fetch it from that
 * handle instead of storing it. Plug-ins are found by name in a fixed table, and the next-frame
 * callback crosses the C boundary as a static function plus the wrapper's address. The static
 * helpers cast the ViewController they are given to this wrapper, so they may be passed
 * controllers made here and no others.
 */
#include "engine_client.h"

#include "hearthbox_engine.h"
#include "hearthbox_plugins.h"

#include <cstdio>
#include <utility>

namespace hbhost {

namespace {

using RegisterFunction = void (*)(HbPluginRegistrarRef);

// Compares whole names, case included. The names must match those in pluginOrder: one that is
// listed there but absent here gets nullptr, and registerPlugin then skips it without a message.
RegisterFunction registrationOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, RegisterFunction> table[] = {
        {"file_drop_target", HbFileDropTargetPluginRegister},
        {"file_selector", HbFileSelectorPluginRegister},
        {"secure_storage", HbSecureStoragePluginRegister},
        {"engine_context", HbEngineContextPluginRegister},
        {"local_auth", HbLocalAuthPluginRegister},
        {"share_sheet", HbShareSheetPluginRegister},
        {"clipboard", HbClipboardPluginRegister},
        {"link_launcher", HbLinkLauncherPluginRegister},
    };
    for (const auto &[known, function] : table) {
        if (known == name)
            return function;
    }
    return nullptr;
}

class CViewController : public ViewController {
public:
    explicit CViewController(HbViewControllerRef controller) : m_controller(controller) {}
    ~CViewController() override
    {
        // A callback still pending must not reach a controller that is gone.
        if (HbEngineRef engine = HbViewControllerGetEngine(m_controller))
            HbEngineSetNextFrameCallback(engine, nullptr, nullptr);
        // Comes last because the step above still asks the handle for its engine, which goes away
        // together with the view here.
        HbViewControllerDestroy(m_controller);
    }

    bool hasEngine() const override { return HbViewControllerGetEngine(m_controller) != nullptr; }
    bool hasView() const override { return HbViewControllerGetView(m_controller) != nullptr; }
    NativeHandle viewWindow() const override
    {
        HbViewRef view = HbViewControllerGetView(m_controller);
        return view ? HbViewGetNativeWindow(view) : nullptr;
    }
    void registerPlugin(std::string_view name) override
    {
        const RegisterFunction function = registrationOf(name);
        if (!function)
            return;
        // A string_view need not end in a null character, but the C interface reads the name up to
        // one, so it is copied first.
        const std::string text(name);
        function(HbEngineGetPluginRegistrar(HbViewControllerGetEngine(m_controller), text.c_str()));
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        // Stored before the engine learns of it, so that nextFrame finds it in place. A callback
        // set earlier and not yet run is replaced.
        m_nextFrame = std::move(callback);
        HbEngineSetNextFrameCallback(HbViewControllerGetEngine(m_controller), &CViewController::nextFrame, this);
    }
    void forceRedraw() override { HbViewControllerForceRedraw(m_controller); }
    // A consumed message gives a value even when its result is 0; nullopt alone tells the host to
    // go on handling the message itself.
    std::optional<std::intptr_t> offerTopLevelMessage(const Message &message) override
    {
        intptr_t result = 0;
        if (HbViewControllerHandleTopLevelWindowProc(m_controller, message.window, message.id, message.wparam,
                                                     message.lparam, &result))
            return result;
        return std::nullopt;
    }
    void reloadSystemFonts() override { HbEngineReloadSystemFonts(HbViewControllerGetEngine(m_controller)); }

    HbViewControllerRef handle() const { return m_controller; }

private:
    // The C interface takes a plain function pointer, so the object comes back through the user
    // data.
    static void nextFrame(void *self)
    {
        auto *controller = static_cast<CViewController *>(self);
        // One shot: the callback may end up destroying this controller.
        std::function<void()> callback = std::exchange(controller->m_nextFrame, nullptr);
        // Calling an empty std::function would throw. The local copy keeps the captured state
        // alive even if the controller goes during the call.
        if (callback)
            callback();
    }

    HbViewControllerRef m_controller;
    std::function<void()> m_nextFrame;
};

} // namespace

std::unique_ptr<ViewController> EngineClient::createViewController(int width, int height,
                                                                   const ProjectDescription &project)
{
    // These pointers borrow from project's strings, which outlive the HbEngineCreate call below.
    std::vector<const char *> argv;
    for (const std::string &argument : project.arguments)
        argv.push_back(argument.c_str());
    HbEngineProperties properties{};
    properties.assets_path = project.assetsPath.c_str();
    properties.icu_data_path = project.icuDataPath.c_str();
    properties.aot_library_path = project.aotLibraryPath.c_str();
    properties.entrypoint = nullptr;
    properties.entrypoint_argc = static_cast<int>(argv.size());
    properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();

    HbViewControllerRef controller = nullptr;
    // No HbEngineDestroy follows a failed controller creation: HbViewControllerCreate takes the
    // engine over in either case, and a second destroy would free it twice.
    if (HbEngineRef engine = HbEngineCreate(&properties))
        controller = HbViewControllerCreate(width, height, engine);
    if (!controller) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return nullptr;
    }
    return std::make_unique<CViewController>(controller);
}

unsigned EngineClient::monitorDpi(NativeHandle monitor)
{
    return HbGetDpiForMonitor(monitor);
}

void EngineClient::resyncOutputStreams()
{
    HbEngineResyncOutputStreams();
}

void *EngineClient::controllerHandle(ViewController &controller)
{
    // The cast is unchecked: another implementation of ViewController here would be undefined
    // behaviour.
    return static_cast<CViewController &>(controller).handle();
}

void EngineClient::showViewWindow(ViewController &controller)
{
    HbViewShowWindow(HbViewControllerGetView(static_cast<CViewController &>(controller).handle()));
}

int EngineClient::runEngineLoop(ViewController &controller)
{
    return HbEngineRunLoop(HbViewControllerGetEngine(static_cast<CViewController &>(controller).handle()));
}

} // namespace hbhost
