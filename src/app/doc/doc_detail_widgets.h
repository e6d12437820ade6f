#pragma once

// The small views of the document detail and of the notes thread: cards,
// rows, chips, pills, the gallery's pager, arrows and tags, and the note
// tile. Each is a plain view of its arguments; the screens rebuild them.

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "ui_base/accessibility.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLayout>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ImageWidget;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

// An icon of the document screens (":/doc/icons/<name>.svg"): archive,
// chevron_left, chevron_right, delete, document, edit, error, event, forum,
// info, label, more_vert, open_in_full, pdf, person, photo, place, send,
// sparkles, star, star_filled, text. An unknown name gives a null icon.
QIcon docIcon(const QString &name);

// A titled panel: icon, bold title, an optional control at the right of the
// title, then the content. The highlighted variant is tinted with the accent.
class DetailCard : public QWidget {
    Q_OBJECT
public:
    DetailCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *content,
               QWidget *trailing = nullptr, bool highlighted = false, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_title;
    bool m_highlighted;
};

// A small copy icon button with a tooltip.
class CopyButton : public GuestIconButton {
    Q_OBJECT
public:
    CopyButton(const GuestPalette &palette, const QString &tooltip, std::function<void()> action,
               QWidget *parent = nullptr);
};

// A label column of fixed width and a selectable value; a blank value shows
// the empty text in the muted colour. A copy button follows a non-blank value
// when a copy action is given. A bottom rule unless it is the last row.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 104;

    InfoRow(const GuestPalette &palette, const QString &label, const QString &value, const QString &emptyText,
            std::function<void()> copy, const QString &copyTooltip, bool last, QWidget *parent = nullptr);
    // The text shown in the value column.
    QString shownValue() const;
    CopyButton *copyButton() const { return m_copy; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_last;
    QLabel *m_value;
    CopyButton *m_copy = nullptr;
};

// A small pill-shaped tag in one colour, an optional icon before its text.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString &text, const QColor &color, const QIcon &icon = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QColor m_color;
    QIcon m_icon;
};

// A label column and a wrapping row of chips, each with the row's icon and
// one name; the empty text when there are no names.
class ChipsRow : public QWidget {
    Q_OBJECT
public:
    ChipsRow(const GuestPalette &palette, const QString &label, const QStringList &names, const QIcon &icon,
             const QString &emptyText, QWidget *parent = nullptr);
    QStringList names() const { return m_names; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QStringList m_names;
};

// An icon and a label on a button with soft corners; the primary variant is
// filled, the other outlined.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(const GuestPalette &palette, const QIcon &icon, const QString &label, std::function<void()> action,
              bool primary, QWidget *parent = nullptr);
    bool isPrimary() const { return m_primary; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    GuestPalette m_palette;
    bool m_primary;
    bool m_hovered = false;
};

// A circular translucent arrow over the gallery; when not enabled it fades
// out and ignores taps.
class ArrowButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 40;

    ArrowButton(const QIcon &icon, const QString &tooltip, std::function<void()> action, QWidget *parent = nullptr);
    // Enabled or not, with the fade.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    qreal opacity() const { return m_opacity; }
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_active = true;
    qreal m_opacity = 1;
    QVariantAnimation *m_fade;
};

// A translucent pill over the gallery with an icon and one line of text; a
// tag with an action is a button.
class GlassTag : public QAbstractButton {
    Q_OBJECT
public:
    GlassTag(const QString &text, const QIcon &icon, std::function<void()> action = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The gallery's page view: one page per thumbnail key, each showing the
// stored picture whole inside the page. The wheel and a drag turn the page;
// a click without a drag opens it.
class GalleryPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 260;

    GalleryPager(const GuestPalette &palette, QStringList keys, int index, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    int count() const { return int(m_keys.size()); }
    // Moves to `index` (already clamped), animated over 260 ms (ease-out cubic).
    void animateTo(int index);
    // The page views, made once the pager has its width.
    QList<ImageWidget *> pages() const { return m_pages; }

signals:
    // The member turned the page by wheel or drag.
    void pageTurned(int index);
    void pageClicked(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void placePages();
    void settle(int index);

    GuestPalette m_palette;
    QStringList m_keys;
    int m_index;
    qreal m_offset = 0; // the left edge of the view, in pages
    QList<ImageWidget *> m_pages;
    QVariantAnimation *m_turn;
    std::optional<QPointF> m_pressAt;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    int m_wheel = 0;
};

// A thumbnail of the gallery's strip: the stored thumbnail cropped to a
// square, a strong accent border when selected, a "PDF" badge for a PDF.
class GalleryThumb : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 64;

    GalleryThumb(const GuestPalette &palette, const QString &key, bool pdf, bool selected, std::function<void()> action,
                 QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isPdf() const { return m_pdf; }
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_pdf;
    bool m_selected;
    ImageWidget *m_image;
};

// A circle with a person's initials.
class InitialsAvatar : public QWidget {
    Q_OBJECT
public:
    InitialsAvatar(const GuestPalette &palette, const QString &name, int size, QWidget *parent = nullptr);
    QString initials() const { return m_initials; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_initials;
    int m_size;
};

// One note of the detail's notes section: avatar, author, date at the right
// and the message under them; a note whose sending failed carries a mark.
class NoteTile : public QWidget {
    Q_OBJECT
public:
    NoteTile(const GuestPalette &palette, const QString &author, const QString &message, const QString &date,
             const QString &unsentMark, bool sending = false, QWidget *parent = nullptr);
    QString author() const { return m_author; }
    QString message() const { return m_message; }
    bool isUnsent() const { return m_unsent; }
    // Still being sent: the service has not taken it yet.
    bool isSending() const { return m_sending; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_author;
    QString m_message;
    bool m_sending = false;
    bool m_unsent;
};

// Plain, selectable, wrapping text (never read as HTML).
QLabel *selectableText(const QString &text, const QFont &font, const QColor &color);

// The first `lines` lines of a text, with an ellipsis when there were more.
QString previewText(const QString &text, int lines);

// A vertical scroll area without frame whose content takes its width.
class QScrollArea;
QScrollArea *plainScrollArea(QWidget *content, const GuestPalette &palette);

// One entry of a DetailMenu.
struct DetailMenuEntry {
    QString value;
    QString label;
    QIcon icon;
    QColor color;
};

// A popup menu of the detail's top bar: a card with one row per entry, as
// wide as its longest label. Choosing a row closes the menu and calls
// `onChosen` with the row's value.
class DetailMenu : public QWidget, public AccessibleMenu {
    Q_OBJECT
public:
    static constexpr int rowHeight = 46;
    static constexpr int margin = 14; // room for the shadow

    DetailMenu(const GuestPalette &palette, QList<DetailMenuEntry> entries, std::function<void(const QString &)> onChosen,
               QWidget *parent);
    const QList<DetailMenuEntry> &entries() const { return m_entries; }
    // Opens below `anchor`, its right edge at the anchor's right edge.
    void popupBelow(QWidget *anchor);
    void choose(int i);
    QSize sizeHint() const override;

    // Screen readers read and work it as a popup menu (ui_base/accessibility.h).
    int accessibleEntryCount() const override { return int(m_entries.size()); }
    QString accessibleEntryName(int entry) const override { return m_entries.value(entry).label; }
    int accessibleCurrentEntry() const override { return m_hover; }
    QRect accessibleEntryRect(int entry) const override;
    void chooseAccessibleEntry(int entry) override { choose(entry); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    int rowAt(const QPointF &pos) const;
    QRectF rowRect(int i) const;

    GuestPalette m_palette;
    QList<DetailMenuEntry> m_entries;
    std::function<void(const QString &)> m_onChosen;
    int m_hover = -1;
};
