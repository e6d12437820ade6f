#pragma once

// The engine's client layer: the host's engine port carried out through the
// engine's C interface and the plug-ins' registration functions.

#include "host_window.h"

namespace hbhost {

class EngineClient : public EngineApi {
public:
    // Writes "Failed to create view controller." to the standard error
    // stream when the engine or its view cannot be made.
    std::unique_ptr<ViewController> createViewController(int width, int height,
                                                         const ProjectDescription &project) override;
    unsigned monitorDpi(NativeHandle monitor) override;
    void resyncOutputStreams() override;

    // For hosts that frame no window of their own (the Linux launcher).
    static void showViewWindow(ViewController &controller);
    static int runEngineLoop(ViewController &controller);
    // The engine interface's handle (HbViewControllerRef) of a controller
    // made here.
    static void *controllerHandle(ViewController &controller);
};

} // namespace hbhost
