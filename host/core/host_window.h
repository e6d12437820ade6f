#pragma once

// The host's top-level window and the window that frames the engine's view,
// over two ports: the window system (Win32 on Windows, a fake in the tests)
// and the engine.

#include "host_core.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hbhost {

// The window messages the host handles (their Win32 values).
namespace msg {
inline constexpr unsigned destroy = 0x0002;
inline constexpr unsigned size = 0x0005;
inline constexpr unsigned activate = 0x0006;
inline constexpr unsigned fontChange = 0x001D;
inline constexpr unsigned ncCreate = 0x0081;
inline constexpr unsigned dpiChanged = 0x02E0;
inline constexpr unsigned dwmColorizationColorChanged = 0x0320;
} // namespace msg

struct Message {
    NativeHandle window = nullptr;
    unsigned id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class Win32Window;

// The window system's functions that the host uses.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual bool registerWindowClass() = 0;
    virtual void unregisterWindowClass() = 0;
    virtual NativeHandle monitorNearest(Point screenPoint) = 0;
    // A hidden overlapped window of the host's class; `owner` is the
    // creation parameter. Nothing when it cannot be made.
    virtual NativeHandle createWindow(std::u16string_view title, Rect rect, Win32Window *owner) = 0;
    virtual void destroyWindow(NativeHandle window) = 0;
    virtual bool showNormal(NativeHandle window) = 0;
    virtual Rect clientArea(NativeHandle window) = 0;
    virtual void setParent(NativeHandle child, NativeHandle parent) = 0;
    virtual void moveWindow(NativeHandle window, Rect rect, bool repaint) = 0;
    virtual void setFocus(NativeHandle window) = 0;
    // WM_DPICHANGED: takes the rectangle the message suggests, without
    // changing the z-order or activating the window.
    virtual void moveToSuggestedRect(NativeHandle window, std::intptr_t lparam) = 0;
    virtual std::optional<std::uint32_t> appsUseLightTheme() = 0;
    virtual void setDarkTitleBar(NativeHandle window, bool dark) = 0;
    virtual void postQuit(int code) = 0;
    virtual std::intptr_t defaultProcedure(const Message &message) = 0;
};

// The engine's view controller, as the host uses it.
class ViewController {
public:
    virtual ~ViewController() = default;
    virtual bool hasEngine() const = 0;
    virtual bool hasView() const = 0;
    virtual NativeHandle viewWindow() const = 0;
    // Asks the engine for the plug-in's registrar and hands it to the
    // plug-in's registration function.
    virtual void registerPlugin(std::string_view name) = 0;
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    virtual std::optional<std::intptr_t> offerTopLevelMessage(const Message &message) = 0;
    virtual void reloadSystemFonts() = 0;
};

// The engine's functions that stand outside a view.
class EngineApi {
public:
    virtual ~EngineApi() = default;
    // Nothing when the engine or its view cannot be made.
    virtual std::unique_ptr<ViewController> createViewController(int width, int height,
                                                                 const ProjectDescription &project) = 0;
    virtual unsigned monitorDpi(NativeHandle monitor) = 0;
    virtual void resyncOutputStreams() = 0;
};

// The steps after the view controller exists: the plug-ins in their order,
// the view as content, the show at the next frame, a forced first frame.
void startView(ViewController &controller, const std::function<void(NativeHandle)> &setContent,
               std::function<void()> show);

class Win32Window {
public:
    Win32Window(WindowSystem &system, std::function<unsigned(NativeHandle)> monitorDpi);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    bool open(std::u16string_view title, Point origin, Size size);
    void close();
    bool show();
    void setContent(NativeHandle child);
    void endLoopOnClose(bool end) { m_endLoop = end; }
    Rect clientArea() const;
    virtual std::intptr_t handleMessage(const Message &message);

    NativeHandle handle() const { return m_window; }
    NativeHandle content() const { return m_content; }
    // The window procedure records the handle at WM_NCCREATE.
    void adoptHandle(NativeHandle window) { m_window = window; }

    static int liveWindows();
    static bool classRegistered();

protected:
    virtual bool onCreated() { return true; }
    virtual void onDestroying() {}
    void applyTheme();
    WindowSystem &system() const { return m_system; }

private:
    WindowSystem &m_system;
    std::function<unsigned(NativeHandle)> m_monitorDpi;
    NativeHandle m_window = nullptr;
    NativeHandle m_content = nullptr;
    bool m_endLoop = false;
};

class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(WindowSystem &system, EngineApi &engine, ProjectDescription project);
    ~EngineHostWindow() override;
    std::intptr_t handleMessage(const Message &message) override;
    ViewController *controller() const { return m_controller.get(); }

protected:
    bool onCreated() override;
    void onDestroying() override;

private:
    EngineApi &m_engine;
    ProjectDescription m_project;
    std::unique_ptr<ViewController> m_controller;
};

} // namespace hbhost
