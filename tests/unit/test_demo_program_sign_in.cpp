// The stand-in program run on its own with its demo family, as a member
// would use it with the application: the client signs in as the demo
// administrator and reads the family.
#include <QProcess>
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

// The program is started once and serves both tests. Its output is kept in printed, where the
// first test looks for the access code and the account, and its address goes into the settings,
// through which the services reach it in the second test.
class TestDemoProgramSignIn : public QObject {
    Q_OBJECT

    QProcess program;
    QString baseUrl;
    QByteArray printed;

private slots:
    void initTestCase()
    {
        // Fixed as online, so the result does not depend on the network of the machine.
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        // Without --port the program listens on a free port and says which.
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(HB_STANDIN_EXE), {QStringLiteral("--demo"), QStringLiteral("--job-step-ms"), QStringLiteral("0")});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // Output can arrive in pieces, so it is collected and the whole of it is searched each
        // time. The loop ends at the expected text, after 20 seconds, or when the program stops;
        // the checks below then fail with what was printed.
        QDeadlineTimer deadline(20000);
        while (!printed.contains("demo accounts") && !deadline.hasExpired() && program.state() == QProcess::Running) {
            program.waitForReadyRead(200);
            printed += program.readAllStandardOutput();
        }
        // The line break at the end is part of the pattern, so a port number that has arrived only
        // in part does not match. The group leaves the break out of the address.
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)\\n"));
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(printed));
        QVERIFY2(m.hasMatch(), printed.constData());
        baseUrl = m.captured(1);
        // Only the addresses are replaced. The access code stays the default one, which the
        // program has to print as its own in the first test.
        AppSettings s = AppSettings::defaults();
        s.apiBase = baseUrl;
        s.webBase = baseUrl;
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
    }
    void cleanupTestCase()
    {
        // terminate() only asks the program to end, and on Windows a console program without
        // windows does not react to it, so kill() follows after five seconds.
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        setConnectivity(nullptr);
        MemoryDataProvider::resetForTests();
    }

    void printsWhatTheApplicationNeeds()
    {
        // The client's default access code, and the demo administrator.
        QVERIFY(printed.contains("HEARTHBOX_ACCESS_CODE=" + AppSettings::defaults().accessCode.toLatin1()));
        QVERIFY(printed.contains(standin::Backend::demoAdminEmail));
        QVERIFY(printed.contains(standin::Backend::demoPassword));
    }

    void signsInAsTheDemoAdministrator()
    {
        MemoryDataProvider::resetForTests();
        MemoryDataProvider &store = MemoryDataProvider::instance();
        const QString email = QString::fromLatin1(standin::Backend::demoAdminEmail);
        const QString pwd = QString::fromLatin1(standin::Backend::demoPassword);
        QCOMPARE(awaitTask(AuthService().checkemail(email)).error, false);
        const ApiAuthModel auth = awaitTask(AuthService().signInEmailPwd(email, pwd));
        QCOMPARE(auth.error, false);
        QVERIFY(!auth.token.isEmpty());
        QVERIFY(!auth.sessionSecret.isEmpty());
        QCOMPARE(auth.message, QStringLiteral("Welcome, Ana Martin"));
        // The calls below are given no token. The session reaches them through the store, so both
        // values have to be set before the first of them.
        store.setToken(auth.token);
        store.setSessionSecret(auth.sessionSecret);

        // The demo administrator has no second factor, so the password alone completes the
        // sign-in.
        QCOMPARE(awaitTask(AuthService().checkCodeOTPGoogle()), OtpFactorStatus::NotSetUp);
        const UserModel user = awaitTask(AppService().getUser());
        QCOMPARE(user.email, email);
        const FamilyModel family = awaitTask(AppService().getFamily());
        QVERIFY(!family.keyFamily.isEmpty());
        const auto me = std::find_if(family.members.begin(), family.members.end(),
                                     [&](const FamilyMemberModel &m) { return m.keyUser == user.keyUser; });
        // A failed QVERIFY leaves the slot, so the next line never reads through the end iterator.
        QVERIFY(me != family.members.end());
        QVERIFY(me->admin && me->isActive);
        QCOMPARE(awaitTask(AppService().getUsers()).size(), 3);
        // A lower bound, so documents can be added to the demo family without a change here, while
        // the number of users above is exact.
        QVERIFY(awaitTask(AppService().getDocs()).size() >= 10);
        QVERIFY(!awaitTask(AppService().getFilterItems()).isEmpty());
        QVERIFY(!awaitTask(AppService().getTasks()).isEmpty());
        QVERIFY(!awaitTask(AppService().getPwds()).isEmpty());
        QVERIFY(!awaitTask(AppService().getLastDocUpdated()).isEmpty());

        // A wrong password is refused with its message.
        const ApiAuthModel wrong = awaitTask(AuthService().signInEmailPwd(email, QStringLiteral("Hearth-2025")));
        QCOMPARE(wrong.error, true);
        QVERIFY(wrong.token.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoProgramSignIn)
#include "test_demo_program_sign_in.moc"
