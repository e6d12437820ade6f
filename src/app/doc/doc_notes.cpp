#include "app/doc/doc_notes.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/list_lookup.h"
#include "ui_base/ui_helpers.h"

#include <QtDebug>

#include <algorithm>
#include <optional>

namespace {

qsizetype sameNotes(const QList<DocMessageModel> &notes, const DocMessageModel &note)
{
    return std::count_if(notes.cbegin(), notes.cend(), [&](const DocMessageModel &n) {
        return n.keyUser == note.keyUser && n.message == note.message;
    });
}

// The notes that the service holds on a document, read from the documents
// and then from the archive; none when they cannot be read or the document
// is in neither. No screen waits for them: each read ends within the
// silence time-out.
QCoro::Task<std::optional<QList<DocMessageModel>>> serviceNotes(QString keyDoc)
{
    const auto isTheDocument = [keyDoc](const DocModel &d) { return d.keyDoc == keyDoc; };
    api::Lookup<DocModel> lookup =
        co_await api::lookFor(AppService::unattended().getDocsChecked(), isTheDocument);
    if (lookup.read && !lookup.found)
        lookup = co_await api::lookFor(AppService::unattended().getDocsArchivedChecked(), isTheDocument);
    if (!lookup.found)
        co_return std::nullopt;
    co_return lookup.found->messages;
}

} // namespace

DocNotes &DocNotes::instance()
{
    static DocNotes notes;
    return notes;
}

QString DocNotes::identity(const QString &keyDoc, const DocMessageModel &note)
{
    return keyDoc + QChar(0x1F) + note.keyUser + QChar(0x1F) + note.publishedDate.toIso() + QChar(0x1F)
        + note.message;
}

DocMessageModel DocNotes::add(DocModel &doc, const QString &text)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    DocMessageModel note;
    note.keyUser = store.currentUser().keyUser;
    note.message = text;
    note.publishedDate = DateTime::nowLocal();
    const qsizetype earlier = sameNotes(doc.messages, note);
    doc.messages.append(note);
    const bool held = std::any_of(store.docs().cbegin(), store.docs().cend(),
                                  [&](const DocModel &d) { return d.keyDoc == doc.keyDoc; });
    if (held)
        store.updateDoc(doc);
    send(doc.keyDoc, doc.keyDocAI, note, earlier);
    return note;
}

void DocNotes::send(QString keyDoc, QString keyDocAI, DocMessageModel note, qsizetype earlier)
{
    // Runs on by itself; the screens need not be open when it ends. The
    // note is the member's and is sent even when its screen has gone before
    // it went out, but no screen waits for its answer: it ends within the
    // silence time-out, however the answer comes (a lost one is a result
    // not known, as below).
    [](DocNotes *self, QString keyDoc, QString keyDocAI, DocMessageModel note, qsizetype earlier) -> QCoro::Task<void> {
        try {
            // A member who signed out meanwhile is told nothing of it.
            const api::SessionMark session;
            const api::Checked<ApiMessageModel> sent =
                co_await AppService::unattended().postNewMessageChecked(keyDoc, keyDocAI, note.message);
            if (!sent.value.error || !session.current())
                co_return;
            displayErrorMessage(sent.value.message);
            if (sent.failure == api::Failure::Unknown) {
                // The note may have been added: the service's notes say
                // whether, and are shown when it holds the note.
                const std::optional<QList<DocMessageModel>> held = co_await serviceNotes(keyDoc);
                if (!session.current())
                    co_return;
                if (!held) {
                    self->m_unconfirmed.insert(identity(keyDoc, note));
                    emit self->unsentChanged();
                    co_return;
                }
                if (sameNotes(*held, note) > earlier) {
                    self->takeNotes(keyDoc, *held);
                    co_return;
                }
            }
            self->m_unsent.insert(identity(keyDoc, note));
            emit self->unsentChanged();
        } catch (const std::exception &e) {
            qWarning("Notes: sending a note failed: %s", e.what());
        } catch (...) {
            qWarning("Notes: sending a note failed");
        }
    }(this, std::move(keyDoc), std::move(keyDocAI), std::move(note), earlier);
}

void DocNotes::takeNotes(const QString &keyDoc, const QList<DocMessageModel> &notes)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    for (const DocModel &d : store.docs()) {
        if (d.keyDoc == keyDoc) {
            DocModel held = d;
            held.messages = notes;
            store.updateDoc(held);
            break;
        }
    }
    emit notesRead(keyDoc, notes);
}

bool DocNotes::isUnsent(const QString &keyDoc, const DocMessageModel &note) const
{
    return m_unsent.contains(identity(keyDoc, note));
}

bool DocNotes::isUnconfirmed(const QString &keyDoc, const DocMessageModel &note) const
{
    return m_unconfirmed.contains(identity(keyDoc, note));
}

QList<DocMessageModel> DocNotes::oldestFirst(const QList<DocMessageModel> &notes)
{
    QList<DocMessageModel> sorted = notes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DocMessageModel &a, const DocMessageModel &b) { return a.publishedDate < b.publishedDate; });
    return sorted;
}
