// The Windows entry point of hearthbox_app: console, COM, the engine's view
// in the "Hearthbox" window, and the message loop.

#include "engine_client.h"
#include "host_core.h"
#include "host_window.h"
#include "win32_system.h"

#include <windows.h>

#include <objbase.h>

#include <memory>

// Settles the standard streams first, so that later output such as a failed view creation can be
// seen, then opens the window and pumps messages until the loop ends.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    hbhost::EngineClient engine;
    hbhost::Win32Console console(engine);
    hbhost::prepareConsole(console);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    hbhost::ProjectDescription project =
        hbhost::projectFor("data", hbhost::entryArguments(hbhost::splitCommandLine()));

    hbhost::Win32System system;
    auto window = std::make_unique<hbhost::EngineHostWindow>(system, engine, std::move(project));
    if (!window->open(hbhost::windowTitle, hbhost::windowOrigin, hbhost::windowSize))
        return 1;
    // From here on, destroying the window also asks the message loop to quit.
    window->endLoopOnClose(true);

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return 0;
}
