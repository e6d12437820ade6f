#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "app/start/my_app.h"
#include "constants.h"
#include "services/app_settings.h"
#include "widgets/startup_splash.h"

int main(int argc, char *argv[])
{
    // The command line has no effect beyond what Qt itself reads.
    QApplication app(argc, argv);
    QApplication::setApplicationName(constants::appName);

    // Backend addresses, access code and connectivity host: a malformed value
    // stops the start with a message that names it.
    const AppSettingsLoad settings =
        loadAppSettings(defaultSettingsFilePath(), QProcessEnvironment::systemEnvironment());
    if (!settings.ok()) {
        const QString text = QStringLiteral("Hearthbox cannot start because of its settings:\n\n")
            + settings.problems.join(u'\n');
        std::fprintf(stderr, "%s\n", qPrintable(text));
        QMessageBox::critical(nullptr, constants::appName, text);
        return 1;
    }
    setAppSettings(settings.settings);

    // The window stays hidden until the start-up road has chosen its first
    // screen; the road starts with the event loop.
    MyApp root;
    StartupSplash::instance().hold([&root] { root.showWindow(); });
    return app.exec();
}
