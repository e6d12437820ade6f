// Switching a document's favourite flag against the stand-in: the session
// store changes before the reply, keeps the service's key on success, and is
// put back as it was when the service refuses, even if the list moved while
// the call was pending.
#include <QSignalSpy>
#include <QTest>

#include "services/doc_helpers.h"
#include "services/app_service.h"
#include "models/family_models.h"
#include "providers/memory_data_provider.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/doc_favorite_setup.h"

using standin::Behaviour;
using standin::Reply;

namespace {

const QByteArray kFavoritePath = "/api/app/postDocFavorite/";

// Builds an entry of the demo user for the store. It starts from the model's own defaults, so
// fields not set here keep them.
DocUserFavoriteModel favorite(const char *keyFavorite, const char *keyDoc, bool flag)
{
    DocUserFavoriteModel f = newDocUserFavoriteModel();
    f.keyDocFavorite = QString::fromLatin1(keyFavorite);
    f.keyFamily = QStringLiteral("fam-demo");
    f.keyUser = QStringLiteral("usr-ana");
    f.keyDoc = QString::fromLatin1(keyDoc);
    f.isFavorite = flag;
    return f;
}

// Writes an entry as "fav-demo-1:doc-002:1": its key, its document and its flag. Comparing two
// such lists also compares the order of the entries; the user and the family are not part of it.
QStringList describe(const QList<DocUserFavoriteModel> &list)
{
    QStringList out;
    for (const DocUserFavoriteModel &f : list)
        out << QStringLiteral("%1:%2:%3").arg(f.keyDocFavorite, f.keyDoc, f.isFavorite ? u"1" : u"0");
    return out;
}

// The flag set as the screens set it, with a service of no screen, in the
// session of now: how it ended.
QCoro::Task<FavoriteSave> saveFlag(QString keyDoc, bool isFavorite)
{
    // The parameters are taken by value because a coroutine outlives the statement that starts it;
    // a reference to a temporary key would dangle after the first wait. AppService() has no owner,
    // so no screen can end the call early.
    co_return (co_await saveDocFavorite(std::move(keyDoc), isFavorite, AppService(), api::SessionMark())).save;
}

} // namespace

class TestDocFavorite : public QObject {
    Q_OBJECT

    standin::Backend backend;
    QString token;

    MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        token = QString::fromLatin1(session->token);
    }
    void init()
    {
        // The reset has to come first, since it would clear what is set after it. The user and the
        // family are needed because a new favourite takes its keys from them.
        MemoryDataProvider::resetForTests();
        store().setToken(token);
        FamilyModel family = newFamilyModel();
        family.keyFamily = QStringLiteral("fam-demo");
        store().setCurrentFamily(family);
        UserModel user = newUserModel();
        user.keyUser = QStringLiteral("usr-ana");
        store().setCurrentUser(user);
        // Each test starts with one favourite, doc-002. A test on doc-003 therefore adds an entry,
        // and one on doc-002 changes an existing one.
        store().setFavorites({favorite("fav-demo-1", "doc-002", true)});
        // Done last, so that answers set by the test before are gone and the requests are counted
        // from zero.
        backend.server().clearBehaviours();
        backend.server().clearRequests();
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void newFavoriteTakesTheServiceKey()
    {
        // Created after init() has filled the list, so it counts only the signals of the save.
        QSignalSpy changed(&store(), &MemoryDataProvider::favoritesChanged);
        QCOMPARE(hbtest::awaitTask(saveFlag(QStringLiteral("doc-003"), true)), FavoriteSave::Saved);
        QCOMPARE(store().favorites().size(), 2);
        // A new entry goes to the end, behind the one from init().
        const DocUserFavoriteModel added = store().favorites().at(1);
        QCOMPARE(added.keyDoc, QStringLiteral("doc-003"));
        QCOMPARE(added.keyUser, QStringLiteral("usr-ana"));
        QCOMPARE(added.keyFamily, QStringLiteral("fam-demo"));
        QVERIFY(added.isFavorite);
        // The entry first shown has no key from the service; this one can only come from the
        // reply. Its exact value is the service's choice, so only the beginning is checked.
        QVERIFY(added.keyDocFavorite.startsWith(QStringLiteral("fav-")));
        QCOMPARE(changed.count(), 2); // the optimistic change, then the key
        const Json body = backend.server().requests().last().json();
        QCOMPARE(QString::fromStdString(body.at("keyDoc").get<std::string>()), QStringLiteral("doc-003"));
        QCOMPARE(body.at("isFavorite").get<bool>(), true);
    }

    void refusalRestoresTheList_data()
    {
        QTest::addColumn<QString>("keyDoc");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        const QByteArray refused = R"({"key":"","error":true,"message":"[MSG067]"})";
        // No error is reported, but there is no key either. A save without a key counts as
        // refused, so the list has to be put back here too.
        const QByteArray noKey = R"({"key":"","error":false,"message":""})";
        QTest::newRow("new entry, error") << "doc-003" << true << refused << 200;
        QTest::newRow("new entry, empty key") << "doc-003" << true << noKey << 200;
        QTest::newRow("new entry, 500") << "doc-003" << true << refused << 500;
        QTest::newRow("existing entry, error") << "doc-002" << false << refused << 200;
        QTest::newRow("existing entry, 500") << "doc-002" << false << noKey << 500;
    }
    void refusalRestoresTheList()
    {
        QFETCH(QString, keyDoc);
        QFETCH(bool, flag);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        // Taken as text before the call, so later changes in the store cannot reach it.
        const QStringList before = describe(store().favorites());
        backend.server().setBehaviour(kFavoritePath, Behaviour::answer(status, reply));
        QSignalSpy changed(&store(), &MemoryDataProvider::favoritesChanged);
        QCOMPARE(hbtest::awaitTask(saveFlag(keyDoc, flag)), FavoriteSave::NotSaved);
        QCOMPARE(describe(store().favorites()), before);
        QCOMPARE(changed.count(), 2); // shown at once, then undone
        // A clear refusal is final: the flag is not sent again and the flags are not read again,
        // unlike after a lost reply.
        QCOMPARE(backend.server().requestCount(), 1);
    }

    // The list is replaced and reordered while the call is pending: the undo
    // finds the entry again by its document and leaves the rest alone.
    void undoFindsTheEntryAgain()
    {
        backend.server().setBehaviour(kFavoritePath,
                                      Behaviour::hold(Reply::json({{"key", ""}, {"error", true}, {"message", ""}})));
        bool done = false;
        FavoriteSave result = FavoriteSave::Saved;
        // The lambda is kept in a variable because its captures live in the lambda object, and the
        // coroutine still uses them after each wait. A temporary one would be gone by the time the
        // reply arrives.
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await saveFlag(QStringLiteral("doc-002"), false);
            done = true;
        };
        QCoro::Task<void> running = run();
        // The coroutine runs at once up to its first real wait, so the store already shows the
        // flag as 0 although no reply can have come.
        QCOMPARE(describe(store().favorites()), QStringList{QStringLiteral("fav-demo-1:doc-002:0")});
        // The list may be moved only once the request is out; otherwise the test would not cover
        // the time in which the call is pending.
        QVERIFY(backend.server().waitForRequests(1));

        // The entry moves from position 0 to 1 with its flag still at 0. An undo that kept the old
        // position would change fav-x, and one that put back the whole old list would lose both
        // new entries.
        QList<DocUserFavoriteModel> moved = {favorite("fav-x", "doc-005", true), store().favorites().at(0),
                                             favorite("fav-y", "doc-007", true)};
        store().setFavorites(moved);
        // The result is the number of held replies let go. The reply is then handled in the event
        // loop, which the next line keeps running until done is set.
        QCOMPARE(backend.server().release(kFavoritePath), 1);
        QTRY_VERIFY(done);
        QCOMPARE(result, FavoriteSave::NotSaved);
        QCOMPARE(describe(store().favorites()),
                 (QStringList{QStringLiteral("fav-x:doc-005:1"), QStringLiteral("fav-demo-1:doc-002:1"),
                              QStringLiteral("fav-y:doc-007:1")}));
    }

    void lostReplyShowsWhatTheServiceHolds_data()
    {
        QTest::addColumn<QString>("keyDoc");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("done");        // the service made the change before the connection closed
        QTest::addColumn<bool>("rereadFails"); // the flags cannot be read again either
        QTest::newRow("set, done") << "doc-003" << true << true << false;
        QTest::newRow("cleared, done") << "doc-002" << false << true << false;
        QTest::newRow("set, not done") << "doc-003" << true << false << false;
        QTest::newRow("cleared, not done") << "doc-002" << false << false << false;
        QTest::newRow("set, done, read again fails") << "doc-003" << true << true << true;
    }
    // The reply is lost after the flag went out: the result is unknown, the
    // flags are read again, and the document's entry is the service's; the
    // other entries stay. When they cannot be read, the entry is put back.
    void lostReplyShowsWhatTheServiceHolds()
    {
        QFETCH(QString, keyDoc);
        QFETCH(bool, flag);
        QFETCH(bool, done);
        QFETCH(bool, rereadFails);
        const QByteArray read = "/api/app/getDocFavoriteByUser/";
        // The service holds the other value to begin with.
        QVERIFY(hbtest::setFavoriteOnService(keyDoc, !flag));
        // This entry is put into the store alone. It has to survive the reading of the flags, so
        // the service's list must not simply replace the one in the store.
        QList<DocUserFavoriteModel> withOther = store().favorites();
        withOther.append(favorite("fav-other", "doc-009", true));
        store().setFavorites(withOther);
        const QStringList before = describe(store().favorites());
        // Cleared after the preparation, so the counts below cover only the save and what follows
        // it.
        backend.server().clearRequests();
        backend.server().setBehaviour(kFavoritePath, done ? Behaviour::routeThenClose() : Behaviour::close());
        if (rereadFails)
            backend.server().setBehaviour(read, Behaviour::answer(500, "{}"));

        QCOMPARE(hbtest::awaitTask(saveFlag(keyDoc, flag)), FavoriteSave::Unknown);
        // The flag is sent only once, although its reply was lost.
        QCOMPARE(backend.server().requestsTo(kFavoritePath).size(), 1);
        QCOMPARE(backend.server().requestsTo(read).size(), 1);
        // The real answers are needed again, since the test now asks the service itself what it
        // holds.
        backend.server().clearBehaviours();
        if (rereadFails) {
            QCOMPARE(describe(store().favorites()), before);
            return;
        }
        // The service started with the opposite value. In the row "cleared, done" the flag is
        // false and was stored, so false is held; in "cleared, not done" the service still holds
        // true.
        const bool held = done ? flag : !flag;
        QCOMPARE(store().isDocFavorite(keyDoc), held);
        QVERIFY(store().isDocFavorite(QStringLiteral("doc-009")));
        // The whole entry is compared, with its key, not only the flag. If neither side has an
        // entry for the document, both lists stay empty and match.
        const QList<DocUserFavoriteModel> service = hbtest::awaitTask(AppService().getDocFavoriteByUser());
        QStringList serviceEntry;
        QStringList storeEntry;
        for (const DocUserFavoriteModel &f : service)
            if (f.keyDoc == keyDoc)
                serviceEntry = describe({f});
        for (const DocUserFavoriteModel &f : store().favorites())
            if (f.keyDoc == keyDoc)
                storeEntry = describe({f});
        QCOMPARE(storeEntry, serviceEntry);
    }

    void offlineRestoresWithoutARequest()
    {
        setConnectivity(std::make_shared<FixedConnectivity>(false));
        const FavoriteSave saved = hbtest::awaitTask(saveFlag(QStringLiteral("doc-003"), true));
        // Back online before the first check, because a failed QCOMPARE leaves the slot and the
        // tests after it would then run offline.
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        QCOMPARE(saved, FavoriteSave::NotSaved);
        QCOMPARE(describe(store().favorites()), QStringList{QStringLiteral("fav-demo-1:doc-002:1")});
        // Nothing was sent, so the service cannot have changed anything. That is why the result is
        // NotSaved and not Unknown, and why the entry can be taken back without asking.
        QCOMPARE(backend.server().requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDocFavorite)
#include "test_doc_favorite.moc"
