/*
 * Carries out the window and console ports with direct Win32 calls. The class must be registered
 * before createWindow(), which hands the owner pointer to the system; the window procedure picks
 * it up at WM_NCCREATE, stores it in the window's user data and passes later messages to the
 * owner's handleMessage(). The console part points the standard streams at a console and tells
 * whether they already go to a file or pipe.
 */
#include "win32_system.h"

#include <windows.h>

#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace hbhost {

namespace {

constexpr wchar_t className[] = L"HEARTHBOX_HOST_WINDOW";
constexpr DWORD darkModeAttribute = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr int iconResource = 101;

HWND hwnd(NativeHandle handle)
{
    return static_cast<HWND>(handle);
}

// Non-client DPI scaling exists from Windows 10 1607 on: looked up at run
// time, so that the host still starts where it is missing.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    auto function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (function)
        function(window);
    FreeLibrary(user32);
}

// noexcept, because an exception must not unwind through the system frames that call this
// procedure; one that escapes handleMessage() ends the process.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *owner = static_cast<Win32Window *>(create->lpCreateParams);
        // Stored first, so that messages sent from here on find the owner; those that come before
        // WM_NCCREATE find zero and get the default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        enableNonClientDpiScaling(window);
        // The owner learns its handle here because WM_CREATE already reaches it before
        // CreateWindowExW returns.
        if (owner)
            owner->adoptHandle(window);
        // The default handling must run, as it sets the title text and its TRUE lets creation go
        // on.
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *owner = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return owner->handleMessage({window, message, wparam, lparam});
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

bool Win32System::registerWindowClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(iconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass) != 0;
}

void Win32System::unregisterWindowClass()
{
    UnregisterClassW(className, GetModuleHandleW(nullptr));
}

NativeHandle Win32System::monitorNearest(Point screenPoint)
{
    return MonitorFromPoint(POINT{screenPoint.x, screenPoint.y}, MONITOR_DEFAULTTONEAREST);
}

NativeHandle Win32System::createWindow(std::u16string_view title, Rect rect, Win32Window *owner)
{
    // wchar_t holds 16 bits on Windows, so the UTF-16 units go over one for one; the copy also
    // ends in the null that a view need not have.
    const std::wstring text(title.begin(), title.end());
    return CreateWindowExW(0, className, text.c_str(), WS_OVERLAPPEDWINDOW, rect.left, rect.top, rect.width,
                           rect.height, nullptr, nullptr, GetModuleHandleW(nullptr), owner);
}

void Win32System::destroyWindow(NativeHandle window)
{
    DestroyWindow(hwnd(window));
}

bool Win32System::showNormal(NativeHandle window)
{
    // ShowWindow tells whether the window was visible before, not whether the call worked: showing
    // a hidden window gives false.
    return ShowWindow(hwnd(window), SW_SHOWNORMAL) != 0;
}

Rect Win32System::clientArea(NativeHandle window)
{
    RECT r{};
    GetClientRect(hwnd(window), &r);
    // RECT holds edges, Rect holds sizes. A client area starts at 0, 0, and a failed call leaves
    // all zeros.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32System::setParent(NativeHandle child, NativeHandle parent)
{
    SetParent(hwnd(child), hwnd(parent));
}

void Win32System::moveWindow(NativeHandle window, Rect rect, bool repaint)
{
    MoveWindow(hwnd(window), rect.left, rect.top, rect.width, rect.height, repaint ? TRUE : FALSE);
}

void Win32System::setFocus(NativeHandle window)
{
    SetFocus(hwnd(window));
}

void Win32System::moveToSuggestedRect(NativeHandle window, std::intptr_t lparam)
{
    const auto *suggested = reinterpret_cast<const RECT *>(lparam);
    if (!suggested)
        return;
    // Edges become sizes: left 100 and right 900 give a width of 800.
    SetWindowPos(hwnd(window), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::uint32_t> Win32System::appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    // A missing value or one that is not a DWORD gives nothing, which callers can tell from a
    // stored 0.
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void Win32System::setDarkTitleBar(NativeHandle window, bool dark)
{
    // The attribute is read as a four-byte BOOL, so a one-byte bool must not be passed.
    const BOOL enabled = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd(window), darkModeAttribute, &enabled, sizeof(enabled));
}

void Win32System::postQuit(int code)
{
    PostQuitMessage(code);
}

std::intptr_t Win32System::defaultProcedure(const Message &message)
{
    return DefWindowProcW(hwnd(message.window), message.id, message.wparam, message.lparam);
}

bool Win32Console::attachToParentConsole()
{
    return AttachConsole(ATTACH_PARENT_PROCESS) != 0;
}

bool Win32Console::debuggerAttached()
{
    return IsDebuggerPresent() != 0;
}

bool Win32Console::createConsole()
{
    return AllocConsole() != 0;
}

bool Win32Console::redirected(int descriptor)
{
    const HANDLE handle = GetStdHandle(descriptor == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    // A console is a character device and so gives false, as does NUL.
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool Win32Console::reopenOnConsole(int descriptor)
{
    FILE *stream = descriptor == 2 ? stderr : stdout;
    FILE *reopened = nullptr;
    // CONOUT$ needs a console, so attach or create one first.
    return _wfreopen_s(&reopened, L"CONOUT$", L"w", stream) == 0;
}

void Win32Console::duplicateStandardOutputTo(int descriptor)
{
    _dup2(_fileno(stdout), descriptor);
}

void Win32Console::resyncProgramStreams()
{
    std::ios::sync_with_stdio();
}

void Win32Console::resyncEngineStreams()
{
    m_engine.resyncOutputStreams();
}

std::optional<std::vector<std::u16string>> splitCommandLine()
{
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return std::nullopt;
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view argument(arguments[i]);
        out.emplace_back(argument.begin(), argument.end());
    }
    // The array and its strings are one block, freed in one go; out holds copies by now.
    LocalFree(arguments);
    return out;
}

} // namespace hbhost
