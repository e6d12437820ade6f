// The new-document screen's send, its discard question and the road back
// to home.
#include "app/doc/docs_new2_page.h"

#include "app/dashboard/dashboard2_page.h"
#include "app/doc/job_detail_page.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"
#include "services/list_lookup.h"
#include "ui_base/change.h"
#include "ui_base/ui_helpers.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Why an upload failed when its reply does not say (an upload's failure
// carries no message): the connectivity check tells no connection from a
// failure of the service.
QCoro::Task<QString> uploadFailureReason()
{
    const AppService app;
    const QString offline = co_await app.offlineText();
    co_return offline.isEmpty() ? app.failureText(api::Failure::ServerError) : offline;
}

// The stored pictures and PDFs of the record, in the order of the screen's
// entries; what no entry names keeps its place after them.
QList<DocImageModel> picturesInOrder(const QList<DocImageModel> &pictures, const QList<NewDocImage> &entries)
{
    QList<DocImageModel> left = pictures;
    QList<DocImageModel> ordered;
    for (const NewDocImage &entry : entries) {
        if (entry.thumbnailKey.isEmpty())
            continue;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (left[i].keyImageThumbnail == entry.thumbnailKey) {
                ordered.append(left.takeAt(i));
                break;
            }
        }
    }
    return ordered + left;
}

QList<DocPdfModel> pdfsInOrder(const QList<DocPdfModel> &pdfs, const QList<NewDocPdf> &entries)
{
    QList<DocPdfModel> left = pdfs;
    QList<DocPdfModel> ordered;
    for (const NewDocPdf &entry : entries) {
        if (entry.keyPdf.isEmpty())
            continue;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (left[i].keyPdf == entry.keyPdf) {
                ordered.append(left.takeAt(i));
                break;
            }
        }
    }
    return ordered + left;
}
// The member's edit of the files `name` ("pictures" or "pdfs") applied to
// the files as the service holds them (the body's): those the member
// removed from what the editor opened go, every other one stays as held
// where it is, and those the member added come after them, in the member's
// order. A list the member did not change goes back as held.
template <typename File, typename KeyOf>
void takeFiles(RecordBody &body, const char *name, const char *keyName, const QList<File> &opened,
               const QList<File> &edited, KeyOf keyOf)
{
    QSet<QString> openedKeys;
    for (const File &f : opened)
        openedKeys.insert(keyOf(f));
    QSet<QString> editedKeys;
    for (const File &f : edited)
        editedKeys.insert(keyOf(f));
    bool changed = false;
    QSet<QString> heldKeys;
    Json files = Json::array();
    if (const Json &held = body.at(name); held.is_array()) {
        for (const Json &file : held) {
            const QString key = jsonTextAt(file, keyName);
            heldKeys.insert(key);
            if (openedKeys.contains(key) && !editedKeys.contains(key))
                changed = true;
            else
                files.push_back(file);
        }
    }
    for (const File &f : edited) {
        if (!openedKeys.contains(keyOf(f)) && !heldKeys.contains(keyOf(f))) {
            files.push_back(f.toJson());
            changed = true;
        }
    }
    if (changed)
        body.set(name, std::move(files));
}

// The edit of a stored document written onto `body`, the document as the
// service sent it now: the fields the member set since the editor opened
// (`edits`, marked by the member's acts, whatever their value now), the
// lists the member picked in and the files as the member's additions and
// removals (against `opened`, the document the editor opened, for the
// files), and the date and family of the send. Everything else goes back as
// the service holds it, keys the client does not know and values in their
// own spelling included (a note, the archive, a field, a list item or a
// picture order another change made).
void editOnHeld(RecordBody &body, const DocModel &opened, const DocModel &edited, const change::Edits &edits)
{
    const Json written = edited.toJson();
    edits.take(body, written, "isPrivate");
    edits.take(body, written, "fulltext");
    edits.take(body, written, "userTypeDocument");
    // The description and whether it is encrypted go together.
    if (edits.has("description")) {
        body.set("description", written.at("description"));
        body.set("isDescriptionEncrypted", written.at("isDescriptionEncrypted"));
    }
    edits.takePicks(body, "categoriesKey");
    edits.takePicks(body, "personsKey");
    edits.takePicks(body, "locationsKey");
    takeFiles(body, "pictures", "keyImage", opened.pictures, edited.pictures,
              [](const DocImageModel &p) { return p.keyImage; });
    takeFiles(body, "pdfs", "keyPdf", opened.pdfs, edited.pdfs, [](const DocPdfModel &p) { return p.keyPdf; });
    body.set("keyFamily", written.at("keyFamily"));
    body.set("publishedDate", written.at("publishedDate"));
}

QStringList fileKeys(const DocModel &doc)
{
    QStringList keys = docFileKeys(doc);
    keys.sort();
    return keys;
}

// The documents read again through `service` (the screen's calls, or
// unattended ones), and kept when they could be.
QCoro::Task<api::ListResult<DocModel>> readDocsKept(AppService service)
{
    const api::ListResult<DocModel> docs = co_await service.getDocsChecked();
    if (docs.ok)
        MemoryDataProvider::instance().setDocs(docs.items);
    co_return docs;
}

// The documents read again after a creation whose result is not known:
// whether the document sent is among them (the service gives it a key of
// its own). It is the member's, with the same description, type and files;
// one without files must also be new since `known` was noted.
QCoro::Task<api::Lookup<DocModel>> lookForCreatedDoc(DocModel sent, QSet<QString> known, AppService service)
{
    const QStringList files = fileKeys(sent);
    return api::lookFor(readDocsKept(std::move(service)), [sent, known, files](const DocModel &d) {
        return d.keyAuthor == sent.keyAuthor && d.description == sent.description
            && d.userTypeDocument == sent.userTypeDocument && fileKeys(d) == files
            && (!files.isEmpty() || !known.contains(d.keyDoc));
    });
}

// Whether the service holds a new document whose post was lost, read
// through `service` (the change's, with no owner: the screen may have gone):
// nothing when it cannot be read.
QCoro::Task<std::optional<bool>> createdDocHeld(DocModel sent, QSet<QString> known, AppService service)
{
    const api::Lookup<DocModel> lookup = co_await lookForCreatedDoc(std::move(sent), std::move(known), std::move(service));
    co_return lookup.read ? std::optional<bool>(lookup.found) : std::nullopt;
}

// After a saving whose result is not known: the documents read again
// through `service` (the change's, with no owner), so that the store holds
// what the service holds. A change of a stored document cannot be told from
// the list, so it stays not known.
QCoro::Task<std::optional<bool>> savedDocsReadAgain(AppService service)
{
    co_await service.refreshDocs();
    co_return std::nullopt;
}

// What the member reads of the document in what they are told: its type,
// else the name of its first file, else its text.
QString sendName(const DocModel &doc, const QList<NewDocImage> &images, const QList<NewDocPdf> &pdfs)
{
    const QString type = docTypeLabel(doc).trimmed();
    if (!type.isEmpty())
        return type;
    for (const NewDocImage &image : images)
        if (!image.name.isEmpty())
            return image.name;
    for (const NewDocPdf &pdf : pdfs)
        if (!pdf.name.isEmpty())
            return pdf.name;
    return doc.fulltext;
}

// The screen went (or closed) before the post: the post is not sent, so the
// document is neither made nor changed, and the member is told where they
// are now: not sent, or only partly done when files of the send were stored
// (they stay unused on the service).
QCoro::Task<void> leftBeforeThePost(change::Change &change, bool filesStored)
{
    const QString detail = filesStored ? change::t(QStringLiteral("doc_files_only")) : QString();
    const change::Fate fate = filesStored ? change::Fate::Partly : change::Fate::NotSent;
    const change::Settled end = co_await change::settle(change, fate, detail, std::nullopt);
    // A screen closed but not yet destroyed is gone for the member too.
    if (!end.told && end.fate != change::Fate::Ended)
        change::tell(end.fate, change.what(), detail);
}
} // namespace

QCoro::Task<void> DocsNew2Page::submit()
{
    // One send at a time, from the first check to its end.
    if (m_busy || m_sending)
        co_return;
    m_sending = true;
    QPointer<DocsNew2Page> self(this);
    struct Release {
        QPointer<DocsNew2Page> page;
        ~Release()
        {
            if (page)
                page->m_sending = false;
        }
    } release{self};

    QStringList checks;
    if (m_images.isEmpty() && m_pdfs.isEmpty() && m_working.fulltext.isEmpty())
        checks.append(t(QStringLiteral("error_no_content")));
    // The service refuses a document with pictures and a PDF, but only once
    // every file has been sent: say it before anything goes, in its words.
    if (!m_images.isEmpty() && !m_pdfs.isEmpty())
        checks.append(AppService().translate(QStringLiteral("[MSG077]")));
    m_errors = checks;
    m_notice.reset();
    scheduleRebuild();
    if (!checks.isEmpty())
        co_return;

    // The uploads and the post are one change of the document: its session
    // is the press's, and it goes after an earlier change of the document
    // has ended. Left before the post, the post is not sent: a queued upload
    // is dropped with the screen, one handed over is awaited (the
    // transport's bound), and the member is told where they are what became
    // of it; left during the post, its end is told there as well.
    const bool creating = isNew();
    if (creating && m_working.keyDoc.isEmpty()) {
        m_working.keyDoc = generateKey();
        m_working.keyAuthor = MemoryDataProvider::instance().currentUser().keyUser;
    }
    change::Change change(QStringLiteral("doc:") + m_working.keyDoc,
                          change::what(creating ? "doc_new" : "doc_save", sendName(m_working, m_images, m_pdfs)),
                          QPointer<QObject>(this));
    if (!creating && m_doc)
        change.setHeldName(change::what("doc_save", sendName(*m_doc, {}, {})));
    const QString what = change.what();
    const auto left = [&self] { return !self || !self->isOpen(); };
    if (!co_await change.turn() || left()) {
        co_return;
    }

    // Nothing is sent without a connection, and the errors panel says so.
    const QString offline = co_await change.app().offlineText();
    if (left()) {
        co_return;
    }
    if (!offline.isEmpty()) {
        co_await change::settle(change, change::Fate::Unreached, offline, std::nullopt);
        if (!self)
            co_return;
        m_errors = QStringList{offline};
        scheduleRebuild();
        co_return;
    }
    int stored = 0; // files of this send that the service stored

    QList<int> pendingImages;
    for (int i = 0; i < m_images.size(); ++i)
        if (!m_images[i].uploaded())
            pendingImages.append(i);
    QList<int> pendingPdfs;
    for (int i = 0; i < m_pdfs.size(); ++i)
        if (!m_pdfs[i].uploaded())
            pendingPdfs.append(i);

    m_progressDone = 0;
    m_progressTotal = int(pendingImages.size() + pendingPdfs.size());
    setBusy(true, t(QStringLiteral("uploading_images")));

    // The entries are found again by identity after each wait: the lists
    // do not change while busy (no removal, no intake), so positions hold.
    QStringList uploadErrors;
    for (const int index : std::as_const(pendingImages)) {
        const NewDocImage entry = m_images[index];
        const QString name = entry.name.isEmpty() ? t(QStringLiteral("image")) : entry.name;
        ApiPostImageModel answer;
        std::optional<QString> failure;
        try {
            answer = co_await change.app().postImage(entry.bytes, entry.name);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        stored += !failure && !answer.error;
        if (left()) {
            co_await leftBeforeThePost(change, stored > 0);
            co_return;
        }
        if (failure) {
            uploadErrors.append(name + QStringLiteral(" : ") + *failure);
        } else if (!answer.error) {
            m_working.pictures.append(DocImageModel{answer.keyImage, answer.keyImageThumbnail});
            m_images[index] = NewDocImage{entry.bytes, entry.name, answer.keyImageThumbnail, entry.thumbnail};
        } else {
            const QString reason = answer.message.isEmpty() ? co_await uploadFailureReason() : answer.message;
            if (left()) {
                co_await leftBeforeThePost(change, stored > 0);
                co_return;
            }
            uploadErrors.append(name + QStringLiteral(" : ") + reason);
        }
        ++m_progressDone;
        scheduleRebuild();
    }
    if (!pendingPdfs.isEmpty()) {
        m_status = t(QStringLiteral("uploading_pdfs"));
        scheduleRebuild();
    }
    for (const int index : std::as_const(pendingPdfs)) {
        const NewDocPdf entry = m_pdfs[index];
        ApiPostPDFModel answer;
        std::optional<QString> failure;
        try {
            answer = co_await change.app().postPdf(entry.bytes, entry.name);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        stored += !failure && !answer.error;
        if (left()) {
            co_await leftBeforeThePost(change, stored > 0);
            co_return;
        }
        if (failure) {
            uploadErrors.append(entry.name + QStringLiteral(" : ") + *failure);
        } else if (!answer.error) {
            DocPdfModel pdf;
            pdf.keyPdf = answer.keyPdf;
            pdf.pdfName = answer.pdfName;
            for (const ApiPostImageModel &page : answer.pages)
                pdf.pages.append(DocImageModel{page.keyImage, page.keyImageThumbnail});
            m_working.pdfs.append(pdf);
            m_pdfs[index] = NewDocPdf{entry.bytes, answer.keyPdf, entry.name,
                                      answer.pages.isEmpty() ? QString() : answer.pages.first().keyImageThumbnail};
        } else {
            const QString reason = answer.message.isEmpty() ? co_await uploadFailureReason() : answer.message;
            if (left()) {
                co_await leftBeforeThePost(change, stored > 0);
                co_return;
            }
            uploadErrors.append(entry.name + QStringLiteral(" : ") + reason);
        }
        ++m_progressDone;
        scheduleRebuild();
    }

    if (!uploadErrors.isEmpty()) {
        // The document itself was not sent.
        if (left())
            co_return;
        setBusy(false);
        m_errors = uploadErrors;
        m_errors.append(t(QStringLiteral("upload_retry")));
        m_tab = 0;
        scheduleRebuild();
        co_return;
    }

    // A document sent whose result is not known is looked for first: when
    // the service holds it, it is not sent a second time.
    if (m_unsure) {
        const api::Lookup<DocModel> lookup = co_await lookForCreatedDoc(m_unsure->doc, m_unsure->known, change.app());
        if (left()) {
            co_await leftBeforeThePost(change, stored > 0);
            co_return;
        }
        if (!lookup.read) {
            if (left())
                co_return;
            setBusy(false);
            m_errors = QStringList{lookup.message};
            scheduleRebuild();
            co_return;
        }
        m_unsure.reset();
        if (lookup.found) {
            co_await change::settle(change, change::Fate::Done, {}, std::nullopt);
            if (left())
                co_return;
            createdUnseen();
            co_return;
        }
    }

    m_status = t(QStringLiteral("saving_doc"));
    scheduleRebuild();

    MemoryDataProvider &store = MemoryDataProvider::instance();
    // The member's document as sent. Files sent after a retry keep the
    // order they have on screen (the first picture is the document's default
    // one); the type is put in its written form only when the member set it
    // (a type never touched goes back as the service holds it).
    const auto edited = [this, creating, &store] {
        DocModel &doc = m_working;
        doc.pictures = picturesInOrder(doc.pictures, m_images);
        doc.pdfs = pdfsInOrder(doc.pdfs, m_pdfs);
        doc.keyFamily = store.currentFamily().keyFamily;
        doc.publishedDate = DateTime::nowLocal();
        if (creating || m_edits.has("userTypeDocument"))
            doc.userTypeDocument = normalizeUserType(doc.userTypeDocument, knownTypes(store.docs()));
        return doc.deepCopy();
    };

    // The edit of a stored document sends the whole record: the document as
    // the service holds it now (as it sent it: every key, each value in its
    // own spelling), read once the files are stored, just before the post,
    // with only the member's acts and the values of the send written over
    // it (editOnHeld), so that a change another member made meanwhile (or
    // one of the member's own, answered without the document) is kept, a
    // list item or a key the client does not know too. When it cannot be
    // read nothing is sent (the change piece has ended the change), the
    // reason shows and the form stays as the member left it; when the
    // service no longer holds it, nothing is sent and the member is told by
    // name that it was not done.
    DocModel sent;
    Json body; // a stored document's: what goes
    if (!creating) {
        const change::Built<DocModel> built = co_await change::buildBody(
            change, change::docReader(m_working.keyDoc),
            [this, &edited](RecordBody &held, const DocModel &) { editOnHeld(held, *m_doc, edited(), m_edits); },
            stored > 0 ? change::t(QStringLiteral("doc_files_only")) : QString());
        if (!built.record) {
            // Nothing was sent: the change piece ended the change (told by
            // name as not done when the document is no longer held).
            if (left())
                co_return;
            setBusy(false);
            if (!built.message.isEmpty())
                m_errors = QStringList{built.message};
            scheduleRebuild();
            co_return;
        }
        if (left()) {
            co_await leftBeforeThePost(change, stored > 0);
            co_return;
        }
        sent = *built.record;
        body = built.body;
    } else {
        sent = edited();
        if (sent.keyDoc.isEmpty()) {
            sent.keyDoc = m_working.keyDoc = generateKey();
            sent.keyAuthor = m_working.keyAuthor = store.currentUser().keyUser;
        }
    }

    const QString marker = store.inProgress();
    store.setInProgress(MemoryDataProvider::kInProgress);
    QSet<QString> known;
    for (const DocModel &d : store.docs())
        known.insert(d.keyDoc);

    // The activity entry goes once the post went out, also when the screen
    // has gone meanwhile.
    const change::LogEntry entry{creating ? QStringLiteral("[DOC_MSG01]") : QStringLiteral("[DOC_MSG02]"),
                                 QStringLiteral("[DOC]"), sent.keyDoc};
    ApiKeyMessageModel answer;
    change::Fate fate = change::Fate::Unknown;
    change::ReadAgain readAgain;
    if (creating) {
        const api::Checked<ApiKeyMessageModel> posted = co_await change.app().postDocNew2Checked(sent);
        answer = posted.value;
        fate = change.note(posted, !answer.error);
        // The document may have been made: the documents are read again,
        // and say whether it was, before a press can send it once more.
        readAgain = [sent, known, after = change.app()] { return createdDocHeld(sent, known, after); };
    } else {
        const api::Checked<ApiKeyMessageModel> posted = co_await change.app().postDocEdit2Checked(body);
        answer = posted.value;
        fate = change.note(posted, !answer.error);
        readAgain = [after = change.app()] { return savedDocsReadAgain(after); };
    }
    // A post that failed leaves nothing being processed: home shows no
    // processing card for it (nothing of a session that has ended).
    if (answer.error && change.current())
        store.setInProgress(marker);
    QString detail = answer.message;
    if (fate == change::Fate::NotSent && stored > 0) {
        fate = change::Fate::Partly;
        detail = change::t(QStringLiteral("doc_files_only"));
    }
    const change::Settled end = co_await change::settle(change, fate, detail, entry, readAgain);
    // Made after all: being processed.
    if (answer.error && end.fate == change::Fate::Done)
        store.setInProgress(MemoryDataProvider::kInProgress);
    if (end.told || left()) {
        // Left meanwhile: told where the member is (also when it left while
        // the documents were read again), and the documents read again so
        // that home shows the document the service made or changed.
        if (!end.told && end.fate != change::Fate::Ended)
            change::tell(end.fate, what, end.fate == fate ? detail : QString());
        if (fate == change::Fate::Done)
            co_await change.app().refreshDocs();
        co_return;
    }
    if (creating && fate == change::Fate::Unknown) {
        if (end.fate == change::Fate::Done) {
            createdUnseen();
            co_return;
        }
        if (end.fate == change::Fate::Unknown)
            m_unsure = Unsure{sent, known};
    }
    if (answer.error) {
        setBusy(false);
        m_errors = QStringList{answer.message};
        scheduleRebuild();
        co_return;
    }
    m_dirty = false;
    auto *job = new JobDetailPage(answer.key, true, t(QStringLiteral("back_dashboard")), {}, {});
    job->setAsyncActions(&DocsNew2Page::backToDashboard, &DocsNew2Page::backToDashboard);
    if (Navigator *nav = navigator())
        nav->replaceAll(job, Transition::fade(600));
}

void DocsNew2Page::createdUnseen()
{
    // Made, but its analysis job is not known: home, where the document
    // shows, says so.
    m_dirty = false;
    displaySuccessMessage(AppService().translate(QStringLiteral("[MSG110]")));
    if (Navigator *nav = navigator())
        nav->replaceAll(new Dashboard2Page(QStringList()), Transition::fade(600));
}

QCoro::Task<void> DocsNew2Page::backToDashboard()
{
    // Home at once: it reads the documents again itself, showing those it
    // has meanwhile, so that a slow read never holds the member here.
    if (Navigator *nav = Navigator::current())
        nav->replaceAll(Dashboard2Page::withDocumentsRefresh(), Transition::fade(600));
    co_return;
}

// ------------------------------------------------------------------ leaving

QCoro::Task<bool> DocsNew2Page::confirmDiscard()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return false;
    const GuestPalette palette = guestPalette();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("discardDialog"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(12);
    const QString title = t(isNew() ? QStringLiteral("discard_new_title") : QStringLiteral("discard_title"));
    const QString text = t(isNew() ? QStringLiteral("discard_new_text") : QStringLiteral("discard_text"));
    content->setAccessibleName(title);
    auto *heading = new GuestText(title, guestFont(20, 800), palette.text, 1.25, content);
    heading->setAccessibleName(title);
    col->addWidget(heading);
    auto *body = new GuestText(text, guestFont(15, 500), palette.textMuted, 1.4, content);
    body->setAccessibleName(text);
    col->addWidget(body);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *keep = new GuestLinkButton(palette, t(QStringLiteral("keep_editing")), [content] {
        if (Navigator *n = Navigator::of(content))
            n->pop(false);
    });
    keep->setObjectName(QStringLiteral("keepEditing"));
    keep->setAccessibleName(t(QStringLiteral("keep_editing")));
    auto *discard = new GuestPrimaryButton(palette, t(QStringLiteral("discard")), [content] {
        if (Navigator *n = Navigator::of(content))
            n->pop(true);
    });
    discard->setObjectName(QStringLiteral("discardButton"));
    discard->setAccessibleName(t(QStringLiteral("discard")));
    discard->setColor(palette.error);
    discard->setTextColor(QColor(Qt::white));
    row->addStretch(1);
    row->addWidget(keep);
    row->addWidget(discard, 0);
    discard->setFixedWidth(160);
    col->addSpacing(6);
    col->addLayout(row);
    DialogOptions options;
    options.maxWidth = 460;
    options.background = palette.card;
    const std::optional<bool> answer = co_await nav->showDialog<bool>(content, options);
    co_return answer.value_or(false);
}

QCoro::Task<void> DocsNew2Page::leave()
{
    if (m_busy && !isLeavableSend())
        co_return;
    QPointer<DocsNew2Page> self(this);
    // A send is left without the question: nothing is discarded that the
    // member did not ask to send.
    if (m_dirty && !isLeavableSend()) {
        const bool yes = co_await confirmDiscard();
        if (!self || !self->isOpen() || !yes)
            co_return;
    }
    if (Navigator *nav = self->navigator())
        if (nav->isOnTop(self))
            nav->pop();
}

void DocsNew2Page::backRefused()
{
    // The system back request: nothing while busy; a changed form asks first.
    if (m_busy || !m_dirty)
        return;
    leave();
}
