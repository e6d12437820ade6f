// Every request belongs to the session that made it. A member signs out
// while something nobody waits for is still under way (the documents read
// behind a change, the members or lists read again, the favourites read after
// a lost star, an activity entry); another member signs in; when the old
// replies come, the new member's store is as the new sign-in left it, and a
// request of the old session that had not gone out never does.
#include <QTest>

#include "app/doc/doc_notes.h"
#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/start/my_app.h"
#include "app/shell/app_sign_out.h"
#include "providers/memory_data_provider.h"
#include "services/api_request.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"
#include "services/image_cache.h"
#include "services/secret_clipboard.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/pending_work.h"
#include "support/scripted_device_authenticator.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "ui_base/navigation.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

using hbtest::awaitTask;

namespace {
constexpr const char *kBen = "ben@demo-family.test";

MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

QStringList docKeys()
{
    QStringList keys;
    for (const DocModel &d : store().docs())
        keys.append(d.keyDoc);
    return keys;
}

QStringList userKeys()
{
    QStringList keys;
    for (const UserModel &u : store().users())
        keys.append(u.keyUser);
    return keys;
}

QStringList favoriteKeys()
{
    QStringList keys;
    for (const DocUserFavoriteModel &f : store().favorites())
        keys.append(f.keyDoc + QLatin1Char('/') + f.keyUser);
    return keys;
}

// What a sign-in left in the store, to compare with what it holds later.
struct Held {
    QStringList docs, users, favorites;
    int filterItems = 0;
    QString family, user, docsFailure, usersFailure, filterFailure, stamp, marker;

    static Held now()
    {
        Held h;
        h.docs = docKeys();
        h.users = userKeys();
        h.favorites = favoriteKeys();
        h.filterItems = int(store().filterItems().size());
        h.family = store().currentFamily().keyFamily;
        h.user = store().currentUser().keyUser;
        h.docsFailure = store().docsFailure();
        h.usersFailure = store().usersFailure();
        h.filterFailure = store().filterItemsFailure();
        h.stamp = store().lastDocUpdated();
        h.marker = store().inProgress();
        return h;
    }
};

using Work = std::function<QCoro::Task<void>()>;
} // namespace
Q_DECLARE_METATYPE(Work)

class TestSessionEnd : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    QTemporaryDir pictures; // the picture cache's

    // Ana's session kept as the application keeps it, her window open on
    // the application's own navigator.
    std::unique_ptr<MyApp> signedInApp()
    {
        nav.reset();
        hbtest::signInHome(backend, 0);
        secure->entries[QStringLiteral("token")] = store().token();
        secure->entries[QStringLiteral("sessionSecret")] = store().sessionSecret();
        StartupServices services;
        services.secureStore = secure;
        auto app = std::make_unique<MyApp>(services);
        app->showWindow();
        if (!QTest::qWaitFor([&] { return app->window()->isVisible(); }, 5000))
            return nullptr;
        return app;
    }

    // The same, and a note of hers held on the wire.
    std::unique_ptr<MyApp> appWithANoteUnderWay(const QString &note)
    {
        auto app = signedInApp();
        if (!app)
            return nullptr;
        auto &server = backend.server();
        server.setBehaviour("/api/app/postNewMessage/", standin::Behaviour::holdRoute());
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, note);
        if (!QTest::qWaitFor([&] { return server.requestsTo("/api/app/postNewMessage/").size() == 1; }, 5000))
            return nullptr;
        return app;
    }

private slots:
    void initTestCase()
    {
        Motion::setInstantForTests(true);
        SecureStore::setShared(secure);
        QVERIFY(hbtest::startDemoStandin(backend));
        QVERIFY(pictures.isValid());
        ImageCache::instance().setFolder(pictures.filePath(QStringLiteral("images")));
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        backend.server().clearBehaviours();
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 720);
        nav->show();
    }
    void cleanup()
    {
        nav.reset();
        hbtest::endPendingWork();
        backend.server().clearBehaviours();
    }
    void cleanupTestCase() { SecureStore::setShared(nullptr); }

    void aSignedOutMembersRequestsTouchNothing_data()
    {
        QTest::addColumn<QByteArray>("held"); // the path whose reply waits
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("queued"); // behind busy connections, not gone out
        const auto refreshDocs = []() -> QCoro::Task<void> { co_await AppService::unattended().refreshDocs(); };
        QTest::newRow("documents read behind a change") << QByteArray("/api/app/getDocs/") << Work(refreshDocs) << false;
        // Queued, what waits is its first read, the update stamp's (the
        // documents are read after it).
        QTest::newRow("documents read behind a change, queued")
            << QByteArray("/api/app/getLastDocUpdated") << Work(refreshDocs) << true;
        QTest::newRow("members read again") << QByteArray("/api/app/getUsers/")
                                            << Work([]() -> QCoro::Task<void> { co_await AppService::unattended().refreshUsers(); })
                                            << false;
        QTest::newRow("lists read again")
            << QByteArray("/api/app/getFilterItems/")
            << Work([]() -> QCoro::Task<void> { co_await AppService::unattended().refreshFilterItems(); }) << false;
        // A star whose reply was lost reads the member's flags again.
        QTest::newRow("favourites after a lost star")
            << QByteArray("/api/app/getDocFavoriteByUser/")
            << Work([]() -> QCoro::Task<void> {
                   co_await saveDocFavorite(QStringLiteral("doc-001"), true, AppService(), api::SessionMark());
               })
            << false;
    }
    void aSignedOutMembersRequestsTouchNothing()
    {
        QFETCH(QByteArray, held);
        QFETCH(Work, work);
        QFETCH(bool, queued);
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks | hbtest::favorites);
        const QStringList anasDocs = docKeys();
        backend.server().setBehaviour("/api/app/postDocFavorite/", standin::Behaviour::routeThenClose());
        backend.server().setBehaviour(held, standin::Behaviour::holdRoute());
        std::optional<hbtest::BusyConnections> busy;
        if (queued) {
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        }
        QCoro::Task<void> running = work();
        if (queued)
            QTRY_COMPARE(hbtest::requestsUnderWay(held), 1);
        else
            QTRY_COMPARE(backend.server().requestsTo(held).size(), 1);

        // Ana signs out; Ben signs in.
        awaitTask(appSignOutToLogin(0, QString()));
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        busy.reset();
        // Ben's own reads are answered at once.
        backend.server().clearBehaviour(held);
        hbtest::signInHome(backend, hbtest::stamp | hbtest::tasks | hbtest::favorites, kBen);
        const Held bens = Held::now();
        QVERIFY(bens.docs != anasDocs);

        // Ana's replies come now (or, queued, never go out).
        backend.server().release(held);
        QTRY_VERIFY(running.isReady());
        backend.server().waitUntilQuiet(200, 2000);
        const Held after = Held::now();
        QCOMPARE(after.docs, bens.docs);
        QCOMPARE(after.users, bens.users);
        QCOMPARE(after.favorites, bens.favorites);
        QCOMPARE(after.filterItems, bens.filterItems);
        QCOMPARE(after.family, bens.family);
        QCOMPARE(after.user, bens.user);
        QCOMPARE(after.docsFailure, bens.docsFailure);
        QCOMPARE(after.usersFailure, bens.usersFailure);
        QCOMPARE(after.filterFailure, bens.filterFailure);
        QCOMPARE(after.stamp, bens.stamp);
        QCOMPARE(after.marker, bens.marker);
        if (queued)
            QCOMPARE(backend.server().requestsTo(held).size(), 0);
        // Nothing of it was told on Ben's screens.
        QVERIFY(!nav->isNoticeShown());
    }

    // An activity entry of the member who signed out that had not gone out
    // never does.
    void aQueuedActivityEntryOfAnEndedSessionIsNotSent()
    {
        hbtest::signInHome(backend, 0);
        hbtest::BusyConnections busy(backend, hbtest::BusyConnections::perHost);
        QVERIFY(busy.ok());
        AppService::logActivity(QStringLiteral("[DOC_MSG01]"), QStringLiteral("[DOC]"), QStringLiteral("doc-001"));
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/app/postFamilyLog/"), 1);
        awaitTask(appSignOutToLogin(0, QString()));
        QTRY_COMPARE(hbtest::requestsUnderWay("/api/app/postFamilyLog/"), 0);
        busy.release();
        backend.server().waitUntilQuiet(300, 3000);
        QCOMPARE(backend.server().requestsTo("/api/app/postFamilyLog/").size(), 0);
    }

    // Notes sent one after another while the first ones trickle, then Log
    // out: the sign-out waits for them and says which it waits for; the
    // member either lets them end (every note is on the service) or signs
    // out at once, and the sign-in then names the notes cut short. Nothing
    // is dropped without a word.
    void aSignOutWaitsForTheChangesUnderWay_data()
    {
        QTest::addColumn<bool>("now");
        QTest::newRow("waits for them") << false;
        QTest::newRow("signs out now") << true;
    }
    void aSignOutWaitsForTheChangesUnderWay()
    {
        QFETCH(bool, now);
        hbtest::signInHome(backend, 0);
        auto &server = backend.server();
        const QString keyDoc = store().docs().first().keyDoc;
        const qsizetype before = store().docs().first().messages.size();
        server.setBehaviour("/api/app/postNewMessage/", standin::Behaviour::holdRoute());
        DocModel doc = store().docs().first();
        QStringList notes;
        for (int i = 1; i <= 5; ++i) {
            notes.append(QStringLiteral("Note %1").arg(i));
            DocNotes::instance().add(doc, notes.last());
        }
        QTRY_COMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        QVERIFY(DocNotes::instance().isSending(keyDoc, doc.messages.last()));

        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        auto *list = nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list);
        for (const QString &n : std::as_const(notes))
            QVERIFY2(list->text().contains(QStringLiteral("\u201C%1\u201D").arg(n)), qPrintable(list->text()));
        QVERIFY(!out.isReady());
        QVERIFY(!qobject_cast<Login2Page *>(nav->top()));
        nav->grab().save(hbtest::screenshotPath("sign_out_wait", "dark", "en", 1280));

        if (now) {
            auto *button = nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"));
            QVERIFY(button);
            button->click();
            QTRY_VERIFY(out.isReady());
            QVERIFY(qobject_cast<Login2Page *>(nav->top()));
            QTRY_VERIFY(nav->isNoticeShown());
            const QString told = nav->noticeMessage();
            for (const QString &n : std::as_const(notes))
                QVERIFY2(told.contains(n), qPrintable(told));
            // The one on the wire is answered after the sign-out; the others
            // never went out.
            server.release("/api/app/postNewMessage/");
            server.waitUntilQuiet(300, 3000);
            QCOMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
            QCOMPARE(change::Outbox::instance().pending().size(), 0);
            return;
        }
        // Each note goes once the one before it ended.
        for (int i = 1; i <= 5; ++i) {
            QTRY_COMPARE(server.requestsTo("/api/app/postNewMessage/").size(), i);
            int released = 0;
            QTRY_VERIFY((released += server.release("/api/app/postNewMessage/")) == 1);
        }
        QTRY_VERIFY(out.isReady());
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        QVERIFY(!nav->isNoticeShown());
        server.clearBehaviours();
        const QStringList held = backend.withData([&](auto &data) {
            QStringList out;
            for (const Json &d : data.docs) {
                const DocModel read = DocModel::fromJson(d);
                if (read.keyDoc == keyDoc)
                    for (qsizetype i = before; i < read.messages.size(); ++i)
                        out.append(read.messages.at(i).message);
            }
            return out;
        });
        QCOMPARE(held, notes);
    }

    // Closing the window while a note is being sent waits for it the same
    // way, or closes at once when the member says so. A sign-out asked for
    // before (its wait showing) is done before the window closes, either
    // way: the same wait, then the sign-out, then the close, so that the
    // next start opens signed out.
    void closingTheWindowWaitsForTheChangesUnderWay_data()
    {
        QTest::addColumn<bool>("now");
        QTest::addColumn<bool>("signOutFirst");
        QTest::newRow("waits for them") << false << false;
        QTest::newRow("closes now") << true << false;
        QTest::newRow("signing out, waits for them") << false << true;
        QTest::newRow("signing out, closes now") << true << true;
    }
    void closingTheWindowWaitsForTheChangesUnderWay()
    {
        QFETCH(bool, now);
        QFETCH(bool, signOutFirst);
        auto &server = backend.server();
        const std::unique_ptr<MyApp> app = appWithANoteUnderWay(QStringLiteral("Last words"));
        QVERIFY(app);
        Navigator *window = app->window();

        std::optional<QCoro::Task<void>> signOut;
        if (signOutFirst) {
            signOut.emplace(appSignOutToLogin(0, QString()));
            QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        }
        QVERIFY(!window->close());
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        // One wait, saying that the window closes once it ends.
        QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("signOutWait")).size(), 1);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("signOutWaitTitle"))->text(),
                 QStringLiteral("Closing Hearthbox"));
        QVERIFY(window->isVisible());
        auto *list = window->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list && list->text().contains(QStringLiteral("Last words")));
        if (now) {
            window->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
            QTRY_VERIFY(!window->isVisible());
            server.release("/api/app/postNewMessage/");
        } else {
            int released = 0;
            QTRY_VERIFY((released += server.release("/api/app/postNewMessage/")) == 1);
            QTRY_VERIFY(!window->isVisible());
        }
        if (signOutFirst) {
            // Signed out before the window went: nothing of the session is
            // left for the next start.
            QVERIFY(signOut->isReady());
            QVERIFY(!secure->entries.contains(QStringLiteral("token")));
            QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
            QCOMPARE(store().token(), QString());
        } else {
            QVERIFY(secure->entries.contains(QStringLiteral("token")));
        }
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        server.clearBehaviours();
    }

    // Over the lock (its Sign out, the window's close while it shows) the
    // session's end tells how many changes are under way, and then how many
    // it cut, never which: whoever is at the locked computer may not be the
    // member, who can check them once signed in again. The ordinary Log out
    // still names them, in its wait and on the sign-in.
    void overTheLockTheChangesAreCountedNotNamed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("log out") << "log out";
        QTest::newRow("the lock's sign out") << "lock sign out";
        QTest::newRow("the window's close while locked") << "lock close";
        QTest::newRow("the service's refusal while locked") << "lock refusal";
    }
    void overTheLockTheChangesAreCountedNotNamed()
    {
        QFETCH(QString, how);
        const bool locked = how != QLatin1String("log out");
        const QString first = QStringLiteral("Renew the car insurance");
        const QString second = QStringLiteral("Call the plumber");
        auto &server = backend.server();
        const std::unique_ptr<MyApp> app = appWithANoteUnderWay(first);
        QVERIFY(app);
        Navigator *window = app->window();
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, second);
        QTRY_COMPARE(change::Outbox::instance().pendingChanges().size(), 2);
        auto auth = std::make_shared<ScriptedDeviceAuthenticator>();
        auth->holdPrompts = true;
        AppLockService::instance().setAuthenticator(auth);
        // What is held ends, however the test ends (after a close the
        // session goes on: the second note goes out once the first ended).
        const auto restore = qScopeGuard([&] {
            auth->finishPrompt();
            AppLockService::instance().setAuthenticator(nullptr);
            server.clearBehaviours();
            QTest::qWaitFor([&] {
                server.release("/api/app/postNewMessage/");
                return change::Outbox::instance().pending().isEmpty();
            });
        });
        std::optional<QCoro::Task<void>> out;
        if (locked) {
            auto *lockPage = new LockPage(nullptr);
            window->lock(lockPage);
            QTRY_COMPARE(auth->openPrompts, 1);
            if (how == QLatin1String("lock sign out"))
                QTest::mouseClick(lockPage->findChild<QWidget *>(QStringLiteral("sign_out")), Qt::LeftButton);
            else if (how == QLatin1String("lock close"))
                QVERIFY(!window->close());
        } else {
            out.emplace(appSignOutToLogin(0, QString()));
        }
        if (how == QLatin1String("lock refusal")) {
            // No wait: the sign-in counts what the refusal cut.
            appSessionRefused(QStringLiteral("Your session has ended."));
            QTRY_VERIFY(qobject_cast<Login2Page *>(window->top()));
            QTRY_VERIFY(window->isNoticeShown());
            QCOMPARE(window->noticeMessage(), QStringLiteral("Your session has ended. These changes were cut short, "
                                                             "and may not have been made: 2 changes."));
            return;
        }
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        QVERIFY(window->isOnTop(window->findChild<QWidget *>(QStringLiteral("signOutWait"))));
        auto *list = window->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list);
        const QString shown = list->text() + QLatin1Char('\n') + list->accessibleDescription();
        for (const QString &note : {first, second})
            QVERIFY2(shown.contains(note) == !locked, qPrintable(shown));
        if (locked) {
            QCOMPARE(list->text(), QStringLiteral("\u2022 2 changes"));
            window->grab().save(hbtest::screenshotPath("sign_out_wait_locked", "dark", "en", 1280));
        }
        window->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
        if (how == QLatin1String("lock close")) {
            QTRY_VERIFY(!window->isVisible());
            // A close is no sign-out.
            QVERIFY(secure->entries.contains(QStringLiteral("token")));
        } else {
            QTRY_VERIFY(qobject_cast<Login2Page *>(window->top()));
            QTRY_VERIFY(window->isNoticeShown());
            const QString told = window->noticeMessage();
            for (const QString &note : {first, second})
                QVERIFY2(told.contains(note) == !locked, qPrintable(told));
            if (locked)
                QCOMPARE(told, QStringLiteral("You signed out before these changes ended, and they may not have "
                                              "been made: 2 changes"));
        }
    }

    // The last change ends while another screen lies over the sign-out's
    // wait (the lock screen): the sign-out goes on all the same.
    void aSignOutGoesOnWhenItsWaitIsCovered()
    {
        hbtest::signInHome(backend, 0);
        auto &server = backend.server();
        server.setBehaviour("/api/app/postNewMessage/", standin::Behaviour::holdRoute());
        DocModel doc = store().docs().first();
        DocNotes::instance().add(doc, QStringLiteral("Covered"));
        QTRY_COMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        nav->push(new QWidget, Transition::none());
        int released = 0;
        QTRY_VERIFY((released += server.release("/api/app/postNewMessage/")) == 1);
        QTRY_VERIFY(out.isReady());
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(store().token(), QString());
        server.clearBehaviours();
    }

    // An activity entry still going out is waited for, but it is no change
    // the member made: the wait never lists it, and the sign-in never names
    // it. With only entries left, no wait shows at all.
    void anActivityEntryIsNeverNamedAsAChange_data()
    {
        QTest::addColumn<bool>("withANote");
        QTest::newRow("beside a note") << true;
        QTest::newRow("alone") << false;
    }
    void anActivityEntryIsNeverNamedAsAChange()
    {
        QFETCH(bool, withANote);
        hbtest::signInHome(backend, 0);
        auto &server = backend.server();
        change::Outbox &outbox = change::Outbox::instance();
        const QString entryName = QStringLiteral("The comment on the task \u201CPaint the fence\u201D");
        const quint64 entry = outbox.add(api::sessionEpoch(), QStringLiteral("task:t-1#entry"), entryName, true);
        if (withANote) {
            server.setBehaviour("/api/app/postNewMessage/", standin::Behaviour::holdRoute());
            DocModel doc = store().docs().first();
            DocNotes::instance().add(doc, QStringLiteral("Beside an entry"));
            QTRY_COMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        }
        bool waitShown = false;
        connect(nav.get(), &Navigator::routesChanged, this, [&] {
            waitShown = waitShown || nav->findChild<QWidget *>(QStringLiteral("signOutWait"));
        });
        QCoro::Task<void> out = appSignOutToLogin(0, QString());
        if (withANote) {
            QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
            auto *list = nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
            QVERIFY(list);
            QVERIFY2(list->text().contains(QStringLiteral("Beside an entry")), qPrintable(list->text()));
            QVERIFY2(!list->text().contains(entryName), qPrintable(list->text()));
            nav->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
        } else {
            outbox.remove(entry, std::nullopt);
        }
        QTRY_VERIFY(out.isReady());
        QVERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(waitShown, withANote);
        if (withANote) {
            QTRY_VERIFY(nav->isNoticeShown());
            QVERIFY2(nav->noticeMessage().contains(QStringLiteral("Beside an entry")), qPrintable(nav->noticeMessage()));
            QVERIFY2(!nav->noticeMessage().contains(entryName), qPrintable(nav->noticeMessage()));
            server.release("/api/app/postNewMessage/");
            outbox.remove(entry, std::nullopt);
        } else {
            QVERIFY2(!nav->isNoticeShown(), qPrintable(nav->noticeMessage()));
        }
        server.clearBehaviours();
    }

    // A sign-out holds from the confirm: while its wait shows, nothing of
    // the session is left on this machine's secure store (a process killed
    // then starts signed out), and the change under way still goes out with
    // the session held in memory. The wait dismissed puts the stored
    // session back as it was, and the member stays signed in.
    void aSignOutHoldsFromTheConfirm_data()
    {
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("waits for the change") << false;
        QTest::newRow("dismissed") << true;
    }
    void aSignOutHoldsFromTheConfirm()
    {
        QFETCH(bool, dismissed);
        auto &server = backend.server();
        const std::unique_ptr<MyApp> app = appWithANoteUnderWay(QStringLiteral("Held in memory"));
        QVERIFY(app);
        Navigator *window = app->window();
        // The start's token renewal has landed.
        server.waitUntilQuiet(200, 3000);
        QTRY_VERIFY(secure->entries.contains(QStringLiteral("token")));
        const QString token = secure->entries.value(QStringLiteral("token"));
        const QString secret = secure->entries.value(QStringLiteral("sessionSecret"));
        const QString inMemory = store().token();
        QVERIFY(!inMemory.isEmpty());

        QCoro::Task<bool> out = appSignOut(0, QString());
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        // Gone from the secure store at once, still held in memory.
        QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        QCOMPARE(store().token(), inMemory);
        QVERIFY(!out.isReady());

        if (dismissed) {
            QTest::keyClick(window->findChild<QWidget *>(QStringLiteral("signOutWait")), Qt::Key_Escape);
            QTRY_VERIFY(out.isReady());
            QVERIFY(!hbtest::awaitTask(std::move(out)));
            QTRY_COMPARE(secure->entries.value(QStringLiteral("token")), token);
            QCOMPARE(secure->entries.value(QStringLiteral("sessionSecret")), secret);
            QVERIFY(!qobject_cast<Login2Page *>(window->top()));
        }
        int released = 0;
        QTRY_VERIFY((released += server.release("/api/app/postNewMessage/")) == 1);
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        if (dismissed) {
            QCOMPARE(store().token(), inMemory);
            QCOMPARE(secure->entries.value(QStringLiteral("token")), token);
        } else {
            QTRY_VERIFY(out.isReady());
            QVERIFY(hbtest::awaitTask(std::move(out)));
            QVERIFY(qobject_cast<Login2Page *>(window->top()));
            QVERIFY(!secure->entries.contains(QStringLiteral("token")));
            QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        }
        // The note went out once, with the session held in memory.
        QCOMPARE(server.requestsTo("/api/app/postNewMessage/").size(), 1);
        server.clearBehaviours();
    }

    // What the session left on this machine goes at its end. At Log out and
    // at the service's refusal: the pictures of the family's documents that
    // home kept (on disk and in memory) and a secret copied to the
    // clipboard. At the window's close the secret goes too, while the
    // pictures stay for the member, still signed in. Minimising the window
    // ends nothing: the secret waits for its clearing. Text the member
    // copied after the secret stays in the clipboard. The real clipboard.
    void theSessionsEndTakesBackWhatItLeft_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("copiedSince");
        for (const char *road : {"log out", "refusal", "close"}) {
            QTest::newRow(road) << QString::fromLatin1(road) << false;
            QTest::addRow("%s, other text copied since", road) << QString::fromLatin1(road) << true;
        }
        // Not an end: the secret waits for its clearing.
        QTest::newRow("minimised") << QStringLiteral("minimised") << false;
    }
    void theSessionsEndTakesBackWhatItLeft()
    {
        QFETCH(QString, road);
        QFETCH(bool, copiedSince);
        auto timers = std::make_shared<ManualOneShotTimers>();
        SecretClipboardSlot::setSharedTimers(timers);
        const auto restore = qScopeGuard([] { SecretClipboardSlot::setSharedTimers(nullptr); });
        ImageCache &cache = ImageCache::instance();
        const std::unique_ptr<MyApp> app = signedInApp();
        QVERIFY(app);
        Navigator *window = app->window();
        // Home has kept its pictures.
        QTRY_VERIFY(!QDir(cache.folder()).isEmpty(QDir::Files));
        QVERIFY(cache.memoryBytes() > 0);
        QClipboard *board = QGuiApplication::clipboard();
        SecretClipboardSlot::vault().copy(QStringLiteral("linden-street-2024"), true);
        QCOMPARE(board->text(), QStringLiteral("linden-street-2024"));
        if (copiedSince)
            board->setText(QStringLiteral("shopping list"));

        if (road == QLatin1String("log out")) {
            QVERIFY(awaitTask(appSignOut(0, QString())));
        } else if (road == QLatin1String("refusal")) {
            appSessionRefused(QStringLiteral("Your session is invalid. Please sign in again."));
            QTRY_VERIFY(qobject_cast<Login2Page *>(window->top()));
        } else if (road == QLatin1String("close")) {
            QVERIFY(window->close());
        } else {
            window->setWindowState(Qt::WindowMinimized);
            QCoreApplication::processEvents();
            QCOMPARE(board->text(), QStringLiteral("linden-street-2024"));
            QCOMPARE(timers->pending(), 1);
            timers->advance(SecretClipboardSlot::clearAfterMs);
        }
        QCOMPARE(board->text(), copiedSince ? QStringLiteral("shopping list") : QString());
        QCOMPARE(timers->pending(), 0);
        if (road == QLatin1String("close") || road == QLatin1String("minimised")) {
            QVERIFY(!QDir(cache.folder()).isEmpty(QDir::Files));
        } else {
            QVERIFY(qobject_cast<Login2Page *>(window->top()));
            QVERIFY(!QFileInfo::exists(cache.folder()));
            QCOMPARE(cache.memoryBytes(), 0);
        }
        board->clear();
        cache.clear();
    }

    // An ask made as a dismissed wait ends, while the stored session is
    // being put back (the secure store's writes take their time), is a
    // round of its own, never dropped: a refusal ends the session and the
    // sign-in names the change it cut; a Log out signs out, the stored
    // session gone, or, its own wait dismissed too, leaves it back whole;
    // a close closes, with the stored session back for the next start.
    // Whichever of the put-back's writes it comes in, and whichever order
    // the held writes land in.
    void anAskAsADismissedWaitEndsIsARoundOfItsOwn_data()
    {
        QTest::addColumn<int>("ask");         // AskAfter
        QTest::addColumn<int>("landedFirst"); // of the put-back's writes, before the ask
        QTest::addColumn<bool>("newestFirst"); // the held writes land the newest first
        const char *asks[] = {"a refusal", "a Log out", "a Log out taken back too", "a close"};
        const char *steps[] = {"the token", "the session secret"};
        for (int ask = 0; ask < 4; ++ask)
            for (int landed = 0; landed < 2; ++landed)
                for (bool newestFirst : {false, true})
                    QTest::addRow("%s, %s being put back%s", asks[ask], steps[landed],
                                  newestFirst ? ", the newest write first" : "")
                        << ask << landed << newestFirst;
    }
    void anAskAsADismissedWaitEndsIsARoundOfItsOwn()
    {
        enum AskAfter { Refusal, LogOut, LogOutTakenBack, Close };
        QFETCH(int, ask);
        QFETCH(int, landedFirst);
        QFETCH(bool, newestFirst);
        auto &server = backend.server();
        const std::unique_ptr<MyApp> app = appWithANoteUnderWay(QStringLiteral("Second thoughts"));
        QVERIFY(app);
        Navigator *window = app->window();
        server.waitUntilQuiet(200, 3000);
        QTRY_VERIFY(secure->entries.contains(QStringLiteral("token")));
        const QString token = secure->entries.value(QStringLiteral("token"));
        const QString secret = secure->entries.value(QStringLiteral("sessionSecret"));
        const QString inMemory = store().token();
        const auto shownWait = [window]() -> QWidget * {
            for (QWidget *w : window->findChildren<QWidget *>(QStringLiteral("signOutWait")))
                if (w->isVisible())
                    return w;
            return nullptr;
        };

        QCoro::Task<bool> first = appSignOut(0, QString());
        QTRY_VERIFY(shownWait());
        QTRY_VERIFY(!secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
        // From now on the secure store's writes land when the test says.
        secure->holdingChanges = true;
        const auto landAll = qScopeGuard([this] { secure->landAll(); });
        const auto landOne = [&] {
            if (!secure->held.isEmpty())
                secure->land(newestFirst ? secure->held.size() - 1 : 0);
        };
        QTest::keyClick(shownWait(), Qt::Key_Escape);
        QTRY_COMPARE(secure->held.size(), 1);
        QCOMPARE(secure->held.first().key, QStringLiteral("token"));
        if (landedFirst == 1) {
            secure->land();
            QTRY_COMPARE(secure->held.size(), 1);
            QCOMPARE(secure->held.first().key, QStringLiteral("sessionSecret"));
        }

        // Asked now, while the stored session is being put back.
        std::optional<api::ListResult<TaskModel>> tasks;
        const auto readTasks = [&tasks]() -> QCoro::Task<void> { tasks = co_await AppService().getTasksChecked(); };
        std::optional<QCoro::Task<void>> reading;
        std::optional<QCoro::Task<bool>> second;
        switch (ask) {
        case Refusal:
            server.setBehaviour("/api/app/getTasks/",
                                standin::Behaviour::answer(
                                    standin::Reply::json(Json{{"error", true}, {"message", "[MSG013]"}})));
            reading.emplace(readTasks());
            // The refusal is heard (its handler posted with the reply)
            // before any write lands.
            QTRY_VERIFY(reading->isReady());
            QCoreApplication::processEvents();
            break;
        case LogOut:
        case LogOutTakenBack:
            second.emplace(appSignOut(0, QString()));
            break;
        case Close:
            QVERIFY(!window->close());
            break;
        }

        if (ask == Refusal) {
            QTRY_VERIFY((landOne(), qobject_cast<Login2Page *>(window->top())));
            QTRY_VERIFY(window->isNoticeShown());
            const QString told = window->noticeMessage();
            QVERIFY2(told.startsWith(QStringLiteral("Your session is invalid.")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("\u201CSecond thoughts\u201D")), qPrintable(told));
            QCOMPARE(store().token(), QString());
        } else {
            // The wait shows again, for the new ask, once the stored session
            // is as that ask wants it.
            QTRY_VERIFY((landOne(), first.isReady() && shownWait()));
            QVERIFY(!hbtest::awaitTask(std::move(first)));
            if (ask == Close) {
                QCOMPARE(window->findChild<QLabel *>(QStringLiteral("signOutWaitTitle"))->text(),
                         QStringLiteral("Closing Hearthbox"));
                shownWait()->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
                QTRY_VERIFY((landOne(), !window->isVisible()));
            } else {
                // A sign-out asked holds from its confirm.
                QTRY_VERIFY((landOne(), secure->held.isEmpty()));
                QVERIFY(!secure->entries.contains(QStringLiteral("token")));
                QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
                if (ask == LogOut)
                    shownWait()->findChild<QAbstractButton *>(QStringLiteral("signOutNow"))->click();
                else
                    QTest::keyClick(shownWait(), Qt::Key_Escape);
                QTRY_VERIFY((landOne(), second->isReady()));
                QCOMPARE(hbtest::awaitTask(std::move(*second)), ask == LogOut);
                QCOMPARE(qobject_cast<Login2Page *>(window->top()) != nullptr, ask == LogOut);
            }
        }
        QTRY_VERIFY((landOne(), secure->held.isEmpty() && first.isReady()));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(secure->held.isEmpty());
        if (ask == Refusal || ask == LogOut) {
            // Signed out, nothing of the session left for the next start.
            QVERIFY(!secure->entries.contains(QStringLiteral("token")));
            QVERIFY(!secure->entries.contains(QStringLiteral("sessionSecret")));
            QCOMPARE(store().token(), QString());
        } else {
            // Signed in (or closed signed in): the stored session is back whole.
            QCOMPARE(store().token(), inMemory);
            QCOMPARE(secure->entries.value(QStringLiteral("token")), token);
            QCOMPARE(secure->entries.value(QStringLiteral("sessionSecret")), secret);
        }
        server.release("/api/app/postNewMessage/");
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        server.clearBehaviours();
    }

    // A sign-out whose wait was dismissed is not done by a later close.
    void aDismissedSignOutIsNotDoneByTheClose()
    {
        auto &server = backend.server();
        const std::unique_ptr<MyApp> app = appWithANoteUnderWay(QStringLiteral("Second thoughts"));
        QVERIFY(app);
        Navigator *window = app->window();
        QCoro::Task<void> signOut = appSignOutToLogin(0, QString());
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        QTest::keyClick(window->findChild<QWidget *>(QStringLiteral("signOutWait")), Qt::Key_Escape);
        QTRY_VERIFY(signOut.isReady());
        QTRY_VERIFY(!window->findChild<QWidget *>(QStringLiteral("signOutWait")));
        int released = 0;
        QTRY_VERIFY((released += server.release("/api/app/postNewMessage/")) == 1);
        QTRY_COMPARE(change::Outbox::instance().pending().size(), 0);
        QVERIFY(window->close());
        QVERIFY(secure->entries.contains(QStringLiteral("token")));
        QVERIFY(!store().token().isEmpty());
        server.clearBehaviours();
    }
};

QTEST_MAIN(TestSessionEnd)
#include "test_session_end.moc"
