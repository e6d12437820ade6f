// The request core of the backend client, over real HTTP against the
// stand-in: addresses, header sets, bodies, the 200-only rule, the character
// set rule, failure classification and the kinds of result.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTest>

#include <QCoroTask>

#include "models/api_models.h"
#include "services/api_calls.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/connectivity.h"
#include "services/media_fetch.h"
#include "services/system_service.h"
#include "standin/standin_backend.h"
#include "support/gzip.h"

using standin::Behaviour;
using standin::Reply;
Q_DECLARE_METATYPE(standin::Behaviour)
// One call of the service classes, made as its screen makes it.
using ServiceCall = std::function<QCoro::Task<void>()>;
Q_DECLARE_METATYPE(ServiceCall)

namespace {

QString g_token;
QString g_language = QStringLiteral("en");
// What the last call of a table row told the member, where the row keeps it.
QString g_told;

api::ServiceContext appContext()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session.token = [] { return g_token; };
    ctx.session.language = [] { return g_language; };
    return ctx;
}

// A small record of the shape of the backend's records.
struct Item {
    QString name;
    qint64 size = 0;
    static Item fromJson(const Json &j)
    {
        JsonReader r(j, "Item");
        Item i;
        i.name = r.text("name");
        i.size = r.whole("size");
        return i;
    }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The reply sent compressed, as a server does for "Accept-Encoding: gzip".
Reply gzipped(Reply reply)
{
    reply.body = hbtest::gzip(reply.body);
    reply.headers.append(standin::Header{"Content-Encoding", "gzip"});
    return reply;
}

// The headers of the four sets that a request carries, in order, names
// lower-cased.
Headers setHeaders(const standin::RecordedRequest &r)
{
    static const QList<QByteArray> names{"content-type", "accept", "access-control-allow-origin", "authorization"};
    Headers out;
    for (const standin::Header &h : r.headers)
        if (names.contains(h.name.toLower()))
            out.append({h.name.toLower(), h.value});
    return out;
}

} // namespace

class TestApiCore : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);

    standin::Server &server() { return backend.server(); }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl() + QStringLiteral("/site");
        setAppSettings(s);
        setConnectivity(online);
    }
    void init()
    {
        server().clearRequests();
        server().clearBehaviours();
        online->setConnected(true);
        g_token = QStringLiteral("tok-123");
        g_language = QStringLiteral("en");
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void headerSets_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("token");
        QTest::addColumn<Headers>("expected");
        const QByteArray ct = "application/json; charset=UTF-8";
        QTest::newRow("json") << int(api::HeaderSet::Json) << "tok-123"
                              << Headers{{"content-type", ct}, {"accept", "application/json"},
                                         {"authorization", "Bearer tok-123"}};
        QTest::newRow("json, empty token") << int(api::HeaderSet::Json) << ""
                                           << Headers{{"content-type", ct}, {"accept", "application/json"},
                                                      {"authorization", "Bearer "}};
        QTest::newRow("origin") << int(api::HeaderSet::JsonWithOrigin) << "tok-123"
                                << Headers{{"content-type", ct}, {"accept", "application/json"},
                                           {"access-control-allow-origin", "*"}, {"authorization", "Bearer tok-123"}};
        QTest::newRow("guest") << int(api::HeaderSet::Guest) << "tok-123"
                               << Headers{{"content-type", ct}, {"accept", "application/json"},
                                          {"access-control-allow-origin", "*"}};
    }
    void headerSets()
    {
        QFETCH(int, set);
        QFETCH(QString, token);
        QFETCH(Headers, expected);
        g_token = token;
        server().setBehaviour("/h", Behaviour::answer(Reply::json({{"error", false}})));
        const ApiMessageModel m =
            QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/h", api::HeaderSet(set))));
        QCOMPARE(m.error, false);
        QCOMPARE(server().requestCount(), 1);
        const auto r = server().requests().constFirst();
        QCOMPARE(r.method, QByteArray("GET"));
        QVERIFY(r.body.isEmpty());
        QCOMPARE(setHeaders(r), expected);
        QVERIFY(!r.hasHeader("Cookie"));
    }

    void pathSegments_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("slash, number sign, blank") << QStringList{"a/b#c d"} << QByteArray("/api/app/deleteDoc/a%2Fb%23c%20d");
        QTest::newRow("query and percent") << QStringList{"x?y=1%"} << QByteArray("/api/app/deleteDoc/x%3Fy%3D1%25");
        QTest::newRow("unreserved kept") << QStringList{"A-z_0.9~"} << QByteArray("/api/app/deleteDoc/A-z_0.9~");
        QTest::newRow("non-ascii") << QStringList{"é"} << QByteArray("/api/app/deleteDoc/%C3%A9");
        QTest::newRow("empty") << QStringList{""} << QByteArray("/api/app/deleteDoc/");
        QTest::newRow("three dots") << QStringList{"..."} << QByteArray("/api/app/deleteDoc/...");
        QTest::newRow("dots inside") << QStringList{"../x"} << QByteArray("/api/app/deleteDoc/..%2Fx");
        QTest::newRow("two parameters") << QStringList{"k/1", "true"} << QByteArray("/api/app/deleteDoc/k%2F1/true");
    }
    void pathSegments()
    {
        QFETCH(QStringList, params);
        QFETCH(QByteArray, path);
        QCoro::waitFor(
            api::action<ApiMessageModel>(appContext(), api::get("/api/app/deleteDoc/", api::HeaderSet::Json, params)));
        QCOMPARE(server().requestCount(), 1);
        QCOMPARE(server().requests().constFirst().target, path);
    }

    // The HTTP client would drop a "." or ".." segment (and the path with
    // it would name another endpoint): such a call sends nothing.
    void dotSegmentsAreNotSent()
    {
        for (const QStringList &params : {QStringList{".."}, QStringList{"."}, QStringList{"k", ".."}}) {
            const ApiMessageModel m = QCoro::waitFor(api::action<ApiMessageModel>(
                appContext(), api::get("/api/app/deleteUser/", api::HeaderSet::JsonWithOrigin, params)));
            QCOMPARE(m.error, true);
            QCOMPARE(m.message, QStringLiteral("A server error occurred. Please try again later."));
        }
        QCOMPARE(server().requestCount(), 0);
    }

    void jsonBodyKeepsKeyOrder()
    {
        server().setBehaviour("/p", Behaviour::answer(Reply::json({{"error", false}, {"message", "[MSG107]"}})));
        Json body = Json::object();
        body["keyDoc"] = "z";
        body["keyDocAI"] = "a";
        body["newMessage"] = "é \"quoted\"";
        body["flags"] = Json::array({true, false});
        const ApiMessageModel m = QCoro::waitFor(
            api::action<ApiMessageModel>(appContext(), api::post("/p", api::HeaderSet::JsonWithOrigin, body)));
        QCOMPARE(m.message, QStringLiteral("Your message has been added."));
        const auto r = server().requests().constFirst();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.body, QByteArray("{\"keyDoc\":\"z\",\"keyDocAI\":\"a\",\"newMessage\":\"\xc3\xa9 \\\"quoted\\\"\","
                                    "\"flags\":[true,false]}"));
    }

    void uploadSendsOnePart()
    {
        server().setBehaviour("/up", Behaviour::answer(Reply::json({{"keyImage", "k1"}, {"keyImageThumbnail", "k1t"}})));
        static const char raw[] = "\x89PNG\r\n\x1a\n\0\x01" "binary";
        const QByteArray bytes(raw, sizeof raw - 1);
        ApiPostImageModel failure;
        const ApiPostImageModel m = QCoro::waitFor(api::uploadReply<ApiPostImageModel>(
            appContext(), api::upload("/up", bytes, QStringLiteral("my \"photo\".png")), failure));
        QCOMPARE(m.error, false);
        QCOMPARE(m.keyImage, QStringLiteral("k1"));

        const auto r = server().requests().constFirst();
        QCOMPARE(r.method, QByteArray("POST"));
        const QByteArray contentType = r.header("Content-Type");
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
        QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));
        QVERIFY(!r.hasHeader("Access-Control-Allow-Origin"));
        // The service's order: Authorization, Content-Type (with the
        // boundary of the body), Accept.
        QList<QByteArray> names;
        for (const auto &h : setHeaders(r))
            names.append(h.first);
        QCOMPARE(names, (QList<QByteArray>{"authorization", "content-type", "accept"}));

        // Exactly one part, as sent.
        QCOMPARE(r.body.count("--" + boundary), 2);
        QVERIFY(r.body.endsWith("--" + boundary + "--\r\n"));
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n");
        const QByteArray partHead = r.body.left(headEnd);
        QVERIFY(partHead.contains("Content-Disposition: form-data; name=\"file\"; filename=\"my %22photo%22.png\""));
        QVERIFY(partHead.contains("Content-Type: application/octet-stream"));
        const qsizetype bodyEnd = r.body.lastIndexOf("\r\n--" + boundary + "--");
        QCOMPARE(r.body.mid(headEnd + 4, bodyEnd - headEnd - 4), bytes);
    }

    void actionFailures_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        const QString server = QStringLiteral("A server error occurred. Please try again later.");
        const QString offline = QStringLiteral("No Internet connection.");
        QTest::newRow("500") << Behaviour::answer(Reply::json({{"error", false}}, 500)) << server << 1;
        QTest::newRow("401") << Behaviour::answer(Reply::json({{"error", false}}, 401)) << server << 1;
        QTest::newRow("403") << Behaviour::answer(Reply::json({{"error", false}}, 403)) << server << 1;
        QTest::newRow("404") << Behaviour::answer(Reply::notFound()) << server << 1;
        QTest::newRow("201") << Behaviour::answer(Reply::json({{"error", false}}, 201)) << server << 1;
        Reply redirect = Reply::json({{"error", false}}, 302);
        redirect.headers.append(standin::Header{"Location", "/elsewhere"});
        QTest::newRow("redirect") << Behaviour::answer(redirect) << server << 1;
        QTest::newRow("not json") << Behaviour::answer(200, "<html>oops</html>", "text/html") << server << 1;
        QTest::newRow("empty body") << Behaviour::answer(200, "", "application/json") << server << 1;
        QTest::newRow("array for action") << Behaviour::answer(Reply::json(Json::array())) << server << 1;
        QTest::newRow("string for action") << Behaviour::answer(Reply::json("ok")) << server << 1;
        QTest::newRow("wrong member type") << Behaviour::answer(Reply::json({{"error", "false"}})) << server << 1;
        QTest::newRow("unknown charset")
            << Behaviour::answer(200, "{\"error\":false}", "application/json; charset=x-unknown") << server << 1;
        QTest::newRow("bad utf-8") << Behaviour::answer(200, "{\"message\":\"\xff\"}", "application/json") << server << 1;
        // A plain read whose connection closes before the first byte of the
        // reply is sent once more, by the client itself, and only once.
        QTest::newRow("closed") << Behaviour::close() << offline << 2;
        // Cut short after its status, whatever Qt makes of the close: lost,
        // and not sent again. A compressed one is cut short on the wire.
        QTest::newRow("truncated") << Behaviour::truncate(Reply::json({{"error", false}, {"message", "long"}}))
                                   << offline << 1;
        QTest::newRow("truncated, gzip")
            << Behaviour::truncate(gzipped(Reply::json({{"error", false}, {"message", "long"}}))) << offline << 1;
    }
    void actionFailures()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(QString, message);
        QFETCH(int, requests);
        server().setBehaviour("/api/app/deleteDoc/k", behaviour);
        const ApiMessageModel m = QCoro::waitFor(
            api::action<ApiMessageModel>(appContext(), api::get("/api/app/deleteDoc/", api::HeaderSet::Json, {"k"})));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, message);
        QCOMPARE(server().requestCount(), requests); // no retry
    }

    void actionSuccessIsTranslatedInTheLanguageOfTheMoment()
    {
        server().setBehaviour("/t", Behaviour::answer(Reply::json({{"error", true}, {"message", "[MSG013]"}})));
        g_language = QStringLiteral("fr");
        ApiMessageModel m = QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/t", api::HeaderSet::Json)));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("Votre session est invalide. Veuillez vous reconnecter."));
        // The activity-log kind of action keeps the message as it came.
        m = QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/t", api::HeaderSet::Json),
                                                        ApiMessageModel{}, api::Translate::No));
        QCOMPARE(m.message, QStringLiteral("[MSG013]"));
        // Failure texts follow the language too.
        g_language = QStringLiteral("es");
        server().setBehaviour("/t", Behaviour::answer(Reply::json({}, 500)));
        m = QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/t", api::HeaderSet::Json)));
        QCOMPARE(m.message, QStringLiteral("Se produjo un error en el servidor. Inténtalo de nuevo más tarde."));
    }

    void offlineSendsNothing()
    {
        online->setConnected(false);
        const int asked = online->askedCount();
        const ApiMessageModel m = QCoro::waitFor(
            api::action<ApiMessageModel>(appContext(), api::get("/api/app/deleteDoc/", api::HeaderSet::Json, {"k"})));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("No Internet connection."));
        const QList<Item> items =
            QCoro::waitFor(api::list<Item>(appContext(), api::get("/api/app/getDocs/", api::HeaderSet::Json)));
        QVERIFY(items.isEmpty());
        const ApiPostImageModel up = QCoro::waitFor(
            api::uploadReply<ApiPostImageModel>(appContext(), api::upload("/up", "x", "f"), ApiPostImageModel{}));
        QCOMPARE(up.error, true);
        QCOMPARE(up.message, QStringLiteral("No Internet connection."));
        QCOMPARE(online->askedCount(), asked + 3);
        QCOMPARE(server().requestCount(), 0);
        // A context that does not test connectivity sends anyway.
        api::ServiceContext ctx = appContext();
        ctx.testsConnectivity = false;
        QCoro::waitFor(api::text(ctx, api::get("/api/auth/refreshToken/", api::HeaderSet::JsonWithOrigin)));
        QCOMPARE(server().requestCount(), 1);
    }

    void refusedConnection()
    {
        standin::Backend gone;
        QVERIFY(gone.start());
        AppSettings s = appSettings();
        const AppSettings saved = s;
        s.apiBase = gone.baseUrl();
        gone.stop();
        setAppSettings(s);
        const ApiMessageModel m = QCoro::waitFor(
            api::action<ApiMessageModel>(appContext(), api::get("/api/app/deleteDoc/", api::HeaderSet::Json, {"k"})));
        api::ServiceContext authLike = appContext();
        authLike.testsConnectivity = false;
        const QString token =
            QCoro::waitFor(api::text(authLike, api::get("/api/auth/refreshToken/", api::HeaderSet::JsonWithOrigin)));
        setAppSettings(saved);
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("No Internet connection."));
        QCOMPARE(token, QString());
    }

    void listKeepsRecordsReadBeforeAFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("third fails") << QByteArray(R"([{"name":"a"},{"name":"b","size":2},{"name":3},{"name":"d"}])")
                                     << QStringList{"a", "b"};
        QTest::newRow("third not an object") << QByteArray(R"([{"name":"a"},{"name":"b"},"c",{"name":"d"}])")
                                             << QStringList{"a", "b"};
        QTest::newRow("all good") << QByteArray(R"([{"name":"a"},{},{"name":null}])") << QStringList{"a", "", ""};
        QTest::newRow("first fails") << QByteArray(R"([{"size":"x"}])") << QStringList{};
        QTest::newRow("object") << QByteArray(R"({"name":"a"})") << QStringList{};
        QTest::newRow("not json") << QByteArray("[{") << QStringList{};
    }
    void listKeepsRecordsReadBeforeAFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        server().setBehaviour("/l", Behaviour::answer(200, body, "application/json"));
        const QList<Item> items = QCoro::waitFor(api::list<Item>(appContext(), api::get("/l", api::HeaderSet::Json)));
        QStringList got;
        for (const Item &i : items)
            got.append(i.name);
        QCOMPARE(got, names);
    }

    void checkedListTellsAFailureFromAnEmptyList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("skipUnreadable");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        const QByteArray oneBad = R"([{"name":"a"},{"name":2},"c",{"name":"d"}])";
        const QByteArray noneReads = R"([1,{"name":12,"size":12}])";
        QTest::newRow("empty list") << QByteArray("[]") << false << true << QStringList{};
        QTest::newRow("all read") << QByteArray(R"([{"name":"a"},{}])") << false << true << QStringList{"a", ""};
        QTest::newRow("unreadable element fails") << oneBad << false << false << QStringList{"a"};
        QTest::newRow("unreadable elements skipped") << oneBad << true << true << QStringList{"a", "d"};
        QTest::newRow("none reads") << noneReads << false << false << QStringList{};
        QTest::newRow("none reads, skipping") << noneReads << true << false << QStringList{};
        QTest::newRow("an object, skipping") << QByteArray(R"({"name":"a"})") << true << false << QStringList{};
    }
    void checkedListTellsAFailureFromAnEmptyList()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, skipUnreadable);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        server().setBehaviour("/l", Behaviour::answer(200, body, "application/json"));
        const auto got = QCoro::waitFor(api::checkedList<Item>(
            appContext(), api::get("/l", api::HeaderSet::Json),
            skipUnreadable ? api::Unreadable::Skipped : api::Unreadable::Fails));
        QCOMPARE(got.ok, ok);
        QCOMPARE(got.message, ok ? QString() : QStringLiteral("A server error occurred. Please try again later."));
        QStringList read;
        for (const Item &i : got.items)
            read.append(i.name);
        QCOMPARE(read, names);
    }

    void recordGivesEmptyFormOnFailure()
    {
        ApiKeyMessageModel empty = newKeyMessageModel();
        server().setBehaviour("/r", Behaviour::answer(200, "not json", "application/json"));
        ApiKeyMessageModel r =
            QCoro::waitFor(api::record<ApiKeyMessageModel>(appContext(), api::get("/r", api::HeaderSet::Json), empty));
        QCOMPARE(r.error, false);
        QCOMPARE(r.key, QString());
        server().setBehaviour("/r", Behaviour::answer(Reply::json({{"key", "k"}, {"message", "[MSG110]"}})));
        r = QCoro::waitFor(api::record<ApiKeyMessageModel>(appContext(), api::get("/r", api::HeaderSet::Json), empty,
                                                           api::Translate::Yes));
        QCOMPARE(r.key, QStringLiteral("k"));
        QCOMPARE(r.message, QStringLiteral("Your document is in the job queue."));
    }

    void characterSets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString e = QString::fromUtf8("\xc3\xa9");
        QTest::newRow("json, no charset, utf-8") << QByteArray("application/json") << QByteArray("\"\xc3\xa9\"") << e;
        QTest::newRow("json, utf-8") << QByteArray("application/json; charset=utf-8") << QByteArray("\"\xc3\xa9\"")
                                     << e;
        QTest::newRow("json, quoted latin-1") << QByteArray("application/json; charset=\"ISO-8859-1\"")
                                              << QByteArray("\"\xe9\"") << e;
        QTest::newRow("text, no charset: latin-1") << QByteArray("text/plain") << QByteArray("\"\xc3\xa9\"")
                                                   << QString::fromUtf8("\xc3\x83\xc2\xa9");
        QTest::newRow("no content type: latin-1") << QByteArray() << QByteArray("\"\xe9\"") << e;
        QTest::newRow("json with parameters") << QByteArray("Application/JSON ; foo=bar; Charset=UTF-8")
                                              << QByteArray("\"\xc3\xa9\"") << e;
    }
    void characterSets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server().setBehaviour("/api/app/getLastDocUpdated", Behaviour::answer(200, body, contentType));
        const QString got = QCoro::waitFor(
            api::text(appContext(), api::get("/api/app/getLastDocUpdated", api::HeaderSet::JsonWithOrigin)));
        QCOMPARE(got, expected);
    }

    // A request that changes something goes out once when its connection
    // closes before the reply (Qt would send it again), and its failure says
    // the result is unknown; a read may be sent again, and fails as no
    // connection.
    void changesAreSentOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        const QString unknown = QStringLiteral(
            "The connection was lost before the answer came: this may have been done. Check before trying again.");
        const QString offline = QStringLiteral("No Internet connection.");
        QTest::newRow("post") << 0 << 1 << unknown;
        QTest::newRow("upload") << 1 << 1 << unknown;
        QTest::newRow("getOnce") << 2 << 1 << unknown;
        // A read is sent again by the client itself, exactly once.
        QTest::newRow("get") << 3 << 2 << offline;
        QTest::newRow("postCheck") << 4 << 2 << offline;
    }
    void changesAreSentOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, requests);
        QFETCH(QString, message);
        server().setBehaviour("/change", Behaviour::close());
        const Json body = {{"key", "value"}};
        const api::Endpoint endpoints[] = {
            api::post("/change", api::OriginHeaders, body),
            api::upload("/change", QByteArray("file bytes"), QStringLiteral("a.pdf")),
            api::getOnce("/change", api::OriginHeaders),
            api::get("/change", api::OriginHeaders),
            api::postCheck("/change", api::GuestHeaders, body),
        };
        const api::Checked<ApiMessageModel> m =
            QCoro::waitFor(api::checkedAction<ApiMessageModel>(appContext(), endpoints[kind]));
        QCOMPARE(m.value.message, message);
        QCOMPARE(m.failure, kind <= 2 ? api::Failure::Unknown : api::Failure::NoInternet);
        QTest::qWait(50);
        QCOMPARE(server().requestCount(), requests);
        // A change that gets its reply is read as usual.
        server().clearRequests();
        server().setBehaviour("/change", Behaviour::answer(Reply::json({{"error", false}, {"message", "done"}})));
        const ApiMessageModel ok = QCoro::waitFor(api::action<ApiMessageModel>(appContext(), endpoints[kind]));
        QCOMPARE(ok.message, QStringLiteral("done"));
        QCOMPARE(server().requestCount(), 1);
        const standin::RecordedRequest r = server().requests().first();
        if (kind == 0 || kind == 4)
            QCOMPARE(r.body, QByteArray(R"({"key":"value"})"));
        // Every body, a GET's empty one included, is announced by its length
        // and streamed once: the HTTP client never sends a request again.
        QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));
    }

    // Every request that goes out as a GET, or as a POST that only checks,
    // by what it does on the service. A read may be sent again by the HTTP
    // client when its connection closes before the reply. One that changes
    // the service goes out once, whatever its method: it starts a job, uses
    // or removes a second-factor or recovery code, spends an e-mailed
    // sign-in code, renews the token or makes a new secret; a lost reply is
    // then a result not known.
    void requestsSentAsReads_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("sentOnce");
        QTest::addColumn<ServiceCall>("call");
        QTest::addColumn<QString>("told");
        const auto row = [](const char *name, const char *path, bool sentOnce, ServiceCall call) {
            QTest::newRow(name) << QByteArray(path) << sentOnce << call << QString();
        };
        // Counted by the service: sent once, and a lost reply is a lost
        // connection (the member simply tries again); the call keeps its
        // message in g_told.
        const QString noInternet = QStringLiteral("No Internet connection.");
        const auto counted = [noInternet](const char *name, const char *path, ServiceCall call) {
            QTest::newRow(name) << QByteArray(path) << true << call << noInternet;
        };
        const QString k = QStringLiteral("key-1");
        // AppService: the lists, stamps, records and links it reads.
        row("getDocs", "/api/app/getDocs/*", false, [] () -> QCoro::Task<void> { co_await AppService().getDocs(); });
        row("getDocsArchived", "/api/app/getDocsArchived/*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getDocsArchived(); });
        row("getDocFavoriteByUser", "/api/app/getDocFavoriteByUser/*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getDocFavoriteByUser(); });
        row("getChats", "/api/app/getChats/*", false, [] () -> QCoro::Task<void> { co_await AppService().getChats(); });
        row("getTasks", "/api/app/getTasks/*", false, [] () -> QCoro::Task<void> { co_await AppService().getTasks(); });
        row("getPwds", "/api/app/getPwds/*", false, [] () -> QCoro::Task<void> { co_await AppService().getPwds(); });
        row("getLastDocUpdated", "/api/app/getLastDocUpdated*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getLastDocUpdated(); });
        row("getImagePdf (a signed link)", "/api/app/getImagePdf/*", false,
            [k] () -> QCoro::Task<void> { co_await AppService().getImageOrPdf(k); });
        row("getTaskJob", "/api/app/getTaskJob/*", false, [k] () -> QCoro::Task<void> { co_await AppService().getTaskJob(k); });
        row("getJob", "/api/app/getJob/*", false, [k] () -> QCoro::Task<void> { co_await AppService().getJob(k); });
        row("getUser", "/api/app/getUser/*", false, [] () -> QCoro::Task<void> { co_await AppService().getUser(); });
        row("getFamily", "/api/app/getFamily/*", false, [] () -> QCoro::Task<void> { co_await AppService().getFamily(); });
        row("getUsers", "/api/app/getUsers/*", false, [] () -> QCoro::Task<void> { co_await AppService().getUsers(); });
        row("getFilterItems", "/api/app/getFilterItems/*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getFilterItems(); });
        row("getUserKeyPersons", "/api/app/getUserKeyPersons/*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getUserKeyPersons(); });
        row("getFamilyLogs", "/api/app/getFamilyLogs/*", false,
            [] () -> QCoro::Task<void> { co_await AppService().getFamilyLogs(); });
        row("isUserAuthenticated", "/api/app/isUserAuthenticated/*", false,
            [k] () -> QCoro::Task<void> { co_await AppService().isUserAuthenticated(k); });
        // The export's code stays usable (it is asked again for fresh links),
        // but the service counts wrong ones and locks the export.
        counted("checkRequestFamilyCode (counts wrong codes)", "/api/app/checkRequestFamilyCode/*",
                [] () -> QCoro::Task<void> {
                    g_told = (co_await AppService().checkRequestFamilyCode(QStringLiteral("ABC"))).message;
                });
        // AppService: the event search starts an analysis job.
        row("findAllEvents2 (starts a job)", "/api/app/findAllEvents2/*", true,
            [k] () -> QCoro::Task<void> { co_await AppService().findAllEvents2(k); });
        // AuthService.
        counted("signInEmailPwd (counts wrong passwords)", "/api/auth/signInEmailPwd/*", [] () -> QCoro::Task<void> {
            g_told = (co_await AuthService().signInEmailPwd(QStringLiteral("a@b.test"), QStringLiteral("pw"))).message;
        });
        // A lookup of the address: nothing counted.
        row("checkemail", "/api/auth/checkemail/*", false,
            [] () -> QCoro::Task<void> { co_await AuthService().checkemail(QStringLiteral("a@b.test")); });
        counted("checkInheritanceKey (counts keys that open nothing)", "/api/auth/checkInheritanceKey/*",
                [] () -> QCoro::Task<void> {
                    g_told = (co_await AuthService().checkInheritanceKey(QStringLiteral("a"), QStringLiteral("b"))).message;
                });
        row("checkCodeOTPGoogle (the factor's status)", "/api/auth/checkCodeOTPGoogle*", false,
            [] () -> QCoro::Task<void> { co_await AuthService().checkCodeOTPGoogle(); });
        row("signInOTPCode (spends the e-mailed code)", "/api/auth/signInOTPCode/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().signInOTPCode(QStringLiteral("challenge"), QStringLiteral("123456")); });
        row("refreshTokenChecked (a new token)", "/api/auth/refreshToken/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().refreshTokenChecked(); });
        row("getCodeOTPGoogle (a new secret)", "/api/auth/getCodeOTPGoogle/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().getCodeOTPGoogle(); });
        row("chekCodeOTPGoogle (checks a code)", "/api/auth/chekCodeOTPGoogle/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().chekCodeOTPGoogle(QStringLiteral("123456")); });
        row("chekRecoveryCodeOTP (uses a recovery code)", "/api/auth/chekRecoveryCodeOTP/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().chekRecoveryCodeOTP(QStringLiteral("ABCD-EFGH")); });
        row("deleteCodeOTPGoogle (removes the factor)", "/api/auth/deleteCodeOTPGoogle/*", true,
            [] () -> QCoro::Task<void> { co_await AuthService().deleteCodeOTPGoogle(QStringLiteral("123456")); });
        // SystemService: the published version file.
        row("config_windows.json", "/site/assets/download/config_windows.json", false,
            [] () -> QCoro::Task<void> { co_await SystemService().getConfig(); });
    }
    void requestsSentAsReads()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, sentOnce);
        QFETCH(ServiceCall, call);
        QFETCH(QString, told);
        // Lost once the service has it, as a counted check's reply is lost,
        // on a connection kept from an earlier request, as most requests go
        // out: the HTTP client sends a repeatable request again when such a
        // connection closes unanswered.
        server().setBehaviour("/earlier", Behaviour::answer(Reply::json(true)));
        QVERIFY(QCoro::waitFor(api::truth(appContext(), api::get("/earlier", api::HeaderSet::Json))));
        server().clearRequests();
        server().setBehaviour(path, Behaviour::routeThenClose());
        g_told.clear();
        QCoro::waitFor(call());
        QVERIFY(server().requestCount() >= 1);
        for (const standin::RecordedRequest &r : server().requests())
            QVERIFY2(r.path().startsWith(path.chopped(path.endsWith('*') ? 1 : 0)), r.path().constData());
        if (sentOnce) {
            // Once: a GET carries an empty body that the client cannot send
            // again, a POST its body as a stream that cannot be read twice.
            QTest::qWait(50);
            QCOMPARE(server().requestCount(), 1);
            QCOMPARE(server().requests().first().header("Content-Length"),
                     QByteArray::number(server().requests().first().body.size()));
        }
        if (!told.isEmpty())
            QCOMPARE(g_told, told);
    }

    // A lost reply of the event search is told as a result not known, not
    // as a lost connection: the job may have started.
    void aLostEventSearchIsAResultNotKnown()
    {
        server().setBehaviour("/api/app/findAllEvents2/*", Behaviour::close());
        const ApiKeyMessageModel m = QCoro::waitFor(AppService().findAllEvents2(QStringLiteral("doc-1")));
        QCOMPARE(m.error, true);
        QVERIFY(m.key.isEmpty());
        QCOMPARE(m.message, AppService().failureText(api::Failure::Unknown));
        QCOMPARE(server().requestCount(), 1);
    }

    // A stored file whose body is cut short after its status is no file:
    // nothing of it is given (a download would save it, the picture cache
    // keep it).
    void aFileCutShortIsNoFile_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("whole");
        const Reply file = Reply::raw(200, QByteArray(200000, 'p'), "image/png");
        QTest::newRow("whole") << Behaviour::answer(file) << true;
        QTest::newRow("cut after its status") << Behaviour::truncate(file) << false;
    }
    void aFileCutShortIsNoFile()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, whole);
        server().setBehaviour("/media/file", behaviour);
        const media::Fetched fetched =
            QCoro::waitFor(media::fetch(QUrl(backend.baseUrl() + QStringLiteral("/media/file"))));
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.ok(), whole);
        QCOMPARE(fetched.bytes.size(), whole ? 200000 : 0);
        QCOMPARE(fetched.errorText.isEmpty(), whole);
    }

    // A change's reply cut short after its status is lost, not unreadable,
    // whatever Qt makes of the close, and even when what came of it could
    // be read; a compressed one is measured as it travelled, and one that
    // came whole is read.
    void aChangeCutShortIsNotKnown_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<QByteArray>("read"); // the JSON read; empty: a lost reply
        const Reply message = Reply::json({{"error", false}, {"message", "long"}});
        // Any part of a number is a number too.
        QByteArray digits = "0.";
        for (int i = 1; digits.size() < 4000; ++i)
            digits += QByteArray::number(i * 7919 % 9973);
        const Reply number = Reply::raw(200, digits, "application/json");
        QTest::newRow("cut") << Behaviour::truncate(message) << QByteArray();
        QTest::newRow("cut where it parses") << Behaviour::truncate(number) << QByteArray();
        QTest::newRow("gzip, cut") << Behaviour::truncate(gzipped(message)) << QByteArray();
        QTest::newRow("gzip, cut where it parses") << Behaviour::truncate(gzipped(number)) << QByteArray();
        QTest::newRow("gzip, whole") << Behaviour::answer(gzipped(message)) << message.body;
        QTest::newRow("gzip, whole number")
            << Behaviour::answer(gzipped(number)) << QByteArray::fromStdString(Json::parse(digits.toStdString()).dump());
    }
    void aChangeCutShortIsNotKnown()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(QByteArray, read);
        server().setBehaviour("/change", behaviour);
        const api::Outcome o =
            QCoro::waitFor(api::call(appContext(), api::post("/change", api::OriginHeaders, Json::object())));
        // (A picture read cut short by the test before may be sent again by
        // the HTTP client and land now: only this path counts.)
        QCOMPARE(server().requestsTo("/change").size(), 1);
        QCOMPARE(o.status, 200);
        QCOMPARE(o.whole, !read.isEmpty());
        if (read.isEmpty()) {
            QCOMPARE(o.failure, api::Failure::Unknown);
            QCOMPARE(appContext().failureMessage(o), appContext().failureText(api::Failure::Unknown));
        } else {
            QVERIFY(o.ok());
            QCOMPARE(QByteArray::fromStdString(o.json.dump()), read);
        }
    }

    // A reply that trickles a byte now and then never meets the silence
    // time-out; it ends at the call's deadline, as no connection.
    void trickleEndsAtTheDeadline()
    {
        const AppSettings before = appSettings();
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        AppSettings quick = before;
        quick.requestDeadlineSeconds = 1;
        setAppSettings(quick);
        server().setBehaviour("/drip", Behaviour::drip(Reply::json(std::string(100000, 'x')), 50));
        const api::Checked<ApiMessageModel> m =
            QCoro::waitFor(api::checkedAction<ApiMessageModel>(appContext(), api::get("/drip", api::OriginHeaders)));
        QCOMPARE(m.failure, api::Failure::NoInternet);
        QCOMPARE(m.value.message, QStringLiteral("No Internet connection."));
    }

    // What becomes of a call whose screen goes while it waits: a read ends
    // at once; a request sent once that is still in the client's queue is
    // never sent; one that went out is still
    // heard when its reply comes in time, and otherwise ends within the
    // silence time-out, however its reply trickles. A change nobody waits
    // for (the activity log) ends within that time-out too.
    void aCallWhoseScreenGoes_data()
    {
        QTest::addColumn<QString>("kind"); // read, change, counted
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("queued");     // held reads take the connections first
        QTest::addColumn<bool>("unattended"); // no owner: AppService::unattended()
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("reachesService");
        QTest::addColumn<QString>("told"); // the key of the text the call's message gives
        const Reply ok = Reply::json({{"error", false}, {"message", "done"}});
        const Behaviour trickle = Behaviour::drip(Reply::json(std::string(100000, 'x')), 50);
        const auto none = int(api::Failure::None);
        const auto noInternet = int(api::Failure::NoInternet);
        const auto unknown = int(api::Failure::Unknown);
        const QString noConnection = QStringLiteral("[NO_INTERNET]");
        // A trickling answer began with its status: cut short, it was lost,
        // not unreadable.
        const QString notKnown = QStringLiteral("[RESULT_UNKNOWN]");
        // A change dropped before it went out is not told as a lost connection.
        const QString notSent = QStringLiteral("[NOT_SENT]");
        QTest::newRow("read, trickling") << "read" << trickle << false << false << noInternet << true << noConnection;
        QTest::newRow("change gone out, answered in time")
            << "change" << Behaviour::answer(ok, 400) << false << false << none << true << QString();
        QTest::newRow("change gone out, trickling")
            << "change" << trickle << false << false << unknown << true << notKnown;
        QTest::newRow("counted check gone out, trickling")
            << "counted" << trickle << false << false << noInternet << true << noConnection;
        QTest::newRow("change still queued")
            << "change" << Behaviour::answer(ok) << true << false << noInternet << false << notSent;
        QTest::newRow("counted check still queued")
            << "counted" << Behaviour::answer(ok) << true << false << noInternet << false << notSent;
        QTest::newRow("read still queued")
            << "read" << Behaviour::answer(ok) << true << false << noInternet << false << noConnection;
        QTest::newRow("unattended change, trickling")
            << "change" << trickle << false << true << unknown << true << notKnown;
    }
    void aCallWhoseScreenGoes()
    {
        QFETCH(QString, kind);
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, queued);
        QFETCH(bool, unattended);
        QFETCH(int, failure);
        QFETCH(bool, reachesService);
        QFETCH(QString, told);
        // A short silence time-out, and a deadline far beyond the wait below.
        const AppSettings before = appSettings();
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        AppSettings quick = before;
        quick.requestTimeoutSeconds = 1;
        quick.requestDeadlineSeconds = 300;
        setAppSettings(quick);

        server().setBehaviour("/call", behaviour);
        // Six reads that keep answering a byte at a time take every
        // connection to the host, without meeting the silence time-out.
        std::vector<QCoro::Task<api::Checked<ApiMessageModel>>> blockers;
        auto blockersOwner = std::make_unique<QObject>();
        if (queued) {
            server().setBehaviour("/held/*", Behaviour::drip(Reply::json(std::string(100000, 'x')), 50));
            api::ServiceContext blocking = appContext();
            blocking.owner = blockersOwner.get();
            blocking.owned = true;
            for (int i = 0; i < api::kHandedPerHost; ++i)
                blockers.push_back(api::checkedAction<ApiMessageModel>(
                    blocking, api::get(QStringLiteral("/held/%1").arg(i), api::OriginHeaders)));
            QVERIFY(server().waitForRequests(api::kHandedPerHost));
        }

        auto owner = std::make_unique<QObject>();
        api::ServiceContext ctx = appContext();
        if (unattended) {
            ctx.unattended = true;
        } else {
            ctx.owner = owner.get();
            ctx.owned = true;
        }
        const Json body = {{"n", 1}};
        api::Endpoint endpoint = kind == QLatin1String("read")      ? api::get(QStringLiteral("/call"), api::OriginHeaders)
                                 : kind == QLatin1String("counted") ? api::postCounted(QStringLiteral("/call"), api::OriginHeaders, body)
                                                                    : api::post(QStringLiteral("/call"), api::OriginHeaders, body);
        bool done = false;
        api::Failure ended = api::Failure::None;
        QString message;
        auto run = [&]() -> QCoro::Task<void> {
            const api::Checked<ApiMessageModel> m = co_await api::checkedAction<ApiMessageModel>(ctx, endpoint);
            ended = m.failure;
            message = m.message;
            done = true;
        };
        QCoro::Task<void> running = run();
        if (!queued)
            QVERIFY(server().waitForRequests(1));
        else
            QTest::qWait(100);
        owner.reset();
        // Far inside the calls' deadline: only the screen's going ends it.
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
        QCOMPARE(int(ended), failure);
        if (!told.isEmpty())
            QCOMPARE(message, ctx.translate(told));
        int reached = 0;
        for (const standin::RecordedRequest &r : server().requests())
            reached += r.path() == "/call" ? 1 : 0;
        QCOMPARE(reached, reachesService ? 1 : 0);
        if (queued) {
            // The connections free: nothing that was dropped goes out.
            blockersOwner.reset();
            for (auto &blocker : blockers)
                QCoro::waitFor(blocker);
            QTest::qWait(200);
            reached = 0;
            for (const standin::RecordedRequest &r : server().requests())
                reached += r.path() == "/call" ? 1 : 0;
            QCOMPARE(reached, 0);
        }
    }

    // A call whose owner is gone before it is sent is not sent.
    void nothingIsSentForAGoneScreen()
    {
        auto owner = std::make_unique<QObject>();
        api::ServiceContext ctx = appContext();
        ctx.owner = owner.get();
        ctx.owned = true;
        owner.reset();
        server().setBehaviour("/call", Behaviour::answer(Reply::json({{"error", false}, {"message", "done"}})));
        QCOMPARE(QCoro::waitFor(api::checkedAction<ApiMessageModel>(ctx, api::get("/call", api::OriginHeaders))).failure,
                 api::Failure::NoInternet);
        const api::Checked<ApiMessageModel> change =
            QCoro::waitFor(api::checkedAction<ApiMessageModel>(ctx, api::post("/call", api::OriginHeaders, Json{{"n", 1}})));
        QCOMPARE(change.failure, api::Failure::NoInternet);
        QCOMPARE(change.message, ctx.translate(QStringLiteral("[NOT_SENT]")));
        QTest::qWait(50);
        QCOMPARE(server().requestCount(), 0);
    }

    // What the member is told of a change whose screen went always matches
    // what the service got: "not sent" exactly while the change was still in
    // the client's queue, "done" or "not known" once it was handed over,
    // whatever the HTTP client was doing meanwhile.
    void toldMatchesWhatTheServiceGot_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("reachesService"); // 1 yes, 0 no, -1 either, as long as the text matches
        QTest::addColumn<QString>("told");       // key of the text; empty: done
        // Every connection the client hands over is taken; one of the held
        // reads is answered in the very turn of the event loop in which the
        // screen goes (the interface thread busy meanwhile).
        QTest::newRow("queued deletion, a held read answered as the screen goes")
            << "answeredAsTheScreenGoes" << -1 << "[NOT_SENT]";
        // Pictures load from the same host on connections of their own: the
        // deletion went out at once and is awaited when its screen goes.
        QTest::newRow("deletion on the wire beside six loading pictures") << "pictures" << 1 << QString();
        // A read made just after a queued change does not pass it.
        QTest::newRow("queued change, a read made after it") << "readAfter" << 0 << "[NOT_SENT]";
        // The screen's own reads hold the connections: when it goes, they
        // end and free them, and its queued deletion is still never sent.
        QTest::newRow("queued deletion behind its own screen's reads") << "ownReads" << 0 << "[NOT_SENT]";
    }
    void toldMatchesWhatTheServiceGot()
    {
        QFETCH(QString, scene);
        QFETCH(int, reachesService);
        QFETCH(QString, told);
        const standin::Behaviour trickle = Behaviour::drip(Reply::json(std::string(100000, 'x')), 50);
        const Reply ok = Reply::json({{"error", false}, {"message", "done"}});
        server().setBehaviour("/held/*", trickle);
        server().setBehaviour("/media/*", trickle);
        server().setBehaviour("/deleteThing", Behaviour::answer(ok, scene == QLatin1String("pictures") ? 500 : 0));

        auto screen = std::make_unique<QObject>();
        auto others = std::make_unique<QObject>();
        api::ServiceContext mine = appContext();
        mine.owner = screen.get();
        mine.owned = true;
        api::ServiceContext theirs = appContext();
        theirs.owner = others.get();
        theirs.owned = true;

        std::vector<QCoro::Task<api::Checked<ApiMessageModel>>> held;
        std::vector<QCoro::Task<media::Fetched>> pictures;
        if (scene == QLatin1String("pictures")) {
            for (int i = 0; i < 6; ++i)
                pictures.push_back(media::fetch(QUrl(backend.baseUrl() + QStringLiteral("/media/p%1").arg(i)),
                                                media::Ending::Deadline, others.get()));
            QVERIFY(server().waitForRequests(6));
        } else {
            const api::ServiceContext &holder = scene == QLatin1String("ownReads") ? mine : theirs;
            for (int i = 0; i < api::kHandedPerHost; ++i)
                held.push_back(api::checkedAction<ApiMessageModel>(
                    holder, api::get(QStringLiteral("/held/%1").arg(i), api::OriginHeaders)));
            QVERIFY(server().waitForRequests(api::kHandedPerHost));
        }

        bool done = false;
        api::Checked<ApiMessageModel> result;
        auto run = [&]() -> QCoro::Task<void> {
            result = co_await api::checkedAction<ApiMessageModel>(mine,
                                                                  api::getOnce(QStringLiteral("/deleteThing"), api::OriginHeaders));
            done = true;
        };
        QCoro::Task<void> running = run();
        std::optional<QCoro::Task<api::Checked<ApiMessageModel>>> readAfter;
        if (scene == QLatin1String("readAfter"))
            readAfter.emplace(api::checkedAction<ApiMessageModel>(mine, api::get(QStringLiteral("/read"), api::OriginHeaders)));
        if (scene == QLatin1String("pictures"))
            QVERIFY(QTest::qWaitFor([&] { return !server().requestsTo("/deleteThing").isEmpty(); }, 5000));
        else
            QTest::qWait(100);
        if (scene == QLatin1String("answeredAsTheScreenGoes")) {
            // One held read answers; the screen goes before the event loop
            // has run again.
            server().setBehaviour("/held/0", Behaviour::answer(ok));
            others.reset();
            QThread::msleep(5);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 1);
        }
        screen.reset();
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
        others.reset();
        for (auto &h : held)
            QCoro::waitFor(h);
        for (auto &p : pictures)
            QCoro::waitFor(p);
        if (readAfter)
            QCoro::waitFor(*readAfter);
        server().waitUntilQuiet(200, 2000);
        const bool reached = !server().requestsTo("/deleteThing").isEmpty();
        if (reachesService >= 0)
            QCOMPARE(reached, reachesService == 1);
        else if (reached)
            told.clear(); // handed over in that turn: awaited, and done
        if (told.isEmpty()) {
            QVERIFY2(result.ok(), qPrintable(result.message));
        } else {
            QVERIFY(!result.ok());
            QCOMPARE(result.message, mine.translate(told));
        }
    }

    // A screen's request never waits behind the changes of screens that
    // have gone: with every connection held by such changes (awaited up to
    // the silence time-out), the screen showing still gets its read out.
    // Ending a request closes its connection, and the HTTP client may give
    // the next request to that connection while it closes; it then "sends
    // again" a request of which nothing left. A change with a body still
    // goes out, once, and its reply is read.
    void aChangeRightAfterAnEndedRequestGoesOutOnce()
    {
        server().setBehaviour("/read", Behaviour::answer(Reply::json({{"error", false}, {"message", "read"}})));
        server().setBehaviour("/change", Behaviour::answer(Reply::json({{"error", false}, {"message", "done"}})));
        constexpr int rounds = 300;
        for (int i = 0; i < rounds; ++i) {
            auto screen = std::make_unique<QObject>();
            api::ServiceContext ctx = appContext();
            ctx.owner = screen.get();
            ctx.owned = true;
            auto read = api::checkedAction<ApiMessageModel>(ctx, api::get(QStringLiteral("/read"), api::OriginHeaders));
            // The read ends at another moment of its life in each round:
            // queued, written, answered, read.
            QElapsedTimer spin;
            spin.start();
            while (spin.nsecsElapsed() < (i % 30) * 100'000)
                QCoreApplication::processEvents();
            screen.reset();
            const api::Checked<ApiMessageModel> change = QCoro::waitFor(api::checkedAction<ApiMessageModel>(
                appContext(), api::post(QStringLiteral("/change"), api::OriginHeaders, Json{{"n", i}})));
            QVERIFY2(change.ok(), qPrintable(QStringLiteral("round %1: %2").arg(i).arg(change.message)));
            QCOMPARE(change.value.message, QStringLiteral("done"));
            QCoro::waitFor(read);
        }
        QCOMPARE(server().requestsTo("/change").size(), rounds);
    }

    void aScreensReadPassesChangesOfGoneScreens()
    {
        server().setBehaviour("/search/*", Behaviour::drip(Reply::json(std::string(100000, 'x')), 50));
        server().setBehaviour("/read", Behaviour::answer(Reply::json({{"error", false}, {"message", "fresh"}})));
        std::vector<QCoro::Task<api::Checked<ApiMessageModel>>> left;
        {
            auto gone = std::make_unique<QObject>();
            api::ServiceContext ctx = appContext();
            ctx.owner = gone.get();
            ctx.owned = true;
            for (int i = 0; i < api::kHandedPerHost; ++i)
                left.push_back(api::checkedAction<ApiMessageModel>(
                    ctx, api::post(QStringLiteral("/search/%1").arg(i), api::OriginHeaders, Json{{"n", i}})));
            QVERIFY(server().waitForRequests(api::kHandedPerHost));
        }
        QTest::qWait(50);
        auto showing = std::make_unique<QObject>();
        api::ServiceContext ctx = appContext();
        ctx.owner = showing.get();
        ctx.owned = true;
        const api::Checked<ApiMessageModel> read =
            QCoro::waitFor(api::checkedAction<ApiMessageModel>(ctx, api::get(QStringLiteral("/read"), api::OriginHeaders)));
        QVERIFY2(read.ok(), qPrintable(read.message));
        QCOMPARE(read.value.message, QStringLiteral("fresh"));
        api::endAllRequests();
        for (auto &l : left)
            QCoro::waitFor(l);
    }

    // The screen showing never waits behind the changes that screens left,
    // however many of them trickle: its read, made in the very turn of the
    // event loop in which the last of those screens goes (as a navigation
    // does), is handed over at once and answered while they all still
    // trickle (each would hold its connection up to the silence time-out).
    void aScreensReadPassesLeftChanges_data()
    {
        QTest::addColumn<QList<int>>("leftScreens"); // the changes each left screen made, in turn
        QTest::newRow("five changes lose their screen in the read's turn") << QList<int>{5};
        QTest::newRow("six changes left") << QList<int>{5, 1};
        QTest::newRow("ten changes left by two screens") << QList<int>{5, 5};
    }
    void aScreensReadPassesLeftChanges()
    {
        QFETCH(QList<int>, leftScreens);
        server().setBehaviour("/left/*", Behaviour::drip(Reply::json(std::string(100000, 'x')), 50));
        server().setBehaviour("/read", Behaviour::answer(Reply::json({{"error", false}, {"message", "fresh"}})));
        int made = 0;
        int ended = 0;
        const auto change = [&ended](api::ServiceContext ctx, int n) -> QCoro::Task<void> {
            co_await api::checkedAction<ApiMessageModel>(
                ctx, api::post(QStringLiteral("/left/%1").arg(n), api::OriginHeaders, Json{{"n", n}}));
            ++ended;
        };
        std::vector<QCoro::Task<void>> left;
        auto showing = std::make_unique<QObject>();
        std::optional<QCoro::Task<api::Checked<ApiMessageModel>>> read;
        for (qsizetype screen = 0; screen < leftScreens.size(); ++screen) {
            auto leaving = std::make_unique<QObject>();
            api::ServiceContext ctx = appContext();
            ctx.owner = leaving.get();
            ctx.owned = true;
            for (int i = 0; i < leftScreens[screen]; ++i)
                left.push_back(change(ctx, made++));
            QVERIFY(server().waitForRequests(made));
            leaving.reset();
            if (screen + 1 < leftScreens.size()) {
                // The next screen makes its changes once these have lost
                // their screen (what that going posted has run).
                QCoreApplication::processEvents();
                continue;
            }
            // The next screen's read, in the same turn.
            api::ServiceContext next = appContext();
            next.owner = showing.get();
            next.owned = true;
            read.emplace(api::checkedAction<ApiMessageModel>(next, api::get(QStringLiteral("/read"), api::OriginHeaders)));
        }
        const api::Checked<ApiMessageModel> answered = QCoro::waitFor(*read);
        QCOMPARE(ended, 0);
        QVERIFY2(answered.ok(), qPrintable(answered.message));
        QCOMPARE(answered.value.message, QStringLiteral("fresh"));
        api::endAllRequests();
        for (auto &l : left)
            QCoro::waitFor(l);
        QCOMPARE(ended, made);
    }

    // Every request belongs to the session that made it: once it ends, a
    // request still queued is never sent, and a reply that comes is neither
    // read nor told.
    void aRequestOfAnEndedSession_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("change");
        QTest::newRow("read under way") << false << false;
        QTest::newRow("change under way") << false << true;
        QTest::newRow("read still queued") << true << false;
        QTest::newRow("change still queued") << true << true;
    }
    void aRequestOfAnEndedSession()
    {
        QFETCH(bool, queued);
        QFETCH(bool, change);
        server().setBehaviour("/held/*", Behaviour::drip(Reply::json(std::string(100000, 'x')), 50));
        server().setBehaviour("/mine", Behaviour::hold(Reply::json(Json::array({Json{{"name", "Ana's"}, {"size", 1}}}))));
        std::vector<QCoro::Task<api::Checked<ApiMessageModel>>> held;
        auto holder = std::make_unique<QObject>();
        if (queued) {
            api::ServiceContext ctx = appContext();
            ctx.owner = holder.get();
            ctx.owned = true;
            for (int i = 0; i < api::kHandedPerHost; ++i)
                held.push_back(api::checkedAction<ApiMessageModel>(
                    ctx, api::get(QStringLiteral("/held/%1").arg(i), api::OriginHeaders)));
            QVERIFY(server().waitForRequests(api::kHandedPerHost));
        }
        api::Endpoint endpoint = change ? api::post(QStringLiteral("/mine"), api::OriginHeaders, Json{{"n", 1}})
                                        : api::get(QStringLiteral("/mine"), api::OriginHeaders);
        bool readAnything = false;
        bool done = false;
        api::Outcome outcome;
        auto run = [&]() -> QCoro::Task<void> {
            outcome = co_await api::call(appContext(), endpoint, [&readAnything](api::Outcome &) { readAnything = true; });
            done = true;
        };
        QCoro::Task<void> running = run();
        if (!queued)
            QVERIFY(QTest::qWaitFor([&] { return !server().requestsTo("/mine").isEmpty(); }, 5000));
        else
            QTest::qWait(100);
        api::endSession();
        // The service answers after the end (a request already handed over).
        server().release("/mine");
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QVERIFY(!outcome.ok());
        QVERIFY(outcome.sessionEnded);
        QVERIFY(!readAnything);
        QCOMPARE(appContext().failureMessage(outcome), QString()); // nothing to show
        // Every held read was of the ended session too.
        for (auto &h : held)
            QVERIFY(QCoro::waitFor(h).message.isEmpty());
        server().waitUntilQuiet(200, 2000);
        QCOMPARE(server().requestsTo("/mine").size(), queued ? 0 : 1);
        // A request of the new session goes out as usual.
        server().setBehaviour("/mine", Behaviour::answer(Reply::json({{"error", false}, {"message", "new"}})));
        QCOMPARE(QCoro::waitFor(api::checkedAction<ApiMessageModel>(appContext(), api::get("/mine", api::OriginHeaders)))
                     .value.message,
                 QStringLiteral("new"));
    }

    void textAndTruthKinds()
    {
        auto ctx = appContext();
        server().setBehaviour("/k", Behaviour::answer(Reply::json(42)));
        QCOMPARE(QCoro::waitFor(api::text(ctx, api::get("/k", api::HeaderSet::Json))), QString());
        QCOMPARE(QCoro::waitFor(api::truth(ctx, api::get("/k", api::HeaderSet::Json))), false);
        server().setBehaviour("/k", Behaviour::answer(Reply::json(true)));
        QCOMPARE(QCoro::waitFor(api::truth(ctx, api::get("/k", api::HeaderSet::Json))), true);
        server().setBehaviour("/k", Behaviour::answer(Reply::json("true")));
        QCOMPARE(QCoro::waitFor(api::truth(ctx, api::get("/k", api::HeaderSet::Json))), false);
        QCOMPARE(QCoro::waitFor(api::text(ctx, api::get("/k", api::HeaderSet::Json))), QStringLiteral("true"));
        server().setBehaviour("/k", Behaviour::answer(Reply::json(true, 500)));
        QCOMPARE(QCoro::waitFor(api::truth(ctx, api::get("/k", api::HeaderSet::Json))), false);
        // The checked truth tells a check that could not be made from "no".
        QCOMPARE(QCoro::waitFor(api::checkedTruth(ctx, api::get("/k", api::HeaderSet::Json))), std::nullopt);
        server().setBehaviour("/k", Behaviour::answer(Reply::json("false")));
        QCOMPARE(QCoro::waitFor(api::checkedTruth(ctx, api::get("/k", api::HeaderSet::Json))), std::nullopt);
        server().setBehaviour("/k", Behaviour::answer(Reply::json(false)));
        QCOMPARE(QCoro::waitFor(api::checkedTruth(ctx, api::get("/k", api::HeaderSet::Json))), std::optional<bool>(false));
        server().setBehaviour("/k", Behaviour::answer(Reply::json(true)));
        QCOMPARE(QCoro::waitFor(api::checkedTruth(ctx, api::get("/k", api::HeaderSet::Json))), std::optional<bool>(true));
    }

    void hugeReplyIsAFailure()
    {
        const qint64 saved = api::maxReplyBytes();
        api::setMaxReplyBytes(1 << 20);
        auto restore = qScopeGuard([saved] { api::setMaxReplyBytes(saved); });
        QByteArray big(api::maxReplyBytes() + 1024, ' ');
        big[0] = '"';
        big[big.size() - 1] = '"';
        server().setBehaviour("/big", Behaviour::answer(200, big, "application/json"));
        const ApiMessageModel m =
            QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/big", api::HeaderSet::Json)));
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, QStringLiteral("A server error occurred. Please try again later."));
    }

    void overlappingCallsDoNotWaitForEachOther()
    {
        server().setBehaviour("/slow", Behaviour::hold(Reply::json({{"error", false}, {"message", "slow"}})));
        server().setBehaviour("/fast", Behaviour::answer(Reply::json({{"error", false}, {"message", "fast"}})));
        auto slow = api::action<ApiMessageModel>(appContext(), api::get("/slow", api::HeaderSet::Json));
        QVERIFY(server().waitForRequests(1));
        const ApiMessageModel fast =
            QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/fast", api::HeaderSet::Json)));
        QCOMPARE(fast.message, QStringLiteral("fast"));
        QCOMPARE(server().release("/slow"), 1);
        QCOMPARE(QCoro::waitFor(slow).message, QStringLiteral("slow"));
    }

    void getConfigReadsTheVersionFile()
    {
        // The stand-in serves the file at its root; the web site address
        // here carries a path, so a behaviour stands in for it.
        Json file = {{"version", "1.0.1+40"}, {"needToUpgrade", true}, {"url", "https://x.test/setup.exe"},
                     {"messages", {"line 1", "line 2"}}};
        server().setBehaviour("/site/assets/download/config_windows.json", Behaviour::answer(Reply::json(file)));
        ApiVersionModel v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QStringLiteral("1.0.1+40"));
        QCOMPARE(v.needToUpgrade, true);
        QCOMPARE(v.messages, (QStringList{"line 1", "line 2"}));
        const auto r = server().requests().constFirst();
        QCOMPARE(r.target, QByteArray("/site/assets/download/config_windows.json"));
        QVERIFY(!r.hasHeader("Authorization"));
        QCOMPARE(r.header("Access-Control-Allow-Origin"), QByteArray("*"));

        server().setBehaviour("/site/assets/download/config_windows.json", Behaviour::answer(Reply::notFound()));
        v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QString());
        QCOMPARE(v.needToUpgrade, false);

        server().setBehaviour("/site/assets/download/config_windows.json",
                              Behaviour::answer(Reply::json({{"version", "2"}, {"messages", {"a", 1}}})));
        v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QString());

        server().clearRequests();
        online->setConnected(false);
        v = QCoro::waitFor(SystemService().getConfig());
        QCOMPARE(v.version, QString());
        QCOMPARE(server().requestCount(), 0);
    }

    void realConnectivityResolvesTheSettingsHost()
    {
        AppSettings s = appSettings();
        const AppSettings saved = s;
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        HostLookupConnectivity lookup;
        QCOMPARE(QCoro::waitFor(lookup.isConnected()), true);
        // A name that no resolver can give fails without an error escaping.
        HostLookupConnectivity bad(QStringLiteral("bad..name"));
        QCOMPARE(QCoro::waitFor(bad.isConnected()), false);
        setAppSettings(saved);
    }
};

QTEST_GUILESS_MAIN(TestApiCore)
#include "test_api_core.moc"
