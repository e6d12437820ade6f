#pragma once

// Opening a link with the system's handler for its scheme: the browser, the
// mail client or the telephone application.

#include <QUrl>

#include <memory>

class LinkLauncher {
public:
    virtual ~LinkLauncher() = default;

    // Whether the system has a handler for the link.
    virtual bool canLaunch(const QUrl &url) = 0;
    // Opens the link; false when the system could not.
    virtual bool launch(const QUrl &url) = 0;

    // The launcher of the run: the system one unless a test installed its own.
    static LinkLauncher &instance();
    // Installs a launcher (tests); null puts the system one back.
    static void setInstance(std::unique_ptr<LinkLauncher> launcher);
};

// Hands links to the desktop (QDesktopServices).
class SystemLinkLauncher : public LinkLauncher {
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
};
