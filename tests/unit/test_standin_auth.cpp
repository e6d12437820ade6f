// The stand-in's accounts and sessions: password sign-in, the access code,
// the invalid-session answer, e-mailed codes, password reset and the
// authenticator second factor with RFC 6238 codes and recovery codes.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include "standin/standin_backend.h"

using standin::Backend;
using standin::Json;

namespace {

// Sends real HTTP requests to a backend running in the test process and compares the status, the
// JSON and the data behind it. A request goes through call, which waits for the reply and returns
// it as an Answer; small helpers then read its fields without throwing on a missing one. The test
// methods share one backend, one hand-moved clock and one access code, so time and account changes
// carry over to the methods declared after them. initTestCase has to run first, because it starts
// the server, seeds the accounts and reads the access code.
struct Answer {
    int status = 0;
    Json json;
    QByteArray body;
};

// One plain HTTP exchange with the stand-in (the test's own, not the client's).
Answer call(Backend &backend, const QByteArray &method, const QString &path, const Json &body = Json(),
            const QByteArray &token = {}, const QByteArray &contentType = "application/json")
{
    // A manager of its own per call means that no cookie or connection carries over, so the token
    // passed in is what links two requests.
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(backend.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Null and empty differ here: the default {} sends no Authorization header, while
    // QByteArray("") sends a Bearer header with nothing after it, which the invalid-session test
    // needs.
    if (!token.isNull())
        request.setRawHeader("Authorization", "Bearer " + token);
    QByteArray data;
    if (!body.is_null())
        data = QByteArray::fromStdString(body.dump());
    // A GET carries no body, so data is dropped for it; other methods go out under their own name,
    // with empty data when body is null.
    QNetworkReply *reply = method == "GET" ? nam.get(request) : nam.sendCustomRequest(request, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    // Without an HTTP response the attribute is invalid and toInt gives 0, so a failed connection
    // shows up as status 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing, so
    // the status can still be compared.
    a.json = Json::parse(a.body.toStdString(), nullptr, false);
    reply->deleteLater();
    return a;
}

// Comparing text keeps types apart, since false, null and 0 give different strings, and lets
// QCOMPARE print both sides on a failure.
QString dump(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// A missing key, a value that is not a string and a reply that is not an object all give a null
// QString. Null and empty compare as equal, so a comparison with QString() checks for absent or
// empty.
QString s(const Json &j, const char *key)
{
    return j.contains(key) && j[key].is_string() ? QString::fromStdString(j[key].get<std::string>()) : QString();
}

Json signInBody(const QString &accessCode, const QString &email, const QString &pwd)
{
    return Json{{"accessCode", accessCode.toStdString()}, {"email", email.toStdString()}, {"pwd", pwd.toStdString()}};
}

} // namespace

// Methods run in declaration order and nothing is reseeded between them. passwordReset leaves ben
// with another password, so a later test cannot sign him in with signIn's default; the
// authenticator test removes ana's second factor again before it ends.
class TestStandinAuth : public QObject {
    Q_OBJECT

private:
    Backend backend;
    // Seconds since the epoch. The start divides by 30 exactly (60,000,000 steps) and the tests
    // add multiples of 30, so the clock stays on the first second of a TOTP step.
    qint64 clock = 1'800'000'000;
    QString code;

    // An empty result means that the sign-in was refused, since an error reply has no token. With
    // a second factor set up, a token still comes back, but it is limited until the factor is
    // passed.
    QByteArray signIn(const QString &email, const QString &pwd = QString::fromLatin1(Backend::demoPassword))
    {
        const Answer a = call(backend, "POST", QStringLiteral("/api/auth/signInEmailPwd/"), signInBody(code, email, pwd));
        return s(a.json, "token").toLatin1();
    }

private slots:
    void initTestCase()
    {
        // The lambda reads the member when the backend asks for the time, so adding to clock moves
        // the server's time too.
        backend.setClock([this] { return clock; });
        // A failure here makes Qt Test skip the test methods, which would have no server to reach.
        QVERIFY(backend.start());
        backend.seedDemo();
        code = backend.accessCode();
    }

    // RFC 6238, appendix B (SHA-1), last six digits of the eight-digit codes.
    void totpCodesFollowTheRfc_data()
    {
        // The column is 64-bit because the last time, 20000000000, does not fit in 32 bits. The
        // casts in the rows keep the value type equal to the column type, which Qt Test insists
        // on.
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59") << qint64(59) << "287082";
        QTest::newRow("1111111109") << qint64(1111111109) << "081804";
        // Two seconds after the row above but one step further: 1111111109 / 30 is 37037036 and
        // 1111111111 / 30 is 37037037. The leading zeros in these rows also show that a code is
        // padded text, not a number.
        QTest::newRow("1111111111") << qint64(1111111111) << "050471";
        QTest::newRow("1234567890") << qint64(1234567890) << "005924";
        QTest::newRow("2000000000") << qint64(2000000000) << "279037";
        QTest::newRow("20000000000") << qint64(20000000000) << "353130";
    }
    void totpCodesFollowTheRfc()
    {
        QFETCH(qint64, time);
        QFETCH(QString, expected);
        QCOMPARE(Backend::totpCode(QByteArray("12345678901234567890"), time), expected);
    }

    void base32RoundTrip()
    {
        // Twenty bytes are 160 bits, which fill 32 characters of five bits exactly, so no padding
        // appears.
        QCOMPARE(Backend::base32Encode(QByteArray("12345678901234567890")), QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
        QCOMPARE(Backend::base32Decode(QStringLiteral("gezdgnbvgy3tqojqgezdgnbvgy3tqojq")), QByteArray("12345678901234567890"));
        // The digit 1 is not in the base32 alphabet, and one bad character empties the whole
        // result.
        QVERIFY(Backend::base32Decode(QStringLiteral("GE1")).isEmpty());
    }

    void passwordsAreHashed()
    {
        // The stored hash is read through withData rather than over HTTP. A failing QVERIFY leaves
        // just the lambda, but the test is still marked as failed.
        backend.withData([](standin::FamilyData &d) {
            const standin::Account &ana = d.accounts[QStringLiteral("usr-ana")];
            QVERIFY(ana.passwordHash.startsWith("$argon2id$"));
            QVERIFY(!ana.passwordHash.contains(Backend::demoPassword));
            // This account exists without being registered; the "not registered yet" sign-in row
            // depends on that.
            QVERIFY(!d.accounts[QStringLiteral("usr-lea")].registered());
        });
    }

    void passwordSignIn_data()
    {
        QTest::addColumn<QString>("accessCode");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // "" = signed in
        const QString pwd = QString::fromLatin1(Backend::demoPassword);
        QTest::newRow("administrator") << QString() << "ana@demo-family.test" << pwd << "";
        QTest::newRow("e-mail in another case") << QString() << "Ana@Demo-Family.TEST" << pwd << "";
        QTest::newRow("wrong password") << QString() << "ana@demo-family.test" << "hearth-2026" << "[MSG034]";
        QTest::newRow("unknown e-mail") << QString() << "zoe@demo-family.test" << pwd << "[MSG025]";
        // An account that exists but is not registered gets the answer of an unknown e-mail, even
        // with the demo password.
        QTest::newRow("not registered yet") << QString() << "lea@demo-family.test" << pwd << "[MSG025]";
        QTest::newRow("wrong access code") << "00000000-0000-0000-0000-000000000000" << "ana@demo-family.test" << pwd
                                           << "[MSG001]";
    }
    void passwordSignIn()
    {
        QFETCH(QString, accessCode);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        const Answer a = call(backend, "POST", QStringLiteral("/api/auth/signInEmailPwd/"),
                              signInBody(accessCode.isEmpty() ? code : accessCode, email, password));
        // A refusal is still HTTP 200; the error flag and the message carry the outcome.
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json["error"].get<bool>(), !message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(s(a.json, "token").size(), 43);
            QCOMPARE(s(a.json, "sessionSecret").size(), 64);
        } else {
            QCOMPARE(s(a.json, "message"), message);
            QCOMPARE(s(a.json, "token"), QString());
        }
    }

    void sessionsAndTheInvalidSessionAnswer()
    {
        const QByteArray token = signIn(QStringLiteral("ana@demo-family.test"));
        Answer a = call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, token);
        QCOMPARE(s(a.json, "keyUser"), QStringLiteral("usr-ana"));
        // The third value is the valid token with one character added, so matching just the
        // beginning of a token is not enough.
        for (const QByteArray &bad : {QByteArray(""), QByteArray("not-a-token"), token + "x"}) {
            a = call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, bad);
            QCOMPARE(a.status, 200);
            QCOMPARE(dump(a.json), dump(Json({{"error", true}, {"message", "[MSG013]"}})));
        }
        // A session lasts thirty days; refreshing gives a new token with a
        // lifetime of its own, and the old one lasts until its own end.
        clock += 2 * 24 * 3600;
        a = call(backend, "GET", QStringLiteral("/api/auth/refreshToken/"), {}, token);
        // A refresh answers with a bare JSON string, so get throws if an error object comes back
        // instead.
        const QByteArray renewed = QByteArray::fromStdString(a.json.get<std::string>());
        QVERIFY(renewed != token);
        QCOMPARE(s(call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, token).json, "keyUser"), "usr-ana");
        // Counted from the sign-in, the renewal is at day 2 and this moves to day 31: the first
        // token ended at day 30, while the renewed one runs to day 32. The next move, to day 33,
        // ends that one as well.
        clock += 29 * 24 * 3600;
        QCOMPARE(s(call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, token).json, "message"), "[MSG013]");
        QCOMPARE(s(call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, renewed).json, "keyUser"), "usr-ana");
        clock += 2 * 24 * 3600;
        QCOMPARE(s(call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, renewed).json, "message"), "[MSG013]");
    }

    void emailCodeSignIn()
    {
        const QString email = QStringLiteral("ben@demo-family.test");
        const Json ask{{"accessCode", code.toStdString()}, {"email", email.toStdString()}};
        Answer a = call(backend, "POST", QStringLiteral("/api/auth/sendOTPCode/"), ask);
        // The key names the challenge and goes back as appwriteToken together with the typed code.
        const QString challenge = s(a.json, "key");
        QVERIFY(!challenge.isEmpty());
        const QString mailed = backend.lastMailTo(email)->code;
        QCOMPARE(mailed.size(), 6);
        const auto verify = [&](const QString &typed) {
            return call(backend, "POST", QStringLiteral("/api/auth/signInOTPCode/"),
                        Json{{"accessCode", code.toStdString()},
                             {"otpcode", typed.toStdString()},
                             {"appwriteToken", challenge.toStdString()}})
                .json;
        };
        // Should the mailed code happen to be 000000, 111111 is taken, so the wrong code cannot
        // match by chance.
        const QString wrong = mailed == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        // One wrong try leaves the challenge open, as the right code passes straight after it.
        QCOMPARE(s(verify(wrong), "message"), "[MSG043]");
        Json ok = verify(mailed);
        QCOMPARE(ok["error"].get<bool>(), false);
        QVERIFY(!s(ok, "token").isEmpty());
        // A code works once.
        QCOMPARE(s(verify(mailed), "message"), "[MSG043]");

        // Five wrong codes end the challenge, the right one included.
        a = call(backend, "POST", QStringLiteral("/api/auth/sendOTPCode/"), ask);
        const QString second = s(a.json, "key");
        // This has to follow the second request, or it would read the code of the first challenge.
        const QString mailed2 = backend.lastMailTo(email)->code;
        const QString wrong2 = mailed2 == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        for (int i = 0; i < 5; ++i)
            call(backend, "POST", QStringLiteral("/api/auth/signInOTPCode/"),
                 Json{{"accessCode", code.toStdString()}, {"otpcode", wrong2.toStdString()}, {"appwriteToken", second.toStdString()}});
        a = call(backend, "POST", QStringLiteral("/api/auth/signInOTPCode/"),
                 Json{{"accessCode", code.toStdString()}, {"otpcode", mailed2.toStdString()}, {"appwriteToken", second.toStdString()}});
        QCOMPARE(s(a.json, "message"), "[MSG043]");
    }

    void passwordReset()
    {
        const QString email = QStringLiteral("ben@demo-family.test");
        // Opened with the demo password before the reset, so that the end of this session can be
        // checked below.
        const QByteArray before = signIn(email);
        QVERIFY(!before.isEmpty());
        Answer a = call(backend, "POST", QStringLiteral("/api/auth/forgotEmailPassword/"),
                        Json{{"accessCode", code.toStdString()}, {"email", email.toStdString()}});
        QCOMPARE(a.json["error"].get<bool>(), false);
        const QString link = backend.lastMailTo(email)->link;
        // call puts the base URL in front, so it gets just the path of the mailed link.
        const QString path = QUrl(link).path();
        QVERIFY(path.startsWith(u"/reset-password/"));
        // Opening the page does not use the link up; both posts below still reach it.
        QCOMPARE(call(backend, "GET", path).status, 200);
        // A weak password is refused and the link still works.
        QByteArray form = "pwd=short";
        QNetworkAccessManager nam;
        const auto post = [&](const QByteArray &body) {
            Answer r;
            // The braces matter: with parentheses this line would declare a function taking a
            // QUrl.
            QNetworkRequest req{QUrl(link)};
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            QNetworkReply *reply = nam.post(req, body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            return r.status;
        };
        QCOMPARE(post(form), 400);
        // In form encoding + is a space and %2B a plus sign, so this sets "New Hearth+2027", the
        // text used for the sign-in below.
        QCOMPARE(post("pwd=New+Hearth%2B2027"), 200);
        QVERIFY(signIn(email).isEmpty());
        QVERIFY(!signIn(email, QStringLiteral("New Hearth+2027")).isEmpty());
        // The reset ends the sessions opened with the old password, and the link works once.
        QCOMPARE(s(call(backend, "GET", QStringLiteral("/api/app/getUser/"), {}, before).json, "message"), "[MSG013]");
        QCOMPARE(call(backend, "GET", path).status, 404);
        QVERIFY(backend.completePasswordReset(QStringLiteral("unknown"), QStringLiteral("Hearth-2026")) == false);
    }

    void authenticatorSecondFactor()
    {
        const QString email = QStringLiteral("ana@demo-family.test");
        QByteArray token = signIn(email);
        const auto get = [&](const QString &path, const QByteArray &t) {
            return call(backend, "GET", path, {}, t).json;
        };
        // Two routes differ by one letter: checkCodeOTPGoogle answers a bare true or false for
        // whether the factor is on, and chekCodeOTPGoogle/ takes a code. The spelling is part of
        // the path.
        QCOMPARE(dump(get(QStringLiteral("/api/auth/checkCodeOTPGoogle"), token)), dump(Json(false)));
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekCodeOTPGoogle/123456"), token), "message"), "[MSG018]");

        // Set-up: the secret stays pending until a code from it is given.
        Json setup = get(QStringLiteral("/api/auth/getCodeOTPGoogle/"), token);
        // The decoded secret lets the test compute codes as an authenticator app would, on the
        // clock it shares with the backend.
        const QByteArray secret = Backend::base32Decode(s(setup, "totpSecret"));
        QCOMPARE(secret.size(), 20);
        QCOMPARE(setup["totpCodes"].size(), size_t(8));
        const QString recovery = QString::fromStdString(setup["totpCodes"][0].get<std::string>());
        QCOMPARE(dump(get(QStringLiteral("/api/auth/checkCodeOTPGoogle"), token)), dump(Json(false)));
        // The first right code turns the pending secret into the active one, as the next line
        // confirms.
        QCOMPARE(dump(get(QStringLiteral("/api/auth/chekCodeOTPGoogle/") + Backend::totpCode(secret, clock), token)["error"]), dump(Json(false)));
        QCOMPARE(dump(get(QStringLiteral("/api/auth/checkCodeOTPGoogle"), token)), dump(Json(true)));

        // A new sign-in must pass the second factor before it may change it.
        token = signIn(email);
        QCOMPARE(s(get(QStringLiteral("/api/auth/getCodeOTPGoogle/"), token), "message"), "[MSG013]");
        // The code of a step already used is refused; the next step's works.
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekCodeOTPGoogle/") + Backend::totpCode(secret, clock), token), "message"),
                 "[MSG019]");
        clock += 30;
        QCOMPARE(dump(get(QStringLiteral("/api/auth/chekCodeOTPGoogle/") + Backend::totpCode(secret, clock), token)["error"]), dump(Json(false)));
        // One step of drift either way is accepted; two are not.
        clock += 90;
        // Call the step used at set-up n. The check above used n+1 and the clock is now at n+4, so
        // this code belongs to n+2: not used yet, and refused because it is two steps old.
        QCOMPARE(s(get(QStringLiteral("/api/auth/deleteCodeOTPGoogle/") + Backend::totpCode(secret, clock - 60), token),
                   "message"),
                 "[MSG019]");

        // A recovery code passes the factor once and hands out a new secret.
        token = signIn(email);
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekRecoveryCodeOTP/ABC"), token), "message"), "[MSG021]");
        // %2F keeps the slash inside the last path segment. The three replies tell apart a code
        // that is too short, one with a character that does not belong, and a well-formed one that
        // is unknown.
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekRecoveryCodeOTP/ABCD%2FEFGH"), token), "message"), "[MSG022]");
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekRecoveryCodeOTP/ABCD-EFGH"), token), "message"), "[MSG020]");
        Json fresh = get(QStringLiteral("/api/auth/chekRecoveryCodeOTP/") + recovery.toLower(), token);
        QCOMPARE(dump(fresh["error"]), dump(Json(false)));
        const QByteArray secret2 = Backend::base32Decode(s(fresh, "totpSecret"));
        QVERIFY(secret2 != secret);
        // A fresh sign-in is used, so that the refusal concerns the spent code and not a session
        // that has already passed the factor.
        QCOMPARE(s(get(QStringLiteral("/api/auth/chekRecoveryCodeOTP/") + recovery, signIn(email)), "message"), "[MSG020]");
        clock += 30;
        QCOMPARE(dump(get(QStringLiteral("/api/auth/chekCodeOTPGoogle/") + Backend::totpCode(secret2, clock), token)["error"]), dump(Json(false)));

        // Removal takes a current code of the new secret.
        clock += 30;
        // The clock had to move on first, because the step that confirmed the new secret cannot
        // serve twice.
        Json removed = get(QStringLiteral("/api/auth/deleteCodeOTPGoogle/") + Backend::totpCode(secret2, clock), token);
        QCOMPARE(dump(removed), dump(Json({{"error", false}, {"message", "[MSG024]"}})));
        QCOMPARE(dump(get(QStringLiteral("/api/auth/checkCodeOTPGoogle"), token)), dump(Json(false)));
    }
};

// A QCoreApplication is enough for the network classes and their event loops.
QTEST_GUILESS_MAIN(TestStandinAuth)
#include "test_standin_auth.moc"
