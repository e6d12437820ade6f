// The stand-in's jobs: the analysis of a new or edited document and the
// search for events in a document. A job reports one step per
// FamilyData::jobStepMs; when its last step is out, the document analysis
// writes the document's extracted fields and the event search its result.
//
// The "analysis" is the stand-in's own: it reads the text of the document's
// PDF files, guesses a type from a few words, takes the first date it finds,
// and turns every line that holds a date into an event or a task.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"
#include "standin/standin_media.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace standin {

namespace {

// The page travels with each line so that eventItem can report it as source_page. Page numbers
// start again at 1 for each PDF of the document.
struct TextLine {
    QString text;
    int page = 0; // 1-based page of a PDF; 0 for other text
};

// The text of a document as the stand-in can read it: the lines of its PDF
// files, page by page.
QList<TextLine> documentText(const FamilyData &data, const Json &doc)
{
    QList<TextLine> lines;
    if (!doc.contains("pdfs") || !doc["pdfs"].is_array())
        return lines;
    for (const Json &pdf : doc["pdfs"]) {
        // A PDF whose key has no stored file is passed over, so the remaining PDFs still give
        // their lines.
        const auto it = data.files.constFind(js::str(pdf, "keyPdf"));
        if (it == data.files.constEnd())
            continue;
        const QList<QStringList> pages = media::pdfText(it->bytes);
        for (qsizetype p = 0; p < pages.size(); ++p)
            for (const QString &l : pages[p])
                if (!l.trimmed().isEmpty())
                    lines.append({l.trimmed(), int(p + 1)});
    }
    return lines;
}

// Picture names come from the stored files, while PDF names come from the document's own record. A
// PDF's name therefore counts even when its file is not stored, but a picture's does not.
QStringList fileNames(const FamilyData &data, const Json &doc)
{
    QStringList names;
    if (doc.contains("pictures") && doc["pictures"].is_array())
        for (const Json &p : doc["pictures"]) {
            const auto it = data.files.constFind(js::str(p, "keyImage"));
            if (it != data.files.constEnd() && !it->name.isEmpty())
                names.append(it->name);
        }
    if (doc.contains("pdfs") && doc["pdfs"].is_array())
        for (const Json &p : doc["pdfs"])
            if (!js::str(p, "pdfName").isEmpty())
                names.append(js::str(p, "pdfName"));
    return names;
}

// Words are looked up as plain substrings of the lower-cased text, so "vaccin" also finds
// "Vaccination". The entries of the table must be lower case for that reason.
QString guessType(const QString &text)
{
    static const QList<std::pair<const char *, QStringList>> types = {
        {"invoice", {QStringLiteral("invoice"), QStringLiteral("facture"), QStringLiteral("factura"), QStringLiteral("bill")}},
        {"receipt", {QStringLiteral("receipt"), QStringLiteral("reçu"), QStringLiteral("recibo"), QStringLiteral("ticket")}},
        {"contract", {QStringLiteral("contract"), QStringLiteral("lease"), QStringLiteral("contrat"), QStringLiteral("bail")}},
        {"insurance", {QStringLiteral("insurance"), QStringLiteral("assurance"), QStringLiteral("seguro")}},
        {"payslip", {QStringLiteral("payslip"), QStringLiteral("salary"), QStringLiteral("nómina")}},
        {"tax", {QStringLiteral("tax"), QStringLiteral("impôt"), QStringLiteral("impuesto")}},
        {"medical", {QStringLiteral("vaccin"), QStringLiteral("prescription"), QStringLiteral("dentist"), QStringLiteral("doctor")}},
        {"school", {QStringLiteral("school"), QStringLiteral("école"), QStringLiteral("escuela")}},
        {"identity", {QStringLiteral("passport"), QStringLiteral("identity"), QStringLiteral("passeport")}},
        {"warranty", {QStringLiteral("warranty"), QStringLiteral("garantie"), QStringLiteral("garantía")}},
    };
    const QString lower = text.toLower();
    // The order of the table decides when several types fit: "Insurance contract" gives
    // "contract", because that row is tried before "insurance". Moving a row changes such results.
    for (const auto &[type, words] : types)
        for (const QString &w : words)
            if (lower.contains(w))
                return QString::fromLatin1(type);
    return QStringLiteral("unknown");
}

// A date written in a line: its ISO form ("yyyy-MM-dd"), its time ("HH:mm"
// or "") and the text it was written as.
struct FoundDate {
    QString date;
    QString time;
    // The exact matched text, including the time when there is one. eventItem cuts it out of the
    // line to build the title.
    QString written;
};

// Returns the first valid date of the line, or nullopt when there is none. The ISO pattern is
// tried over the whole line before the day-first one, so an ISO date wins even when a dd/mm/yyyy
// date stands earlier.
std::optional<FoundDate> findDate(const QString &line)
{
    static const QRegularExpression iso(QStringLiteral("\\b(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}))?\\b"));
    static const QRegularExpression dmy(QStringLiteral("\\b(\\d{2})/(\\d{2})/(\\d{4})(?: (\\d{2}):(\\d{2}))?\\b"));
    for (const auto *re : {&iso, &dmy}) {
        auto it = re->globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const bool isIso = re == &iso;
            // The groups are year-month-day in the ISO pattern and day-month-year in the other, so
            // only groups 1 and 3 change places. "31/05/2024" becomes QDate(2024, 5, 31) and is
            // returned as "2024-05-31".
            const QDate d(m.captured(isIso ? 1 : 3).toInt(), m.captured(2).toInt(), m.captured(isIso ? 3 : 1).toInt());
            // The patterns check digits only, so the calendar check is made here. "05/31/2024"
            // would mean month 31 and is skipped, and the search goes on with the next match.
            if (!d.isValid())
                continue;
            FoundDate f;
            f.date = d.toString(Qt::ISODate);
            if (!m.captured(4).isEmpty())
                f.time = m.captured(4) + QLatin1Char(':') + m.captured(5);
            f.written = m.captured(0);
            return f;
        }
    }
    return std::nullopt;
}

// "Label: value" in the lines, for a label among `labels` (any case).
QString labelled(const QList<TextLine> &lines, const QStringList &labels)
{
    // The order of the lines decides, not the order of the labels. The whole text before the first
    // colon must equal a label, so "First name: Ana" does not match "Name". A matching line with
    // nothing after the colon ends the search with an empty result.
    for (const TextLine &l : lines) {
        const qsizetype colon = l.text.indexOf(QLatin1Char(':'));
        if (colon > 0 && labels.contains(l.text.left(colon).trimmed(), Qt::CaseInsensitive))
            return l.text.mid(colon + 1).trimmed();
    }
    return {};
}

// Lets the event result tell "no value" apart from a text: an empty string becomes JSON null, not
// "".
Json nullWhenEmpty(const QString &s)
{
    return s.isEmpty() ? Json(nullptr) : js::text(s);
}

// One found item for a line that holds a date.
Json eventItem(const TextLine &line, const FoundDate &date, const QString &fallbackTitle)
{
    static const QStringList taskWords = {
        QStringLiteral("due"),    QStringLiteral("pay"),   QStringLiteral("deadline"), QStringLiteral("before"),
        QStringLiteral("renew"),  QStringLiteral("payer"), QStringLiteral("avant"),    QStringLiteral("échéance"),
        QStringLiteral("pagar"),  QStringLiteral("antes"), QStringLiteral("return"),   QStringLiteral("send"),
    };
    const QString lower = line.text.toLower();
    bool isTask = false;
    // One of these words anywhere in the line makes it a task, also inside a longer word: "Payment
    // 31/05/2024" contains "pay". Without one the line is an event.
    for (const QString &w : taskWords)
        if (lower.contains(w))
            isTask = true;
    // remove() changes the string in place, so it works on a copy and the full line stays
    // available for source_snippet. For "Meeting - 2024-05-01 10:30" the cut leaves "Meeting -",
    // the loop drops the dash, and the second trim removes the space that was before it.
    QString title = QString(line.text).remove(date.written).trimmed();
    while (!title.isEmpty() && QStringLiteral(":-,.").contains(title.back()))
        title.chop(1);
    title = title.trimmed();
    if (title.isEmpty())
        title = fallbackTitle;
    // A local time without an offset, such as "2024-05-01T10:30:00", or just "2024-05-01" when the
    // line gives no time. The item's timezone stays null and is_all_day follows the same test.
    const QString when = date.time.isEmpty() ? date.date : date.date + QLatin1Char('T') + date.time + QStringLiteral(":00");

    Json candidate = Json::object();
    candidate["date"] = js::text(date.date);
    candidate["time"] = nullWhenEmpty(date.time);
    candidate["role"] = isTask ? "due" : "start";
    candidate["resolution"] = "explicit";
    candidate["confidence"] = 0.9;
    candidate["reason"] = "The date is written in the document.";
    candidate["source_snippet"] = js::text(line.text);

    Json item = Json::object();
    item["type"] = isTask ? "task" : "event";
    item["title"] = js::text(title);
    // Exactly one of start and due is filled: a task has only due, an event only start. The
    // candidate's role above follows the same flag, so the three must change together.
    item["start"] = isTask ? Json(nullptr) : js::text(when);
    item["end"] = nullptr;
    item["due"] = isTask ? js::text(when) : Json(nullptr);
    item["is_all_day"] = date.time.isEmpty();
    item["needs_user_confirmation"] = false;
    item["date_candidates"] = Json::array({candidate});
    item["timezone"] = nullptr;
    item["persons"] = Json::array();
    item["confidence"] = 0.8;
    item["source_snippet"] = js::text(line.text);
    item["source_page"] = line.page;
    return item;
}

} // namespace

// Registers the job and returns its key, which getJob and getTaskJob look up. With a jobStepMs of
// 0 or less the job is already finished when this returns, so the document's fields may have
// changed by then.
QString Backend::startJob(const Session &session, const QString &keyDoc, const QString &type, const QStringList &labels)
{
    const int id = ++m_data.nextJobId;
    JobState job;
    // The key joins the start time in hexadecimal and the job number: time 1000 and number 1 give
    // "job-3e8-1". The number keeps keys distinct for jobs started in the same millisecond.
    const QString key = QStringLiteral("job-") + QString::number(m_nowMs(), 16) + QLatin1Char('-') + QString::number(id);
    job.record = Json::object();
    job.record["keyJob"] = js::text(key);
    job.record["jobId"] = js::text(QString::number(id));
    job.record["keyFamily"] = js::text(session.keyFamily);
    job.record["keyUser"] = js::text(session.keyUser);
    job.record["keyDoc"] = js::text(keyDoc);
    job.record["type"] = js::text(type);
    job.record["nbrsteps"] = labels.size();
    job.record["progress"] = Json::array();
    job.record["status"] = "S";
    job.record["startDate"] = js::text(nowIso());
    job.record["endDate"] = "";
    job.labels = labels;
    job.startedMs = m_nowMs();
    m_data.jobs.append(job);
    advanceJobs(); // the first step is out at once
    return key;
}

// Progress is worked out from the clock on each call and not counted per call. A late call adds
// all the steps missed so far, and calling twice at the same moment adds nothing the second time.
void Backend::advanceJobs()
{
    const qint64 now = m_nowMs();
    const qint64 step = m_data.jobStepMs;
    for (JobState &job : m_data.jobs) {
        if (job.finished)
            continue;
        const qsizetype total = job.labels.size();
        // The + 1 makes the first step due at time zero. With a step of 1000 ms and four labels,
        // 2500 ms after the start gives 2500 / 1000 + 1 = 3 steps; the fourth comes at 3000 ms,
        // and qMin keeps it at four afterwards.
        const qsizetype due = step <= 0 ? total : qMin<qint64>(total, (now - job.startedMs) / step + 1);
        while (job.reported < due) {
            // Each step gets the time at which it fell due, not the time of this call, so steps
            // added together still have start times one jobStepMs apart.
            const qint64 at = job.startedMs + (step <= 0 ? 0 : job.reported * step);
            Json p = Json::object();
            p["error"] = false;
            p["message"] = "";
            p["label"] = js::text(job.labels[job.reported]);
            p["description"] = "";
            p["startDate"] = js::text(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'")));
            job.record["progress"].push_back(p);
            ++job.reported;
        }
        // The job ends in the same pass that reports its last step. A job without labels has 0 of
        // 0 steps reported and ends on its first pass.
        if (job.reported == total)
            finishJob(job);
    }
}

// Runs once for each job, since advanceJobs skips those with finished set. The document is looked
// up again by key, because the job holds no pointer to it and must cope when it is not found.
void Backend::finishJob(JobState &job)
{
    job.finished = true;
    job.record["status"] = "D";
    job.record["endDate"] = js::text(nowIso());
    const QString keyDoc = js::str(job.record, "keyDoc");
    Json *doc = findDoc(keyDoc);
    const QString type = js::str(job.record, "type");

    if (type == QLatin1String("ANALYZEDOC")) {
        // An edit that does not ask for a new analysis leaves the fields.
        if (!doc || !job.labels.contains(QStringLiteral("[MSG132]"))) {
            // Reached both when the document is not found and when the labels lack the analysis
            // step. The job still counts as done in either case.
            touchDocs();
            return;
        }
        const QList<TextLine> lines = documentText(m_data, *doc);
        // File names join the type guess, so a picture named "invoice.png" gives "invoice" without
        // any readable text. They also make the summary when there are no lines; otherwise the
        // first line is the summary.
        const QStringList names = fileNames(m_data, *doc);
        QStringList texts;
        for (const TextLine &l : lines)
            texts.append(l.text);
        const QString fulltext = texts.join(QLatin1Char('\n'));
        (*doc)["fulltext"] = js::text(fulltext);
        (*doc)["grokTypeDocument"] = js::text(guessType(fulltext + QLatin1Char('\n') + names.join(QLatin1Char(' '))));
        (*doc)["grokSummary"] = js::text(
            !texts.isEmpty() ? texts.first()
                             : QStringLiteral("Document of %1 picture(s): %2").arg(names.size()).arg(names.join(QStringLiteral(", "))));
        // The first dated line in reading order gives the document's date. It stays "" when no
        // line has one, and the event search later turns that into null.
        QString docDate;
        for (const TextLine &l : lines)
            if (const auto d = findDate(l.text)) {
                docDate = d->date;
                break;
            }
        (*doc)["grokDocDate"] = js::text(docDate);
        (*doc)["grokPeople"] = js::text(labelled(lines, {QStringLiteral("People"), QStringLiteral("Name"), QStringLiteral("Holder")}));
        (*doc)["grokLocation"] = js::text(labelled(lines, {QStringLiteral("Location"), QStringLiteral("Address")}));
        touchDocs();
        return;
    }

    // FINDEVENTS
    Json result = Json::object();
    result["keyTaskDocumentEvents"] = js::text(QStringLiteral("evt-") + js::str(job.record, "keyJob"));
    result["keyFamily"] = job.record["keyFamily"];
    result["keyUser"] = job.record["keyUser"];
    result["keyDoc"] = js::text(keyDoc);
    result["publishedDate"] = js::text(nowIso());
    result["error"] = false;
    result["message"] = "";
    Json items = Json::array();
    qint64 tokens = 0;
    if (doc) {
        QList<TextLine> lines = documentText(m_data, *doc);
        // Each source is tried only while there are no lines yet: first the PDFs, then the saved
        // full text, then the summary. Lines from the saved fields carry page 0, as their page is
        // no longer known.
        for (const char *k : {"fulltext", "grokSummary"})
            if (lines.isEmpty())
                for (const QString &l : js::str(*doc, k).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    lines.append({l.trimmed(), 0});
        const QString fallback = js::str(*doc, "grokSummary").isEmpty() ? QStringLiteral("Event") : js::str(*doc, "grokSummary");
        for (const TextLine &l : std::as_const(lines)) {
            // A rough count of a quarter of the characters plus one, for each line whether dated
            // or not: 40 characters add 11.
            tokens += l.text.size() / 4 + 1;
            if (const auto d = findDate(l.text))
                items.push_back(eventItem(l, *d, fallback));
        }
        result["document_reference_date"] = nullWhenEmpty(js::str(*doc, "grokDocDate"));
    } else {
        // Without the document the job still finishes, and its result carries the error with an
        // empty item list.
        result["error"] = true;
        result["message"] = "[MSG120]";
        result["document_reference_date"] = nullptr;
    }
    result["items"] = items;
    result["totalTokenCount"] = tokens;
    job.events = result;
}

Reply Backend::findAllEvents2(const RecordedRequest &r, const QString &keyDoc)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    if (keyDoc.isEmpty())
        return js::keyMessage(QString(), true, "[MSG072]");
    // A document that does not exist and one the user may not see give the same reply, so the
    // caller cannot tell the two apart.
    const Json *doc = findDoc(keyDoc);
    if (!doc || !canSee(*session, *doc))
        return js::keyMessage(QString(), true, "[MSG067]");
    const QString job = startJob(*session, keyDoc, QStringLiteral("FINDEVENTS"),
                                 {QStringLiteral("[MSG123]"), QStringLiteral("[MSG114]"), QStringLiteral("[MSG132]"),
                                  QStringLiteral("[MSG139]")});
    return js::keyMessage(job, false, "[MSG126]");
}

Reply Backend::getTaskJob(const RecordedRequest &r, const QString &key)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    // Brings the jobs up to date before the lookup; otherwise a job whose time has run out would
    // still be answered as pending.
    advanceJobs();
    for (const JobState &job : std::as_const(m_data.jobs)) {
        // A key of another family, or of a job that is not an event search, falls through to the
        // same "missing" reply as an unknown key.
        if (js::str(job.record, "keyJob") != key || js::str(job.record, "keyFamily") != session->keyFamily
            || js::str(job.record, "type") != QLatin1String("FINDEVENTS"))
            continue;
        if (job.finished)
            return Reply::json(job.events);
        Json pending = Json::object();
        pending["keyDoc"] = job.record["keyDoc"];
        pending["error"] = false;
        pending["message"] = "[MSG080]";
        pending["items"] = Json::array();
        return Reply::json(pending);
    }
    // An unknown job is answered with a normal JSON body with error set, unlike getJob, which
    // replies not found.
    Json missing = Json::object();
    missing["keyDoc"] = "";
    missing["error"] = true;
    missing["message"] = "[MSG119]";
    missing["items"] = Json::array();
    return Reply::json(missing);
}

// Returns the progress record of a job of either type, as long as it belongs to the caller's
// family. The events themselves are not in it; getTaskJob returns those.
Reply Backend::getJob(const RecordedRequest &r, const QString &keyJob)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    advanceJobs();
    for (const JobState &job : std::as_const(m_data.jobs))
        if (js::str(job.record, "keyJob") == keyJob && js::str(job.record, "keyFamily") == session->keyFamily)
            return Reply::json(job.record);
    return Reply::notFound();
}

} // namespace standin
