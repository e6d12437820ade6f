// The personal key's helpers: reading a typed or scanned security key, the
// suggested phrases, and the Argon2id data key (its known values, the trimmed
// phrase, and the derivation off the calling thread).
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "helpers/personal_key.h"

#include "support/await_task.h"

namespace {
// Bytes 0x00 to 0x0F in order, sixteen in all. The derivation tests use them as the security key,
// so changing them breaks the fixed derived keys as well as the reading rows.
QByteArray range16()
{
    QByteArray b;
    for (int i = 0; i < 16; ++i)
        b.append(char(i));
    return b;
}
} // namespace

// A slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name
// without that ending once per row. No state is kept in the class, so each test builds its own
// key.
class TestPersonalKey : public QObject {
    Q_OBJECT

private slots:
    void readsSecurityKey_data()
    {
        QTest::addColumn<QString>("text");
        // An empty array stands for std::nullopt here, so one column covers both outcomes.
        QTest::addColumn<QByteArray>("bytes"); // empty: refused

        const QByteArray r = range16();
        // Eight groups of four hexadecimal digits make 32 digits, two per byte, hence 16 bytes.
        // Hyphens, spaces and letter case do not matter to the reader.
        QTest::newRow("readable") << u"0001-0203-0405-0607-0809-0A0B-0C0D-0E0F"_qs << r;
        QTest::newRow("lower case, spaces") << u"0001 0203 0405 0607 0809 0a0b 0c0d 0e0f"_qs << r;
        QTest::newRow("bare digits, surrounding white space")
            << u"\n  000102030405060708090a0b0c0d0e0f \t"_qs << r;
        QTest::newRow("QR text") << u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs << r;
        QTest::newRow("QR text trimmed") << u"  SF1:AAECAwQFBgcICQoLDA0ODw==\n"_qs << r;
        // These bytes give "+/+/" at the start of standard Base64. The QR text writes them as
        // "-_-_", so a decoder that knows just the standard alphabet fails this row.
        QTest::newRow("QR url-safe alphabet") << u"SF1:-_-_777_ABEiM0RVZneImQ=="_qs
                                              << QByteArray::fromHex("fbffbfefbeff00112233445566778899");
        // Not 16 bytes after the prefix: the hex rule reads the whole text,
        // and "SF1:" brings two more digits.
        QTest::newRow("QR prefix with hex") << u"SF1:000102030405060708090A0B0C0D0E0F"_qs << QByteArray();
        // Twenty Base64 characters without padding decode to 15 bytes, one short of a key. Read as
        // hexadecimal the text does not reach 32 digits either, so both ways of reading refuse it.
        QTest::newRow("QR of 15 bytes") << u"SF1:AAECAwQFBgcICQoLDA0O"_qs << QByteArray();
        QTest::newRow("31 digits") << u"0001-0203-0405-0607-0809-0A0B-0C0D-0E0"_qs << QByteArray();
        QTest::newRow("33 digits") << u"0001-0203-0405-0607-0809-0A0B-0C0D-0E0F0"_qs << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        // The letters e and d are hexadecimal digits, so the text is refused for their number, not
        // for having none.
        QTest::newRow("no digits") << u"hello world"_qs << QByteArray();
    }
    void readsSecurityKey()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<KeyBytes> key = personalkey::readSecurityKey(text);
        if (bytes.isEmpty()) {
            QVERIFY(!key);
        } else {
            QVERIFY(key);
            QCOMPARE(key->view().toByteArray(), bytes);
        }
    }

    // Ties the printed forms to the reader: what secretKeyReadable() and qrPayload() write,
    // readSecurityKey() must take back unchanged.
    void textFormsOfOneKey()
    {
        RecoveryMaterial m{KeyBytes(QByteArray::fromHex("fbffbfefbeff00112233445566778899")), u"x"_qs};
        QCOMPARE(m.secretKeyReadable(), u"FBFF-BFEF-BEFF-0011-2233-4455-6677-8899"_qs);
        QCOMPARE(keytext::qrPayload(m.secretKey.view()), u"SF1:-_-_777_ABEiM0RVZneImQ=="_qs);
        // The same bytes in standard Base64 differ from the QR text in their alphabet, which shows
        // that the QR form is not plain toBase64() behind a prefix.
        QCOMPARE(m.secretKey.view().toByteArray().toBase64(), QByteArray("+/+/071/CDDxZ1WJJseQaB=="));
        // Both printed forms read back to the same bytes.
        QCOMPARE(personalkey::readSecurityKey(m.secretKeyReadable())->view().toByteArray(),
                 m.secretKey.view().toByteArray());
        QCOMPARE(personalkey::readSecurityKey(keytext::qrPayload(m.secretKey.view()))->view().toByteArray(),
                 m.secretKey.view().toByteArray());
    }

    // Fixed outputs pin the whole derivation. If a cost setting, the salt or the text encoding
    // changed, the same key and phrase would give another data key, and values sealed under the
    // old one would no longer open.
    void derivesKnownKeys_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("ascii phrase") << u"river-lamp-horse-banana-mountain"_qs
                                      << QByteArray::fromBase64("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
        // The two spaces on each side are dropped before the phrase is hashed, and é enters as its
        // two UTF-8 bytes. This row and the next must therefore give one and the same key.
        QTest::newRow("trimmed, UTF-8") << u"  café  "_qs
                                        << QByteArray::fromHex(
                                               "6ad4d66199552bdf121f1a0ebbc497120a2da905a3fce8a528b36724f2061485");
        QTest::newRow("same once trimmed") << u"café"_qs
                                           << QByteArray::fromHex(
                                                  "6ad4d66199552bdf121f1a0ebbc497120a2da905a3fce8a528b36724f2061485");
    }
    void derivesKnownKeys()
    {
        QFETCH(QString, phrase);
        QFETCH(QByteArray, key);
        const KeyBytes derived = personalkey::deriveDataKey(KeyBytes(range16()), phrase);
        QCOMPARE(derived.view().toByteArray(), key);
    }

    void refusesASecurityKeyOfAnotherLength()
    {
        // QFAIL records a failure and returns from the slot, so a derivation that accepts 15 bytes
        // cannot pass unnoticed.
        try {
            personalkey::deriveDataKey(KeyBytes(QByteArray(15, 'a')), u"phrase"_qs);
            QFAIL("no failure");
        } catch (const SecretError &e) {
            QCOMPARE(e.kind(), SecretError::Kind::KeyLength);
        }
    }

    // The event loop keeps turning while the key is derived, and the result
    // is the same as the direct derivation.
    void derivesOffTheCallingThread()
    {
        // A timer with interval 0 fires on each turn of the event loop, so the count shows whether
        // the loop ran while awaitTask waited.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        const KeyBytes derived = hbtest::awaitTask(
            personalkey::deriveDataKeyInBackground(KeyBytes(range16()), u"river-lamp-horse-banana-mountain"_qs));
        timer.stop();
        // Same phrase and key as the "ascii phrase" row, hence the same expected value.
        QCOMPARE(derived.view().toByteArray().toBase64(), QByteArray("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU="));
        // A derivation that blocked this thread could still leave room for a single tick, so more
        // than one is required. The count is printed on failure.
        QVERIFY2(ticks > 1, qPrintable(QString::number(ticks)));
    }

    // An exception thrown by the background work must travel through the task and come out of
    // awaitTask with its type and kind intact. Three bytes are refused just as the 15 above.
    void backgroundFailureReachesTheCaller()
    {
        try {
            hbtest::awaitTask(personalkey::deriveDataKeyInBackground(KeyBytes(QByteArray(3, 'a')), u"p"_qs));
            QFAIL("no failure");
        } catch (const SecretError &e) {
            QCOMPARE(e.kind(), SecretError::Kind::KeyLength);
        }
    }

    void wordLists_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("at28");
        QTest::addColumn<QString>("last");
        QTest::newRow("en") << u"en"_qs << u"river"_qs << u"hourglass"_qs << u"volcano"_qs;
        QTest::newRow("fr") << u"fr"_qs << u"riviere"_qs << u"sablier"_qs << u"volcan"_qs;
        QTest::newRow("es") << u"es"_qs << u"río"_qs << u"reloj de arena"_qs << u"volcán"_qs;
        // A language without a list of its own falls back to the English words.
        QTest::newRow("other language reads English") << u"de"_qs << u"river"_qs << u"hourglass"_qs << u"volcano"_qs;
    }
    void wordLists()
    {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, at28);
        QFETCH(QString, last);
        const QStringList &words = personalkey::phraseWords(language);
        QCOMPARE(words.size(), 40);
        QCOMPARE(words.first(), first);
        QCOMPARE(words.at(28), at28);
        QCOMPARE(words.last(), last);
        // Forty distinct words: a duplicate would shrink the set and also make the last check
        // below impossible to meet.
        QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), 40);

        // Suggestions: five words of the list joined by "-"; over many draws
        // every word comes up (a draw that missed some indices would not).
        QSet<QString> seen;
        // 400 phrases of five words are 2000 draws, about 50 for each of the 40 words. With an
        // even draw, the chance of missing a word is negligible.
        for (int i = 0; i < 400; ++i) {
            // Splitting at "-" gives five parts because the words themselves hold no hyphen.
            // Spaces are allowed, as in "reloj de arena"; a hyphenated word would yield a sixth
            // part.
            const QStringList parts = personalkey::generateSecretPhrase(language).split(u'-');
            QCOMPARE(parts.size(), 5);
            for (const QString &p : parts) {
                QVERIFY2(words.contains(p), qPrintable(p));
                seen.insert(p);
            }
        }
        QCOMPARE(seen.size(), 40);
    }
};

// Creates a QCoreApplication without a GUI, which is enough for the timer and the event loop used
// above. The moc include has to follow the class, since Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestPersonalKey)
#include "test_personal_key.moc"
