// The stand-in backend records requests exactly and answers as told.
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include "standin/standin_backend.h"

using standin::Behaviour;
using standin::Reply;
using standin::Json;

namespace {

// A raw HTTP exchange on a blocking socket, so that the bytes on the wire
// are exactly the test's.
struct RawClient {
    // Every read and write goes through this one socket, and the test thread drives it by hand.
    // The blocking waits don't run that thread's event loop, so the backend has to answer without
    // it.
    QTcpSocket socket;
    // A failed connection isn't reported here. It shows up later as an empty reply, which fails
    // the caller's check on the status line.
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(3000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        // Pushes the bytes out at once instead of leaving them buffered until the next socket
        // wait. holdUntilReleased relies on this, because it waits on the backend before it
        // touches the socket again.
        socket.flush();
    }
    // Reads one whole reply (head and a Content-Length body). Returns the
    // reply, or what came before the connection closed.
    QByteArray readReply(int timeoutMs = 3000)
    {
        QByteArray buf;
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const qsizetype end = buf.indexOf("\r\n\r\n");
            if (end >= 0) {
                // The search runs on a lower-cased copy, which has the same length, so the offsets
                // also hold for buf. The 15 skips the characters of "content-length:". A reply
                // with a complete head is expected to carry this header.
                const qsizetype cl = buf.toLower().indexOf("content-length:");
                const qsizetype eol = buf.indexOf("\r\n", cl);
                const qsizetype len = buf.mid(cl + 15, eol - cl - 15).trimmed().toLongLong();
                // The 4 is the blank line's "\r\n\r\n". With the head ending at offset 60 and a
                // length of 5, the reply is whole at 69 bytes. The whole buffer is returned, so
                // tests read one reply before sending the next request.
                if (buf.size() >= end + 4 + len)
                    return buf;
            }
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                return buf;
            // Waiting in 50 ms slices lets the loop look again at the deadline and the connection
            // state, so a silent peer can't hold it much past the timeout.
            if (socket.waitForReadyRead(50))
                buf += socket.readAll();
        }
        // On timeout the partial bytes are returned rather than an error, so the caller's
        // comparison fails on what really arrived.
        return buf;
    }
    // Polls until the socket is unconnected and throws away whatever arrives meanwhile. A test
    // that needs the reply must therefore call readReply first.
    bool closedByPeer(int timeoutMs = 3000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (socket.state() == QAbstractSocket::UnconnectedState)
                return true;
            socket.waitForReadyRead(20);
            socket.readAll();
        }
        return false;
    }
};

} // namespace

// One backend serves all the tests, and Qt Test runs the slots in the order they are declared.
// Requests and behaviours are cleared before each test and each data row, but stored data,
// accounts and the clock carry over to later tests.
class TestStandinServer : public QObject {
    Q_OBJECT

private:
    standin::Backend backend;

private slots:
    // If this check fails, Qt Test runs none of the test functions, so they can take a listening
    // server for granted.
    void initTestCase() { QVERIFY(backend.start()); }
    void init()
    {
        backend.server().clearRequests();
        backend.server().clearBehaviours();
    }

    void recordsRequestExactly()
    {
        RawClient c(backend.server().port());
        // The request mixes details a tidy parser might normalise: escapes in both cases, odd
        // header capitals, a value without a leading space and one with a trailing space. The body
        // is 10 bytes, not 9, because the accented letter takes two in UTF-8.
        c.send("POST /api/app/deleteDoc/a%2Fb%23c%20d%7e?x=1 HTTP/1.1\r\n"
               "Host: 127.0.0.1\r\n"
               "Zeta: 1\r\n"
               "content-TYPE: application/json; charset=UTF-8\r\n"
               "Authorization: Bearer \r\n"
               "Accept:*/*\r\n"
               "Content-Length: 10\r\n\r\n"
               "{\"a\":\"\xc3\xa9\"}");
        const QByteArray reply = c.readReply();
        // Reading the reply first means the request has been handled before its record is
        // examined.
        QVERIFY(reply.startsWith("HTTP/1.1 404 "));
        QCOMPARE(backend.server().requestCount(), 1);
        const standin::RecordedRequest r = backend.server().requests().constFirst();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/api/app/deleteDoc/a%2Fb%23c%20d%7e?x=1"));
        QCOMPARE(r.path(), QByteArray("/api/app/deleteDoc/a%2Fb%23c%20d%7e"));
        QCOMPARE(r.headerNames(), (QList<QByteArray>{"Host", "Zeta", "content-TYPE", "Authorization", "Accept",
                                                     "Content-Length"}));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QCOMPARE(r.header("authorization"), QByteArray("Bearer "));
        QCOMPARE(r.bearer(), QByteArray(""));
        // QCOMPARE treats a null and an empty QByteArray as equal, so this needs its own check. An
        // empty token is present but blank, whereas a header that was never sent gives null.
        QVERIFY(!r.bearer().isNull());
        QCOMPARE(r.header("Accept"), QByteArray("*/*"));
        QVERIFY(r.header("Missing").isNull());
        QCOMPARE(r.body, QByteArray("{\"a\":\"\xc3\xa9\"}"));
        QCOMPARE(r.json()["a"].get<std::string>(), std::string("\xc3\xa9"));
    }

    void chunkedBodyAndKeepAlive()
    {
        RawClient c(backend.server().port());
        // Two chunks of 4 and 3 bytes join to the 7 bytes "abcdefg". The ";ext=1" after the second
        // size is a chunk extension and must not reach the body, and the zero-sized chunk ends it.
        c.send("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3;ext=1\r\nefg\r\n0\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 404 "));
        // The same connection serves the next request.
        c.send("GET /y HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 404 "));
        const auto rs = backend.server().requests();
        QCOMPARE(rs.size(), 2);
        QCOMPARE(rs[0].body, QByteArray("abcdefg"));
        QCOMPARE(rs[1].target, QByteArray("/y"));
        // Nothing from the chunked request before it may leak into this one on the shared
        // connection.
        QVERIFY(rs[1].body.isEmpty());
    }

    void answersAsTold_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        QTest::newRow("json with charset") << QByteArray("application/json; charset=utf-8") << 200;
        QTest::newRow("json without charset") << QByteArray("application/json") << 200;
        QTest::newRow("latin text") << QByteArray("text/plain") << 500;
        // An empty content type stands for a reply without that header, which the test checks by
        // the header's absence.
        QTest::newRow("no content type") << QByteArray() << 401;
    }
    void answersAsTold()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        // The body is four bytes, two quotes around a two-byte letter. The same bytes must come
        // back for every status and content type, including text/plain, with no conversion.
        backend.server().setBehaviour("/told", Behaviour::answer(status, "\"\xc3\xa9\"", contentType));
        RawClient c(backend.server().port());
        c.send("GET /told HTTP/1.1\r\n\r\n");
        const QByteArray reply = c.readReply();
        QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), reply.constData());
        if (contentType.isEmpty())
            QVERIFY(!reply.toLower().contains("content-type"));
        else
            QVERIFY(reply.contains("Content-Type: " + contentType + "\r\n"));
        QVERIFY(reply.endsWith("\r\n\r\n\"\xc3\xa9\""));
    }

    // While both deleteDoc behaviours are set, "special" gets its own 503 and "k1" falls to the
    // trailing-star pattern. A behaviour set for POST leaves GET on the same path at the ordinary
    // 404.
    void behaviourByMethodAndPrefix()
    {
        auto &s = backend.server();
        s.setBehaviour("/api/app/deleteDoc/*", Behaviour::answer(Reply::json({{"error", false}})));
        s.setBehaviour("/api/app/deleteDoc/special", Behaviour::answer(503, "busy", "text/plain"));
        s.setBehaviour("/m", Behaviour::answer(201, "post", "text/plain"), "POST");
        RawClient c(s.port());
        c.send("GET /api/app/deleteDoc/k1 HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().endsWith("{\"error\":false}"));
        c.send("GET /api/app/deleteDoc/special HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 503 "));
        c.send("GET /m HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 404 "));
        c.send("POST /m HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 201 "));
        // Removing the exact entry uncovers the pattern beneath it, so the same target now gets
        // the JSON answer.
        s.clearBehaviour("/api/app/deleteDoc/special");
        c.send("GET /api/app/deleteDoc/special HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().endsWith("{\"error\":false}"));
    }

    void closeAndTruncate()
    {
        auto &s = backend.server();
        s.setBehaviour("/close", Behaviour::close());
        s.setBehaviour("/cut", Behaviour::truncate(Reply::json({{"message", "0123456789"}})));
        {
            // Each case has its own client, since the backend ends the connection in both.
            RawClient c(s.port());
            c.send("GET /close HTTP/1.1\r\n\r\n");
            QVERIFY(c.closedByPeer());
        }
        {
            RawClient c(s.port());
            c.send("GET /cut HTTP/1.1\r\n\r\n");
            const QByteArray got = c.readReply();
            QVERIFY(got.startsWith("HTTP/1.1 200 "));
            // The full JSON body is 24 bytes, and what arrives stops after the first 12, just
            // before the digits. The head is still complete.
            QVERIFY(got.endsWith("\r\n\r\n{\"message\":\""));
            QVERIFY(c.closedByPeer());
        }
        // Requests are recorded even when the answer is cut short or never sent. The count also
        // proves that the /close request really reached the backend.
        QCOMPARE(s.requestCount(), 2);
    }

    void holdUntilReleased()
    {
        auto &s = backend.server();
        s.setBehaviour("/slow", Behaviour::hold(Reply::json("done")));
        RawClient c(s.port());
        c.send("GET /slow HTTP/1.1\r\n\r\n");
        // Without this wait, the silence checked next could just mean that the request hadn't
        // arrived, and release might find nothing to let go.
        QVERIFY(s.waitForRequests(1));
        QVERIFY(!c.socket.waitForReadyRead(100));
        QCOMPARE(s.release("/slow"), 1);
        QVERIFY(c.readReply().endsWith("\"done\""));
        // release returns how many held requests it answered, so a second call finds none left.
        QCOMPARE(s.release("/slow"), 0);
    }

    void delayedAnswer()
    {
        auto &s = backend.server();
        s.setBehaviour("/later", Behaviour::answer(Reply::json(1), 150));
        RawClient c(s.port());
        QElapsedTimer t;
        // The timer starts before the request is sent, so it covers the full 150 ms delay. The
        // limit of 140 leaves 10 ms of slack for timer precision, and readReply's timeout bounds
        // the other side.
        t.start();
        c.send("GET /later HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().endsWith("1"));
        QVERIFY(t.elapsed() >= 140);
    }

    void malformedRequestIsRefused()
    {
        RawClient c(backend.server().port());
        c.send("NONSENSE\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 400 "));
        // After a request line that can't be parsed there is no telling where the next request
        // would begin, so the connection has to end. The size check below therefore needs a new
        // client.
        QVERIFY(c.closedByPeer());
        RawClient big(backend.server().port());
        // No body follows, so the 413 must come from the declared length alone.
        big.send("POST /x HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n");
        QVERIFY(big.readReply().startsWith("HTTP/1.1 413 "));
    }

    void routesDecodeParameters()
    {
        backend.withData([](standin::FamilyData &d) {
            // The key contains a slash and a space, so the route must split the path before
            // decoding it. Otherwise %2F would turn into a path separator.
            d.files.insert(QStringLiteral("a/b c"), {"bytes", "application/octet-stream", QStringLiteral("f")});
        });
        qint64 now = 1'800'000'000;
        // The lambda holds a reference to now, so changing the local variable moves the backend's
        // clock without any real waiting.
        backend.setClock([&now] { return now; });
        backend.addMember(backend.addFamily(), QStringLiteral("Links"), QStringLiteral("links@x.test"),
                          QStringLiteral("Links-2026!"), true, true);
        const auto session = backend.openSessionFor(QStringLiteral("links@x.test"));
        QVERIFY(session);
        RawClient c(backend.server().port());
        c.send("GET /api/app/getImagePdf/a%2Fb%20c HTTP/1.1\r\nAuthorization: Bearer " + session->token + "\r\n\r\n");
        const QByteArray reply = c.readReply();
        const Json j = Json::parse(reply.mid(reply.indexOf("\r\n\r\n") + 4).toStdString());
        QCOMPARE(j["error"].get<bool>(), false);
        const QString link = QString::fromStdString(j["key"].get<std::string>());
        QVERIFY(link.startsWith(backend.baseUrl() + "/media/a%2Fb%20c?expires="));
        const QByteArray target = link.mid(backend.baseUrl().size()).toLatin1();

        // The link is fetched without an Authorization header: its query string alone has to grant
        // access.
        c.send("GET " + target + " HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().endsWith("\r\n\r\nbytes"));
        QByteArray forged = target;
        // Only the key changes and the query stays, so the 403 shows that the query is bound to
        // the key it was issued for.
        forged.replace("a%2Fb%20c", "other");
        c.send("GET " + forged + " HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 403 "));
        // One second past the lifetime, the link that worked a moment ago must be refused.
        now += standin::Backend::linkLifetimeSeconds + 1;
        c.send("GET " + target + " HTTP/1.1\r\n\r\n");
        QVERIFY(c.readReply().startsWith("HTTP/1.1 403 "));
        // The backend outlives this function, so the clock that refers to the local variable must
        // be replaced before that variable goes away.
        backend.setClock([] { return QDateTime::currentSecsSinceEpoch(); });
    }

    void versionFileAnd404()
    {
        RawClient c(backend.server().port());
        c.send("GET /assets/download/config_windows.json HTTP/1.1\r\n\r\n");
        // This holds only while the shared backend has no demo data, so no test declared earlier
        // may call seedDemo. The data stays in place for the tests that follow.
        QVERIFY(c.readReply().startsWith("HTTP/1.1 404 "));
        backend.seedDemo();
        c.send("GET /assets/download/config_windows.json HTTP/1.1\r\n\r\n");
        const QByteArray reply = c.readReply();
        QVERIFY(reply.startsWith("HTTP/1.1 200 "));
        QVERIFY(reply.contains("\"version\":\"1.0.0+37\""));
    }

    void secondServerGetsAnotherPort()
    {
        standin::Backend other;
        QVERIFY(other.start());
        QVERIFY(other.server().port() != backend.server().port());
        // The port is read while the server is still listening, then used to show that stop really
        // frees it and connections are refused.
        const quint16 port = other.server().port();
        other.stop();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!s.waitForConnected(1000));
    }

    void programArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("unknown") << QStringList{"--bogus"} << QByteArray("unknown argument \"--bogus\"");
        QTest::newRow("port missing") << QStringList{"--port"} << QByteArray("--port needs a number");
        // Zero is refused as an explicit port, and 70000 lies above the highest TCP port, 65535.
        QTest::newRow("port zero") << QStringList{"--port", "0"} << QByteArray("--port needs a number");
        QTest::newRow("port too big") << QStringList{"--port", "70000"} << QByteArray("--port needs a number");
        QTest::newRow("port text") << QStringList{"--port", "x1"} << QByteArray("--port needs a number");
        QTest::newRow("job step text") << QStringList{"--job-step-ms", "soon"} << QByteArray("--job-step-ms needs a number");
    }
    void programArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, complaint);
        QProcess p;
        p.start(QStringLiteral(HB_STANDIN_EXE), args);
        // The program must exit by itself on a bad argument. If it began serving instead, this
        // wait would time out and fail.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains(complaint), err.constData());
        QVERIFY(err.contains("usage: hearthbox-standin [--port N] [--demo]"));
    }

    void programServesDemo()
    {
        QProcess p;
        p.start(QStringLiteral(HB_STANDIN_EXE), {QStringLiteral("--demo")});
        // The announcement is the signal that the program is listening, so the client connects
        // only after it.
        QVERIFY(p.waitForReadyRead(10000));
        const QByteArray first = p.readLine();
        QVERIFY2(first.startsWith("hearthbox-standin listening on http://127.0.0.1:"), first.constData());
        const quint16 port = quint16(first.mid(first.lastIndexOf(':') + 1).trimmed().toUInt());
        RawClient c(port);
        c.send("GET /assets/download/config_windows.json HTTP/1.1\r\n\r\n");
        QByteArray reply = c.readReply();
        QVERIFY(reply.startsWith("HTTP/1.1 200 "));
        QVERIFY(reply.contains("\"version\":\"1.0.0+37\""));
        // Without a session the documents are refused as the service does;
        // the demo administrator signs in and sees them.
        c.send("GET /api/app/getDocs/ HTTP/1.1\r\n\r\n");
        reply = c.readReply();
        QVERIFY(reply.startsWith("HTTP/1.1 200 "));
        // The refusal comes with status 200, so only the message in the body tells it from a real
        // list.
        QVERIFY(reply.contains("\"message\":\"[MSG013]\""));
        const QByteArray signIn = QByteArray::fromStdString(
            Json{{"accessCode", standin::Backend::defaultAccessCode().toStdString()},
                 {"email", standin::Backend::demoAdminEmail},
                 {"pwd", standin::Backend::demoPassword}}
                .dump());
        c.send("POST /api/auth/signInEmailPwd/ HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: "
               + QByteArray::number(signIn.size()) + "\r\n\r\n" + signIn);
        reply = c.readReply();
        // Parsing with exceptions off turns a malformed body into a value without a token, so the
        // next check fails and prints the raw reply instead of throwing.
        const Json auth = Json::parse(reply.mid(reply.indexOf("\r\n\r\n") + 4).toStdString(), nullptr, false);
        QVERIFY2(auth.contains("token") && auth["token"].is_string(), reply.constData());
        c.send("GET /api/app/getDocs/ HTTP/1.1\r\nAuthorization: Bearer " + QByteArray::fromStdString(auth["token"].get<std::string>())
               + "\r\n\r\n");
        reply = c.readReply(10000);
        QVERIFY(reply.startsWith("HTTP/1.1 200 "));
        QVERIFY(reply.contains("\"keyDoc\":\"doc-001\""));
        // The program serves until it is stopped, so the test kills it and waits for it to end
        // before the QProcess is destroyed.
        p.kill();
        p.waitForFinished(5000);
    }
};

// Sets up a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStandinServer)
#include "test_standin_server.moc"
