#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QImage;
class QPainter;
class QRegion;

// The painters of the kit's moving parts. Angles are in radians from 3
// o'clock, growing clockwise on screen; t is the animation value, 0 <= t < 1.
// Qt counts its arc and conical-gradient angles the other way round; the
// painters convert.

namespace guestgeometry {

// The loader at t on a canvas of `size`.
struct Orbit {
    QPointF centre;
    qreal radius = 0; // r: half the shortest side less 4
    qreal arcStart = 0; // 4πt − π/2
    qreal arcSweep = 0; // π (0.35 + 0.55 (0.5 − 0.5 cos 2πt))
    qreal coreRadius = 0; // 0.2 r (0.75 + 0.25 sin 2πt)
    qreal haloRadius = 0; // 0.42 r (0.75 + 0.25 sin 2πt)
};
Orbit orbit(const QSizeF &size, double t);

// One aurora blob: centre and radius.
struct Blob {
    QPointF centre;
    qreal radius = 0;
};
QList<Blob> auroraBlobs(const QSizeF &size, double t);

// The centres of the grain dots, row by row.
QList<QPointF> grainDots(const QSizeF &size);

// The seven halo nodes at t.
QList<QPointF> haloNodes(const QSizeF &size, double t);

// Where the halo's moving parts can paint on a canvas of `size`, at any t: a
// ring around the still centre, as rectangles of `bandRows` rows (each at
// most two: the left and right of the centre).
QRegion haloMovingArea(const QSizeF &size, int bandRows);

} // namespace guestgeometry

// The loader: track, sweeping arc, pulsing core and its halo.
struct GuestOrbitPainter {
    QColor color;
    void paint(QPainter &p, const QSizeF &size, double t) const;
    bool shouldRepaint(const GuestOrbitPainter &old) const { return old.color != color; }
};

// The backdrop's lower layer: a diagonal gradient and four moving blobs.
struct GuestAuroraPainter {
    QColor baseColor;
    QList<QColor> colors; // at least four; only the first four are drawn
    void paint(QPainter &p, const QSizeF &size, double t) const { paint(p, size, t, QRectF(QPointF(), size)); }
    // Paints the aurora of a `size` canvas over `area`, which may reach past
    // the canvas (the picture continues there).
    void paint(QPainter &p, const QSizeF &size, double t, const QRectF &area) const;
    bool shouldRepaint(const GuestAuroraPainter &old) const
    {
        return old.baseColor != baseColor || old.colors != colors;
    }
};

// The backdrop's upper layer: a grid of faint dots and, over them, a
// vignette. It does not move.
struct GuestGrainPainter {
    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const GuestGrainPainter &) const { return false; }

    // Its parts, for a view that puts them together itself: one dot, and the
    // vignette of a `size` canvas over `area` (which may reach past the
    // canvas: the gradient continues there).
    static void paintDot(QPainter &p, const QPointF &centre);
    static void paintVignette(QPainter &p, const QSizeF &size, const QRectF &area);
    // The vignette's opacity at `point` of a `size` canvas, 0 to 1.
    static double vignetteOpacity(const QSizeF &size, const QPointF &point);
};

// The halo: glow, turning ticks, turning gradient ring, inner circle and
// seven linked, pulsing nodes.
struct GuestHaloPainter {
    QColor color;
    void paint(QPainter &p, const QSizeF &size, double t) const
    {
        paintStill(p, size);
        paintMoving(p, size, t);
    }
    // The parts that do not move (glow and inner circle), which a view keeps
    // in an image, and the parts that do, drawn over them.
    void paintStill(QPainter &p, const QSizeF &size) const;
    // The ring is drawn in an image of its own before it goes over the
    // canvas: a view passes one that it keeps between frames.
    void paintMoving(QPainter &p, const QSizeF &size, double t, QImage *ringLayer = nullptr) const;
    bool shouldRepaint(const GuestHaloPainter &old) const { return old.color != color; }
};
