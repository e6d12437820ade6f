/*
 * Makes the document calls over a context that each service object carries, and remembers what
 * they brought back for the running session. The factories start from a service and change flags
 * in its context, so a call behaves as its service was built. getLastDocUpdated files the stamp it
 * receives in a static slot; getDocsChecked files its list in a second one, under the stamp seen
 * before the read went out. docsAtStamp gives that pair back while the session lasts. refreshDocs
 * runs both reads in that order, then writes to MemoryDataProvider.
 */
#include "services/app_service.h"

#include "providers/memory_data_provider.h"
#include "services/internet_service.h"
#include "services/session_access.h"

using api::HeaderSet;
using api::JsonHeaders;
using api::OriginHeaders;
using api::GuestHeaders;

api::ServiceContext AppService::context()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session = storeSession();
    ctx.testsConnectivity = true;
    return ctx;
}

AppService::AppService() : m_ctx(context()) {}

AppService::AppService(QObject *owner) : m_ctx(context())
{
    m_ctx.owner = owner;
    m_ctx.owned = true;
}

AppService AppService::repeatedReadOf(QObject *owner)
{
    AppService service(owner);
    service.m_ctx.repeated = true;
    return service;
}

AppService AppService::sessionCheckOf(QObject *owner)
{
    // Starts from repeatedReadOf, so the owner and the repeated flag are set already and only the
    // handling of a refused session differs.
    AppService service = repeatedReadOf(owner);
    service.m_ctx.endsRefusedSession = false;
    return service;
}

AppService AppService::unattended()
{
    AppService service;
    service.m_ctx.unattended = true;
    return service;
}

AppService AppService::inSession(api::SessionMark session) const
{
    // Works on a copy: the service it is called on stays bound to no session, or to the one it
    // had.
    AppService service = *this;
    service.m_ctx.fixedSession = session;
    return service;
}

QString AppService::translate(const QString &text) const
{
    return m_ctx.translate(text);
}

QString AppService::failureText(api::Failure failure) const
{
    return m_ctx.failureText(failure);
}

QCoro::Task<QString> AppService::offlineText() const
{
    // Copied before the first co_await: the coroutine holds only `this`, and a service made for
    // one call may be gone when it resumes.
    const api::ServiceContext ctx = m_ctx;
    if (co_await InternetService().checkUserConnection())
        co_return QString();
    co_return ctx.failureText(api::Failure::NoInternet);
}

namespace {
// The last update stamp the service answered, and the documents read after
// it came back, of one session.
struct StampSeen {
    quint64 session = 0;
    QString stamp;
};
StampSeen &stampSeen()
{
    static StampSeen seen;
    return seen;
}
struct DocsKept {
    quint64 session = 0;
    AppService::DocsAtStamp kept;
};
DocsKept &docsKept()
{
    static DocsKept kept;
    return kept;
}
} // namespace

std::optional<AppService::DocsAtStamp> AppService::docsAtStamp()
{
    DocsKept &kept = docsKept();
    // Documents kept under epoch 3 are dropped at the first call under epoch 4, so a former
    // session's list is neither returned nor held longer. The empty stamp stands for nothing kept
    // yet.
    if (kept.session != api::sessionEpoch() || kept.kept.stamp.isEmpty()) {
        kept = DocsKept{};
        return std::nullopt;
    }
    return kept.kept;
}

QCoro::Task<AppService::StampedDocs> AppService::getStampThenDocs() const
{
    const AppService service = *this;
    StampedDocs out;
    // Awaited one after the other: getDocsChecked copies the seen stamp as it starts, so this one
    // must be filed by then.
    out.stamp = co_await service.getLastDocUpdated();
    out.docs = co_await service.getDocsChecked();
    co_return out;
}

QCoro::Task<api::ListResult<DocModel>> AppService::refreshDocs() const
{
    // The reads are calls of this service: an owner or a bound it has holds
    // for them too.
    const AppService service = *this;
    // What a member who has signed out meanwhile asked for is not kept.
    const api::SessionMark session;
    // The stamp first: the documents read after it are at least as new.
    StampedDocs read = co_await service.getStampThenDocs();
    const QString stamp = read.stamp;
    api::ListResult<DocModel> docs = std::move(read.docs);
    // The caller still gets its list, but the store, which may now serve another session, is left
    // untouched.
    if (!session.current())
        co_return docs;
    if (docs.ok)
        MemoryDataProvider::instance().setDocs(docs.items);
    MemoryDataProvider &store = MemoryDataProvider::instance();
    if (!stamp.isEmpty()) {
        store.setLastDocUpdated(stamp);
        store.setNewDocsAvailable(false);
    }
    store.setInProgress(QString());
    co_return docs;
}

// ---------------------------------------------------------------------------
// Documents

QCoro::Task<QList<DocModel>> AppService::getDocs() const
{
    // Lists read this way are not kept for docsAtStamp; only getDocsChecked does that.
    return api::list<DocModel>(m_ctx, api::get(QStringLiteral("/api/app/getDocs/"), JsonHeaders));
}

QCoro::Task<api::ListResult<DocModel>> AppService::getDocsChecked() const
{
    const api::ServiceContext ctx = m_ctx;
    const api::SessionMark session;
    // The stamp that had come back before this read went out: the list is
    // at least as new as it.
    const StampSeen before = stampSeen();
    api::ListResult<DocModel> docs =
        co_await api::checkedList<DocModel>(ctx, api::get(QStringLiteral("/api/app/getDocs/"), JsonHeaders));
    // If stamp A was seen at the start and B arrives during the read, the list is kept under A: it
    // may predate B, and a comparison with B then shows it as out of date.
    if (docs.ok && session.current() && before.session == session.epoch() && !before.stamp.isEmpty())
        docsKept() = DocsKept{session.epoch(), DocsAtStamp{before.stamp, docs.items}};
    co_return docs;
}

QCoro::Task<QString> AppService::getLastDocUpdated() const
{
    const api::ServiceContext ctx = m_ctx;
    const api::SessionMark session;
    const QString stamp =
        co_await api::text(ctx, api::get(QStringLiteral("/api/app/getLastDocUpdated"), OriginHeaders));
    // An empty answer leaves the earlier stamp in place, and one that arrives after its session
    // has ended is not filed.
    if (!stamp.isEmpty() && session.current())
        stampSeen() = StampSeen{session.epoch(), stamp};
    co_return stamp;
}

namespace {
// Shared by both deletions, so they send the same request and differ only in the result they
// report.
api::Endpoint docDeletion(const QString &keyDoc)
{
    return api::getOnce(QStringLiteral("/api/app/deleteDoc/"), OriginHeaders, {keyDoc});
}
} // namespace

QCoro::Task<ApiMessageModel> AppService::deleteDoc(const QString &keyDoc) const
{
    return api::action<ApiMessageModel>(m_ctx, docDeletion(keyDoc));
}

QCoro::Task<api::Checked<ApiMessageModel>> AppService::deleteDocChecked(const QString &keyDoc) const
{
    return api::checkedAction<ApiMessageModel>(m_ctx, docDeletion(keyDoc));
}
