#include "guest/guest_ui/guest_ambient.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define HB_GUEST_SSE2
#endif

#include "ui_base/motion.h"

// --- Ambient animation ----------------------------------------------------

class GuestAmbientAnimation::Driver : public QAbstractAnimation
{
public:
    explicit Driver(GuestAmbientAnimation *owner) : QAbstractAnimation(owner), m_owner(owner)
    {
        setLoopCount(-1);
    }
    int duration() const override { return m_owner->m_cycleMs; }

protected:
    void updateCurrentTime(int currentTime) override { m_owner->drive(currentTime); }

private:
    GuestAmbientAnimation *m_owner;
};

GuestAmbientAnimation::GuestAmbientAnimation(int cycleMs, QObject *parent)
    : QObject(parent), m_cycleMs(qMax(1, cycleMs)), m_driver(new Driver(this))
{
    connect(Motion::instance(), &Motion::changed, this, &GuestAmbientAnimation::follow);
}

void GuestAmbientAnimation::setValue(double t)
{
    t = t - std::floor(t);
    if (m_driver->state() == QAbstractAnimation::Running) {
        m_driver->setCurrentTime(int(std::lround(t * m_cycleMs)) % m_cycleMs);
        return;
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

bool GuestAmbientAnimation::isRunning() const
{
    return m_driver->state() == QAbstractAnimation::Running;
}

void GuestAmbientAnimation::follow()
{
    const bool run = m_wanted && !Motion::reducedMotion();
    if (run == isRunning())
        return;
    if (run) {
        const double from = m_value;
        m_driver->start();
        m_driver->setCurrentTime(int(std::lround(from * m_cycleMs)) % m_cycleMs);
    } else {
        m_driver->stop();
    }
}

void GuestAmbientAnimation::drive(int elapsedMs)
{
    const double t = double(elapsedMs % m_cycleMs) / m_cycleMs;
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
    if (animation)
        connect(animation, &GuestAmbientAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void GuestBackdrop::setGuestPalette(const GuestPalette &palette)
{
    GuestAuroraPainter next{palette.backdropBase, palette.auroraColors};
    const bool repaint = next.shouldRepaint(m_aurora);
    m_aurora = std::move(next);
    if (repaint)
        update();
}

void GuestBackdrop::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    setAttribute(Qt::WA_OpaquePaintEvent, m_cornerRadius == 0);
    update();
}

const QImage &GuestBackdrop::grainLayer(const QSize &size, qreal dpr)
{
    const QSize pixels = size * dpr;
    if (m_grainImage.size() != pixels || m_grainImage.devicePixelRatio() != dpr) {
        m_grainImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_grainImage.setDevicePixelRatio(dpr);
        m_grainImage.fill(Qt::transparent);
        QPainter gp(&m_grainImage);
        m_grain.paint(gp, QSizeF(size));
    }
    return m_grainImage;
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

} // namespace

void GuestBackdrop::paintFrame(QPainter &p, const QSizeF &size, double t)
{
    if (size.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    // The aurora holds nothing but soft gradients, so it is painted at a
    // quarter of the device resolution and enlarged bilinearly: the same
    // picture for a fraction of the work on every tick.
    const QSize lowRes((pixels.width() + 3) / 4, (pixels.height() + 3) / 4);
    if (m_auroraImage.size() != lowRes)
        m_auroraImage = QImage(lowRes, QImage::Format_RGB32);
    {
        QPainter ap(&m_auroraImage);
        ap.scale(dpr / 4.0, dpr / 4.0);
        // The last low-resolution row and column reach past the canvas; the
        // enlargement reads them, so the picture is carried on there.
        m_aurora.paint(ap, size, t, QRectF(0, 0, lowRes.width() * 4.0 / dpr, lowRes.height() * 4.0 / dpr));
    }
    if (m_frameImage.size() != pixels)
        m_frameImage = QImage(pixels, QImage::Format_RGB32);
    upscale4(m_auroraImage, m_frameImage);
    m_frameImage.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(0, 0), m_frameImage);
    p.drawImage(QPointF(0, 0), grainLayer(size.toSize(), dpr));
}

void GuestBackdrop::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter p(this);
    if (m_cornerRadius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    }
    paintFrame(p, QSizeF(size()), m_animation ? m_animation->value() : 0.0);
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
    if (animation)
        connect(animation, &GuestAmbientAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void GuestHalo::setColor(const QColor &color)
{
    GuestHaloPainter next{color};
    const bool repaint = next.shouldRepaint(m_painter);
    m_painter = next;
    if (repaint)
        update();
}

void GuestHalo::setHaloSize(int size)
{
    m_size = size;
    setFixedSize(size, size);
    update();
}

QSize GuestHalo::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GuestHalo::paintEvent(QPaintEvent *)
{
    ++m_paintCount;
    QPainter p(this);
    m_painter.paint(p, QSizeF(size()), m_animation ? m_animation->value() : 0.0);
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
