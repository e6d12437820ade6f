/*
 * Paints the small tinted controls of the administration lists and serves their icons. Colours,
 * sizes and the selection are handed in at construction and kept, so a new state means building a
 * new control, as the activity log does after a chip is tapped. The tappable controls share one
 * outline: the base class turns its radius into a path, and the chip fills and strokes that path.
 * The chip's size hint and its painting follow the same width sum and must stay in step.
 */
#include "app/admin/admin_lists_kit.h"

#include "guest/guest_ui/guest_style.h"
#include "ui_base/shared_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

// Registers the compiled-in icons the first time one is asked for. The static local makes the
// macro run once, however many icons follow. The function has to stay at global scope, because
// Q_INIT_RESOURCE does not work inside a namespace.
static void initAdminListIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(admin_lists_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon adminListIcon(const QString &name)
{
    // Comes before the lookup, since a ":/" path is only found in a registered resource.
    initAdminListIcons();
    return sharedIcon(QStringLiteral(":/admin/lists/icons/%1.svg").arg(name));
}

AdminIconSquare::AdminIconSquare(const QIcon &icon, const QColor &fill, const QColor &iconColor, int side, int iconPx,
                                 qreal radius, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_fill(fill), m_iconColor(iconColor), m_side(side), m_iconPx(iconPx),
      m_radius(radius)
{
    setFixedSize(side, side);
}

void AdminIconSquare::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Centres the icon: a 38 px square with a 20 px icon leaves (38 - 20) / 2 = 9 px on each side.
    const qreal off = (m_side - m_iconPx) / 2.0;
    guestDrawIcon(p, m_icon, QPointF(off, off), m_iconPx, m_iconColor);
}

AdminRoundTappable::AdminRoundTappable(const GuestPalette &palette, qreal radius, std::function<void()> onTap)
    : GuestTappable(palette, std::move(onTap), nullptr), m_radius(radius)
{
}

QPainterPath AdminRoundTappable::shape() const
{
    // A negative radius means half the current height, so the ends stay round after a resize: 40
    // px high gives 20. The half-pixel inset below keeps a 1 px outline inside the widget.
    const qreal r = m_radius < 0 ? height() / 2.0 : m_radius;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    return path;
}

namespace {
QFont chipCountFont()
{
    return guestFont(12, 700);
}
} // namespace

AdminCountChip::AdminCountChip(const GuestPalette &palette, const QIcon &icon, const QString &label, int count,
                               const QColor &color, bool selected, bool labelShown, qreal radius,
                               std::function<void()> onTap)
    : AdminRoundTappable(palette, radius, std::move(onTap)), m_icon(icon), m_label(label),
      m_count(QString::number(count)), m_color(color), m_selected(selected), m_labelShown(labelShown)
{
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(label + QStringLiteral(" ") + m_count);
    setToolTip(label);
    setProperty("labelShown", labelShown);
}

QFont AdminCountChip::labelFont() const
{
    return guestFont(13.5, m_selected ? 750 : 550);
}

// Icon 16, gap 7, the label plus a gap of 8 when shown, then the number with 12 of pill padding. A
// 50 px label and a 14 px number give 16 + 7 + 58 + 14 + 12 = 107, so the size hint is 131 wide,
// with 12 px free at each end. paintEvent() uses the same figures.
int AdminCountChip::contentWidth() const
{
    const int label = m_labelShown ? QFontMetrics(labelFont()).horizontalAdvance(m_label) + 8 : 0;
    return 16 + 7 + label + QFontMetrics(chipCountFont()).horizontalAdvance(m_count) + 12;
}

QSize AdminCountChip::sizeHint() const
{
    return QSize(contentWidth() + 24, 40);
}

QSize AdminCountChip::minimumSizeHint() const
{
    return sizeHint();
}

void AdminCountChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    p.fillPath(path, m_selected ? guestcolor::withOpacity(m_color, 0.18) : m_palette.surface);
    p.setPen(QPen(m_selected ? m_color : m_palette.line, m_selected ? 1.5 : 1));
    p.drawPath(path);
    paintInk(p, m_color);
    qreal x = qMax<qreal>(12, (width() - contentWidth()) / 2.0);
    guestDrawIcon(p, m_icon, QPointF(x, (height() - 16) / 2.0), 16, m_color);
    x += 16 + 7;
    const int countW = QFontMetrics(chipCountFont()).horizontalAdvance(m_count) + 12;
    if (m_labelShown) {
        // What is left for the label after the number's pill and the right margin, never below 0.
        // In a narrow chip the label is elided first, so the number stays readable.
        const int room = qMax(0, int(width() - x - countW - 12));
        const QString text = QFontMetrics(labelFont()).elidedText(m_label, Qt::ElideRight, room);
        const int lw = QFontMetrics(labelFont()).horizontalAdvance(text);
        p.setFont(labelFont());
        p.setPen(m_palette.text);
        p.drawText(QRectF(x, 0, lw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += lw + 8;
    }
    const QRectF pill(x, (height() - 20) / 2.0, countW, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(guestcolor::withOpacity(m_color, m_selected ? 0.35 : 0.18));
    p.drawRoundedRect(pill, 10, 10);
    p.setFont(chipCountFont());
    p.setPen(m_palette.text);
    p.drawText(pill, Qt::AlignCenter, m_count);
    paintFocus(p);
}

TintedPill::TintedPill(const QIcon &icon, const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(icon.isNull() ? 10 : 12, 5, icon.isNull() ? 10 : 14, 5);
    row->setSpacing(8);
    if (!icon.isNull())
        row->addWidget(new GuestTintedIcon(icon, 16, color));
    QLabel *label = guestTextLabel(text, guestFont(13, 600), color);
    // One line: the pill is as wide as its text.
    label->setObjectName(QStringLiteral("pillText"));
    // Plain text, so that a text with markup characters is shown as it is and not rendered as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    row->addWidget(label);
    setAccessibleName(text);
}

void TintedPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(guestcolor::withOpacity(m_color, 0.12));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}
