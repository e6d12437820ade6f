#pragma once

// The raster engine hands a fill that yields many spans (about 96 and more:
// a shape a few dozen rows high is enough) to its thread pool in parts and
// waits for them. For the small shapes of a widget, and for a widget painted
// again and again because a backdrop moves behind it, waking the pool costs
// far more than the painting. paintInBands paints `area` in bands of `rows`
// rows, each clipped to its band, so that no single fill is large enough to
// be split; every pixel is painted once, as without the bands.

#include <QPainter>
#include <QRect>

#include <utility>

template <typename Paint>
void paintInBands(QPainter &p, const QRect &area, Paint &&paint, int rows = 4)
{
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        p.save();
        p.setClipRect(QRect(area.left(), y, area.width(), qMin(rows, area.bottom() + 1 - y)), Qt::IntersectClip);
        paint(p);
        p.restore();
    }
}
