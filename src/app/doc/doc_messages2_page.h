#pragma once

// The notes thread of one document: every note, oldest first, with day
// separators, grouped by author in chat bubbles, and a composer at the
// bottom (Enter sends, Shift+Enter breaks the line). A long press on a
// bubble copies its note. It opens scrolled to the newest note.

#include "models/doc_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <functional>

class GuestIconButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

// The composer's text box: 1 to 5 lines high, scrolling beyond; Enter with
// no modifier submits instead of breaking the line.
class NoteComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 5;
    explicit NoteComposerEdit(QWidget *parent = nullptr);
    // The height that shows the text's lines, 1 to 5 of them.
    int wantedHeight() const;

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// One note of the thread.
class NoteBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    NoteBubble(bool mine, const QString &author, const QString &message, const QString &time, bool showAuthor,
               const QString &unsentMark, std::function<void()> copy, bool sending = false, QWidget *parent = nullptr);
    bool isMine() const { return m_mine; }
    bool showsAuthor() const { return m_showAuthor; }
    QString message() const { return m_message; }
    bool isUnsent() const { return m_unsent; }
    // Still being sent: the service has not taken it yet.
    bool isSending() const { return m_sending; }
    // The bubble itself (the press target).
    QWidget *bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_mine;
    bool m_showAuthor;
    QString m_message;
    bool m_sending = false;
    bool m_unsent;
    std::function<void()> m_copy;
    QWidget *m_bubble;
    QTimer *m_press;
};

class DocMessages2Page : public Page {
    Q_OBJECT
public:
    static constexpr int maxListWidth = 760;
    static constexpr int scrollMs = 300;

    explicit DocMessages2Page(DocModel doc, QWidget *parent = nullptr);

    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The session language's table, else the design kit's common lookup.
    static QString t(const QString &key);

    // "today", "yesterday" (in the session's language), else the local date
    // by the session's date format; `now` is the present local time.
    static QString dayLabel(const DateTime &date, const QDateTime &now);
    // The type label, else the category names joined with " · ", else "".
    static QString docTitle(const DocModel &doc);

    const DocModel &document() const { return m_document; }
    NoteComposerEdit *composer() const { return m_composer; }
    GuestIconButton *sendButton() const { return m_send; }
    QScrollArea *list() const { return m_scroll; }
    bool canSend() const;

    // Sends the composer's text as a note; a blank text does nothing.
    void submit();
    // After the next frame, moves the list to its end: at once when `jump`,
    // else animated over 300 ms (ease-out). Nothing when the list is not shown.
    void scrollToBottom(bool jump = false);

signals:
    // A note was added to this thread's document.
    void noteAdded(const DocMessageModel &note);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *topBar();
    QWidget *body();
    QWidget *composerBar();
    void rebuild();
    void updateSend();

    DocModel m_document;
    QVBoxLayout *m_root;
    QWidget *m_topBar = nullptr;
    QWidget *m_body = nullptr;
    QPointer<QScrollArea> m_scroll;
    NoteComposerEdit *m_composer = nullptr;
    QWidget *m_composerFrame = nullptr;
    GuestIconButton *m_send = nullptr;
    QVariantAnimation *m_scrollAnim;
};
