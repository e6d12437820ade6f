/*
 * Maps asset paths and icon names to resource files, registering the resources before the first
 * lookup and giving a null picture for a missing file.
 */
#include "widgets/assets.h"
#include "ui_base/shared_icon.h"

#include <QFile>

static void initAssets()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(assets);
        Q_INIT_RESOURCE(widget_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QString assetResourcePath(const QString &asset)
{
    initAssets();
    QString path = asset;
    // Leading slashes go, so "/assets/images/logo.png" and "assets/images/logo.png" give the same
    // resource path.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral(":/") + path;
}

QPixmap assetPixmap(const QString &asset)
{
    const QString path = assetResourcePath(asset);
    if (!QFile::exists(path))
        return {};
    return QPixmap(path);
}

QIcon widgetIcon(const QString &name)
{
    initAssets();
    const QString path = QStringLiteral(":/widgets/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}
