#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/accessibility.h"

class GuestIconButton;

// The pieces of the guest page frame: hero texts, form heading, back link,
// footer, and the top controls with their design and language menus.

// A hero title: white, weight 800; above 32 px letter spacing -1.2 and line
// height 1.08, else -0.6 and 1.12; with maxLines, cut with an ellipsis.
class GuestHeroTitle : public GuestText
{
    Q_OBJECT
public:
    GuestHeroTitle(const QString &text, qreal size, int maxLines = 0, QWidget *parent = nullptr);
    static qreal letterSpacingFor(qreal size) { return size > 32 ? -1.2 : -0.6; }
    static qreal lineHeightFor(qreal size) { return size > 32 ? 1.08 : 1.12; }
};

// A hero subtitle: white at opacity 0.74, line height 1.5, at most 470 wide.
class GuestHeroSubtitle : public GuestText
{
    Q_OBJECT
public:
    explicit GuestHeroSubtitle(const QString &text, qreal size = 16.5, QWidget *parent = nullptr);
};

// A hero point: an icon in a 34 x 34 frosted square, a gap of 14, the text.
class GuestHeroPoint : public QWidget
{
    Q_OBJECT
public:
    GuestHeroPoint(const QIcon &icon, const QString &text, QWidget *parent = nullptr);
    GuestText *textBlock() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    GuestText *m_text;
};

// A form heading: the title (text, 28, weight 800) and, when not empty, the
// subtitle (textMuted, 15) 8 below it.
class GuestHeading : public QWidget
{
    Q_OBJECT
public:
    GuestHeading(const GuestPalette &palette, const QString &title, const QString &subtitle = {},
                 QWidget *parent = nullptr);
    GuestText *titleText() const { return m_title; }
    GuestText *subtitleText() const { return m_subtitle; }

private:
    GuestText *m_title;
    GuestText *m_subtitle = nullptr;
};

// A back link: an arrow (18) and the label (14, weight 600) in textMuted.
class GuestBackLink : public GuestTappable
{
    Q_OBJECT
public:
    GuestBackLink(const GuestPalette &palette, const QString &label, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
};

// The footer: the privacy and terms links of the product web site and the
// copyright line with the version.
class GuestFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GuestFooter(const GuestPalette &palette, QWidget *parent = nullptr);
    GuestLinkButton *privacyLink() const { return m_privacy; }
    GuestLinkButton *termsLink() const { return m_terms; }
    QString copyrightText() const;

    // The page addresses the links open.
    static QString privacyUrl();
    static QString termsUrl();

private:
    GuestLinkButton *m_privacy;
    GuestLinkButton *m_terms;
    GuestText *m_copyright;
};

// One entry of a top-control menu.
struct GuestMenuEntry {
    QString label;
    bool selected = false;
    // Paints the 22 px leading picture into the given square.
    std::function<void(QPainter &, const QRectF &)> leading;
};

// The menu of a top control: a card (radius 16, 1-px line border, elevation
// 10) with entries 48 high and 170 wide. Choosing an entry closes the menu
// and calls `onChosen` with its index.
class GuestMenu : public QWidget, public AccessibleMenu
{
    Q_OBJECT
public:
    GuestMenu(const GuestPalette &palette, QList<GuestMenuEntry> entries, std::function<void(int)> onChosen,
              QWidget *parent);
    // Opens below `anchor`, 8 lower, inside the anchor's screen.
    void popupBelow(QWidget *anchor);
    const QList<GuestMenuEntry> &entries() const { return m_entries; }
    // Chooses entry i as a click would.
    void choose(int i);
    QRectF entryRect(int i) const;

    // Screen readers read and work it as a popup menu (ui_base/accessibility.h).
    int accessibleEntryCount() const override { return int(m_entries.size()); }
    QString accessibleEntryName(int entry) const override { return m_entries.value(entry).label; }
    int accessibleCurrentEntry() const override { return m_hover; }
    QRect accessibleEntryRect(int entry) const override;
    void chooseAccessibleEntry(int entry) override { choose(entry); }
    // A design or language: the chosen one is checked.
    std::optional<bool> accessibleEntryChecked(int entry) const override { return m_entries.value(entry).selected; }

    static constexpr int entryWidth = 170;
    static constexpr int entryHeight = 48;
    static constexpr int margin = 18; // room for the shadow
    static constexpr int padV = 8;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    int entryAt(const QPointF &pos) const;

    GuestPalette m_palette;
    QList<GuestMenuEntry> m_entries;
    std::function<void(int)> m_onChosen;
    int m_hover = -1;
};

// The pill of round buttons at the top of a guest screen: the design menu,
// the language menu and, when asked, the contact button. A choice is stored
// in the session, saved as the display settings and reported by `onChanged`
// (the screen rebuilds).
class GuestTopControls : public QWidget
{
    Q_OBJECT
public:
    GuestTopControls(const GuestPalette &palette, bool onDark, bool showContact, std::function<void()> onChanged,
                     QWidget *parent = nullptr);

    // The guest contact screen that the contact button opens; the sign-in
    // screens register it.
    static void setContactPageFactory(std::function<QWidget *()> factory);

    void chooseDesign(int index);
    void chooseLanguage(const QString &code);
    void openContact();
    void openDesignMenu();
    void openLanguageMenu();
    // The menu that is open, if any.
    GuestMenu *openMenu() const { return m_menu; }

    QList<GuestIconButton *> buttons() const { return m_buttons; }
    GuestIconButton *designButton() const { return m_design; }
    GuestIconButton *languageButton() const { return m_language; }
    GuestIconButton *contactButton() const { return m_contact; }
    // The flag shown for the session's language.
    QString flagAsset() const { return m_flagAsset; }
    bool onDark() const { return m_onDark; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void changed();

    GuestPalette m_palette;
    bool m_onDark;
    std::function<void()> m_onChanged;
    QList<GuestIconButton *> m_buttons;
    GuestIconButton *m_design;
    GuestIconButton *m_language;
    GuestIconButton *m_contact = nullptr;
    QString m_flagAsset;
    QPointer<GuestMenu> m_menu;
};

// The label of design i in the design menu.
QString guestDesignLabel(int index);
