/*
 * Turns task records and the results of document analysis into JSON and back. Each fromJson reads
 * named keys through a JsonReader, and the matching toJson writes the same keys through the jw
 * helpers, so a key renamed on one side must be renamed on the other. Lists of records and the
 * picture are handed on to the nested record's own conversion. Event dates keep the received text
 * in both directions and are parsed when a getter asks, while task dates are parsed on reading.
 */
#include "models/task_models.h"

#include <algorithm>

TaskWorkflowModel TaskWorkflowModel::fromJson(const Json &json)
{
    // Braced initialisation reads the keys in order and spares the default
    // date (a local-time lookup) on every history entry.
    JsonReader r(json, "TaskWorkflowModel");
    // The values must stand in the order the members are declared. newStatus and comment are both
    // texts, so swapping them would still compile and quietly exchange their contents.
    return TaskWorkflowModel{r.text("keyPerson"), r.strictDate("dateCreated"), r.text("newStatus"), r.text("comment")};
}

Json TaskWorkflowModel::toJson() const
{
    Json j = Json::object();
    j["keyPerson"] = jw::text(keyPerson);
    j["dateCreated"] = jw::date(dateCreated);
    j["newStatus"] = jw::text(newStatus);
    j["comment"] = jw::text(comment);
    return j;
}

TaskWorkflowModel newTaskWorkflowModel() { return TaskWorkflowModel{}; }

TaskModel TaskModel::fromJson(const Json &json)
{
    JsonReader r(json, "TaskModel");
    TaskModel m;
    m.keyTask = r.text("keyTask");
    m.keyFamily = r.text("keyFamily");
    m.keyDoc = r.text("keyDoc");
    m.title = r.text("title");
    m.description = r.text("description");
    m.picture = r.nested<DocImageModel>("picture");
    m.listKeyPerson = r.textList("listKeyPerson");
    m.dateNeedToBeDone = r.optionalStrictDate("dateNeedToBeDone");
    m.isImportant = r.flag("isImportant");
    m.status = r.text("status");
    m.workflow = r.list<TaskWorkflowModel>("workflow");
    m.keyAuthor = r.text("keyAuthor");
    m.dateCreated = r.strictDate("dateCreated");
    m.dateLatUpdated = r.strictDate("dateLatUpdated");
    // Keeps the received record beside the parsed members. The two are not linked: a later change
    // to a member leaves wire as it arrived.
    m.wire = json;
    return m;
}

// Writes the known members and leaves wire out, so keys this model doesn't know are absent from
// the result.
Json TaskModel::toJson() const
{
    Json j = Json::object();
    j["keyTask"] = jw::text(keyTask);
    j["keyFamily"] = jw::text(keyFamily);
    j["keyDoc"] = jw::text(keyDoc);
    j["title"] = jw::text(title);
    j["description"] = jw::text(description);
    j["picture"] = picture.toJson();
    j["listKeyPerson"] = jw::textList(listKeyPerson);
    j["dateNeedToBeDone"] = jw::optionalDate(dateNeedToBeDone);
    j["isImportant"] = isImportant;
    j["status"] = jw::text(status);
    j["workflow"] = jw::list(workflow);
    j["keyAuthor"] = jw::text(keyAuthor);
    j["dateCreated"] = jw::date(dateCreated);
    j["dateLatUpdated"] = jw::date(dateLatUpdated);
    return j;
}

TaskModel TaskModel::deepCopy() const
{
    // The plain copy covers every member, then the picture and the history are replaced by deep
    // copies of their own. A new member that holds nested records needs its own line here.
    TaskModel m = *this;
    m.picture = picture.deepCopy();
    m.workflow = deepCopyList(workflow);
    return m;
}

TaskModel newTaskModel() { return TaskModel{}; }

TaskEventDateCandidateModel TaskEventDateCandidateModel::fromJson(const Json &json)
{
    JsonReader r(json, "TaskEventDateCandidateModel");
    TaskEventDateCandidateModel m;
    m.date = r.text("date");
    m.time = r.text("time");
    m.role = r.text("role");
    m.resolution = r.text("resolution");
    m.confidence = r.real("confidence");
    m.reason = r.text("reason");
    m.sourceSnippet = r.text("source_snippet");
    return m;
}

Json TaskEventDateCandidateModel::toJson() const
{
    Json j = Json::object();
    j["date"] = jw::text(date);
    // The time may be missing while the date is known, so it takes the nullWhenEmpty route and the
    // date does not.
    j["time"] = jw::nullWhenEmpty(time);
    j["role"] = jw::text(role);
    j["resolution"] = jw::text(resolution);
    j["confidence"] = confidence;
    j["reason"] = jw::text(reason);
    j["source_snippet"] = jw::text(sourceSnippet);
    return j;
}

TaskEventItemModel TaskEventItemModel::fromJson(const Json &json)
{
    JsonReader r(json, "TaskEventItemModel");
    TaskEventItemModel m;
    m.type = r.text("type");
    m.title = r.text("title");
    m.start = r.text("start");
    m.end = r.text("end");
    m.due = r.text("due");
    m.isAllDay = r.flag("is_all_day");
    m.needsUserConfirmation = r.flag("needs_user_confirmation");
    m.dateCandidates = r.list<TaskEventDateCandidateModel>("date_candidates");
    m.timezone = r.text("timezone");
    m.persons = r.textList("persons");
    m.confidence = r.real("confidence");
    m.sourceSnippet = r.text("source_snippet");
    m.sourcePage = r.whole("source_page");
    return m;
}

Json TaskEventItemModel::toJson() const
{
    Json j = Json::object();
    j["type"] = jw::text(type);
    j["title"] = jw::text(title);
    j["start"] = jw::nullWhenEmpty(start);
    j["end"] = jw::nullWhenEmpty(end);
    j["due"] = jw::nullWhenEmpty(due);
    j["is_all_day"] = isAllDay;
    j["needs_user_confirmation"] = needsUserConfirmation;
    j["date_candidates"] = jw::list(dateCandidates);
    j["timezone"] = jw::nullWhenEmpty(timezone);
    j["persons"] = jw::textList(persons);
    j["confidence"] = confidence;
    j["source_snippet"] = jw::text(sourceSnippet);
    // Page 0 stands for no page and is written as the number 0, not left out.
    j["source_page"] = sourcePage;
    return j;
}

namespace {
// Handles empty text before the parser is called. Non-empty text can still give none when it is
// unreadable, so hasStart() may be true while startDate() holds nothing; callers must test the
// optional itself.
std::optional<DateTime> parseOrNone(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return DateTime::parse(text);
}
} // namespace

std::optional<DateTime> TaskEventItemModel::startDate() const { return parseOrNone(start); }
std::optional<DateTime> TaskEventItemModel::endDate() const { return parseOrNone(end); }
std::optional<DateTime> TaskEventItemModel::dueDate() const { return parseOrNone(due); }

QList<TaskEventDateCandidateModel> TaskEventItemModel::sortedCandidates() const
{
    // Sorts a copy, so the item keeps the received order and toJson writes that order back.
    QList<TaskEventDateCandidateModel> out = dateCandidates;
    std::stable_sort(out.begin(), out.end(),
                     [](const TaskEventDateCandidateModel &a, const TaskEventDateCandidateModel &b) {
                         // The comparison must stay strict, as the sort requires: equal entries
                         // may not come before each other. Confidences 0.4, 0.9, 0.9 come out as
                         // 0.9, 0.9, 0.4, with the two equal ones in their received order.
                         return a.confidence > b.confidence;
                     });
    return out;
}

TaskEventItemModel newTaskEventItemModel()
{
    TaskEventItemModel m;
    // The struct itself leaves type empty; set here, a new item starts as an event and isTask() is
    // false.
    m.type = QStringLiteral("event");
    return m;
}

TaskEventModel TaskEventModel::fromJson(const Json &json)
{
    JsonReader r(json, "TaskEventModel");
    TaskEventModel m;
    m.keyTaskDocumentEvents = r.text("keyTaskDocumentEvents");
    m.keyFamily = r.text("keyFamily");
    m.keyUser = r.text("keyUser");
    m.keyDoc = r.text("keyDoc");
    m.publishedDate = r.text("publishedDate");
    // The flag is plain data and steers nothing here: message and items are read whether or not it
    // is set.
    m.error = r.flag("error");
    m.message = r.text("message");
    m.documentReferenceDate = r.text("document_reference_date");
    m.items = r.list<TaskEventItemModel>("items");
    m.totalTokenCount = r.whole("totalTokenCount");
    return m;
}

Json TaskEventModel::toJson() const
{
    Json j = Json::object();
    j["keyTaskDocumentEvents"] = jw::nullWhenEmpty(keyTaskDocumentEvents);
    j["keyFamily"] = jw::nullWhenEmpty(keyFamily);
    j["keyUser"] = jw::nullWhenEmpty(keyUser);
    j["keyDoc"] = jw::text(keyDoc);
    j["publishedDate"] = jw::nullWhenEmpty(publishedDate);
    j["error"] = error;
    j["message"] = jw::text(message);
    j["document_reference_date"] = jw::nullWhenEmpty(documentReferenceDate);
    j["items"] = jw::list(items);
    j["totalTokenCount"] = totalTokenCount;
    return j;
}

TaskEventModel newTaskEventModel() { return TaskEventModel{}; }
