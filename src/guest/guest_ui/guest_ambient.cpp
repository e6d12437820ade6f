#include "guest/guest_ui/guest_ambient.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define HB_GUEST_SSE2
#endif

#include "ui_base/motion.h"

// --- Ambient animation ----------------------------------------------------

namespace {
// A frame interval for motion of `pxPerMs` that should move at most `step`
// pixels a frame, within [minMs, maxMs].
int intervalFor(double pxPerMs, double step, int minMs, int maxMs)
{
    if (pxPerMs <= 0)
        return maxMs;
    return qBound(minMs, int(step / pxPerMs), maxMs);
}
} // namespace

GuestAmbientAnimation::GuestAmbientAnimation(int cycleMs, QObject *parent)
    : QObject(parent), m_cycleMs(qMax(1, cycleMs))
{
    connect(Motion::instance(), &Motion::changed, this, &GuestAmbientAnimation::follow);
}

void GuestAmbientAnimation::setValue(double t)
{
    t = t - std::floor(t);
    if (isRunning()) {
        m_origin = t;
        m_clock.restart();
    }
    if (t == m_value)
        return;
    m_value = t;
    emit valueChanged(m_value);
}

void GuestAmbientAnimation::start()
{
    m_wanted = true;
    follow();
}

void GuestAmbientAnimation::stop()
{
    m_wanted = false;
    follow();
}

int GuestAmbientAnimation::frameMs() const
{
    int ms = 0;
    for (const View &v : m_views)
        if (v.shown && (ms == 0 || v.frameMs < ms))
            ms = v.frameMs;
    return ms > 0 ? ms : defaultFrameMs;
}

void GuestAmbientAnimation::join(QWidget *view, int frameMs)
{
    frameMs = qMax(1, frameMs);
    for (View &v : m_views) {
        if (v.object == view) {
            v.frameMs = frameMs;
            follow();
            return;
        }
    }
    m_views.append(View{view, frameMs, view->isVisible()});
    view->installEventFilter(this);
    connect(view, &QObject::destroyed, this, [this](QObject *gone) {
        m_views.removeIf([gone](const View &v) { return v.object == gone; });
        follow();
    });
    follow();
}

bool GuestAmbientAnimation::eventFilter(QObject *watched, QEvent *event)
{
    // A minimised window sends its widgets hide events (and show events when
    // it comes back) while they stay "visible".
    if (event->type() == QEvent::Show)
        setViewShown(watched, true);
    else if (event->type() == QEvent::Hide)
        setViewShown(watched, false);
    return false;
}

void GuestAmbientAnimation::setViewShown(QObject *view, bool shown)
{
    for (View &v : m_views) {
        if (v.object == view && v.shown != shown) {
            v.shown = shown;
            follow();
            return;
        }
    }
}

void GuestAmbientAnimation::follow()
{
    const bool anyShown = m_views.isEmpty()
        || std::any_of(m_views.cbegin(), m_views.cend(), [](const View &v) { return v.shown; });
    const bool run = m_wanted && anyShown && !Motion::reducedMotion();
    if (!run) {
        m_timer.stop();
        return;
    }
    const int ms = frameMs();
    if (isRunning() && ms == m_timerMs)
        return;
    if (!isRunning()) {
        // Resume from the value where it stopped.
        m_origin = m_value;
        m_clock.start();
    }
    m_timerMs = ms;
    m_timer.start(ms, Qt::PreciseTimer, this);
}

void GuestAmbientAnimation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    double t = m_origin + double(m_clock.elapsed()) / m_cycleMs;
    t -= std::floor(t);
    if (t == m_value)
        return;
    m_value = t;
    emit valueChanged(m_value);
}

// --- Backdrop ---------------------------------------------------------------

GuestBackdrop::GuestBackdrop(GuestAmbientAnimation *animation, const GuestPalette &palette, QWidget *parent)
    : QWidget(parent), m_animation(animation)
{
    m_aurora.baseColor = palette.backdropBase;
    m_aurora.colors = palette.auroraColors;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (animation) {
        m_shownT = animation->value();
        connect(animation, &GuestAmbientAnimation::valueChanged, this, &GuestBackdrop::onValue);
        animation->join(this, frameMs());
    }
}

int GuestBackdrop::frameMs() const
{
    // The fastest blob centre moves about 0.2 x 2π of the longer side per
    // cycle; the blobs are hundreds of pixels wide and soft, so 4 pixels a
    // frame cannot be seen.
    const int cycle = m_animation ? m_animation->cycleMs() : GuestAmbientAnimation::guestCycleMs;
    const double speed = 0.2 * 2 * M_PI * qMax(width(), height()) / cycle;
    return intervalFor(speed, 4.0, 40, 250);
}

void GuestBackdrop::onValue(double t)
{
    // Ticks come at the pace of the fastest view of the animation; this one
    // moves on when the aurora has moved by its own interval. A jump while
    // the animation stands still always shows.
    double d = std::fabs(t - m_shownT);
    d = qMin(d, 1.0 - d);
    const bool running = m_animation && m_animation->isRunning();
    if (running && d * m_animation->cycleMs() < 0.9 * frameMs())
        return;
    m_shownT = t;
    update();
}

void GuestBackdrop::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_animation)
        m_animation->join(this, frameMs());
}

void GuestBackdrop::setGuestPalette(const GuestPalette &palette)
{
    GuestAuroraPainter next{palette.backdropBase, palette.auroraColors};
    const bool repaint = next.shouldRepaint(m_aurora);
    m_aurora = std::move(next);
    if (repaint) {
        m_frameT = -1;
        update();
    }
}

void GuestBackdrop::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    setAttribute(Qt::WA_OpaquePaintEvent, m_cornerRadius == 0);
    update();
}

namespace {

// Two pixels mixed a/8 and b/8 (a + b = 8), all four channels at once: the
// red-blue and alpha-green pairs each fit in one 32-bit word with room to
// multiply by 8.
inline quint32 blend8(quint32 p, quint32 q, quint32 a, quint32 b)
{
    const quint32 rb = (((p & 0x00FF00FFu) * a + (q & 0x00FF00FFu) * b) >> 3) & 0x00FF00FFu;
    const quint32 ag = ((((p >> 8) & 0x00FF00FFu) * a + ((q >> 8) & 0x00FF00FFu) * b) << 5) & 0xFF00FF00u;
    return rb | ag;
}

// Bilinear enlargement by exactly 4 with pixel centres aligned, cropped to
// dst's size (at most 4 times src's, both 32-bit). A destination pixel 4i + k
// lies at source position i + (2k - 3) / 8: pixels k = 0, 1 mix i - 1 and i by
// 3:5 and 1:7, pixels k = 2, 3 mix i and i + 1 by 7:1 and 5:3 (edges clamp).
void upscale4(const QImage &src, QImage &dst)
{
    static constexpr int lo[4] = {-1, -1, 0, 0}; // first source pixel, relative to i
    static constexpr int wa[4] = {3, 1, 7, 5}; // its weight in eighths
    const int sw = src.width(), sh = src.height();
    const int dw = dst.width(), dh = dst.height();
    std::vector<quint32> padded(static_cast<size_t>(sw) + 2);
    quint32 *row = padded.data() + 1;
    const int whole = qMin(dw / 4, sw);
#ifdef HB_GUEST_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i wA01 = _mm_setr_epi16(3, 3, 3, 3, 1, 1, 1, 1), wB01 = _mm_setr_epi16(5, 5, 5, 5, 7, 7, 7, 7);
    const __m128i wB23 = _mm_setr_epi16(7, 7, 7, 7, 5, 5, 5, 5), wC23 = _mm_setr_epi16(1, 1, 1, 1, 3, 3, 3, 3);
#endif
    for (int y = 0; y < dh; ++y) {
        const int j = y >> 2, k = y & 3;
        const auto *r0 = reinterpret_cast<const quint32 *>(src.constScanLine(qBound(0, j + lo[k], sh - 1)));
        const auto *r1 = reinterpret_cast<const quint32 *>(src.constScanLine(qBound(0, j + lo[k] + 1, sh - 1)));
        const quint32 a = quint32(wa[k]), b = 8 - a;
        int i = 0;
#ifdef HB_GUEST_SSE2
        const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b));
        for (; i + 2 <= sw; i += 2) {
            const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + i)), zero);
            const __m128i q = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r1 + i)), zero);
            const __m128i s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, va), _mm_mullo_epi16(q, vb)), 3);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(row + i), _mm_packus_epi16(s, s));
        }
#endif
        for (; i < sw; ++i)
            row[i] = blend8(r0[i], r1[i], a, b);
        row[-1] = row[0];
        row[sw] = row[sw - 1];

        auto *out = reinterpret_cast<quint32 *>(dst.scanLine(y));
        i = 0;
#ifdef HB_GUEST_SSE2
        for (; i < whole; ++i) {
            const __m128i pa = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[i - 1])), zero);
            const __m128i pb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[i])), zero);
            const __m128i pc = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[i + 1])), zero);
            const __m128i aa = _mm_unpacklo_epi64(pa, pa), bb = _mm_unpacklo_epi64(pb, pb);
            const __m128i cc = _mm_unpacklo_epi64(pc, pc);
            const __m128i o01 =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(aa, wA01), _mm_mullo_epi16(bb, wB01)), 3);
            const __m128i o23 =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bb, wB23), _mm_mullo_epi16(cc, wC23)), 3);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), _mm_packus_epi16(o01, o23));
        }
#else
        for (; i < whole; ++i) {
            const quint32 pa = row[i - 1], pb = row[i], pc = row[i + 1];
            out[4 * i] = blend8(pa, pb, 3, 5);
            out[4 * i + 1] = blend8(pa, pb, 1, 7);
            out[4 * i + 2] = blend8(pb, pc, 7, 1);
            out[4 * i + 3] = blend8(pb, pc, 5, 3);
        }
#endif
        for (int x = whole * 4; x < dw; ++x) {
            const int s = x >> 2, kx = x & 3;
            out[x] = blend8(row[s + lo[kx]], row[s + lo[kx] + 1], quint32(wa[kx]), quint32(8 - wa[kx]));
        }
    }
}

// x's four channels times a / 255, rounded as the raster engine rounds
// them when it blends.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 rb = (x & 0x00FF00FFu) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    quint32 ag = ((x >> 8) & 0x00FF00FFu) * a;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return ag | rb;
}

} // namespace

void GuestBackdrop::placeGrain(const QSizeF &size, qreal dpr)
{
    if (size == m_grainSize && dpr == m_grainDpr)
        return;
    m_grainSize = size;
    m_grainDpr = dpr;
    m_grainStamps.clear();
    m_grainDots.clear();
    // A dot and its antialiased edge lie within 2 units of its centre. Dots
    // that fall alike on the device pixels (the same fraction of a pixel
    // past the corner of their square, to 1/256) share one picture, drawn
    // as the painter draws the first of them and cut to its visible pixels.
    const qreal reach = 2 * dpr;
    const int side = qCeil(2 * reach) + 1;
    QHash<QPair<int, int>, int> byPhase;
    QList<QPoint> cuts;
    const QList<QPointF> dots = guestgeometry::grainDots(size);
    m_grainDots.reserve(dots.size());
    for (const QPointF &d : dots) {
        const QPointF c = d * dpr;
        const QPoint corner(qFloor(c.x() - reach), qFloor(c.y() - reach));
        const QPair<int, int> phase(qRound((c.x() - corner.x()) * 256), qRound((c.y() - corner.y()) * 256));
        int index = byPhase.value(phase, -1);
        if (index < 0) {
            QImage stamp(side, side, QImage::Format_ARGB32_Premultiplied);
            stamp.fill(Qt::transparent);
            {
                QPainter sp(&stamp);
                sp.translate(-corner);
                sp.scale(dpr, dpr);
                GuestGrainPainter::paintDot(sp, d);
            }
            QRect seen;
            for (int y = 0; y < side; ++y) {
                const auto *line = reinterpret_cast<const quint32 *>(stamp.constScanLine(y));
                for (int x = 0; x < side; ++x)
                    if (line[x])
                        seen |= QRect(x, y, 1, 1);
            }
            if (seen.isEmpty())
                continue;
            index = int(m_grainStamps.size());
            byPhase.insert(phase, index);
            m_grainStamps.append(stamp.copy(seen));
            cuts.append(seen.topLeft());
        }
        const double vignette = GuestGrainPainter::vignetteOpacity(size, d);
        m_grainDots.append(GrainDot{corner + cuts[index], index, quint32(255 - qRound(255 * vignette))});
    }
}

void GuestBackdrop::blendGrain()
{
    // The vignette, black, lies over the dots: a dot under it shows its
    // colour darkened by the vignette's opacity over the darkened aurora,
    // which is the vignette over dot and aurora.
    const int w = m_frameImage.width(), h = m_frameImage.height();
    const qsizetype stride = m_frameImage.bytesPerLine();
    uchar *bits = m_frameImage.bits();
    for (const GrainDot &dot : std::as_const(m_grainDots)) {
        const QImage &stamp = m_grainStamps[dot.stamp];
        const int x0 = qMax(0, -dot.at.x()), x1 = qMin(stamp.width(), w - dot.at.x());
        const int y0 = qMax(0, -dot.at.y()), y1 = qMin(stamp.height(), h - dot.at.y());
        for (int y = y0; y < y1; ++y) {
            const auto *src = reinterpret_cast<const quint32 *>(stamp.constScanLine(y));
            auto *dst = reinterpret_cast<quint32 *>(bits + (dot.at.y() + y) * stride) + dot.at.x();
            for (int x = x0; x < x1; ++x) {
                const quint32 s = src[x];
                if (s == 0)
                    continue;
                const quint32 shaded = (s & 0xFF000000u) | byteMul(s & 0x00FFFFFFu, dot.shade);
                dst[x] = shaded + byteMul(dst[x], 255 - (s >> 24));
            }
        }
    }
}

void GuestBackdrop::compose(const QSizeF &size, qreal dpr, double t)
{
    const QSize pixels(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    // The aurora holds nothing but soft gradients, so it is painted at a
    // quarter of the device resolution and enlarged bilinearly: the same
    // picture for a fraction of the work.
    const QSize lowRes((pixels.width() + 3) / 4, (pixels.height() + 3) / 4);
    if (m_auroraImage.size() != lowRes)
        m_auroraImage = QImage(lowRes, QImage::Format_RGB32);
    {
        QPainter ap(&m_auroraImage);
        ap.scale(dpr / 4.0, dpr / 4.0);
        // The last low-resolution row and column reach past the canvas; the
        // enlargement reads them, so the picture is carried on there. It is
        // painted in bands of rows: the raster engine hands a fill of many
        // rows to its thread pool in parts, and waking the pool for a
        // picture this small costs more than painting it.
        constexpr int bandRows = 64;
        const double unit = 4.0 / dpr;
        // The vignette, a smooth black gradient over it, goes on here too:
        // a sixteenth of the pixels, and no layer of the full size.
        for (int row = 0; row < lowRes.height(); row += bandRows) {
            const int rows = qMin(bandRows, lowRes.height() - row);
            const QRectF band(0, row * unit, lowRes.width() * unit, rows * unit);
            m_aurora.paint(ap, size, t, band);
            GuestGrainPainter::paintVignette(ap, size, band);
        }
    }
    if (m_frameImage.size() != pixels)
        m_frameImage = QImage(pixels, QImage::Format_RGB32);
    m_frameImage.setDevicePixelRatio(1.0);
    upscale4(m_auroraImage, m_frameImage);
    placeGrain(size, dpr);
    blendGrain();
    m_frameImage.setDevicePixelRatio(dpr);
    m_frameT = t;
    m_frameSize = size;
    ++m_composeCount;
}

void GuestBackdrop::paintFrame(QPainter &p, const QSizeF &size, double t)
{
    if (size.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (t != m_frameT || size != m_frameSize || m_frameImage.devicePixelRatio() != dpr)
        compose(size, dpr, t);
    p.drawImage(QPointF(0, 0), m_frameImage);
}

void GuestBackdrop::paintEvent(QPaintEvent *e)
{
    ++m_paintCount;
    const double t = m_animation ? m_shownT : 0.0;
    const qreal dpr = devicePixelRatioF();
    const QSizeF s(size());
    if (s.isEmpty())
        return;
    if (t != m_frameT || s != m_frameSize || m_frameImage.devicePixelRatio() != dpr)
        compose(s, dpr, t);
    // Only the part asked for: a child moving over the backdrop repaints its
    // own rectangle. It is copied in bands of rows: a copy through a clip
    // that is not a plain rectangle (the rounded corners, or an update
    // region of several rectangles) goes through the raster engine's spans,
    // which it hands to its thread pool once there are a few dozen rows of
    // them; waking the pool on every frame costs more than the copy.
    QPainter p(this);
    const auto copy = [&](const QRect &band) {
        const QRectF source(band.x() * dpr, band.y() * dpr, band.width() * dpr, band.height() * dpr);
        p.drawImage(QRectF(band), m_frameImage, source);
    };
    const QRect area = e->rect() & rect();
    // The rows of the rounded corners, clipped to the rounded rectangle two
    // rows at a time; between them the sides are straight and every pixel
    // is whole, so the copy needs no clip.
    const int corner = m_cornerRadius > 0 ? qMin(qCeil(m_cornerRadius), height() / 2) : 0;
    const QRect middle = area & QRect(0, corner, width(), height() - 2 * corner);
    for (int y = middle.top(); y <= middle.bottom(); y += 24)
        copy(QRect(middle.left(), y, middle.width(), qMin(24, middle.bottom() + 1 - y)));
    if (corner > 0) {
        const QRegion ends = QRegion(area) - QRegion(middle);
        if (!ends.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
            p.setClipPath(clip);
            for (const QRect &r : ends)
                for (int y = r.top(); y <= r.bottom(); y += 2)
                    copy(QRect(r.left(), y, r.width(), qMin(2, r.bottom() + 1 - y)));
        }
    }
}

// --- Halo -------------------------------------------------------------------

GuestHalo::GuestHalo(GuestAmbientAnimation *animation, const QColor &color, int size, QWidget *child,
                     QWidget *parent)
    : QWidget(parent), m_animation(animation), m_painter{color}, m_size(size), m_child(child)
{
    setFixedSize(size, size);
    if (child) {
        child->setParent(this);
        child->show();
    }
    if (animation) {
        connect(animation, &GuestAmbientAnimation::valueChanged, this, &GuestHalo::onValue);
        animation->join(this, frameMs());
    }
}

void GuestHalo::onValue()
{
    // Bands of 12 rows: a fill within one band stays below the raster
    // engine's thread-pool split (see ui_base/paint_bands.h).
    if (m_movingSize != size()) {
        m_movingSize = size();
        m_moving = guestgeometry::haloMovingArea(QSizeF(size()), 12);
    }
    update(m_moving);
}

int GuestHalo::frameMs() const
{
    const int cycle = m_animation ? m_animation->cycleMs() : GuestAmbientAnimation::guestCycleMs;
    // The tick ring (0.94 of the radius) turns once per cycle.
    const double speed = 0.94 * (m_size / 2.0) * 2 * M_PI / cycle;
    return intervalFor(speed, 1.5, 33, 125);
}

void GuestHalo::setColor(const QColor &color)
{
    GuestHaloPainter next{color};
    const bool repaint = next.shouldRepaint(m_painter);
    m_painter = next;
    if (repaint) {
        m_still = QImage();
        update();
    }
}

void GuestHalo::setHaloSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    if (m_animation)
        m_animation->join(this, frameMs());
    update();
}

QSize GuestHalo::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GuestHalo::paintEvent(QPaintEvent *e)
{
    ++m_paintCount;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    if (m_still.size() != pixels || m_still.devicePixelRatio() != dpr) {
        m_still = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter sp(&m_still);
        m_painter.paintStill(sp, QSizeF(size()));
    }
    QPainter p(this);
    // Rectangle by rectangle of the repainted region: an image drawn through
    // a clip of many rectangles would go through the raster engine's spans.
    for (const QRect &r : e->region())
        p.drawImage(QRectF(r), m_still, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    m_painter.paintMoving(p, QSizeF(size()), m_animation ? m_animation->value() : 0.0, &m_ringLayer);
}

void GuestHalo::resizeEvent(QResizeEvent *)
{
    placeChild();
}

void GuestHalo::placeChild()
{
    if (!m_child)
        return;
    QSize s = m_child->sizeHint().boundedTo(size());
    if (!s.isValid())
        s = size();
    m_child->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

// --- Orbit loader -------------------------------------------------------------

GuestOrbitLoader::GuestOrbitLoader(const QColor &color, int size, QWidget *parent)
    : QWidget(parent), m_painter{color}, m_size(size), m_cycle(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_cycle->setStartValue(0.0);
    m_cycle->setEndValue(1.0);
    m_cycle->setDuration(cycleMs);
    m_cycle->setLoopCount(-1);
    connect(m_cycle, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void GuestOrbitLoader::setColor(const QColor &color)
{
    GuestOrbitPainter next{color};
    const bool repaint = next.shouldRepaint(m_painter);
    m_painter = next;
    if (repaint)
        update();
}

double GuestOrbitLoader::value() const
{
    return double(m_cycle->currentLoopTime()) / cycleMs;
}

void GuestOrbitLoader::setValue(double t)
{
    t = t - std::floor(t);
    m_cycle->setCurrentTime(int(std::lround(t * cycleMs)) % cycleMs);
    update();
}

bool GuestOrbitLoader::isRunning() const
{
    return m_cycle->state() == QAbstractAnimation::Running;
}

QSize GuestOrbitLoader::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GuestOrbitLoader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_painter.paint(p, QSizeF(size()), value());
}

void GuestOrbitLoader::showEvent(QShowEvent *)
{
    if (m_cycle->state() != QAbstractAnimation::Running) {
        const int at = m_cycle->currentLoopTime();
        m_cycle->start();
        m_cycle->setCurrentTime(at);
    }
}

void GuestOrbitLoader::hideEvent(QHideEvent *)
{
    m_cycle->stop();
}
