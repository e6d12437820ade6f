/*
 * Keeps one held action for the whole process and runs it at the first release after a hold.
 */
#include "widgets/startup_splash.h"

#include <QtGlobal>

#include <exception>

StartupSplash &StartupSplash::instance()
{
    static StartupSplash splash;
    return splash;
}

void StartupSplash::hold(std::function<void()> onRelease)
{
    m_onRelease = std::move(onRelease);
    m_held = true;
    m_effective = 0;
}

void StartupSplash::release()
{
    if (!m_held)
        return;
    m_held = false;
    ++m_effective;
    // Moved out before it runs, so a hold made inside it is not overwritten.
    if (auto run = std::exchange(m_onRelease, nullptr)) {
        try {
            run();
        } catch (const std::exception &e) {
            qWarning("Start-up: showing the window failed: %s", e.what());
        }
    }
}
