/*
 * Decides which tasks a member sees, groups them by status and due day, and filters, orders,
 * sections and counts them. The group found by groupFor drives the colours, the smart order, the
 * sections and the counters. TaskListRules works its answers out anew from the store and the
 * clock, while TaskListIndex keeps prepared texts, groups, orders and keyword hits for one
 * snapshot of the list and one day, so ask isCurrent before using an index again. Both filter
 * through taskPassesCriteria. Keywords must arrive in lower case, because only the task texts are
 * lowered here.
 */
#include "services/task_list_rules.h"

#include "helpers/helpers.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

const QString kDraft = QStringLiteral("DRAFT");

// The index of the status among taskStatusCodes() once upper-cased, or -1.
// ASCII texts are compared without a copy; others are upper-cased first.
int statusIndex(const QString &status)
{
    const QStringList &codes = taskStatusCodes();
    bool ascii = true;
    for (QChar c : status)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        for (int i = 0; i < codes.size(); ++i)
            if (status.compare(codes[i], Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Upper-casing can turn a non-ASCII letter into an ASCII one, as the dotless "ı" becomes "I",
    // which the case-insensitive comparison above would not match.
    return int(codes.indexOf(status.toUpper()));
}

// Indexes into taskStatusCodes().
enum StatusIndex { sDraft = 0, sTodo, sPending, sInProgress, sBlocked, sInReview, sTesting, sCompleted, sCancelled,
                   sArchived };

// The filter's criteria and the selected group chip, in the order of their
// cost; the days left, the group and the keyword are asked only when needed.
template<class Days, class Group, class Keyword>
bool taskPassesCriteria(const TaskModel &task, const QString &statusCode, const TaskFilter2 &filter, bool chips,
                        const std::optional<TaskGroup2> &selected, const QDate &today, Days days, Group group,
                        Keyword keyword)
{
    // The code must already be upper-cased, as the filter's codes are matched exactly. It may be
    // empty when the filter names no status, since it is not read then.
    if (!filter.statuses.isEmpty() && !filter.statuses.contains(statusCode))
        return false;
    // One shared person is enough; the task need not name all the chosen assignees.
    if (!filter.assignees.isEmpty()
        && std::none_of(filter.assignees.cbegin(), filter.assignees.cend(),
                        [&](const QString &key) { return task.listKeyPerson.contains(key); }))
        return false;
    if (!filter.due.isEmpty() && !TaskListRules::dueWindowHas(days(), filter.due, today))
        return false;
    if (!keyword())
        return false;
    // The important flag and the selected group count as chips. Callers that count tasks per chip
    // pass false, so that choosing one chip does not empty the counts of the others.
    if (chips) {
        if (filter.important && !task.isImportant)
            return false;
        if (selected && group() != *selected)
            return false;
    }
    return true;
}

QString replaced(QString text, const QString &placeholder, const QString &value)
{
    return text.replace(placeholder, value);
}

// The instants of many date-times in one pass. A value held as local time
// goes through the zone rules once per calendar day: on a day without a
// zone change the offset is the same from midnight to midnight, so the
// instant is that of the day's midnight plus the time of day. Days with a
// change (or out of the calendar's range) are converted value by value.
class InstantPass {
public:
    qint64 of(const DateTime &value)
    {
        if (value.isUtc())
            return value.toMicrosSinceEpoch();
        const int y = value.year();
        if (y < 1 || y > 9999)
            return value.toMicrosSinceEpoch();
        const int m = value.month();
        const int d = value.day();
        // Month stays below 16 and day below 32, so each date has its own key: 5 March 2024 gives
        // (2024 * 16 + 3) * 32 + 5 = 1036389.
        const qint64 key = (qint64(y) * 16 + m) * 32 + d;
        auto it = m_midnights.constFind(key);
        if (it == m_midnights.constEnd()) {
            std::optional<qint64> midnight;
            const std::optional<DateTime> start = DateTime::fromFields(y, m, d);
            if (start) {
                const qint64 a = start->toMicrosSinceEpoch();
                const qint64 b = start->addDays(1).toMicrosSinceEpoch();
                // A day on which the clocks move one hour lasts 23 or 25 hours and fails this
                // test. Its row is still stored, without a midnight, so the test is not repeated
                // for the next value of that day.
                if (b - a == qint64(86400) * 1000000)
                    midnight = a;
            }
            it = m_midnights.insert(key, midnight);
        }
        if (!*it)
            return value.toMicrosSinceEpoch();
        // The cast on the hour makes the whole product 64-bit; microseconds of a day do not fit in
        // an int. For example 14:05:09 is 50709 seconds, so 50709000000 microseconds are added to
        // midnight.
        const qint64 inDay = ((qint64(value.hour()) * 60 + value.minute()) * 60 + value.second()) * 1000000
                             + value.microsecond();
        return **it + inDay;
    }

private:
    QHash<qint64, std::optional<qint64>> m_midnights;
};
} // namespace

QString taskGroupName(TaskGroup2 group)
{
    switch (group) {
    case TaskGroup2::overdue:
        return QStringLiteral("overdue");
    case TaskGroup2::upcoming:
        return QStringLiteral("upcoming");
    case TaskGroup2::blocked:
        return QStringLiteral("blocked");
    case TaskGroup2::noDate:
        return QStringLiteral("noDate");
    case TaskGroup2::completed:
        return QStringLiteral("completed");
    case TaskGroup2::closed:
        return QStringLiteral("closed");
    }
    return {};
}

QString taskSortName(TaskSort2 sort)
{
    switch (sort) {
    case TaskSort2::smart:
        return QStringLiteral("smart");
    case TaskSort2::dueDate:
        return QStringLiteral("dueDate");
    case TaskSort2::title:
        return QStringLiteral("title");
    case TaskSort2::created:
        return QStringLiteral("created");
    case TaskSort2::updated:
        return QStringLiteral("updated");
    }
    return {};
}

const QStringList &taskStatusCodes()
{
    // The order must match StatusIndex, because statusIndex returns a position in this list and
    // groupFor switches on it. A code inserted here alone would shift the group of those after it.
    static const QStringList codes = {kDraft,
                                      QStringLiteral("TODO"),
                                      QStringLiteral("PENDING"),
                                      QStringLiteral("INPROGRESS"),
                                      QStringLiteral("BLOCKED"),
                                      QStringLiteral("INREVIEW"),
                                      QStringLiteral("TESTING"),
                                      QStringLiteral("COMPLETED"),
                                      QStringLiteral("CANCELLED"),
                                      QStringLiteral("ARCHIVED")};
    return codes;
}

const QStringList &taskFilterStatusCodes()
{
    static const QStringList codes = [] {
        // The filter offers the same codes with the draft moved to the end, so positions in this
        // list are not StatusIndex values.
        QStringList c = taskStatusCodes();
        c.removeFirst();
        c.append(kDraft);
        return c;
    }();
    return codes;
}

int TaskFilter2::activeCount() const
{
    // A list counts once however many values it holds, so the result runs from 0 to 4. The sort
    // order is not a filter and is left out.
    return int(important) + int(!statuses.isEmpty()) + int(!due.isEmpty()) + int(!assignees.isEmpty());
}

void TaskFilter2::toggle(QStringList &set, const QString &value)
{
    // removeAll returns how many entries it took out: zero means the value was not set and is
    // added, anything else means it has just been switched off.
    if (!set.removeAll(value))
        set.append(value);
}

QColor taskPersonColor(const QString &name)
{
    static const QRgb colors[] = {0xFF5C7CFA, 0xFF20C997, 0xFFF76707, 0xFFAE3EC9,
                                  0xFF1C7ED6, 0xFFE64980, 0xFF2F9E44};
    // FNV-1a over the UTF-16 code units: fixed for every run, unlike qHash.
    quint32 h = 2166136261u;
    for (QChar c : name) {
        // The multiplication wraps at 32 bits, as the hash requires. Names that differ only in
        // case hash as different names.
        h ^= c.unicode();
        h *= 16777619u;
    }
    // The divisor must equal the number of colours above. An empty name leaves the start value,
    // and 2166136261 % 7 is 2, the third colour.
    return QColor::fromRgba(colors[h % 7]);
}

// ---------------------------------------------------------------------------

TaskListRules::TaskListRules(const MemoryDataProvider &store, const LocalClock &clock, Lookup t)
    : m_store(store), m_clock(clock), m_t(std::move(t))
{
}

QDate TaskListRules::today() const
{
    return m_clock.now().toLocalTime().date();
}

QDate TaskListRules::day(const DateTime &value)
{
    // A local value keeps its own fields; a UTC one is converted first, since near midnight its
    // local date can be a day earlier or later.
    const DateTime local = value.isUtc() ? value.toLocal() : value;
    return QDate(local.year(), local.month(), local.day());
}

std::optional<int> TaskListRules::daysLeftFrom(const TaskModel &task, const QDate &today) const
{
    if (!task.dateNeedToBeDone)
        return std::nullopt;
    // Counts calendar days, not spans of 24 hours: at 23:50 a task due at 00:10 is already one day
    // away.
    return int(today.daysTo(day(*task.dateNeedToBeDone)));
}

std::optional<int> TaskListRules::daysLeft(const TaskModel &task) const
{
    return daysLeftFrom(task, today());
}

TaskGroup2 TaskListRules::groupFor(const TaskModel &task, const QDate &today) const
{
    // The status is judged before the date, so a blocked or completed task stays in its group
    // however late it is. The other codes, and a status not in the list (-1), are grouped by due
    // day.
    switch (statusIndex(task.status)) {
    case sDraft:
    case sTesting:
    case sCancelled:
    case sArchived:
        return TaskGroup2::closed;
    case sCompleted:
        return TaskGroup2::completed;
    case sBlocked:
        return TaskGroup2::blocked;
    default:
        break;
    }
    const std::optional<int> d = daysLeftFrom(task, today);
    if (!d)
        return TaskGroup2::noDate;
    // A task due today has 0 days left and still counts as upcoming; it turns overdue when the
    // date changes.
    return *d < 0 ? TaskGroup2::overdue : TaskGroup2::upcoming;
}

TaskGroup2 TaskListRules::groupOf(const TaskModel &task) const
{
    // Reads the clock on each call. Loops over many tasks take today() once and call groupFor, so
    // that one pass cannot judge tasks by two different days around midnight.
    return groupFor(task, today());
}

bool TaskListRules::isOpen(const TaskModel &task) const
{
    const TaskGroup2 g = groupOf(task);
    // Blocked and undated tasks count as open.
    return g != TaskGroup2::completed && g != TaskGroup2::closed;
}

QColor TaskListRules::groupColor(TaskGroup2 group, bool dark)
{
    switch (group) {
    case TaskGroup2::overdue:
        return QColor::fromRgba(dark ? 0xFFFF8A4C : 0xFFD9480F);
    case TaskGroup2::upcoming:
        return QColor::fromRgba(dark ? 0xFFFFC94D : 0xFFB7791F);
    case TaskGroup2::blocked:
        return QColor::fromRgba(dark ? 0xFFFF6B6B : 0xFFC92A2A);
    case TaskGroup2::noDate:
        return QColor::fromRgba(dark ? 0xFF63E6BE : 0xFF0B7A5C);
    case TaskGroup2::completed:
        return QColor::fromRgba(dark ? 0xFF69DB7C : 0xFF2B8A3E);
    case TaskGroup2::closed:
        return QColor::fromRgba(dark ? 0xFF91A7FF : 0xFF4263EB);
    }
    return {};
}

QColor TaskListRules::importantColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFFD43B : 0xFFE67700);
}

QString TaskListRules::dueLabel(const TaskModel &task) const
{
    return dueLabel(task, today());
}

QString TaskListRules::dueLabel(const TaskModel &task, const QDate &today) const
{
    const std::optional<int> d = daysLeftFrom(task, today);
    if (!d)
        return t(QStringLiteral("no_due"));
    const QString n = QStringLiteral("{n}");
    // The sign is dropped for the text: -3 days left fills {n} with 3.
    if (*d < 0)
        return replaced(t(QStringLiteral("late_days")), n, QString::number(-*d));
    if (*d == 0)
        return t(QStringLiteral("due_today_short"));
    if (*d == 1)
        return t(QStringLiteral("due_tomorrow"));
    // Two to six days ahead are worded as a number of days; from the seventh day on the date
    // itself is shown.
    if (*d <= 6)
        return replaced(t(QStringLiteral("due_in_days")), n, QString::number(*d));
    return formatDate(*task.dateNeedToBeDone, m_store.dateFormat());
}

std::optional<QString> TaskListRules::thumbKey(const TaskModel &task) const
{
    // The task's own picture comes first, then the first picture of its document. Later pictures
    // of the document are not tried, even when the first has no thumbnail.
    if (!task.picture.keyImageThumbnail.isEmpty())
        return task.picture.keyImageThumbnail;
    if (!task.keyDoc.isEmpty()) {
        const DocModel doc = m_store.getDoc(task.keyDoc);
        if (!doc.pictures.isEmpty() && !doc.pictures.first().keyImageThumbnail.isEmpty())
            return doc.pictures.first().keyImageThumbnail;
    }
    return std::nullopt;
}

QString TaskListRules::statusLabel(const QString &status) const
{
    // The upper-cased status is itself the key of its text, so each status code needs a row in the
    // label tables.
    return t(status.toUpper());
}

// ---------------------------------------------------------------------------

QList<TaskModel> TaskListRules::visibleBase() const
{
    const QString &me = m_store.currentUser().keyUser;
    // An administrator gets the whole list; other members get only the tasks that name them, in
    // the order of the store.
    if (m_store.getFamilyMember(me).admin)
        return m_store.tasks();
    QList<TaskModel> out;
    for (const TaskModel &task : m_store.tasks())
        if (task.listKeyPerson.contains(me))
            out.append(task);
    return out;
}

// Lookups that one pass over many tasks would otherwise repeat per task.
struct TaskListRules::Pass {
    // Must be set before the pass reaches passes(). keywordIn does not read it, which is why
    // matchesKeyword can leave it null.
    QDate today;
    QHash<QString, QString> statusLabels; // lower-cased label by status as stored
    std::optional<QHash<QString, QString>> names; // lower-cased name by user key
};

bool TaskListRules::matchesDueFrom(const TaskModel &task, const QString &due, const QDate &today) const
{
    if (due.isEmpty())
        return true;
    return dueWindowHas(daysLeftFrom(task, today), due, today);
}

bool TaskListRules::dueWindowHas(std::optional<int> d, const QString &due, const QDate &today)
{
    if (due.isEmpty())
        return true;
    // An undated task falls in no window; only an empty window lets it through.
    if (!d)
        return false;
    if (due == QLatin1String("overdue"))
        return *d < 0;
    if (due == QLatin1String("today"))
        return *d == 0;
    // Late tasks leave here, so "week" and "month" begin today and do not repeat what "overdue"
    // holds.
    if (*d < 0)
        return false;
    const QDate date = today.addDays(*d);
    // Weeks end on Sunday, day 7: on a Wednesday (3) the last day is today plus 4, and on a Sunday
    // it is today itself.
    if (due == QLatin1String("week"))
        return date <= today.addDays(7 - today.dayOfWeek());
    // The limit is the first day of the next month, excluded. Going through addMonths carries
    // December over into January of the next year.
    if (due == QLatin1String("month"))
        return date < QDate(today.year(), today.month(), 1).addMonths(1);
    // An unknown window keeps nothing but the dated tasks it cannot place.
    return false;
}

bool TaskListRules::matchesDue(const TaskModel &task, const QString &due) const
{
    return matchesDueFrom(task, due, today());
}

bool TaskListRules::keywordIn(const TaskModel &task, Pass &pass) const
{
    const QString &k = keyword;
    if (k.isEmpty())
        return true;
    if (task.title.toLower().contains(k) || task.description.toLower().contains(k))
        return true;
    // Keyed by the status as stored, so two spellings of one code simply get a row each with the
    // same label.
    auto label = pass.statusLabels.constFind(task.status);
    if (label == pass.statusLabels.constEnd())
        label = pass.statusLabels.insert(task.status, statusLabel(task.status).toLower());
    if (label->contains(k))
        return true;
    if (task.listKeyPerson.isEmpty())
        return false;
    // The names are gathered only when a search gets as far as the people of a task, then kept for
    // the rest of the pass.
    if (!pass.names) {
        // insert replaces an existing row, so walking the users backwards leaves the first of two
        // users with the same key.
        QHash<QString, QString> names;
        const QList<UserModel> &users = m_store.users();
        // The first user with a key wins, as getUser has it.
        for (auto it = users.crbegin(); it != users.crend(); ++it)
            names.insert(it->keyUser, it->name.toLower());
        pass.names = std::move(names);
    }
    // A key without a user gives an empty name, which cannot hold the keyword, as that is not
    // empty at this point.
    for (const QString &key : task.listKeyPerson)
        if (pass.names->value(key).contains(k))
            return true;
    return false;
}

bool TaskListRules::matchesKeyword(const TaskModel &task) const
{
    Pass pass;
    return keywordIn(task, pass);
}

bool TaskListRules::passes(const TaskModel &task, const TaskFilter2 &filter, bool chips, Pass &pass) const
{
    // The status is upper-cased only when the filter asks for statuses, and the lambdas put off
    // the due day, group and keyword work until the cheaper tests have passed.
    return taskPassesCriteria(
        task, filter.statuses.isEmpty() ? QString() : task.status.toUpper(), filter, chips, group, pass.today,
        [&] { return daysLeftFrom(task, pass.today); }, [&] { return groupFor(task, pass.today); },
        [&] { return keywordIn(task, pass); });
}

QList<TaskModel> TaskListRules::apply(const QList<TaskModel> &tasks, const TaskFilter2 &filter, bool chips) const
{
    Pass pass;
    // The clock is read once, so the whole list is filtered against the same day. Tasks that pass
    // keep their order.
    pass.today = today();
    QList<TaskModel> out;
    out.reserve(tasks.size());
    for (const TaskModel &task : tasks)
        if (passes(task, filter, chips, pass))
            out.append(task);
    return out;
}

int TaskListRules::smartRank(const TaskModel &task) const
{
    // These ranks must agree with rankOf in sortOrder, which orders by the same scale from a
    // table.
    switch (groupOf(task)) {
    case TaskGroup2::overdue:
        return 0;
    case TaskGroup2::blocked:
        return 1;
    case TaskGroup2::upcoming:
        return 2;
    case TaskGroup2::noDate:
        return 3;
    case TaskGroup2::completed:
        return 4;
    case TaskGroup2::closed:
        return 5;
    }
    return 5;
}

int TaskListRules::compareDue(const TaskModel &a, const TaskModel &b)
{
    const bool ha = a.dateNeedToBeDone.has_value();
    const bool hb = b.dateNeedToBeDone.has_value();
    if (!ha && !hb)
        return 0;
    // Undated tasks come after dated ones, and two undated tasks are equal, which leaves their
    // order to the caller's next criterion.
    if (!ha)
        return 1;
    if (!hb)
        return -1;
    const qint64 x = a.dateNeedToBeDone->toMicrosSinceEpoch();
    const qint64 y = b.dateNeedToBeDone->toMicrosSinceEpoch();
    return x < y ? -1 : (x > y ? 1 : 0);
}

void TaskListRules::sorted(QList<TaskModel> &tasks, const TaskFilter2 &filter) const
{
    // The order is complete before a task is moved. Each position occurs in it exactly once, so no
    // task is read again after it has been moved out.
    const std::vector<qsizetype> order = sortOrder(tasks, filter);
    QList<TaskModel> out;
    out.reserve(tasks.size());
    for (qsizetype i : order)
        out.append(std::move(tasks[i]));
    tasks = std::move(out);
}

std::vector<qsizetype> TaskListRules::sortOrder(const QList<TaskModel> &tasks, const TaskFilter2 &filter) const
{
    // Each task's sort key is worked out once (a local date-time's instant
    // goes through the zone rules), then positions are sorted.
    struct Key {
        qsizetype index;
        int rank;
        bool important;
        bool hasDue;
        qint64 due;
        qint64 stamp; // last update, or creation for that order
        QString title;
    };
    const QDate now = today();
    InstantPass instants;
    std::vector<Key> keys;
    keys.reserve(size_t(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TaskModel &t = tasks[i];
        Key k{i, 0, t.isImportant, t.dateNeedToBeDone.has_value(), 0, 0, {}};
        switch (filter.sort) {
        case TaskSort2::smart: {
            static constexpr int rankOf[] = {0, 2, 1, 3, 4, 5}; // by TaskGroup2
            k.rank = rankOf[int(groupFor(t, now))];
            k.stamp = instants.of(t.dateLatUpdated);
            // Only ranks 0 to 3, the open groups, compare due dates below; for completed and
            // closed tasks the conversion would be wasted.
            if (k.hasDue && k.rank <= 3)
                k.due = instants.of(*t.dateNeedToBeDone);
            break;
        }
        case TaskSort2::dueDate:
            if (k.hasDue)
                k.due = instants.of(*t.dateNeedToBeDone);
            break;
        case TaskSort2::title:
            k.title = t.title.toLower();
            break;
        case TaskSort2::created:
            k.stamp = instants.of(t.dateCreated);
            break;
        case TaskSort2::updated:
            k.stamp = instants.of(t.dateLatUpdated);
            break;
        }
        keys.push_back(std::move(k));
    }
    // Has no effect on the smart order, which has a single direction.
    const bool desc = filter.descending;
    // compareDue over the keys: undated after dated.
    auto dueOrder = [](const Key &x, const Key &y) {
        if (!x.hasDue || !y.hasDue)
            return x.hasDue == y.hasDue ? 0 : (x.hasDue ? -1 : 1);
        return x.due < y.due ? -1 : (x.due > y.due ? 1 : 0);
    };
    auto newest = [](const Key &x, const Key &y) { return x.stamp > y.stamp ? -1 : (x.stamp < y.stamp ? 1 : 0); };
    auto less = [&](const Key &x, const Key &y) -> bool {
        int c = 0;
        switch (filter.sort) {
        case TaskSort2::smart:
            // The smart order compares rank, then importance, then due date for open tasks, then
            // the latest update. An important task due next week thus comes before an ordinary one
            // due tomorrow, but after one that is overdue.
            if (x.rank != y.rank)
                return x.rank < y.rank;
            if (x.important != y.important)
                return x.important;
            if (x.rank <= 3)
                c = dueOrder(x, y);
            // Reached with 0 for equal due dates, for undated tasks and for the completed and
            // closed ranks.
            if (c == 0)
                c = newest(x, y);
            return c < 0;
        case TaskSort2::dueDate:
            c = dueOrder(x, y);
            // Descending swaps only two dated tasks, so undated ones stay last in both directions.
            // Equal keys give false either way round, as the sort requires of its comparison.
            return x.hasDue && y.hasDue && desc ? c > 0 : c < 0;
        case TaskSort2::title:
            c = x.title.compare(y.title, Qt::CaseSensitive);
            return desc ? c > 0 : c < 0;
        case TaskSort2::created:
        case TaskSort2::updated:
            // Newest comes first without the flag; descending turns this into oldest first.
            c = newest(x, y);
            return desc ? c > 0 : c < 0;
        }
        return false;
    };
    // Ties keep the order of the input. TaskListIndex::apply relies on this when it filters a list
    // that is already sorted.
    std::stable_sort(keys.begin(), keys.end(), less);
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const Key &k : keys)
        order.push_back(k.index);
    return order;
}

QString TaskListRules::section(const TaskModel &task) const
{
    return sectionOn(task, today());
}

QString TaskListRules::sectionOn(const TaskModel &task, const QDate &now) const
{
    switch (groupFor(task, now)) {
    case TaskGroup2::completed:
    case TaskGroup2::closed:
        return QStringLiteral("sec_done");
    case TaskGroup2::blocked:
        return QStringLiteral("sec_blocked");
    case TaskGroup2::noDate:
        return QStringLiteral("sec_nodate");
    default:
        break;
    }
    // Only overdue and upcoming tasks get here, and both have a due date, so the fallback 0 merely
    // satisfies the optional.
    const int d = daysLeftFrom(task, now).value_or(0);
    if (d < 0)
        return QStringLiteral("sec_overdue");
    if (d == 0)
        return QStringLiteral("sec_today");
    // This section covers the next seven days, unlike the "week" filter, which ends on Sunday. A
    // task six days ahead can therefore be listed here and fail that filter.
    if (d <= 7)
        return QStringLiteral("sec_week");
    return QStringLiteral("sec_later");
}

const QStringList &TaskListRules::sectionOrder()
{
    // Must hold each key that sectionOn can return: sections() uses the position found here as an
    // index, and a missing key would give -1.
    static const QStringList order = {QStringLiteral("sec_overdue"), QStringLiteral("sec_blocked"),
                                      QStringLiteral("sec_today"),   QStringLiteral("sec_week"),
                                      QStringLiteral("sec_later"),   QStringLiteral("sec_nodate"),
                                      QStringLiteral("sec_done")};
    return order;
}

QList<TaskSection> TaskListRules::sections(const QList<TaskModel> &sortedTasks) const
{
    const QStringList &order = sectionOrder();
    QList<TaskSection> all;
    for (const QString &key : order)
        all.append(TaskSection{key, {}});
    const QDate now = today();
    // Each task's section once; then each section filled at its final size.
    std::vector<int> of(size_t(sortedTasks.size()));
    std::vector<qsizetype> sizes(size_t(order.size()), 0);
    for (qsizetype i = 0; i < sortedTasks.size(); ++i) {
        of[size_t(i)] = int(order.indexOf(sectionOn(sortedTasks[i], now)));
        ++sizes[size_t(of[size_t(i)])];
    }
    for (qsizetype s = 0; s < all.size(); ++s)
        all[s].tasks.reserve(sizes[size_t(s)]);
    // Appending in list order keeps the sorting inside each section.
    for (qsizetype i = 0; i < sortedTasks.size(); ++i)
        all[of[size_t(i)]].tasks.append(sortedTasks[i]);
    QList<TaskSection> out;
    // Empty sections are dropped, so the result may have fewer entries than sectionOrder and its
    // positions are not those of that list.
    for (TaskSection &s : all)
        if (!s.tasks.isEmpty())
            out.append(std::move(s));
    return out;
}

// ---------------------------------------------------------------------------

TaskStats TaskListRules::stats(const QList<TaskModel> &visible) const
{
    const QDate now = today();
    TaskStats s;
    for (const TaskModel &task : visible) {
        const TaskGroup2 g = groupFor(task, now);
        const bool open = g != TaskGroup2::completed && g != TaskGroup2::closed;
        if (open) {
            ++s.open;
            // An optional without a value does not equal 0, so undated tasks are not counted. A
            // blocked task due today is counted as open and as today.
            if (daysLeftFrom(task, now) == 0)
                ++s.today;
        }
        // Goes by the group, so a blocked task past its date is not counted as overdue.
        if (g == TaskGroup2::overdue)
            ++s.overdue;
    }
    return s;
}

TaskChipCounts TaskListRules::chipCounts(const QList<TaskModel> &visible, const TaskFilter2 &filter) const
{
    Pass pass;
    pass.today = today();
    TaskChipCounts c;
    for (const TaskModel &task : visible) {
        // The chips are left out here, so each count shows what its chip would list under the rest
        // of the filter and the keyword.
        if (!passes(task, filter, false, pass))
            continue;
        ++c.all;
        if (task.isImportant)
            ++c.important;
        // A task falls in exactly one group, so the group counts add up to all; the important
        // count overlaps them.
        ++c.groups[size_t(groupFor(task, pass.today))];
    }
    return c;
}

bool TaskListRules::isFiltered(const TaskFilter2 &filter) const
{
    return filter.activeCount() >= 1 || group.has_value() || !keyword.isEmpty();
}

// ---------------------------------------------------------------------------

TaskListIndex::TaskListIndex(const TaskListRules &rules)
    : m_rules(rules), m_source(rules.store().tasks()), m_tasks(rules.visibleBase()), m_today(rules.today()),
      m_stats(rules.stats(m_tasks))
{
    const QStringList &sectionKeys = TaskListRules::sectionOrder();
    QHash<QString, QString> statusLabels; // by status as stored
    QHash<QString, QString> names;        // lower-cased, by user key
    const QList<UserModel> &users = rules.store().users();
    // The first user with a key wins, as getUser has it.
    for (auto it = users.crbegin(); it != users.crend(); ++it)
        names.insert(it->keyUser, it->name.toLower());
    m_entries.reserve(size_t(m_tasks.size()));
    // as_const keeps the loop from detaching the list, which may still share its data with the
    // store's.
    for (const TaskModel &task : std::as_const(m_tasks)) {
        Entry e;
        e.group = rules.groupFor(task, m_today);
        e.daysLeft = rules.daysLeftFrom(task, m_today);
        e.section = int(sectionKeys.indexOf(rules.sectionOn(task, m_today)));
        e.statusCode = task.status.toUpper();
        e.title = task.title.toLower();
        e.description = task.description.toLower();
        auto label = statusLabels.constFind(task.status);
        if (label == statusLabels.constEnd())
            label = statusLabels.insert(task.status, rules.statusLabel(task.status).toLower());
        e.statusLabel = *label;
        // Names keep one entry per person key; a key without a user adds an empty name that no
        // keyword matches.
        for (const QString &key : task.listKeyPerson)
            e.names.append(names.value(key));
        // Entries are added in task order, so entry i describes task i. order(), holding() and
        // apply() use one index for both.
        m_entries.push_back(std::move(e));
    }
}

bool TaskListIndex::isCurrent(const TaskListRules &rules) const
{
    // The store replaces or detaches its list on every change, so a list it
    // still shares with this one has not changed.
    const QList<TaskModel> &now = rules.store().tasks();
    // Comparing addresses is enough because m_source still holds the old data: its memory cannot
    // be given to a new list meanwhile. The day is compared as well, since groups, sections and
    // days left change at midnight without a change of the list.
    return now.constData() == m_source.constData() && now.size() == m_source.size() && rules.today() == m_today;
}

const std::vector<int> &TaskListIndex::order(const TaskFilter2 &filter) const
{
    // Gives each pair of sort and direction its own number: sort value 3 gives 6 ascending and 7
    // descending. An order stays valid for the life of the index, as its tasks do not change.
    const int key = int(filter.sort) * 2 + int(filter.descending);
    for (const auto &[k, order] : m_orders)
        if (k == key)
            return order;
    std::vector<int> order;
    order.reserve(size_t(m_tasks.size()));
    for (qsizetype i : m_rules.sortOrder(m_tasks, filter))
        order.push_back(int(i));
    m_orders.emplace_back(key, std::move(order));
    return m_orders.back().second;
}

const std::vector<char> &TaskListIndex::holding(const QString &keyword) const
{
    for (auto it = m_holding.begin(); it != m_holding.end(); ++it)
        if (it->first == keyword) {
            // Moves the keyword just used to the end, so the front is the one unused for longest
            // and the first to be dropped. The returned reference is into this cache and must not
            // be kept across another call.
            std::rotate(it, it + 1, m_holding.end());
            return m_holding.back().second;
        }
    // Texts that hold the keyword hold every part of it: only the tasks that
    // held the longest keyword kept inside this one can hold it.
    const std::vector<char> *within = nullptr;
    qsizetype longest = 0;
    // While "in" is typed on to "invoice", each step tests only the tasks that matched the step
    // before. Starting from length 0 leaves out an empty keyword.
    for (const auto &[earlier, holds] : m_holding)
        if (earlier.size() > longest && keyword.contains(earlier)) {
            within = &holds;
            longest = earlier.size();
        }
    std::vector<char> held(m_entries.size(), 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (within && !(*within)[i])
            continue;
        const Entry &e = m_entries[i];
        held[i] = e.title.contains(keyword) || e.description.contains(keyword) || e.statusLabel.contains(keyword)
                  || std::any_of(e.names.cbegin(), e.names.cend(),
                                 [&](const QString &name) { return name.contains(keyword); });
    }
    constexpr size_t keywordsKept = 4;
    // Dropping an entry has to wait until here, because the loop above still reads an older one
    // through within.
    if (m_holding.size() >= keywordsKept)
        m_holding.erase(m_holding.begin());
    m_holding.emplace_back(keyword, std::move(held));
    return m_holding.back().second;
}

TaskListIndex::Result TaskListIndex::apply(const TaskFilter2 &filter, const QString &keyword,
                                           std::optional<TaskGroup2> group) const
{
    // Filtering the sorted list keeps the order that sorting the filtered
    // list gives: the sort is stable.
    Result r;
    // A null pointer means no keyword, and every task then matches.
    const std::vector<char> *held = keyword.isEmpty() ? nullptr : &holding(keyword);
    for (int i : order(filter)) {
        const TaskModel &task = m_tasks[i];
        const Entry &e = m_entries[size_t(i)];
        auto days = [&] { return e.daysLeft; };
        auto groupOf = [&] { return e.group; };
        auto matches = [&] { return !held || (*held)[size_t(i)]; };
        // Tested without the chips, because the counts below must include tasks that the selected
        // chips hide.
        if (!taskPassesCriteria(task, e.statusCode, filter, false, group, m_today, days, groupOf, matches))
            continue;
        ++r.counts.all;
        if (task.isImportant)
            ++r.counts.important;
        ++r.counts.groups[size_t(e.group)];
        // The chips are applied only now, to the listed tasks. What is listed is the task's
        // position in the index, not the task itself.
        if ((!filter.important || task.isImportant) && (!group || e.group == *group))
            r.listed.append(i);
    }
    return r;
}
