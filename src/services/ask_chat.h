#pragma once

// The assistant's rules that need no widgets: reading the source tags out of
// an answer, the order of an answer's sources, the light formatting of an
// answer, the date groups and the search of the conversation history, and
// the plain text of a shared conversation.

#include "models/chat_models.h"
#include "models/doc_model.h"
#include "services/api_calls.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ask {

// An answer without its source tags, and the identifiers the tags named, in
// order of appearance, duplicates included.
struct Cleaned {
    QString text;
    QStringList ids;
};
// A text without "ID:" comes back as it is (outer blanks kept). Otherwise the
// identifiers are the lower-case hexadecimal runs after each "ID: ", and
// every "[ID:" up to the line's last "]" goes, with the blanks before it.
Cleaned clean(const QString &response);

// The sources of an answer: the reply's own keys first, then those of the
// text; each once, where it first appears.
QStringList sources(const QStringList &keyDocs, const QStringList &textIds);

// The first document whose keyDocAI is `id`; none when there is none.
std::optional<DocModel> docByAI(const QList<DocModel> &docs, const QString &id);

// Adds to `cited` the documents of `ids` that it does not hold yet, in order;
// identifiers without a document are skipped.
void addToDocs(QList<DocModel> &cited, const QList<DocModel> &docs, const QStringList &ids);

// One run of an answer's text: bold or normal.
struct Segment {
    bool bold = false;
    QString text;
    bool operator==(const Segment &o) const { return bold == o.bold && text == o.text; }
};
// Headings become bold, "-" and "*" bullets become "•  ", and "**...**"
// pairs become bold runs; everything else is plain text.
QList<Segment> parseMarkdown(const QString &text);

// A cited document's title: its type label, else its category names (empty
// and unknown ones left out) joined by " · ", else `fallback`.
QString docTitle(const DocModel &doc, const std::function<QString(const QString &)> &nameByKey,
                 const QString &fallback);
// The thumbnail key of a cited document: its first picture's, else the first
// page's of its first PDF; "" when there is none.
QString thumbKey(const DocModel &doc);

// The date groups of the history, newest first.
enum class DateGroup { today, yesterday, last7Days, older };
// The group of a conversation published at `published`, with `now` the
// present local time: whole days between the two local midnights.
DateGroup dateGroup(const DateTime &published, const QDateTime &now);

// Newest publishedDate first; equal dates keep their order.
QList<ChatModel> sortedChats(QList<ChatModel> chats);
// Whether a conversation is listed for a search text (already trimmed and
// lower-cased): an empty search lists all; otherwise one of its questions
// must hold the text.
bool chatMatches(const ChatModel &chat, const QString &search);

// One entry of a conversation, as shared.
struct ShareLine {
    bool isUser = false;
    QString text;
};
// `heading`, then per entry the speaker's label, a blank, the text, a blank
// and a line break.
QString shareText(const QList<ShareLine> &lines, const QString &heading, const QString &you,
                  const QString &assistant);

// Whether the service holds a question whose answer was lost, asked in the
// conversation `key` that held `answered` exchanges before it: read from the
// conversations with no owner, once its page has gone (a page still up reads
// them itself: nothing then). Nothing when they could not be read. They are
// read in the question's `session`.
QCoro::Task<std::optional<bool>> questionHeldAfterLeaving(QPointer<QObject> page, QString key, QString question,
                                                        qsizetype answered, api::SessionMark session);

// Whether none of the conversations `keys` is left on the service, read with
// no owner in `session`; nothing when they could not be read.
QCoro::Task<std::optional<bool>> chatsGoneAgain(QStringList keys, api::SessionMark session);

} // namespace ask
