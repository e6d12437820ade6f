// Replies that a broken or hostile server can send: each call ends with its
// failure value, in bounded time and memory, and a real reply of any real
// size is read.

#include "models/api_models.h"
#include "models/doc_model.h"
#include "services/api_calls.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/connectivity.h"
#include "support/raw_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

using hbtest::RawHttpServer;
using Chunks = QList<RawHttpServer::Chunk>;
Q_DECLARE_METATYPE(hbtest::RawHttpServer::Chunk)

namespace {

const QString kNoInternet = QStringLiteral("No Internet connection.");
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");

api::ServiceContext appContext()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session.token = [] { return QString(); };
    ctx.session.language = [] { return QStringLiteral("en"); };
    return ctx;
}

QByteArray header(int status, const QByteArray &type, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

// Peak resident memory of the process since the last resetPeak(), in bytes.
qint64 peakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A document of the shape the backend sends, with long texts.
QByteArray realisticDoc(int i)
{
    const QByteArray text(3000, 'a');
    return "{\"keyDoc\":\"k" + QByteArray::number(i) + "\",\"keyDocAI\":\"ai\",\"keyFamily\":\"f\",\"keyAuthor\":\"u\","
        + "\"description\":\"Facture d'électricité " + QByteArray::number(i) + "\",\"isDescriptionEncrypted\":false,"
        + "\"fulltext\":\"" + text + "\",\"summary\":\"Résumé " + QByteArray::number(i) + "\","
        + "\"personsKey\":[\"p1\",\"p2\"],\"categoriesKey\":[\"c1\"],\"locationsKey\":[],"
        + "\"publishedDate\":\"2025-03-14T10:30:00.000\",\"pictures\":[],\"pdfs\":[],\"messages\":[]}";
}

} // namespace

class TestHostileReplies : public QObject {
    Q_OBJECT

    RawHttpServer server;

    ApiMessageModel act() { return QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/x", api::HeaderSet::Json))); }

private slots:
    void initTestCase()
    {
        QVERIFY(server.isListening());
        AppSettings s = AppSettings::defaults();
        s.apiBase = server.base();
        s.requestTimeoutSeconds = 1;
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }

    void eachReplyEndsWithTheFailureValue_data()
    {
        QTest::addColumn<Chunks>("script");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<QString>("message");

        const QByteArray json = "application/json";
        QTest::newRow("truncated JSON")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":false,\"mess")}} << true << kServerError;
        const QByteArray deep = "{\"a\":" + QByteArray(60000, '[') + QByteArray(60000, ']') + ",\"b\":0}";
        QTest::newRow("deep nesting") << Chunks{{0, RawHttpServer::reply(200, json, deep)}} << true << kServerError;
        QTest::newRow("wrong types")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":\"no\",\"message\":5}")}} << true << kServerError;
        QTest::newRow("invalid UTF-8")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":true,\"message\":\"\xff\xfe\"}")}} << true
            << kServerError;
        QTest::newRow("HTML with status 200")
            << Chunks{{0, RawHttpServer::reply(200, "text/html", "<html><body>Maintenance</body></html>")}} << true
            << kServerError;
        QTest::newRow("no answer at all") << Chunks{} << false << kNoInternet;
        QTest::newRow("headers, then a stall")
            << Chunks{{0, header(200, json, 100)}, {50, "{\"error\":"}} << false << kNoInternet;
        QTest::newRow("Content-Length longer than the body")
            << Chunks{{0, header(200, json, 100) + "{\"error\":false,\"message\":\"ok\"}"}} << true << kNoInternet;
        QTest::newRow("status 500 with a JSON body")
            << Chunks{{0, RawHttpServer::reply(500, json, "{\"error\":false,\"message\":\"ok\"}")}} << true << kServerError;
    }
    void eachReplyEndsWithTheFailureValue()
    {
        QFETCH(Chunks, script);
        QFETCH(bool, closeAtEnd);
        QFETCH(QString, message);
        server.setScript(script, closeAtEnd);
        QElapsedTimer clock;
        clock.start();
        const ApiMessageModel m = act();
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, message);
        // The inactivity timeout is one second here.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }

    void aSlowDripIsNotCut()
    {
        // Eight pieces 400 ms apart: 3.2 s in all, never a second of silence.
        const QByteArray body = "{\"error\":false,\"message\":\"slow but steady\"}";
        Chunks script{{0, header(200, "application/json", body.size())}};
        for (qsizetype i = 0; i < body.size(); i += (body.size() + 7) / 8)
            script.append({400, body.mid(i, (body.size() + 7) / 8)});
        server.setScript(script);
        const ApiMessageModel m = act();
        QCOMPARE(m.error, false);
        QCOMPARE(m.message, QStringLiteral("slow but steady"));
    }

    void deepNestingInAListFailsWhole()
    {
        server.setScript({{0, RawHttpServer::reply(200, "application/json",
                                                   "[" + QByteArray(100000, '[') + QByteArray(100000, ']') + "]")}});
        const auto docs = QCoro::waitFor(api::checkedList<DocModel>(appContext(), api::get("/x", api::HeaderSet::Json)));
        QVERIFY(!docs.ok);
        QCOMPARE(docs.message, kServerError);
        QVERIFY(docs.items.isEmpty());
    }

    void nestingUpToTheLimitIsRead()
    {
        const QByteArray ok = "[" + QByteArray(kMaxJsonDepth - 1, '[') + QByteArray(kMaxJsonDepth - 1, ']') + "]";
        QVERIFY(parseJsonText(ok.constData(), ok.constData() + ok.size()).has_value());
        const QByteArray over = "[" + ok + "]";
        QVERIFY(!parseJsonText(over.constData(), over.constData() + over.size()).has_value());
        // Brackets inside strings do not count.
        const QByteArray quoted = "[\"" + QByteArray(1000, '[') + "\\\"\"]";
        QVERIFY(parseJsonText(quoted.constData(), quoted.constData() + quoted.size()).has_value());
    }

    void tinyElementsDoNotCostARecordEach()
    {
        // One million empty arrays where documents were expected: the list
        // fails at the first element; memory stays near the reply's parsed
        // size instead of a million empty documents.
        QByteArray body = "[";
        for (int i = 0; i < 1000000; ++i)
            body += "[],";
        body += "[]]";
        server.setScript({{0, RawHttpServer::reply(200, "application/json", body)}});
        resetPeak();
        const qint64 before = peakResident();
        const QList<DocModel> docs = QCoro::waitFor(api::list<DocModel>(appContext(), api::get("/x", api::HeaderSet::Json)));
        const qint64 grown = peakResident() - before;
        QVERIFY(docs.isEmpty());
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's redzones and quarantine make every allocation
        // larger: only the outcome is checked there.
        return;
#endif
        if (before > 0)
            QVERIFY2(grown < 200 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    }

    void aLargeRealReplyIsRead()
    {
        // Tens of megabytes: a family with many long documents.
        QByteArray body = "[";
        int n = 0;
        while (body.size() < 40 * 1024 * 1024) {
            if (n)
                body += ',';
            body += realisticDoc(n++);
        }
        body += ']';
        server.setScript({{0, RawHttpServer::reply(200, "application/json", body)}});
        const auto docs = QCoro::waitFor(api::checkedList<DocModel>(appContext(), api::get("/x", api::HeaderSet::Json)));
        QVERIFY(docs.ok);
        QCOMPARE(docs.items.size(), n);
        QCOMPARE(docs.items.last().keyDoc, QStringLiteral("k%1").arg(n - 1));
    }

    void aSessionWithoutATokenIsNoSession()
    {
        server.setScript({{0, RawHttpServer::reply(200, "application/json", "{\"error\":false}")}});
        const ApiAuthModel a = QCoro::waitFor(AuthService().signInEmailPwd(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(a.error, true);
        QCOMPARE(a.message, kServerError);
        QVERIFY(a.token.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHostileReplies)
#include "test_hostile_replies.moc"
