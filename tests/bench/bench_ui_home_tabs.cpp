// Switching between home's documents and passwords tabs as a member does it:
// a click on the tab control, then the time until the new tab has been
// painted in place in a 1,280 x 800 window. Beside it, in the same process,
// the same click on a plain QTabWidget whose two pages hold as many rows of
// plain labels (the same texts) in a scroll area. Home is signed in as the
// demo administrator against the stand-in, with the demo family's records
// plus copies of its documents and of its vault entries (48 documents, 44
// entries); the personal key is on the device.
//
// "Painted" is the end of the first paint pass that reaches the new tab's
// body (a widget inside "passwordsTab" or "documentsTab", or inside the
// yardstick's page). The switch has no animation of its own; the ambient
// motion of the hero is off (reduced motion) so that only the switch is
// measured. Also printed: the switch to the passwords tab until its
// refreshed list (the key check and the load that every switch to it starts)
// has been painted, and what one switch costs in paint events, layout
// requests and newly polished widgets. Target: at most 1.5 times the
// yardstick. Printed only.
//
// On a loaded machine the rounds stop once the time allowed is spent (well
// inside the test's time limit) and the figures of the rounds done are
// printed with their number; whatever keeps it from measuring (no sign-in,
// home not ready, a switch that never paints, a crash) is printed as its
// reason.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/passwords_tab.h"
#include "app/dashboard/documents_tab_view.h"
#include "helpers/helpers.h"
#include "helpers/personal_key.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/doc_query.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "standin_sign_in.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

namespace {
// What the benchmark is doing, for the line a crash prints.
const char *volatile g_step = "starting";

void sayWhyAndDie(int signal)
{
    const auto say = [](const char *text) {
        size_t n = 0;
        while (text[n])
            ++n;
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text, n);
    };
    say("bench_ui_home_tabs: not measured: the program died of ");
    say(signal == SIGSEGV ? "a segmentation fault" : signal == SIGABRT ? "an abort" : signal == SIGBUS ? "a bus error"
                                                                                                       : "a signal");
    say(" while ");
    say(g_step);
    say("\n");
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void sayWhyOnCrash()
{
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ::signal(signal, sayWhyAndDie);
}

constexpr int kRounds = 15;
// The most the measured rounds may take together, and a switch's paint.
constexpr qint64 kRoundsBudgetMs = 120000;
constexpr qint64 kSwitchWaitMs = 10000;
constexpr int kDocCopies = 3;   // copies of each demo document besides it
constexpr int kEntryCopies = 10; // copies of each of the member's demo entries

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Watches every event of the application while a switch runs: when a paint
// reaches a widget that `isTarget` accepts, and how many paint, layout and
// polish events were delivered.
class SwitchWatch : public QObject {
public:
    std::function<bool(const QWidget *)> isTarget;
    QElapsedTimer clock;
    double firstPaintMs = -1;
    double lastPaintMs = -1;
    double lastPaintCpuMs = 0;
    int paints = 0, layouts = 0, polishes = 0;

    void arm(std::function<bool(const QWidget *)> target)
    {
        isTarget = std::move(target);
        firstPaintMs = lastPaintMs = -1;
        paints = layouts = polishes = 0;
        clock.start();
    }
    void disarm() { isTarget = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isTarget)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            ++paints;
            if (watched->isWidgetType() && isTarget(static_cast<QWidget *>(watched))) {
                const double now = double(clock.nsecsElapsed()) / 1e6;
                if (firstPaintMs < 0)
                    firstPaintMs = now;
                lastPaintMs = now;
                lastPaintCpuMs = threadCpuMs();
            }
            break;
        case QEvent::LayoutRequest:
            ++layouts;
            break;
        case QEvent::Polish:
            ++polishes;
            break;
        default:
            break;
        }
        return false;
    }
};

// Whether `w` is `name` or lies inside a widget of that name.
bool inside(const QWidget *w, const char *name)
{
    for (const QObject *o = w; o; o = o->parent())
        if (o->objectName() == QLatin1String(name))
            return true;
    return false;
}

struct Switch {
    bool painted = false; // the new tab was painted within kSwitchWaitMs
    double wallMs = 0;  // click to the end of the first paint of the new tab
    double cpuMs = 0;   // processor time of the interface thread, same span
    double settledMs = 0; // click to the last paint of the tab before rest
    double settledCpuMs = 0;
    int paints = 0, layouts = 0, polishes = 0;
};

// Clicks `control` at its centre and runs the event loop until a paint
// reached the target, then (when `settle`) until nothing happened for
// 300 ms, to find the tab's last paint.
Switch clickAndWait(SwitchWatch &watch, QWidget *control, QPoint at, std::function<bool(const QWidget *)> target,
                    bool settle)
{
    Switch s;
    QCoreApplication::processEvents();
    watch.arm(std::move(target));
    const double c0 = threadCpuMs();
    QTest::mouseClick(control, Qt::LeftButton, {}, at);
    while (watch.firstPaintMs < 0 && watch.clock.elapsed() < kSwitchWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    s.painted = watch.firstPaintMs >= 0;
    s.wallMs = double(watch.clock.nsecsElapsed()) / 1e6;
    s.cpuMs = threadCpuMs() - c0;
    s.paints = watch.paints;
    s.layouts = watch.layouts;
    s.polishes = watch.polishes;
    if (settle) {
        double lastSeen = watch.lastPaintMs;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300 && watch.clock.elapsed() < kSwitchWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            if (watch.lastPaintMs != lastSeen) {
                lastSeen = watch.lastPaintMs;
                quiet.restart();
            }
        }
        s.settledMs = watch.lastPaintMs;
        s.settledCpuMs = watch.lastPaintCpuMs - c0;
    }
    watch.disarm();
    return s;
}

QWidget *shownChild(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The yardstick's page: rows of plain labels in a scroll area.
QWidget *labelPage(const QStringList &rows, const QString &name)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    for (const QString &text : rows)
        col->addWidget(new QLabel(text));
    col->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

// More of the demo family: copies of its documents and of the member's
// vault entries under new keys, with a number in their visible texts.
void growFamily(standin::Backend &backend, const QString &member)
{
    backend.withData([&](standin::FamilyData &d) {
        const QList<Json> docs = d.docs;
        for (int copy = 1; copy <= kDocCopies; ++copy)
            for (const Json &doc : docs) {
                Json j = doc;
                const std::string suffix = "-copy" + std::to_string(copy);
                j["keyDoc"] = j.value("keyDoc", std::string()) + suffix;
                j["keyDocAI"] = j.value("keyDocAI", std::string()) + suffix;
                if (j.contains("description") && j["description"].is_string())
                    j["description"] = j["description"].get<std::string>() + " (" + std::to_string(copy) + ")";
                d.docs.append(j);
            }
        const QList<Json> pwds = d.pwds;
        for (int copy = 1; copy <= kEntryCopies; ++copy)
            for (const Json &entry : pwds) {
                if (QString::fromStdString(entry.value("keyUser", std::string())) != member)
                    continue;
                Json j = entry;
                j["keyPwd"] = entry.value("keyPwd", std::string()) + "-copy" + std::to_string(copy);
                j["isFavorite"] = false;
                for (Json &v : j["lstValues"]) {
                    const std::string value = v.value("value", std::string());
                    if (value.rfind("enc1:", 0) != 0) {
                        v["value"] = value + " " + std::to_string(copy);
                        break;
                    }
                }
                d.pwds.append(j);
            }
    });
}
} // namespace

int main(int argc, char **argv)
{
    // Each line reaches the log at once, also when the run is cut short.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    sayWhyOnCrash();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Motion::setPreference(std::make_unique<FixedMotionPreference>(true));
    Delay::setManualForTests(true);
    auto secure = std::make_shared<MemorySecureStore>();
    SecureStore::setShared(secure);
    standin::Backend backend;
    g_step = "signing in on the stand-in";
    if (!benchsetup::signInDemoAdmin(backend))
        return 1;
    MemoryDataProvider &store = MemoryDataProvider::instance();
    AppService service;
    const QString member = store.currentUser().keyUser;
    growFamily(backend, member);
    store.setDocs(hbtest::awaitTask(service.getDocs()));
    // The personal key on this device.
    const KeyBytes dataKey =
        personalkey::deriveDataKey(KeyBytes(standin::Backend::demoSecurityKey()), standin::Backend::demoPhrase());
    secure->entries.insert(StorageService::secretPrefix + member,
                           QString::fromLatin1(standin::Backend::demoSecurityKey().toBase64()));
    secure->entries.insert(StorageService::phrasePrefix + member, standin::Backend::demoPhrase());
    secure->entries.insert(StorageService::dataKeyPrefix + member,
                           QString::fromLatin1(dataKey.view().toByteArray().toBase64()));

    SwitchWatch watch;
    app.installEventFilter(&watch);

    // Home, signed in.
    Navigator nav;
    g_step = "opening home";
    Dashboard2Page *page = benchsetup::openHome(nav);
    if (!page)
        return 1;
    // Once to the passwords tab and back, until the entries are loaded.
    const auto toTab = [&](const char *segment, const char *body, bool settle) {
        QWidget *control = shownChild(page, QString::fromLatin1(segment));
        if (!control)
            return Switch{false, -1};
        return clickAndWait(watch, control, control->rect().center(),
                            [body](const QWidget *w) { return inside(w, body); }, settle);
    };
    g_step = "switching to the passwords tab the first time";
    toTab("tab_passwords", "passwordsTab", true);
    QElapsedTimer wait;
    wait.start();
    while ((!page->pwdItems() || page->isPwdLoading()) && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!page->pwdItems() || page->isPwdLoading()) {
        std::printf("bench_ui_home_tabs: not measured: the passwords tab did not load within 20 s\n");
        return 1;
    }
    QTest::qWait(300);
    const int entries = page->pwdItems() ? int(page->pwdItems()->size()) : 0;
    g_step = "switching back to the documents tab the first time";
    toTab("tab_documents", "documentsTab", true);
    QTest::qWait(300);
    const int documents = int(store.docs().size());
    if (entries == 0 || documents == 0) {
        std::printf("bench_ui_home_tabs: not measured: the family has no entries or no documents\n");
        return 1;
    }

    // The yardstick, with the same rows.
    g_step = "building the QTabWidget yardstick";
    QStringList docRows;
    for (const DocModel &doc : page->results())
        docRows.append(docCardTitle(doc, Dashboard2Page::t(QStringLiteral("untitled"))) + QLatin1Char('\n')
                       + docCardPeople(doc) + QStringLiteral(" · ") + formatDateOnly(doc.publishedDate));
    QStringList pwdRows;
    for (const PwdListItem &item : *page->pwdItems())
        pwdRows.append(item.title + QLatin1Char('\n') + item.subtitle);
    QTabWidget tabs;
    tabs.resize(1280, 800);
    tabs.addTab(labelPage(docRows, QStringLiteral("yardDocs")), Dashboard2Page::t(QStringLiteral("documents")));
    tabs.addTab(labelPage(pwdRows, QStringLiteral("yardPwds")), Dashboard2Page::t(QStringLiteral("tab_passwords")));
    tabs.show();
    QTest::qWait(300);
    const auto yardTo = [&](int index, const char *body) {
        QTabBar *bar = tabs.tabBar();
        return clickAndWait(watch, bar, bar->tabRect(index).center(),
                            [body](const QWidget *w) { return inside(w, body); }, false);
    };
    yardTo(1, "yardPwds");
    yardTo(0, "yardDocs");

    // Rounds: home then the yardstick, each Documents -> Passwords ->
    // Documents, so that both see the same load of the machine.
    std::vector<double> homePwd, homeDoc, yardPwd, yardDoc, homePwdCpu, homeDocCpu, yardPwdCpu, yardDocCpu;
    std::vector<double> settled, settledCpu, ratioPwd, ratioDoc;
    Switch lastPwd, lastDoc, lastYard;
    QElapsedTimer budget;
    budget.start();
    int rounds = 0;
    g_step = "measuring the rounds";
    for (int round = 0; round < kRounds && budget.elapsed() < kRoundsBudgetMs; ++round) {
        const Switch hp = toTab("tab_passwords", "passwordsTab", true);
        QTest::qWait(50);
        const Switch hd = toTab("tab_documents", "documentsTab", false);
        QTest::qWait(50);
        const Switch yp = yardTo(1, "yardPwds");
        QTest::qWait(50);
        const Switch yd = yardTo(0, "yardDocs");
        QTest::qWait(50);
        if (hp.wallMs < 0 || hd.wallMs < 0) {
            std::printf("bench_ui_home_tabs: not measured: a tab control of home was not found\n");
            return 1;
        }
        if (!hp.painted || !hd.painted || !yp.painted || !yd.painted) {
            std::printf("bench_ui_home_tabs: round %d: a switch was not painted within %lld ms (%s); "
                        "the rounds stop here\n",
                        round + 1, kSwitchWaitMs,
                        !hp.painted ? "home, to passwords"
                        : !hd.painted ? "home, to documents"
                        : !yp.painted ? "QTabWidget, to passwords"
                                      : "QTabWidget, to documents");
            break;
        }
        ++rounds;
        homePwd.push_back(hp.wallMs);
        homeDoc.push_back(hd.wallMs);
        yardPwd.push_back(yp.wallMs);
        yardDoc.push_back(yd.wallMs);
        homePwdCpu.push_back(hp.cpuMs);
        homeDocCpu.push_back(hd.cpuMs);
        yardPwdCpu.push_back(yp.cpuMs);
        yardDocCpu.push_back(yd.cpuMs);
        settled.push_back(hp.settledMs);
        settledCpu.push_back(hp.settledCpuMs);
        ratioPwd.push_back(hp.wallMs / yp.wallMs);
        ratioDoc.push_back(hd.wallMs / yd.wallMs);
        lastPwd = hp;
        lastDoc = hd;
        lastYard = yp;
    }

    if (rounds == 0) {
        std::printf("bench_ui_home_tabs: not measured: no round was completed\n");
        return 1;
    }
    if (rounds < kRounds)
        std::printf("bench_ui_home_tabs: %d of %d rounds in the %lld s allowed (a loaded machine): "
                    "the figures below are of those\n",
                    rounds, kRounds, kRoundsBudgetMs / 1000);
    std::printf("home tab switch, click to the new tab painted, 1280x800, %d documents, %d vault entries, "
                "median of %d rounds (target: at most 1.5x the QTabWidget with the same rows)\n",
                documents, entries, rounds);
    std::printf("  documents -> passwords  home %7.2f ms (cpu %7.2f)  QTabWidget %6.2f ms (cpu %6.2f)  "
                "ratio %5.2fx (median of paired ratios %5.2fx)  %s\n",
                median(homePwd), median(homePwdCpu), median(yardPwd), median(yardPwdCpu),
                median(homePwd) / median(yardPwd), median(ratioPwd),
                median(ratioPwd) <= 1.5 ? "within target" : "OVER TARGET");
    std::printf("  passwords -> documents  home %7.2f ms (cpu %7.2f)  QTabWidget %6.2f ms (cpu %6.2f)  "
                "ratio %5.2fx (median of paired ratios %5.2fx)  %s\n",
                median(homeDoc), median(homeDocCpu), median(yardDoc), median(yardDocCpu),
                median(homeDoc) / median(yardDoc), median(ratioDoc),
                median(ratioDoc) <= 1.5 ? "within target" : "OVER TARGET");
    std::printf("  to passwords until the refreshed list is painted: %7.2f ms (cpu %7.2f)\n", median(settled),
                median(settledCpu));
    std::printf("  one switch until painted: to passwords %d paint events, %d layout requests, %d polished; "
                "to documents %d, %d, %d; QTabWidget %d, %d, %d\n",
                lastPwd.paints, lastPwd.layouts, lastPwd.polishes, lastDoc.paints, lastDoc.layouts, lastDoc.polishes,
                lastYard.paints, lastYard.layouts, lastYard.polishes);
    g_step = "ending";
    app.removeEventFilter(&watch);
    setConnectivity(nullptr);
    SecureStore::setShared(nullptr);
    return 0;
}
