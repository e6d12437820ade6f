#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "guest/guest_ui/guest_palette.h"

class GuestAmbientAnimation;
class GuestBackdrop;
class GuestFooter;
class GuestTopControls;
class QScrollArea;

struct GuestShellOptions {
    // The hero content of the wide layout, built for the space the hero
    // panel leaves it (called again when that space changes).
    std::function<QWidget *(const QSize &)> heroBuilder;
    // The hero content of the compact layout's band; the shell takes it over.
    QWidget *compactHero = nullptr;
    // Called after the design or the language changed in the top controls.
    std::function<void()> onChanged;
    // The back action; absent: no back control.
    std::function<void()> onBack;
    // Label and tooltip of the back control; absent: the common "back".
    std::optional<QString> backLabel;
    bool showContact = true;
    bool showFooter = true;
    // Height of the compact band.
    qreal compactHeroHeight = 224;
    // Width limit of the form in the wide layout.
    qreal maxFormWidth = 420;
    // A window under 800 px of height: the wide layout's margins around the
    // form tighten so that a form fits at 720 px.
    bool tight = false;
};

// The page frame of the guest screens (sign-in, two-factor, introduction,
// guest contact). From 940 px wide: a rounded animated hero panel beside the
// form (11 : 12). Below: the hero as a band on the backdrop above a sheet
// that holds the form. The shell takes over the form and the compact hero.
class GuestShell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 940;

    GuestShell(const GuestPalette &palette, GuestAmbientAnimation *animation, QWidget *child,
               GuestShellOptions options = {}, QWidget *parent = nullptr);
    ~GuestShell() override;

    // Builds the frame again with a new palette and the current texts (after
    // onChanged). The form and the compact hero stay.
    void setGuestPalette(const GuestPalette &palette);
    const GuestPalette &guestPalette() const { return m_palette; }

    bool isWide() const { return m_wide; }
    QWidget *child() const { return m_child; }
    GuestTopControls *topControls() const { return m_top; }
    GuestFooter *footer() const { return m_footer; }
    GuestBackdrop *backdrop() const { return m_backdrop; }
    // The back link (wide) or back button (compact), if any.
    QWidget *backControl() const { return m_back; }
    // The wide layout's hero content, or the compact hero.
    QWidget *heroContent() const;
    // The logo of the brand row.
    QWidget *logo() const { return m_logo; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The compact sheet (null in the wide layout).
    QWidget *sheet() const { return m_sheet; }

    // The copyright line of the wide hero panel.
    static QString heroCopyright();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    friend class GuestHeroSlot;
    void build();
    void buildWide(QWidget *root);
    void buildCompact(QWidget *root);
    void placeCompactBackdrop();
    QWidget *brandRow(bool compact, QWidget *parent);
    QString backText() const;

    GuestPalette m_palette;
    QPointer<GuestAmbientAnimation> m_animation;
    GuestShellOptions m_options;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_compactHero;
    bool m_wide = false;
    bool m_built = false;
    QPointer<QWidget> m_root;
    QPointer<GuestTopControls> m_top;
    QPointer<GuestFooter> m_footer;
    QPointer<GuestBackdrop> m_backdrop;
    QPointer<QWidget> m_back;
    QPointer<QWidget> m_logo;
    QPointer<QWidget> m_heroSlot;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_sheet;
};
