#include "services/app_lock_service.h"

#include "providers/memory_data_provider.h"
#include "services/secret_clipboard.h"
#include "services/secure_store.h"

#include <QDebug>

#include <vector>

namespace {
std::unique_ptr<AppLockService> &lockServiceSlot()
{
    static std::unique_ptr<AppLockService> service;
    return service;
}

std::optional<QString> find(const QList<LabelModel> &rows, const QString &key)
{
    for (const LabelModel &row : rows)
        if (row.code == key)
            return row.value;
    return std::nullopt;
}
} // namespace

const QList<LabelModel> &lockLabelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"unlock_reason", "Unlock Hearthbox"},
        {"locked_title", "Hearthbox is locked"},
        {"unlock", "Unlock"},
        {"sign_out", "Sign out"},
        {"lock_offer_title", "Protect Hearthbox?"},
        {"lock_offer_message", "Use Face ID, your fingerprint or the device code to open the app. You can change this "
                               "anytime in Settings."},
        {"enable", "Enable"},
        {"not_now", "Not now"},
        {"never_ask", "Don't ask again"},
        {"sign_out_incomplete", "The saved session could not be removed from this device."},
    });
    return rows;
}

const QList<LabelModel> &lockLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"unlock_reason", "Déverrouiller Hearthbox"},
        {"locked_title", "Hearthbox est verrouillé"},
        {"unlock", "Déverrouiller"},
        {"sign_out", "Se déconnecter"},
        {"lock_offer_title", "Protéger Hearthbox ?"},
        {"lock_offer_message", "Utilisez Face ID, votre empreinte ou le code de l'appareil pour ouvrir l'application. "
                               "Vous pourrez changer ce choix dans Réglages."},
        {"enable", "Activer"},
        {"not_now", "Plus tard"},
        {"never_ask", "Ne plus demander"},
        {"sign_out_incomplete", "La session enregistrée n'a pas pu être supprimée de cet appareil."},
    });
    return rows;
}

const QList<LabelModel> &lockLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"unlock_reason", "Desbloquear Hearthbox"},
        {"locked_title", "Hearthbox está bloqueado"},
        {"unlock", "Desbloquear"},
        {"sign_out", "Cerrar sesión"},
        {"lock_offer_title", "¿Proteger Hearthbox?"},
        {"lock_offer_message", "Usa Face ID, tu huella o el código del dispositivo para abrir la app. Puedes cambiarlo "
                               "en Ajustes."},
        {"enable", "Activar"},
        {"not_now", "Ahora no"},
        {"never_ask", "No volver a preguntar"},
        {"sign_out_incomplete", "No se pudo eliminar la sesión guardada de este dispositivo."},
    });
    return rows;
}

QString lockT(const QString &key)
{
    const QString &language = MemoryDataProvider::instance().language();
    const QList<LabelModel> &rows = language == QLatin1String("fr")   ? lockLabelsFR()
                                    : language == QLatin1String("es") ? lockLabelsES()
                                                                      : lockLabelsEN();
    if (auto value = find(rows, key))
        return *value;
    if (auto value = find(lockLabelsEN(), key))
        return *value;
    return key;
}

QString appLockReason()
{
    return lockT(QStringLiteral("unlock_reason"));
}

// ------------------------------------------------------------------ service

AppLockService &AppLockService::instance()
{
    if (!lockServiceSlot())
        lockServiceSlot().reset(new AppLockService());
    return *lockServiceSlot();
}

void AppLockService::resetForTests()
{
    // A prompt or check still under way resumes in the service that started
    // it: the old one is kept, only no longer handed out.
    static std::vector<std::unique_ptr<AppLockService>> retired;
    if (lockServiceSlot()) {
        lockServiceSlot()->endAbsence();
        retired.push_back(std::move(lockServiceSlot()));
    }
    lockServiceSlot().reset(new AppLockService());
}

AppLockService::AppLockService()
    : m_authenticator(std::make_shared<UnsupportedDeviceAuthenticator>()),
      m_clock(std::make_shared<SystemLocalClock>())
{
}

void AppLockService::setAuthenticator(std::shared_ptr<DeviceAuthenticator> authenticator)
{
    m_authenticator = authenticator ? std::move(authenticator) : std::make_shared<UnsupportedDeviceAuthenticator>();
}

void AppLockService::setClock(std::shared_ptr<LocalClock> clock)
{
    // A deadline set on the clock left behind would not follow the new one.
    endAbsence();
    m_clock = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

void AppLockService::setStore(std::shared_ptr<SecureStore> store)
{
    m_store = std::move(store);
}

std::shared_ptr<SecureStore> AppLockService::store() const
{
    return m_store ? m_store : SecureStore::shared();
}

void AppLockService::start()
{
    if (m_observing)
        return;
    m_observing = true;
    if (registerObserver)
        registerObserver();
}

void AppLockService::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (m_authenticating || m_lockVisible)
        return;
    switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
        if (!m_pausedAt) {
            // The time counts from the first report; the lock comes at the
            // delay, the window still away, so that nothing of the family
            // is left readable meanwhile.
            m_pausedAt = m_clock->now();
            runAwayCheck(++m_away);
        }
        break;
    case AppLifecycleState::resumed: {
        endAbsence();
        const std::optional<QDateTime> since = std::exchange(m_pausedAt, std::nullopt);
        if (since)
            runResumeCheck(since->msecsTo(m_clock->now()));
        break;
    }
    case AppLifecycleState::detached:
        endAbsence();
        break;
    default:
        break;
    }
}

void AppLockService::endAbsence()
{
    ++m_away;
    if (m_deadline && m_deadlineClock)
        m_deadlineClock->cancel(m_deadline);
    m_deadline = 0;
    m_deadlineClock.reset();
}

QCoro::Task<void> AppLockService::runAwayCheck(quint64 away)
{
    // Not waited for by anyone: nothing may escape.
    try {
        const std::optional<qint64> threshold = co_await lockThreshold();
        // The window came back, the lock showed or a prompt ran meanwhile:
        // this absence is over.
        if (!threshold || away != m_away || !m_pausedAt || m_authenticating || m_lockVisible)
            co_return;
        const qint64 left = *threshold - m_pausedAt->msecsTo(m_clock->now());
        if (left > 0) {
            if (m_deadline && m_deadlineClock)
                m_deadlineClock->cancel(m_deadline);
            m_deadlineClock = m_clock;
            m_deadline = m_clock->callAfter(left, [this, away] {
                m_deadline = 0;
                m_deadlineClock.reset();
                runAwayCheck(away);
            });
            co_return;
        }
        lockNow();
    } catch (const std::exception &e) {
        qWarning("AppLock: the check while away failed: %s", e.what());
    } catch (...) {
        qWarning("AppLock: the check while away failed");
    }
}

QCoro::Task<void> AppLockService::runResumeCheck(qint64 elapsedMs)
{
    // Not waited for by the lifecycle callback: nothing may escape.
    try {
        co_await checkOnResume(elapsedMs);
    } catch (const std::exception &e) {
        qWarning("AppLock: resume check failed: %s", e.what());
    } catch (...) {
        qWarning("AppLock: resume check failed");
    }
}

qint64 AppLockService::thresholdMs(int delayMinutes)
{
    return delayMinutes == 0 ? 15 * 1000 : qint64(delayMinutes) * 60 * 1000;
}

QCoro::Task<std::optional<qint64>> AppLockService::lockThreshold()
{
    MemoryDataProvider &data = MemoryDataProvider::instance();
    const QString keyUser = data.currentUser().keyUser;
    if (keyUser.isEmpty() || data.token().isEmpty())
        co_return std::nullopt;
    if (!co_await isEnabled(keyUser))
        co_return std::nullopt;
    const int delay = co_await getDelay(keyUser);
    if (delay == -1)
        co_return std::nullopt;
    co_return thresholdMs(delay);
}

QCoro::Task<void> AppLockService::checkOnResume(qint64 elapsedMs)
{
    const std::optional<qint64> threshold = co_await lockThreshold();
    if (threshold && elapsedMs >= *threshold)
        lockNow();
}

void AppLockService::lockNow()
{
    // Checks may overlap (the deadline's and the return's): the test and
    // the set of lockVisible are one step, so the lock comes once.
    if (m_lockVisible)
        return;
    m_lockVisible = true;
    m_pausedAt.reset();
    endAbsence();
    lockShows();
    if (presentLock)
        presentLock();
}

QCoro::Task<bool> AppLockService::isEnabled(QString keyUser)
{
    if (keyUser.isEmpty())
        co_return false;
    const std::optional<QString> value = co_await store()->read(enabledPrefix + keyUser);
    co_return value && *value == QLatin1String("1");
}

QCoro::Task<int> AppLockService::getDelay(QString keyUser)
{
    const std::optional<QString> value = co_await store()->read(delayPrefix + keyUser);
    if (!value)
        co_return 60;
    bool ok = false;
    const int minutes = value->toInt(&ok);
    if (!ok)
        co_return 60;
    switch (minutes) {
    case 0:
    case 5:
    case 15:
    case 60:
    case -1:
        co_return minutes;
    default:
        co_return 60;
    }
}

QCoro::Task<void> AppLockService::setEnabled(QString keyUser, bool on)
{
    if (keyUser.isEmpty())
        co_return;
    if (on)
        co_await store()->write(enabledPrefix + keyUser, QStringLiteral("1"));
    else
        co_await store()->remove(enabledPrefix + keyUser);
}

QCoro::Task<void> AppLockService::setDelay(QString keyUser, int minutes)
{
    if (keyUser.isEmpty())
        co_return;
    co_await store()->write(delayPrefix + keyUser, QString::number(minutes));
}

QCoro::Task<void> AppLockService::setOffered(QString keyUser)
{
    if (keyUser.isEmpty())
        co_return;
    co_await store()->write(offeredPrefix + keyUser, QStringLiteral("1"));
}

QCoro::Task<bool> AppLockService::wasOffered(QString keyUser)
{
    const std::optional<QString> value = co_await store()->read(offeredPrefix + keyUser);
    co_return value && *value == QLatin1String("1");
}

QCoro::Task<void> AppLockService::clearForUser(QString keyUser)
{
    if (keyUser.isEmpty())
        co_return;
    co_await store()->remove(enabledPrefix + keyUser);
    co_await store()->remove(delayPrefix + keyUser);
    co_await store()->remove(offeredPrefix + keyUser);
}

void AppLockService::setLockVisible(bool visible)
{
    m_lockVisible = visible;
    m_pausedAt.reset();
    endAbsence();
    if (visible)
        lockShows();
}

void AppLockService::lockShows()
{
    // A secret copied before the lock does not wait for its clearing.
    SecretClipboardSlot::clearShared();
}

QCoro::Task<bool> AppLockService::isSupported()
{
    std::shared_ptr<DeviceAuthenticator> authenticator = m_authenticator;
    try {
        co_return co_await authenticator->isSupported();
    } catch (const std::exception &e) {
        qWarning("AppLock: device authentication check failed: %s", e.what());
    } catch (...) {
        qWarning("AppLock: device authentication check failed");
    }
    co_return false;
}

QCoro::Task<bool> AppLockService::authenticate(QString reason)
{
    if (m_authenticating)
        co_return false;
    m_authenticating = true;
    // The prompt's own focus changes must never lock the application.
    endAbsence();
    std::shared_ptr<DeviceAuthenticator> authenticator = m_authenticator;
    bool passed = false;
    try {
        passed = co_await authenticator->authenticate(reason);
    } catch (const std::exception &e) {
        qWarning("AppLock: device authentication failed: %s", e.what());
        passed = false;
    } catch (...) {
        qWarning("AppLock: device authentication failed");
        passed = false;
    }
    m_authenticating = false;
    m_pausedAt.reset();
    endAbsence();
    co_return passed;
}

QCoro::Task<void> AppLockService::maybeOffer()
{
    if (!offerPending)
        co_return;
    offerPending = false;
    const QString keyUser = MemoryDataProvider::instance().currentUser().keyUser;
    if (keyUser.isEmpty())
        co_return;
    if (co_await isEnabled(keyUser) || co_await wasOffered(keyUser) || !co_await isSupported())
        co_return;
    if (!presentOffer)
        co_return;
    const std::optional<AppLockOfferChoice> choice = co_await presentOffer();
    if (!choice || *choice == AppLockOfferChoice::later)
        co_return;
    if (*choice == AppLockOfferChoice::never) {
        co_await setOffered(keyUser);
        co_return;
    }
    if (co_await authenticate(appLockReason())) {
        co_await setEnabled(keyUser, true);
        co_await setDelay(keyUser, 60);
        co_await setOffered(keyUser);
    }
}
