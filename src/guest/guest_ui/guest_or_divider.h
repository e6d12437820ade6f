#pragma once

#include <QWidget>

#include "guest/guest_ui/guest_palette.h"

class QFrame;

// A one-pixel horizontal rule filled with `color` (a divider between a bar
// and what follows it).
QFrame *guestRule(const QColor &color);

// Two rules with the upper-case word "or" of the current language between.
class GuestOrDivider : public QWidget
{
    Q_OBJECT
public:
    explicit GuestOrDivider(const GuestPalette &palette, QWidget *parent = nullptr);
    void setGuestPalette(const GuestPalette &palette);
    QString word() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
};
