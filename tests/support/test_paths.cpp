/*
 * Names screenshot files and creates their folder, taken from the environment or else placed under
 * the current directory.
 */
#include "support/test_paths.h"

#include <QDir>

namespace hbtest {
QString screenshotDir()
{
    QString dir = qEnvironmentVariable("HB_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    // Does no harm when the folder exists, so each call may repeat it.
    QDir().mkpath(dir);
    return dir;
}

QString screenshotPath(const QString &screen, const QString &design, const QString &language, int width)
{
    return QDir(screenshotDir())
        .absoluteFilePath(QStringLiteral("%1_%2_%3_%4.png").arg(screen, design, language).arg(width));
}
} // namespace hbtest
