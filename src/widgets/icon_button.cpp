/*
 * Draws a flat round button by hand and passes its clicks to a stored callback. Enter and leave
 * events keep a hover flag and ask for a repaint, which combines it with the pressed and focus
 * states of the Qt base class.
 */
#include "widgets/icon_button.h"

#include <QPainter>

#include "guest/guest_ui/guest_style.h"

IconButton::IconButton(const QIcon &icon, const QColor &color, const QString &tooltip, std::function<void()> onPressed,
                       QWidget *parent)
    : QAbstractButton(parent), m_color(color), m_onPressed(std::move(onPressed))
{
    setIcon(icon);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    // The callback is read at each click, so one given later to setOnPressed takes over without a
    // new connection.
    connect(this, &QAbstractButton::clicked, this, [this] { guestInvoke(m_onPressed); });
}

void IconButton::enterEvent(QEnterEvent *e)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent *e)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Keyboard focus shows the same faint circle as hovering.
    if (isDown() || m_hovered || hasFocus()) {
        QColor under = m_color;
        under.setAlphaF(isDown() ? 0.16f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(under);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    guestDrawIcon(p, icon(), QPointF((width() - 24) / 2.0, (height() - 24) / 2.0), 24, m_color);
}
