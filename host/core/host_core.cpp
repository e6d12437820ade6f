/*
 * Holds the host's calculations and choices as plain functions, which keep no state between calls
 * and reach the system only through the ConsolePort they are given. Window geometry and the title
 * bar's theme are worked out from passed values. For the start of the engine, entryArguments
 * converts the split command line with utf8FromUtf16, and projectFor joins the result with the
 * data folder's paths.
 */
#include "host_core.h"

namespace hbhost {

namespace {

int scaled(int logical, unsigned dpi)
{
    // Integer arithmetic cuts towards zero like a product cast to int.
    return static_cast<int>(static_cast<long long>(logical) * static_cast<long long>(dpi) / baseDpi);
}

} // namespace

Rect scaledWindowRect(Point origin, Size size, unsigned dpi)
{
    return {scaled(origin.x, dpi), scaled(origin.y, dpi), scaled(size.width, dpi), scaled(size.height, dpi)};
}

TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return TitleBar::unchanged;
    return *appsUseLightTheme == 0 ? TitleBar::dark : TitleBar::light;
}

Console prepareConsole(ConsolePort &port)
{
    if (port.attachToParentConsole()) {
        // A program of the graphical subsystem starts with its streams
        // unconnected: without reopening them, output started from a console
        // would not show there. Streams sent to a file or pipe stay there.
        for (int descriptor : {1, 2}) {
            if (!port.redirected(descriptor))
                port.reopenOnConsole(descriptor);
        }
        // Both resyncs wait until the descriptors are settled, since they pick up what the
        // reopening changed.
        port.resyncProgramStreams();
        port.resyncEngineStreams();
        return Console::attached;
    }
    // Reached only when there is no parent console. The debugger is asked first, so without one no
    // console is created.
    if (!port.debuggerAttached() || !port.createConsole())
        return Console::none;
    if (!port.reopenOnConsole(1))
        port.duplicateStandardOutputTo(1);
    if (!port.reopenOnConsole(2))
        port.duplicateStandardOutputTo(2);
    port.resyncProgramStreams();
    port.resyncEngineStreams();
    return Console::created;
}

std::optional<std::string> utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            // Each surrogate carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600
            // (hexadecimal), written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> entryArguments(const std::optional<std::vector<std::u16string>> &commandLine)
{
    std::vector<std::string> out;
    if (!commandLine)
        return out;
    // An argument that fails to convert still takes its place as an empty text, so the later ones
    // keep their positions.
    for (std::size_t i = 1; i < commandLine->size(); ++i)
        out.push_back(utf8FromUtf16((*commandLine)[i]).value_or(std::string()));
    return out;
}

ProjectDescription projectFor(std::string_view dataFolder, std::vector<std::string> arguments)
{
    const std::string data(dataFolder);
    return {data + "\\app_assets", data + "\\icudtl.dat", data + "\\app.so", std::move(arguments)};
}

} // namespace hbhost
