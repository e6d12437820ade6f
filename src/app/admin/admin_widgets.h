#pragma once

// The pieces that the administration screens share: their icons, a
// tappable box whose content is laid out with child widgets, a tinted pill,
// a tinted icon square, a selectable chip with a count, a member's round
// picture and a card with a title row.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/family_models.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;

// An icon of the administration set (":/admin/icons/<name>.svg"): admin_shield,
// arrow_back, at_sign, calendar, camera, check, clock, close, delete,
// devices, document, edit, family, folder, forum, help, history, label,
// list, login, mail, mail_unread, password, people, person, person_add,
// place, plus, qr_code, real_estate, search, search_off, send, task, tune,
// verified_user; else the application's or the kit's icon of that name (key,
// logout, chevron_right, lock, warning, ...).
// The contact, lists and log sections draw some of these shapes in the
// documents' and the guest screens' style: doc_delete, doc_edit, doc_person,
// doc_send, ask_history, guest_lock, guest_mail, guest_shield.
QIcon adminIcon(const QString &name);

// A tappable box: a rounded fill (none unless set), the ink and the focus
// ring, and any child widgets in its layout; the children let the pointer
// through. The accessible name is the box's title.
class AdminTapBox : public GuestTappable {
    Q_OBJECT
public:
    AdminTapBox(const GuestPalette &palette, const QString &accessibleName, std::function<void()> onTap,
                qreal radius = 12, QWidget *parent = nullptr);

    void setFill(const QColor &fill, const QColor &border = QColor());
    // Children added later must let the pointer through too.
    void passPointerThrough();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void childEvent(QChildEvent *event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_border;
};

// A stadium of tinted colour with a text (and an optional icon) in that
// colour, in one of two sizes:
// - `compact` (a role on a member's card): 12-px bold text cut to the room
//   it gets, a 13-px icon, a faint border;
// - `regular` (a log entry's type, a key page's state): 13-px text that
//   keeps its whole width, a 16-px icon, no border.
class AdminPill : public QWidget {
    Q_OBJECT
public:
    enum class Size { compact, regular };

    AdminPill(const QString &text, const QColor &color, const QIcon &icon = {}, Size size = Size::compact,
              QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    Size size() const { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QColor m_color;
    Size m_size;
};

// A rounded square filled with `fill` and holding `icon` in `iconColor`.
class AdminIconSquare : public QWidget {
public:
    AdminIconSquare(const QIcon &icon, const QColor &fill, const QColor &iconColor, int side, int iconPx,
                    qreal radius, QWidget *parent = nullptr);
    QColor fill() const { return m_fill; }
    QColor iconColor() const { return m_iconColor; }
    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QIcon m_icon;
    QColor m_fill;
    QColor m_iconColor;
    int m_side;
    int m_iconPx;
    qreal m_radius;
};

// A kit tappable whose outline is a rounded rectangle of `radius` (below 0:
// a stadium); subclasses paint their content.
class AdminRoundTappable : public GuestTappable {
public:
    AdminRoundTappable(const GuestPalette &palette, qreal radius, std::function<void()> onTap);

protected:
    QPainterPath shape() const override;

private:
    qreal m_radius;
};

// A selectable chip or tab: the icon, the label (unless hidden) and a number
// on a pill, centred in the width it gets; drawn in its colour when selected.
// Checkable, so that screen readers hear the selection.
class AdminCountChip : public AdminRoundTappable {
public:
    AdminCountChip(const GuestPalette &palette, const QIcon &icon, const QString &label, int count, const QColor &color,
                   bool selected, bool labelShown, qreal radius, std::function<void()> onTap);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    int contentWidth() const;

    QIcon m_icon;
    QString m_label;
    QString m_count;
    QColor m_color;
    bool m_selected;
    bool m_labelShown;
};

// A member's picture in a circle: the stored picture of `thumbnailKey`, or
// the placeholder "assets/images/profile01.jpg" when the key is empty.
class MemberAvatar : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholderAsset = QStringLiteral("assets/images/profile01.jpg");

    MemberAvatar(const QString &thumbnailKey, int size, QWidget *parent = nullptr);
    // The stored key shown; "" while the placeholder shows.
    QString imageKey() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_key;
    int m_size;
};

// A rounded card of the design with a title row (tinted icon, bold title)
// over its content; `content()` is the column to fill.
class AdminCard : public QWidget {
    Q_OBJECT
public:
    AdminCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *parent = nullptr);
    QBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    QBoxLayout *m_content;
};

// A member's card frame: the design's card with a line border, or, for
// `strong`, a wider border in the accent colour.
class AdminCardFrame : public QWidget {
    Q_OBJECT
public:
    AdminCardFrame(const GuestPalette &palette, bool strong, QWidget *parent = nullptr);
    bool isStrong() const { return m_strong; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    bool m_strong;
};

// The top bar of a full-screen administration page, with its rule under it:
// a back button that runs adminBack(page), the title on one line, and
// `trailing` (may be null) at the end.
QWidget *adminTopBar(const GuestPalette &palette, const QString &title, QWidget *page, QWidget *trailing = nullptr);

// What a full-screen administration page's Back does: closes `page` when it
// is on top of its navigator with a page under it (a null page: nothing).
void adminBack(QWidget *page);

// The green of the "Active" marks: lighter on dark designs.
QColor adminActiveGreen(const GuestPalette &palette);
