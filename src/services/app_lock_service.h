#pragma once

// The app lock: a signed-in member can lock the application behind the
// device's own authentication. One service for the run keeps the per-member
// settings in the secure store, follows the application's lifecycle and,
// once the application has been in the background for the member's chosen
// delay, asks the screens to show the lock screen over everything: at the
// delay itself, while the window is still away (the lock's own deadline on
// the service's clock), and, should that deadline not have run (a machine
// asleep), on the return.
//
// Secure-store entries per member (keyUser):
//   "sf_applock_" + keyUser        "1" while the lock is on, absent while off
//   "sf_applock_delay_" + keyUser  minutes as text: "0", "5", "15", "60", "-1"
//   "sf_applock_offered_" + keyUser "1" once the offer need not be made again
//
// The delay, counted from the first hidden or paused report: -1 never locks (start-up still does while the lock is
// on), 0 locks after 15 seconds, 5, 15 and 60 after that many minutes; a
// missing, non-numeric or unknown value reads as 60.

#include "models/label_model.h"
#include "services/device_authenticator.h"
#include "services/local_clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MemoryDataProvider;
class SecureStore;

// What the platform reports about the application's place on screen.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The answers to the one-time offer.
enum class AppLockOfferChoice { enable, later, never };

class AppLockService {
public:
    static inline const QString enabledPrefix = QStringLiteral("sf_applock_");
    static inline const QString delayPrefix = QStringLiteral("sf_applock_delay_");
    static inline const QString offeredPrefix = QStringLiteral("sf_applock_offered_");

    static AppLockService &instance();
    // Tests: a fresh service in place of the shared one (its hooks, clock and
    // authenticator back to their defaults).
    static void resetForTests();

    // Registers with the lifecycle source once; later calls do nothing.
    void start();
    bool isObserving() const { return m_observing; }
    // The lifecycle callback.
    void didChangeAppLifecycleState(AppLifecycleState state);

    QCoro::Task<bool> isEnabled(QString keyUser);
    QCoro::Task<int> getDelay(QString keyUser);
    QCoro::Task<void> setEnabled(QString keyUser, bool on);
    QCoro::Task<void> setDelay(QString keyUser, int minutes);
    QCoro::Task<void> setOffered(QString keyUser);
    QCoro::Task<bool> wasOffered(QString keyUser);
    // Removes the enabled, delay and offered entries, in that order.
    QCoro::Task<void> clearForUser(QString keyUser);

    // The lock screen shows (or no longer shows); forgets the background time.
    void setLockVisible(bool visible);
    bool isLockVisible() const { return m_lockVisible; }
    bool isAuthenticating() const { return m_authenticating; }
    std::optional<QDateTime> pausedAt() const { return m_pausedAt; }

    // Whether the device offers local authentication; false when asking fails.
    QCoro::Task<bool> isSupported();
    // One prompt at a time: gives false at once while another is open.
    QCoro::Task<bool> authenticate(QString reason);

    // The one-time offer after a sign-in; called by the home screen.
    QCoro::Task<void> maybeOffer();
    bool offerPending = false;

    // The time in the background before the lock closes, for a delay in minutes.
    static qint64 thresholdMs(int delayMinutes);

    // --- what the screens and the platform provide ---------------------
    // Pushes the lock screen over everything (its unlock pops it).
    std::function<void()> presentLock;
    // Shows the offer dialog; none when it closed without an answer.
    std::function<QCoro::Task<std::optional<AppLockOfferChoice>>()> presentOffer;
    // Called by start() to register the lifecycle observer.
    std::function<void()> registerObserver;

    void setAuthenticator(std::shared_ptr<DeviceAuthenticator> authenticator);
    void setClock(std::shared_ptr<LocalClock> clock);
    // The store of the entries; by default the shared secure store, read at each use.
    void setStore(std::shared_ptr<SecureStore> store);

    // The resume check, exposed for the lifecycle callback's tests.
    QCoro::Task<void> checkOnResume(qint64 elapsedMs);
    // Whether the lock's deadline for the present absence is set on the clock.
    bool hasDeadline() const { return m_deadline != 0; }

private:
    AppLockService();
    std::shared_ptr<SecureStore> store() const;
    QCoro::Task<void> runResumeCheck(qint64 elapsedMs);
    // The time away that locks for the member signed in; none when nothing
    // locks (no session, the lock off, the delay "never").
    QCoro::Task<std::optional<qint64>> lockThreshold();
    // The absence numbered `away` (still the present one): locks once its
    // time has reached the threshold, else sets the deadline on the clock
    // for what is left, which runs this again.
    QCoro::Task<void> runAwayCheck(quint64 away);
    // The absence is over (the return, the lock shown, a prompt): its
    // deadline goes.
    void endAbsence();
    // The lock, once: presents it unless it shows already.
    void lockNow();
    // What goes when the lock shows: the secret put in the clipboard.
    void lockShows();

    std::shared_ptr<DeviceAuthenticator> m_authenticator;
    std::shared_ptr<LocalClock> m_clock;
    std::shared_ptr<SecureStore> m_store;
    bool m_observing = false;
    bool m_authenticating = false;
    bool m_lockVisible = false;
    std::optional<QDateTime> m_pausedAt;
    quint64 m_away = 0;                         // the number of the present absence
    quint64 m_deadline = 0;                     // its deadline's wait on the clock, 0: none
    std::shared_ptr<LocalClock> m_deadlineClock; // the clock that wait is on
};

// The lock screen's and offer's label tables (the same keys in the same
// order) and lookup: the current language's table, then the English one,
// then the key itself.
const QList<LabelModel> &lockLabelsEN();
const QList<LabelModel> &lockLabelsFR();
const QList<LabelModel> &lockLabelsES();
QString lockT(const QString &key);
// The reason shown by the device prompt.
QString appLockReason();
