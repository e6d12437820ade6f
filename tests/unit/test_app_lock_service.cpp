// The app lock: delay thresholds on return from the background and the lock
// at the delay while still away, with a manual clock, what never locks, one prompt at a time, the one-time offer and the
// per-member entries, with a scripted device authenticator.
#include <QTest>

#include "providers/memory_data_provider.h"
#include "services/app_lock_service.h"
#include "support/await_task.h"
#include "support/memory_secure_store.h"
#include "support/scripted_device_authenticator.h"

namespace {
// Member key that ends every store entry the tests write by hand; signIn() uses the same one, so
// the service looks up those entries.
const QString kUser = QStringLiteral("u-17");

// Asked for on every use, so no test keeps a reference across resetForTests().
MemoryDataProvider &store()
{
    return MemoryDataProvider::instance();
}

AppLockService &lock()
{
    return AppLockService::instance();
}
} // namespace

// Drives the lock service through lifecycle reports while a manual clock, an in-memory store and a
// scripted authenticator stand in for the device. The test shares these objects with the service,
// so it can write entries, move time and read counters directly. Members live on between slots,
// which is why init() renews all of them before every slot and every data row.
class TestAppLockService : public QObject {
    Q_OBJECT

    std::shared_ptr<MemorySecureStore> secure;
    // advance() also runs the waits that fall due: the deadline tests count locks right after it,
    // with no event loop pass between.
    std::shared_ptr<ManualLocalClock> clock;
    std::shared_ptr<ScriptedDeviceAuthenticator> auth;
    // Counts how often a lock was presented, not whether one is showing. The service keeps
    // visibility itself, and it stays set until setLockVisible(false).
    int locks = 0;
    int offers = 0;
    // No value stands for an offer closed without a choice.
    std::optional<AppLockOfferChoice> offerAnswer;

    // A lock needs the token as well as the member, so both are set.
    void signIn()
    {
        UserModel u = newUserModel();
        u.keyUser = kUser;
        store().setCurrentUser(u);
        store().setToken(QStringLiteral("bearer"));
    }
    // Writes the entries straight into the store, because setDelay() takes a number and could not
    // store "abc" or a blank. With no delay given, none is written, and one left from before
    // stays.
    void lockOn(std::optional<QString> delay)
    {
        secure->entries[AppLockService::enabledPrefix + kUser] = QStringLiteral("1");
        if (delay)
            secure->entries[AppLockService::delayPrefix + kUser] = *delay;
    }
    // Background at the present time, back after `ms`.
    void awayFor(qint64 ms, AppLifecycleState away = AppLifecycleState::paused)
    {
        // A focus loss comes first, as a report that must not start the time; counting begins with
        // the next one.
        lock().didChangeAppLifecycleState(AppLifecycleState::inactive);
        lock().didChangeAppLifecycleState(away);
        clock->advance(ms);
        lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
        // Lets the work started by the return finish before the caller counts locks.
        QCoreApplication::processEvents();
    }

private slots:
    // Qt Test calls this before each slot and data row; thresholds() also calls it by hand.
    // Singletons are reset first, so the fakes and hooks below land on the instance the test will
    // use.
    void init()
    {
        MemoryDataProvider::resetForTests();
        AppLockService::resetForTests();
        secure = std::make_shared<MemorySecureStore>();
        clock = std::make_shared<ManualLocalClock>();
        auth = std::make_shared<ScriptedDeviceAuthenticator>();
        lock().setStore(secure);
        lock().setClock(clock);
        lock().setAuthenticator(auth);
        locks = 0;
        offers = 0;
        offerAnswer.reset();
        lock().presentLock = [this] { ++locks; };
        // Reads offerAnswer when the offer is shown, so a test may set the answer any time before
        // maybeOffer().
        lock().presentOffer = [this]() -> QCoro::Task<std::optional<AppLockOfferChoice>> {
            ++offers;
            co_return offerAnswer;
        };
        signIn();
    }

    // Rows sit at a limit or just short of it. Delay 0 is not immediate but means 15 seconds; the
    // other positive values are minutes, and -1 never locks.
    void thresholds_data()
    {
        QTest::addColumn<std::optional<QString>>("delay");
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<bool>("locks");
        // Times are in milliseconds: 5 * m - s is 300000 - 1000 = 299000, one second short of five
        // minutes.
        const qint64 s = 1000, m = 60 * s;
        using D = std::optional<QString>;
        QTest::newRow("0: 14 s") << D("0") << 14 * s << false;
        QTest::newRow("0: 15 s") << D("0") << 15 * s << true;
        QTest::newRow("5: 4 min 59 s") << D("5") << 5 * m - s << false;
        QTest::newRow("5: 5 min") << D("5") << 5 * m << true;
        QTest::newRow("15: 15 min") << D("15") << 15 * m << true;
        QTest::newRow("60: 59 min 59 s") << D("60") << 60 * m - s << false;
        // Seven is a number but not an offered delay. Taken as seven minutes it would have locked
        // long before 59 min 59 s, so no lock here proves the fallback to 60.
        QTest::newRow("7 reads as 60: 59 min 59 s") << D("7") << 60 * m - s << false;
        QTest::newRow("7 reads as 60: 60 min") << D("7") << 60 * m << true;
        QTest::newRow("abc reads as 60: 59 min") << D("abc") << 59 * m << false;
        QTest::newRow("abc reads as 60: 60 min") << D("abc") << 60 * m << true;
        QTest::newRow("missing reads as 60: 30 min") << D() << 30 * m << false;
        QTest::newRow("missing reads as 60: 60 min") << D() << 60 * m << true;
        // 15 seconds is the limit for delay 0, so this row shows that a blank is not read as 0.
        QTest::newRow("blank reads as 60: 15 s") << D("") << 15 * s << false;
        QTest::newRow("-1: ten hours") << D("-1") << 600 * m << false;
    }
    void thresholds()
    {
        QFETCH(std::optional<QString>, delay);
        QFETCH(qint64, awayMs);
        QFETCH(bool, locks);
        lockOn(delay);
        awayFor(awayMs);
        // QFETCH declares a local named locks that hides the counter, hence this->.
        QCOMPARE(this->locks, locks ? 1 : 0);
        QCOMPARE(lock().isLockVisible(), locks);
        // Hidden counts as background as well.
        AppLockService::resetForTests();
        // Gives the second half new fakes, zero counters and a signed-in member. The entries are
        // gone with the old store, so lockOn() has to run again.
        init();
        lockOn(delay);
        awayFor(awayMs, AppLifecycleState::hidden);
        QCOMPARE(this->locks, locks ? 1 : 0);
    }

    // Away and not back: the lock comes at the delay itself, counted from
    // the first hidden or paused report, the window still away; the
    // return then finds it there and adds no second one. Short of the delay
    // the return locks nothing, and the deadline goes with the absence.
    // Nothing that never locks sets one.
    void theLockComesAtTheDelayWhileAway_data()
    {
        // locks tells whether the lock has come by awayMs; deadline tells whether one will come at
        // all. For "0: 14 s" they differ: nothing yet at 14 seconds, but a wait is running.
        QTest::addColumn<std::optional<QString>>("delay");
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<bool>("locks");
        QTest::addColumn<bool>("deadline"); // set while away
        const qint64 s = 1000, m = 60 * s;
        using D = std::optional<QString>;
        QTest::newRow("0: 14 s") << D("0") << 14 * s << false << true;
        QTest::newRow("0: 15 s") << D("0") << 15 * s << true << true;
        QTest::newRow("5: 4 min 59 s") << D("5") << 5 * m - s << false << true;
        QTest::newRow("5: 5 min") << D("5") << 5 * m << true << true;
        QTest::newRow("60: 60 min") << D("60") << 60 * m << true << true;
        QTest::newRow("missing reads as 60: 60 min") << D() << 60 * m << true << true;
        QTest::newRow("-1: ten hours") << D("-1") << 600 * m << false << false;
    }
    void theLockComesAtTheDelayWhileAway()
    {
        QFETCH(std::optional<QString>, delay);
        QFETCH(qint64, awayMs);
        QFETCH(bool, locks);
        QFETCH(bool, deadline);
        lockOn(delay);
        lock().didChangeAppLifecycleState(AppLifecycleState::hidden);
        // The time is split around the second report. With 5 min, 150000 ms pass before it and
        // 150000 after; had the report restarted the count, only half the delay would have passed
        // at the check below and no lock would have come.
        clock->advance(awayMs / 2);
        // A later report does not move the start.
        lock().didChangeAppLifecycleState(AppLifecycleState::paused);
        QCOMPARE(lock().hasDeadline(), deadline);
        // Taking the remainder instead of a second half keeps the sum exact for an odd number of
        // milliseconds.
        clock->advance(awayMs - awayMs / 2);
        QCOMPARE(this->locks, locks ? 1 : 0);
        QCOMPARE(lock().isLockVisible(), locks);
        // A deadline is used up when it fires, so it remains only in rows that have one and have
        // not locked yet.
        QCOMPARE(lock().hasDeadline(), deadline && !locks);
        // Long after, still away: the lock came once (at its deadline), and
        // the return adds none.
        clock->advance(24 * 3600 * 1000);
        // A day exceeds every delay in the table, so a row that was short of its delay locks now
        // too: "0: 14 s" goes from 0 to 1. Only -1 stays at 0.
        const int once = deadline ? 1 : 0;
        QCOMPARE(this->locks, once);
        lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
        QCoreApplication::processEvents();
        QCOMPARE(this->locks, once);
        QVERIFY(!lock().hasDeadline());
        // A wait left in the clock could fire during a later absence.
        QCOMPARE(clock->pendingWaits(), 0);
    }
    void aReturnBeforeTheDelayDropsTheDeadline()
    {
        lockOn(QStringLiteral("0"));
        lock().didChangeAppLifecycleState(AppLifecycleState::hidden);
        // One second short of the 15 that delay 0 stands for.
        clock->advance(14 * 1000);
        lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
        QCoreApplication::processEvents();
        QVERIFY(!lock().hasDeadline());
        // The wait must be cancelled in the clock, not merely ignored when it fires.
        QCOMPARE(clock->pendingWaits(), 0);
        clock->advance(3600 * 1000);
        QCOMPARE(locks, 0);
        // Away again: the time counts from this absence's first report.
        lock().didChangeAppLifecycleState(AppLifecycleState::paused);
        // Had the first absence's 14 seconds been carried over, the lock would already have come
        // within this stretch; it must take 14 + 1 seconds of this absence alone.
        clock->advance(14 * 1000);
        QCOMPARE(locks, 0);
        clock->advance(1000);
        QCOMPARE(locks, 1);
        // A device prompt ends an absence too (its own focus changes never
        // lock): its deadline goes.
        lock().setLockVisible(false);
        // The lock had to be dismissed first: while one shows, an absence is not recorded and no
        // deadline would be set.
        lock().didChangeAppLifecycleState(AppLifecycleState::hidden);
        QVERIFY(lock().hasDeadline());
        // Passes on the authenticator's default answer, and is called with the application still
        // reported hidden.
        QCOMPARE(hbtest::awaitTask(lock().authenticate(appLockReason())), true);
        QVERIFY(!lock().hasDeadline());
        clock->advance(3600 * 1000);
        QCOMPARE(locks, 1);
    }

    // The clock's waits as the application runs them: a wait runs once,
    // from the event loop; a cancelled one never does.
    void theSystemClockRunsItsWaits()
    {
        SystemLocalClock system;
        int first = 0;
        int second = 0;
        // The returned id is what cancel() takes, and it is not zero for a real wait.
        const quint64 dropped = system.callAfter(0, [&] { ++first; });
        // The closures refer to locals, so each wait has to run or be cancelled before this slot
        // ends.
        system.callAfter(0, [&] { ++second; });
        QVERIFY(dropped != 0);
        system.cancel(dropped);
        // Even a delay of 0 does not run inside callAfter(); it waits for the event loop.
        QCOMPARE(second, 0);
        QTRY_COMPARE(second, 1);
        // One more pass gives the cancelled wait a chance to run wrongly, and the other a chance
        // to run twice.
        QCoreApplication::processEvents();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        // Cancelling an id a second time must do no harm.
        system.cancel(dropped);
    }

    void getDelayReadsTheSet()
    {
        // Leading space is accepted, so " 5" gives 5, but "5.0" is not a whole number and gives
        // 60. "-2" is one, yet lies outside the set, so it gives 60 as well; -1 is the only
        // negative value kept.
        const QList<std::pair<QString, int>> cases = {{"0", 0}, {"5", 5}, {"15", 15}, {"60", 60}, {"-1", -1},
                                                      {"7", 60}, {"abc", 60}, {"-2", 60}, {" 5", 5}, {"5.0", 60}};
        for (const auto &[text, minutes] : cases) {
            secure->entries[AppLockService::delayPrefix + kUser] = text;
            QCOMPARE(hbtest::awaitTask(lock().getDelay(kUser)), minutes);
        }
        secure->entries.clear();
        QCOMPARE(hbtest::awaitTask(lock().getDelay(kUser)), 60);
    }

    void focusLossAloneNeverLocks()
    {
        lockOn(QStringLiteral("0"));
        lock().didChangeAppLifecycleState(AppLifecycleState::inactive);
        // Three hours is far beyond the 15 seconds of delay 0, so only the kind of report can be
        // what prevents the lock.
        clock->advance(3 * 3600 * 1000);
        lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
        QCoreApplication::processEvents();
        QCOMPARE(locks, 0);
        // Losing focus does not even record a start time.
        QVERIFY(!lock().pausedAt());
    }

    void timeCountsFromTheFirstBackgroundReport()
    {
        lockOn(QStringLiteral("0"));
        lock().didChangeAppLifecycleState(AppLifecycleState::hidden);
        // 10 + 5 seconds reach the limit of 15 only when counted from the hidden report; from the
        // paused one it would be 5 and no lock would come.
        clock->advance(10 * 1000);
        lock().didChangeAppLifecycleState(AppLifecycleState::paused);
        clock->advance(5 * 1000);
        lock().didChangeAppLifecycleState(AppLifecycleState::resumed);
        QCoreApplication::processEvents();
        QCOMPARE(locks, 1);
    }

    void nothingChangesWhileTheLockShows()
    {
        lockOn(QStringLiteral("0"));
        awayFor(20 * 1000);
        QCOMPARE(locks, 1);
        // The lock from the first absence is still up, so this hour adds none and leaves no start
        // time behind to count later.
        awayFor(3600 * 1000);
        QCOMPARE(locks, 1);
        QVERIFY(!lock().pausedAt());
        // Unlocked: the next long absence locks again.
        lock().setLockVisible(false);
        awayFor(20 * 1000);
        QCOMPARE(locks, 2);
    }

    void noLockWithoutSessionOrLockOrStore()
    {
        lockOn(QStringLiteral("0"));
        // Only the token goes; the member and the lock entries remain, so the missing session
        // alone stops the lock.
        store().setToken(QString());
        awayFor(60 * 1000);
        QCOMPARE(locks, 0);
        signIn();
        // The delay entry stays at "0": without the enabled entry a delay means nothing.
        secure->entries.remove(AppLockService::enabledPrefix + kUser);
        awayFor(60 * 1000);
        QCOMPARE(locks, 0);
        // A store that cannot be read ends the check without a lock.
        lockOn(QStringLiteral("0"));
        secure->failing = true;
        // Must be registered before the absence. Qt Test fails the slot if the warning never
        // arrives, so this also checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppLock: resume check failed")));
        awayFor(60 * 1000);
        QCOMPARE(locks, 0);
        // Visibility must not be left set, or later absences would be skipped as if a lock were
        // showing.
        QVERIFY(!lock().isLockVisible());
    }

    void onePromptAtATime()
    {
        // Keeps the prompt open until finishPrompt(), so the checks between can see the service in
        // the middle of it.
        auth->holdPrompts = true;
        bool first = false;
        bool firstDone = false;
        // The closure outlives the coroutine that reads its captures.
        auto body = [&]() -> QCoro::Task<void> {
            first = co_await lock().authenticate(QStringLiteral("Unlock Hearthbox"));
            firstDone = true;
        };
        // A QCoro task starts running at once, up to its first real wait. The prompt is therefore
        // already open when body() returns.
        auto running = body();
        QVERIFY(lock().isAuthenticating());
        QCOMPARE(auth->openPrompts, 1);
        // A second prompt while one is open: false at once, nothing shown.
        QCOMPARE(hbtest::awaitTask(lock().authenticate(QStringLiteral("again"))), false);
        QCOMPARE(auth->prompts, 1);
        // Focus changes caused by the prompt are ignored and forgotten.
        lockOn(QStringLiteral("0"));
        // The lock is enabled by now, so only the open prompt can keep this report from starting
        // the time.
        lock().didChangeAppLifecycleState(AppLifecycleState::paused);
        QVERIFY(!lock().pausedAt());
        auth->finishPrompt();
        // The coroutine may go on only when the event loop turns, so the result is polled.
        QTRY_VERIFY(firstDone);
        QVERIFY(first);
        QVERIFY(!lock().isAuthenticating());
        QVERIFY(!lock().pausedAt());
        // The reason "again" is absent: the refused call never reached the authenticator.
        QCOMPARE(auth->reasons, QStringList{QStringLiteral("Unlock Hearthbox")});
    }

    void promptEndForgetsTheBackgroundTime()
    {
        // The start time is recorded here although this member has no lock enabled.
        lock().didChangeAppLifecycleState(AppLifecycleState::paused);
        QVERIFY(lock().pausedAt());
        // A refused prompt ends the absence just like one that passes.
        auth->answers = {false};
        QCOMPARE(hbtest::awaitTask(lock().authenticate(appLockReason())), false);
        QVERIFY(!lock().pausedAt());
        auth->promptFails = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppLock: device authentication failed")));
        QCOMPARE(hbtest::awaitTask(lock().authenticate(appLockReason())), false);
        // The flag must clear after an error too, or every later prompt would be turned away as a
        // second one.
        QVERIFY(!lock().isAuthenticating());
    }

    void offer_data()
    {
        QTest::addColumn<std::optional<AppLockOfferChoice>>("answer");
        QTest::addColumn<bool>("promptPasses");
        QTest::addColumn<QStringList>("stored");
        using C = std::optional<AppLockOfferChoice>;
        // Expected entries are written as "key=value", the form offer() builds from the store.
        const QString on = AppLockService::enabledPrefix + kUser + "=1";
        const QString delay = AppLockService::delayPrefix + kUser + "=60";
        const QString offered = AppLockService::offeredPrefix + kUser + "=1";
        // Accepting stores three entries: the lock, the default delay of 60 and the mark that the
        // offer was made.
        QTest::newRow("enable") << C(AppLockOfferChoice::enable) << true << QStringList{offered, delay, on};
        // Choosing the lock but failing the prompt stores nothing, not even the mark, so the offer
        // can come again, as after "later" or closing it.
        QTest::newRow("enable, prompt cancelled") << C(AppLockOfferChoice::enable) << false << QStringList{};
        QTest::newRow("never") << C(AppLockOfferChoice::never) << true << QStringList{offered};
        QTest::newRow("later") << C(AppLockOfferChoice::later) << true << QStringList{};
        QTest::newRow("closed") << C() << true << QStringList{};
    }
    void offer()
    {
        QFETCH(std::optional<AppLockOfferChoice>, answer);
        QFETCH(bool, promptPasses);
        QFETCH(QStringList, stored);
        offerAnswer = answer;
        auth->defaultAnswer = promptPasses;
        // maybeOffer() acts only while this is set and clears it whatever the answer.
        lock().offerPending = true;
        hbtest::awaitTask(lock().maybeOffer());
        QCOMPARE(offers, 1);
        QVERIFY(!lock().offerPending);
        QStringList entries;
        for (auto it = secure->entries.cbegin(); it != secure->entries.cend(); ++it)
            entries.append(it.key() + "=" + it.value());
        // Both lists are sorted so that only content counts. The whole store is compared, so an
        // extra entry fails as surely as a missing one.
        std::sort(stored.begin(), stored.end());
        std::sort(entries.begin(), entries.end());
        QCOMPARE(entries, stored);
        // Consumed: the next home screen offers nothing until a new sign-in.
        hbtest::awaitTask(lock().maybeOffer());
        QCOMPARE(offers, 1);
    }

    // Each case sets the pending flag afresh, since the call before may have consumed it, and
    // clears what the last case stored, so that one reason at a time blocks the offer.
    void offerNotMade()
    {
        // Not pending, no member, already on, already offered, unsupported,
        // or the support check failing.
        hbtest::awaitTask(lock().maybeOffer());
        // A fresh user model stands for nobody signed in.
        store().setCurrentUser(newUserModel());
        lock().offerPending = true;
        hbtest::awaitTask(lock().maybeOffer());
        signIn();
        lockOn(std::nullopt);
        lock().offerPending = true;
        hbtest::awaitTask(lock().maybeOffer());
        secure->entries.clear();
        hbtest::awaitTask(lock().setOffered(kUser));
        lock().offerPending = true;
        hbtest::awaitTask(lock().maybeOffer());
        secure->entries.clear();
        auth->supported = false;
        lock().offerPending = true;
        hbtest::awaitTask(lock().maybeOffer());
        auth->supported = true;
        auth->supportCheckFails = true;
        lock().offerPending = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AppLock: device authentication check")));
        hbtest::awaitTask(lock().maybeOffer());
        // The counters cover all the cases above together; a single offer or prompt in one of them
        // makes this fail.
        QCOMPARE(offers, 0);
        QCOMPARE(auth->prompts, 0);
    }

    void entriesPerMember()
    {
        hbtest::awaitTask(lock().setEnabled(kUser, true));
        hbtest::awaitTask(lock().setDelay(kUser, 15));
        hbtest::awaitTask(lock().setOffered(kUser));
        QVERIFY(hbtest::awaitTask(lock().isEnabled(kUser)));
        QVERIFY(!hbtest::awaitTask(lock().isEnabled(QStringLiteral("other"))));
        // An empty member key counts as not enabled.
        QVERIFY(!hbtest::awaitTask(lock().isEnabled(QString())));
        QCOMPARE(hbtest::awaitTask(lock().getDelay(kUser)), 15);
        QVERIFY(hbtest::awaitTask(lock().wasOffered(kUser)));
        // Switching off removes the entry instead of storing another value; the delay and the
        // offered mark stay.
        hbtest::awaitTask(lock().setEnabled(kUser, false));
        QVERIFY(!secure->entries.contains(AppLockService::enabledPrefix + kUser));
        // Writes for an empty member key are dropped. The two entries left are the delay and the
        // offered mark; had these been stored, there would be four.
        hbtest::awaitTask(lock().setEnabled(QString(), true));
        hbtest::awaitTask(lock().setDelay(QString(), 5));
        QCOMPARE(secure->entries.size(), 2);
        // Clears the member's remaining entries, delay and offered mark included.
        hbtest::awaitTask(lock().clearForUser(kUser));
        QVERIFY(secure->entries.isEmpty());
    }

    void startRegistersOnce()
    {
        int registered = 0;
        // Replaces the real registration, so the test can count it. The hook has to be in place
        // before start().
        lock().registerObserver = [&] { ++registered; };
        lock().start();
        lock().start();
        QCOMPARE(registered, 1);
        QVERIFY(lock().isObserving());
    }

    void labels()
    {
        // Equal sizes are checked first because the loop indexes all three lists by the English
        // one.
        QCOMPARE(lockLabelsEN().size(), lockLabelsFR().size());
        QCOMPARE(lockLabelsEN().size(), lockLabelsES().size());
        for (int i = 0; i < lockLabelsEN().size(); ++i) {
            // The lists must agree in order too, not just hold the same codes.
            QCOMPARE(lockLabelsFR()[i].code, lockLabelsEN()[i].code);
            QCOMPARE(lockLabelsES()[i].code, lockLabelsEN()[i].code);
        }
        // German has no labels, so the English text is the fallback.
        store().setLanguage(QStringLiteral("de"));
        QCOMPARE(lockT(QStringLiteral("locked_title")), QStringLiteral("Hearthbox is locked"));
        QCOMPARE(appLockReason(), QStringLiteral("Unlock Hearthbox"));
        store().setLanguage(QStringLiteral("es"));
        QCOMPARE(lockT(QStringLiteral("not_now")), QStringLiteral("Ahora no"));
        // An unknown code comes back as itself, so a missing label shows its code rather than a
        // blank.
        QCOMPARE(lockT(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    }
};

// No window is needed, but the QCoreApplication made here supplies the event loop that the polling
// checks and waits rely on.
QTEST_GUILESS_MAIN(TestAppLockService)
#include "test_app_lock_service.moc"
