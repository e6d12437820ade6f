// The home screen's documents: the filter, query and order in force, archive
// mode, the filter sheet, and the card actions (favourite, opening).
#include "app/dashboard/dashboard2_page.h"

#include "app/dashboard/doc_filter_sheet.h"
#include "app/dashboard/home_widgets.h"
#include "app/doc/doc_detail2_page.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/session_store.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"

#include <QLineEdit>

namespace {
using session::store;
} // namespace

QList<DocModel> Dashboard2Page::baseDocs() const
{
    if (m_filter.archive)
        return m_archivedDocs.value_or(QList<DocModel>());
    return store().docs();
}

QList<DocModel> Dashboard2Page::results() const
{
    return applyDocFilter(baseDocs(), m_filter, m_docQuery, m_sort);
}

void Dashboard2Page::setFilter(DocFilter filter)
{
    m_filter = std::move(filter);
    scheduleTabRefresh();
}

void Dashboard2Page::setSort(DocSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    scheduleTabRefresh();
}

void Dashboard2Page::clearAll()
{
    // The search text goes without its listener, which would rebuild the tab
    // at once, under the control that was tapped.
    {
        const QSignalBlocker quiet(m_docSearch);
        m_docSearch->clear();
    }
    m_docQuery.clear();
    if (m_docField)
        m_docField->setClearShown(false);
    DocFilter empty;
    empty.archive = m_filter.archive;
    m_filter = empty;
    scheduleTabRefresh();
}

std::optional<int> Dashboard2Page::countFor(const DocFilter &draft) const
{
    if (draft.archive && !m_archivedDocs)
        return std::nullopt;
    return countDocFilter(draft.archive ? *m_archivedDocs : store().docs(), draft, m_docQuery);
}

QCoro::Task<void> Dashboard2Page::switchArchive(bool on)
{
    QPointer<Dashboard2Page> self(this);
    if (on && !m_archivedDocs) {
        m_archiveLoading = true;
        // The read is this load's: given up ("Try again") or with the page
        // gone, it is dropped and the load ends without a word.
        auto *owner = new QObject(this);
        m_archiveRead = owner;
        QPointer<QObject> read(owner);
        scheduleTabRefresh();
        try {
            // An archive that could not be fetched is not an empty one: the
            // documents stay shown and the notice says why.
            api::ListResult<DocModel> archived = co_await AppService(owner).getDocsArchivedChecked();
            if (read && archived.ok) {
                m_archivedDocs = std::move(archived.items);
                documentsChanged();
            } else if (read) {
                displayErrorMessage(archived.message);
            }
        } catch (const std::exception &e) {
            if (read)
                displayErrorMessage(QString::fromUtf8(e.what()));
        }
        if (!read || !stillShown(self))
            co_return;
        delete owner;
        m_archiveLoading = false;
    }
    m_filter.archive = on && m_archivedDocs.has_value();
    scheduleTabRefresh();
}

QCoro::Task<void> Dashboard2Page::openFilterSheet()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<Dashboard2Page> self(this);
    const QList<DocModel> docs = store().docs();
    DocFilterSheet::Facets facets;
    facets.persons = docFacets(docs, DocFacetField::persons);
    facets.categories = docFacets(docs, DocFacetField::categories);
    facets.locations = docFacets(docs, DocFacetField::locations);
    facets.types = docTypeFacets(docs);
    facets.authors = docAuthorFacets();
    auto *sheet = new DocFilterSheet(guestPalette(), m_filter.copy(), facets,
                                     [self](const DocFilter &draft) -> std::optional<int> {
                                         if (!self)
                                             return std::nullopt;
                                         return self->countFor(draft);
                                     });
    SheetOptions options;
    options.maxWidth = DocFilterSheet::maxWidth;
    options.maxHeightFraction = DocFilterSheet::maxHeightFraction;
    const std::optional<DocFilter> chosen = co_await nav->showBottomSheet<DocFilter>(sheet, options);
    if (!stillShown(self) || !chosen)
        co_return;
    DocFilter applied = *chosen;
    const bool wantArchive = applied.archive;
    applied.archive = m_filter.archive;
    m_filter = applied;
    scheduleTabRefresh();
    if (wantArchive != m_filter.archive)
        co_await switchArchive(wantArchive);
}

QCoro::Task<void> Dashboard2Page::toggleDocFavorite(DocModel doc)
{
    // One change of a document's star at a time: a second press while the
    // first is under way (or being checked after a lost reply) would act on
    // a state that is not confirmed yet.
    if (m_favoritesUnderWay.contains(doc.keyDoc))
        co_return;
    m_favoritesUnderWay.insert(doc.keyDoc);
    QPointer<Dashboard2Page> self(this);
    // The star is a change of the document: its session is the press's, and
    // it waits for an earlier change of the document to end.
    change::Change change(QStringLiteral("doc:") + doc.keyDoc,
                          change::what("doc_favorite", DocDetail2Page::titleOf(doc)), QPointer<QObject>(this));
    if (!co_await change.turn()) {
        if (self)
            m_favoritesUnderWay.remove(doc.keyDoc);
        co_return;
    }
    const FavoriteEnd saved =
        co_await saveDocFavorite(doc.keyDoc, !store().isDocFavorite(doc.keyDoc), change.app(), change.session());
    // A lost reply was decided by the flags read again (the star shows what
    // the service holds); gone meanwhile, the end is told by name.
    const change::Settled end =
        co_await change::settle(change, change.note(saved.sent, saved.save == FavoriteSave::Saved), saved.sent.message,
                                std::nullopt, [held = saved.held]() -> QCoro::Task<std::optional<bool>> {
                                    co_return held;
                                });
    if (self)
        m_favoritesUnderWay.remove(doc.keyDoc);
    if (end.told || !stillShown(self))
        co_return;
    // Told as the change ended: a lost reply that the flags read again
    // found done says nothing more, the star shows it.
    displayErrorMessage(change::endText(end.fate, AppService().failureText(api::Failure::Unknown),
                                        t(QStringLiteral("favorite_error"))));
}

QCoro::Task<void> Dashboard2Page::openDocument(DocModel doc)
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    QPointer<Dashboard2Page> self(this);
    const bool archive = m_filter.archive;
    // Archived documents are not in the store, where the detail otherwise
    // finds the document by its key.
    std::optional<DocModel> given;
    if (archive)
        given = doc;
    auto *const next = new DocDetail2Page(doc.keyDoc, false, given);
    co_await nav->push(next, Transition::fade(400));
    if (!stillShown(self))
        co_return;
    if (archive) {
        // A failed re-fetch keeps the archive shown.
        try {
            api::ListResult<DocModel> archived = co_await AppService(this).getDocsArchivedChecked();
            if (!stillShown(self))
                co_return;
            if (archived.ok) {
                m_archivedDocs = std::move(archived.items);
                documentsChanged();
            } else {
                displayErrorMessage(archived.message);
            }
        } catch (const std::exception &e) {
            if (!stillShown(self))
                co_return;
            displayErrorMessage(QString::fromUtf8(e.what()));
        }
    }
    scheduleTabRefresh();
}
