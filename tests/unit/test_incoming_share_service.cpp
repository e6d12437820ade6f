/*
 * Checks when queued share paths are handed to the `openNewDocument` callback. The tests put paths
 * straight into `pendingPaths`, set the token and member in an in-memory data provider, then call
 * `consumePending` and look at both the callback's record and what is still queued. Paths have to
 * leave the queue only when they are delivered. The remaining tests cover detaching a listener and
 * the shared instance.
 */
#include <QTest>

#include "providers/memory_data_provider.h"
#include "services/incoming_share_service.h"

class TestIncomingShareService : public QObject {
    Q_OBJECT

private slots:
    // The new-document screen opens only for a signed-in member; until then
    // the paths wait.
    void consumePending_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("keyUser");
        QTest::addColumn<bool>("opens");
        QTest::newRow("signed in") << u"tok"_qs << u"u-1"_qs << true;
        QTest::newRow("no token") << QString() << u"u-1"_qs << false;
        QTest::newRow("no member") << u"tok"_qs << QString() << false;
    }
    void consumePending()
    {
        QFETCH(QString, token);
        QFETCH(QString, keyUser);
        QFETCH(bool, opens);
        MemoryDataProvider data;
        IncomingShareService service(data);
        QList<QStringList> opened;
        service.openNewDocument = [&](const QStringList &paths) { opened.append(paths); };

        service.consumePending(); // nothing pending: nothing opens
        data.setToken(token);
        UserModel user = newUserModel();
        user.keyUser = keyUser;
        data.setCurrentUser(user);
        service.consumePending();
        QVERIFY(opened.isEmpty());

        const QStringList paths{u"/tmp/a.pdf"_qs, u"/tmp/b.jpg"_qs};
        service.pendingPaths = paths;
        service.consumePending();
        QCOMPARE(opened, opens ? QList<QStringList>{paths} : QList<QStringList>());
        QCOMPARE(service.pendingPaths, opens ? QStringList() : paths);

        // Signing in later lets the kept paths through, once.
        data.setToken(u"tok"_qs);
        // Both the token and the member are set again because a row may lack either one; the row
        // that already opened must gain no second entry.
        user.keyUser = u"u-1"_qs;
        data.setCurrentUser(user);
        service.consumePending();
        service.consumePending();
        QCOMPARE(opened, QList<QStringList>{paths});
        QVERIFY(service.pendingPaths.isEmpty());
    }

    void pathsWaitForTheScreen()
    {
        // Here a member is signed in but `openNewDocument` is left unset, so the path must stay
        // queued rather than be dropped.
        MemoryDataProvider data;
        data.setToken(u"tok"_qs);
        UserModel user = newUserModel();
        user.keyUser = u"u-1"_qs;
        data.setCurrentUser(user);
        IncomingShareService service(data);
        service.start();
        service.pendingPaths = {u"/tmp/a.pdf"_qs};
        service.consumePending();
        QCOMPARE(service.pendingPaths, QStringList{u"/tmp/a.pdf"_qs});
    }

    void detachClearsOnlyItsOwnListener()
    {
        MemoryDataProvider data;
        IncomingShareService service(data);
        const auto mine = std::make_shared<const IncomingShareService::PathsHandler>([](const QStringList &) { });
        // Copying the handler gives equal behaviour at a different address, so `detach` has to
        // compare pointers: `other` must leave `mine` in place.
        const auto other = std::make_shared<const IncomingShareService::PathsHandler>(*mine);
        service.listener = mine;
        service.detach(other);
        QCOMPARE(service.listener, mine);
        service.detach(mine);
        QVERIFY(!service.listener);
    }

    void oneInstanceForTheRun() { QCOMPARE(&IncomingShareService::instance(), &IncomingShareService::instance()); }
};

QTEST_GUILESS_MAIN(TestIncomingShareService)
#include "test_incoming_share_service.moc"
