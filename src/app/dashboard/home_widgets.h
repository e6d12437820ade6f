#pragma once

// The widgets of the home screen's frame: the hero's search field, pills, tab
// segments and Ask button, the notices of the documents tab, the placeholder
// card of a document under analysis and the options of the create menu.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "widgets/search_field.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class GuestIconButton;
class GuestOrbitLoader;
class QLineEdit;
class QVariantAnimation;

// The search field on the hero, with, when given, an Ask icon button at its
// end. The screen says when the clear button shows.
class HomeSearchField : public SearchField {
    Q_OBJECT
public:
    HomeSearchField(const GuestPalette &palette, QLineEdit *edit, const QString &hint, const QString &clearTooltip,
                    std::function<void()> onAsk, const QString &askTooltip, QWidget *parent = nullptr);
    void setClearShown(bool shown);
};

// A small pill on the hero: an icon and a text on translucent white.
class HomePill : public QWidget {
    Q_OBJECT
public:
    HomePill(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    QString m_text;
};

// One segment of the hero's tab control; the selected one is filled white.
class HomeTabSegment : public GuestTappable {
    Q_OBJECT
public:
    HomeTabSegment(const GuestPalette &palette, const QIcon &icon, const QString &label, bool selected,
                   std::function<void()> onTap, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    bool m_selected;
};

// The hero's labelled Ask button (wide layouts): a sparkle icon and a text.
class HomeAskButton : public GuestTappable {
    Q_OBJECT
public:
    HomeAskButton(const GuestPalette &palette, const QString &label, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// A notice of the documents tab: one row tinted with its colour, with the
// icon, the text and a text button that runs the action.
class HomeBanner : public QWidget {
    Q_OBJECT
public:
    HomeBanner(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &text,
               const QString &actionLabel, std::function<void()> action, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    // The action button (tests press it).
    QWidget *actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QColor m_color;
    QString m_text;
    QWidget *m_button = nullptr;
};

// The placeholder tile of a document under analysis, shaped like a document
// card: a shimmering picture area with a small loader above the hint, the
// title in the accent colour and two shimmering text bars. The shimmer's
// cycle is 1,500 ms; it runs while the card is shown and motion is allowed.
class HomeProcessingCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int shimmerCycleMs = 1500;

    HomeProcessingCard(const GuestPalette &palette, const QString &title, const QString &hint,
                       QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString hint() const { return m_hint; }
    double shimmerValue() const;
    bool isShimmering() const;
    // The gradient over a box of `width` at shimmer value v: base, highlight,
    // base from x = 3v - 1.5 to 3v - 0.5 in alignment units (-1 the left
    // edge, +1 the right edge).
    static QLinearGradient shimmerGradient(qreal left, qreal width, double v, const QColor &base,
                                           const QColor &highlight);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void follow();
    QRectF pictureRect() const;

    GuestPalette m_palette;
    QString m_title;
    QString m_hint;
    QVariantAnimation *m_c;
    GuestOrbitLoader *m_loader;
    QWidget *m_hintLabel;
};

// One option of the create menu: a badge with the icon in the option's
// colour, the title over the subtitle, and a chevron; the whole tile taps.
class HomeCreateOption : public GuestTappable {
    Q_OBJECT
public:
    HomeCreateOption(const GuestPalette &palette, const QColor &color, const QIcon &icon, const QString &title,
                     const QString &subtitle, int index, std::function<void()> onTap, QWidget *parent = nullptr);
    int index() const { return m_index; }
    QString title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
    QIcon m_icon;
    QString m_title;
    QString m_subtitle;
    int m_index;
};
