/*
 * Holds the rules that turn an answer and the stored conversations into what is displayed or
 * shared. clean() splits an answer into text and identifiers, sources() merges two such identifier
 * lists, and addToDocs() finds the matching documents through docByAI(). Apart from compiled
 * patterns, nothing is kept between calls. The two coroutines at the end differ from the rest:
 * they read the conversations from the service again, and keep "could not be read" apart from yes
 * and no.
 */
#include "services/ask_chat.h"

#include "services/app_service.h"
#include "services/doc_helpers.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace ask {

namespace {
// Blanks, line breaks and the letter classes as the answers use them
// (Unicode blanks included).
constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;
} // namespace

Cleaned clean(const QString &response)
{
    if (!response.contains(QStringLiteral("ID:")))
        return {response, {}};
    static const QRegularExpression idPattern(QStringLiteral("ID: ([a-f0-9]+)"), kOptions);
    // The dot stops at a line break but is greedy within a line: "See A [ID: 0a1f] and B [ID:
    // 22]." becomes "See A.". The leading blanks include line breaks, so a tag alone on its line
    // takes the break before it along.
    static const QRegularExpression tagPattern(QStringLiteral("\\s*\\[ID:.*\\]"), kOptions);
    Cleaned out;
    // Reads the untouched response, since the removal below would take the identifiers away. In
    // the example above it gives 0a1f and 22.
    for (auto it = idPattern.globalMatch(response); it.hasNext();)
        out.ids.append(it.next().captured(1));
    QString text = response;
    text.remove(tagPattern);
    out.text = text.trimmed();
    return out;
}

QStringList sources(const QStringList &keyDocs, const QStringList &textIds)
{
    QStringList out;
    QSet<QString> seen;
    // The set answers "seen before?", the list keeps the order: {a, b} and {b, c} give a, b, c.
    for (const QStringList *list : {&keyDocs, &textIds})
        for (const QString &id : *list)
            if (!seen.contains(id)) {
                seen.insert(id);
                out.append(id);
            }
    return out;
}

std::optional<DocModel> docByAI(const QList<DocModel> &docs, const QString &id)
{
    for (const DocModel &d : docs)
        if (d.keyDocAI == id)
            return d;
    return std::nullopt;
}

void addToDocs(QList<DocModel> &cited, const QList<DocModel> &docs, const QStringList &ids)
{
    for (const QString &id : ids) {
        // Checked against the growing list, so an identifier repeated within ids is also added
        // only once.
        const bool known = std::any_of(cited.cbegin(), cited.cend(), [&](const DocModel &d) { return d.keyDocAI == id; });
        if (known)
            continue;
        if (std::optional<DocModel> doc = docByAI(docs, id))
            cited.append(std::move(*doc));
    }
}

QList<Segment> parseMarkdown(const QString &input)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s*(.+)$"),
                                            kOptions | QRegularExpression::MultilineOption);
    static const QRegularExpression bullet(QStringLiteral("^\\s*[-*]\\s+"), kOptions | QRegularExpression::MultilineOption);
    static const QRegularExpression bold(QStringLiteral("\\*\\*(.+?)\\*\\*"),
                                         kOptions | QRegularExpression::DotMatchesEverythingOption);
    QString text = input;
    // Must run before the bold pass, which then picks up the "**" pairs written here.
    text.replace(heading, QStringLiteral("**\\1**"));
    // A blank is required after the marker, so a line starting with "**bold**" is not a bullet.
    // Indentation before the marker is dropped, so nested lists come out flat.
    text.replace(bullet, QStringLiteral("•  "));

    QList<Segment> out;
    qsizetype last = 0;
    // Emits the plain text between matches as well: "a **b** c" gives normal "a ", bold "b",
    // normal " c". An unpaired "**" stays in the plain text.
    for (auto it = bold.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > last)
            out.append({false, text.mid(last, m.capturedStart() - last)});
        out.append({true, m.captured(1)});
        last = m.capturedEnd();
    }
    // Keeps the result from ever being empty: even an empty input gives one normal segment.
    if (out.isEmpty())
        return {{false, text}};
    if (last < text.size())
        out.append({false, text.mid(last)});
    return out;
}

QString docTitle(const DocModel &doc, const std::function<QString(const QString &)> &nameByKey, const QString &fallback)
{
    const QString type = docTypeLabel(doc);
    if (!type.isEmpty())
        return type;
    QStringList names;
    for (const QString &key : doc.categoriesKey) {
        const QString name = nameByKey(key);
        if (!name.isEmpty() && name != QLatin1String("Unknown"))
            names.append(name);
    }
    if (!names.isEmpty())
        return names.join(QStringLiteral(" · "));
    return fallback;
}

QString thumbKey(const DocModel &doc)
{
    // The first picture decides even if its key is empty; the PDFs are looked at only when there
    // are no pictures.
    if (!doc.pictures.isEmpty())
        return doc.pictures.first().keyImageThumbnail;
    if (!doc.pdfs.isEmpty() && !doc.pdfs.first().pages.isEmpty())
        return doc.pdfs.first().pages.first().keyImageThumbnail;
    return {};
}

DateGroup dateGroup(const DateTime &published, const QDateTime &now)
{
    const QDateTime today = now.toLocalTime().date().startOfDay();
    const QDateTime day = published.toQDateTime().toLocalTime().date().startOfDay();
    const qint64 us = (today.toMSecsSinceEpoch() - day.toMSecsSinceEpoch()) * 1000;
    const qint64 d = us / (qint64(24) * 3600 * 1000000); // cut towards zero
    // A date in the future gives zero or less and also lands in today.
    if (d <= 0)
        return DateGroup::today;
    if (d == 1)
        return DateGroup::yesterday;
    // Days 2 to 6; with today and yesterday that makes seven calendar days.
    if (d <= 6)
        return DateGroup::last7Days;
    return DateGroup::older;
}

QList<ChatModel> sortedChats(QList<ChatModel> chats)
{
    std::stable_sort(chats.begin(), chats.end(),
                     [](const ChatModel &a, const ChatModel &b) { return a.publishedDate > b.publishedDate; });
    return chats;
}

bool chatMatches(const ChatModel &chat, const QString &search)
{
    if (search.isEmpty())
        return true;
    return std::any_of(chat.chatItems.cbegin(), chat.chatItems.cend(),
                       [&](const ChatItemModel &item) { return item.userquestion.toLower().contains(search); });
}

QString shareText(const QList<ShareLine> &lines, const QString &heading, const QString &you, const QString &assistant)
{
    // Nothing is put between the heading and the first entry, so the heading must bring its own
    // line break.
    QString out = heading;
    for (const ShareLine &l : lines)
        out += (l.isUser ? you : assistant) + QLatin1Char(' ') + l.text + QStringLiteral(" \n");
    return out;
}

// The arguments are taken by value because the coroutine can outlive its caller's variables.
QCoro::Task<std::optional<bool>> questionHeldAfterLeaving(QPointer<QObject> page, QString key, QString question,
                                                        qsizetype answered, api::SessionMark session)
{
    if (page)
        co_return std::nullopt;
    const api::ListResult<ChatModel> chats = co_await AppService::unattended().inSession(session).getChatsChecked();
    if (!chats.ok)
        co_return std::nullopt;
    for (const ChatModel &chat : chats.items)
        if (chat.keyDocAskChat == key)
            co_return chat.chatItems.size() > answered && chat.chatItems.constLast().userquestion == question;
    // The list was read but the conversation is not in it, which is a definite no.
    co_return false;
}

// One surviving key settles it as false. A failed read gives nothing, so an unreachable service is
// never mistaken for a completed deletion.
QCoro::Task<std::optional<bool>> chatsGoneAgain(QStringList keys, api::SessionMark session)
{
    const api::ListResult<ChatModel> chats = co_await AppService::unattended().inSession(session).getChatsChecked();
    if (!chats.ok)
        co_return std::nullopt;
    for (const ChatModel &chat : chats.items)
        if (keys.contains(chat.keyDocAskChat))
            co_return false;
    co_return true;
}

} // namespace ask
