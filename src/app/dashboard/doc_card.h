#pragma once

// A document card of the documents tab and the grid that holds the cards.
//
// The card shows the document's picture (or a placeholder), its title,
// people and date, and marks over the picture: the category, the favourite
// star, the encrypted and private marks and the number of pages. The whole
// card opens the document; the star toggles the favourite. A hovered card
// grows slightly, gets a border in the link colour and shows its star; so
// does a card with the keyboard focus, whose star Tab reaches next.
//
// The grid lays the tiles out by the width it is given and creates only the
// cards that are in view (plus one row around), so that a vault of
// thousands of documents costs no more than one screen of cards.

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "models/doc_model.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class ImageWidget;
class QVariantAnimation;
class QAbstractScrollArea;

// What a card shows, worked out by the screen.
struct DocCardInfo {
    QString title;
    QString people;
    QString date;
    QString category;       // "" for none
    QString thumbnailKey;   // "" for the placeholder
    int decodeWidth = 0;    // the picture's width in physical pixels; 0: its own
    int pageCount = 0;      // pictures plus PDF pages
    bool hasPdf = false;
    bool favorite = false;
    bool encrypted = false;
    bool ownPrivate = false;
    QString privateTooltip;
    QString encryptedTooltip;
    QString favoriteTooltip;
};

class DocCardStar;

class DocCard : public GuestTappable {
    Q_OBJECT
public:
    // How far the card's frame stays inside its widget: room for the hover
    // growth and the shadow.
    static constexpr int inset = 6;
    static constexpr qreal hoverScale = 1.02;

    DocCard(const GuestPalette &palette, const QString &keyDoc, DocCardInfo info, std::function<void()> onOpen,
            std::function<void()> onFavorite, QWidget *parent = nullptr);

    QString keyDoc() const { return m_keyDoc; }
    const DocCardInfo &info() const { return m_info; }
    // Lifted while the pointer is over the card or the keyboard focus is on
    // the card or its star: grown, bordered, with its star shown.
    bool isLifted() const { return m_lifted; }
    qreal drawnScale() const;
    // Gives the keyboard focus to the card, or to its star (a rebuilt grid
    // keeps the focus where it was).
    void takeFocus(bool onStar);
    // The count tag's text, or "" when the card shows none.
    QString countTag() const;
    // The star (shown when favourite or hovered), the picture view (null for
    // the placeholder).
    DocCardStar *star() const { return m_star; }
    ImageWidget *picture() const { return m_picture; }

protected:
    QPainterPath shape() const override;
    void hoverChanged() override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    class Overlay;
    QRectF frameRect() const;
    QRectF pictureRect() const;
    void place();
    void updateLift();

    QString m_keyDoc;
    DocCardInfo m_info;
    bool m_lifted = false;
    qreal m_hover = 0;
    QVariantAnimation *m_anim;
    ImageWidget *m_picture = nullptr;
    Overlay *m_overlay;
    DocCardStar *m_star;
};

// The favourite star over a card's picture: filled amber when favourite,
// an outlined white star otherwise.
class DocCardStar : public GuestTappable {
    Q_OBJECT
public:
    DocCardStar(const GuestPalette &palette, bool favorite, const QString &tooltip, std::function<void()> onTap,
                QWidget *parent = nullptr);
    bool isFavorite() const { return m_favorite; }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    bool m_favorite;
};

// The grid of the documents tab. Items are counted from 0; the first is the
// processing card when there is one.
class DocGrid : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int maxTile;
        int gap;
        int tileHeight;
    };
    static Metrics metrics(bool compact);
    // Room around the tiles for the cards' shadows and hover growth; the
    // grid is that much wider than the tiles on each side.
    static constexpr int pad = 6;
    // Columns for an inner width: width / (max tile + gap), rounded up, at least 1.
    static int columnsFor(int width, bool compact);

    // `make(i)` builds item i (parent set by the grid); `key(i)` names it so
    // that a card that stays in view is kept as it is.
    DocGrid(bool compact, int count, std::function<QWidget *(int)> make, std::function<QString(int)> key,
            QWidget *parent = nullptr);

    int count() const { return m_count; }
    int columns() const;
    QSize tileSize() const;
    // The items built now, by key.
    QList<QWidget *> builtItems() const;
    QWidget *item(const QString &key) const { return m_built.value(key); }
    // Builds what lies in view now (tests and benchmarks call it after a scroll).
    void updateVisible();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void watchScrollArea();
    QRect tileRect(int index) const;

    bool m_compact;
    int m_count;
    std::function<QWidget *(int)> m_make;
    std::function<QString(int)> m_key;
    QHash<QString, QWidget *> m_built;
    QPointer<QAbstractScrollArea> m_scrollArea;
    bool m_updatePending = false;
};
