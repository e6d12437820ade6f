// The vault's texts and helpers: the French and Spanish catalogues against
// the type table, pwdTr's exact lookup, titles, field order, the Wi-Fi QR
// text, decryption of an entry's values with a stored personal key, the
// favourite change against the stand-in, and the clipboard slot that takes a
// copied secret back after 30 s.
#include <QSet>
#include <QTest>
#include <QTimer>

#include "helpers/pwd_helpers.h"
#include "helpers/pwd_texts.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/pwd_vault.h"
#include "services/secret_clipboard.h"
#include "services/secret_service.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"

using hbtest::awaitTask;

namespace {

// The personal key of these tests and a value sealed with it.
const QString kDataKey = QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
// Opens to "hunter2" under kDataKey. The two constants belong together: change one and the
// decryption tests fail. The text after the five characters "enc1:" is Base64.
const QString kHunter2 = QStringLiteral("enc1:AAECAwQFBgcICQoLeIFPpCYfAO6/vFVlIBy9Y1BfJ3lhbE0=");

// Builds an entry from newPwdModel() with the given type and values. Order and repeated codes are
// kept, and neither the type nor the codes are checked, so tests can pass unknown ones.
PwdModel entryOf(const QString &type, const QList<std::pair<QString, QString>> &values)
{
    PwdModel e = newPwdModel();
    e.keyPwdType = type;
    for (const auto &[code, value] : values)
        e.lstValues.append(LabelModel{code, value});
    return e;
}

// Flattens the type table into the texts that need a translation: names, descriptions, labels,
// hints and options. Empty texts and repeats stay in, so callers must allow for both.
QStringList englishTexts()
{
    QStringList out;
    for (const PwdType &t : pwdTypes()) {
        out << t.name << t.description;
        for (const PwdField &f : t.fields)
            out << f.label << f.hint << f.options;
    }
    return out;
}

} // namespace

class TestPwdHelpers : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Started once in initTestCase(); tests change its replies through server(), and init() clears
    // those changes.
    standin::Backend backend;

    // Puts a complete personal key in the secure store, under the user who is current at the time
    // of the call. The secret and phrase entries are fixed texts; the data key is what differs
    // between tests.
    void storeKey(const QString &dataKey)
    {
        const QString user = MemoryDataProvider::instance().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + user, QStringLiteral("c2VjdXJpdHk="));
        secure->entries.insert(StorageService::phrasePrefix + user, QStringLiteral("phrase"));
        secure->entries.insert(StorageService::dataKeyPrefix + user, dataKey);
    }

    // Reads the key back through SecretService, the way the application does, so storeKey() must
    // come first. A missing key is a mistake in the test itself, hence qFatal instead of a failed
    // check.
    SecretKey storedKey()
    {
        const std::optional<SecretKey> key = awaitTask(SecretService().getKey());
        if (!key)
            qFatal("no personal key stored");
        return *key;
    }

private slots:
    void initTestCase()
    {
        SecureStore::setShared(secure);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
    }
    // Qt Test calls this before each test function and again before each data row. Language,
    // session and user set by one row are dropped, and the refusal set up in the favourite test
    // does not reach the next one.
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
    }
    // Clears the shared pointers while the test object still exists. The clipboard goes too,
    // because clipboardSlot() leaves its own board installed.
    void cleanupTestCase()
    {
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
        Clipboard::setInstance(nullptr);
    }

    // ---- texts ----

    void cataloguesShareTheirKeys()
    {
        const QList<LabelModel> &fr = pwdTextsFR();
        const QList<LabelModel> &es = pwdTextsES();
        QCOMPARE(fr.size(), 116);
        // Must hold before the loop, which uses one index for both lists; QCOMPARE leaves the slot
        // when it fails.
        QCOMPARE(es.size(), fr.size());
        QSet<QString> keys;
        for (int i = 0; i < fr.size(); ++i) {
            // Compares codes position by position, so the two catalogues must share their order as
            // well as their set of keys.
            QCOMPARE(es[i].code, fr[i].code);
            // A repeated code would leave one of its two rows unreachable for a lookup by text.
            QVERIFY2(!keys.contains(fr[i].code), qPrintable(fr[i].code));
            keys.insert(fr[i].code);
            QVERIFY2(!fr[i].value.isEmpty() && !es[i].value.isEmpty(), qPrintable(fr[i].code));
        }
    }

    // Every English text of the type table has a row, except the empty text
    // and the proper names; and every row is a text of the table ("None"
    // aside, which no option uses).
    void cataloguesCoverTheTypeTable()
    {
        // These read the same in each language. They must have no row, and pwdTr then returns them
        // as they are.
        const QSet<QString> properNames{"Visa", "Mastercard", "American Express", "Discover", "WPA3", "WPA2", "WPA",
                                        "WEP", "Gmail", "Outlook", "iCloud", "Yahoo", "Proton"};
        QSet<QString> keys;
        for (const LabelModel &row : pwdTextsFR())
            keys.insert(row.code);
        const QStringList texts = englishTexts();
        for (const QString &text : texts) {
            if (text.isEmpty() || properNames.contains(text))
                QVERIFY2(!keys.contains(text), qPrintable(text));
            else
                QVERIFY2(keys.contains(text), qPrintable(QStringLiteral("no row for: ") + text));
        }
        // The opposite direction: a row whose English text has been reworded or removed in the
        // table shows up here as stray.
        const QSet<QString> all(texts.begin(), texts.end());
        for (const QString &key : keys)
            QVERIFY2(all.contains(key) || key == QLatin1String("None"), qPrintable(QStringLiteral("stray row: ") + key));
    }

    void translates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en known") << "en" << "Card type" << "Card type";
        QTest::newRow("en unknown") << "en" << "Whatever" << "Whatever";
        QTest::newRow("fr label") << "fr" << "Card type" << "Type de carte";
        QTest::newRow("fr date hint") << "fr" << "MM/YY" << "MM/AA";
        QTest::newRow("es date hint") << "es" << "MM/YY" << "MM/AA";
        QTest::newRow("fr proper name") << "fr" << "Visa" << "Visa";
        // The lookup is exact. "card type" and " Card type" match no row and come back untouched,
        // neither translated nor trimmed.
        QTest::newRow("fr other case") << "fr" << "card type" << "card type";
        QTest::newRow("fr leading space") << "fr" << " Card type" << " Card type";
        // Choice values are stored in English and translated for display, so they go through the
        // same lookup as labels.
        QTest::newRow("fr stored value") << "fr" << "Computer" << "Ordinateur";
        QTest::newRow("es stored value") << "es" << "Computer" << "Ordenador";
        QTest::newRow("es same text") << "es" << "IBAN / SWIFT" << "IBAN / SWIFT";
        QTest::newRow("fr empty") << "fr" << "" << "";
        QTest::newRow("other language") << "de" << "Card type" << "Card type";
    }
    void translates()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // pwdTr takes no language argument and follows the provider's setting; init() resets it
        // before the next row.
        MemoryDataProvider::instance().setLanguage(language);
        QCOMPARE(pwdTr(text), expected);
    }

    // ---- order and titles ----

    void equalOrdersKeepTableOrder()
    {
        // LOGIN and USERNAME have equal order numbers, so their relative place comes from the
        // table. An unstable sort could swap them.
        const QList<PwdField> fields = pwdSortedFields(*findPwdType(QStringLiteral("website")));
        QStringList keys;
        for (const PwdField &f : fields)
            keys << f.key;
        QCOMPARE(keys, QStringList({"URL", "LOGIN", "USERNAME", "PASSWORD", "TOTP_KEY", "BACKUP_CODES", "NOTES"}));
    }

    // The title is the first usable value in field order and the subtitle is the second. Hidden
    // fields and blank values are passed over.
    void titles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<PwdValues>("values");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // No type is found for this code, and pwdTitles() must accept that and return two empty
        // texts.
        QTest::newRow("unknown type") << "en" << "bogus" << PwdValues{{"URL", "x"}} << "" << "";
        // The password is hidden and must not show up in a title, so the URL takes its place,
        // without its surrounding blanks.
        QTest::newRow("hidden password skipped")
            << "en" << "website" << PwdValues{{"PASSWORD", "pw"}, {"URL", "  example.com "}} << "example.com" << "";
        // The blank TITLE counts as missing, so CONTENT moves up, cut at its line break: "Line
        // one\nLine two" becomes "Line one".
        QTest::newRow("first line of a note")
            << "en" << "secure_note" << PwdValues{{"TITLE", "   "}, {"CONTENT", "Line one\nLine two"}} << "Line one"
            << "";
        QTest::newRow("select in English")
            << "en" << "bank_account" << PwdValues{{"BANK", "Chase"}, {"ACCOUNT_TYPE", "Checking"}} << "Chase"
            << "Checking";
        // Same stored values as the row above; just the choice is translated, while "Chase" is
        // free text and stays.
        QTest::newRow("select in French")
            << "fr" << "bank_account" << PwdValues{{"BANK", "Chase"}, {"ACCOUNT_TYPE", "Checking"}} << "Chase"
            << "Compte courant";
        // Three values qualify, but a title and a subtitle take two. SSID and LOCATION come before
        // NOTES in field order, so the note is left out.
        QTest::newRow("two of many")
            << "en" << "wifi" << PwdValues{{"SSID", "Home"}, {"LOCATION", "Attic"}, {"NOTES", "n"}} << "Home"
            << "Attic";
    }
    void titles()
    {
        QFETCH(QString, language);
        QFETCH(QString, type);
        QFETCH(PwdValues, values);
        MemoryDataProvider::instance().setLanguage(language);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const auto [t, s] = pwdTitles(findPwdType(type), values);
        QCOMPARE(t, title);
        QCOMPARE(s, subtitle);
    }

    // ---- Wi-Fi ----

    void wifiPayload_data()
    {
        // Expected texts follow the Wi-Fi QR notation: T is the security, S the network name, P
        // the password and H the hidden flag, with ";;" at the end.
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("security");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open") << "Home" << "" << "NONE" << false << "WIFI:T:nopass;S:Home;;";
        // " wpa2 " is trimmed and matched without regard to case, giving T:WPA. Colon, quote,
        // semicolon and backslash each get a backslash in front; unescaped, a semicolon in the
        // password would end the field early.
        QTest::newRow("escaped, trimmed security")
            << QStringLiteral("Café:1") << "a\"b;c\\d" << " wpa2 " << false
            << QStringLiteral("WIFI:T:WPA;S:Café\\:1;P:a\\\"b\\;c\\\\d;;");
        // Without a password the network is written as open even though WEP was given, and the P
        // field is dropped.
        QTest::newRow("hidden, no password") << "Net" << "" << "WEP" << true << "WIFI:T:nopass;S:Net;H:true;;";
        QTest::newRow("wep lower case") << "Net" << "k3y" << "wep" << false << "WIFI:T:WEP;S:Net;P:k3y;;";
        // The reverse case: with security NONE a password that was filled in is not put in the
        // code.
        QTest::newRow("password of an open network") << "Net" << "pw" << "NONE" << false << "WIFI:T:nopass;S:Net;;";
        // Blanks in a password are part of it, so " pw " is kept as typed, unlike the security
        // text. The comma in the name is escaped.
        QTest::newRow("empty security is WPA") << "a,b" << " pw " << "" << false << "WIFI:T:WPA;S:a\\,b;P: pw ;;";
    }
    void wifiPayload()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, password);
        QFETCH(QString, security);
        QFETCH(bool, hidden);
        QFETCH(QString, expected);
        QCOMPARE(pwdWifiQrPayload(ssid, password, security, hidden), expected);
    }

    // ---- decryption ----

    void decryptsWithTheStoredKey()
    {
        storeKey(kDataKey);
        // URL is stored as plain text and PASSWORD as a sealed one. A value without the "enc1:"
        // prefix passes through unchanged.
        const PwdModel e = entryOf("website", {{"URL", "example.com"}, {"PASSWORD", kHunter2}});
        const PwdValues values = awaitTask(pwdDecryptValues(e, storedKey()));
        QCOMPARE(values.value("PASSWORD"), QStringLiteral("hunter2"));
        QCOMPARE(values.value("URL"), QStringLiteral("example.com"));
    }

    void oneBadValueFailsTheCall_data()
    {
        QTest::addColumn<QString>("bad");
        QString altered = kHunter2;
        // Skips the five characters of "enc1:" and takes the middle of the rest: 53 characters in
        // all, so 5 + 48 / 2 = 29.
        const int middle = 5 + (altered.size() - 5) / 2;
        // Position 29 holds 'A', which becomes 'B'. The text is still well-formed Base64 of the
        // same length, so the failure has to come from opening the value, not from decoding it.
        altered[middle] = altered[middle] == u'A' ? u'B' : u'A';
        QTest::newRow("one Base64 character changed") << altered;
        QTest::newRow("not Base64") << QStringLiteral("enc1:not base64!");
        // Four Base64 characters decode cleanly to three bytes, too few for a sealed value.
        QTest::newRow("too short") << QStringLiteral("enc1:AAAA");
    }
    void oneBadValueFailsTheCall()
    {
        QFETCH(QString, bad);
        storeKey(kDataKey);
        QList<std::pair<QString, QString>> values;
        // Ten good values, with the bad one then inserted at index 5, leave five good ones on each
        // side. The call must throw instead of returning the ten that can be opened.
        for (int i = 0; i < 10; ++i)
            values.append({QStringLiteral("K%1").arg(i), kHunter2});
        values.insert(5, {QStringLiteral("BAD"), bad});
        const PwdModel e = entryOf("secure_note", values);
        QVERIFY_THROWS_EXCEPTION(SecretError, awaitTask(pwdDecryptValues(e, storedKey())));
    }

    void wrongKeyFails()
    {
        // Another key of the same 32 bytes, properly encoded. The key is therefore accepted as
        // such, and the error arises when the value is opened with it.
        storeKey(QString::fromLatin1(QByteArray(32, 'x').toBase64()));
        const PwdModel e = entryOf("website", {{"PASSWORD", kHunter2}});
        QVERIFY_THROWS_EXCEPTION(SecretError, awaitTask(pwdDecryptValues(e, storedKey())));
    }

    void onlyVisibleAndOrder()
    {
        storeKey(kDataKey);
        // Backup codes stored without encryption are left out all the same.
        const PwdModel site = entryOf("website", {{"URL", "u"},
                                                  {"PASSWORD", kHunter2},
                                                  {"TOTP_KEY", kHunter2},
                                                  {"BACKUP_CODES", "1111"},
                                                  {"EXTRA", "kept"},
                                                  {"NOTES", "first"},
                                                  {"NOTES", "second"}});
        // The third argument leaves out fields the type marks as hidden: PASSWORD, TOTP_KEY and
        // BACKUP_CODES. EXTRA is not a field of the type and is kept. NOTES is stored twice, and
        // the later value wins.
        const PwdValues visible = awaitTask(pwdDecryptValues(site, storedKey(), true));
        QCOMPARE(visible, (PwdValues{{"URL", "u"}, {"EXTRA", "kept"}, {"NOTES", "second"}}));
        // An unknown type hides nothing.
        PwdModel unknown = site;
        // Type codes are case-sensitive, so "Website" finds no type and there are no field flags
        // to go by.
        unknown.keyPwdType = QStringLiteral("Website");
        const PwdValues all = awaitTask(pwdDecryptValues(unknown, storedKey(), true));
        QCOMPARE(all.value("PASSWORD"), QStringLiteral("hunter2"));
        QCOMPARE(all.value("BACKUP_CODES"), QStringLiteral("1111"));
        // Seven stored values, with the two NOTES sharing one key, leave six.
        QCOMPARE(all.size(), 6);
    }

    // ---- favourite ----

    void favouriteFollowsTheReply_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("stored") << true;
        QTest::newRow("refused") << false;
    }
    void favouriteFollowsTheReply()
    {
        QFETCH(bool, accepted);
        // The session's token and secret must be in the provider before AppService is asked for
        // the family and the user, as those calls are made in its name.
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        MemoryDataProvider &data = MemoryDataProvider::instance();
        data.setToken(QString::fromLatin1(session->token));
        data.setSessionSecret(QString::fromLatin1(session->sessionSecret));
        data.setCurrentFamily(awaitTask(AppService().getFamily()));
        data.setCurrentUser(awaitTask(AppService().getUser()));
        // No personal key is stored in this test: changing the favourite flag must work without
        // opening the sealed password.
        PwdModel e = entryOf("wifi", {{"SSID", "Home"}, {"PASSWORD", kHunter2}});
        e.keyUser = data.currentUser().keyUser;
        e.keyFamily = data.currentFamily().keyFamily;
        // The refusal arrives with HTTP status 200 and error set in the body, so looking at the
        // status alone would take it for a success.
        if (!accepted)
            backend.server().setBehaviour("/api/app/postPwd/",
                                          standin::Behaviour::answer(200, R"({"key":"","error":true,"message":"no"})"));
        // Forgets what the session set-up has sent, so the count below belongs to the favourite
        // change.
        backend.server().clearRequests();
        const PwdFavoriteChange change = awaitTask(pwdSaveFavorite(e, true, AppService(), api::SessionMark()));
        QCOMPARE(change.save == FavoriteSave::Saved, accepted);
        // After a refusal the flag returns to its former state, false, although true was asked
        // for.
        QCOMPARE(change.isFavorite, accepted);
        const auto sent = backend.server().requestsTo("/api/app/postPwd/");
        // One request in both cases; a refused change is not sent again.
        QCOMPARE(sent.size(), 1);
        const Json body = sent.first().json();
        // The request carries the wanted state whatever the reply will be.
        QCOMPARE(body["isFavorite"].get<bool>(), true);
        // Values go out exactly as stored.
        QCOMPARE(QString::fromStdString(body["lstValues"][1]["value"].get<std::string>()), kHunter2);
    }

    // ---- the clipboard slot ----

    void clipboardSlot()
    {
        auto clipboard = std::make_unique<MemoryClipboard>();
        // The raw pointer is taken before ownership moves to Clipboard, and stays valid until
        // another instance is set.
        MemoryClipboard *board = clipboard.get();
        Clipboard::setInstance(std::move(clipboard));
        // Time moves only through advance(), so the 30 seconds are tested exactly and without
        // waiting.
        auto timers = std::make_shared<ManualOneShotTimers>();
        SecretClipboardSlot slot(timers);

        // An empty value touches nothing.
        slot.copy(QString(), true);
        QCOMPARE(board->writes, 0);
        QVERIFY(!slot.isArmed());

        // A hidden copy goes after 30 s when still there.
        slot.copy(QStringLiteral("s3cret"), true);
        QCOMPARE(board->value, QStringLiteral("s3cret"));
        // One millisecond before the limit the secret is still there; the next one takes it away.
        timers->advance(29999);
        QCOMPARE(board->value, QStringLiteral("s3cret"));
        timers->advance(1);
        QCOMPARE(board->value, QString());
        QVERIFY(!slot.isArmed());

        // A second hidden copy 10 s later replaces the first clearing.
        slot.copy(QStringLiteral("first"), true);
        // The first clearing was due 20 s after the second copy. The text still stands at that
        // moment and goes 10 s later, a full 30 s after its own copy.
        timers->advance(10000);
        slot.copy(QStringLiteral("second"), true);
        // The earlier timer was cancelled, not left to run beside the new one.
        QCOMPARE(timers->pending(), 1);
        timers->advance(20000);
        QCOMPARE(board->value, QStringLiteral("second"));
        timers->advance(10000);
        QCOMPARE(board->value, QString());

        // Something else copied meanwhile is left alone; a plain copy arms nothing.
        slot.copy(QStringLiteral("hidden"), true);
        slot.copy(QStringLiteral("plain"), false);
        // The plain copy does not cancel the clearing that waits for "hidden". When it runs, it
        // finds another text on the clipboard and leaves it there.
        QVERIFY(slot.isArmed());
        timers->advance(30000);
        QCOMPARE(board->value, QStringLiteral("plain"));
        slot.copy(QStringLiteral("plain2"), false);
        QVERIFY(!slot.isArmed());
        QCOMPARE(timers->pending(), 0);

        // Taken back at once (the lock, a sign-out, the close): what the
        // clearing would take, when it would take it.
        slot.copy(QStringLiteral("now"), true);
        // Empties the clipboard without waiting and cancels the timer, so no late clearing can hit
        // a text copied afterwards.
        slot.clearNow();
        QCOMPARE(board->value, QString());
        QVERIFY(!slot.isArmed());
        QCOMPARE(timers->pending(), 0);
        slot.copy(QStringLiteral("hidden"), true);
        slot.copy(QStringLiteral("plain"), false);
        // clearNow() makes the same comparison as the timer: "plain" is not the slot's secret, so
        // it stays, but the timer is still dropped.
        slot.clearNow();
        QCOMPARE(board->value, QStringLiteral("plain"));
        QCOMPARE(timers->pending(), 0);
        // Once the clearing has run, the same text copied again by the
        // member is no longer the slot's: nothing is written.
        slot.copy(QStringLiteral("again"), true);
        timers->advance(30000);
        board->setText(QStringLiteral("again"));
        // Counting the writes also catches one that would put the same text back, which the value
        // alone would not show.
        const int writes = board->writes;
        slot.clearNow();
        QCOMPARE(board->value, QStringLiteral("again"));
        QCOMPARE(board->writes, writes);
    }

    // The application's close takes the shared slots' secrets back: its
    // window hidden by the application, and the application quitting
    // normally (before a clipboard manager could take the clipboard over).
    // Last: it runs and ends the application's event loop.
    void theSharedSlotsGoAtTheClose()
    {
        auto clipboard = std::make_unique<MemoryClipboard>();
        MemoryClipboard *board = clipboard.get();
        Clipboard::setInstance(std::move(clipboard));
        auto timers = std::make_shared<ManualOneShotTimers>();
        // Set before the shared slots are used, so that their clearing waits on these timers and
        // not on real time.
        SecretClipboardSlot::setSharedTimers(timers);
        // A plain QObject can play the window, since what matters is the Hide event delivered to
        // it.
        QObject window;
        SecretClipboardSlot::clearSharedAtClose(&window);

        SecretClipboardSlot::vault().copy(QStringLiteral("linden-street-2024"), true);
        QEvent hidden(QEvent::Hide);
        // sendEvent() delivers before it returns, so the clipboard can be checked on the next
        // line.
        QCoreApplication::sendEvent(&window, &hidden);
        QCOMPARE(board->value, QString());
        QCOMPARE(timers->pending(), 0);

        // The second way out, tried with the other shared slot: no window event this time, just
        // the end of the application.
        SecretClipboardSlot::editor().copy(QStringLiteral("key-0451"), true);
        // Queued so that it runs once exec() has started the loop; a quit() called before that
        // would have no effect.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QCOMPARE(board->value, QString());
        QCOMPARE(timers->pending(), 0);
        // The shared slots outlive this test, so its timers and clipboard are taken out before the
        // next user of them.
        SecretClipboardSlot::setSharedTimers(nullptr);
        Clipboard::setInstance(nullptr);
    }
};

// The slots run in the order they are declared, which is what keeps the event loop test last. The
// QCoreApplication made here is the one that test quits.
QTEST_GUILESS_MAIN(TestPwdHelpers)
#include "test_pwd_helpers.moc"
