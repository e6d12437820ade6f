#pragma once

// Small shared widgets: the grid loader and its page, the two plain buttons,
// the section title, the two containers, the dashed border, and a wrapping
// text block with a line height.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

#include "guest/guest_ui/guest_style.h"

class QVariantAnimation;

// The loader's painter: a three-by-three grid of squares in the design's
// accent colour, moving as a diagonal wave with `progress` (0 to 1).
struct GridPainter {
    double progress = 0;

    // One square of the grid on a canvas `width` wide.
    struct Square {
        QPointF centre;
        qreal side = 0;
        int alpha = 0; // 0..255
    };
    // The squares in row order (row 0 columns 0, 1, 2, then row 1, ...).
    static QList<Square> squares(qreal width, double progress);

    // Paints the grid on a canvas of `size` in the current design's accent.
    void paint(QPainter &p, const QSizeF &size) const;
    bool shouldRepaint(const GridPainter &old) const { return old.progress != progress; }
};

// The grid loader: its own repeating 2-second cycle, running while shown.
class LoadingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cycleMs = 2000;

    explicit LoadingWidget(QWidget *parent = nullptr);

    double progress() const { return m_painter.progress; }
    // Places the cycle at t (tests and screenshots).
    void setProgress(double t);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    GridPainter m_painter;
    QVariantAnimation *m_cycle;
};

// A 200 by 200 grid loader centred in the space it is given.
class LoadingPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingPage(QWidget *parent = nullptr);
    LoadingWidget *loader() const { return m_loader; }

private:
    LoadingWidget *m_loader;
};

// A plain button in the current design's colours: raised and filled when
// `primary`, else a flat link-coloured text button.
class ButtonWidget : public QAbstractButton
{
    Q_OBJECT
public:
    ButtonWidget(const QString &label, std::function<void()> onPressed, bool primary, QWidget *parent = nullptr);
    bool isPrimary() const { return m_primary; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> m_onPressed;
    bool m_primary;
};

// The raised grey cancel button with a white label.
class ButtonCancelWidget : public QAbstractButton
{
    Q_OBJECT
public:
    ButtonCancelWidget(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void()> m_onPressed;
};

// A section title between two faint rules.
class TitleWidget : public QWidget
{
    Q_OBJECT
public:
    TitleWidget(const QString &title, quint32 color, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont font() const;
    QString m_title;
    QColor m_color;
};

// A card around a scrolling list: the design's card gradient, corner radius
// 10 and a thin halo of its text colour.
class ContainerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ContainerWidget(QWidget *child, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_child;
};

// A transparent box with a thin rounded border of the design's text colour.
class ContainerTransparentWidget : public QWidget
{
    Q_OBJECT
public:
    ContainerTransparentWidget(QWidget *child, qreal borderOpacity = 0.6, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_child;
    qreal m_borderOpacity;
};

// A dashed outline of a rounded rectangle covering the whole canvas.
struct DottedBorderPainter {
    QColor color;
    qreal strokeWidth = 1;
    qreal dashLength = 5;
    qreal gapLength = 3;

    // The dashes drawn on a canvas of `size`, as straight lines, in order.
    QList<QLineF> dashes(const QSizeF &size) const;
    void paint(QPainter &p, const QSizeF &size) const;
};

// Wrapping text with a line-height factor, sized by its width.
class TextBlockWidget : public QWidget
{
    Q_OBJECT
public:
    TextBlockWidget(const QString &text, const QFont &font, qreal lineHeight, const QColor &color,
                    Qt::Alignment align = Qt::AlignHCenter, QWidget *parent = nullptr);
    QString text() const { return m_textValue; }
    QColor color() const { return m_color; }
    QFont textFont() const { return m_font; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_textValue;
    QFont m_font;
    QColor m_color;
    mutable GuestTextBlock m_block;
};
