#pragma once

// The dates of the task screens, without widgets: the strict ISO 8601 reading
// of the analysis' date texts, the due date a found item pre-fills, the shown
// due date and time of the editor, the new-task screen and the history, the
// relative day, the status colours, and the new-task form's changed rule.

#include "models/date_time.h"
#include "models/task_models.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// A calendar date as YYYY-MM-DD or YYYYMMDD, optionally followed by "T" or a
// blank and a time HH, HH:MM or HH:MM:SS (the seconds may carry a fraction),
// itself optionally followed by "Z" or an offset ±HH[:MM]. Without a zone the
// value is local time (a date alone is local midnight); with one it is that
// instant, held as UTC. Empty, malformed or out-of-range texts give none.
std::optional<DateTime> parseTaskIsoDate(QStringView text);

// The date a candidate stands for: none when its date is empty, else its date
// followed by a blank and its time (when not empty), read as above.
std::optional<DateTime> candidateDate(const TaskEventDateCandidateModel &candidate);

// The due date a found item starts with, and the candidate it came from.
struct TaskPrefill {
    std::optional<DateTime> due;
    std::optional<int> selectedCandidate;
};
// A task reads its due text, then its start; any other type its start, then
// its due. When both are absent, only the first of `candidates` (already in
// confidence order) is tried.
TaskPrefill prefillDue(const TaskEventItemModel &item, const QList<TaskEventDateCandidateModel> &candidates);

// The local time of day as the UI language shows it: "en" the 12-hour form
// ("2:05 PM", "12:30 AM"), any other language "HH:mm".
QString taskTimeOfDay(const DateTime &value, const QString &language);

// The task editor's due date: the date alone at 00:00, else the date, two
// blanks, `at`, a blank and the time.
QString editorDueText(const DateTime &value, const QString &language, const QString &dateFormat, const QString &at);
// The new-task screen's due date: the same with one blank before `at`.
QString newTaskDueText(const DateTime &value, const QString &language, const QString &dateFormat, const QString &at);
// A history entry's time: the local date, " · " and "HH:mm".
QString historyEntryTime(const DateTime &value, const QString &dateFormat);

// Whole calendar days from `today` to `day` (negative when past).
int calendarDaysFrom(const QDate &today, const QDate &day);
// The calendar date of the value as it is held (local or UTC fields).
QDate heldDate(const DateTime &value);
// The local calendar date of the value.
QDate localDate(const DateTime &value);

// The colour of a status code on a dark or light design; "TODO" is the
// design's accent.
QColor taskStatusColor(const QString &status, bool dark, const QColor &accent);

// Whether the new-task form holds changes worth asking about before leaving:
// never once the task is created; else a title or description that differs,
// trimmed, from the found item's, the important flag, or a status other than
// "TODO". The due date and the assignees do not count.
bool newTaskFormChanged(const TaskEventItemModel &item, const QString &title, const QString &description,
                        bool important, const QString &status, bool done);
