/*
 * Turns an arc by a timer that runs only between the show and hide events, so a hidden spinner
 * causes no repaints.
 */
#include "widgets/app_spinner.h"

#include <QPainter>

AppSpinner::AppSpinner(const QColor &color, int size, QWidget *parent) : QWidget(parent), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Sixty steps of 6 degrees at 16 ms make a turn in about a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void AppSpinner::showEvent(QShowEvent *)
{
    m_timer.start();
}

void AppSpinner::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void AppSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax<qreal>(2, m_size / 10.0);
    p.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = pen / 2 + 1;
    // Qt counts sixteenths of a degree counter-clockwise, so the negated angle turns clockwise.
    p.drawArc(QRectF(inset, inset, m_size - 2 * inset, m_size - 2 * inset), -m_angle * 16, 270 * 16);
}
