// The sign-in screen against the stand-in backend: the password and e-mail
// code sign-ins up to home, the session opening (the data in the session
// store, the session kept in the secure store only on the road home, the
// second factor first for the members who need it, documents or tasks that
// could not be read told at home), validation, the
// no-connection and failed-request texts, the code view's paste and length
// rules, back handling, a reply that arrives after the screen closed, the
// registration up to the second-factor offer, the password-reset request,
// the clearing of the settings, the inheritance-key sign-in, the label
// tables and screenshots.
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
#include "app/onboarding/onboarding2_page.h"
#include "app/shell/app_shell.h"
#include "app/login/login2_labels.h"
#include "app/login/login2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/image_cache.h"
#include "services/secure_store.h"
#include "services/share_service.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/picture_cache.h"
#include "support/scripted_device_authenticator.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/guest_screen_driving.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

using View = Login2Page::View;

namespace {
// The sign-in writes its results into this one process-wide provider, and most tests judge a
// sign-in by reading them back here. init() resets it, so a value set in one test, such as the
// language, does not reach the next.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
// Both members sign in with the same demo password. Their account keys, usr-ana and usr-ben, are
// what the device flag and the account table are looked up by, not these addresses.
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kBen = QStringLiteral("ben@demo-family.test");
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);
// The same constant scripts a route's behaviour and counts the requests that reached it. A path
// that no longer matches the screen's would let a "no request was sent" check pass for the wrong
// reason, so change these together with the client's paths.
const QByteArray kSignInPath = "/api/auth/signInEmailPwd/";
const QByteArray kCheckEmailPath = "/api/auth/checkemail/";
const QByteArray kSendCodePath = "/api/auth/sendOTPCode/";
const QByteArray kCodeSignInPath = "/api/auth/signInOTPCode/";
const QByteArray kStatusPath = "/api/auth/checkCodeOTPGoogle";
const QByteArray kLogPath = "/api/app/postFamilyLog/";
const QByteArray kRegisterPath = "/api/auth/register/";
const QByteArray kForgotPath = "/api/auth/forgotEmailPassword/";
const QByteArray kInheritancePath = "/api/auth/checkInheritanceKey/";

// Lists the keys in the order the object iterates them. Callers compare the result with a literal
// list, so a key added, dropped or moved in a request body fails the test.
QStringList keysOf(const Json &object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}
// Gives an empty string for an absent key, so an expected "" does not prove that the key was sent.
// Where that matters, as with inheritanceKeyUser, the caller checks keysOf() as well.
QString str(const Json &object, const char *key)
{
    return QString::fromStdString(object.value(key, std::string()));
}
// The demo family's inheritance keys in their printed forms.
QByteArray demoKey(int i)
{
    return standin::Backend::demoInheritanceKeys().at(i);
}
// The form a member types: hexadecimal digits in groups joined by dashes. A key of 16 bytes gives
// 32 digits, the count that the screen's "Invalid key" text asks for.
QString readableForm(const QByteArray &key)
{
    return InheritanceKey{KeyBytes(key)}.readable();
}
// The text that a scanned or pasted QR code gives for the same key. Tests mix it with
// readableForm() to show that the screen compares and hashes the key itself, whichever way it was
// written.
QString qrForm(const QByteArray &key)
{
    return InheritanceKey{KeyBytes(key)}.qrPayload();
}

} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with the client code through initTestCase(), so a test goes offline or back online in
    // mid-flow by switching this one object.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // Stands for the device's secure store. Its entries map is read and written directly: tests
    // plant device flags there before a sign-in and look there afterwards for a kept session.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // A plain pointer into the clipboard that init() hands over to Clipboard. It is there for
    // setting the value to paste and holds only from init() to the end of cleanup().
    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<Navigator> nav;

    // Opens the page on the sign-in view, or on the registration view with false. The navigator
    // owns the page from then on, so the returned pointer ends with nav.reset(). It may be called
    // again in one test, also after such a reset.
    Login2Page *open(bool signIn = true, QSize size = QSize(1280, 860))
    {
        return hbtest::openAlone(nav, new Login2Page(signIn), size);
    }
    // Searches the view shown at this moment and gives null when the named part is absent or not
    // shown, which tests also use to check that something is missing. Fetch a field again after a
    // request has run: the view may have been rebuilt, and an older pointer would then name a
    // widget that is gone.
    template <typename T = QWidget>
    static T *child(Login2Page *page, const QString &name)
    {
        return hbtest::shownChild<T>(page->viewWidget(), name, page);
    }
    // The text of the notice now shown, empty when there is none. A notice stays up for a while,
    // so a test expecting the same text a second time has to hide the first one before it acts.
    QString notice() const { return hbtest::noticeOf(nav); }
    // Replaces a field's text through its line edit, so the field's own change handling runs as it
    // does for a member. The checks inside leave only this helper when they fail: the failure is
    // recorded, but the calling test goes on to its next line.
    static void typeInto(Login2Page *page, const QString &name, const QString &text)
    {
        QWidget *w = child(page, name);
        QVERIFY2(w, qPrintable(name));
        // Two kinds of field share the view. A GuestField has its line edit directly, a
        // GuestPasswordField wraps a GuestField and is reached one step deeper. Any other widget
        // leaves the pointer null and fails the check below.
        QLineEdit *line = nullptr;
        if (auto *f = qobject_cast<GuestField *>(w))
            line = f->lineEdit();
        else if (auto *p = qobject_cast<GuestPasswordField *>(w))
            line = p->field()->lineEdit();
        QVERIFY(line);
        // Clearing first makes the text replace a prefilled or kept one. A 101-character name is
        // then still typed key by key, while the 10000-character one goes in at once, which spares
        // the test ten thousand key events.
        line->clear();
        // A long text comes in at once, as a paste gives it.
        if (text.size() > 200)
            line->insert(text);
        else
            QTest::keyClicks(line, text);
    }
    // Checks that the part is shown in the current view before clicking, so a renamed button or a
    // wrong view is reported by name and not as a crash.
    static void click(Login2Page *page, const QString &name)
    {
        QWidget *w = child(page, name);
        QVERIFY2(w, qPrintable(name));
        hbtest::clickCentre(w);
    }
    // Returns once the click is handled, not once the sign-in is over. Callers wait with QTRY
    // checks for the outcome, or look at the view directly where validation alone is expected to
    // stop the form.
    void signInWithPassword(Login2Page *page, const QString &email, const QString &password)
    {
        typeInto(page, QStringLiteral("email"), email);
        typeInto(page, QStringLiteral("password"), password);
        click(page, QStringLiteral("logIn"));
    }
    // Plants the device entry of a member who turned the second-factor offer down. Without it a
    // password or code sign-in leads to the second-factor screen, so a test that expects home
    // calls this before signing in. It goes by account key, not by address.
    void declineOfferOnThisDevice(const QString &keyUser) { secure->entries[QStringLiteral("needtwoauth_") + keyUser] = QStringLiteral("YES"); }
    // Gives the account a 20-byte secret, which makes the status route report an authenticator.
    // init() empties the secret on each account again, so the next test starts without one.
    void giveAuthenticator(const QString &keyUser)
    {
        backend.withData([&](standin::FamilyData &d) { d.accounts[keyUser].totpSecret = QByteArray(20, 'k'); });
    }
    // The action names of the family-log entries, in the order received. The entry goes out on the
    // road home, so an empty list also shows that a sign-in stopped before home. An entry without
    // a name gives an empty string and still counts.
    QStringList loggedActions()
    {
        QStringList out;
        for (const auto &r : backend.server().requestsTo(kLogPath))
            out.append(QString::fromStdString(r.json().value("actionName", std::string())));
        return out;
    }
    // Replaced parts are gone before a screenshot.
    static void settle() { hbtest::settleReplaced(); }
    // True when either half of the session is in the secure store. Its negation is the strong
    // check, since it proves that neither the token nor the secret was written. Tests that need
    // both halves compare the two entries themselves.
    bool sessionKept()
    {
        return secure->entries.contains(QStringLiteral("token")) || secure->entries.contains(QStringLiteral("sessionSecret"));
    }

private slots:
    // Runs once for the class. A failure here makes Qt Test skip the test functions, so they do
    // not run against a backend that never started.
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
    }
    // Puts back what the tests share. It runs before each data row as well as before each plain
    // test, so rows do not see one another's sessions, flags or requests.
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        online->setConnected(true);
        secure->entries.clear();
        secure->failing = false;
        // Scripted failures go first, then the recorded requests. With the record empty, tests can
        // state absolute counts, such as no request at all for a form stopped by validation.
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        // Removes the authenticators that giveAuthenticator() set. One left behind would send the
        // next sign-in of that member to the second-factor screen.
        backend.withData([](standin::FamilyData &d) {
            for (auto &a : d.accounts)
                a.totpSecret.clear();
        });
        auto clip = std::make_unique<MemoryClipboard>();
        // The pointer is taken before the move, because the unique_ptr is empty once Clipboard has
        // the object.
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
    }
    // Qt Test calls this after a failed test too, so a test that stopped halfway still has its
    // screen closed and its clipboard taken out.
    void cleanup()
    {
        // Home asks for its cards' pictures as they show; requests already
        // on their way when it closes must arrive here, not in the next test.
        const bool reachedHome = nav && nav->findChild<Dashboard2Page *>();
        // Whether home was reached had to be asked before this line, since the reset deletes the
        // pages. The wait comes after it: a closed home starts no further picture requests, so the
        // server can become quiet.
        nav.reset();
        if (reachedHome)
            backend.server().waitUntilQuiet(200);
        // Takes the test's clipboard out again. The member pointer is not to be used from here
        // until init() sets the next one.
        Clipboard::setInstance(nullptr);
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    // The constructor's flag picks the first view, and the two segments switch between the views
    // on the same page object. The second open() replaces the page, which is why the pointer is
    // assigned again.
    void opensOnTheChosenViewAndSwitches()
    {
        Login2Page *page = open(false);
        QCOMPARE(page->view(), View::registration);
        click(page, QStringLiteral("segmentSignIn"));
        QCOMPARE(page->view(), View::signIn);
        QVERIFY(child(page, QStringLiteral("email")));
        click(page, QStringLiteral("segmentRegister"));
        QCOMPARE(page->view(), View::registration);
        page = open(true);
        QCOMPARE(page->view(), View::signIn);
        QCOMPARE(child<GuestText>(page, QStringLiteral("otpAlternative"))->text(),
                 QStringLiteral("To sign in, use your password or request a 6-digit verification code sent to your email."));
    }

    void backHandling()
    {
        // Under another page, so that a back that closes the screen shows.
        nav = std::make_unique<Navigator>();
        nav->resize(1000, 800);
        // A plain page at the bottom of the stack. Were the login page the only one, a back on its
        // sign-in view would have nothing beneath it to return to.
        nav->replaceAll(new Page, Transition::none());
        auto *page = new Login2Page(true);
        QPointer<Login2Page> alive(page);
        nav->push(page, Transition::none());
        nav->show();
        QCoreApplication::processEvents();

        click(page, QStringLiteral("forgotLink"));
        QCOMPARE(page->view(), View::forgot);
        // Back from an inner view is taken by the page itself: it changes the view and stays on
        // the stack. The "backLink" button further down leads the same way.
        nav->back();
        QCOMPARE(page->view(), View::signIn);
        click(page, QStringLiteral("inheritanceTile"));
        QCOMPARE(page->view(), View::inheritance);
        click(page, QStringLiteral("backLink"));
        QCOMPARE(page->view(), View::signIn);

        // The loading view ignores back.
        backend.server().setBehaviour(kCheckEmailPath, standin::Behaviour::holdRoute());
        // The e-mail check precedes the password request, so holding its answer keeps the loading
        // view up for as long as the test needs, with no race against a fast reply.
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(backend.server().requestsTo(kCheckEmailPath).size(), 1);
        QCOMPARE(page->view(), View::loading);
        // Both the page and its view must be unchanged. A back that got through here would close
        // the screen under a sign-in that is still running.
        nav->back();
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->view(), View::loading);
        // Lets the held answer go, and the same sign-in carries on to home. This shows that the
        // ignored back did not cancel it.
        backend.server().release(kCheckEmailPath);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test

        // On the sign-in view, back closes the screen.
        page = new Login2Page(true);
        // The QPointer now follows the second page, pushed on top of home. It turns null when that
        // page is deleted, which is how the test sees that back closed it.
        alive = page;
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        // True means that the navigator found something to go back to. The page may be deleted a
        // little later, hence the waiting check after it.
        QVERIFY(nav->back());
        QTRY_VERIFY(!alive);
    }

    // The full password sign-in: it checks in turn the loaded data, the kept session, the app-lock
    // offer, the request as sent and the log entry. The tests after it change one condition each.
    void passwordSignInReachesHome()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // Home takes up the app-lock offer that the sign-in raised.
        AppLockService::instance().setAuthenticator(std::make_shared<ScriptedDeviceAuthenticator>());
        // Held through a shared pointer because the callback below is stored in the app-lock
        // service, which outlives this function. A reference to a local counter would dangle there
        // until the next reset.
        auto offers = std::make_shared<int>(0);
        AppLockService::instance().presentOffer = [offers]() -> QCoro::Task<std::optional<AppLockOfferChoice>> {
            ++*offers;
            co_return AppLockOfferChoice::later;
        };
        Login2Page *page = open();
        // Two spaces before the address and one after it. The request checked further down must
        // carry the address without them.
        signInWithPassword(page, QStringLiteral("  ") + kAna + QStringLiteral(" "), kPassword);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QVERIFY(static_cast<Dashboard2Page *>(nav->top())->keyDocAI().isEmpty());

        QCOMPARE(store().currentFamily().keyFamily, QStringLiteral("fam-demo"));
        QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ana"));
        QVERIFY(!store().users().isEmpty());
        QVERIFY(!store().filterItems().isEmpty());
        QVERIFY(!store().docs().isEmpty());
        // The store had no document stamp before this sign-in, so the family's stamp is taken over
        // and nothing is called new. secondSignInComparesTheDocumentStamp() has the other case.
        QVERIFY(!store().lastDocUpdated().isEmpty());
        QVERIFY(!store().newDocsAvailable());
        QVERIFY(!store().token().isEmpty());
        // The secure store must hold the same token and secret as memory. The check that the
        // secret is not empty follows because two missing values would also compare equal.
        QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
        QCOMPARE(secure->entries.value(QStringLiteral("sessionSecret")), store().sessionSecret());
        QVERIFY(!store().sessionSecret().isEmpty());
        // Home takes the offer up after it is shown, so the count is waited for. The pending mark
        // must be gone then, otherwise the same offer could be raised a second time.
        QTRY_COMPARE(*offers, 1);
        QVERIFY(!AppLockService::instance().offerPending);
        // The address went out trimmed, the password as typed.
        const auto sent = backend.server().requestsTo(kSignInPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QString::fromStdString(sent[0].json()["email"].get<std::string>()), kAna);
        QCOMPARE(QString::fromStdString(sent[0].json()["pwd"].get<std::string>()), kPassword);
        // Each way of signing in logs its own code: [LOGIN_MSG03] here for the password,
        // [LOGIN_MSG04] for the e-mailed code and [LOGIN_MSG05] for the inheritance keys.
        // Comparing the whole list also catches an entry sent twice.
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG03]")});
        const Json log = backend.server().requestsTo(kLogPath).first().json();
        QCOMPARE(QString::fromStdString(log["category"].get<std::string>()), QStringLiteral("[LOGIN]"));
        QCOMPARE(QString::fromStdString(log["keyDoc"].get<std::string>()), QString());
    }

    // A stamp from 2001 stands for an earlier visit and differs from the family's own. The sign-in
    // must leave it in place and raise newDocsAvailable. Overwriting it would lose the sign that
    // documents changed since that visit.
    void secondSignInComparesTheDocumentStamp()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        store().setLastDocUpdated(QStringLiteral("2001-01-01T00:00:00"));
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QCOMPARE(store().lastDocUpdated(), QStringLiteral("2001-01-01T00:00:00"));
        QVERIFY(store().newDocsAvailable());
    }

    // passwordRequests tells the stages apart. Validation stops the first two rows before anything
    // is sent, the e-mail check stops an unknown address before the password leaves the device,
    // and a wrong password takes one request.
    void signInErrors_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("passwordRequests");
        QTest::newRow("empty") << "" << "" << "* is required!" << "* is required!" << "" << 0;
        QTest::newRow("invalid address") << "ana.demo-family.test" << kPassword << "Your email is invalid!" << "" << "" << 0;
        QTest::newRow("no account") << "zoe@demo-family.test" << kPassword << "" << ""
                                    << "Password or email is invalid!" << 0;
        QTest::newRow("wrong password") << kAna << "Hearth-2027" << "" << ""
                                        << "Unable to sign you in. Please try again." << 1;
    }
    void signInErrors()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        // This local hides the member function notice(), hence the this->notice() in the checks
        // below. The other tests with a column of that name do the same.
        QFETCH(QString, notice);
        QFETCH(int, passwordRequests);
        Login2Page *page = open();
        signInWithPassword(page, email, password);
        if (!notice.isEmpty())
            QTRY_COMPARE(this->notice(), notice);
        // Where a notice is expected, it has been waited for already. The view alone would be a
        // weak sign, because it is also the sign-in view before the loading starts.
        QTRY_COMPARE(page->view(), View::signIn);
        QVERIFY(!page->isBusy());
        // The fields are fetched only now, after the attempt has ended, so they belong to the view
        // that is shown and not to one replaced by the loading view.
        auto *emailField = child<GuestField>(page, QStringLiteral("email"));
        auto *pwdField = child<GuestPasswordField>(page, QStringLiteral("password"));
        QCOMPARE(emailField->errorText().value_or(QString()), emailError);
        QCOMPARE(pwdField->field()->errorText().value_or(QString()), passwordError);
        // The fields keep their texts.
        QCOMPARE(emailField->text(), email);
        QCOMPARE(pwdField->text(), password);
        QCOMPARE(backend.server().requestsTo(kSignInPath).size(), passwordRequests);
        // Without a notice the form was stopped by its own validation, so no route at all may have
        // been called, the e-mail check included.
        if (notice.isEmpty())
            QCOMPARE(backend.server().requestCount(), 0);
        QVERIFY(!sessionKept());
        QVERIFY(!qobject_cast<Dashboard2Page *>(nav->top()));
        // One row is enough for the picture. The tag is a char pointer, and wrapping the literal
        // in a QByteArray compares the characters and not the addresses.
        if (QTest::currentDataTag() == QByteArray("wrong password"))
            nav->grab().save(hbtest::screenshotPath("login_error", "dark", "en", 1280));
    }

    // Both ways in, password and e-mailed code, must stop before the network when the device is
    // offline. The request count covers the two together.
    void offlineSendsNothing()
    {
        online->setConnected(false);
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(notice(), QStringLiteral("No Internet connection."));
        QCOMPARE(page->view(), View::signIn);
        QVERIFY(!page->isBusy());
        click(page, QStringLiteral("receiveCode"));
        QCOMPARE(page->view(), View::signIn);
        QCOMPARE(backend.server().requestCount(), 0);
        // Back online, the same form signs in.
        online->setConnected(true);
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // Pressed without typing again: the address and the password must have survived the
        // refused attempts.
        click(page, QStringLiteral("logIn"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
    }

    // The rows fail the sign-in at successive stages: the e-mail check, the password request and
    // the first read of the family. In the family row the service has already handed out a
    // session, which must still not be kept.
    void failedRequestsSayWhy_data()
    {
        QTest::addColumn<QByteArray>("path");
        // "closed" drops the connection before the service has handled the request, "lost" handles
        // it and then drops the answer. To the member both are a lost connection, but after "lost"
        // the service has counted the attempt, so a silent repeat would count it twice.
        QTest::addColumn<QByteArray>("failure"); // "500", "closed" (before the route) or "lost" (after it)
        QTest::addColumn<bool>("once");
        QTest::addColumn<QString>("notice");
        const QString server = QStringLiteral("A server error occurred. Please try again later.");
        const QString offline = QStringLiteral("No Internet connection.");
        QTest::newRow("sign-in: server error") << kSignInPath << QByteArray("500") << true << server;
        QTest::newRow("sign-in: connection closed") << kSignInPath << QByteArray("closed") << true << offline;
        // The service counts wrong passwords: the sign-in goes out once, and
        // its lost answer is a lost connection (the member signs in again).
        QTest::newRow("sign-in: answer lost once counted") << kSignInPath << QByteArray("lost") << true << offline;
        QTest::newRow("e-mail check: server error") << kCheckEmailPath << QByteArray("500") << true << server;
        // A lookup: the HTTP client may send it again.
        QTest::newRow("e-mail check: connection closed") << kCheckEmailPath << QByteArray("closed") << false << offline;
        // This read has a text of its own in place of the general server error, so the notice
        // tells that the family could not be read after the password was accepted.
        QTest::newRow("family: server error") << QByteArray("/api/app/getFamily/") << QByteArray("500") << true
                                              << "Error reading your family from the cloud.";
    }
    void failedRequestsSayWhy()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, failure);
        QFETCH(bool, once);
        QFETCH(QString, notice);
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // Any value other than "closed" and "lost" falls through to the status 500, so a new
        // failure kind in the table needs a branch here as well.
        backend.server().setBehaviour(path, failure == "closed" ? standin::Behaviour::close()
                                            : failure == "lost" ? standin::Behaviour::routeThenClose()
                                                                : standin::Behaviour::answer(500, "{}"));
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(this->notice(), notice);
        QTRY_COMPARE(page->view(), View::signIn);
        // Rows with once set must show exactly one request. The rest skip the count, because a
        // repeat by the HTTP client is allowed for them.
        if (once)
            QCOMPARE(backend.server().requestsTo(path).size(), 1);
        QVERIFY(!sessionKept());
        // The log entry belongs to the road home, so a sign-in that failed at any of these stages
        // leaves none.
        QVERIFY(loggedActions().isEmpty());
        QCOMPARE(child<GuestField>(page, QStringLiteral("email"))->text(), kAna);
    }

    // A list that the sign-in could not read (the service failing, the
    // connection closed with no answer, a reply that trickles in until the
    // deadline ends it) is not an empty one: the sign-in goes home and tells
    // it with the one outage text, read out as an alert; home never calls the
    // vault empty nor counts the documents as none, and its reload reads them
    // again. Tasks that could not be read leave no count of open tasks.
    void aListThatFailedAtSignInIsToldAtHome_data()
    {
        // Two lists times three kinds of failure give six rows, with tags such as "documents:
        // closed". The flag also decides which parts of home the test looks at.
        QTest::addColumn<bool>("documents"); // else the tasks
        QTest::addColumn<QString>("how");
        for (const bool documents : {true, false})
            for (const char *how : {"server error", "closed", "trickle"})
                QTest::newRow(qPrintable(QString::fromLatin1(documents ? "documents: " : "tasks: ") +
                                         QString::fromLatin1(how)))
                    << documents << QString::fromLatin1(how);
    }
    void aListThatFailedAtSignInIsToldAtHome()
    {
        QFETCH(bool, documents);
        QFETCH(QString, how);
        const AppSettings before = appSettings();
        // Registered before the settings are changed, so a check that fails and returns early
        // still puts the request deadline back for the later tests.
        const auto restore = qScopeGuard([before] { setAppSettings(before); });
        const QByteArray path = documents ? "/api/app/getDocs/*" : "/api/app/getTasks/*";
        // The text for a closed connection, and also for a reply cut off by the deadline. Only the
        // server-error branch replaces it.
        QString told = QStringLiteral("No Internet connection.");
        if (how == QLatin1String("server error")) {
            backend.server().setBehaviour(path, standin::Behaviour::answer(500, "{}"));
            told = QStringLiteral("A server error occurred. Please try again later.");
        } else if (how == QLatin1String("closed")) {
            backend.server().setBehaviour(path, standin::Behaviour::close());
        } else {
            AppSettings quick = before;
            // With a deadline of one second the trickling reply is cut off quickly, and the test
            // does not sit through the normal deadline.
            quick.requestDeadlineSeconds = 1;
            setAppSettings(quick);
            // Well-formed JSON, an array holding one string of 100000 characters. The slowness
            // alone has to make the read fail, not a parse error.
            const standin::Reply slow = standin::Reply::json(Json::array({std::string(100000, 'x')}));
            backend.server().setBehaviour(path, standin::Behaviour::drip(slow, 100));
        }
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        // Longer than the usual five seconds of QTRY_VERIFY, because the sign-in reaches home only
        // after the failing read has run out.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Dashboard2Page *>(nav->top()), 20000);
        auto *home = static_cast<Dashboard2Page *>(nav->top());
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QTRY_COMPARE(notice(), told);
        // Checks what assistive technology is given, apart from the visible notice above. On a
        // failure the alerts that were found are printed.
        QVERIFY2(hbtest::alertReads(nav.get(), told), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        QTRY_VERIFY(home->isReady());
        settle();
        // Looks the label up at each call, since home may rebuild its parts during a reload. A
        // label that is not shown gives an empty text and so fails the comparison without a crash.
        const auto heroCount = [home] {
            auto *label = hbtest::shownChild<QLabel>(home, QStringLiteral("heroCount"), home);
            return label ? label->text() : QString();
        };
        // Several widgets may carry the name "taskBadge", so the first visible one counts. An
        // empty result means that no count of tasks is shown, which is what the failed-tasks rows
        // expect.
        const auto badge = [home] {
            for (AppTaskBadge *b : home->findChildren<AppTaskBadge *>(QStringLiteral("taskBadge")))
                if (b->isVisibleTo(home))
                    return b->text();
            return QString();
        };
        // The documents' reload in place of the list, else what a pull on
        // home runs.
        const auto retry = [&] {
            // The sign-in's notice has the same text as the one expected after a failed retry.
            // Hiding it first makes the later check prove that the retry told the failure anew.
            nav->hideNotice();
            if (documents)
                hbtest::clickCentre(hbtest::shownChild(home, QStringLiteral("docsReload"), home));
            else
                hbtest::awaitTask(home->reload());
            // Waits for the reload to end, whether it succeeds or fails, so the checks that follow
            // do not look at home halfway through.
            QTRY_VERIFY_WITH_TIMEOUT(!home->isReloading(), 20000);
            settle();
        };
        // Told and shown the same after a retry that fails again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The first pass checks what the sign-in left behind. The second presses the retry
            // while the route still fails and expects the same state again.
            if (attempt == 1) {
                retry();
                QCOMPARE(hbtest::noticeOf(nav, true), told);
            }
            if (documents) {
                QCOMPARE(store().docsFailure(), told);
                QCOMPARE(heroCount(), QStringLiteral("Unable to load your documents."));
                // Neither the empty-vault view nor a results count may show. Either one would tell
                // the member that there are no documents, when in truth they were not read.
                QVERIFY(!hbtest::shownChild(home, QStringLiteral("emptyVault"), home));
                QVERIFY(!hbtest::shownChild(home, QStringLiteral("resultsCount"), home));
                auto *failed = hbtest::shownChild<QLabel>(home, QStringLiteral("docsLoadErrorText"), home);
                QVERIFY(failed);
                QCOMPARE(failed->text(), QStringLiteral("Unable to load your documents."));
                // The two lists fail independently: with the documents unread the task count still
                // stands, and in the other branch the document grid does.
                QVERIFY(!badge().isEmpty()); // the tasks were read
            } else {
                QCOMPARE(store().tasksFailure(), told);
                QCOMPARE(badge(), QString());
                QVERIFY(hbtest::shownChild(home, QStringLiteral("docGrid"), home));
            }
        }
        nav->grab().save(hbtest::screenshotPath(documents ? "home_docs_failed_at_sign_in" : "home_tasks_failed_at_sign_in",
                                                "dark", "en", nav->width()));

        // The service answers again: home's reload reads the list.
        backend.server().clearBehaviours();
        // The same retry, now with the route working. It must clear the notice and both stored
        // failures and bring the counts back without a new sign-in.
        retry();
        QCOMPARE(hbtest::noticeOf(nav, true), QString());
        QCOMPARE(store().docsFailure(), QString());
        QCOMPARE(store().tasksFailure(), QString());
        QVERIFY(!store().docs().isEmpty());
        QVERIFY(!store().tasks().isEmpty());
        // The expected text is built from the number of documents in the store, so the test does
        // not depend on how many the demo family has.
        QCOMPARE(heroCount(), Dashboard2Page::counted(QStringLiteral("vault_count"), int(store().docs().size())));
        QVERIFY(!hbtest::shownChild(home, QStringLiteral("docsLoadError"), home));
        QVERIFY(hbtest::shownChild(home, QStringLiteral("resultsCount"), home));
        QVERIFY(!badge().isEmpty());
    }

    // Follows the e-mailed code from the request to home. The address appears in three forms: sent
    // trimmed with its capitals, told in the notice the same way, and shown on the chip in lower
    // case.
    void emailCodeSignInReachesHome()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        Login2Page *page = open();
        // Typed with capitals and spaces: sent trimmed, shown in lower case.
        const QString typed = QStringLiteral(" Ana@Demo-Family.test ");
        typeInto(page, QStringLiteral("email"), typed);
        click(page, QStringLiteral("receiveCode"));
        QTRY_COMPARE(page->view(), View::otp);
        QCOMPARE(notice(), QStringLiteral("An email has been sent to: Ana@Demo-Family.test"));
        const auto sent = backend.server().requestsTo(kSendCodePath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QString::fromStdString(sent[0].json()["email"].get<std::string>()), typed.trimmed());
        QCOMPARE(child(page, QStringLiteral("emailChip"))->accessibleName(), QStringLiteral("ana@demo-family.test"));
        // The challenge comes with the answer to the code request and ties the code that is typed
        // to that request. Without it the code view would have nothing to check a code against.
        QVERIFY(!page->otpChallenge().isEmpty());
        // The code input has the focus as the view opens, so the member can type without clicking
        // first.
        QVERIFY(page->otpInput()->input()->hasFocus());

        const std::optional<standin::Mail> mail = backend.lastMailTo(kAna);
        QVERIFY(mail);
        // No button is pressed after this: the sixth digit starts the check by itself. The single
        // request counted below shows that it started once.
        QTest::keyClicks(page->otpInput()->input(), mail->code);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        const auto check = backend.server().requestsTo(kCodeSignInPath);
        QCOMPARE(check.size(), 1);
        QCOMPARE(QString::fromStdString(check[0].json()["otpcode"].get<std::string>()), mail->code);
        QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ana"));
        QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG04]")});
    }

    void codeViewRules()
    {
        Login2Page *page = open();
        typeInto(page, QStringLiteral("email"), kAna);
        click(page, QStringLiteral("receiveCode"));
        QTRY_COMPARE(page->view(), View::otp);
        // Drops the e-mail and code requests made so far, so the counts below concern the code
        // view alone.
        backend.server().clearRequests();

        // Five digits: the length notice, nothing sent.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("12345"));
        click(page, QStringLiteral("verify"));
        QCOMPARE(notice(), QStringLiteral("The code must be 6 digits long."));
        QCOMPARE(backend.server().requestCount(), 0);

        // A paste keeps the first six digits and starts the check at once.
        clipboard->value = QStringLiteral("12-34 56 78");
        click(page, QStringLiteral("pasteCode"));
        // The pasted "12-34 56 78" holds the digits 12345678. The dash and the spaces are skipped,
        // the first six digits stay and the last two are dropped.
        QCOMPARE(page->otpText(), QStringLiteral("123456"));
        QTRY_COMPARE(backend.server().requestsTo(kCodeSignInPath).size(), 1);
        QTRY_COMPARE(notice(), QStringLiteral("Invalid or expired code. Please try again."));
        // The view goes through loading while the code is checked, so the return to the code view
        // is waited for before the input is read.
        QTRY_COMPARE(page->view(), View::otp);
        // The refused code stays; the button checks again, typing does not.
        QCOMPARE(page->otpInput()->text(), QStringLiteral("123456"));
        // The input already holds six digits. If this key set off another check, a member touching
        // the keyboard after a refusal would spend an attempt without meaning to.
        QTest::keyClick(page->otpInput()->input(), Qt::Key_7);
        QCoreApplication::processEvents();
        QCOMPARE(backend.server().requestsTo(kCodeSignInPath).size(), 1);
        click(page, QStringLiteral("verify"));
        QTRY_COMPARE(backend.server().requestsTo(kCodeSignInPath).size(), 2);
        QTRY_COMPARE(page->view(), View::otp);

        // An empty clipboard changes nothing.
        clipboard->value.clear();
        click(page, QStringLiteral("pasteCode"));
        QCOMPARE(page->otpText(), QStringLiteral("123456"));

        // Resending: to the sign-in address without validation; a failure
        // leads back to the sign-in view with the challenge dropped.
        backend.server().setBehaviour(kSendCodePath, standin::Behaviour::answer(500, "{}"));
        // Unlike a refused code, a failed resend leaves the code view. The old challenge goes with
        // it, so no later code is checked against a request that was given up.
        click(page, QStringLiteral("resend"));
        QTRY_COMPARE(page->view(), View::signIn);
        QCOMPARE(notice(), QStringLiteral("A server error occurred. Please try again later."));
        QVERIFY(page->otpChallenge().isEmpty());
    }

    // The e-mailed code's answer lost: the service may have spent the code,
    // and nothing can be read to tell, so the member is told to ask for a
    // new one, in the screen's language, the code emptied; a new code signs
    // in.
    void aLostEmailedCodeAsksForANewOne_data()
    {
        // The whole text is spelt out for each language, so a label missing from one table, or
        // shown in the wrong language, fails its row.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("en") << "en"
                            << "The connection was lost before the answer came, and this code may have been used. Ask "
                               "for a new code by email.";
        QTest::newRow("fr") << "fr"
                            << "La connexion a été perdue avant la réponse, et ce code a peut-être déjà servi. "
                               "Demandez un nouveau code par e-mail.";
        QTest::newRow("es") << "es"
                            << "Se perdió la conexión antes de la respuesta y puede que este código ya se haya usado. "
                               "Pide un código nuevo por correo.";
    }
    void aLostEmailedCodeAsksForANewOne()
    {
        QFETCH(QString, language);
        QFETCH(QString, told);
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        store().setLanguage(language);
        Login2Page *page = open();
        typeInto(page, QStringLiteral("email"), kAna);
        click(page, QStringLiteral("receiveCode"));
        QTRY_COMPARE(page->view(), View::otp);
        backend.server().setBehaviour(kCodeSignInPath, standin::Behaviour::routeThenClose());
        // value_or() turns a missing mail into an empty code. Nothing is typed then, and the test
        // fails at the next wait instead of reading an empty optional.
        QTest::keyClicks(page->otpInput()->input(), backend.lastMailTo(kAna).value_or(standin::Mail{}).code);
        QTRY_COMPARE(notice(), told);
        QTRY_COMPARE(page->view(), View::otp);
        // Both the page's copy of the code and the input are emptied. Leaving the digits there
        // would invite the member to press the button again with a code that may be spent.
        QCOMPARE(page->otpText(), QString());
        QCOMPARE(page->otpInput()->text(), QString());
        // A repeat of this request could meet a code already used and bring back a misleading
        // refusal, so it must have gone out once.
        QCOMPARE(backend.server().requestsTo(kCodeSignInPath).size(), 1);
        QVERIFY(!sessionKept());
        QVERIFY(loggedActions().isEmpty());
        // A new code signs in.
        backend.server().clearBehaviours();
        // The old challenge is remembered because the view is the code view before and after the
        // resend. A challenge that is new and not empty is the sign that the resend has finished.
        const QString spent = page->otpChallenge();
        click(page, QStringLiteral("resend"));
        QTRY_VERIFY(!page->otpChallenge().isEmpty() && page->otpChallenge() != spent);
        QCOMPARE(page->view(), View::otp);
        QTest::keyClicks(page->otpInput()->input(), backend.lastMailTo(kAna).value_or(standin::Mail{}).code);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG04]")});
    }

    void codeViewWithoutAddressHasNoChip()
    {
        Login2Page *page = open();
        // The resend link goes without validation: an empty address is sent
        // and refused by the service.
        page->sendOtp(false);
        QTRY_COMPARE(notice(), QStringLiteral("No account was found for this email address."));
        QCOMPARE(page->view(), View::signIn);
        QVERIFY(!page->isBusy());
        QCOMPARE(backend.server().requestsTo(kSendCodePath).size(), 1);
        // Shown directly: no chip without an address.
        page->show(View::otp);
        QVERIFY(!child(page, QStringLiteral("emailChip")));
        // The screen alone on the stack: Escape first closes the notice,
        // then leads back to the sign-in view.
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->view(), View::otp);
        // The second Escape must not come while the notice is still closing, or it could be spent
        // on the notice and leave the view as it was.
        QTRY_VERIFY(!nav->isNoticeShown());
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->view(), View::signIn);
    }

    // statusChecks counts the calls made while the session opens. A member without the device flag
    // is sent on at once with no call. With the flag set, the status has to be asked before home
    // may open.
    void secondFactorComesFirst_data()
    {
        QTest::addColumn<bool>("declined");
        QTest::addColumn<bool>("authenticator");
        QTest::addColumn<QByteArray>("statusFailure"); // "", "500" or "close"
        QTest::addColumn<int>("statusChecks");
        // A status that could not be checked is told, not taken for "none".
        QTest::addColumn<QString>("reason");
        QTest::newRow("not declined on this device") << false << false << QByteArray() << 0 << QString();
        QTest::newRow("authenticator, offer declined") << true << true << QByteArray() << 1 << QString();
        QTest::newRow("status check: server error")
            << true << false << QByteArray("500") << 1 << QStringLiteral("A server error occurred. Please try again later.");
        QTest::newRow("status check: no connection")
            << true << false << QByteArray("close") << 1 << QStringLiteral("No Internet connection.");
    }
    void secondFactorComesFirst()
    {
        QFETCH(bool, declined);
        QFETCH(bool, authenticator);
        QFETCH(QByteArray, statusFailure);
        QFETCH(int, statusChecks);
        QFETCH(QString, reason);
        if (declined)
            declineOfferOnThisDevice(QStringLiteral("usr-ben"));
        if (authenticator)
            giveAuthenticator(QStringLiteral("usr-ben"));
        // The body "true" beside the status 500 looks like a usable answer. The screen must go by
        // the HTTP status and report an error without reading the body.
        if (statusFailure == "500")
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::answer(500, "true"));
        else if (statusFailure == "close")
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::close());
        Login2Page *page = open();
        signInWithPassword(page, kBen, kPassword);
        QTRY_VERIFY(qobject_cast<OtpCode2Page *>(nav->top()));
        QCOMPARE(static_cast<OtpCode2Page *>(nav->top())->origin(), QStringLiteral("login"));
        // The second-factor screen asks for the status itself, once, after
        // the session opening's own checks. The network layer may send a GET
        // again once when the connection closes unanswered.
        auto *otp = static_cast<OtpCode2Page *>(nav->top());
        QTRY_VERIFY(otp->step() != OtpCode2Page::Step::loading);
        // The && binds tighter than the ?:, so the offer to set up an authenticator appears only
        // when the status was read and there is none. A failed status check leads to the code
        // step: not knowing counts as having an authenticator, never as having none.
        QCOMPARE(otp->step(), statusFailure.isEmpty() && !authenticator ? OtpCode2Page::Step::ask
                                                                        : OtpCode2Page::Step::check);
        QCOMPARE(notice(), reason);
        // With no check during the opening, the screen's own call is the only one. Otherwise at
        // least two are expected, one from the opening and one from the screen, and a lower bound
        // is used because a closed GET may be repeated.
        if (statusChecks == 0)
            QCOMPARE(backend.server().requestsTo(kStatusPath).size(), 1);
        else
            QVERIFY(backend.server().requestsTo(kStatusPath).size() >= statusChecks + 1);
        // The data is loaded and the session held in memory only.
        QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ben"));
        QVERIFY(!store().token().isEmpty());
        // The session must not reach the secure store while the second factor is open, otherwise a
        // member could get round it by restarting the application.
        QVERIFY(!sessionKept());
        QCoreApplication::processEvents();
        QVERIFY(loggedActions().isEmpty());
    }

    // The counterpart of the rows above: the device flag is set, and the status was read and shows
    // no authenticator. Both are needed for the road home, and the one status request proves that
    // the check was made.
    void noAuthenticatorAndDeclinedGoesHome()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ben"));
        Login2Page *page = open();
        signInWithPassword(page, kBen, kPassword);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QCOMPARE(backend.server().requestsTo(kStatusPath).size(), 1);
        QVERIFY(sessionKept());
    }

    void welcomeOnlyOnTheRoadHome()
    {
        Login2Page *page = open();
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // Opens a session in the backend directly, with no sign-in request, so that openSession()
        // can be called on its own with a log code and a welcome text.
        const std::optional<standin::Session> session = backend.openSessionFor(kAna);
        QVERIFY(session);
        page->openSession(View::signIn, QStringLiteral("[LOGIN_MSG05]"), QString::fromLatin1(session->sessionSecret),
                          QString::fromLatin1(session->token), false, QStringLiteral("Welcome Ana"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QCOMPARE(notice(), QStringLiteral("Welcome Ana"));
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG05]")});

        // Without the device flag the second-factor screen comes first, with no welcome.
        secure->entries.clear();
        page = open();
        page->openSession(View::signIn, QStringLiteral("[LOGIN_MSG02]"), QString::fromLatin1(session->sessionSecret),
                          QString::fromLatin1(session->token), true, QStringLiteral("Welcome Ana"));
        QTRY_VERIFY(qobject_cast<OtpCode2Page *>(nav->top()));
        QCOMPARE(notice(), QString());
        // Not left in flight for the next test.
        QTRY_VERIFY(static_cast<OtpCode2Page *>(nav->top())->step() != OtpCode2Page::Step::loading);
    }

    // Closes the screen at two points of the sign-in, during the password request and during the
    // reading of the data, and checks that the late answer neither crashes nor keeps a session.
    void replyAfterTheScreenClosed()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        backend.server().setBehaviour(kSignInPath, standin::Behaviour::holdRoute());
        Login2Page *page = open();
        QPointer<Login2Page> alive(page);
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(backend.server().requestsTo(kSignInPath).size(), 1);
        // Deletes the navigator and with it the page while the request is still held. What waits
        // for the answer must not touch the page afterwards.
        nav.reset();
        QVERIFY(!alive);
        // The returned count shows that one held request really was let go. Without it the test
        // could pass although no reply ever came.
        QCOMPARE(backend.server().release(kSignInPath), 1);
        // The reply comes to nobody; nothing is kept.
        QTest::qWait(200);
        QVERIFY(!sessionKept());

        // Likewise while the data loads.
        backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::holdRoute());
        // Frees the password route alone. The hold on the tasks stays, so this second sign-in gets
        // its session and stops while the data is read.
        backend.server().clearBehaviour(kSignInPath);
        page = open();
        alive = page;
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(backend.server().requestsTo("/api/app/getTasks/").size(), 1);
        nav.reset();
        QVERIFY(!alive);
        backend.server().release("/api/app/getTasks/");
        QTest::qWait(200);
        QVERIFY(!sessionKept());
    }

    // ---- registration ----

    void registrationReachesTheSecondFactorOffer_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::newRow("fr") << "fr" << "Zoe Lambert" << "zoe.fr@new-family.test";
        // Surrounding spaces: the address goes out trimmed, the name as typed.
        QTest::newRow("es") << "es" << " Inigo Ruiz " << " inigo.es@new-family.test ";
    }
    void registrationReachesTheSecondFactorOffer()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, email);
        // Set before the page is opened, because the language also goes out in the request: the
        // body's defaultLanguage is compared with it below.
        store().setLanguage(language);
        Login2Page *page = open(false);
        typeInto(page, QStringLiteral("regName"), name);
        typeInto(page, QStringLiteral("regEmail"), email);
        typeInto(page, QStringLiteral("regPassword"), QStringLiteral("Maison-2026!"));
        click(page, QStringLiteral("signUp"));
        QTRY_VERIFY(qobject_cast<OtpCode2Page *>(nav->top()));
        auto *otp = static_cast<OtpCode2Page *>(nav->top());
        QCOMPARE(otp->origin(), QStringLiteral("login"));
        // A new member has no authenticator: the screen offers to set one up.
        QTRY_COMPARE(otp->step(), OtpCode2Page::Step::ask);

        const auto sent = backend.server().requestsTo(kRegisterPath);
        QCOMPARE(sent.size(), 1);
        const Json body = sent[0].json();
        // The whole list is compared, in the order the body was written, so a field that is added
        // or left out by accident shows at once.
        QCOMPARE(keysOf(body), (QStringList{"accessCode", "name", "email", "defaultLanguage", "pwd"}));
        QCOMPARE(str(body, "defaultLanguage"), language);
        QCOMPARE(str(body, "name"), name);
        QCOMPARE(str(body, "email"), email.trimmed());
        QCOMPARE(str(body, "pwd"), QStringLiteral("Maison-2026!"));
        // Only its presence is checked here, together with its place in the list above.
        QVERIFY(!str(body, "accessCode").isEmpty());
        // The e-mail check came first.
        QCOMPARE(backend.server().requestsTo(kCheckEmailPath).size(), 1);
        // The new family is loaded; the session stays in memory until the
        // second factor lets the member through.
        QCOMPARE(store().currentUser().email, email.trimmed());
        QVERIFY(!store().currentFamily().keyFamily.isEmpty());
        QVERIFY(!sessionKept());
        QCoreApplication::processEvents();
        QVERIFY(loggedActions().isEmpty());
    }

    // Several fields can fail in one press, and each shows its own error: the second row has a bad
    // address and a weak password at the same time. The last row alone passes validation and is
    // stopped by the e-mail check.
    void registrationErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("notice");
        const QString required = QStringLiteral("* is required!");
        const QString weak = QStringLiteral(
            "Your password must be at least 8 characters long and include at least one uppercase letter, one "
            "lowercase letter, one number, and one special character.");
        QTest::newRow("empty") << "" << "" << "" << required << required << required << "";
        QTest::newRow("invalid address, no special character")
            << "Zoe" << "zoe.new-family.test" << "Maison2026" << "" << "Your email is invalid!" << weak << "";
        // "Ma-2026" has an uppercase and a lowercase letter, digits and a special character but is
        // seven characters long, so the length alone refuses it.
        QTest::newRow("too short") << "Zoe" << "zoe@new-family.test" << "Ma-2026" << "" << "" << weak << "";
        const QString nameTooLong = QStringLiteral("Your name cannot be longer than 100 characters!");
        // One character over the limit of 100, the smallest name that must be refused. The
        // 10000-character row checks that a huge paste is kept and refused just the same.
        QTest::newRow("101-character name") << QString(101, u'Z') << "zoe@new-family.test" << "Maison-2026!"
                                            << nameTooLong << "" << "" << "";
        QTest::newRow("10000-character name") << QString(10000, u'Z') << "zoe@new-family.test" << "Maison-2026!"
                                              << nameTooLong << "" << "" << "";
        QTest::newRow("existing account") << "Ana" << kAna << "Maison-2026!" << "" << "" << ""
                                          << "An account already exists for this email: " + kAna;
    }
    void registrationErrors()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, nameError);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, notice);
        Login2Page *page = open(false);
        typeInto(page, QStringLiteral("regName"), name);
        typeInto(page, QStringLiteral("regEmail"), email);
        typeInto(page, QStringLiteral("regPassword"), password);
        click(page, QStringLiteral("signUp"));
        if (!notice.isEmpty())
            QTRY_COMPARE(this->notice(), notice);
        QTRY_COMPARE(page->view(), View::registration);
        QVERIFY(!page->isBusy());
        auto *nameField = child<GuestField>(page, QStringLiteral("regName"));
        auto *emailField = child<GuestField>(page, QStringLiteral("regEmail"));
        auto *pwdField = child<GuestPasswordField>(page, QStringLiteral("regPassword"));
        QCOMPARE(nameField->errorText().value_or(QString()), nameError);
        QCOMPARE(emailField->errorText().value_or(QString()), emailError);
        QCOMPARE(pwdField->field()->errorText().value_or(QString()), passwordError);
        // Nothing is cut or trimmed in the fields after a refusal, not even the overlong names, so
        // the member can correct what was typed.
        QCOMPARE(nameField->text(), name);
        QCOMPARE(emailField->text(), email);
        QCOMPARE(pwdField->text(), password);
        // The rebuilt view's meter rates the password it kept.
        QCOMPARE(pwdField->meter()->score(), guestRatePassword(password));
        // The meter shows its rating as a word, and readers must hear that same word.
        QCOMPARE(pwdField->meter()->accessibleName(), pwdField->meter()->word());
        // Nothing is registered; without a notice nothing at all was sent.
        QCOMPARE(backend.server().requestsTo(kRegisterPath).size(), 0);
        if (notice.isEmpty())
            QCOMPARE(backend.server().requestCount(), 0);
    }

    void registrationLiveValidation()
    {
        Login2Page *page = open(false);
        // Emptying the name shows the error at once; typing takes it away.
        typeInto(page, QStringLiteral("regName"), QStringLiteral("Z"));
        auto *name = child<GuestField>(page, QStringLiteral("regName"));
        QVERIFY(!name->errorText());
        // Removes the only letter. The name field is checked on each change, unlike the address
        // and the password, so the error appears without pressing the button.
        QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(name->errorText().value_or(QString()), QStringLiteral("* is required!"));
        QTest::keyClicks(name->lineEdit(), QStringLiteral("   "));
        QVERIFY(!name->errorText()); // spaces pass the required check

        // The address and the password are checked again only once they show an error.
        typeInto(page, QStringLiteral("regEmail"), QStringLiteral("zoe"));
        // This pointer stays in use across the press below: errors found by validation are put on
        // the fields in place, without a rebuilt view.
        auto *email = child<GuestField>(page, QStringLiteral("regEmail"));
        QVERIFY(!email->errorText());
        click(page, QStringLiteral("signUp"));
        QCOMPARE(email->errorText().value_or(QString()), QStringLiteral("Your email is invalid!"));
        QTest::keyClicks(email->lineEdit(), QStringLiteral("@new-family.test"));
        QVERIFY(!email->errorText());
        auto *pwd = child<GuestPasswordField>(page, QStringLiteral("regPassword"));
        QCOMPARE(pwd->field()->errorText().value_or(QString()), QStringLiteral("* is required!"));
        // "maison" is no longer empty but still weak, so the error changes its text instead of
        // going away. With "-2026A" added, the password has twelve characters of the four required
        // kinds and the error goes.
        QTest::keyClicks(pwd->field()->lineEdit(), QStringLiteral("maison"));
        QVERIFY(pwd->field()->errorText().value_or(QString()).startsWith(QStringLiteral("Your password must")));
        QTest::keyClicks(pwd->field()->lineEdit(), QStringLiteral("-2026A"));
        QVERIFY(!pwd->field()->errorText());
        // The form stays through a visit to the sign-in view.
        click(page, QStringLiteral("segmentSignIn"));
        click(page, QStringLiteral("segmentRegister"));
        QCOMPARE(child<GuestField>(page, QStringLiteral("regEmail"))->text(), QStringLiteral("zoe@new-family.test"));
        QCOMPARE(child<GuestPasswordField>(page, QStringLiteral("regPassword"))->text(), QStringLiteral("maison-2026A"));
        QCOMPARE(backend.server().requestCount(), 0);
    }

    // ---- forgotten password ----

    void forgotPasswordPrefill_data()
    {
        QTest::addColumn<QString>("signInEmail");
        QTest::addColumn<QString>("typedBefore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invalid sign-in address") << "ana@" << "" << "";
        QTest::newRow("valid sign-in address") << (" " + kAna + " ") << "" << kAna;
        QTest::newRow("typed earlier") << kAna << "ben@" << "ben@";
    }
    void forgotPasswordPrefill()
    {
        QFETCH(QString, signInEmail);
        QFETCH(QString, typedBefore);
        QFETCH(QString, expected);
        Login2Page *page = open();
        if (!typedBefore.isEmpty()) {
            click(page, QStringLiteral("forgotLink"));
            typeInto(page, QStringLiteral("forgotEmail"), typedBefore);
            // Going back and forward again shows that the address typed in the reset view outlives
            // the view. The sign-in address is filled in only afterwards, so the two compete.
            click(page, QStringLiteral("backLink"));
        }
        typeInto(page, QStringLiteral("email"), signInEmail);
        click(page, QStringLiteral("forgotLink"));
        QCOMPARE(page->view(), View::forgot);
        QCOMPARE(child<GuestField>(page, QStringLiteral("forgotEmail"))->text(), expected);
    }

    void forgotPasswordSendsTheLink()
    {
        Login2Page *page = open();
        typeInto(page, QStringLiteral("email"), kBen);
        click(page, QStringLiteral("forgotLink"));
        click(page, QStringLiteral("submit"));
        QTRY_COMPARE(notice(), QStringLiteral("Password Reset Email Sent"));
        QCOMPARE(page->view(), View::forgot);
        const auto sent = backend.server().requestsTo(kForgotPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(keysOf(sent[0].json()), (QStringList{"accessCode", "email"}));
        QCOMPARE(str(sent[0].json(), "email"), kBen);
        const std::optional<standin::Mail> mail = backend.lastMailTo(kBen);
        QVERIFY(mail && mail->link.contains(QStringLiteral("/reset-password/")));
        // The field is emptied: a second press asks for the address again.
        auto *field = child<GuestField>(page, QStringLiteral("forgotEmail"));
        // A success empties the field, while the refusal further down keeps it. The difference
        // stops a second press from sending the same mail again, yet lets a mistyped address be
        // corrected.
        QCOMPARE(field->text(), QString());
        click(page, QStringLiteral("submit"));
        QCOMPARE(field->errorText().value_or(QString()), QStringLiteral("* is required!"));
        QCOMPARE(backend.server().requestsTo(kForgotPath).size(), 1);
        // Live: a valid address takes the error away.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("zoe@"));
        QCOMPARE(field->errorText().value_or(QString()), QStringLiteral("Your email is invalid!"));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("nowhere.test"));
        QVERIFY(!field->errorText());
        // A refusal keeps the address (Enter submits).
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(notice(), QStringLiteral("No account was found for this email address."));
        QTRY_COMPARE(page->view(), View::forgot);
        QCOMPARE(child<GuestField>(page, QStringLiteral("forgotEmail"))->text(), QStringLiteral("zoe@nowhere.test"));
        // Two requests in all: the first success and this refusal. The press on the empty field in
        // between added none.
        QCOMPARE(backend.server().requestsTo(kForgotPath).size(), 2);
    }

    // ---- clearing the settings ----

    void clearAllSettingsKeepsTheKeys()
    {
        // Each kind of setting is given a value other than its default first. Otherwise finding
        // the defaults afterwards would prove nothing.
        store().setLanguage(QStringLiteral("es"));
        store().setDesignIndex(2);
        store().setToken(QStringLiteral("tok"));
        ShareSettingModel record;
        record.language = QStringLiteral("es");
        hbtest::awaitTask(ShareService().postCurrentSetting(QString::fromStdString(record.toJson().dump())));
        // Shows that the shared setting can be read before the clearing, so that its absence at
        // the end is the work of the button.
        QVERIFY(hbtest::awaitTask(ShareService().getCurrentSetting()));
        // Entries tied to a member and not to a session. They must survive, because clearing the
        // settings is not meant to lose a member's keys or the choice made about the second
        // factor.
        const QMap<QString, QString> kept{{QStringLiteral("needtwoauth_usr-ana"), QStringLiteral("YES")},
                                          {QStringLiteral("sf_secret_usr-ana"), QStringLiteral("s")},
                                          {QStringLiteral("sf_phrase_usr-ana"), QStringLiteral("p")}};
        secure->entries = kept;
        secure->entries[QStringLiteral("token")] = QStringLiteral("tok");
        secure->entries[QStringLiteral("sessionSecret")] = QStringLiteral("sec");

        Login2Page *page = open(false);
        QCOMPARE(child<QAbstractButton>(page, QStringLiteral("clearAllSettings"))->text(), QStringLiteral("Borrar todos los ajustes"));
        click(page, QStringLiteral("clearAllSettings"));
        QTRY_VERIFY(qobject_cast<Onboarding2Page *>(nav->top()));
        QCOMPARE(notice(), QStringLiteral("All your settings have been deleted."));
        QCOMPARE(store().language(), QStringLiteral("en"));
        QCOMPARE(store().designIndex(), 0);
        QVERIFY(store().token().isEmpty());
        // The whole map is compared, so the token and the session secret must be gone, the three
        // kept entries unchanged and nothing new left behind.
        QCOMPARE(secure->entries, kept);
        QVERIFY(!hbtest::awaitTask(ShareService().getCurrentSetting()));
        // Clearing is a local matter: not even the backend is told.
        QCOMPARE(backend.server().requestCount(), 0);
        settle();
        nav->grab().save(hbtest::screenshotPath("login_cleared_intro", "dark", "en", 1280));
    }

    // "Clear All Settings" empties the picture cache too: what a session
    // left in it (a process killed during a sign-out's wait, an older
    // version) goes, on disk and in memory.
    void clearAllSettingsEmptiesThePictureCache()
    {
        // Declared before the guard, so it is destroyed after it: the cache is pointed back to its
        // old folder before this temporary one is removed from the disk.
        QTemporaryDir pictures;
        QVERIFY(pictures.isValid());
        ImageCache &cache = ImageCache::instance();
        const QString before = cache.folder();
        const auto restore = qScopeGuard([&cache, before] { cache.setFolder(before); });
        cache.setFolder(pictures.filePath(QStringLiteral("images")));
        QVERIFY(hbtest::keepAPicture(backend.server(), QStringLiteral("doc-001-page")));
        // A subfolder that the cache did not make for this picture. Deleting only the files known
        // to the cache would leave it, and the check for an empty cache would fail.
        QVERIFY(QDir().mkpath(cache.folder() + QStringLiteral("/left-by-an-older-version")));
        Login2Page *page = open(false);
        click(page, QStringLiteral("clearAllSettings"));
        QTRY_VERIFY(qobject_cast<Onboarding2Page *>(nav->top()));
        QVERIFY(hbtest::pictureCacheIsEmpty());
        // Checked apart from the disk: a picture still held in memory would be found here although
        // its file is gone.
        QVERIFY(!cache.cached(QStringLiteral("doc-001-page")));
    }

    // ---- inheritance keys ----

    void inheritanceKeyErrors_data()
    {
        QTest::addColumn<QString>("key1");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<QString>("error1");
        QTest::addColumn<QString>("error2");
        const QString required = QStringLiteral("* is required!");
        const QString invalid = QStringLiteral("Invalid key: it must contain 32 characters (0-9, A-F).");
        const QString readable = readableForm(demoKey(0));
        // The same key twice, once as QR text with spaces around it and once in lower case without
        // dashes. The texts differ in every way that is allowed, so only a comparison of the
        // decoded keys finds them equal.
        QTest::newRow("one key in both forms")
            << (" " + qrForm(demoKey(0)) + "  ") << readable.toLower().remove(QLatin1Char('-')) << ""
            << "The two keys must be different.";
        // A key has 32 hexadecimal digits, and chopped(1) leaves 31. Only the first field is
        // wrong, so the second must show no error.
        QTest::newRow("31 digits") << readable.chopped(1) << readableForm(demoKey(1)) << invalid << "";
        // Spaces alone count as empty here, unlike in the registration's name field, where they
        // pass the required check.
        QTest::newRow("empty and spaces") << "" << "   " << required << required;
        // Fifteen bytes make 20 Base64 characters with no padding, so the text is well formed and
        // only its decoded length, one byte short of 16, is wrong.
        QTest::newRow("QR of 15 bytes") << readable << "SF1:" + QString::fromLatin1(QByteArray(15, 'k').toBase64(QByteArray::Base64UrlEncoding))
                                        << "" << invalid;
    }
    void inheritanceKeyErrors()
    {
        QFETCH(QString, key1);
        QFETCH(QString, key2);
        QFETCH(QString, error1);
        QFETCH(QString, error2);
        Login2Page *page = open();
        click(page, QStringLiteral("inheritanceTile"));
        QCOMPARE(page->view(), View::inheritance);
        typeInto(page, QStringLiteral("key1"), key1);
        typeInto(page, QStringLiteral("key2"), key2);
        click(page, QStringLiteral("submit"));
        // Checked straight after the click, with no waiting: key errors are found on the spot,
        // before any loading view.
        QCOMPARE(page->view(), View::inheritance);
        auto *field1 = child<GuestField>(page, QStringLiteral("key1"));
        auto *field2 = child<GuestField>(page, QStringLiteral("key2"));
        QCOMPARE(field1->errorText().value_or(QString()), error1);
        QCOMPARE(field2->errorText().value_or(QString()), error2);
        // Lets a request that was only queued by the click get under way, so the count below would
        // notice it.
        QCoreApplication::processEvents();
        QCOMPARE(backend.server().requestCount(), 0);
        // Typing in a field takes its error away without checking it.
        GuestField *shown = error1.isEmpty() ? field2 : field1;
        // The "x" does not make the key valid. The error goes all the same, because the keys are
        // checked again only at the next press.
        QTest::keyClicks(shown->lineEdit(), QStringLiteral("x"));
        QVERIFY(!shown->errorText());
        if (QTest::currentDataTag() == QByteArray("one key in both forms")) {
            settle();
            nav->grab().save(hbtest::screenshotPath("login_inheritance_errors", "dark", "en", 1280));
        }
    }

    void inheritanceSignInGoesHome()
    {
        // No device entry: a password sign-in would ask for the second factor.
        const QString a = QStringLiteral("  ") + readableForm(demoKey(0)).toLower() + QStringLiteral(" ");
        const QString b = QStringLiteral("\n") + qrForm(demoKey(1)) + QStringLiteral(" \n");
        QStringList hashes;
        // The readable key typed, the QR text pasted; then the other way round.
        for (const bool swapped : {false, true}) {
            // The first pass kept a session. Clearing the store makes the token found after the
            // second pass the work of that pass.
            secure->entries.clear();
            backend.server().clearRequests();
            Login2Page *page = open();
            click(page, QStringLiteral("inheritanceTile"));
            const QString typedField = swapped ? QStringLiteral("key2") : QStringLiteral("key1");
            const QString pastedField = swapped ? QStringLiteral("key1") : QStringLiteral("key2");
            typeInto(page, typedField, a);
            clipboard->value = b;
            click(page, swapped ? QStringLiteral("pasteKey1") : QStringLiteral("pasteKey2"));
            // A paste is trimmed as it enters the field, a typed key keeps its spaces. Both still
            // have to be read as keys when the form is submitted.
            QCOMPARE(child<GuestField>(page, pastedField)->text(), b.trimmed());
            QCOMPARE(child<GuestField>(page, typedField)->text(), a);
            // Enter in the second field submits the form, whichever of the two fields was filled
            // last.
            QTest::keyClick(child<GuestField>(page, QStringLiteral("key2"))->lineEdit(), Qt::Key_Return);
            QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
            QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG05]")});
            // The second factor is neither asked for nor checked.
            QCOMPARE(backend.server().requestsTo(kStatusPath).size(), 0);
            QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ana"));
            QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
            const auto sent = backend.server().requestsTo(kInheritancePath);
            QCOMPARE(sent.size(), 1);
            const Json body = sent[0].json();
            QCOMPARE(keysOf(body), (QStringList{"accessCode", "inheritanceKey1", "inheritanceKey2", "inheritanceKeyUser"}));
            QCOMPARE(str(body, "inheritanceKeyUser"), QString());
            // After both passes the list holds four entries: first key and second key of pass one
            // at 0 and 1, then those of pass two at 2 and 3.
            hashes.append(str(body, "inheritanceKey1"));
            hashes.append(str(body, "inheritanceKey2"));
        }
        // Swapping the keys swaps the two hashes; they differ from each other
        // and from the keys.
        QCOMPARE(hashes[2], hashes[1]);
        QCOMPARE(hashes[3], hashes[0]);
        QVERIFY(hashes[0] != hashes[1]);
        // The service receives 64 characters for a key of 32 digits. The check below makes sure
        // that the key's own digits are not contained in them.
        QCOMPARE(hashes[0].size(), 64);
        QVERIFY(!hashes[0].contains(QString::fromLatin1(demoKey(0).toHex()), Qt::CaseInsensitive));
    }

    void inheritanceRefusals_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: the service's own answer
        QTest::addColumn<QString>("notice");
        QTest::newRow("unknown keys") << QByteArray() << "No family was found for this inheritance key.";
        // The answer has status 200 with error set and an empty message. The screen must notice
        // the flag and put its own text in place of the missing one, not show an empty notice.
        QTest::newRow("refused without a message")
            << QByteArray(R"({"token":"","sessionSecret":"","error":true,"message":""})")
            << "Unable to verify the inheritance keys.";
        QTest::newRow("server error") << QByteArray("500") << "A server error occurred. Please try again later.";
        // The service may count keys that open nothing: sent once, and a lost
        // answer is a lost connection (the heir simply tries again).
        QTest::newRow("answer lost once counted") << QByteArray("lost") << "No Internet connection.";
    }
    void inheritanceRefusals()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, notice);
        // "500" and "lost" are key words of the table, an empty value leaves the route to the
        // service, and anything else is sent as the body of a successful answer.
        if (reply == "500")
            backend.server().setBehaviour(kInheritancePath, standin::Behaviour::answer(500, "{}"));
        else if (reply == "lost")
            backend.server().setBehaviour(kInheritancePath, standin::Behaviour::routeThenClose());
        else if (!reply.isEmpty())
            backend.server().setBehaviour(kInheritancePath, standin::Behaviour::answer(200, reply));
        Login2Page *page = open();
        click(page, QStringLiteral("inheritanceTile"));
        // Sixteen equal bytes make a well-formed key that differs from the demo key beside it, so
        // validation lets it pass and the refusal comes from the service.
        const QString other = readableForm(QByteArray(16, '\x5a'));
        typeInto(page, QStringLiteral("key1"), readableForm(demoKey(0)));
        typeInto(page, QStringLiteral("key2"), other);
        click(page, QStringLiteral("submit"));
        QTRY_COMPARE(this->notice(), notice);
        QTRY_COMPARE(page->view(), View::inheritance);
        // Both keys stay after a refusal, since typing 32 digits again for one wrong character
        // would be a heavy price.
        QCOMPARE(child<GuestField>(page, QStringLiteral("key1"))->text(), readableForm(demoKey(0)));
        QCOMPARE(child<GuestField>(page, QStringLiteral("key2"))->text(), other);
        QVERIFY(!sessionKept());
        QCOMPARE(backend.server().requestsTo(kInheritancePath).size(), 1);
        // An empty clipboard pastes nothing.
        clipboard->value.clear();
        click(page, QStringLiteral("pasteKey1"));
        QCOMPARE(child<GuestField>(page, QStringLiteral("key1"))->text(), readableForm(demoKey(0)));
    }

    void inheritanceInfoPanel()
    {
        store().setLanguage(QStringLiteral("fr"));
        Login2Page *page = open();
        page->show(View::inheritance);
        // The label packs the panel's texts together: the first of its three lines is the title
        // and the other two are the body. A translation with another number of lines would put
        // text in the wrong place.
        const QStringList lines = Login2Page::t(QStringLiteral("info_inheritance_concept")).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        auto *title = child<GuestText>(page, QStringLiteral("infoTitle"));
        QCOMPARE(title->text(), lines[0]);
        QVERIFY(title->textFont().weight() >= QFont::Bold);
        QCOMPARE(child<GuestText>(page, QStringLiteral("infoBody"))->text(), lines.mid(1).join(QLatin1Char('\n')));
        QCOMPARE(child(page, QStringLiteral("pasteKey1"))->accessibleName(), QStringLiteral("Coller le code"));
    }

    // Three languages at three sizes give nine rows. The narrow, low window is the hardest case:
    // long labels have to wrap there and the form has to scroll.
    void signInViewShowsEveryLabelWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const char *lang : {"en", "fr", "es"}) {
            QTest::addRow("%s 1280x720", lang) << lang << 1280 << 720;
            QTest::addRow("%s 420x900", lang) << lang << 420 << 900;
            QTest::addRow("%s 360x640", lang) << lang << 360 << 640;
        }
    }
    void signInViewShowsEveryLabelWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        store().setLanguage(language);
        Login2Page *page = open(true, QSize(width, height));
        settle();
        // The inheritance tile wraps a long label instead of cutting it.
        auto *tile = child<GuestActionTile>(page, QStringLiteral("inheritanceTile"));
        QVERIFY(tile);
        QVERIFY(tile->hasHeightForWidth());
        // A tile lower than the height its own width asks for would cut the last line of its
        // label.
        QVERIFY(tile->height() >= tile->heightForWidth(tile->width()));

        // "e-mail" never breaks at its hyphen; readers still hear the label.
        auto *receive = child<GuestSecondaryButton>(page, QStringLiteral("receiveCode"));
        QCOMPARE(receive->accessibleName(), Login2Page::t(QStringLiteral("button_receive_otp_email")));
        QVERIFY(!receive->text().contains(QStringLiteral("e-mail")));
        // The shown text uses U+2011, the non-breaking hyphen, while the accessible name keeps the
        // plain one. Putting the plain hyphen back must give the same label, so nothing else may
        // differ.
        QCOMPARE(QString(receive->text()).replace(QChar(0x2011), QLatin1Char('-')), receive->accessibleName());
        // Scrolled to the end, the last lines of the form are whole in view.
        QScrollArea *scroll = page->shell()->scrollArea();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Lets the layout and the scrolling finish before positions are measured.
        settle();
        for (QWidget *w : {child(page, QStringLiteral("otpAlternative")), static_cast<QWidget *>(tile)}) {
            QVERIFY(w->height() >= w->heightForWidth(w->width()));
            // The widget's rectangle in the coordinates of the visible area. contains() asks for
            // the whole of it, so a last line hidden by a few pixels fails.
            const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            QVERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(w->objectName()));
        }
        nav->grab().save(hbtest::screenshotPath(QStringLiteral("login_signin_end_%1").arg(height), "dark", language, width));
        // The next view starts at its top.
        click(page, QStringLiteral("inheritanceTile"));
        // The views share one scroll area, which was moved to its end above. Without a reset the
        // new view would open scrolled down, with its heading out of sight.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    }

    void newViewScreenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const char *lang : {"en", "fr", "es"}) {
            QTest::addRow("%s wide", lang) << lang << 1280 << 860;
            QTest::addRow("%s compact", lang) << lang << 400 << 860;
        }
    }
    void newViewScreenshots()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(int, height);
        store().setLanguage(language);
        Login2Page *page = open(false, QSize(width, height));
        // The address is left empty and the password is weak, so the press stays on the form and
        // fills it with the errors to be photographed.
        typeInto(page, QStringLiteral("regName"), QStringLiteral("Zoe Lambert"));
        typeInto(page, QStringLiteral("regPassword"), QStringLiteral("maison"));
        click(page, QStringLiteral("signUp"));
        settle();
        // The long password rule stands whole under its field.
        auto *pwd = child<GuestPasswordField>(page, QStringLiteral("regPassword"));
        // The message line grows to its full height over time, so the test waits for the height
        // that the whole text needs before taking the picture.
        QTRY_VERIFY(pwd->field()->messageLine()->height() >= pwd->field()->messageLine()->targetHeight());
        nav->grab().save(hbtest::screenshotPath("login_register_form", "dark", language, width));
        page->show(View::forgot);
        settle();
        nav->grab().save(hbtest::screenshotPath("login_forgot", "dark", language, width));
        page->show(View::inheritance);
        settle();
        nav->grab().save(hbtest::screenshotPath("login_inheritance", "dark", language, width));
        // Every control of the views has a name to announce.
        for (View v : {View::signIn, View::otp, View::registration, View::forgot, View::inheritance}) {
            page->show(v);
            // A button may be announced by its text or by its accessible name. A line edit needs
            // the accessible name, since its text is what the member typed and not what the field
            // is for.
            for (QAbstractButton *b : page->viewWidget()->findChildren<QAbstractButton *>())
                QVERIFY2(!b->accessibleName().isEmpty() || !b->text().isEmpty(), qPrintable(b->objectName()));
            for (QLineEdit *e : page->viewWidget()->findChildren<QLineEdit *>())
                QVERIFY2(!e->accessibleName().isEmpty(), qPrintable(e->objectName()));
        }
    }

    // A sign-in whose answer, or whose session's reads, do not come offers a
    // way back under its loader: the attempt's requests end, nothing is
    // told, the session is not opened, and what was typed is there again.
    void aLongLoadingCanBeLeft_data()
    {
        // The three rows hold the sign-in at different depths, the last two after the service has
        // given a session. Each also leaves by another way: the mouse, assistive technology or the
        // keyboard.
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QString>("way");
        QTest::newRow("sign-in, click") << kSignInPath << "click";
        QTest::newRow("family read, accessible press") << QByteArray("/api/app/getFamily/") << "press";
        QTest::newRow("documents read, Esc") << QByteArray("/api/app/getDocs/") << "escape";
    }
    void aLongLoadingCanBeLeft()
    {
        QFETCH(QByteArray, held);
        QFETCH(QString, way);
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // The screen's delays now move only by advanceForTests(), so the moment when the way back
        // appears can be tested to the millisecond without waiting. The guard gives the real clock
        // back if a check returns early.
        Delay::setManualForTests(true);
        auto manual = qScopeGuard([] { Delay::setManualForTests(false); });
        backend.server().setBehaviour(held, hbtest::tricklingReply());
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        // Counts by the start of the path, because the family and document requests carry more
        // after the prefix that the table names.
        QTRY_COMPARE(hbtest::requestsStartingWith(backend, held), 1);
        QCOMPARE(page->view(), View::loading);
        // One millisecond before the limit nothing may show yet, and the next one brings the
        // button. Together they pin down the limit itself.
        Delay::advanceForTests(Login2Page::loadingWayOutMs() - 1);
        QVERIFY(!page->loadingWayOutShown());
        QVERIFY(!hbtest::shownChild<QWidget>(page->viewWidget(), QStringLiteral("leaveLoading"), page));
        Delay::advanceForTests(1);
        QVERIFY(page->loadingWayOutShown());
        QWidget *back = child(page, QStringLiteral("leaveLoading"));
        QVERIFY(back);
        QCOMPARE(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name), Login2Page::t(QStringLiteral("back")));
        // The button takes the focus when it appears, so a member using the keyboard or a reader
        // can leave at once.
        QCOMPARE(back->window()->focusWidget(), back);
        if (way == u"click")
            hbtest::clickCentre(back);
        else if (way == u"press")
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(back),
                                               QAccessibleActionInterface::pressAction()));
        else
            QTest::keyClick(back, Qt::Key_Escape);
        QCOMPARE(page->view(), View::signIn);
        QCOMPARE(page->signInEmail().text, kAna);
        QCOMPARE(page->signInPassword().text, kPassword);
        // In the family and document rows a session was already under way. Leaving must empty the
        // store again, otherwise the next sign-in would start on half of the old one's data.
        QCOMPARE(store().token(), QString());
        QCOMPARE(store().currentUser().keyUser, QString());
        QVERIFY(store().docs().isEmpty());
        // The held request ends with the attempt, and its end tells nothing.
        QTRY_COMPARE(hbtest::requestsUnderWay(held), 0);
        backend.server().clearBehaviours();
        // The ended request could still report its failure a moment later. The short wait gives it
        // the chance to, and the notice must stay empty.
        QTest::qWait(50);
        QCOMPARE(notice(), QString());
        QVERIFY(!sessionKept());
        QCOMPARE(loggedActions(), QStringList());
        // The next try opens the session.
        manual.dismiss();
        Delay::setManualForTests(false);
        click(page, QStringLiteral("logIn"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QVERIFY(!store().docs().isEmpty());
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG03]")});
    }

    // A registration, a password reset or a code request left by the
    // loader's way back once it went out may have been done: the sign-in
    // screen says so when it ends (an answer, or none within the silence
    // time-out). One still queued is never sent, and says nothing.
    void aChangeLeftMayHaveBeenDone_data()
    {
        // queued separates a request that reached the network from one still waiting for a free
        // connection. The first may have been carried out and needs a warning. The second was
        // certainly not, so its expected text is empty.
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("registration gone out")
            << "registration" << false << "en" << "The account may have been created: try signing in before registering again.";
        QTest::newRow("registration gone out, fr")
            << "registration" << false << "fr"
            << "Le compte a peut-être été créé\u00A0: essayez de vous connecter avant de vous inscrire à nouveau.";
        QTest::newRow("reset gone out")
            << "reset" << false << "en" << "The password reset email may have been sent: check your inbox before asking again.";
        QTest::newRow("code gone out")
            << "code" << false << "en" << "The code may have been sent: check your inbox before asking again.";
        QTest::newRow("code gone out, es")
            << "code" << false << "es"
            << "Puede que se haya enviado el código: revisa tu bandeja de entrada antes de volver a pedirlo.";
        // Done, and the session it opened still being read: the account
        // exists whatever becomes of the session.
        QTest::newRow("registration done, session being opened")
            << "registration, session" << false << "en"
            << "The account may have been created: try signing in before registering again.";
        QTest::newRow("reset queued") << "reset" << true << "en" << "";
        QTest::newRow("code queued") << "code" << true << "en" << "";
    }
    void aChangeLeftMayHaveBeenDone()
    {
        QFETCH(QString, request);
        QFETCH(bool, queued);
        QFETCH(QString, language);
        QFETCH(QString, text);
        store().setLanguage(language);
        Delay::setManualForTests(true);
        auto manual = qScopeGuard([] { Delay::setManualForTests(false); });
        // Shortens the wait on a silent connection for the length of this test, so a request that
        // gets no answer ends soon.
        hbtest::SilenceTimeout quick(1);
        // The route to hold up. For "registration, session" it is the family read that follows, so
        // the registration itself has already been answered when the member leaves.
        const QByteArray path = request == u"registration"            ? kRegisterPath
                                : request == u"registration, session" ? QByteArray("/api/app/getFamily/")
                                : request == u"reset"                 ? kForgotPath
                                                                      : kSendCodePath;
        // Holds a value at least in the queued rows, where busy connections keep the request from
        // going out. They must last until release() is called below, so the variable lives for the
        // whole test.
        std::optional<hbtest::BusyConnections> held = hbtest::holdUp(backend, queued, path);
        if (queued)
            QVERIFY(held->ok());
        const bool registration = request.startsWith(u"registration");
        Login2Page *page = open(!registration);
        // The view the form was sent from. Leaving the loader must return there and not simply to
        // the sign-in view.
        View from = View::signIn;
        if (registration) {
            from = View::registration;
            typeInto(page, QStringLiteral("regName"), QStringLiteral("Zoe Lambert"));
            typeInto(page, QStringLiteral("regEmail"), QStringLiteral("zoe@new-family.test"));
            typeInto(page, QStringLiteral("regPassword"), QStringLiteral("Maison-2026!"));
            click(page, QStringLiteral("signUp"));
        } else {
            typeInto(page, QStringLiteral("email"), kBen);
            if (request == u"reset") {
                from = View::forgot;
                click(page, QStringLiteral("forgotLink"));
                click(page, QStringLiteral("submit"));
            } else {
                click(page, QStringLiteral("receiveCode"));
            }
        }
        // Counts on the client's side, so a request that is still queued is included although the
        // server has not seen it.
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 1);
        QCOMPARE(page->view(), View::loading);
        Delay::advanceForTests(Login2Page::loadingWayOutMs());
        QVERIFY(page->loadingWayOutShown());
        hbtest::clickCentre(child(page, QStringLiteral("leaveLoading")));
        QCOMPARE(page->view(), from);
        // Told as the member leaves, not when the reply comes.
        QCOMPARE(notice(), text);
        if (queued) {
            // Frees the connections after the member has left. A request that was merely forgotten
            // and not withdrawn would go out now, and the zero count below would catch it.
            held->release();
            backend.server().waitUntilQuiet(300, 2000);
            QCOMPARE(backend.server().requestsTo(path).size(), 0);
        }
        QTRY_COMPARE(hbtest::requestsUnderWay(path), 0);
        if (text.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(notice(), QString());
        } else {
            // The end of the request must not replace the warning with a failure text or take it
            // away.
            QTRY_COMPARE(notice(), text);
        }
        // Nothing was opened, and what was typed is there again.
        QCOMPARE(page->view(), from);
        QCOMPARE(store().token(), QString());
        if (registration)
            QCOMPARE(page->regEmail().text, QStringLiteral("zoe@new-family.test"));
        else
            QCOMPARE(page->signInEmail().text, kBen);
        backend.server().clearBehaviours();
    }

    void labelTablesMatch()
    {
        // The codes are compared as lists, so the three tables must have the same codes in the
        // same order. Comparing the list's size with that of a set then rules out a code entered
        // twice.
        const QStringList en = hbtest::labelCodes(loginLabelsEN());
        QCOMPARE(hbtest::labelCodes(loginLabelsFR()), en);
        QCOMPARE(hbtest::labelCodes(loginLabelsES()), en);
        QCOMPARE(en.size(), QSet<QString>(en.begin(), en.end()).size());
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(Login2Page::t(QStringLiteral("language_code_english_default")), QStringLiteral("fr"));
        QCOMPARE(Login2Page::t(QStringLiteral("your_password")), QStringLiteral("Votre mot de passe"));
        // A language without a table. A label of this screen then gives "Error: " and its code,
        // while "back" still comes out in English.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(Login2Page::t(QStringLiteral("hero_tagline")), QStringLiteral("Error: hero_tagline"));
        QCOMPARE(Login2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    void lineBreaksInLabels()
    {
        // Several labels break their lines with "\n".
        GuestText text(QStringLiteral("one\ntwo"), guestFont(14, 400), Qt::black);
        text.resize(400, 100);
        // At a width of 400 the two short words fit on one line, so the second line can come only
        // from the line break in the text.
        QCOMPARE(text.shownLines(), 2);
        GuestTextBlock broken(QStringLiteral("one\ntwo"), guestFont(14, 400), 1.4, Qt::AlignLeft);
        GuestTextBlock single(QStringLiteral("one two"), guestFont(14, 400), 1.4, Qt::AlignLeft);
        // layout() returns the height used at the given width. The broken text must take exactly
        // twice the height of the same words on one line.
        QCOMPARE(broken.layout(400), 2 * single.layout(400));
    }

    void languageChangeKeepsTheForm()
    {
        Login2Page *page = open();
        typeInto(page, QStringLiteral("email"), kAna);
        page->shell()->topControls()->chooseLanguage(QStringLiteral("es"));
        // Waiting for the Spanish label shows that the view has changed its language. The field is
        // fetched anew for each check, since the change may have rebuilt it.
        QTRY_COMPARE(child<GuestField>(page, QStringLiteral("email"))->label(), QStringLiteral("Tu correo electrónico"));
        QCOMPARE(child<GuestField>(page, QStringLiteral("email"))->text(), kAna);
        QCOMPARE(page->view(), View::signIn);
    }

    void screenshots_data()
    {
        // Declares the columns that screenshotRow() reads back: width, height, design number and
        // language. The row names show that 1 is the pink design and 2 the light one.
        hbtest::screenshotColumns();
        QTest::newRow("wide") << 1280 << 860 << 0 << "en";
        QTest::newRow("compact") << 420 << 900 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 860 << 2 << "fr";
        QTest::newRow("compact pink es") << 420 << 900 << 1 << "es";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        Login2Page *page = open(true, QSize(width, height));
        settle();
        nav->grab().save(hbtest::screenshotPath("login", designName, language, width));
        typeInto(page, QStringLiteral("email"), kAna);
        click(page, QStringLiteral("receiveCode"));
        QTRY_COMPARE(page->view(), View::otp);
        // Three of the six digits show a half-filled input. A sixth digit would start the check
        // and take the view away before the picture.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("482"));
        settle();
        nav->grab().save(hbtest::screenshotPath("login_code", designName, language, width));
        page->show(View::registration);
        settle();
        nav->grab().save(hbtest::screenshotPath("login_register", designName, language, width));
    }
};

// Supplies main() with an application object for widgets and runs the slots above. The class is
// declared in a .cpp file, so its generated meta-object code has to be included after it, on the
// next line.
QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
