#include "app/doc/doc_notes.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/list_lookup.h"
#include "ui_base/change.h"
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
    // Both reads in the session of the notes' change.
    const api::SessionMark session;
    api::Lookup<DocModel> lookup = co_await api::lookFor(change::readBack(session).getDocsChecked(), isTheDocument);
    if (lookup.read && !lookup.found)
        lookup = co_await api::lookFor(change::readBack(session).getDocsArchivedChecked(), isTheDocument);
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

DocMessageModel DocNotes::add(DocModel &shown, const QString &text)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    DocMessageModel note;
    note.keyUser = store.currentUser().keyUser;
    note.message = text;
    note.publishedDate = DateTime::nowLocal();
    // The screen's copy was taken when it opened; the store's may have been
    // read again since (another member's change). The note is added to the
    // store's copy as it is now, so that the screens opened from the store
    // show it, and the screen's copy only shows it: writing the screen's
    // copy there would put the older document back. (A save that sends the
    // whole document is built on the document read as the service holds
    // it, not on the store's copy.)
    std::optional<DocModel> held;
    for (const DocModel &d : store.docs()) {
        if (d.keyDoc == shown.keyDoc) {
            held = d;
            break;
        }
    }
    const qsizetype earlier = sameNotes(held ? held->messages : shown.messages, note);
    shown.messages.append(note);
    if (held) {
        held->messages.append(note);
        store.updateDoc(*held);
    }
    send(shown.keyDoc, held ? held->keyDocAI : shown.keyDocAI, note, earlier);
    return note;
}

void DocNotes::send(QString keyDoc, QString keyDocAI, DocMessageModel note, qsizetype earlier)
{
    // The note is the member's change of the document, made now: it runs on
    // by itself, in this session, after any earlier change of the document,
    // and the screens need not be open when it ends. No screen waits for its
    // answer: it ends within the silence time-out, however the answer comes
    // (a lost one is a result not known, decided by the notes read again).
    // It shows as being sent until the service took it.
    const QString id = identity(keyDoc, note);
    m_sending.insert(id);
    [](DocNotes *self, QString keyDoc, QString keyDocAI, DocMessageModel note, qsizetype earlier,
       QString id) -> QCoro::Task<void> {
        change::Change change(QStringLiteral("doc:") + keyDoc, change::what("doc_note", note.message), {});
        try {
            change::Fate fate = change::Fate::Ended;
            QString reason;
            api::Checked<ApiMessageModel> sent;
            // A note shows as being sent while it waits: no notice besides.
            if (co_await change.turn([](const QString &) {})) {
                sent = co_await change.app().postNewMessageChecked(keyDoc, keyDocAI, note.message);
                fate = change.note(sent);
                reason = sent.value.message;
            }
            const change::Settled end = co_await change::settle(
                change, fate, reason, std::nullopt,
                [self, keyDoc, note, earlier]() -> QCoro::Task<std::optional<bool>> {
                    const std::optional<QList<DocMessageModel>> held = co_await serviceNotes(keyDoc);
                    if (!held)
                        co_return std::nullopt;
                    if (sameNotes(*held, note) <= earlier)
                        co_return false;
                    self->takeNotes(keyDoc, *held);
                    co_return true;
                });
            // The service took the note: the store's copy holds it, also
            // when a documents read made before the service took it has
            // replaced that copy meanwhile, so that the screens opened from
            // the store show it.
            if (fate == change::Fate::Done && end.fate == change::Fate::Done && change.current())
                self->keepHeld(keyDoc, note);
            self->m_sending.remove(id);
            if (end.fate == change::Fate::Unknown)
                self->m_unconfirmed.insert(id);
            else if (end.fate != change::Fate::Done && end.fate != change::Fate::Ended)
                self->m_unsent.insert(id);
            emit self->unsentChanged();
        } catch (const std::exception &e) {
            qWarning("Notes: sending a note failed: %s", e.what());
            self->m_sending.remove(id);
            emit self->unsentChanged();
        } catch (...) {
            qWarning("Notes: sending a note failed");
            self->m_sending.remove(id);
            emit self->unsentChanged();
        }
    }(this, std::move(keyDoc), std::move(keyDocAI), std::move(note), earlier, id);
}

void DocNotes::keepHeld(const QString &keyDoc, const DocMessageModel &note)
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    const QString id = identity(keyDoc, note);
    for (const DocModel &d : store.docs()) {
        if (d.keyDoc != keyDoc)
            continue;
        for (const DocMessageModel &m : d.messages)
            if (identity(keyDoc, m) == id)
                return;
        DocModel held = d;
        held.messages.append(note);
        store.updateDoc(held);
        return;
    }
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

QString DocNotes::markKey(const QString &keyDoc, const DocMessageModel &note) const
{
    const QString id = identity(keyDoc, note);
    if (m_sending.contains(id))
        return QStringLiteral("sending");
    if (m_unsent.contains(id))
        return QStringLiteral("not_sent");
    if (m_unconfirmed.contains(id))
        return QStringLiteral("not_confirmed");
    return QString();
}

bool DocNotes::isSending(const QString &keyDoc, const DocMessageModel &note) const
{
    return m_sending.contains(identity(keyDoc, note));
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
