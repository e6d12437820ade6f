#include <QApplication>
#include <QMessageBox>

#include <cstdio>

#include "constants.h"
#include "services/app_settings.h"

int main(int argc, char *argv[])
{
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
    return 0;
}
