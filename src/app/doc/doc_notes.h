#pragma once

// Adding a note to a document, shared by the document detail and its notes
// thread: the note joins the document's notes at once (and the session
// store's copy of the document, when the store holds it), then goes to the
// service in the background. A note whose sending fails stays in the list,
// the error is shown, and the note is marked as not sent for the rest of
// the run so that both screens can say so.

#include "models/doc_model.h"

#include <QObject>
#include <QSet>

class DocNotes : public QObject {
    Q_OBJECT
public:
    static DocNotes &instance();

    // A note by the signed-in member, dated now (local time), with `text`
    // as given (callers trim it and refuse an empty one). It is appended to
    // `doc`, written to the store when the store holds the document, and
    // sent without waiting.
    DocMessageModel add(DocModel &doc, const QString &text);

    // Whether the sending of that note on that document failed.
    bool isUnsent(const QString &keyDoc, const DocMessageModel &note) const;

    // The notes of a document, oldest first (a stable sort by date).
    static QList<DocMessageModel> oldestFirst(const QList<DocMessageModel> &notes);

    // Tests only: forgets the failed notes.
    void resetForTests() { m_unsent.clear(); }

signals:
    // A note has been marked as not sent.
    void unsentChanged();

private:
    DocNotes() = default;
    static QString identity(const QString &keyDoc, const DocMessageModel &note);
    void send(QString keyDoc, QString keyDocAI, DocMessageModel note);

    QSet<QString> m_unsent;
};
