#include "guest/guest_ui/guest_painters.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "guest/guest_ui/guest_palette.h"
#include "ui_base/paint_bands.h"

namespace {

constexpr double pi = std::numbers::pi;

// A clockwise angle in radians as Qt's counter-clockwise 1/16 degrees.
int qtAngle16(double radians)
{
    return int(std::lround(-radians * 180.0 / pi * 16.0));
}

// Colours go to the painter with 8-bit channels: the raster engine then
// keeps to its faster 32-bit gradient path.
QColor opacity(const QColor &c, double a)
{
    return QColor::fromRgba(guestcolor::withOpacity(c, a).rgba());
}

QColor eight(const QColor &c)
{
    return QColor::fromRgba(c.rgba());
}

} // namespace

namespace guestgeometry {

Orbit orbit(const QSizeF &size, double t)
{
    Orbit o;
    const double u = 2 * pi * t;
    o.centre = QPointF(size.width() / 2, size.height() / 2);
    o.radius = qMin(size.width(), size.height()) / 2 - 4;
    o.arcStart = 4 * pi * t - pi / 2;
    o.arcSweep = pi * (0.35 + 0.55 * (0.5 - 0.5 * std::cos(u)));
    const double pulse = 0.75 + 0.25 * std::sin(u);
    o.coreRadius = 0.2 * o.radius * pulse;
    o.haloRadius = 0.42 * o.radius * pulse;
    return o;
}

QList<Blob> auroraBlobs(const QSizeF &size, double t)
{
    const double v = 2 * pi * t;
    const double w = size.width(), h = size.height();
    const double s = qMax(w, h);
    return {
        {QPointF((0.16 + 0.1 * std::sin(v)) * w, (0.2 + 0.08 * std::cos(v)) * h), 0.58 * s},
        {QPointF((0.88 + 0.07 * std::cos(v + 1.3)) * w, (0.26 + 0.1 * std::sin(2 * v + 0.4)) * h), 0.5 * s},
        {QPointF((0.52 + 0.14 * std::sin(v + 2.6)) * w, (0.86 + 0.06 * std::cos(2 * v + 1.1)) * h), 0.66 * s},
        {QPointF((0.06 + 0.05 * std::cos(2 * v + 3.4)) * w, (0.96 + 0.04 * std::sin(v + 0.7)) * h), 0.42 * s},
    };
}

QList<QPointF> grainDots(const QSizeF &size)
{
    QList<QPointF> dots;
    for (int j = 0; 12 + 24 * j < size.height(); ++j)
        for (int i = 0; 12 + 24 * i < size.width(); ++i)
            dots.append(QPointF(12 + 24 * i, 12 + 24 * j));
    return dots;
}

QList<QPointF> haloNodes(const QSizeF &size, double t)
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = qMin(size.width(), size.height()) / 2;
    const double theta = 2 * pi * t;
    QList<QPointF> nodes;
    for (int i = 0; i < 7; ++i) {
        const double a = theta + 2 * pi * i / 7;
        const double d = (i % 2 == 0 ? 0.8 : 0.66) * r;
        nodes.append(c + QPointF(std::cos(a) * d, std::sin(a) * d));
    }
    return nodes;
}

QRegion haloMovingArea(const QSizeF &size, int bandRows)
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = qMin(size.width(), size.height()) / 2;
    if (r <= 0 || bandRows < 1)
        return {};
    // The links come closest to the centre midway between two nodes; the
    // distance does not change as they turn.
    const auto nodes = haloNodes(size, 0);
    double linkNear = r;
    for (int i = 0; i < 7; ++i) {
        const QPointF a = nodes[i] - c, d = nodes[(i + 1) % 7] - a - c;
        const double s = std::clamp(-QPointF::dotProduct(a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        const QPointF n = a + d * s;
        linkNear = qMin(linkNear, std::hypot(n.x(), n.y()));
    }
    // Ticks (0.94 r, 1.2 pixels wide), ring (0.8 r, 2.4 wide), nodes (9
    // around 0.8 r and 0.66 r) and links (1 wide), with two pixels for the
    // antialiased edges.
    const double outer = qMax(0.94 * r + 0.6, 0.8 * r + 9) + 2;
    const double inner = qMax(0.0, std::min({0.8 * r - 1.2, 0.66 * r - 9, linkNear - 0.5}) - 2);
    const QRect canvas(QPoint(0, 0), size.toSize());
    QRegion area;
    const int top = int(std::floor(c.y() - outer)), bottom = int(std::ceil(c.y() + outer));
    for (int y = top; y < bottom; y += bandRows) {
        const int rows = qMin(bandRows, bottom - y);
        // The band's rows nearest to and farthest from the centre's height.
        const double above = c.y() - (y + rows), below = y - c.y();
        const double nearest = qMax(0.0, qMax(above, below));
        const double farthest = qMax(std::fabs(above), std::fabs(below));
        if (nearest >= outer)
            continue;
        const double half = std::sqrt(outer * outer - nearest * nearest);
        const int left = int(std::floor(c.x() - half)), right = int(std::ceil(c.x() + half));
        if (farthest < inner) {
            const double hole = std::sqrt(inner * inner - farthest * farthest);
            const int holeLeft = int(std::ceil(c.x() - hole)), holeRight = int(std::floor(c.x() + hole));
            area += QRect(left, y, holeLeft - left, rows) & canvas;
            area += QRect(holeRight, y, right - holeRight, rows) & canvas;
        } else {
            area += QRect(left, y, right - left, rows) & canvas;
        }
    }
    return area;
}

} // namespace guestgeometry

void GuestOrbitPainter::paint(QPainter &p, const QSizeF &size, double t) const
{
    const auto o = guestgeometry::orbit(size, t);
    if (o.radius <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(o.centre.x() - o.radius, o.centre.y() - o.radius, 2 * o.radius, 2 * o.radius);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(opacity(color, 0.14), 3.5));
    p.drawEllipse(circle);

    p.setPen(QPen(color, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(circle, qtAngle16(o.arcStart), qtAngle16(o.arcSweep));

    p.setPen(Qt::NoPen);
    p.setBrush(opacity(color, 0.85));
    p.drawEllipse(o.centre, o.coreRadius, o.coreRadius);
    p.setBrush(opacity(color, 0.1));
    p.drawEllipse(o.centre, o.haloRadius, o.haloRadius);
    p.restore();
}

void GuestAuroraPainter::paint(QPainter &p, const QSizeF &size, double t, const QRectF &area) const
{
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    p.save();
    QLinearGradient base(0, 0, w, h);
    base.setColorAt(0, eight(guestcolor::mix(baseColor, Qt::white, 0.07)));
    base.setColorAt(0.55, eight(baseColor));
    base.setColorAt(1, eight(guestcolor::mix(baseColor, Qt::black, 0.3)));
    p.fillRect(area, base);

    // Each blob's gradient is fully transparent at its rim and beyond, so
    // filling the circle's bounding box (within the canvas) paints the circle
    // exactly, without the cost of an antialiased edge.
    const QRectF canvas = area;
    const auto blobs = guestgeometry::auroraBlobs(size, t);
    for (int k = 0; k < 4 && k < colors.size(); ++k) {
        const auto &b = blobs[k];
        QRadialGradient g(b.centre, b.radius);
        g.setColorAt(0, opacity(colors[k], 0.55));
        g.setColorAt(0.45, opacity(colors[k], 0.16));
        g.setColorAt(1, opacity(colors[k], 0));
        g.setSpread(QGradient::PadSpread);
        const QRectF box(b.centre.x() - b.radius, b.centre.y() - b.radius, 2 * b.radius, 2 * b.radius);
        p.fillRect(box & canvas, g);
    }
    p.restore();
}

namespace {
// The grain dots: faint white, of a radius of 0.9 units.
constexpr qreal grainDotRadius = 0.9;

void grainDotStyle(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.05f));
}

// The vignette: clear out to 0.55 of its radius, then darkening to 0.38 at
// the radius and beyond.
constexpr double vignetteClear = 0.55;
constexpr float vignetteEdge = 0.38f;

QPointF vignetteCentre(const QSizeF &size)
{
    return QPointF(size.width() / 2, 0.4 * size.height());
}

double vignetteRadius(const QSizeF &size)
{
    return 1.1 * qMin(size.width(), size.height());
}
} // namespace

void GuestGrainPainter::paintDot(QPainter &p, const QPointF &centre)
{
    grainDotStyle(p);
    p.drawEllipse(centre, grainDotRadius, grainDotRadius);
}

void GuestGrainPainter::paintVignette(QPainter &p, const QSizeF &size, const QRectF &area)
{
    QRadialGradient v(vignetteCentre(size), vignetteRadius(size));
    v.setColorAt(0, Qt::transparent);
    v.setColorAt(vignetteClear, Qt::transparent);
    v.setColorAt(1, QColor::fromRgbF(0, 0, 0, vignetteEdge));
    v.setSpread(QGradient::PadSpread);
    p.fillRect(area, v);
}

double GuestGrainPainter::vignetteOpacity(const QSizeF &size, const QPointF &point)
{
    const double radius = vignetteRadius(size);
    if (radius <= 0)
        return 0;
    const QPointF d = point - vignetteCentre(size);
    const double r = std::hypot(d.x(), d.y()) / radius;
    return double(vignetteEdge) * std::clamp((r - vignetteClear) / (1 - vignetteClear), 0.0, 1.0);
}

void GuestGrainPainter::paint(QPainter &p, const QSizeF &size) const
{
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    p.save();
    grainDotStyle(p);
    // The dots lie on whole logical units. Where the painter maps those to
    // whole device pixels (a plain scale of a whole or half number and a
    // whole shift), every dot covers its pixels alike: one is drawn into a
    // small picture and that picture is copied to every dot, a fraction of
    // the work of a thousand antialiased ellipses. Elsewhere each is drawn.
    const QTransform m = p.deviceTransform();
    const qreal scale = m.m11();
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    const bool stamped = m.type() <= QTransform::TxScale && m.m22() == scale && scale > 0 && whole(2 * scale)
        && whole(m.dx()) && whole(m.dy());
    const QList<QPointF> dots = guestgeometry::grainDots(size);
    if (stamped && !dots.isEmpty()) {
        // The dot at the centre of a 4 x 4 unit picture (its radius and
        // antialiased edge stay well inside).
        constexpr qreal half = 2;
        const int px = int(std::lround(2 * half * scale));
        QImage stamp(px, px, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        {
            QPainter sp(&stamp);
            sp.scale(scale, scale);
            paintDot(sp, QPointF(half, half));
        }
        const QTransform world = p.worldTransform();
        p.resetTransform();
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        stamp.setDevicePixelRatio(dpr);
        // Device pixels to the painter's device-independent ones.
        for (const QPointF &d : dots) {
            const QPointF topLeft = m.map(d - QPointF(half, half));
            p.drawImage(QPointF(topLeft.x() / dpr, topLeft.y() / dpr), stamp);
        }
        p.setWorldTransform(world);
    } else {
        for (const QPointF &d : dots)
            p.drawEllipse(d, grainDotRadius, grainDotRadius);
    }
    paintVignette(p, size, QRectF(0, 0, w, h));
    p.restore();
}

namespace {
QRectF haloCircle(const QPointF &c, double radius)
{
    return QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
}
} // namespace

void GuestHaloPainter::paintStill(QPainter &p, const QSizeF &size) const
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = qMin(size.width(), size.height()) / 2;
    if (r <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Glow.
    QRadialGradient glow(c, r);
    glow.setColorAt(0, opacity(color, 0.36));
    glow.setColorAt(0.5, opacity(color, 0.1));
    glow.setColorAt(1, opacity(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, r, r);

    // Inner circle (clear of the ticks and the ring, which pass outside it).
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1.0));
    p.drawEllipse(haloCircle(c, 0.66 * r));
    p.restore();
}

namespace {

// The raster engine hands a fill of many scanlines to its thread pool in
// parts; for the thin lines of the halo, waking the pool on every frame costs
// far more than the drawing. The moving parts are therefore drawn as many
// short pieces, each a fill of a few scanlines.
constexpr double kPieceSpan = 8.0; // per piece: at most this many pixels along a ring, or rows of a line

// Pieces of `sweepDegrees` along a circle of `radius` (Qt degrees, growing
// counter-clockwise on screen).
int piecesFor(double radius, double sweepDegrees)
{
    const double length = radius * std::fabs(sweepDegrees) * pi / 180.0;
    return std::clamp(int(std::ceil(length / kPieceSpan)), 1, 180);
}

// A straight stroke from a to b of half width `half` with round ends, as the
// stroker outlines it, filled with the painter's brush. Each end is made of
// capSteps chords (straying from the round cap by half · (1 − cos(π /
// 2capSteps)) at most). Filling the outline costs a fraction of stroking the
// same line.
void fillRoundSegment(QPainter &p, const QPointF &a, const QPointF &b, double half, int capSteps)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return;
    const QPointF u = d / length * half; // along the stroke, half its width long
    const QPointF n(-u.y(), u.x());
    std::array<QPointF, 4 + 2 * 16> outline;
    capSteps = std::clamp(capSteps, 1, 16);
    int count = 0;
    outline[count++] = a + n;
    outline[count++] = b + n;
    for (int k = 1; k < capSteps; ++k) {
        const double phi = pi * k / capSteps;
        outline[count++] = b + n * std::cos(phi) + u * std::sin(phi);
    }
    outline[count++] = b - n;
    outline[count++] = a - n;
    for (int k = 1; k < capSteps; ++k) {
        const double phi = pi * k / capSteps;
        outline[count++] = a - n * std::cos(phi) - u * std::sin(phi);
    }
    p.drawPolygon(outline.data(), count, Qt::WindingFill);
}

// A disc as a polygon, kept for each radius: drawing it skips turning four
// curves into lines on every frame. A path cuts its curves into lines half as
// finely as the raster engine does, so it is cut at twice the size and
// scaled down: the same lines, the same pixels as drawEllipse.
void fillDisc(QPainter &p, const QPointF &centre, double radius)
{
    thread_local std::vector<std::pair<double, QPolygonF>> kept;
    auto it = std::find_if(kept.begin(), kept.end(), [radius](const auto &k) { return k.first == radius; });
    if (it == kept.end()) {
        constexpr double finer = 2;
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), radius * finer, radius * finer);
        QPolygonF outline = disc.toFillPolygon();
        for (QPointF &point : outline)
            point /= finer;
        kept.emplace_back(radius, std::move(outline));
        it = std::prev(kept.end());
    }
    p.drawPolygon(it->second.translated(centre), Qt::WindingFill);
}

// The ring's sweep, drawn piece by piece into a layer that adds what it
// receives: where two pieces meet, their antialiased edges add up to the
// whole stroke, so no seam shows. The layer then goes over the canvas.
void paintRing(QPainter &p, const QPointF &c, double radius, double headDegrees, const QColor &color,
               QImage &layer)
{
    constexpr double width = 2.4;
    constexpr double visible = 0.45; // of the turn, counter-clockwise from the head
    const double reach = radius + width;
    const QRectF box(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
    const QRect outer = box.toAlignedRect();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qCeil(outer.width() * dpr), qCeil(outer.height() * dpr));
    if (layer.size() != pixels || layer.devicePixelRatio() != dpr) {
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
    }
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setCompositionMode(QPainter::CompositionMode_Plus);
        lp.translate(-outer.topLeft());
        QConicalGradient sweep(c, headDegrees);
        sweep.setColorAt(0, color);
        sweep.setColorAt(visible, opacity(color, 0));
        sweep.setColorAt(1, opacity(color, 0));
        lp.setPen(QPen(QBrush(sweep), width, Qt::SolidLine, Qt::FlatCap));
        lp.setBrush(Qt::NoBrush);
        // Chords of a few pixels: they stray from the circle by a few
        // hundredths of a pixel, and a line is far cheaper to stroke than an
        // arc.
        const double total = 360.0 * visible;
        const int pieces = piecesFor(radius, total);
        const auto point = [&](double degrees) {
            const double a = degrees * pi / 180.0;
            return c + QPointF(std::cos(a) * radius, -std::sin(a) * radius);
        };
        QPointF from = point(headDegrees);
        for (int i = 1; i <= pieces; ++i) {
            const QPointF to = point(headDegrees + total * i / pieces);
            lp.drawLine(QLineF(from, to));
            from = to;
        }
    }
    // In bands of rows: when only the moving area is repainted, the clip is
    // not a plain rectangle and a tall image would go to the raster engine's
    // thread pool.
    paintInBands(p, QRectF(outer), [&](QPainter &band) { band.drawImage(QPointF(outer.topLeft()), layer); });
}

// A straight line as pieces of a few scanlines each. The pieces meet with
// flat ends; the line's own ends reach half the pen's width further, as a
// square cap does.
void paintLineInPieces(QPainter &p, const QPointF &a, const QPointF &b, double penWidth)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return;
    const QPointF unit = d / length;
    const QPointF from = a - unit * (penWidth / 2), to = b + unit * (penWidth / 2);
    const int pieces = std::clamp(int(std::ceil(std::fabs(to.y() - from.y()) / kPieceSpan)), 1, 200);
    for (int i = 0; i < pieces; ++i)
        p.drawLine(QLineF(from + (to - from) * (double(i) / pieces), from + (to - from) * (double(i + 1) / pieces)));
}

} // namespace

void GuestHaloPainter::paintMoving(QPainter &p, const QSizeF &size, double t, QImage *ringLayer) const
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = qMin(size.width(), size.height()) / 2;
    if (r <= 0)
        return;
    const double theta = 2 * pi * t;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Ticks: sixty arcs of 2.1° clockwise from θ + i 6°, each drawn on its
    // own as its chord (0.04 px from the arc at most).
    // Each is filled as the outline of a round-capped 1.2 pixel pen.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.3f));
    const double tickRadius = 0.94 * r;
    const double tickSpan = 0.036651914291880916;
    for (int i = 0; i < 60; ++i) {
        const double a = theta + 2 * pi * i / 60, b = a + tickSpan;
        fillRoundSegment(p, c + QPointF(std::cos(a), std::sin(a)) * tickRadius,
                    c + QPointF(std::cos(b), std::sin(b)) * tickRadius, 0.6, 8);
    }

    // Ring: the sweep runs clockwise from the angle −2θ, transparent up to
    // 0.55 of the turn, then to the full colour; counter-clockwise from the
    // head (as Qt counts), full colour fading out over 0.45 of the turn.
    QImage scratch;
    paintRing(p, c, 0.8 * r, 2 * theta * 180.0 / pi, color, ringLayer ? *ringLayer : scratch);

    // Links and nodes.
    const auto nodes = guestgeometry::haloNodes(size, t);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1.0, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 7; ++i)
        paintLineInPieces(p, nodes[i], nodes[(i + 1) % 7], 1.0);
    p.setPen(Qt::NoPen);
    for (int j = 0; j < 7; ++j) {
        p.setBrush(opacity(color, 0.1 + 0.2 * (0.5 + 0.5 * std::sin(j + 2 * theta))));
        fillDisc(p, nodes[j], 9);
        p.setBrush(j % 2 == 1 ? QColor(Qt::white) : color);
        fillDisc(p, nodes[j], 2.8);
    }
    p.restore();
}
