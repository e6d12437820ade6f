#include "services/pwd_vault.h"

#include "services/list_lookup.h"
#include "services/secret_service.h"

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

void pwdCreatedInUtc(RecordBody &body)
{
    if (const std::optional<DateTime> created = DateTime::parse(jsonTextAt(body.json(), "createdAt")))
        body.set("createdAt", jw::dateUtc(*created));
}

QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite, AppService service,
                                               api::SessionMark session)
{
    PwdFavoriteChange out;
    out.isFavorite = entry.isFavorite;
    out.asked = favorite;
    // The entry as the service sent it, with only its flag set: every other
    // key and value goes back as held.
    RecordBody body = RecordBody::of(entry);
    body.set("isFavorite", favorite);
    pwdCreatedInUtc(body);
    out.sent = co_await service.postPwdChecked(body.json());
    const api::Checked<ApiKeyMessageModel> &sent = out.sent;
    if (!sent.value.error && !sent.value.key.isEmpty()) {
        out.save = FavoriteSave::Saved;
        out.isFavorite = favorite;
        co_return out;
    }
    // Signed out meanwhile: nothing of the change is read again.
    if (sent.failure != api::Failure::Unknown || sent.sessionEnded || !session.current())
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
        co_await api::lookFor(AppService::unattended().inSession(session).getPwdsChecked(),
                              [keyPwd](const PwdModel &p) { return !keyPwd.isEmpty() && p.keyPwd == keyPwd; });
    if (held.found && session.current()) {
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
