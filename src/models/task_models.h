#pragma once

#include "models/doc_model.h"
#include "models/json_record.h"

#include <optional>

// One status change of a task.
struct TaskWorkflowModel {
    // keyUser of the member who changed the status.
    QString keyPerson;
    DateTime dateCreated = DateTime::nowLocal();
    QString newStatus;
    QString comment;

    static TaskWorkflowModel fromJson(const Json &json);
    Json toJson() const;
    TaskWorkflowModel deepCopy() const { return *this; }
};

TaskWorkflowModel newTaskWorkflowModel();

// One task of the family.
struct TaskModel {
    QString keyTask;
    QString keyFamily;
    // Empty for a task made by hand.
    QString keyDoc;
    QString title;
    QString description;
    DocImageModel picture;
    // keyUser of each assigned member.
    QStringList listKeyPerson;
    // The due date; written as null when there is none.
    std::optional<DateTime> dateNeedToBeDone;
    bool isImportant = false;
    // "DRAFT", "TODO", "PENDING", "INPROGRESS", "BLOCKED", "INREVIEW",
    // "TESTING", "COMPLETED", "CANCELLED" or "ARCHIVED".
    QString status;
    // The history of status changes, oldest first.
    QList<TaskWorkflowModel> workflow;
    QString keyAuthor;
    DateTime dateCreated = DateTime::nowLocal();
    // Spelt this way on the wire.
    DateTime dateLatUpdated = DateTime::nowLocal();
    // The record as the service sent it (every key, unknown ones too, each
    // value in its own spelling); empty for a task made here. A save of the
    // whole record is built from it (RecordBody), never from the members.
    Json wire;

    static TaskModel fromJson(const Json &json);
    Json toJson() const;
    TaskModel deepCopy() const;
};

// The empty task; its empty keyTask marks a failed send.
TaskModel newTaskModel();

// One candidate date of a found item.
struct TaskEventDateCandidateModel {
    QString date;
    QString time;
    // "start", "end", "due", "reminder", "issued", "other", ...
    QString role;
    QString resolution;
    double confidence = 0.0;
    QString reason;
    QString sourceSnippet; // "source_snippet"

    static TaskEventDateCandidateModel fromJson(const Json &json);
    Json toJson() const;
};

// One event or task found in a document. Its dates are the texts the
// backend sent; only the getters parse them.
struct TaskEventItemModel {
    // "task" or "event".
    QString type;
    QString title;
    QString start;
    QString end;
    QString due;
    bool isAllDay = false;              // "is_all_day"
    bool needsUserConfirmation = false; // "needs_user_confirmation"
    QList<TaskEventDateCandidateModel> dateCandidates; // "date_candidates"
    QString timezone;
    QStringList persons;
    double confidence = 0.0;
    QString sourceSnippet; // "source_snippet"
    qint64 sourcePage = 0; // "source_page"; 0 when none was given

    static TaskEventItemModel fromJson(const Json &json);
    Json toJson() const;

    bool hasStart() const { return !start.isEmpty(); }
    bool hasEnd() const { return !end.isEmpty(); }
    bool hasDue() const { return !due.isEmpty(); }
    // The text parsed in the zone it names; none when empty or unreadable.
    std::optional<DateTime> startDate() const;
    std::optional<DateTime> endDate() const;
    std::optional<DateTime> dueDate() const;
    bool isTask() const { return type == QLatin1String("task"); }
    // The candidates by confidence, highest first; ties keep their order.
    QList<TaskEventDateCandidateModel> sortedCandidates() const;
};

TaskEventItemModel newTaskEventItemModel();

// The result of analysing one document for events and tasks.
struct TaskEventModel {
    QString keyTaskDocumentEvents;
    QString keyFamily;
    QString keyUser;
    QString keyDoc;
    // As the backend wrote it; not parsed.
    QString publishedDate;
    bool error = false;
    QString message;
    // "document_reference_date", as the backend wrote it; not parsed.
    QString documentReferenceDate;
    QList<TaskEventItemModel> items;
    qint64 totalTokenCount = 0;

    static TaskEventModel fromJson(const Json &json);
    Json toJson() const;
};

TaskEventModel newTaskEventModel();
