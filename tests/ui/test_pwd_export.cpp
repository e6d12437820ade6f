// The password export: the CSV and HTML texts (quoting, columns, escaping,
// order), and the flow against the stand-in's demo member with a stored key
// and phrase: the phrase dialog, the two files in the Downloads folder under
// the time stamp of an injected clock, the count of unreadable entries, and
// a failure of the second file that leaves no file of the run.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/pwd/pwd_export.h"
#include "guest/guest_ui/guest_fields.h"
#include "helpers/pwd_texts.h"
#include "ui_base/navigation.h"
#include "providers/memory_data_provider.h"
#include "services/clipboard.h"
#include "services/local_clock.h"
#include "services/storage_service.h"
#include "services/user_folders.h"
#include "support/fake_link_launcher.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

namespace {

MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// Stored in init under the member's data key name. The export needs it to turn kHunter2 back into
// "hunter2", so the two constants must change together.
const QString kDataKey = QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
const QString kHunter2 = QStringLiteral("enc1:AAECAwQFBgcICQoLeIFPpCYfAO6/vFVlIBy9Y1BfJ3lhbE0=");
// The eleven columns of the CSV, closed by CRLF like each row. csvRows compares the whole text, so
// a renamed or moved column fails every row there.
const QString kHeader = QStringLiteral(
    "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\r\n");

// Keeps the values in the order given. A code may have a value that is plain or encrypted, since
// nothing is converted here.
PwdModel entry(const QString &type, const QList<std::pair<QString, QString>> &values, bool favorite = false)
{
    PwdModel e = newPwdModel();
    e.keyPwdType = type;
    e.isFavorite = favorite;
    for (const auto &[k, v] : values)
        e.lstValues.append(LabelModel{k, v});
    return e;
}

// An entry ready for the builders: its values taken as they stand.
PwdExportEntry ready(const PwdModel &e)
{
    // The type must be one that pwdTypeOf knows, because it is used through a pointer below.
    // Nothing is decrypted, so these entries need no stored key.
    PwdExportEntry out;
    out.entry = e;
    out.type = pwdTypeOf(e);
    for (const LabelModel &v : e.lstValues)
        out.values.insert(v.code, v.value);
    out.title = pwdTitles(out.type, out.values).first;
    // An entry whose values give no title goes by its type's name, in the language set at this
    // moment. A test that changes the language must do so before calling ready.
    if (out.title.isEmpty())
        out.title = pwdTr(out.type->name);
    return out;
}

} // namespace

// QTest::addColumn and QFETCH carry PwdModel through the meta-type system in csvRows. The
// declaration has to stand outside any namespace and before that use.
Q_DECLARE_METATYPE(PwdModel)

class TestPwdExport : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Rebuilt by openScreen and dropped in cleanup, so no screen or dialog of one test lives on
    // into the next.
    std::unique_ptr<Navigator> nav;
    std::unique_ptr<QTemporaryDir> downloads;
    // Not owned: init hands the object to LinkLauncher, and the pointer holds only until another
    // instance is set there.
    hbtest::FakeLinkLauncher *launcher = nullptr;

    // An empty string stands for no notice at all, which is how the cancel test checks that
    // nothing was said.
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    void click(QWidget *w)
    {
        // A failed check leaves only this helper. The test is marked as failed, but its caller
        // runs on.
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QCoreApplication::processEvents();
    }
    // The navigator starts with a single page, so a depth of 1 later means that no dialog was put
    // on top.
    Page *openScreen()
    {
        nav = std::make_unique<Navigator>();
        nav->resize(900, 700);
        auto *page = new Page;
        nav->replaceAll(page, Transition::none());
        nav->show();
        return page;
    }
    QWidget *dialog() const
    {
        // Only the top of the stack counts. The result is null before the dialog opens, after it
        // closes, and while something else covers it.
        QWidget *top = nav->top();
        return top && top->objectName() == QLatin1String("exportPhraseDialog") ? top : nullptr;
    }
    void typePhrase(const QString &phrase)
    {
        // The flow may open its dialog after pwdExportFlow has returned, so this waits with the
        // event loop running instead of looking once.
        QTRY_VERIFY(dialog());
        auto *field = dialog()->findChild<GuestPasswordField *>("exportPhrase");
        QVERIFY(field);
        field->field()->editor()->setFocus();
        QTest::keyClicks(field->field()->editor(), phrase);
        click(dialog()->findChild<QWidget *>("exportSubmit"));
    }
    // Sorted by name, so the .csv comes before the .html of the same run. Folders are left out,
    // which failedSecondFileLeavesNothing relies on.
    QStringList files() const { return QDir(downloads->path()).entryList(QDir::Files, QDir::Name); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        SecureStore::setShared(secure);
        // The file names take the date, hour and minute and drop the seconds: 21:07:42 on 5 March
        // 2025 gives 20250305-2107.
        pwdExportSetClock(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 3, 5), QTime(21, 7, 42))));
    }
    void init()
    {
        // Comes first, because the member set below would be lost in a later reset. The secrets
        // are then stored under that member's key.
        MemoryDataProvider::resetForTests();
        Delay::setManualForTests(true);
        UserModel me = newUserModel();
        me.keyUser = QStringLiteral("user-1");
        store().setCurrentUser(me);
        secure->entries.clear();
        secure->entries.insert(StorageService::secretPrefix + me.keyUser, QStringLiteral("c2VjdXJpdHk="));
        // The phrase that the dialog's input is checked against.
        secure->entries.insert(StorageService::phrasePrefix + me.keyUser, QStringLiteral("river-lamp"));
        secure->entries.insert(StorageService::dataKeyPrefix + me.keyUser, kDataKey);
        downloads = std::make_unique<QTemporaryDir>();
        // Only the Downloads folder is given; the empty second path means no Documents folder.
        // documentsFolderWithoutDownloads turns this round.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(downloads->path(), QString()));
        auto links = std::make_unique<hbtest::FakeLinkLauncher>();
        // Taken before the move, after which links is empty.
        launcher = links.get();
        LinkLauncher::setInstance(std::move(links));
    }
    void cleanup() { nav.reset(); }
    void cleanupTestCase()
    {
        pwdExportSetClock(nullptr);
        UserFolders::setInstance(nullptr);
        LinkLauncher::setInstance(nullptr);
        SecureStore::setShared(nullptr);
    }

    void labelTablesMatch()
    {
        QCOMPARE(pwdExportLabelsEN().size(), 14);
        for (const QList<LabelModel> *t : {&pwdExportLabelsFR(), &pwdExportLabelsES()}) {
            // The size is checked before the loop, so that at(i) stays in range. The same code
            // must stand at the same index in all three tables.
            QCOMPARE(t->size(), 14);
            for (int i = 0; i < 14; ++i)
                QCOMPARE(t->at(i).code, pwdExportLabelsEN()[i].code);
        }
        // A language without a table falls back to English, and a code without a label comes back
        // as the code itself.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(pwdExportT(QStringLiteral("cancel")), QStringLiteral("Cancel"));
        QCOMPARE(pwdExportT(QStringLiteral("nothing")), QStringLiteral("nothing"));
    }

    void csvRows_data()
    {
        QTest::addColumn<PwdModel>("entry");
        QTest::addColumn<QString>("row");
        // A quote inside a value is doubled, so pa"ss becomes "pa""ss", while a line break in the
        // notes stays as it is. The URL serves as both name and login_uri. The fields column is
        // empty because each value has a column of its own.
        QTest::newRow("favourite login")
            << entry("website", {{"URL", "https://a.example"}, {"PASSWORD", "pa\"ss"}, {"NOTES", "l1\nl2"}}, true)
            << "\"Website / App\",1,login,\"https://a.example\",\"l1\nl2\",\"\",0,\"https://a.example\",\"\","
               "\"pa\"\"ss\",\"\"";
        // USERNAME wins the login_username column even though LOGIN comes first. LOGIN still gives
        // the name, and moves to the fields column under its label so that it is not lost.
        QTest::newRow("username before login")
            << entry("website", {{"LOGIN", "ana@x.org"}, {"USERNAME", "ana"}, {"PASSWORD", "p"}})
            << "\"Website / App\",,login,\"ana@x.org\",\"\",\"Email: ana@x.org\",0,\"\",\"ana\",\"p\",\"\"";
        // The fields column holds one "label: value" per line, so a line break inside a value
        // would look like a new field. It is written as " / ", turning the codes 1 and 2 into "1 /
        // 2".
        QTest::newRow("e-mail account")
            << entry("email", {{"EMAIL", "a@b.c"}, {"RECOVERY_PHONE", "+1"}, {"BACKUP_CODES", "1\n2"}})
            << "\"Email\",,login,\"a@b.c\",\"\",\"Recovery phone: +1\nBackup codes: 1 / 2\",0,\"\",\"a@b.c\",\"\",\"\"";
        // A type that is not a login leaves all four login columns empty. Its values go to the
        // fields column, including the bank that already gives the name; only NOTES has its own
        // column.
        QTest::newRow("bank card is a note")
            << entry("bank_card", {{"BANK", "B"}, {"CARD_BRAND", "Visa"}, {"CVV", "123"}, {"NOTES", "n"}})
            << "\"Bank card\",,note,\"B\",\"n\",\"Bank: B\nCard type: Visa\nSecurity code (CVV): 123\",0,\"\",\"\","
               "\"\",\"\"";
        // The content goes to the fields column, not to notes, and its line break is flattened
        // there too.
        QTest::newRow("secure note")
            << entry("secure_note", {{"TITLE", "Will"}, {"CONTENT", "a\nb"}})
            << "\"Secure note\",,note,\"Will\",\"\",\"Title: Will\nContent: a / b\",0,\"\",\"\",\"\",\"\"";
    }
    void csvRows()
    {
        QFETCH(PwdModel, entry);
        QFETCH(QString, row);
        QCOMPARE(pwdExportCsv({ready(entry)}), kHeader + row + QStringLiteral("\r\n"));
    }

    void htmlText()
    {
        store().setLanguage(QStringLiteral("fr"));
        // The two Wi-Fi entries are kept apart by the note on purpose, so that the heading count
        // and the order below depend on the sort.
        QList<PwdExportEntry> list{ready(entry("wifi", {{"SSID", "<a&\"b'>"}, {"SECURITY", "WPA2"}})),
                                   ready(entry("secure_note", {{"TITLE", "Note"}}, true)),
                                   ready(entry("wifi", {{"SSID", "Bureau"}}))};
        pwdExportSort(list);
        const QString html = pwdExportHtml(list, QDateTime(QDate(2025, 3, 5), QTime(21, 7)));
        QVERIFY(html.startsWith(QStringLiteral("<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\">")));
        QVERIFY(!html.contains(u'\n'));
        // The four characters <, >, & and " are escaped, and the apostrophe is left as it stands.
        QVERIFY(html.contains(QStringLiteral("<h3>&lt;a&amp;&quot;b'&gt;</h3>")));
        QVERIFY(html.contains(QStringLiteral("<h3>\u2605 Note</h3>")));
        QVERIFY(html.contains(QStringLiteral("<td class=\"l\">Nom du réseau</td>")));
        QVERIFY(html.contains(QStringLiteral("<title>Hearthbox · Mes mots de passe</title>")));
        QVERIFY(html.endsWith(QStringLiteral("</main></body></html>")));
        // Headings in code-unit order ("Note sécurisée" before "Wi-Fi"), one per type;
        // "<a..." before "Bureau" in code units.
        QCOMPARE(html.count(QStringLiteral("<h2>")), 2);
        QVERIFY(html.indexOf(QStringLiteral("<h2>Note sécurisée</h2>")) < html.indexOf(QStringLiteral("<h2>Wi-Fi</h2>")));
        QVERIFY(html.indexOf(QStringLiteral("&lt;a&amp;")) < html.indexOf(QStringLiteral("<h3>Bureau")));
    }

    void exportsBothFiles()
    {
        QWidget *screen = openScreen();
        // The second password keeps the start of kHunter2, prefix included, but its altered end
        // makes it unreadable. It stands for an entry that this device can't decrypt.
        QList<PwdModel> list{entry("website", {{"URL", "https://a.example"}, {"PASSWORD", kHunter2}}, true),
                             entry("wifi", {{"SSID", "Home"}, {"PASSWORD", kHunter2.left(30) + "AAAA"}})};
        pwdExportFlow(screen, list);
        // The trailing space is there on purpose: the phrase is accepted although the stored one
        // has none.
        typePhrase(QStringLiteral("river-lamp "));
        QTRY_COMPARE(files(), QStringList({"hearthbox-passwords-20250305-2107.csv",
                                           "hearthbox-passwords-20250305-2107.html"}));
        QFile csv(downloads->filePath("hearthbox-passwords-20250305-2107.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The text opens with the UTF-8 byte order mark. The literal is split because the "f" of
        // "folder" is a hex digit and would otherwise be read as part of the \xBF escape.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "folder,favorite,type,name,"));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), 2); // the header and the one readable entry
        QVERIFY(bytes.contains("\"hunter2\""));
        // Checked without waiting, so the flow has to give its notice and open the folder by the
        // time both files are seen. An unreadable entry is counted but does not stop the export.
        QCOMPARE(notice(), QStringLiteral("1 password(s) could not be read on this device and were not exported."));
        QCOMPARE(launcher->launched, QList<QUrl>({QUrl::fromLocalFile(downloads->path())}));
    }

    void wrongPhraseWritesNothing()
    {
        QWidget *screen = openScreen();
        pwdExportFlow(screen, {entry("wifi", {{"SSID", "Home"}})});
        // Differs from the stored phrase only in its capital R, so case matters while outer spaces
        // do not.
        typePhrase(QStringLiteral("River-lamp"));
        auto *field = dialog()->findChild<GuestPasswordField *>("exportPhrase");
        QTRY_COMPARE(field->field()->errorText().value_or(QString()), QStringLiteral("Secret phrase is incorrect!"));
        // Saving an image does not create missing folders.
        QVERIFY(QDir().mkpath(hbtest::screenshotDir()));
        QVERIFY(nav->grab().save(hbtest::screenshotPath(QStringLiteral("pwd_export_phrase"), "default", "en", 900)));
        // Typing clears the error; cancel ends without files or message.
        QTest::keyClicks(field->field()->editor(), QStringLiteral("x"));
        // The error is an optional, and cleared means no value, not an empty text.
        QVERIFY(!field->field()->errorText());
        click(dialog()->findChild<QWidget *>("exportCancel"));
        QTRY_VERIFY(!dialog());
        QCOMPARE(files(), QStringList());
        QCOMPARE(notice(), QString());
    }

    void nothingToExportAsksNothing()
    {
        QWidget *screen = openScreen();
        pwdExportFlow(screen, {});
        // Gives a dialog that was only queued the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(!dialog());
        QCOMPARE(nav->depth(), 1);
    }

    void failedSecondFileLeavesNothing()
    {
        // A folder that already has the HTML file's name makes that write fail. The name must
        // match the stamp of the injected clock, or both files would be written.
        QVERIFY(QDir(downloads->path()).mkdir("hearthbox-passwords-20250305-2107.html"));
        QWidget *screen = openScreen();
        pwdExportFlow(screen, {entry("wifi", {{"SSID", "Home"}})});
        typePhrase(QStringLiteral("river-lamp"));
        QTRY_COMPARE(notice(), QStringLiteral("Unable to export your passwords."));
        // The blocking folder is not listed by files(), so an empty list means that no CSV was
        // left behind either.
        QCOMPARE(files(), QStringList());
    }

    void documentsFolderWithoutDownloads()
    {
        QTemporaryDir documents;
        // Replaces the folders set in init, and must come before the flow starts. With an empty
        // Downloads path the files go to Documents.
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(QString(), documents.path()));
        QWidget *screen = openScreen();
        pwdExportFlow(screen, {entry("wifi", {{"SSID", "Home"}})});
        typePhrase(QStringLiteral("river-lamp"));
        // The message names the folder the files went to.
        QTRY_COMPARE(notice(), QStringLiteral("Your passwords have been exported to your Documents folder."));
        QCOMPARE(QDir(documents.path()).entryList(QDir::Files).size(), 2);
    }
};

QTEST_MAIN(TestPwdExport)
#include "test_pwd_export.moc"
