/*
 * Provides the drawing helpers of the guest screens: fonts, tinted icons, box shadows, text
 * blocks, press ink and a shadow effect. A shadow starts as a rounded mask, blurred at a shortened
 * size, then coloured, brought back to full size and kept in a cache shared by the whole process.
 * The cache has no lock, so shadows must be painted from one thread. A text block has to be laid
 * out before it draws, while ink is driven by press, release and cancel and only reads that state
 * when it paints.
 */
#include "guest/guest_ui/guest_style.h"

#include <QCache>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <QtDebug>

#include <array>
#include <cmath>
#include <exception>

#include "ui_base/motion.h"
#include "ui_base/paint_bands.h"
#include "ui_base/shared_icon.h"

// Registers the icon resource once per process, through the initialiser of a local static.
// Q_INIT_RESOURCE must not be used inside a namespace, which is why this function is static
// instead of standing in the unnamed one.
static void initGuestIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(guest_icons);
        return true;
    }();
    Q_UNUSED(done);
}

// 16 px become 12 pt. `px` must be above zero, since Qt refuses point sizes of zero or less.
QFont guestFont(qreal px, int weight, qreal letterSpacing, bool italic)
{
    QFont f;
    // Logical pixels to points at the 96-dpi logical resolution Qt uses for
    // scaled screens.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QIcon guestIcon(const QString &name)
{
    initGuestIcons();
    const QString path = QStringLiteral(":/guest/icons/%1.svg").arg(name);
    // An unknown name gives a null icon, which guestDrawIcon skips.
    if (!QFile::exists(path))
        return {};
    return sharedIcon(path);
}

QPixmap guestTintedIcon(const QIcon &icon, qreal px, const QColor &color, qreal dpr)
{
    // Rounded up to whole device pixels: 22 px at a ratio of 1.25 are 27.5, so 28. The minimum of
    // 1 keeps the image valid for a size of 0.
    const int side = qMax(1, qCeil(px * dpr));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        icon.paint(&p, QRect(0, 0, side, side));
        // SourceIn keeps the alpha already painted and replaces the colour, so only the icon's
        // shape matters, not its own colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    // Set after painting, so the code above works in raw pixels; from here on the image counts in
    // logical ones.
    img.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(std::move(img));
}

namespace {
// The shape's bounds with room for its pen's width and antialiasing.
QRectF penBounds(const QPainter &p, const QRectF &bounds)
{
    // Half the pen's width falls outside the shape; the full width plus 1 leaves room to spare. A
    // 2-px pen gives a pad of 3.
    const qreal pad = p.pen().style() == Qt::NoPen ? 1 : p.pen().widthF() + 1;
    return bounds.adjusted(-pad, -pad, pad, pad);
}
} // namespace

void guestDrawRoundedRect(QPainter &p, const QRectF &rect, qreal radius)
{
    paintInBands(p, penBounds(p, rect), [&](QPainter &q) { q.drawRoundedRect(rect, radius, radius); });
}

void guestDrawPath(QPainter &p, const QPainterPath &path)
{
    paintInBands(p, penBounds(p, path.boundingRect()), [&](QPainter &q) { q.drawPath(path); });
}

void guestDrawIcon(QPainter &p, const QIcon &icon, const QPointF &topLeft, qreal px, const QColor &color)
{
    if (icon.isNull())
        return;
    // Tinting at the target's pixel ratio avoids scaling up a small pixmap on a high-density
    // screen.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = guestTintedIcon(icon, px, color, dpr);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(topLeft, QSizeF(px, px)), pm, QRectF(pm.rect()));
    p.restore();
}

// --- Shadows ------------------------------------------------------------

namespace {

// Turns a blur radius into a Gaussian sigma: 24 gives about 14.36. Zero stays zero, which switches
// the blur off instead of leaving the added 0.5.
qreal sigmaOf(qreal blur)
{
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// The radii of the three box blurs that approximate a Gaussian of `sigma`
// (box widths after Kovesi); 0 for a pass that does nothing.
std::array<int, 3> boxBlurRadii(qreal sigma)
{
    std::array<int, 3> radii{0, 0, 0};
    if (sigma <= 0)
        return radii;
    const double wIdeal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(wIdeal));
    // A box needs an odd width to have a centre pixel; an even one would shift the picture.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    // The first m passes use the narrower box and the others the wider one. For sigma 2 the ideal
    // width is 4.12, so the boxes are 3 and 5; m is 1.5 rounded to 2, which gives the radii 1, 1
    // and 2.
    const int m = int(std::lround(mIdeal));
    for (int pass = 0; pass < 3; ++pass)
        radii[size_t(pass)] = qMax(0, ((pass < m ? wl : wu) - 1) / 2);
    return radii;
}

// Three box blurs of the alpha channel approximate a Gaussian of `sigma`.
void boxBlurAlpha(QImage &img, qreal sigma)
{
    // Needs one byte per pixel. Pixels beyond the edge count as 0, so the image must carry enough
    // empty margin for the blur to run out.
    const int w = img.width(), h = img.height();
    std::vector<uchar> tmp(size_t(qMax(w, h)));
    for (const int r : boxBlurRadii(sigma)) {
        if (r <= 0)
            continue;
        const int d = 2 * r + 1;
        // Horizontal.
        for (int y = 0; y < h; ++y) {
            uchar *row = img.scanLine(y);
            int acc = 0;
            for (int x = -r; x <= r; ++x)
                acc += (x >= 0 && x < w) ? row[x] : 0;
            // `acc` holds the sum of the 2r + 1 pixels around x; each step adds the one entering
            // and drops the one leaving, so the cost does not grow with r. Results go to `tmp`
            // because the old values are still needed when they leave the window.
            for (int x = 0; x < w; ++x) {
                // Adding d / 2 rounds to the nearest value: with r = 2, two full pixels sum to
                // 510, and (510 + 2) / 5 is 102.
                tmp[size_t(x)] = uchar((acc + d / 2) / d);
                const int out = x - r, in = x + r + 1;
                acc += (in < w ? row[in] : 0) - (out >= 0 ? row[out] : 0);
            }
            std::copy(tmp.begin(), tmp.begin() + w, row);
        }
        // Vertical.
        const qsizetype stride = img.bytesPerLine();
        // Columns are walked by the stride, not the width, since scan lines are padded to a
        // multiple of four bytes.
        uchar *base = img.bits();
        for (int x = 0; x < w; ++x) {
            int acc = 0;
            for (int y = -r; y <= r; ++y)
                acc += (y >= 0 && y < h) ? base[y * stride + x] : 0;
            for (int y = 0; y < h; ++y) {
                tmp[size_t(y)] = uchar((acc + d / 2) / d);
                const int out = y - r, in = y + r + 1;
                acc += (in < h ? base[in * stride + x] : 0) - (out >= 0 ? base[out * stride + x] : 0);
            }
            for (int y = 0; y < h; ++y)
                base[y * stride + x] = tmp[size_t(y)];
        }
    }
}

struct ShadowImage {
    QImage image; // coloured, premultiplied
    QPointF origin; // where the grown box's top-left sits in the image
};

} // namespace

namespace {

// A blurred mask whose long sides were blurred short: the rows from y0 and
// the columns from x0 stand for cutY rows and cutX columns more.
struct CutShadowMask {
    QImage image;
    int x0 = 0, y0 = 0, cutX = 0, cutY = 0;
};

// Works in device pixels throughout; the box starts at `margin` from the top left of the mask.
CutShadowMask blurredCutMask(const QSize &size, int margin, const QSizeF &box, qreal radius, qreal sigma,
                             bool repeatSides)
{
    // Along a straight side every row (or column) of the mask is alike, and
    // after the blur those farther than its reach from the corners still are:
    // a long side is blurred at a short length and its middle repeated, the
    // same pixels for a fraction of the work (a card's shadow is mostly side).
    const std::array<int, 3> radii = boxBlurRadii(sigma);
    // Each pass carries a pixel's influence as far as its radius, so three passes reach the sum of
    // the radii.
    const int reach = radii[0] + radii[1] + radii[2];
    // The first and last alike row or column after the blur; a pixel's row or
    // column is straight from one past the corner to one before the next.
    const auto alike = [&](qreal extent) {
        // With margin 10, radius 8, extent 100 and reach 4, the alike columns run from 23 to 96,
        // so 73 can be cut and column 23 stands for them.
        return std::pair{qCeil(margin + radius) + 1 + reach, qFloor(margin + extent - radius) - 2 - reach};
    };
    const auto [x0, x1] = alike(box.width());
    const auto [y0, y1] = alike(box.height());
    CutShadowMask cut;
    cut.x0 = x0;
    cut.y0 = y0;
    // On a box too short for a straight middle, x1 lies before x0; the cut is then 0 and the side
    // is blurred at full length.
    cut.cutX = repeatSides ? qMax(0, x1 - x0) : 0;
    cut.cutY = repeatSides ? qMax(0, y1 - y0) : 0;
    QImage mask(size.width() - cut.cutX, size.height() - cut.cutY, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
        // The box shrinks by exactly what the mask lost, so the far corners and margins keep their
        // shape.
        guestDrawRoundedRect(mp, QRectF(margin, margin, box.width() - cut.cutX, box.height() - cut.cutY), radius);
    }
    boxBlurAlpha(mask, sigma);
    cut.image = std::move(mask);
    return cut;
}

// An image of the cut mask's size (the mask or a picture made from it pixel
// by pixel) at the whole `size`, its repeated rows and columns put back.
template <typename Pixel>
QImage shadowSidesRepeated(const QImage &image, const CutShadowMask &cut, const QSize &size)
{
    if (cut.cutX == 0 && cut.cutY == 0)
        return image;
    const int x0 = cut.x0, y0 = cut.y0, cutX = cut.cutX, cutY = cut.cutY;
    QImage whole(size, image.format());
    for (int y = 0; y < size.height(); ++y) {
        // With y0 = 23 and cutY = 73, rows up to 23 map to themselves, rows 24 to 96 repeat row
        // 23, and row 97 continues with row 24.
        const int from = y <= y0 ? y : (y <= y0 + cutY ? y0 : y - cutY);
        // Pixel must be as wide as the image's format: uchar for the Alpha8 mask, quint32 for the
        // 32-bit coloured picture.
        const auto *src = reinterpret_cast<const Pixel *>(image.constScanLine(from));
        auto *dst = reinterpret_cast<Pixel *>(whole.scanLine(y));
        if (cutX == 0) {
            std::copy(src, src + size.width(), dst);
            continue;
        }
        std::copy(src, src + x0 + 1, dst);
        std::fill(dst + x0 + 1, dst + x0 + 1 + cutX, src[x0]);
        std::copy(src + x0 + 1, src + image.width(), dst + x0 + 1 + cutX);
    }
    return whole;
}

} // namespace

QImage guestBlurredRoundedMask(const QSize &size, int margin, const QSizeF &box, qreal radius, qreal sigma,
                               bool repeatSides)
{
    const CutShadowMask cut = blurredCutMask(size, margin, box, radius, sigma, repeatSides);
    return shadowSidesRepeated<uchar>(cut.image, cut, size);
}

// How far a shadow extends beyond its box, taken equally for the four sides. Blur 24 with an
// offset of (0, -6) gives 43.07 + 6 + 1, about 50.07. A negative spread reduces the blur's part,
// but not below zero.
qreal guestShadowReach(qreal blur, qreal spread, const QPointF &offset)
{
    return qMax<qreal>(0, 3 * sigmaOf(blur) + spread) + qMax(qAbs(offset.x()), qAbs(offset.y())) + 1;
}

void guestPaintBoxShadow(QPainter &p, const QRectF &box, qreal radius, const QColor &color, qreal blur,
                         qreal spread, const QPointF &offset)
{
    const QRectF grown = box.adjusted(-spread, -spread, spread, spread);
    // A negative spread can shrink the box to nothing, which leaves no shadow to draw.
    if (grown.width() <= 0 || grown.height() <= 0 || color.alpha() == 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const qreal sigma = sigmaOf(blur);
    // Three sigmas hold nearly the whole of a Gaussian; the extra pixel leaves room for the
    // antialiased edge.
    const int margin = qCeil(3 * sigma * dpr) + 1;
    const qreal r = qMax<qreal>(0, radius + spread);

    // Position, offset and painter opacity are left out, so boxes of equal size share an image
    // wherever they stand. Whatever changes the pixels has to be part of this key, or a wrong
    // shadow would be reused.
    const QString key = QStringLiteral("%1:%2:%3:%4:%5:%6")
                            .arg(grown.width(), 0, 'f', 2)
                            .arg(grown.height(), 0, 'f', 2)
                            .arg(r, 0, 'f', 2)
                            .arg(sigma, 0, 'f', 2)
                            .arg(dpr, 0, 'f', 2)
                            .arg(color.rgba64().toArgb32(), 0, 16);
    // Each entry costs 1, so 64 shadows are kept and the least recently used one goes first.
    static QCache<QString, ShadowImage> cache(64);
    ShadowImage *cached = cache.object(key);
    if (!cached) {
        const QSize size(qCeil(grown.width() * dpr) + 2 * margin, qCeil(grown.height() * dpr) + 2 * margin);
        // Coloured at the mask's cut size, each pixel by its own mask pixel
        // alone; the repeated rows and columns are put back after.
        const CutShadowMask cut = blurredCutMask(size, margin, grown.size() * dpr, r * dpr, sigma * dpr, true);
        QImage coloured(cut.image.size(), QImage::Format_ARGB32_Premultiplied);
        coloured.fill(color);
        {
            QPainter op(&coloured);
            // DestinationIn scales the plain fill by the mask's alpha, which yields the coloured
            // shadow already premultiplied.
            op.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            paintInBands(op, QRectF(coloured.rect()), [&](QPainter &band) { band.drawImage(0, 0, cut.image); });
        }
        QImage out = shadowSidesRepeated<quint32>(coloured, cut, size);
        out.setDevicePixelRatio(dpr);
        cached = new ShadowImage{std::move(out), QPointF(margin / dpr, margin / dpr)};
        // The cache now owns the image. Its cost is below the limit, so this insert does not
        // discard it and the pointer stays valid for the drawing below.
        cache.insert(key, cached, 1);
    }
    // Subtracting the origin puts the grown box, not the blurred margin, at the wanted place.
    const QPointF at = grown.topLeft() + offset - cached->origin;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintInBands(p, QRectF(at, cached->image.deviceIndependentSize()),
                 [&](QPainter &band) { band.drawImage(at, cached->image); });
    p.restore();
}

// Runs a callback so that no exception travels on into Qt's event handling. An empty function does
// nothing, and a thrown object that is not a std::exception is logged without a text.
void guestInvoke(const std::function<void()> &action)
{
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception &e) {
        qWarning("guest kit: an action failed: %s", e.what());
    } catch (...) {
        qWarning("guest kit: an action failed");
    }
}

// --- Text ---------------------------------------------------------------

GuestTextBlock::GuestTextBlock(const QString &text, const QFont &font, qreal lineHeight, Qt::Alignment align)
    : m_text(text), m_font(font), m_lineHeight(lineHeight), m_align(align)
{
}

qreal GuestTextBlock::lineBox() const
{
    const QFontMetricsF fm(m_font);
    // At 12 pt and a factor of 1.5 this is 16 * 1.5 = 24 px; a factor of 0 takes the font's own
    // height. The font must have a point size, since pointSizeF() is -1 for one set in pixels.
    return m_lineHeight > 0 ? m_font.pointSizeF() * 96.0 / 72.0 * m_lineHeight : fm.height();
}

// Breaks the text into lines for `width` and returns the height. The result is kept until another
// width is asked for, so repeated calls from size hints and painting stay cheap.
qreal GuestTextBlock::layout(qreal width)
{
    width = qMax<qreal>(1, width);
    if (m_layout && qFuzzyCompare(width, m_width))
        return m_height;
    m_width = width;
    // A "\n" in a label breaks the line.
    QString laidText = m_text;
    // QTextLayout does not break at a newline character, only at the Unicode line separator.
    laidText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_shared<QTextLayout>(laidText, m_font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setAlignment(m_align);
    m_layout->setTextOption(opt);
    const QFontMetricsF fm(m_font);
    const qreal box = lineBox();
    // The glyphs sit in the middle of their line box.
    const qreal lead = (box - fm.height()) / 2;
    qreal y = 0;
    m_natural = 0;
    m_layout->beginLayout();
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + lead));
        // The widest line is remembered as the block's natural width.
        m_natural = qMax(m_natural, line.naturalTextWidth());
        y += box;
    }
    m_layout->endLayout();
    // Text that yields no line still takes the height of one.
    m_height = qMax(y, box);
    return m_height;
}

void GuestTextBlock::draw(QPainter &p, const QPointF &topLeft, const QColor &color) const
{
    // Before the first layout() there are no lines, and nothing is drawn.
    if (!m_layout)
        return;
    p.save();
    p.setPen(color);
    m_layout->draw(&p, topLeft);
    p.restore();
}

// --- Ink ----------------------------------------------------------------

GuestInk::GuestInk(QWidget *owner)
    : m_owner(owner), m_grow(new QVariantAnimation(owner)), m_fade(new QVariantAnimation(owner))
{
    // Both animations run from 0 to 1 and belong to the owner, which deletes them; each step only
    // asks it to repaint.
    for (auto *a : {m_grow, m_fade}) {
        a->setStartValue(0.0);
        a->setEndValue(1.0);
        QObject::connect(a, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    }
}

void GuestInk::press(const QPointF &at)
{
    m_at = at;
    m_down = true;
    // A fade still running from the previous press would make the new ink start half gone.
    m_fade->stop();
    m_fade->setCurrentTime(0);
    m_grow->stop();
    m_grow->setDuration(Motion::duration(300));
    m_grow->start();
    m_owner->update();
}

void GuestInk::release()
{
    // A release without a press, or after cancel(), must not start a fade.
    if (!m_down)
        return;
    m_down = false;
    m_fade->stop();
    m_fade->setDuration(Motion::duration(250));
    // The growth is left running, so after a quick tap the circle goes on spreading while it
    // fades.
    m_fade->start();
    m_owner->update();
}

// Drops the ink at once: with both animations stopped and no press held, paint() has only the
// hover left to draw.
void GuestInk::cancel()
{
    m_down = false;
    m_grow->stop();
    m_fade->stop();
    m_owner->update();
}

void GuestInk::paint(QPainter &p, const QPainterPath &clip, const QColor &splash, const QColor &highlight,
                     const QColor &hover, bool hovered) const
{
    const bool fading = m_fade->state() == QAbstractAnimation::Running;
    if (!m_down && !fading && !hovered)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    if (hovered && !m_down) {
        p.setBrush(hover);
        p.drawPath(clip);
    }
    const qreal fade = fading ? 1.0 - m_fade->currentValue().toDouble() : 1.0;
    if (m_down || fading) {
        QColor h = highlight;
        // The fade multiplies the colour's own alpha: a highlight of 0.2 is drawn at 0.1 halfway
        // through.
        h.setAlphaF(h.alphaF() * fade);
        p.setBrush(h);
        p.drawPath(clip);
        const QRectF b = clip.boundingRect();
        // The distance to the farthest corner, so the full circle covers the shape from any point
        // inside. In a 200 x 50 shape pressed at (50, 25) it is hypot(150, 25), about 152.
        const qreal far = std::hypot(qMax(m_at.x() - b.left(), b.right() - m_at.x()),
                                     qMax(m_at.y() - b.top(), b.bottom() - m_at.y()));
        // A growth that is no longer running counts as complete, which keeps the circle full while
        // the press is held.
        const qreal grow = m_grow->state() == QAbstractAnimation::Running ? m_grow->currentValue().toDouble() : 1.0;
        QColor s = splash;
        s.setAlphaF(s.alphaF() * fade);
        p.setBrush(s);
        p.drawEllipse(m_at, far * grow, far * grow);
    }
    p.restore();
}

// --- Shadow effect ------------------------------------------------------

GuestBoxShadowEffect::GuestBoxShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void GuestBoxShadowEffect::setShadow(const QList<Layer> &layers, qreal radius, qreal scale)
{
    m_layers = layers;
    m_radius = radius;
    m_scale = scale;
    // The bounds depend on the layers, so Qt has to be told before the repaint; otherwise a larger
    // shadow would be clipped to the old area.
    updateBoundingRect();
    update();
}

QRectF GuestBoxShadowEffect::boundingRectFor(const QRectF &rect) const
{
    qreal reach = 0;
    // The widest layer decides, whatever its opacity, so fading a layer leaves the bounds alone.
    // The scale is not counted: the bounds hold for scales up to 1.
    for (const Layer &l : m_layers)
        reach = qMax(reach, guestShadowReach(l.blur, l.spread, l.offset));
    return rect.adjusted(-reach, -reach, reach, reach);
}

void GuestBoxShadowEffect::draw(QPainter *painter)
{
    const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF c = src.center();
    // The box shrinks around the centre: 200 px at a scale of 0.985 become 197, 1.5 px in on
    // either side.
    const QRectF box(c.x() - src.width() * m_scale / 2, c.y() - src.height() * m_scale / 2,
                     src.width() * m_scale, src.height() * m_scale);
    for (const Layer &l : m_layers) {
        if (l.opacity <= 0)
            continue;
        painter->save();
        // Applied through the painter and not the colour, so a fading layer keeps using one cached
        // image.
        painter->setOpacity(painter->opacity() * l.opacity);
        guestPaintBoxShadow(*painter, box, m_radius * m_scale, l.color, l.blur, l.spread, l.offset);
        painter->restore();
    }
    // Drawn last to lie above its shadows, and unscaled: a shrunken look has to come from the
    // widget's own painting.
    drawSource(painter);
}

GuestTintedIcon::GuestTintedIcon(const QIcon &icon, int px, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_px(px), m_color(color)
{
    // Clicks pass through to the widget underneath, so an icon inside a button does not swallow
    // its presses.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(px, px);
}

void GuestTintedIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    guestDrawIcon(p, m_icon, QPointF(0, 0), m_px, m_color);
}

// The label is created without a parent; the caller has to put it in a layout or give it one.
QLabel *guestTextLabel(const QString &text, const QFont &font, const QColor &color, Qt::Alignment align)
{
    auto *label = new QLabel(text);
    // Shows markup characters in the text literally instead of letting QLabel detect rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    // Its own colour wherever it stands: inside a button a label would take
    // the button's text role, which the colour above does not set.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}
