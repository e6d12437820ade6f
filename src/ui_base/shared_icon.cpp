#include "ui_base/shared_icon.h"

#include <QHash>
#include <QImageReader>
#include <QPixmap>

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
} // namespace

QIcon sharedIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    const auto known = icons.constFind(path);
    if (known != icons.constEnd())
        return *known;
    if (path.isEmpty())
        return {};
    const QIcon icon = rasterIcon(path);
    icons.insert(path, icon);
    return icon;
}
