#include "guest/guest_ui/guest_assets.h"
#include "ui_base/shared_icon.h"

#include <QFile>

static void initGuestAssets()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(guest_assets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
QString resourceOf(const QString &assetPath)
{
    initGuestAssets();
    const QString direct = QStringLiteral(":/") + assetPath;
    if (QFile::exists(direct))
        return direct;
    const qsizetype dot = assetPath.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString svg = QStringLiteral(":/") + assetPath.left(dot) + QStringLiteral(".svg");
        if (QFile::exists(svg))
            return svg;
    }
    return {};
}
} // namespace

QIcon guestAssetIcon(const QString &assetPath)
{
    // One icon per asset for the run, so a view that paints an asset on
    // every frame of an animation does not decode and draw it again.
    return sharedIcon(resourceOf(assetPath));
}

bool guestAssetExists(const QString &assetPath)
{
    return !resourceOf(assetPath).isEmpty();
}

QIcon guestLogo(const DesignModel &design)
{
    return guestAssetIcon(design.logo);
}

QString guestFlagAsset(const QString &language)
{
    if (language == QLatin1String("es"))
        return QStringLiteral("assets/svg/spain.svg");
    if (language == QLatin1String("fr"))
        return QStringLiteral("assets/svg/france.svg");
    return QStringLiteral("assets/svg/usa.svg");
}

QIcon guestFlag(const QString &language)
{
    return guestAssetIcon(guestFlagAsset(language));
}
