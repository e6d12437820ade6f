/*
 * Shows messages as notices, opens links of a few schemes and builds a background brush. Messages
 * go through notify(), which drops them when there is no navigator; openUrl() reports a refused or
 * failed launch the same way.
 */
#include "ui_base/ui_helpers.h"

#include "constants.h"
#include "services/link_launcher.h"
#include "ui_base/navigation.h"

#include <QLinearGradient>
#include <QUrl>

namespace {
void notify(const Notice &notice)
{
    if (Navigator *nav = Navigator::current())
        nav->showNotice(notice);
}
} // namespace

void displayErrorMessage(const QString &message)
{
    displayErrorMessage(message, 5);
}

void displayErrorMessage(const QString &message, int seconds)
{
    if (message.isEmpty())
        return;
    // A negative time counts as 0 ms.
    notify({QStringLiteral("Error"), message, QColor::fromRgba(0xFFF44336), true, std::max(seconds, 0) * 1000});
}

int readingSeconds(const QString &text)
{
    constexpr qsizetype kAtOnce = 75;
    constexpr qsizetype kPerSecond = 15;
    // The division rounds up: up to 75 characters give 5 s, 76 give 6 s, and 100 give 5 + (25 +
    // 14) / 15 = 7 s.
    return 5 + int((std::max<qsizetype>(text.size() - kAtOnce, 0) + kPerSecond - 1) / kPerSecond);
}

void displaySuccessMessage(const QString &message, int seconds)
{
    notify({constants::appName, message, QColor::fromRgba(0xFF4CAF50), false, std::max(seconds, 0) * 1000});
}

void openUrl(const QString &text)
{
    const QUrl url(text);
    // Malformed text ends here silently; empty text goes on, matches no scheme and gets the error
    // notice.
    if (!text.isEmpty() && !url.isValid())
        return;
    // Links come from outside (the update file, vault entries, signed links):
    // only these schemes go to the system; anything else could start a program.
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel")};
    LinkLauncher &launcher = LinkLauncher::instance();
    if (allowed.contains(url.scheme().toLower()) && launcher.canLaunch(url) && launcher.launch(url))
        return;
    displayErrorMessage(QStringLiteral("Could not launch this url!"));
}

QBrush getDecorationMain(const DesignModel &design)
{
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    const QColor background = QColor::fromRgba(design.backgroundColor);
    // Both stops take the same colour, so the gradient paints as one flat colour.
    gradient.setColorAt(0, background);
    gradient.setColorAt(1, background);
    return QBrush(gradient);
}
