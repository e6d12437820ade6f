#include "ui_base/shared_icon.h"

#include <QAtomicInteger>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

namespace {
// A PNG or JPEG file read as the format its name gives. QIcon would read it
// through a QImageReader that first offers the file to every image-format
// plug-in (loading each of them, JPEG's library with it) before Qt's own PNG
// reader takes it; the start-up logo paid for that before the first frame.
QIcon rasterIcon(const QString &path)
{
    QByteArray format;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        format = QByteArrayLiteral("png");
    else if (path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
             || path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
        format = QByteArrayLiteral("jpeg");
    else
        return QIcon(path);
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image))
        return QIcon(path);
    return QIcon(QPixmap::fromImage(std::move(image)));
}

// An icon drawn from an SVG file. Qt's own engine for such files reads the
// whole file to check it when the icon is made, and again for every size it
// draws; this one reads it once, when it is first needed, and keeps the
// document. It draws as Qt's engine does: the picture rendered at the size
// asked for (kept to the file's proportions) on a transparent image, kept in
// the pixmap cache. The other modes (a disabled control's greyed icon, ...)
// are left to Qt's engine, made when first asked for.
class SvgFileIconEngine final : public QIconEngine
{
public:
    explicit SvgFileIconEngine(const QString &path) : m_path(path) {}
    QIconEngine *clone() const override { return new SvgFileIconEngine(m_path); }
    bool isNull() override { return !document().isValid(); }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal)
            return qtIcon().actualSize(size, mode, state);
        return fitted(size);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal)
            return qtIcon().pixmap(size, mode, state);
        const QString key = m_cacheKey + QString::number(size.width()) + QLatin1Char('x')
            + QString::number(size.height()) + QLatin1Char('_') + QString::number(int(state));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        const QSize actual = fitted(size);
        if (actual.isEmpty())
            return pm;
        QImage img(actual, QImage::Format_ARGB32_Premultiplied);
        img.fill(0x00000000);
        {
            QPainter p(&img);
            document().render(&p);
        }
        pm = QPixmap::fromImage(img);
        QPixmapCache::insert(key, pm);
        return pm;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        QSize pixmapSize = rect.size();
        if (painter->device())
            pixmapSize *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(pixmapSize, mode, state));
    }

private:
    QSvgRenderer &document()
    {
        if (!m_document)
            m_document = std::make_unique<QSvgRenderer>(m_path);
        return *m_document;
    }
    // The size drawn for `size`: the file's own size scaled to fit it.
    QSize fitted(const QSize &size)
    {
        if (!document().isValid())
            return {};
        QSize actual = document().defaultSize();
        if (!actual.isNull())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual.isEmpty() ? QSize() : actual;
    }
    QIcon &qtIcon()
    {
        if (m_qtIcon.isNull())
            m_qtIcon = QIcon(m_path);
        return m_qtIcon;
    }

    static QString nextCacheKey()
    {
        static QAtomicInteger<quint64> serial;
        return QStringLiteral("hb_svgicon_%1_").arg(++serial);
    }

    QString m_path;
    QString m_cacheKey = nextCacheKey();
    std::unique_ptr<QSvgRenderer> m_document;
    QIcon m_qtIcon;
};

QIcon vectorIcon(const QString &path)
{
    return QIcon(new SvgFileIconEngine(path));
}
} // namespace

QIcon sharedIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    const auto known = icons.constFind(path);
    if (known != icons.constEnd())
        return *known;
    if (path.isEmpty())
        return {};
    const QIcon icon = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? vectorIcon(path) : rasterIcon(path);
    icons.insert(path, icon);
    return icon;
}
