#pragma once

// The settings page's pieces: its tiles and their grid, the password dialog
// of the account deletion, and the icons of the settings and export pages.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_item_box.h"
#include "guest/guest_ui/guest_palette.h"

#include <QCoroTask>
#include <QIcon>
#include <QPointer>

#include <functional>

class GuestPasswordField;
class GuestPrimaryButton;
class GuestSecondaryButton;
class QVariantAnimation;

// The icons of the settings and export pages: the kit's, then the
// application's, then their own (calendar, delete, done, folder, folder_zip,
// inventory, language, pin).
QIcon settingsIcon(const QString &name);

// A rounded tile that reacts to a tap. Selected: the accent at 12 % inside a
// 1.6-wide accent border, with a check mark in an accent circle at its
// top-right corner; else the surface colour inside a 1-wide line. What it
// shows is painted by its content routine.
//
// A change between the two looks takes 160 ms: a tile made in place of one
// that looked otherwise starts from that look (changeFrom). The change runs
// only while the tile is shown and its window is not minimised (hidden or
// minimised, it ends at once), and is instant under reduced motion and when
// tests make motion instant.
class SettingsTile : public GuestTappable {
    Q_OBJECT
public:
    using Content = std::function<void(QPainter &, const QRectF &, const GuestPalette &)>;

    SettingsTile(const GuestPalette &palette, bool selected, int height, std::function<void()> onTap,
                 QWidget *parent = nullptr);
    void setContent(Content content, const QString &accessibleName);
    void setContent(std::pair<Content, QString> content) { setContent(content.first, content.second); }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(120, m_height); }
    // With a wrapped label: taller than its height when the label needs it.
    bool hasHeightForWidth() const override { return !m_wrapped.isEmpty(); }
    int heightForWidth(int width) const override;

    static constexpr int changeMs = 160;
    // How chosen the tile looks: 0 not chosen, 1 chosen, between while it
    // changes.
    qreal look() const { return m_look; }
    // Shows the tile at `look` and changes it to its own look from there, in
    // the share of changeMs that is left, once it is shown.
    void changeFrom(qreal look);
    // Whether a change is running (its animation's timer with it).
    bool isChanging() const;

    // A flag (30, corners of 4) and a label on one line, cut with an ellipsis.
    static std::pair<Content, QString> flagAndLabel(const QIcon &flag, const QString &label);
    // A bold title over a second line.
    static std::pair<Content, QString> titleAndLine(const QString &title, const QString &line);
    // A design's preview, 64 high, in its own colours, with its label under it.
    static std::pair<Content, QString> designPreview(const DesignModel &design, const QString &label);
    // A centred label, bolder when `strong`; a long one goes on to further
    // lines and the tile grows for them.
    void setCentredLabel(const QString &label, bool strong);

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal target() const { return m_selected ? 1.0 : 0.0; }
    // Starts, or ends at once, the change towards the tile's own look.
    void follow();
    void finishChange();
    static QFont labelFont(bool strong);
    static constexpr int labelPadH = 12;
    static constexpr int labelPadV = 6;

    bool m_selected;
    int m_height;
    Content m_content;
    qreal m_look;
    QVariantAnimation *m_change = nullptr;
    QPointer<QWidget> m_window;
    QString m_wrapped;
    bool m_strong = false;
};

// Tiles in rows: `columns` columns, fewer while a tile would be narrower than
// `minTile`; every tile as wide as the others, 10 between tiles and rows.
class SettingsGrid : public GuestItemBox {
    Q_OBJECT
public:
    SettingsGrid(int minTile, int columns, QWidget *parent = nullptr);
    void add(QWidget *tile) { append(tile); }
    // The columns at the current width.
    int columns() const;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void place() override;

private:
    // The tallest tile at the tile width `tileWidth`.
    int rowHeight(qreal tileWidth) const;
    int m_minTile;
    int m_columns;
};

// The last step of the account deletion: the member's password, checked by a
// sign-in. Closes with true once the password is confirmed; "Cancel" closes it
// without a result.
class DeletePasswordDialog : public QWidget {
    Q_OBJECT
public:
    DeletePasswordDialog(const GuestPalette &palette, QString email, QWidget *parent = nullptr);
    bool isChecking() const { return m_checking; }
    GuestPasswordField *passwordField() const { return m_password; }

signals:
    void checkFinished();

private:
    QCoro::Task<void> check();

    QString m_email;
    bool m_checking = false;
    GuestPasswordField *m_password;
    GuestSecondaryButton *m_cancel;
    GuestPrimaryButton *m_confirm;
};
