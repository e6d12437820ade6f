// The personal key page driven through its controls: import of the readable
// and QR forms with the stored entries they give, the refusals, creation,
// the one-time view and its certificate, the reprint with its phrase check,
// the folders of the success message, deletion, leftovers of an incomplete
// key, another language, the page closed while the key is derived, the
// labels, and the demo administrator's key opening the stand-in's vault.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/admin/admin_key_page.h"
#include "app/admin/key_setup2_page.h"
#include "app/help/help_link_button.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "helpers/personal_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "services/clipboard.h"
#include "services/local_clock.h"
#include "services/key_certificates.h"
#include "services/secret_service.h"
#include "services/secure_store.h"
#include "services/storage_service.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/await_task.h"
#include "support/certificate_reading.h"
#include "support/fake_link_launcher.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/confirm_message_widget.h"

using hbtest::awaitTask;

namespace {
// The key user that init() gives the signed-in member. The stored entries are named by a prefix
// plus this value, so entry(), hasEntry() and storeKey() work only while that member is the
// current user.
const QString kUser = QStringLiteral("usr-key");

// One provider serves the whole process, so what a test sets here lasts into the next one unless
// init() sets it again.
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// The 16 bytes 00 to 0F, used as a security key that is easy to recognise: 0001-0203-...-0E0F in
// the readable form and AAECAwQFBgcICQoLDA0ODw== in base64.
QByteArray range16()
{
    QByteArray b;
    for (int i = 0; i < 16; ++i)
        b.append(char(i));
    return b;
}

// Several views of a page may hold widgets while one view is displayed, so a match by name is not
// enough: the first one visible relative to root is taken. A widget in a hidden view is skipped,
// and null means that none is displayed, which some tests check on purpose.
template <typename T = QWidget>
T *shown(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}
} // namespace

// Each test puts entries in the store if it needs them, opens the page, works its controls by
// object name and waits for a status before it looks at widgets or entries. The statuses follow
// the user's path: empty offers creation, import takes a given key, loading covers the derivation,
// tmp is the one-time view, and display is what a complete stored key opens with.
class TestAdminKeyPage : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure;
    // Owns the window of the running test. The test functions fill it through open() or by hand,
    // and cleanup() destroys it.
    std::unique_ptr<Navigator> nav;
    hbtest::CertificateDesk desk;

    // A missing entry reads as an empty string here; hasEntry() is the one that tells missing from
    // empty.
    QString entry(const QString &prefix) const { return secure->entries.value(prefix + kUser); }
    bool hasEntry(const QString &prefix) const { return secure->entries.contains(prefix + kUser); }

    // Writes the same three entries that a successful import leaves: the key in base64, the
    // phrase, and the data key derived from both. The phrase is taken as given, without trimming.
    // Call it before the page is opened, since the page then starts in the display view.
    void storeKey(const QByteArray &security, const QString &phrase)
    {
        secure->entries.insert(StorageService::secretPrefix + kUser, QString::fromLatin1(security.toBase64()));
        secure->entries.insert(StorageService::phrasePrefix + kUser, phrase);
        const KeyBytes data = personalkey::deriveDataKey(KeyBytes(security), phrase);
        secure->entries.insert(StorageService::dataKeyPrefix + kUser,
                               QString::fromLatin1(data.view().toByteArray().toBase64()));
    }

    KeySetup2Page *open(int width = 900, int height = 1000)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        // A plain page lies at the bottom so that the back arrow and pop() have something to
        // return to when the key page closes.
        nav->replaceAll(new Page(), Transition::none());
        nav->show();
        auto *page = new KeySetup2Page();
        nav->push(page, Transition::none());
        // The window is up after this, but the page may still be reading the store. Callers
        // therefore wait for a status next.
        QTest::qWaitForWindowExposed(nav.get());
        return page;
    }

    // Looks only inside the page on top, and looks again on every call. The result changes when a
    // confirmation opens or a new key page is pushed, so it should not be kept across such steps.
    AdminKeyPage *keyPage() { return nav->top()->findChild<AdminKeyPage *>(); }

    // Polls while events run, for up to 20 seconds, because deriving a key takes time. A missing
    // page counts as not there yet, which lets a caller wait while a confirmation is still
    // closing. The extra round of events at the end lets work queued by the status change finish
    // before widgets are searched.
    bool waitFor(AdminKeyPage::Status status)
    {
        const bool reached = QTest::qWaitFor(
            [&] {
                AdminKeyPage *page = keyPage();
                return page && page->status() == status;
            },
            20000);
        QCoreApplication::processEvents();
        return reached;
    }

    // Finds the field only while its view is displayed; otherwise it gives null.
    GuestField *field(const QString &name) { return shown<GuestField>(keyPage(), name); }

    // Replaces the whole text of a field: the old content is selected and deleted before the first
    // key is sent, so the same field can be typed into repeatedly.
    void type(const QString &name, const QString &text)
    {
        GuestField *f = field(name);
        QVERIFY2(f, qPrintable(name));
        f->lineEdit()->selectAll();
        f->lineEdit()->del();
        // Typed key by key; a character outside ASCII comes as the text of
        // its key event, as an input method gives it.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(f->lineEdit(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, f->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // The field must hold exactly what was typed, outer spaces included. Trimming shows only
        // later, in the stored entries.
        QCOMPARE(f->text(), text);
    }

    // Sends a mouse click to the centre of the visible control of that name, so a control in a
    // hidden view fails the check instead of being pressed.
    void click(const QString &name)
    {
        QWidget *w = shown(keyPage(), name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // The message is read from the accessible description of the notice, so these checks also
    // cover what a screen reader is given. Without a notice the result is empty.
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

    // Saves a picture for people to look at; no test compares it. The file is named by view,
    // design, language and width, so two calls that agree in all four write the same file.
    void snap(const QString &view)
    {
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("key_setup_") + view,
                                                QString::number(store().designIndex()), store().language(),
                                                nav->width()));
    }


private slots:
    void initTestCase()
    {
        // Test mode sends the standard writable locations to separate test folders, away from the
        // user's own data.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        // Fixes the date used for certificates; createShowOnceAndPrint() looks for it as March 5,
        // 2025 in the printed text.
        keycertificates::setClock(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
    }

    // Runs before every test function and every data row. The new store is made the shared one
    // before a page exists, so each test starts without entries. Language and design are set again
    // because earlier tests may have changed them.
    void init()
    {
        secure = std::make_shared<MemorySecureStore>();
        SecureStore::setShared(secure);
        desk.install();
        UserModel user = newUserModel();
        user.keyUser = kUser;
        // This name has to match the "Issued to" line that createShowOnceAndPrint() looks for.
        user.name = QStringLiteral("Ana Lima");
        store().setCurrentUser(user);
        store().setLanguage(QStringLiteral("en"));
        store().setDesignIndex(0);
    }

    // Qt Test also calls this after a failed test. The window and its pages go first, so no page
    // is left when the desk is taken down.
    void cleanup()
    {
        nav.reset();
        desk.uninstall();
    }

    // The first two columns are typed into the form; the others are the three expected entries and
    // the readable key in the one-time view.
    void importStoresTheEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("storedPhrase");
        QTest::addColumn<QByteArray>("dataKey");
        QTest::addColumn<QString>("readable");

        // These two data keys are written out as literals, not computed, so a change in the
        // derivation fails the rows that use them. Keys already stored by users depend on that
        // result staying the same.
        const QByteArray riverKey = QByteArray::fromBase64("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
        const QByteArray cafeKey =
            QByteArray::fromHex("6ad4d66199552bdf121f1a0ebbc497120a2da905a3fce8a528b36724f2061485");
        // 16 bytes give 32 hex digits, shown as eight groups of four.
        const QString readable = QStringLiteral("0001-0203-0405-0607-0809-0A0B-0C0D-0E0F");
        QTest::newRow("readable") << readable << u"river-lamp-horse-banana-mountain"_qs
                                  << u"AAECAwQFBgcICQoLDA0ODw=="_qs << u"river-lamp-horse-banana-mountain"_qs
                                  << riverKey << readable;
        // The outer spaces must go before the phrase is both stored and used for the derivation:
        // the expected data key is the same as in the "QR text" row, where café is typed without
        // spaces. The é also checks a character outside ASCII.
        QTest::newRow("trimmed phrase") << readable << u"  café  "_qs << u"AAECAwQFBgcICQoLDA0ODw=="_qs
                                        << u"café"_qs << cafeKey << readable;
        // Spaces in place of dashes and small letters give the same 16 bytes, and the one-time
        // view shows them in the standard form again.
        QTest::newRow("lower case with spaces")
            << u"0001 0203 0405 0607 0809 0a0b 0c0d 0e0f"_qs << u"river-lamp-horse-banana-mountain"_qs
            << u"AAECAwQFBgcICQoLDA0ODw=="_qs << u"river-lamp-horse-banana-mountain"_qs << riverKey << readable;
        // The QR form is the prefix SF1: followed by the key in base64; it must lead to the same
        // entries as the hex form.
        QTest::newRow("QR text") << u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs << u"café"_qs
                                 << u"AAECAwQFBgcICQoLDA0ODw=="_qs << u"café"_qs << cafeKey << readable;
        // The bytes FB FF BF become +/+/ in base64, so this row holds the entry to the standard
        // alphabet; the URL form would give -_-_ instead. Its data key is computed by the same
        // function as the page's, so this row does not pin the derivation itself.
        QTest::newRow("high bytes") << u"FBFF-BFEF-BEFF-0011-2233-4455-6677-8899"_qs << u"x"_qs
                                    << u"+/+/777/ABEiM0RVZneImQ=="_qs << u"x"_qs
                                    << personalkey::deriveDataKey(
                                           KeyBytes(QByteArray::fromHex("fbffbfefbeff00112233445566778899")), u"x"_qs)
                                           .view()
                                           .toByteArray()
                                    << u"FBFF-BFEF-BEFF-0011-2233-4455-6677-8899"_qs;
    }
    void importStoresTheEntries()
    {
        QFETCH(QString, key);
        QFETCH(QString, phrase);
        QFETCH(QString, secret);
        QFETCH(QString, storedPhrase);
        QFETCH(QByteArray, dataKey);
        QFETCH(QString, readable);

        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        type(QStringLiteral("importKey"), key);
        type(QStringLiteral("importPhrase"), phrase);
        // The phrase is masked until the user asks to see it.
        QVERIFY(field(QStringLiteral("importPhrase"))->isObscure());
        // The row's name is not part of the file name, so only one row takes the picture.
        if (QTest::currentDataTag() == QLatin1String("readable"))
            snap(QStringLiteral("import"));
        click(QStringLiteral("importSave"));
        QVERIFY(waitFor(AdminKeyPage::Status::tmp));

        QCOMPARE(entry(StorageService::secretPrefix), secret);
        QCOMPARE(entry(StorageService::phrasePrefix), storedPhrase);
        QCOMPARE(QByteArray::fromBase64(entry(StorageService::dataKeyPrefix).toLatin1()), dataKey);
        // 32 bytes make 44 base64 characters: 40 for the first 30 bytes and 4, with one =, for the
        // last two. The comparison before this decodes leniently and skips foreign characters, so
        // the length is what catches lost padding or an added line break.
        QCOMPARE(entry(StorageService::dataKeyPrefix).size(), 44);

        // The one-time view shows what was stored.
        QCOMPARE(shown<QLabel>(keyPage(), QStringLiteral("tmpKeyValue"))->text(), readable);
        QCOMPARE(shown<QLabel>(keyPage(), QStringLiteral("tmpPhraseValue"))->text(), storedPhrase);
        // A screen reader hears the key and the phrase, each under its caption.
        for (const auto &[name, value, caption] :
             {std::tuple{"tmpKeyValue", readable, QStringLiteral("Your security key (128 bits)")},
              std::tuple{"tmpPhraseValue", storedPhrase, QStringLiteral("Your Secret Phrase")}}) {
            QAccessibleInterface *node =
                QAccessible::queryAccessibleInterface(shown<QLabel>(keyPage(), QLatin1String(name)));
            QVERIFY(node);
            QCOMPARE(node->text(QAccessible::Name), value);
            QCOMPARE(node->text(QAccessible::Description), caption);
        }
        if (QTest::currentDataTag() == QLatin1String("readable"))
            snap(QStringLiteral("tmp"));
    }

    // An empty expected error means that the field must show none. The last two rows show that
    // both fields are checked in one go, not just up to the first error.
    void importRefuses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("keyError");
        QTest::addColumn<QString>("phraseError");
        // The prefix decides how the rest is read. These 32 hex digits are also valid base64
        // characters, but would decode to 24 bytes instead of 16.
        QTest::newRow("QR prefix with hex") << u"SF1:000102030405060708090A0B0C0D0E0F"_qs << u"p"_qs
                                            << u"QR code / key is invalid."_qs << QString();
        // One digit short of the 32 that make 16 bytes; the next row has one too many.
        QTest::newRow("31 digits") << u"000102030405060708090A0B0C0D0E0"_qs << u"p"_qs
                                   << u"QR code / key is invalid."_qs << QString();
        QTest::newRow("33 digits") << u"000102030405060708090A0B0C0D0E0F1"_qs << u"p"_qs
                                   << u"QR code / key is invalid."_qs << QString();
        // An empty key has its own message, different from the one for a key that cannot be read.
        QTest::newRow("empty key") << QString() << u"p"_qs << u"Your security key is required!"_qs << QString();
        // The phrase is empty once its spaces are trimmed, so it counts as missing.
        QTest::newRow("phrase of spaces") << u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs << u"   "_qs << QString()
                                          << u"Secret phrase is required!"_qs;
        QTest::newRow("both") << QString() << QString() << u"Your security key is required!"_qs
                              << u"Secret phrase is required!"_qs;
        QTest::newRow("invalid key, no phrase") << u"12"_qs << QString() << u"QR code / key is invalid."_qs
                                                << u"Secret phrase is required!"_qs;
    }
    void importRefuses()
    {
        QFETCH(QString, key);
        QFETCH(QString, phrase);
        QFETCH(QString, keyError);
        QFETCH(QString, phraseError);

        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        // An empty value needs no typing, since the fields of a newly opened page start empty.
        if (!key.isEmpty())
            type(QStringLiteral("importKey"), key);
        if (!phrase.isEmpty())
            type(QStringLiteral("importPhrase"), phrase);
        click(QStringLiteral("importSave"));
        QCoreApplication::processEvents();
        // Checked without waiting for a status: a refused form stays where it is and never starts
        // a derivation.
        QCOMPARE(keyPage()->status(), AdminKeyPage::Status::import);
        // A field without an error holds no value at all; value_or() turns that into the empty
        // string used in the table.
        QCOMPARE(field(QStringLiteral("importKey"))->errorText().value_or(QString()), keyError);
        QCOMPARE(field(QStringLiteral("importPhrase"))->errorText().value_or(QString()), phraseError);
        QVERIFY(secure->entries.isEmpty());
        // The fields keep their text; editing clears the field's error.
        QCOMPARE(field(QStringLiteral("importKey"))->text(), key);
        if (QTest::currentDataTag() == QLatin1String("both"))
            snap(QStringLiteral("import_errors"));
        // The error goes away because the text was edited, not because it became valid: "12" turns
        // into "120", which is still no key.
        if (!keyError.isEmpty()) {
            QTest::keyClicks(field(QStringLiteral("importKey"))->lineEdit(), u"0"_qs);
            QVERIFY(!field(QStringLiteral("importKey"))->errorText());
        }
    }

    // Paste puts the clipboard's text as it is; an empty clipboard changes
    // nothing. The back arrow returns to the creation view.
    void pasteAndBack()
    {
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        type(QStringLiteral("importKey"), u"abc"_qs);
        // The typed text is what shows that pasting from an empty clipboard leaves the field
        // alone.
        desk.clipboard->value.clear();
        click(QStringLiteral("importKeyPaste"));
        QCOMPARE(field(QStringLiteral("importKey"))->text(), u"abc"_qs);
        // The spaces around the key must survive the paste, so pasting does no trimming of its
        // own.
        desk.clipboard->value = u"  SF1:AAECAwQFBgcICQoLDA0ODw== "_qs;
        click(QStringLiteral("importKeyPaste"));
        QCOMPARE(field(QStringLiteral("importKey"))->text(), desk.clipboard->value);
        desk.clipboard->value = u"river"_qs;
        click(QStringLiteral("importPhrasePaste"));
        QCOMPARE(field(QStringLiteral("importPhrase"))->text(), u"river"_qs);
        click(QStringLiteral("importPhraseShow"));
        QVERIFY(!field(QStringLiteral("importPhrase"))->isObscure());
        click(QStringLiteral("importBack"));
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        // The fields and the shown state stay while the page lives.
        QCOMPARE(field(QStringLiteral("importPhrase"))->text(), u"river"_qs);
        QVERIFY(!field(QStringLiteral("importPhrase"))->isObscure());
    }

    // Creation: the suggestion, the required phrase, the stored entries, the
    // one-time view's certificate without the phrase, then the display view.
    void createShowOnceAndPrint()
    {
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        // The phrase field opens with a suggestion of five words joined by dashes, each taken from
        // the word list of the page's language.
        const QString suggested = field(QStringLiteral("createPhrase"))->text();
        const QStringList words = suggested.split(u'-');
        QCOMPARE(words.size(), 5);
        for (const QString &w : words)
            QVERIFY(personalkey::phraseWords(u"en"_qs).contains(w));
        snap(QStringLiteral("empty"));
        // The new suggestion is checked for its five words only, not for being different from the
        // first.
        click(QStringLiteral("newPhrase"));
        QVERIFY(field(QStringLiteral("createPhrase"))->text().split(u'-').size() == 5);

        // A phrase of spaces is refused as in the import form, and nothing may be written to the
        // store.
        type(QStringLiteral("createPhrase"), u"   "_qs);
        click(QStringLiteral("createKey"));
        QCOMPARE(field(QStringLiteral("createPhrase"))->errorText().value_or(QString()),
                 u"Secret phrase is required!"_qs);
        QVERIFY(secure->entries.isEmpty());

        type(QStringLiteral("createPhrase"), u" my own phrase "_qs);
        QVERIFY(!field(QStringLiteral("createPhrase"))->errorText());
        click(QStringLiteral("createKey"));
        // Read right after the click: the page must change to loading within the click itself,
        // before the derivation has ended.
        QCOMPARE(keyPage()->status(), AdminKeyPage::Status::loading);
        QVERIFY(shown<GuestOrbitLoader>(keyPage(), QStringLiteral("keyLoader")));
        QVERIFY(waitFor(AdminKeyPage::Status::tmp));

        // The created key is not known beforehand, so it is read back from the store and the
        // expected data key is derived from it.
        const QByteArray security = QByteArray::fromBase64(entry(StorageService::secretPrefix).toLatin1());
        QCOMPARE(security.size(), 16);
        // 16 bytes make 24 base64 characters, the last two being padding.
        QCOMPARE(entry(StorageService::secretPrefix).size(), 24);
        QCOMPARE(entry(StorageService::phrasePrefix), u"my own phrase"_qs);
        QCOMPARE(QByteArray::fromBase64(entry(StorageService::dataKeyPrefix).toLatin1()),
                 personalkey::deriveDataKey(KeyBytes(security), u"my own phrase"_qs).view().toByteArray());
        // Reads the key through the service that decrypts vault values, to show that the entries
        // work outside this page too.
        QVERIFY(awaitTask(SecretService().getKey()).has_value());

        click(QStringLiteral("tmpKeyCopy"));
        // The copy holds the readable form with its dashes, not the stored base64.
        QCOMPARE(desk.clipboard->value, keytext::readable(security));
        QCOMPARE(notice(), u"Copied!"_qs);

        click(QStringLiteral("generatePdf"));
        // The certificate is made after the click has returned; the end of the busy state is the
        // sign that the file is written and the launcher was called.
        QVERIFY(QTest::qWaitFor([&] { return !keyPage()->isBusy(); }, 20000));
        QCOMPARE(desk.certificates(*desk.downloads).size(), 1);
        QCOMPARE(desk.launcher->launched.size(), 1);
        QVERIFY(desk.launcher->launched.first().isLocalFile());
        // The opened file must be the very one that was saved in the Downloads folder.
        QCOMPARE(QFileInfo(desk.launcher->launched.first().toLocalFile()).fileName(), desk.certificates(*desk.downloads).first());
        QCOMPARE(notice(), u"Your PDF certificate is in your Downloads folder."_qs);

        // The page passes the stored key, the member's name, the date and its
        // pictures (seal and watermark) to the certificate.
        const QString pdf = desk.downloads->filePath(desk.certificates(*desk.downloads).first());
        // The text of the PDF is checked only where pdftotext is installed; elsewhere this block
        // is passed over and the test goes on.
        if (!QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty()) {
            QProcess text;
            text.start(u"pdftotext"_qs, {pdf, u"-"_qs});
            QVERIFY(text.waitForFinished(30000));
            // Line breaks and runs of spaces become single spaces, so a line that wraps in the PDF
            // still matches.
            const QString content = QString::fromUtf8(text.readAllStandardOutput()).simplified();
            QVERIFY2(content.contains(u"Issued to: Ana Lima"_qs), qPrintable(content));
            QVERIFY(content.contains(u"Issued on: March 5, 2025"_qs));
            QVERIFY(content.contains(keytext::readable(security)));
            // The certificate carries the phrase as it was stored, without the spaces typed around
            // it.
            QVERIFY(content.contains(u"my own phrase"_qs));
            QVERIFY(!content.contains(u"SECURE"_qs)); // the seal shows its picture
            // Turns the first page into a picture for people to look at; nothing here depends on
            // it.
            QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"80"_qs, u"-singlefile"_qs, pdf,
                                               QDir(hbtest::screenshotDir()).filePath(u"certificate_recovery_page"_qs)});
        }

        click(QStringLiteral("closeKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::display));
        // Once closed, the one-time view is gone and the key value is no longer displayed.
        QVERIFY(!shown(keyPage(), QStringLiteral("tmpKeyValue")));
        snap(QStringLiteral("display"));
    }

    // Reprint: the phrase is required and compared exactly (case included)
    // with the stored one; the success message names the folder used.
    void reprint()
    {
        // The key is in the store before the page opens, so the page starts in the display view.
        storeKey(range16(), u"River-lamp"_qs);
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::display));
        QVERIFY(keyPage()->material());

        click(QStringLiteral("reprintPdf"));
        QCOMPARE(field(QStringLiteral("reprintPhrase"))->errorText().value_or(QString()),
                 u"Secret phrase is required!"_qs);
        // Without a phrase no certificate is started, so there is no busy state to wait for.
        QVERIFY(desk.certificates(*desk.downloads).isEmpty());

        // Differs from the stored phrase only in its first letter. The refusal comes as a notice,
        // not as an error on the field, and neither writes a file nor opens one.
        type(QStringLiteral("reprintPhrase"), u"river-lamp"_qs);
        click(QStringLiteral("reprintPdf"));
        QVERIFY(QTest::qWaitFor([&] { return !keyPage()->isBusy(); }, 20000));
        QCOMPARE(notice(), u"Secret phrase is incorrect!"_qs);
        QVERIFY(desk.certificates(*desk.downloads).isEmpty());
        QVERIFY(desk.launcher->launched.isEmpty());

        // Outer spaces are trimmed before the comparison, as on import; the case still has to
        // match.
        type(QStringLiteral("reprintPhrase"), u" River-lamp "_qs);
        click(QStringLiteral("reprintPdf"));
        QVERIFY(QTest::qWaitFor([&] { return !keyPage()->isBusy(); }, 20000));
        QCOMPARE(desk.certificates(*desk.downloads).size(), 1);
        QCOMPARE(notice(), u"Your PDF certificate is in your Downloads folder."_qs);

        // No Downloads folder: the documents folder, and the message says so.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), desk.documents->path()));
        // The phrase field still holds the accepted phrase, so another click is enough. The empty
        // Downloads path makes the page fall back to the documents folder.
        click(QStringLiteral("reprintPdf"));
        QVERIFY(QTest::qWaitFor([&] { return !keyPage()->isBusy(); }, 20000));
        QCOMPARE(desk.certificates(*desk.documents).size(), 1);
        QCOMPARE(notice(), u"Your PDF certificate is in your Documents folder."_qs);

        // A file that cannot be opened is reported in the page's language,
        // with where it was saved, and its folder opens instead.
        desk.launcher->opens = false;
        // The language changes while the page is open, and the notice must follow it. English is
        // set again before the check, as the notice already has its text.
        MemoryDataProvider::instance().setLanguage(u"fr"_qs);
        click(QStringLiteral("reprintPdf"));
        QVERIFY(QTest::qWaitFor([&] { return !keyPage()->isBusy(); }, 20000));
        MemoryDataProvider::instance().setLanguage(u"en"_qs);
        QCOMPARE(notice(), u"Le certificat n'a pas pu être ouvert. Votre certificat PDF est dans votre dossier Documents."_qs);
        // Only the last launch counts here: it is the folder, opened after the file was turned
        // down.
        QCOMPARE(desk.launcher->launched.last(), QUrl::fromLocalFile(desk.documents->path()));
    }

    void deleteAfterConfirmation()
    {
        storeKey(range16(), u"phrase"_qs);
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::display));
        // Text left in the reprint field must not get in the way of the deletion or of the
        // creation view that follows.
        type(QStringLiteral("reprintPhrase"), u"typed"_qs);

        // Cancelled: nothing changes.
        click(QStringLiteral("deleteKeys"));
        // The confirmation opens as a page of its own on the navigator, so the test waits until it
        // is on top; keyPage() is of no use during that time.
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        auto *confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QVERIFY(confirm->isDanger());
        snap(QStringLiteral("delete_confirm"));
        QTest::mouseClick(reinterpret_cast<QWidget *>(confirm->cancelButton()), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        // All three entries are still there after cancelling.
        QCOMPARE(secure->entries.size(), 3);
        QCOMPARE(keyPage()->status(), AdminKeyPage::Status::display);

        click(QStringLiteral("deleteKeys"));
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        confirm = qobject_cast<ConfirmMessageWidget *>(nav->top());
        QTest::mouseClick(reinterpret_cast<QWidget *>(confirm->confirmButton()), Qt::LeftButton);
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        QVERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        QVERIFY(secure->entries.isEmpty());
        // The key must also be gone from the page's memory, not just from the store.
        QVERIFY(!keyPage()->material());
        // The creation view comes back with a ready suggestion of five words.
        QCOMPARE(field(QStringLiteral("createPhrase"))->text().split(u'-').size(), 5);

        // Opened again: still the creation view.
        nav->pop();
        // With the old page off the top, the status read next can come only from the new page,
        // which has to find out its state from the empty store.
        QTRY_VERIFY(!qobject_cast<KeySetup2Page *>(nav->top()));
        nav->push(new KeySetup2Page(), Transition::none());
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
    }

    // One or two entries left by an incomplete key: the creation view, and
    // creating replaces them.
    void leftoversOpenTheCreationView()
    {
        // The phrase entry is missing, and the data key is not even valid in length. A key counts
        // as present only when it is complete, so these two entries must not lead to the display
        // view.
        secure->entries.insert(StorageService::secretPrefix + kUser, u"AAECAwQFBgcICQoLDA0ODw=="_qs);
        secure->entries.insert(StorageService::dataKeyPrefix + kUser, u"stale"_qs);
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        type(QStringLiteral("createPhrase"), u"fresh"_qs);
        click(QStringLiteral("createKey"));
        QVERIFY(waitFor(AdminKeyPage::Status::tmp));
        // Creation makes a new security key and does not build on the one left behind; the phrase
        // and data key entries are written with it, so the three belong together again.
        QVERIFY(entry(StorageService::secretPrefix) != u"AAECAwQFBgcICQoLDA0ODw=="_qs);
        QCOMPARE(entry(StorageService::phrasePrefix), u"fresh"_qs);
        QCOMPARE(entry(StorageService::dataKeyPrefix).size(), 44);
    }

    // A failing store: the failure's text, and back to the view it came from.
    void storeFailureReturnsToTheView()
    {
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        type(QStringLiteral("importKey"), u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs);
        type(QStringLiteral("importPhrase"), u"p"_qs);
        // Set only now, after the page has read the store, so that saving is the step that fails.
        secure->failing = true;
        click(QStringLiteral("importSave"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        QVERIFY(!notice().isEmpty());
        // The typed key is kept, so the user can try again without entering it a second time.
        QCOMPARE(field(QStringLiteral("importKey"))->text(), u"SF1:AAECAwQFBgcICQoLDA0ODw=="_qs);
    }

    // Closed while the key is derived: the entries are still written and
    // nothing touches the page.
    void closedWhileDeriving()
    {
        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        type(QStringLiteral("createPhrase"), u"late"_qs);
        click(QStringLiteral("createKey"));
        QCOMPARE(keyPage()->status(), AdminKeyPage::Status::loading);
        // The back arrow belongs to the surrounding page, so it is searched from the top page and
        // not inside the key page.
        nav->top()->findChild<GuestIconButton *>(QStringLiteral("back"))->click();
        QTRY_VERIFY(!qobject_cast<KeySetup2Page *>(nav->top()));
        // With the page closed there is no status left to wait for, so the store itself is
        // watched. The phrase is compared as soon as the data key appears and must be written by
        // then.
        QTRY_VERIFY_WITH_TIMEOUT(hasEntry(StorageService::dataKeyPrefix), 20000);
        QCOMPARE(entry(StorageService::phrasePrefix), u"late"_qs);
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("wordsOf");
        QTest::newRow("en") << u"en"_qs << u"Your Personal Key"_qs << u"Create Your Personal Key"_qs << u"en"_qs;
        QTest::newRow("fr") << u"fr"_qs << u"Votre clé personnelle"_qs << u"Créer votre clé personnelle"_qs
                            << u"fr"_qs;
        QTest::newRow("es") << u"es"_qs << u"Tu clave personal"_qs << u"Crear tu clave personal"_qs << u"es"_qs;
        // A language without labels of its own shows two behaviours: the page title and the
        // suggested words fall back to English, while a label from the key page's table becomes
        // "Error: " and its code.
        QTest::newRow("other") << u"de"_qs << u"Your Personal Key"_qs << u"Error: create_key"_qs << u"en"_qs;
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, create);
        QFETCH(QString, wordsOf);
        store().setLanguage(language);
        // Spanish runs in a narrow window of 480, so the one-line check of the pill and the
        // pictures also cover a small width.
        open(language == u"es" ? 480 : 900);
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        // The title is part of the surrounding page, so the search starts at the top page instead
        // of the key page.
        QCOMPARE(shown<QLabel>(nav->top(), QStringLiteral("keySetupTitle"))->text(), title);
        QCOMPARE(shown(keyPage(), QStringLiteral("createKey"))->accessibleName(), create);
        for (const QString &w : field(QStringLiteral("createPhrase"))->text().split(u'-'))
            QVERIFY(personalkey::phraseWords(wordsOf).contains(w));
        // No title in the header of KeySetup2Page's creation view.
        QVERIFY(!shown(keyPage(), QStringLiteral("keyTitle")));
        // The "no keys" pill holds its text on one line.
        auto *pill = shown<QLabel>(keyPage(), QStringLiteral("pillText"));
        QVERIFY(pill);
        // Text that wraps needs at least two line heights, so a height below that means a single
        // line.
        QVERIFY2(pill->height() < 2 * pill->fontMetrics().lineSpacing(), qPrintable(pill->text()));
        snap(QStringLiteral("empty"));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        snap(QStringLiteral("import"));
        if (language == u"fr") {
            // The open page does not watch the store; the entries take effect with the new page
            // pushed below, which reads them and starts in the display view.
            storeKey(range16(), u"p"_qs);
            nav->pop();
            nav->push(new KeySetup2Page(), Transition::none());
            QVERIFY(waitFor(AdminKeyPage::Status::display));
            // The header is not left empty beside its picture.
            QCOMPARE(shown<QLabel>(keyPage(), QStringLiteral("keySubtitle"))->text(),
                     AdminKeyPage::translate(u"subtitle"_qs, language));
            snap(QStringLiteral("display"));
        }
    }

    // Placed inside another page, the key page shows its own title, which languages() requires to
    // be absent under KeySetup2Page. The window is built by hand because open() pushes a
    // KeySetup2Page.
    void embeddedShowsTheTitle()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(760, 900);
        auto *host = new Page();
        auto *lay = new QVBoxLayout(host);
        auto *page = new AdminKeyPage(true);
        lay->addWidget(page);
        nav->replaceAll(host, Transition::none());
        nav->show();
        QTRY_COMPARE(page->status(), AdminKeyPage::Status::empty);
        QCOMPARE(shown<QLabel>(page, QStringLiteral("keyTitle"))->text(), u"Your Personal Key"_qs);
        // The two values stand on either side of the limit: up to 599 the padding is 12, from 600
        // on it is 20.
        QCOMPARE(AdminKeyPage::sidePadding(599), 12);
        QCOMPARE(AdminKeyPage::sidePadding(600), 20);
    }

    // The three tables must hold the same codes in the same order, as the lists are compared
    // whole. A new label therefore goes to the same place in all three, and the count of 36
    // changes with it.
    void labelTables()
    {
        const auto codes = [](const QList<LabelModel> &rows) {
            QStringList out;
            for (const LabelModel &r : rows)
                out.append(r.code);
            return out;
        };
        QCOMPARE(AdminKeyPage::labelsEN().size(), 36);
        QCOMPARE(codes(AdminKeyPage::labelsFR()), codes(AdminKeyPage::labelsEN()));
        QCOMPARE(codes(AdminKeyPage::labelsES()), codes(AdminKeyPage::labelsEN()));
        // A code that is not in the table and a language that has no table both give "Error: " and
        // the code, so a gap is visible on screen instead of blank.
        QCOMPARE(AdminKeyPage::translate(u"missing"_qs, u"en"_qs), u"Error: missing"_qs);
        QCOMPARE(AdminKeyPage::translate(u"title"_qs, u"pt"_qs), u"Error: title"_qs);
    }

    // The demo administrator imports the key that the stand-in prints; the
    // vault entries of the demo family then decrypt on this device.
    void demoKeyOpensTheVault()
    {
        // Runs the app's services against a local backend with demo data. The settings,
        // connectivity, token and session secret set below hold for the whole process and init()
        // does not set them back, so a test added after this one would start with them.
        standin::Backend backend;
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(std::make_shared<FixedConnectivity>(true));
        // The session is opened directly at the backend, without going through a sign-in page; its
        // token and secret are then handed to the provider for the requests that follow.
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        AppService app;
        // Replaces the member set by init(), so the page now works with the demo administrator's
        // key user instead of kUser.
        store().setCurrentUser(awaitTask(app.getUser()));
        const QString keyUser = store().currentUser().keyUser;
        QVERIFY(!keyUser.isEmpty());

        open();
        QVERIFY(waitFor(AdminKeyPage::Status::empty));
        click(QStringLiteral("importKeys"));
        QVERIFY(waitFor(AdminKeyPage::Status::import));
        const QByteArray key = standin::Backend::demoSecurityKey();
        type(QStringLiteral("importKey"), keytext::readable(key));
        type(QStringLiteral("importPhrase"), standin::Backend::demoPhrase());
        click(QStringLiteral("importSave"));
        QVERIFY(waitFor(AdminKeyPage::Status::tmp));
        // entry() and hasEntry() would look under kUser, so the store is asked with the
        // administrator's key user.
        QVERIFY(secure->entries.contains(StorageService::dataKeyPrefix + keyUser));

        int opened = 0;
        for (const PwdModel &pwd : awaitTask(app.getPwds()))
            for (const LabelModel &v : pwd.lstValues)
                if (v.value.startsWith(u"enc1:"_qs)) {
                    // The mark enc1: is five characters long and not part of the encrypted text,
                    // so it is cut off before decrypting.
                    const std::optional<QString> plain = awaitTask(SecretService().decrypt(v.value.mid(5)));
                    QVERIFY(plain && !plain->isEmpty());
                    ++opened;
                }
        // Without this check the test would pass on a vault that has no encrypted value at all.
        QVERIFY(opened > 0);
    }
};

QTEST_MAIN(TestAdminKeyPage)
#include "test_admin_key_page.moc"
