/*
 * Draws the filled action button and animates its press, hover and busy states. hoverChanged() and
 * pressChanged() start short animations whose valueChanged handlers store m_hover and m_scale,
 * refresh the shadow and ask for a repaint; paintEvent() only reads that state. While busy, a
 * looping spinner takes the place of label and icon, and it runs only while the widget is visible.
 * The press scale affects painting, shadow and shape() but never the layout size.
 */
#include "guest/guest_ui/guest_primary_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

#include "ui_base/motion.h"

using guestcolor::mix;
using guestcolor::withOpacity;

namespace {
constexpr qreal radius = 14, buttonPadH = 20, buttonIconPx = 20, iconGap = 8, spinnerPx = 22, spinnerStroke = 2.4;
constexpr int spinnerCycleMs = 1333;
} // namespace

GuestPrimaryButton::GuestPrimaryButton(const GuestPalette &palette, const QString &label,
                                       std::function<void()> onPressed, QWidget *parent)
    : GuestTappable(palette, {}, parent), m_onPressed(std::move(onPressed)),
      m_scaleAnimation(new QVariantAnimation(this)), m_hoverAnimation(new QVariantAnimation(this)),
      m_spinner(new QVariantAnimation(this)), m_shadow(new GuestBoxShadowEffect(this))
{
    m_hoverInk = false;
    setText(label);
    // The lambda reads m_onPressed at the moment of the press, so setOnPressed() can swap the
    // callback without setting the action again.
    setAction([this] { guestInvoke(m_onPressed); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(buttonHeight);

    connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        updateShadow();
        update();
    });
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toReal();
        updateShadow();
        update();
    });
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(1.0);
    m_spinner->setDuration(spinnerCycleMs);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));

    // The widget takes ownership of the effect. updateShadow() follows at once because no
    // animation has yet delivered a value that would fill it.
    setGraphicsEffect(m_shadow);
    updateShadow();
    updateSpinner();
    setCursor(takesPresses() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GuestPrimaryButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setCursor(takesPresses() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GuestPrimaryButton::setLabel(const QString &label)
{
    setText(label);
    update();
}

void GuestPrimaryButton::setButtonIcon(const QIcon &icon)
{
    setIcon(icon);
    update();
}

void GuestPrimaryButton::setColor(std::optional<QColor> color)
{
    // An empty optional returns to the palette's button colour. The shadow is tinted with the
    // fill, so it has to be rebuilt too, unlike after setTextColor().
    m_color = color;
    updateShadow();
    update();
}

void GuestPrimaryButton::setTextColor(std::optional<QColor> color)
{
    m_textColor = color;
    update();
}

void GuestPrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // A press still held when work begins is dropped. setDown(false) comes first because
    // pressChanged() reads isDown() to pick its target, and the button would otherwise stay
    // shrunk.
    if (busy && isDown()) {
        setDown(false);
        pressChanged();
    }
    setCursor(takesPresses() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateSpinner();
    update();
}

QColor GuestPrimaryButton::fillColor() const
{
    return m_color.value_or(m_palette.button);
}

QColor GuestPrimaryButton::contentColor() const
{
    return m_textColor.value_or(m_palette.onButton);
}

bool GuestPrimaryButton::spinnerRunning() const
{
    return m_spinner->state() == QAbstractAnimation::Running;
}

QSize GuestPrimaryButton::sizeHint() const
{
    // Uses the same font as paintEvent(), so the label fits unelided at this width. The busy state
    // is left out, which keeps the layout steady when the spinner appears.
    const QFontMetricsF fm(guestFont(16, 700, 0.2));
    const qreal iconPart = icon().isNull() ? 0 : iconGap + buttonIconPx;
    return QSize(qCeil(fm.horizontalAdvance(text()) + iconPart + 2 * buttonPadH), buttonHeight);
}

QSize GuestPrimaryButton::minimumSizeHint() const
{
    // Room for the spinner between the paddings, 2 * 20 + 22 = 62; a label that needs more is
    // elided.
    return QSize(qCeil(2 * buttonPadH + spinnerPx), buttonHeight);
}

QRectF GuestPrimaryButton::buttonRect() const
{
    const QRectF r(rect());
    const QPointF c = r.center();
    // Shrinks around the centre: at a scale of 0.985, a width of 200 becomes 197, with 1.5 off
    // each side.
    return QRectF(c.x() - r.width() * m_scale / 2, c.y() - r.height() * m_scale / 2, r.width() * m_scale,
                  r.height() * m_scale);
}

QPainterPath GuestPrimaryButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(buttonRect(), radius * m_scale, radius * m_scale);
    return path;
}

// Callers pass the current value as `from`, so a hover or press reversed halfway turns back from
// where it stands instead of jumping.
void GuestPrimaryButton::animateTo(QVariantAnimation *animation, qreal from, qreal to, int ms)
{
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    // At least 1 ms, so that the instant case below has an end time to seek to. That seek also
    // reports through valueChanged, so state, shadow and repaint follow the usual path.
    animation->setDuration(qMax(1, Motion::duration(ms)));
    if (Motion::duration(ms) == 0) {
        // Instant: jump to the end value.
        animation->setCurrentTime(animation->duration());
        return;
    }
    animation->start();
}

void GuestPrimaryButton::hoverChanged()
{
    animateTo(m_hoverAnimation, m_hover, isHovered() ? 1.0 : 0.0, 200);
}

void GuestPrimaryButton::pressChanged()
{
    animateTo(m_scaleAnimation, m_scale, isDown() ? 0.985 : 1.0, 120);
}

void GuestPrimaryButton::updateShadow()
{
    // Rest and hover shadows, cross-faded by the hover progress.
    const QColor f = fillColor();
    // The two weights add up to 1: at a hover of 0.25 the rest shadow counts 0.75 and the hover
    // shadow 0.25.
    const QList<GuestBoxShadowEffect::Layer> layers{
        {withOpacity(f, 0.3), 18, -6, QPointF(0, 10), 1.0 - m_hover},
        {withOpacity(f, 0.45), 26, -6, QPointF(0, 10), m_hover},
    };
    m_shadow->setShadow(layers, radius, m_scale);
}

void GuestPrimaryButton::updateSpinner()
{
    // Setting busy on a hidden button starts nothing; showEvent() calls this again and starts the
    // spinner then. A spinner already running is left alone, so it keeps its place in the cycle.
    const bool run = m_busy && isVisible();
    if (run && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!run)
        m_spinner->stop();
}

void GuestPrimaryButton::showEvent(QShowEvent *e)
{
    GuestTappable::showEvent(e);
    updateSpinner();
}

void GuestPrimaryButton::hideEvent(QHideEvent *e)
{
    GuestTappable::hideEvent(e);
    updateSpinner();
}

void GuestPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn at the press scale around the centre.
    const QPointF c = QRectF(rect()).center();
    // The painter applies these to a point in reverse order: centre to the origin, scale, then
    // back.
    p.translate(c);
    p.scale(m_scale, m_scale);
    p.translate(-c);

    const QRectF r(rect());
    const QColor f = fillColor();
    const QColor t = contentColor();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, mix(f, Qt::white, 0.1));
    fill.setColorAt(1, f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);

    if (m_busy) {
        // An indeterminate spinner: an arc that turns while it grows and shrinks.
        const double v = m_spinner->currentValue().toDouble();
        const double pi = std::numbers::pi;
        // The head is measured clockwise from 12 o'clock, and the sweep grows from 0.15π to 1.4π
        // at mid-cycle, then shrinks back. At v = 0.5 they are 270 and 252 degrees.
        const double head = 2 * pi * v * 1.5;
        const double sweep = pi * (0.15 + 1.25 * (0.5 - 0.5 * std::cos(2 * pi * v)));
        // The pen straddles its path, so the box shrinks by half a stroke on each side to keep the
        // ring's width within spinnerPx.
        const qreal inset = spinnerStroke / 2;
        const QRectF box(c.x() - spinnerPx / 2 + inset, c.y() - spinnerPx / 2 + inset, spinnerPx - 2 * inset,
                         spinnerPx - 2 * inset);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t, spinnerStroke, Qt::SolidLine, Qt::SquareCap));
        // drawArc counts sixteenths of a degree, anticlockwise from 3 o'clock, hence the negations
        // and the quarter turn. At v = 0.5 it gets a start of -2880 and a span of -4032.
        p.drawArc(box, int(std::lround(-(head - pi / 2) * 180 / pi * 16)), int(std::lround(-sweep * 180 / pi * 16)));
    } else {
        const QFont font = guestFont(16, 700, 0.2);
        const QFontMetricsF fm(font);
        const bool hasIcon = !icon().isNull();
        const qreal iconPart = hasIcon ? iconGap + buttonIconPx : 0;
        // In a button 200 wide with an icon, 200 - 40 - 28 leaves 132 for the label. The floor of
        // 0 covers widths too small for the padding.
        const qreal room = qMax<qreal>(0, r.width() - 2 * buttonPadH - iconPart);
        const QString shown = fm.elidedText(text(), Qt::ElideRight, room);
        const qreal tw = fm.horizontalAdvance(shown);
        // Centres label, gap and icon as one group: with a width of 200, a label of 80 and an
        // icon, x is 46 and the icon ends at 154.
        const qreal x = (r.width() - tw - iconPart) / 2;
        p.setFont(font);
        p.setPen(t);
        p.drawText(QRectF(x, 0, tw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (hasIcon) {
            // At full hover the icon moves 3.6 to the right, into the padding; the label stays put
            // because x ignores the slide.
            const qreal slide = 0.18 * buttonIconPx * m_hover;
            guestDrawIcon(p, icon(), QPointF(x + tw + iconGap + slide, (r.height() - buttonIconPx) / 2), buttonIconPx, t);
        }
    }

    // Ink and focus are painted last, over the content, and start from the widget's own
    // coordinates, without the press scale.
    p.resetTransform();
    paintInk(p, t);
    paintFocus(p);
}
