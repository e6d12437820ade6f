#pragma once

// Adding a note to a document, shared by the document detail and its notes
// thread: the note joins the notes the screen shows at once, and the
// session store's copy of the document (only the note is added to it, when
// the store holds the document), then goes to the
// service in the background. A note whose sending fails stays in the list,
// the error is shown, and the note is marked as not sent for the rest of
// the run so that both screens can say so; until the service took it, it is
// marked as being sent. When the reply is lost, the note
// may have been added: the document's notes are read again, and the screens
// show the service's notes when it holds the note, the note as not sent when
// it does not, and the note as not confirmed when they cannot be read.

#include "models/doc_model.h"

#include <QObject>
#include <QSet>

class DocNotes : public QObject {
    Q_OBJECT
public:
    static DocNotes &instance();

    // A note by the signed-in member, dated now (local time), with `text`
    // as given (callers trim it and refuse an empty one). It is appended to
    // `shown`, the screen's own copy of the document, for display; when the
    // store holds the document, it is also appended to the store's copy as
    // it is now (never replaced by `shown`, which may be older); and it is
    // sent without waiting.
    DocMessageModel add(DocModel &shown, const QString &text);

    // Whether that note on that document is still being sent (the service
    // has not taken it yet).
    bool isSending(const QString &keyDoc, const DocMessageModel &note) const;
    // The label key of the mark a note shows: "sending", "not_sent",
    // "not_confirmed", or empty for a note the service holds.
    QString markKey(const QString &keyDoc, const DocMessageModel &note) const;
    // Whether the sending of that note on that document failed.
    bool isUnsent(const QString &keyDoc, const DocMessageModel &note) const;
    // Whether the reply to that note was lost and the service's notes could
    // not be read again: it may have been added.
    bool isUnconfirmed(const QString &keyDoc, const DocMessageModel &note) const;

    // The notes of a document, oldest first (a stable sort by date).
    static QList<DocMessageModel> oldestFirst(const QList<DocMessageModel> &notes);

    // Tests only: forgets the failed notes.
    void resetForTests()
    {
        m_unsent.clear();
        m_unconfirmed.clear();
        m_sending.clear();
    }

signals:
    // A note has started or ended its sending, or has been marked as not
    // sent or not confirmed.
    void unsentChanged();
    // After a lost reply: the notes of the document as the service holds
    // them (the store's copy of the document has them already).
    void notesRead(const QString &keyDoc, const QList<DocMessageModel> &notes);

private:
    DocNotes() = default;
    static QString identity(const QString &keyDoc, const DocMessageModel &note);
    // `earlier`: how many notes of the document had the same author and text
    // before this one, to tell whether the service holds one more.
    void send(QString keyDoc, QString keyDocAI, DocMessageModel note, qsizetype earlier);
    void takeNotes(const QString &keyDoc, const QList<DocMessageModel> &notes);
    // The note the service took joins the store's copy of its document,
    // unless that copy holds it already.
    void keepHeld(const QString &keyDoc, const DocMessageModel &note);

    QSet<QString> m_sending;
    QSet<QString> m_unsent;
    QSet<QString> m_unconfirmed;
};
