// Opening the task list over 10,000 generated tasks at 1280 x 800: from the
// screen's creation to its first frame with the first screen of cards
// (filter, sort, sections, the layout of every row and the cards in view).
// Prints the median over several openings and how many cards were built;
// target under 100 ms. Then one keystroke in the search field, to its
// frame: target under 16 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "app/tasks/task_card2.h"
#include "app/tasks/tasks2_page.h"
#include "providers/memory_data_provider.h"
#include "services/local_clock.h"
#include "ui_base/motion.h"

namespace {
// Processor time of this thread: unlike the wall clock it does not count the
// time other programs on a busy machine take from us.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void fill()
{
    MemoryDataProvider &store = MemoryDataProvider::instance();
    std::mt19937 rng(11);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    QList<UserModel> users;
    FamilyModel family;
    for (int i = 0; i < 12; ++i) {
        UserModel u;
        u.keyUser = QStringLiteral("user-%1").arg(i);
        u.name = QStringLiteral("Member %1").arg(i);
        users.append(u);
        FamilyMemberModel m;
        m.keyUser = u.keyUser;
        m.admin = i == 0;
        family.members.append(m);
    }
    store.setUsers(users);
    store.setCurrentFamily(family);
    store.setCurrentUser(users.first());
    QList<TaskModel> tasks;
    for (int i = 0; i < 10000; ++i) {
        TaskModel t = newTaskModel();
        t.keyTask = QStringLiteral("task-%1").arg(i);
        t.title = QStringLiteral("Generated task number %1 with a title").arg(i);
        t.status = taskStatusCodes()[between(0, 9)];
        if (between(0, 4) != 0)
            t.dateNeedToBeDone = DateTime::fromFields(2025, between(1, 12), between(1, 28), between(0, 23));
        t.isImportant = between(0, 5) == 0;
        for (int k = between(0, 3); k > 0; --k)
            t.listKeyPerson.append(users[between(0, 11)].keyUser);
        tasks.append(t);
    }
    store.setTaks(tasks);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Motion::setInstantForTests(true);
    Tasks2Page::setClockForTests(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0))));
    fill();
    std::vector<double> times;
    std::vector<double> wall;
    std::vector<double> keys;
    int cards = 0;
    for (int round = 0; round < 8; ++round) {
        Navigator nav;
        nav.resize(1280, 800);
        nav.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const double c0 = threadCpuMs();
        auto *page = new Tasks2Page();
        nav.replaceAll(page, Transition::none());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        (void)nav.grab(); // the first frame
        times.push_back(threadCpuMs() - c0);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cards = int(page->listView()->cards().size());
        // One keystroke in the search field, to the next frame ("7" keeps
        // about a third of the titles).
        const double k0 = threadCpuMs();
        page->searchEdit()->setText(QStringLiteral("7"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        (void)nav.grab();
        keys.push_back(threadCpuMs() - k0);
    }
    std::sort(times.begin(), times.end());
    std::sort(wall.begin(), wall.end());
    std::sort(keys.begin(), keys.end());
    std::printf("open the list of 10,000 tasks (first frame)  processor median %7.2f ms   best %7.2f ms   "
                "(target < 100 ms); wall median %7.2f ms\n",
                times[times.size() / 2], times.front(), wall[wall.size() / 2]);
    std::printf("cards built for the first screen: %d of %d listed\n", cards, 10000);
    std::printf("a keystroke in the search field (filter to the next frame)  processor median %7.2f ms   best %7.2f ms   "
                "(target < 16 ms)\n",
                keys[keys.size() / 2], keys.front());
    return cards > 0 ? 0 : 1;
}
