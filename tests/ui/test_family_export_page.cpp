// The family export download driven through its controls: the code field's
// filters and paste, the code check's refusals, the archive's download into
// the Downloads folder byte for byte, one renewal of an expired link, broken
// downloads played by a raw server (a second refusal, a short body, no
// length, leaving mid-way) that leave an older file intact, the folder
// opened, the file names and sizes, the labels, and the whole road as a new
// administrator takes it from the settings page.
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/admin/family_export_page.h"
#include "app/admin/settings_page.h"
#include "app/admin/settings_widgets.h"
#include "app/login/login2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/download_files.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/auth_service.h"
#include "services/clipboard.h"
#include "services/secure_store.h"
#include "services/user_folders.h"
#include "support/fake_link_launcher.h"
#include "support/memory_secure_store.h"
#include "support/raw_http_server.h"
#include "support/scripted_device_authenticator.h"
#include "support/signed_in_home.h"
#include "support/test_paths.h"
#include "support/widget_find.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/confirm_message_widget.h"

using hbtest::awaitTask;
using hbtest::shown;

namespace {
// Called anew at each use rather than kept in a variable, because init() resets the provider
// before every test.
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

// A file that cannot be opened reads as "<missing>" and not as empty bytes. storedArchive() is
// empty when there is no export, so an empty answer here could make two failures compare as equal.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestFamilyExportPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Seconds since the epoch. The backend reads this field through the lambda set in
    // initTestCase(), so assigning to it moves the service's time at once, without waiting.
    qint64 standinNow = 0;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    std::unique_ptr<QTemporaryDir> downloads;
    // A view only: init() hands the fake over to LinkLauncher, so this pointer is good from init()
    // to cleanup() and not beyond. The same holds for the clipboard below.
    hbtest::FakeLinkLauncher *launcher = nullptr;
    MemoryClipboard *clipboard = nullptr;

    // Puts the export page on top of a plain page, so there is something to go back to. The
    // navigator's depth is therefore 2 with the page open, 3 with a question over it and 1 once it
    // is left. Calling this again destroys the earlier navigator, so a page pointer from before
    // must not be used.
    FamilyExportPage *open(int width = 800)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, 900);
        nav->replaceAll(new Page, Transition::none());
        auto *page = new FamilyExportPage;
        nav->push(page, Transition::none());
        nav->show();
        QTest::qWaitForWindowExposed(nav.get());
        return page;
    }
    // A failing QVERIFY2 returns from this helper alone: the failure is recorded, yet the calling
    // test runs on to its next line. Tests that depend on the click need a check of their own
    // after it.
    void click(QWidget *root, const QString &name)
    {
        QWidget *w = shown(root, name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Looked up at each use, so that no test holds a field pointer across a redraw of the page.
    GuestField *codeField(FamilyExportPage *page) { return shown<GuestField>(page, "code"); }
    // Sends one key event per character, so the field's filters see the text as a person types it,
    // unlike setText(). The cast to char keeps one byte, which limits the text to plain ASCII.
    // What the field already holds is not cleared first.
    void typeCode(FamilyExportPage *page, const QString &text)
    {
        QLineEdit *edit = codeField(page)->lineEdit();
        edit->setFocus();
        for (const QChar c : text)
            QTest::keyClick(edit, char(c.unicode()));
    }
    // True means the check has ended, not that the code was accepted: callers read codeError() or
    // items() for that. False means there was no button to press or no end to the check in time.
    bool verify(FamilyExportPage *page)
    {
        // The spy must exist before the click, as a check that ends inside the click would
        // otherwise go unseen.
        QSignalSpy finished(page, &FamilyExportPage::verifyFinished);
        QWidget *button = shown(page, "verify");
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // wait() counts only signals that arrive after it is called. A check already over when the
        // click returns, such as one refused on the spot, is caught by the size test that follows.
        return finished.wait(10000) || finished.size() == 1;
    }
    // Like verify(), this reports that the download ended and says nothing of its success, so
    // callers look at the item's status. The index is the archive's place in the list, 0 giving
    // the tile "file_0".
    bool download(FamilyExportPage *page, int index = 0)
    {
        QSignalSpy finished(page, &FamilyExportPage::downloadFinished);
        QWidget *tile = shown(page, QStringLiteral("file_%1").arg(index));
        QWidget *button = tile ? shown(tile, "download") : nullptr;
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The condition is tested before any waiting, so a download that ended within the click
        // counts as well.
        return QTest::qWaitFor([&] { return finished.size() == 1; }, 20000);
    }
    // Empty when no notice is up, which lets a test check both the wording of a notice and its
    // absence with one call.
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    void snap(const QString &view)
    {
        // Pending layout and paint events are handled first, so the picture shows the state the
        // test has just reached. Design, language and width go into the file name, which keeps
        // runs that differ in these from overwriting each other.
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("family_export_") + view,
                                                QString::number(store().designIndex()), store().language(),
                                                nav->width()));
    }
    // A fresh export of the demo family; its code as e-mailed.
    QString requestExport()
    {
        // Earlier exports are dropped so that the one requested here is the first in the list,
        // where storedArchive() and the failure count look for it.
        backend.withData([](standin::FamilyData &d) { d.exports.clear(); });
        const ApiMessageModel answer = awaitTask(AppService().requestFamilyExport());
        if (answer.error)
            return {};
        // An empty string means that the request was refused or that no mail reached the
        // administrator. Callers can test for it before they type the code.
        return backend.lastMailTo(QString::fromLatin1(standin::Backend::demoAdminEmail)).value_or(standin::Mail{}).code;
    }
    // The bytes the service itself holds for the first export that has a file, to compare with
    // what landed on disk. Without such an export the result is empty.
    QByteArray storedArchive()
    {
        return backend.withData([](standin::FamilyData &d) {
            for (const standin::FamilyExport &e : std::as_const(d.exports))
                if (!e.fileKeys.isEmpty())
                    return d.files.value(e.fileKeys.first()).bytes;
            return QByteArray();
        });
    }
    // The code check answers with archives whose links point at `server`.
    void linksTo(const hbtest::RawHttpServer &server, const QString &name = QStringLiteral("family.zip"))
    {
        // Shaped like the service's own answer to an accepted code: no error and a list with one
        // archive. The name is passed on as given, so a test can use one that is not fit for a
        // file.
        const std::string body = Json{{"error", false},
                                      {"message", ""},
                                      {"lstZipFiles", Json::array({Json{{"zipName", name.toStdString()},
                                                                        {"url", (server.base() + "/a.zip?sig=1").toStdString()}}})}}
                                     .dump();
        // This answer replaces the real check until clearBehaviours(), whatever code is sent. A
        // renewal therefore receives the same link again, which is how a second refusal can be
        // played.
        backend.server().setBehaviour("/api/app/checkRequestFamilyCode/",
                                      standin::Behaviour::answer(200, QByteArray::fromStdString(body)));
    }
    // Call linksTo() first: the code typed here belongs to no export and passes only because the
    // answer is scripted. A null result means the page never reached its list of files, so each
    // caller checks it before going on.
    FamilyExportPage *filesStep()
    {
        FamilyExportPage *page = open();
        typeCode(page, QStringLiteral("ABCD2345"));
        if (!verify(page) || page->items().isEmpty())
            return nullptr;
        return page;
    }
    // Takes the name as saved, not as the service sent it: "a/b:c.zip" has to be asked for as
    // "a_b_c.zip".
    QString downloaded(const QString &name) const { return QDir(downloads->path()).filePath(name); }

private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so a run leaves the settings and data
        // of the person running it alone.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(hbtest::startDemoStandin(backend));
        standinNow = QDateTime::currentSecsSinceEpoch();
        // The clock is a function, not a value, so a later change to standinNow is seen by the
        // running backend.
        backend.setClock([this] { return standinNow; });
        SecureStore::setShared(secure);
    }

    void init()
    {
        // The reset comes before the sign-in, which would otherwise lose what it stores. The
        // language is set afresh each time because the tests compare English texts and sizes()
        // leaves another language behind.
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, 0);
        store().setLanguage(QStringLiteral("en"));
        // A new empty folder for each test, which lets the tests count its files to prove that
        // nothing else was written.
        downloads = std::make_unique<QTemporaryDir>();
        UserFolders::setInstance(std::make_unique<FixedUserFolders>(downloads->path(), QString()));
        auto fake = std::make_unique<hbtest::FakeLinkLauncher>();
        // The raw pointer is taken before the move, since the unique_ptr is null afterwards.
        launcher = fake.get();
        LinkLauncher::setInstance(std::move(fake));
        auto clip = std::make_unique<MemoryClipboard>();
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
    }

    void cleanup()
    {
        // The navigator goes first, while the launcher, clipboard and folders that its pages may
        // use are still in place. The short wait then lets deferred deletions and late network
        // events run before those are taken away.
        nav.reset();
        QTest::qWait(20);
        // Scripted answers sit on the shared backend and would otherwise reach the next test.
        backend.server().clearBehaviours();
        LinkLauncher::setInstance(nullptr);
        Clipboard::setInstance(nullptr);
        UserFolders::setInstance(nullptr);
    }

    // Each row gives a name as the service might send it and the name expected on disk. Names with
    // nothing usable left, such as blanks or "..", fall back to a fixed one, while forbidden
    // characters become one underscore each.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("slash and colon") << "  a/b:c.zip " << "a_b_c.zip";
        QTest::newRow("blanks only") << "   " << "Hearthbox_export.zip";
        QTest::newRow("device name") << "CON" << "_CON";
        QTest::newRow("device name with an extension") << "nul.zip" << "_nul.zip";
        // The part before the first dot decides whether a name is a Windows device, in either
        // case, so a double extension does not hide it.
        QTest::newRow("COM1 in lower case") << "com1.tar.gz" << "_com1.tar.gz";
        QTest::newRow("final dot") << "a.zip." << "a.zip";
        QTest::newRow("dot dot") << ".." << "Hearthbox_export.zip";
        QTest::newRow("forbidden characters only") << "<>|" << "___";
        // The tab and the 0x01 byte each turn into an underscore, just as the visible forbidden
        // characters do.
        QTest::newRow("control characters") << QString::fromUtf8("a\tb\x01.zip") << "a_b_.zip";
        QTest::newRow("plain") << "hearthbox-export-20250305.zip" << "hearthbox-export-20250305.zip";
        // Names beyond the 255 bytes a file system takes keep their extension.
        QTest::newRow("5000 characters") << QString(5000, u'a') + QStringLiteral(".zip")
                                         << QString(251, u'a') + QStringLiteral(".zip");
        QTest::newRow("255 bytes as they are") << QString(251, u'b') + QStringLiteral(".zip")
                                               << QString(251, u'b') + QStringLiteral(".zip");
        // Two bytes each in UTF-8. With 4 bytes for ".zip", 251 remain, which hold 125 whole
        // characters: 250 + 4 = 254 bytes. The odd byte stays unused, as half a character would
        // break the name.
        QTest::newRow("two-byte characters, whole")
            << QString(300, u'é') + QStringLiteral(".zip") << QString(125, u'é') + QStringLiteral(".zip");
        // Four bytes each: 251 bytes hold 62 whole characters, so the name is 248 + 4 = 252 bytes
        // long. In a QString each of these is a surrogate pair, which the cut must not split
        // either.
        QTest::newRow("four-byte characters, whole")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100) + QStringLiteral(".zip")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + QStringLiteral(".zip");
        QTest::newRow("no extension") << QString(400, u'c') << QString(255, u'c');
        // A hundred characters after the dot are not kept as an extension. The cut at 255 bytes
        // leaves 254 letters and the dot, and the dot then goes because a name may not end in one.
        // Trimming before the cut alone would miss this.
        QTest::newRow("cut after a dot") << QString(254, u'd') + QStringLiteral(".") + QString(100, u'f')
                                         << QString(254, u'd');
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(FamilyExportPage::safeFileName(name), saved);
        // The download helper's own cleaning must leave the result alone. If the two disagreed,
        // the file would be saved under a name other than the one the page reports.
        QCOMPARE(downloads::plainFileName(saved), saved);
        // The limit is counted in UTF-8 bytes: 125 accented letters and ".zip" are 129 characters
        // but 254 bytes.
        QVERIFY(saved.toUtf8().size() <= 255);
    }

    // A megabyte is 1048576 bytes here, so 9961472 gives 9.5. Sizes below ten carry one decimal
    // and the others none.
    void sizes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("9.5") << "en" << qint64(9961472) << "9.5 MB";
        // 10443817 / 1048576 is about 9.96. The value is still below ten, so it keeps its decimal
        // and rounds to "10.0", while exactly ten in the next row reads "10".
        QTest::newRow("just under 10") << "en" << qint64(10443817) << "10.0 MB";
        QTest::newRow("10") << "en" << qint64(10485760) << "10 MB";
        // The unit follows the language, but the decimal point stays a point in French.
        QTest::newRow("French") << "fr" << qint64(9961472) << "9.5 Mo";
        QTest::newRow("Spanish") << "es" << qint64(0) << "0.0 MB";
    }
    void sizes()
    {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // Set before the call, because size() takes its unit from the current language.
        store().setLanguage(language);
        QCOMPARE(FamilyExportPage::size(bytes), text);
    }

    void codeFieldAndCheck()
    {
        FamilyExportPage *page = open();
        // The page opens with the keys going to the code.
        nav->activateWindow();
        // Qt reports a focus widget only for an active window, hence the activation just before
        // and the retry while the window system grants it.
        QTRY_COMPARE(QApplication::focusWidget(), codeField(page)->lineEdit());
        snap("code");
        // Empty: the message, nothing sent.
        QVERIFY(verify(page));
        QCOMPARE(page->codeError(), std::optional<QString>(QStringLiteral("Please enter your download code.")));
        QCOMPARE(codeField(page)->errorText(), page->codeError());
        // An empty field is refused on the page itself, so it costs no request.
        QVERIFY(backend.server().requestsTo("/api/app/checkRequestFamilyCode/").isEmpty());
        // Typed: letters and digits, eight, upper case; typing clears the message.
        typeCode(page, QStringLiteral("ab-cd 12 34 ef"));
        // Dash and blanks are dropped and the letters raised, which makes ABCD1234EF. The limit of
        // eight then cuts off EF.
        QCOMPARE(codeField(page)->text(), QStringLiteral("ABCD1234"));
        QVERIFY(!page->codeError());
        QVERIFY(verify(page));
        const auto sent = backend.server().requestsTo("/api/app/checkRequestFamilyCode/");
        QCOMPARE(sent.size(), 1);
        // The request carries the cleaned code, not the keys as typed.
        QCOMPARE(sent[0].body, QByteArray(R"({"code":"ABCD1234"})"));
        QVERIFY(page->codeError().has_value());
        // A refused code stays in the field so that it can be corrected rather than typed again.
        QCOMPARE(codeField(page)->text(), QStringLiteral("ABCD1234"));
        snap("code_refused");
        // Pasted: the same, with the caret at the end.
        codeField(page)->setText(QStringLiteral("ZZ"));
        // The field holds "ZZ" at this point, which shows that a paste replaces the content. Had
        // it been inserted, the result would start with ZZ.
        clipboard->setText(QStringLiteral("ab-cd 12 34 ef"));
        click(page, "paste");
        QCOMPARE(codeField(page)->text(), QStringLiteral("ABCD1234"));
        QCOMPARE(codeField(page)->lineEdit()->cursorPosition(), 8);
        QVERIFY(!page->codeError());
        // Nothing to paste: the field stays.
        clipboard->setText(QStringLiteral("- -"));
        click(page, "paste");
        // "- -" has no letter or digit, so nothing is left after filtering. The page then keeps
        // the code already there instead of emptying the field.
        QCOMPARE(codeField(page)->text(), QStringLiteral("ABCD1234"));
    }

    // Both rows answer with status 200. The first shows that "error": false is not enough: an
    // empty list must still give a message. The second shows a message code in brackets being
    // turned into its text.
    void noArchive_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("error false, no archive") << QByteArray(R"({"error":false,"message":"","lstZipFiles":[]})")
                                                 << "No export is available. Exports are kept for 7 days.";
        QTest::newRow("locked") << QByteArray(R"({"error":true,"message":"[MSG157]","lstZipFiles":[]})")
                                << "Too many incorrect attempts. This export is locked: please request a new one.";
    }
    void noArchive()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        backend.server().setBehaviour("/api/app/checkRequestFamilyCode/", standin::Behaviour::answer(200, answer));
        FamilyExportPage *page = open();
        typeCode(page, QStringLiteral("ABCD2345"));
        QVERIFY(verify(page));
        QCOMPARE(page->codeError(), std::optional<QString>(message));
        // With no archive the page has to stay on the code step, where the message can be read and
        // another code typed.
        QVERIFY(page->items().isEmpty());
        QVERIFY(shown(page, "codeStep"));
    }

    // A wrong code whose answer is lost once the service counted it: the
    // check went out once, so one code typed is one failure counted, and the
    // member is told the connection was lost and simply tries again.
    void aLostCheckCountsOneWrongCode()
    {
        QVERIFY(!requestExport().isEmpty());
        // Reads the count from the service's side. An empty list would give a default entry with
        // zero failures, which is why the export's existence is checked first.
        const auto failures = [this] {
            return backend.withData([](standin::FamilyData &d) { return d.exports.value(0).failures; });
        };
        backend.server().setBehaviour("/api/app/checkRequestFamilyCode/", standin::Behaviour::routeThenClose());
        FamilyExportPage *page = open();
        typeCode(page, QStringLiteral("ZZZZ9999"));
        QVERIFY(verify(page));
        // Leaves time for a silent second attempt to show up, so the count of one below means that
        // none was made.
        QTest::qWait(100);
        QCOMPARE(backend.server().requestsTo("/api/app/checkRequestFamilyCode/").size(), 1);
        QCOMPARE(failures(), 1);
        QCOMPARE(page->codeError(), std::optional<QString>(QStringLiteral("No Internet connection.")));
        QCOMPARE(codeField(page)->text(), QStringLiteral("ZZZZ9999"));
        QVERIFY(shown(page, "codeStep"));
        // Tried again, answered: the service counts the second wrong code.
        backend.server().clearBehaviours();
        // The field still holds the same code, so pressing the button is all it takes to send it
        // again.
        QVERIFY(verify(page));
        QCOMPARE(failures(), 2);
        QCOMPARE(page->codeError(),
                 std::optional<QString>(QStringLiteral("Incorrect code. Please check the code you received by email.")));
    }

    void archiveLandsInDownloads()
    {
        const QString code = requestExport();
        QVERIFY(!code.isEmpty());
        FamilyExportPage *page = open();
        typeCode(page, code);
        QVERIFY(verify(page));
        QCOMPARE(page->items().size(), 1);
        snap("files");
        QVERIFY(download(page));
        const FamilyExportPage::ZipItem item = page->items().first();
        QCOMPARE(item.status, FamilyExportPage::ZipStatus::done);
        QCOMPARE(item.savedPath, downloaded(FamilyExportPage::safeFileName(item.zipName)));
        // Compared with the bytes in the service's store, so a cut or altered transfer is found
        // even when the status says done.
        QCOMPARE(readFile(item.savedPath), storedArchive());
        // Hidden files are counted too: a temporary file left beside the archive would make this
        // two.
        QCOMPARE(QDir(downloads->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QWidget *tile = shown(page, "file_0");
        // The accessible name holds both the state and the file, so a screen reader user can tell
        // the buttons apart without seeing the tile.
        QCOMPARE(shown(tile, "download")->accessibleName(), QStringLiteral("Downloaded ") + item.zipName);
        QVERIFY(notice().isEmpty());
        snap("downloaded");
        click(tile, "openFolder");
        QCOMPARE(launcher->launched, QList<QUrl>{QUrl::fromLocalFile(downloads->path())});
    }

    void anExpiredLinkIsRenewedOnce()
    {
        const QString code = requestExport();
        FamilyExportPage *page = open();
        typeCode(page, code);
        QVERIFY(verify(page));
        // The link expires on the stand-in's clock.
        standinNow += standin::Backend::linkLifetimeSeconds + 5;
        // The stored link is now five seconds past its lifetime. The service refuses it, the page
        // checks the code again without being asked, and the download goes on with the new link.
        QVERIFY(download(page));
        // The clock outlives this test and init() does not set it, so it is put back here.
        standinNow = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(page->items().first().status, FamilyExportPage::ZipStatus::done);
        // One check for the typed code and one for the renewal.
        QCOMPARE(backend.server().requestsTo("/api/app/checkRequestFamilyCode/").size(), 2);
        QCOMPARE(readFile(page->items().first().savedPath), storedArchive());
    }

    // The connections column is also the number of code checks expected. A 403 leads to one
    // renewal and a second try, so 2 of each. Other failures are not retried and stay at 1.
    void brokenDownloadsKeepAnOlderFile_data()
    {
        QTest::addColumn<QList<hbtest::RawHttpServer::Chunk>>("script");
        QTest::addColumn<int>("connections");
        QTest::newRow("a second refusal")
            << QList<hbtest::RawHttpServer::Chunk>{{0, hbtest::RawHttpServer::reply(403, "text/plain", "Link expired")}}
            << 2;
        // A hundred bytes are promised and fifty sent. The status line says 200, so only comparing
        // the length reveals that the archive is incomplete.
        QTest::newRow("a short body")
            << QList<hbtest::RawHttpServer::Chunk>{
                   {0, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 100\r\n\r\n"},
                   {20, QByteArray(50, 'z')}}
            << 1;
        QTest::newRow("another status")
            << QList<hbtest::RawHttpServer::Chunk>{{0, hbtest::RawHttpServer::reply(500, "text/plain", "no")}} << 1;
    }
    void brokenDownloadsKeepAnOlderFile()
    {
        QFETCH(QList<hbtest::RawHttpServer::Chunk>, script);
        QFETCH(int, connections);
        hbtest::RawHttpServer server;
        server.setScript(script);
        linksTo(server);
        {
            // The inner block closes the file, so its content is on disk before the page starts to
            // write.
            QFile older(downloaded("family.zip"));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("an older archive");
        }
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        QVERIFY(download(page));
        QCOMPARE(page->items().first().status, FamilyExportPage::ZipStatus::error);
        QCOMPARE(notice(), QStringLiteral("The download failed. Please try again."));
        QVERIFY(shown(page, "failed"));
        QCOMPARE(server.connections(), connections);
        QCOMPARE(backend.server().requestsTo("/api/app/checkRequestFamilyCode/").size(), connections);
        // The failed download was aimed at this very name. The old content survives only if the
        // new bytes are kept apart until the transfer is complete.
        QCOMPARE(readFile(downloaded("family.zip")), QByteArray("an older archive"));
        QCOMPARE(QDir(downloads->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // The button comes back.
        QVERIFY(shown(shown(page, "file_0"), "download")->isEnabled());
        snap("failed");
    }

    // The second part comes 1.5 seconds after the first, and the checks on the running state take
    // place in that gap. With no Content-Length, the closing of the connection marks the end of
    // the body.
    void withoutALengthTheBarRuns()
    {
        hbtest::RawHttpServer server;
        const QByteArray part(300 * 1024, 'x');
        server.setScript({{0, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n"},
                          {0, part},
                          {1500, part}});
        linksTo(server, QStringLiteral("a/b:c.zip"));
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        QSignalSpy finished(page, &FamilyExportPage::downloadFinished);
        click(shown(page, "file_0"), "download");
        QTRY_VERIFY(page->items().first().received > 0);
        // Gives the tile time to catch up with the bytes counted so far.
        QTest::qWait(250);
        QTRY_VERIFY(shown<QLabel>(page, "progressText"));
        // No total: the received size alone, no percentage.
        static const QRegularExpression line(QRegularExpression::anchoredPattern(QString::fromUtf8("Downloading\u2026 0\\.[1-3] MB")));
        // The first part is 300 KB, about 0.29 MB, and shows as "0.3 MB" once it is all there. The
        // pattern also takes 0.1 and 0.2, since the part may arrive in pieces.
        QVERIFY2(line.match(shown<QLabel>(page, "progressText")->text()).hasMatch(),
                 qPrintable(shown<QLabel>(page, "progressText")->text()));
        QVERIFY(shown(page, "progress")->property("running").toBool());
        // One download at a time: the running tile's button says so and
        // keeps its focus stop.
        QCOMPARE(shown(shown(page, "file_0"), "download")->accessibleName(),
                 QString::fromUtf8("Downloading\u2026 a/b:c.zip"));
        snap("downloading");
        QVERIFY(finished.wait(10000));
        QCOMPARE(page->items().first().status, FamilyExportPage::ZipStatus::done);
        // On disk the name is the cleaned one, although the label above shows it as the service
        // sent it.
        QCOMPARE(readFile(downloaded("a_b_c.zip")), part + part);
    }

    // The request timeout ends a transfer only while no byte comes.
    void theTimeoutCountsSilenceOnly_data()
    {
        QTest::addColumn<QList<hbtest::RawHttpServer::Chunk>>("script");
        QTest::addColumn<bool>("completes");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 3000\r\n\r\n";
        // The pauses add up to 1.2 seconds against a timeout of one, yet no single silence is
        // longer than 0.6. A limit on the whole transfer would fail this row.
        QTest::newRow("slow but steady, longer than the timeout")
            << QList<hbtest::RawHttpServer::Chunk>{{0, head}, {0, QByteArray(1000, 'a')}, {600, QByteArray(1000, 'b')},
                                                   {600, QByteArray(1000, 'c')}}
            << true;
        // Two thousand of the promised bytes never come, so only the timeout can end this
        // download.
        QTest::newRow("silent after its first bytes")
            << QList<hbtest::RawHttpServer::Chunk>{{0, head}, {0, QByteArray(1000, 'a')}} << false;
    }
    void theTimeoutCountsSilenceOnly()
    {
        QFETCH(QList<hbtest::RawHttpServer::Chunk>, script);
        QFETCH(bool, completes);
        const AppSettings kept = appSettings();
        AppSettings quick = kept;
        // One second keeps the test short and still leaves room for the 600 ms pauses.
        quick.requestTimeoutSeconds = 1;
        setAppSettings(quick);
        hbtest::RawHttpServer server;
        server.setScript(script, false);
        linksTo(server);
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        QElapsedTimer clock;
        clock.start();
        const bool ended = download(page);
        // Put back before the checks below, because a failing QVERIFY leaves the test at once and
        // the short timeout would then stay for the tests that follow.
        setAppSettings(kept);
        QVERIFY(ended);
        QCOMPARE(page->items().first().status,
                 completes ? FamilyExportPage::ZipStatus::done : FamilyExportPage::ZipStatus::error);
        // Holds for both rows: the steady one takes at least 1.2 seconds, and the silent one must
        // last until the timeout. An earlier end would mean that something else had stopped it.
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(QFileInfo::exists(downloaded("family.zip")), completes);
    }

    // From the keyboard: Space on a file's button starts its download and
    // the focus stays there while the tile follows the progress in place (no
    // page rebuilt at each step); a second Space starts nothing; leaving
    // meanwhile asks first, and staying lets the download end.
    void keyboardDownloadKeepsItsPlace()
    {
        hbtest::RawHttpServer server;
        // Four parts of 204800 bytes make the 819200 announced in the header. Three of them are 75
        // %, the figure checked below while the last part is held back.
        const QByteArray part(200 * 1024, 'k');
        server.setScript({{0, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 819200\r\n\r\n"},
                          {0, part},
                          {400, part},
                          {400, part},
                          {900, part}});
        linksTo(server);
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        QSignalSpy finished(page, &FamilyExportPage::downloadFinished);
        QWidget *button = shown(shown(page, "file_0"), "download");
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(page->items().first().received > 0);
        // Counted once bytes are flowing, so the redraw that may go with the start of the download
        // is not held against the progress steps.
        const int redraws = page->redraws();
        QTRY_VERIFY(page->items().first().received >= 3 * part.size());
        QTest::qWait(250);
        QCOMPARE(page->redraws(), redraws);
        QTRY_VERIFY(shown<QLabel>(page, "progressText")->text().startsWith(QString::fromUtf8("Downloading\u2026 75 %")));
        // Asked for again instead of reusing the button found earlier: what matters is that the
        // focus is on a visible download button within the tile, whichever widget that is by now.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && focused->isVisible());
        QCOMPARE(focused->objectName(), QStringLiteral("download"));
        QVERIFY(shown(page, "file_0")->isAncestorOf(focused));
        // The status alone could not show a second start. The single connection counted at the end
        // of the test does.
        QTest::keyClick(focused, Qt::Key_Space);
        QCOMPARE(page->items().first().status, FamilyExportPage::ZipStatus::downloading);

        // Back asks; staying keeps the download going.
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(shown(nav.get(), "leaveQuestion"));
        QCOMPARE(shown<GuestText>(nav.get(), "questionText")->text(),
                 QStringLiteral("family.zip is still downloading. If you leave now, the download stops and nothing is saved."));
        snap("leave_question");
        click(nav.get(), "questionCancel");
        QTRY_VERIFY(!shown(nav.get(), "leaveQuestion"));
        // The question has gone and the same page is back on top, not a new one that would have
        // lost the running download.
        QCOMPARE(nav->top(), page);
        QVERIFY(finished.wait(10000));
        QCOMPARE(page->items().first().status, FamilyExportPage::ZipStatus::done);
        QCOMPARE(readFile(downloaded("family.zip")).size(), 4 * part.size());
        QCOMPARE(server.connections(), 1);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("download"));
    }

    void leavingDuringADownloadAsksFirst()
    {
        hbtest::RawHttpServer server;
        // Ten million bytes are announced and about 200 KB sent, so the download cannot end by
        // itself while the test leaves the page.
        server.setScript({{0, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 10000000\r\n\r\n"},
                          {0, QByteArray(200 * 1024, 'x')}},
                         false);
        linksTo(server);
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        click(shown(page, "file_0"), "download");
        QTRY_VERIFY(page->items().first().received > 0);
        // The top bar's back button asks too; leaving stops the download.
        click(page, "back");
        QTRY_VERIFY(shown(nav.get(), "leaveQuestion"));
        // The plain page, the export page and the question over it.
        QCOMPARE(nav->depth(), 3);
        click(nav.get(), "questionConfirm");
        // Confirming takes away both the question and the page behind it.
        QTRY_COMPARE(nav->depth(), 1);
        QTest::qWait(200);
        // Checked after a pause, so a late write would be seen. Hidden and system files are listed
        // as well, because a partial file might be either.
        QVERIFY(QDir(downloads->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }

    void leavingMidWayLeavesNothing()
    {
        hbtest::RawHttpServer server;
        server.setScript({{0, "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 10000000\r\n\r\n"},
                          {0, QByteArray(200 * 1024, 'x')}},
                         false);
        linksTo(server);
        FamilyExportPage *page = filesStep();
        QVERIFY(page);
        click(shown(page, "file_0"), "download");
        QTRY_VERIFY(page->items().first().received > 0);
        // Popped directly, without the question that the back button and Escape bring up. The page
        // has to stop its transfer and remove the partial file when it goes, not just when someone
        // confirms.
        nav->pop();
        QTRY_VERIFY(nav->depth() == 1);
        QTest::qWait(200);
        QVERIFY(QDir(downloads->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        // A download given up by leaving is not a failed one, so no notice follows the user to the
        // page below.
        QVERIFY(notice().isEmpty());
    }

    void labelTables()
    {
        // Collects the codes in table order, so the comparisons below fail on a missing, extra or
        // misplaced row in a translation.
        const auto keys = [](const QList<LabelModel> &rows) {
            QStringList k;
            for (const LabelModel &r : rows)
                k << r.code;
            return k;
        };
        QCOMPARE(FamilyExportPage::labelsEN().size(), 18);
        QCOMPARE(keys(FamilyExportPage::labelsFR()), keys(FamilyExportPage::labelsEN()));
        QCOMPARE(keys(FamilyExportPage::labelsES()), keys(FamilyExportPage::labelsEN()));
        QCOMPARE(FamilyExportPage::t("downloading"), QString::fromUtf8("Downloading\u2026"));
        // A code that is not in the table comes back as a visible error text rather than as an
        // empty label.
        QCOMPARE(FamilyExportPage::t("settings"), QStringLiteral("Error: settings"));
    }

    // The whole road as a new administrator takes it.
    void newAdministratorRoad()
    {
        AppLockService::resetForTests();
        auto auth = std::make_shared<ScriptedDeviceAuthenticator>();
        AppLockService::instance().setAuthenticator(auth);
        backend.withData([](standin::FamilyData &d) { d.exports.clear(); });
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 1400);
        nav->replaceAll(new SettingsPage, Transition::none());
        nav->show();
        QTest::qWaitForWindowExposed(nav.get());
        // Returns the settings page on top, or puts a new one there if another page has taken its
        // place. Pointers from before a language change are stale, hence the call at each use.
        const auto settings = [&] {
            // The menu shows its settings section again after a reload.
            if (!qobject_cast<SettingsPage *>(nav->top()))
                nav->replaceAll(new SettingsPage, Transition::none());
            return qobject_cast<SettingsPage *>(nav->top());
        };
        // French and back.
        click(settings(), "language_fr");
        QTRY_COMPARE(store().language(), QStringLiteral("fr"));
        // Waits until the reload has removed the old page. Without this, settings() could still
        // hand out the page that is about to go.
        QTRY_VERIFY(!qobject_cast<SettingsPage *>(nav->top()));
        QTRY_VERIFY(shown(settings(), "language_en"));
        QCOMPARE(shown<QLabel>(settings(), "title")->text(), QStringLiteral("Réglages"));
        click(settings(), "language_en");
        QTRY_COMPARE(store().language(), QStringLiteral("en"));
        QTRY_VERIFY(!qobject_cast<SettingsPage *>(nav->top()));
        // The export request.
        SettingsPage *page = settings();
        QTRY_VERIFY(shown(page, "exportRequest"));
        click(page, "exportRequest");
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        QTest::mouseClick(qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(notice(), QStringLiteral("Export requested. Check your emails."));
        // Read after the notice has appeared, since only then has the service answered the
        // request.
        const QString code = backend.lastMailTo(QString::fromLatin1(standin::Backend::demoAdminEmail))->code;
        // The printed code, typed on the download page.
        click(page, "haveCode");
        QTRY_VERIFY(qobject_cast<FamilyExportPage *>(nav->top()));
        auto *exportPage = qobject_cast<FamilyExportPage *>(nav->top());
        // Typed in lower case to show that the field raises the letters on the way to a real
        // check, not just to a scripted one.
        typeCode(exportPage, code.toLower());
        QVERIFY(verify(exportPage));
        QVERIFY(download(exportPage));
        QCOMPARE(readFile(exportPage->items().first().savedPath), storedArchive());
        click(shown(exportPage, "file_0"), "openFolder");
        QCOMPARE(launcher->launched.size(), 1);
        click(exportPage, "back");
        // The download is over, so the back button asks nothing and returns to the very settings
        // page the road started from.
        QTRY_COMPARE(nav->top(), page);
        // The family deleted with her password.
        click(page, "deleteAccount");
        QTRY_VERIFY(qobject_cast<ConfirmMessageWidget *>(nav->top()));
        QTest::mouseClick(qobject_cast<ConfirmMessageWidget *>(nav->top())->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<DeletePasswordDialog *>(nav->top()));
        auto *dialog = qobject_cast<DeletePasswordDialog *>(nav->top());
        QLineEdit *edit = dialog->passwordField()->field()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Hearth-2026"));
        // Return in the password field confirms the dialog, with no click on a button.
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(qobject_cast<Login2Page *>(nav->top())->view(), Login2Page::View::registration);
        QCOMPARE(notice(), QStringLiteral("Your account has been deleted."));
        // Her sign-in fails. (The last test: the demo family is gone.)
        const ApiAuthModel signIn = awaitTask(
            AuthService().signInEmailPwd(QString::fromLatin1(standin::Backend::demoAdminEmail), QStringLiteral("Hearth-2026")));
        // A refused sign-in is recognised by its empty token.
        QVERIFY(signIn.token.isEmpty());
    }
};

QTEST_MAIN(TestFamilyExportPage)
#include "test_family_export_page.moc"
