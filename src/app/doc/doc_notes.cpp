#include "app/doc/doc_notes.h"

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "ui_base/ui_helpers.h"

#include <QtDebug>

#include <algorithm>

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
    doc.messages.append(note);
    const bool held = std::any_of(store.docs().cbegin(), store.docs().cend(),
                                  [&](const DocModel &d) { return d.keyDoc == doc.keyDoc; });
    if (held)
        store.updateDoc(doc);
    send(doc.keyDoc, doc.keyDocAI, note);
    return note;
}

void DocNotes::send(QString keyDoc, QString keyDocAI, DocMessageModel note)
{
    // Runs on by itself; the screens need not be open when it ends.
    [](DocNotes *self, QString keyDoc, QString keyDocAI, DocMessageModel note) -> QCoro::Task<void> {
        try {
            const ApiMessageModel reply = co_await AppService().postNewMessage(keyDoc, keyDocAI, note.message);
            if (!reply.error)
                co_return;
            self->m_unsent.insert(identity(keyDoc, note));
            displayErrorMessage(reply.message);
            emit self->unsentChanged();
        } catch (const std::exception &e) {
            qWarning("Notes: sending a note failed: %s", e.what());
        } catch (...) {
            qWarning("Notes: sending a note failed");
        }
    }(this, std::move(keyDoc), std::move(keyDocAI), std::move(note));
}

bool DocNotes::isUnsent(const QString &keyDoc, const DocMessageModel &note) const
{
    return m_unsent.contains(identity(keyDoc, note));
}

QList<DocMessageModel> DocNotes::oldestFirst(const QList<DocMessageModel> &notes)
{
    QList<DocMessageModel> sorted = notes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DocMessageModel &a, const DocMessageModel &b) { return a.publishedDate < b.publishedDate; });
    return sorted;
}
