/*
 * Draws a vector asset in one colour at a fixed logical size. The constructor works the size out
 * once from the asset's view box. render() loads the asset again and rasterises it at the asked
 * pixel ratio, and each paint calls it afresh.
 */
#include "widgets/svg_widget.h"

#include <QPainter>
#include <QSvgRenderer>

#include "widgets/assets.h"

namespace {
QString pathOf(const QString &name)
{
    return assetResourcePath(QStringLiteral("assets/svg/") + name);
}
} // namespace

SvgWidget::SvgWidget(const QString &name, quint32 color, std::optional<qreal> size, QWidget *parent)
    : QWidget(parent), m_name(name), m_color(QColor::fromRgba(color))
{
    const qreal width = size.value_or(defaultSize);
    QSvgRenderer renderer(pathOf(name));
    const QSizeF natural = renderer.isValid() ? renderer.viewBoxF().size() : QSizeF();
    // A 48 x 24 view box drawn 26 wide gives a height of 13; an unreadable asset gives a square.
    const qreal height = natural.width() > 0 ? width * natural.height() / natural.width() : width;
    m_drawn = QSizeF(width, height);
    setFixedSize(qCeil(width), qCeil(height));
}

QSize SvgWidget::sizeHint() const
{
    return QSize(qCeil(m_drawn.width()), qCeil(m_drawn.height()));
}

QImage SvgWidget::render(qreal dpr) const
{
    const QSize pixels(qMax(1, qCeil(m_drawn.width() * dpr)), qMax(1, qCeil(m_drawn.height() * dpr)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(pathOf(m_name));
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // SourceIn takes the colour from the fill and scales it by the alpha already drawn, so
        // soft edges stay soft.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), m_color);
    }
    // Set after the painting, which works in device pixels.
    image.setDevicePixelRatio(dpr);
    return image;
}

void SvgWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QRectF(QPointF(0, 0), m_drawn), render(devicePixelRatioF()));
}
