// Backend addresses, access code and connectivity host: defaults, the
// configuration file, the environment, and malformed values.
#include <QTemporaryDir>
#include <QTest>

#include "services/app_settings.h"

namespace {

// Builds an environment holding just the listed pairs; a name given twice keeps its last value, as
// insert overwrites. Passing this object to the loader spares the tests from changing the
// environment of their own process.
QProcessEnvironment envOf(const QList<QPair<QString, QString>> &vars)
{
    QProcessEnvironment env;
    for (const auto &v : vars)
        env.insert(v.first, v.second);
    return env;
}

} // namespace

// Each loading case calls loadAppSettings with a file path and an environment, then checks both
// halves of the result: the settings and the list of problems. QTest runs all slots on one object,
// so the temporary folder and the ini file in it are shared between them.
class TestAppSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Reuses one file name and truncates it, so a slot reads only what it wrote itself even when
    // an earlier slot left a longer file. The file is closed when f goes out of scope, so the
    // content is on disk before the caller loads the path.
    QString writeFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("hearthbox.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    void defaultsWithoutFileOrEnvironment()
    {
        // Nothing creates none.ini, and {} is an empty environment. A missing file is therefore no
        // problem: ok() must hold and the defaults come back.
        const AppSettingsLoad load = loadAppSettings(dir.filePath(QStringLiteral("none.ini")), {});
        QVERIFY(load.ok());
        const AppSettings d = AppSettings::defaults();
        QCOMPARE(load.settings.apiBase, d.apiBase);
        QCOMPARE(load.settings.webBase, d.webBase);
        QCOMPARE(load.settings.accessCode, d.accessCode);
        QCOMPARE(load.settings.connectivityHost, d.connectivityHost);
        // The defaults pass their own checks.
        const AppSettingsLoad again = loadAppSettings(
            {}, envOf({{"HEARTHBOX_API_BASE", d.apiBase}, {"HEARTHBOX_WEB_BASE", d.webBase},
                       {"HEARTHBOX_ACCESS_CODE", d.accessCode}, {"HEARTHBOX_CONNECTIVITY_HOST", d.connectivityHost}}));
        // The joined problems are printed on failure, so the log tells which default was refused.
        QVERIFY2(again.ok(), qPrintable(again.problems.join('\n')));
    }

    void environmentWinsOverFile()
    {
        const QString path = writeFile("apiBase=https://api.file.test\n"
                                       "webBase=https://web.file.test/site/\n"
                                       "accessCode=00000000-1111-2222-3333-444444444444\n"
                                       "connectivityHost=file.test\n");
        AppSettingsLoad load = loadAppSettings(path, {});
        QVERIFY(load.ok());
        QCOMPARE(load.settings.apiBase, QStringLiteral("https://api.file.test"));
        QCOMPARE(load.settings.webBase, QStringLiteral("https://web.file.test/site"));
        QCOMPARE(load.settings.accessCode, QStringLiteral("00000000-1111-2222-3333-444444444444"));
        QCOMPARE(load.settings.connectivityHost, QStringLiteral("file.test"));

        // Sources are merged value by value. Two variables are set here, so webBase must still
        // come from the file. The lone slash after the port is removed and does not count as a
        // path, which the API address may not have.
        load = loadAppSettings(path, envOf({{"HEARTHBOX_API_BASE", "http://127.0.0.1:8123/"},
                                            {"HEARTHBOX_CONNECTIVITY_HOST", "localhost"}}));
        QVERIFY(load.ok());
        QCOMPARE(load.settings.apiBase, QStringLiteral("http://127.0.0.1:8123"));
        QCOMPARE(load.settings.webBase, QStringLiteral("https://web.file.test/site"));
        QCOMPARE(load.settings.connectivityHost, QStringLiteral("localhost"));
    }

    // One row is one variable with one value, loaded with nothing else set. The last column tells
    // whether the value must be accepted; malformedValues reads the rows.
    void malformedValues_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("api plain http remote") << "HEARTHBOX_API_BASE" << "http://api.example.com" << false;
        QTest::newRow("api with path") << "HEARTHBOX_API_BASE" << "https://api.example.com/v1" << false;
        QTest::newRow("api relative") << "HEARTHBOX_API_BASE" << "api.hearth.test" << false;
        QTest::newRow("api query") << "HEARTHBOX_API_BASE" << "https://api.example.com?x=1" << false;
        QTest::newRow("api user info") << "HEARTHBOX_API_BASE" << "https://u:p@api.example.com" << false;
        // A variable set to nothing counts as malformed, not as unset, so it is reported instead
        // of silently giving the default.
        QTest::newRow("api empty") << "HEARTHBOX_API_BASE" << "" << false;
        QTest::newRow("api ftp") << "HEARTHBOX_API_BASE" << "ftp://api.example.com" << false;
        QTest::newRow("api https port") << "HEARTHBOX_API_BASE" << "https://api.example.com:8443" << true;
        QTest::newRow("api localhost http") << "HEARTHBOX_API_BASE" << "http://localhost:9000" << true;
        QTest::newRow("api ipv6 loopback") << "HEARTHBOX_API_BASE" << "http://[::1]:9000" << true;
        // Unlike the API address, the web address may carry a path; a fragment is still refused.
        QTest::newRow("web with path") << "HEARTHBOX_WEB_BASE" << "https://www.example.com/hb" << true;
        QTest::newRow("web fragment") << "HEARTHBOX_WEB_BASE" << "https://www.example.com/#x" << false;
        QTest::newRow("code upper case") << "HEARTHBOX_ACCESS_CODE" << "83B844EE-50FB-4217-8101-DB13CF44A20E" << false;
        QTest::newRow("code short") << "HEARTHBOX_ACCESS_CODE" << "83b844ee-50fb-4217-8101-db13cf44a20" << false;
        // The first line is well formed by itself. A check that stopped at the line break, or
        // matched line by line, would let the extra text through.
        QTest::newRow("code trailing newline") << "HEARTHBOX_ACCESS_CODE" << "83b844ee-50fb-4217-8101-db13cf44a20e\nx"
                                               << false;
        // This has the right 32 digits and four hyphens, but in groups of 12-4-4-4-8. Checking the
        // length and the characters alone would accept it; the groups must be 8-4-4-4-12.
        QTest::newRow("code groups") << "HEARTHBOX_ACCESS_CODE" << "83b844ee50fb-4217-8101-db13-cf44a20e" << false;
        QTest::newRow("host blank") << "HEARTHBOX_CONNECTIVITY_HOST" << " " << false;
        QTest::newRow("host with scheme") << "HEARTHBOX_CONNECTIVITY_HOST" << "https://dns.google" << false;
        QTest::newRow("host double dot") << "HEARTHBOX_CONNECTIVITY_HOST" << "a..b" << false;
        QTest::newRow("host address") << "HEARTHBOX_CONNECTIVITY_HOST" << "1.1.1.1" << true;
        QTest::newRow("timeout negative") << "HEARTHBOX_REQUEST_TIMEOUT" << "-5" << false;
        // One hour, 3600 seconds, is still accepted here, while the deadline row with 3601 is
        // refused.
        QTest::newRow("timeout an hour") << "HEARTHBOX_REQUEST_TIMEOUT" << "3600" << true;
        QTest::newRow("deadline negative") << "HEARTHBOX_REQUEST_DEADLINE" << "-5" << false;
        QTest::newRow("deadline over an hour") << "HEARTHBOX_REQUEST_DEADLINE" << "3601" << false;
        QTest::newRow("deadline words") << "HEARTHBOX_REQUEST_DEADLINE" << "five minutes" << false;
        QTest::newRow("deadline one second") << "HEARTHBOX_REQUEST_DEADLINE" << "1" << true;
    }

    // The two durations from the file, the environment winning; defaults 30
    // and 300 seconds.
    void durations()
    {
        QCOMPARE(AppSettings::defaults().requestTimeoutSeconds, 30);
        QCOMPARE(AppSettings::defaults().requestDeadlineSeconds, 300);
        // Both numbers differ from the defaults, so a loader that ignored the file would fail
        // here.
        const QString path = writeFile("requestTimeout=20\nrequestDeadline=90\n");
        AppSettingsLoad load = loadAppSettings(path, {});
        QVERIFY(load.ok());
        QCOMPARE(load.settings.requestTimeoutSeconds, 20);
        QCOMPARE(load.settings.requestDeadlineSeconds, 90);
        // Only the deadline is overridden; the timeout must keep the file's 20 and not fall back
        // to 30.
        load = loadAppSettings(path, envOf({{"HEARTHBOX_REQUEST_DEADLINE", "600"}}));
        QVERIFY(load.ok());
        QCOMPARE(load.settings.requestTimeoutSeconds, 20);
        QCOMPARE(load.settings.requestDeadlineSeconds, 600);
    }
    // QTest calls this once for each row of malformedValues_data, which it finds by the _data
    // suffix. Accepted rows end after the ok() check; refused ones go on to the message and the
    // fallback.
    void malformedValues()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // With an empty path no file takes part, so a problem can only come from the variable
        // under test.
        const AppSettingsLoad load = loadAppSettings({}, envOf({{variable, value}}));
        QCOMPARE(load.ok(), accepted);
        if (accepted)
            return;
        QCOMPARE(load.problems.size(), 1);
        const QString problem = load.problems.constFirst();
        QVERIFY2(problem.startsWith(variable + " is malformed: it must be "), qPrintable(problem));
        // Empty and blank values are left out because the check would fail for them whatever the
        // message: every string contains the empty string, and the message has blanks of its own.
        if (!value.trimmed().isEmpty())
            QVERIFY2(!problem.contains(value), "the message must not repeat the value");
        // The malformed value keeps its default.
        const AppSettings d = AppSettings::defaults();
        // For the timeout and deadline rows these four values were not set at all, so here the
        // comparisons show that a bad duration leaves the other settings alone.
        QCOMPARE(load.settings.apiBase, d.apiBase);
        QCOMPARE(load.settings.webBase, d.webBase);
        QCOMPARE(load.settings.accessCode, d.accessCode);
        QCOMPARE(load.settings.connectivityHost, d.connectivityHost);
    }

    void malformedFileValueNamesKeyAndFile()
    {
        const QString path = writeFile("apiBase=https://api.file.test\naccessCode=not-a-code\n");
        const AppSettingsLoad load = loadAppSettings(path, {});
        QCOMPARE(load.problems.size(), 1);
        // A problem from the file names the key and the path, where one from the environment names
        // the variable. The path is expected with the platform's own separators, hence the
        // conversion.
        QVERIFY(load.problems[0].startsWith("accessCode in " + QDir::toNativeSeparators(path) + " is malformed"));
        // One bad value does not discard the file: the good address beside it is still used.
        QCOMPARE(load.settings.apiBase, QStringLiteral("https://api.file.test"));
        // A good environment value replaces the bad file value.
        const AppSettingsLoad fixed =
            loadAppSettings(path, envOf({{"HEARTHBOX_ACCESS_CODE", "00000000-1111-2222-3333-444444444444"}}));
        // Once overridden, the file's bad code is no longer reported either.
        QVERIFY(fixed.ok());
    }

    void runSettingsAreReplaceable()
    {
        AppSettings s = AppSettings::defaults();
        s.apiBase = QStringLiteral("http://127.0.0.1:1");
        setAppSettings(s);
        QCOMPARE(appSettings().apiBase, QStringLiteral("http://127.0.0.1:1"));
        // The settings are shared by the whole process, so the defaults are put back; otherwise
        // later code would still see the address on port 1.
        setAppSettings(AppSettings::defaults());
        QVERIFY(defaultSettingsFilePath().endsWith("/hearthbox.ini"));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
