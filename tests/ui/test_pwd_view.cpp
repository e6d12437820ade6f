// HB_TEST_WITH_ZXING: the Wi-Fi QR code is read back with ZXing-cpp.
// The vault entry viewer against the stand-in with the demo family signed
// in: decryption with the stored key, masks, copy through the clearing slot,
// links, the key cards and the road through the key set-up, the author's
// favourite (the vault read again after a lost reply) and editor, the Wi-Fi
// QR dialog and its size.
#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <ZXing/ReadBarcode.h>

#include "app/admin/key_setup2_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "app/pwd/pwd_edit2_page.h"
#include "app/pwd/pwd_star.h"
#include "services/api_request.h"
#include "app/pwd/pwd_view2_page.h"
#include "guest/guest_ui/guest_fields.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "services/clipboard.h"
#include "services/connectivity.h"
#include "services/secret_clipboard.h"
#include "services/storage_service.h"
#include "standin/standin_backend.h"
#include "support/sign_out_driving.h"
#include "support/accessible_walk.h"
#include "support/await_task.h"
#include "support/busy_connections.h"
#include "support/fake_link_launcher.h"
#include "support/memory_secure_store.h"
#include "support/test_paths.h"
#include "support/unknown_change_replies.h"
#include "ui_base/delay.h"
#include "ui_base/change.h"
#include "ui_base/motion.h"
#include "widgets/qr_view.h"

using hbtest::awaitTask;

namespace {

MemoryDataProvider &store() { return MemoryDataProvider::instance(); }

const QString kDataKey = QStringLiteral("mTiy/W3LlpMwwzWogQI4Umdc8yb4tGlc04EyMAZ3jBU=");
const QString kHunter2 = QStringLiteral("enc1:AAECAwQFBgcICQoLeIFPpCYfAO6/vFVlIBy9Y1BfJ3lhbE0=");
const QString kBullets = QStringLiteral("••••••••");

QString decodeQr(QrView *view)
{
    QImage picture(view->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int quiet = 4 * picture.width() / qMax(1, view->moduleCount()) + 4;
    QImage page(picture.size() + QSize(2 * quiet, 2 * quiet), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(quiet, quiet, picture);
    p.end();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(
        {page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum, int(page.bytesPerLine())}, hints);
    return r.isValid() ? QString::fromStdWString(r.text()) : QString();
}

} // namespace

class TestPwdView : public QObject {
    Q_OBJECT

    standin::Backend backend;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<ManualOneShotTimers> timers;
    MemoryClipboard *board = nullptr;
    hbtest::FakeLinkLauncher *launcher = nullptr;
    std::unique_ptr<Navigator> nav;
    std::optional<RouteResult<bool>> result;

    void signIn()
    {
        const auto session = backend.openSessionFor(QString::fromLatin1(standin::Backend::demoAdminEmail));
        QVERIFY(session);
        store().setToken(QString::fromLatin1(session->token));
        store().setSessionSecret(QString::fromLatin1(session->sessionSecret));
        store().setCurrentFamily(awaitTask(AppService().getFamily()));
        store().setCurrentUser(awaitTask(AppService().getUser()));
        backend.server().clearRequests();
    }
    void storeKey(const QString &dataKey = kDataKey)
    {
        const QString user = store().currentUser().keyUser;
        secure->entries.insert(StorageService::secretPrefix + user, QStringLiteral("c2VjdXJpdHk="));
        secure->entries.insert(StorageService::phrasePrefix + user, QStringLiteral("phrase"));
        secure->entries.insert(StorageService::dataKeyPrefix + user, dataKey);
    }
    PwdModel entry(const QString &type, const QList<std::pair<QString, QString>> &values, bool stored = true)
    {
        PwdModel e = newPwdModel();
        e.keyUser = store().currentUser().keyUser;
        e.keyFamily = store().currentFamily().keyFamily;
        e.keyPwdType = type;
        for (const auto &[k, v] : values)
            e.lstValues.append(LabelModel{k, v});
        if (stored) {
            e.keyPwd = awaitTask(AppService().postPwd(e)).key;
            backend.server().clearRequests();
        }
        return e;
    }
    PwdView2Page *open(const PwdModel &e, QSize size = QSize(1000, 800))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(size);
        nav->replaceAll(new Page, Transition::none());
        nav->show();
        auto *page = new PwdView2Page(e);
        result.emplace(nav->push<bool>(page, Transition::none()));
        [&] { QTRY_VERIFY(page->lock() != PwdView2Page::Lock::checking); }();
        QCoreApplication::processEvents();
        return page;
    }
    bool closed() const { return result && result->isFinished(); }
    std::optional<bool> closedWith() const { return result->await_resume(); }
    QString notice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }
    // Signs the member out while the star's change is held on its route, at
    // once through the wait's "Sign out now", then lets its reply go (lost).
    // The sign-in screen says `told` (the changes cut short, by name) and
    // nothing more: the change's end is not told there, and neither the
    // vault nor the activity log is asked for it.
    void signOutAtOnce(const QString &told, const QString &keyPwd)
    {
        auto &server = backend.server();
        QTRY_COMPARE(server.requestsTo("/api/app/postPwd/").size(), 1);
        const qsizetype reads = server.requestsTo("/api/app/getPwds/").size();
        const qsizetype logs = server.requestsTo("/api/app/postFamilyLog/").size();
        hbtest::signOutAtOnce(nav.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(nav->noticeMessage(), told);
        QCOMPARE(server.release("/api/app/postPwd/"), 1);
        server.waitUntilQuiet(300, 3000);
        QTRY_VERIFY(!PwdFavoriteChanges::instance().isUnderWay(keyPwd));
        QCoreApplication::processEvents();
        const QString shown = nav->isNoticeShown() ? nav->noticeMessage() : QString();
        QVERIFY2(shown.isEmpty() || shown == told, qPrintable(shown));
        QCOMPARE(server.requestsTo("/api/app/getPwds/").size(), reads);
        QCOMPARE(server.requestsTo("/api/app/postFamilyLog/").size(), logs);
    }
    void click(QWidget *w)
    {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QCoreApplication::processEvents();
    }
    void shoot(const QString &screen)
    {
        QCoreApplication::processEvents();
        QVERIFY(nav->grab().save(hbtest::screenshotPath(screen, QStringLiteral("default"), store().language(),
                                                        nav->width())));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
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
    void init()
    {
        MemoryDataProvider::resetForTests();
        secure->entries.clear();
        backend.server().clearBehaviours();
        Delay::setManualForTests(true);
        timers = std::make_shared<ManualOneShotTimers>();
        SecretClipboardSlot::setSharedTimers(timers);
        auto clipboard = std::make_unique<MemoryClipboard>();
        board = clipboard.get();
        Clipboard::setInstance(std::move(clipboard));
        auto links = std::make_unique<hbtest::FakeLinkLauncher>();
        launcher = links.get();
        LinkLauncher::setInstance(std::move(links));
        signIn();
    }
    void cleanup()
    {
        result.reset();
        nav.reset();
    }
    void cleanupTestCase()
    {
        SecretClipboardSlot::setSharedTimers(nullptr);
        Clipboard::setInstance(nullptr);
        LinkLauncher::setInstance(nullptr);
        setConnectivity(nullptr);
        SecureStore::setShared(nullptr);
    }

    void labelTablesMatch()
    {
        const QList<LabelModel> &en = pwdViewLabelsEN();
        QCOMPARE(en.size(), 23);
        for (const QList<LabelModel> *t : {&pwdViewLabelsFR(), &pwdViewLabelsES()}) {
            QCOMPARE(t->size(), en.size());
            for (int i = 0; i < en.size(); ++i)
                QCOMPARE(t->at(i).code, en[i].code);
        }
        // The star's own table, shared with home's passwords tab.
        const QList<LabelModel> &star = pwdStarLabelsEN();
        QCOMPARE(star.size(), 5);
        for (const QList<LabelModel> *t : {&pwdStarLabelsFR(), &pwdStarLabelsES()}) {
            QCOMPARE(t->size(), star.size());
            for (int i = 0; i < star.size(); ++i) {
                QCOMPARE(t->at(i).code, star[i].code);
                QVERIFY(!t->at(i).value.isEmpty());
            }
        }
    }

    void links_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("link"); // "" when nothing opens
        QTest::newRow("url without scheme") << "url" << "example.com/login" << "https://example.com/login";
        QTest::newRow("http kept") << "url" << "http://a.example" << "http://a.example";
        QTest::newRow("other scheme refused") << "url" << "ftp://files.example" << "";
        QTest::newRow("script refused") << "url" << "javascript://alert(1)" << "";
        QTest::newRow("phone") << "phone" << "+1 (555) 010-99 88" << "tel:+15550109988";
        QTest::newRow("phone without digits") << "phone" << "n/a" << "";
        QTest::newRow("email") << "email" << "ana@example.com" << "mailto:ana@example.com";
    }
    void links()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, link);
        const QUrl url = pwdFieldLink(kind, value);
        QCOMPARE(url.isValid() ? url.toString() : QString(), link);
    }

    void qrSide_data()
    {
        QTest::addColumn<int>("shortSide");
        QTest::addColumn<int>("side");
        QTest::newRow("400") << 400 << 280;
        QTest::newRow("250, the floor") << 250 << 180;
        QTest::newRow("1000, the ceiling") << 1000 << 320;
    }
    void qrSide()
    {
        QFETCH(int, shortSide);
        QFETCH(int, side);
        QCOMPARE(pwdWifiQrSide(shortSide), side);
    }

    void showsAndCopiesTheSecret()
    {
        storeKey();
        PwdView2Page *page = open(entry("website", {{"URL", "example.com"}, {"PASSWORD", kHunter2}}));
        QCOMPARE(page->lock(), PwdView2Page::Lock::none);
        QCOMPARE(page->title(), QStringLiteral("example.com"));
        QCOMPARE(page->shownValue("PASSWORD"), kBullets);
        QVERIFY(!page->hasRow("NOTES"));
        click(page->rowButton("PASSWORD", "reveal"));
        QCOMPARE(page->shownValue("PASSWORD"), QStringLiteral("hunter2"));
        shoot(QStringLiteral("pwd_view_website"));
        click(page->rowButton("PASSWORD", "reveal"));
        QCOMPARE(page->shownValue("PASSWORD"), kBullets);
        // Copying while masked copies the value, and it goes after 30 s.
        click(page->rowButton("PASSWORD", "copy"));
        QCOMPARE(board->value, QStringLiteral("hunter2"));
        QCOMPARE(notice(), QStringLiteral("Copied. The clipboard will be cleared in 30 seconds."));
        timers->advance(30000);
        QCOMPARE(board->value, QString());
        click(page->rowButton("URL", "copy"));
        QCOMPARE(notice(), QStringLiteral("Copied"));
        click(page->rowButton("URL", "open"));
        QCOMPARE(launcher->launched, QList<QUrl>({QUrl("https://example.com")}));
        click(page->findChild<QWidget *>("back"));
        QTRY_VERIFY(closed());
        QVERIFY(!closedWith());
    }

    // What a screen reader walks: every value under its field's name, a
    // masked one as "Hidden" until it is shown.
    void screenReadersHearTheValues()
    {
        storeKey();
        PwdView2Page *page = open(entry("wifi", {{"SSID", "Martin-Home"}, {"PASSWORD", kHunter2}}));
        QCOMPARE(page->lock(), PwdView2Page::Lock::none);
        auto spoken = [&] {
            QStringList out;
            QList<QAccessibleInterface *> todo = {QAccessible::queryAccessibleInterface(page)};
            while (!todo.isEmpty()) {
                QAccessibleInterface *node = todo.takeFirst();
                if (!node)
                    continue;
                if (!node->state().invisible)
                    out.append(node->text(QAccessible::Name) + QStringLiteral(" | ") +
                               node->text(QAccessible::Description));
                for (int i = 0; i < node->childCount(); ++i)
                    todo.append(node->child(i));
            }
            return out;
        };
        QStringList heard = spoken();
        QVERIFY2(heard.contains(QStringLiteral("Martin-Home | Network name")), qPrintable(heard.join(u'\n')));
        QVERIFY(heard.contains(QStringLiteral("Hidden | Password")));
        QVERIFY(!heard.join(u' ').contains(QStringLiteral("hunter2")));
        click(page->rowButton("PASSWORD", "reveal"));
        heard = spoken();
        QVERIFY(heard.contains(QStringLiteral("hunter2 | Password")));
        QVERIFY(!heard.contains(QStringLiteral("Hidden | Password")));
    }

    void oneChangedCharacterCannotBeRead()
    {
        storeKey();
        QString altered = kHunter2;
        altered[30] = altered[30] == u'A' ? u'B' : u'A';
        PwdView2Page *page = open(entry("website", {{"URL", "example.com"}, {"PASSWORD", altered}}));
        QCOMPARE(page->lock(), PwdView2Page::Lock::wrongKey);
        QCOMPARE(page->findChild<QWidget *>("wrongKeyCard")->accessibleName(),
                 QStringLiteral("This password can't be read on this device"));
        QCOMPARE(page->title(), QStringLiteral("Website / App"));
        QVERIFY(!page->findChild<QWidget *>("edit"));
        shoot(QStringLiteral("pwd_view_wrongkey"));
    }

    void noKeyThenAnotherKey()
    {
        PwdView2Page *page = open(entry("wifi", {{"SSID", "Home"}, {"PASSWORD", kHunter2}}));
        QCOMPARE(page->lock(), PwdView2Page::Lock::noKey);
        QCOMPARE(page->title(), QString());
        click(page->findChild<QWidget *>("setupKey"));
        QTRY_VERIFY(qobject_cast<KeySetup2Page *>(nav->top()));
        storeKey(QString::fromLatin1(QByteArray(32, 'z').toBase64()));
        nav->pop();
        QTRY_COMPARE(page->lock(), PwdView2Page::Lock::wrongKey);
        QCOMPARE(page->title(), QStringLiteral("Wi-Fi"));
    }

    void onlyTheAuthorEdits()
    {
        storeKey();
        PwdModel e = entry("wifi", {{"SSID", "Home"}}, false);
        e.keyUser = QStringLiteral("another-member");
        PwdView2Page *page = open(e);
        QCOMPARE(page->lock(), PwdView2Page::Lock::none);
        QVERIFY(!page->findChild<QWidget *>("favorite"));
        QVERIFY(!page->findChild<QWidget *>("edit"));
    }

    void unknownTypeShowsNothingButTheAuthorsButtons()
    {
        storeKey();
        PwdView2Page *page = open(entry("bogus", {{"X", kHunter2}}, false));
        QCOMPARE(page->lock(), PwdView2Page::Lock::none);
        QCOMPARE(page->title(), QString());
        QVERIFY(!page->findChild<QWidget *>("typeHeader"));
        QVERIFY(!page->findChild<QWidget *>("fieldsCard"));
        QVERIFY(page->findChild<QWidget *>("favorite"));
        QVERIFY(page->findChild<QWidget *>("edit"));
    }

    void favourite_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("stored") << true;
        QTest::newRow("refused") << false;
    }
    void favourite()
    {
        QFETCH(bool, accepted);
        storeKey();
        PwdView2Page *page = open(entry("wifi", {{"SSID", "Home"}}));
        if (!accepted)
            backend.server().setBehaviour("/api/app/postPwd/",
                                          standin::Behaviour::answer(200, R"({"key":"","error":true,"message":""})"));
        QCOMPARE(page->findChild<QWidget *>("favorite")->accessibleName(), QStringLiteral("Add to favorites"));
        click(page->findChild<QWidget *>("favorite"));
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(page->entry().isFavorite, accepted);
        QCOMPARE(page->isChanged(), accepted);
        QCOMPARE(page->findChild<QWidget *>("favorite")->accessibleName(),
                 accepted ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
        if (!accepted)
            QCOMPARE(notice(), QStringLiteral("Unable to update the favorite. Check your connection and try again."));
        // The back action closes a showing notice first.
        nav->hideNotice();
        nav->back();
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), accepted ? std::optional<bool>(true) : std::nullopt);
    }

    // A star whose flag was left not known is so in its session only: the
    // next session (another member's, or the same member's next sign-in)
    // starts with nothing kept of it.
    void aStarLeftNotKnownIsForgottenWithItsSession()
    {
        storeKey();
        const PwdModel e = entry("wifi", {{"SSID", "Home"}});
        PwdView2Page *page = open(e);
        auto &server = backend.server();
        // The star's read of the entry goes through; its change is taken by
        // the service, its reply lost, and the vault read after it fails.
        server.setBehaviour("/api/app/postPwd/", standin::Behaviour::holdRouteThenClose());
        QVERIFY(hbtest::clickButton(page->findChild<QAbstractButton *>("favorite")));
        QTRY_COMPARE(server.requestsTo("/api/app/postPwd/").size(), 1);
        server.setBehaviour("/api/app/getPwds/", standin::Behaviour::answer(500, "{}"));
        QCOMPARE(server.release("/api/app/postPwd/"), 1);
        QTRY_VERIFY(!page->isBusy());
        QCOMPARE(PwdFavoriteChanges::instance().notKnown(e.keyPwd), std::optional<bool>(true));
        server.clearBehaviours();
        api::endSession();
        QCOMPARE(PwdFavoriteChanges::instance().notKnown(e.keyPwd), std::nullopt);
        QVERIFY(!PwdFavoriteChanges::instance().isUnderWay(e.keyPwd));
    }

    void favouriteAfterAFailedReply_data() { hbtest::addVaultStarFailureRows(); }
    // A reply lost once the change went out may hide a stored flag: the
    // vault is read again and the star shows what the service holds, the
    // result is told as the read decided it, and the page closes as changed only when
    // the flag did change. When that read fails, or trickles past the
    // silence time-out, the star says that its flag is not known and asserts
    // neither, and it takes a press at once, which sets the flag the member
    // chose. A plain failure keeps the star and says so, without reading
    // again.
    // Signed out at once while the change is out, nothing of it is told on
    // the sign-in screen but that it was cut short, and its lost reply has
    // nothing read again or logged.
    void favouriteAfterAFailedReply()
    {
        QFETCH(standin::Behaviour, reply);
        QFETCH(bool, offline);
        QFETCH(bool, rereadFails);
        QFETCH(bool, rereadDrips);
        QFETCH(bool, byAction);
        QFETCH(bool, held);
        QFETCH(QString, told);
        QFETCH(bool, signOut);
        std::optional<hbtest::SilenceTimeout> quick;
        storeKey();
        const PwdModel e = entry("wifi", {{"SSID", "Home"}});
        PwdView2Page *page = open(e);
        auto &server = backend.server();
        const QByteArray vault = "/api/app/getPwds/";
        server.setBehaviour("/api/app/postPwd/", reply);
        // The star reads the entry before its change: that read is held
        // until it is out, so that only the vault read after the change
        // fails or trickles.
        const bool rereadBroken = rereadFails || rereadDrips;
        if (rereadBroken)
            server.setBehaviour(vault, standin::Behaviour::holdRoute());
        const auto online = qScopeGuard([] { setConnectivity(std::make_shared<FixedConnectivity>(true)); });
        if (offline)
            setConnectivity(std::make_shared<FixedConnectivity>(false));
        const qsizetype reads = server.requestsTo(vault).size();
        auto *star = page->findChild<QAbstractButton *>("favorite");
        QVERIFY(star);
        if (byAction)
            QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(star),
                                               QAccessibleActionInterface::pressAction()));
        else
            QVERIFY(hbtest::clickButton(star));
        if (rereadBroken) {
            QTRY_COMPARE(server.requestsTo(vault).size(), reads + 1);
            // The trickle must end within the silence time-out, made short
            // for the requests sent from here on.
            if (rereadDrips)
                quick.emplace(2);
            server.setBehaviour(vault, rereadFails ? standin::Behaviour::answer(500, "{}") : hbtest::tricklingReply());
            QCOMPARE(server.release(vault), 1);
        }
        if (signOut) {
            signOutAtOnce(told + QStringLiteral(" Adding \u201CHome\u201D to favorites"), e.keyPwd);
            return;
        }
        QTRY_VERIFY(!page->isBusy());
        if (told.isEmpty()) {
            QVERIFY(!nav->isNoticeShown());
        } else {
            QCOMPARE(notice(), told);
            QVERIFY2(hbtest::alertReads(nav.get(), told), qPrintable(hbtest::shownAlerts(nav.get()).join(u';')));
        }
        QCOMPARE(page->entry().isFavorite, held);
        const bool known = !rereadFails && !rereadDrips;
        QCOMPARE(hbtest::accessibleName(page->findChild<QWidget *>("favorite")),
                 !known ? QStringLiteral("Favorite state not known")
                 : held ? QStringLiteral("Remove from favorites")
                        : QStringLiteral("Add to favorites"));
        if (!known) {
            // Neither flag: what a press does, the flag the member chose.
            auto *unsure = page->findChild<QAbstractButton *>("favorite");
            QCOMPARE(QAccessible::queryAccessibleInterface(unsure)->text(QAccessible::Description),
                     QStringLiteral("Press to add it to favorites."));
            QCOMPARE(unsure->toolTip(), QStringLiteral("Favorite state not known. Press to add it to favorites."));
            QVERIFY(unsure->isEnabled());
            shoot(QStringLiteral("pwd_view_star_not_known"));
        }
        QCOMPARE(server.requestsTo("/api/app/postPwd/").size(), offline ? 0 : 1);
        // The star reads the entry before its change (not offline); only a
        // result not known reads the vault again, once.
        QFETCH(bool, reread);
        server.waitUntilQuiet(100);
        QCOMPARE(server.requestsTo(vault).size() - reads, (offline ? 0 : 1) + (reread ? 1 : 0));
        if (!known) {
            // Usable at once: a press sets the flag the member chose.
            server.clearBehaviours();
            nav->hideNotice();
            auto *again = page->findChild<QAbstractButton *>("favorite");
            if (byAction)
                QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(again),
                                                   QAccessibleActionInterface::pressAction()));
            else
                QVERIFY(hbtest::clickButton(again));
            QTRY_VERIFY(!page->isBusy() && page->findChild<QWidget *>("favorite")
                        && hbtest::accessibleName(page->findChild<QWidget *>("favorite"))
                               == QLatin1String("Remove from favorites"));
            QCOMPARE(server.requestsTo("/api/app/postPwd/").size(), 2);
            QCOMPARE(server.requestsTo("/api/app/postPwd/").last().json().value("isFavorite", false), true);
            QVERIFY(page->entry().isFavorite);
            QVERIFY(notice().isEmpty());
            held = true;
        }
        if (!rereadFails || !known) {
            // The star shows what the service holds.
            server.clearBehaviours();
            setConnectivity(std::make_shared<FixedConnectivity>(true));
            bool serviceHolds = false;
            for (const PwdModel &p : awaitTask(AppService().getPwds()))
                if (p.keyPwd == e.keyPwd)
                    serviceHolds = p.isFavorite;
            QCOMPARE(serviceHolds, held);
        }
        // The list under the page hears of a flag that changed.
        nav->hideNotice();
        nav->back();
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), held ? std::optional<bool>(true) : std::nullopt);
    }

    // A star pressed while an earlier change of the entry is under way (an
    // editor's save left before its end) waits for it, saying so, and then
    // sets the flag on the entry as the service holds it: what the earlier
    // change stored stays.
    void starWaitsForAnEarlierChangeOfTheEntry()
    {
        storeKey();
        const PwdModel e = entry("wifi", {{"SSID", "Home"}});
        PwdView2Page *page = open(e);
        auto &server = backend.server();
        auto earlier = std::make_unique<change::Change>(QStringLiteral("vault:") + e.keyPwd,
                                                        QStringLiteral("The earlier change"), QPointer<QObject>());
        QVERIFY(awaitTask(earlier->turn()));
        QVERIFY(hbtest::clickButton(page->findChild<QAbstractButton *>("favorite")));
        QTRY_COMPARE(notice(), change::t(QStringLiteral("waiting")));
        QVERIFY(page->isBusy());
        server.waitUntilQuiet(100);
        QCOMPARE(server.requestsTo("/api/app/postPwd/").size(), 0);
        // What the earlier change stored, then its end.
        PwdModel saved = e.deepCopy();
        saved.lstValues = {LabelModel{QStringLiteral("SSID"), QStringLiteral("Office")}};
        QVERIFY(!awaitTask(AppService().postPwd(saved)).key.isEmpty());
        backend.server().clearRequests();
        awaitTask(change::settle(*earlier, change::Fate::Done, {}, std::nullopt));
        earlier.reset();
        QTRY_VERIFY(!page->isBusy());
        const QList<standin::RecordedRequest> posts = server.requestsTo("/api/app/postPwd/");
        QCOMPARE(posts.size(), 1);
        const Json body = posts.first().json();
        QCOMPARE(body.value("isFavorite", false), true);
        QCOMPARE(QString::fromStdString(body["lstValues"][0].value("value", std::string())), QStringLiteral("Office"));
        QVERIFY(page->entry().isFavorite);
        QCOMPARE(hbtest::accessibleName(page->findChild<QWidget *>("favorite")), QStringLiteral("Remove from favorites"));
    }

    // The star sends the whole entry with its flag: it is set on the entry
    // as the service holds it when the change goes out, so that a change of
    // another field made on the service after the page read the vault (on
    // another device, say), and never read here, is kept.
    void starKeepsAChangeNotRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("a value") << QStringLiteral("lstValues");
        QTest::newRow("the members it is shared with") << QStringLiteral("sharedKeyUsers");
    }
    void starKeepsAChangeNotRead()
    {
        QFETCH(QString, field);
        storeKey();
        const PwdModel e = entry("wifi", {{"SSID", "Home"}});
        PwdView2Page *page = open(e);
        const bool values = field == QLatin1String("lstValues");
        const auto held = [&] {
            return backend.withData([&](standin::FamilyData &d) {
                for (const Json &p : d.pwds)
                    if (QString::fromStdString(p.value("keyPwd", std::string())) == e.keyPwd)
                        return p;
                return Json();
            });
        };
        backend.withData([&](standin::FamilyData &d) {
            for (Json &p : d.pwds)
                if (QString::fromStdString(p.value("keyPwd", std::string())) == e.keyPwd) {
                    if (values)
                        p["lstValues"][0]["value"] = "Office";
                    else
                        p["sharedKeyUsers"] = Json::array({"usr-ben"});
                }
        });
        QVERIFY(hbtest::clickButton(page->findChild<QAbstractButton *>("favorite")));
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(notice().isEmpty());
        QVERIFY(page->entry().isFavorite);
        const Json now = held();
        QCOMPARE(now.value("isFavorite", false), true);
        if (values)
            QCOMPARE(QString::fromStdString(now["lstValues"][0].value("value", std::string())), QStringLiteral("Office"));
        else
            QVERIFY(now["sharedKeyUsers"] == Json::array({"usr-ben"}));
    }

    void editRoundTrip()
    {
        storeKey();
        PwdView2Page *page = open(entry("wifi", {{"SSID", "Home"}}));
        click(page->findChild<QWidget *>("edit"));
        QTRY_VERIFY(qobject_cast<PwdEdit2Page *>(nav->top()));
        auto *editor = qobject_cast<PwdEdit2Page *>(nav->top());
        QTRY_COMPARE(editor->lock(), PwdEdit2Page::Lock::none);
        editor->requestBack();
        QTRY_COMPARE(nav->top(), page);
        QVERIFY(!closed());
        click(page->findChild<QWidget *>("edit"));
        QTRY_VERIFY(qobject_cast<PwdEdit2Page *>(nav->top()));
        editor = qobject_cast<PwdEdit2Page *>(nav->top());
        QTRY_COMPARE(editor->lock(), PwdEdit2Page::Lock::none);
        editor->save();
        QTRY_VERIFY(closed());
        QCOMPARE(closedWith(), std::optional<bool>(true));
    }

    void wifiQr_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("side");
        QTest::newRow("400 high") << QSize(1000, 400) << 280;
        QTest::newRow("250 high") << QSize(1000, 250) << 180;
        QTest::newRow("1000 high") << QSize(1200, 1000) << 320;
    }
    void wifiQr()
    {
        QFETCH(QSize, window);
        QFETCH(int, side);
        storeKey();
        PwdView2Page *page = open(entry("wifi", {{"SSID", " Home "}, {"PASSWORD", kHunter2}, {"SECURITY", "WPA2"}}),
                                  window);
        click(page->findChild<QWidget *>("wifiQrButton"));
        QTRY_VERIFY(nav->top() && nav->top()->objectName() == QLatin1String("wifiQrDialog"));
        auto *qr = nav->top()->findChild<QrView *>("wifiQr");
        QVERIFY(qr);
        QCOMPARE(qr->width(), side);
        QCOMPARE(qr->data(), QStringLiteral("WIFI:T:WPA;S:Home;P:hunter2;;"));
        QCOMPARE(decodeQr(qr), QStringLiteral("WIFI:T:WPA;S:Home;P:hunter2;;"));
        if (side == 320)
            shoot(QStringLiteral("pwd_view_wifi_qr"));
        click(nav->top()->findChild<QWidget *>("wifiQrClose"));
        QTRY_COMPARE(nav->top(), page);
    }

    void noQrWithoutNetworkName_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
    }
    void noQrWithoutNetworkName()
    {
        QFETCH(QString, ssid);
        storeKey();
        PwdView2Page *page = open(entry("wifi", {{"SSID", ssid}, {"PASSWORD", kHunter2}}, false));
        QCOMPARE(page->lock(), PwdView2Page::Lock::none);
        QVERIFY(!page->findChild<QWidget *>("wifiQrButton"));
        QCOMPARE(page->hasRow("SSID"), !ssid.isEmpty());
    }
};

QTEST_MAIN(TestPwdView)
#include "test_pwd_view.moc"
