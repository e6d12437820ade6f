/*
 * Paints the rounded, bordered background behind a card's children; the palette constructor hands
 * its card and line colours to the other one, so both fill the same three members.
 */
#include "guest/guest_ui/guest_card.h"

#include <QPainter>

GuestCard::GuestCard(const QColor &fill, const QColor &border, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
{
}

GuestCard::GuestCard(const GuestPalette &palette, qreal radius, QWidget *parent)
    : GuestCard(palette.card, palette.line, radius, parent)
{
}

void GuestCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 1));
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}
