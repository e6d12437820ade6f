// Turning the second factor off against the stand-in backend: the code's
// rules, a refused code, a failed call (the code kept), the removal (which
// clears this device's skip flag so that the next sign-in offers the set-up
// again, and leaves even when that write fails), the two ways back
// without a call, the label tables and screenshots.
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include "app/admin/admin_page.h"
#include "app/login/login2_page.h"
#include "app/twofactor/disable_otp2_page.h"
#include "app/twofactor/otp_code2_page.h"
#include "app/twofactor/twofactor_labels.h"
#include "app/twofactor/twofactor_widgets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/secure_store.h"
#include "standin/standin_backend.h"
#include "support/busy_connections.h"
#include "support/guest_screen_driving.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
const QString kAna = QString::fromLatin1(standin::Backend::demoAdminEmail);
const QString kAnaKey = QStringLiteral("usr-ana");
const QString kFlag = QStringLiteral("needtwoauth_usr-ana");
const QByteArray kDeletePath = "/api/auth/deleteCodeOTPGoogle/";
const QByteArray kStatusPath = "/api/auth/checkCodeOTPGoogle";
const QByteArray kSecret(20, 'd');
} // namespace

class TestDisableOtp2Page : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<FixedConnectivity> online = std::make_shared<FixedConnectivity>(true);
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Navigator> nav;
    qint64 standinNow = 1'700'000'010;

    DisableOTP2Page *open(QSize size = QSize(1280, 860)) { return hbtest::openAlone(nav, new DisableOTP2Page, size); }
    template <typename T = QWidget>
    static T *child(DisableOTP2Page *page, const QString &name)
    {
        return hbtest::shownChild<T>(page->form(), name, page);
    }
    static void click(QWidget *w) { hbtest::clickCentre(w); }
    QString notice() const { return hbtest::noticeOf(nav, true); }
    int deletions()
    {
        int n = 0;
        for (const standin::RecordedRequest &r : backend.server().requests())
            n += r.path().startsWith(kDeletePath);
        return n;
    }
    int statusReads() { return int(backend.server().requestsTo(kStatusPath).size()); }
    bool hasAuthenticator()
    {
        return backend.withData([](standin::FamilyData &d) { return d.accounts[kAnaKey].hasSecondFactor(); });
    }
    QString currentCode() { return standin::Backend::totpCode(kSecret, standinNow); }

private slots:
    void initTestCase()
    {
        QVERIFY(hbtest::startGuestStandin(backend, online, secure));
        backend.setClock([this] { return standinNow; });
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        standinNow += 90;
        backend.withData([](standin::FamilyData &d) {
            standin::Account &a = d.accounts[kAnaKey];
            a.totpSecret = kSecret;
            a.lastTotpStep = -1;
        });
        backend.server().clearRequests();
        QVERIFY(hbtest::signInGuestSession(backend, kAna, kAnaKey));
        Clipboard::setInstance(std::make_unique<MemoryClipboard>());
    }
    void cleanup()
    {
        nav.reset();
        Clipboard::setInstance(nullptr);
        QTest::qWait(50);
    }
    void cleanupTestCase() { setConnectivity(nullptr); }

    void codeRules()
    {
        DisableOTP2Page *page = open();
        // Six digits start nothing by themselves.
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("123456"));
        QTest::qWait(100);
        QCOMPARE(deletions(), 0);
        QVERIFY(!page->isBusy());
        // Five digits: the length notice, nothing sent.
        page->otpInput()->clear();
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("12345"));
        click(child(page, QStringLiteral("disable")));
        QCOMPARE(notice(), QStringLiteral("A 6-digit code is required!"));
        QCOMPARE(deletions(), 0);
        // A refused code: the message, the boxes emptied and in error.
        QTest::keyClick(page->otpInput()->input(), Qt::Key_0);
        click(child(page, QStringLiteral("disable")));
        QTRY_COMPARE(deletions(), 1);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(notice(), QStringLiteral("The authentication code is invalid or has expired."));
        QVERIFY(page->codeText().isEmpty());
        QVERIFY(page->hasCodeError());
        QVERIFY(page->otpInput()->hasError());
        QTest::keyClick(page->otpInput()->input(), Qt::Key_4);
        QVERIFY(!page->hasCodeError());
        QVERIFY(!page->otpInput()->hasError());
        QVERIFY(hasAuthenticator());
        QCOMPARE(nav->top(), page);
    }

    void removalClearsTheSkipFlag()
    {
        secure->entries[kFlag] = QStringLiteral("YES");
        DisableOTP2Page *page = open();
        // A second press during the call does nothing.
        backend.server().setBehaviour(kDeletePath + "*", standin::Behaviour::holdRoute());
        QTest::keyClicks(page->otpInput()->input(), currentCode());
        click(child(page, QStringLiteral("disable")));
        QTRY_COMPARE(deletions(), 1);
        QVERIFY(page->isBusy());
        QVERIFY(child<GuestPrimaryButton>(page, QStringLiteral("disable"))->isBusy());
        page->disable();
        QCoreApplication::processEvents();
        QCOMPARE(deletions(), 1);
        backend.server().release(kDeletePath + "*");
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->lastTransitionMs(), 1000);
        QVERIFY(!hasAuthenticator());
        QCOMPARE(secure->entries.value(kFlag, QStringLiteral("missing")), QString());
        // No message of its own.
        QCOMPARE(notice(), QString());

        // The next sign-in on this device offers the set-up again.
        auto *otp = new OtpCode2Page(QStringLiteral("login"));
        nav->replaceAll(otp, Transition::none());
        QTRY_COMPARE(otp->step(), OtpCode2Page::Step::ask);
    }

    // A call that fails is no refusal: its reason, the six digits kept as
    // typed and not in error, the factor and the flag as they were.
    void failedCallKeepsTheCode_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error") << false << QStringLiteral("A server error occurred. Please try again later.");
        // The removal goes out once; its lost reply is a result not known,
        // until the factor's status, read again, shows it still on: nothing
        // was done, as when the connection is lost.
        QTest::newRow("connection lost before the removal") << true << QStringLiteral("No Internet connection.");
    }
    void failedCallKeepsTheCode()
    {
        QFETCH(bool, closed);
        QFETCH(QString, reason);
        secure->entries[kFlag] = QStringLiteral("YES");
        DisableOTP2Page *page = open();
        backend.server().setBehaviour(kDeletePath + "*", closed ? standin::Behaviour::close()
                                                                : standin::Behaviour::answer(500, "{}"));
        const QString code = currentCode();
        QTest::keyClicks(page->otpInput()->input(), code);
        click(child(page, QStringLiteral("disable")));
        QTRY_VERIFY(deletions() >= 1);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(deletions(), 1);
        QCOMPARE(notice(), reason);
        QCOMPARE(nav->top(), page);
        QCOMPARE(page->codeText(), code);
        QCOMPARE(page->otpInput()->text(), code);
        QVERIFY(!page->hasCodeError());
        QVERIFY(!page->otpInput()->hasError());
        QVERIFY(hasAuthenticator());
        QCOMPARE(secure->entries.value(kFlag), QStringLiteral("YES"));

        // The same code goes through once the service answers.
        backend.server().clearBehaviours();
        click(child(page, QStringLiteral("disable")));
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QVERIFY(!hasAuthenticator());
    }

    // The removal's answer lost or unreadable once the service removed the
    // factor: the page reads the factor's status and, finding it off, goes
    // on as after a success; when the status cannot be read either, the
    // result not known is told and the page stays, the code kept.
    void aLostAnswerReadsTheFactor_data()
    {
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("statusFails");
        QTest::addColumn<QString>("told");
        for (const hbtest::UnknownChangeReply &r :
             hbtest::unknownChangeReplies(R"({"error":"no","message":7})", R"({"error":false,"message":"[MSG024]"})")) {
            QTest::addRow("%s, status read", r.name) << r.reply << false << QString();
            QTest::addRow("%s, status not read", r.name) << r.reply << true << r.told;
        }
    }
    void aLostAnswerReadsTheFactor()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, statusFails);
        QFETCH(QString, told);
        secure->entries[kFlag] = QStringLiteral("YES");
        DisableOTP2Page *page = open();
        backend.server().setBehaviour(kDeletePath + "*", reply);
        if (statusFails)
            backend.server().setBehaviour(kStatusPath, standin::Behaviour::answer(500, "{}"));
        const QString code = currentCode();
        QTest::keyClicks(page->otpInput()->input(), code);
        click(child(page, QStringLiteral("disable")));
        QTRY_VERIFY(statusReads() >= 1);
        QVERIFY(!hasAuthenticator());
        if (!statusFails) {
            // As after a success: back to the administration, the device
            // flag cleared, nothing to tell.
            QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
            QCOMPARE(secure->entries.value(kFlag, QStringLiteral("missing")), QString());
            QCOMPARE(notice(), QString());
        } else {
            QTRY_VERIFY(!page->isBusy());
            QCOMPARE(notice(), told);
            QCOMPARE(nav->top(), page);
            QCOMPARE(page->codeText(), code);
            QVERIFY(!page->hasCodeError());
            QCOMPARE(secure->entries.value(kFlag), QStringLiteral("YES"));
        }
        QCOMPARE(deletions(), 1);
        QCOMPARE(statusReads(), 1);
    }

    // The screen left while the removal is on its way: it ends without the
    // screen, a lost answer decided by the factor's status read again with
    // no owner, and its end is told by name where the member is; a removal
    // the service made still clears the device flag.
    void aRemovalEndingAfterTheScreenWasLeftIsToldByName_data()
    {
        QTest::addColumn<standin::Behaviour>("reply");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("reads"); // of the factor's status
        QTest::addColumn<QString>("told");
        const QString name = QStringLiteral("The removal of the second factor");
        QTest::newRow("answered") << standin::Behaviour::holdRoute() << true << 0 << name + QStringLiteral(": done.");
        QTest::newRow("answer lost, removed") << standin::Behaviour::holdRouteThenClose() << true << 1
                                              << name + QStringLiteral(": done.");
        // Never answered: ended by the silence time-out, then read.
        QTest::newRow("answer lost, not removed") << standin::Behaviour::hold() << false << 1
                                                  << name + QStringLiteral(": not done.");
    }
    void aRemovalEndingAfterTheScreenWasLeftIsToldByName()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, removed);
        QFETCH(int, reads);
        QFETCH(QString, told);
        hbtest::SilenceTimeout quick(1);
        secure->entries[kFlag] = QStringLiteral("YES");
        QPointer<DisableOTP2Page> page = open();
        backend.server().setBehaviour(kDeletePath + "*", reply);
        QTest::keyClicks(page->otpInput()->input(), currentCode());
        click(child(page, QStringLiteral("disable")));
        QTRY_COMPARE(deletions(), 1);
        auto *elsewhere = new Page;
        nav->replaceAll(elsewhere, Transition::none());
        QTRY_VERIFY(page.isNull());
        if (removed)
            QCOMPARE(backend.server().release(kDeletePath + "*"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(notice(), told, 15000);
        QCOMPARE(nav->top(), elsewhere);
        QCOMPARE(hasAuthenticator(), !removed);
        QCOMPARE(statusReads(), reads);
        QCOMPARE(deletions(), 1);
        if (removed)
            QTRY_COMPARE(secure->entries.value(kFlag, QStringLiteral("missing")), QString());
        else
            QCOMPARE(secure->entries.value(kFlag), QStringLiteral("YES"));
        backend.server().release(kDeletePath + "*");
        backend.server().clearBehaviours();
    }

    // The factor is gone on the service when the device flag cannot be
    // written: the screen leaves all the same and says what was not kept.
    void aFailedFlagWriteStillLeaves()
    {
        secure->entries[kFlag] = QStringLiteral("YES");
        DisableOTP2Page *page = open();
        QTest::keyClicks(page->otpInput()->input(), currentCode());
        secure->failing = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DisableOTP2Page: the device flag could not be cleared: .*"));
        click(child(page, QStringLiteral("disable")));
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        secure->failing = false;
        QVERIFY(!hasAuthenticator());
        QCOMPARE(deletions(), 1);
        QCOMPARE(notice(), QStringLiteral("Two-factor authentication is off, but this device could not record it: the "
                                          "offer to set it up may not show at your next sign-in."));
    }

    void waysBackWithoutACall_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("back arrow") << "arrow";
        QTest::newRow("escape") << "escape";
    }
    void waysBackWithoutACall()
    {
        QFETCH(QString, way);
        secure->entries[kFlag] = QStringLiteral("YES");
        DisableOTP2Page *page = open();
        QTest::keyClicks(page->otpInput()->input(), currentCode());
        if (way == QLatin1String("cancel"))
            click(child(page, QStringLiteral("cancel")));
        else if (way == QLatin1String("arrow"))
            click(page->shell()->backControl());
        else
            QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(qobject_cast<AdminPage *>(nav->top()));
        QCOMPARE(deletions(), 0);
        QVERIFY(hasAuthenticator());
        QCOMPARE(secure->entries.value(kFlag), QStringLiteral("YES"));
    }

    void labelTables()
    {
        const QStringList en = hbtest::labelCodes(disableOtpLabelsEN());
        QCOMPARE(en.size(), 11);
        QCOMPARE(QSet<QString>(en.begin(), en.end()).size(), 11);
        QCOMPARE(hbtest::labelCodes(disableOtpLabelsFR()), en);
        QCOMPARE(hbtest::labelCodes(disableOtpLabelsES()), en);
        store().setLanguage(QStringLiteral("fr"));
        QCOMPARE(DisableOTP2Page::t(QStringLiteral("new_code_in")), QStringLiteral("Nouveau code dans {n} s"));
        QCOMPARE(DisableOTP2Page::t(QStringLiteral("back")), QStringLiteral("Retour"));
    }

    void screenshots_data()
    {
        hbtest::screenshotColumns();
        QTest::newRow("wide") << 1280 << 900 << 0 << "en";
        QTest::newRow("compact") << 420 << 900 << 0 << "en";
        QTest::newRow("wide light fr") << 1280 << 900 << 2 << "fr";
        QTest::newRow("compact pink es") << 420 << 900 << 1 << "es";
    }
    void screenshots()
    {
        const auto [width, height, designName, language] = hbtest::screenshotRow();
        DisableOTP2Page *page = open(QSize(width, height));
        QCOMPARE(child<WarningBox>(page, QStringLiteral("warningBox"))->title(), DisableOTP2Page::t(QStringLiteral("warning")));
        QTest::keyClicks(page->otpInput()->input(), QStringLiteral("48"));
        hbtest::settleReplaced();
        nav->grab().save(hbtest::screenshotPath("otp_disable", designName, language, width));
    }
};

QTEST_MAIN(TestDisableOtp2Page)
#include "test_disable_otp2_page.moc"
