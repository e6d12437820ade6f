#pragma once

// The pieces that the administration menu, the family page and the member
// editor share: their icons, a tappable box whose content is laid out with
// child widgets, a tinted pill, a member's round picture and a card with a
// title row.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/family_models.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;

// An icon of the administration set (":/admin/icons/<name>.svg"): admin_shield,
// arrow_back, camera, delete, edit, family, help, history, label, mail,
// mail_unread, password, people, person, person_add, qr_code, real_estate,
// send, tune, verified_user; else the application's or the kit's icon of
// that name (key, logout, chevron_right, lock, warning, check, ...).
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

// A stadium of tinted colour with a text (and an optional icon) in that colour.
class AdminPill : public QWidget {
    Q_OBJECT
public:
    AdminPill(const QString &text, const QColor &color, const QIcon &icon = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QColor m_color;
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
// a back button that closes `page` when there is a page under it, the title
// on one line, and `trailing` (may be null) at the end.
QWidget *adminTopBar(const GuestPalette &palette, const QString &title, QWidget *page, QWidget *trailing = nullptr);

// The green of the "Active" marks: lighter on dark designs.
QColor adminActiveGreen(const GuestPalette &palette);
