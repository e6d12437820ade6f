#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsEffect>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QVariantAnimation;

// Drawing helpers shared by the design kit's controls.

// A font of `px` logical pixels (fractions kept), CSS weight 100..900 and an
// absolute letter spacing in pixels.
QFont guestFont(qreal px, int weight, qreal letterSpacing = 0, bool italic = false);

// The kit's own icons (":/guest/icons/<name>.svg"): arrow_back, arrow_forward,
// check, chevron_right, copy, error, info, key, lock, mail, palette, paste,
// shield, sparkle, timer, visibility, visibility_off, warning. An unknown name
// gives a null icon.
QIcon guestIcon(const QString &name);

// A one-colour icon drawn at `px` logical pixels in `color`, for the device
// pixel ratio `dpr`. Icons are drawn as masks: only their alpha counts.
QPixmap guestTintedIcon(const QIcon &icon, qreal px, const QColor &color, qreal dpr);
void guestDrawIcon(QPainter &p, const QIcon &icon, const QPointF &topLeft, qreal px, const QColor &color);

// p.drawRoundedRect(rect, radius, radius) with the painter's pen and brush,
// the same pixels, drawn in bands of a few rows: the raster engine hands a
// fill of many rows to its thread pool in parts and waits for them, which for
// a card-sized shape costs more than the drawing.
void guestDrawRoundedRect(QPainter &p, const QRectF &rect, qreal radius);
// p.drawPath(path) in the same bands.
void guestDrawPath(QPainter &p, const QPainterPath &path);

// A one-colour icon of `px` logical pixels as a widget of that size; mouse
// events pass through it.
class GuestTintedIcon : public QWidget
{
public:
    GuestTintedIcon(const QIcon &icon, int px, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    int m_px;
    QColor m_color;
};

// A word-wrapped plain-text label in one font and colour.
QLabel *guestTextLabel(const QString &text, const QFont &font, const QColor &color,
                       Qt::Alignment align = Qt::AlignLeft);

// A rounded-box shadow: the box grown by `spread` (negative shrinks), moved by
// `offset`, blurred by `blur` (a blur radius; the Gaussian's sigma is
// blur * 0.57735 + 0.5) and filled with `color`. Images are cached by shape.
void guestPaintBoxShadow(QPainter &p, const QRectF &box, qreal radius, const QColor &color, qreal blur,
                         qreal spread, const QPointF &offset);
// The shadow's blurred mask: an Alpha8 image of `size` holding a rounded box
// of `box` (device pixels) at (margin, margin), blurred by `sigma`. Long sides
// are blurred short and repeated (repeatSides false: the whole box is blurred,
// the same pixels the slow way).
QImage guestBlurredRoundedMask(const QSize &size, int margin, const QSizeF &box, qreal radius, qreal sigma,
                               bool repeatSides = true);
// How far such a shadow reaches beyond its box on each side.
qreal guestShadowReach(qreal blur, qreal spread, const QPointF &offset);

// Calls a control's action; an exception stops here with a log line.
void guestInvoke(const std::function<void()> &action);

// Wrapped text laid out at a given width with a line height factor; a "\n"
// breaks the line.
class GuestTextBlock
{
public:
    GuestTextBlock() = default;
    GuestTextBlock(const QString &text, const QFont &font, qreal lineHeight, Qt::Alignment align);
    // Lays the text out at `width` and gives the block's height.
    qreal layout(qreal width);
    qreal height() const { return m_height; }
    // The width of the widest line at the last layout.
    qreal naturalWidth() const { return m_natural; }
    // The height of one line (the first line's box).
    qreal lineBox() const;
    void draw(QPainter &p, const QPointF &topLeft, const QColor &color) const;

private:
    QString m_text;
    QFont m_font;
    qreal m_lineHeight = 1;
    Qt::Alignment m_align = Qt::AlignLeft;
    std::shared_ptr<QTextLayout> m_layout;
    qreal m_width = -1;
    qreal m_height = 0;
    qreal m_natural = 0;
};

// The touch response of a tappable control: a highlight while pressed and a
// splash that grows from the press point, both clipped to the control.
class GuestInk
{
public:
    explicit GuestInk(QWidget *owner);
    void press(const QPointF &at);
    void release();
    void cancel();
    void paint(QPainter &p, const QPainterPath &clip, const QColor &splash, const QColor &highlight,
               const QColor &hover, bool hovered) const;

private:
    QWidget *m_owner;
    QVariantAnimation *m_grow;
    QVariantAnimation *m_fade;
    QPointF m_at;
    bool m_down = false;
};


// Paints rounded-box shadows under a widget, outside its bounds as well
// (QGraphicsDropShadowEffect has no spread). The widget keeps painting itself.
class GuestBoxShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    struct Layer {
        QColor color;
        qreal blur = 0;
        qreal spread = 0;
        QPointF offset;
        qreal opacity = 1;
    };

    explicit GuestBoxShadowEffect(QObject *parent = nullptr);
    // The shadows, the corner radius of the box and the scale at which the box
    // is drawn around its centre.
    void setShadow(const QList<Layer> &layers, qreal radius, qreal scale = 1.0);
    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QList<Layer> m_layers;
    qreal m_radius = 0;
    qreal m_scale = 1;
};
