/*
 * Draws the small shared widgets by hand in the colours of the current design. Most of them read
 * guestDesign() inside paintEvent, so a repaint is enough to pick up another design, while the
 * title and the text block keep the colour given at construction. The two raised buttons share one
 * painting helper, and their size hints use the same font and padding as that helper, so these
 * must change together. The loader separates its arithmetic from its animation: the painter
 * computes the squares for a progress value, and the widget only moves that value and asks for
 * repaints.
 */
#include "widgets/common_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

#include "guest/guest_ui/guest_palette.h"
#include "models/design_model.h"

namespace {
QColor argb(quint32 c)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(c);
}

// Replaces the colour's own alpha rather than multiplying it; opacities outside 0 to 1 are
// clamped.
QColor withAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(std::clamp<qreal>(opacity, 0, 1)));
    return c;
}

// The raised buttons' label: 18 px bold with 1.5 px letter spacing.
QFont raisedLabelFont()
{
    return guestFont(18, 700, 1.5);
}

constexpr qreal raisedRadius = 10;
constexpr int raisedHeight = 48;
constexpr qreal raisedPadH = 20;
constexpr qreal raisedShadowMargin = 4; // room for the elevation shadow

// The elevation-4 shadow of a raised button.
void paintElevation(QPainter &p, const QRectF &box)
{
    guestPaintBoxShadow(p, box, raisedRadius, QColor(0, 0, 0, 60), 4, 0, QPointF(0, 2));
}

// Paints the whole face of a raised button inside `box`. The caller must leave raisedShadowMargin
// free below the box, or the shadow is cut off at the widget's edge. A pressed button loses the
// shadow and gets a darker fill, so it seems pushed in.
void paintRaised(QPainter &p, const QRectF &box, const QColor &fill, const QColor &outline, const QString &label,
                 const QColor &labelColor, bool pressed)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (!pressed)
        paintElevation(p, box);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the box.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), raisedRadius, raisedRadius);
    p.fillPath(path, pressed ? fill.darker(110) : fill);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
    const QFont f = raisedLabelFont();
    p.setFont(f);
    p.setPen(labelColor);
    const QRectF textBox = box.adjusted(raisedPadH, 0, -raisedPadH, 0);
    const QString shown = QFontMetricsF(f).elidedText(label, Qt::ElideRight, textBox.width());
    p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
} // namespace

// --- Grid loader ----------------------------------------------------------

QList<GridPainter::Square> GridPainter::squares(qreal width, double progress)
{
    QList<Square> out;
    // The centres lie one, two and three cells from the edge: a width of 200 gives cells of 50,
    // centres at 50, 100 and 150 and sides of 35. The rows use the same cell, so the canvas height
    // plays no part.
    const qreal cell = width / 4;
    const qreal side = 0.7 * cell;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Squares with the same r + c share a phase, which makes the wave diagonal. For row 1,
            // column 2 at progress 0.75 the sum 0.5 + 0.75 wraps to 0.25, a quarter turn: opacity
            // 0.5, alpha 127 and a shift of 10 px down.
            double turn = std::fmod((r + c) / 6.0 + progress, 1.0);
            // fmod keeps the sign of its first argument, so a negative progress is brought back
            // into 0 to 1 here.
            if (turn < 0)
                turn += 1;
            const double phase = turn * 2 * std::numbers::pi;
            // The floor of 0.3 keeps a square visible at the bottom of its cycle, with alpha 76.
            const double opacity = std::clamp(0.5 + 0.5 * std::cos(phase), 0.3, 1.0);
            Square s;
            s.centre = QPointF((c + 1) * cell, (r + 1) * cell + 10 * std::sin(phase));
            s.side = side;
            s.alpha = int(opacity * 255);
            out.append(s);
        }
    }
    return out;
}

void GridPainter::paint(QPainter &p, const QSizeF &size) const
{
    const QColor accent = argb(guestDesign().accentColor);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const Square &s : squares(size.width(), progress)) {
        QColor c = accent;
        c.setAlpha(s.alpha);
        p.fillRect(QRectF(s.centre.x() - s.side / 2, s.centre.y() - s.side / 2, s.side, s.side), c);
    }
    p.restore();
}

LoadingWidget::LoadingWidget(QWidget *parent) : QWidget(parent), m_cycle(new QVariantAnimation(this))
{
    m_cycle->setStartValue(0.0);
    m_cycle->setEndValue(1.0);
    m_cycle->setDuration(cycleMs);
    // -1 repeats the cycle until stop() is called.
    m_cycle->setLoopCount(-1);
    connect(m_cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        GridPainter next{v.toDouble()};
        // Compared before m_painter is overwritten, as the old progress is needed to tell whether
        // anything moved.
        const bool repaint = next.shouldRepaint(m_painter);
        m_painter = next;
        if (repaint)
            update();
    });
}

void LoadingWidget::setProgress(double t)
{
    // Keeps the fractional part, so 1.25 becomes 0.25 and -0.25 becomes 0.75.
    t = t - std::floor(t);
    // A t just below 1 can round to the full 2000 ms; the modulo turns that into 0, the start of
    // the cycle.
    m_cycle->setCurrentTime(int(std::lround(t * cycleMs)) % cycleMs);
    // Set after the animation, whose valueChanged may have stored a progress rounded to whole
    // milliseconds.
    m_painter.progress = t;
    update();
}

bool LoadingWidget::isRunning() const
{
    return m_cycle->state() == QAbstractAnimation::Running;
}

void LoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_painter.paint(p, QSizeF(size()));
}

void LoadingWidget::showEvent(QShowEvent *)
{
    if (m_cycle->state() != QAbstractAnimation::Running) {
        // start() on a stopped animation begins again at 0, so the time reached before hiding is
        // read first and put back afterwards.
        const int at = m_cycle->currentLoopTime();
        m_cycle->start();
        m_cycle->setCurrentTime(at);
    }
}

void LoadingWidget::hideEvent(QHideEvent *)
{
    m_cycle->stop();
}

LoadingPage::LoadingPage(QWidget *parent) : QWidget(parent), m_loader(new LoadingWidget)
{
    m_loader->setFixedSize(200, 200);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below centre the loader vertically; adding it to the layout also
    // makes this page its parent.
    column->addStretch();
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    column->addStretch();
}

// --- Buttons --------------------------------------------------------------

ButtonWidget::ButtonWidget(const QString &label, std::function<void()> onPressed, bool primary, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed)), m_primary(primary)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // The flat button may shrink but does not grow past its hint; the primary one may grow up to
    // the 320 px set below.
    setSizePolicy(primary ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (primary)
        setMaximumWidth(320);
    connect(this, &QAbstractButton::clicked, this, [this] { guestInvoke(m_onPressed); });
}

QSize ButtonWidget::sizeHint() const
{
    if (m_primary) {
        // A label 100 px wide gives 100 + 40 + 2 = 142 px, and one of 400 px is held at 320 and
        // elided when painted. The height of 52 is the 48 px face and 4 px for the shadow.
        const qreal w = QFontMetricsF(raisedLabelFont()).horizontalAdvance(text()) + 2 * raisedPadH;
        return QSize(qMin(320, qCeil(w) + 2), raisedHeight + int(raisedShadowMargin));
    }
    const QFont f = appBodyTextBold(guestDesign().linkColor).apply(font());
    return QSize(qCeil(QFontMetricsF(f).horizontalAdvance(text())) + 24, 40);
}

QSize ButtonWidget::minimumSizeHint() const
{
    // A primary button may shrink to 80 px, its padding plus 40 px of elided label; the flat one
    // keeps its full hint.
    return m_primary ? QSize(qCeil(2 * raisedPadH) + 40, raisedHeight + int(raisedShadowMargin)) : sizeHint();
}

void ButtonWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const DesignModel &d = guestDesign();
    if (m_primary) {
        const QRectF box(0, 0, width(), height() - raisedShadowMargin);
        paintRaised(p, box, argb(d.buttonColor), withAlpha(argb(d.buttonTextColor), 0.4), text(),
                    argb(d.buttonTextColor), isDown());
        return;
    }
    const AppTextStyle style = appBodyTextBold(d.linkColor);
    // The flat button has a background only while hovered or pressed, and pressed wins when both
    // hold.
    if (isDown() || underMouse())
        p.fillRect(rect(), withAlpha(argb(d.linkColor), isDown() ? 0.12 : 0.06));
    p.setFont(style.apply(font()));
    p.setPen(argb(d.linkColor));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, width() - 8));
}

ButtonCancelWidget::ButtonCancelWidget(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { guestInvoke(m_onPressed); });
}

QSize ButtonCancelWidget::sizeHint() const
{
    // There is no upper limit here and the minimum equals the hint, so a layout reserves room for
    // the whole label.
    const qreal w = QFontMetricsF(raisedLabelFont()).horizontalAdvance(text()) + 2 * raisedPadH;
    return QSize(qCeil(w) + 2, raisedHeight + int(raisedShadowMargin));
}

void ButtonCancelWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box(0, 0, width(), height() - raisedShadowMargin);
    paintRaised(p, box, QColor::fromRgba(0xFF9E9E9E), withAlpha(Qt::white, 0.5), text(), Qt::white, isDown());
}

// --- Title and containers ------------------------------------------------

TitleWidget::TitleWidget(const QString &title, quint32 color, QWidget *parent)
    : QWidget(parent), m_title(title), m_color(argb(color))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Hides QWidget::font() inside this class, so measuring and painting both use the bold title style
// built on the widget's font.
QFont TitleWidget::font() const
{
    return appBodyTextBold(m_color.rgba()).apply(QWidget::font());
}

QSize TitleWidget::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The 16 covers a gap of 8 px on each side of the text, and the 40 leaves about 20 px for each
    // rule.
    return QSize(qCeil(fm.horizontalAdvance(m_title)) + 16 + 40, qCeil(fm.height()) + 8);
}

QSize TitleWidget::minimumSizeHint() const
{
    return sizeHint();
}

void TitleWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont f = font();
    const QFontMetricsF fm(f);
    // In a width of 300 a title of 100 px leaves rules from 0 to 92 and from 208 to 300, with the
    // text between 100 and 200. A title too long for the width is cut to width - 16, which makes
    // left 0 and right the full width, so both rules vanish.
    const qreal textW = qMin<qreal>(fm.horizontalAdvance(m_title), width() - 16);
    const qreal left = (width() - textW) / 2 - 8;
    const qreal right = (width() + textW) / 2 + 8;
    const qreal y = height() / 2.0;
    p.setPen(QPen(withAlpha(m_color, 0.2), 1));
    if (left > 0)
        p.drawLine(QPointF(0, y), QPointF(left, y));
    if (right < width())
        p.drawLine(QPointF(right, y), QPointF(width(), y));
    p.setFont(f);
    p.setPen(m_color);
    p.drawText(QRectF(left + 8, 0, textW, height()), Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(m_title, Qt::ElideRight, textW));
}

namespace {
constexpr int containerOuter = 8;
constexpr int containerInner = 8;
constexpr qreal containerHalo = 2;
} // namespace

ContainerWidget::ContainerWidget(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    // 8 + 2 + 8 = 18 px: the child starts 8 px inside the card that paintEvent draws 10 px in from
    // the edge. Both use the same constants so that the two stay aligned.
    const int m = containerOuter + int(containerHalo) + containerInner;
    layout->setContentsMargins(m, m, m, m);
    layout->addWidget(child);
}

void ContainerWidget::paintEvent(QPaintEvent *)
{
    const DesignModel &d = guestDesign();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(containerOuter + containerHalo, containerOuter + containerHalo,
                                                -(containerOuter + containerHalo), -(containerOuter + containerHalo));
    QPainterPath halo;
    // The halo is a full shape 2 px larger than the card, its radius larger by as much so the
    // corners stay parallel. The card is painted over it, so the order matters, and a translucent
    // card colour lets the halo show through.
    halo.addRoundedRect(card.adjusted(-containerHalo, -containerHalo, containerHalo, containerHalo),
                        10 + containerHalo, 10 + containerHalo);
    p.fillPath(halo, withAlpha(argb(d.textColor), 0.4));
    QLinearGradient g(card.topLeft(), card.bottomRight());
    g.setColorAt(0, argb(d.cardColor));
    g.setColorAt(1, argb(d.cardEndColor));
    QPainterPath body;
    body.addRoundedRect(card, 10, 10);
    p.fillPath(body, g);
}

ContainerTransparentWidget::ContainerTransparentWidget(QWidget *child, qreal borderOpacity, QWidget *parent)
    : QWidget(parent), m_child(child), m_borderOpacity(borderOpacity)
{
    auto *layout = new QVBoxLayout(this);
    // The border lies 4 px in from the left and right edges, and the child a further 4 px inside
    // it; at the top and bottom only the inner 4 px exist.
    layout->setContentsMargins(4 + 4, 4, 4 + 4, 4);
    layout->addWidget(child);
}

void ContainerTransparentWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(argb(guestDesign().textColor), m_borderOpacity), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 0.5, -4.5, -0.5), 6, 6);
}

// --- Dashed border --------------------------------------------------------

QList<QLineF> DottedBorderPainter::dashes(const QSizeF &size) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), 12, 12);
    QList<QLineF> out;
    const qreal length = path.length();
    const qreal step = dashLength + gapLength;
    // A step of zero or less would never let the loop below end.
    if (length <= 0 || step <= 0)
        return out;
    // With dashes of 5 and gaps of 3, an outline 20 long gives 0 to 5, 8 to 13 and 16 to 20, the
    // last one cut at the end of the path. Each dash joins two points of the outline, so those on
    // the corners are short chords instead of arcs.
    for (qreal d = 0; d < length; d += step) {
        const qreal end = std::min(d + dashLength, length);
        out.append(QLineF(path.pointAtPercent(path.percentAtLength(d)), path.pointAtPercent(path.percentAtLength(end))));
    }
    return out;
}

void DottedBorderPainter::paint(QPainter &p, const QSizeF &size) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, strokeWidth));
    for (const QLineF &l : dashes(size))
        p.drawLine(l);
    p.restore();
}

// --- Text block -----------------------------------------------------------

TextBlockWidget::TextBlockWidget(const QString &text, const QFont &font, qreal lineHeight, const QColor &color,
                                 Qt::Alignment align, QWidget *parent)
    : QWidget(parent), m_textValue(text), m_font(font), m_color(color), m_block(text, font, lineHeight, align)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped lines could be cut
    // off.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(text);
}

int TextBlockWidget::heightForWidth(int width) const
{
    return qCeil(m_block.layout(width));
}

QSize TextBlockWidget::sizeHint() const
{
    // The text's one-line width, with 2 px to spare and at most 420; a longer text gets its height
    // from wrapping at 420.
    const int w = qMin(420, qCeil(QFontMetricsF(m_font).horizontalAdvance(m_textValue)) + 2);
    return QSize(w, heightForWidth(w));
}

QSize TextBlockWidget::minimumSizeHint() const
{
    return QSize(40, qCeil(m_block.lineBox()));
}

void TextBlockWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Size queries lay out the same block at other widths, so it is laid out again for the real
    // width before drawing.
    m_block.layout(width());
    m_block.draw(p, QPointF(0, 0), m_color);
}
