/*
 * Tests the service that encrypts with a user's stored key, against a secure store held in memory.
 * The tests write Base64 keys and a phrase into the shared store, then call the service and wait
 * for its tasks. Three outcomes are kept apart: an incomplete set of entries gives an empty
 * optional, damaged data or a wrong key throws SecretError, and a failing store throws
 * SecureStoreError. canDecrypt turns all three into false.
 */
#include <QTest>

#include "services/secret_service.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"

using hbtest::awaitTask;

namespace {
// The 16-byte key is the one shown to the user for recovery; the 32-byte one below does the
// encryption.
const QByteArray securityKey = QByteArray::fromHex("00112233445566778899aabbccddeeff");
const QByteArray dataKey = QByteArray(32, '\x5a');

QString b64(const QByteArray &b) { return QString::fromLatin1(b.toBase64()); }

// Waits for the task and gives the kind of its SecretError, or nothing if it succeeds. Other
// exceptions, such as SecureStoreError, pass through.
template <typename T>
std::optional<SecretError::Kind> secretFailure(QCoro::Task<T> &&task)
{
    try {
        awaitTask(std::move(task));
    } catch (const SecretError &e) {
        return e.kind();
    }
    return std::nullopt;
}
} // namespace

Q_DECLARE_METATYPE(SecretError::Kind)

class TestSecretService : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> m_memory;

    // The user id from the lambda is the ending of the entry names in storeKey(); the two must
    // agree or the service finds no key. Each service made here works on the same m_memory, so a
    // test can change entries behind its back.
    StorageService storage() { return StorageService(m_memory, [] { return u"u-9"_qs; }); }
    SecretService service() { return SecretService(storage()); }

    // Replaces the whole content of the store with a complete set; the keys are stored as Base64,
    // the phrase as it is.
    void storeKey(const QByteArray &data = dataKey)
    {
        m_memory->entries = {{u"sf_secret_u-9"_qs, b64(securityKey)},
                             {u"sf_phrase_u-9"_qs, u"la phrase"_qs},
                             {u"sf_datakey_u-9"_qs, b64(data)}};
    }

private slots:
    // QTest calls this before each test and each data row, so removed entries or a store set to
    // fail do not carry over.
    void init() { m_memory = std::make_shared<MemorySecureStore>(); }

    // The key exists only when all three entries do.
    void keyNeedsAllThreeEntries_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("all present") << QStringList();
        QTest::newRow("no security key") << QStringList{u"sf_secret_u-9"_qs};
        QTest::newRow("no phrase") << QStringList{u"sf_phrase_u-9"_qs};
        QTest::newRow("no data key") << QStringList{u"sf_datakey_u-9"_qs};
        QTest::newRow("data key only") << QStringList{u"sf_secret_u-9"_qs, u"sf_phrase_u-9"_qs};
    }
    void keyNeedsAllThreeEntries()
    {
        QFETCH(QStringList, missing);
        storeKey();
        for (const QString &k : missing)
            m_memory->entries.remove(k);
        const bool present = missing.isEmpty();
        SecretService s = service();
        const std::optional<SecretKey> key = awaitTask(s.getKey());
        QCOMPARE(key.has_value(), present);
        if (key)
            QCOMPARE(key->bytes, KeyBytes(dataKey));
        // The recovery material holds only the security key and the phrase, yet a missing data key
        // withholds it too.
        QCOMPARE(awaitTask(s.getRecoveryMaterial()).has_value(), present);
        QCOMPARE(awaitTask(s.encrypt(u"x"_qs)).has_value(), present);
        // Sealed without the service, so that there is a valid text to try even in the rows where
        // the service has no key.
        const QString sealed = secretcrypto::encryptText(KeyBytes(dataKey), u"x"_qs);
        QCOMPARE(awaitTask(s.decrypt(sealed)).has_value(), present);
        QCOMPARE(awaitTask(s.canDecrypt(sealed)), present);
    }

    void encryptsAndDecrypts()
    {
        storeKey();
        SecretService s = service();
        const QString plain = u"Code d'accès : 1234 🔐"_qs;
        const QString a = *awaitTask(s.encrypt(plain));
        const QString b = *awaitTask(s.encrypt(plain));
        QVERIFY(a != b);
        // Opening the text with dataKey directly shows which of the stored keys encrypts, and that
        // the service adds nothing of its own to the format.
        QCOMPARE(secretcrypto::decryptText(KeyBytes(dataKey), a), plain);
        QCOMPARE(*awaitTask(s.decrypt(b)), plain);
        QVERIFY(awaitTask(s.canDecrypt(a)));

        // The vault reads the key once and decrypts many fields with it.
        const SecretKey key = *awaitTask(s.getKey());
        QCOMPARE(awaitTask(s.decryptWith(key, a)), plain);
        const SecretKey other{KeyBytes(QByteArray(32, '\1'))};
        QCOMPARE(secretFailure(s.decryptWith(other, a)), SecretError::Kind::Authentication);
    }

    void failuresOfDecrypt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<SecretError::Kind>("failure");
        const QByteArray sealed =
            *secretcrypto::decodeBase64(secretcrypto::encryptText(KeyBytes(dataKey), u"secret"_qs));
        QByteArray altered = sealed;
        // Index 14 is the third byte of the body, after the 12 of the nonce; the tag no longer
        // fits.
        altered[14] = char(altered[14] ^ 0x80);
        QTest::newRow("altered") << b64(altered) << SecretError::Kind::Authentication;
        QTest::newRow("other key") << secretcrypto::encryptText(KeyBytes(QByteArray(32, '\2')), u"secret"_qs)
                                   << SecretError::Kind::Authentication;
        QTest::newRow("not Base64") << u"enc1:abc"_qs << SecretError::Kind::Format;
        // One byte less than the 28 of nonce and tag.
        QTest::newRow("too short") << b64(sealed.left(27)) << SecretError::Kind::Format;
    }
    void failuresOfDecrypt()
    {
        QFETCH(QString, text);
        QFETCH(SecretError::Kind, failure);
        // A complete key is stored, so the failures come from the text.
        storeKey();
        SecretService s = service();
        QCOMPARE(secretFailure(s.decrypt(text)), failure);
        QCOMPARE(awaitTask(s.canDecrypt(text)), false);
    }

    // A damaged stored key fails every use of it, without a crash.
    void damagedStoredKey_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<SecretError::Kind>("failure");
        // All three entries exist here, so the key counts as present: the damage must throw and
        // not pass for "no key".
        QTest::newRow("31 bytes") << b64(QByteArray(31, '\1')) << SecretError::Kind::KeyLength;
        QTest::newRow("33 bytes") << b64(QByteArray(33, '\1')) << SecretError::Kind::KeyLength;
        QTest::newRow("not Base64") << u"not-a-key"_qs << SecretError::Kind::Format;
    }
    void damagedStoredKey()
    {
        QFETCH(QString, stored);
        QFETCH(SecretError::Kind, failure);
        storeKey();
        m_memory->entries[u"sf_datakey_u-9"_qs] = stored;
        SecretService s = service();
        // Sealed with the undamaged key, so the failure of decrypt comes from the stored key and
        // not from the text.
        const QString sealed = secretcrypto::encryptText(KeyBytes(dataKey), u"x"_qs);
        QCOMPARE(secretFailure(s.encrypt(u"x"_qs)), failure);
        QCOMPARE(secretFailure(s.decrypt(sealed)), failure);
        QCOMPARE(awaitTask(s.canDecrypt(sealed)), false);
    }

    void recoveryMaterial()
    {
        storeKey();
        const std::optional<RecoveryMaterial> m = awaitTask(service().getRecoveryMaterial());
        QVERIFY(m);
        QCOMPARE(m->secretKey, KeyBytes(securityKey));
        QCOMPARE(m->phrase, u"la phrase"_qs);
        QCOMPARE(m->secretKeyReadable(), u"0011-2233-4455-6677-8899-AABB-CCDD-EEFF"_qs);

        // Valid Base64 of 15 bytes. A security key of the wrong length is a Format failure, unlike
        // a data key, which gives KeyLength.
        m_memory->entries[u"sf_secret_u-9"_qs] = b64(securityKey.left(15));
        QCOMPARE(secretFailure(service().getRecoveryMaterial()), SecretError::Kind::Format);
    }

    // Nothing is cached: a key removed elsewhere is gone at the next call.
    void keyIsReadAtEachCall()
    {
        storeKey();
        SecretService s = service();
        const QString sealed = *awaitTask(s.encrypt(u"x"_qs));
        // Removing the phrase is enough: the data key is still stored, but the same service object
        // must now give no text.
        m_memory->entries.remove(u"sf_phrase_u-9"_qs);
        QCOMPARE(awaitTask(s.decrypt(sealed)), std::nullopt);
    }

    void storeFailuresReachTheCaller()
    {
        storeKey();
        m_memory->failing = true;
        SecretService s = service();
        // A store that cannot be read must not look like a user without a key, so the error is
        // passed on instead of an empty optional.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(s.getKey()));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(s.encrypt(u"x"_qs)));
        QCOMPARE(awaitTask(s.canDecrypt(u"x"_qs)), false);
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "test_secret_service.moc"
