// The stand-in's assistant: a question is answered from the documents whose
// text holds its words, citing each source by its keyDocAI in "keyDocs" and
// as an "[ID:...]" tag in the answer; the exchange is stored in the member's
// conversation.

#include "standin/standin_backend.h"
#include "standin/standin_json.h"

#include <QRegularExpression>
#include <QSet>

namespace standin {

namespace {

// Reduces a question to its distinct search words in lower case, in order of appearance. "When
// does the car insurance end?" gives "car", "insurance" and "end". A question made only of short
// or stop words gives an empty list, and askDoc then finds no document.
QStringList questionWords(const QString &question)
{
    // Entries must be lower case and at least three characters long to have an effect, since the
    // question is lowercased and shorter words are dropped anyway.
    static const QSet<QString> stop = {
        QStringLiteral("the"),   QStringLiteral("and"),  QStringLiteral("what"),  QStringLiteral("when"),
        QStringLiteral("which"), QStringLiteral("where"), QStringLiteral("who"),  QStringLiteral("how"),
        QStringLiteral("does"),  QStringLiteral("did"),  QStringLiteral("for"),   QStringLiteral("our"),
        QStringLiteral("with"),  QStringLiteral("from"), QStringLiteral("about"), QStringLiteral("have"),
        QStringLiteral("are"),   QStringLiteral("est"),  QStringLiteral("les"),   QStringLiteral("des"),
        QStringLiteral("une"),   QStringLiteral("que"),  QStringLiteral("quel"),  QStringLiteral("quelle"),
        QStringLiteral("pour"),  QStringLiteral("qui"),  QStringLiteral("los"),   QStringLiteral("las"),
        QStringLiteral("del"),   QStringLiteral("por"),  QStringLiteral("cuál"),  QStringLiteral("cuándo"),
    };
    // Splits at everything that is neither a letter nor a digit in any script, so accented words
    // stay whole while "l'assurance" becomes "l" and "assurance".
    static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words;
    for (const QString &w : question.toLower().split(split, Qt::SkipEmptyParts))
        if (w.size() >= 3 && !stop.contains(w) && !words.contains(w))
            words.append(w);
    return words;
}

// What the assistant may read of a document.
QString searchableText(const Json &doc)
{
    QStringList parts;
    for (const char *k : {"grokTypeDocument", "userTypeDocument", "grokSummary", "grokPeople", "grokLocation", "grokDocDate",
                          "fulltext"})
        parts.append(js::str(doc, k));
    // An encrypted description holds no readable words, so it is left out of the match.
    if (!js::flag(doc, "isDescriptionEncrypted"))
        parts.append(js::str(doc, "description"));
    // Lower case matches the form of questionWords(). The line breaks keep a word from matching
    // across the end of one field and the start of the next.
    return parts.join(QLatin1Char('\n')).toLower();
}

// The line of the document that holds most of the words, for the answer.
QString bestLine(const Json &doc, const QStringList &words)
{
    // The summary is the fallback when no line of the full text holds a word, for example when
    // only the location or the type matched.
    QString best = js::str(doc, "grokSummary");
    int bestScore = 0;
    for (const QString &line : js::str(doc, "fulltext").split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        int score = 0;
        for (const QString &w : words)
            if (line.toLower().contains(w))
                ++score;
        // The strict comparison keeps the first of equal lines. For "car" and "insurance", the
        // lines "Car wash", "Car insurance 2024" and "Insurance of the car" score 1, 2 and 2, and
        // the second is returned.
        if (score > bestScore) {
            bestScore = score;
            best = line.trimmed();
        }
    }
    return best;
}

} // namespace

// Scores every document the member may see by how many question words it contains, quotes the best
// three, and stores the exchange before replying. A word counts once per document however often it
// occurs, and it matches inside longer words too: "car" is found in "card".
Reply Backend::askDoc(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    const Json body = r.json();
    // "categoriesKey" must be present as an array, but it may be empty, which means no filter.
    if (!body.is_object() || !body.contains("categoriesKey") || !body["categoriesKey"].is_array())
        return js::badRequest();
    QString keyChat = js::str(body, "keyDocAskChat");
    const QString question = js::str(body, "question");
    const QStringList filter = js::strings(body, "categoriesKey");
    const QStringList words = questionWords(question);

    struct Hit {
        const Json *doc;
        int score;
    };
    // Hits point into m_data.docs, so that list must not change until the answer has been built.
    QList<Hit> hits;
    for (const Json &d : std::as_const(m_data.docs)) {
        if (!canSee(*session, d))
            continue;
        if (!filter.isEmpty()) {
            // The filter keys may name categories, persons or locations alike; one shared key is
            // enough to let the document through.
            const QStringList keys = js::strings(d, "categoriesKey") + js::strings(d, "personsKey") + js::strings(d, "locationsKey");
            bool inFilter = false;
            for (const QString &k : filter)
                inFilter = inFilter || keys.contains(k);
            if (!inFilter)
                continue;
        }
        const QString text = searchableText(d);
        int score = 0;
        for (const QString &w : words)
            if (text.contains(w))
                ++score;
        if (score > 0)
            hits.append({&d, score});
    }
    // Stable, so equal scores keep the stored order. Scores 1, 3, 2, 3 leave the second, fourth
    // and third documents after the cut to three.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });
    if (hits.size() > 3)
        hits.resize(3);

    QString answer;
    QStringList keyDocs;
    if (hits.isEmpty()) {
        answer = QStringLiteral("I found no document that answers this question.");
    } else {
        answer = QStringLiteral("Here is what I found in your documents:");
        for (const Hit &h : std::as_const(hits)) {
            const QString keyDocAI = js::str(*h.doc, "keyDocAI");
            keyDocs.append(keyDocAI);
            answer += QStringLiteral("\n- ") + bestLine(*h.doc, words) + QStringLiteral(" [ID:") + keyDocAI + QLatin1Char(']');
        }
    }
    // A rough estimate of four characters per token, never zero: a question of 40 characters and
    // an answer of 100 give 36.
    const qint64 tokens = (question.size() + answer.size()) / 4 + 1;

    // The exchange joins the member's conversation of that key.
    Json stored = Json::object();
    stored["error"] = false;
    stored["message"] = "";
    stored["response"] = js::text(answer);
    stored["keyDocs"] = js::stringArray(keyDocs);
    Json item = Json::object();
    item["userquestion"] = js::text(question);
    item["airesponse"] = stored;
    item["questionDate"] = js::text(nowIso());
    Json *chat = nullptr;
    // The key must belong to the same member. A key that matches none of the member's
    // conversations starts a new one under that key instead of failing.
    for (Json &c : m_data.chats)
        if (!keyChat.isEmpty() && js::str(c, "keyDocAskChat") == keyChat && js::str(c, "keyUser") == session->keyUser)
            chat = &c;
    if (!chat) {
        if (keyChat.isEmpty())
            keyChat = QStringLiteral("chat-") + QString::number(m_nowMs(), 16);
        Json c = Json::object();
        c["keyDocAskChat"] = js::text(keyChat);
        c["keyFamily"] = js::text(session->keyFamily);
        c["keyUser"] = js::text(session->keyUser);
        c["chatItems"] = Json::array();
        c["publishedDate"] = js::text(nowIso());
        m_data.chats.append(c);
        // Taken after the append, so that it points at the stored copy; the item added below would
        // otherwise be lost with the local `c`.
        chat = &m_data.chats.last();
    }
    (*chat)["chatItems"].push_back(item);

    Json reply = Json::object();
    reply["error"] = false;
    reply["message"] = "";
    reply["response"] = js::text(answer);
    reply["keyDocs"] = js::stringArray(keyDocs);
    reply["totalTokenCount"] = tokens;
    return Reply::json(reply);
}

Reply Backend::getChats(const RecordedRequest &r)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    Json list = Json::array();
    for (const Json &c : std::as_const(m_data.chats))
        if (js::str(c, "keyUser") == session->keyUser && js::str(c, "keyFamily") == session->keyFamily)
            list.push_back(c);
    return Reply::json(list);
}

Reply Backend::deleteChat(const RecordedRequest &r, const QString &key)
{
    const auto session = sessionFor(r);
    if (!session)
        return invalidSession();
    // Another member's conversation is not matched, so asking to delete it gets the same error
    // answer as an unknown key.
    const qsizetype removed = m_data.chats.removeIf([&](const Json &c) {
        return js::str(c, "keyDocAskChat") == key && js::str(c, "keyUser") == session->keyUser;
    });
    return removed > 0 ? js::message(false, "[MSG071]") : js::message(true, "[MSG076]");
}

} // namespace standin
