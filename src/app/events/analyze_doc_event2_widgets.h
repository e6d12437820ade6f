#pragma once

// The pieces of the event-analysis wizard: the painted stepper, the rounded
// boxes, the document thumbnail, the document row of step 0, the tags and the
// found-item card of step 3. Each is a plain view of its arguments; the
// wizard rebuilds them.

#include "guest/guest_ui/guest_palette.h"

#include <QAbstractButton>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <functional>

// The type, success and warning colours of the wizard, by the design's dark flag.
namespace eventcolors {
QColor task(bool dark);
QColor event(bool dark);
QColor ok(bool dark);
QColor warn(bool dark);
} // namespace eventcolors

// Four equal parts, one per step: a disc (a check when done, else the
// number), the step's name when `names` is given, and a bar after every part
// but the last.
class EventStepper : public QWidget {
    Q_OBJECT
public:
    EventStepper(const GuestPalette &palette, int step, QStringList names, QWidget *parent = nullptr);
    int step() const { return m_step; }
    bool showsNames() const { return !m_names.isEmpty(); }
    QSize sizeHint() const override { return QSize(400, 44); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    int m_step;
    QStringList m_names;
};

// A rounded box painted under its children in one fill and border.
class EventBox : public QWidget {
    Q_OBJECT
public:
    EventBox(const QColor &fill, const QColor &border, qreal radius = 16, QWidget *parent = nullptr);
    QColor border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_radius;
};

// A square thumbnail with rounded corners: the first key's stored picture,
// cropped to cover, or a document icon when there is no key.
class EventThumb : public QWidget {
    Q_OBJECT
public:
    EventThumb(const GuestPalette &palette, const QStringList &keys, int side, QWidget *parent = nullptr);
    bool showsPicture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_picture;
};

// A tag of an item card: an icon and a text, outlined in its colour; filled
// with a tint of the colour and written in the text colour when `filled`.
class EventTag : public QWidget {
    Q_OBJECT
public:
    EventTag(const GuestPalette &palette, const QString &text, const QColor &color, const QIcon &icon, bool filled,
             QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    bool isFilled() const { return m_filled; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_text;
    QColor m_color;
    QIcon m_icon;
    bool m_filled;
};

// A tappable card whose children are its content: the card colour, a border
// in `border`, an ink while pressed and a focus ring; a tap runs the action.
// Its accessible name is its title.
class EventCardButton : public QAbstractButton {
    Q_OBJECT
public:
    EventCardButton(const GuestPalette &palette, const QString &title, const QColor &border,
                    std::function<void()> action, QWidget *parent = nullptr);
    QColor border() const { return m_border; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    GuestPalette m_palette;
    QColor m_border;
    bool m_hovered = false;
};

// An icon of the wizard: the task and document sets' icons it shares, and
// its own (add_task, group, help, note, page, swap). Unknown: null.
QIcon eventIcon(const QString &name);
