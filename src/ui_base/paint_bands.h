#pragma once

// The raster engine hands a fill that yields many spans (about 96 and more:
// a shape a few dozen rows high is enough) to its thread pool in parts and
// waits for them. For the small shapes of a widget, and for a widget painted
// again and again because a backdrop moves behind it, waking the pool costs
// far more than the painting. paintInBands runs `paint` once per band of
// `deviceRows` device rows over `area` (the painter's coordinates), each run
// clipped to its band, so that no single fill is large enough to be split;
// every pixel is painted once, as without the bands. When whole device rows
// cannot be had (a fractional pixel ratio or offset, or a scale), or the area
// is no taller than one band, it paints once, unclipped.

#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <cmath>

template <typename Paint>
void paintInBands(QPainter &p, const QRectF &area, Paint &&paint, int deviceRows = 12)
{
    const QTransform &t = p.worldTransform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx())
                       && t.dy() == std::floor(t.dy()) && dpr == std::floor(dpr);
    if (!whole || area.height() * dpr <= deviceRows) {
        paint(p);
        return;
    }
    const qreal step = qMax<qreal>(1, std::floor(deviceRows / dpr));
    for (qreal y = std::floor(area.top()); y < area.bottom(); y += step) {
        p.save();
        p.setClipRect(QRectF(std::floor(area.left()), y, std::ceil(area.width()) + 2, step), Qt::IntersectClip);
        paint(p);
        p.restore();
    }
}
