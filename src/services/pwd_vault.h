#pragma once

// Vault helpers that call the personal-key cryptography or the service.

#include <QCoroTask>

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
};

// Asks the service to store the entry with its favourite flag set to
// `favorite` (values sent exactly as stored). Saved when the service stored
// it (error flag clear and a key in the reply). When the reply was lost after
// the request went out, the flag may have been stored: the vault is read
// again and the entry's flag there (found by its key) is the one to show,
// Unknown. Any other failure is NotSaved. Nothing is shown.
QCoro::Task<PwdFavoriteChange> pwdSaveFavorite(PwdModel entry, bool favorite);
