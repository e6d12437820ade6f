#pragma once

// The body of the home screen's passwords tab, below the hero. It is built
// from the screen's state and rebuilt as a whole when that state changes:
// a loader while the key is checked, the no-key view with the road to the
// key set-up, the load-error view, the empty vault, or the list (filter
// chips, the grid of entry cards or the no-results view, the export link).

#include "app/dashboard/password_items.h"
#include "guest/guest_ui/guest_controls.h"

#include <QWidget>

#include <functional>

class Dashboard2Page;
class GuestIconButton;

// One vault entry: the type's icon tile (a locked person for an unreadable
// entry), the title and subtitle on one line each, the favourite star for a
// readable entry and a chevron. A tap elsewhere than the star opens it.
class PwdItemCard : public GuestTappable {
    Q_OBJECT
public:
    static constexpr int cardHeight = 76;

    PwdItemCard(const GuestPalette &palette, const PwdListItem &item, const QString &title, const QString &subtitle,
                const QString &favoriteTooltip, std::function<void()> onOpen, std::function<void()> onFavorite,
                QWidget *parent = nullptr);
    QString keyPwd() const { return m_keyPwd; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool isReadable() const { return m_readable; }
    // The star; null for an unreadable entry.
    GuestIconButton *star() const { return m_star; }
    QSize sizeHint() const override { return QSize(320, cardHeight); }
    QSize minimumSizeHint() const override { return QSize(160, cardHeight); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_keyPwd;
    QString m_title;
    QString m_subtitle;
    bool m_readable;
    QIcon m_icon;
    QColor m_color;
    GuestIconButton *m_star = nullptr;
};

// Cards of equal width in rows with 12-px gaps: 3 columns from 1100 px of
// width, 2 from 680 px, else 1.
class PwdItemGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 12;
    explicit PwdItemGrid(QWidget *parent = nullptr);
    void addCard(QWidget *card);
    static int columnsFor(int width);
    int columns() const { return columnsFor(width()); }
    QList<QWidget *> cards() const { return m_cards; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(160, heightForWidth(160)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QList<QWidget *> m_cards;
};

class PasswordsTab : public QWidget {
    Q_OBJECT
public:
    PasswordsTab(Dashboard2Page *home, bool compact, QWidget *parent = nullptr);

    // The entries shown, in order (empty outside the list).
    const QList<PwdListItem> &shown() const { return m_shown; }
    // The grid, or null when another view shows.
    PwdItemGrid *grid() const { return m_grid; }
    // The loader of a check or load under way, or null when none shows.
    QWidget *shownLoader() const { return m_loader; }

private:
    QWidget *loader();
    QWidget *noKey(bool compact);
    QWidget *loadError();
    QWidget *empty();
    void list(class QVBoxLayout *col);
    QWidget *chipsRow(const QList<PwdListItem> &items);
    QWidget *card(const PwdListItem &item);
    QWidget *noResults();
    QWidget *exportLink(const QList<PwdListItem> &items);

    Dashboard2Page *m_home;
    QList<PwdListItem> m_shown;
    PwdItemGrid *m_grid = nullptr;
    QWidget *m_loader = nullptr;
};
