#include "services/link_launcher.h"

#include <QDesktopServices>

namespace {
std::unique_ptr<LinkLauncher> &current()
{
    static std::unique_ptr<LinkLauncher> launcher = std::make_unique<SystemLinkLauncher>();
    return launcher;
}
} // namespace

LinkLauncher &LinkLauncher::instance()
{
    return *current();
}

void LinkLauncher::setInstance(std::unique_ptr<LinkLauncher> launcher)
{
    current() = launcher ? std::move(launcher) : std::make_unique<SystemLinkLauncher>();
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
