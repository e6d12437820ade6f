#pragma once

// The start-up splash: it holds the main window back until the start-up road
// has chosen its first screen. Releasing it runs what was held (showing the
// window) once; later releases do nothing.

#include <functional>

class StartupSplash {
public:
    static StartupSplash &instance();

    // What the release runs; a new hold arms the splash again.
    void hold(std::function<void()> onRelease);
    void release();
    bool isHeld() const { return m_held; }
    // How many releases took effect since the last hold (0 or 1).
    int effectiveReleases() const { return m_effective; }

private:
    std::function<void()> m_onRelease;
    bool m_held = false;
    int m_effective = 0;
};
