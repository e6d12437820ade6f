#pragma once

// Vault helpers that call the personal-key cryptography or the service.

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

#include "helpers/pwd_helpers.h"
#include "helpers/secret_key.h"
#include "models/api_models.h"
#include "services/api_calls.h"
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
// `favorite` (values sent exactly as stored). Saved when the service stored
// it (error flag clear and a key in the reply). When the reply was lost after
// the request went out, the flag may have been stored: the vault is read
// again and the entry's flag there (found by its key) is the one to show,
// Unknown. Any other failure is NotSaved. Nothing is shown. The change is
// `owner`'s (the screen that waits for it) when one is given: once it is
// gone, a change not sent yet is never sent, and one sent is awaited no
// longer than the silence time-out. The vault's read is no screen's: it runs
// on when the screen goes, and ends within the silence time-out however its
// reply comes (a flag still not known then).
QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite, QObject *owner = nullptr);

// The favourite changes under way on this device: one at a time per entry
// (by its key), whichever screen asked for it. A screen shows an entry's
// star as busy while its change runs, from the moment it is asked for until
// the vault's read after a lost reply is over, and hears when one starts and
// when one ends. An entry whose last change ended with its flag not known
// (the reply lost and the vault not read) keeps that mark until a change of
// it ends known or a vault read made after it lists the entry.
class PwdFavoriteChanges : public QObject {
    Q_OBJECT
public:
    static PwdFavoriteChanges &instance();

    bool isUnderWay(const QString &keyPwd) const { return m_underWay.contains(keyPwd); }
    // The flag the member last asked for, when the entry's flag is not
    // known; nothing when it is. A press on such a star asks for it again.
    std::optional<bool> notKnown(const QString &keyPwd) const
    {
        const auto it = m_notKnown.constFind(keyPwd);
        return it == m_notKnown.cend() ? std::nullopt : std::optional<bool>(*it);
    }
    // A vault read sent after the entry's last change ended listed it: its
    // flag is known again.
    void heardFromService(const QString &keyPwd) { m_notKnown.remove(keyPwd); }

    // Changes the entry's flag to `favorite` through pwdSaveFavorite, its
    // calls owned by `owner`. Nothing when a change of the entry is already
    // under way: nothing is sent then. started() is emitted before anything
    // is sent and ended() once the change is over, with the flag it ended
    // with, whether the asking screen is still there or not. A change that
    // fails by an exception ends as not saved (logged without secrets).
    QCoro::Task<std::optional<PwdFavoriteChange>> change(QObject *owner, PwdModel entry, bool favorite);

    // How the entry's change under way ends; nothing when none is under
    // way.
    QCoro::Task<std::optional<PwdFavoriteChange>> whenEnded(QString keyPwd);

signals:
    void started(const QString &keyPwd);
    void ended(const QString &keyPwd, bool isFavorite);

private:
    PwdFavoriteChanges() = default;

    QSet<QString> m_underWay;
    QHash<QString, PwdFavoriteChange> m_endedWith; // how each entry's last change ended
    QHash<QString, bool> m_notKnown;               // entries whose flag is not known: the flag last asked for
};

// The vault's entries changed by a screen that went before the change ended
// (the editor left during its save or deletion): the lists of the vault hear
// of it and read the vault again, so that they show what the service holds.
class PwdVaultChanges : public QObject {
    Q_OBJECT
public:
    static PwdVaultChanges &instance();
    // The entry `keyPwd` (empty for a new one) may have changed on the service.
    void mayHaveChanged(const QString &keyPwd) { emit changed(keyPwd); }

signals:
    void changed(const QString &keyPwd);

private:
    PwdVaultChanges() = default;
};
