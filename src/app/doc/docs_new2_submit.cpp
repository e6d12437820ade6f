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
#include "services/list_lookup.h"
#include "ui_base/left_change.h"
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
QStringList fileKeys(const DocModel &doc)
{
    QStringList keys;
    for (const DocImageModel &p : doc.pictures)
        keys.append(p.keyImage);
    for (const DocPdfModel &p : doc.pdfs)
        keys.append(p.keyPdf);
    keys.sort();
    return keys;
}

// The documents read again, and kept when they could be; the read ends
// with `owner`.
QCoro::Task<api::ListResult<DocModel>> readDocsKept(QPointer<QObject> owner)
{
    const api::ListResult<DocModel> docs = co_await AppService(owner.data()).getDocsChecked();
    if (docs.ok)
        MemoryDataProvider::instance().setDocs(docs.items);
    co_return docs;
}

// The documents read again after a creation whose result is not known:
// whether the document sent is among them (the service gives it a key of
// its own). It is the member's, with the same description, type and files;
// one without files must also be new since `known` was noted. The read ends
// with `owner`, the screen that waits for it.
QCoro::Task<api::Lookup<DocModel>> lookForCreatedDoc(DocModel sent, QSet<QString> known, QObject *owner)
{
    const QStringList files = fileKeys(sent);
    return api::lookFor(readDocsKept(owner), [sent, known, files](const DocModel &d) {
        return d.keyAuthor == sent.keyAuthor && d.description == sent.description
            && d.userTypeDocument == sent.userTypeDocument && fileKeys(d) == files
            && (!files.isEmpty() || !known.contains(d.keyDoc));
    });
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

    // Nothing is sent without a connection, and the errors panel says so.
    const QString offline = co_await AppService().offlineText();
    if (!self || !self->isOpen())
        co_return;
    if (!offline.isEmpty()) {
        m_errors = QStringList{offline};
        scheduleRebuild();
        co_return;
    }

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
            answer = co_await AppService(this).postImage(entry.bytes, entry.name);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        if (failure) {
            uploadErrors.append(name + QStringLiteral(" : ") + *failure);
        } else if (!answer.error) {
            self->m_working.pictures.append(DocImageModel{answer.keyImage, answer.keyImageThumbnail});
            self->m_images[index] = NewDocImage{entry.bytes, entry.name, answer.keyImageThumbnail, entry.thumbnail};
        } else {
            const QString reason = answer.message.isEmpty() ? co_await uploadFailureReason() : answer.message;
            if (!self)
                co_return;
            uploadErrors.append(name + QStringLiteral(" : ") + reason);
        }
        if (self->isOpen()) {
            ++self->m_progressDone;
            self->scheduleRebuild();
        }
    }
    if (!pendingPdfs.isEmpty() && self->isOpen()) {
        self->m_status = t(QStringLiteral("uploading_pdfs"));
        self->scheduleRebuild();
    }
    for (const int index : std::as_const(pendingPdfs)) {
        const NewDocPdf entry = m_pdfs[index];
        ApiPostPDFModel answer;
        std::optional<QString> failure;
        try {
            answer = co_await AppService(this).postPdf(entry.bytes, entry.name);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        if (failure) {
            uploadErrors.append(entry.name + QStringLiteral(" : ") + *failure);
        } else if (!answer.error) {
            DocPdfModel pdf;
            pdf.keyPdf = answer.keyPdf;
            pdf.pdfName = answer.pdfName;
            for (const ApiPostImageModel &page : answer.pages)
                pdf.pages.append(DocImageModel{page.keyImage, page.keyImageThumbnail});
            self->m_working.pdfs.append(pdf);
            self->m_pdfs[index] = NewDocPdf{entry.bytes, answer.keyPdf, entry.name,
                                            answer.pages.isEmpty() ? QString() : answer.pages.first().keyImageThumbnail};
        } else {
            const QString reason = answer.message.isEmpty() ? co_await uploadFailureReason() : answer.message;
            if (!self)
                co_return;
            uploadErrors.append(entry.name + QStringLiteral(" : ") + reason);
        }
        if (self->isOpen()) {
            ++self->m_progressDone;
            self->scheduleRebuild();
        }
    }
    if (!self->isOpen())
        co_return;

    if (!uploadErrors.isEmpty()) {
        self->setBusy(false);
        self->m_errors = uploadErrors;
        self->m_errors.append(t(QStringLiteral("upload_retry")));
        self->m_tab = 0;
        self->scheduleRebuild();
        co_return;
    }

    // A document sent whose result is not known is looked for first: when
    // the service holds it, it is not sent a second time.
    if (self->m_unsure) {
        const api::Lookup<DocModel> lookup = co_await lookForCreatedDoc(self->m_unsure->doc, self->m_unsure->known, self);
        if (!self || !self->isOpen())
            co_return;
        if (!lookup.read) {
            self->setBusy(false);
            self->m_errors = QStringList{lookup.message};
            self->scheduleRebuild();
            co_return;
        }
        self->m_unsure.reset();
        if (lookup.found) {
            self->createdUnseen();
            co_return;
        }
    }

    self->m_status = t(QStringLiteral("saving_doc"));
    self->scheduleRebuild();
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString marker = store.inProgress();
    store.setInProgress(MemoryDataProvider::kInProgress);

    DocModel &doc = self->m_working;
    // Files sent after a retry keep the order they have on screen (the first
    // picture is the document's default one).
    doc.pictures = picturesInOrder(doc.pictures, self->m_images);
    doc.pdfs = pdfsInOrder(doc.pdfs, self->m_pdfs);
    doc.keyFamily = store.currentFamily().keyFamily;
    doc.publishedDate = DateTime::nowLocal();
    doc.userTypeDocument = normalizeUserType(doc.userTypeDocument, knownTypes(store.docs()));

    ApiKeyMessageModel answer;
    if (self->isNew()) {
        if (doc.keyDoc.isEmpty()) {
            doc.keyDoc = generateKey();
            doc.keyAuthor = store.currentUser().keyUser;
        }
        QSet<QString> known;
        for (const DocModel &d : store.docs())
            known.insert(d.keyDoc);
        const DocModel sent = doc.deepCopy();
        const api::Checked<ApiKeyMessageModel> posted = co_await AppService(this).postDocNew2Checked(sent);
        answer = posted.value;
        // Logged once it went out.
        if (change::wentOut(change::fateOf(posted, !posted.value.error)))
            AppService::logActivity(QStringLiteral("[DOC_MSG01]"), QStringLiteral("[DOC]"), sent.keyDoc);
        if (posted.failure == api::Failure::Unknown) {
            // The document may have been made: the documents are read again,
            // and say whether it was, before a press can send it once more.
            const api::Lookup<DocModel> lookup = co_await lookForCreatedDoc(sent, known, self);
            if (!self || !self->isOpen())
                co_return;
            if (lookup.found) {
                self->createdUnseen();
                co_return;
            }
            if (!lookup.read)
                self->m_unsure = Unsure{sent, known};
        }
    } else {
        answer = co_await AppService(this).postDocEdit2(doc);
        // Logged once done.
        if (!answer.error)
            AppService::logActivity(QStringLiteral("[DOC_MSG02]"), QStringLiteral("[DOC]"), doc.keyDoc);
    }
    // A post that failed leaves nothing being processed: home shows no
    // processing card for it.
    if (answer.error)
        MemoryDataProvider::instance().setInProgress(marker);
    if (!self || !self->isOpen())
        co_return;
    if (answer.error) {
        self->setBusy(false);
        self->m_errors = QStringList{answer.message};
        self->scheduleRebuild();
        co_return;
    }
    self->m_dirty = false;
    auto *job = new JobDetailPage(answer.key, true, t(QStringLiteral("back_dashboard")), {}, {});
    job->setAsyncActions(&DocsNew2Page::backToDashboard, &DocsNew2Page::backToDashboard);
    if (Navigator *nav = self->navigator())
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
    if (m_busy)
        co_return;
    QPointer<DocsNew2Page> self(this);
    if (m_dirty) {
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
