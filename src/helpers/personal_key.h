#pragma once

// The personal key of a member on this device: the suggested secret phrases,
// the reading of a typed or scanned security key, and the Argon2id
// derivation of the 32-byte data key from the security key and the phrase.

#include "helpers/secret_key.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace personalkey {

// Argon2id (version 0x13) parameters of the data key: one lane, 12288 KiB,
// three passes, a 32-byte tag. Changing any of them changes every key.
inline constexpr quint32 argonLanes = 1;
inline constexpr quint32 argonMemoryKiB = 12288;
inline constexpr quint32 argonPasses = 3;
inline constexpr qsizetype securityKeySize = 16;
inline constexpr qsizetype dataKeySize = 32;

// The 40 words of the suggestions in `language` ("fr", "es"; any other code
// gives the English list).
const QStringList &phraseWords(const QString &language);
// Five words drawn uniformly (with repeats) from the secure random source,
// joined by "-".
QString generateSecretPhrase(const QString &language);

// The security key in a typed, pasted or scanned text: the text is trimmed;
// the QR form ("SF1:" and Base64url of exactly 16 bytes) first, else the
// hexadecimal digits of the whole text once every other character is
// dropped, which must be exactly 32. None otherwise.
std::optional<KeyBytes> readSecurityKey(const QString &text);

// The data key of a security key and a phrase; the phrase is trimmed and
// taken as UTF-8. Throws SecretError(KeyLength) for a security key that is
// not 16 bytes and SecretError(Cipher) when the library fails. Slow by
// design: never call it on the interface thread.
KeyBytes deriveDataKey(const KeyBytes &securityKey, const QString &phrase);
// The same on a worker thread of the shared pool; the task resumes on the
// thread that awaits it and rethrows the derivation's failure.
QCoro::Task<KeyBytes> deriveDataKeyInBackground(KeyBytes securityKey, QString phrase);

} // namespace personalkey
