// One keystroke in the task list's search over 10,000 generated tasks: the
// visibility pass, the filter with the keyword, the smart sort and the
// sections, as the screen runs them at every change. Prints the median and
// the 95th percentile of the processor time; target under 16 ms (one frame
// at 60 Hz).
#include "providers/memory_data_provider.h"
#include "services/local_clock.h"
#include "services/task_list_labels.h"
#include "services/task_list_rules.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {
constexpr int kTasks = 10000;

// Processor time of the calling thread in milliseconds, so turns taken by other programs are not
// counted. Only the difference of two readings means anything; 2 s and 500,000,000 ns give 2500.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The seed is fixed and one generator serves all draws, so the same build gets the same tasks on
// each run. Adding or moving a draw changes the data after it, and timings from before and after
// can no longer be compared.
void fill(MemoryDataProvider &store)
{
    std::mt19937 rng(7);
    // Both bounds are included: between(0, 2) == 0 holds about one time in three.
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QList<UserModel> users;
    FamilyModel family;
    for (int i = 0; i < 12; ++i) {
        UserModel u;
        u.keyUser = QStringLiteral("user-%1").arg(i);
        u.name = QStringLiteral("Member %1 Lastname").arg(i);
        users.append(u);
        FamilyMemberModel m;
        m.keyUser = u.keyUser;
        m.admin = i == 0;
        family.members.append(m);
    }
    store.setUsers(users);
    store.setCurrentFamily(family);
    store.setCurrentUser(users.first());
    // The draws below run from 0 to 13 to match these 14 words, so the bounds must follow when the
    // list changes.
    static const char *words[] = {"invoice", "school", "insurance", "garden", "renew", "passport", "bank",
                                  "doctor",  "tax",    "car",       "boiler", "contract", "meeting", "échéance"};
    const QStringList &codes = taskStatusCodes();
    QList<TaskModel> tasks;
    for (int i = 0; i < kTasks; ++i) {
        TaskModel t = newTaskModel();
        t.keyTask = QStringLiteral("task-%1").arg(i);
        t.title = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(words[between(0, 13)]),
                                                 QString::fromUtf8(words[between(0, 13)]), QString::number(i));
        if (between(0, 2) == 0)
            t.description = QStringLiteral("Details about the %1 to check before the due date.")
                                .arg(QString::fromUtf8(words[between(0, 13)]));
        // Relies on at least ten status codes.
        t.status = codes[between(0, 9)];
        if (between(0, 4) != 0)
            t.dateNeedToBeDone = DateTime::fromFields(2025, between(1, 12), between(1, 28), between(0, 23));
        t.isImportant = between(0, 5) == 0;
        for (int k = between(0, 3); k > 0; --k)
            t.listKeyPerson.append(users[between(0, 11)].keyUser);
        // Days stop at 28, so the date exists in whichever month is drawn and the result can be
        // dereferenced.
        t.dateLatUpdated = *DateTime::fromFields(2025, between(1, 3), between(1, 28));
        tasks.append(t);
    }
    store.setTaks(tasks);
}

// Sorts its own copy and picks by index, so it needs at least one value. The 210 samples of one
// order (30 rounds of 7 texts) give v[105] as the median and v[199] as the 95th percentile.
void report(const char *what, std::vector<double> v, double target)
{
    std::sort(v.begin(), v.end());
    std::printf("%-44s median %7.2f ms   p95 %7.2f ms   (target < %.0f ms)\n", what, v[v.size() / 2],
                v[v.size() * 95 / 100], target);
}
} // namespace

int main()
{
    MemoryDataProvider store;
    fill(store);
    // A fixed moment in the middle of the year the due dates are drawn from: some tasks are late
    // and some are still to come, whatever day the benchmark runs.
    ManualLocalClock clock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    TaskListRules rules(store, clock, [&store](const QString &key) {
        return taskListLabel(store.language(), key).value_or(QStringLiteral("Error: ") + key);
    });
    const QStringList typed = {QString(), QStringLiteral("t"), QStringLiteral("ta"), QStringLiteral("tax"),
                               QStringLiteral("member 3"), QStringLiteral("to do"), QStringLiteral("é")};
    for (TaskSort2 sort : {TaskSort2::smart, TaskSort2::title}) {
        TaskFilter2 filter;
        filter.sort = sort;
        std::vector<double> times;
        int listed = 0;
        for (int round = 0; round < 30; ++round) {
            for (const QString &k : typed) {
                const double t0 = threadCpuMs();
                rules.keyword = k;
                const QList<TaskModel> visible = rules.visibleBase();
                QList<TaskModel> list = rules.apply(visible, filter);
                rules.sorted(list, filter);
                // Title order has no sections; the whole list goes into a single one so that the
                // code below reads both orders alike.
                const QList<TaskSection> sections =
                    sort == TaskSort2::smart ? rules.sections(list) : QList<TaskSection>{TaskSection{{}, list}};
                // The counts and statistics start from the visible tasks, not from the filtered
                // list.
                const TaskChipCounts counts = rules.chipCounts(visible, filter);
                const TaskStats stats = rules.stats(visible);
                // Takes a number from the results so that they are used; the sum is tested after
                // the loop.
                listed += int(sections.size()) + counts.all + stats.open;
                times.push_back(threadCpuMs() - t0);
            }
        }
        report(sort == TaskSort2::smart ? "keystroke, smart order with sections" : "keystroke, title order", times, 16);
        if (listed < 0)
            return 1;
    }
    return 0;
}
