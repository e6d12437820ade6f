/*
 * Keeps one replaceable launcher for the whole process; the default one passes links to
 * QDesktopServices.
 */
#include "services/link_launcher.h"

#include <QDesktopServices>

namespace {
std::unique_ptr<LinkLauncher> &currentLauncher()
{
    static std::unique_ptr<LinkLauncher> launcher = std::make_unique<SystemLinkLauncher>();
    return launcher;
}
} // namespace

LinkLauncher &LinkLauncher::instance()
{
    return *currentLauncher();
}

void LinkLauncher::setInstance(std::unique_ptr<LinkLauncher> launcher)
{
    // The slot is never left null, so instance() can dereference it unchecked. The former launcher
    // is destroyed here, which ends references taken earlier.
    currentLauncher() = launcher ? std::move(launcher) : std::make_unique<SystemLinkLauncher>();
}

bool SystemLinkLauncher::canLaunch(const QUrl &url)
{
    // The desktop has no question for this; the opening itself reports failure.
    return url.isValid() && !url.scheme().isEmpty();
}

bool SystemLinkLauncher::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
