// The sign-in screen against the stand-in backend: the password and e-mail
// code sign-ins up to home, the session opening (the data in the session
// store, the session kept in the secure store only on the road home, the
// second factor first for the members who need it), validation, the
// no-connection and failed-request texts, the code view's paste and length
// rules, back handling, a reply that arrives after the screen closed, the
// label tables and screenshots.
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include "app/dashboard/dashboard2_page.h"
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
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/memory_secure_store.h"
#include "support/scripted_device_authenticator.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

using View = Login2Page::View;

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kBen = QStringLiteral("ben@demo-family.test");
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);
const QByteArray kSignInPath = "/api/auth/signInEmailPwd/";
const QByteArray kCheckEmailPath = "/api/auth/checkemail/";
const QByteArray kSendCodePath = "/api/auth/sendOTPCode/";
const QByteArray kCodeSignInPath = "/api/auth/signInOTPCode/";
const QByteArray kStatusPath = "/api/auth/checkCodeOTPGoogle";
const QByteArray kLogPath = "/api/app/postFamilyLog/";

QStringList codes(const QList<LabelModel> &rows)
{
    QStringList out;
    for (const LabelModel &r : rows)
        out.append(r.code);
    return out;
}
} // namespace

class TestLoginPage : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<Navigator> nav;

    Login2Page *open(bool signIn = true, QSize size = QSize(1280, 860))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        auto *page = new Login2Page(signIn);
        nav->replaceAll(page, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        return page;
    }
    template <typename T = QWidget>
    static T *child(Login2Page *page, const QString &name)
    {
        if (!page->viewWidget())
            return nullptr;
        for (T *w : page->viewWidget()->findChildren<T *>(name))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }
    QString notice() const { return nav && nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    static void typeInto(Login2Page *page, const QString &name, const QString &text)
    {
        QWidget *w = child(page, name);
        QVERIFY2(w, qPrintable(name));
        QLineEdit *line = nullptr;
        if (auto *f = qobject_cast<GuestField *>(w))
            line = f->lineEdit();
        else if (auto *p = qobject_cast<GuestPasswordField *>(w))
            line = p->field()->lineEdit();
        QVERIFY(line);
        line->clear();
        QTest::keyClicks(line, text);
    }
    static void click(Login2Page *page, const QString &name)
    {
        QWidget *w = child(page, name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void signInWithPassword(Login2Page *page, const QString &email, const QString &password)
    {
        typeInto(page, QStringLiteral("email"), email);
        typeInto(page, QStringLiteral("password"), password);
        click(page, QStringLiteral("logIn"));
    }
    void declineOfferOnThisDevice(const QString &keyUser) { secure->entries[QStringLiteral("needtwoauth_") + keyUser] = QStringLiteral("YES"); }
    void giveAuthenticator(const QString &keyUser)
    {
        backend.withData([&](standin::FamilyData &d) { d.accounts[keyUser].totpSecret = QByteArray(20, 'k'); });
    }
    QStringList loggedActions()
    {
        QStringList out;
        for (const auto &r : backend.server().requestsTo(kLogPath))
            out.append(QString::fromStdString(r.json().value("actionName", std::string())));
        return out;
    }
    // Replaced parts are gone before a screenshot.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    bool sessionKept()
    {
        return secure->entries.contains(QStringLiteral("token")) || secure->entries.contains(QStringLiteral("sessionSecret"));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        QVERIFY(backend.start());
        backend.seedDemo();
        AppSettings s = AppSettings::defaults();
        s.apiBase = backend.baseUrl();
        s.webBase = backend.baseUrl();
        s.connectivityHost = QStringLiteral("localhost");
        setAppSettings(s);
        setConnectivity(online);
        SecureStore::setShared(secure);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        online->setConnected(true);
        secure->entries.clear();
        secure->failing = false;
        backend.server().clearBehaviours();
        backend.server().clearRequests();
        backend.withData([](standin::FamilyData &d) {
            for (auto &a : d.accounts)
                a.totpSecret.clear();
        });
        auto clip = std::make_unique<MemoryClipboard>();
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
    }
    void cleanup()
    {
        nav.reset();
        Clipboard::setInstance(nullptr);
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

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
        nav->replaceAll(new Page, Transition::none());
        auto *page = new Login2Page(true);
        QPointer<Login2Page> alive(page);
        nav->push(page, Transition::none());
        nav->show();
        QCoreApplication::processEvents();

        click(page, QStringLiteral("forgotLink"));
        QCOMPARE(page->view(), View::forgot);
        nav->back();
        QCOMPARE(page->view(), View::signIn);
        click(page, QStringLiteral("inheritanceTile"));
        QCOMPARE(page->view(), View::inheritance);
        click(page, QStringLiteral("backLink"));
        QCOMPARE(page->view(), View::signIn);

        // The loading view ignores back.
        backend.server().setBehaviour(kCheckEmailPath, standin::Behaviour::holdRoute());
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(backend.server().requestsTo(kCheckEmailPath).size(), 1);
        QCOMPARE(page->view(), View::loading);
        nav->back();
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->view(), View::loading);
        backend.server().release(kCheckEmailPath);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test

        // On the sign-in view, back closes the screen.
        page = new Login2Page(true);
        alive = page;
        nav->push(page, Transition::none());
        QCoreApplication::processEvents();
        QVERIFY(nav->back());
        QTRY_VERIFY(!alive);
    }

    void passwordSignInReachesHome()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        // Home takes up the app-lock offer that the sign-in raised.
        AppLockService::instance().setAuthenticator(std::make_shared<ScriptedDeviceAuthenticator>());
        auto offers = std::make_shared<int>(0);
        AppLockService::instance().presentOffer = [offers]() -> QCoro::Task<std::optional<AppLockOfferChoice>> {
            ++*offers;
            co_return AppLockOfferChoice::later;
        };
        Login2Page *page = open();
        signInWithPassword(page, QStringLiteral("  ") + kAna + QStringLiteral(" "), kPassword);
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
        QVERIFY(static_cast<Dashboard2Page *>(nav->top())->keyDocAI().isEmpty());

        QCOMPARE(store().currentFamily().keyFamily, QStringLiteral("fam-demo"));
        QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ana"));
        QVERIFY(!store().users().isEmpty());
        QVERIFY(!store().filterItems().isEmpty());
        QVERIFY(!store().docs().isEmpty());
        QVERIFY(!store().lastDocUpdated().isEmpty());
        QVERIFY(!store().newDocsAvailable());
        QVERIFY(!store().token().isEmpty());
        QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
        QCOMPARE(secure->entries.value(QStringLiteral("sessionSecret")), store().sessionSecret());
        QVERIFY(!store().sessionSecret().isEmpty());
        QTRY_COMPARE(*offers, 1);
        QVERIFY(!AppLockService::instance().offerPending);
        // The address went out trimmed, the password as typed.
        const auto sent = backend.server().requestsTo(kSignInPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QString::fromStdString(sent[0].json()["email"].get<std::string>()), kAna);
        QCOMPARE(QString::fromStdString(sent[0].json()["pwd"].get<std::string>()), kPassword);
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG03]")});
        const Json log = backend.server().requestsTo(kLogPath).first().json();
        QCOMPARE(QString::fromStdString(log["category"].get<std::string>()), QStringLiteral("[LOGIN]"));
        QCOMPARE(QString::fromStdString(log["keyDoc"].get<std::string>()), QString());
    }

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
        QFETCH(QString, notice);
        QFETCH(int, passwordRequests);
        Login2Page *page = open();
        signInWithPassword(page, email, password);
        if (!notice.isEmpty())
            QTRY_COMPARE(this->notice(), notice);
        QTRY_COMPARE(page->view(), View::signIn);
        QVERIFY(!page->isBusy());
        auto *emailField = child<GuestField>(page, QStringLiteral("email"));
        auto *pwdField = child<GuestPasswordField>(page, QStringLiteral("password"));
        QCOMPARE(emailField->errorText().value_or(QString()), emailError);
        QCOMPARE(pwdField->field()->errorText().value_or(QString()), passwordError);
        // The fields keep their texts.
        QCOMPARE(emailField->text(), email);
        QCOMPARE(pwdField->text(), password);
        QCOMPARE(backend.server().requestsTo(kSignInPath).size(), passwordRequests);
        if (notice.isEmpty())
            QCOMPARE(backend.server().requestCount(), 0);
        QVERIFY(!sessionKept());
        QVERIFY(!qobject_cast<Dashboard2Page *>(nav->top()));
        if (QTest::currentDataTag() == QByteArray("wrong password"))
            nav->grab().save(hbtest::screenshotPath("login_error", "dark", "en", 1280));
    }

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
        click(page, QStringLiteral("logIn"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty()); // not left in flight for the next test
    }

    void failedRequestsSayWhy_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("notice");
        const QString server = QStringLiteral("A server error occurred. Please try again later.");
        const QString offline = QStringLiteral("No Internet connection.");
        QTest::newRow("sign-in: server error") << kSignInPath << false << server;
        QTest::newRow("sign-in: connection closed") << kSignInPath << true << offline;
        QTest::newRow("e-mail check: server error") << kCheckEmailPath << false << server;
        QTest::newRow("e-mail check: connection closed") << kCheckEmailPath << true << offline;
        QTest::newRow("family: server error") << QByteArray("/api/app/getFamily/") << false
                                              << "Error reading your family from the cloud.";
    }
    void failedRequestsSayWhy()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, closed);
        QFETCH(QString, notice);
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        backend.server().setBehaviour(path, closed ? standin::Behaviour::close()
                                                   : standin::Behaviour::answer(500, "{}"));
        Login2Page *page = open();
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(this->notice(), notice);
        QTRY_COMPARE(page->view(), View::signIn);
        QVERIFY(!sessionKept());
        QVERIFY(loggedActions().isEmpty());
        QCOMPARE(child<GuestField>(page, QStringLiteral("email"))->text(), kAna);
    }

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
        QVERIFY(!page->otpChallenge().isEmpty());
        QVERIFY(page->otpInput()->input()->hasFocus());

        const std::optional<standin::Mail> mail = backend.lastMailTo(kAna);
        QVERIFY(mail);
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
        backend.server().clearRequests();

        // Five digits: the length notice, nothing sent.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("12345"));
        click(page, QStringLiteral("verify"));
        QCOMPARE(notice(), QStringLiteral("The code must be 6 digits long."));
        QCOMPARE(backend.server().requestCount(), 0);

        // A paste keeps the first six digits and starts the check at once.
        clipboard->value = QStringLiteral("12-34 56 78");
        click(page, QStringLiteral("pasteCode"));
        QCOMPARE(page->otpText(), QStringLiteral("123456"));
        QTRY_COMPARE(backend.server().requestsTo(kCodeSignInPath).size(), 1);
        QTRY_COMPARE(notice(), QStringLiteral("Invalid or expired code. Please try again."));
        QTRY_COMPARE(page->view(), View::otp);
        // The refused code stays; the button checks again, typing does not.
        QCOMPARE(page->otpInput()->text(), QStringLiteral("123456"));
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
        click(page, QStringLiteral("resend"));
        QTRY_COMPARE(page->view(), View::signIn);
        QCOMPARE(notice(), QStringLiteral("A server error occurred. Please try again later."));
        QVERIFY(page->otpChallenge().isEmpty());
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
        QTRY_VERIFY(!nav->isNoticeShown());
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->view(), View::signIn);
    }

    void secondFactorComesFirst_data()
    {
        QTest::addColumn<bool>("declined");
        QTest::addColumn<bool>("authenticator");
        QTest::addColumn<QByteArray>("statusFailure"); // "", "500" or "close"
        QTest::addColumn<int>("statusChecks");
        QTest::newRow("not declined on this device") << false << false << QByteArray() << 0;
        QTest::newRow("authenticator, offer declined") << true << true << QByteArray() << 1;
        QTest::newRow("status check: server error") << true << false << QByteArray("500") << 1;
        QTest::newRow("status check: no connection") << true << false << QByteArray("close") << 1;
    }
    void secondFactorComesFirst()
    {
        QFETCH(bool, declined);
        QFETCH(bool, authenticator);
        QFETCH(QByteArray, statusFailure);
        QFETCH(int, statusChecks);
        if (declined)
            declineOfferOnThisDevice(QStringLiteral("usr-ben"));
        if (authenticator)
            giveAuthenticator(QStringLiteral("usr-ben"));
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
        if (statusChecks == 0)
            QCOMPARE(backend.server().requestsTo(kStatusPath).size(), 1);
        else
            QVERIFY(backend.server().requestsTo(kStatusPath).size() >= statusChecks + 1);
        // The data is loaded and the session held in memory only.
        QCOMPARE(store().currentUser().keyUser, QStringLiteral("usr-ben"));
        QVERIFY(!store().token().isEmpty());
        QVERIFY(!sessionKept());
        QCoreApplication::processEvents();
        QVERIFY(loggedActions().isEmpty());
    }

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

    void replyAfterTheScreenClosed()
    {
        declineOfferOnThisDevice(QStringLiteral("usr-ana"));
        backend.server().setBehaviour(kSignInPath, standin::Behaviour::holdRoute());
        Login2Page *page = open();
        QPointer<Login2Page> alive(page);
        signInWithPassword(page, kAna, kPassword);
        QTRY_COMPARE(backend.server().requestsTo(kSignInPath).size(), 1);
        nav.reset();
        QVERIFY(!alive);
        QCOMPARE(backend.server().release(kSignInPath), 1);
        // The reply comes to nobody; nothing is kept.
        QTest::qWait(200);
        QVERIFY(!sessionKept());

        // Likewise while the data loads.
        backend.server().setBehaviour("/api/app/getTasks/", standin::Behaviour::holdRoute());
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

    void labelTablesMatch()
    {
        const QStringList en = codes(loginLabelsEN());
        QCOMPARE(codes(loginLabelsFR()), en);
        QCOMPARE(codes(loginLabelsES()), en);
        QCOMPARE(en.size(), QSet<QString>(en.begin(), en.end()).size());
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(Login2Page::t(QStringLiteral("language_code_english_default")), QStringLiteral("fr"));
        QCOMPARE(Login2Page::t(QStringLiteral("your_password")), QStringLiteral("Votre mot de passe"));
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(Login2Page::t(QStringLiteral("hero_tagline")), QStringLiteral("Error: hero_tagline"));
        QCOMPARE(Login2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    void lineBreaksInLabels()
    {
        // Several labels break their lines with "\n".
        GuestText text(QStringLiteral("one\ntwo"), guestFont(14, 400), Qt::black);
        text.resize(400, 100);
        QCOMPARE(text.shownLines(), 2);
        GuestTextBlock broken(QStringLiteral("one\ntwo"), guestFont(14, 400), 1.4, Qt::AlignLeft);
        GuestTextBlock single(QStringLiteral("one two"), guestFont(14, 400), 1.4, Qt::AlignLeft);
        QCOMPARE(broken.layout(400), 2 * single.layout(400));
    }

    void languageChangeKeepsTheForm()
    {
        Login2Page *page = open();
        typeInto(page, QStringLiteral("email"), kAna);
        page->shell()->topControls()->chooseLanguage(QStringLiteral("es"));
        QTRY_COMPARE(child<GuestField>(page, QStringLiteral("email"))->label(), QStringLiteral("Tu correo electrónico"));
        QCOMPARE(child<GuestField>(page, QStringLiteral("email"))->text(), kAna);
        QCOMPARE(page->view(), View::signIn);
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("design");
        QTest::addColumn<QString>("language");
        QTest::newRow("wide") << 1280 << 860 << 0 << "en";
        QTest::newRow("compact") << 420 << 900 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 860 << 2 << "fr";
        QTest::newRow("compact pink es") << 420 << 900 << 1 << "es";
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, design);
        QFETCH(QString, language);
        store().setDesignIndex(design);
        store().setLanguage(language);
        const QString designName = QStringList{"dark", "pink", "light", "green"}.value(design);
        Login2Page *page = open(true, QSize(width, height));
        settle();
        nav->grab().save(hbtest::screenshotPath("login", designName, language, width));
        typeInto(page, QStringLiteral("email"), kAna);
        click(page, QStringLiteral("receiveCode"));
        QTRY_COMPARE(page->view(), View::otp);
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("482"));
        settle();
        nav->grab().save(hbtest::screenshotPath("login_code", designName, language, width));
        page->show(View::registration);
        settle();
        nav->grab().save(hbtest::screenshotPath("login_register", designName, language, width));
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
