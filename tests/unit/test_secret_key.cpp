/*
 * Tests text encryption under a 32-byte key, and the readable, QR and hashed forms of the 16-byte
 * inheritance key. A sealed text is the Base64 of a 12-byte nonce, the encrypted UTF-8 and a
 * 16-byte tag. encryptText picks its own nonce, while seal takes one from the caller, which gives
 * the tests fixed results. Bad input must end in a SecretError of a given kind from the cipher
 * functions, but in an empty optional from the key parsers. The hash label is shared state, so the
 * test that changes it also sets it back.
 */
#include <QTest>

#include "helpers/secret_key.h"

#include "support/await_task.h"

namespace {

KeyBytes zeroKey() { return KeyBytes(QByteArray(32, '\0')); }

// Turns a failed decoding into an empty array, so that a size check in the caller reports it
// instead of an empty optional being read.
QByteArray decoded(const QString &text)
{
    auto d = secretcrypto::decodeBase64(text);
    return d ? *d : QByteArray();
}

// Runs f and gives the kind of the SecretError it throws; an exception of another type passes
// through to QTest.
SecretError::Kind failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SecretError &e) {
        return e.kind();
    }
    // qFail records the failure but does not leave the calling test, so a value must still be
    // returned; no test here expects Cipher.
    QTest::qFail("no failure", __FILE__, __LINE__);
    return SecretError::Kind::Cipher;
}

// Builds a key of 16 consecutive byte values: 0xa0 gives a0 to af. The highest start used is 0xf0,
// which ends exactly at ff.
InheritanceKey keyOfRange(int first)
{
    QByteArray b;
    for (int i = 0; i < 16; ++i)
        b.append(char(first + i));
    return InheritanceKey{KeyBytes(b)};
}

} // namespace

// Lets the failure kind be a column type in the data tables below.
Q_DECLARE_METATYPE(SecretError::Kind)

class TestSecretKey : public QObject {
    Q_OBJECT

private slots:
    // Published AES-256-GCM vectors (all-zero key and nonce) in our text form.
    void knownAnswers_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("expected");
        // With no text, nonce and tag alone make 28 bytes, which is 40 Base64 characters. The 12
        // nonce bytes fill exactly the first 16 of them.
        QTest::newRow("empty text") << QString() << QStringLiteral("AAAAAAAAAAAAAAAAUw+K+8dFNrmpY7TxxMtziw==");
        QTest::newRow("16 zero bytes") << QString(16, QChar(0))
                                       << QStringLiteral("AAAAAAAAAAAAAAAAzqdAPU1ga24HTsXTuvOdGNDRyKeZmWvwJluYtdSKuRk=");
    }
    void knownAnswers()
    {
        QFETCH(QString, plain);
        QFETCH(QString, expected);
        // The result can be compared with a constant only because seal is given the nonce;
        // encryptText would give another text at each call.
        const QByteArray sealed = secretcrypto::seal(zeroKey(), QByteArray(12, '\0'), plain.toUtf8());
        QCOMPARE(QString::fromLatin1(sealed.toBase64()), expected);
        QCOMPARE(secretcrypto::decryptText(zeroKey(), expected), plain);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("correct horse battery staple");
        QTest::newRow("accents") << QStringLiteral("Créé à Noël, señor Müller, ça va ?");
        QTest::newRow("emoji") << QStringLiteral("clé 🔑 famille 👨‍👩‍👧‍👦 ✅");
        // A UTF-8 decoder may take a leading U+FEFF for a mark and drop it; this row requires that
        // it comes back as part of the text.
        QTest::newRow("leading byte-order mark") << QStringLiteral("\uFEFFtext");
        QTest::newRow("long") << QString(5000, u'x');
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        const KeyBytes key = secretcrypto::randomBytes(32);
        const QString first = secretcrypto::encryptText(key, plain);
        const QString second = secretcrypto::encryptText(key, plain);
        QVERIFY(first != second); // a fresh nonce each time
        // Compares the nonces themselves: AES-GCM loses its protection when one key is used twice
        // with the same nonce.
        QVERIFY(decoded(first).first(12) != decoded(second).first(12));
        // The body is as long as the UTF-8 form, not as the QString: an é is one QChar but adds
        // two bytes. The other 28 bytes are nonce and tag.
        QCOMPARE(decoded(first).size(), 28 + plain.toUtf8().size());
        QCOMPARE(secretcrypto::decryptText(key, first), plain);
        QCOMPARE(secretcrypto::decryptText(key, second), plain);
        if (plain.isEmpty())
            QCOMPARE(first.size(), 40);
    }

    // Any changed byte of nonce, body or tag, and another key, fail the tag.
    void tampering_data()
    {
        // Index into the sealed form of "hello", 33 bytes: nonce 0 to 11, body 12 to 16, tag 17 to
        // 32. The value -1 leaves the bytes alone and changes the key.
        QTest::addColumn<int>("position");
        QTest::newRow("nonce, first byte") << 0;
        QTest::newRow("nonce, last byte") << 11;
        QTest::newRow("body, first byte") << 12;
        QTest::newRow("body, last byte") << 12 + 4;
        QTest::newRow("tag, first byte") << 12 + 5;
        QTest::newRow("tag, last byte") << 12 + 5 + 15;
        QTest::newRow("another key") << -1;
    }
    void tampering()
    {
        QFETCH(int, position);
        const KeyBytes key = secretcrypto::randomBytes(32);
        QByteArray sealed = decoded(secretcrypto::encryptText(key, QStringLiteral("hello")));
        // Confirms the layout that the row positions rely on before one of them is used as an
        // index.
        QCOMPARE(sealed.size(), 12 + 5 + 16);
        KeyBytes opener = key;
        // XOR with 1 flips one bit, so the byte is sure to differ from what it was, whatever the
        // random nonce and key made of it.
        if (position >= 0)
            sealed[position] = char(sealed[position] ^ 0x01);
        else
            opener = secretcrypto::randomBytes(32);
        const QString text = QString::fromLatin1(sealed.toBase64());
        QCOMPARE(failureOf([&] { secretcrypto::decryptText(opener, text); }), SecretError::Kind::Authentication);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<SecretError::Kind>("failure");
        // A well-formed text of 40 characters; most rows below spoil it in one way, so that the
        // failure has a single cause.
        const QString good = QStringLiteral("AAAAAAAAAAAAAAAAUw+K+8dFNrmpY7TxxMtziw==");
        using K = SecretError::Kind;
        QTest::newRow("not base64") << QStringLiteral("not base64 at all!") << 32 << K::Format;
        QTest::newRow("padding missing") << good.chopped(2) << 32 << K::Format;
        QTest::newRow("url alphabet") << QString(good).replace(u'+', u'-') << 32 << K::Format;
        // Both replacements keep the length at 40, so a check of the length alone would let this
        // text through; the "==" at index 16 is what makes it malformed.
        QTest::newRow("padding in the middle") << QString(good).replace(36, 2, u"AA"_qs).replace(16, 2, u"=="_qs) << 32 << K::Format;
        QTest::newRow("white space inside") << QString(good).insert(8, u' ') << 32 << K::Format;
        QTest::newRow("non-ASCII") << QString(good).replace(0, 1, u'é') << 32 << K::Format;
        QTest::newRow("empty") << QString() << 32 << K::Format;
        // Valid Base64 (36 characters, no padding), but one byte short of the 28 that nonce and
        // tag need even for an empty text.
        QTest::newRow("27 bytes") << QString::fromLatin1(QByteArray(27, 'x').toBase64()) << 32 << K::Format;
        // The text is good in both key rows, so only the length of the key can cause the failure.
        QTest::newRow("31-byte key") << good << 31 << K::KeyLength;
        QTest::newRow("33-byte key") << good << 33 << K::KeyLength;
    }
    void malformed()
    {
        QFETCH(QString, text);
        QFETCH(int, keyLength);
        QFETCH(SecretError::Kind, failure);
        const KeyBytes key(QByteArray(keyLength, '\0'));
        QCOMPARE(failureOf([&] { secretcrypto::decryptText(key, text); }), failure);
    }

    void shortKeysFailToEncrypt()
    {
        const KeyBytes shortKey(QByteArray(31, '\1'));
        QCOMPARE(failureOf([&] { secretcrypto::encryptText(shortKey, QStringLiteral("x")); }),
                 SecretError::Kind::KeyLength);
    }

    void invalidUtf8Fails()
    {
        // The bytes ff and fe occur nowhere in valid UTF-8. The length is passed explicitly, as
        // the array is raw data and not text.
        const QByteArray notUtf8("\xff\xfe\x80", 3);
        // seal accepts raw bytes, whereas encryptText starts from a QString. The tag is therefore
        // right, and decryptText must get past it and fail only when it turns the bytes into text.
        const QString text = QString::fromLatin1(secretcrypto::seal(zeroKey(), QByteArray(12, '\3'), notUtf8).toBase64());
        QCOMPARE(failureOf([&] { secretcrypto::decryptText(zeroKey(), text); }), SecretError::Kind::Encoding);
    }

    void readableForms()
    {
        const InheritanceKey zero{KeyBytes(QByteArray(16, '\0'))};
        QCOMPARE(zero.readable(), QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000"));
        // Bytes a0 to af put a letter into each pair of digits, so the lower case of hex() and the
        // upper case of readable() both show.
        const InheritanceKey k = keyOfRange(0xa0);
        QCOMPARE(k.hex(), QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"));
        QCOMPARE(k.readable(), QStringLiteral("A0A1-A2A3-A4A5-A6A7-A8A9-AAAB-ACAD-AEAF"));
        const RecoveryMaterial m{k.bytes, QStringLiteral("phrase")};
        QCOMPARE(m.secretKeyReadable(), k.readable());
    }

    void fromReadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex"); // empty: none
        const QString k = QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
        QTest::newRow("readable") << QStringLiteral("A0A1-A2A3-A4A5-A6A7-A8A9-AAAB-ACAD-AEAF") << k;
        QTest::newRow("lower case") << QStringLiteral("a0a1-a2a3-a4a5-a6a7-a8a9-aaab-acad-aeaf") << k;
        QTest::newRow("bare digits") << k << k;
        // Spaces, line breaks and letters outside a to f are skipped, and 32 digits remain. The
        // stray letters must not be hex digits: an extra "a" would count as a 33rd digit and the
        // text would be refused.
        QTest::newRow("spaces and stray letters")
            << QStringLiteral(" A0A1 A2A3 zz A4A5\nA6A7 xyA8A9 AAAB ACAD AEAF ") << k;
        QTest::newRow("zero key") << QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000")
                                  << QString(32, u'0');
        // A wrong count of digits gives no key; the text is neither filled up nor cut to 32.
        QTest::newRow("31 digits") << k.chopped(1) << QString();
        QTest::newRow("33 digits") << k + u'0' << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void fromReadable()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        const auto key = InheritanceKey::fromReadable(text);
        QCOMPARE(key.has_value(), !hex.isEmpty());
        if (key)
            QCOMPARE(key->hex(), hex);
    }

    void qrPayload()
    {
        for (const InheritanceKey &k : {keyOfRange(0), keyOfRange(0xf0), InheritanceKey::generate()}) {
            const QString payload = k.qrPayload();
            // Four characters of prefix and 24 of Base64: 16 bytes are five groups of three and
            // one byte over, hence the "==" at the end.
            QCOMPARE(payload.size(), 28);
            QVERIFY(payload.startsWith(QLatin1String("SF1:")));
            QVERIFY(payload.endsWith(QLatin1String("==")));
            QCOMPARE(InheritanceKey::fromQr(payload)->bytes, k.bytes);
            QCOMPARE(*RecoveryMaterial::keyFromQr(payload), k.bytes);
        }
        // Base64url, not standard Base64.
        QCOMPARE(InheritanceKey{KeyBytes(QByteArray("\xfb\xff", 2) + QByteArray(14, '\0'))}.qrPayload(),
                 QStringLiteral("SF1:-_8AAAAAAAAAAAAAAAAAAA=="));
    }

    void fromQr_data()
    {
        QTest::addColumn<QString>("text");
        // The two readers differ on purpose of this table: fromQr ignores white space around the
        // payload, keyFromQr wants the exact text. They therefore have a column each.
        QTest::addColumn<bool>("fromQrGivesKey");
        QTest::addColumn<bool>("keyFromQrGivesKey");
        const QString p = keyOfRange(0xf0).qrPayload();
        QTest::newRow("payload") << p << true << true;
        QTest::newRow("spaces around") << u"  "_qs + p + u"  "_qs << true << false;
        QTest::newRow("line break after") << p + u"\r\n"_qs << true << false;
        QTest::newRow("leading space") << u' ' + p << true << false;
        QTest::newRow("15 bytes") << u"SF1:"_qs + QString::fromLatin1(QByteArray(15, '\1').toBase64(QByteArray::Base64UrlEncoding)) << false << false;
        // 17 bytes also encode to 24 characters, with one "=", so this text is as long as a good
        // payload; only the decoded size tells them apart.
        QTest::newRow("17 bytes") << u"SF1:"_qs + QString::fromLatin1(QByteArray(17, '\1').toBase64(QByteArray::Base64UrlEncoding)) << false << false;
        QTest::newRow("no prefix") << p.mid(4) << false << false;
        QTest::newRow("lower-case prefix") << u"sf1:"_qs + p.mid(4) << false << false;
        // The body from qrPayload() above with "+/" in place of "-_"; the standard alphabet is
        // refused, not converted.
        QTest::newRow("standard alphabet") << QStringLiteral("SF1:+/8AAAAAAAAAAAAAAAAAAA==") << false << false;
        QTest::newRow("padding missing") << p.chopped(2) << false << false;
        QTest::newRow("garbage") << QStringLiteral("SF1:!!!!!!!!!!!!!!!!!!!!!!!!") << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }
    void fromQr()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromQrGivesKey);
        QFETCH(bool, keyFromQrGivesKey);
        const auto key = InheritanceKey::fromQr(text);
        QCOMPARE(key.has_value(), fromQrGivesKey);
        // The accepted rows are all built from p, so one expected key serves for them.
        if (key)
            QCOMPARE(key->bytes, keyOfRange(0xf0).bytes);
        QCOMPARE(RecoveryMaterial::keyFromQr(text).has_value(), keyFromQrGivesKey);
    }

    void generate()
    {
        const InheritanceKey a = InheritanceKey::generate();
        const InheritanceKey b = InheritanceKey::generate();
        QCOMPARE(a.bytes.size(), 16);
        // Two random 16-byte keys are equal with a chance of 1 in 2^128, so a match means that the
        // bytes are not random.
        QVERIFY(!(a.bytes == b.bytes));
    }

    void combinedHash()
    {
        const InheritanceKey a = keyOfRange(0);
        const InheritanceKey b = keyOfRange(16);
        const QString ab = hbtest::awaitTask(InheritanceKey::combinedHash(a, b));
        const QString ba = hbtest::awaitTask(InheritanceKey::combinedHash(b, a));
        // SHA-256 of "hearthbox-inheritance-v01|000102…0f|101112…1f".
        QCOMPARE(ab, QStringLiteral("0a0a943bf892a8c060fa29d8d6d1d68058b66f029dac2cbefa6fa7a9dc2f58ed"));
        // The order of the two keys counts: a caller that swaps them gets another hash.
        QVERIFY(ab != ba);
        QCOMPARE(hbtest::awaitTask(InheritanceKey::combinedHash(a, b)), ab);
        QVERIFY(QRegularExpression(QRegularExpression::anchoredPattern(u"[0-9a-f]{64}"_qs)).match(ba).hasMatch());
    }

    void hashLabelIsASetting_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("accepted");
        // A label has 26 characters, the closing bar included. Each refused row breaks one rule:
        // the 25 and 27 rows change the length, the others keep 26 characters and change a single
        // one.
        QTest::newRow("another valid label") << QStringLiteral("another-domain-label-0001|") << true;
        QTest::newRow("upper case") << QStringLiteral("Another-domain-label-0001|") << false;
        QTest::newRow("25 characters") << QStringLiteral("nother-domain-label-0001|") << false;
        QTest::newRow("27 characters") << QStringLiteral("aanother-domain-label-0001|") << false;
        QTest::newRow("no bar at the end") << QStringLiteral("another-domain-label-0001:") << false;
        QTest::newRow("not ASCII") << QStringLiteral("another-domain-label-000é|") << false;
        QTest::newRow("control character") << QStringLiteral("another-domain-label-000\t|") << false;
    }
    void hashLabelIsASetting()
    {
        QFETCH(QString, label);
        QFETCH(bool, accepted);
        const QString builtIn = inheritanceHashLabel();
        QCOMPARE(builtIn, QStringLiteral("hearthbox-inheritance-v01|"));
        QVERIFY(isValidInheritanceHashLabel(builtIn));
        const InheritanceKey a = keyOfRange(0);
        const InheritanceKey b = keyOfRange(16);
        const QString before = hbtest::awaitTask(InheritanceKey::combinedHash(a, b));
        QCOMPARE(setInheritanceHashLabel(label), accepted);
        QCOMPARE(inheritanceHashLabel(), accepted ? label : builtIn);
        // An accepted label must change the hash of the same two keys; a refused one must leave
        // the label and the hash as they were.
        QCOMPARE(hbtest::awaitTask(InheritanceKey::combinedHash(a, b)) != before, accepted);
        // Sets the label back, since it outlives this call: the next row begins by comparing it
        // with the built-in one.
        QVERIFY(setInheritanceHashLabel(builtIn));
    }

    void keyBytesCopiesAreDeep()
    {
        KeyBytes a(QByteArray("0123456789abcdef"));
        KeyBytes b = a;
        QCOMPARE(b, a);
        // The copy must have its own buffer. A plain QByteArray would share one until a write, so
        // equal contents alone would not show the difference.
        QVERIFY(b.data() != a.data());
        KeyBytes c = std::move(a);
        // Moving must leave the source empty, so that the key bytes do not stay behind in it.
        QVERIFY(a.isEmpty());
        QCOMPARE(c, b);
        b = KeyBytes(QByteArray("other"));
        QVERIFY(!(b == c));
    }
};

// Runs the tests without a GUI application. The moc file is included below because a class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSecretKey)
#include "test_secret_key.moc"
