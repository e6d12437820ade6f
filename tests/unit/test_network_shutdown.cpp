// The end of the program's network access: the manager, with its thread, is
// ended while the application object still stands, whatever its requests
// are doing then (kept-alive connection, reply held by the server, body
// half sent). Each case makes and destroys an application object of its own.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <QCoroTask>

#include "services/api_request.h"
#include "services/app_settings.h"
#include "standin/standin_server.h"
#include "support/await_task.h"

#include <memory>
#include <vector>

using standin::Behaviour;
using standin::Reply;

namespace {

// Seen by the last routine of the application's destructor, just before
// the application lets go of its instance.
struct SeenAtTheEnd {
    QPointer<QNetworkAccessManager> manager;
    bool ran = false;
    bool applicationStood = false;
    bool managerAlive = true;
    int networkThreads = -1;
};
SeenAtTheEnd g_seen;

// The threads of this process that run a network manager's connections (Qt
// names them; the system keeps the first 15 characters).
int networkThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

void lookAtTheEnd()
{
    g_seen.ran = true;
    g_seen.applicationStood = QCoreApplication::instance() != nullptr;
    g_seen.managerAlive = !g_seen.manager.isNull();
    // A joined thread can stay listed for a moment after it let go.
    QDeadlineTimer patience(2000);
    while ((g_seen.networkThreads = networkThreads()) > 0 && !patience.hasExpired())
        QThread::msleep(1);
}

// Calls that never end: their frames stay reachable, as the application's
// own would through the screens that wait for them.
std::vector<QCoro::Task<api::Outcome>> &unfinished()
{
    static auto *tasks = new std::vector<QCoro::Task<api::Outcome>>;
    return *tasks;
}

int g_argc = 1;
char g_name[] = "test_network_shutdown";
char *g_argv[] = {g_name, nullptr};

} // namespace

class TestNetworkShutdown : public QObject {
    Q_OBJECT

private slots:
    void managerEndsBeforeTheApplication_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("kept-alive connection") << "idle";
        QTest::newRow("read held by the server") << "held read";
        QTest::newRow("change held by the server") << "held change";
        QTest::newRow("upload held by the server") << "held upload";
        QTest::newRow("upload half sent") << "uploading";
        // Changes left by their screen fill the first lane: a screen's read
        // goes through a network access of the queue's own.
        QTest::newRow("read held on another lane") << "other lane";
    }

    void managerEndsBeforeTheApplication()
    {
        QFETCH(QString, state);
        g_seen = SeenAtTheEnd();
        auto application = std::make_unique<QCoreApplication>(g_argc, g_argv);
        // Registered before the manager exists, so it runs after the
        // manager's own routine.
        qAddPostRoutine(lookAtTheEnd);

        auto showing = std::make_unique<QObject>();
        auto server = std::make_unique<standin::Server>();
        QVERIFY(server->start());
        auto silent = std::make_unique<QTcpServer>();
        QVERIFY(silent->listen(QHostAddress::LocalHost));
        AppSettings settings = AppSettings::defaults();
        settings.apiBase = state == "uploading"
            ? QStringLiteral("http://127.0.0.1:%1").arg(silent->serverPort())
            : server->baseUrl();
        setAppSettings(settings);
        g_seen.manager = &api::network();

        if (state == "idle") {
            server->setBehaviour("/ping", Behaviour::answer(Reply::json({{"error", false}})));
            const api::Outcome out = hbtest::awaitTask(api::send(api::get("/ping", api::HeaderSet::Json), "t"));
            QCOMPARE(out.status, 200);
        } else if (state.startsWith("held")) {
            server->setBehaviour("/held", Behaviour::hold());
            api::Endpoint endpoint = state == "held read" ? api::get("/held", api::HeaderSet::Json)
                : state == "held change"                  ? api::post("/held", api::HeaderSet::Json, Json{{"a", 1}})
                                                          : api::upload("/held", QByteArray(4 << 20, 'x'), "f.pdf");
            unfinished().push_back(api::send(endpoint, "t"));
            QVERIFY(server->waitForRequests(1));
        } else if (state == "other lane") {
            server->setBehaviour("/held*", Behaviour::hold());
            auto left = std::make_unique<QObject>();
            for (int i = 0; i < api::kHandedPerHost; ++i)
                unfinished().push_back(
                    api::send(api::post("/held-change", api::HeaderSet::Json, Json{{"n", i}}), "t", {}, left.get()));
            QVERIFY(server->waitForRequests(api::kHandedPerHost));
            left.reset();
            QCoreApplication::processEvents();
            unfinished().push_back(api::send(api::get("/held-read", api::HeaderSet::Json), "t", {}, showing.get()));
            QVERIFY(server->waitForRequests(api::kHandedPerHost + 1));
            QCOMPARE(application->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly).size(), 2);
        } else {
            // Nobody reads: the body stops part way once the buffers are full.
            unfinished().push_back(api::send(api::upload("/up", QByteArray(64 << 20, 'x'), "f.pdf"), "t"));
            const QList<QNetworkReply *> replies = g_seen.manager->findChildren<QNetworkReply *>();
            QCOMPARE(replies.size(), 1);
            qint64 sent = 0;
            connect(replies.first(), &QNetworkReply::uploadProgress, this, [&sent](qint64 done) { sent = done; });
            QTRY_VERIFY(sent > 0);
        }
        QVERIFY(g_seen.manager);

        // As in the screens' tests: the server ends first (its connections
        // close under the manager's thread), then the application.
        server.reset();
        silent.reset();
        application.reset();

        QVERIFY(g_seen.ran);
        QVERIFY(g_seen.applicationStood);
        QVERIFY2(!g_seen.managerAlive, "the network manager outlived the application's instance");
        QCOMPARE(g_seen.networkThreads, 0);
        QVERIFY(!g_seen.manager);
    }
};

QTEST_APPLESS_MAIN(TestNetworkShutdown)
#include "test_network_shutdown.moc"
