#pragma once

// What the task list decides about each task, from the task, the session
// store, today's date and the filter in force: who sees it, its group, the
// days left and their wording, the filter and search, the five orders, the
// sections of the smart order and the counts. Plain computations over data
// in memory: nothing here calls the service, changes the store or needs a
// widget. "Today" comes from an injectable clock.
//
// Days are counted on the calendar (local dates), never as elapsed seconds,
// so a daylight-saving change between two dates does not move a due date by
// a day.

#include "models/task_models.h"
#include "providers/memory_data_provider.h"
#include "services/local_clock.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The groups of the list, in the order of its chips.
enum class TaskGroup2 { overdue, upcoming, blocked, noDate, completed, closed };
inline constexpr std::array<TaskGroup2, 6> kTaskGroups = {TaskGroup2::overdue, TaskGroup2::upcoming,
                                                          TaskGroup2::blocked, TaskGroup2::noDate,
                                                          TaskGroup2::completed, TaskGroup2::closed};
// "overdue", "upcoming", "blocked", "noDate", "completed", "closed".
QString taskGroupName(TaskGroup2 group);

// The orders of the list, in the order the filter sheet offers them.
enum class TaskSort2 { smart, dueDate, title, created, updated };
inline constexpr std::array<TaskSort2, 5> kTaskSorts = {TaskSort2::smart, TaskSort2::dueDate, TaskSort2::title,
                                                        TaskSort2::created, TaskSort2::updated};
// "smart", "dueDate", "title", "created", "updated".
QString taskSortName(TaskSort2 sort);

// The ten status codes in the order they are offered when a task is made or
// changed ("DRAFT" first), and in the filter sheet's order ("DRAFT" last).
const QStringList &taskStatusCodes();
const QStringList &taskFilterStatusCodes();

// The filter and sort in force. The two sets keep the order in which their
// elements were added; a filter is a value, so a copy shares nothing.
struct TaskFilter2 {
    QStringList statuses;  // upper-case status codes; empty: every status
    QString due;           // "", "overdue", "today", "week" or "month"
    QStringList assignees; // user keys; empty: anyone
    bool important = false;
    TaskSort2 sort = TaskSort2::smart;
    bool descending = false;

    // One each for important, statuses, due and assignees (0 to 4).
    int activeCount() const;
    bool isActive() const { return activeCount() > 0; }
    TaskFilter2 copy() const { return *this; }

    // Removes `value` from `set` when it is there, else adds it at the end.
    static void toggle(QStringList &set, const QString &value);

    bool operator==(const TaskFilter2 &) const = default;
};

// The header's statistics over the tasks the member sees.
struct TaskStats {
    int open = 0;
    int today = 0;   // open tasks due today (blocked ones included)
    int overdue = 0; // tasks of the overdue group
};

// The counts shown on the group chips.
struct TaskChipCounts {
    int all = 0;
    int important = 0;
    std::array<int, 6> groups{}; // by TaskGroup2

    int of(TaskGroup2 g) const { return groups[size_t(g)]; }
};

// One section of the smart order: its label key and its tasks, in order.
struct TaskSection {
    QString key;
    QList<TaskModel> tasks;
};

// The colour of a person's avatar: one of seven, chosen by a hash of the
// name that depends on its characters only (the same in every screen and
// every run).
QColor taskPersonColor(const QString &name);

class TaskListRules {
public:
    // A label lookup: the text of a key in the UI language, never failing.
    using Lookup = std::function<QString(const QString &key)>;

    TaskListRules(const MemoryDataProvider &store, const LocalClock &clock, Lookup t);

    // The selection of the screen that the rules read.
    std::optional<TaskGroup2> group; // the selected group chip
    QString keyword;                 // the search text, trimmed and lower-cased

    const MemoryDataProvider &store() const { return m_store; }
    QString t(const QString &key) const { return m_t(key); }

    // ---- dates ----
    QDate today() const;
    // The local calendar date of a date-time.
    static QDate day(const DateTime &value);
    // Whole calendar days from today to the due date; none without one.
    std::optional<int> daysLeft(const TaskModel &task) const;

    // ---- groups and wording ----
    TaskGroup2 groupOf(const TaskModel &task) const;
    bool isOpen(const TaskModel &task) const;
    static QColor groupColor(TaskGroup2 group, bool dark);
    static QColor importantColor(bool dark);
    QString dueLabel(const TaskModel &task) const;
    // The same, for a given today (a pass over many tasks reads the clock once).
    QString dueLabel(const TaskModel &task, const QDate &today) const;
    // The task's own thumbnail, else its document's first picture's, else none.
    std::optional<QString> thumbKey(const TaskModel &task) const;
    // The label of a status (its code upper-cased is the key).
    QString statusLabel(const QString &status) const;

    // ---- visibility, filter, order ----
    // The tasks the member may see, in store order: all of them for an
    // administrator, else those that list the member.
    QList<TaskModel> visibleBase() const;
    // The tasks that pass `filter`, the keyword and (with `chips`) the
    // important flag and the selected group, in input order.
    QList<TaskModel> apply(const QList<TaskModel> &tasks, const TaskFilter2 &filter, bool chips = true) const;
    bool matchesDue(const TaskModel &task, const QString &due) const;
    // The same from the days left to the due date (none without one).
    static bool dueWindowHas(std::optional<int> daysLeft, const QString &due, const QDate &today);
    bool matchesKeyword(const TaskModel &task) const;
    // Sorts `tasks` in place by `filter.sort` (and its direction).
    void sorted(QList<TaskModel> &tasks, const TaskFilter2 &filter) const;
    // The positions of `tasks` in that order.
    std::vector<qsizetype> sortOrder(const QList<TaskModel> &tasks, const TaskFilter2 &filter) const;
    int smartRank(const TaskModel &task) const;
    // 0 when neither has a due date, 1 when only a has none, -1 when only b
    // has none, else the two due instants compared.
    static int compareDue(const TaskModel &a, const TaskModel &b);
    // The label key of the task's smart-order section.
    QString section(const TaskModel &task) const;
    // The section keys in the order they are shown.
    static const QStringList &sectionOrder();
    // Tasks already in smart order, split into the non-empty sections.
    QList<TaskSection> sections(const QList<TaskModel> &sortedTasks) const;

    // ---- counts ----
    TaskStats stats(const QList<TaskModel> &visible) const;
    TaskChipCounts chipCounts(const QList<TaskModel> &visible, const TaskFilter2 &filter) const;
    // Some criterion, a group chip or a keyword is in force.
    bool isFiltered(const TaskFilter2 &filter) const;

private:
    friend class TaskListIndex;
    struct Pass; // what one filter pass reads again and again
    bool passes(const TaskModel &task, const TaskFilter2 &filter, bool chips, Pass &pass) const;
    bool keywordIn(const TaskModel &task, Pass &pass) const;
    TaskGroup2 groupFor(const TaskModel &task, const QDate &today) const;
    std::optional<int> daysLeftFrom(const TaskModel &task, const QDate &today) const;
    bool matchesDueFrom(const TaskModel &task, const QString &due, const QDate &today) const;
    QString sectionOn(const TaskModel &task, const QDate &today) const;

    const MemoryDataProvider &m_store;
    const LocalClock &m_clock;
    Lookup m_t;
};

// The tasks the member sees, prepared once per change of the tasks, the
// people, the language or the day: each task's group, days left, section and
// the lower-cased texts that the search reads, and each order once sorted.
// A pass with the filter, keyword and group chip of the moment then only
// reads these, in the order already sorted. The tasks are the store's own
// (shared, not copied) for an administrator.
class TaskListIndex {
public:
    explicit TaskListIndex(const TaskListRules &rules);

    const QList<TaskModel> &tasks() const { return m_tasks; }
    QDate today() const { return m_today; }
    TaskStats stats() const { return m_stats; }
    // Still made from the store's tasks and today's date as they stand.
    bool isCurrent(const TaskListRules &rules) const;

    struct Result {
        TaskChipCounts counts; // as TaskListRules::chipCounts
        QList<int> listed;     // positions in tasks(), as apply then sorted
    };
    Result apply(const TaskFilter2 &filter, const QString &keyword, std::optional<TaskGroup2> group) const;
    // The position in TaskListRules::sectionOrder() of the task's section.
    int sectionOf(int position) const { return m_entries[size_t(position)].section; }

private:
    struct Entry {
        TaskGroup2 group = TaskGroup2::noDate;
        std::optional<int> daysLeft;
        int section = 0;
        QString statusCode; // upper-cased
        QString title;      // lower-cased, as the search compares
        QString description;
        QString statusLabel;
        QStringList names;
    };
    const std::vector<int> &order(const TaskFilter2 &filter) const;
    // Whether each task's texts hold `keyword` (not empty), kept for the
    // last few keywords: a keyword that holds one of them (a letter typed
    // after it) reads again only the tasks that held that one.
    const std::vector<char> &holding(const QString &keyword) const;

    const TaskListRules &m_rules;
    QList<TaskModel> m_source; // the store's list it was made from
    QList<TaskModel> m_tasks;
    QDate m_today;
    TaskStats m_stats;
    std::vector<Entry> m_entries;
    mutable std::vector<std::pair<int, std::vector<int>>> m_orders; // by sort * 2 + descending
    mutable std::vector<std::pair<QString, std::vector<char>>> m_holding; // the latest last
};
