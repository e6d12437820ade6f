// AppService and AuthService over the session store, against the stand-in:
// connectivity first, the store's token and language, failure values, and
// the document reload.
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/connectivity.h"
#include "services/internet_service.h"
#include "services/system_service.h"
#include "standin/standin_backend.h"

using standin::Behaviour;
using standin::Reply;
// Lets a Behaviour be a column of a test data table. It has to stand outside any namespace and
// before the first use as a column type.
Q_DECLARE_METATYPE(standin::Behaviour)

namespace {

// The English texts, expected as long as a test has not set another language in the store.
const QString kNoInternet = QStringLiteral("No Internet connection.");
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");

Json doc(const char *key, const char *description = "")
{
    return Json{{"keyDoc", key}, {"keyFamily", "fam-app"}, {"description", description}, {"publishedDate", "2026-01-12T09:30:00.000Z"}};
}

// A resolver that fails with an error of its own rather than an answer.
class ThrowingConnectivity : public Connectivity {
public:
    QCoro::Task<bool> isConnected() override
    {
        throw std::runtime_error("resolver failure");
        // Never reached, but it makes the function a coroutine. The exception is then held by the
        // task and thrown where the task is awaited; without this line it would leave the call
        // itself.
        co_return true;
    }
};

} // namespace

class TestAppService : public QObject {
    Q_OBJECT

    standin::Backend backend;
    QString token; // a session of the stand-in
    // The same object is handed to setConnectivity, so a test goes offline by changing it here
    // without installing another.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);

    standin::Server &server() { return backend.server(); }
    MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

    // Replaces the settings of the whole process, and init does not undo it: a test that points
    // elsewhere has to point back.
    void pointAt(const QString &base)
    {
        AppSettings s = AppSettings::defaults();
        s.apiBase = base;
        s.webBase = base;
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
    }

private slots:
    void initTestCase()
    {
        // The server has to run before its address is asked for in the next step.
        QVERIFY(backend.start());
        pointAt(backend.baseUrl());
        // A member of the family that the test documents belong to, signed in.
        backend.addMember(backend.addFamily(QStringLiteral("en"), QStringLiteral("fam-app")), QStringLiteral("Tess"),
                          QStringLiteral("tess@x.test"), QStringLiteral("Tess-2026!"), true, true);
        // The session belongs to the member just added, so the member has to exist first. The
        // result is checked before its token is taken.
        const auto session = backend.openSessionFor(QStringLiteral("tess@x.test"));
        QVERIFY(session);
        token = QString::fromLatin1(session->token);
        setConnectivity(online);
    }
    // Runs before each test. The store is reset first and given the token afterwards, so each test
    // starts signed in with nothing else left from the one before.
    void init()
    {
        MemoryDataProvider::resetForTests();
        store().setToken(token);
        // Requests are counted from zero in each test; several of them check the exact number.
        server().clearRequests();
        server().clearBehaviours();
        online->setConnected(true);
        backend.withData([](standin::FamilyData &d) {
            d.docs = {doc("d1"), doc("d2")};
            d.lastDocUpdated = QStringLiteral("2026-03-01T10:00:00.000Z");
            d.versionFile = Json(nullptr);
        });
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void offlineSendsNothing()
    {
        online->setConnected(false);
        // A list has no place for an error, so being offline shows as an empty list; the deletion
        // reports it in its message.
        QVERIFY(QCoro::waitFor(AppService().getDocs()).isEmpty());
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, kNoInternet);
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1"))).message,
                 QStringLiteral("Pas de connexion Internet."));
        // Three calls were made by now, and none of them reached the server.
        QCOMPARE(server().requestCount(), 0);
    }

    void statusOtherThan200_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }
    void statusOtherThan200()
    {
        QFETCH(int, status);
        // The body reports success, so only the status can make the call fail. The body's message
        // must not come through either.
        server().setBehaviour("/api/app/deleteDoc/d1",
                              Behaviour::answer(Reply::json({{"error", false}, {"message", "[MSG068]"}}, status)));
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, kServerError);
        QCOMPARE(server().requestCount(), 1);
    }

    void replyThatIsNotJson()
    {
        server().setBehaviour("/api/app/deleteDoc/d1", Behaviour::answer(200, "<h1>busy</h1>", "text/html"));
        // The JSON stops in the middle of an object, under a status and content type that look
        // right.
        server().setBehaviour("/api/app/getDocs/", Behaviour::answer(200, "[{\"keyDoc\":", "application/json"));
        // The deletion was answered 200: it may have been done, and is not
        // told as a server error.
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message,
                 QStringLiteral("The answer could not be read: this may have been done. Check before trying again."));
        QVERIFY(QCoro::waitFor(AppService().getDocs()).isEmpty());
    }

    void refusedConnection()
    {
        // A second server is started and stopped to get an address where nothing listens any more.
        // The connectivity test still says online, so the failure comes from the connection
        // itself.
        standin::Backend gone;
        QVERIFY(gone.start());
        pointAt(gone.baseUrl());
        gone.stop();
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        const api::Checked<std::optional<QString>> token = QCoro::waitFor(AuthService().refreshTokenChecked());
        // Pointed back before the checks, because a failing QCOMPARE leaves the function at once
        // and the later tests would go to the dead address.
        pointAt(backend.baseUrl());
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, kNoInternet);
        QVERIFY(!token.value);
        // The checked form tells why there is no token. A refusal by the service also gives no
        // value, but counts as ok.
        QCOMPARE(token.failure, api::Failure::NoInternet);
        QCOMPARE(token.message, kNoInternet);
    }

    void listKeepsTheRecordsBeforeAFailingOne()
    {
        backend.withData([](standin::FamilyData &d) {
            Json bad = doc("d3");
            bad["isPrivate"] = "yes"; // a text where a flag belongs
            d.docs = {doc("d1"), doc("d2"), bad, doc("d4")};
        });
        // Reading stops at "d3": the two documents before it are returned, and "d4" is lost
        // although it is good.
        const QList<DocModel> docs = QCoro::waitFor(AppService().getDocs());
        QCOMPARE(docs.size(), 2);
        QCOMPARE(docs[0].keyDoc, QStringLiteral("d1"));
        QCOMPARE(docs[1].keyDoc, QStringLiteral("d2"));
    }

    void pathParameterIsOneSegment()
    {
        QCoro::waitFor(AppService().deleteDoc(QStringLiteral("a/b#c d")));
        QCOMPARE(server().requestCount(), 1);
        // The slash, the hash and the space are escaped as %2F, %23 and %20. Unescaped, the slash
        // would start another segment and the hash would cut off the rest as a fragment.
        QCOMPARE(server().requests().constFirst().target, QByteArray("/api/app/deleteDoc/a%2Fb%23c%20d"));
    }

    void tokenOfTheMoment()
    {
        store().setToken(QString());
        AppService service;
        QCoro::waitFor(service.getDocs());
        // With no token the header is still sent, with nothing after the space.
        QCOMPARE(server().requests().constLast().header("Authorization"), QByteArray("Bearer "));
        // The same service object sends the token the store holds now.
        store().setToken(QStringLiteral("after-sign-in"));
        QCoro::waitFor(service.getDocs());
        const auto r = server().requests().constLast();
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer after-sign-in"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        // Calls of AuthService do send this header, as authCallsDoNotTestConnectivity checks.
        QVERIFY(!r.hasHeader("Access-Control-Allow-Origin"));
    }

    void successMessageIsTranslated()
    {
        // The status is 200 and the error is in the body, so the message is the server's own code
        // put into the store's language, not the general server error.
        server().setBehaviour("/api/app/deleteDoc/d1",
                              Behaviour::answer(Reply::json({{"error", true}, {"message", "[MSG013]"}})));
        store().setLanguage(QStringLiteral("es"));
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("Su sesión es inválida. Por favor, inicie sesión nuevamente."));
    }

    void utf8WithoutCharset()
    {
        backend.withData([](standin::FamilyData &d) { d.docs = {doc("d1", "caf\xc3\xa9")}; });
        // The stand-in's own routes name the charset; this reply names none.
        const QByteArray body = "[{\"keyDoc\":\"d1\",\"description\":\"caf\xc3\xa9\"}]";
        // The two bytes C3 A9 are one letter in UTF-8. Read as Latin-1 they would become two
        // characters, and the description would not match.
        server().setBehaviour("/api/app/getDocs/", Behaviour::answer(200, body, "application/json"));
        const QList<DocModel> docs = QCoro::waitFor(AppService().getDocs());
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs[0].description, QString::fromUtf8("caf\xc3\xa9"));
    }

    void translateUsesTheStoreLanguage()
    {
        QCOMPARE(AppService().translate(QStringLiteral("[UNCLASSIFIED]")), QStringLiteral("Unclassified"));
        QCOMPARE(AuthService().translate(QStringLiteral("[MSG001]")), QStringLiteral("Invalid access code."));
        // The two services have separate tables: this code has a text in AuthService but not in
        // AppService, and a code without a text comes back unchanged.
        QCOMPARE(AppService().translate(QStringLiteral("[MSG001]")), QStringLiteral("[MSG001]"));
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(AppService().translate(QStringLiteral("[NO_INTERNET]")), QStringLiteral("Pas de connexion Internet."));
        // A language without texts also gives the code back; it does not fall back to English.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(AppService().translate(QStringLiteral("[NO_INTERNET]")), QStringLiteral("[NO_INTERNET]"));
    }

    void authCallsDoNotTestConnectivity()
    {
        online->setConnected(false);
        server().setBehaviour("/api/auth/refreshToken/", Behaviour::answer(Reply::json("tok-2")));
        // Succeeds while the connectivity test says offline, which shows it was not asked. The
        // token is the whole body, a bare JSON text.
        QCOMPARE(QCoro::waitFor(AuthService().refreshTokenChecked()).value, std::optional<QString>(QStringLiteral("tok-2")));
        const auto r = server().requests().constLast();
        QCOMPARE(r.header("Authorization"), "Bearer " + token.toLatin1());
        QCOMPARE(r.header("Access-Control-Allow-Origin"), QByteArray("*"));
        server().setBehaviour("/api/auth/refreshToken/", Behaviour::answer(Reply::json({{"token", "x"}})));
        // Any other answer is the service's refusal: no token, though the
        // call was made.
        const api::Checked<std::optional<QString>> refused = QCoro::waitFor(AuthService().refreshTokenChecked());
        // Being ok only says that the service answered; the caller has to look at the value as
        // well to know whether there is a token.
        QVERIFY(refused.ok());
        QVERIFY(!refused.value);
    }

    void refreshDocsTakesOverListAndStamp()
    {
        // The store starts with values that the refresh must replace, so a check cannot pass on
        // something that was already there.
        store().setLastDocUpdated(QStringLiteral("old"));
        store().setNewDocsAvailable(true);
        store().setInProgress(MemoryDataProvider::kInProgress);
        // Created after the value is set, so the one signal counted below is the refresh clearing
        // it.
        QSignalSpy inProgress(&store(), &MemoryDataProvider::inProgressChanged);
        QCoro::waitFor(AppService().refreshDocs());
        QCOMPARE(store().docs().size(), 2);
        QCOMPARE(store().lastDocUpdated(), QStringLiteral("2026-03-01T10:00:00.000Z"));
        QCOMPARE(store().newDocsAvailable(), false);
        QCOMPARE(store().inProgress(), QString());
        QCOMPARE(inProgress.count(), 1);
        // The stamp first: the documents read after it are at least as new
        // as it, so a document's save may take them while it holds.
        QCOMPARE(server().requestCount(), 2);
        QCOMPARE(server().requests()[0].target, QByteArray("/api/app/getLastDocUpdated"));
        QCOMPARE(server().requests()[1].target, QByteArray("/api/app/getDocs/"));
    }

    void refreshDocsOffline()
    {
        QCoro::waitFor(AppService().refreshDocs()); // fills the store
        QCOMPARE(store().docs().size(), 2);
        store().setNewDocsAvailable(true);
        store().setInProgress(QString());
        QSignalSpy inProgress(&store(), &MemoryDataProvider::inProgressChanged);
        online->setConnected(false);
        // The first refresh sent two requests; they are dropped so that the count below covers
        // only the offline one.
        server().clearRequests();
        const auto result = QCoro::waitFor(AppService().refreshDocs());
        // What is shown stays, and the result says why nothing changed.
        QCOMPARE(result.ok, false);
        QCOMPARE(result.message, kNoInternet);
        QCOMPARE(store().docs().size(), 2);
        QCOMPARE(store().lastDocUpdated(), QStringLiteral("2026-03-01T10:00:00.000Z"));
        QCOMPARE(store().newDocsAvailable(), true);
        QCOMPARE(store().inProgress(), QString());
        QCOMPARE(inProgress.count(), 1); // cleared again, even though it was empty
        QCOMPARE(server().requestCount(), 0);
    }

    void refreshDocsKeepsTheListOnAServerFailure_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::newRow("status 500") << Behaviour::answer(Reply::json(Json::array(), 500));
        QTest::newRow("not a list") << Behaviour::answer(Reply::json(Json::object()));
        // The second document has a number as its key. AppService().getDocs would return the first
        // one alone, but a refresh must not replace a full list with a partial one.
        Json partial = Json::array();
        partial.push_back({{"keyDoc", "a"}});
        partial.push_back({{"keyDoc", 5}});
        QTest::newRow("one unreadable document") << Behaviour::answer(Reply::json(partial));
    }
    void refreshDocsKeepsTheListOnAServerFailure()
    {
        QFETCH(Behaviour, behaviour);
        // Must come before the failing reply is set, since the test needs a list in the store that
        // could be lost.
        QCoro::waitFor(AppService().refreshDocs()); // fills the store
        QCOMPARE(store().docs().size(), 2);
        // Only the documents fail: the stamp, which is asked for first, is still answered
        // normally.
        server().setBehaviour("/api/app/getDocs/", behaviour);
        const auto result = QCoro::waitFor(AppService().refreshDocs());
        QCOMPARE(result.ok, false);
        QCOMPARE(result.message, kServerError);
        QCOMPARE(store().docs().size(), 2);
    }

    void getConfigAgainstTheStandIn()
    {
        // A failed call gives an empty version and asks for no upgrade, so a missing file does not
        // force one.
        ApiVersionModel v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QString()); // the stand-in answers 404 without a file
        QCOMPARE(v.needToUpgrade, false);
        backend.seedDemo();
        v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QStringLiteral("1.0.0+37"));
        // The store holds a token here, but the version is asked for without it.
        QVERIFY(!server().requests().constLast().hasHeader("Authorization"));
    }

    // Any failure of the connectivity test reads as "no connection": the
    // call returns its failure value and nothing escapes.
    void connectivityErrorIsNoConnection()
    {
        // Throws instead of answering false, so each service has to catch the error as well as
        // handle the answer.
        setConnectivity(std::make_shared<ThrowingConnectivity>());
        QCOMPARE(QCoro::waitFor(InternetService().checkUserConnection()), false);
        const ApiMessageModel m = QCoro::waitFor(AppService().deleteDoc(QStringLiteral("d1")));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, kNoInternet);
        QCOMPARE(QCoro::waitFor(SystemService().getConfig()).version, QString());
        QCoro::waitFor(AppService().refreshDocs());
        QCOMPARE(server().requestCount(), 0);
        // init only sets the state of the shared object and does not install it, so it is put back
        // here for the tests that follow.
        setConnectivity(online);
    }

    void connectivityByHostLookup()
    {
        // Looks up the host named in the settings, which pointAt sets to a name the machine
        // resolves by itself, so no outside network is needed.
        setConnectivity(nullptr); // the real facility: resolves "localhost"
        QCOMPARE(QCoro::waitFor(InternetService().checkUserConnection()), true);
        QCOMPARE(QCoro::waitFor(AppService().getDocs()).size(), 2);
        setConnectivity(online);
    }
};

// Runs with a core application and its event loop, which waitFor and the network calls need, and
// without a display.
QTEST_GUILESS_MAIN(TestAppService)
#include "test_app_service.moc"
