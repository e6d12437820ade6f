// The lock screen and the offer dialog with a scripted device authenticator;
// the main window's lifecycle reports; the lock pushed over the current page
// on return from the background; sign-out from the lock screen.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "services/api_request.h"
#include "ui_base/change.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/secret_clipboard.h"
#include "services/secure_store.h"
#include "support/memory_secure_store.h"
#include "support/scripted_device_authenticator.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "widgets/window_lifecycle.h"

namespace {
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}
AppLockService &lock()
{
    return AppLockService::instance();
}
const QString kUser = QStringLiteral("m-1");
} // namespace

class TestLockPage : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    std::shared_ptr<ScriptedDeviceAuthenticator> auth;
    std::shared_ptr<ManualLocalClock> clock;
    std::unique_ptr<Navigator> nav;

    Navigator *window(QWidget *first)
    {
        nav = std::make_unique<Navigator>();
        nav->resize(900, 760);
        nav->replaceAll(first, Transition::none());
        nav->show();
        QCoreApplication::processEvents();
        return nav.get();
    }
    QString shownNotice() const { return nav->noticeWidget() ? nav->noticeWidget()->accessibleDescription() : QString(); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
    }
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        auth = std::make_shared<ScriptedDeviceAuthenticator>();
        clock = std::make_shared<ManualLocalClock>();
        lock().setAuthenticator(auth);
        lock().setClock(clock);
        installAppLockScreens();
        secure->entries.clear();
        secure->failing = false;
        UserModel u = newUserModel();
        u.keyUser = kUser;
        u.name = QStringLiteral("Margot");
        store().setCurrentUser(u);
        store().setToken(QStringLiteral("bearer"));
    }
    void cleanup() { nav.reset(); }

    void unlocksAfterTheFirstFrame()
    {
        int unlocked = 0;
        auto *page = new LockPage([&] { ++unlocked; });
        QVERIFY(lock().isLockVisible());
        auth->holdPrompts = true;
        window(page);
        QTRY_COMPARE(auth->prompts, 1);
        QCOMPARE(auth->reasons.first(), QStringLiteral("Unlock Hearthbox"));
        QVERIFY(page->isBusy());
        QCOMPARE(page->findChild<QLabel *>("title")->text(), QStringLiteral("Hearthbox is locked"));
        // The button while the prompt is open: no second prompt.
        QTest::mouseClick(page->findChild<QWidget *>("unlock"), Qt::LeftButton);
        QCOMPARE(auth->prompts, 1);
        // The back action does not close the lock screen.
        QVERIFY(!nav->back());
        auth->finishPrompt();
        QTRY_COMPARE(unlocked, 1);
        QVERIFY(!lock().isLockVisible());
        QVERIFY(!page->isBusy());
    }

    void aRefusedPromptLeavesThePage()
    {
        int unlocked = 0;
        auth->answers = {false};
        auto *page = new LockPage([&] { ++unlocked; });
        window(page);
        QTRY_COMPARE(auth->prompts, 1);
        QTRY_VERIFY(!page->isBusy());
        nav->grab().save(hbtest::screenshotPath("lock", "dark", "en", 900));
        QCOMPARE(unlocked, 0);
        QVERIFY(lock().isLockVisible());
        QTest::mouseClick(page->findChild<QWidget *>("unlock"), Qt::LeftButton);
        QTRY_COMPARE(unlocked, 1);
        QCOMPARE(auth->prompts, 2);
    }

    void columnIsCentred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1000") << 1000 << 760;
        QTest::newRow("1280 x 720") << 1280 << 720;
        QTest::newRow("narrow") << 360 << 640;
    }
    void columnIsCentred()
    {
        // At most 380 wide, in the middle of the window at every width.
        QFETCH(int, width);
        QFETCH(int, height);
        auth->answers = {false};
        auto *page = new LockPage([] {});
        window(page);
        nav->resize(width, height);
        QTRY_VERIFY(!page->isBusy());
        QWidget *unlock = page->findChild<QWidget *>("unlock");
        QWidget *column = unlock->parentWidget();
        const QRect r(column->mapTo(nav.get(), QPoint()), column->size());
        QVERIFY2(r.width() <= 380 && r.width() >= std::min(380, width - 48) - 1, qPrintable(QString::number(r.width())));
        QVERIFY2(std::abs(r.center().x() - width / 2) <= 1, qPrintable(QString::number(r.x())));
        QVERIFY(QRect(QPoint(), nav->size()).contains(QRect(unlock->mapTo(nav.get(), QPoint()), unlock->size())));
        if (width == 1280)
            nav->grab().save(hbtest::screenshotPath("lock", "dark", "en", width));
    }

    void otherLanguages()
    {
        store().setLanguage(QStringLiteral("fr"));
        store().setDesignIndex(2);
        auth->holdPrompts = true;
        auto *page = new LockPage(nullptr);
        window(page);
        QCOMPARE(page->findChild<QLabel *>("title")->text(), QStringLiteral("Hearthbox est verrouillé"));
        nav->grab().save(hbtest::screenshotPath("lock", "light", "fr", 900));
        auth->finishPrompt();
        QTRY_VERIFY(!page->isBusy());
    }

    void returnFromTheBackgroundPushesTheLock()
    {
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("0");
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        secure->entries[AppLockService::delayPrefix + kUser] = QStringLiteral("0");
        auto *home = new Page;
        window(home);
        auth->holdPrompts = true;
        WindowLifecycleWatcher watcher(nav.get(), [](AppLifecycleState s) { lock().didChangeAppLifecycleState(s); });
        nav->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(watcher.isInBackground());
        clock->advance(15 * 1000);
        nav->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        QTRY_VERIFY(qobject_cast<LockPage *>(nav->top()));
        QCOMPARE(nav->depth(), 2);
        QTRY_COMPARE(auth->prompts, 1);
        auth->finishPrompt();
        QTRY_COMPARE(nav->depth(), 1);
        QCOMPARE(nav->top(), home);
        QVERIFY(!lock().isLockVisible());
    }

    void windowReports()
    {
        window(new Page);
        QList<AppLifecycleState> seen;
        WindowLifecycleWatcher watcher(nav.get(), [&](AppLifecycleState s) { seen.append(s); });
        // Losing the focus alone is "inactive"; getting it back, "resumed".
        QTRY_VERIFY(nav->isActiveWindow());
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!nav->isActiveWindow());
        QCOMPARE(seen, QList<AppLifecycleState>{AppLifecycleState::inactive});
        nav->activateWindow();
        QTRY_VERIFY(nav->isActiveWindow());
        QCOMPARE(seen, (QList<AppLifecycleState>{AppLifecycleState::inactive, AppLifecycleState::resumed}));
        other.hide();
        seen.clear();
        nav->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QCOMPARE(seen.mid(0, 2), (QList<AppLifecycleState>{AppLifecycleState::hidden, AppLifecycleState::paused}));
        seen.clear();
        nav->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<AppLifecycleState>{AppLifecycleState::resumed});
        seen.clear();
        nav->hide();
        nav->show();
        QCoreApplication::processEvents();
        // Focus reports come around it as the window system moves the focus.
        seen.removeAll(AppLifecycleState::inactive);
        QCOMPARE(seen.mid(0, 3), (QList<AppLifecycleState>{AppLifecycleState::hidden, AppLifecycleState::paused,
                                                           AppLifecycleState::resumed}));
    }

    void focusLossNeverLocks()
    {
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        secure->entries[AppLockService::delayPrefix + kUser] = QStringLiteral("0");
        window(new Page);
        WindowLifecycleWatcher watcher(nav.get(), [](AppLifecycleState s) { lock().didChangeAppLifecycleState(s); });
        QTRY_VERIFY(nav->isActiveWindow());
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!nav->isActiveWindow());
        clock->advance(3600 * 1000);
        nav->activateWindow();
        QTRY_VERIFY(nav->isActiveWindow());
        QCoreApplication::processEvents();
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!lock().isLockVisible());
    }

    // A secret the application put in the clipboard goes the moment the
    // lock shows, whichever way it comes (back from the background past the
    // delay, or the lock page telling the service), not at its clearing
    // 30 s on; text the member copied since stays. The real clipboard.
    void aCopiedSecretGoesWhenTheLockShows_data()
    {
        QTest::addColumn<bool>("fromTheBackground"); // else the lock page tells the service
        QTest::addColumn<bool>("copiedSince");
        QTest::newRow("back from the background") << true << false;
        QTest::newRow("back from the background, other text copied since") << true << true;
        QTest::newRow("the lock page shown") << false << false;
        QTest::newRow("the lock page shown, other text copied since") << false << true;
    }
    void aCopiedSecretGoesWhenTheLockShows()
    {
        QFETCH(bool, fromTheBackground);
        QFETCH(bool, copiedSince);
        auto timers = std::make_shared<ManualOneShotTimers>();
        SecretClipboardSlot::setSharedTimers(timers);
        const auto restore = qScopeGuard([] { SecretClipboardSlot::setSharedTimers(nullptr); });
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        secure->entries[AppLockService::delayPrefix + kUser] = QStringLiteral("0");
        // The service takes the secret back itself, before any screen shows.
        int presented = 0;
        lock().presentLock = [&presented] { ++presented; };
        QClipboard *board = QGuiApplication::clipboard();
        SecretClipboardSlot::editor().copy(QStringLiteral("key-0451"), true);
        SecretClipboardSlot::vault().copy(QStringLiteral("linden-street-2024"), true);
        QCOMPARE(board->text(), QStringLiteral("linden-street-2024"));
        if (copiedSince)
            board->setText(QStringLiteral("shopping list"));
        if (fromTheBackground) {
            lock().didChangeAppLifecycleState(AppLifecycleState::paused);
            clock->advance(15 * 1000);
            lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
            QTRY_VERIFY(lock().isLockVisible());
            QCOMPARE(presented, 1);
        } else {
            lock().setLockVisible(true);
        }
        QCOMPARE(board->text(), copiedSince ? QStringLiteral("shopping list") : QString());
        QCOMPARE(timers->pending(), 0);
        QVERIFY(!SecretClipboardSlot::vault().isArmed() && !SecretClipboardSlot::editor().isArmed());
        board->clear();
    }

    void signOutKeepsLanguageAndDesign()
    {
        store().setLanguage(QStringLiteral("fr"));
        store().setDesignIndex(2);
        store().setDateFormat(QStringLiteral("eu"));
        secure->entries[QStringLiteral("token")] = QStringLiteral("t");
        secure->entries[QStringLiteral("sessionSecret")] = QStringLiteral("s");
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        auth->holdPrompts = true;
        auto *page = new LockPage(nullptr);
        window(page);
        QTest::mouseClick(page->findChild<QWidget *>("sign_out"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QVERIFY(static_cast<Login2Page *>(nav->top())->signIn());
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->lastTransitionMs(), 1000);
        QCOMPARE(store().language(), QStringLiteral("fr"));
        QCOMPARE(store().designIndex(), 2);
        QCOMPARE(store().dateFormat(), QStringLiteral("usa"));
        QCOMPARE(store().token(), QString());
        QCOMPARE(secure->entries.keys(), QStringList{AppLockService::enabledPrefix + kUser});
        QVERIFY(!lock().isLockVisible());
        QCOMPARE(shownNotice(), QString());
        auth->finishPrompt();
    }

    void signOutWhenTheStoreFails()
    {
        auth->holdPrompts = true;
        auto *page = new LockPage(nullptr);
        window(page);
        secure->failing = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sign-out: the stored token"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sign-out: the stored session secret"));
        page->signOut();
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QCOMPARE(shownNotice(), QStringLiteral("The saved session could not be removed from this device."));
        auth->finishPrompt();
    }

    // The lock screen's Sign out while a sign-out's wait lies under the lock
    // (asked before the lock came): the wait shows again at once, on top,
    // naming the change, and its "Sign out now" signs out. Dismissed, the
    // lock screen stays as it was, the lock with it.
    void signOutOverACoveredWait_data()
    {
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("signs out now") << false;
        QTest::newRow("dismissed") << true;
    }
    void signOutOverACoveredWait()
    {
        QFETCH(bool, dismissed);
        secure->entries[QStringLiteral("token")] = QStringLiteral("t");
        secure->entries[QStringLiteral("sessionSecret")] = QStringLiteral("s");
        auth->holdPrompts = true;
        change::Outbox &outbox = change::Outbox::instance();
        const QString what = QStringLiteral("The comment on the task \u201CPaint the fence\u201D");
        const quint64 id = outbox.add(api::sessionEpoch(), QStringLiteral("task:t-1"), what);
        window(new QWidget);
        QCoro::Task<bool> first = appSignOut(0, QString());
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait")));
        // The lock comes over the wait.
        auto *page = new LockPage(nullptr);
        lock().setLockVisible(true);
        nav->push(page, Transition::none());
        QVERIFY(nav->isOnTop(page));

        QTest::mouseClick(page->findChild<QWidget *>("sign_out"), Qt::LeftButton);
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait"))
                    && nav->isOnTop(nav->findChild<QWidget *>(QStringLiteral("signOutWait"))));
        QCOMPARE(nav->findChildren<QWidget *>(QStringLiteral("signOutWait")).size(), 1);
        auto *list = nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list && list->text().contains(what));
        if (dismissed) {
            QTest::keyClick(nav->findChild<QWidget *>(QStringLiteral("signOutWait")), Qt::Key_Escape);
            QTRY_VERIFY(first.isReady());
            QTRY_VERIFY(nav->isOnTop(page));
            QVERIFY(lock().isLockVisible());
            QCOMPARE(store().token(), QStringLiteral("bearer"));
            QTRY_COMPARE(secure->entries.value(QStringLiteral("token")), QStringLiteral("t"));
            outbox.remove(id, std::nullopt);
        } else {
            QTest::mouseClick(nav->findChild<QWidget *>(QStringLiteral("signOutNow")), Qt::LeftButton);
            QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
            QTRY_VERIFY(first.isReady());
            QVERIFY(!secure->entries.contains(QStringLiteral("token")));
            QVERIFY(!lock().isLockVisible());
            QTRY_VERIFY(nav->isNoticeShown());
            QVERIFY2(nav->noticeMessage().contains(what), qPrintable(nav->noticeMessage()));
            outbox.remove(id, std::nullopt);
        }
        auth->finishPrompt();
    }

    void offerDialog_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("choice");
        QTest::newRow("enable") << "enable" << int(AppLockOfferChoice::enable);
        QTest::newRow("not now") << "not_now" << int(AppLockOfferChoice::later);
        QTest::newRow("never") << "never_ask" << int(AppLockOfferChoice::never);
    }
    void offerDialog()
    {
        QFETCH(QString, control);
        QFETCH(int, choice);
        window(new Page);
        std::optional<AppLockOfferChoice> answer;
        bool done = false;
        auto body = [&]() -> QCoro::Task<void> {
            answer = co_await showAppLockOffer();
            done = true;
        };
        auto running = body();
        QCoreApplication::processEvents();
        QWidget *dialog = nav->top();
        QCOMPARE(dialog->objectName(), QStringLiteral("appLockOffer"));
        if (control == QLatin1String("enable"))
            nav->grab().save(hbtest::screenshotPath("lock_offer", "dark", "en", 900));
        QTest::mouseClick(dialog->findChild<QWidget *>(control), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(answer);
        QCOMPARE(int(*answer), choice);
    }
};

QTEST_MAIN(TestLockPage)
#include "test_lock_page.moc"
