#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

#include <functional>

#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"

class GuestInk;

// The base of the kit's tappable controls: a button that calls its action
// once per tap (click, Space, Enter), shows an ink response clipped to its
// shape and a focus ring in the palette's focus colour. The controls have no
// disabled look: a screen that must ignore taps passes an action that does
// nothing.
// Screen readers: its accessible "Press" (and "Toggle" when checkable) is a
// click, so the action runs as for a tap (ui_base/accessibility.h); a
// checkable control keeps its state in `isChecked()` and reacts in its
// action. Give it an accessible name that says what it acts on.
class GuestTappable : public QAbstractButton
{
    Q_OBJECT
public:
    GuestTappable(const GuestPalette &palette, std::function<void()> action, QWidget *parent);
    ~GuestTappable() override;

    virtual void setGuestPalette(const GuestPalette &palette);
    const GuestPalette &guestPalette() const { return m_palette; }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    bool isHovered() const { return m_hovered; }
    // Whether it has the focus with its ring showing (the focus came from the keyboard).
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

protected:
    // The control's outline in widget coordinates (ink and focus follow it).
    virtual QPainterPath shape() const = 0;
    // Whether a press is taken at all (the primary button refuses some).
    virtual bool takesPresses() const { return true; }
    virtual void hoverChanged() {}
    virtual void pressChanged() {}

    void paintInk(QPainter &p, const QColor &base) const;
    void paintFocus(QPainter &p) const;

    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    bool hitButton(const QPoint &pos) const override;
    void focusInEvent(QFocusEvent *e) override;

    GuestPalette m_palette;
    bool m_hoverInk = true; // a faint overlay while the pointer is over it

private:
    void setHovered(bool hovered);

    std::function<void()> m_action;
    GuestInk *m_ink;
    bool m_hovered = false;
    bool m_keyboardFocus = false; // the ring shows only for keyboard focus
};

// An outlined second action: surface fill, 1-px line border, radius 14, at
// least 52 high; icon (20, link) and label (text, 15, weight 600) centred; the
// label wraps and the button grows.
class GuestSecondaryButton : public GuestTappable
{
    Q_OBJECT
public:
    GuestSecondaryButton(const GuestPalette &palette, const QIcon &icon, const QString &label,
                         std::function<void()> onPressed, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    qreal labelWidth(int width) const;

    mutable GuestTextBlock m_text;
};

// A text link: no fill, a row of optional icon, gap 6 and label, as narrow
// as its content. `small`: 13 px label and 15 px icon (else 14.5 and 17);
// `muted`: textSoft at weight 500 (else link at 600).
class GuestLinkButton : public GuestTappable
{
    Q_OBJECT
public:
    GuestLinkButton(const GuestPalette &palette, const QString &label, std::function<void()> onPressed,
                    const QIcon &icon = {}, bool small = false, bool muted = false, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What the button draws, for tests.
    QColor contentColor() const;
    QFont labelFont() const;
    qreal iconSize() const { return m_small ? 15 : 17; }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    bool m_small;
    bool m_muted;
};

// A stadium chip: surface fill, line border, icon (16, link), gap 7, label
// (text, 13.5, weight 600).
class GuestChipButton : public GuestTappable
{
    Q_OBJECT
public:
    GuestChipButton(const GuestPalette &palette, const QIcon &icon, const QString &label,
                    std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// A 54 x 54 square: surface fill, radius 14, line border, icon 22 in text.
class GuestIconSquareButton : public GuestTappable
{
    Q_OBJECT
public:
    GuestIconSquareButton(const GuestPalette &palette, const QIcon &icon, std::function<void()> onTap,
                          const QString &tooltip, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(54, 54); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// An accent-tinted row: icon square, label and a chevron.
class GuestActionTile : public GuestTappable
{
    Q_OBJECT
public:
    GuestActionTile(const GuestPalette &palette, const QIcon &icon, const QString &label,
                    std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// The icon at the head of a form: a 56 x 56 accent-gradient square at the
// start of its line.
class GuestIconBadge : public QWidget
{
    Q_OBJECT
public:
    GuestIconBadge(const GuestPalette &palette, const QIcon &icon, QWidget *parent = nullptr);
    void setGuestPalette(const GuestPalette &palette);
    QSize sizeHint() const override { return QSize(56, 56); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QIcon m_icon;
};

// An accent-tinted box with an icon and wrapping text.
class GuestNotice : public QWidget
{
    Q_OBJECT
public:
    GuestNotice(const GuestPalette &palette, const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    void setGuestPalette(const GuestPalette &palette);
    QString text() const { return m_textValue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QIcon m_icon;
    QString m_textValue;
    mutable GuestTextBlock m_text;
};
