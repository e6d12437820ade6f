// Replies that a broken or hostile server can send: each call ends with its
// failure value, in bounded memory, and a real reply of any real size is
// read; a large reply is read off the calling thread. How long the readings
// take and how long they keep the event loop busy are figures of
// tests/bench/bench_reply_reading.cpp, not bounds here.

#include "models/api_models.h"
#include "models/doc_model.h"
#include "models/task_models.h"
#include "services/api_calls.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/connectivity.h"
#include "support/gzip.h"
#include "support/raw_http_server.h"
#include "support/reply_shapes.h"

#include <QCoroTask>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

using hbtest::arrayOf;
using hbtest::letters;
using hbtest::RawHttpServer;
using hbtest::shortStrings;
using Chunks = QList<RawHttpServer::Chunk>;
// The "script" column holds a QList of these chunks. Declaring the element type lets
// QTest::addColumn and QFETCH carry the list in a QVariant.
Q_DECLARE_METATYPE(hbtest::RawHttpServer::Chunk)

namespace {

// These three texts are compared character for character with what the calls return, so they must
// stay equal to the English messages of the application's catalogue.
const QString kNoInternet = QStringLiteral("No Internet connection.");
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");
const QString kUnreadable =
    QStringLiteral("The answer could not be read: this may have been done. Check before trying again.");

// Builds the context handed to the generic api calls. The token is empty, so they run signed out,
// and the language is fixed to "en" so that failure messages match the constants above on any
// machine.
api::ServiceContext appContext()
{
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session.token = [] { return QString(); };
    ctx.session.language = [] { return QStringLiteral("en"); };
    return ctx;
}

// The length is whatever the caller states and is not checked against a body. A test can therefore
// announce 100 bytes and send fewer, or send the body later in pieces of its own.
QByteArray header(int status, const QByteArray &type, qint64 length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

// Peak resident memory of the process since the last resetPeak(), in bytes.
qint64 peakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    // Without /proc the function returns -1. Callers test for a positive baseline before they
    // judge memory growth.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}
void resetPeak()
{
    // On Linux, writing 5 to this file sets the peak back to the current resident size. A
    // following peakResident() is then a baseline for what comes next.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A document of the shape the backend sends, with long texts.
QByteArray realisticDoc(int i)
{
    // The 3000 letters make each document a little over 3 KB, so a 40 MB list needs roughly twelve
    // thousand of them. The index goes into the key, which lets a test recognise the last
    // document.
    const QByteArray text(3000, 'a');
    return "{\"keyDoc\":\"k" + QByteArray::number(i) + "\",\"keyDocAI\":\"ai\",\"keyFamily\":\"f\",\"keyAuthor\":\"u\","
        + "\"description\":\"Facture d'électricité " + QByteArray::number(i) + "\",\"isDescriptionEncrypted\":false,"
        + "\"fulltext\":\"" + text + "\",\"summary\":\"Résumé " + QByteArray::number(i) + "\","
        + "\"personsKey\":[\"p1\",\"p2\"],\"categoriesKey\":[\"c1\"],\"locationsKey\":[],"
        + "\"publishedDate\":\"2025-03-14T10:30:00.000\",\"pictures\":[],\"pdfs\":[],\"messages\":[]}";
}

} // namespace

// Each test gives the server a script, makes one call through the real client code and checks the
// value it ends with. QCoro::waitFor runs an event loop while it waits, and that loop also serves
// the server member, which lives on the same thread. The script stays in the server until the next
// setScript(), so each test or row sets its own first.
class TestHostileReplies : public QObject {
    Q_OBJECT

    RawHttpServer server;

    ApiMessageModel act() { return QCoro::waitFor(api::action<ApiMessageModel>(appContext(), api::get("/x", api::HeaderSet::Json))); }

private slots:
    void initTestCase()
    {
        // Runs once before the tests. The address, the timeout and the connectivity set here are
        // process-wide and hold for all of them, so a test that changes the settings has to put
        // them back.
        QVERIFY(server.isListening());
        AppSettings s = AppSettings::defaults();
        s.apiBase = server.base();
        // Two tests depend on this second: the stalled replies wait for it to run out, and the
        // pauses of the slow drip must stay shorter than it.
        s.requestTimeoutSeconds = 1;
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }

    void eachReplyEndsWithTheFailureValue_data()
    {
        // A script is a list of pieces, each with a delay in milliseconds and the bytes to send
        // after it. With closeAtEnd false the connection stays open after the last piece, so the
        // client has to give up by itself.
        QTest::addColumn<Chunks>("script");
        QTest::addColumn<bool>("closeAtEnd");
        QTest::addColumn<QString>("message");

        const QByteArray json = "application/json";
        QTest::newRow("truncated JSON")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":false,\"mess")}} << true << kServerError;
        // The brackets are balanced and the object is complete, so this is well-formed JSON. Its
        // depth is the reason it has to be refused.
        const QByteArray deep = "{\"a\":" + QByteArray(60000, '[') + QByteArray(60000, ']') + ",\"b\":0}";
        QTest::newRow("deep nesting") << Chunks{{0, RawHttpServer::reply(200, json, deep)}} << true << kServerError;
        // The text parses, but "no" is not a boolean and 5 is not a string. The call must not fall
        // back to error = false, which would read as success.
        QTest::newRow("wrong types")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":\"no\",\"message\":5}")}} << true << kServerError;
        // The bytes ff and fe cannot occur in UTF-8. The reply also claims an error of its own,
        // yet the expected text is the general one, so nothing of the damaged message is shown.
        QTest::newRow("invalid UTF-8")
            << Chunks{{0, RawHttpServer::reply(200, json, "{\"error\":true,\"message\":\"\xff\xfe\"}")}} << true
            << kServerError;
        QTest::newRow("HTML with status 200")
            << Chunks{{0, RawHttpServer::reply(200, "text/html", "<html><body>Maintenance</body></html>")}} << true
            << kServerError;
        QTest::newRow("no answer at all") << Chunks{} << false << kNoInternet;
        QTest::newRow("headers, then a stall")
            << Chunks{{0, header(200, json, 100)}, {50, "{\"error\":"}} << false << kNoInternet;
        // The 30 bytes sent are a complete success reply, but 100 were announced. A body cut short
        // counts as a failed transfer even if what arrived happens to parse.
        QTest::newRow("Content-Length longer than the body")
            << Chunks{{0, header(200, json, 100) + "{\"error\":false,\"message\":\"ok\"}"}} << true << kNoInternet;
        // The body says there is no error. The status decides, so this must not end as a success.
        QTest::newRow("status 500 with a JSON body")
            << Chunks{{0, RawHttpServer::reply(500, json, "{\"error\":false,\"message\":\"ok\"}")}} << true << kServerError;
    }
    void eachReplyEndsWithTheFailureValue()
    {
        QFETCH(Chunks, script);
        QFETCH(bool, closeAtEnd);
        QFETCH(QString, message);
        server.setScript(script, closeAtEnd);
        // A silent server ends the call through the inactivity timeout (one
        // second here).
        const ApiMessageModel m = act();
        QCOMPARE(m.error, true);
        QCOMPARE(m.message, message);
    }

    // A change answered 200 whose body cannot be read was most likely made:
    // it ends as a result not known, never as a server error that invites a
    // second send. A read, or another status, stays a server error.
    void anUnreadableAnswerToAChangeIsUnknown_data()
    {
        QTest::addColumn<bool>("changes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // True where the call must end as Unknown. That needs both a change and status 200, so the
        // rows with an unreadable body repeat `changes` here and the status 500 row is false for
        // both kinds of call.
        QTest::addColumn<bool>("unknown");
        const QByteArray json = "application/json";
        const QByteArray ok = R"({"error":false,"message":"ok"})";
        const QByteArray wrongTypes = R"({"error":"no","message":5})";
        // The NUL is added as a one-byte array because a C string literal would end at it. A
        // reader that stopped at the NUL would see just the valid object before it and report
        // success.
        const QByteArray junk = ok + QByteArray(1, '\0') + "<html>\xff\xfe";
        for (const bool changes : {true, false}) {
            const char *call = changes ? "change" : "read";
            QTest::addRow("%s, wrong types", call) << changes << 200 << wrongTypes << json << changes;
            QTest::addRow("%s, NUL and junk after the JSON", call) << changes << 200 << junk << json << changes;
            // The first 12 bytes are {"error":fal, which breaks off inside the literal.
            QTest::addRow("%s, truncated JSON", call) << changes << 200 << ok.left(12) << json << changes;
            QTest::addRow("%s, HTML", call) << changes << 200 << QByteArray("<html></html>") << QByteArray("text/html")
                                            << changes;
            QTest::addRow("%s, status 500", call) << changes << 500 << ok << json << false;
        }
    }
    void anUnreadableAnswerToAChangeIsUnknown()
    {
        QFETCH(bool, changes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(bool, unknown);
        server.setScript({{0, RawHttpServer::reply(status, type, body)}});
        // Both endpoints get the same reply, so any difference in the outcome comes from the
        // request being a change or a read.
        const auto endpoint = changes ? api::post("/x", api::HeaderSet::Json, Json::object())
                                      : api::get("/x", api::HeaderSet::Json);
        // checkedAction is used instead of act() because it also returns the kind of failure,
        // which tells Unknown from ServerError without relying on the message.
        const api::Checked<ApiMessageModel> m =
            QCoro::waitFor(api::checkedAction<ApiMessageModel>(appContext(), endpoint));
        QCOMPARE(m.value.error, true);
        QVERIFY(m.failure == (unknown ? api::Failure::Unknown : api::Failure::ServerError));
        QCOMPARE(m.message, unknown ? kUnreadable : kServerError);
    }

    void aSlowDripIsNotCut()
    {
        // Eight pieces 400 ms apart: 3.2 s in all, never a second of silence.
        const QByteArray body = "{\"error\":false,\"message\":\"slow but steady\"}";
        Chunks script{{0, header(200, "application/json", body.size())}};
        // The step is the size divided by eight, rounded up. The 43 bytes here give a step of 6,
        // so seven pieces of 6 bytes and a last one of 1. Rounding down to 5 would give nine
        // pieces.
        for (qsizetype i = 0; i < body.size(); i += (body.size() + 7) / 8)
            script.append({400, body.mid(i, (body.size() + 7) / 8)});
        server.setScript(script);
        const ApiMessageModel m = act();
        // The reply takes about three times the timeout in all. It succeeds because the limit
        // applies to silence between pieces, not to the whole transfer.
        QCOMPARE(m.error, false);
        QCOMPARE(m.message, QStringLiteral("slow but steady"));
    }

    void deepNestingInAListFailsWhole()
    {
        // The outer brackets are the list, and its single element is nested 100,000 deep. The
        // failure has to reach the caller as a failed list, not as a list with that element left
        // out.
        server.setScript({{0, RawHttpServer::reply(200, "application/json",
                                                   "[" + QByteArray(100000, '[') + QByteArray(100000, ']') + "]")}});
        const auto docs = QCoro::waitFor(api::checkedList<DocModel>(appContext(), api::get("/x", api::HeaderSet::Json)));
        QVERIFY(!docs.ok);
        QCOMPARE(docs.message, kServerError);
        QVERIFY(docs.items.isEmpty());
    }

    void nestingUpToTheLimitIsRead()
    {
        // The outer bracket adds one level to the kMaxJsonDepth - 1 inside, so `ok` is exactly at
        // the limit. `over` wraps it once more and is the smallest text that must be refused.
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
        // The last element is added without a comma so that the array is valid JSON. It holds
        // 1,000,001 elements in about 3 MB.
        body += "[]]";
        server.setScript({{0, RawHttpServer::reply(200, "application/json", body)}});
        // The reset comes after the body is built and handed to the server, so the cost of
        // building it does not hide or inflate what the call itself uses.
        resetPeak();
        const qint64 before = peakResident();
        const QList<DocModel> docs = QCoro::waitFor(api::list<DocModel>(appContext(), api::get("/x", api::HeaderSet::Json)));
        const qint64 grown = peakResident() - before;
        QVERIFY(docs.isEmpty());
#if defined(__SANITIZE_ADDRESS__) || defined(HB_SANITIZED)
        // AddressSanitizer's redzones and quarantine make every allocation
        // larger: only the outcome is checked there.
        return;
#endif
        // The check is skipped where the baseline could not be read. Shifting by 20 turns bytes
        // into megabytes for the message.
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
        // n was raised after each document, so the keys run from k0 to k(n - 1). Checking the last
        // one shows that the end of the reply was read and the order kept.
        QCOMPARE(docs.items.last().keyDoc, QStringLiteral("k%1").arg(n - 1));
    }

    void onlyWhitespaceFollowsTheValue_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("read"); // the JSON read, empty when refused
        // Built with an explicit length so that the zero byte is part of the data. The + operators
        // then keep it in the middle of the body.
        const QByteArray nul(1, '\0');
        QTest::newRow("NUL, then other bytes") << "[1]" + nul + "\xff" << QByteArray();
        QTest::newRow("NUL at the end") << "[1]" + nul << QByteArray();
        QTest::newRow("NUL inside a string") << "[\"a" + nul + "b\"]" << QByteArray();
        QTest::newRow("a second value") << QByteArray("[1] [2]") << QByteArray();
        QTest::newRow("spaces and a line feed") << QByteArray("[1]  \n") << QByteArray("[1]");
        // A byte-order mark is accepted before the value, and tab, carriage return and line feed
        // after it.
        QTest::newRow("byte-order mark, tab, return")
            << QByteArray("\xef\xbb\xbf{\"a\":1}\t\r\n") << QByteArray("{\"a\":1}");
    }
    void onlyWhitespaceFollowsTheValue()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, read);
        server.setScript({{0, RawHttpServer::reply(200, "application/json", body)}});
        const api::Outcome o = QCoro::waitFor(api::call(appContext(), api::get("/x", api::HeaderSet::Json)));
        if (read.isEmpty()) {
            QVERIFY(o.failure == api::Failure::ServerError);
        } else {
            QVERIFY(o.ok());
            // Both sides are parsed and written out again, so the comparison is between values and
            // spacing does not matter.
            QCOMPARE(o.json.dump(), Json::parse(read.toStdString()).dump());
        }
        // Text from elsewhere (the settings record) follows the same rule.
        QCOMPARE(parseJsonText(body.constData(), body.constData() + body.size()).has_value(), !read.isEmpty());
    }

    void aSessionReplyWithMoreAfterItOpensNoSession_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("opens");
        QTest::newRow("NUL, then HTML and bad bytes") << QByteArray(1, '\0') + "<html>\xff\xfe not json" << false;
        QTest::newRow("HTML") << QByteArray("<html>") << false;
        QTest::newRow("whitespace") << QByteArray(" \r\n\t") << true;
    }
    void aSessionReplyWithMoreAfterItOpensNoSession()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, opens);
        // This part alone is a complete, valid session. Whether sign-in succeeds therefore depends
        // on the bytes that follow it.
        const QByteArray session = R"({"error":false,"message":"ok","token":"T","sessionSecret":"S"})";
        server.setScript({{0, RawHttpServer::reply(200, "application/json", session + after)}});
        const ApiAuthModel a = QCoro::waitFor(AuthService().signInEmailPwd(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(a.error, !opens);
        QCOMPARE(a.token, opens ? QStringLiteral("T") : QString());
        if (!opens)
            QCOMPARE(a.message, kServerError);
    }

    void largeRepliesStayBounded_data()
    {
        // The row carries just a number, and the test builds the matching body when it runs.
        // Bodies stored in the table would all be in memory together and disturb the measurement.
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("asTasks");
        QTest::addColumn<qint64>("maxGrowth");
        // Refused: the values are far more than such a reply could hold.
        QTest::newRow("30 MB of empty arrays") << 0 << false << qint64(64 << 20);
        QTest::newRow("30 MB of ones") << 1 << false << qint64(64 << 20);
        QTest::newRow("gzip, 100 MB of short strings") << 2 << false << qint64(64 << 20);
        // Within the count: parsed, and no element is a task.
        QTest::newRow("30 MB of numbers, as tasks") << 3 << true << qint64(8 * 30 << 20);
    }
    void largeRepliesStayBounded()
    {
        QFETCH(int, shape);
        QFETCH(bool, asTasks);
        QFETCH(qint64, maxGrowth);
        const qint64 mb = 1 << 20;
        QByteArray reply;
        if (shape == 0)
            reply = RawHttpServer::reply(200, "application/json", arrayOf("[]", 30 * mb));
        else if (shape == 1)
            reply = RawHttpServer::reply(200, "application/json", arrayOf("1", 30 * mb));
        else if (shape == 2)
            reply = RawHttpServer::reply(200, "application/json", hbtest::gzip(shortStrings(100 * mb)), "gzip");
        else
            reply = RawHttpServer::reply(200, "application/json", arrayOf("1234567", 30 * mb));
        // The server writes tens of megabytes: on a thread of its own, as a
        // server elsewhere would, beside the client's event loop.
        QThread serving;
        // An object that lives on the serving thread. Functions invoked on it run there, which is
        // how the server gets created on the thread that will serve it.
        QObject servingContext;
        servingContext.moveToThread(&serving);
        serving.start();
        // A failed QVERIFY or QCOMPARE returns from the function at once. The guard puts the
        // shared settings back on that path too, so later tests talk to the member server again.
        auto restoreSettings = qScopeGuard([saved = appSettings()] { setAppSettings(saved); });
        // The server must be deleted on the thread it lives on, so the deleter posts the deletion
        // there and waits. This needs that thread's event loop to be running, and it would
        // deadlock if called from the serving thread itself.
        auto far = std::unique_ptr<RawHttpServer, void (*)(RawHttpServer *)>(nullptr, [](RawHttpServer *s) {
            QMetaObject::invokeMethod(s, [s] { delete s; }, Qt::BlockingQueuedConnection);
        });
        QMetaObject::invokeMethod(
            &servingContext,
            [&] {
                // `far` is still null here, so reset() does not run the deleter, which would block
                // this thread on itself.
                far.reset(new RawHttpServer);
                far->setScript({{0, std::exchange(reply, {})}});
            },
            Qt::BlockingQueuedConnection);
        AppSettings settings = appSettings();
        settings.apiBase = far->base();
        setAppSettings(settings);
        // The order matters: the server is deleted while the event loop still runs, then the loop
        // is told to quit, then the thread is waited for. Destroying a QThread that is still
        // running aborts the program. Being declared last, this guard runs before the objects it
        // uses are destroyed.
        auto stopServing = qScopeGuard([&] {
            far.reset();
            serving.quit();
            serving.wait();
        });

        resetPeak();
        // The server shares this process, so memory it takes while sending counts towards the
        // growth as well.
        const qint64 before = peakResident();
        bool ok = true;
        QString message;
        const auto endpoint = api::get("/x", api::HeaderSet::Json);
        if (asTasks) {
            // With Skipped, one element that is not a task does not by itself fail the list. A
            // reply in which no element is a task must still be reported as failed, not as an
            // empty success.
            const auto tasks = QCoro::waitFor(api::checkedList<TaskModel>(appContext(), endpoint, api::Unreadable::Skipped));
            ok = tasks.ok;
            message = tasks.message;
        } else {
            const auto docs = QCoro::waitFor(api::checkedList<DocModel>(appContext(), endpoint));
            ok = docs.ok;
            message = docs.message;
        }
        const qint64 grown = peakResident() - before;
        QVERIFY(!ok);
        QCOMPARE(message, kServerError);
#if defined(__SANITIZE_ADDRESS__) || defined(HB_SANITIZED)
        // AddressSanitizer's redzones, quarantine and slower code: only the
        // outcome is checked there.
        return;
#endif
        if (before > 0)
            QVERIFY2(grown <= maxGrowth, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
    }

    void largeRepliesAreReadOffTheCallingThread_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<bool>("offThread");
        // With the next row this pins the bound as inclusive: one byte less is read on the calling
        // thread, exactly kReadOffThreadBytes is not.
        QTest::newRow("just under the bound") << api::kReadOffThreadBytes - 1 << false << false;
        QTest::newRow("at the bound") << api::kReadOffThreadBytes << false << true;
        QTest::newRow("30 MB") << qint64(30 << 20) << false << true;
        // The size that counts is the decoded one.
        QTest::newRow("30 MB, gzip") << qint64(30 << 20) << true << true;
    }
    void largeRepliesAreReadOffTheCallingThread()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, gzip);
        QFETCH(bool, offThread);
        // One JSON string of exactly `bytes` bytes, packed about 6 to 1.
        const QByteArray body = '"' + letters(bytes - 2) + '"';
        server.setScript({{0, RawHttpServer::reply(200, "application/json", gzip ? hbtest::gzip(body) : body,
                                                   gzip ? QByteArray("gzip") : QByteArray())}});
        QThread *readOn = nullptr;
        qsizetype length = 0;
        // The callback runs where the reply is read and notes that thread. Its captures by
        // reference stay valid because waitFor returns after the call has ended.
        const api::Outcome o = QCoro::waitFor(api::call(appContext(), api::get("/x", api::HeaderSet::Json),
                                                        [&](api::Outcome &reply) {
                                                            readOn = QThread::currentThread();
                                                            length = qsizetype(reply.json.get<std::string>().size());
                                                        }));
        QVERIFY(o.ok());
        QCOMPARE(length, qsizetype(bytes - 2));
        // If the callback had not run, readOn would be null, differ from the current thread and
        // let the off-thread rows pass.
        QVERIFY(readOn);
        QCOMPARE(readOn != QThread::currentThread(), offThread);
    }

    void decodedBodiesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<qint64>("guard");
        // 64 MB of one letter: far beyond gzip's safety ratio.
        QTest::newRow("expands a thousand times") << "\"" + QByteArray(64 << 20, 'a') + "\"" << (qint64(1) << 30);
        // One string of random letters, packed about 6 to 1: only the size
        // guard sees it, 4 MB once decoded and under 1 MB on the wire.
        QTest::newRow("beyond the size guard once decoded") << "\"" + letters(4 << 20) + "\"" << qint64(1 << 20);
    }
    void decodedBodiesAreBounded()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(qint64, guard);
        const qint64 saved = api::maxReplyBytes();
        api::setMaxReplyBytes(guard);
        // The limit is process-wide. It is restored even when a check below fails and returns
        // early, otherwise the large replies of other tests could be refused.
        auto restore = qScopeGuard([saved] { api::setMaxReplyBytes(saved); });
        const QByteArray packed = hbtest::gzip(decoded);
        // The packed body must be below the guard. Otherwise the reply could be refused for its
        // size on the wire and the test would say nothing about the decoded size.
        QVERIFY(!packed.isEmpty() && packed.size() < guard);
        server.setScript({{0, RawHttpServer::reply(200, "application/json", packed, "gzip")}});
        const api::Outcome o = QCoro::waitFor(api::call(appContext(), api::get("/x", api::HeaderSet::Json)));
        QVERIFY(o.failure == api::Failure::ServerError);
    }

    void aSessionWithoutATokenIsNoSession()
    {
        // The reply is valid JSON and reports no error, but it carries no token. Sign-in must turn
        // that into a failure, since the caller would otherwise hold a session it cannot use.
        server.setScript({{0, RawHttpServer::reply(200, "application/json", "{\"error\":false}")}});
        const ApiAuthModel a = QCoro::waitFor(AuthService().signInEmailPwd(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        QCOMPARE(a.error, true);
        QCOMPARE(a.message, kServerError);
        QVERIFY(a.token.isEmpty());
    }
};

// Creates a QCoreApplication, which gives the event loop that sockets and timers need, without a
// display. The .moc file is included because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestHostileReplies)
#include "test_hostile_replies.moc"
