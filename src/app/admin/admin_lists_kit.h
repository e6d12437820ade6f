#pragma once

// Pieces that the contact form, the family lists and the activity log of the
// administration menu share: their icons and the tinted icon square.

#include "guest/guest_ui/guest_controls.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

// An icon of these sections by name ("person", "folder", "place", "login", ...).
QIcon adminListIcon(const QString &name);

// A rounded square filled with `fill` and holding `icon` in `iconColor`.
class AdminIconSquare : public QWidget {
public:
    AdminIconSquare(const QIcon &icon, const QColor &fill, const QColor &iconColor, int side, int iconPx,
                    qreal radius, QWidget *parent = nullptr);
    QColor fill() const { return m_fill; }
    QColor iconColor() const { return m_iconColor; }
    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    QColor m_fill;
    QColor m_iconColor;
    int m_side;
    int m_iconPx;
    qreal m_radius;
};

// A kit tappable whose outline is a rounded rectangle of `radius` (below 0:
// a stadium); subclasses paint their content.
class AdminRoundTappable : public GuestTappable {
public:
    AdminRoundTappable(const GuestPalette &palette, qreal radius, std::function<void()> onTap);

protected:
    QPainterPath shape() const override;

private:
    qreal m_radius;
};

// A selectable chip or tab: the icon, the label (unless hidden) and a number
// on a pill, centred in the width it gets; drawn in its colour when selected.
// Checkable, so that screen readers hear the selection.
class AdminCountChip : public AdminRoundTappable {
public:
    AdminCountChip(const GuestPalette &palette, const QIcon &icon, const QString &label, int count, const QColor &color,
                   bool selected, bool labelShown, qreal radius, std::function<void()> onTap);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    int contentWidth() const;

    QIcon m_icon;
    QString m_label;
    QString m_count;
    QColor m_color;
    bool m_selected;
    bool m_labelShown;
};

// A pill tinted with `color`: an optional icon and the text, both in that colour.
class TintedPill : public QWidget {
public:
    TintedPill(const QIcon &icon, const QString &text, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
};
