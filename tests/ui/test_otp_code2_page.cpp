// HB_TEST_WITH_ZXING: the set-up's QR code is read back.
// The authenticator second-factor screen against the stand-in backend: the
// entry's three-way status, the offer and its two ways to skip in both
// origins, the whole set-up up to home with a code computed from the
// stand-in's secret, the code check's rules, the recovery code with its
// field formatter and the set-up again, log-out, back handling, the label
// tables and screenshots of every step.
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include "app/admin/admin_page.h"
#include "app/dashboard/dashboard2_page.h"
#include "app/login/login2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "app/twofactor/twofactor_labels.h"
#include "app/twofactor/twofactor_pieces.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/local_clock.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/busy_connections.h"
#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/slow_read_driving.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "services/api_request.h"
#include "ui_base/change.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/qr_view.h"

#include <QCryptographicHash>

using Step = OtpCode2Page::Step;

namespace {
// The shared store that pages and tests both read; init() resets it, so a reference may be fetched
// anew at any time.
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
// The key of the account in the backend's data and the suffix of the device's "needtwoauth_"
// entry; kAna is the same member's e-mail address.
const QString kAnaKey = QStringLiteral("usr-ana");
const QString kPassword = QString::fromLatin1(standin::Backend::demoPassword);
// Exact text matters in these paths, since behaviours and recorded requests are matched by it. The
// status path is a whole path and can be compared as such. The check and recovery paths are
// continued by the code itself, so tests set behaviours on them with "*" and count requests by
// prefix through sentTo().
const QByteArray kStatusPath = "/api/auth/checkCodeOTPGoogle";
const QByteArray kCheckPath = "/api/auth/chekCodeOTPGoogle/";
const QByteArray kRecoveryPath = "/api/auth/chekRecoveryCodeOTP/";
const QByteArray kSetUpPath = "/api/auth/getCodeOTPGoogle/";
const QByteArray kLogPath = "/api/app/postFamilyLog/";
// Written in its final form, capitals and dash included: this is the text giveAuthenticator()
// hashes and the one that must arrive in the request path.
const QString kRecoveryCode = QStringLiteral("R3TQ-8HWN");

// Reads a QR widget back as text, so that tests compare what a phone would scan. The widget's
// children are drawn on white without its own background, then placed on a larger white page: 40
// pixels on each side turn 200 x 200 into 280 x 280, because a QR reader needs a blank border
// around the code. Gives an empty string when nothing valid is found, so a compare with the
// expected address fails.
QString readQr(QWidget *qr)
{
    QImage picture(qr->size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    qr->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int quiet = 40;
    QImage page(picture.size() + QSize(2 * quiet, 2 * quiet), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(quiet, quiet, picture);
    p.end();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // ZXing gets a view on the pixels, not a copy, so page has to outlive this call. The row
    // length is passed because QImage pads its rows to a multiple of four bytes and width alone
    // would not find the next row.
    const ZXing::Result r = ZXing::ReadBarcode(
        {page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum, int(page.bytesPerLine())}, hints);
    return r.isValid() ? QString::fromStdWString(r.text()) : QString();
}
} // namespace

// One backend serves all tests; init() brings it, the store, the device's secure store and the
// clipboard back to a known state and signs Ana in. A test then sets the account or the backend's
// behaviour, opens the page, which at once asks for the factor's status, and drives it by clicks
// and keys. Results are read in four places: the page's step, the navigator's top page and notice,
// the requests the backend recorded, and the entries in secure. Behaviours meant for the entry's
// check must be set before the page is opened.
class TestOtpCode2Page : public QObject {
    Q_OBJECT

    standin::Backend backend;
    // Shared with the application, which reads the connection state from it; kept here so that
    // init() can set it back to connected.
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    // What the device would keep between two starts. Tests read its entries directly, and set
    // failing to make it refuse a write.
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Not owned: it points into the object that init() hands to Clipboard, and is valid until
    // cleanup() removes that instance.
    MemoryClipboard *clipboard = nullptr;
    std::unique_ptr<Navigator> nav;
    // The backend's time in seconds. It is a multiple of 30, the start of a code window, and the
    // steps of 90 and 30 added by init() and the tests keep it so. The first test sees
    // 1'700'000'100. The countdown does not use it: TotpTimer has a clock of its own.
    qint64 standinNow = 1'700'000'010;

    // A signed-in session of Ana in the session store, as the sign-in leaves it.
    void signedInAsAna() { QVERIFY(hbtest::signInGuestSession(backend, kAna, kAnaKey, QStringLiteral("Ana Martin"))); }
    // Returns while the page is still on Step::loading. Tests that watch the entry's check use
    // this one; the others use openSettled().
    OtpCode2Page *open(const QString &origin = QStringLiteral("login"), QSize size = QSize(1280, 860))
    {
        return hbtest::openAlone(nav, new OtpCode2Page(origin), size);
    }
    // Opened, and past the entry's status check.
    OtpCode2Page *openSettled(const QString &origin = QStringLiteral("login"), QSize size = QSize(1280, 860))
    {
        OtpCode2Page *page = open(origin, size);
        // Waits up to 5 seconds. Running out of time is not reported here, so the test's following
        // checks have to catch a page that is still loading.
        QTest::qWaitFor([page] { return page->step() != Step::loading; }, 5000);
        return page;
    }
    // Searches the current view for a widget on show and gives null otherwise, which tests use to
    // prove that a button is absent from a step. A step change may replace the widgets, so the
    // pointer should be fetched again after one.
    template <typename T = QWidget>
    static T *child(OtpCode2Page *page, const QString &name)
    {
        return hbtest::shownChild<T>(page->viewWidget(), name, page);
    }
    static void click(QWidget *w) { hbtest::clickCentre(w); }
    // Names the missing widget in the failure. QVERIFY2 returns from this helper only, so the
    // calling test still runs on to its next check.
    static void click(OtpCode2Page *page, const QString &name)
    {
        QWidget *w = child(page, name);
        QVERIFY2(w, qPrintable(name));
        click(w);
    }
    // Asked of the navigator, not of the page, so a notice can still be read after the page that
    // caused it has gone.
    QString notice() const { return hbtest::noticeOf(nav); }
    // The requests whose path starts with `prefix` (codes travel in paths).
    QList<standin::RecordedRequest> sentTo(const QByteArray &prefix)
    {
        QList<standin::RecordedRequest> out;
        for (const standin::RecordedRequest &r : backend.server().requests())
            if (r.path().startsWith(prefix))
                out.append(r);
        return out;
    }
    // The action names of the log entries sent so far, in the order the backend recorded them. An
    // entry without a name gives an empty string, so it still counts in a compare of the list.
    QStringList loggedActions()
    {
        QStringList out;
        for (const auto &r : backend.server().requestsTo(kLogPath))
            out.append(QString::fromStdString(r.json().value("actionName", std::string())));
        return out;
    }
    // Gives Ana a finished second factor straight in the backend's data, with no set-up screens.
    // Only the SHA-256 hash of the recovery code is stored, dash included, and the list is
    // replaced, so exactly one recovery code is valid. The default secret is twenty 'k' bytes; a
    // test that has to compute codes passes or rebuilds the same bytes.
    void giveAuthenticator(const QByteArray &secret = QByteArray(20, 'k'))
    {
        backend.withData([&](standin::FamilyData &d) {
            standin::Account &a = d.accounts[kAnaKey];
            a.totpSecret = secret;
            a.recoveryCodeHashes = {QCryptographicHash::hash(kRecoveryCode.toUtf8(), QCryptographicHash::Sha256)};
        });
    }
    bool hasAuthenticator()
    {
        return backend.withData([](standin::FamilyData &d) { return d.accounts[kAnaKey].hasSecondFactor(); });
    }
    // The code an authenticator app shows for a Base32 secret, at the
    // stand-in's time.
    QString codeFor(const QString &base32)
    {
        // The secret arrives as the Base32 text the page shows and is decoded to bytes first. The
        // backend's clock reads the same standinNow, so the code fits its current window.
        return standin::Backend::totpCode(standin::Backend::base32Decode(base32), standinNow);
    }
    bool sessionKept()
    {
        // One entry is enough to count as kept, so a check for !sessionKept() demands that both
        // the token and the session secret are absent.
        return secure->entries.contains(QStringLiteral("token")) || secure->entries.contains(QStringLiteral("sessionSecret"));
    }
    static void settle() { hbtest::settleReplaced(); }
    void shot(const QString &screen, const QString &language, int width)
    {
        // Lets replaced widgets go before the picture is taken, so a step's shot does not contain
        // the one before it.
        settle();
        nav->grab().save(hbtest::screenshotPath(screen, hbtest::designName(store().designIndex()), language, width));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
        // The function reads standinNow on each call, so a test moves the backend's time just by
        // raising the number.
        backend.setClock([this] { return standinNow; });
    }
    // Order matters here. The shared state is reset first, then the backend's data and its request
    // list, and the sign-in comes last, because it fills the store that the first line empties.
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        online->setConnected(true);
        secure->entries.clear();
        // Set back in case a test that made the store refuse stopped before it could do so itself.
        secure->failing = false;
        backend.server().clearBehaviours();
        standinNow += 90; // a fresh 30-second window: every test's codes are new
        // Takes every account back to having no factor, including a secret whose set-up was begun
        // but not confirmed. Without this, a test that finishes a set-up would make the next one
        // open on the code check instead of the offer.
        backend.withData([](standin::FamilyData &d) {
            for (auto &a : d.accounts) {
                a.totpSecret.clear();
                a.pendingTotpSecret.clear();
                a.recoveryCodeHashes.clear();
                a.lastTotpStep = -1;
            }
        });
        backend.server().clearRequests();
        auto clip = std::make_unique<MemoryClipboard>();
        // The plain pointer is taken before the move, after which clip is empty.
        clipboard = clip.get();
        Clipboard::setInstance(std::move(clip));
        // Last, as the resets above would wipe the session again.
        signedInAsAna();
    }
    void cleanup()
    {
        // The pages go first, while the clipboard and the countdown's clock they may use are still
        // in place.
        nav.reset();
        Clipboard::setInstance(nullptr);
        // Takes away a manual clock that a countdown or screenshot test installed, which would
        // otherwise stand still in later tests.
        twofactor::TotpTimer::setClock(nullptr);
        // Nothing left in flight for the next test.
        QTest::qWait(50);
    }
    // Removes the connectivity object that initTestCase installed, so nothing global refers to it
    // once the tests are over.
    void cleanupTestCase() { setConnectivity(nullptr); }

    // Only a clear "false" leads to the offer. "true" leads to the code check, and so does every
    // failure here, because a status that is not known must not open the way to Skip. The last
    // failing row answers 200 with the JSON string "false", which is text and not a truth value,
    // and is treated like a server error. The step is carried as an int and compared as one.
    void entryFollowsTheStatus_data()
    {
        QTest::addColumn<bool>("authenticator");
        QTest::addColumn<QByteArray>("failure"); // "", "500", "close" or "string"
        QTest::addColumn<int>("step");
        // A check that failed says why; one that was answered says nothing.
        QTest::addColumn<QString>("notice");
        const QString serverError = QStringLiteral("A server error occurred. Please try again later.");
        QTest::newRow("not set up: the offer") << false << QByteArray() << int(Step::ask) << QString();
        QTest::newRow("set up: the code check") << true << QByteArray() << int(Step::check) << QString();
        QTest::newRow("status 500: the code check") << false << QByteArray("500") << int(Step::check) << serverError;
        QTest::newRow("no answer: the code check")
            << false << QByteArray("close") << int(Step::check) << QStringLiteral("No Internet connection.");
        QTest::newRow("not a truth value: the code check")
            << false << QByteArray("string") << int(Step::check) << serverError;
    }
    void entryFollowsTheStatus()
    {
        QFETCH(bool, authenticator);
        QFETCH(QByteArray, failure);
        QFETCH(int, step);
        QFETCH(QString, notice);
        // The member declined the offer on this device: the flag changes
        // nothing here.
        secure->entries[QStringLiteral("needtwoauth_usr-ana")] = QStringLiteral("YES");
        if (authenticator)
            giveAuthenticator();
        if (failure == "500")
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::answer(500, "false"));
        else if (failure == "close")
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::close());
        else if (failure == "string")
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::answer(200, R"("false")"));
        // open() and not openSettled(), so that the loading step and its loader can be seen before
        // the answer arrives.
        OtpCode2Page *page = open();
        QCOMPARE(page->step(), Step::loading);
        QVERIFY(child(page, QStringLiteral("loader")));
        QTRY_COMPARE(int(page->step()), step);
        QVERIFY(!page->isBusy());
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->notice(), notice);
        if (step == int(Step::check)) {
            // No road to "Skip for now" from the code check.
            QVERIFY(!child(page, QStringLiteral("skip")));
            QVERIFY(child(page, QStringLiteral("verify")));
            // Neither Escape nor the navigator's back may leave the code check; both have to keep
            // the step, and the page stays on top.
            QTest::keyClick(page, Qt::Key_Escape);
            QCOMPARE(page->step(), Step::check);
            nav->back();
            QCOMPARE(page->step(), Step::check);
            QCOMPARE(nav->top(), page);
        } else {
            QVERIFY(child(page, QStringLiteral("skip")));
        }
        // The session is only in memory at this point: nothing may reach the device before the
        // second factor is passed or skipped.
        QVERIFY(!sessionKept());
    }

    // The entry's first check that waits: after WayOut::afterMs a line says
    // so under the loader (an alert) with "Try again", which drops the check
    // waiting and makes it afresh; the check given up tells nothing, and the
    // new one's answer decides the step.
    void aCheckThatWaitsSaysSoAndTriesAgain()
    {
        auto &server = backend.server();
        // Set before the page opens, because the status request goes out on opening. The request
        // reaches the backend, but its answer is held until release().
        server.setBehaviour(kStatusPath, standin::Behaviour::holdRoute());
        OtpCode2Page *page = open();
        QTRY_COMPARE(sentTo(kStatusPath).size(), 1);
        hbtest::expectSlowNoteAfterWayOut(page, nav.get());
        // A failed check inside the helper returns from the helper alone; without this test the
        // rest would run on and report misleading failures.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(hbtest::pressSlowWayOut(page));
        hbtest::settleSlowRead();
        QVERIFY(!hbtest::shownSlowNote(page));
        QCOMPARE(page->step(), Step::loading);
        QTRY_COMPARE(sentTo(kStatusPath).size(), 2);
        // Two requests were sent in all, but one is under way: pressing "Try again" dropped the
        // first instead of leaving both to race for the step.
        QTRY_COMPARE(hbtest::requestsUnderWay(kStatusPath), 1);
        QVERIFY(notice().isEmpty());
        server.clearBehaviours();
        // The dropped request may still be held by the backend as well, so the count is at least
        // one and not exactly one.
        QVERIFY(server.release(kStatusPath) >= 1);
        QTRY_COMPARE(page->step(), Step::ask);
        QVERIFY(notice().isEmpty());
        QCOMPARE(hbtest::requestsUnderWay(kStatusPath), 0);
    }

    // The two origins share the offer but not its exits: from the sign-in there is Skip and "don't
    // ask again", from the administration the top bar's back arrow as well.
    void leavingTheOffer_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("action");
        QTest::newRow("login: skip") << "login" << "skip";
        QTest::newRow("login: don't ask again") << "login" << "dontAsk";
        QTest::newRow("administration: skip") << "admin_family" << "skip";
        QTest::newRow("administration: don't ask again") << "admin_family" << "dontAsk";
        QTest::newRow("administration: back arrow") << "admin_family" << "back";
    }
    // Leaving from the sign-in completes it: home opens, the token and session secret are stored,
    // and one sign-in entry is logged. Leaving from the administration goes back there and does
    // none of that, since the member was already signed in.
    void leavingTheOffer()
    {
        QFETCH(QString, origin);
        QFETCH(QString, action);
        const bool login = origin == QLatin1String("login");
        OtpCode2Page *page = openSettled(origin);
        QCOMPARE(page->step(), Step::ask);
        // The back arrow must exist for the administration and be absent after the sign-in, where
        // there is no earlier page to return to.
        QCOMPARE(page->shell()->backControl() != nullptr, !login);
        if (action == QLatin1String("back"))
            click(page->shell()->backControl());
        else
            click(page, action);
        if (login) {
            QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
            QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
            QCOMPARE(secure->entries.value(QStringLiteral("sessionSecret")), store().sessionSecret());
            QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG06]")});
            const Json log = backend.server().requestsTo(kLogPath).first().json();
            QCOMPARE(QString::fromStdString(log["category"].get<std::string>()), QStringLiteral("[LOGIN]"));
            QCOMPARE(QString::fromStdString(log["keyDoc"].get<std::string>()), QString());
        } else {
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
            QVERIFY(static_cast<AdminPage *>(nav->top())->section().isEmpty());
            // Gives a log entry sent by mistake time to arrive; checked at once, the empty list
            // would prove little.
            QTest::qWait(50);
            QVERIFY(loggedActions().isEmpty());
            QVERIFY(!sessionKept());
        }
        // Depth 1 means that the code screen was replaced and not left underneath, so going back
        // cannot return to it.
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->lastTransitionMs(), 1000);
        // Only "don't ask again" writes the flag, under a name that ends in the member's key. For
        // the other exits the entry is absent and value() gives an empty string.
        QCOMPARE(secure->entries.value(QStringLiteral("needtwoauth_usr-ana")),
                 action == QLatin1String("dontAsk") ? QStringLiteral("YES") : QString());
    }

    // The whole road with no shortcut into the backend's data: password, offer, install, connect,
    // backup, code, home, then a second sign-in that has to ask for the code. The secret comes
    // from the page, and the codes are computed from it as an authenticator app would.
    void setUpReachesHomeAndTheNextSignInAsks()
    {
        // The member signs in for the first time on this device.
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 860);
        auto *login = new Login2Page(true);
        nav->replaceAll(login, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        // Drops the session that init() put into the store, so the one checked later can only come
        // from this sign-in.
        store().setToken({});
        QTest::keyClicks(login->viewWidget()->findChild<GuestField *>(QStringLiteral("email"))->lineEdit(), kAna);
        QTest::keyClicks(login->viewWidget()->findChild<GuestPasswordField *>(QStringLiteral("password"))->field()->lineEdit(),
                         kPassword);
        click(login->viewWidget()->findChild<QWidget *>(QStringLiteral("logIn")));
        QTRY_VERIFY(qobject_cast<OtpCode2Page *>(nav->top()));
        auto *page = static_cast<OtpCode2Page *>(nav->top());
        QTRY_COMPARE(page->step(), Step::ask);

        click(page, QStringLiteral("enable"));
        QCOMPARE(page->step(), Step::install);
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        const QString secret = page->otp().totpSecret;
        QVERIFY(!secret.isEmpty());
        QCOMPARE(page->otp().totpCodes.size(), 8);
        auto *card = child<QrCard>(page, QStringLiteral("qrCard"));
        // The picture is decoded and compared with the address built from the account and the
        // secret, so a card that draws another or an unreadable code fails.
        QCOMPARE(readQr(card->qrView()), twofactor::otpauthUri(kAna, secret));
        click(page, QStringLiteral("next"));
        QCOMPARE(page->step(), Step::backup);
        QCOMPARE(child<CodesCard>(page, QStringLiteral("codesCard"))->shownCodes(), page->otp().totpCodes);
        click(page, QStringLiteral("savedConfirm"));
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::check);
        // The factor is not confirmed yet, so the session is still not on the device.
        QVERIFY(!sessionKept());

        // The code of the app, as any authenticator computes it.
        QTest::keyClicks(page->otpInput()->input(), codeFor(secret));
        // No button is pressed: the sixth digit sends the code by itself.
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QVERIFY(hasAuthenticator());
        QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
        QTRY_COMPARE(loggedActions().count(QStringLiteral("[LOGIN_MSG06]")), 1);

        // The next sign-in asks for the code.
        login = new Login2Page(true);
        nav->replaceAll(login, Transition::none());
        QCoreApplication::processEvents();
        QTest::keyClicks(login->viewWidget()->findChild<GuestField *>(QStringLiteral("email"))->lineEdit(), kAna);
        QTest::keyClicks(login->viewWidget()->findChild<GuestPasswordField *>(QStringLiteral("password"))->field()->lineEdit(),
                         kPassword);
        click(login->viewWidget()->findChild<QWidget *>(QStringLiteral("logIn")));
        QTRY_VERIFY(qobject_cast<OtpCode2Page *>(nav->top()));
        page = static_cast<OtpCode2Page *>(nav->top());
        QTRY_COMPARE(page->step(), Step::check);
        // Moves on by one window, so the second sign-in enters a new code and not the one already
        // spent on the set-up.
        standinNow += 30;
        QTest::keyClicks(page->otpInput()->input(), codeFor(secret));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_COMPARE(loggedActions().count(QStringLiteral("[LOGIN_MSG06]")), 2);
    }

    // Walks ask, install, connect and backup forwards and backwards. Two rules are at stake: a
    // failed request leaves the step as it is, and moving between connect and backup keeps the
    // secret, while passing through install again asks for a new one.
    void setUpStepsAndTheirWayBack()
    {
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("enable"));
        QCOMPARE(page->step(), Step::install);
        QCOMPARE(child<StepHeader>(page, QStringLiteral("stepHeader"))->stepText(), QStringLiteral("STEP 1 OF 3"));
        // The install text: intro, two app tiles, the outro.
        QCOMPARE(child<GuestText>(page, QStringLiteral("intro"))->text(),
                 QStringLiteral("You'll need a free \"authenticator\" app on your phone.\nIt generates the security codes "
                                "for you.\nWe recommend one of these:"));
        QList<AppTile *> tiles;
        for (AppTile *tile : page->viewWidget()->findChildren<AppTile *>())
            tiles.append(tile);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->name(), QStringLiteral("Google Authenticator"));
        QCOMPARE(tiles[1]->name(), QStringLiteral("Microsoft Authenticator"));
        QCOMPARE(tiles[0]->description(), QStringLiteral("free, on the App Store and Google Play"));
        QCOMPARE(child<GuestText>(page, QStringLiteral("outro"))->text(), QStringLiteral("Install one, then tap Next."));

        // A failed set-up stays on install with its message.
        backend.server().setBehaviour(kSetUpPath, standin::Behaviour::answer(500, "{}"));
        click(page, QStringLiteral("next"));
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->step(), Step::install);
        QCOMPARE(notice(), QStringLiteral("There was a problem creating your 2FA code. Please try again later or contact the administrator."));
        // The route answers normally again, so the same button now goes through.
        backend.server().clearBehaviour(kSetUpPath);

        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        // Kept to tell, further down, whether a second pass through install brought a different
        // secret.
        const QString first = page->otp().totpSecret;
        QList<NumberedRow *> rows = page->viewWidget()->findChildren<NumberedRow *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->marker(), QStringLiteral("A"));
        QCOMPARE(rows[0]->text(), QStringLiteral("Scan (easiest): point your app's camera at this QR code."));
        QCOMPARE(rows[1]->marker(), QStringLiteral("B"));
        QCOMPARE(rows[1]->text(), QStringLiteral("Type it in: if you can't scan, add the account manually and enter this key:"));
        // The card shows the key in groups of four, while the page keeps it ungrouped; see
        // textPieces for the grouping.
        QCOMPARE(child<KeyCard>(page, QStringLiteral("keyCard"))->shownKey(), twofactor::groupedSecret(first));
        click(page, QStringLiteral("next"));
        QCOMPARE(page->step(), Step::backup);

        // The saved box gates "Check your code".
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::backup);
        click(page, QStringLiteral("savedConfirm"));
        QVERIFY(page->backupSaved());
        // A second press unticks the box, and "Check your code" is blocked again; the third press
        // below leaves it ticked for the way back.
        click(page, QStringLiteral("savedConfirm"));
        QVERIFY(!page->backupSaved());
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::backup);
        click(page, QStringLiteral("savedConfirm"));

        // Back and forth: the box stays ticked until a new secret comes.
        nav->hideNotice();
        // The notice was hidden just before, because an open one would take this Escape for itself
        // and the step would stay.
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::connect);
        click(page, QStringLiteral("next"));
        QVERIFY(page->backupSaved());
        // The header's back link and Escape must lead to the same step.
        click(child<StepHeader>(page, QStringLiteral("stepHeader"))->backLink());
        QCOMPARE(page->step(), Step::connect);
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::install);
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        // Pressing Next on install is what requests a key, so this is a new secret. Its recovery
        // codes are new too, and the tick given for the old ones must not count for them.
        QVERIFY(page->otp().totpSecret != first);
        QVERIFY(!page->backupSaved());
        QCOMPARE(readQr(child<QrCard>(page, QStringLiteral("qrCard"))->qrView()), page->otpauthUri());
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::ask);
        // The offer is the first step and this page came from the sign-in, so a further Escape has
        // nowhere to go and the page stays.
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::ask);
        QCOMPARE(nav->top(), page);
    }

    // A new key asked for, then the screen left before the answer: it ends
    // without the screen and is told by name where the member is; nothing
    // reads a key back, so a lost answer stays not known. The screen is left
    // from elsewhere, or by the set-up step's own Back, which leaves as the
    // top bar's does while the request is out (by a click, its accessible
    // action, Escape or the way out of the note under Next, which says after
    // WayOut::afterMs that the request waits). A request still queued then
    // is never sent; one whose answer trickles is awaited no longer than the
    // silence time-out.
    void aNewKeyEndingAfterTheScreenWasLeftIsToldByName_data()
    {
        // Rows differ in the way the screen is left, in whether the note was awaited first, and in
        // what becomes of the request. The text told depends on the last alone: done, not done
        // with its reason, not known, or not sent.
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("leaving"); // elsewhere, click, action, escape or note
        QTest::addColumn<bool>("afterWayOut"); // left once the note says it waits
        QTest::addColumn<QString>("wait");     // held, trickling or queued
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<QString>("told");
        const QString name = QStringLiteral("The new key of the second factor");
        const QString done = name + QStringLiteral(": done.");
        const QString notKnown = name + QStringLiteral(": it is not known whether this was done. Check before trying again.");
        const QString refused = name + QStringLiteral(": not done. A server error occurred. Please try again later.");
        // Held like the answered rows, so the refusal too can only arrive once the screen has
        // gone.
        const standin::Behaviour refusal = standin::Behaviour::hold(standin::Reply::raw(500, "{}", "application/json"));
        const QString admin = QStringLiteral("admin_family"), login = QStringLiteral("login");
        QTest::newRow("answered") << admin << "elsewhere" << false << "held" << standin::Behaviour::holdRoute() << done;
        QTest::newRow("answer lost") << admin << "elsewhere" << false << "held"
                                     << standin::Behaviour::holdRouteThenClose() << notKnown;
        QTest::newRow("refused") << admin << "elsewhere" << false << "held" << refusal << refused;
        QTest::newRow("step's Back clicked once the note shows, answered")
            << admin << "click" << true << "held" << standin::Behaviour::holdRoute() << done;
        QTest::newRow("step's Back by its accessible action, refused")
            << admin << "action" << true << "held" << refusal << refused;
        QTest::newRow("step's Back clicked at once, answered")
            << admin << "click" << false << "held" << standin::Behaviour::holdRoute() << done;
        QTest::newRow("Escape, answer lost") << admin << "escape" << true << "held"
                                             << standin::Behaviour::holdRouteThenClose() << notKnown;
        QTest::newRow("the note's Back, answered")
            << admin << "note" << true << "held" << standin::Behaviour::holdRoute() << done;
        QTest::newRow("step's Back clicked, answer trickling")
            << admin << "click" << true << "trickling" << hbtest::tricklingReply() << notKnown;
        // Nothing is held at the backend in this row, hence the default behaviour: the request
        // waits on the client's side, because all its connections are taken.
        QTest::newRow("step's Back by its accessible action, queued")
            << admin << "action" << true << "queued" << standin::Behaviour()
            << name + QStringLiteral(": not sent, the screen was closed before it went out.");
        // After the sign-in, the step's Back leads home as Skip does, so these rows also expect
        // the session stored and the sign-in logged.
        QTest::newRow("after the sign-in, step's Back clicked: home")
            << login << "click" << true << "held" << standin::Behaviour::holdRoute() << done;
        QTest::newRow("after the sign-in, step's Back by its accessible action: home")
            << login << "action" << true << "held" << refusal << refused;
    }
    // The order is what counts: the request is out, the screen is left and destroyed, and only
    // then is the answer released. Whatever is told afterwards cannot come from the page itself.
    void aNewKeyEndingAfterTheScreenWasLeftIsToldByName()
    {
        QFETCH(QString, origin);
        QFETCH(QString, leaving);
        QFETCH(bool, afterWayOut);
        QFETCH(QString, wait);
        QFETCH(standin::Behaviour, reply);
        QFETCH(QString, told);
        auto &server = backend.server();
        // A trickling answer never falls silent: once the screen has gone it
        // is awaited no longer than the silence time-out, made short here.
        std::optional<hbtest::SilenceTimeout> quick;
        // Held in an optional, so the short time-out applies to this row only and lasts until the
        // test returns, whichever way it ends.
        if (wait == QLatin1String("trickling"))
            quick.emplace(1);
        QPointer<OtpCode2Page> page = openSettled(origin);
        QCOMPARE(page->step(), Step::ask);
        click(page, QStringLiteral("enable"));
        QCOMPARE(page->step(), Step::install);
        std::optional<hbtest::BusyConnections> busy;
        if (wait == QLatin1String("queued")) {
            // Takes up every connection the client may open to this host, so that the set-up
            // request has to queue.
            busy.emplace(backend, hbtest::BusyConnections::perHost);
            QVERIFY(busy->ok());
        } else {
            server.setBehaviour(kSetUpPath, reply);
        }
        click(page, QStringLiteral("next"));
        // Counts on the client's side, where a queued request is under way too; the backend's own
        // count is awaited next, for the other rows only.
        QTRY_COMPARE(hbtest::requestsUnderWay(kSetUpPath), 1);
        if (wait != QLatin1String("queued"))
            QTRY_COMPARE(sentTo(kSetUpPath).size(), 1);
        QVERIFY(page->isBusy());
        if (afterWayOut) {
            hbtest::expectSlowNoteAfterWayOut(page->viewWidget(), nav.get());
            // As in the status test: a failure within the helper does not end this function by
            // itself.
            if (QTest::currentTestFailed())
                return;
            QVERIFY(page->isBusy());
        }
        QWidget *elsewhere = nullptr;
        QWidget *stepBack = child<StepHeader>(page, QStringLiteral("stepHeader"))->backLink();
        if (leaving == QLatin1String("elsewhere")) {
            // An empty page put on top from outside, without any of the code screen's own buttons
            // being used.
            elsewhere = new Page;
            nav->replaceAll(elsewhere, Transition::none());
        } else if (leaving == QLatin1String("click")) {
            click(stepBack);
        } else if (leaving == QLatin1String("action")) {
            // The route a screen reader takes: the press action goes through the accessible
            // interface without a mouse event.
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(stepBack),
                                               QAccessibleActionInterface::pressAction()));
        } else if (leaving == QLatin1String("escape")) {
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            QVERIFY(hbtest::pressSlowWayOut(page->viewWidget()));
        }
        // Left as by the top bar's Back (or Skip, after the sign-in).
        if (elsewhere)
            QCOMPARE(nav->top(), elsewhere);
        else if (origin == QLatin1String("login"))
            QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        else
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        // Must be gone before the answer is let through; otherwise the page could still receive it
        // and the test would show nothing about the later telling.
        QTRY_VERIFY(page.isNull());
        // Remembered so that the check below can show the late answer changing the notice but not
        // the page the member is on.
        QWidget *const landed = nav->top();
        if (wait == QLatin1String("held")) {
            QCOMPARE(server.release(kSetUpPath), 1);
        } else if (busy) {
            // Frees the connections and waits for the backend to fall quiet, giving the queued
            // request every chance to go out. The count of 0 below therefore means that it was
            // dropped and not merely late.
            busy->release();
            server.waitUntilQuiet(300, 2000);
        }
        QTRY_COMPARE(notice(), told);
        QCOMPARE(nav->top(), landed);
        // Sent once in the held and trickling rows, and not at all in the queued one; leaving the
        // screen must not cause a second request.
        QCOMPARE(sentTo(kSetUpPath).size(), busy ? 0 : 1);
        QTRY_COMPARE(hbtest::requestsUnderWay(kSetUpPath), 0);
        if (origin == QLatin1String("login")) {
            QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
            QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG06]")});
        } else {
            QVERIFY(!sessionKept());
        }
        server.clearBehaviours();
    }

    // Covers the code check in turn: too few digits, a press while a check runs, a refusal, and a
    // failure of the service. A refusal empties the boxes and marks them; a failure keeps the
    // digits unmarked, since nothing was said about the code.
    void codeCheckRules()
    {
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        QCOMPARE(page->step(), Step::check);
        QCOMPARE(child<TwoFactorChip>(page, QStringLiteral("emailChip"))->text(), kAna);
        // Drops the entry's status request from the record, so that the 0 further down means that
        // no request followed five digits.
        backend.server().clearRequests();

        // Five digits: the length notice, nothing sent.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("12345"));
        click(page, QStringLiteral("verify"));
        QCOMPARE(notice(), QStringLiteral("A 6-digit code is required!"));
        QCOMPARE(backend.server().requestCount(), 0);

        // The sixth digit starts the check; a press meanwhile does nothing.
        backend.server().setBehaviour(kCheckPath + "*", standin::Behaviour::holdRoute());
        QTest::keyClick(page->otpInput()->input(), Qt::Key_9);
        QTRY_COMPARE(sentTo(kCheckPath).size(), 1);
        QVERIFY(page->isBusy());
        QVERIFY(child<GuestPrimaryButton>(page, QStringLiteral("verify"))->isBusy());
        click(page, QStringLiteral("verify"));
        // Calls the check directly as well, past the busy button, to show that the page itself
        // refuses a second run.
        page->verifyCode();
        QCoreApplication::processEvents();
        QCOMPARE(sentTo(kCheckPath).size(), 1);
        // Codes travel in the path.
        QCOMPARE(sentTo(kCheckPath).first().target, QByteArray(kCheckPath + "123459"));
        // Lets the backend judge 123459 by its own rules; it does not match the account's code and
        // is refused.
        backend.server().release(kCheckPath + "*");
        QTRY_VERIFY(!page->isBusy());

        // Refused: the message, the boxes emptied and in their error state.
        QCOMPARE(notice(), QStringLiteral("The authentication code is invalid or has expired."));
        QCOMPARE(page->step(), Step::check);
        QCOMPARE(page->otpInput()->text(), QString());
        QVERIFY(page->hasCodeError());
        QVERIFY(page->otpInput()->hasError());
        // The first new digit takes the error away, both from the page and from the boxes.
        QTest::keyClick(page->otpInput()->input(), Qt::Key_1);
        QVERIFY(!page->hasCodeError());
        QVERIFY(!page->otpInput()->hasError());

        // A check that fails is no refusal: its reason, the step and the six
        // digits kept, not in error. (A lost answer: aLostCodeTellsWhatToDoNext.)
        page->otpInput()->clear();
        const QList<std::pair<standin::Behaviour, QString>> failures{
            {standin::Behaviour::answer(500, "{}"), QStringLiteral("A server error occurred. Please try again later.")}};
        qsizetype sent = sentTo(kCheckPath).size();
        for (const auto &[behaviour, reason] : failures) {
            backend.server().setBehaviour(kCheckPath + "*", behaviour);
            // On the first pass the boxes are empty, and typing six digits sends them. A further
            // entry in the list would find the digits kept and has to use the button.
            if (page->otpInput()->text().isEmpty())
                QTest::keyClicks(page->otpInput()->input(), QStringLiteral("654321"));
            else
                click(page, QStringLiteral("verify"));
            QTRY_VERIFY(sentTo(kCheckPath).size() > sent);
            QTRY_VERIFY(!page->isBusy());
            // Exactly one more than before: the failed check is not repeated on its own.
            QCOMPARE(sentTo(kCheckPath).size(), sent + 1);
            sent = sentTo(kCheckPath).size();
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(notice(), reason);
            QCOMPARE(page->step(), Step::check);
            QCOMPARE(page->otpInput()->text(), QStringLiteral("654321"));
            QCOMPARE(page->codeText(), QStringLiteral("654321"));
            QVERIFY(!page->hasCodeError());
            QVERIFY(!page->otpInput()->hasError());
            QVERIFY(!sessionKept());
            QVERIFY(!qobject_cast<Dashboard2Page *>(nav->top()));
        }
    }

    // The set-up's code check whose answer is lost or unreadable once the
    // service turned the factor on: the page reads the factor's status and,
    // finding it on, goes on as after a success (home, the session kept).
    // When the status cannot be read, the result not known is told, the code
    // kept; when it shows the factor still off (the connection closed before
    // the check was made), the lost connection is told and the same code
    // goes through.
    void aLostSetUpCheckReadsTheFactor_data()
    {
        // An empty "told" stands for success, where home opens without a message; any other text
        // is the notice expected on the page.
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("statusFails");
        QTest::addColumn<bool>("turnedOn");
        QTest::addColumn<QString>("told");
        // Every reply that leaves the outcome open gives two rows. In both the service has turned
        // the factor on; they differ in whether the page can find that out by reading the status.
        for (const hbtest::UnknownChangeReply &r :
             hbtest::unknownChangeReplies(R"({"error":"no","message":7})", R"({"error":false,"message":""})")) {
            QTest::addRow("%s, status read", r.name) << r.reply << false << true << QString();
            QTest::addRow("%s, status not read", r.name) << r.reply << true << true << r.told;
        }
        // Here the connection closes before the backend looks at the code, so the status read
        // shows the factor off and the page can say for certain that nothing was done.
        QTest::newRow("closed before the check, status read")
            << standin::Behaviour::close() << false << false << QStringLiteral("No Internet connection.");
    }
    // Goes through the set-up as far as its code check, lets the one check request end without a
    // usable answer, and follows what the page makes of the status read after it.
    void aLostSetUpCheckReadsTheFactor()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, statusFails);
        QFETCH(bool, turnedOn);
        QFETCH(QString, told);
        OtpCode2Page *page = openSettled();
        QCOMPARE(page->step(), Step::ask);
        click(page, QStringLiteral("enable"));
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        const QString secret = page->otp().totpSecret;
        click(page, QStringLiteral("next"));
        click(page, QStringLiteral("savedConfirm"));
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::check);
        // From here on the counts hold only the check and the status read it causes, not the
        // status request made when the page opened.
        backend.server().clearRequests();
        backend.server().setBehaviour(kCheckPath + "*", reply);
        // Set after the page has opened, so that the entry's own status check still succeeded and
        // led to the offer.
        if (statusFails)
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::answer(500, "{}"));
        const QString code = codeFor(secret);
        QTest::keyClicks(page->otpInput()->input(), code);
        // Exactly one read of the status follows; it settles what the lost answer left open.
        QTRY_COMPARE(backend.server().requestsTo(kStatusPath).size(), 1);
        // Asks the backend's data for the truth, independent of what the page believes.
        QCOMPARE(hasAuthenticator(), turnedOn);
        if (told.isEmpty()) {
            QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
            QCOMPARE(secure->entries.value(QStringLiteral("token")), store().token());
            QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG06]")});
        } else {
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(notice(), told);
            QCOMPARE(page->step(), Step::check);
            QCOMPARE(page->codeText(), code);
            // The digits stay and are not marked wrong, because no one has refused them.
            QVERIFY(!page->hasCodeError());
            QVERIFY(!sessionKept());
            QVERIFY(!qobject_cast<Dashboard2Page *>(nav->top()));
        }
        // The check itself is not sent again, whatever the status says.
        QCOMPARE(sentTo(kCheckPath).size(), 1);
        if (!turnedOn) {
            // Nothing was done: the same code goes through.
            backend.server().clearBehaviours();
            // The code is still in the boxes and was not used up, so pressing the button is
            // enough; it does not have to be typed again.
            click(page, QStringLiteral("verify"));
            QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
            QVERIFY(hasAuthenticator());
            QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG06]")});
        }
    }

    // A sign-in code or a recovery code whose answer is lost: the service
    // may have taken it, and nothing can be read to tell, so the page says
    // what to do next (the app's next code, another recovery code), in the
    // member's language, the code emptied; the next code goes through.
    void aLostCodeTellsWhatToDoNext_data()
    {
        // The two kinds of code get different advice: an app shows a new code soon, while a
        // recovery code works once and calls for another from the list. Each is checked in all
        // three languages.
        QTest::addColumn<bool>("recovery");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("sign-in code, en")
            << false << "en"
            << "The connection was lost before the answer came, and this code may have been used. Wait for the next "
               "code of your authenticator app and enter it.";
        QTest::newRow("sign-in code, fr")
            << false << "fr"
            << "La connexion a été perdue avant la réponse, et ce code a peut-être déjà servi. Attendez le code "
               "suivant de votre application d'authentification et saisissez-le.";
        QTest::newRow("sign-in code, es")
            << false << "es"
            << "Se perdió la conexión antes de la respuesta y puede que este código ya se haya usado. Espera al "
               "siguiente código de tu aplicación de autenticación e introdúcelo.";
        QTest::newRow("recovery code, en")
            << true << "en"
            << "The connection was lost before the answer came, and this recovery code may have been used. Enter "
               "another of your recovery codes.";
        QTest::newRow("recovery code, fr")
            << true << "fr"
            << "La connexion a été perdue avant la réponse, et ce code de récupération a peut-être déjà servi. "
               "Saisissez un autre de vos codes de récupération.";
        QTest::newRow("recovery code, es")
            << true << "es"
            << "Se perdió la conexión antes de la respuesta y puede que este código de recuperación ya se haya usado. "
               "Introduce otro de tus códigos de recuperación.";
    }
    void aLostCodeTellsWhatToDoNext()
    {
        QFETCH(bool, recovery);
        QFETCH(QString, language);
        QFETCH(QString, told);
        // The same twenty bytes giveAuthenticator() uses by default, named here because the test
        // has to compute codes from them.
        const QByteArray secret(20, 'k');
        giveAuthenticator(secret);
        // Set before the page opens, so that all its texts are in the member's language from the
        // start.
        store().setLanguage(language);
        OtpCode2Page *page = openSettled();
        QCOMPARE(page->step(), Step::check);
        backend.server().clearRequests();
        if (recovery) {
            click(page, QStringLiteral("useRecovery"));
            // The backend handles the request in full and then closes without an answer: the code
            // is spent, but the page cannot know.
            backend.server().setBehaviour(kRecoveryPath + "*", standin::Behaviour::routeThenClose());
            QTest::keyClicks(page->recoveryField()->lineEdit(), kRecoveryCode);
            click(page, QStringLiteral("verifyRecovery"));
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(notice(), told);
            // The step stays, so another recovery code can be entered at once; the field is
            // emptied because this one may be spent.
            QCOMPARE(page->step(), Step::recovery);
            QCOMPARE(page->recoveryText(), QString());
            QCOMPARE(page->recoveryField()->text(), QString());
            QCOMPARE(sentTo(kRecoveryPath).size(), 1);
            // The service took it: it is spent.
            QCOMPARE(backend.withData([](standin::FamilyData &d) { return d.accounts[kAnaKey].recoveryCodeHashes.size(); }),
                     qsizetype(0));
            return;
        }
        backend.server().setBehaviour(kCheckPath + "*", standin::Behaviour::routeThenClose());
        QTest::keyClicks(page->otpInput()->input(), standin::Backend::totpCode(secret, standinNow));
        QTRY_COMPARE(notice(), told);
        QVERIFY(!page->isBusy());
        QCOMPARE(page->step(), Step::check);
        QCOMPARE(page->otpInput()->text(), QString());
        // Emptied but not marked as wrong, unlike a refusal: the code was right, only its answer
        // is missing.
        QVERIFY(!page->hasCodeError());
        QVERIFY(!page->otpInput()->hasError());
        QCOMPARE(sentTo(kCheckPath).size(), 1);
        // The status is not read here, in contrast to the set-up's check. The factor is on whether
        // or not this code was taken, so the status could not tell the two apart.
        QCOMPARE(backend.server().requestsTo(kStatusPath).size(), 0);
        QVERIFY(!sessionKept());
        // The app's next code goes through.
        backend.server().clearBehaviours();
        // One window later the app shows another code, which is exactly what the message told the
        // member to wait for.
        standinNow += 30;
        QTest::keyClicks(page->otpInput()->input(), standin::Backend::totpCode(secret, standinNow));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_COMPARE(loggedActions(), QStringList{QStringLiteral("[LOGIN_MSG06]")});
    }

    // Home opens when the secure store refuses the session, and the member
    // learns that the next start will ask to sign in again.
    void aSessionThatCannotBeKeptIsTold()
    {
        OtpCode2Page *page = openSettled();
        QCOMPARE(page->step(), Step::ask);
        // Switched on only now, after the page has settled, so that just the storing of the
        // session on leaving is refused.
        secure->failing = true;
        // The page is expected to log this warning: it is kept out of the output, and the test
        // fails if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("OtpCode2Page: the session could not be kept: .*"));
        click(page, QStringLiteral("skip"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        secure->failing = false;
        // Home opened although nothing was stored; the notice is the member's only sign of that.
        QVERIFY(!sessionKept());
        QCOMPARE(notice(), QStringLiteral("You are signed in, but this device could not keep your session: you will be "
                                          "asked to sign in again at the next start."));
    }

    // Documents or tasks that the sign-in could not read are told once the
    // code screen has led home, as on the road home without it.
    void aListTheSignInCouldNotReadIsToldAtHome_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents") << true;
        QTest::newRow("tasks") << false;
    }
    void aListTheSignInCouldNotReadIsToldAtHome()
    {
        QFETCH(bool, documents);
        const QString failure = QStringLiteral("A server error occurred. Please try again later.");
        // Puts the failure where the sign-in leaves it in the store; the code screen itself shows
        // nothing of it and only home tells it.
        if (documents)
            store().setDocsFailed(failure);
        else
            store().setTasksFailed(failure);
        OtpCode2Page *page = openSettled();
        QCOMPARE(page->step(), Step::ask);
        click(page, QStringLiteral("skip"));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_COMPARE(notice(), failure);
    }

    // Letters become capitals, anything other than a letter or digit is dropped, and eight
    // characters are kept. The dash is set by the formatter and only once a fifth character is
    // there: four give R3TQ, five give R3TQ-8. A dash typed by hand is dropped like any other
    // sign, so "ab-c" becomes ABC.
    void recoveryField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces and a ninth character") << "r3tq 8hwn x" << "R3TQ-8HWN";
        QTest::newRow("a typed dash") << "ab-c" << "ABC";
        QTest::newRow("five characters") << "r3tq8" << "R3TQ-8";
        QTest::newRow("signs dropped") << "#r3+tq/8h" << "R3TQ-8H";
        QTest::newRow("four characters") << "r3tq" << "R3TQ";
    }
    void recoveryField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("useRecovery"));
        QCOMPARE(page->step(), Step::recovery);
        GuestField *field = page->recoveryField();
        QVERIFY(field);
        // Typed key by key, so the field reformats its text after each one. The last check formats
        // the same text in one go and must give the same result.
        QTest::keyClicks(field->lineEdit(), typed);
        QCOMPARE(field->text(), shown);
        // The cursor has to follow the inserted dash: five typed characters make six shown ones,
        // and a cursor left at 5 would put the next character before the last.
        QCOMPARE(field->lineEdit()->cursorPosition(), int(shown.size()));
        QCOMPARE(twofactor::formatRecoveryCode(QString(), typed), shown);
    }

    // Takes the recovery field through a code that is too short, a paste, and a refusal by the
    // service, and then back to the code check.
    void shortRecoveryCodeSendsNothing()
    {
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("useRecovery"));
        // Leaves out the status request made on opening, so that the 0 below shows that a short
        // code is stopped before it is sent.
        backend.server().clearRequests();
        QTest::keyClicks(page->recoveryField()->lineEdit(), QStringLiteral("r3tq8"));
        click(page, QStringLiteral("verifyRecovery"));
        // The format is checked on the page and the message appears at the field, not as a notice.
        QCOMPARE(page->recoveryField()->errorText().value_or(QString()),
                 QStringLiteral("Invalid recovery code. The expected format is R3TQ-8HWN."));
        QVERIFY(page->recoveryField()->messageLine()->showsError());
        QCOMPARE(backend.server().requestCount(), 0);
        // The next edit takes the text away.
        QTest::keyClick(page->recoveryField()->lineEdit(), Qt::Key_H);
        QVERIFY(!page->recoveryError());
        QVERIFY(!page->recoveryField()->errorText());

        // Paste: the formatted clipboard text; an empty clipboard changes nothing.
        const QString unknown = QStringLiteral("R3TQ-8HWX");
        clipboard->value = QStringLiteral(" r3tq-8hwx zz");
        click(page->viewWidget()->findChild<QWidget *>(QStringLiteral("pasteRecovery")));
        QCOMPARE(page->recoveryField()->text(), unknown);
        // With nothing to paste, the code already in the field must survive.
        clipboard->value.clear();
        click(page->viewWidget()->findChild<QWidget *>(QStringLiteral("pasteRecovery")));
        QCOMPARE(page->recoveryField()->text(), unknown);
        // Refused: the message, the field keeps the code.
        QTest::keyClick(page->recoveryField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(sentTo(kRecoveryPath).size(), 1);
        QCOMPARE(page->step(), Step::recovery);
        // A refused recovery code stays in the field for correction, while a refused app code is
        // emptied.
        QCOMPARE(page->recoveryField()->text(), unknown);
        QCOMPARE(notice(), QStringLiteral("The recovery code is invalid."));
        // Back leads to the code check.
        QTest::keyClick(page, Qt::Key_Escape); // the notice first
        // The first Escape closed the notice; this second one reaches the page and leads from
        // recovery to the code check.
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::check);
    }

    // A recovery code does not sign the member in by itself: it brings a new secret and new codes,
    // and home opens only after a code made from that new secret. Escape has no effect on any of
    // these steps, and each is tried.
    void recoveryCodeAndTheSetUpAgain()
    {
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("useRecovery"));
        // Typed in lower case; the request path below holds the formatted code, capitals and dash
        // included.
        QTest::keyClicks(page->recoveryField()->lineEdit(), kRecoveryCode.toLower());
        click(page, QStringLiteral("verifyRecovery"));
        QTRY_COMPARE(page->step(), Step::recoverySetup);
        QCOMPARE(sentTo(kRecoveryPath).first().target, QByteArray(kRecoveryPath + "R3TQ-8HWN"));
        const QString secret = page->otp().totpSecret;
        QVERIFY(!secret.isEmpty());
        // The used code is gone from the page as soon as the next step shows.
        QVERIFY(page->recoveryText().isEmpty());
        // The set-up again: no step header, no way back.
        QVERIFY(!child(page, QStringLiteral("stepHeader")));
        QList<NumberedRow *> rows = page->viewWidget()->findChildren<NumberedRow *>();
        // Three numbered rows here, against the two lettered ones in the first set-up's connect
        // step.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->marker(), QStringLiteral("1"));
        QCOMPARE(rows[0]->text(), QStringLiteral("Open your authenticator app (Google Authenticator, Microsoft Authenticator, Authy...)"));
        QCOMPARE(rows[2]->text(), QStringLiteral("Click Continue once the account is added."));
        QCOMPARE(readQr(child<QrCard>(page, QStringLiteral("qrCard"))->qrView()), page->otpauthUri());
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::recoverySetup);
        click(page, QStringLiteral("continue"));
        QCOMPARE(page->step(), Step::recoveryBackup);
        QVERIFY(!child(page, QStringLiteral("stepHeader")));
        // The box is not ticked yet, so this press must not move on, just as in the first set-up.
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::recoveryBackup);
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::recoveryBackup);
        click(page, QStringLiteral("savedConfirm"));
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::recoveryCheck);
        // No recovery link here; log-out stays.
        QVERIFY(!child(page, QStringLiteral("useRecovery")));
        QVERIFY(child(page, QStringLiteral("logout")));
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(page->step(), Step::recoveryCheck);
        QTest::keyClicks(page->otpInput()->input(), codeFor(secret));
        QTRY_VERIFY(qobject_cast<Dashboard2Page *>(nav->top()));
        QTRY_VERIFY(!loggedActions().isEmpty());
        // The backend now holds the new secret in place of the old one, so codes from the former
        // app entry no longer fit.
        QCOMPARE(backend.withData([](standin::FamilyData &d) { return d.accounts[kAnaKey].totpSecret; }),
                 standin::Backend::base32Decode(secret));
    }

    // The service answers 200 and reports no error, but sends an empty secret. There would be
    // nothing to scan or type, so the page treats it as a failed set-up and stays on the recovery
    // step.
    void recoveryWithoutASecret()
    {
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("useRecovery"));
        backend.server().setBehaviour(kRecoveryPath + "*", standin::Behaviour::answer(
                                                         200, R"({"totpSecret":"","totpCodes":[],"error":false,"message":""})"));
        QTest::keyClicks(page->recoveryField()->lineEdit(), kRecoveryCode);
        click(page, QStringLiteral("verifyRecovery"));
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->step(), Step::recovery);
        QCOMPARE(notice(), QStringLiteral("There was a problem creating your 2FA code. Please try again later or contact the administrator."));
    }

    // Logging out clears the member's session in memory and on the device but keeps the two
    // choices that belong to the device, so the sign-in screen appears in the same language and
    // design.
    void logoutKeepsLanguageAndDesign()
    {
        giveAuthenticator();
        store().setLanguage(QStringLiteral("fr"));
        store().setDesignIndex(2);
        // Entries as an earlier session would have left them; logging out has to remove these too,
        // although this page did not write them.
        secure->entries[QStringLiteral("token")] = QStringLiteral("old");
        secure->entries[QStringLiteral("sessionSecret")] = QStringLiteral("old");
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("logout"));
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        // The sign-in view is expected here, not the registration.
        QVERIFY(static_cast<Login2Page *>(nav->top())->signIn());
        QCOMPARE(store().language(), QStringLiteral("fr"));
        QCOMPARE(store().designIndex(), 2);
        QVERIFY(store().token().isEmpty());
        QVERIFY(store().currentUser().keyUser.isEmpty());
        QVERIFY(!sessionKept());
    }

    // Log out while a change is still in the outbox: its wait shows; the
    // wait dismissed leaves the page as it was, its Log out working again.
    void aDismissedLogoutLeavesThePageAsItWas()
    {
        giveAuthenticator();
        OtpCode2Page *page = openSettled();
        change::Outbox &outbox = change::Outbox::instance();
        // A change that has not finished is what makes the log-out wait. The id is kept to take it
        // out of the outbox at the end.
        const quint64 id = outbox.add(api::sessionEpoch(), QStringLiteral("member:m-1"),
                                      QStringLiteral("The member \u201CAna\u201D"));
        // Twice, to show that a dismissed wait leaves a working button and not one that answers a
        // single time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A press while the last dismissal still puts the stored session
            // back is one of the same log-out: pressed until the wait shows.
            QTRY_VERIFY([&] {
                click(page, QStringLiteral("logout"));
                return nav->findChild<QWidget *>(QStringLiteral("signOutWait")) != nullptr;
            }());
            QTest::keyClick(nav->findChild<QWidget *>(QStringLiteral("signOutWait")), Qt::Key_Escape);
            QTRY_VERIFY(!nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
            QTRY_COMPARE(nav->top(), static_cast<QWidget *>(page));
            // The session must still be there: a log-out that was called off may not leave the
            // member half signed out.
            QVERIFY(!store().token().isEmpty());
        }
        // With the outbox empty nothing holds the log-out back any longer, and the next press goes
        // through to the sign-in screen.
        outbox.remove(id, std::nullopt);
        // Presses only while this page is on top. The pointer is compared and not followed,
        // because the page may already be gone when the condition is tried again.
        QTRY_VERIFY([&] {
            if (nav->top() == page)
                click(page, QStringLiteral("logout"));
            return qobject_cast<Login2Page *>(nav->top()) != nullptr;
        }());
    }

    // The correct code is under way when the whole window closes. Its answer would be a success,
    // but with the page gone it must neither store a session nor log a sign-in.
    void closingLeavesNoSession()
    {
        giveAuthenticator();
        QPointer<OtpCode2Page> page = openSettled();
        backend.server().setBehaviour(kCheckPath + "*", standin::Behaviour::holdRoute());
        QTest::keyClicks(page->otpInput()->input(), standin::Backend::totpCode(QByteArray(20, 'k'), standinNow));
        QTRY_COMPARE(sentTo(kCheckPath).size(), 1);
        // Destroys the page together with its navigator while the answer is still held.
        nav.reset();
        QVERIFY(!page);
        backend.server().release(kCheckPath + "*");
        // Leaves time for the released answer to arrive, as the checks that follow are for things
        // that must not happen.
        QTest::qWait(200);
        QVERIFY(!sessionKept());
        QVERIFY(loggedActions().isEmpty());
    }

    // From the administration a right code leads back there. It is not a sign-in, so no entry is
    // logged and nothing is stored on the device.
    void adminFamilyWithAnAuthenticator()
    {
        const QByteArray secret(20, 'k');
        giveAuthenticator(secret);
        OtpCode2Page *page = openSettled(QStringLiteral("admin_family"));
        QCOMPARE(page->step(), Step::check);
        QTest::keyClicks(page->otpInput()->input(), standin::Backend::totpCode(secret, standinNow));
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QTest::qWait(50);
        QVERIFY(loggedActions().isEmpty());
        QVERIFY(!sessionKept());
    }

    void copyActionsAndTheQrCode()
    {
        // Changes a copy and puts it back into the store. The plus sign is there because an
        // encoder might alter it in the QR address.
        UserModel user = store().currentUser();
        user.email = QStringLiteral("a+b@x.org");
        store().setCurrentUser(user);
        backend.server().setBehaviour(
            kSetUpPath, standin::Behaviour::answer(200, R"({"totpSecret":"ABCDEFGHIJ","totpCodes":["R3TQ-8HWN","K2PL-9XQA"],"error":false,"message":""})"));
        OtpCode2Page *page = openSettled();
        click(page, QStringLiteral("enable"));
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        auto *key = child<KeyCard>(page, QStringLiteral("keyCard"));
        // Ten characters make groups of 4, 4 and 2, so the last group may be short.
        QCOMPARE(key->shownKey(), QStringLiteral("ABCD EFGH IJ"));
        click(key->copyButton());
        // The copy holds the key as the service sent it, without the spaces that are shown for
        // reading.
        QCOMPARE(clipboard->value, QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(notice(), QStringLiteral("Copied!"));
        QCOMPARE(key->copyButton()->toolTip(), QStringLiteral("Copy"));
        click(page, QStringLiteral("next"));
        auto *codesCard = child<CodesCard>(page, QStringLiteral("codesCard"));
        QCOMPARE(codesCard->shownCodes(), (QStringList{QStringLiteral("R3TQ-8HWN"), QStringLiteral("K2PL-9XQA")}));
        nav->hideNotice();
        click(codesCard->copyAllButton());
        // All codes go to the clipboard in one line, joined by " / ".
        QCOMPARE(clipboard->value, QStringLiteral("R3TQ-8HWN / K2PL-9XQA"));
        QCOMPARE(notice(), QStringLiteral("Copied!"));

        // The address enters the URI as stored.
        backend.server().setBehaviour(
            kSetUpPath, standin::Behaviour::answer(200, R"({"totpSecret":"JBSWY3DPEHPK3PXP","totpCodes":[],"error":false,"message":""})"));
        nav->hideNotice();
        // Two Escapes lead from backup over connect to install, where Next requests a key again
        // and meets the new fixed answer.
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::keyClick(page, Qt::Key_Escape);
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(page->step(), Step::connect);
        QCOMPARE(readQr(child<QrCard>(page, QStringLiteral("qrCard"))->qrView()),
                 QStringLiteral("otpauth://totp/Hearthbox:a+b@x.org?secret=JBFHX9CSUMMI2IFV&issuer=Hearthbox"));
        // No codes: an empty card, the box still gates.
        click(page, QStringLiteral("next"));
        // An answer without recovery codes is accepted, unlike one without a secret; the card is
        // simply empty.
        QVERIFY(child<CodesCard>(page, QStringLiteral("codesCard"))->shownCodes().isEmpty());
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::backup);
    }

    // The number shown is 30 minus the whole seconds passed in the window, so it runs from 30 down
    // to 1 and does not reach 0. At +24 s it is 6 and calm, at +25 s it is 5 and the warning
    // begins; +29.999 s counts as 29 and shows 1.
    void countdown_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        const qint64 start = 1'700'000'010'000; // a whole second divisible by 30
        QTest::newRow("window start") << start << "New code in 30 s" << false;
        QTest::newRow("+24 s") << start + 24'000 << "New code in 6 s" << false;
        QTest::newRow("+25 s") << start + 25'000 << "New code in 5 s" << true;
        QTest::newRow("+29.999 s") << start + 29'999 << "New code in 1 s" << true;
        QTest::newRow("+30 s") << start + 30'000 << "New code in 30 s" << false;
        QTest::newRow("fraction dropped") << start + 999 << "New code in 30 s" << false;
    }
    void countdown()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        auto clock = std::make_shared<ManualLocalClock>(QDateTime::fromMSecsSinceEpoch(ms));
        // Installed before the timer is made, so that its first text already comes from this time.
        twofactor::TotpTimer::setClock(clock);
        const GuestPalette pal = guestPalette();
        twofactor::TotpTimer timer(pal, [](int n) {
            return OtpCode2Page::t(QStringLiteral("new_code_in")).replace(QStringLiteral("{n}"), QString::number(n));
        });
        QCOMPARE(timer.text(), text);
        // Text and ring have different calm colours but share the error colour in the last five
        // seconds.
        QCOMPARE(timer.textColor(), warning ? pal.error : pal.textSoft);
        QCOMPARE(timer.ringColor(), warning ? pal.error : pal.link);
        QCOMPARE(timer.accessibleName(), text);
    }

    void countdownLabelIsNeverCut()
    {
        // Laid out while one digit shows, then two.
        auto clock = std::make_shared<ManualLocalClock>(QDateTime::fromMSecsSinceEpoch(1'700'000'039'000));
        // 1'700'000'039 is 29 seconds into a window, so the label starts with one digit, "1".
        twofactor::TotpTimer::setClock(clock);
        const auto label = [](int n) {
            return OtpCode2Page::t(QStringLiteral("new_code_in")).replace(QStringLiteral("{n}"), QString::number(n));
        };
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *timer = new twofactor::TotpTimer(guestPalette(), label, &window);
        row->addWidget(timer);
        // The stretch takes the spare width of the 600 pixels, so the timer gets only what it asks
        // for. Without it the label would have room enough however wrongly it was measured.
        row->addStretch(1);
        window.resize(600, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(timer->text(), label(1));
        clock->advance(3000);
        // Three seconds later the next window is 2 seconds old, which gives 28. The clock jumps,
        // but the text changes only with the timer's next tick, so this polls.
        QTRY_COMPARE(timer->accessibleName(), label(28));
        // Has to be the font the timer draws with, as the needed width is measured from it.
        const QFontMetricsF fm(guestFont(13.5, 600));
        // The ring and its gap take 28 pixels before the text.
        QVERIFY2(timer->width() >= 28 + fm.horizontalAdvance(label(28)),
                 qPrintable(QStringLiteral("%1 wide").arg(timer->width())));
    }

    // The timer runs only while it can be seen: it starts with the window, pauses while that is
    // minimized, goes on when it is restored and stops as soon as it is hidden itself.
    void countdownTicksOnlyWhileShown()
    {
        auto clock = std::make_shared<ManualLocalClock>(QDateTime::fromSecsSinceEpoch(1'700'000'010));
        twofactor::TotpTimer::setClock(clock);
        QWidget window;
        auto *timer = new twofactor::TotpTimer(guestPalette(), [](int n) { return QString::number(n); }, &window);
        QVERIFY(!timer->isTicking());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(timer->isTicking());
        clock->advance(3000);
        // Three seconds into the window that began at the clock's start, 30 - 3 = 27.
        QTRY_COMPARE(timer->accessibleName(), QStringLiteral("27"));
        window.showMinimized();
        QTRY_VERIFY(!timer->isTicking());
        window.showNormal();
        QTRY_VERIFY(timer->isTicking());
        timer->hide();
        QVERIFY(!timer->isTicking());
    }

    void setUpTextsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        // The app names are expected unchanged in each language, since they are product names; the
        // option is the text as the connect step shows it.
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QString>("optionA");
        QTest::newRow("en") << "en" << QStringList{"Google Authenticator", "Microsoft Authenticator"}
                            << "Scan (easiest): point your app's camera at this QR code.";
        // French puts a no-break space before its colon. The expected text has a colon of its own,
        // so afterColon() may cut only at the first one and must keep the later ones.
        QTest::newRow("fr") << "fr" << QStringList{"Google Authenticator", "Microsoft Authenticator"}
                            << "Scanner (le plus simple)\u00A0: pointez l'appareil photo de l'application vers ce QR code.";
        QTest::newRow("es") << "es" << QStringList{"Google Authenticator", "Microsoft Authenticator"}
                            << "Escanear (lo más fácil): apunta la cámara de la aplicación a este código QR.";
    }
    // The views split one long label into parts by its line structure. A translation with a line
    // more or less would land in the wrong part, so the number of parts is checked for each
    // language.
    void setUpTextsInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, apps);
        QFETCH(QString, optionA);
        store().setLanguage(language);
        const twofactor::InstallText install = twofactor::installText(OtpCode2Page::t(QStringLiteral("step1_text")));
        QStringList names;
        for (const QString &line : install.apps)
            names.append(twofactor::appName(line));
        QCOMPARE(names, apps);
        QCOMPARE(install.intro.size(), 3);
        QCOMPARE(install.outro.size(), 1);
        const twofactor::ConnectText connect = twofactor::connectText(OtpCode2Page::t(QStringLiteral("step2_text")));
        QCOMPARE(connect.options.size(), 2);
        QCOMPARE(twofactor::afterColon(connect.options[0]), optionA);
        QCOMPARE(connect.paragraphs.size(), 1);
        const twofactor::BackupText backup = twofactor::backupText(OtpCode2Page::t(QStringLiteral("backup_text")));
        QCOMPARE(backup.body.size(), 5);
        QCOMPARE(backup.warning.size(), 2);
        // The sign is shown by the box itself, so it must be cut from the text, along with the
        // variation selector and the space that can follow it.
        QVERIFY(!backup.warning[0].startsWith(QChar(0x26A0)));
        QVERIFY(!backup.warning[0].startsWith(QChar(0xFE0F)));
        QVERIFY(!backup.warning[0].startsWith(QLatin1Char(' ')));
    }

    void textPieces()
    {
        // The English texts, read as the views read them.
        const twofactor::BackupText backup = twofactor::backupText(otpLabelsEN().at(14).value);
        QCOMPARE(backup.body.first(), QStringLiteral("Please read this carefully."));
        QCOMPARE(backup.body.last(), QStringLiteral("Don't store them only on this phone."));
        // The warning starts at the line with the sign and runs to the end of the text; the lines
        // before it form the body.
        QCOMPARE(backup.warning, (QStringList{QStringLiteral("We can't show these codes again."),
                                              QStringLiteral("If you lose them and your phone, you may be locked out of your account.")}));
        // A warning sign without the variation selector, and as the last line.
        const twofactor::BackupText bare = twofactor::backupText(QStringLiteral("a\n\u26A0 b"));
        QCOMPARE(bare.body, QStringList{QStringLiteral("a")});
        QCOMPARE(bare.warning, QStringList{QStringLiteral("b")});
        // No app line: everything is intro, no outro.
        const twofactor::InstallText plain = twofactor::installText(QStringLiteral("one\n\n two \n"));
        // Lines are trimmed and empty ones dropped: "one", a blank line and " two " give two
        // entries.
        QCOMPARE(plain.intro, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QVERIFY(plain.apps.isEmpty() && plain.outro.isEmpty());
        // The part after the colon becomes the title, with its first letter made a capital. When
        // nothing follows the colon, the whole text is kept, so a title is not left empty.
        QCOMPARE(twofactor::stepTitle(QStringLiteral("Step 2 of 3: connect your app")), QStringLiteral("Connect your app"));
        QCOMPARE(twofactor::stepTitle(QStringLiteral("Step 2 of 3:")), QStringLiteral("Step 2 of 3:"));
        QCOMPARE(twofactor::afterColon(QStringLiteral("no colon")), QStringLiteral("no colon"));
        QCOMPARE(twofactor::withoutNumber(QStringLiteral("12. Scan it")), QStringLiteral("Scan it"));
        // Eight characters give two groups with no space at the end.
        QCOMPARE(twofactor::groupedSecret(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCD EFGH"));
        QCOMPARE(twofactor::groupedSecret(QString()), QString());
        // An accented letter is dropped and not turned into a plain one. From a1b2c3d4e5 the first
        // eight characters remain.
        QCOMPARE(twofactor::formatRecoveryCode(QString(), QStringLiteral("éa1b2 c3d4e5")), QStringLiteral("A1B2-C3D4"));
    }

    // Comparing the lists checks both the codes and their order across the languages. Order
    // counts, since textPieces takes a label by its position.
    void labelTables()
    {
        const QStringList en = hbtest::labelCodes(otpLabelsEN());
        QCOMPARE(en.size(), 51);
        // A set drops duplicates, so an equal size proves that no code appears twice.
        QCOMPARE(QSet<QString>(en.begin(), en.end()).size(), 51);
        QCOMPARE(hbtest::labelCodes(otpLabelsFR()), en);
        QCOMPARE(hbtest::labelCodes(otpLabelsES()), en);
        store().setLanguage(QStringLiteral("fr"));
        // The placeholders come out untouched; the views fill them in afterwards.
        QCOMPARE(OtpCode2Page::t(QStringLiteral("step_of")), QStringLiteral("ÉTAPE {n} SUR {total}"));
        QCOMPARE(OtpCode2Page::t(QStringLiteral("paste_code")), QStringLiteral("Coller le code"));
        store().setLanguage(QStringLiteral("es"));
        QCOMPARE(OtpCode2Page::t(QStringLiteral("new_code_in")), QStringLiteral("Nuevo código en {n} s"));
        QVERIFY(OtpCode2Page::t(QStringLiteral("recovery_invalid")).endsWith(QStringLiteral("R3TQ-8HWN.")));
        // A language without a table: codes come back as "Error: " and their name, while "back"
        // still gives the English word.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(OtpCode2Page::t(QStringLiteral("skip")), QStringLiteral("Error: skip"));
        QCOMPARE(OtpCode2Page::t(QStringLiteral("back")), QStringLiteral("Back"));
    }

    // Every step in three languages, wide and compact.
    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("wide en") << 1280 << 900 << 0 << "en";
        QTest::newRow("compact en") << 420 << 900 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 900 << 2 << "fr";
        QTest::newRow("compact pink es") << 420 << 900 << 1 << "es";
    }
    // One pass through every step, first the set-up and then the recovery, with a picture of each.
    // It also checks that the waiting note shows and that the translated texts split into the
    // expected number of rows and tiles.
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        auto clock = std::make_shared<ManualLocalClock>(QDateTime::fromSecsSinceEpoch(1'700'000'010));
        // A clock that stands still at the start of a window, so the countdown looks the same in
        // the pictures of each run.
        twofactor::TotpTimer::setClock(clock);
        // open(), so that the first picture can be taken while the status is still being checked.
        OtpCode2Page *page = open(QStringLiteral("login"), QSize(width, height));
        shot(QStringLiteral("otp_loading"), language, width);
        QTRY_COMPARE(page->step(), Step::ask);
        shot(QStringLiteral("otp_ask"), language, width);
        click(page, QStringLiteral("enable"));
        shot(QStringLiteral("otp_install"), language, width);
        // Built from this language's own text.
        QCOMPARE(page->viewWidget()->findChildren<AppTile *>().size(), 2);
        // The new key's request that waits: the note under Next.
        backend.server().setBehaviour(kSetUpPath, standin::Behaviour::holdRoute());
        click(page, QStringLiteral("next"));
        QTRY_COMPARE(sentTo(kSetUpPath).size(), 1);
        hbtest::settleSlowRead();
        // Moves the manual delays past the limit, so the note appears without that time really
        // passing.
        Delay::advanceForTests(WayOut::afterMs);
        hbtest::settleSlowRead();
        QVERIFY(hbtest::shownSlowNote(page->viewWidget()));
        shot(QStringLiteral("otp_install_waiting"), language, width);
        backend.server().clearBehaviours();
        // Exactly one request was held; letting it through brings the key and the connect step.
        QCOMPARE(backend.server().release(kSetUpPath), 1);
        QTRY_COMPARE(page->step(), Step::connect);
        QCOMPARE(page->viewWidget()->findChildren<NumberedRow *>().size(), 2);
        shot(QStringLiteral("otp_connect"), language, width);
        click(page, QStringLiteral("next"));
        // Two warning lines are joined by a single line break.
        QCOMPARE(child<WarningBox>(page, QStringLiteral("warningBox"))->text().count(QLatin1Char('\n')), 1);
        shot(QStringLiteral("otp_backup"), language, width);
        click(page, QStringLiteral("savedConfirm"));
        click(page, QStringLiteral("checkCode"));
        // Three digits fill part of the boxes and are too few to start a check.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("482"));
        shot(QStringLiteral("otp_check"), language, width);
        page->otpInput()->clear();
        // Gives the account its recovery code in the middle of the set-up, because the recovery
        // further down needs one the service accepts.
        giveAuthenticator();
        click(page, QStringLiteral("useRecovery"));
        // Too short on purpose, so that the picture shows the field with its error message.
        QTest::keyClicks(page->recoveryField()->lineEdit(), QStringLiteral("r3tq8"));
        click(page, QStringLiteral("verifyRecovery"));
        shot(QStringLiteral("otp_recovery"), language, width);
        // The short code is cleared first; typing on after it would mix the two codes.
        page->recoveryField()->lineEdit()->clear();
        QTest::keyClicks(page->recoveryField()->lineEdit(), kRecoveryCode);
        click(page, QStringLiteral("verifyRecovery"));
        QTRY_COMPARE(page->step(), Step::recoverySetup);
        shot(QStringLiteral("otp_recovery_setup"), language, width);
        click(page, QStringLiteral("continue"));
        shot(QStringLiteral("otp_recovery_backup"), language, width);
        click(page, QStringLiteral("savedConfirm"));
        click(page, QStringLiteral("checkCode"));
        QCOMPARE(page->step(), Step::recoveryCheck);
        shot(QStringLiteral("otp_recovery_check"), language, width);
    }
};

QTEST_MAIN(TestOtpCode2Page)
#include "test_otp_code2_page.moc"
