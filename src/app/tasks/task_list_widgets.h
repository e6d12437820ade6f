#pragma once

// The pieces of the task list screen and its filter sheet: icons, the header's
// statistics pills, the search field, the filter button, the group chips, the
// removable filter tags, the section heading, and the sheet's
// choice chips, switch and sort rows.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "services/task_list_rules.h"
#include "widgets/search_field.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class GuestIconButton;
class QLineEdit;
class QVariantAnimation;

// An icon of the task screens (":/tasks/icons/<name>.svg"): archive,
// arrow_down, arrow_up, block, calendar, calendar_today, check, check_circle,
// chevron_right, circle, clock, close, event_busy, filter_off, list, person,
// person_off, plus, refresh, search, sort, star, task, tune. Unknown: null.
QIcon taskIcon(const QString &name);

// The name of the icon of a group of the list: its chip and its cards' tile.
QString taskGroupIcon(TaskGroup2 group);

// A small rounded pill tinted with its colour: an icon and a text.
class TaskStatPill : public QWidget {
    Q_OBJECT
public:
    TaskStatPill(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &text,
                 QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QIcon m_icon;
    QColor m_color;
    QString m_text;
};

// The task list's search field: the "Ctrl K" hint at its end when asked
// for, while it holds no text; the clear button while it holds some.
class TaskSearchField : public SearchField {
    Q_OBJECT
public:
    TaskSearchField(const GuestPalette &palette, QLineEdit *edit, const QString &clearTooltip, bool showHint,
                    QWidget *parent = nullptr);
    bool isHintShown() const;
    QSize sizeHint() const override { return QSize(260, 48); }

private:
    void follow();

    bool m_showHint;
    QWidget *m_hint = nullptr;
};

// The filter button: a tuning icon, the word when given, an accent tint when
// highlighted and a round badge with the count when above 0.
class TaskFilterButton : public GuestTappable {
    Q_OBJECT
public:
    TaskFilterButton(const GuestPalette &palette, const QString &word, bool highlighted, int badge,
                     std::function<void()> onTap, QWidget *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    int badge() const { return m_badge; }
    QString word() const { return m_word; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_word;
    bool m_highlighted;
    int m_badge;
};

// One chip of the group row: icon, label and the count in a bubble. Selected:
// a light tint of its colour, outlined in it, a heavier label; the change
// from `wasSelected` runs over 160 ms.
class TaskGroupChip : public GuestTappable {
    Q_OBJECT
public:
    static constexpr int animationMs = 160;

    TaskGroupChip(const GuestPalette &palette, const QIcon &icon, const QColor &color, const QString &label, int count,
                  bool selected, bool wasSelected, std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    int count() const { return m_count; }
    // Shows another count (the chip takes the width it needs).
    void setCount(int count);
    bool isSelected() const { return m_selected; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    QColor m_color;
    QString m_label;
    int m_count;
    bool m_selected;
    qreal m_progress;
    QVariantAnimation *m_anim = nullptr;
};

// A removable tag of the active filters: its text on one line, cut with an
// ellipsis, and a close button.
class TaskFilterTag : public QWidget {
    Q_OBJECT
public:
    TaskFilterTag(const GuestPalette &palette, const QString &text, const QString &closeTooltip,
                  std::function<void()> onClose, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QWidget *closeButton() const { return m_close; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    GuestPalette m_palette;
    QString m_text;
    QWidget *m_close;
};

// The heading of a section of the smart order: the label in upper case, the
// count, and a thin line to the right edge.
class TaskSectionHeading : public QWidget {
    Q_OBJECT
public:
    static constexpr int headingHeight = 40;
    TaskSectionHeading(const GuestPalette &palette, const QString &label, int count, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    int count() const { return m_count; }
    void setCount(int count);
    const GuestPalette &guestPalette() const { return m_palette; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QString m_label;
    int m_count;
};

// A pill-shaped choice of the filter sheet. Selected: filled with the button
// colour, bold text and icon in the on-button colour; otherwise the surface
// colour, a line border, the text in the text colour and the icon muted.
class TaskChoiceChip : public GuestTappable {
    Q_OBJECT
public:
    TaskChoiceChip(const GuestPalette &palette, const QString &label, bool selected, std::function<void()> onTap,
                   const QIcon &icon = {}, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    QIcon m_icon;
    bool m_selected;
};

// An on/off switch in the accent colour.
class TaskSwitch : public GuestTappable {
    Q_OBJECT
public:
    TaskSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override { return QSize(48, 28); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    bool m_on;
    std::function<void(bool)> m_onChanged;
};

// One row of the sheet's sort choice: a radio mark, the label (bold when
// selected) with an optional second line, and a direction arrow at the end.
class TaskSortRow : public GuestTappable {
    Q_OBJECT
public:
    enum class Arrow { none, up, down };
    TaskSortRow(const GuestPalette &palette, const QString &label, const QString &info, bool selected, Arrow arrow,
                std::function<void()> onTap, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    Arrow arrow() const { return m_arrow; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    QString m_info;
    bool m_selected;
    Arrow m_arrow;
    mutable GuestTextBlock m_infoBlock;
};
