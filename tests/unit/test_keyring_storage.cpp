// HB_TEST_WITH_KEYRING: runs through scripts/with-keyring, against a real
// Secret Service in a private D-Bus session.
#include <QTest>

#include "services/secret_service.h"
#include "services/storage_service.h"
#include "support/await_task.h"

#include <QProcess>

using hbtest::awaitTask;

namespace {
// What the Secret Service itself holds for an entry of ours.
QString secretServiceLookup(const QString &key)
{
    // Asks through a separate program, so the answer comes from the Secret Service and not from
    // anything that our own storage classes keep in memory.
    QProcess tool;
    tool.start(u"secret-tool"_qs, {u"lookup"_qs, u"server"_qs, u"Hearthbox"_qs, u"user"_qs, key});
    // After ten seconds without an end, the returned text matches no expected value, so the
    // comparison fails with a readable reason.
    if (!tool.waitForFinished(10000))
        return u"<secret-tool did not finish>"_qs;
    return QString::fromUtf8(tool.readAllStandardOutput());
}
} // namespace

class TestKeyringStorage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Never write to the keyring of the person running the tests.
        if (qEnvironmentVariableIsEmpty("HB_PRIVATE_KEYRING"))
            QSKIP("needs a private keyring: run through scripts/with-keyring (ctest does)");
    }

    void writeReadOverwriteDelete()
    {
        StorageService storage;
        // Relies on a keyring with no token in it yet, which is why the tests that store one also
        // delete it at their end.
        QCOMPARE(awaitTask(storage.getAppToken()), std::nullopt);
        awaitTask(storage.delAppToken()); // nothing stored: no error

        awaitTask(storage.postAppToken(u"first-token"_qs));
        awaitTask(storage.postAppSessionSecret(u"session-secret"_qs));
        QCOMPARE(awaitTask(storage.getAppToken()), std::optional<QString>(u"first-token"_qs));
        QCOMPARE(secretServiceLookup(u"token"_qs), u"first-token"_qs);

        awaitTask(storage.postAppToken(u"second-token"_qs));
        // A new `StorageService` does the reading, so the value must come from the store and not
        // from the object that wrote it.
        QCOMPARE(awaitTask(StorageService().getAppToken()), std::optional<QString>(u"second-token"_qs));
        // Overwriting the token must leave the session secret beside it untouched.
        QCOMPARE(awaitTask(storage.getAppSessionSecret()), std::optional<QString>(u"session-secret"_qs));

        awaitTask(storage.delAppToken());
        awaitTask(storage.delAppSessionSecret());
        QCOMPARE(awaitTask(storage.getAppToken()), std::nullopt);
        QCOMPARE(awaitTask(storage.getAppSessionSecret()), std::nullopt);
        QCOMPARE(secretServiceLookup(u"token"_qs), QString());
    }

    void longValueInChunks()
    {
        QString token;
        while (token.size() < 5000)
            token += u"eyJhbGciOiJIUzI1NiJ9.é🔑"_qs;
        // The repeated piece is 24 UTF-16 units long, with an accented letter and a surrogate pair
        // at its end. 208 pieces fill 4992 units, so the cut at 5000 falls among plain letters and
        // splits no pair.
        token.truncate(5000);
        StorageService storage;
        awaitTask(storage.postAppToken(token));
        QCOMPARE(awaitTask(storage.getAppToken()), std::optional<QString>(token));

        // No single entry of the credential store holds more than a chunk.
        KeychainSecureStore entries(u"Hearthbox"_qs);
        // For a long value the entry under the plain name is only a short head; the text itself is
        // in numbered entries such as `token#1`.
        const std::optional<QString> head = awaitTask(entries.read(u"token"_qs));
        QVERIFY(head && head->size() < 40);
        QVERIFY(awaitTask(entries.read(u"token#1"_qs)).has_value());

        awaitTask(storage.postAppToken(u"short"_qs));
        QCOMPARE(awaitTask(storage.getAppToken()), std::optional<QString>(u"short"_qs));
        // A short value written over a long one has to remove the old chunks as well, or parts of
        // the former token would stay in the keyring.
        QCOMPARE(awaitTask(entries.read(u"token#1"_qs)), std::nullopt);

        // The long token is stored again so that the deletion has chunks to remove.
        awaitTask(storage.postAppToken(token));
        awaitTask(storage.delAppToken());
        QCOMPARE(awaitTask(entries.read(u"token"_qs)), std::nullopt);
        QCOMPARE(awaitTask(entries.read(u"token#1"_qs)), std::nullopt);
    }

    void memberEntriesAndPersonalKey()
    {
        // The second argument supplies the current member's id, which becomes part of the entry
        // names, as in `sf_phrase_member-42` below.
        StorageService storage(SecureStore::shared(), [] { return u"member-42"_qs; });
        // With nothing stored the second step is needed; "YES" lifts that, and an empty value
        // brings it back.
        QCOMPARE(awaitTask(storage.checkNeedTwoAuth(u"member-42"_qs)), true);
        awaitTask(storage.postNeedTwoAuth(u"member-42"_qs, u"YES"_qs));
        QCOMPARE(awaitTask(storage.checkNeedTwoAuth(u"member-42"_qs)), false);
        awaitTask(storage.postNeedTwoAuth(u"member-42"_qs, QString()));
        QCOMPARE(awaitTask(storage.checkNeedTwoAuth(u"member-42"_qs)), true);

        SecretService secrets(storage);
        // Without stored key material, encryption gives no value instead of failing with an
        // exception.
        QCOMPARE(awaitTask(secrets.encrypt(u"x"_qs)), std::nullopt);
        awaitTask(storage.postSecret(QString::fromLatin1(QByteArray(16, '\7').toBase64())));
        awaitTask(storage.postPhrase(u"une phrase secrète"_qs));
        awaitTask(storage.postData(QString::fromLatin1(QByteArray(32, '\5').toBase64())));
        QCOMPARE(secretServiceLookup(u"sf_phrase_member-42"_qs), u"une phrase secrète"_qs);

        const std::optional<QString> sealed = awaitTask(secrets.encrypt(u"coffre 🔐"_qs));
        QVERIFY(sealed);
        // Another `SecretService` opens the sealed text, which shows that the stored entries alone
        // are enough to obtain the key again.
        QCOMPARE(awaitTask(SecretService(storage).decrypt(*sealed)), std::optional<QString>(u"coffre 🔐"_qs));

        awaitTask(storage.delSecret());
        awaitTask(storage.delPhrase());
        awaitTask(storage.delData());
        // The object that encrypted earlier must also stop giving a key once its three entries are
        // gone.
        QCOMPARE(awaitTask(secrets.getKey()).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(TestKeyringStorage)
#include "test_keyring_storage.moc"
