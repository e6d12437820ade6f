#pragma once

// The host's ports carried out with the Win32 API: the window system (the
// class "HEARTHBOX_HOST_WINDOW" and its window procedure) and the console.

#include "host_window.h"

namespace hbhost {

class Win32System : public WindowSystem {
public:
    bool registerWindowClass() override;
    void unregisterWindowClass() override;
    NativeHandle monitorNearest(Point screenPoint) override;
    NativeHandle createWindow(std::u16string_view title, Rect rect, Win32Window *owner) override;
    void destroyWindow(NativeHandle window) override;
    bool showNormal(NativeHandle window) override;
    Rect clientArea(NativeHandle window) override;
    void setParent(NativeHandle child, NativeHandle parent) override;
    void moveWindow(NativeHandle window, Rect rect, bool repaint) override;
    void setFocus(NativeHandle window) override;
    void moveToSuggestedRect(NativeHandle window, std::intptr_t lparam) override;
    std::optional<std::uint32_t> appsUseLightTheme() override;
    void setDarkTitleBar(NativeHandle window, bool dark) override;
    void postQuit(int code) override;
    std::intptr_t defaultProcedure(const Message &message) override;
};

class Win32Console : public ConsolePort {
public:
    explicit Win32Console(EngineApi &engine) : m_engine(engine) {}
    bool attachToParentConsole() override;
    bool debuggerAttached() override;
    bool createConsole() override;
    bool redirected(int descriptor) override;
    bool reopenOnConsole(int descriptor) override;
    void duplicateStandardOutputTo(int descriptor) override;
    void resyncProgramStreams() override;
    void resyncEngineStreams() override;

private:
    EngineApi &m_engine;
};

// The command line split by the system's rules; nothing when it cannot be.
std::optional<std::vector<std::u16string>> splitCommandLine();

} // namespace hbhost
