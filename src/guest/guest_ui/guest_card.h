#pragma once

#include <QColor>
#include <QWidget>

#include "guest/guest_ui/guest_palette.h"

// A rounded box with a fill and a 1-px border drawn on the half pixel, so the
// border stays sharp; its children are laid out by the layout set on it.
class GuestCard : public QWidget
{
    Q_OBJECT
public:
    GuestCard(const QColor &fill, const QColor &border, qreal radius, QWidget *parent = nullptr);
    // The design's card: its card colour inside its line colour.
    GuestCard(const GuestPalette &palette, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};
