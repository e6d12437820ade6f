#include "services/pwd_vault.h"

#include "services/app_service.h"
#include "services/list_lookup.h"
#include "services/secret_service.h"
#include "services/signal_wait.h"

#include <QSet>

QCoro::Task<PwdValues> pwdDecryptValues(PwdModel entry, SecretKey key, bool onlyVisible)
{
    QSet<QString> hiddenKeys;
    if (const PwdType *type = pwdTypeOf(entry))
        for (const PwdField &field : type->fields)
            if (field.hidden)
                hiddenKeys.insert(field.key);
    PwdValues out;
    SecretService secrets;
    for (const LabelModel &value : std::as_const(entry.lstValues)) {
        if (onlyVisible && hiddenKeys.contains(value.code))
            continue;
        if (value.value.startsWith(kPwdEncryptedPrefix)) {
            try {
                out.insert(value.code, co_await secrets.decryptWith(key, value.value.mid(kPwdEncryptedPrefix.size())));
            } catch (...) {
                for (QString &v : out)
                    wipeBuffer(v);
                throw;
            }
        } else {
            out.insert(value.code, value.value);
        }
    }
    co_return out;
}

QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite, QObject *owner)
{
    const AppService app = owner ? AppService(owner) : AppService();
    PwdFavoriteChange out;
    out.isFavorite = entry.isFavorite;
    out.asked = favorite;
    PwdModel copy = entry.deepCopy();
    copy.isFavorite = favorite;
    out.sent = co_await app.postPwdChecked(copy);
    const api::Checked<ApiKeyMessageModel> &sent = out.sent;
    if (!sent.value.error && !sent.value.key.isEmpty()) {
        out.save = FavoriteSave::Saved;
        out.isFavorite = favorite;
        co_return out;
    }
    if (sent.failure != api::Failure::Unknown || sent.sessionEnded)
        co_return out;
    // The flag may have been stored: the star shows what the service holds,
    // or that it is not known when the vault cannot be read (or no longer
    // lists the entry). The read runs on without the screen that asked, and
    // a vault that trickles in holds the star no longer than the silence
    // time-out.
    out.save = FavoriteSave::Unknown;
    out.message = sent.message;
    const QString keyPwd = entry.keyPwd;
    const api::Lookup<PwdModel> held =
        co_await api::lookFor(AppService::unattended().getPwdsChecked(),
                              [keyPwd](const PwdModel &p) { return !keyPwd.isEmpty() && p.keyPwd == keyPwd; });
    if (held.found) {
        out.isFavorite = held.found->isFavorite;
        out.reread = true;
    }
    co_return out;
}

PwdVaultChanges &PwdVaultChanges::instance()
{
    static PwdVaultChanges *const changes = new PwdVaultChanges;
    return *changes;
}

PwdFavoriteChanges &PwdFavoriteChanges::instance()
{
    static PwdFavoriteChanges *const changes = new PwdFavoriteChanges;
    return *changes;
}

QCoro::Task<std::optional<PwdFavoriteChange>> PwdFavoriteChanges::change(QObject *owner, PwdModel entry, bool favorite)
{
    const QString key = entry.keyPwd;
    if (m_underWay.contains(key))
        co_return std::nullopt;
    m_underWay.insert(key);
    emit started(key);
    PwdFavoriteChange out;
    out.isFavorite = entry.isFavorite;
    out.asked = favorite;
    try {
        out = co_await pwdSaveFavorite(std::move(entry), favorite, owner);
    } catch (const std::exception &e) {
        qWarning("Vault: the favourite could not be changed: %s", e.what());
    }
    m_underWay.remove(key);
    m_endedWith.insert(key, out);
    // A change that did not reach the service leaves the flag as known (or
    // not) as it was.
    if (!out.known())
        m_notKnown.insert(key, out.asked);
    else if (out.save != FavoriteSave::NotSaved)
        m_notKnown.remove(key);
    emit ended(key, out.isFavorite);
    co_return out;
}

QCoro::Task<std::optional<PwdFavoriteChange>> PwdFavoriteChanges::whenEnded(QString keyPwd)
{
    if (!m_underWay.contains(keyPwd))
        co_return std::nullopt;
    // The wait resumes from the event loop: the end of another entry's
    // change, or this one's already over by then (its end kept).
    while (co_await nextEmission(this, &PwdFavoriteChanges::ended)) {
        if (!m_underWay.contains(keyPwd))
            co_return m_endedWith.value(keyPwd);
    }
    co_return std::nullopt;
}
