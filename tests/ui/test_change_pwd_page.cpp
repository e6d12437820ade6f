// The password change on the stand-in: the request's path segments (each
// encoded), the checks of the two fields, a missing session secret, a
// refusal, a change that leaves the member signed in with the new password
// working, the labels, and screenshots.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/admin/change_pwd_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "services/auth_service.h"
#include "support/admin_screen_driving.h"
#include "support/busy_connections.h"
#include "support/test_paths.h"

namespace {
MemoryDataProvider &store() { return MemoryDataProvider::instance(); }
} // namespace

// Tests share one path: open() shows the page over a blank one, fill() types and submits, and the
// checks then read the page, the store, the notice on nav and the backend's request log. A test
// that waits for an answer creates its spy on requestFinished before calling fill(), so the signal
// cannot be missed.
class TestChangePwdPage : public hbtest::AdminScreenTest {
    Q_OBJECT

    ChangePwdPage *open(QSize size = QSize(800, 900))
    {
        hbtest::openAlone(nav, new Page(), size);
        auto *page = new ChangePwdPage();
        nav->push(page, Transition::none());
        hbtest::settleReplaced();
        // Clearing comes last, so the requests of the sign-in in init() do not count. Tests that
        // compare the whole log or expect it to be empty depend on this.
        backend->server().clearRequests();
        return page;
    }

    void type(GuestPasswordField *field, const QString &text)
    {
        // Selecting and deleting first makes this a replacement rather than an append. An empty
        // text therefore leaves the field empty, which the rows with blank passwords use.
        field->field()->lineEdit()->selectAll();
        field->field()->lineEdit()->del();
        QTest::keyClicks(field->field()->lineEdit(), text);
    }

    // Types both passwords and submits with Enter in the new one.
    void fill(ChangePwdPage *page, const QString &oldPassword, const QString &newPassword)
    {
        type(page->oldPasswordField(), oldPassword);
        type(page->newPasswordField(), newPassword);
        // Return submits only from the new password's field; in the old one it just moves the
        // focus, as enterInTheOldPasswordMovesOn() checks.
        QTest::keyClick(page->newPasswordField()->field()->lineEdit(), Qt::Key_Return);
    }

private slots:
    // Qt Test runs this before each test function and each data row, so every row begins with its
    // own sign-in.
    void init()
    {
        startFresh();
        hbtest::signInMember(*backend, hbtest::benEmail);
    }
    void cleanup() { tearDown(); }

    // Each segment is encoded on its own: the session secret, the old and
    // the new password, as typed.
    void sendsEachSegmentEncoded()
    {
        ChangePwdPage *page = open();
        const QString secret = store().sessionSecret();
        QSignalSpy finished(page, &ChangePwdPage::requestFinished);
        fill(page, QStringLiteral("old pass%"), QStringLiteral("n3wPass/1"));
        QTRY_COMPARE(finished.size(), 1);
        // A space becomes %20 and a percent sign %25, so "old pass%" travels as old%20pass%25. The
        // slash in "n3wPass/1" must become %2F, or it would split the password into two segments.
        // Comparing with a list of one entry also proves that the change was sent once.
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/changePassword"),
                 QStringList{QStringLiteral("GET /api/app/changePassword/") + secret + "/old%20pass%25/n3wPass%2F1"});
    }

    // A change empties the fields and leaves the member signed in; the new
    // password then opens the account.
    void changeLeavesTheMemberSignedIn()
    {
        ChangePwdPage *page = open();
        // Token and secret are copied before the change, so the comparisons below show that it did
        // not replace them.
        const QString token = store().token();
        const QString secret = store().sessionSecret();
        QSignalSpy finished(page, &ChangePwdPage::requestFinished);
        fill(page, QString::fromLatin1(standin::Backend::demoPassword), QStringLiteral("Hearth-2027"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(hbtest::noticeOf(nav), QStringLiteral("Your Password has been changed."));
        QCOMPARE(page->oldPasswordField()->text(), QString());
        QCOMPARE(page->newPasswordField()->text(), QString());
        QCOMPARE(nav->top(), page);
        QCOMPARE(store().token(), token);
        QCOMPARE(store().sessionSecret(), secret);
        // Equal values in the store do not prove that the server still accepts them, so a real
        // read is made with the kept session.
        QVERIFY(!hbtest::awaitTask(AppService().getUser()).keyUser.isEmpty());
        const ApiAuthModel signIn = hbtest::awaitTask(
            AuthService().signInEmailPwd(QString::fromLatin1(hbtest::benEmail), QStringLiteral("Hearth-2027")));
        QVERIFY(!signIn.error);
    }

    // A change whose page is left while it waits: one still queued behind
    // six busy connections is never sent, and the old password still opens
    // the account; one that went out and trickles ends within the silence
    // time-out and frees its connection for the next read. Either end is
    // told by name on the screen now showing.
    void leftPagesChangeEndsWithIt_data()
    {
        // "queued" chooses whether a connection is left for the change; "told" is the notice
        // expected after the page is gone.
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("told");
        QTest::newRow("queued") << true
                                << "The change of your password: not sent, the screen was closed before it went out.";
        QTest::newRow("went out, trickling")
            << false << "The change of your password: it is not known whether this was done. Check before trying again.";
    }
    void leftPagesChangeEndsWithIt()
    {
        QFETCH(bool, queued);
        QFETCH(QString, told);
        // The QPointer turns null when the page is destroyed, so the wait below is for its real
        // end and not just for its leaving the screen.
        QPointer<ChangePwdPage> page = open();
        // Held in an optional because only the trickling row shortens the time-out, and it must be
        // able to end before the test function does.
        std::optional<hbtest::SilenceTimeout> quick;
        if (!queued) {
            quick.emplace(1);
            backend->server().setBehaviour("/api/app/changePassword/*", hbtest::tricklingReply());
        }
        // With six connections per host, the queued row occupies all six, so the change has to
        // wait. The other row occupies five and leaves exactly one, which the change takes and the
        // later read needs.
        hbtest::BusyConnections busy(*backend, hbtest::BusyConnections::perHost - (queued ? 0 : 1));
        QVERIFY(busy.ok());
        fill(page, QString::fromLatin1(standin::Backend::demoPassword), QStringLiteral("Hearth-2027"));
        // A queued change leaves no trace on the server to wait for, so a fixed pause is used. In
        // the other row the request must have arrived before the page is left, or it could still
        // be dropped from the queue.
        if (queued)
            QTest::qWait(200);
        else
            QTRY_COMPARE(hbtest::requestsStartingWith(*backend, "/api/app/changePassword/"), 1);
        nav->replaceAll(new Page, Transition::none());
        QTRY_VERIFY(!page);
        // Freeing the connections gives a change wrongly left in the queue the chance to go out.
        // Only after that and a quiet spell does a count of 0 mean that it was dropped.
        if (queued) {
            busy.release();
            backend->server().waitUntilQuiet(500);
        } else {
            // The usual time-out again: the next read waits in the queue meanwhile.
            quick.reset();
            // Five connections are still busy here, so this read can finish only once the
            // abandoned change has given up the sixth.
            QCoro::Task<UserModel> next = AppService().getUser();
            QTRY_VERIFY_WITH_TIMEOUT(next.isReady(), 15000);
            QVERIFY(!QCoro::waitFor(std::move(next)).keyUser.isEmpty());
        }
        QCOMPARE(hbtest::requestsStartingWith(*backend, "/api/app/changePassword/"), queued ? 0 : 1);
        QTRY_COMPARE(hbtest::noticeOf(nav), told);
        busy.release();
        backend->server().clearBehaviours();
        // The old password is expected to work in both rows, even where the request reached the
        // server and its outcome is told as unknown.
        const ApiAuthModel signIn = hbtest::awaitTask(AuthService().signInEmailPwd(
            QString::fromLatin1(hbtest::benEmail), QString::fromLatin1(standin::Backend::demoPassword)));
        QVERIFY(!signIn.error);
    }

    // An empty error column means that the field must show no error. The lengths sit just outside
    // the limits: "abcdefg" has 7 characters where 8 are needed, and the last row has 129 where
    // 128 are allowed.
    void fieldChecks_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("oldError");
        QTest::addColumn<QString>("newError");
        QTest::newRow("both empty") << "" << "" << "Old Password is required!" << "New Password is required!";
        QTest::newRow("seven characters") << "Hearth-2026" << "abcdefg" << ""
                                          << "Password must be at least 8 characters long.";
        QTest::newRow("identical") << "Hearth-2026" << "Hearth-2026" << ""
                                   << "The new password must be different from the old one.";
        QTest::newRow("blank old only") << "" << "abcdefgh" << "Old Password is required!" << "";
        // The new password travels in the request's path: 128 characters at most.
        QTest::newRow("129 characters") << "Hearth-2026" << QString(129, u'a') << ""
                                        << "Password must be at most 128 characters long.";
    }
    void fieldChecks()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, oldError);
        QFETCH(QString, newError);
        ChangePwdPage *page = open();
        fill(page, oldPassword, newPassword);
        // value_or() turns "no error" into an empty text, so that it can be compared with the
        // table's empty columns.
        QCOMPARE(page->oldPasswordError().value_or(QString()), oldError);
        QCOMPARE(page->newPasswordError().value_or(QString()), newError);
        // The pause gives a request sent by mistake time to arrive before the log is checked.
        QTest::qWait(50);
        QVERIFY(backend->server().requests().isEmpty());
        // Typing into a field removes its error at once.
        if (!newError.isEmpty()) {
            // The edit clears the error without judging the new text: after "both empty" the field
            // holds just "x", still too short, and yet no error may remain.
            QTest::keyClicks(page->newPasswordField()->field()->lineEdit(), QStringLiteral("x"));
            QVERIFY(!page->newPasswordError());
        }
    }

    // Eight characters pass, and so does a change of letter case; the
    // service has the last word.
    void boundariesReachTheService_data()
    {
        // Both limits are inclusive, so 8 and 128 characters must pass. "HEARTH-2026" differs from
        // the old "Hearth-2026" by case alone, so the comparison of the two must be
        // case-sensitive.
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("eight characters") << "abcdefgh";
        QTest::newRow("case differs") << "HEARTH-2026";
        QTest::newRow("128 characters") << QString(128, u'a');
    }
    void boundariesReachTheService()
    {
        QFETCH(QString, newPassword);
        ChangePwdPage *page = open();
        QSignalSpy finished(page, &ChangePwdPage::requestFinished);
        fill(page, QStringLiteral("Hearth-2026"), newPassword);
        QVERIFY(!page->newPasswordError());
        // Only the end of the request and its count are checked; whether the service accepts the
        // password is left open.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(hbtest::requestLines(*backend, "/api/app/changePassword").size(), 1);
    }

    void withoutSessionSecretOnlyAsksToSignInAgain()
    {
        ChangePwdPage *page = open();
        // The secret is removed after opening, and both fields are submitted empty. As no field
        // error may appear, the check for the secret has to come before the field checks.
        store().setSessionSecret(QString());
        fill(page, QString(), QString());
        QCOMPARE(hbtest::noticeOf(nav),
                 QStringLiteral("To change your password, you must first log back in using your current password or a "
                                "code sent to your email."));
        QVERIFY(!page->oldPasswordError());
        QVERIFY(!page->newPasswordError());
        QTest::qWait(50);
        QVERIFY(backend->server().requests().isEmpty());
    }

    void refusalKeepsTheFields()
    {
        ChangePwdPage *page = open();
        QSignalSpy finished(page, &ChangePwdPage::requestFinished);
        // Both texts satisfy the page's own checks, so the refusal can come only from the service.
        fill(page, QStringLiteral("wrong-old-1"), QStringLiteral("n3wPass/1"));
        QTRY_COMPARE(finished.size(), 1);
        // The wording of the refusal is not fixed here; it just has to be there and not be the
        // success text.
        QVERIFY(!hbtest::noticeOf(nav).isEmpty());
        QVERIFY(hbtest::noticeOf(nav) != QStringLiteral("Your Password has been changed."));
        QCOMPARE(page->oldPasswordField()->text(), QStringLiteral("wrong-old-1"));
        QCOMPARE(page->newPasswordField()->text(), QStringLiteral("n3wPass/1"));
        QVERIFY(!page->isBusy());
    }

    void enterInTheOldPasswordMovesOn()
    {
        ChangePwdPage *page = open();
        // Qt reports a focus widget only for an active window, so the window is activated before
        // the focus is tested.
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        page->oldPasswordField()->field()->lineEdit()->setFocus();
        QTest::keyClick(page->oldPasswordField()->field()->lineEdit(), Qt::Key_Return);
        // The focus lands on a widget inside the password field, hence the test for an ancestor
        // instead of equality.
        QTRY_VERIFY(page->newPasswordField()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(!page->oldPasswordError());
    }

    void labels()
    {
        // The codes are compared as lists, so the French and Spanish tables must have the same
        // codes in the same order as the English one.
        const QStringList keys = hbtest::labelCodes(ChangePwdPage::labelsEN());
        QCOMPARE(keys.size(), 11);
        QCOMPARE(hbtest::labelCodes(ChangePwdPage::labelsFR()), keys);
        QCOMPARE(hbtest::labelCodes(ChangePwdPage::labelsES()), keys);
        // There is no German table, so a lookup must give the code after "Error: " instead of
        // falling back to English.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(ChangePwdPage::translate(QStringLiteral("submit")), QStringLiteral("Error: submit"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("dark en") << 900 << 800 << 0 << "en";
        QTest::newRow("light es") << 420 << 900 << 2 << "es";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        ChangePwdPage *page = open(QSize(width, height));
        // An empty old password and a new one of three characters bring up both field errors, so
        // the picture shows them.
        fill(page, QString(), QStringLiteral("abc"));
        hbtest::settleReplaced();
        QTest::qWait(250);
        nav->grab().save(hbtest::screenshotPath("change_password", designName, language, width));
        // Puts the store back to design 0 after a row that used another one.
        store().setDesignIndex(0);
    }
};

QTEST_MAIN(TestChangePwdPage)
#include "test_change_pwd_page.moc"
