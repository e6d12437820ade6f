#pragma once

// Vault helpers that call the personal-key cryptography or the service.

#include <QCoroTask>
#include <QObject>

#include <optional>

#include "helpers/pwd_helpers.h"
#include "helpers/secret_key.h"
#include "models/api_models.h"
#include "services/api_calls.h"
#include "services/app_service.h"
#include "services/doc_helpers.h"

// The prefix of an encrypted value; the prefix alone decides.
inline constexpr QLatin1StringView kPwdEncryptedPrefix{"enc1:"};

// The entry's values in clear, in the order of its value list (a key that
// occurs twice keeps its last value). A value that starts with "enc1:" is
// decrypted with `key`; any other is taken as it stands. With `onlyVisible`,
// the values of the type's hidden fields are left out (nothing is left out
// for an unknown type). One value that cannot be decrypted fails the whole
// call with SecretError; no partial map escapes.
QCoro::Task<PwdValues> pwdDecryptValues(PwdModel entry, SecretKey key, bool onlyVisible = false);

// How the change of an entry's favourite flag ended, and the flag to show.
struct PwdFavoriteChange {
    FavoriteSave save = FavoriteSave::NotSaved;
    // The flag as it now stands: the one asked for when Saved; when Unknown,
    // the one the service holds if the vault could be read again; otherwise
    // the entry's flag as it was.
    bool isFavorite = false;
    // When Unknown, what the member is told: the reply was lost, or a reply
    // answered 200 could not be read.
    QString message;
    // When Unknown, whether the flag is the service's: the vault was read
    // again and listed the entry.
    bool reread = false;
    // The flag asked for.
    bool asked = false;
    // How the change's call ended (the fate of a change whose screen has
    // gone is told from it).
    api::Checked<ApiKeyMessageModel> sent;

    // Whether the flag is known: the service took the change, refused it
    // or never got it, or the vault was read again.
    bool known() const { return save != FavoriteSave::Unknown || reread; }
};

// Asks the service to store the entry with its favourite flag set to
// `favorite`: the entry as the service sent it (`entry.wire`; its typed
// writing for one made here) with only "isFavorite" set, so that every other
// key and value (unknown ones, sealed values, dates) goes back exactly as
// held. Through `service` (a change's,
// bound to its session and its screen: once the screen is gone, a change not
// sent yet is never sent, and one sent is awaited no longer than the silence
// time-out). Saved when the service stored it (error flag clear and a key in
// the reply). When the reply was lost after the request went out, the flag
// may have been stored: the vault is read again and the entry's flag there
// (found by its key) is the one to show, Unknown. Any other failure is
// NotSaved. Nothing is shown. The vault's read is no screen's but of
// `session`: it runs on when the screen goes, ends within the silence
// time-out however its reply comes (a flag still not known then), and is
// not made once that session has ended.
// An entry's dates go in UTC in every save: the creation time as the
// service holds it, the same moment written in UTC (one that does not read
// as a date goes as held).
void pwdCreatedInUtc(RecordBody &body);
QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite, AppService service,
                                               api::SessionMark session);

// The vault's entries changed by a screen that went before the change ended
// (the editor left during its save or deletion): the lists of the vault hear
// of it and read the vault again, so that they show what the service holds.
class PwdVaultChanges : public QObject {
    Q_OBJECT
public:
    static PwdVaultChanges &instance();
    // The entry `keyPwd` (empty for a new one) may have changed on the service.
    void mayHaveChanged(const QString &keyPwd) { emit changed(keyPwd); }
    // A read made for a change found the entry no longer in the vault: the
    // lists drop it at once.
    void goneFromService(const QString &keyPwd) { emit gone(keyPwd); }

signals:
    void changed(const QString &keyPwd);
    void gone(const QString &keyPwd);

private:
    PwdVaultChanges() = default;
};
