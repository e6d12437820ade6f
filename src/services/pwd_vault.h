#pragma once

// Vault helpers that call the personal-key cryptography or the service.

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

#include "helpers/pwd_helpers.h"
#include "helpers/secret_key.h"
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
};

// Asks the service to store the entry with its favourite flag set to
// `favorite` (values sent exactly as stored). Saved when the service stored
// it (error flag clear and a key in the reply). When the reply was lost after
// the request went out, the flag may have been stored: the vault is read
// again and the entry's flag there (found by its key) is the one to show,
// Unknown. Any other failure is NotSaved. Nothing is shown. Both calls are
// `owner`'s (the screen that waits for them) when one is given: once it is
// gone, a change not sent yet is never sent, one sent is awaited no longer
// than the silence time-out, and the read ends at once.
QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite, QObject *owner = nullptr);

// The favourite changes under way on this device: one at a time per entry
// (by its key), whichever screen asked for it. A screen shows an entry's
// star as busy while its change runs, from the moment it is asked for until
// the vault's read after a lost reply is over, and hears when one starts and
// when one ends.
class PwdFavoriteChanges : public QObject {
    Q_OBJECT
public:
    static PwdFavoriteChanges &instance();

    bool isUnderWay(const QString &keyPwd) const { return m_underWay.contains(keyPwd); }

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
};
