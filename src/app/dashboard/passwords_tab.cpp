/*
 * Builds the passwords tab as a snapshot of the home page's state: a loader, the no-key card, a
 * load error, an empty vault, or the list with its filter chips, cards and export link. The
 * PasswordsTab constructor chooses one of these and fills the column once; filters, query and
 * entries stay in the page. Buttons and chips call back into the page through a QPointer, and the
 * page's tasks go to a detached starter. Signals about favourite changes do not edit the cards but
 * ask the page for a tab refresh. PwdItemCard paints one entry and PwdItemGrid places the cards in
 * one to three columns.
 */
#include "app/dashboard/passwords_tab.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/pwd/pwd_export.h"
#include "app/pwd/pwd_star.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/pwd_texts.h"
#include "services/pwd_vault.h"
#include "ui_base/detached_task.h"
#include "widgets/app_assets.h"
#include "widgets/list_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

using guestcolor::withOpacity;

// Registers the tab's icon resource on the first call only, through the initialiser of a local
// static. It stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external
// function, which inside a namespace would be looked up there and not link.
static void initPwdTabIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pwd_tab_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
QString tabT(const char *key)
{
    return Dashboard2Page::t(QString::fromLatin1(key));
}

// Button callbacks return nothing, so they hand the page's tasks to this starter together with a
// short label for the work.
constexpr DetachedStarter detachedPasswordsTab{"Passwords tab"};

// The tab's own icons (device_lock) beside the application's set.
QIcon tabIcon(const QString &name)
{
    // The resource has to be registered before the icon is looked up by name.
    initPwdTabIcons();
    return appIcon(name);
}

// An icon on a round tint of `color`.
class RoundIcon : public QWidget {
public:
    RoundIcon(const QIcon &icon, const QColor &color, int side, QWidget *parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_color, 0.16));
        p.drawEllipse(QRectF(rect()));
        // The icon takes 45% of the circle and is centred in it: with a side of 40 it is 18 px
        // wide and starts at (40 - 18) / 2 = 11.
        const qreal px = width() * 0.45;
        guestDrawIcon(p, m_icon, QPointF((width() - px) / 2, (height() - px) / 2), px, m_color);
    }

private:
    QIcon m_icon;
    QColor m_color;
};

// The three points of the no-key card: side by side from 640 px of width,
// else one under the other.
class PointsRow : public QWidget {
public:
    static constexpr int sideBySideFrom = 640;
    explicit PointsRow(QWidget *parent = nullptr) : QWidget(parent)
    {
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(14);
    }
    // Equal stretch gives the points the same share of the width when they stand side by side; the
    // top alignment keeps their icons level when the texts differ in height.
    void add(QWidget *point) { m_layout->addWidget(point, 1, Qt::AlignTop); }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        // The row's own width decides, not the window's, so the card's padding counts against the
        // 640 px. The direction is set only when it changes, which spares the layout a needless
        // invalidation on each resize step.
        const auto direction = width() >= sideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
        QWidget::resizeEvent(e);
    }

private:
    QBoxLayout *m_layout;
};

// Wraps inner in a box that centres it horizontally, top being the space above it. The box takes
// ownership of inner through its layout but has no parent itself until the caller adds it to one.
QWidget *centred(QWidget *inner, int top = 32)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, top, 16, 32);
    col->setSpacing(12);
    col->addWidget(inner, 0, Qt::AlignHCenter);
    return box;
}
} // namespace

// ------------------------------------------------------------------ card

PwdItemCard::PwdItemCard(const GuestPalette &palette, const PwdListItem &item, const QString &title,
                         const QString &subtitle, const QString &favoriteTooltip, std::function<void()> onOpen,
                         std::function<void()> onFavorite, QWidget *parent)
    : GuestTappable(palette, std::move(onOpen), parent), m_keyPwd(item.entry.keyPwd), m_title(title),
      m_subtitle(subtitle), m_readable(item.readable)
{
    setObjectName(QStringLiteral("pwdCard"));
    // The title and subtitle are painted, not held by labels, so assistive tools learn them only
    // from these two properties.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Unreadable comes first: such an entry gets the lock in the error colour even when its type
    // is known. A readable entry of an unlisted type has no icon or colour of its own and falls
    // back to the key in the accent colour.
    if (!m_readable) {
        m_icon = docsIcon(QStringLiteral("person_lock"));
        m_color = palette.error;
    } else if (item.type) {
        m_icon = pwdIcon(item.type->icon);
        m_color = QColor::fromRgba(item.type->color);
    } else {
        m_icon = appIcon(QStringLiteral("key"));
        m_color = palette.accent;
    }
    // Only a readable entry gets a star, so code that uses the star has to allow for there being
    // none.
    if (m_readable) {
        const bool favorite = item.entry.isFavorite;
        m_star = new GuestIconButton(palette, pwdIcon(favorite ? QStringLiteral("star_filled") : QStringLiteral("star")),
                                     20, favorite ? QColor(0xF5, 0x9E, 0x0B) : palette.textMuted, 38, favoriteTooltip,
                                     std::move(onFavorite), this);
        m_star->setObjectName(QStringLiteral("pwdFavorite"));
        m_star->setAccessibleName(favoriteTooltip);
    }
}

QPainterPath PwdItemCard::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    return path;
}

void PwdItemCard::resizeEvent(QResizeEvent *e)
{
    GuestTappable::resizeEvent(e);
    // From the right edge come a 14 px margin, the 20 px chevron and a 6 px gap, then the star. In
    // a card 400 px wide, a star 38 px wide starts at 400 - 40 - 38 = 322. The text width in
    // paintEvent uses the same numbers, so change both together.
    if (m_star)
        m_star->move(width() - 14 - 20 - 6 - m_star->width(), (height() - m_star->height()) / 2);
}

// Paints from back to front: the card, the ink of GuestTappable, the icon tile, the texts and the
// chevron, with the focus mark last so that nothing covers it. The star is a child widget and
// paints itself.
void PwdItemCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    // Half a pixel inwards, the 1 px outline lies wholly inside the widget instead of being cut at
    // its edges.
    guestDrawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16);
    paintInk(p, m_palette.text);
    const QRectF tile(14, (height() - 44) / 2.0, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_color, m_palette.isDark ? 0.24 : 0.14));
    guestDrawRoundedRect(p, tile, 12);
    guestDrawIcon(p, m_icon, tile.center() - QPointF(11, 11), 22, m_color);

    // The tile spans 14 to 58, so the text starts at x = 72.
    const qreal x = tile.right() + 14;
    // The space kept free on the right: margin, chevron, the star with its gap when there is one,
    // and 8 px of air before them.
    const qreal right = 14 + 20 + (m_star ? 6 + m_star->width() : 0) + 8;
    // On a very narrow card the remainder would turn negative; 0 keeps the text boxes valid.
    const qreal w = qMax<qreal>(0, width() - x - right);
    const QFont titleFont = guestFont(15.5, 700);
    const QFont subFont = guestFont(13.5, 500);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // Centres the two lines and the 3 px between them as one block. With a height of 72 and lines
    // of 20 and 17 px, the title starts at (72 - 20 - 3 - 17) / 2 = 16.
    const qreal top = (height() - tm.height() - 3 - sm.height()) / 2.0;
    p.setFont(titleFont);
    p.setPen(m_palette.text);
    p.drawText(QRectF(x, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               tm.elidedText(m_title, Qt::ElideRight, int(w)));
    p.setFont(subFont);
    p.setPen(m_readable ? m_palette.textMuted : m_palette.error);
    p.drawText(QRectF(x, top + tm.height() + 3, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               sm.elidedText(m_subtitle, Qt::ElideRight, int(w)));
    guestDrawIcon(p, appIcon(QStringLiteral("chevron_right")), QPointF(width() - 14 - 20, (height() - 20) / 2.0), 20,
                  m_palette.textMuted);
    paintFocus(p);
}

// ------------------------------------------------------------------ grid

PwdItemGrid::PwdItemGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pwdGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The grid becomes the card's parent and so its owner. No position is set here: resizeEvent places
// the cards, so a card added after it waits for the next resize.
void PwdItemGrid::addCard(QWidget *card)
{
    card->setParent(this);
    m_cards.append(card);
    updateGeometry();
}

// Both heightForWidth and the placing of cards rest on these steps: 679 px gives one column, 680
// two and 1100 three.
int PwdItemGrid::columnsFor(int width)
{
    return width >= 1100 ? 3 : width >= 680 ? 2 : 1;
}

int PwdItemGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Division rounded up, so a last row that is not full still counts: 7 cards in 3 columns make
    // (7 + 2) / 3 = 3 rows.
    const int rows = (int(m_cards.size()) + columns - 1) / columns;
    // Gaps lie only between rows, hence one fewer than rows. Without the case for no rows, an
    // empty grid would ask for a height of minus one gap.
    return rows == 0 ? 0 : rows * PwdItemCard::cardHeight + (rows - 1) * gap;
}

QSize PwdItemGrid::sizeHint() const
{
    return QSize(680, heightForWidth(680));
}

void PwdItemGrid::resizeEvent(QResizeEvent *)
{
    const int n = columns();
    // The gaps come off before the division, and the division rounds down, so up to n - 1 pixels
    // may stay unused at the right edge.
    const int cardWidth = (width() - gap * (n - 1)) / n;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / n;
        const int column = i % n;
        m_cards[i]->setGeometry(column * (cardWidth + gap), row * (PwdItemCard::cardHeight + gap), cardWidth,
                                PwdItemCard::cardHeight);
    }
}

// ------------------------------------------------------------------ tab

PasswordsTab::PasswordsTab(Dashboard2Page *home, bool compact, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(QStringLiteral("passwordsTab"));
    const int side = compact ? 16 : 32;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(side, 16, side, compact ? 110 : 40);
    col->setSpacing(compact ? 12 : 16);

    // Key presence is settled before anything else, so a load error or an entry count matters only
    // once the key is there.
    switch (home->keyPresence()) {
    case KeyPresence::unchecked:
        col->addWidget(loader());
        break;
    case KeyPresence::absent:
        col->addWidget(noKey(compact));
        break;
    case KeyPresence::present:
        if (home->hasPwdLoadError())
            col->addWidget(loadError());
        else if (home->vaultCount().value_or(0) > 0)
            list(col);
        else
            col->addWidget(empty());
        break;
    }
    // The stretch takes the spare height, so the content stays at the top.
    col->addStretch(1);

    // A listed entry's star waits while a change of its flag runs, whichever
    // screen asked for it, and takes the flag it ended with.
    const auto heard = [this](const QString &keyPwd) {
        // m_shown holds only the entries that passed the filters, and it is empty in the states
        // without a list, so a change to any other entry causes no refresh. One match is enough,
        // as the refresh is for the whole tab.
        for (const PwdListItem &item : std::as_const(m_shown))
            if (item.entry.keyPwd == keyPwd) {
                m_home->scheduleTabRefresh();
                return;
            }
    };
    PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
    // With the tab as context object, both connections end when it is destroyed, and the captured
    // this is not used after that.
    connect(&changes, &PwdFavoriteChanges::started, this, heard);
    connect(&changes, &PwdFavoriteChanges::ended, this, heard);
}

QWidget *PasswordsTab::loader()
{
    auto *spinner = new GuestOrbitLoader(guestPalette().accent, 44);
    spinner->setObjectName(QStringLiteral("pwdLoader"));
    m_loader = spinner;
    return centred(spinner, 48);
}

// Builds the card shown while no key is present: what the vault does in three points, the button
// that starts the key set-up and a note for those who already have a key.
QWidget *PasswordsTab::noKey(bool compact)
{
    const GuestPalette palette = guestPalette();
    // The button's callback holds a guarded pointer, which turns null if the page is destroyed,
    // instead of a raw one that would dangle.
    QPointer<Dashboard2Page> home(m_home);
    auto *card = new GuestCard(palette.card, palette.line, 20);
    card->setObjectName(QStringLiteral("pwdNoKey"));
    auto *col = new QVBoxLayout(card);
    const int pad = compact ? 20 : 32;
    col->setContentsMargins(pad, pad, pad, pad);
    col->setSpacing(14);
    col->addWidget(new RoundIcon(appIcon(QStringLiteral("shield")), palette.accent, 64),
                   0, Qt::AlignLeft);
    auto *title = guestTextLabel(tabT("pwd_nokey_title"), guestFont(compact ? 20 : 23, 800), palette.text);
    title->setObjectName(QStringLiteral("pwdNoKeyTitle"));
    col->addWidget(title);
    col->addWidget(guestTextLabel(tabT("pwd_nokey_intro"), guestFont(15, 500), palette.textMuted));

    auto *points = new PointsRow;
    points->setObjectName(QStringLiteral("pwdPoints"));
    const struct {
        QIcon icon;
        const char *title;
        const char *text;
    } rows[] = {{tabIcon(QStringLiteral("device_lock")), "pwd_sec1_title", "pwd_sec1_text"},
                {pwdIcon(QStringLiteral("visibility_off")), "pwd_sec2_title", "pwd_sec2_text"},
                {docsIcon(QStringLiteral("pdf_file")), "pwd_sec3_title", "pwd_sec3_text"}};
    for (const auto &r : rows) {
        auto *point = new QWidget;
        point->setObjectName(QStringLiteral("pwdPoint"));
        auto *line = new QHBoxLayout(point);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new RoundIcon(r.icon, palette.link, 40), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(guestTextLabel(tabT(r.title), guestFont(15, 700), palette.text));
        texts->addWidget(guestTextLabel(tabT(r.text), guestFont(13.5, 500), palette.textMuted));
        line->addLayout(texts, 1);
        points->add(point);
    }
    col->addSpacing(4);
    col->addWidget(points);
    col->addSpacing(6);

    auto *button = new GuestPrimaryButton(palette, tabT("pwd_create_key"), [home] {
        if (home)
            detachedPasswordsTab(home->openKeySetup(), "key set-up");
    });
    button->setObjectName(QStringLiteral("pwdCreateKey"));
    button->setAccessibleName(tabT("pwd_create_key"));
    button->setButtonIcon(appIcon(QStringLiteral("key")));
    // In the compact layout the button fills the card's width; otherwise it sits at the left, at
    // least 320 px wide.
    if (compact)
        col->addWidget(button);
    else
        col->addWidget(button, 0, Qt::AlignLeft);
    if (!compact)
        button->setMinimumWidth(320);

    auto *info = new QHBoxLayout;
    info->setSpacing(8);
    info->addWidget(new GuestTintedIcon(guestIcon(QStringLiteral("info")), 18, palette.textMuted), 0, Qt::AlignTop);
    auto *have = guestTextLabel(tabT("pwd_have_key"), guestFont(13.5, 500), palette.textMuted);
    have->setObjectName(QStringLiteral("pwdHaveKey"));
    info->addWidget(have, 1);
    col->addLayout(info);
    return card;
}

QWidget *PasswordsTab::loadError()
{
    QPointer<Dashboard2Page> home(m_home);
    return listMessage(QStringLiteral("pwdLoadError"), loadErrorIcon(), tabT("pwd_load_error"), QString(),
                       tabT("reload"), QStringLiteral("pwdReload"), [home] {
                           if (home)
                               detachedPasswordsTab(home->refreshPasswords(), "password refresh");
                       });
}

// Shown when the vault itself has no entries, so it offers to add one. When filters or the query
// hide everything, noResults is used instead.
QWidget *PasswordsTab::empty()
{
    const GuestPalette palette = guestPalette();
    QPointer<Dashboard2Page> home(m_home);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("pwdEmpty"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 32, 16, 32);
    col->setSpacing(12);
    col->addWidget(new RoundIcon(appIcon(QStringLiteral("key")), palette.accent, 84), 0, Qt::AlignHCenter);
    auto *title = guestTextLabel(tabT("pwd_empty_title"), guestFont(21, 800), palette.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("pwdEmptyTitle"));
    col->addWidget(title);
    // The text takes the column's width and wraps in it: placed by an
    // alignment, a wrapping label is given its height for a wider line than
    // its own and loses its end.
    auto *text = guestTextLabel(tabT("pwd_empty_text"), guestFont(15, 500), palette.textMuted, Qt::AlignHCenter);
    text->setObjectName(QStringLiteral("pwdEmptyText"));
    col->addWidget(text);
    auto *add = new GuestPrimaryButton(palette, tabT("pwd_add"), [home] {
        if (home)
            detachedPasswordsTab(home->newPassword(), "new password");
    });
    add->setObjectName(QStringLiteral("pwdAdd"));
    add->setAccessibleName(tabT("pwd_add"));
    add->setButtonIcon(appIcon(QStringLiteral("plus")));
    add->setFixedWidth(300);
    col->addWidget(add, 0, Qt::AlignHCenter);
    return box;
}

// Fills the column with chips, grid and export link, or with the loader when nothing is loaded.
// m_shown is set before the cards are made, and the favourite signals are matched against it
// later.
void PasswordsTab::list(QVBoxLayout *col)
{
    Dashboard2Page *home = m_home;
    const std::optional<QList<PwdListItem>> &items = home->pwdItems();
    // The vault has entries but none is loaded (the first time, or a key
    // check that answered after the refresh that emptied the list): the
    // loader, and a load after this frame unless one runs.
    if (!items || items->isEmpty()) {
        col->addWidget(loader());
        if (!home->isPwdLoading()) {
            QPointer<Dashboard2Page> guard(home);
            // The page, not the tab, is the timer's context, so the load still starts if this tab
            // is replaced before the timer fires. Loading and the selected tab are checked again
            // because both may have changed by then.
            QTimer::singleShot(0, home, [guard] {
                if (guard && !guard->isPwdLoading() && guard->selectedTab() == 1)
                    detachedPasswordsTab(guard->loadPasswords(), "password load");
            });
        }
        return;
    }
    // Has to come before the chips and pwdVisibleItems, which both read the filters.
    home->dropStalePwdFilters();
    if (QWidget *chips = chipsRow(*items))
        col->addWidget(chips);
    m_shown = pwdVisibleItems(*items, home->pwdFavoritesOnly(), home->pwdTypeFilter(), home->passwordQuery());
    if (!m_shown.isEmpty()) {
        m_grid = new PwdItemGrid;
        for (const PwdListItem &item : std::as_const(m_shown))
            m_grid->addCard(card(item));
        col->addWidget(m_grid);
    } else {
        col->addWidget(noResults());
    }
    // The link gets all loaded items, not m_shown, so filters and query do not narrow the export.
    col->addWidget(exportLink(*items), 0, Qt::AlignHCenter);
}

// Returns null when chips would offer no choice: fewer than two listed types and no favourites.
// Three entries of one type with none starred give no row; starring one gives All and Favourites.
// The counts cover all loaded items, whatever filter is active.
QWidget *PasswordsTab::chipsRow(const QList<PwdListItem> &items)
{
    QMap<QString, int> perType;
    int favorites = 0;
    for (const PwdListItem &item : items) {
        if (item.type)
            ++perType[item.type->code];
        if (item.entry.isFavorite)
            ++favorites;
    }
    QList<const PwdType *> present;
    // Going through the type table keeps the chips in the table's order, whatever the order of the
    // entries. Items of an unlisted type count under All but get no chip.
    for (const PwdType &type : pwdTypes())
        if (perType.contains(type.code))
            present.append(&type);
    if (present.size() < 2 && favorites == 0)
        return nullptr;

    const GuestPalette palette = guestPalette();
    QPointer<Dashboard2Page> home(m_home);
    const QString typeFilter = m_home->pwdTypeFilter();
    const bool favoritesOnly = m_home->pwdFavoritesOnly();
    auto *row = new DocScrollRow(8);
    row->setObjectName(QStringLiteral("pwdChips"));
    // All is selected only when neither filter is on, and a tap clears both. The search query
    // stays as it is.
    auto *all = new DocSelectChip(palette, tabT("all"), typeFilter.isEmpty() && !favoritesOnly, [home] {
        if (!home)
            return;
        home->setPwdTypeFilter(QString());
        home->setPwdFavoritesOnly(false);
    }, QIcon(), int(items.size()));
    all->setObjectName(QStringLiteral("pwdChipAll"));
    all->setAccessibleName(tabT("all"));
    row->add(all);
    if (favorites > 0) {
        // The captured flag is the one the chip was built with, so a tap asks for its opposite.
        // The type filter is left alone, and the two can apply together.
        auto *fav = new DocSelectChip(palette, tabT("favorites"), favoritesOnly, [home, favoritesOnly] {
            if (home)
                home->setPwdFavoritesOnly(!favoritesOnly);
        }, docsIcon(QStringLiteral("star")), favorites);
        fav->setObjectName(QStringLiteral("pwdChipFavorites"));
        fav->setAccessibleName(tabT("favorites"));
        row->add(fav);
    }
    if (present.size() >= 2) {
        for (const PwdType *type : std::as_const(present)) {
            const QString code = type->code;
            const bool selected = typeFilter == code;
            const QString name = pwdTr(type->name);
            // A tap on the selected type clears the filter, while a tap on another replaces it, so
            // at most one type is active.
            auto *chip = new DocSelectChip(palette, name, selected, [home, code, selected] {
                if (home)
                    home->setPwdTypeFilter(selected ? QString() : code);
            }, pwdIcon(type->icon), perType.value(code));
            chip->setObjectName(QStringLiteral("pwdChip_") + code);
            chip->setAccessibleName(name);
            row->add(chip);
        }
    }
    return row;
}

// Chooses the texts of an entry's card and ties its taps to the page. An unreadable entry shows
// its type name over the unreadable notice, and a title that is still empty, as for an unlisted
// type, becomes the untitled text.
QWidget *PasswordsTab::card(const PwdListItem &item)
{
    const QString typeName = pwdItemTypeName(item);
    QString title = item.readable ? item.title : typeName;
    if (title.isEmpty())
        title = tabT("pwd_untitled");
    // A readable entry without a second line shows its type name here instead.
    const QString subtitle = !item.readable ? tabT("pwd_unreadable") : !item.subtitle.isEmpty() ? item.subtitle : typeName;
    QPointer<Dashboard2Page> home(m_home);
    // The callbacks keep copies of the entry and its key, so they do not depend on the item, a
    // reference into a list that may be replaced while the card exists.
    const PwdModel entry = item.entry;
    const QString key = item.entry.keyPwd;
    auto *const made = new PwdItemCard(
        guestPalette(), item, title, subtitle, item.entry.isFavorite ? tabT("remove_favorite") : tabT("add_favorite"),
        [home, entry] {
            if (home)
                detachedPasswordsTab(home->openPassword(entry), "opening an entry");
        },
        [home, key] {
            if (home)
                detachedPasswordsTab(home->togglePwdFavorite(key), "favourite");
        });
    if (made->star()) {
        const PwdFavoriteChanges &changes = PwdFavoriteChanges::instance();
        const bool underWay = changes.isUnderWay(key);
        // The star is disabled while a change of this entry's flag runs, so a second toggle cannot
        // be started from this card.
        made->star()->setEnabled(!underWay);
        // While a change runs the star shows the flag asked for.
        if (const std::optional<bool> asks = changes.notKnown(key); asks && !underWay)
            pwdShowStarNotKnown(made->star(), *asks);
    }
    return made;
}

// Its button clears the filters in the page, as the vault does have entries here.
QWidget *PasswordsTab::noResults()
{
    QPointer<Dashboard2Page> home(m_home);
    return listMessage(QStringLiteral("pwdNoResults"), docsIcon(QStringLiteral("search_off")), tabT("pwd_no_results_title"),
                       tabT("no_results_text"), tabT("clear_all"), QStringLiteral("pwdClearAll"), [home] {
                           if (home)
                               home->clearPwdFilters();
                       });
}

QWidget *PasswordsTab::exportLink(const QList<PwdListItem> &items)
{
    // The entries are copied when the link is built, unreadable ones included, so a tap exports
    // the list as it was at that moment.
    QList<PwdModel> entries;
    for (const PwdListItem &item : items)
        entries.append(item.entry);
    QPointer<Dashboard2Page> home(m_home);
    auto *link = new GuestLinkButton(guestPalette(), tabT("export_pwds"), [home, entries] {
        if (home)
            detachedPasswordsTab(pwdExportFlow(home, entries), "password export");
    }, appIcon(QStringLiteral("download")));
    link->setObjectName(QStringLiteral("pwdExport"));
    link->setAccessibleName(tabT("export_pwds"));
    return link;
}
