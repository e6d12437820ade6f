#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

#include "guest/guest_ui/guest_palette.h"
#include "ui_base/navigation.h"

class GuestAmbientAnimation;
class GuestBackLink;
class GuestField;
class GuestPasswordField;
class GuestPrimaryButton;
class GuestShell;
struct GuestShellOptions;
class QVBoxLayout;

// What the wide hero of a guest form screen shows, centred in its height:
// a halo around an emblem, the title, the subtitle and the points, each
// only above a height of the hero's space.
struct GuestHeroContent {
    // The title's size: this part of the width, within the bounds.
    struct TitleSize {
        qreal scale;
        qreal min;
        qreal max;
    };

    QString objectName;
    // Built only when it shows; null: no halo.
    std::function<QWidget *()> emblem;
    QString emblemName = QStringLiteral("heroEmblem");
    int haloSide = 168;
    int emblemAbove = 700;
    QString title;
    TitleSize titleSize = {0.08, 30, 44};
    QString subtitle;
    // 0: at every height.
    int subtitleAbove = 330;
    QList<std::pair<QIcon, QString>> points;
    int pointsAbove = 500;
};

// The frame of the guest form screens (sign-in, second factor, guest
// contact, introduction): the guest shell around the screen's form, built
// again when the design or the language changes and when the window crosses
// the width at which the compact title shrinks; the ambient animation; the
// view column whose views take turns (a new one fades in while it rises, and
// is read from its top); the busy state of the current primary button; the
// back keys, which the screen takes when it refuses to close; the page
// background. A screen builds its form, its two heroes and its shell
// choices; the rest is here.
class GuestFormPage : public Page
{
    Q_OBJECT
public:
    ~GuestFormPage() override;

    GuestShell *shell() const;
    bool isBusy() const { return m_busy; }
    // The current view of the view column (tests find its controls by name).
    QWidget *viewWidget() const { return m_view; }
    // Whether the frame was built with the tight gaps of a low window.
    bool tight() const { return m_tight; }

protected:
    // With a `viewColumnName`, the form is a column of that name whose views
    // take turns (buildView); else the screen builds its form (buildForm).
    GuestFormPage(const QString &objectName, const QString &viewColumnName, QWidget *parent);

    // Builds the shell again around a new form, then shows the current view
    // of the view column, if the form is one.
    void rebuild();
    // A fixed form for the shell.
    virtual QWidget *buildForm() { return nullptr; }
    // The wide layout's hero for its space, and the compact band's hero.
    virtual QWidget *buildHero(const QSize &size) = 0;
    virtual QWidget *buildCompactHero() = 0;
    // The screen's own shell choices (back, contact, footer, band height);
    // by default the shell's.
    virtual void shellOptions(GuestShellOptions &) {}
    // Called at the end of rebuild().
    virtual void frameBuilt() {}
    // Whether the page's new size asks for the frame to be built again;
    // by default when the width crosses the compact title's bound.
    virtual bool frameOutdated() const;

    // The current view of the view column goes, and buildView() gives the
    // next; `fromTop` scrolls the form to the top.
    void showView(bool animate, bool fromTop = true);
    // The view to show; the primary button is unset before it is called.
    virtual QWidget *buildView() { return nullptr; }
    // After a view is shown, before it fades in.
    virtual void viewShown() {}

    // The busy flag, carried to the primary button of the form or view.
    void setBusy(bool busy);
    // Busy, the focus taken out of the form first.
    void beginBusy();
    void setPrimaryButton(GuestPrimaryButton *button);

    GuestAmbientAnimation *ambient() const { return m_ambient; }
    // The compact title is smaller in windows narrower than this.
    static constexpr int largeCompactTitleFrom = 380;
    bool compactTitleLarge() const { return m_compactLarge; }
    // Below this height the frame's margins and the forms' vertical gaps
    // tighten (to half), so that a form fits a 1,280 x 720 window unscrolled;
    // from it on they are the screens' own.
    static constexpr int roomyFrom = 800;
    QWidget *heroColumn(const QSize &size, const GuestHeroContent &content) const;
    // The compact band's hero: the title (27 px, 23 in narrow windows) and
    // an optional line under it.
    QWidget *compactHero(const QString &objectName, const QString &title, int maxLines, const QString &line = {},
                         const QString &lineName = {}) const;

    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void footerAfterView();
    QString m_viewColumnName;
    GuestAmbientAnimation *m_ambient = nullptr;
    QPointer<GuestShell> m_shell;
    QPointer<QVBoxLayout> m_viewLayout;
    QPointer<QWidget> m_view;
    QPointer<GuestPrimaryButton> m_primary;
    bool m_busy = false;
    bool m_compactLarge = true;
    bool m_tight = false;
};

// A form's or view's column: no margins, no spacing.
QVBoxLayout *guestFormColumn(QWidget *view);
// Halves the fixed vertical gaps of `layout` and of the layouts nested in
// it (not those inside its widgets).
void guestTightenGaps(QLayout *layout);
// The head of a form: the icon badge at the start of its line and, 18
// below it, the heading.
void guestFormHead(QVBoxLayout *column, const GuestPalette &palette, const QIcon &badge, const QString &title,
                   const QString &subtitle = {});
// A back link ("backLink") at the start of its line, 22 above what follows.
GuestBackLink *guestFormBackLink(QVBoxLayout *column, const GuestPalette &palette, const QString &label,
                                 std::function<void()> onBack);
// The action key of a field in a chain: the focus goes on to the field that
// `next` points at when the key is pressed (read then, so the next field
// may be built after this one).
std::function<void(const QString &)> guestFocusOnSubmit(const QPointer<GuestField> &next);
std::function<void(const QString &)> guestFocusOnSubmit(const QPointer<GuestPasswordField> &next);
