// The stand-in's documents: lists, favourites, new and edited documents,
// notes, archiving, deletion and the picture and PDF uploads; also the
// session check and the clock that the document, assistant, task, vault and
// job handlers share.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"
#include "standin/standin_media.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace standin {

namespace {

// The reply of a refused or failed upload of a picture.
Reply imageRefused(const char *messageKey)
{
    // A refusal has the same fields as the reply of postImage on success, with empty keys, so a
    // client can read both in one way.
    Json j = Json::object();
    j["keyImage"] = "";
    j["keyImageThumbnail"] = "";
    j["error"] = true;
    j["message"] = messageKey;
    return Reply::json(j);
}

// Mirrors the fields of a successful postPdf reply. The pages stay an array even when empty, so a
// client can loop over them without a test.
Reply pdfRefused(const char *messageKey)
{
    Json j = Json::object();
    j["error"] = true;
    j["message"] = messageKey;
    j["keyPdf"] = "";
    j["pdfName"] = "";
    j["pages"] = Json::array();
    return Reply::json(j);
}

// The one "file" part of an upload; none when the body holds no such part.
std::optional<media::FormPart> uploadedFile(const RecordedRequest &request)
{
    const auto parts = media::parseMultipart(request);
    if (!parts)
        return std::nullopt;
    // The first part with the right name and some content wins. An empty file is passed over, so
    // the caller answers as if no file had been sent.
    for (const media::FormPart &p : *parts)
        if (p.name == "file" && !p.bytes.isEmpty())
            return p;
    return std::nullopt;
}

// The refusal of a document's files, or nullptr when they are acceptable.
const char *filesRefusal(const Json &doc)
{
    // A missing field or one that is not an array counts as no files, so a document without
    // attachments is accepted.
    const qsizetype pictures = doc.contains("pictures") && doc["pictures"].is_array() ? qsizetype(doc["pictures"].size()) : 0;
    const qsizetype pdfs = doc.contains("pdfs") && doc["pdfs"].is_array() ? qsizetype(doc["pdfs"].size()) : 0;
    // Tested before the limits, so seven pictures together with one PDF are refused for the
    // mixture and not for their number. Exactly six pictures, or one PDF, are still accepted.
    if (pictures > 0 && pdfs > 0)
        return "[MSG077]";
    if (pictures > 6)
        return "[MSG078]";
    if (pdfs > 1)
        return "[MSG079]";
    return nullptr;
}

} // namespace

// --- shared by the document, assistant, task, vault and job handlers ---

void Backend::registerDocRoutes()
{
    using R = const RecordedRequest &;
    using P = const QStringList &;
    // Each "{}" in a pattern is handed to the handler as p[0]; patterns without one ignore the
    // list. The handlers capture this, so the backend has to outlive their use by the server.
    Server &s = m_server;
    s.route("GET", QStringLiteral("/api/app/getDocsArchived/"), [this](R r, P) { return getDocsArchived(r); });
    s.route("GET", QStringLiteral("/api/app/getDocFavoriteByUser/"), [this](R r, P) { return getDocFavoriteByUser(r); });
    s.route("POST", QStringLiteral("/api/app/postDocFavorite/"), [this](R r, P) { return postDocFavorite(r); });
    s.route("POST", QStringLiteral("/api/app/postDocNew2/"), [this](R r, P) { return postDocNew2(r); });
    s.route("POST", QStringLiteral("/api/app/postDocEdit2/{}"), [this](R r, P p) { return postDocEdit2(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/deleteDoc/{}"), [this](R r, P p) { return deleteDoc(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/setDocArchive/{}"), [this](R r, P p) { return setDocArchive(r, p[0]); });
    s.route("POST", QStringLiteral("/api/app/postNewMessage/"), [this](R r, P) { return postNewMessage(r); });
    s.route("POST", QStringLiteral("/api/app/postImage/"), [this](R r, P) { return postImage(r); });
    s.route("POST", QStringLiteral("/api/app/postPdf/"), [this](R r, P) { return postPdf(r); });
    s.route("POST", QStringLiteral("/api/app/askDoc/"), [this](R r, P) { return askDoc(r); });
    s.route("GET", QStringLiteral("/api/app/getChats/"), [this](R r, P) { return getChats(r); });
    s.route("GET", QStringLiteral("/api/app/deleteChat/{}"), [this](R r, P p) { return deleteChat(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/getTasks/"), [this](R r, P) { return getTasks(r); });
    s.route("POST", QStringLiteral("/api/app/postTask/"), [this](R r, P) { return postTask(r); });
    s.route("GET", QStringLiteral("/api/app/deleteTask/{}"), [this](R r, P p) { return deleteTask(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/findAllEvents2/{}"), [this](R r, P p) { return findAllEvents2(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/getTaskJob/{}"), [this](R r, P p) { return getTaskJob(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/getJob/{}"), [this](R r, P p) { return getJob(r, p[0]); });
    s.route("GET", QStringLiteral("/api/app/getPwds/"), [this](R r, P) { return getPwds(r); });
    s.route("POST", QStringLiteral("/api/app/postPwd/"), [this](R r, P) { return postPwd(r); });
    s.route("GET", QStringLiteral("/api/app/deletePwd/{}"), [this](R r, P p) { return deletePwd(r, p[0]); });
}

void Backend::setJobClock(std::function<qint64()> nowMs)
{
    // nowIso calls this function while handlers run, so it is swapped only under the server's data
    // lock.
    std::lock_guard guard(m_server.dataLock());
    m_nowMs = std::move(nowMs);
}

void Backend::setJobStepMs(qint64 ms)
{
    std::lock_guard guard(m_server.dataLock());
    m_data.jobStepMs = ms;
}

// The Z is literal text in the format and is true only because the time is converted in UTC. Zero
// milliseconds give "1970-01-01T00:00:00.000Z".
QString Backend::nowIso() const
{
    return QDateTime::fromMSecsSinceEpoch(m_nowMs(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

// Called after each change to a document: creation, edit, deletion, archiving and notes. A
// favourite does not count as one, so postDocFavorite leaves the time alone.
void Backend::touchDocs()
{
    m_data.lastDocUpdated = nowIso();
}

// Returns a pointer into m_data.docs, which must not be used after a document is added or removed.
// It searches all families and checks no rights, so callers have to test canSee themselves; null
// means that no document has the key.
Json *Backend::findDoc(const QString &keyDoc)
{
    for (Json &d : m_data.docs)
        if (js::str(d, "keyDoc") == keyDoc)
            return &d;
    return nullptr;
}

// The rules run from strict to loose: another family's document is never visible, and a private
// one only to its author. No administrator test is made, so Ben could not see Ana's private
// doc-007 in any role.
bool Backend::canSee(const Session &session, const Json &doc)
{
    if (js::str(doc, "keyFamily") != session.keyFamily)
        return false;
    const bool author = js::str(doc, "keyAuthor") == session.keyUser;
    if (js::flag(doc, "isPrivate"))
        return author;
    // A member linked to persons sees their documents (and their own).
    const QStringList persons = personRestrictions(session);
    if (persons.isEmpty() || author)
        return true;
    // One shared person is enough. A member restricted to flt-person-lea sees doc-005 but not
    // doc-008, and doc-003, which names nobody, only as its author.
    for (const QString &p : js::strings(doc, "personsKey"))
        if (persons.contains(p))
            return true;
    return false;
}

// An empty keyUser means the whole family, otherwise only that member's records go. Documents are
// not touched in either case.
void Backend::dropMemberDocData(const QString &keyFamily, const QString &keyUser)
{
    const auto mine = [&](const Json &j) {
        return js::str(j, "keyFamily") == keyFamily && (keyUser.isEmpty() || js::str(j, "keyUser") == keyUser);
    };
    m_data.favorites.removeIf(mine);
    m_data.chats.removeIf(mine);
    m_data.pwds.removeIf(mine);
    // Tasks and jobs go only with the whole family, so a task stays when a single member is
    // dropped, even if it is assigned to them.
    if (keyUser.isEmpty()) {
        m_data.tasks.removeIf(mine);
        m_data.jobs.removeIf([&](const JobState &j) { return js::str(j.record, "keyFamily") == keyFamily; });
    }
}

// --- documents ---

Reply Backend::getDocsArchived(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    // Runs before the list is built, so that any change it makes to the documents is already in
    // this reply.
    advanceJobs();
    Json list = Json::array();
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (const Json &d : std::as_const(m_data.docs))
        if (canSee(*session, d) && js::str(d, "archive") == QLatin1String("Y"))
            list.push_back(d);
    return Reply::json(list);
}

Reply Backend::getDocFavoriteByUser(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json list = Json::array();
    // Records switched off are returned as well, with isFavorite false, so the client has to look
    // at the flag.
    for (const Json &f : std::as_const(m_data.favorites))
        if (js::str(f, "keyUser") == session->keyUser)
            list.push_back(f);
    return Reply::json(list);
}

Reply Backend::postDocFavorite(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    const QString keyDoc = js::str(body, "keyDoc");
    // A missing document and one the member may not see get the same reply, which does not reveal
    // that a hidden one exists.
    const Json *doc = findDoc(keyDoc);
    if (!doc || !canSee(*session, *doc))
        return js::keyMessage(QString(), true, "[MSG067]");
    Json entry = Json::object();
    entry["keyDocFavorite"] = "";
    entry["keyFamily"] = js::text(session->keyFamily);
    entry["keyUser"] = js::text(session->keyUser);
    entry["keyDoc"] = js::text(keyDoc);
    entry["isFavorite"] = js::flag(body, "isFavorite");
    // One flag record per member and document, whatever key the client holds.
    for (Json &f : m_data.favorites) {
        // The record is replaced under its old key. If Ana switches off doc-002, fav-demo-1 stays
        // in the list with isFavorite false and no second record appears.
        if (js::str(f, "keyUser") == session->keyUser && js::str(f, "keyDoc") == keyDoc) {
            entry["keyDocFavorite"] = f["keyDocFavorite"];
            f = entry;
            return js::keyMessage(js::str(entry, "keyDocFavorite"), false, "");
        }
    }
    const QString key = newKey("fav-");
    entry["keyDocFavorite"] = js::text(key);
    m_data.favorites.append(entry);
    return js::keyMessage(key, false, "");
}

Reply Backend::postDocNew2(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    // The client's object is the base of the new record, and the fields below are overwritten
    // afterwards. Whatever it sent for the key, family, author or date therefore has no effect.
    Json doc = r.json();
    if (!doc.is_object())
        return js::badRequest();
    if (const char *refusal = filesRefusal(doc))
        return js::keyMessage(QString(), true, refusal);
    const QString keyDoc = newKey("doc-");
    doc["keyDoc"] = js::text(keyDoc);
    doc["keyDocAI"] = js::text(newKey("docai-"));
    doc["keyFamily"] = js::text(session->keyFamily);
    doc["keyAuthor"] = js::text(session->keyUser);
    doc["publishedDate"] = js::text(nowIso());
    doc["archive"] = "";
    // What the analysis finds is its own to write.
    for (const char *k : {"grokTypeDocument", "grokLocation", "grokPeople", "grokDocDate", "grokSummary", "fulltext"})
        doc[k] = "";
    m_data.docs.append(doc);
    touchDocs();
    const QString job = startJob(*session, keyDoc, QStringLiteral("ANALYZEDOC"),
                                 {QStringLiteral("[MSG123]"), QStringLiteral("[MSG114]"), QStringLiteral("[MSG132]"),
                                  QStringLiteral("[MSG139]"), QStringLiteral("[MSG116]")});
    // The key in the reply is the job's, not the document's, so the client can ask for the
    // progress of the analysis.
    return js::keyMessage(job, false, "[MSG110]");
}

// The checks go from general to specific, each with its own message: no key, unknown document,
// another family, not visible, unacceptable files. Nothing is stored until all of them have
// passed.
Reply Backend::postDocEdit2(const RecordedRequest &r, const QString &reanalyse)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    const QString keyDoc = js::str(body, "keyDoc");
    if (keyDoc.isEmpty())
        return js::keyMessage(QString(), true, "[MSG072]");
    Json *doc = findDoc(keyDoc);
    if (!doc)
        return js::keyMessage(QString(), true, "[MSG067]");
    if (js::str(*doc, "keyFamily") != session->keyFamily)
        return js::keyMessage(QString(), true, "[MSG074]");
    if (!canSee(*session, *doc))
        return js::keyMessage(QString(), true, "[MSG122]");
    if (const char *refusal = filesRefusal(body))
        return js::keyMessage(QString(), true, refusal);
    // The member's record replaces the stored one, except for what only the
    // service sets.
    Json updated = body;
    // Copied back from the stored record before it is overwritten. Every other field comes from
    // the body, so one that the client leaves out is gone afterwards.
    for (const char *k : {"keyDoc", "keyDocAI", "keyFamily", "keyAuthor", "publishedDate", "archive"})
        updated[k] = (*doc)[k];
    *doc = updated;
    touchDocs();
    // Only the exact text "true" asks for the five steps that a new document gets; anything else
    // gives the shorter list of three. The job type is the same in both cases.
    const QStringList labels = reanalyse == QLatin1String("true")
        ? QStringList{QStringLiteral("[MSG123]"), QStringLiteral("[MSG114]"), QStringLiteral("[MSG132]"),
                      QStringLiteral("[MSG139]"), QStringLiteral("[MSG116]")}
        : QStringList{QStringLiteral("[MSG123]"), QStringLiteral("[MSG124]"), QStringLiteral("[MSG125]")};
    const QString job = startJob(*session, keyDoc, QStringLiteral("ANALYZEDOC"), labels);
    return js::keyMessage(job, false, "[MSG110]");
}

Reply Backend::deleteDoc(const RecordedRequest &r, const QString &keyDoc)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    if (keyDoc.isEmpty())
        return js::message(true, "[MSG072]");
    const Json *doc = findDoc(keyDoc);
    if (!doc || !canSee(*session, *doc))
        return js::message(true, "[MSG067]");
    // Visibility was tested first, so an administrator can delete another member's document, but
    // not a private one, which is reported as not found.
    if (js::str(*doc, "keyAuthor") != session->keyUser && !isActiveAdmin(*session))
        return js::message(true, "[MSG066]");
    // The document's stored files go with it.
    auto dropPicture = [this](const Json &p) {
        // A picture and its thumbnail are separate files, so both keys have to be removed.
        m_data.files.remove(js::str(p, "keyImage"));
        m_data.files.remove(js::str(p, "keyImageThumbnail"));
    };
    if (doc->contains("pictures") && (*doc)["pictures"].is_array())
        for (const Json &p : (*doc)["pictures"])
            dropPicture(p);
    if (doc->contains("pdfs") && (*doc)["pdfs"].is_array()) {
        // A PDF owns its own file and a picture pair for each page, and all of them are dropped.
        for (const Json &pdf : (*doc)["pdfs"]) {
            m_data.files.remove(js::str(pdf, "keyPdf"));
            if (pdf.contains("pages") && pdf["pages"].is_array())
                for (const Json &p : pdf["pages"])
                    dropPicture(p);
        }
    }
    // This leaves doc dangling, which is why the files had to be collected from it before. The
    // favourites of every member go too, while tasks and chats that name the document stay.
    m_data.docs.removeIf([&](const Json &d) { return js::str(d, "keyDoc") == keyDoc; });
    m_data.favorites.removeIf([&](const Json &f) { return js::str(f, "keyDoc") == keyDoc; });
    touchDocs();
    return js::message(false, "[MSG068]");
}

Reply Backend::setDocArchive(const RecordedRequest &r, const QString &keyDoc)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    if (keyDoc.isEmpty())
        return js::message(true, "[MSG072]");
    Json *doc = findDoc(keyDoc);
    if (!doc || !canSee(*session, *doc))
        return js::message(true, "[MSG067]");
    // The call switches between the two states, so sending it twice restores the first one. The
    // old state is kept because the reply depends on it: doc-012 starts as "Y", loses it and gets
    // the first message.
    const bool archived = js::str(*doc, "archive") == QLatin1String("Y");
    (*doc)["archive"] = archived ? "" : "Y";
    touchDocs();
    return js::message(false, archived ? "[MSG109]" : "[MSG108]");
}

Reply Backend::postNewMessage(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const Json body = r.json();
    if (!body.is_object())
        return js::badRequest();
    const QString keyDoc = js::str(body, "keyDoc");
    if (keyDoc.isEmpty())
        return js::message(true, "[MSG072]");
    Json *doc = findDoc(keyDoc);
    if (!doc || !canSee(*session, *doc))
        return js::message(true, "[MSG067]");
    // Both keys must belong to one document, such as doc-003 with doc-003-ai; a mismatch stores
    // nothing.
    if (js::str(*doc, "keyDocAI") != js::str(body, "keyDocAI"))
        return js::message(true, "[MSG073]");
    Json note = Json::object();
    note["keyUser"] = js::text(session->keyUser);
    note["message"] = js::text(js::str(body, "newMessage"));
    note["publishedDate"] = js::text(nowIso());
    // New and edited documents keep the messages field as the client sent it, so it may be missing
    // or of another type. It then becomes an empty array, because push_back needs one.
    if (!(*doc)["messages"].is_array())
        (*doc)["messages"] = Json::array();
    (*doc)["messages"].push_back(note);
    touchDocs();
    return js::message(false, "[MSG107]");
}

// --- uploads ---

QString Backend::storeImage(const QByteArray &bytes, const QByteArray &contentType, const QString &name, QString *thumbKey)
{
    // Stores the picture and its thumbnail as two files and returns the first key, with the second
    // in thumbKey, which must not be null. The bytes are not checked here, so the caller has to do
    // that.
    const QString key = newKey("img-");
    m_data.files.insert(key, {bytes, contentType, name});
    *thumbKey = key + QStringLiteral("-t");
    const auto thumb = media::thumbnailPng(bytes);
    // A picture that the stand-in cannot decode (WebP without its plug-in)
    // is its own thumbnail.
    m_data.files.insert(*thumbKey, {thumb ? *thumb : bytes, thumb ? QByteArray("image/png") : contentType, name});
    return key;
}

Reply Backend::postImage(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const auto file = uploadedFile(r);
    if (!file)
        return imageRefused("[MSG047]");
    if (file->bytes.size() > maxUploadBytes)
        return imageRefused("[MSG048]");
    // The type comes from the bytes themselves; the file name and the type declared in the upload
    // play no part.
    const QByteArray type = media::pictureType(file->bytes);
    if (type.isEmpty())
        return imageRefused("[MSG049]");
    // A picture that cannot be decoded is refused here, except WebP, for which storeImage falls
    // back to the picture itself as thumbnail.
    if (type != "image/webp" && !media::thumbnailPng(file->bytes))
        return imageRefused("[MSG050]");
    QString thumbKey;
    const QString key = storeImage(file->bytes, type, file->fileName, &thumbKey);
    Json j = Json::object();
    j["keyImage"] = js::text(key);
    j["keyImageThumbnail"] = js::text(thumbKey);
    j["error"] = false;
    j["message"] = "";
    return Reply::json(j);
}

Reply Backend::postPdf(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const auto file = uploadedFile(r);
    if (!file)
        return pdfRefused("[MSG051]");
    if (file->bytes.size() > maxUploadBytes)
        return pdfRefused("[MSG052]");
    if (!media::isPdf(file->bytes))
        return pdfRefused("[MSG053]");
    // The upload is not tied to a document here. The client puts the returned keys into the record
    // that it posts later, and deleteDoc finds the files through them.
    const QString keyPdf = newKey("pdf-");
    m_data.files.insert(keyPdf, {file->bytes, "application/pdf", file->fileName});
    // The page pictures: the stand-in draws a plain page for each.
    Json pages = Json::array();
    // At least one page is drawn, even when the page count comes out as zero or less.
    const int count = qMax(1, media::pdfPageCount(file->bytes));
    for (int i = 0; i < count; ++i) {
        QString thumbKey;
        // The seed counts from 0 and the name from 1, so a two-page lease.pdf gives lease.pdf-p1
        // and lease.pdf-p2. The pages are stored under ordinary picture keys, not under names made
        // from the PDF's key.
        const QString key = storeImage(media::paperPng(420, 594, QColor(0x5B, 0x7D, 0xB1), i), "image/png",
                                       file->fileName + QStringLiteral("-p") + QString::number(i + 1), &thumbKey);
        Json page = Json::object();
        page["keyImage"] = js::text(key);
        page["keyImageThumbnail"] = js::text(thumbKey);
        page["error"] = false;
        page["message"] = "";
        pages.push_back(page);
    }
    Json j = Json::object();
    j["error"] = false;
    j["message"] = "";
    j["keyPdf"] = js::text(keyPdf);
    j["pdfName"] = js::text(file->fileName);
    j["pages"] = pages;
    return Reply::json(j);
}

} // namespace standin
