/*
 * Draws a thin rule as a plain widget, and a divider whose two rules share the width left over by
 * a translated word. The word is looked up at each measure and paint, so sizeHint() and
 * paintEvent() must use the same font.
 */
#include "guest/guest_ui/guest_or_divider.h"

#include <QFrame>
#include <QPainter>

#include <cmath>

#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_style.h"

QFrame *guestRule(const QColor &color)
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // Without this the palette's Window colour below would not be painted.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, color);
    line->setPalette(pal);
    return line;
}

// --- Or divider ------------------------------------------------------------------------

GuestOrDivider::GuestOrDivider(const GuestPalette &palette, QWidget *parent) : QWidget(parent), m_palette(palette)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GuestOrDivider::setGuestPalette(const GuestPalette &palette)
{
    m_palette = palette;
    update();
}

QString GuestOrDivider::word() const
{
    return guestT(QStringLiteral("or")).toUpper();
}

QSize GuestOrDivider::sizeHint() const
{
    const QFontMetricsF fm(guestFont(11.5, 700, 1.4));
    // 24 is a gap of 12 on each side of the word; 40 leaves 20 for each rule.
    return QSize(qCeil(fm.horizontalAdvance(word()) + 24 + 40), qCeil(fm.height()) + 4);
}

void GuestOrDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont f = guestFont(11.5, 700, 1.4);
    const QString w = word();
    const qreal ww = QFontMetricsF(f).horizontalAdvance(w);
    // At width 300 with a word 26 wide, each rule gets 125 and the word starts at 137. Too narrow
    // a widget gives rules of length 0.
    const qreal rule = qMax<qreal>(0, (width() - ww - 24) / 2);
    const qreal y = std::floor(height() / 2.0);
    p.fillRect(QRectF(0, y, rule, 1), m_palette.line);
    p.fillRect(QRectF(width() - rule, y, rule, 1), m_palette.line);
    p.setFont(f);
    p.setPen(m_palette.textSoft);
    p.drawText(QRectF(rule + 12, 0, ww + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, w);
}
