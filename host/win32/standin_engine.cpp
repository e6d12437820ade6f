// A stand-in for the user-interface engine, without Qt, behind the engine's
// C interface: the view is a plain child window and the first frame comes
// from a zero-delay timer. It lets the Windows host be run under wine.
//
// Once the first frame is drawn it prints a trace of what the host did to
// standard output (the window's class, title, rectangle and visibility, the
// plug-ins, the arguments, the executable's resources) and closes the
// window. HB_STANDIN_FAIL_VIEW=1 makes the view fail.

#include "hearthbox_engine.h"
#include "hearthbox_plugins.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Records what the host does through the C interface and reports it after one simulated frame.
// Creating the engine copies the arguments, and each plug-in adds its name through a registrar
// that the engine owns. A forced redraw starts a timer on the view; its message leads
// viewProcedure to traceFirstFrame, which runs the host's callback, prints the records and posts
// the close. The view window finds its controller through its user data, which is set at creation
// and cleared before destruction.
struct HbEngineState;

struct HbPluginRegistrarState {
    // Points back without owning: the engine owns its registrars, so they cannot outlive it.
    HbEngineState *engine;
    std::string name;
};

struct HbEngineState {
    std::vector<std::string> arguments;
    std::vector<std::string> plugins;
    void (*nextFrame)(void *) = nullptr;
    void *nextFrameData = nullptr;
    // Held by pointer so that a registrar's address, already given to the host, stays the same
    // when the vector grows.
    std::vector<std::unique_ptr<HbPluginRegistrarState>> registrars;
};

// Owns both the engine and the view window. HbViewRef is this same object under another type, so
// no separate view state exists.
struct HbViewControllerState {
    HbEngineState *engine = nullptr;
    HWND view = nullptr;
};

namespace {

constexpr wchar_t viewClass[] = L"HB_STANDIN_VIEW";
constexpr UINT_PTR frameTimer = 1;

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    // The first call only measures and the second writes. The length is passed explicitly, so no
    // terminator is counted: a single é needs 2 bytes. Empty text returned earlier because the
    // function rejects a length of 0.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void traceVersion()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) {
        std::printf("version none\n");
        return;
    }
    // The pointers VerQueryValueW gives below lead into this block, so it must stay alive until
    // the last field is printed.
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return;
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT length = 0;
    // The length is checked before the pair is read, since the fields' path is built from it.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length)
        || length < sizeof(Translation))
        return;
    for (const wchar_t *field : {L"FileVersion", L"ProductVersion", L"ProductName", L"OriginalFilename", L"CompanyName"}) {
        wchar_t query[128];
        // Both numbers are padded to four hexadecimal digits, as the block's keys are: language
        // 0409 and code page 04b0 give \StringFileInfo\040904b0\FileVersion.
        swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, field);
        wchar_t *value = nullptr;
        UINT valueLength = 0;
        // A field that the block lacks is left out of the trace, and the others are still printed.
        if (VerQueryValueW(block.data(), query, reinterpret_cast<void **>(&value), &valueLength) && value)
            std::printf("version %s %s\n", utf8(field).c_str(), utf8(value).c_str());
    }
}

void traceResources()
{
    HMODULE self = GetModuleHandleW(nullptr);
    if (HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(self, manifest)));
        // Resource data has no terminating null, so the text is bounded by the resource's size.
        const std::string body(text, SizeofResource(self, manifest));
        std::printf("manifest present%s%s%s\n", body.find("asInvoker") != std::string::npos ? " asInvoker" : "",
                    body.find("PerMonitorV2") != std::string::npos ? " PerMonitorV2" : "",
                    body.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos ? " windows10" : "");
    } else {
        std::printf("manifest missing\n");
    }
    if (HRSRC group = FindResourceW(self, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14))) {
        const auto *bytes = static_cast<const unsigned char *>(LockResource(LoadResource(self, group)));
        // The count is stored low byte first: 07 00 gives 7.
        const int count = bytes[4] | (bytes[5] << 8);
        std::printf("icon 101");
        for (int i = 0; i < count; ++i) {
            // Entries of 14 bytes follow a 6-byte header, so the third one, i = 2, starts at byte
            // 34.
            const unsigned char *entry = bytes + 6 + i * 14;
            // One byte cannot hold 256, so the icon format writes that width as 0.
            const int width = entry[0] == 0 ? 256 : entry[0];
            const int bits = entry[6] | (entry[7] << 8);
            std::printf(" %dx%d", width, bits);
        }
        std::printf("\n");
    } else {
        std::printf("icon missing\n");
    }
}

void traceFirstFrame(HbViewControllerState *controller)
{
    HWND top = GetAncestor(controller->view, GA_ROOT);
    // Taken before the callback runs. Together with the second reading below it tells a window
    // shown by the callback from one that was visible too early.
    const bool visibleBefore = IsWindowVisible(top);
    if (auto callback = controller->engine->nextFrame) {
        // Cleared before the call, so the callback runs once, and a new one set from inside it is
        // kept for a later frame.
        controller->engine->nextFrame = nullptr;
        callback(controller->engine->nextFrameData);
    }
    const bool visibleAfter = IsWindowVisible(top);
    wchar_t text[256] = {};
    GetClassNameW(top, text, 256);
    std::printf("class %s\n", utf8(text).c_str());
    GetWindowTextW(top, text, 256);
    std::printf("title %s\n", utf8(text).c_str());
    std::printf("%s\n", !visibleBefore && visibleAfter ? "shown after first frame"
                        : visibleBefore                 ? "visible before first frame"
                                                        : "not shown");
    RECT r{};
    GetWindowRect(top, &r);
    std::printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    std::printf("dpi %u\n", HbGetDpiForMonitor(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST)));
    std::printf("content %s\n", GetParent(controller->view) == top ? "in window" : "elsewhere");
    std::printf("plugins");
    for (const std::string &name : controller->engine->plugins)
        std::printf(" %s", name.c_str());
    std::printf("\n");
    for (const std::string &argument : controller->engine->arguments) {
        std::printf("argument");
        // Bytes are printed in hexadecimal so that the trace does not depend on the console's
        // encoding: é appears as c3 a9, and an empty argument as the bare word. The unsigned type
        // keeps bytes above 7f from being sign-extended.
        for (unsigned char c : argument)
            std::printf(" %02x", c);
        std::printf("\n");
    }
    traceVersion();
    traceResources();
    // Output to a file or pipe is buffered, so it is pushed out before the closing begins.
    std::fflush(stdout);
    // Posted rather than sent: the close is handled after this function has returned, not while
    // the controller is still in use here.
    PostMessageW(top, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER && wparam == frameTimer) {
        // A timer set with SetTimer repeats until it is killed, and the frame must come once.
        KillTimer(window, frameTimer);
        auto *controller = reinterpret_cast<HbViewControllerState *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        ValidateRect(window, nullptr);
        // The user data is null before the controller is attached and after its destruction has
        // begun, and such a tick does nothing.
        if (controller)
            traceFirstFrame(controller);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as drawn; without it the system would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

extern "C" {

HbEngineRef HbEngineCreate(const HbEngineProperties *properties)
{
    auto *engine = new HbEngineState;
    // The arguments are copied, because the caller's array need not outlive this call. Null
    // properties give an engine without arguments.
    for (int i = 0; properties && i < properties->entrypoint_argc; ++i)
        engine->arguments.emplace_back(properties->entrypoint_argv[i]);
    return engine;
}

void HbEngineDestroy(HbEngineRef engine)
{
    delete engine;
}

HbViewControllerRef HbViewControllerCreate(int width, int height, HbEngineRef engine)
{
    char fail[8] = {};
    if (GetEnvironmentVariableA("HB_STANDIN_FAIL_VIEW", fail, sizeof(fail)) > 0 && fail[0] == '1') {
        // The controller takes the engine over even when creation fails, so each failing path
        // deletes it.
        delete engine;
        return nullptr;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = viewClass;
    // The result is not checked: a second registration fails because the class already exists, and
    // a missing class shows up as a failed window creation below.
    RegisterClassW(&windowClass);
    // A child window needs a parent from the start, so a message-only one holds it, unseen, until
    // the host moves it into its own window.
    HWND view = CreateWindowExW(0, viewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!view) {
        delete engine;
        return nullptr;
    }
    auto *controller = new HbViewControllerState;
    controller->engine = engine;
    controller->view = view;
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

void HbViewControllerDestroy(HbViewControllerRef controller)
{
    if (!controller)
        return;
    // Detached first, so that a message arriving during the destruction cannot reach a controller
    // about to be deleted.
    SetWindowLongPtrW(controller->view, GWLP_USERDATA, 0);
    DestroyWindow(controller->view);
    delete controller->engine;
    delete controller;
}

HbEngineRef HbViewControllerGetEngine(HbViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

HbViewRef HbViewControllerGetView(HbViewControllerRef controller)
{
    return controller && controller->view ? reinterpret_cast<HbViewRef>(controller) : nullptr;
}

void HbViewControllerForceRedraw(HbViewControllerRef controller)
{
    // The timer fires through the message loop, not inside this call. Repeated calls before it
    // fires reset the same timer, so they still lead to one frame.
    SetTimer(controller->view, frameTimer, 0, nullptr);
}

bool HbViewControllerHandleTopLevelWindowProc(HbViewControllerRef, void *, unsigned, uintptr_t, intptr_t, intptr_t *)
{
    return false;
}

void *HbViewGetNativeWindow(HbViewRef view)
{
    return reinterpret_cast<HbViewControllerState *>(view)->view;
}

void HbViewShowWindow(HbViewRef view)
{
    ShowWindow(reinterpret_cast<HbViewControllerState *>(view)->view, SW_SHOWNORMAL);
}

HbPluginRegistrarRef HbEngineGetPluginRegistrar(HbEngineRef engine, const char *pluginName)
{
    engine->registrars.push_back(std::make_unique<HbPluginRegistrarState>(HbPluginRegistrarState{engine, pluginName}));
    return engine->registrars.back().get();
}

void HbEngineSetNextFrameCallback(HbEngineRef engine, void (*callback)(void *), void *userData)
{
    if (!engine)
        return;
    // A null callback cancels a pending one, since traceFirstFrame skips an empty slot.
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void HbEngineReloadSystemFonts(HbEngineRef) {}

int HbEngineRunLoop(HbEngineRef)
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

unsigned HbGetDpiForMonitor(void *monitor)
{
    // The values are in physical terms of the monitor's scaling: 150 percent gives 144. A failed
    // query falls back to 96.
    UINT x = 96, y = 96;
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return x;
}

void HbEngineResyncOutputStreams(void) {}

// Each expansion defines one registration function, which records its plug-in only when the
// registrar was requested under the expected name. A mismatch between the host's table and these
// names therefore shows up as a plug-in absent from the trace.
#define HB_STANDIN_PLUGIN(function, plugin)                                                                     \
    void function(HbPluginRegistrarRef registrar)                                                              \
    {                                                                                                          \
        if (registrar && registrar->name == plugin)                                                             \
            registrar->engine->plugins.push_back(registrar->name);                                             \
    }
HB_STANDIN_PLUGIN(HbFileDropTargetPluginRegister, "file_drop_target")
HB_STANDIN_PLUGIN(HbFileSelectorPluginRegister, "file_selector")
HB_STANDIN_PLUGIN(HbSecureStoragePluginRegister, "secure_storage")
HB_STANDIN_PLUGIN(HbEngineContextPluginRegister, "engine_context")
HB_STANDIN_PLUGIN(HbLocalAuthPluginRegister, "local_auth")
HB_STANDIN_PLUGIN(HbShareSheetPluginRegister, "share_sheet")
HB_STANDIN_PLUGIN(HbClipboardPluginRegister, "clipboard")
HB_STANDIN_PLUGIN(HbLinkLauncherPluginRegister, "link_launcher")
#undef HB_STANDIN_PLUGIN

} // extern "C"
