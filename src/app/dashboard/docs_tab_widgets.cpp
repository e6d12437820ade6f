/*
 * Draws the small controls of the documents tab and lays out the row that scrolls them sideways.
 * The chip, the avatar, the sort button and the switch pass taps to GuestTappable and paint
 * themselves, with the focus mark last. Where sizeHint() is worked out here, it adds up the same
 * paddings and gaps that paintEvent() steps through, so the two must change together. The switch
 * flips its own state on a tap, whereas the filter sheet shows a new choice by building new chips.
 */
#include "app/dashboard/docs_tab_widgets.h"

#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "services/doc_query.h"
#include "widgets/app_assets.h"

#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

// At file scope: the resource initialiser is a global function.
static void initDocsTabIcons()
{
    // A static local runs its initialiser once, on the first call. Q_INIT_RESOURCE is needed when
    // resources sit in a static library, where the linker may otherwise leave them out.
    static const bool done = [] {
        Q_INIT_RESOURCE(docs_tab_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon docsIcon(const QString &name)
{
    // Comes before the lookup, so that even the first icon asked for finds the resource
    // registered.
    initDocsTabIcons();
    return appIcon(name);
}

namespace {
// Shared by the chip's sizeHint() and paintEvent(); a change here moves both.
constexpr qreal kChipH = 36;
constexpr qreal kChipPad = 14;
constexpr qreal kChipIcon = 16;
constexpr qreal kChipGap = 7;

// Stays fractional so that a sum of several widths is rounded up once at the end, not piece by
// piece.
qreal textWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The radius is half the height, which makes both ends half circles: 18 for a rectangle 36 high.
QPainterPath pill(const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

QFont chipFont(bool bold)
{
    return guestFont(13.5, bold ? 700 : 600);
}
} // namespace

// ------------------------------------------------------------------ select chip

DocSelectChip::DocSelectChip(const GuestPalette &palette, const QString &label, bool selected,
                             std::function<void()> onTap, const QIcon &icon, std::optional<int> count, bool closing,
                             QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_selected(selected), m_icon(icon),
      m_count(count), m_closing(closing)
{
    // Text and accessible name serve the button itself; paintEvent() draws m_label.
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(selected);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with the font that will be drawn, so a selected chip is wider by its bolder text as
// well as its check. For example, a selected chip with a label 50 wide and a count 14 wide takes
// 28 + 50 + 23 + 20 = 121.
QSize DocSelectChip::sizeHint() const
{
    qreal w = 2 * kChipPad + textWidth(chipFont(m_selected), m_label);
    // One icon slot is counted even when the chip has an icon and is selected, because
    // paintEvent() draws one or the other.
    if (!m_icon.isNull() || m_selected)
        w += kChipIcon + kChipGap;
    if (m_count)
        w += 6 + textWidth(guestFont(12.5, 600), QString::number(*m_count));
    if (m_closing)
        w += 6 + 14;
    return QSize(qCeil(w), int(kChipH));
}

QPainterPath DocSelectChip::shape() const
{
    return pill(QRectF(rect()));
}

void DocSelectChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the border, 1 wide, falls on whole pixels and is not cut off
    // at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fg = m_selected ? m_palette.link : m_palette.text;
    p.setPen(QPen(m_selected ? m_palette.link : m_palette.line, 1));
    p.setBrush(m_selected ? guestcolor::withOpacity(m_palette.link, 0.14) : m_palette.surface);
    guestDrawPath(p, pill(r));
    qreal x = kChipPad;
    // The chip's own icon wins over the check; such a chip shows its selection by colour and
    // weight alone.
    const QIcon lead = !m_icon.isNull() ? m_icon : (m_selected ? docsIcon(QStringLiteral("check")) : QIcon());
    if (!lead.isNull()) {
        guestDrawIcon(p, lead, QPointF(x, (height() - kChipIcon) / 2), kChipIcon, fg);
        x += kChipIcon + kChipGap;
    }
    p.setFont(chipFont(m_selected));
    p.setPen(fg);
    const qreal lw = textWidth(chipFont(m_selected), m_label);
    // The 2 extra pixels keep rounding from clipping the last letter. The next part still starts
    // from the measured width, as sizeHint() assumes.
    p.drawText(QRectF(x, 0, lw + 2, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
    x += lw;
    if (m_count) {
        x += 6;
        p.setFont(guestFont(12.5, 600));
        p.setPen(m_palette.textMuted);
        const QString n = QString::number(*m_count);
        p.drawText(QRectF(x, 0, textWidth(p.font(), n) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, n);
        x += textWidth(p.font(), n);
    }
    if (m_closing) {
        x += 6;
        guestDrawIcon(p, appIcon(QStringLiteral("close")), QPointF(x, (height() - 14) / 2.0), 14, fg);
    }
    paintInk(p, fg);
    paintFocus(p);
}

// ------------------------------------------------------------------ person avatar

DocPersonAvatar::DocPersonAvatar(const GuestPalette &palette, const QString &name, int count, bool selected,
                                 std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_name(name), m_selected(selected)
{
    m_hoverInk = false;
    // The count is told in the announced text but not drawn. The tooltip gives the full name,
    // which may be shortened under the circle.
    const QString announced = name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
    setText(announced);
    setAccessibleName(announced);
    setToolTip(name);
    setCheckable(true);
    setChecked(selected);
    setFixedSize(sizeHint());
}

// The hue comes from the name, scaled from degrees to the 0 to 1 that fromHslF() takes: 180
// becomes 0.5. Only the lightness depends on the theme.
QColor DocPersonAvatar::color(const QString &name, bool dark)
{
    return QColor::fromHslF(personHue(name) / 360.0, 0.45, dark ? 0.42 : 0.52);
}

// Covers the circle without the name below it. The rectangle repeats the one in paintEvent(), and
// the two must stay equal.
QPainterPath DocPersonAvatar::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF((width() - circle) / 2.0, 4, circle, circle));
    return path;
}

void DocPersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c((width() - circle) / 2.0, 4, circle, circle);
    if (m_selected) {
        p.setPen(QPen(m_palette.link, 2.5));
        p.setBrush(Qt::NoBrush);
        // The ring's line runs 3 outside the circle; half of its 2.5 width goes inwards, which
        // leaves a gap of 1.75 between ring and circle.
        p.drawEllipse(c.adjusted(-3, -3, 3, 3));
    }
    const QColor base = color(m_name, m_palette.isDark);
    QLinearGradient g(c.topLeft(), c.bottomRight());
    g.setColorAt(0, guestcolor::mix(base, Qt::white, 0.15));
    g.setColorAt(1, base);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c);
    p.setPen(Qt::white);
    p.setFont(guestFont(17, 700));
    p.drawText(c, Qt::AlignCenter, appInitials(m_name));
    const QFont nameFont = guestFont(12.5, m_selected ? 700 : 500);
    p.setFont(nameFont);
    p.setPen(m_selected ? m_palette.text : m_palette.textMuted);
    const QRectF line(0, c.bottom() + 6, width(), 18);
    // The name is shortened with the same font it is drawn in, as the bolder one of a selected
    // avatar fits fewer letters.
    p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont).elidedText(m_name, Qt::ElideRight, width()));
    paintFocus(p);
}

// ------------------------------------------------------------------ sort button

DocSortButton::DocSortButton(const GuestPalette &palette, const QString &label, bool highlighted,
                             std::function<void()> onTap, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_label(label), m_highlighted(highlighted)
{
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Left padding, sort icon and gap put the label at 34; then come a gap of 2, the arrow of 18 and 8
// on the right. A label 60 wide gives 122: paintEvent() puts the arrow at 96, it ends at 114, and
// 8 remain.
QSize DocSortButton::sizeHint() const
{
    return QSize(qCeil(12 + 16 + 6 + textWidth(guestFont(13.5, 600), m_label) + 2 + 18 + 8), 34);
}

QPainterPath DocSortButton::shape() const
{
    return pill(QRectF(rect()));
}

void DocSortButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = m_highlighted ? m_palette.accent : m_palette.text;
    p.setPen(QPen(m_highlighted ? m_palette.accent : m_palette.line, 1));
    p.setBrush(m_highlighted ? guestcolor::withOpacity(m_palette.accent, 0.14) : m_palette.surface);
    p.drawPath(pill(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    guestDrawIcon(p, docsIcon(QStringLiteral("sort")), QPointF(12, (height() - 16) / 2.0), 16, fg);
    p.setFont(guestFont(13.5, 600));
    p.setPen(fg);
    const qreal lw = textWidth(p.font(), m_label);
    p.drawText(QRectF(34, 0, lw + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    guestDrawIcon(p, docsIcon(QStringLiteral("arrow_drop_down")), QPointF(34 + lw + 2, (height() - 18) / 2.0), 18, fg);
    paintInk(p, fg);
    paintFocus(p);
}

// ------------------------------------------------------------------ scrolling row

DocScrollRow::DocScrollRow(int gap, QWidget *parent) : SidewaysStrip(parent), m_strip(new QWidget)
{
    m_strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(gap);
    // Keeps the strip at the size its layout asks for, whatever the view's width, so a long row
    // overflows and scrolls instead of being squeezed.
    row->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_strip);
    watch(m_strip);
    // The page shows through (setWidget turns the strip's fill on).
    m_strip->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The row's height only grows. The 6 added are the strip's top and bottom margins: a chip 36 high
// sets 42, and a button 34 high added later asks for 40 and changes nothing. A child's height is
// read when it is added, so later growth goes unnoticed.
void DocScrollRow::add(QWidget *child)
{
    static_cast<QHBoxLayout *>(m_strip->layout())->addWidget(child);
    // As tall as its tallest child; the strip takes its size when laid out.
    const int h = child->sizeHint().height() + 6;
    if (h > m_fitted) {
        m_fitted = h;
        setFixedHeight(m_fitted);
    }
}

QSize DocScrollRow::sizeHint() const
{
    return QSize(m_strip->sizeHint().width(), m_strip->sizeHint().height());
}

// No minimum width, so that a long row does not keep the window from getting narrower; the height
// is still asked for in full.
QSize DocScrollRow::minimumSizeHint() const
{
    return QSize(0, m_strip->sizeHint().height());
}

// ------------------------------------------------------------------ switch

DocSwitch::DocSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onChange, QWidget *parent)
    : GuestTappable(palette, nullptr, parent), m_on(on)
{
    m_hoverInk = false;
    setCheckable(true);
    setChecked(on);
    setFixedSize(sizeHint());
    // Set here because the action needs the switch itself. The checked state is set from m_on, so
    // the two agree whatever it was before. The callback comes last and sees the finished change;
    // it may be empty.
    setAction([this, onChange = std::move(onChange)] {
        m_on = !m_on;
        setChecked(m_on);
        update();
        if (onChange)
            onChange(m_on);
    });
}

QPainterPath DocSwitch::shape() const
{
    return pill(QRectF(rect()));
}

void DocSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_on ? Qt::NoPen : QPen(m_palette.line, 1));
    p.setBrush(m_on ? m_palette.link : guestcolor::withOpacity(m_palette.textMuted, 0.25));
    p.drawPath(pill(r));
    // The knob keeps 3 clear on each side. In a switch of 48 by 28 the track runs from 1 to 47 and
    // is 26 high, so the knob is 20 wide and starts at 24 when on and at 4 when off.
    const qreal d = r.height() - 6;
    const qreal x = m_on ? r.right() - 3 - d : r.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 3, d, d));
    paintFocus(p);
}
