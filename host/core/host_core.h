#pragma once

// The desktop host's decisions, free of any window system: the window's
// rectangle for a monitor's DPI, the title bar's theme, the console steps,
// the conversion of the command line's arguments and the plug-ins' order.
// The Windows side (host/win32) and the Linux launcher (host/linux) only
// carry them out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hbhost {

using NativeHandle = void *;

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// The window's title, origin and size in logical pixels.
inline constexpr std::u16string_view windowTitle = u"Hearthbox";
inline constexpr Point windowOrigin{10, 10};
inline constexpr Size windowSize{1280, 720};
inline constexpr unsigned baseDpi = 96;

// Origin and size in physical pixels on a monitor of the given DPI: each
// product of a logical value and DPI / 96 cut to a whole number towards zero.
Rect scaledWindowRect(Point origin, Size size, unsigned dpi);

// The title bar for the user's "AppsUseLightTheme" value: unchanged when it
// cannot be read, dark when it is 0, light otherwise.
enum class TitleBar { unchanged, dark, light };
TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The console steps over the process's console and standard streams.
class ConsolePort {
public:
    virtual ~ConsolePort() = default;
    virtual bool attachToParentConsole() = 0;
    virtual bool debuggerAttached() = 0;
    virtual bool createConsole() = 0;
    // Whether the stream (1 output, 2 error) already goes to a file or pipe.
    virtual bool redirected(int descriptor) = 0;
    // Reopens the stream (1 output, 2 error) on the console.
    virtual bool reopenOnConsole(int descriptor) = 0;
    // Makes the descriptor a duplicate of the standard output's descriptor.
    virtual void duplicateStandardOutputTo(int descriptor) = 0;
    // The program's own buffered streams follow the reopened ones.
    virtual void resyncProgramStreams() = 0;
    virtual void resyncEngineStreams() = 0;
};

enum class Console { attached, created, none };
// Attaches to the parent's console, or creates one when a debugger is
// attached; either way the standard streams end up on the console, except
// streams that were redirected before the start.
Console prepareConsole(ConsolePort &port);

// UTF-16 to UTF-8; nothing when the text is not valid UTF-16 (a lone
// surrogate).
std::optional<std::string> utf8FromUtf16(std::u16string_view text);

// The engine's entry-point arguments from the split command line: the
// program left out, each other argument in UTF-8, an empty or invalid one as
// an empty text; no list when the command line could not be split.
std::vector<std::string> entryArguments(const std::optional<std::vector<std::u16string>> &commandLine);

// The plug-ins, in the order they are registered: the file drag-and-drop
// target, the file selector, the secure credential storage, the engine
// context bridge, local authentication, the share sheet, the clipboard and
// drag extensions, the link launcher.
inline constexpr std::array<std::string_view, 8> pluginOrder{
    "file_drop_target", "file_selector", "secure_storage", "engine_context",
    "local_auth",       "share_sheet",   "clipboard",      "link_launcher",
};

// What the host hands the engine: the "data" folder beside the executable
// and the files in it, and the entry point's arguments.
struct ProjectDescription {
    std::string assetsPath;
    std::string icuDataPath;
    std::string aotLibraryPath;
    std::vector<std::string> arguments;
};
ProjectDescription projectFor(std::string_view dataFolder, std::vector<std::string> arguments);

} // namespace hbhost
