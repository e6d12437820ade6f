// Opening the task list over 10,000 generated tasks at 1280 x 800: from the
// screen's creation to its first frame with the first screen of cards
// (filter, sort, sections, the layout of every row and the cards in view).
// Prints the median over several openings and how many cards were built;
// target under 100 ms. Then keystrokes in the search field, each to the end
// of the paint pass that shows its result in the window (the event loop run
// until a paint reached the list and a further pass painted nothing): a
// first letter, a second and a third, and the one that empties the field
// (all 10,000 back). Target under 16 ms each. Printed beside them: the
// paint events, the pixels they covered and the widgets polished per
// keystroke, and what a whole-window grab costs (the way the keystroke was
// once timed).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>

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

// Counts what the event loop delivers while armed: paint events (and the
// area they cover), polishes, and when the last paint that reached the list
// ended.
class KeyWatch : public QObject {
public:
    bool armed = false;
    int paints = 0, polishes = 0;
    double area = 0;
    bool listPainted = false;
    void arm()
    {
        armed = true;
        paints = polishes = 0;
        area = 0;
        listPainted = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!armed)
            return false;
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += double(r.width()) * r.height();
            for (const QObject *o = watched; o; o = o->parent())
                if (o->objectName() == QLatin1String("taskList"))
                    listPainted = true;
        } else if (event->type() == QEvent::Polish) {
            ++polishes;
        }
        return false;
    }
};

struct Key {
    double cpuMs = 0;
    int paints = 0, polishes = 0;
    double area = 0;
};

// Types `text` into the search field (as one change) and runs the event loop
// until the list has been painted and a further pass paints nothing (kept
// out of line so that a profile shows what a keystroke costs).
__attribute__((noinline)) Key typeAndPaint(KeyWatch &watch, QLineEdit *edit, const QString &text)
{
    QCoreApplication::processEvents();
    watch.arm();
    const double c0 = threadCpuMs();
    edit->setText(text);
    int quiet = 0;
    for (int pass = 0; pass < 50 && quiet < 2; ++pass) {
        const int before = watch.paints;
        QCoreApplication::processEvents();
        quiet = watch.listPainted && watch.paints == before ? quiet + 1 : 0;
    }
    Key k{threadCpuMs() - c0, watch.paints, watch.polishes, watch.area};
    watch.armed = false;
    return k;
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
    // The keystrokes after each opening: a first, second and third letter
    // ("7" keeps about a third of the titles), then the field emptied.
    const QStringList typed{QStringLiteral("7"), QStringLiteral("71"), QStringLiteral("712"), QString()};
    std::vector<std::vector<Key>> keys(size_t(typed.size()));
    std::vector<double> grabs;
    KeyWatch watch;
    app.installEventFilter(&watch);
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
        for (qsizetype i = 0; i < typed.size(); ++i)
            keys[size_t(i)].push_back(typeAndPaint(watch, page->searchEdit(), typed[i]));
        const double g0 = threadCpuMs();
        (void)nav.grab();
        grabs.push_back(threadCpuMs() - g0);
    }
    // The middle of the rounds (sorted in place).
    auto median = [](std::vector<double> &v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(times.begin(), times.end());
    std::sort(wall.begin(), wall.end());
    std::printf("open the list of 10,000 tasks (first frame)  processor median %7.2f ms   best %7.2f ms   "
                "(target < 100 ms); wall median %7.2f ms\n",
                times[times.size() / 2], times.front(), wall[wall.size() / 2]);
    std::printf("cards built for the first screen: %d of %d listed\n", cards, 10000);
    const char *names[] = {"first letter (\"7\")", "second letter (\"71\")", "third letter (\"712\")",
                           "emptied (all back)"};
    for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<double> cpu, paints, area, polishes;
        for (const Key &k : keys[i]) {
            cpu.push_back(k.cpuMs);
            paints.push_back(k.paints);
            area.push_back(k.area / 1e3);
            polishes.push_back(k.polishes);
        }
        std::printf("keystroke, %-22s to its painted frame  processor median %7.2f ms   best %7.2f ms   "
                    "(target < 16 ms); paints %4.0f  painted %6.0f kpx  polished %4.0f\n",
                    names[i], median(cpu), *std::min_element(cpu.begin(), cpu.end()), median(paints), median(area),
                    median(polishes));
    }
    std::printf("for scale: a whole-window grab at rest  processor median %7.2f ms\n", median(grabs));
    return cards > 0 ? 0 : 1;
}
