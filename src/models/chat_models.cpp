/*
 * Reads and writes the assistant's data in two shapes: the direct answer to a question, and the
 * stored conversation, a chat whose items each hold a question, its date and an answer. Reading a
 * chat goes down through the nested types, and writing rebuilds the same nesting. The two answer
 * types share field names but take a missing "error" differently, so one reader cannot stand in
 * for the other.
 */
#include "models/chat_models.h"

AIResponse AIResponse::fromJson(const Json &json)
{
    JsonReader r(json, "AIResponse");
    AIResponse m;
    m.error = r.flag("error");
    m.message = r.text("message");
    m.response = r.text("response");
    m.keyDocs = r.textListConverted("keyDocs");
    return m;
}

Json AIResponse::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    j["response"] = jw::text(response);
    j["keyDocs"] = jw::textList(keyDocs);
    return j;
}

ChatItemModel ChatItemModel::fromJson(const Json &json)
{
    JsonReader r(json, "ChatItemModel");
    // A fresh item is dated with the current local time, which the date read below has to replace.
    ChatItemModel m;
    m.userquestion = r.text("userquestion");
    m.airesponse = r.nested<AIResponse>("airesponse");
    m.questionDate = r.strictDate("questionDate");
    return m;
}

Json ChatItemModel::toJson() const
{
    Json j = Json::object();
    j["userquestion"] = jw::text(userquestion);
    // Written as an object even when the answer's fields are all empty, never as null.
    j["airesponse"] = airesponse.toJson();
    j["questionDate"] = jw::date(questionDate);
    return j;
}

ChatModel ChatModel::fromJson(const Json &json)
{
    JsonReader r(json, "ChatModel");
    ChatModel m;
    m.keyDocAskChat = r.text("keyDocAskChat");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.chatItems = r.list<ChatItemModel>("chatItems");
    m.publishedDate = r.strictDateEpochWhenMissing("publishedDate");
    return m;
}

Json ChatModel::toJson() const
{
    Json j = Json::object();
    j["keyDocAskChat"] = jw::text(keyDocAskChat);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyUser"] = jw::text(keyUser);
    j["chatItems"] = jw::list(chatItems);
    j["publishedDate"] = jw::date(publishedDate);
    return j;
}

AIResponseModel AIResponseModel::fromJson(const Json &json)
{
    JsonReader r(json, "AIResponseModel");
    AIResponseModel m;
    // The fallback agrees with the struct's default: `{}` and newAIResponseModel() both give error
    // true.
    m.error = r.flag("error", true);
    m.message = r.text("message");
    m.response = r.text("response");
    m.keyDocs = r.textList("keyDocs");
    m.totalTokenCount = r.whole("totalTokenCount");
    return m;
}

Json AIResponseModel::toJson() const
{
    Json j = Json::object();
    j["error"] = error;
    j["message"] = jw::text(message);
    j["response"] = jw::text(response);
    j["keyDocs"] = jw::textList(keyDocs);
    j["totalTokenCount"] = totalTokenCount;
    return j;
}

AIResponseModel newAIResponseModel() { return AIResponseModel{}; }
