// hearthbox_app on Linux: the host's road without a window of its own. The
// application starts through the engine interface, its plug-ins are
// registered in their order, and its view is shown as a window at its first
// frame; the engine's loop runs until that window closes.

#include "engine_client.h"
#include "host_core.h"
#include "host_window.h"

#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    // The arguments after the program name are UTF-8 already.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    hbhost::EngineClient engine;
    std::unique_ptr<hbhost::ViewController> controller = engine.createViewController(
        hbhost::windowSize.width, hbhost::windowSize.height, hbhost::projectFor("data", std::move(arguments)));
    if (!controller || !controller->hasEngine() || !controller->hasView())
        return 1;
    hbhost::ViewController &view = *controller;
    hbhost::startView(view, [](hbhost::NativeHandle) {}, [&view] { hbhost::EngineClient::showViewWindow(view); });
    const int code = hbhost::EngineClient::runEngineLoop(view);
    controller.reset();
    return code;
}
