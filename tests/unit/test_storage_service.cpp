/*
 * Runs the storage service against an in-memory secure store and the share service against the
 * preferences on disk, awaiting each coroutine to its end before the next step. The storage tests
 * act through the service and then look into the store's entries, so they check entry names and
 * leftovers as well as the values read back. Long values pass through a chunking store placed
 * between the service and the memory store. The settings tests share one persistent record
 * instead, so they delete it themselves, while the memory store is replaced before each test and
 * data row.
 */
#include <QTest>

#include "services/share_service.h"
#include "services/storage_service.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace {

using hbtest::awaitTask;

// Runs a call and tells whether it failed with the store's failure.
bool failsWithStoreError(QCoro::Task<void> &&task)
{
    // Any exception other than SecureStoreError leaves this helper, so a failure of another kind
    // is not counted as the expected one.
    try {
        awaitTask(std::move(task));
    } catch (const SecureStoreError &) {
        return true;
    }
    return false;
}

// Repeats the unit until it is long enough, then cuts. A 21-character unit asked for 5,000 is
// repeated 239 times to 5,019 and cut back. The length counts UTF-16 units, so an emoji counts as
// two and an odd length would cut one in half. The unit must not be empty, or the loop would not
// end.
QString longValue(const QString &unit, int characters)
{
    QString v;
    while (v.size() < characters)
        v += unit;
    return v.left(characters);
}

} // namespace

class TestStorageService : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> m_memory;
    // The service reads this through a callback, so changing it also changes the member seen by a
    // service that already exists.
    QString m_user;

    // The callback captures this fixture and not a copy of the member. Every service made within
    // one test shares the same memory store.
    StorageService storage()
    {
        return StorageService(m_memory, [this] { return m_user; });
    }

private slots:
    // Must run before a test touches the preferences, as it moves Qt's standard locations to test
    // directories and so keeps the settings tests off the user's own record.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before every test and every data row. The new store also drops the failing flag and the
    // size limit that a test may have set, so tests need not undo them.
    void init()
    {
        m_memory = std::make_shared<MemorySecureStore>();
        m_user = QStringLiteral("u-1");
    }

    // Each operation uses its own entry; the personal-key entries follow the
    // current member and are the bare prefixes without one.
    void entryNames_data()
    {
        // The entry word selects the operations in entryNames and must be one of the keys of its
        // table. The key column is the exact name expected in the store.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("key");
        // The app token and the session secret use the same entry whoever is signed in, so their
        // keys do not contain u-1.
        QTest::newRow("token") << u"token"_qs << u"u-1"_qs << u"token"_qs;
        QTest::newRow("session secret") << u"sessionSecret"_qs << u"u-1"_qs << u"sessionSecret"_qs;
        QTest::newRow("security key") << u"secret"_qs << u"u-1"_qs << u"sf_secret_u-1"_qs;
        QTest::newRow("phrase") << u"phrase"_qs << u"u-1"_qs << u"sf_phrase_u-1"_qs;
        QTest::newRow("data key") << u"data"_qs << u"u-1"_qs << u"sf_datakey_u-1"_qs;
        QTest::newRow("security key, nobody signed in") << u"secret"_qs << QString() << u"sf_secret_"_qs;
        QTest::newRow("phrase, nobody signed in") << u"phrase"_qs << QString() << u"sf_phrase_"_qs;
        QTest::newRow("data key, nobody signed in") << u"data"_qs << QString() << u"sf_datakey_"_qs;
    }
    // Takes one entry through its whole life: absent, written, overwritten, read, removed and
    // removed again. The same steps serve all five kinds, because the operations are called
    // through member pointers.
    void entryNames()
    {
        QFETCH(QString, entry);
        QFETCH(QString, user);
        QFETCH(QString, key);
        m_user = user;
        StorageService s = storage();
        using Get = QCoro::Task<std::optional<QString>> (StorageService::*)();
        using Post = QCoro::Task<void> (StorageService::*)(QString);
        using Del = QCoro::Task<void> (StorageService::*)();
        const QHash<QString, std::tuple<Get, Post, Del>> ops{
            {u"token"_qs, {&StorageService::getAppToken, &StorageService::postAppToken, &StorageService::delAppToken}},
            {u"sessionSecret"_qs,
             {&StorageService::getAppSessionSecret, &StorageService::postAppSessionSecret,
              &StorageService::delAppSessionSecret}},
            {u"secret"_qs, {&StorageService::getSecret, &StorageService::postSecret, &StorageService::delSecret}},
            {u"phrase"_qs, {&StorageService::getPhrase, &StorageService::postPhrase, &StorageService::delPhrase}},
            {u"data"_qs, {&StorageService::getData, &StorageService::postData, &StorageService::delData}},
        };
        // A word that is not in the table would yield null member pointers, and calling through
        // them is undefined. Add a new kind to the table and to the rows together.
        const auto [get, post, del] = ops.value(entry);

        QCOMPARE(awaitTask((s.*get)()), std::nullopt);
        awaitTask((s.*post)(u"first"_qs));
        awaitTask((s.*post)(u"second"_qs));
        // Comparing the whole map shows that the second write replaced the first and that no other
        // entry was created on the side.
        QCOMPARE(m_memory->entries, (QMap<QString, QString>{{key, u"second"_qs}}));
        QCOMPARE(awaitTask((s.*get)()), std::optional<QString>(u"second"_qs));
        awaitTask((s.*del)());
        QVERIFY(m_memory->entries.isEmpty());
        QCOMPARE(awaitTask((s.*get)()), std::nullopt);
        awaitTask((s.*del)()); // removing a missing entry is no error
    }

    // One service object serves both members here. If it kept the member from its construction,
    // the first read after the switch would return the secret of u-1.
    void memberIsReadAtEachCall()
    {
        StorageService s = storage();
        awaitTask(s.postSecret(u"of u-1"_qs));
        m_user = u"u-2"_qs;
        QCOMPARE(awaitTask(s.getSecret()), std::nullopt);
        awaitTask(s.postSecret(u"of u-2"_qs));
        QCOMPARE(m_memory->entries.value(u"sf_secret_u-1"_qs), u"of u-1"_qs);
        QCOMPARE(m_memory->entries.value(u"sf_secret_u-2"_qs), u"of u-2"_qs);
    }

    // Two-factor sign-in is needed unless the stored text is exactly YES. A missing entry, another
    // case or a trailing space all keep it required.
    void checkNeedTwoAuth_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("needed");
        QTest::newRow("missing") << std::optional<QString>() << true;
        QTest::newRow("empty") << std::optional<QString>(u""_qs) << true;
        QTest::newRow("lower case yes") << std::optional<QString>(u"yes"_qs) << true;
        QTest::newRow("with a space") << std::optional<QString>(u"YES "_qs) << true;
        QTest::newRow("YES") << std::optional<QString>(u"YES"_qs) << false;
    }
    void checkNeedTwoAuth()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, needed);
        StorageService s = storage();
        if (stored)
            awaitTask(s.postNeedTwoAuth(u"member-7"_qs, *stored));
        // The entry is named after the member passed as argument; m_user is u-1 during this test
        // and plays no part in the key.
        QCOMPARE(m_memory->entries.keys(), stored ? QStringList{u"needtwoauth_member-7"_qs} : QStringList());
        QCOMPARE(awaitTask(s.checkNeedTwoAuth(u"member-7"_qs)), needed);
        // Nothing was written for member-8, so the answer stored for member-7 must not carry over.
        QCOMPARE(awaitTask(s.checkNeedTwoAuth(u"member-8"_qs)), true);
    }

    void failuresReachTheCaller()
    {
        m_memory->failing = true;
        StorageService s = storage();
        QVERIFY(failsWithStoreError(s.postAppToken(u"t"_qs)));
        QVERIFY(failsWithStoreError(s.delData()));
        // The helper takes tasks without a result, so the calls that return a value are checked
        // with Qt's macro instead.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(s.getAppSessionSecret()));
        // A failing store must raise its error here and not be answered with true as a missing
        // entry is.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(s.checkNeedTwoAuth(u"u"_qs)));
    }

    // A store that refuses entries over 2,560 bytes, as Windows does, keeps
    // values of any length through the chunked store.
    void longValuesSurvive_data()
    {
        // The expected counts follow from at most 2,000 UTF-8 bytes for each chunk. 5,000 ASCII
        // characters give 2,000 + 2,000 + 1,000, so three. The accented letters take two bytes
        // each, 10,000 in all, so five.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("chunks"); // 0: stored as it is
        QTest::newRow("short") << u"abc"_qs << 0;
        QTest::newRow("exactly one chunk") << QString(2000, u'a') << 0;
        QTest::newRow("one byte more") << QString(2001, u'a') << 2;
        QTest::newRow("5,000 characters") << longValue(u"eyJhbGciOiJIUzI1NiJ9."_qs, 5000) << 3;
        QTest::newRow("5,000 accented characters") << longValue(u"é"_qs, 5000) << 5;
        QTest::newRow("5,000 characters of emoji") << longValue(u"🔑"_qs, 5000) << 5;
        // One byte for the letter and 499 emoji of four bytes make 1,997. The 500th would end at
        // byte 2,001, so it has to move whole into the second chunk.
        QTest::newRow("emoji across a chunk boundary") << u"a"_qs + longValue(u"👪"_qs, 1000) << 2;
        // This short value would be taken for a header when read back if it were stored as it is,
        // so it goes into a chunk of its own behind a real header.
        QTest::newRow("begins like a chunk header") << u"\u0001hb-chunks:2"_qs << 1;
    }
    void longValuesSurvive()
    {
        QFETCH(QString, value);
        QFETCH(int, chunks);
        m_memory->maxValueBytes = 2560;
        // Shows first that the memory store enforces its limit: 2,561 bytes is one too many.
        // Without this the rest could pass with no chunking at all.
        QVERIFY(failsWithStoreError(m_memory->write(u"direct"_qs, QString(2561, u'x'))));

        StorageService s(std::make_shared<ChunkedSecureStore>(m_memory), [] { return QString(); });
        awaitTask(s.postAppToken(value));
        QCOMPARE(awaitTask(s.getAppToken()), std::optional<QString>(value));
        int parts = 0;
        for (auto it = m_memory->entries.cbegin(); it != m_memory->entries.cend(); ++it) {
            QVERIFY(it.value().toUtf8().size() <= 2000);
            // The replacement character would appear where a cut fell inside a character, since
            // the incomplete bytes cannot be decoded.
            QVERIFY(!it.value().contains(QChar(0xFFFD)));
            // Adds one for each chunk entry. The header sits under the plain name token and is not
            // counted.
            parts += it.key().startsWith(u"token#"_qs);
        }
        QCOMPARE(parts, chunks);

        // Overwriting with a short value and removing leave no chunk behind.
        awaitTask(s.postAppToken(u"short"_qs));
        QCOMPARE(m_memory->entries, (QMap<QString, QString>{{u"token"_qs, u"short"_qs}}));
        // The long value is written again so that the removal has chunks to clear away, not just
        // the single short entry.
        awaitTask(s.postAppToken(value));
        awaitTask(s.delAppToken());
        QVERIFY(m_memory->entries.isEmpty());
    }

    // With chunks of 10 bytes, 45 letters need five and 25 need three, each time plus the header.
    // The two surplus chunks of the first write must disappear with the second.
    void fewerChunksReplaceMore()
    {
        ChunkedSecureStore chunked(m_memory, 10);
        awaitTask(chunked.write(u"k"_qs, QString(45, u'a')));
        QCOMPARE(m_memory->entries.size(), 1 + 5);
        awaitTask(chunked.write(u"k"_qs, QString(25, u'b')));
        QCOMPARE(m_memory->entries.size(), 1 + 3);
        QCOMPARE(awaitTask(chunked.read(u"k"_qs)), std::optional<QString>(QString(25, u'b')));
        QVERIFY(!m_memory->entries.contains(ChunkedSecureStore::chunkKey(u"k"_qs, 4)));
    }

    // A lost chunk or an unreadable chunk count must raise an error; returning the remaining text
    // would pass off a shortened secret as the real one.
    void damagedChunkedValueFails()
    {
        ChunkedSecureStore chunked(m_memory, 10);
        awaitTask(chunked.write(u"k"_qs, QString(25, u'a')));
        m_memory->entries.remove(ChunkedSecureStore::chunkKey(u"k"_qs, 2));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(chunked.read(u"k"_qs)));
        m_memory->entries.insert(u"k"_qs, u"\u0001hb-chunks:x"_qs);
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(chunked.read(u"k"_qs)));
        // A damaged entry can still be replaced and removed.
        awaitTask(chunked.write(u"k"_qs, u"fresh"_qs));
        QCOMPARE(awaitTask(chunked.read(u"k"_qs)), std::optional<QString>(u"fresh"_qs));
    }

    // ------------------------------------------------------------ settings

    void settingsRecord_data()
    {
        // Fields absent from the stored JSON are expected as an empty text or 0, so a record that
        // holds just the language is still valid.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("formatDate");
        QTest::addColumn<qint64>("indexDesign");
        QTest::addColumn<qint64>("indexColor");
        QTest::newRow("language only") << u"{\"language\":\"fr\"}"_qs << u"fr"_qs << QString() << qint64(0) << qint64(0);
        QTest::newRow("whole record")
            << u"{\"language\":\"es\",\"formatDate\":\"eu\",\"indexDesign\":3,\"indexColor\":1}"_qs << u"es"_qs
            << u"eu"_qs << qint64(3) << qint64(1);
        QTest::newRow("empty object") << u"{}"_qs << QString() << QString() << qint64(0) << qint64(0);
    }
    void settingsRecord()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, formatDate);
        QFETCH(qint64, indexDesign);
        QFETCH(qint64, indexColor);
        ShareService share;
        // The preferences outlive the process, so a record left by an interrupted run has to go
        // before the first-start check.
        awaitTask(share.delCurrentSetting());
        QCOMPARE(awaitTask(share.getCurrentSetting()).has_value(), false); // a first start
        awaitTask(share.postCurrentSetting(stored));
        // A second service object does the reading, so the value must come from the preferences
        // and not from something the first object kept.
        const std::optional<ShareSettingModel> got = awaitTask(ShareService().getCurrentSetting());
        QVERIFY(got);
        QCOMPARE(got->language, language);
        QCOMPARE(got->formatDate, formatDate);
        QCOMPARE(got->indexDesign, indexDesign);
        QCOMPARE(got->indexColor, indexColor);
        awaitTask(share.delCurrentSetting());
        QCOMPARE(awaitTask(share.getCurrentSetting()).has_value(), false);
        awaitTask(share.delCurrentSetting()); // removing an absent record is no error
    }

    void settingsLiveInTestPreferences()
    {
        ShareService share;
        awaitTask(share.postCurrentSetting(u"{\"language\":\"en\"}"_qs));
        QSettings settings(u"Hearthbox"_qs, u"Hearthbox"_qs);
        QVERIFY(settings.fileName().contains(u".qttest"_qs));
        // Reads the raw preference past the service. The key must match the service's letter for
        // letter, since another spelling would find no value.
        QCOMPARE(settings.value(u"setttings"_qs).toString(), u"{\"language\":\"en\"}"_qs);
        awaitTask(share.delCurrentSetting());
    }

    void unreadableSettingsFail_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << u"language=fr"_qs;
        QTest::newRow("empty text") << QString();
        QTest::newRow("a list") << u"[\"fr\"]"_qs;
        QTest::newRow("a number where a text belongs") << u"{\"language\":5}"_qs;
    }
    // Storing accepts each of these texts without complaint; the error comes with the reading. A
    // record that is present but unreadable is thus told apart from an absent one, which gives no
    // value.
    void unreadableSettingsFail()
    {
        QFETCH(QString, stored);
        ShareService share;
        awaitTask(share.postCurrentSetting(stored));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(share.getCurrentSetting()));
        // Removes the bad text so that it does not reach the next row or test through the shared
        // preferences.
        awaitTask(share.delCurrentSetting());
    }
};

QTEST_GUILESS_MAIN(TestStorageService)
#include "test_storage_service.moc"
