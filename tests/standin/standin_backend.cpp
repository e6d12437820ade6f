/*
 * Connects request paths to handler methods and answers them from one in-memory family record.
 * Handlers that need a member look up the session first, let pending jobs move on where documents
 * are read, and only then build the reply from m_data. Files take two steps: getImagePdf hands a
 * signed-in member a link signed with m_linkSecret, and media serves the bytes to whoever presents
 * that link before it expires. Handlers run under the server's data lock, so code that reaches the
 * data or the clock from outside takes the same lock.
 */
#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace standin {

using js::text;

Backend::Backend()
{
    m_linkSecret.resize(32);
    // Eight 32-bit values fill exactly the 32 bytes reserved above; the two sizes must change
    // together. Each Backend draws its own secret, so a link signed by one instance is refused by
    // another.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_linkSecret.data()), 8);
    m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_data.accessCode = defaultAccessCode();
    registerRoutes();
}

Backend::~Backend()
{
    // Handlers capture `this`, and members are destroyed in reverse order, so m_data and the
    // clocks would go before m_server. Stopping here comes ahead of that.
    stop();
}

bool Backend::start(quint16 port, const QHostAddress &address)
{
    return m_server.start(port, address);
}

void Backend::stop()
{
    m_server.stop();
}

void Backend::setClock(std::function<qint64()> nowSeconds)
{
    // Handlers read m_now under this lock, so the swap cannot happen in the middle of a request.
    // The millisecond clock of the jobs is separate and stays as it was.
    std::lock_guard guard(m_server.dataLock());
    m_now = std::move(nowSeconds);
}

// Every route of the stand-in, in one place.
void Backend::registerRoutes()
{
    using R = const RecordedRequest &;
    using P = const QStringList &;
    Server &s = m_server;
    s.route("GET", QStringLiteral("/assets/download/config_windows.json"), [this](R r, P) { return versionFile(r); });
    s.route("GET", QStringLiteral("/api/app/getDocs/"), [this](R r, P) { return getDocs(r); });
    s.route("GET", QStringLiteral("/api/app/getLastDocUpdated"), [this](R r, P) { return getLastDocUpdated(r); });
    s.route("GET", QStringLiteral("/api/app/getImagePdf/{}"), [this](R r, P p) { return getImagePdf(r, p[0]); });
    s.route("GET", QStringLiteral("/media/{}"), [this](R r, P p) { return media(r, p[0]); });
    // Accounts, sessions and the family's administration.
    registerAuthRoutes();
    registerFamilyRoutes();
    // Documents, assistant, tasks, vault and jobs.
    registerDocRoutes();
}

Reply Backend::versionFile(const RecordedRequest &)
{
    if (m_data.versionFile.is_null() || m_data.versionFile.is_discarded())
        return Reply::notFound();
    return Reply::json(m_data.versionFile);
}

// The documents that the member sees and that are not archived.
Reply Backend::getDocs(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    // Jobs progress only when something reads them, and a finished one writes into its document,
    // so this has to come before the list is built.
    advanceJobs();
    Json list = Json::array();
    // A document without an "archive" field counts as not archived. The contains() test must come
    // first, because operator[] on a const Json requires the key to exist.
    for (const Json &d : std::as_const(m_data.docs))
        if (canSee(*session, d) && !(d.contains("archive") && d["archive"] == "Y"))
            list.push_back(d);
    return Reply::json(list);
}

Reply Backend::getLastDocUpdated(const RecordedRequest &r)
{
    if (!sessionFor(r))
        return invalidSession();
    advanceJobs();
    return Reply::json(text(m_data.lastDocUpdated));
}

QByteArray Backend::linkSignature(const QString &fileKey, qint64 expires) const
{
    // The newline keeps key and expiry apart: without it, key "a1" with expiry 23 and key "a" with
    // expiry 123 would both sign "a123".
    return QMessageAuthenticationCode::hash(fileKey.toUtf8() + '\n' + QByteArray::number(expires), m_linkSecret,
                                            QCryptographicHash::Sha256)
        .toHex();
}

QString Backend::signedLink(const QString &fileKey)
{
    // getImagePdf calls this from a handler that already runs under the lock, so the lock must let
    // the same thread enter again.
    std::lock_guard guard(m_server.dataLock());
    const qint64 expires = m_now() + linkLifetimeSeconds;
    // A "/" inside the key becomes "%2F", which keeps the key a single path segment for the
    // "/media/{}" route. The signature covers the unencoded key.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(fileKey));
    return m_server.baseUrl() + QStringLiteral("/media/") + segment + QStringLiteral("?expires=")
        + QString::number(expires) + QStringLiteral("&signature=") + QString::fromLatin1(linkSignature(fileKey, expires));
}

Reply Backend::getImagePdf(const RecordedRequest &r, const QString &key)
{
    if (!sessionFor(r))
        return invalidSession();
    Json reply = Json::object();
    // Both failures keep the reply shape of a success, with an empty "key" and "error" set; the
    // message code tells an empty key from an unknown one.
    if (key.isEmpty() || !m_data.files.contains(key)) {
        reply["key"] = "";
        reply["error"] = true;
        reply["message"] = key.isEmpty() ? "[MSG054]" : "[MSG055]";
        return Reply::json(reply);
    }
    reply["key"] = text(signedLink(key));
    reply["error"] = false;
    reply["message"] = "";
    return Reply::json(reply);
}

Reply Backend::media(const RecordedRequest &request, const QString &key)
{
    const qsizetype q = request.target.indexOf('?');
    // Without a query string the expiry is empty, toLongLong clears `ok`, and the request ends in
    // the 403 below.
    const QUrlQuery query(q < 0 ? QString() : QString::fromLatin1(request.target.mid(q + 1)));
    bool ok = false;
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong(&ok);
    const QByteArray signature = query.queryItemValue(QStringLiteral("signature")).toLatin1();
    if (!ok || signature != linkSignature(key, expires))
        return Reply::raw(403, "Forbidden", "text/plain; charset=utf-8");
    // The last second is included: a link made at 1000 expires at 1600, still works at 1600 and is
    // refused at 1601.
    if (m_now() > expires)
        return Reply::raw(403, "Link expired", "text/plain; charset=utf-8");
    const auto it = m_data.files.constFind(key);
    if (it == m_data.files.constEnd())
        return Reply::notFound();
    return Reply::raw(200, it->bytes, it->contentType);
}

void Backend::seedDemo()
{
    seedDemoAccounts();
    // The address is copied into the version record, which does not follow a later change of it.
    const QString base = baseUrl();
    withData([&](FamilyData &d) {
        d.versionFile = Json::object();
        d.versionFile["version"] = "1.0.0+37";
        d.versionFile["needToUpgrade"] = false;
        d.versionFile["url"] = text(base + QStringLiteral("/assets/download/hearthbox-setup.exe"));
        d.versionFile["messages"] = Json::array();

        // Documents with their pictures and PDF files, favourites, a
        // conversation, tasks and vault entries.
        seedDemoDocs(d);
        seedDemoInheritance(d);
    });
}

} // namespace standin
