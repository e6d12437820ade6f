// The settings page driven through its tiles, switch and buttons against the
// stand-in: the display choices and the record they write, the date examples
// and grid columns, the app lock over a scripted prompt, the export request,
// what members who are not administrators see, the account deletion with its
// password check and the local wipe (also when removals fail), the tiles'
// change of look, and the labels.
#include <QAbstractAnimation>
#include <QLabel>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/admin/admin_page.h"
#include "app/admin/family_export_page.h"
#include "app/admin/settings_page.h"
#include "app/admin/settings_widgets.h"
#include "app/login/login2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/image_cache.h"
#include "services/local_clock.h"
#include "services/secure_store.h"
#include "services/share_service.h"
#include "services/storage_service.h"
#include "support/busy_connections.h"
#include "support/memory_secure_store.h"
#include "support/picture_cache.h"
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
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
AppLockService &lock() { return AppLockService::instance(); }

// Opens its own QSettings at each call, so it sees what the page has written up to then; instances
// with the same two names share their data within the process. A record that is absent reads as an
// empty text.
QString storedRecord()
{
    QSettings settings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox"));
    return settings.value(ShareService::settingKey).toString();
}
// Tells a removed record from one stored as an empty text, which storedRecord() would give alike.
bool hasRecord()
{
    QSettings settings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox"));
    return settings.contains(ShareService::settingKey);
}
} // namespace

// The backend lives through the whole run, so what one test changes in its data is still there for
// the next: a test that depends on such data sets it first, as the export tests do. The rest is
// put back by init() before each test: the stores, the lock service, the display choices and the
// record. A test then opens the page in a navigator of its own, clicks by object name, and checks
// the screen, the stored entries and the requests the backend recorded.
class TestSettingsPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // The same object is given to SecureStore by init(), so a test can plant entries as if stored
    // on an earlier day and read back directly what the page wrote or removed.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // New for each test, so its count of prompts starts at zero and no scripted answer is left
    // over.
    std::shared_ptr<ScriptedDeviceAuthenticator> auth;
    std::unique_ptr<Navigator> nav;

    // Replaces the navigator of an earlier call, which ends that one's pages. The page is put in
    // with no transition, so it is on top at once, but it may still be loading when this returns:
    // whether the lock is supported is learnt later, and callers that need it wait for it.
    SettingsPage *open(int width = 900, int height = 1400)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(width, height);
        auto *page = new SettingsPage;
        nav->replaceAll(page, Transition::none());
        nav->show();
        QTest::qWaitForWindowExposed(nav.get());
        return page;
    }
    SettingsPage *openLoaded()
    {
        SettingsPage *page = open();
        // The answer about device authentication comes asynchronously and decides how the lock
        // section looks. With no member signed in the wait is skipped. If the answer does not come
        // in time the page is returned all the same, and the test's own checks then tell.
        if (!store().currentUser().keyUser.isEmpty())
            QTest::qWaitFor([page] { return page->lockSupported().has_value(); });
        // One more turn of the event loop, for what the arrival of the answer has queued, before a
        // test looks for tiles or clicks them.
        QCoreApplication::processEvents();
        return page;
    }
    // Looks the widget up by name at each click, because the page makes tiles anew after a choice
    // and a pointer kept from before may be stale. A failed check returns from this helper only:
    // the test is marked as failed, but its caller runs on.
    void click(QWidget *root, const QString &name)
    {
        QWidget *w = shown(root, name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Empty while there is no notice widget, so a comparison made too early fails or is tried
    // again instead of following a null pointer.
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    // Completes a prefix with Ana's key: "sf_applock_" reads "sf_applock_usr-ana". A missing entry
    // reads as empty, so the tests that an entry was removed use contains() instead.
    QString entry(const QString &prefix) const { return secure->entries.value(prefix + QStringLiteral("usr-ana")); }
    // Lets pending layout and painting happen before the picture is taken. The design, language
    // and width go into the path with the view's name, so that the same view taken under other
    // choices can be told apart.
    void snap(const QString &view)
    {
        QCoreApplication::processEvents();
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("settings_") + view,
                                                QString::number(store().designIndex()), store().language(),
                                                nav->width()));
    }
    // Null while another page is on top, which lets tests use it both as the condition to wait for
    // and as the way to the page. It is looked up afresh at each use, since the question leaves
    // the navigator once answered.
    ConfirmMessageWidget *confirmPage() { return qobject_cast<ConfirmMessageWidget *>(nav->top()); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(hbtest::startDemoStandin(backend));
        // A fixed day whose month and day differ, so the two date formats give different texts: 5
        // March 2025 is 03/05/2025 in one and 05/03/2025 in the other. With the real clock the
        // expected examples would change daily.
        SettingsPage::setClock(std::make_shared<ManualLocalClock>(QDateTime(QDate(2025, 3, 5), QTime(9, 0))));
    }

    // The order matters. The lock service is reset before it gets its authenticator, and the data
    // store before the sign-in that fills it. The display choices come after the sign-in, so each
    // test starts from English, "usa", design 0 and colour 0 whatever the sign-in loaded.
    void init()
    {
        AppLockService::resetForTests();
        auth = std::make_shared<ScriptedDeviceAuthenticator>();
        lock().setAuthenticator(auth);
        secure->entries.clear();
        // The deletion test makes the store fail in one of its rows; without this line the tests
        // after it would run on a failing store.
        secure->failing = false;
        SecureStore::setShared(secure);
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, 0);
        store().setLanguage(QStringLiteral("en"));
        store().setDateFormat(QStringLiteral("usa"));
        store().setDesignIndex(0);
        store().setColorIndex(0);
        // Comes last, so that a record written by an earlier test or by the steps above is gone
        // and hasRecord() starts out false.
        QSettings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox")).clear();
    }

    // The navigator goes first, and the page with it, while the backend still behaves as the test
    // set it. Clearing the behaviours then keeps a held route or a scripted refusal from reaching
    // the next test.
    void cleanup()
    {
        nav.reset();
        backend.server().clearBehaviours();
    }

    // Each record is the starting one of init() with at most the tapped choice changed. The two
    // "again" rows tap what is already chosen: as init() has cleared the record, they show that
    // such a tap still writes it. A language or a design rebuilds the menu, a date format does
    // not.
    void displayChoicesWriteTheRecord_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("French") << "language_fr"
                                << R"({"language":"fr","formatDate":"usa","indexDesign":0,"indexColor":0})" << true;
        QTest::newRow("English again") << "language_en"
                                       << R"({"language":"en","formatDate":"usa","indexDesign":0,"indexColor":0})"
                                       << true;
        QTest::newRow("dd/mm/yyyy") << "date_eu"
                                    << R"({"language":"en","formatDate":"eu","indexDesign":0,"indexColor":0})" << false;
        QTest::newRow("mm/dd/yyyy again")
            << "date_usa" << R"({"language":"en","formatDate":"usa","indexDesign":0,"indexColor":0})" << false;
        QTest::newRow("Light") << "design_2"
                               << R"({"language":"en","formatDate":"usa","indexDesign":2,"indexColor":0})" << true;
    }
    void displayChoicesWriteTheRecord()
    {
        QFETCH(QString, tile);
        QFETCH(QString, record);
        QFETCH(bool, reloads);
        SettingsPage *page = openLoaded();
        click(page, tile);
        // Compared as text, so the order of the keys and the absence of blanks count as well as
        // the values.
        QTRY_COMPARE(storedRecord(), record);
        if (reloads) {
            // The menu is built again in the new language or colours, on this section.
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
            QCOMPARE(qobject_cast<AdminPage *>(nav->top())->section(), QStringLiteral("settings"));
            QCOMPARE(nav->lastTransitionMs(), 500);
        } else {
            // Time for a rebuild that must not come: without the wait the next check would pass
            // before a late one could replace the page.
            QTest::qWait(50);
            QCOMPARE(nav->top(), page);
            // The tile is looked up again, since the tap makes it anew. The first half of the
            // condition covers the moment when no such tile is shown.
            QTRY_VERIFY(shown<SettingsTile>(page, tile) && shown<SettingsTile>(page, tile)->isSelected());
        }
    }

    void dateExamplesAndGrids()
    {
        SettingsPage *page = openLoaded();
        QCOMPARE(shown<SettingsTile>(page, "date_usa")->accessibleName(), QStringLiteral("mm/dd/yyyy 03/05/2025"));
        QCOMPARE(shown<SettingsTile>(page, "date_eu")->accessibleName(), QStringLiteral("dd/mm/yyyy 05/03/2025"));
        // Columns of the given least width with 10 between them. Four of 120 need 4 x 120 + 3 x 10
        // = 510, so 500 holds three and 510 holds exactly four. Three of 140 need 440, so 430
        // holds two.
        QCOMPARE(SettingsPage::gridColumns(500, 120, 4), 3);
        QCOMPARE(SettingsPage::gridColumns(510, 120, 4), 4);
        QCOMPARE(SettingsPage::gridColumns(430, 140, 3), 2);
        QCOMPARE(SettingsPage::gridColumns(440, 140, 3), 3);
        // Narrower than a single tile, and still one column: the count does not fall to zero.
        QCOMPARE(SettingsPage::gridColumns(90, 130, 3), 1);
        // The grids themselves at those widths: equal tiles, 10 apart.
        auto *designs = shown<SettingsGrid>(page, "designGrid");
        // At 500 wide the three columns are (500 - 2 x 10) / 3 = 160 each. The height is asked for
        // that width, so that both rows fit.
        designs->resize(500, designs->heightForWidth(500));
        QCOMPARE(designs->columns(), 3);
        const QList<SettingsTile *> tiles = designs->findChildren<SettingsTile *>();
        QCOMPARE(tiles.size(), 4);
        // QRect::right() is the last pixel inside the tile, hence the 1 taken off: a tile from 0
        // with width 160 has its right at 159, the next starts at 170, and 170 - 159 - 1 gives the
        // gap of 10.
        QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 10);
        // With three columns the fourth tile opens the second row, one tile height and one gap
        // down.
        QCOMPARE(tiles[3]->y(), tiles[0]->height() + 10);
        auto *languages = shown<SettingsGrid>(page, "languageGrid");
        languages->resize(430, languages->heightForWidth(430));
        QCOMPARE(languages->columns(), 2);
        snap("wide");
    }

    // Switching on asks the device for a pass, switching off does not. In the last row the
    // scripted answer is therefore never used: the device has no authentication, and a member
    // whose lock is on can still turn it off.
    void appLockSwitch_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("storedOn");
        QTest::addColumn<bool>("promptAnswer");
        QTest::addColumn<bool>("endsOn");
        QTest::newRow("on after a pass") << true << false << true << true;
        QTest::newRow("a refusal writes nothing") << true << false << false << false;
        QTest::newRow("unsupported, on: it still switches off") << false << true << true << false;
    }
    // Plants the stored state, opens the page on it, presses the switch once and waits for the
    // action to finish, then follows one of three ends: switched on, switched off, or refused with
    // the lock still off.
    void appLockSwitch()
    {
        QFETCH(bool, supported);
        QFETCH(bool, storedOn);
        QFETCH(bool, promptAnswer);
        QFETCH(bool, endsOn);
        auth->supported = supported;
        auth->answers = {promptAnswer};
        // Planted before the page opens, because the page takes the lock's state and delay from
        // these entries as it loads.
        if (storedOn) {
            secure->entries.insert(QStringLiteral("sf_applock_usr-ana"), QStringLiteral("1"));
            secure->entries.insert(QStringLiteral("sf_applock_delay_usr-ana"), QStringLiteral("15"));
            secure->entries.insert(QStringLiteral("sf_applock_offered_usr-ana"), QStringLiteral("1"));
        }
        SettingsPage *page = openLoaded();
        QCOMPARE(page->lockEnabled(), storedOn);
        // With nothing stored the delay is 60. The stored 15 differs from that default, so reading
        // it shows that the entry was used.
        QCOMPARE(page->lockDelay(), storedOn ? 15 : 60);
        // The whole map is kept, so the refusal row can show that no entry at all was added,
        // changed or removed, not just the switch's own.
        const QMap<QString, QString> before = secure->entries;
        QAbstractButton *toggle = shown<QAbstractButton>(page, "lockSwitch");
        QVERIFY(toggle && toggle->isEnabled());
        // Set up before the click, or a signal sent at once would be missed. The checks below wait
        // for it, because the prompt and the writing to the store are asynchronous.
        QSignalSpy finished(page, &SettingsPage::actionFinished);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(page->lockEnabled(), endsOn);
        QCOMPARE(auth->prompts, storedOn ? 0 : 1);
        if (!storedOn)
            QCOMPARE(auth->reasons.value(0), QStringLiteral("Unlock Hearthbox"));
        if (endsOn) {
            // One pass writes three entries: the switch, the delay shown at that moment, and the
            // mark that the lock has been offered.
            QCOMPARE(entry("sf_applock_"), QStringLiteral("1"));
            QCOMPARE(entry("sf_applock_delay_"), QStringLiteral("60"));
            QCOMPARE(entry("sf_applock_offered_"), QStringLiteral("1"));
            QVERIFY(shown<SettingsTile>(page, "delay_60")->isSelected());
            snap("lock_on");
            // A delay tap writes without a prompt.
            click(page, "delay_5");
            QTRY_COMPARE(entry("sf_applock_delay_"), QStringLiteral("5"));
            // Still the one prompt of switching on.
            QCOMPARE(auth->prompts, 1);
        } else if (storedOn) {
            // Off removes the switch's entry only.
            QVERIFY(!secure->entries.contains(QStringLiteral("sf_applock_usr-ana")));
            QCOMPARE(entry("sf_applock_delay_"), QStringLiteral("15"));
            QCOMPARE(entry("sf_applock_offered_"), QStringLiteral("1"));
            // Off on a device without authentication: the switch is disabled.
            QTRY_VERIFY(shown<QAbstractButton>(page, "lockSwitch"));
            QVERIFY(!shown<QAbstractButton>(page, "lockSwitch")->isEnabled());
            QCOMPARE(shown<QLabel>(page, "lockText")->text(),
                     QStringLiteral("Not available: no biometrics or device code is set up on this device."));
            // The choice of a delay goes away with the lock, although its stored value stays.
            QVERIFY(!shown(page, "delayGrid"));
        } else {
            QCOMPARE(secure->entries, before);
            QVERIFY(!shown<QAbstractButton>(page, "lockSwitch")->isChecked());
        }
    }

    // The lock is off and the device has no authentication: a click on the disabled switch must
    // neither ask the device nor write anything, not even the mark that the lock was offered.
    void appLockUnavailableAndOff()
    {
        auth->supported = false;
        SettingsPage *page = openLoaded();
        QCOMPARE(shown<QLabel>(page, "lockText")->text(),
                 QStringLiteral("Not available: no biometrics or device code is set up on this device."));
        QVERIFY(!shown<QAbstractButton>(page, "lockSwitch")->isEnabled());
        QTest::mouseClick(shown<QAbstractButton>(page, "lockSwitch"), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(auth->prompts, 0);
        QVERIFY(secure->entries.isEmpty());
    }

    // Ben signs in here in place of Ana, whom init() has signed in. The administrator's parts are
    // searched with findChild(), which also finds hidden widgets: they must not exist on the page,
    // not merely be out of sight. The language and lock sections are there for him too.
    void membersWhoAreNotAdministrators()
    {
        MemoryDataProvider::resetForTests();
        hbtest::signInHome(backend, 0, "ben@demo-family.test");
        SettingsPage *page = openLoaded();
        QVERIFY(shown(page, "section_language"));
        QVERIFY(shown(page, "section_fingerprint"));
        QVERIFY(!page->findChild<QWidget *>("exportRequest"));
        QVERIFY(!page->findChild<QWidget *>("haveCode"));
        QVERIFY(!page->findChild<QWidget *>("dangerZone"));
        snap("member");
    }

    void exportRequest()
    {
        // The backend keeps its exports from test to test, and a request made less than 7 days
        // before would turn the first one here into a refusal.
        backend.withData([](standin::FamilyData &d) { d.exports.clear(); });
        SettingsPage *page = openLoaded();
        snap("admin");
        // Goes through the question and confirms it. The spy is made anew in each call, so the one
        // signal waited for belongs to this request and not to the one before.
        const auto request = [&] {
            QSignalSpy finished(page, &SettingsPage::actionFinished);
            click(page, "exportRequest");
            QTRY_VERIFY(confirmPage());
            // The export's question is a plain one; the deletion's is marked as dangerous, which
            // openPasswordDialog() checks.
            QVERIFY(!confirmPage()->isDanger());
            QTest::mouseClick(confirmPage()->confirmButton(), Qt::LeftButton);
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(nav->top(), page);
        };
        request();
        QCOMPARE(notice(), QStringLiteral("Export requested. Check your emails."));
        QCOMPARE(backend.server().requestsTo("/api/app/requestFamilyExport/").size(), 1);
        request();
        // The limit is told by the service and not kept by the page: the second request is sent as
        // well, which is why the count further down is 2 and not 1.
        QCOMPARE(notice(), QStringLiteral("You can request a new export 7 days after the previous one."));
        // Leaving the question without confirming sends nothing.
        click(page, "exportRequest");
        QTRY_VERIFY(confirmPage());
        nav->hideNotice(); // the back action closes a notice first
        nav->back();
        QTRY_COMPARE(nav->top(), page);
        QTest::qWait(50);
        QCOMPARE(backend.server().requestsTo("/api/app/requestFamilyExport/").size(), 2);
        // The code link opens the download page whether or not a request was made here.
        click(page, "haveCode");
        QTRY_VERIFY(qobject_cast<FamilyExportPage *>(nav->top()));
    }

    // An export request whose page goes while it waits: one still queued is
    // never sent, one under way is awaited without its page; either end is
    // told by name on the screen now showing.
    void exportRequestLeftWhileItWaits_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("told");
        QTest::newRow("queued") << true << 0
                                << "The request for the family's export: not sent, the screen was closed before it went out.";
        QTest::newRow("under way, answered after") << false << 1 << "The request for the family's export: done.";
    }
    // The request is held back in one of two places. Queued, other requests fill the connections
    // to the host and it waits inside the application. Under way, it has reached the server, which
    // holds its answer. The page is then replaced and gone before either hold is released, so what
    // is told at the end cannot come from the page.
    void exportRequestLeftWhileItWaits()
    {
        QFETCH(bool, queued);
        QFETCH(int, requests);
        QFETCH(QString, told);
        backend.withData([](standin::FamilyData &d) { d.exports.clear(); });
        const QByteArray path = "/api/app/requestFamilyExport/";
        // Turns null once the page is deleted, which the test waits for below; a plain pointer
        // could not show it.
        QPointer<SettingsPage> page = openLoaded();
        std::optional<hbtest::BusyConnections> busy;
        if (queued) {
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else {
            backend.server().setBehaviour(path, standin::Behaviour::holdRoute());
        }
        click(page, "exportRequest");
        QTRY_VERIFY(confirmPage());
        QTest::mouseClick(confirmPage()->confirmButton(), Qt::LeftButton);
        // A queued request has not reached the server, so it is counted on the application's side;
        // one under way is counted in the server's own record.
        if (queued)
            QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        else
            QTRY_COMPARE(backend.server().requestsTo(path).size(), 1);
        auto *elsewhere = new Page;
        // Takes the settings page out of the navigator and so ends it. The new page is on top when
        // the result is told, and must still be there afterwards.
        nav->replaceAll(elsewhere, Transition::none());
        QTRY_VERIFY(page.isNull());
        if (queued)
            QVERIFY(busy->releaseThenRead());
        else
            QCOMPARE(backend.server().release(path), 1);
        QTRY_COMPARE(notice(), told);
        QCOMPARE(nav->top(), elsewhere);
        // Checked after the outcome has been told: 0 shows that the queued request was dropped for
        // good and did not go out once a connection was free.
        QCOMPARE(backend.server().requestsTo(path).size(), requests);
    }

    // Up to the password dialog; gives it.
    DeletePasswordDialog *openPasswordDialog(SettingsPage *page)
    {
        click(page, "deleteAccount");
        if (!QTest::qWaitFor([&] { return confirmPage() != nullptr; }))
            return nullptr;
        if (!confirmPage()->isDanger())
            return nullptr;
        QTest::mouseClick(confirmPage()->confirmButton(), Qt::LeftButton);
        DeletePasswordDialog *dialog = nullptr;
        // The condition also keeps the dialog it finds, so when the wait runs out the result is
        // still null.
        QTest::qWaitFor([&] { return (dialog = qobject_cast<DeletePasswordDialog *>(nav->top())) != nullptr; });
        return dialog;
    }
    // Returns once the check of the password has ended, whether it was accepted or not, so the
    // caller can look at the outcome at once.
    void typePassword(DeletePasswordDialog *dialog, const QString &password)
    {
        dialog->passwordField()->setText(password);
        QSignalSpy checked(dialog, &DeletePasswordDialog::checkFinished);
        QTest::mouseClick(dialog->findChild<QWidget *>("confirmDelete"), Qt::LeftButton);
        QTRY_COMPARE(checked.size(), 1);
    }

    // An empty password is refused without asking the service, hence no sign-in request. The last
    // row shows that the password is sent as typed: if the blank were trimmed, it would match and
    // the account would be deleted.
    void passwordCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("signIns");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("wrong") << "Hearth-2025" << 1;
        QTest::newRow("the right one with a blank after it") << "Hearth-2026 " << 1;
    }
    // The password is checked by a sign-in request. After a refusal the dialog stays open with its
    // message, and no deletion is sent, neither then nor after Cancel.
    void passwordCheck()
    {
        QFETCH(QString, password);
        QFETCH(int, signIns);
        SettingsPage *page = openLoaded();
        DeletePasswordDialog *dialog = openPasswordDialog(page);
        QVERIFY(dialog);
        snap("password_dialog");
        typePassword(dialog, password);
        QCOMPARE(nav->top(), dialog);
        QCOMPARE(dialog->passwordField()->field()->errorText(), std::optional<QString>(QStringLiteral("Incorrect password.")));
        QCOMPARE(backend.server().requestsTo("/api/auth/signInEmailPwd/").size(), signIns);
        QVERIFY(backend.server().requestsTo("/api/app/deleteAccount/").isEmpty());
        // Typing clears the message; Cancel closes without touching the account.
        QTest::keyClick(dialog->passwordField()->field()->lineEdit(), Qt::Key_X);
        QVERIFY(!dialog->passwordField()->field()->inErrorState());
        click(dialog, "cancel");
        QTRY_COMPARE(nav->top(), page);
        // Time for a deletion that must not be sent.
        QTest::qWait(50);
        QVERIFY(backend.server().requestsTo("/api/app/deleteAccount/").isEmpty());
        QVERIFY(!page->isDeleting());
    }

    // The wipe of the device depends on the service's consent. The answer here has HTTP status 200
    // and carries the refusal in its body, so the status alone must not count as success. The
    // right password is given, which leaves the refusal as the reason that nothing is removed.
    void aRefusedDeletionTouchesNothing()
    {
        secure->entries.insert(QStringLiteral("token"), QStringLiteral("t"));
        secure->entries.insert(QStringLiteral("sf_applock_usr-ana"), QStringLiteral("1"));
        QSettings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox")).setValue(ShareService::settingKey, "{}");
        backend.server().setBehaviour("/api/app/deleteAccount/",
                                      standin::Behaviour::answer(200, R"({"error":true,"message":"[MSG158]"})"));
        SettingsPage *page = openLoaded();
        DeletePasswordDialog *dialog = openPasswordDialog(page);
        QVERIFY(dialog);
        // Made before the password is typed: the deletion follows the check directly and could end
        // before a later spy was listening.
        QSignalSpy finished(page, &SettingsPage::actionFinished);
        typePassword(dialog, QStringLiteral("Hearth-2026"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(nav->top(), page);
        QVERIFY(!page->isDeleting());
        QCOMPARE(notice(), QStringLiteral("You do not have the required permission to delete this family."));
        // The two entries planted above, both still there.
        QCOMPARE(secure->entries.size(), 2);
        QVERIFY(hasRecord());
        QVERIFY(!store().token().isEmpty());
    }

    void deletionWipesThisDevice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("replyLost");
        QTest::newRow("English") << "en" << false << "Your account has been deleted." << false;
        QTest::newRow("French") << "fr" << false << "Votre compte a été supprimé." << false;
        QTest::newRow("the secure store fails")
            << "en" << true << "Your account has been deleted, but some of its data could not be removed from this device."
            << false;
        // The service deletes the family and the reply is lost: the request
        // went out once, and the service, asked again, no longer knows the
        // session.
        QTest::newRow("the reply is lost") << "en" << false << "Your account has been deleted." << true;
    }
    // Runs the deletion to its end and checks what is left in each place that held the member's
    // data: the store in memory, the record, the pictures and the secure store. The member is made
    // for this row, since the deletion takes her whole family from the backend.
    void deletionWipesThisDevice()
    {
        QFETCH(QString, language);
        QFETCH(bool, storeFails);
        QFETCH(QString, message);
        QFETCH(bool, replyLost);
        // A family of its own, so that the demo family stays for the other tests.
        const QString family = backend.addFamily();
        backend.addMember(family, QStringLiteral("Ana Bis"), QStringLiteral("ana.bis@demo-family.test"),
                          QStringLiteral("Hearth-2026"), true, true, QStringLiteral("usr-anabis"));
        // Signed in as sign-in leaves her (the family has no documents yet).
        MemoryDataProvider::resetForTests();
        const auto session = backend.openSessionFor(QStringLiteral("ana.bis@demo-family.test"));
        QVERIFY(session);
        // The session is set before the two reads that follow, which are requests made in her
        // name.
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        store().setCurrentFamily(awaitTask(AppService().getFamily()));
        store().setCurrentUser(awaitTask(AppService().getUser()));
        // A precondition: the page has no deletion part for other members.
        QVERIFY(store().isCurrentUserAdmin());
        backend.server().clearRequests();
        for (const char *prefix : {"sf_secret_", "sf_phrase_", "sf_datakey_", "sf_applock_", "sf_applock_delay_",
                                   "sf_applock_offered_"})
            secure->entries.insert(QString::fromLatin1(prefix) + QStringLiteral("usr-anabis"), QStringLiteral("1"));
        secure->entries.insert(QStringLiteral("token"), store().token());
        secure->entries.insert(QStringLiteral("sessionSecret"), store().sessionSecret());
        // Another member's entry on this device stays.
        secure->entries.insert(QStringLiteral("sf_applock_usr-ana"), QStringLiteral("1"));
        // The date format and the design are set away from their defaults, so that their return to
        // "usa" and 0 shows the reset. In the French row the language is too, and the notice must
        // still be in French although the store ends in English.
        store().setLanguage(language);
        store().setDateFormat(QStringLiteral("eu"));
        store().setDesignIndex(3);
        QSettings(QStringLiteral("Hearthbox"), QStringLiteral("Hearthbox")).setValue(ShareService::settingKey, "{}");
        // A picture of the family kept by the session.
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        ImageCache &cache = ImageCache::instance();
        const QString cacheFolder = cache.folder();
        // Puts the cache's folder back even when a check fails and returns early. Declared after
        // the temporary folder, it runs before that folder is removed, so the cache is not left
        // pointing at a deleted place.
        const auto restoreCache = qScopeGuard([&cache, cacheFolder] { cache.setFolder(cacheFolder); });
        cache.setFolder(pictures.filePath(QStringLiteral("images")));
        QVERIFY(hbtest::keepAPicture(backend.server(), QStringLiteral("family-picture")));
        // Cleared again, because fetching the picture is a request too; the paths checked below
        // begin with the page.
        backend.server().clearRequests();

        SettingsPage *page = openLoaded();
        DeletePasswordDialog *dialog = openPasswordDialog(page);
        QVERIFY(dialog);
        // Only from here on, when the page has loaded and the dialog is open, so the failure falls
        // on the deletion and not on the loading.
        secure->failing = storeFails;
        // The service carries the deletion out and then closes the connection without an answer,
        // so the application has to find out by itself that it succeeded.
        if (replyLost)
            backend.server().setBehaviour("/api/app/deleteAccount/", standin::Behaviour::routeThenClose());
        dialog->passwordField()->setText(QStringLiteral("Hearth-2026"));
        QTest::mouseClick(dialog->findChild<QWidget *>("confirmDelete"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(qobject_cast<Login2Page *>(nav->top())->view(), Login2Page::View::registration);
        // Twice the 500 of a menu built again after a display choice.
        QCOMPARE(nav->lastTransitionMs(), 1000);
        QCOMPARE(notice(), message);
        const QList<standin::RecordedRequest> requests = backend.server().requests();
        QStringList paths;
        for (const auto &r : requests)
            paths << QString::fromLatin1(r.path());
        QVERIFY(paths.indexOf("/api/auth/signInEmailPwd/") < paths.indexOf("/api/app/deleteAccount/"));
        // Also once when the reply is lost: the deletion is not sent a second time to learn how
        // the first one ended.
        QCOMPARE(paths.count("/api/app/deleteAccount/"), 1);
        QCOMPARE(store().language(), QStringLiteral("en"));
        QCOMPARE(store().dateFormat(), QStringLiteral("usa"));
        QCOMPARE(store().designIndex(), 0);
        QVERIFY(store().token().isEmpty());
        // Holds in the row with the failing store as well: a removal that fails does not stop the
        // others, and the member is told that something stayed behind.
        QVERIFY(!hasRecord());
        QVERIFY(hbtest::pictureCacheIsEmpty());
        if (!storeFails) {
            // Compared without waiting, so the entries have to be gone by the time the sign-in
            // page shows. What remains is the other member's lock entry. With the failing store
            // the entries are not compared.
            QCOMPARE(secure->entries.keys(), QStringList{QStringLiteral("sf_applock_usr-ana")});
            // The family is gone: its sign-in fails.
            QVERIFY(!backend.openSessionFor(QStringLiteral("ana.bis@demo-family.test")));
        }
    }

    // A tile's change of look runs only while it is shown and its window is
    // not minimised, and is instant when motion is; once at its new look,
    // nothing of it runs.
    void tileChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("runs while shown") << "shown";
        QTest::newRow("reduced motion: at once") << "reduced";
        QTest::newRow("motion instant in tests: at once") << "instant";
        QTest::newRow("hidden midway: ends at once") << "hidden";
        QTest::newRow("window minimised midway: ends at once") << "minimised";
    }
    // A look runs from 0, not chosen, to 1, chosen. The tile under test is chosen and told to
    // start from 0; two still tiles show what either end looks like, so the start and the end of
    // the change can be compared pixel by pixel.
    void tileChange()
    {
        QFETCH(QString, how);
        Motion::setInstantForTests(how == QLatin1String("instant"));
        Motion::setPreference(std::make_unique<FixedMotionPreference>(how == QLatin1String("reduced")));
        // Motion's settings belong to the whole process. The guard puts back what the other tests
        // expect, even when a check returns early.
        auto restore = qScopeGuard([] {
            Motion::setInstantForTests(true);
            Motion::setPreference(std::make_unique<FixedMotionPreference>(false));
        });
        QWidget window;
        window.resize(240, 250);
        // The card the tiles lie on in the page.
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, guestPalette().card);
        window.setPalette(colours);
        window.setAutoFillBackground(true);
        // The size and the text are the same for all three tiles, so their pictures can differ by
        // the look alone.
        const auto make = [&](bool selected, QWidget *parent, int y) {
            auto *t = new SettingsTile(guestPalette(), selected, 64, {}, parent);
            t->setContent(SettingsTile::titleAndLine(QStringLiteral("dd/mm/yyyy"), QStringLiteral("05/03/2025")));
            t->setGeometry(10, y, 220, 64);
            return t;
        };
        // The two looks, beside the tile that changes from one to the other.
        SettingsTile *chosen = make(true, &window, 10);
        SettingsTile *notChosen = make(false, &window, 90);
        // A parent of its own for the changing tile, so it can be hidden while the window and the
        // two still tiles stay visible.
        auto *holder = new QWidget(&window);
        holder->setGeometry(0, 170, 240, 80);
        SettingsTile *tile = make(true, holder, 0);
        tile->changeFrom(0);
        const bool instant = how == QLatin1String("reduced") || how == QLatin1String("instant");
        // Without motion the tile has its final look straight away, before it is ever shown;
        // otherwise it waits at the old look until it is.
        QCOMPARE(tile->look(), instant ? 1.0 : 0.0);
        QVERIFY(!tile->isChanging()); // not shown yet
        window.show();
        // Taken right after show(), before the event loop runs, so the change has not moved on and
        // the picture must still be that of the tile not chosen.
        const QImage first = tile->grab().toImage();
        if (instant) {
            QVERIFY(!tile->isChanging());
            QCOMPARE(tile->look(), 1.0);
        } else {
            QVERIFY(tile->isChanging());
            QCOMPARE(first, notChosen->grab().toImage());
        }
        if (how == QLatin1String("hidden")) {
            holder->hide();
            // Checked with no wait: hiding must end the change within the call itself. Showing the
            // holder again must not start it anew, which the checks after the window is exposed
            // confirm.
            QVERIFY(!tile->isChanging());
            QCOMPARE(tile->look(), 1.0);
            holder->show();
        } else if (how == QLatin1String("minimised")) {
            window.showMinimized();
            QVERIFY(!tile->isChanging());
            QCOMPARE(tile->look(), 1.0);
            window.showNormal();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (how == QLatin1String("shown")) {
            // A few frames of the change, for the eye.
            for (int frame = 0; tile->isChanging() && frame < 20; ++frame) {
                window.grab().save(hbtest::screenshotPath(
                    QStringLiteral("settings_tile_change_%1_look%2").arg(frame).arg(qRound(tile->look() * 100)),
                    QString::number(store().designIndex()), store().language(), window.width()));
                QTest::qWait(20);
            }
            QTRY_VERIFY(!tile->isChanging());
        }
        QVERIFY(!tile->isChanging());
        QCOMPARE(tile->look(), 1.0);
        QCOMPARE(tile->grab().toImage(), chosen->grab().toImage());
        // Looks at the animation objects themselves, so one still running behind a tile that
        // already has its final look would be found.
        for (const QAbstractAnimation *a : tile->findChildren<QAbstractAnimation *>())
            QCOMPARE(a->state(), QAbstractAnimation::Stopped);
        if (how == QLatin1String("shown"))
            window.grab().save(hbtest::screenshotPath(QStringLiteral("settings_tile_change_end"),
                                                      QString::number(store().designIndex()), store().language(),
                                                      window.width()));
    }

    // On the page: a tapped tile is made anew, from the look the tile before
    // it had, and both tiles end at their new looks.
    void aTapChangesTheTilesFromTheirOldLooks()
    {
        // This test needs real motion, which initTestCase() has switched off for the others; the
        // guard below switches it off again.
        Motion::setInstantForTests(false);
        Motion::setPreference(std::make_unique<FixedMotionPreference>(false));
        auto restore = qScopeGuard([] { Motion::setInstantForTests(true); });
        SettingsPage *page = openLoaded();
        // Notes each new tile's look at the moment it is first shown. A filter on the application
        // gets an event before the widget does, so the look is read before the tile's own handling
        // of the show event. Returning false lets the event go on.
        struct Seen : QObject {
            std::optional<qreal> euAtShow, usaAtShow;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Show)
                    if (auto *t = qobject_cast<SettingsTile *>(o)) {
                        // The state tells the new tile from the old: "date_eu" is chosen only
                        // after the tap, and "date_usa" is not chosen only after it. The value is
                        // kept once, so a later show event does not replace it.
                        if (t->objectName() == QLatin1String("date_eu") && t->isSelected() && !euAtShow)
                            euAtShow = t->look();
                        if (t->objectName() == QLatin1String("date_usa") && !t->isSelected() && !usaAtShow)
                            usaAtShow = t->look();
                    }
                return false;
            }
        } seen;
        qApp->installEventFilter(&seen);
        // Declared after the filter object, so the filter is taken off before that object ends.
        auto removeFilter = qScopeGuard([&] { qApp->removeEventFilter(&seen); });
        click(page, QStringLiteral("date_eu"));
        QTRY_VERIFY(seen.euAtShow && seen.usaAtShow);
        // Each new tile starts where its predecessor stood: 0 for the one that was not chosen, 1
        // for the one that was. Further down they end the other way round.
        QCOMPARE(*seen.euAtShow, 0.0);
        QCOMPARE(*seen.usaAtShow, 1.0);
        QTRY_VERIFY(shown<SettingsTile>(page, "date_eu") && !shown<SettingsTile>(page, "date_eu")->isChanging()
                    && !shown<SettingsTile>(page, "date_usa")->isChanging());
        QCOMPARE(shown<SettingsTile>(page, "date_eu")->look(), 1.0);
        QCOMPARE(shown<SettingsTile>(page, "date_usa")->look(), 0.0);
    }

    // The codes are compared as lists, so a label that is missing, added or in another place in
    // French or Spanish fails against the English table.
    void labelTables()
    {
        const auto keys = [](const QList<LabelModel> &rows) {
            QStringList k;
            for (const LabelModel &r : rows)
                k << r.code;
            return k;
        };
        QCOMPARE(keys(SettingsPage::labelsFR()), keys(SettingsPage::labelsEN()));
        QCOMPARE(keys(SettingsPage::labelsES()), keys(SettingsPage::labelsEN()));
        QCOMPARE(SettingsPage::translate("theme_mint"), QStringLiteral("Green"));
        // A key with no label gives the error text with the key in it, not an empty text. A
        // language without a table does the same for a key that the other languages have, as "de"
        // shows below.
        QCOMPARE(SettingsPage::translate("back"), QStringLiteral("Error: back"));
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(SettingsPage::translate("settings"), QStringLiteral("Error: settings"));
    }

    void screenshots_data() { hbtest::addDesignRows({QSize(900, 1400), QSize(430, 1400)}); }
    void screenshots()
    {
        QFETCH(int, design);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        store().setDesignIndex(design);
        store().setLanguage(language);
        // The design and the language are set before the page is built, so it is made with them
        // from the start. open() is used for the sake of the size, hence the wait for the lock's
        // answer here, without which the picture could show an unfinished lock section.
        SettingsPage *page = open(size.width(), size.height());
        QTRY_VERIFY(page->lockSupported().has_value());
        snap("page");
    }
};

// Makes the application object and runs the tests. As the class with Q_OBJECT is declared in this
// source and not in a header, its moc output has to be included after it.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
