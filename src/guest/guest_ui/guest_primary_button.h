#pragma once

#include <optional>

#include "guest/guest_ui/guest_controls.h"

class QVariantAnimation;

// The main action of a form or page: a gradient-filled rounded button 54
// high that fills the width it is given, with a shadow that deepens on
// hover, a slight shrink while pressed, an icon that slides on hover and a
// busy state that shows a spinner in place of the label and ignores presses.
// A button without an action ignores presses as well; neither looks dimmed.
class GuestPrimaryButton : public GuestTappable
{
    Q_OBJECT
public:
    static constexpr int buttonHeight = 54;

    GuestPrimaryButton(const GuestPalette &palette, const QString &label, std::function<void()> onPressed,
                       QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    void setLabel(const QString &label);
    void setButtonIcon(const QIcon &icon);
    // Fill; absent: the palette's button colour.
    void setColor(std::optional<QColor> color);
    // Label, icon and spinner colour; absent: the palette's onButton colour.
    void setTextColor(std::optional<QColor> color);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QColor fillColor() const;
    QColor contentColor() const;
    // The drawn scale (0.985 while pressed) and hover progress (0..1).
    qreal drawnScale() const { return m_scale; }
    qreal hoverProgress() const { return m_hover; }
    bool spinnerRunning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QPainterPath shape() const override;
    bool takesPresses() const override { return !m_busy && bool(m_onPressed); }
    void hoverChanged() override;
    void pressChanged() override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void animateTo(QVariantAnimation *animation, qreal from, qreal to, int ms);
    void updateShadow();
    void updateSpinner();
    QRectF buttonRect() const;

    std::function<void()> m_onPressed;
    std::optional<QColor> m_color;
    std::optional<QColor> m_textColor;
    bool m_busy = false;
    qreal m_scale = 1;
    qreal m_hover = 0;
    QVariantAnimation *m_scaleAnimation;
    QVariantAnimation *m_hoverAnimation;
    QVariantAnimation *m_spinner;
    GuestBoxShadowEffect *m_shadow;
};
