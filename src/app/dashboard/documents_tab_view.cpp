/*
 * Lays out the tab in one pass of the constructor: it reads the screen's filter, results and load
 * flags once, then ends in exactly one of loader, load error, grid, no-results view or empty
 * vault. Cards come from makeItem, which maps a grid position to an entry of m_results, shifted by
 * one while the processing card holds position 0. The controls keep no filter of their own: a tap
 * copies the screen's current filter, edits the copy and hands it to setFilter, or calls another
 * operation of the screen. Tap callbacks hold the screen through a QPointer and do nothing once it
 * is gone.
 */
#include "app/dashboard/documents_tab_view.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/doc_card.h"
#include "app/dashboard/docs_tab_widgets.h"
#include "app/dashboard/home_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/helpers.h"
#include "providers/session_store.h"
#include "services/doc_query.h"
#include "ui_base/detached_task.h"
#include "widgets/app_assets.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {
using session::store;

// Looks a text up through the screen's own table; the key is read as Latin-1, so keep keys to
// plain ASCII.
QString t(const char *key)
{
    return Dashboard2Page::t(QString::fromLatin1(key));
}

// Tap callbacks return nothing, so what the screen's operations return is handed to this starter,
// with a short label naming the operation.
constexpr DetachedStarter detachedDocumentsTab{"Documents tab"};

// A widget inside side margins of `pad` (the grid's own room around tiles).
QWidget *padded(QWidget *inner, int pad)
{
    // The box starts without a parent and is owned once the caller adds it to a layout. Adding
    // inner to the box's layout makes inner a child of the box, so deleting the box deletes both.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(pad, 0, pad, 0);
    row->addWidget(inner);
    return box;
}

// The round badge of the empty vault: an icon on an accent circle.
class RoundBadge : public QWidget {
public:
    RoundBadge(const GuestPalette &palette, const QIcon &icon) : m_palette(palette), m_icon(icon)
    {
        // The icon offset in paintEvent is worked out from this size, so the two must change
        // together.
        setFixedSize(84, 84);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the circle would get an outline in the painter's default pen.
        p.setPen(Qt::NoPen);
        p.setBrush(guestcolor::withOpacity(m_palette.accent, 0.16));
        p.drawEllipse(QRectF(rect()));
        // Centres the icon: (84 - 36) / 2 = 24 on both axes.
        guestDrawIcon(p, m_icon, QPointF(24, 24), 36, m_palette.accent);
    }

private:
    GuestPalette m_palette;
    QIcon m_icon;
};

// The list with `key` added when absent, removed when present.
QStringList toggled(QStringList list, const QString &key)
{
    // The list is taken by value, so the caller's list stays as it was. Removal drops repeated
    // entries too; a new key goes to the end, which keeps the order of selection: toggling b in
    // [a, b] gives [a], toggling it again gives [a, b].
    if (list.contains(key))
        list.removeAll(key);
    else
        list.append(key);
    return list;
}
} // namespace

// The results live behind a shared pointer so that the grid's key callback can hold them
// independently of this view. The list is filled before the grid is made, since both grid
// callbacks index into it.
DocumentsTabView::DocumentsTabView(Dashboard2Page *home, bool compact, QWidget *parent)
    : QWidget(parent), m_home(home), m_compact(compact), m_results(std::make_shared<QList<DocModel>>())
{
    setObjectName(QStringLiteral("documentsTab"));
    const GuestPalette palette = guestPalette();
    // The person and type choices are counted over the store's documents and not over the filtered
    // results, so narrowing the list does not take away the choices beside it.
    const QList<DocModel> docs = store().docs();
    const DocFilter &filter = home->filter();
    const int side = compact ? 16 : 32;
    const int pad = DocGrid::pad;
    auto *col = new QVBoxLayout(this);
    // The column gives up `pad` on each side and padded() puts it back, so in the compact layout
    // ordinary rows start at (16 - pad) + pad = 16. The grid is added unwrapped because it brings
    // that room itself.
    col->setContentsMargins(side - pad, 16, side - pad, compact ? 110 : 40);
    col->setSpacing(compact ? 12 : 16);

    if (!filter.archive) {
        const QList<DocFacet> people = docPeopleFacets(docs);
        if (!people.isEmpty())
            col->addWidget(padded(peopleRow(people), pad));
    }
    // Unlike the people row, the chips stay in the archive, so the filters can still be reached
    // there.
    col->addWidget(padded(chipsRow(docs), pad));
    for (QWidget *banner : home->banners(store().inProgress(), store().newDocsAvailable()))
        col->addWidget(padded(banner, pad));

    // The base list supplies the total in the header and the results supply the number shown, as
    // in 3 of 12.
    const QList<DocModel> base = home->baseDocs();
    *m_results = home->results();
    // A text query alone counts as filtering, which brings up the "n of total" text and the clear
    // button even with an untouched filter.
    const bool filtered = filter.isActive() || !home->documentQuery().isEmpty();
    // Fixed for the life of this view. The item count, the key callback and makeItem must agree on
    // it, or positions would be off by one.
    m_processing = home->showsProcessingCard();
    // Documents that could not be read are not counted as none.
    const bool failed = !filter.archive && !m_processing && store().docsUnread();
    if (!failed)
        col->addWidget(padded(resultsHeader(int(m_results->size()), int(base.size()), filtered), pad));

    // The archive counts as something even when the store is empty, so an empty archive ends in
    // the no-results view and not in the invitation to add a first document.
    const bool any = !docs.isEmpty() || filter.archive || m_processing;
    // Loading is tested first: during a reload the loader takes the place of an earlier load error
    // or of the old results.
    if (home->isArchiveLoading() || home->isReloading()) {
        auto *loader = new GuestOrbitLoader(palette.accent, 44);
        loader->setObjectName(QStringLiteral("documentsLoader"));
        m_loader = loader;
        col->addSpacing(24);
        col->addWidget(loader, 0, Qt::AlignHCenter);
    } else if (failed) {
        col->addWidget(padded(loadError(), pad));
    } else if (any && (!m_results->isEmpty() || m_processing)) {
        // With 3 results and a document being processed the grid has 4 items: 0 is the processing
        // card and 1 to 3 are results 0 to 2. With no results it still shows that one card.
        const int count = int(m_results->size()) + (m_processing ? 1 : 0);
        // The key callback captures the shared list and the flag by value and not `this`;
        // makeItem, by contrast, needs the view alive.
        std::shared_ptr<QList<DocModel>> results = m_results;
        const bool processing = m_processing;
        // m_grid is set only once the DocGrid constructor has returned, and makeItem reads m_grid
        // for the tile size. The item callback must therefore not be called from within that
        // constructor.
        m_grid = new DocGrid(
            compact, count, [this](int i) { return makeItem(i); },
            [results, processing](int i) {
                // The leading control character keeps this key apart from document keys, as long
                // as none of those begins with it.
                if (processing && i == 0)
                    return QStringLiteral("\x01processing");
                return results->at(processing ? i - 1 : i).keyDoc;
            });
        col->addWidget(m_grid);
    } else if (any) {
        col->addWidget(padded(noResults(), pad));
    } else {
        col->addWidget(padded(emptyVault(), pad));
    }
    // Takes up the spare height, so short content stays at the top and is not spread over the tab.
    col->addStretch(1);
}

// Takes a grid position, not an index into the results; it must be below the count given to the
// grid, as the list access does no clamping. The new widget has no parent, so the caller has to
// take it over.
QWidget *DocumentsTabView::makeItem(int index)
{
    const GuestPalette palette = guestPalette();
    if (m_processing && index == 0) {
        return new HomeProcessingCard(palette, t("processing"), t("processing_hint"));
    }
    const DocModel &doc = m_results->at(m_processing ? index - 1 : index);
    DocCardInfo info;
    info.title = docCardTitle(doc, t("untitled"));
    info.people = docCardPeople(doc);
    info.date = formatDateOnly(doc.publishedDate);
    info.category = docCardCategory(doc);
    info.thumbnailKey = docThumbnailKey(doc);
    // The tile width is in logical pixels, so it is scaled to device pixels for decoding: 180 at a
    // ratio of 1.5 gives 270.
    info.decodeWidth = qRound(m_grid->tileSize().width() * m_grid->devicePixelRatioF());
    info.pageCount = docPageCount(doc);
    info.hasPdf = !doc.pdfs.isEmpty();
    // Read when the card is made. The tooltip names what a tap would do, so a favourite offers
    // removal.
    info.favorite = store().isDocFavorite(doc.keyDoc);
    info.encrypted = doc.isDescriptionEncrypted;
    info.ownPrivate = docIsOwnPrivate(doc);
    info.privateTooltip = t("private_doc");
    info.encryptedTooltip = t("encrypted_doc");
    info.favoriteTooltip = info.favorite ? t("remove_favorite") : t("add_favorite");
    QPointer<Dashboard2Page> home(m_home);
    // The callbacks need a document of their own: `doc` refers into m_results, which may be gone
    // or refilled by the time a card is tapped.
    const DocModel copy = doc;
    return new DocCard(
        palette, doc.keyDoc, info,
        [home, copy] {
            if (home)
                detachedDocumentsTab(home->openDocument(copy), "opening a document");
        },
        [home, copy] {
            if (home)
                detachedDocumentsTab(home->toggleDocFavorite(copy), "favourite");
        });
}

// Selection is matched by the facet's key while the label is what gets drawn, so the filter does
// not depend on the display name.
QWidget *DocumentsTabView::peopleRow(const QList<DocFacet> &people)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("peopleRow"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *title = guestTextLabel(t("people"), guestFont(15, 700), palette.text);
    title->setObjectName(QStringLiteral("peopleTitle"));
    col->addWidget(title);
    auto *row = new DocScrollRow(6);
    const DocFilter &filter = m_home->filter();
    QPointer<Dashboard2Page> home(m_home);
    for (const DocFacet &f : people) {
        // Copied because the callback runs long after the loop and the caller's list have ended.
        const QString key = f.key;
        auto *avatar = new DocPersonAvatar(palette, f.label, f.count, filter.persons.contains(key), [home, key] {
            if (!home)
                return;
            // The filter is read again at the tap, so edits made since the row was built are kept.
            // Only the persons change; other conditions go along in the copy.
            DocFilter next = home->filter().copy();
            next.persons = toggled(next.persons, key);
            home->setFilter(next);
        });
        avatar->setObjectName(QStringLiteral("personAvatar"));
        row->add(avatar);
    }
    col->addWidget(row);
    return box;
}

// The filters and private chips are present in each build; the AI, favourites and type chips
// depend on the filter and the documents.
QWidget *DocumentsTabView::chipsRow(const QList<DocModel> &docs)
{
    const GuestPalette palette = guestPalette();
    const DocFilter &filter = m_home->filter();
    QPointer<Dashboard2Page> home(m_home);
    auto *row = new DocScrollRow(8);
    row->setObjectName(QStringLiteral("chipsRow"));
    // Changes the filter in place and rebuilds.
    const auto change = [home](std::function<void(DocFilter &)> edit) {
        // Two steps: change(edit) runs while the row is built and returns the callback, and `edit`
        // itself runs at the tap, on a fresh copy of the filter. Edits must therefore capture by
        // value, as the type chips do with their key.
        return [home, edit] {
            if (!home)
                return;
            DocFilter next = home->filter().copy();
            edit(next);
            home->setFilter(next);
        };
    };

    const int active = filter.activeCount();
    // With two active conditions the label reads as the filters text followed by " · 2"; with none
    // the number is left out.
    const QString filtersLabel = active == 0 ? t("filters") : t("filters") + QStringLiteral(" · ") + QString::number(active);
    auto *filters = new DocSelectChip(palette, filtersLabel, active > 0,
                                      [home] {
                                          if (home)
                                              detachedDocumentsTab(home->openFilterSheet(), "filter sheet");
                                      },
                                      docsIcon(QStringLiteral("tune")));
    filters->setObjectName(QStringLiteral("filtersChip"));
    row->add(filters);

    // Exists only while AI results restrict the list, so it is drawn selected, and tapping it
    // drops the restriction altogether.
    if (!filter.ai.isEmpty()) {
        auto *ai = new DocSelectChip(palette, t("ai_results") + QStringLiteral(" · ") + QString::number(filter.ai.size()),
                                     true, change([](DocFilter &f) { f.ai.clear(); }),
                                     appIcon(QStringLiteral("sparkles")), std::nullopt, true);
        ai->setObjectName(QStringLiteral("aiChip"));
        row->add(ai);
    }

    auto *priv = new DocSelectChip(palette, t("private_docs"), filter.onlyPrivate,
                                   change([](DocFilter &f) { f.onlyPrivate = !f.onlyPrivate; }),
                                   docsIcon(QStringLiteral("person_lock")));
    priv->setObjectName(QStringLiteral("privateChip"));
    row->add(priv);

    // Entries can be present with the flag off, so those are skipped. The set makes the count
    // below one quick lookup per document, and favourites without a document in `docs` do not add
    // to it.
    QSet<QString> favorites;
    for (const DocUserFavoriteModel &f : store().favorites())
        if (f.isFavorite)
            favorites.insert(f.keyDoc);
    int favoriteCount = 0;
    for (const DocModel &d : docs)
        if (favorites.contains(d.keyDoc))
            ++favoriteCount;
    // An active favourites filter keeps its chip even at a count of zero; otherwise the chip that
    // switches it off would vanish from the row.
    if (filter.onlyFavorites || favoriteCount > 0) {
        const QString label = favoriteCount > 0 ? t("favorites") + QLatin1Char(' ') + QString::number(favoriteCount)
                                                 : t("favorites");
        auto *fav = new DocSelectChip(palette, label, filter.onlyFavorites,
                                      change([](DocFilter &f) { f.onlyFavorites = !f.onlyFavorites; }),
                                      docsIcon(QStringLiteral("star")));
        fav->setObjectName(QStringLiteral("favoritesChip"));
        row->add(fav);
    }

    // At most five types, in the order docTypeFacets gives them; mid() returns fewer when there
    // are fewer.
    const QList<DocFacet> types = docTypeFacets(docs).mid(0, 5);
    for (const DocFacet &f : types) {
        const QString key = f.key;
        // The empty icon leaves room for the check mark of a selected chip.
        auto *chip = new DocSelectChip(palette, f.label, filter.type.contains(key),
                                       change([key](DocFilter &d) { d.type = toggled(d.type, key); }), QIcon(),
                                       f.count);
        chip->setObjectName(QStringLiteral("typeChip"));
        row->add(chip);
    }
    return row;
}

// `total` is used only when filtered; otherwise the text counts `results` alone.
QWidget *DocumentsTabView::resultsHeader(int results, int total, bool filtered)
{
    const GuestPalette palette = guestPalette();
    const bool archive = m_home->filter().archive;
    QPointer<Dashboard2Page> home(m_home);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("resultsHeader"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto *title = guestTextLabel(archive ? t("archives") : t("documents"), guestFont(m_compact ? 19 : 22, 800),
                                 palette.text);
    title->setWordWrap(false);
    title->setObjectName(QStringLiteral("resultsTitle"));
    row->addWidget(title);
    // The placeholders are filled one after the other: 3 results out of 12 put 3 for {n} and 12
    // for {total}. A translation may place them in either order.
    const QString countText = filtered ? t("results_of")
                                             .replace(QStringLiteral("{n}"), QString::number(results))
                                             .replace(QStringLiteral("{total}"), QString::number(total))
                                       : Dashboard2Page::counted(QStringLiteral("results"), results);
    auto *count = guestTextLabel(countText, guestFont(14, 600), palette.textMuted);
    count->setWordWrap(false);
    count->setObjectName(QStringLiteral("resultsCount"));
    row->addWidget(count, 0, Qt::AlignBottom);
    // Pushes the buttons that follow to the right edge.
    row->addStretch(1);
    if (filtered) {
        auto *clear = new GuestLinkButton(palette, t("clear_all"),
                                          [home] {
                                              if (home)
                                                  home->clearAll();
                                          },
                                          appIcon(QStringLiteral("close")), true);
        clear->setObjectName(QStringLiteral("clearAll"));
        clear->setAccessibleName(t("clear_all"));
        row->addWidget(clear);
    }
    row->addWidget(sortButton());
    // The link leads into the archive, so it is left out when the archive already shows.
    if (!archive) {
        auto *archives = new GuestLinkButton(palette, t("archives"),
                                             [home] {
                                                 if (home)
                                                     home->setArchive(true);
                                             },
                                             appIcon(QStringLiteral("archive")), true);
        archives->setObjectName(QStringLiteral("archivesLink"));
        archives->setAccessibleName(t("archives"));
        row->addWidget(archives);
    }
    return box;
}

QWidget *DocumentsTabView::sortButton()
{
    const GuestPalette palette = guestPalette();
    QPointer<Dashboard2Page> home(m_home);
    // Highlighted for an order other than newest. The button is made without an action because its
    // callback needs a guarded pointer to the button itself, which exists only afterwards.
    auto *button = new DocSortButton(palette, t("sort"), m_home->sort() != DocSort::newest, nullptr);
    button->setObjectName(QStringLiteral("sortButton"));
    QPointer<DocSortButton> guard(button);
    button->setAction([home, guard] {
        if (!home || !guard)
            return;
        // The menu belongs to the screen: the tab is rebuilt under it.
        auto *menu = new QMenu(home);
        menu->setObjectName(QStringLiteral("sortMenu"));
        // Each tap makes a new menu, so a closed one must delete itself; otherwise they would pile
        // up as children of the screen.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The key serves both as the text key and as the action's object name.
        const struct {
            DocSort sort;
            const char *key;
        } orders[] = {{DocSort::newest, "sort_newest"},
                      {DocSort::favorites, "sort_favorites"},
                      {DocSort::oldest, "sort_oldest"},
                      {DocSort::type, "sort_type"}};
        for (const auto &o : orders) {
            QAction *action = menu->addAction(t(o.key));
            action->setObjectName(QString::fromLatin1(o.key));
            action->setCheckable(true);
            const bool current = home->sort() == o.sort;
            action->setChecked(current);
            if (current) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            // popup() returns before a choice is made, when `orders` is already out of scope, so
            // the order is captured by value. The screen is the connection's context, which keeps
            // the choice working if the button is rebuilt meanwhile.
            const DocSort sort = o.sort;
            QObject::connect(action, &QAction::triggered, home, [home, sort] {
                if (home)
                    home->setSort(sort);
            });
        }
        // Opens 4 pixels below the button's lower left corner, in screen coordinates as popup()
        // expects.
        menu->popup(guard->mapToGlobal(QPoint(0, guard->height() + 4)));
    });
    return button;
}

// Also reached by an empty archive without a filter, since the archive counts as having something
// to show.
QWidget *DocumentsTabView::noResults()
{
    const GuestPalette palette = guestPalette();
    QPointer<Dashboard2Page> home(m_home);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("noResults"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 32, 16, 32);
    col->setSpacing(10);
    col->addWidget(new GuestTintedIcon(docsIcon(QStringLiteral("search_off")), 48, palette.textMuted), 0,
                   Qt::AlignHCenter);
    auto *title = guestTextLabel(t("no_results_title"), guestFont(19, 800), palette.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("noResultsTitle"));
    col->addWidget(title);
    col->addWidget(guestTextLabel(t("no_results_text"), guestFont(14.5, 500), palette.textMuted, Qt::AlignHCenter));
    auto *clear = new GuestLinkButton(palette, t("clear_all"), [home] {
        if (home)
            home->clearAll();
    });
    clear->setObjectName(QStringLiteral("noResultsClear"));
    clear->setAccessibleName(t("clear_all"));
    col->addWidget(clear, 0, Qt::AlignHCenter);
    return box;
}

QWidget *DocumentsTabView::loadError()
{
    QPointer<Dashboard2Page> home(m_home);
    return listMessage(QStringLiteral("docsLoadError"), loadErrorIcon(), t("docs_load_error"), QString(), t("reload"),
                       QStringLiteral("docsReload"), [home] {
                           if (home)
                               detachedDocumentsTab(home->reload(), "reload");
                       });
}

// Reached only outside the archive, with no documents, nothing being processed, no load under way
// and no failed read.
QWidget *DocumentsTabView::emptyVault()
{
    const GuestPalette palette = guestPalette();
    QPointer<Dashboard2Page> home(m_home);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyVault"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 32, 16, 32);
    col->setSpacing(12);
    col->addWidget(new RoundBadge(palette, appIcon(QStringLiteral("note_add"))), 0, Qt::AlignHCenter);
    auto *title = guestTextLabel(t("empty_title"), guestFont(21, 800), palette.text, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("emptyTitle"));
    col->addWidget(title);
    // The text takes the column's width and wraps in it: placed by an
    // alignment, a wrapping label would be given its one-line height at a
    // narrower width and lose its end.
    auto *text = guestTextLabel(t("empty_text"), guestFont(15, 500), palette.textMuted, Qt::AlignHCenter);
    text->setObjectName(QStringLiteral("emptyText"));
    col->addWidget(text);
    auto *add = new GuestPrimaryButton(palette, t("add_first"), [home] {
        if (home)
            detachedDocumentsTab(home->newDocument(), "new document");
    });
    add->setObjectName(QStringLiteral("addFirst"));
    add->setAccessibleName(t("add_first"));
    add->setButtonIcon(appIcon(QStringLiteral("plus")));
    // The fixed width keeps the button from following the length of its translated label.
    add->setFixedWidth(300);
    col->addWidget(add, 0, Qt::AlignHCenter);
    return box;
}
