// The lock screen and the offer dialog with a scripted device authenticator;
// the main window's lifecycle reports; the lock pushed over the current page
// at the delay while the window is away, or on its return; sign-out from the
// lock screen.
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/lock/lock_page.h"
#include "app/login/login2_page.h"
#include "app/shell/app_sign_out.h"
#include "services/api_request.h"
#include "ui_base/change.h"
#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "services/secret_clipboard.h"
#include "services/secure_store.h"
#include "support/accessibility_active.h"
#include "support/accessible_walk.h"
#include "support/memory_secure_store.h"
#include "support/scripted_device_authenticator.h"
#include "support/test_paths.h"
#include "ui_base/delay.h"
#include "ui_base/motion.h"
#include "ui_base/ui_helpers.h"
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

// An assistive tool that listens, as the platform's bridge hears Qt while a
// client is attached: every event, with what the bridge sends of it and what
// the client reads of the node it names right away (the text a text event
// carries; the node's name, description, value, text and actions), and the
// node kept by id, as a client keeps the path the event gave it.
struct EventListener {
    bool listening = false;
    QStringList heard;
    QList<QAccessible::Id> nodes;
};
EventListener &listener()
{
    static EventListener l;
    return l;
}

QString readOf(QAccessibleInterface *iface)
{
    return hbtest::accessibleLine(iface);
}

void hearEvent(QAccessibleEvent *event)
{
    EventListener &l = listener();
    if (!l.listening)
        return;
    QStringList carried{QString::number(int(event->type()))};
    switch (event->type()) {
    case QAccessible::TextInserted:
        carried << static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        carried << static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        carried << static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted()
                << static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
        break;
    case QAccessible::ValueChanged:
        carried << static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
        break;
    default:
        break;
    }
    if (QAccessibleInterface *iface = event->accessibleInterface(); iface && iface->isValid()) {
        carried << readOf(iface);
        l.nodes.append(QAccessible::uniqueId(iface));
    }
    l.heard << carried.join(u'|');
}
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

    // The lock on (no delay) and an absence past it: the lock comes as on
    // the window's return, its prompt held open.
    void lockNow()
    {
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        secure->entries[AppLockService::delayPrefix + kUser] = QStringLiteral("0");
        auth->holdPrompts = true;
        QCoro::Task<void> check = lock().checkOnResume(20 * 1000);
        QTRY_VERIFY(check.isReady());
        QVERIFY(nav->isLocked());
        QVERIFY(qobject_cast<LockPage *>(nav->top()));
        QVERIFY(lock().isLockVisible());
        QTRY_COMPARE(auth->openPrompts, 1);
    }
    // Every line an accessibility client reads anywhere in the application
    // that holds one of `texts`.
    static QStringList readable(const QStringList &texts)
    {
        QStringList found;
        for (const QString &text : texts)
            found += hbtest::accessibleLinesWith(text);
        return found;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setInstantForTests(true);
        Delay::setManualForTests(true);
        SecureStore::setShared(secure);
        // Beneath every handler the application installs, as the bridge is.
        QAccessible::installUpdateHandler(hearEvent);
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

    // Minimised past the delay and left there: the lock comes at the delay,
    // the window still away, so that from then on the whole tree holds
    // nothing of the family and nothing beneath acts; the device's prompt
    // waits for the window's return, which finds the lock already there and
    // brings no second one. Back before the delay, nothing locks, then or
    // later.
    void theLockComesAtTheDelayWhileAway_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<qint64>("thresholdMs");
        QTest::addColumn<bool>("backBefore");
        QTest::newRow("15 s") << "0" << qint64(15 * 1000) << false;
        QTest::newRow("5 min") << "5" << qint64(5 * 60 * 1000) << false;
        QTest::newRow("15 s, back before") << "0" << qint64(15 * 1000) << true;
    }
    void theLockComesAtTheDelayWhileAway()
    {
        QFETCH(QString, delay);
        QFETCH(qint64, thresholdMs);
        QFETCH(bool, backBefore);
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        secure->entries[AppLockService::delayPrefix + kUser] = delay;
        const QString title = QStringLiteral("Renew the car insurance");
        const QString mail = QStringLiteral("ana.family@example.org");
        auto *home = new Page;
        auto *col = new QVBoxLayout(home);
        col->addWidget(new QLabel(title));
        col->addWidget(new QLabel(mail));
        auto *unstar = new QPushButton(QStringLiteral("Remove from favorites"));
        col->addWidget(unstar);
        int presses = 0;
        connect(unstar, &QPushButton::clicked, this, [&] { ++presses; });
        window(home);
        int presented = 0;
        const std::function<void()> present = lock().presentLock;
        lock().presentLock = [&presented, present] {
            ++presented;
            present();
        };
        auth->holdPrompts = true;
        WindowLifecycleWatcher watcher(nav.get(), [](AppLifecycleState s) { lock().didChangeAppLifecycleState(s); });
        nav->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QVERIFY(watcher.isInBackground());
        clock->advance(thresholdMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!nav->isLocked());
        QVERIFY(!readable({title}).isEmpty());
        if (backBefore) {
            nav->setWindowState(Qt::WindowNoState);
            QCoreApplication::processEvents();
            QVERIFY(!watcher.isInBackground());
            clock->advance(3600 * 1000);
            QCoreApplication::processEvents();
            QVERIFY(!nav->isLocked());
            QCOMPARE(presented, 0);
            QVERIFY(!lock().isLockVisible());
            QCOMPARE(nav->top(), home);
            QCOMPARE(auth->prompts, 0);
            return;
        }
        clock->advance(1);
        QTRY_VERIFY(nav->isLocked());
        QCOMPARE(presented, 1);
        QVERIFY(watcher.isInBackground());
        QVERIFY(qobject_cast<LockPage *>(nav->top()));
        QVERIFY(lock().isLockVisible());
        // Still away: nothing of the family is readable or operable.
        QVERIFY2(readable({title, mail}).isEmpty(), qPrintable(readable({title, mail}).join(u'\n')));
        QVERIFY(!hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(unstar),
                                            QAccessibleActionInterface::pressAction()));
        QCOMPARE(presses, 0);
        // The prompt waits for the member's return.
        QCoreApplication::processEvents();
        QCOMPARE(auth->prompts, 0);
        clock->advance(3600 * 1000);
        QCoreApplication::processEvents();
        QCOMPARE(presented, 1);

        nav->setWindowState(Qt::WindowNoState);
        QCoreApplication::processEvents();
        QVERIFY(!watcher.isInBackground());
        QTRY_COMPARE(auth->prompts, 1);
        QCOMPARE(presented, 1);
        QCOMPARE(nav->depth(), 2);
        QVERIFY(readable({title, mail}).isEmpty());
        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
        QCOMPARE(nav->top(), home);
        QVERIFY(!readable({title}).isEmpty());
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
    // counting the change without naming it, and its "Sign out now" signs
    // out, the sign-in counting what it cut. Dismissed, the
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
        nav->lock(page);
        QVERIFY(nav->isOnTop(page));

        QTest::mouseClick(page->findChild<QWidget *>("sign_out"), Qt::LeftButton);
        QTRY_VERIFY(nav->findChild<QWidget *>(QStringLiteral("signOutWait"))
                    && nav->isOnTop(nav->findChild<QWidget *>(QStringLiteral("signOutWait"))));
        QCOMPARE(nav->findChildren<QWidget *>(QStringLiteral("signOutWait")).size(), 1);
        // Over the lock the wait counts the changes and names none.
        auto *list = nav->findChild<QLabel *>(QStringLiteral("signOutWaitList"));
        QVERIFY(list);
        QCOMPARE(list->text(), QStringLiteral("\u2022 1 change"));
        QVERIFY(!list->accessibleDescription().contains(what));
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
            QCOMPARE(nav->noticeMessage(),
                     QStringLiteral("You signed out before these changes ended, and they may not have been made: 1 change"));
            outbox.remove(id, std::nullopt);
        }
        auth->finishPrompt();
    }

    // The family's data beneath the lock, wherever it lies: on the page, in
    // a dialog, a sheet or a page over it, in another window (a file
    // dialog). Locked, a walk of the whole accessibility tree (shown or not)
    // reads none of it, a reference a client took before reaches nothing,
    // a fresh one has no action and no text, and keys and clicks reach
    // nothing; the other window is closed, as its Cancel closes it, and one
    // asked for beneath the lock closes at once. Unlocked, it is all back
    // as it was, typed text and focus included.
    void lockedHoldsNoViewOfTheFamily_data()
    {
        QTest::addColumn<QString>("over");
        for (const char *row : {"nothing", "dialog", "sheet", "page", "file dialog"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void lockedHoldsNoViewOfTheFamily()
    {
        QFETCH(QString, over);
        const QString title = QStringLiteral("Renew the car insurance");
        const QString secret = QStringLiteral("linden-street-2024");
        const QString mail = QStringLiteral("ana.family@example.org");
        auto *home = new Page;
        auto *col = new QVBoxLayout(home);
        auto *label = new QLabel(title);
        col->addWidget(label);
        auto *field = new QLineEdit;
        field->setAccessibleName(QStringLiteral("Password"));
        col->addWidget(field);
        auto *done = new QPushButton(QStringLiteral("Completed"));
        col->addWidget(done);
        int presses = 0;
        connect(done, &QPushButton::clicked, this, [&] { ++presses; });
        window(home);
        nav->activateWindow();
        QTRY_VERIFY(nav->isActiveWindow());
        field->setFocus();
        QTest::keyClicks(field, secret);
        QPointer<QFileDialog> files;
        if (over == QLatin1String("dialog")) {
            nav->showDialog(new QLabel(mail));
        } else if (over == QLatin1String("sheet")) {
            nav->showBottomSheet(new QLabel(mail));
        } else if (over == QLatin1String("page")) {
            auto *page = new Page;
            (new QVBoxLayout(page))->addWidget(new QLabel(mail));
            nav->push(page, Transition::none());
        } else if (over == QLatin1String("file dialog")) {
            files = new QFileDialog(nav.get(), mail);
            files->setOption(QFileDialog::DontUseNativeDialog);
            // As the file picker keeps it: until it is answered.
            connect(files, &QDialog::finished, files, &QObject::deleteLater);
            files->setWindowModality(Qt::WindowModal);
            files->open();
            QTRY_VERIFY(files->isVisible());
        }
        QCoreApplication::processEvents();
        // Unlocked, the walk reads it all (shown or not).
        QVERIFY(!readable({title}).isEmpty());
        QVERIFY(!readable({secret}).isEmpty());
        if (over != QLatin1String("nothing"))
            QVERIFY(!readable({mail}).isEmpty());
        const QAccessible::Id doneId = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(done));
        const QAccessible::Id fieldId = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(field));
        QList<int> filesFinished;
        if (files)
            connect(files, &QDialog::finished, this, [&](int result) { filesFinished << result; });

        lockNow();
        QVERIFY2(readable({title, secret, mail}).isEmpty(), qPrintable(readable({title, secret, mail}).join(u'\n')));
        QVERIFY(!QAccessible::accessibleInterface(doneId));
        QVERIFY(!QAccessible::accessibleInterface(fieldId));
        QAccessibleInterface *doneNow = QAccessible::queryAccessibleInterface(done);
        QVERIFY(!hbtest::doAccessibleAction(doneNow, QAccessibleActionInterface::pressAction()));
        QAccessibleInterface *fieldNow = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(fieldNow->text(QAccessible::Value), QString());
        QVERIFY(!fieldNow->editableTextInterface() && !fieldNow->textInterface());
        fieldNow->setText(QAccessible::Value, QStringLiteral("typed"));
        QTest::keyClicks(nav.get(), QStringLiteral("zz"));
        QTest::keyClick(nav.get(), Qt::Key_Space);
        QCOMPARE(field->text(), secret);
        QCOMPARE(presses, 0);
        QVERIFY(!label->isVisible() && !field->isVisible() && !done->isVisible());
        QVERIFY(done->window() != nav->window());
        if (files) {
            QTRY_VERIFY(!files);
            QCOMPARE(filesFinished, QList<int>{int(QDialog::Rejected)});
        }
        // A window asked for beneath the lock closes at once.
        auto *asked = new QFileDialog(done, mail);
        asked->setOption(QFileDialog::DontUseNativeDialog);
        asked->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QFileDialog> askedAlive(asked);
        asked->open();
        QTRY_VERIFY(!askedAlive || !askedAlive->isVisible());
        // The keys come back to the lock screen.
        QTRY_COMPARE(QApplication::activeWindow(), nav.get());
        QVERIFY(nav->lockPage()->isAncestorOf(QApplication::focusWidget())
                || nav->lockPage() == QApplication::focusWidget());
        QVERIFY(readable({title, secret, mail}).isEmpty());
        nav->grab().save(hbtest::screenshotPath("lock_over_family", "dark", "en", 900));

        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
        QVERIFY(!lock().isLockVisible());
        QCOMPARE(field->text(), secret);
        QCOMPARE(done->window(), nav->window());
        if (over == QLatin1String("nothing")) {
            QVERIFY(field->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), field);
        } else if (over == QLatin1String("file dialog")) {
            QVERIFY(field->isVisible());
            QTRY_VERIFY(home == QApplication::focusWidget() || home->isAncestorOf(QApplication::focusWidget()));
        } else {
            QVERIFY(!readable({mail}).isEmpty());
            nav->pop();
            QTRY_VERIFY(field->isVisible());
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Value), secret);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(done),
                                           QAccessibleActionInterface::pressAction()));
        QCOMPARE(presses, 1);
    }

    // What runs beneath the lock meanwhile (a reply that ends a page, the
    // side menu's replaceAll, a page, dialog or sheet opened, the back key)
    // acts beneath it: the lock stays on top, the lock service knows it
    // shows, and what came is out of reach; after the unlock it shows, and
    // the next absence locks again. A lock page that goes otherwise tells
    // the lock service too.
    void onlyTheUnlockEndsTheLock_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("depthAfter");
        QTest::addColumn<bool>("addedOnTop");
        QTest::newRow("replace all") << "replace all" << 1 << true;
        QTest::newRow("pop") << "pop" << 1 << false;
        QTest::newRow("close route") << "close route" << 2 << false;
        QTest::newRow("back") << "back" << 2 << false;
        QTest::newRow("push") << "push" << 3 << true;
        QTest::newRow("dialog") << "dialog" << 3 << true;
        QTest::newRow("sheet") << "sheet" << 3 << true;
        QTest::newRow("lock page deleted") << "delete" << 2 << false;
    }
    void onlyTheUnlockEndsTheLock()
    {
        QFETCH(QString, act);
        QFETCH(int, depthAfter);
        QFETCH(bool, addedOnTop);
        auto *home = new Page;
        window(home);
        auto *editor = new Page;
        nav->push(editor, Transition::none());
        lockNow();
        QWidget *lockPage = nav->lockPage();
        const QString secret = QStringLiteral("Tax notice 2026");
        QPointer<QLabel> added = new QLabel(secret);
        if (act == QLatin1String("replace all"))
            nav->replaceAll(added, Transition::fade(250));
        else if (act == QLatin1String("pop"))
            nav->pop();
        else if (act == QLatin1String("close route"))
            QVERIFY(!nav->closeRoute(lockPage));
        else if (act == QLatin1String("back"))
            QTest::keyClick(nav.get(), Qt::Key_Escape);
        else if (act == QLatin1String("push"))
            nav->push(added, Transition::fade(300));
        else if (act == QLatin1String("dialog"))
            nav->showDialog(added);
        else if (act == QLatin1String("sheet"))
            nav->showBottomSheet(added);
        if (!addedOnTop)
            delete added;
        QCoreApplication::processEvents();
        if (act == QLatin1String("delete")) {
            delete lockPage;
            QVERIFY(!nav->isLocked());
            QVERIFY(!lock().isLockVisible());
            QVERIFY(editor->isVisible());
        } else {
            QVERIFY(nav->isLocked());
            QCOMPARE(nav->top(), lockPage);
            QVERIFY(lock().isLockVisible());
            QVERIFY(readable({secret}).isEmpty());
            QVERIFY(!added || !added->isVisible());
            auth->finishPrompt();
            QTRY_VERIFY(!nav->isLocked());
            QVERIFY(!lock().isLockVisible());
        }
        QCOMPARE(nav->depth(), depthAfter);
        if (addedOnTop) {
            QVERIFY(added);
            QCOMPARE(nav->top(), added.data());
            QVERIFY(added->isVisible());
        }
        // The next absence locks again.
        auth->finishPrompt();
        QTRY_COMPARE(auth->openPrompts, 0);
        lockNow();
        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
    }

    // A reply that lands while the lock shows rebuilds a view beneath it (an
    // answer to a question with its sources, a task page with a comment):
    // the screen makes its new widgets without a parent, names and fills
    // them, then puts them beneath the lock, and goes on filling them there.
    // Nothing of them reaches an assistive tool: not the events a listener
    // hears (the text they carry, the node they name), not an interface
    // taken before they were put beneath or asked for after, not a walk of
    // the tree; pressing what the events and the interfaces handed over does
    // nothing. Unlocked, they read, act and are heard as usual.
    void aViewRebuiltBeneathTheLockIsOutOfReach_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *row : {"added to the page", "in a container added to the page", "a page pushed", "a dialog",
                                "a page in place of all"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void aViewRebuiltBeneathTheLockIsOutOfReach()
    {
        QFETCH(QString, how);
        const QString question = QStringLiteral("When does the car insurance end?");
        const QString answer = QStringLiteral("The policy with Linden Mutual ends on 14 March 2027.");
        const QString source = QStringLiteral("Car insurance contract 2026");
        const QString mail = QStringLiteral("ana.family@example.org");
        const QString before = QStringLiteral("Renew the car insurance");
        const QStringList family{question, answer, source, mail, before};
        const auto withFamily = [&family](const QStringList &lines) {
            QStringList found;
            for (const QString &line : lines)
                for (const QString &text : family)
                    if (line.contains(text))
                        found << line;
            return found;
        };
        auto *home = new Page;
        auto *col = new QVBoxLayout(home);
        auto *shown = new QLabel(QStringLiteral("Ask"));
        col->addWidget(shown);
        window(home);
        QVERIFY(hbtest::setAccessibilityActive(true));
        const auto quiet = qScopeGuard([] {
            listener() = {};
            hbtest::setAccessibilityActive(false);
        });
        lockNow();
        listener().listening = true;
        // A widget beneath from before changes too.
        shown->setText(before);

        // The reply lands: its widgets made without a parent, named and filled.
        int presses = 0;
        auto *asked = new QLabel(question);
        auto *said = new QTextEdit;
        said->setReadOnly(true);
        said->setAccessibleName(QStringLiteral("Answer"));
        said->setPlainText(answer);
        auto *from = new QLineEdit;
        from->setAccessibleName(QStringLiteral("Asked by"));
        from->setText(mail);
        auto *chip = new QPushButton(source);
        connect(chip, &QPushButton::clicked, this, [&] { ++presses; });
        auto *copy = new QPushButton(QStringLiteral("Copy"));
        copy->setAccessibleDescription(answer);
        connect(copy, &QPushButton::clicked, this, [&] { ++presses; });
        const QList<QWidget *> made{asked, said, from, chip, copy};
        // What a tool may hold from before they lie beneath.
        QList<QAccessible::Id> kept;
        for (QWidget *w : made)
            kept << QAccessible::uniqueId(QAccessible::queryAccessibleInterface(w));
        for (QWidget *w : {static_cast<QWidget *>(said->viewport()), static_cast<QWidget *>(said)})
            kept << QAccessible::uniqueId(QAccessible::queryAccessibleInterface(w));
        const auto laidOut = [&made](QWidget *into) {
            auto *layout = new QVBoxLayout(into);
            for (QWidget *w : made)
                layout->addWidget(w);
        };
        if (how == QLatin1String("added to the page")) {
            for (QWidget *w : made)
                col->addWidget(w);
        } else if (how == QLatin1String("in a container added to the page")) {
            auto *box = new QWidget;
            laidOut(box);
            col->addWidget(box);
        } else if (how == QLatin1String("a page pushed")) {
            auto *page = new Page;
            laidOut(page);
            nav->push(page, Transition::fade(300));
        } else if (how == QLatin1String("a dialog")) {
            auto *content = new QWidget;
            laidOut(content);
            nav->showDialog(content);
        } else {
            auto *page = new Page;
            laidOut(page);
            nav->replaceAll(page, Transition::fade(250));
        }
        // The reply goes on beneath.
        said->append(source);
        asked->setText(question + QStringLiteral(" (Ana)"));
        chip->setAccessibleName(source);
        from->setText(mail + QStringLiteral(", Ben"));
        QCoreApplication::processEvents();
        QVERIFY(nav->isLocked());

        QVERIFY2(withFamily(listener().heard).isEmpty(), qPrintable(withFamily(listener().heard).join(u'\n')));
        // The lock screen's own are heard.
        auto *title = nav->lockPage()->findChild<QLabel *>(QStringLiteral("title"));
        title->setText(title->text() + QStringLiteral("."));
        QVERIFY(listener().heard.filter(QStringLiteral("Hearthbox is locked.")).size() > 0);
        // Read again and pressed through every node the tool kept or heard
        // of (but the lock screen's own).
        for (QAccessible::Id id : kept + listener().nodes) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
            if (!iface || !iface->isValid())
                continue;
            auto *w = qobject_cast<QWidget *>(iface->object());
            if (w && w->window() == nav->window())
                continue;
            QVERIFY2(withFamily({readOf(iface)}).isEmpty(), qPrintable(readOf(iface)));
            QCOMPARE(iface->childCount(), 0);
            if (QAccessibleActionInterface *actions = iface->actionInterface())
                for (const QString &action : actions->actionNames())
                    actions->doAction(action);
        }
        QCOMPARE(presses, 0);
        // Asked for now.
        for (QWidget *w : made) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY(iface);
            QCOMPARE(readOf(iface), QStringLiteral("|||"));
            QCOMPARE(iface->childCount(), 0);
            QVERIFY(!iface->textInterface() && !iface->actionInterface() && !iface->valueInterface());
        }
        QVERIFY2(readable(family).isEmpty(), qPrintable(readable(family).join(u'\n')));
        QVERIFY(!chip->isVisible());

        listener().heard.clear();
        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
        QTRY_VERIFY(chip->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), source);
        QVERIFY(hbtest::doAccessibleAction(QAccessible::queryAccessibleInterface(chip),
                                           QAccessibleActionInterface::pressAction()));
        QCOMPARE(presses, 1);
        asked->setText(question);
        QVERIFY(!withFamily(listener().heard).isEmpty());
    }

    // The lock is whole from the first frame the window shows once it is
    // due, animations on as in the application: no fade from a picture of
    // the page (nor a fade still running from a change just before, with
    // its picture), and the page is out of the window before anything is
    // painted.
    void theLockIsWholeFromItsFirstFrame_data()
    {
        QTest::addColumn<bool>("fading");
        QTest::newRow("a page shown") << false;
        QTest::newRow("a page fading in") << true;
    }
    void theLockIsWholeFromItsFirstFrame()
    {
        QFETCH(bool, fading);
        Motion::setInstantForTests(false);
        Motion::setPreference(std::make_unique<FixedMotionPreference>(false));
        const auto instant = qScopeGuard([] {
            Motion::setInstantForTests(true);
            Motion::setPreference(nullptr);
        });
        // A colour nothing of the lock screen holds.
        const QColor family(255, 0, 255);
        const auto familyPage = [family] {
            auto *page = new Page;
            page->setAutoFillBackground(true);
            QPalette palette = page->palette();
            palette.setColor(QPalette::Window, family);
            page->setPalette(palette);
            (new QVBoxLayout(page))->addWidget(new QLabel(QStringLiteral("Renew the car insurance")));
            return page;
        };
        Page *home = familyPage();
        window(home);
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        QWidget *last = home;
        if (fading) {
            last = familyPage();
            nav->push(last, Transition::fade(300));
            QVERIFY(nav->isAnimating());
        }
        const auto holdsFamily = [family](const QImage &frame) {
            for (int y = 0; y < frame.height(); y += 4)
                for (int x = 0; x < frame.width(); x += 4)
                    if (frame.pixelColor(x, y) == family)
                        return true;
            return false;
        };
        QVERIFY(holdsFamily(nav->grab().toImage()));
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        auth->holdPrompts = true;

        // As the lock service shows it once it is due.
        lock().presentLock();
        QVERIFY(nav->isLocked());
        QVERIFY(!nav->isAnimating());
        QVERIFY(home->window() != nav->window() && last->window() != nav->window());
        QVERIFY(!holdsFamily(nav->grab().toImage()));
        QCoreApplication::processEvents();
        QVERIFY(!nav->isAnimating());
        QVERIFY(!holdsFamily(nav->grab().toImage()));

        QTRY_COMPARE(auth->openPrompts, 1);
        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
        QCOMPARE(last->window(), nav->window());
    }

    // A notice of a change that ends while the lock shows (or one showing
    // when it comes) is not readable over the lock: it waits, and shows once
    // unlocked, one after another, each for its time; a hidden notice keeps
    // no text. A sign-out from the lock drops them: they belong to the
    // session that ended.
    void noticesWaitForTheUnlock()
    {
        window(new Page);
        const QString first = QStringLiteral("The comment on the task \u201CRenew the car insurance\u201D: done.");
        const QString second = QStringLiteral("The note \u201Clost words\u201D: done.");
        displaySuccessMessage(first, 5);
        QVERIFY(nav->isNoticeShown());
        lockNow();
        QVERIFY(!nav->isNoticeShown());
        QVERIFY(!nav->noticeWidget());
        displaySuccessMessage(second, 5);
        QVERIFY(!nav->isNoticeShown());
        QVERIFY2(readable({first, second}).isEmpty(), qPrintable(readable({first, second}).join(u'\n')));
        Delay::advanceForTests(10000);
        auth->finishPrompt();
        QTRY_VERIFY(!nav->isLocked());
        QVERIFY(nav->isNoticeShown());
        QCOMPARE(nav->noticeMessage(), first);
        // One that comes meanwhile waits for its turn too.
        displayErrorMessage(QStringLiteral("third"));
        QCOMPARE(nav->noticeMessage(), first);
        Delay::advanceForTests(5000);
        QCOMPARE(nav->noticeMessage(), second);
        Delay::advanceForTests(5000);
        QCOMPARE(nav->noticeMessage(), QStringLiteral("third"));
        Delay::advanceForTests(5000);
        QTRY_VERIFY(!nav->isNoticeShown());
        QVERIFY(readable({second, QStringLiteral("third")}).isEmpty());
    }
    void aSignOutDropsTheNoticesThatWaited()
    {
        window(new Page);
        lockNow();
        const QString waited = QStringLiteral("The comment on the task \u201CRenew the car insurance\u201D: done.");
        displaySuccessMessage(waited, 5);
        QCOMPARE(nav->waitingNotices(), 1);
        static_cast<LockPage *>(nav->lockPage())->signOut();
        QTRY_VERIFY(qobject_cast<Login2Page *>(nav->top()));
        QVERIFY(!nav->isLocked());
        QCOMPARE(nav->waitingNotices(), 0);
        QVERIFY(nav->noticeMessage() != waited);
        QVERIFY(readable({waited}).isEmpty());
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
