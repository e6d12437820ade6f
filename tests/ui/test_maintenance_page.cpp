// The update screen against the stand-in's published version file: what it
// shows for optional and required updates, the store link, going on without
// the update, and checking again (newer, same as the build, offline, twice,
// the screen left while the check reads, a check that waits given up and
// started afresh).
#include <QLabel>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/start/maintenance_page.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/busy_connections.h"
#include "support/fake_link_launcher.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

namespace {
// Starts from the empty model, so a field not set here keeps that model's value. The url is empty
// unless given, which is the case that storeLink() uses for a page without a store address.
ApiVersionModel version(const QString &v, bool required, const QStringList &notes, const QString &url = {})
{
    ApiVersionModel m = getVersionModelEmpty();
    m.version = v;
    m.needToUpgrade = required;
    m.messages = notes;
    m.url = url;
    return m;
}

// Visibility is judged relative to the page, so a label that is still in the tree but hidden is
// left out. The texts come back as shown, with the bullet the page puts before each note.
QStringList noteTexts(QWidget *page)
{
    QStringList out;
    for (QLabel *l : page->findChildren<QLabel *>(QStringLiteral("note")))
        if (l->isVisibleTo(page))
            out.append(l->text());
    return out;
}

// Returns nullptr both when no such child was built and when it is hidden, so a negated check
// covers either. Callers that use the result directly need the control to be there.
template <typename T = QWidget>
T *visibleChild(QWidget *page, const QString &name)
{
    for (T *w : page->findChildren<T *>(name))
        if (w->isVisibleTo(page))
            return w;
    return nullptr;
}

// Replies are held and requests counted under this path, so it has to stay the one the page's
// check asks for; otherwise the waits below run out.
const QByteArray kVersionPath = "/assets/download/config_windows.json";
} // namespace

// The backend and the connectivity object live for the whole run, while init() puts their state
// back and each test opens its own window. A test may therefore leave behaviours, language or the
// connected flag changed.
class TestMaintenancePage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // The same object is handed to setConnectivity(), so setConnected() in a test changes what the
    // page finds.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::unique_ptr<Navigator> nav;
    // Not owned: the launcher belongs to LinkLauncher from init() until cleanup() takes it away.
    hbtest::FakeLinkLauncher *links = nullptr;

    // A second call within one test destroys the earlier navigator, so a page pointer returned
    // before must be replaced by the new one, as storeLink() does.
    MaintenancePage *open(const ApiVersionModel &config, int width = 900)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, 900);
        auto *page = new MaintenancePage(config);
        nav->replaceAll(page, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        return page;
    }
    void publish(const QString &v, bool required, const QStringList &notes)
    {
        backend.withData([&](standin::FamilyData &d) {
            // The messages start as an array, so that an update without notes is sent as an empty
            // list and not as null.
            d.versionFile = Json{{"version", v.toStdString()}, {"url", ""}, {"needToUpgrade", required}, {"messages", Json::array()}};
            for (const QString &n : notes)
                d.versionFile["messages"].push_back(n.toStdString());
        });
    }
    QString shownNotice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

private slots:
    void initTestCase()
    {
        Motion::setInstantForTests(true);
        // Time for delays moves only through Delay::advanceForTests(), so the slow-read note
        // cannot appear by itself on a loaded machine.
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(online);
    }
    void init()
    {
        // Language, design and the skipped upgrade live in this shared store. Without the reset,
        // the skip set by continueLastsForTheRun() would still be there when
        // checkAgainFindsTheBuildsVersion() expects none.
        MemoryDataProvider::resetForTests();
        online->setConnected(true);
        // checkAgainEndsWithTheScreen() leaves its trickling reply set, and the tests compare
        // absolute request counts, so both are cleared.
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        // Taken before the move, which leaves the unique_ptr empty.
        links = fake.get();
        LinkLauncher::setInstance(std::move(fake));
    }
    void cleanup()
    {
        // The window goes first, so no page outlives the launcher it may use.
        nav.reset();
        LinkLauncher::setInstance(nullptr);
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void optionalUpdate()
    {
        MaintenancePage *page = open(version("1.1.0+40", false, {"Faster search", "Dark mode fixes"}));
        QCOMPARE(visibleChild<QLabel>(page, "title")->text(), QStringLiteral("A New Version is Available"));
        QCOMPARE(visibleChild(page, "versionPill")->accessibleName(), QStringLiteral("1.1.0+40"));
        // The page adds a bullet and two spaces: "Faster search" is shown as "•  Faster search".
        QCOMPARE(noteTexts(page), (QStringList{"•  Faster search", "•  Dark mode fixes"}));
        QVERIFY(visibleChild(page, "continue"));
        QVERIFY(visibleChild(page, "checkAgain"));
        nav->grab().save(hbtest::screenshotPath("maintenance", "dark", "en", 900));
    }

    void requiredUpdateWithoutNotes()
    {
        MemoryDataProvider::instance().setLanguage("fr");
        MemoryDataProvider::instance().setDesignIndex(2);
        MaintenancePage *page = open(version("2.0.0+1", true, {}), 560);
        // The required flag takes away "continue", and the empty message list takes away the whole
        // notes block.
        QVERIFY(!visibleChild(page, "continue"));
        QVERIFY(!visibleChild(page, "releaseNotes"));
        QCOMPARE(visibleChild<QLabel>(page, "title")->text(), QStringLiteral("Une nouvelle version est disponible"));
        nav->grab().save(hbtest::screenshotPath("maintenance", "light", "fr", 560));
    }

    void translateHasNoFallback()
    {
        // There is no German table. The result is the error text with the code, not the English
        // label.
        MemoryDataProvider::instance().setLanguage("de");
        QCOMPARE(MaintenancePage::translate("check_again"), QStringLiteral("Error: check_again"));
        MemoryDataProvider::instance().setLanguage("es");
        QCOMPARE(MaintenancePage::translate("check_again"), QStringLiteral("Comprobar de nuevo"));
        QCOMPARE(MaintenancePage::translate("nothing"), QStringLiteral("Error: nothing"));
        QCOMPARE(MaintenancePage::labelsEN().size(), 9);
        // Codes are compared by index, so a new label goes at the same place in all three lists,
        // and the count of 9 changes with it.
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(MaintenancePage::labelsFR()[i].code, MaintenancePage::labelsEN()[i].code);
            QCOMPARE(MaintenancePage::labelsES()[i].code, MaintenancePage::labelsEN()[i].code);
        }
    }

    void storeLink()
    {
        MaintenancePage *page = open(version("1.1.0+40", false, {}, "https://store.example.test/hearthbox"));
        page->openStore();
        QCOMPARE(links->launched, QList<QUrl>{QUrl("https://store.example.test/hearthbox")});
        page = open(version("1.1.0+40", false, {}));
        page->openStore();
        QCOMPARE(shownNotice(), QStringLiteral("Coming very soon!"));
        // Both pages use the one launcher from init(), so a count still at 1 shows that the empty
        // url launched nothing.
        QCOMPARE(links->launched.size(), 1);
    }

    void continueLastsForTheRun()
    {
        MaintenancePage *page = open(version("1.1.0+40", false, {}));
        QTest::mouseClick(visibleChild(page, "continue"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(MemoryDataProvider::instance().upgradeSkipped());
        QVERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        // Home replaced the update screen instead of being pushed over it, so there is nothing to
        // go back to.
        QCOMPARE(nav->depth(), 1);
        // Motion is instant in these tests, yet the navigator still reports the duration that was
        // asked for.
        QCOMPARE(nav->lastTransitionMs(), 1000);
    }

    void checkAgainFindsANewerVersion()
    {
        MaintenancePage *page = open(version("1.1.0+40", true, {"old note"}));
        publish("1.2.0+41", false, {"new note"});
        // The answer is held until release(), which keeps the checking state in place long enough
        // to be looked at.
        backend.server().setBehaviour(kVersionPath, standin::Behaviour::holdRoute());
        page->checkAgain();
        QVERIFY(page->isChecking());
        QTRY_VERIFY(visibleChild(page, "checkingSpinner"));
        QVERIFY(!visibleChild(page, "checkAgain"));
        // A second press while the spinner shows does nothing.
        page->checkAgain();
        QTRY_COMPARE(backend.server().requests().size(), 1);
        QCOMPARE(backend.server().release(kVersionPath), 1);
        QTRY_VERIFY(!page->isChecking());
        QCOMPARE(page->config().version, QStringLiteral("1.2.0+41"));
        QCOMPARE(noteTexts(page), QStringList{"•  new note"});
        // The page opened with a required update and had no way on; the version read is optional,
        // so "continue" appears.
        QVERIFY(visibleChild(page, "continue"));
        QCOMPARE(shownNotice(), QStringLiteral("A newer version is still available."));
        QCOMPARE(backend.server().requests().size(), 1);
    }

    void checkAgainOffline()
    {
        MaintenancePage *page = open(version("1.1.0+40", false, {"note"}));
        online->setConnected(false);
        page->checkAgain();
        QTRY_VERIFY(!page->isChecking());
        QCOMPARE(shownNotice(), QStringLiteral("No Internet connection."));
        QCOMPARE(page->config().version, QStringLiteral("1.1.0+40"));
        QVERIFY(visibleChild(page, "checkAgain"));
        // Connectivity is asked before anything is sent: the count is 0, and the configuration is
        // the one the page opened with.
        QCOMPARE(backend.server().requests().size(), 0);
    }

    // The update screen left while its check trickles: the read ends with
    // it, rather than holding one of the host's connections until the
    // calls' deadline.
    void checkAgainEndsWithTheScreen()
    {
        // The QPointer turns null once the page is destroyed, which is what the wait below looks
        // for.
        QPointer<MaintenancePage> page = open(version("1.1.0+40", false, {}));
        backend.server().setBehaviour(kVersionPath, hbtest::tricklingReply());
        page->checkAgain();
        QTRY_COMPARE(backend.server().requestsTo(kVersionPath).size(), 1);
        QCOMPARE(hbtest::requestsUnderWay(kVersionPath), 1);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        QTRY_COMPARE(hbtest::requestsUnderWay(kVersionPath), 0);
    }

    // A check that waits (queued behind busy connections, or silent on the
    // wire): the note says so under the loader, and its Try again drops the
    // read waiting and checks afresh; the dropped read's end says nothing.
    void aCheckThatWaitsTriesAgain_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("queued") << true;
        QTest::newRow("on the wire") << false;
    }
    void aCheckThatWaitsTriesAgain()
    {
        QFETCH(bool, queued);
        MaintenancePage *page = open(version("1.1.0+40", true, {"old note"}));
        publish("1.2.0+41", false, {"new note"});
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, kVersionPath);
        QVERIFY(!busy || busy->ok());
        page->checkAgain();
        QTRY_COMPARE(hbtest::requestsUnderWay(kVersionPath), 1);
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        nav->grab().save(hbtest::screenshotPath("maintenance_slow_read", "dark", "en", 900));
        QVERIFY(hbtest::pressSlowWayOut(page));
        hbtest::settleSlowRead();
        // The read waiting went; one read, the new one, is under way, and
        // the wait starts again.
        QVERIFY(page->isChecking());
        QVERIFY(!hbtest::shownSlowNote(page));
        QVERIFY(visibleChild(page, "checkingSpinner"));
        QTRY_COMPARE(hbtest::requestsUnderWay(kVersionPath), 1);
        // On the wire, the new read went out beside the one given up;
        // queued, neither has gone out yet.
        QTRY_COMPARE(backend.server().requestsTo(kVersionPath).size(), queued ? 0 : 2);
        QVERIFY(!nav->isNoticeShown());
        // The new read has its own wait, so the clock must advance by the full time again before
        // the note returns.
        Delay::advanceForTests(WayOut::afterMs);
        hbtest::settleSlowRead();
        QVERIFY(hbtest::shownSlowNote(page));
        // The new read answers: the newer version shows and the note goes.
        backend.server().clearBehaviour(kVersionPath);
        // Clearing the behaviour affects only requests still to arrive. The queued read gets the
        // normal answer once connections are free, but the one on the wire already has its
        // trickling reply and must be dropped.
        if (busy) {
            busy->release();
        } else {
            // The trickling read is given up once more, and the next is answered.
            QVERIFY(hbtest::pressSlowWayOut(page));
        }
        QTRY_VERIFY(!page->isChecking());
        QCOMPARE(page->config().version, QStringLiteral("1.2.0+41"));
        QCOMPARE(noteTexts(page), QStringList{"•  new note"});
        QVERIFY(!hbtest::shownSlowNote(page));
        QCOMPARE(shownNotice(), QStringLiteral("A newer version is still available."));
    }

    void checkAgainFindsTheBuildsVersion()
    {
        MaintenancePage *page = open(version("1.1.0+40", true, {}));
        // The page was opened with 1.1.0+40 as required, but the check reads 1.0.0+37 and goes
        // home: the fresh reading decides, not the configuration given at opening.
        publish("1.0.0+37", false, {});
        page->checkAgain();
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QCOMPARE(nav->lastTransitionMs(), 1000);
        // Going home this way is not a skip, so the flag that "continue" sets stays false.
        QVERIFY(!MemoryDataProvider::instance().upgradeSkipped());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestMaintenancePage)
#include "test_maintenance_page.moc"
