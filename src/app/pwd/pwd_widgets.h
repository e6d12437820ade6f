#pragma once

// Pieces of the vault screens: the vault's icons, the type cards of the type
// picker and their grid, the round choice chips and their wrapping row, and
// the two-button question dialog. Their tinted cards are the design kit's
// GuestCard.

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_item_box.h"
#include "models/pwd_types.h"

class GuestText;

// An icon of the vault's set (":/pwd/icons/<name>.svg"): every icon that the
// entry types name, and arrow_back, autorenew, check, copy, delete, key_off,
// lock_small, person_lock, visibility, visibility_off. Null when unknown.
QIcon pwdIcon(const QString &name);

// One type of the picker: icon on a tint of the type's colour, name and
// description (two lines at most), both in the UI language.
class PwdTypeCard : public GuestTappable {
    Q_OBJECT
public:
    static constexpr int cardHeight = 150;
    PwdTypeCard(const GuestPalette &palette, const PwdType &type, std::function<void()> onTap,
                QWidget *parent = nullptr);
    QString code() const { return m_code; }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_code;
    QColor m_color;
    GuestText *m_name;
    GuestText *m_description;
};

// Cards of equal width in rows: 4 columns from 860 px, 3 from 540 px, else 2,
// with 12-px gaps; every card is 150 px high.
class PwdTypeGrid : public GuestItemBox {
    Q_OBJECT
public:
    explicit PwdTypeGrid(QWidget *parent = nullptr) : GuestItemBox(QSizePolicy::Expanding, parent) {}
    void addCard(QWidget *card);
    static int columnsFor(int width);
    int columns() const { return columnsFor(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(200, sizeHint().height()); }
    int heightForWidth(int width) const override;

protected:
    void place() override;
};

// A round choice chip; a selected chip shows a check mark, the accent border
// and an accent tint.
class PwdChoiceChip : public GuestTappable {
    Q_OBJECT
public:
    PwdChoiceChip(const GuestPalette &palette, const QString &label, bool selected, std::function<void()> onTap,
                  QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    bool m_selected;
};

// Children in rows, left to right, wrapped at the width (8-px gaps).
class PwdWrap : public GuestItemBox {
    Q_OBJECT
public:
    explicit PwdWrap(QWidget *parent = nullptr) : GuestItemBox(QSizePolicy::Expanding, parent) {}
    void addItem(QWidget *item) { append(item); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void place() override { arrange(width(), true); }

private:
    int arrange(int width, bool apply) const;
};

// The content of a question dialog: title, text and two buttons, the
// cancelling one first (closes with false) and the confirming one in the
// error colour (closes with true).
class PwdQuestion : public QWidget {
    Q_OBJECT
public:
    PwdQuestion(const GuestPalette &palette, const QString &title, const QString &text, const QString &cancelLabel,
                const QString &confirmLabel, QWidget *parent = nullptr);
};
