// The home screen's frame against the stand-in with the demo family signed
// in: the greeting and counts, the published-version decision (its read
// ended when home goes), the stamp check with its notice and reload, the
// processing card, the search shortcut, Ask, the layout change at 850 px,
// the hero animation under reduced motion, the label tables, and the create
// menu.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include "app/ask/ask2_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/dashboard/home_widgets.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/doc/docs_new2_page.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/shell/app_shell.h"
#include "app/start/maintenance_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/sign_out_driving.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/signed_in_home.h"
#include "support/busy_connections.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
// The instance is asked for on each call instead of being kept in a member, so no test works
// through a reference taken before init() reset the provider.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

// countRequests() compares whole paths, so these must match what the page asks for to the last
// character: the stamp path has no closing slash, while the paths of the lists, such as getDocs,
// have one.
const QByteArray kStampPath = "/api/app/getLastDocUpdated";
const QByteArray kVersionPath = "/assets/download/config_windows.json";
} // namespace

class TestDashboardHome : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with SecureStore through setShared(). The typed pointer stays here so that tests can
    // insert or clear entries directly, which the app then sees without any write of its own.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Not owned: Motion takes the preference over in initTestCase(). The pointer is good until
    // cleanupTestCase() sets another preference, and tests use it to switch reduced motion on and
    // off.
    FixedMotionPreference *motion = nullptr;
    // Holds the window and the pages on its stack. A page pointer returned by open() is therefore
    // good only until the stack is replaced or nav is reset; tests that expect the page to go
    // watch it through a QPointer.
    std::unique_ptr<Navigator> nav;

    int countRequests(const QByteArray &path)
    {
        int n = 0;
        for (const auto &r : backend.server().requests())
            if (r.path() == path)
                ++n;
        return n;
    }

    // Gives this device the member's personal key by filling the secure store directly. The three
    // entries are named by the current member's keyUser, so this works only once init() has signed
    // in. The data key is 32 bytes of the letter k in base64, a fixed value that has the length of
    // a real key without being one.
    void storePersonalKey()
    {
        const QString keyUser = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + keyUser, QStringLiteral("security-key"));
        secure->entries.insert(StorageService::phrasePrefix + keyUser, QStringLiteral("phrase"));
        secure->entries.insert(StorageService::dataKeyPrefix + keyUser, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    }

    // Replaces the whole version file, so nothing of an earlier publish() remains. The link stays
    // empty and the messages stay an empty list, which leaves the version text and the required
    // flag as the only things a test varies.
    void publish(const QString &version, bool required)
    {
        backend.withData([&](standin::FamilyData &d) {
            d.versionFile = Json{{"version", version.toStdString()}, {"url", ""}, {"needToUpgrade", required},
                                 {"messages", Json::array()}};
        });
    }

    // Builds the navigator and home as the only page on its stack. Pass false for waitReady when
    // the start check is held, or when it will replace home by the update screen: in both cases
    // isReady() is not reached here, and in the second the page is deleted.
    Dashboard2Page *open(int width = 1280, int height = 720, bool waitReady = true)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *page = new Dashboard2Page(QStringList());
        nav->replaceAll(page, Transition::none());
        nav->show();
        if (waitReady) {
            // The QTRY macros leave the function they stand in with a plain return, which does not
            // compile in a function returning a pointer. The lambda takes that return; after a
            // timeout the test is marked as failed and open() still hands back the page.
            [&] { QTRY_VERIFY(page->isReady()); }();
            QCoreApplication::processEvents();
        }
        return page;
    }

    // Starts the page's reload as the notice's action does, without waiting.
    static void detachedReload(Dashboard2Page *page)
    {
        // The task is dropped at once, and the coroutine runs on by itself. The page comes in as a
        // parameter because parameters are copied into the coroutine's frame; a capture would live
        // in the temporary lambda and be gone at the first suspension. The QPointer turns null if
        // the page is deleted before the call.
        [](QPointer<Dashboard2Page> p) -> QCoro::Task<void> {
            if (p)
                co_await p->reload();
        }(page);
    }

    QList<HomeCreateOption *> sheetOptions()
    {
        // findChildren() gives the options in the order of the object tree, which need not be the
        // order on screen. Sorting by global height makes index 0 the upper option, whatever
        // parents the options have. The create sheet must already be the top page.
        QList<HomeCreateOption *> options = nav->top()->findChildren<HomeCreateOption *>();
        std::sort(options.begin(), options.end(),
                  [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return options;
    }

    void openCreateMenu(Dashboard2Page *page)
    {
        // The wide layout has its create button in the sidebar. In the compact layout that button
        // is not shown, so the shell's floating button is taken instead; tests can call this at
        // either width.
        QWidget *create = shown(page, QStringLiteral("sidebarCreate"));
        if (!create)
            create = page->shell()->createFab();
        QVERIFY(create);
        QTest::mouseClick(create, Qt::LeftButton);
        // The sheet is an entry of its own on the navigator's stack, above home. This is why
        // dismissing it is a back step and why the depth returns to 1 afterwards.
        QTRY_COMPARE(nav->depth(), 2);
        QVERIFY(nav->top()->objectName() == QLatin1String("createSheet"));
    }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so the run neither reads nor overwrites the
        // settings and files of the person running it. It comes first, before anything here can
        // ask for a path.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        auto pref = std::make_unique<FixedMotionPreference>(false);
        // The raw pointer is taken before the move, since pref is null once Motion owns the
        // object.
        motion = pref.get();
        Motion::setPreference(std::move(pref));
        // In manual mode the delays move only when a test calls advanceForTests(). A ten minute
        // interval can then be crossed at once, and a test can stop one millisecond short of it.
        // Network replies still take real time, which is why tests also wait with QTRY or qWait.
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        // The same text as the build's own version, so the start check finds nothing to offer and
        // home stays. Without this, the version published by an earlier row would send later tests
        // to the update screen.
        publish(QStringLiteral("1.0.0+37"), false);
        Delay::setManualForTests(true);
        // Zero brings back the page's own interval rather than an interval of no length: the test
        // of the 600 s rhythm runs with this setting. It undoes the 60 s that one test sets on the
        // class, which would otherwise last for the tests after it.
        Dashboard2Page::setUpdateIntervalMs(0);
        motion->setDisabled(false);
        Motion::refresh();
        // Signing in comes last, when the provider is empty and no held or failing route of the
        // previous test is left to disturb it. The flags ask for the update stamp and the tasks as
        // well, which several tests need in the store before home opens.
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks);
    }
    void cleanup()
    {
        // The pages go first, which ends the reads and timers tied to them; only then is the
        // remaining work brought to an end. In the other order a live page could start new work
        // after the wait.
        nav.reset();
        hbtest::endPendingWork();
    }
    void cleanupTestCase()
    {
        // From here on the motion member points to nothing usable. The connectivity is dropped
        // too, because the test without a connection leaves a fixed one installed for the rest of
        // the run.
        Motion::setPreference(nullptr);
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    // A document's star whose reply is held when the member signs out (at
    // once, from the sign-out's wait): once its reply comes, nothing of it
    // is read again or told on the sign-in screen.
    void aStarOfAnEndedSessionTellsNothing()
    {
        Dashboard2Page *page = open();
        QVERIFY(!store().docs().isEmpty());
        const DocModel doc = store().docs().first();
        const QByteArray path = "/api/app/postDocFavorite/";
        backend.server().setBehaviour(path, standin::Behaviour::holdRouteThenClose());
        // A failed check returns from the test at once. The guard then still lifts the held route
        // and lets the request go, so the star's task does not stay waiting into the next test. On
        // the normal path the release has already happened and this one finds nothing held.
        auto letGo = qScopeGuard([&] {
            backend.server().clearBehaviours();
            backend.server().release(path);
        });
        // The task is kept rather than dropped, so the test can tell the moment when the star's
        // work has ended. Only after that does the absence of a new notice or a new read prove
        // something.
        QCoro::Task<void> star = page->toggleDocFavorite(doc);
        QTRY_COMPARE(countRequests(path), 1);
        const int reads = countRequests("/api/app/getDocFavoriteByUser/");
        hbtest::signOutAtOnce(nav.get());
        // A check that fails inside the helper leaves only the helper. Without this test of the
        // flag, the steps below would go on after a sign-out that did not happen.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(nav->isNoticeShown());
        // The sign-out's own notice is remembered while the star is still held. Finding the same
        // text after the release shows that the late reply put no message of its own in its place.
        const QString told = nav->noticeMessage();
        backend.server().release(path);
        QTRY_VERIFY(star.isReady());
        // An unwanted read of the favourites would be sent a little after the star's task ends.
        // Waiting until the service has been quiet for a while gives it time to be counted, so the
        // equal count below means something.
        backend.server().waitUntilQuiet(300, 2000);
        QCoreApplication::processEvents();
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(nav->noticeMessage(), told);
        QVERIFY2(!told.contains(QStringLiteral("may have been done")), qPrintable(told));
        QCOMPARE(countRequests("/api/app/getDocFavoriteByUser/"), reads);
    }

    // ---- greeting and counts ----

    void greetsTheDemoMember()
    {
        Dashboard2Page *page = open();
        QCOMPARE(shown(page, "greeting")->accessibleName(), QStringLiteral("Hello, Ana"));
        const int n = int(store().docs().size());
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(), QStringLiteral("%1 documents in your family vault").arg(n));
        QCOMPARE(shown(page, "heroPill")->accessibleName(), QStringLiteral("Private AI"));
        // The start check asked for the version, then the stamp and the favourites.
        QTRY_COMPARE(countRequests("/api/app/getDocFavoriteByUser/"), 1);
        // The exact counts show that one start check ran, with one read of each kind. The version
        // file is read before the page is ready, whereas the stamp and the favourites may arrive
        // later and so are waited for.
        QCOMPARE(countRequests(kVersionPath), 1);
        QTRY_COMPARE(countRequests(kStampPath), 1);
        QVERIFY(!store().newDocsAvailable());
    }

    void greetingAndCount_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("count");
        // The greeting uses the first word of the name, split at any run of spaces or tabs:
        // leading blanks are skipped, and the second word is left out. A name with no word at all
        // gives the bare greeting without its comma.
        QTest::newRow("spaces around and between") << "en" << "  Zadiv \t  Viviz  " << 1 << "Hello, Zadiv"
                                                   << "1 document in your family vault";
        QTest::newRow("empty name, none") << "en" << "" << 0 << "Hello" << "0 documents in your family vault";
        QTest::newRow("only spaces") << "en" << "   " << 2 << "Hello" << "2 documents in your family vault";
        // Zero takes the plural in this French text, as it does in English: the singular is kept
        // for exactly one document. The row guards against applying the usual French rule, where
        // zero goes with the singular.
        QTest::newRow("french zero is plural") << "fr" << "Zadiv" << 0 << "Bonjour, Zadiv"
                                               << "0 documents dans votre coffre familial";
        QTest::newRow("spanish one") << "es" << "Zadiv Viviz" << 1 << "Hola, Zadiv"
                                     << "1 documento en tu caja fuerte familiar";
    }
    void greetingAndCount()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(int, documents);
        QFETCH(QString, greeting);
        QFETCH(QString, count);
        store().setLanguage(language);
        // The member is copied, changed and set again, and the documents are cut to the wanted
        // number, all before home opens. mid(0, 0) gives the empty list, and the row for two
        // documents needs the demo family to have at least two.
        UserModel user = store().currentUser();
        user.name = name;
        store().setCurrentUser(user);
        store().setDocs(store().docs().mid(0, documents));
        Dashboard2Page *page = open();
        QCOMPARE(shown(page, "greeting")->accessibleName(), greeting);
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(), count);
    }

    // ---- the published version ----

    void publishedVersionDecides_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<bool>("updateScreen");
        // The rows hold the decision's rules. An empty version or the build's own text leads home
        // even when marked as required. Any other text counts as an update, compared for equality
        // and not for order, so 0.9.0+1 is offered although it is lower. A skip is honoured only
        // when the update is optional.
        QTest::newRow("empty version") << "" << true << false << false;
        QTest::newRow("the build's version") << "1.0.0+37" << true << false << false;
        QTest::newRow("optional, not skipped") << "1.1.0+40" << false << false << true;
        QTest::newRow("optional, skipped") << "1.1.0+40" << false << true << false;
        QTest::newRow("required, even skipped") << "1.1.0+40" << true << true << true;
        QTest::newRow("older is still another") << "0.9.0+1" << false << false << true;
    }
    void publishedVersionDecides()
    {
        QFETCH(QString, version);
        QFETCH(bool, required);
        QFETCH(bool, skipped);
        QFETCH(bool, updateScreen);
        publish(version, required);
        store().setUpgradeSkipped(skipped);
        Dashboard2Page *page = open(1280, 720, false);
        // On the update path the navigator deletes home, so the raw pointer must not be used after
        // the decision. The QPointer lets the test wait for that deletion without touching the
        // page.
        QPointer<Dashboard2Page> guard(page);
        if (updateScreen) {
            QTRY_VERIFY(qobject_cast<MaintenancePage *>(nav->top()));
            QCOMPARE(qobject_cast<MaintenancePage *>(nav->top())->config().version, version);
            // Home was replaced, not covered: a depth of 1 leaves no way back past the update
            // screen. The transition time below is the one the page asked for, which the navigator
            // reports even though motion is instant in these tests.
            QCOMPARE(nav->depth(), 1);
            QCOMPARE(nav->lastTransitionMs(), 1000);
            // The counts that follow are taken only once home is gone. Taken earlier, they could
            // be zero merely because the next reads had not been sent yet.
            QTRY_VERIFY(!guard);
            // Nothing after the decision ran.
            QCOMPARE(countRequests(kStampPath), 0);
            QCOMPARE(countRequests("/api/app/getDocFavoriteByUser/"), 0);
        } else {
            QTRY_VERIFY(page->isReady());
            QCOMPARE(nav->top(), page);
            QVERIFY(shown(page, "hero"));
        }
    }

    void unreadableVersionFileStartsHome()
    {
        // A version file that cannot be read must not lock the member out. The start check treats
        // the failure as no update and goes on to show the documents.
        backend.server().setBehaviour(kVersionPath, standin::Behaviour::answer(500, "oops"));
        Dashboard2Page *page = open();
        QCOMPARE(nav->top(), page);
        QVERIFY(shown(page, "hero"));
    }

    void loaderUntilTheStartCheckEnds()
    {
        backend.server().setBehaviour(kVersionPath, standin::Behaviour::holdRoute());
        Dashboard2Page *page = open(1280, 720, false);
        QTRY_COMPARE(countRequests(kVersionPath), 1);
        QVERIFY(shown(page, "startLoader"));
        QVERIFY(!shown(page, "hero"));
        // The frame and its create action work already.
        QVERIFY(shown(page, "sidebarCreate"));
        // release() returns how many waiting requests it let go. One here means that the read seen
        // above was really held until this point, so the loader was not caught by lucky timing.
        QCOMPARE(backend.server().release(kVersionPath), 1);
        QTRY_VERIFY(page->isReady());
        QTRY_VERIFY(shown(page, "hero"));
        QVERIFY(!shown(page, "startLoader"));
    }

    // Home left while its version check trickles (a lock, a sign-out): the
    // read ends with it, rather than holding one of the host's connections
    // until the calls' deadline.
    void aLeftHomesVersionCheckEnds()
    {
        backend.server().setBehaviour(kVersionPath, hbtest::tricklingReply());
        QPointer<Dashboard2Page> page = open(1280, 720, false);
        QTRY_COMPARE(countRequests(kVersionPath), 1);
        // The count on the service says that the request arrived; this one says that the client is
        // still busy with it. Both are needed, because the end of the read below is visible only
        // on the client's side.
        QCOMPARE(hbtest::requestsUnderWay(kVersionPath), 1);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        QTRY_COMPARE(hbtest::requestsUnderWay(kVersionPath), 0);
        // Nothing after the check ran.
        QCOMPARE(countRequests(kStampPath), 0);
    }

    // ---- the stamp check ----

    void stampChangeOffersAReload()
    {
        Dashboard2Page::setUpdateIntervalMs(60 * 1000);
        Dashboard2Page *page = open();
        QTRY_COMPARE(countRequests(kStampPath), 1);
        // The next check is due an interval after this one has ended.
        QTRY_COMPARE(hbtest::requestsUnderWay(kStampPath), 0);
        const QString first = store().lastDocUpdated();
        QVERIFY(!first.isEmpty());
        QVERIFY(!shown(page, "updatesBanner"));

        // Another member adds a document: the stamp moves on the service.
        const QString newer = QStringLiteral("2026-12-01T08:00:00.000Z");
        // The document is copied from an existing one and given a new key, so it is complete in
        // every other field. The stamp is moved in the same step, as the page looks at the stamp
        // alone to learn that something changed.
        backend.withData([&](standin::FamilyData &d) {
            Json doc = d.docs.first();
            doc["keyDoc"] = "doc-added-elsewhere";
            d.docs.append(doc);
            d.lastDocUpdated = newer;
        });
        const int before = int(store().docs().size());
        // One millisecond short of the interval: at 59,999 ms no check may go out, and the single
        // millisecond added below makes 60,000 and brings the second request. The pair pins the
        // interval exactly.
        Delay::advanceForTests(60 * 1000 - 1);
        QCoreApplication::processEvents();
        QCOMPARE(countRequests(kStampPath), 1);
        Delay::advanceForTests(1);
        QTRY_COMPARE(countRequests(kStampPath), 2);
        QTRY_VERIFY(store().newDocsAvailable());
        // The stored stamp stays until the member reloads.
        QCOMPARE(store().lastDocUpdated(), first);
        QTRY_VERIFY(shown(page, "updatesBanner"));
        auto *banner = shown<HomeBanner>(page, "updatesBanner");
        QCOMPARE(banner->text(), QStringLiteral("New documents are available."));
        QCOMPARE(banner->color(), guestPalette().link);

        // The next tick with the same stamp keeps the notice.
        Delay::advanceForTests(60 * 1000);
        // The new stamp still differs from the stored one, because a check does not store what it
        // finds. The comparison therefore gives the same result at each tick, and the notice stays
        // until a reload stores the new stamp.
        QTRY_COMPARE(countRequests(kStampPath), 3);
        QVERIFY(store().newDocsAvailable());

        QTest::mouseClick(banner->actionButton(), Qt::LeftButton);
        // The notice's flag and the reload end at moments that need not coincide. Both are waited
        // for before the stamp, the number of documents and the hero are compared.
        QTRY_VERIFY(!store().newDocsAvailable());
        QTRY_VERIFY(!page->isReloading());
        QCOMPARE(store().lastDocUpdated(), newer);
        QCOMPARE(int(store().docs().size()), before + 1);
        QTRY_VERIFY(!shown(page, "updatesBanner"));
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(),
                 QStringLiteral("%1 documents in your family vault").arg(before + 1));
        // The tasks are read by the reload alone. The three checks before it asked only for the
        // stamp, so a quiet home costs one small request per interval.
        QCOMPARE(countRequests("/api/app/getTasks/"), 1);
    }

    void stampCheckEvery600sAndStopsWithTheScreen()
    {
        open();
        QTRY_COMPARE(countRequests(kStampPath), 1);
        // The next check is due an interval after this one has ended.
        QTRY_COMPARE(hbtest::requestsUnderWay(kStampPath), 0);
        // The page's own interval is in force here. 599 s after the first check ended nothing is
        // sent, and one second more makes 600 s and brings the second check.
        Delay::advanceForTests(599 * 1000);
        QCoreApplication::processEvents();
        QCOMPARE(countRequests(kStampPath), 1);
        Delay::advanceForTests(1000);
        QTRY_COMPARE(countRequests(kStampPath), 2);
        nav.reset();
        Delay::advanceForTests(3 * 600 * 1000);
        QTest::qWait(50);
        QCOMPARE(countRequests(kStampPath), 2);
    }

    void emptyStampChangesNothing()
    {
        // Both stamps are empty in this test: none is stored, and the failing route yields none.
        // The page must neither store an empty stamp nor take the failure for a change.
        store().setLastDocUpdated({});
        backend.server().setBehaviour(kStampPath, standin::Behaviour::answer(500, "down"));
        Dashboard2Page *page = open();
        QTRY_COMPARE(countRequests(kStampPath), 1);
        QTest::qWait(20);
        QVERIFY(store().lastDocUpdated().isEmpty());
        QVERIFY(!store().newDocsAvailable());
        QVERIFY(!shown(page, "updatesBanner"));
    }

    void secondReloadWhileOneRunsIsIgnored()
    {
        Dashboard2Page *page = open();
        backend.server().setBehaviour("/api/app/getDocs/", standin::Behaviour::holdRoute());
        // A coroutine runs at once until its first wait, so isReloading() is already true when the
        // call returns. The second call below sees that flag and ends without sending anything;
        // the count of one is checked again after the first reload has finished.
        auto first = page->reload();
        QVERIFY(page->isReloading());
        QTRY_VERIFY(shown(page, "documentsLoader"));
        auto second = page->reload();
        QTRY_COMPARE(countRequests("/api/app/getDocs/"), 1);
        QCOMPARE(backend.server().release("/api/app/getDocs/"), 1);
        awaitTask(std::move(first));
        QVERIFY(!page->isReloading());
        QCOMPARE(countRequests("/api/app/getDocs/"), 1);
        QTRY_VERIFY(!shown(page, "documentsLoader"));
    }

    // A read under one of home's loaders that waits (the start check, the
    // documents' reload, the archive's load), queued in the client's queue
    // or on the wire: after WayOut::afterMs a line says so under the loader
    // (an alert) with "Try again", which drops the read waiting and reads
    // afresh; the read given up records and tells nothing, and the new one,
    // once answered, ends the loader.
    void aReadThatWaitsSaysSoAndTriesAgain_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("queued");
        // Three reads, each in two states, give six rows. The names are more than labels: the test
        // compares them to choose the path, the loader and the way the read is started, so a
        // changed name needs the same change there.
        for (const char *what : {"start check", "reload", "archive"}) {
            QTest::addRow("%s, queued", what) << QString::fromLatin1(what) << true;
            QTest::addRow("%s, on the wire", what) << QString::fromLatin1(what) << false;
        }
    }
    void aReadThatWaitsSaysSoAndTriesAgain()
    {
        QFETCH(QString, what);
        QFETCH(bool, queued);
        const bool start = what == QLatin1String("start check");
        const bool archive = what == QLatin1String("archive");
        const QByteArray path = start ? kVersionPath : archive ? QByteArray("/api/app/getDocsArchived/")
                                                               : QByteArray("/api/app/getDocs/");
        const QString loader = start ? QStringLiteral("startLoader") : QStringLiteral("documentsLoader");
        Dashboard2Page *page = nullptr;
        // The start check happens while home opens, so for that case the connections or the route
        // must be held before the page exists. The other two need a page that is ready, with its
        // opening reads finished, or those reads would be held up along with the one under test.
        if (!start) {
            page = open();
            // The reads of opening end first.
            backend.server().waitUntilQuiet(300, 3000);
        }
        // Queued, what waits is the first read of the load: a reload reads
        // the update stamp before the documents.
        const QByteArray waiting =
            queued && what == QLatin1String("reload") ? QByteArray("/api/app/getLastDocUpdated") : path;
        // Opening home has already asked for the stamp once, so the end of the test looks at the
        // difference. With one request before and two after, the result is 1: of the two reads
        // started here, only the second went out.
        const int sentBefore = countRequests(waiting);
        std::optional<hbtest::BusyConnections> busy = hbtest::holdUp(backend, queued, path);
        if (start)
            page = open(1280, 720, false);
        else if (archive)
            page->setArchive(true);
        else
            detachedReload(page);
        QVERIFY(!busy || busy->ok());
        QTRY_COMPARE(hbtest::requestsUnderWay(waiting), 1);
        QTRY_VERIFY(shown(page, loader));
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        if (QTest::currentTestFailed())
            return;
        nav->grab().save(hbtest::screenshotPath("home_slow_read_" + what.left(5), "default", "en", 1280));
        // A rebuild while it waits carries the wait on.
        store().setDateFormat(QStringLiteral("yyyy-MM-dd"));
        hbtest::settleSlowRead();
        QVERIFY(hbtest::shownSlowNote(page));
        QVERIFY(hbtest::pressSlowWayOut(page));
        hbtest::settleSlowRead();
        // The read waiting went; one read, the new one, is under way, the
        // loader stays, and the wait starts again.
        QVERIFY(!hbtest::shownSlowNote(page));
        QVERIFY(shown(page, loader));
        QTRY_COMPARE(hbtest::requestsUnderWay(waiting), 1);
        QVERIFY(!nav->isNoticeShown());
        // Dropping the read must not count as a failed load. If it did, the store would mark the
        // documents as unread and the page could show an error while the new read is still on its
        // way.
        QVERIFY(!store().docsUnread());
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        // The new read answers.
        backend.server().clearBehaviour(path);
        // Queued, freeing the connections is enough: the new read goes out and meets the cleared
        // route. On the wire, the new read had already been caught by the held route, and clearing
        // the behaviour does not answer it. Another press drops it and sends a third, which is
        // answered.
        if (busy)
            busy->release();
        else
            QVERIFY(hbtest::pressSlowWayOut(page));
        QTRY_VERIFY(!shown(page, loader));
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 0);
        QVERIFY(!hbtest::shownSlowNote(page));
        QVERIFY(page->isReady());
        QVERIFY(!page->isReloading());
        QVERIFY(!page->isArchiveLoading());
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(!store().docsUnread());
        if (start)
            QTRY_VERIFY(shown(page, "hero"));
        // Queued, the read given up never went out.
        if (queued)
            QCOMPARE(countRequests(waiting) - sentBefore, 1);
    }

    void reloadWithoutConnectionKeepsTheDocuments()
    {
        Dashboard2Page *page = open();
        const int before = int(store().docs().size());
        const int tasks = int(store().tasks().size());
        setConnectivity(std::make_shared<FixedConnectivity>(false));
        awaitTask(page->reload());
        // The connection is put back before the checks, not after them. A failed check returns
        // from the test, and the tests that follow would then run without a connection.
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        QVERIFY(!page->isReloading());
        QCOMPARE(int(store().docs().size()), before);
        QCOMPARE(int(store().tasks().size()), tasks);
        QCOMPARE(countRequests("/api/app/getDocs/"), 0);
        QVERIFY(nav->noticeWidget());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), QStringLiteral("No Internet connection."));
        QTRY_COMPARE(shown<QLabel>(page, "heroCount")->text(),
                     QStringLiteral("%1 documents in your family vault").arg(before));
    }

    void reloadKeepsAListThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const QByteArray tasks = "/api/app/getTasks/";
        // These replies arrive with status 200 and still count as failures. In the first, one
        // entry is no object and the other has numbers where keys are texts, so nothing in it can
        // be read; taking it for an empty list would wipe the tasks. The object in the next row is
        // no list at all.
        QTest::newRow("tasks of which none reads") << tasks << QByteArray(R"([1,{"keyTask":12,"keyDoc":12,"keyPwd":12}])");
        QTest::newRow("tasks, an object") << tasks << QByteArray(R"({"error":true,"message":"[MSG013]"})");
        QTest::newRow("documents, one unreadable") << QByteArray("/api/app/getDocs/") << QByteArray(R"([{"keyDoc":12}])");
    }
    void reloadKeepsAListThatCannotBeRead()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Dashboard2Page *page = open();
        // Collects the keys of the documents and then of the tasks, in their order. Comparing the
        // two lists finds a lost entry, an added one and a changed order, which comparing sizes
        // would miss.
        const auto keys = [] {
            QStringList out;
            for (const DocModel &d : store().docs())
                out.append(d.keyDoc);
            for (const TaskModel &t : store().tasks())
                out.append(t.keyTask);
            return out;
        };
        const QStringList shownBefore = keys();
        // With no tasks in the store, keeping them and losing them would look the same, and the
        // task rows would prove nothing.
        QVERIFY(!store().tasks().isEmpty());
        backend.server().setBehaviour(path, standin::Behaviour::answer(200, body));
        awaitTask(page->reload());
        QVERIFY(!page->isReloading());
        QCOMPARE(countRequests(path), 1);
        QCOMPARE(keys(), shownBefore);
        QVERIFY(nav->noticeWidget());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                 QStringLiteral("A server error occurred. Please try again later."));
        // The documents held still show, counted.
        QTRY_VERIFY(shown(page, "docGrid"));
        QVERIFY(!shown(page, "docsLoadError"));
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(),
                 QStringLiteral("%1 documents in your family vault").arg(store().docs().size()));
    }

    // A reload that fails is no news of an empty vault: a vault that was
    // empty at its last read shows the failure and a way to read it again in
    // place of the empty vault, and the hero counts nothing.
    void aFailedReloadNeverCallsTheVaultEmpty_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("server error") << false << "A server error occurred. Please try again later.";
        QTest::newRow("connection closed") << true << "No Internet connection.";
    }
    void aFailedReloadNeverCallsTheVaultEmpty()
    {
        QFETCH(bool, closed);
        QFETCH(QString, notice);
        store().setDocs({});
        Dashboard2Page *page = open();
        QVERIFY(shown(page, "emptyVault"));
        // Both ways of failing lead to the same page but to different notices: a closed connection
        // is told as having no connection, a status of 500 as a server error.
        backend.server().setBehaviour("/api/app/getDocs/", closed ? standin::Behaviour::close()
                                                                   : standin::Behaviour::answer(500, "{}"));
        awaitTask(page->reload());
        QVERIFY(nav->noticeWidget());
        QCOMPARE(nav->noticeWidget()->accessibleDescription(), notice);
        QTRY_VERIFY(shown(page, "docsLoadError"));
        QVERIFY(!shown(page, "emptyVault"));
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(), QStringLiteral("Unable to load your documents."));

        // The routes must work again before the button is pressed, or the second reload would fail
        // like the first. The press goes through the error state's own button, so the way out
        // offered to the member is what gets tested.
        backend.server().clearBehaviours();
        QWidget *reload = shown(page, "docsReload");
        QVERIFY(reload);
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY(!page->isReloading());
        QTRY_VERIFY(shown(page, "docGrid"));
        QVERIFY(!shown(page, "docsLoadError"));
        QCOMPARE(shown<QLabel>(page, "heroCount")->text(),
                 QStringLiteral("%1 documents in your family vault").arg(store().docs().size()));
    }

    // The member's stars stay when their list cannot be read again: an
    // empty list would show every document as not favourite.
    void reloadKeepsTheStarsWhenTheirListFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("connection closed") << 0;
        QTest::newRow("status 500") << 1;
    }
    void reloadKeepsTheStarsWhenTheirListFails()
    {
        QFETCH(int, kind);
        // The stars are read into the store before home opens, and the test insists on at least
        // one. Starting from an empty list, a reload that wrongly cleared the stars would pass
        // unnoticed.
        store().setFavorites(awaitTask(AppService().getDocFavoriteByUser()));
        const int stars = int(store().favorites().size());
        QVERIFY(stars > 0);
        Dashboard2Page *page = open();
        const QByteArray path = "/api/app/getDocFavoriteByUser/";
        backend.server().setBehaviour(path, kind == 0 ? standin::Behaviour::close()
                                                      : standin::Behaviour::answer(500, "{}"));
        awaitTask(page->reload());
        QVERIFY(countRequests(path) >= 1);
        QCOMPARE(int(store().favorites().size()), stars);
    }

    void pullingDownAtTheTopReloads()
    {
        Dashboard2Page *page = open();
        QWidget *viewport = page->findChild<QScrollArea *>("homeScroll")->viewport();
        // Sends a wheel event straight to the scroll area's viewport. One notch is 120 in the
        // angle delta, positive when turning up; the pixel delta stays empty, as with an ordinary
        // mouse wheel.
        auto wheel = [&](int dy) {
            const QPointF at(100, 100);
            QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &e);
        };
        wheel(120);
        wheel(120);
        wheel(-120); // scrolling back down starts the pull again
        // (the documents make the content taller than the window: back at the top)
        page->findChild<QScrollArea *>("homeScroll")->verticalScrollBar()->setValue(0);
        // Two notches came before the turn back and two come after it. Had the first pair still
        // counted, the sum would be 480 and a reload would start; counted afresh it is 240, which
        // is not enough. The third notch makes 360 and reloads.
        wheel(120);
        wheel(120);
        QTest::qWait(20);
        QCOMPARE(countRequests("/api/app/getDocs/"), 0);
        wheel(120);
        QTRY_COMPARE(countRequests("/api/app/getDocs/"), 1);
        QTRY_VERIFY(!page->isReloading());
    }

    // ---- the processing card and the archive notice ----

    void processingCardFollowsTheMarker()
    {
        Dashboard2Page *page = open();
        QVERIFY(!shown(page, "processingCard"));
        // Only the store is changed and the page is not told directly. The card appears because
        // home follows the store, so the check has to wait for the change to arrive.
        store().setInProgress(MemoryDataProvider::kInProgress);
        QTRY_VERIFY(shown(page, "processingCard"));
        auto *card = shown<HomeProcessingCard>(page, "processingCard");
        QCOMPARE(card->title(), QStringLiteral("Processing…"));
        QCOMPARE(card->hint(), QStringLiteral("The AI is analyzing your document. This may take a few moments."));
        QVERIFY(card->isShimmering());
        QVERIFY(shown(card, "processingHint"));
        nav->grab().save(hbtest::screenshotPath("home_processing", "dark", "en", 1280));

        // Archive mode hides it and shows its own notice, whose action leaves.
        page->setArchive(true);
        QTRY_VERIFY(!shown(page, "processingCard"));
        QTRY_VERIFY(shown(page, "archiveBanner"));
        QCOMPARE(shown<HomeBanner>(page, "archiveBanner")->text(), QStringLiteral("You are viewing the archives."));
        QTest::mouseClick(shown<HomeBanner>(page, "archiveBanner")->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->filter().archive);
        QTRY_VERIFY(shown(page, "processingCard"));

        // The end of the new-document road refreshes the documents, which clears the marker.
        awaitTask(AppService().refreshDocs());
        QCOMPARE(store().inProgress(), QString());
        QTRY_VERIFY(!shown(page, "processingCard"));
    }

    void processingCardAloneWithoutDocuments()
    {
        store().setDocs({});
        store().setInProgress(MemoryDataProvider::kInProgress);
        Dashboard2Page *page = open(800, 600);
        QVERIFY(shown(page, "processingCard"));
        // A compact tile: at most 240 wide (the columns share the width), 252 high.
        QCOMPARE(shown(page, "processingCard")->height(), 252);
        QVERIFY(shown(page, "processingCard")->width() <= 240);
        // A plain reload keeps the marker: only the document refresh clears it.
        awaitTask(page->reload());
        QCOMPARE(store().inProgress(), MemoryDataProvider::kInProgress);
        QTRY_VERIFY(shown(page, "processingCard"));
    }

    // Home opened after a document's analysis reads the documents itself:
    // while that read is held it shows the documents it has (with the card
    // of the one under analysis), not a loader; the member's own reload
    // (the notice's action, a pull) meanwhile sends nothing more and shows
    // its loader; the read's end clears the processing marker, and a failed
    // read is told as a failed reload is.
    void openedAfterAnAnalysisReadsTheDocumentsItself_data()
    {
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("memberReloads");
        QTest::newRow("read answers") << false << false;
        QTest::newRow("read fails") << true << false;
        QTest::newRow("member reloads meanwhile") << false << true;
    }
    void openedAfterAnAnalysisReadsTheDocumentsItself()
    {
        QFETCH(bool, readFails);
        QFETCH(bool, memberReloads);
        const qsizetype had = store().docs().size();
        store().setInProgress(MemoryDataProvider::kInProgress);
        // Both behaviours keep the request waiting until release(). They differ in what is sent
        // then: a prepared error, or the route's normal reply. The page must behave the same in
        // both cases for as long as it waits.
        backend.server().setBehaviour("/api/app/getDocs/",
                                      readFails ? standin::Behaviour::hold(standin::Reply::raw(500, "{}", "application/json"))
                                                : standin::Behaviour::holdRoute());
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        // This way of building the page makes it read the documents by itself, so open(), which
        // uses the plain constructor, cannot serve here. The rest of the setup is the same.
        Dashboard2Page *page = Dashboard2Page::withDocumentsRefresh();
        nav->replaceAll(page, Transition::none());
        nav->show();
        QTRY_VERIFY(page->isReady());
        QTRY_COMPARE(countRequests("/api/app/getDocs/"), 1);
        QTRY_VERIFY(shown(page, "docGrid"));
        QVERIFY(shown(page, "processingCard"));
        QVERIFY(!shown(page, "documentsLoader"));
        // The page's own read does not pass for a reload. The member is not made to look at a
        // loader for something they did not ask for, and the documents in the store stay visible.
        QVERIFY(!page->isReloading());
        if (memberReloads) {
            // The member's reload joins the read already under way instead of sending a second
            // one. What changes is the display: the loader comes up, since now someone is waiting
            // for the result.
            detachedReload(page);
            QTRY_VERIFY(shown(page, "documentsLoader"));
            QTest::qWait(30);
            QCOMPARE(countRequests("/api/app/getDocs/"), 1);
        }
        QCOMPARE(store().inProgress(), MemoryDataProvider::kInProgress);
        QCOMPARE(backend.server().release("/api/app/getDocs/"), 1);
        // The marker goes in the failing row too. If it stayed after an error, the card would go
        // on announcing an analysis that nothing is left to end.
        QTRY_COMPARE(store().inProgress(), QString());
        QTRY_VERIFY(!shown(page, "documentsLoader"));
        QTRY_VERIFY(!shown(page, "processingCard"));
        QVERIFY(shown(page, "docGrid"));
        QCOMPARE(store().docs().size(), had);
        if (readFails) {
            QTRY_VERIFY(nav->noticeWidget());
            QCOMPARE(nav->noticeWidget()->accessibleDescription(),
                     QStringLiteral("A server error occurred. Please try again later."));
        }
        QCOMPARE(countRequests("/api/app/getDocs/"), 1);
    }

    void shimmerGradientRunsAcrossTheBox()
    {
        const QColor base(10, 10, 10);
        const QColor high(200, 200, 200);
        // v = 0: from -1.5 to -0.5 (left of centre); v = 0.5: from 0 to 1.
        QLinearGradient g = HomeProcessingCard::shimmerGradient(0, 200, 0.0, base, high);
        // Positions count in half widths from the centre. The box from 0 to 200 has its centre at
        // 100 and a half width of 100, so -1.5 gives -50 and -0.5 gives 50. The box starting at 10
        // has its centre at 110, so 0 gives 110 and 1 gives 210.
        QCOMPARE(g.start().x(), -50.0);
        QCOMPARE(g.finalStop().x(), 50.0);
        g = HomeProcessingCard::shimmerGradient(10, 200, 0.5, base, high);
        QCOMPARE(g.start().x(), 110.0);
        QCOMPARE(g.finalStop().x(), 210.0);
        QCOMPARE(g.stops().size(), 3);
        QCOMPARE(g.stops().at(1).second, high);
    }

    // ---- keyboard, search and Ask ----

    void ctrlKFocusesTheSearchField()
    {
        Dashboard2Page *page = open();
        nav->activateWindow();
        // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
        // null and the key would have no target.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QTRY_VERIFY(page->hasFocus());
        QVERIFY(!page->documentSearchEdit()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(page->documentSearchEdit()->hasFocus());

        // The focus goes back to the page first. Otherwise the field would still have it from the
        // first shortcut, and the check of the second would pass without the key doing anything.
        page->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::MetaModifier);
        QVERIFY(page->documentSearchEdit()->hasFocus());

        // The passwords tab without a personal key has no search field.
        page->setTab(1);
        QTRY_VERIFY(shown(page, "tab_passwords") && static_cast<HomeTabSegment *>(shown(page, "tab_passwords"))->isSelected());
        QVERIFY(!shown(page, "passwordSearchField"));
        // With no field to go to, the shortcut must leave the focus where it is. Both edits are
        // checked as well, since they exist even while their fields are hidden and could take the
        // focus unseen.
        QWidget *before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), before);
        QVERIFY(!page->documentSearchEdit()->hasFocus());
        QVERIFY(!page->passwordSearchEdit()->hasFocus());
    }

    void searchTextAndClear()
    {
        Dashboard2Page *page = open();
        QLineEdit *edit = page->documentSearchEdit();
        QCOMPARE(edit->placeholderText(), QStringLiteral("Search a document, a person, a place…"));
        auto *field = shown<HomeSearchField>(page, "documentSearchField");
        QVERIFY(!field->isClearShown());
        edit->setText(QStringLiteral("  Passport "));
        // The query is trimmed and put in lower case, while the field keeps the text as typed.
        // Both spellings used here give the same query, so changing only case or outer spaces does
        // not change the search.
        QCOMPARE(page->documentQuery(), QStringLiteral("passport"));
        QVERIFY(field->isClearShown());
        edit->setText(QStringLiteral("PASSPORT   "));
        QCOMPARE(page->documentQuery(), QStringLiteral("passport"));
        QTest::mouseClick(shown(field, "clearSearch"), Qt::LeftButton);
        QCOMPARE(edit->text(), QString());
        QCOMPARE(page->documentQuery(), QString());
        QVERIFY(!field->isClearShown());
    }

    void askHandsOverTheTrimmedText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        // The question is taken from the field's text and not from the query: the outer spaces go,
        // but the capital in Lease stays. Text made only of spaces hands over an empty question,
        // and Ask opens all the same.
        QTest::newRow("wide, spaces around") << 1280 << "  When does the Lease end? " << "When does the Lease end?";
        QTest::newRow("wide, only spaces") << 1280 << "   " << "";
        QTest::newRow("compact icon") << 800 << "Passport" << "Passport";
    }
    void askHandsOverTheTrimmedText()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(QString, question);
        Dashboard2Page *page = open(width, 700);
        page->documentSearchEdit()->setText(text);
        QWidget *ask = width < 850 ? shown(page, "askAiIcon") : shown(page, "askAiButton");
        QVERIFY(ask);
        QTest::mouseClick(ask, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<Ask2Page *>(nav->top()));
        QCOMPARE(qobject_cast<Ask2Page *>(nav->top())->initialQuestion(), question);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->lastTransitionMs(), 250);
    }

    void tabSwitchChecksTheKeyOnlyOnChange()
    {
        Dashboard2Page *page = open();
        QTRY_COMPARE(page->keyPresence(), KeyPresence::absent);
        // The key is stored after home has made its first check and found none. The known presence
        // is now out of date on purpose, which makes the next check visible: the value can change
        // only if the page looks again.
        storePersonalKey();
        // The tab already selected: nothing happens.
        page->setTab(0);
        QTest::qWait(20);
        QCOMPARE(page->keyPresence(), KeyPresence::absent);
        page->documentSearchEdit()->setFocus();
        page->setTab(1);
        QVERIFY(!page->documentSearchEdit()->hasFocus());
        QTRY_COMPARE(page->keyPresence(), KeyPresence::present);
        QTRY_COMPARE(shown<QLabel>(page, "heroCount")->text(), QStringLiteral("Only you can see your passwords"));
        QCOMPARE(shown(page, "heroPill")->accessibleName(), QStringLiteral("End-to-end encrypted"));
        QVERIFY(!shown(page, "documentSearchField"));
        QVERIFY(shown(page, "passwordsTab"));
        // Back on documents: the search text kept its place.
        page->documentSearchEdit()->setText(QStringLiteral("lease"));
        page->setTab(0);
        QTRY_VERIFY(shown(page, "documentSearchField"));
        QCOMPARE(page->documentSearchEdit()->text(), QStringLiteral("lease"));
        QCOMPARE(page->documentQuery(), QStringLiteral("lease"));
    }

    void presetAiResultsAreKept()
    {
        nav = std::make_unique<Navigator>();
        auto *page = new Dashboard2Page(QStringList{"ai-1", "ai-2"});
        // The page is checked right after it is built, without being shown or becoming ready. The
        // keys must therefore come from the constructor and not from a later load, and they must
        // reach the filter as well.
        nav->replaceAll(page, Transition::none());
        QCOMPARE(page->keyDocAI(), (QStringList{"ai-1", "ai-2"}));
        QCOMPARE(page->filter().ai, (QStringList{"ai-1", "ai-2"}));
        QCOMPARE(page->sort(), DocSort::newest);
        QVERIFY(!page->filter().archive);
    }

    // ---- layout and motion ----

    void layoutChangesAt850_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        // The threshold belongs to the wide layout: 850 is wide and 849 is compact. The
        // neighbouring widths catch a comparison that is off by one.
        QTest::newRow("850") << 850 << false;
        QTest::newRow("849") << 849 << true;
        QTest::newRow("1280") << 1280 << false;
    }
    void layoutChangesAt850()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        Dashboard2Page *page = open(width, 700);
        QCOMPARE(page->isCompact(), compact);
        QCOMPARE(shown(page, "accountButton") != nullptr, compact);
        QCOMPARE(shown(page, "askAiIcon") != nullptr, compact);
        QCOMPARE(shown(page, "askAiButton") != nullptr, !compact);
        QWidget *tabs = shown(page, "heroTabs");
        QWidget *field = shown(page, "documentSearchField");
        // Compact: the tab control spans the field's width.
        QCOMPARE(tabs->width() == field->width(), compact);
        // Resizing across the threshold changes the layout.
        nav->resize(compact ? 1000 : 800, 700);
        QTRY_COMPARE(page->isCompact(), !compact);
        QTRY_COMPARE(shown(page, "accountButton") != nullptr, !compact);
    }

    void heroAnimationFollowsReducedMotion()
    {
        Dashboard2Page *page = open();
        GuestAmbientAnimation *ambient = page->ambient();
        QCOMPARE(ambient->cycleMs(), 40000);
        QVERIFY(ambient->isRunning());
        motion->setDisabled(true);
        // setDisabled() only changes the answer of the preference. refresh() makes Motion ask
        // again and pass the result on, and the animation has stopped by the time it returns, so
        // no wait is needed.
        Motion::refresh();
        QVERIFY(!ambient->isRunning());
        store().setInProgress(MemoryDataProvider::kInProgress);
        QTRY_VERIFY(shown(page, "processingCard"));
        // This card appears while motion is already reduced, so it has to start still. The last
        // check then shows that the same card begins to shimmer once motion is allowed again.
        QVERIFY(!shown<HomeProcessingCard>(page, "processingCard")->isShimmering());
        motion->setDisabled(false);
        Motion::refresh();
        QVERIFY(ambient->isRunning());
        QVERIFY(shown<HomeProcessingCard>(page, "processingCard")->isShimmering());
    }

    // ---- labels ----

    void labelTablesMatch()
    {
        const QList<LabelModel> &en = Dashboard2Page::labelsEN();
        QCOMPARE(en.size(), 80);
        for (const QList<LabelModel> *other : {&Dashboard2Page::labelsFR(), &Dashboard2Page::labelsES()}) {
            QCOMPARE(other->size(), en.size());
            for (int i = 0; i < en.size(); ++i) {
                // The tables are compared row by row, so the codes must stand in the same order in
                // all three languages. A label added to one table has to be added at the same
                // place in the others, and the expected size above raised with it.
                QCOMPARE(other->at(i).code, en.at(i).code);
                QVERIFY2(!other->at(i).value.isEmpty(), qPrintable(en.at(i).code));
            }
        }
        QSet<QString> keys;
        for (const LabelModel &row : en)
            keys.insert(row.code);
        // A set keeps one entry per code, so a repeated code would make it smaller than the table.
        // Checking English is enough, as the loop above has shown the other two to have the same
        // codes.
        QCOMPARE(keys.size(), en.size());
    }

    void lookupFallsBackToTheKit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("es") << "es" << "reload" << "Recargar";
        // The lookup goes from the page's own table to the kit's. A key that neither has comes
        // back as an error text naming the key, so a missing label is visible on screen instead of
        // blank.
        QTest::newRow("kit key") << "en" << "back" << "Back";
        QTest::newRow("unknown key") << "fr" << "nothing_here" << "Error: nothing_here";
        // A language without a table on this page gets the kit's text. The expected value is asked
        // from the kit rather than written out, so the row holds whatever wording the kit has.
        QTest::newRow("other language") << "de" << "reload" << guestT(QStringLiteral("reload"));
    }
    void lookupFallsBackToTheKit()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        store().setLanguage(language);
        QCOMPARE(Dashboard2Page::t(key), expected);
    }

    // ---- the create menu ----

    void createMenuOrderFollowsTheTab_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("titles");
        const QStringList docFirst{"New document", "New password"};
        const QStringList pwdFirst{"New password", "New document"};
        QTest::newRow("documents, sidebar") << 1280 << 0 << docFirst;
        QTest::newRow("passwords, sidebar") << 1280 << 1 << pwdFirst;
        QTest::newRow("documents, bottom bar") << 800 << 0 << docFirst;
        QTest::newRow("passwords, bottom bar") << 800 << 1 << pwdFirst;
    }
    void createMenuOrderFollowsTheTab()
    {
        QFETCH(int, width);
        QFETCH(int, tab);
        QFETCH(QStringList, titles);
        Dashboard2Page *page = open(width, 700);
        page->setTab(tab);
        // The create menu takes its order from the selected tab. The test waits until the segment
        // shows the selection before it opens the menu, so the order cannot come from the tab
        // before.
        QTRY_VERIFY(static_cast<HomeTabSegment *>(shown(page, tab ? "tab_passwords" : "tab_documents"))->isSelected());
        openCreateMenu(page);
        QStringList shownTitles;
        for (HomeCreateOption *o : sheetOptions())
            shownTitles.append(o->title());
        QCOMPARE(shownTitles, titles);
        if (width == 1280)
            nav->grab().save(hbtest::screenshotPath(tab ? "home_create_menu_passwords" : "home_create_menu", "dark", "en",
                                                    width));
        // Dismissing starts nothing.
        QVERIFY(nav->back());
        QTRY_COMPARE(nav->depth(), 1);
        QTest::qWait(20);
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->selectedTab(), tab);
    }

    void newDocumentOption()
    {
        Dashboard2Page *page = open();
        page->setTab(1);
        openCreateMenu(page);
        // Second on the passwords tab: the index, not the place, decides.
        HomeCreateOption *document = sheetOptions().at(1);
        // The index names the action, 0 for a document and 1 for a password, and stays the same
        // when the order on screen changes. Code that acted on the place would open the password
        // form here.
        QCOMPARE(document->index(), 0);
        QTest::mouseClick(document, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DocsNew2Page *>(nav->top()));
        QVERIFY(qobject_cast<DocsNew2Page *>(nav->top())->isNew());
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->lastTransitionMs(), 400);
        // Home stayed on the stack below the form, so leaving the form returns to the same page
        // object and not to a new one.
        nav->pop();
        QTRY_COMPARE(nav->top(), page);
    }

    void newPasswordOption_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("personal key on this device") << true;
        QTest::newRow("no personal key") << false;
    }
    void newPasswordOption()
    {
        QFETCH(bool, withKey);
        // The key has to be stored before the option is chosen, since the choice checks for it.
        // With a key the form opens; without one the member is left on the passwords tab, with no
        // form on top.
        if (withKey)
            storePersonalKey();
        Dashboard2Page *page = open();
        openCreateMenu(page);
        HomeCreateOption *password = sheetOptions().at(1);
        QCOMPARE(password->index(), 1);
        QTest::mouseClick(password, Qt::LeftButton);
        // The passwords tab is selected either way, without the tab switch's refresh.
        QTRY_COMPARE(page->selectedTab(), 1);
        QTRY_COMPARE(page->keyPresence(), withKey ? KeyPresence::present : KeyPresence::absent);
        if (withKey) {
            QTRY_VERIFY(qobject_cast<PwdEdit2Page *>(nav->top()));
            QCOMPARE(nav->lastTransitionMs(), 300);
        } else {
            // Nothing is expected to happen here, so there is no event to wait for. The pause
            // gives a form opened by mistake the time to show up.
            QTest::qWait(20);
            QCOMPARE(nav->top(), page);
        }
    }

    void choiceIgnoredWhenHomeWasReplaced()
    {
        Dashboard2Page *page = open();
        openCreateMenu(page);
        QPointer<Dashboard2Page> home(page);
        // The tap closes the sheet; before the menu's road resumes, the
        // stack is replaced.
        QTest::mouseClick(sheetOptions().at(0), Qt::LeftButton);
        // No events are processed between the click and this call, so the waiting menu code has
        // not yet resumed. When it does, home is already being removed, and the choice must be
        // dropped rather than open a form over the new page.
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!home);
        QTest::qWait(20);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!qobject_cast<DocsNew2Page *>(nav->top()));
    }

    // ---- screenshots ----

    void screenshots_data() { hbtest::addDesignRows({QSize(1280, 720), QSize(800, 600)}); }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        // The design, the language and the marker are set before home is built, so the first
        // picture already has them and no rebuild has to be waited for.
        store().setDesignIndex(design);
        store().setLanguage(language);
        store().setNewDocsAvailable(false);
        store().setInProgress(MemoryDataProvider::kInProgress);
        Dashboard2Page *page = open(size.width(), size.height());
        // This follows open() because the page's start check deals with the stamp as well. The
        // texts need not be dates: it is enough that the checked stamp differs from the stored one
        // for the notice to appear.
        store().setLastDocUpdated(QStringLiteral("an older stamp"));
        store().checkDocStamp(QStringLiteral("a newer stamp"));
        QTRY_VERIFY(shown(page, "updatesBanner"));
        QTRY_VERIFY(shown(page, "processingCard"));
        // Puts the hero animation at a fixed point of its cycle, so the picture does not depend on
        // how long the page took to open.
        page->ambient()->setValue(0.3);
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("home"), designs()[design].name.toLower(),
                                                        language, size.width())));
    }
};

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// below it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestDashboardHome)
#include "test_dashboard_home.moc"
