// The authentication calls of AuthService and the family, member, list and
// administration calls of AppService against the stand-in backend: each
// call's method, raw path, header set, body keys in order, reply kind and
// failure value, then the facts that a loose client gets wrong.
#include <QCryptographicHash>
#include <QTest>

#include <QCoroTask>

#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/connectivity.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"

using hbtest::awaitTask;
using standin::Behaviour;
using standin::Reply;

namespace {

// Expected in English because startDemo() sets the store's language to "en". The offline pass of
// everyCall() swaps this exact text for kNoInternet, so a row's failure string has to contain it
// unchanged for the swap to work.
const QString kServerError = QStringLiteral("A server error occurred. Please try again later.");
const QString kNoInternet = QStringLiteral("No Internet connection.");
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);

// Returns a QString so that it can be passed to the arg() overload that takes several strings at
// once, which does not accept a bool.
QString yes(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
// Tokens, secrets and keys are random: only whether one came is compared.
QString given(const QString &s)
{
    // An empty and a null string both read "none", so a failed reply without a token compares
    // equal whichever of the two the service left in the field.
    return s.isEmpty() ? QStringLiteral("none") : QStringLiteral("some");
}

// One line per result, the same for a reply read from the service and for a
// failure value, so that a table can hold both.
template <typename T>
QString describe(const QList<T> &list)
{
    // Shows only the size, so for the calls that return a plain list a failure and a truly empty
    // list both read "list 0". The ListResult overload below keeps the two apart.
    return QStringLiteral("list %1").arg(list.size());
}
template <typename T>
QString describe(const api::ListResult<T> &result)
{
    // The bool goes into arg() as a number here, not through yes(), so the rows for this type must
    // say ok=1 or ok=0 and not true or false.
    return QStringLiteral("checked ok=%1 %2 message=%3").arg(result.ok).arg(result.items.size()).arg(result.message);
}
QString describe(const QString &text)
{
    return QStringLiteral("text ") + text;
}
QString describe(const api::Checked<std::optional<QString>> &text)
{
    // A missing value is written as "none" and a present one in full, which lets the
    // refreshTokenChecked row test the token's characters and its length with a pattern.
    return QStringLiteral("checked text ok=%1 value=%2 message=%3")
        .arg(yes(text.ok()), text.value ? *text.value : QStringLiteral("none"), text.message);
}
QString describe(bool b)
{
    return QStringLiteral("truth ") + yes(b);
}
QString describe(OtpFactorStatus s)
{
    // Whatever is neither SetUp nor NotSetUp reads "failed", so a further enumerator would also be
    // described as a failure until it gets a branch here.
    return QStringLiteral("status ")
        + (s == OtpFactorStatus::SetUp ? QStringLiteral("set up")
                                       : s == OtpFactorStatus::NotSetUp ? QStringLiteral("not set up") : QStringLiteral("failed"));
}
QString describe(const ApiMessageModel &m)
{
    // Both strings go in through one arg() call, so a percent sign followed by a digit in the
    // message is not taken for a place marker.
    return QStringLiteral("action error=%1 message=%2").arg(yes(m.error), m.message);
}
QString describe(const ApiKeyMessageModel &m)
{
    return QStringLiteral("action error=%1 key=%2 message=%3").arg(yes(m.error), given(m.key), m.message);
}
QString describe(const ApiAuthModel &m)
{
    return QStringLiteral("session error=%1 token=%2 secret=%3 message=%4")
        .arg(yes(m.error), given(m.token), given(m.sessionSecret), m.message);
}
QString describe(const OTPGoogleModel &m)
{
    // Each arg() call fills the lowest markers still left: the first takes %1 and %2, the size %3
    // and the message %4. The message goes last so that nothing is substituted inside its text.
    return QStringLiteral("otp error=%1 secret=%2 codes=%3 message=%4")
        .arg(yes(m.error), given(m.totpSecret))
        .arg(m.totpCodes.size())
        .arg(m.message);
}
QString describe(const RequestFamilyZipFiles &m)
{
    // The number of archives is counted, not their content, and the message is again filled in
    // last so that its own text is not searched for markers.
    return QStringLiteral("export error=%1 archives=%2 message=%3").arg(yes(m.error)).arg(m.lstZipFiles.size()).arg(m.message);
}
QString describe(const UserModel &u)
{
    return QStringLiteral("record keyUser=%1 name=%2").arg(u.keyUser, u.name);
}
QString describe(const FamilyModel &f)
{
    // A family that failed to load reads as an empty key with 0 members, which is what the failure
    // column of the getFamily row expects.
    return QStringLiteral("record keyFamily=%1 members=%2").arg(f.keyFamily).arg(f.members.size());
}

// Turns a coroutine call into a plain function that gives its description. T cannot be deduced
// from a lambda, because a lambda is not itself a std::function, so each row of the table names
// the reply type explicitly.
template <typename T>
std::function<QString()> run(std::function<QCoro::Task<T>()> call)
{
    // The task is created inside the returned function and not when the row is built. everyCall()
    // invokes a row three times, and each invocation needs a new task and thus a new request.
    return [call] { return describe(awaitTask(call())); };
}

// The four header names of the sets, in the order a request carries them,
// with their values.
QList<QPair<QByteArray, QByteArray>> setHeaders(const standin::RecordedRequest &r)
{
    // Other headers, such as those the HTTP client adds by itself, are left out of the comparison.
    // Names are compared in lower case because HTTP header names ignore case, while values are
    // kept as they were sent.
    static const QList<QByteArray> names{"content-type", "accept", "access-control-allow-origin", "authorization"};
    QList<QPair<QByteArray, QByteArray>> out;
    for (const standin::Header &h : r.headers)
        if (names.contains(h.name.toLower()))
            out.append({h.name.toLower(), h.value});
    // A header sent twice appears twice in the list, so a duplicate makes the comparison with
    // expectedHeaders() fail, and so does a change of order.
    return out;
}

// Builds the expected list from the set's name: "json" gives content type, accept and
// authorization, "origin" gives all four, and "guest" gives the first three without authorization.
// A misspelt name would be treated like "origin", since only "json" and "guest" are tested.
QList<QPair<QByteArray, QByteArray>> expectedHeaders(const char *set, const QByteArray &token)
{
    QList<QPair<QByteArray, QByteArray>> h{{"content-type", "application/json; charset=UTF-8"}, {"accept", "application/json"}};
    if (qstrcmp(set, "json") != 0)
        h.append(qMakePair(QByteArray("access-control-allow-origin"), QByteArray("*")));
    // The bearer header comes after the origin header, and the comparison in everyCall() depends
    // on that order.
    if (qstrcmp(set, "guest") != 0)
        h.append(qMakePair(QByteArray("authorization"), "Bearer " + token));
    return h;
}

// Relies on Json walking its keys in the order of the received text. A type that sorts its keys
// would put "accessCode" before "email" and break the checkemail row. A body that is not an object
// gives an empty list.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    return keys;
}

QString jsonText(const Json &object, const char *key)
{
    // The tests run from left to right: contains() must come before the index, because reading an
    // absent key of a const object is not allowed. A missing key and a value of another type both
    // give a null string, which Qt also compares equal to an empty one.
    return object.is_object() && object.contains(key) && object[key].is_string() ? jsonToQString(object[key].get<std::string>())
                                                                                : QString();
}

// One call of the table.
struct Call {
    // Also the name of the test row, so it should be unique to tell failures apart.
    const char *name;
    // Runs the call to its end and returns the description of its result. It must be repeatable,
    // as it is invoked three times for each row.
    std::function<QString()> invoke;
    QByteArray method;
    // A "*" at the end stands for a rest of at least one character, used where a one-time code
    // makes the path unpredictable.
    QByteArray rawPath;   // "{secret}" stands for the session secret
    const char *headers;  // "json", "origin" or "guest"
    // Compared with the top-level keys only; the keys of nested objects, such as "user", are
    // checked in postUserSendsItsFlagsFirst().
    QStringList bodyKeys; // in order; empty for a GET
    // A regular expression, so full stops in the messages have to be escaped. Being anchored, a
    // pattern that ends in "message=" demands an empty message.
    QString success;      // anchored pattern of the description of the stand-in's answer
    // Plain text compared for equality, unlike the pattern above, so nothing is escaped in it.
    QString failure;      // the description when the service answers 500
    // True when the call asks the connectivity object first and sends nothing while offline. False
    // when it sends its request regardless.
    bool testsConnectivity = true;
    // Lets a row put the backend in the state its call needs, for example with a code already
    // mailed. It may send requests, since the record is cleared after it.
    std::function<void()> prepare = {}; // run before each invocation, its requests not counted
    // Read only for rows whose call tests connectivity. When it is empty, the expected text is
    // derived from the failure column.
    QString offline = {};               // the description without a connection, when it is not the failure's
};

} // namespace

// The table is built once, but init() makes a new backend for each test and each row. The lambdas
// in the table therefore reach the backend, the challenge and the code through this object when
// they run, and must not keep a pointer to a backend.
class TestApiAuthFamily : public QObject {
    Q_OBJECT

    std::unique_ptr<standin::Backend> backend;
    // The same object is installed globally in initTestCase(), so setConnected() on this pointer
    // changes what the services see.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // Renewed by startDemo() with each session and kept as raw bytes, the form in which the
    // Authorization header is compared.
    QByteArray anaToken;
    QString challenge; // of the last e-mailed sign-in code
    // Filled by the prepare step of a row with either a sign-in code or an export code, and read
    // when the row's call runs.
    QString mailedCode;
    QList<Call> calls;

    // Valid only between init() and cleanup(), because it goes through the backend pointer, which
    // is null outside that span.
    standin::Server &server() { return backend->server(); }
    // One instance for the whole process, so whatever a test writes here stays until
    // resetForTests() is called.
    MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

    // Starts from the defaults and not from the current settings, so it also undoes other changes
    // a test made, such as a replaced access code. The call in startDemo() makes sure that such a
    // change does not reach the next test.
    void pointAt(const QString &base)
    {
        AppSettings s = AppSettings::defaults();
        s.apiBase = base;
        s.webBase = base;
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
    }

    // A fresh demo family, signed in as its administrator: several calls
    // change or delete what the next one would read.
    void startDemo()
    {
        backend = std::make_unique<standin::Backend>();
        // A failed check returns from this function only. Since it runs inside init(), Qt Test
        // then skips the test function and does not run it on half a setup.
        QVERIFY(backend->start());
        // exportCode looks for the export mail right after the reply and does not wait, so the job
        // behind the request must not take any time of its own.
        backend->setJobStepMs(0);
        backend->seedDemo();
        pointAt(backend->baseUrl());
        // The session is opened directly on the backend and not through a sign-in request, so the
        // first recorded request of a test is the test's own.
        const auto session = backend->openSessionFor(kAna);
        QVERIFY(session);
        anaToken = session->token;
        // The reset must come before the setters below, or it would wipe the token, the secret and
        // the language just stored.
        MemoryDataProvider::resetForTests();
        store().setLanguage(QStringLiteral("en"));
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        // Only the key is filled in. The log calls take their keyFamily from this record, and
        // activityRecordIsNotAwaited() later replaces it to see the key go empty.
        FamilyModel family = newFamilyModel();
        family.keyFamily = QStringLiteral("fam-demo");
        store().setCurrentFamily(family);
        UserModel ana = newUserModel();
        ana.keyUser = QStringLiteral("usr-ana");
        store().setCurrentUser(ana);
    }

    // Gives Ana an authenticator secret and one recovery code.
    void giveAnaAnAuthenticator()
    {
        backend->withData([](standin::FamilyData &d) {
            standin::Account &a = d.accounts[QStringLiteral("usr-ana")];
            a.totpSecret = QByteArray("12345678901234567890");
            // The account holds the SHA-256 of the code, hyphen included, so the text hashed here
            // must be the same as the one the chekRecoveryCodeOTP row sends.
            a.recoveryCodeHashes = {QCryptographicHash::hash("K3P7-WQ2M", QCryptographicHash::Sha256)};
            a.lastTotpStep = -1;
        });
    }

    // Runs before any backend exists. The lambdas below therefore capture either values or this
    // object, and anything that depends on the session or the time is looked up when they are
    // called.
    void buildTable()
    {
        // The failure texts are shared by rows with the same reply type. Each is the description
        // of a value with its error flag set, no key or token, and the message for a 500.
        const QString msgFail = QStringLiteral("action error=true message=") + kServerError;
        const QString keyFail = QStringLiteral("action error=true key=none message=") + kServerError;
        const QString sessionFail = QStringLiteral("session error=true token=none secret=none message=") + kServerError;
        const QString otpFail = QStringLiteral("otp error=true secret=none codes=0 message=") + kServerError;
        const QString hash(64, QLatin1Char('a'));
        // Not the other value reversed, just a second text of 64 characters that differs from it.
        // The checkInheritanceKey row passes this one first and the stored one second.
        const QString hashReversed(64, QLatin1Char('b'));
        using S = QStringList;
        // Shared by the two calls that send the access code before the address. The checkemail row
        // spells out its keys because it sends them the other way round.
        const S preSignIn2{"accessCode", "email"};

        FilterItemModel item = newFilterItemModel();
        item.keyFamily = QStringLiteral("fam-demo");
        item.type = QStringLiteral("categories");
        item.value = QStringLiteral("Car");
        // The link's own key is left empty, as it is new; the other three fields name the family,
        // the user and the person.
        const UserKeyPersonModel link{QString(), QStringLiteral("fam-demo"), QStringLiteral("usr-ben"), QStringLiteral("flt-person-ana")};
        // No user key is set, so the backend treats the record as a new member and answers that
        // Zoé was added. With a key, as in postUserSendsItsFlagsFirst(), it answers "updated". The
        // accent also tests that the name survives the trip through JSON and back.
        UserModel zoe = newUserModel();
        zoe.name = QStringLiteral("Zoé");
        zoe.email = QStringLiteral("zoe@demo-family.test");
        ContactUsModel form = newContactUsModel();
        form.name = QStringLiteral("Ana");
        form.email = kAna;
        form.topic = QStringLiteral("appContactUs");
        form.message = QStringLiteral("Hello");
        form.source = QStringLiteral("windows - 1.0.0+37 - en");

        // Copies the hash because the local variable is gone by the time the row runs. The key is
        // stored for usr-ana, which is why the matching call signs in Ana Martin.
        const auto setHash = [this, hash] {
            backend->withData([hash](standin::FamilyData &d) {
                d.families[QStringLiteral("fam-demo")].inheritanceKey = hash;
                d.families[QStringLiteral("fam-demo")].inheritanceKeyUser = QStringLiteral("usr-ana");
            });
        };
        // The reply's key is the challenge and the code comes from the mail the backend kept;
        // signInOTPCode needs both from the same request. The step still works in the pass that
        // answers 500, as only the row's own path is told to fail.
        const auto mailCode = [this] {
            challenge = awaitTask(AuthService().sendOTPCode(kAna)).key;
            mailedCode = backend->lastMailTo(kAna)->code;
        };
        const auto exportCode = [this] {
            awaitTask(AppService().requestFamilyExport());
            const auto mail = backend->lastMailTo(kAna);
            // The last mail may be of another kind, or there may be none. The code is then empty,
            // so the row fails on its result and not on a wrong code.
            mailedCode = mail && mail->kind == u"family export" ? mail->code : QString();
        };
        const auto authenticator = [this] { giveAnaAnAuthenticator(); };
        // Computed when the call runs, because a time-based code written into the table would have
        // expired by then.
        const auto code = [this] { return backend->currentTotpCode(kAna); };

        // Values are given by position, in the order of the fields of Call, so a new field must go
        // last and have a default. Paths without an argument end in a slash, except that of
        // checkCodeOTPGoogle, which is also the only authentication row here that tests
        // connectivity.
        calls = {
            // ---- before sign-in ----
            {"signInEmailPwd", run<ApiAuthModel>([] { return AuthService().signInEmailPwd(kAna, kPassword); }), "POST",
             "/api/auth/signInEmailPwd/", "guest", S{"accessCode", "email", "pwd"},
             QStringLiteral("session error=false token=some secret=some message=Welcome, Ana Martin"), sessionFail, false},
            {"checkemail", run<ApiMessageModel>([] { return AuthService().checkemail(kAna); }), "POST", "/api/auth/checkemail/",
             "guest", S{"email", "accessCode"}, QStringLiteral("action error=false message=An account exists for this email address\\."),
             msgFail, false},
            {"register",
             run<ApiAuthModel>([] {
                 // The first argument is sent as defaultLanguage and does not change the language
                 // of the reply: the expected welcome is still English, after the store's own
                 // language.
                 return AuthService().registerAccount(QStringLiteral("fr"), QStringLiteral("zoe@x.test"), QStringLiteral("Zoé"),
                                                      QStringLiteral("Zoé-Hearth-1"));
             }),
             "POST", "/api/auth/register/", "guest", S{"accessCode", "name", "email", "defaultLanguage", "pwd"},
             QStringLiteral("session error=false token=some secret=some message=Welcome, Zoé"), sessionFail, false},
            {"sendOTPCode", run<ApiKeyMessageModel>([] { return AuthService().sendOTPCode(kAna); }), "POST", "/api/auth/sendOTPCode/",
             "guest", preSignIn2, QStringLiteral("action error=false key=some message="), keyFail, false},
            {"signInOTPCode", run<ApiAuthModel>([this] { return AuthService().signInOTPCode(challenge, mailedCode); }), "POST",
             "/api/auth/signInOTPCode/", "guest", S{"accessCode", "otpcode", "appwriteToken"},
             QStringLiteral("session error=false token=some secret=some message=Ana Martin .+"), sessionFail, false, mailCode},
            {"forgotEmailPassword", run<ApiMessageModel>([] { return AuthService().forgotEmailPassword(kAna); }), "POST",
             "/api/auth/forgotEmailPassword/", "guest", preSignIn2, QStringLiteral("action error=false message="), msgFail, false},
            {"checkInheritanceKey",
             run<ApiAuthModel>([hash, hashReversed] { return AuthService().checkInheritanceKey(hashReversed, hash); }), "POST",
             "/api/auth/checkInheritanceKey/", "guest", S{"accessCode", "inheritanceKey1", "inheritanceKey2", "inheritanceKeyUser"},
             QStringLiteral("session error=false token=some secret=some message=Welcome, Ana Martin"), sessionFail, false, setHash},

            // ---- with the bearer token ----
            {"refreshTokenChecked",
             run<api::Checked<std::optional<QString>>>([] { return AuthService().refreshTokenChecked(); }), "GET",
             "/api/auth/refreshToken/", "origin", {}, QStringLiteral("checked text ok=true value=[A-Za-z0-9_-]{20,} message="),
             QStringLiteral("checked text ok=false value=none message=") + kServerError, false},
            {"getCodeOTPGoogle", run<OTPGoogleModel>([] { return AuthService().getCodeOTPGoogle(); }), "GET",
             "/api/auth/getCodeOTPGoogle/", "origin", {}, QStringLiteral("otp error=false secret=some codes=8 message="), otpFail, false},
            {"chekCodeOTPGoogle", run<ApiMessageModel>([code] { return AuthService().chekCodeOTPGoogle(code()); }), "GET",
             "/api/auth/chekCodeOTPGoogle/*", "origin", {}, QStringLiteral("action error=false message="), msgFail, false, authenticator},
            {"chekRecoveryCodeOTP", run<OTPGoogleModel>([] { return AuthService().chekRecoveryCodeOTP(QStringLiteral("K3P7-WQ2M")); }),
             "GET", "/api/auth/chekRecoveryCodeOTP/K3P7-WQ2M", "origin", {},
             QStringLiteral("otp error=false secret=some codes=8 message="), otpFail, false, authenticator},
            {"deleteCodeOTPGoogle", run<ApiMessageModel>([code] { return AuthService().deleteCodeOTPGoogle(code()); }), "GET",
             "/api/auth/deleteCodeOTPGoogle/*", "origin", {},
             QStringLiteral("action error=false message=Your OTP codes have been cleared\\."), msgFail, false, authenticator},
            {"checkCodeOTPGoogle", run<OtpFactorStatus>([] { return AuthService().checkCodeOTPGoogle(); }), "GET",
             "/api/auth/checkCodeOTPGoogle", "origin", {}, QStringLiteral("status set up"), QStringLiteral("status failed"), true,
             authenticator},

            // ---- reading the family ----
            {"getUser", run<UserModel>([] { return AppService().getUser(); }), "GET", "/api/app/getUser/", "origin", {},
             QStringLiteral("record keyUser=usr-ana name=Ana Martin"), QStringLiteral("record keyUser= name=")},
            {"getFamily", run<FamilyModel>([] { return AppService().getFamily(); }), "GET", "/api/app/getFamily/", "origin", {},
             QStringLiteral("record keyFamily=fam-demo members=3"), QStringLiteral("record keyFamily= members=0")},
            {"getUsers", run<QList<UserModel>>([] { return AppService().getUsers(); }), "GET", "/api/app/getUsers/", "json", {},
             QStringLiteral("list 3"), QStringLiteral("list 0")},
            {"getUsersChecked", run<api::ListResult<UserModel>>([] { return AppService().getUsersChecked(); }), "GET",
             "/api/app/getUsers/", "json", {}, QStringLiteral("checked ok=1 3 message="),
             QStringLiteral("checked ok=0 0 message=") + kServerError},
            {"getFilterItems", run<QList<FilterItemModel>>([] { return AppService().getFilterItems(); }), "GET",
             "/api/app/getFilterItems/", "json", {}, QStringLiteral("list 10"), QStringLiteral("list 0")},
            {"getUserKeyPersons", run<QList<UserKeyPersonModel>>([] { return AppService().getUserKeyPersons(); }), "GET",
             "/api/app/getUserKeyPersons/", "json", {}, QStringLiteral("list 2"), QStringLiteral("list 0")},
            {"getFamilyLogs", run<QList<FamilyLogModel>>([] { return AppService().getFamilyLogs(); }), "GET",
             "/api/app/getFamilyLogs/", "json", {}, QStringLiteral("list [1-9][0-9]*"), QStringLiteral("list 0")},
            {"isUserAuthenticated", run<bool>([] { return AppService().isUserAuthenticated(QStringLiteral("usr-ben")); }), "GET",
             "/api/app/isUserAuthenticated/usr-ben", "origin", {}, QStringLiteral("truth true"), QStringLiteral("truth false")},

            // ---- lists, members and rights ----
            {"postFilterItem", run<ApiMessageModel>([item] { return AppService().postFilterItem(item); }), "POST",
             "/api/app/postFilterItem/", "origin", S{"keyFilter", "keyFamily", "type", "value"},
             QStringLiteral("action error=false message=Your filter has been updated\\."), msgFail},
            {"deleteFilterItem", run<ApiMessageModel>([] { return AppService().deleteFilterItem(QStringLiteral("flt-cat-bank")); }),
             "GET", "/api/app/deleteFilterItem/flt-cat-bank", "origin", {},
             QStringLiteral("action error=false message=Your filter has been deleted\\."), msgFail},
            {"postUserKeyPerson", run<ApiMessageModel>([link] { return AppService().postUserKeyPerson(link); }), "POST",
             "/api/app/postUserKeyPerson/", "origin", S{"keyUserKeyPerson", "keyFamily", "keyUser", "keyPerson"},
             QStringLiteral("action error=false message="), msgFail},
            {"deleteUserKeyPerson",
             run<ApiMessageModel>([] { return AppService().deleteUserKeyPerson(QStringLiteral("ukp-ben-lea")); }), "GET",
             "/api/app/deleteUserKeyPerson/ukp-ben-lea", "origin", {}, QStringLiteral("action error=false message="), msgFail},
            {"postUser", run<ApiMessageModel>([zoe] { return AppService().postUser(true, false, zoe); }), "POST",
             "/api/app/postUser/", "origin", S{"administrator", "isActive", "user"},
             QStringLiteral("action error=false message=Zoé has been added to your family\\."), msgFail},
            {"deleteUser", run<ApiMessageModel>([] { return AppService().deleteUser(QStringLiteral("usr-ben"), true); }), "GET",
             "/api/app/deleteUser/usr-ben/true", "origin", {},
             QStringLiteral("action error=false message=Your account has been deleted\\."), msgFail},
            {"sendInvitation", run<ApiMessageModel>([] { return AppService().sendInvitation(QStringLiteral("usr-lea")); }), "GET",
             "/api/app/sendInvitation/usr-lea", "origin", {}, QStringLiteral("action error=false message="), msgFail},

            // ---- account, inheritance and export ----
            {"changePassword",
             run<ApiMessageModel>([] {
                 // The arguments are new password, old password and session secret, while the path
                 // carries them the other way round: secret, old, new. The slash and the hash sign
                 // in the new password must arrive as %2F and %23, or the path would be split or
                 // cut there.
                 return AppService().changePassword(QStringLiteral("New/Hearth#2027"), kPassword,
                                                    MemoryDataProvider::instance().sessionSecret());
             }),
             "GET", "/api/app/changePassword/{secret}/Hearth-2026/New%2FHearth%232027", "origin", {},
             QStringLiteral("action error=false message=Your password has been changed\\."), msgFail},
            {"deleteAccount", run<ApiMessageModel>([] { return AppService().deleteAccount(); }), "GET", "/api/app/deleteAccount/",
             "origin", {}, QStringLiteral("action error=false message=Your account has been deleted\\."), msgFail},
            {"setInheritanceKey",
             run<ApiMessageModel>([hash] { return AppService().setInheritanceKey(hash, QStringLiteral("usr-ana")); }), "POST",
             "/api/app/setInheritanceKey/", "origin", S{"accessCode", "inheritanceKey1", "inheritanceKey2", "inheritanceKeyUser"},
             QStringLiteral("action error=false message=Your inheritance keys have been created\\."), msgFail},
            {"clearInheritanceKey", run<ApiMessageModel>([] { return AppService().clearInheritanceKey(); }), "GET",
             "/api/app/clearInheritanceKey/", "origin", {}, QStringLiteral("action error=false message=.+"), msgFail},
            {"requestFamilyExport", run<ApiMessageModel>([] { return AppService().requestFamilyExport(); }), "GET",
             "/api/app/requestFamilyExport/", "json", {},
             QStringLiteral("action error=false message=Your data export request has just been sent to our servers\\."), msgFail},
            {"checkRequestFamilyCode",
             run<RequestFamilyZipFiles>([this] {
                 // The mailed code is changed to lower case and padded with blanks on purpose. The
                 // export is found only if the client restores it before sending.
                 return AppService().checkRequestFamilyCode(QStringLiteral("  ") + mailedCode.toLower() + QStringLiteral(" "));
             }),
             "POST", "/api/app/checkRequestFamilyCode/", "json", S{"code"}, QStringLiteral("export error=false archives=1 message="),
             QStringLiteral("export error=true archives=0 message=") + kServerError, true, exportCode},

            // ---- activity log and contact ----
            {"postFamilyLog",
             run<ApiKeyMessageModel>([] {
                 // Sends the activity record as an awaited call, unlike logActivity(), so its
                 // reply can be described like the others.
                 return AppService().postFamilyLog(QStringLiteral("[DOC_MSG04]"), QStringLiteral("[DOC]"), QStringLiteral("doc-001"));
             }),
             "POST", "/api/app/postFamilyLog/", "origin",
             S{"keyFamilyLog", "keyFamily", "keyUser", "keyDoc", "category", "actionName", "device", "logDate"},
             QStringLiteral("action error=false key=some message="), keyFail},
            {"contactUsWeb", run<QString>([form] { return AppService().contactUsWeb(form); }), "POST", "/api/app/ContactUsWeb/",
             "origin", S{"keyContactUsWeb", "name", "email", "topic", "message", "turnstile_token", "source", "page_url", "submitted_at"},
             QStringLiteral("text message_sent"), QStringLiteral("text statusCode: 500"), true, {},
             QStringLiteral("text error_no_internet")},
        };
    }

private slots:
    void initTestCase()
    {
        // Has to happen before the first call, so that the services ask this switchable object and
        // not the real network.
        setConnectivity(online);
        buildTable();
    }
    void init()
    {
        // The previous row or test may have ended offline, as each row of everyCall() does.
        online->setConnected(true);
        startDemo();
    }
    // Drops the server with its recorded requests, its set behaviours and its data, so nothing of
    // one test is seen by the next.
    void cleanup() { backend.reset(); }
    void cleanupTestCase()
    {
        // Removes the test's own connectivity object from the global setting before this class is
        // destroyed.
        setConnectivity(nullptr);
        MemoryDataProvider::resetForTests();
    }

    // Only the index travels through the data table; the row itself, with its functions, stays in
    // calls. Qt Test runs initTestCase() before the data functions, so the table is already filled
    // here.
    void everyCall_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < calls.size(); ++i)
            QTest::newRow(calls[i].name) << i;
    }
    // Takes one row through three passes: the normal answer, a 500 and no connection. The
    // behaviour set for the second pass stays in force during the third.
    void everyCall()
    {
        QFETCH(int, row);
        const Call &c = calls[row];
        // Clearing comes after the row's own step, so that the requests it made, such as the one
        // that mails a code, do not count towards the single request expected.
        const auto prepare = [&] {
            if (c.prepare)
                c.prepare();
            server().clearRequests();
        };
        // Works on a copy because the secret belongs to the session that init() has just opened.
        // The table is shared by all rows and must keep its placeholder.
        QByteArray rawPath = c.rawPath;
        rawPath.replace("{secret}", store().sessionSecret().toLatin1());

        // The stand-in's own answer.
        prepare();
        const QString answered = c.invoke();
        // The whole description must match. Without the anchors, a pattern ending in "message="
        // would also accept an answer that carries an unexpected message.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(c.success)).match(answered).hasMatch(),
                 qPrintable(answered));
        QCOMPARE(server().requestCount(), 1);
        const standin::RecordedRequest r = server().requests().constFirst();
        QCOMPARE(r.method, c.method);
        if (rawPath.endsWith('*'))
            QVERIFY2(r.target.startsWith(rawPath.chopped(1)) && r.target.size() > rawPath.size() - 1, r.target.constData());
        else
            QCOMPARE(r.target, rawPath);
        // Checks names, values and order together, so a missing header and a surplus one of the
        // four both fail.
        QCOMPARE(setHeaders(r), expectedHeaders(c.headers, anaToken));
        if (c.method == "GET")
            QVERIFY(r.body.isEmpty());
        else
            QCOMPARE(keysOf(r.json()), c.bodyKeys);

        // Told to fail: the failure value of the call's kind, one request.
        server().setBehaviour(rawPath, Behaviour::answer(Reply::json(Json{{"error", false}, {"message", "[MSG026]"}}, 500)));
        // The body of the 500 says error false and carries a message of its own. The result can
        // only equal the failure value if the client goes by the status and ignores that body.
        prepare();
        QCOMPARE(c.invoke(), c.failure);
        // A second request here would mean that the client had repeated a call the server already
        // answered with an error.
        QCOMPARE(server().requestCount(), 1);

        // Without a connection: the calls that test it send nothing; the
        // others send their request all the same.
        prepare();
        // Goes offline only after the row's step has run: the step for the export code makes a
        // call that tests connectivity itself and would otherwise send nothing.
        online->setConnected(false);
        const QString offline = c.invoke();
        QCOMPARE(server().requestCount(), c.testsConnectivity ? 0 : 1);
        // A call that does not test connectivity still reaches the server and gets the 500 set
        // above. For the others the server text in the failure is replaced: "checked ok=0 0
        // message=" then ends in the text for no connection, while "list 0" contains no such text
        // and stays as it is.
        if (!c.testsConnectivity)
            QCOMPARE(offline, c.failure);
        else if (!c.offline.isEmpty())
            QCOMPARE(offline, c.offline);
        else
            QCOMPARE(offline, QString(c.failure).replace(kServerError, kNoInternet));
    }

    // ---- the facts that a loose client gets wrong ----

    void checkemailPutsTheAddressFirst()
    {
        awaitTask(AuthService().checkemail(QStringLiteral("nobody@x.test")));
        awaitTask(AuthService().sendOTPCode(QStringLiteral("nobody@x.test")));
        const QList<standin::RecordedRequest> sent = server().requests();
        const QByteArray code = AppSettings::defaults().accessCode.toLatin1();
        // Compares the raw bytes, so the order of the keys and the absence of spaces between them
        // are both part of the check. The replies do not matter here.
        QCOMPARE(sent[0].body, "{\"email\":\"nobody@x.test\",\"accessCode\":\"" + code + "\"}");
        QCOMPARE(sent[1].body, "{\"accessCode\":\"" + code + "\",\"email\":\"nobody@x.test\"}");
        // Nothing is trimmed or changed in case; no token goes with them.
        awaitTask(AuthService().signInEmailPwd(QStringLiteral(" Ana@Demo-Family.test "), QStringLiteral(" pw ")));
        const standin::RecordedRequest signIn = server().requests().constLast();
        QCOMPARE(jsonText(signIn.json(), "email"), QStringLiteral(" Ana@Demo-Family.test "));
        QCOMPARE(jsonText(signIn.json(), "pwd"), QStringLiteral(" pw "));
        QVERIFY(!signIn.hasHeader("Authorization"));
    }

    // The arguments and the body use opposite orders: the call passes true, false, and the body
    // must say administrator false and isActive true. Swapping them would silently give a member
    // the wrong rights.
    void postUserSendsItsFlagsFirst()
    {
        UserModel u = newUserModel();
        u.keyUser = QStringLiteral("usr-ben");
        u.name = QStringLiteral("Ben Martin");
        u.email = QStringLiteral("ben@demo-family.test");
        u.avatar.keyImage = QStringLiteral("img-9");
        u.personalinfo = QStringLiteral("Cello");
        // An old date, so that the checks below can tell that the client replaced it and did not
        // pass it on.
        u.dateCreated = DateTime::parse(u"2020-01-01T00:00:00.000Z").value();
        // Taken before the call, as the lower bound for the date that is sent.
        const DateTime before = DateTime::nowLocal();
        const ApiMessageModel m = awaitTask(AppService().postUser(true, false, u));
        QCOMPARE(m.error, false);
        QCOMPARE(m.message, QStringLiteral("Ben Martin has been updated."));
        const Json body = server().requests().constLast().json();
        QCOMPARE(keysOf(body), (QStringList{"administrator", "isActive", "user"}));
        QVERIFY(body["administrator"] == Json(false));
        QVERIFY(body["isActive"] == Json(true));
        const Json &user = body["user"];
        // The two dates come first in the nested object as well. A field that is added, left out
        // or moved in the client's record shows up here.
        QCOMPARE(keysOf(user),
                 (QStringList{"dateCreated", "dateLastUpdate", "keyUser", "name", "email", "avatar", "personalinfo"}));
        QCOMPARE(keysOf(user["avatar"]), (QStringList{"keyImage", "keyImageThumbnail"}));
        QCOMPARE(jsonText(user["avatar"], "keyImage"), QStringLiteral("img-9"));
        // Both dates are the moment of sending, in local time without a zone.
        const QString created = jsonText(user, "dateCreated");
        QCOMPARE(jsonText(user, "dateLastUpdate"), created);
        // A trailing Z would mark the time as UTC and a plus sign would give an offset. The text
        // is parsed again below to confirm that it reads as local time.
        QVERIFY2(!created.endsWith(u'Z') && !created.contains(u'+'), qPrintable(created));
        const std::optional<DateTime> sent = DateTime::parse(created);
        QVERIFY(sent);
        QVERIFY(!sent->isUtc());
        // Allows 1000 microseconds, because the text may carry fewer digits than the clock. A
        // start at .123456 written as .123 would otherwise seem to lie 456 microseconds before it.
        QVERIFY(sent->toMicrosSinceEpoch() >= before.toMicrosSinceEpoch() - 1000);
    }

    // Looks at the body byte for byte: "  ab12x " must leave as "AB12X". The everyCall() row only
    // shows that such a code is accepted.
    void exportCodeIsTrimmedAndUpperCased()
    {
        const RequestFamilyZipFiles z = awaitTask(AppService().checkRequestFamilyCode(QStringLiteral("  ab12x ")));
        const standin::RecordedRequest r = server().requests().constLast();
        QCOMPARE(r.body, QByteArray("{\"code\":\"AB12X\"}"));
        // This call uses the "json" header set, which has the token but not the origin header.
        QVERIFY(!r.hasHeader("Access-Control-Allow-Origin"));
        QCOMPARE(r.header("Authorization"), "Bearer " + anaToken);
        // No export was asked for: the refusal arrives translated.
        QCOMPARE(z.error, true);
        QCOMPARE(z.message, QStringLiteral("No export is available. Exports are kept for 7 days."));
        QVERIFY(z.lstZipFiles.isEmpty());
    }

    // Goes through the outcomes of the contact form, which are plain words and not a message
    // record: sent, a status code, no Internet and unknown. The steps share one server, so each
    // sets its behaviour before it calls.
    void contactFormOutcomes()
    {
        ContactUsModel form = newContactUsModel();
        form.message = QStringLiteral("Hi");
        // The guest page sends it without a session.
        store().setToken(QString());
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("message_sent"));
        // With an empty token the header is still sent, with nothing after the blank.
        QCOMPARE(server().requests().constLast().header("Authorization"), QByteArray("Bearer "));
        // Reads the backend's own data, to show that the message was stored and not merely
        // answered with a 200.
        QCOMPARE(backend->withData([](standin::FamilyData &d) { return d.contactMessages.size(); }), 1);

        // The reply's body is not read.
        server().setBehaviour("/api/app/ContactUsWeb/", Behaviour::answer(200, "not json", "text/plain"));
        // The body is not JSON and has another content type, yet the outcome is "sent" because the
        // status alone decides.
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("message_sent"));
        server().setBehaviour("/api/app/ContactUsWeb/", Behaviour::answer(503, "{}"));
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("statusCode: 503"));

        // Cleared so that the count of 0 below speaks of the offline call only.
        server().clearRequests();
        online->setConnected(false);
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("error_no_internet"));
        QCOMPARE(server().requestCount(), 0);

        // A service out of reach is an outage as on every other call, not
        // the socket's own words.
        online->setConnected(true);
        // Connectivity is reported as present, so the client does try to connect. Nothing is
        // expected to listen on port 1 of the local machine, and the connection is refused.
        pointAt(QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("error_no_internet"));
        // Only the address changed; the server and its behaviours were kept and are in use again
        // from here.
        pointAt(backend->baseUrl());

        // The message went out and the connection closed before an answer:
        // it may have arrived, and it is not sent a second time.
        server().clearRequests();
        server().setBehaviour("/api/app/ContactUsWeb/", Behaviour::close());
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("result_unknown"));
        // The count is what proves that the form was not repeated; the returned word alone would
        // not show it.
        QCOMPARE(server().requestCount(), 1);
        // Its status came, and then the connection closed before the body
        // was whole: not known either, never "sent".
        server().setBehaviour("/api/app/ContactUsWeb/",
                              Behaviour::truncate(standin::Reply::json({{"error", false}, {"message", "long"}})));
        QCOMPARE(awaitTask(AppService().contactUsWeb(form)), QStringLiteral("result_unknown"));
    }

    void activityRecordIsNotAwaited()
    {
        // Counts the records in the backend's data and not the requests, so a request that arrived
        // but is still held does not count.
        const auto logCount = [this] { return backend->withData([](standin::FamilyData &d) { return d.familyLogs.size(); }); };
        const qsizetype before = logCount();
        store().setLanguage(QStringLiteral("fr"));
        // The route is held, so the request can be seen as received while its record is not yet
        // written. That gap is what the next checks look at.
        server().setBehaviour("/api/app/postFamilyLog/", Behaviour::holdRoute());
        // The caller goes on while the record is still on its way.
        AppService::logActivity(QStringLiteral("[DOC_MSG04]"), QStringLiteral("[DOC]"), QStringLiteral("doc-001"));
        // logActivity() gives no task to await, so the test waits for the request to reach the
        // server before it reads the body.
        QVERIFY(server().waitForRequests(1));
        QCOMPARE(logCount(), before);
        const Json body = server().requests().constLast().json();
        // The last part follows the language of the store, set to French above.
        QCOMPARE(jsonText(body, "device"), QStringLiteral("windows - 1.0.0+37 - fr"));
        // Passes for an empty string as well as for a missing key, because jsonText() returns a
        // null string for the latter. The key order in the postFamilyLog row covers the presence
        // of the key.
        QCOMPARE(jsonText(body, "keyFamilyLog"), QString());
        QCOMPARE(jsonText(body, "keyFamily"), QStringLiteral("fam-demo"));
        QCOMPARE(jsonText(body, "keyUser"), QStringLiteral("usr-ana"));
        QCOMPARE(jsonText(body, "keyDoc"), QStringLiteral("doc-001"));
        // The log date is sent in UTC with a Z, unlike the dates of postUser, which are local and
        // without a zone.
        QVERIFY(jsonText(body, "logDate").endsWith(u'Z'));
        // Exactly one request was held, so the activity was sent once.
        QCOMPARE(server().release("/api/app/postFamilyLog/"), 1);
        // The record is written some time after the release, so the count is polled until it
        // changes and not read once.
        QTRY_COMPARE(logCount(), before + 1);

        // With no family loaded the key is empty; the reply's message is not
        // translated.
        MemoryDataProvider::instance().setCurrentFamily(newFamilyModel());
        server().setBehaviour("/api/app/postFamilyLog/",
                              Behaviour::answer(Reply::json(Json{{"key", "log-x"}, {"error", false}, {"message", "[MSG013]"}})));
        const ApiKeyMessageModel k = awaitTask(
            AppService().postFamilyLog(QStringLiteral("[LOGIN_MSG03]"), QStringLiteral("[LOGIN]"), QString()));
        // The bracketed code comes back as it was sent. Other calls in these tests turn such codes
        // into sentences.
        QCOMPARE(k.message, QStringLiteral("[MSG013]"));
        QCOMPARE(jsonText(server().requests().constLast().json(), "keyFamily"), QString());
    }

    // A refused connection and a 500 must give the same kind of error value and differ only in the
    // message. The French row shows that the text follows the store's language.
    void sessionCallsFailWithAnError_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("refused"); // else answered 500
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << QStringLiteral("en") << true << kNoInternet;
        QTest::newRow("refused, fr") << QStringLiteral("fr") << true << QStringLiteral("Pas de connexion Internet.");
        QTest::newRow("500") << QStringLiteral("en") << false << kServerError;
    }
    void sessionCallsFailWithAnError()
    {
        QFETCH(QString, language);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        store().setLanguage(language);
        // The sign-in calls do not test connectivity: a network that is
        // down shows as an error of the HTTP client.
        online->setConnected(false);
        if (refused) {
            pointAt(QStringLiteral("http://127.0.0.1:1"));
        } else {
            // The 500 carries a token, a secret and error false. None of them may reach the
            // result, or a failed sign-in would look like a session. The wildcard covers all seven
            // calls below.
            server().setBehaviour("/api/auth/*", Behaviour::answer(Reply::json(
                                                      Json{{"token", "t"}, {"sessionSecret", "s"}, {"error", false}}, 500)));
        }
        const QList<ApiAuthModel> replies{
            awaitTask(AuthService().signInEmailPwd(kAna, kPassword)),
            awaitTask(AuthService().registerAccount(QStringLiteral("en"), kAna, QStringLiteral("Ana"), kPassword)),
            awaitTask(AuthService().signInOTPCode(QStringLiteral("k"), QStringLiteral("123456"))),
            awaitTask(AuthService().checkInheritanceKey(QStringLiteral("a"), QStringLiteral("b"))),
        };
        for (const ApiAuthModel &a : replies)
            QCOMPARE(describe(a), QStringLiteral("session error=true token=none secret=none message=") + message);
        QCOMPARE(describe(awaitTask(AuthService().checkemail(kAna))), QStringLiteral("action error=true message=") + message);
        QCOMPARE(describe(awaitTask(AuthService().chekRecoveryCodeOTP(QStringLiteral("K3P7-WQ2M")))),
                 QStringLiteral("otp error=true secret=none codes=0 message=") + message);
        QCOMPARE(describe(awaitTask(AuthService().refreshTokenChecked())),
                 QStringLiteral("checked text ok=false value=none message=") + message);
        // Four sign-in calls plus checkemail, the recovery code and the token refresh make 7. In
        // the refused case the address points elsewhere, so this server sees none.
        QCOMPARE(server().requestCount(), refused ? 0 : 7);
    }

    // Only a bare JSON true or false in a 200 counts as an answer. A quoted "true", an error
    // object or a 401 must read "failed"; taking them for "not set up" would claim something about
    // the account that the service never said.
    void authenticatorCheckHasThreeOutcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("true") << QByteArray("true") << 200 << QStringLiteral("status set up");
        QTest::newRow("false") << QByteArray("false") << 200 << QStringLiteral("status not set up");
        QTest::newRow("a string") << QByteArray("\"true\"") << 200 << QStringLiteral("status failed");
        QTest::newRow("invalid session") << QByteArray("{\"error\":true,\"message\":\"[MSG013]\"}") << 200
                                         << QStringLiteral("status failed");
        // The body alone would mean "not set up", so this row shows that the status is looked at
        // before the body.
        QTest::newRow("401") << QByteArray("false") << 401 << QStringLiteral("status failed");
    }
    void authenticatorCheckHasThreeOutcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        // The path has no slash at the end, as this call sends it, so the behaviour has to be
        // registered in the same form.
        server().setBehaviour("/api/auth/checkCodeOTPGoogle", Behaviour::answer(status, body));
        QCOMPARE(describe(awaitTask(AuthService().checkCodeOTPGoogle())), outcome);
    }

    // Each argument has to stay one segment of the path, whatever characters it contains. The
    // targets are compared as they were sent, before any decoding.
    void codesAndSecretsAreOneSegment()
    {
        awaitTask(AuthService().chekRecoveryCodeOTP(QStringLiteral("AB/C-D#EF")));
        awaitTask(AuthService().chekCodeOTPGoogle(QStringLiteral("12 34?6")));
        // The old password contains a literal "%2F", whose percent sign must itself be encoded,
        // giving %252F. Sent as it is, it would be decoded to a slash on the other side. The three
        // arguments again appear in reverse order in the path.
        const ApiMessageModel m = awaitTask(AppService().changePassword(QStringLiteral("a/b#c"), QStringLiteral("%2F?"),
                                                                        QStringLiteral("s/1")));
        QList<QByteArray> targets;
        for (const auto &r : server().requests())
            targets.append(r.target);
        QCOMPARE(targets, (QList<QByteArray>{"/api/auth/chekRecoveryCodeOTP/AB%2FC-D%23EF", "/api/auth/chekCodeOTPGoogle/12%2034%3F6",
                                             "/api/app/changePassword/s%2F1/%252F%3F/a%2Fb%23c"}));
        // A secret that is not the session's is refused inside a 200.
        QCOMPARE(m.error, true);
    }

    // Setting a key is done with a session and checking one without, yet both bodies carry the
    // access code.
    void inheritanceKeysCarryTheAccessCode()
    {
        awaitTask(AppService().setInheritanceKey(QString(64, u'c'), QStringLiteral("usr-ana")));
        awaitTask(AuthService().checkInheritanceKey(QString(64, u'c'), QString(64, u'd')));
        const QList<standin::RecordedRequest> sent = server().requests();
        const std::string code = AppSettings::defaults().accessCode.toStdString();
        QVERIFY(sent[0].json()["accessCode"] == Json(code));
        // The call is given a single hash, and the second key goes out as the text "1", not as a
        // number.
        QVERIFY(sent[0].json()["inheritanceKey2"] == Json("1"));
        QCOMPARE(sent[0].header("Authorization"), "Bearer " + anaToken);
        QVERIFY(sent[1].json()["accessCode"] == Json(code));
        // The check does not know whose key it is, so the user field is sent but left empty.
        QVERIFY(sent[1].json()["inheritanceKeyUser"] == Json(""));
        QVERIFY(!sent[1].hasHeader("Authorization"));
    }

    // Covers refusals that the service words itself, which must reach the caller with their own
    // text and not as the general server error.
    void errorRepliesKeepTheirMessage()
    {
        // A wrong password, an address without an account, a wrong access code.
        QCOMPARE(describe(awaitTask(AuthService().signInEmailPwd(kAna, QStringLiteral("wrong")))),
                 QStringLiteral("session error=true token=none secret=none message=") + AuthService().translate(QStringLiteral("[MSG034]")));
        QCOMPARE(awaitTask(AuthService().checkemail(QStringLiteral("nobody@x.test"))).error, true);
        // Changes a copy of the current settings, so the address of the running server is kept.
        // The next init() brings the default access code back.
        AppSettings s = appSettings();
        s.accessCode = QStringLiteral("00000000-0000-0000-0000-000000000000");
        setAppSettings(s);
        QCOMPARE(awaitTask(AuthService().checkemail(kAna)).message, QStringLiteral("Invalid access code."));
        // An invalid session reaches the member inside a 200.
        store().setToken(QStringLiteral("expired"));
        QCOMPARE(awaitTask(AppService().sendInvitation(QStringLiteral("usr-lea"))).message,
                 QStringLiteral("Your session is invalid. Please sign in again."));
        // The refusal is not a user record, so the caller gets one with an empty key. That is how
        // callers of getUser() can tell that it failed.
        QCOMPARE(awaitTask(AppService().getUser()).keyUser, QString());
        // An invalid session gives false, the same value as for a user who is not authenticated,
        // so callers cannot tell the two apart.
        QCOMPARE(awaitTask(AppService().isUserAuthenticated(QStringLiteral("usr-ben"))), false);
    }
};

// Creates a QCoreApplication, whose event loop the awaited tasks and the network need, without
// asking for a display. The moc file is included below because the class with Q_OBJECT is declared
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestApiAuthFamily)
#include "test_api_auth_family.moc"
