#pragma once

// The small controls of the documents tab and its filter sheet: the
// selectable chip, a person of the people row, the sort button, a
// horizontally scrolling row and the switch of the filter sheet.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "widgets/sideways_strip.h"

#include <QIcon>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

// An icon of the documents tab (the application's set, plus tune,
// person_lock, photo_library, pdf_file, calendar, search_off, sort,
// arrow_drop_down, person, check, star, star_outline).
QIcon docsIcon(const QString &name);

// A pill-shaped chip: a leading icon, else a check mark when selected; the
// label (bold when selected); the count in a muted colour; a closing mark
// when asked for. Selected chips are drawn in the palette's link colour.
class DocSelectChip : public GuestTappable {
    Q_OBJECT
public:
    DocSelectChip(const GuestPalette &palette, const QString &label, bool selected, std::function<void()> onTap,
                  const QIcon &icon = {}, std::optional<int> count = std::nullopt, bool closing = false,
                  QWidget *parent = nullptr);
    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    std::optional<int> count() const { return m_count; }
    bool hasClosingMark() const { return m_closing; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    bool m_selected;
    QIcon m_icon;
    std::optional<int> m_count;
    bool m_closing;
};

// One person of the people row: a circle in the person's colour with the
// initials, a ring in the link colour when selected, the name below.
// Announced as a button named "name (count)".
class DocPersonAvatar : public GuestTappable {
    Q_OBJECT
public:
    static constexpr int circle = 52;

    DocPersonAvatar(const GuestPalette &palette, const QString &name, int count, bool selected,
                    std::function<void()> onTap, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    // HSL of the name's hue, saturation 0.45, lightness 0.42 (dark designs)
    // or 0.52 (light designs).
    static QColor color(const QString &name, bool dark);
    QSize sizeHint() const override { return QSize(76, 84); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    bool m_selected;
};

// The sort pill: a sort icon, the label and a drop-down arrow; highlighted
// in the accent colour when asked.
class DocSortButton : public GuestTappable {
    Q_OBJECT
public:
    DocSortButton(const GuestPalette &palette, const QString &label, bool highlighted, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    bool m_highlighted;
};

// One line of children that scrolls sideways (wheel or drag) when it is wider
// than its room.
class DocScrollRow : public SidewaysStrip {
public:
    explicit DocScrollRow(int gap, QWidget *parent = nullptr);
    void add(QWidget *child);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QWidget *m_strip;
    int m_fitted = 0;
};

// An on/off switch in the link colour.
class DocSwitch : public GuestTappable {
    Q_OBJECT
public:
    DocSwitch(const GuestPalette &palette, bool on, std::function<void(bool)> onChange, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return QSize(46, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    bool m_on;
};
