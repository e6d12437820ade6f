/*
 * Turns icon names and asset paths into pictures from the compiled-in resources. Both lookups
 * register the resources first and then test that the file exists, so an unknown name ends as a
 * null icon or pixmap instead of a broken one. Asset pictures are scaled from a raster file or
 * drawn from a vector one at the device's pixel size. The widget at the end stores only the path
 * and height and asks for the picture again for its size hint and for each paint.
 */
#include "widgets/app_assets.h"
#include "ui_base/shared_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

// At file scope: the resource initialisers are global functions.
static void initAppResources()
{
    // The initialiser of a function-local static runs once, at the first call, so callers may call
    // this before each lookup.
    static const bool done = [] {
        Q_INIT_RESOURCE(app_icons);
        Q_INIT_RESOURCE(app_assets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The picture an asset path names: the file itself when the resources hold
// it (a design's logo is the same picture on every screen), else its
// drawing of the same name.
QString assetResource(const QString &asset)
{
    initAppResources();
    // A path ending in .svg skips the exact match and goes by its base name: "assets/svg/help.svg"
    // is looked up as ":/assets/images/help.svg".
    if (!asset.isEmpty() && !asset.endsWith(QLatin1String(".svg"))) {
        const QString exact = QStringLiteral(":/") + asset;
        if (QFile::exists(exact))
            return exact;
    }
    const QString base = QFileInfo(asset).completeBaseName();
    if (base.isEmpty())
        return {};
    const QString path = QStringLiteral(":/assets/images/%1.svg").arg(base);
    return QFile::exists(path) ? path : QString();
}
} // namespace

QIcon appIcon(const QString &name)
{
    initAppResources();
    const QString path = QStringLiteral(":/app/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

QPixmap appAssetPixmap(const QString &asset, qreal height, qreal dpr)
{
    const QString path = assetResource(asset);
    if (path.isEmpty() || height <= 0)
        return {};
    if (!path.endsWith(QLatin1String(".svg"))) {
        const QImage source(path);
        if (source.isNull() || source.height() <= 0)
            return {};
        // A height of 40 at ratio 1.5 gives 60 device pixels; the ratio set on the image makes it
        // 40 logical pixels again.
        const int px = qMax(1, qRound(height * dpr));
        QImage img = source.scaledToHeight(px, Qt::SmoothTransformation);
        img.setDevicePixelRatio(dpr);
        return QPixmap::fromImage(std::move(img));
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSizeF natural = renderer.defaultSize();
    // A drawing without a natural height is drawn as a square.
    const qreal width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    const QSize px(qMax(1, qRound(width * dpr)), qMax(1, qRound(height * dpr)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is changed and moved away.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(px)));
    }
    img.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(img));
}

AppAssetImage::AppAssetImage(const QString &asset, int height, QWidget *parent)
    : QWidget(parent), m_asset(asset), m_height(height)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppAssetImage::setAsset(const QString &asset)
{
    m_asset = asset;
    updateGeometry();
    update();
}

QSize AppAssetImage::sizeHint() const
{
    // At ratio 1 device and logical pixels are the same, so the pixmap's size is the hint.
    const QPixmap pm = appAssetPixmap(m_asset, m_height, 1);
    return pm.isNull() ? QSize(m_height, m_height) : pm.size();
}

void AppAssetImage::paintEvent(QPaintEvent *)
{
    const QPixmap pm = appAssetPixmap(m_asset, m_height, devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    const QSizeF logical = pm.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), pm);
}
