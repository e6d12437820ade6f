#pragma once

// Vault helpers that call the personal-key cryptography or the service.

#include <QCoroTask>

#include "helpers/pwd_helpers.h"
#include "helpers/secret_key.h"

// The prefix of an encrypted value; the prefix alone decides.
inline constexpr QLatin1StringView kPwdEncryptedPrefix{"enc1:"};

// The entry's values in clear, in the order of its value list (a key that
// occurs twice keeps its last value). A value that starts with "enc1:" is
// decrypted with `key`; any other is taken as it stands. With `onlyVisible`,
// the values of the type's hidden fields are left out (nothing is left out
// for an unknown type). One value that cannot be decrypted fails the whole
// call with SecretError; no partial map escapes.
QCoro::Task<PwdValues> pwdDecryptValues(PwdModel entry, SecretKey key, bool onlyVisible = false);

// Asks the service to store the entry with its favourite flag set to
// `favorite` (values sent exactly as stored). True when the service stored it
// (error flag clear and a key in the reply); only then is the given entry's
// flag changed. The entry must outlive the call.
QCoro::Task<bool> pwdSetFavorite(PwdModel &entry, bool favorite);
