/*
 * Turns the three stored personal-key entries into usable key material and encrypts or decrypts
 * texts with it. Apart from decryptWith, which gets its key from the caller, the public methods
 * hand a copy of the storage service to a free coroutine, so a running call does not depend on
 * this object staying alive. Those coroutines go through readEntries, which yields a result only
 * when the whole set is present. A missing entry therefore ends as "none", while a malformed one
 * ends as a SecretError.
 */
#include "services/secret_service.h"

namespace {

// The three personal-key entries, read in order; none when any is missing.
struct StoredEntries {
    QString secret;
    QString phrase;
    QString data;
    ~StoredEntries()
    {
        wipeBuffer(secret);
        wipeBuffer(phrase);
        wipeBuffer(data);
    }
};

// Returned by pointer because the destructor of StoredEntries wipes: handing over the pointer
// leaves one set of strings, wiped when its owner lets go.
QCoro::Task<std::unique_ptr<StoredEntries>> readEntries(StorageService storage)
{
    std::optional<QString> secret = co_await storage.getSecret();
    std::optional<QString> phrase = co_await storage.getPhrase();
    std::optional<QString> data = co_await storage.getData();
    std::unique_ptr<StoredEntries> out;
    if (secret && phrase && data)
        out.reset(new StoredEntries{std::move(*secret), std::move(*phrase), std::move(*data)});
    // Whatever was not moved into the result is wiped here.
    for (std::optional<QString> *v : {&secret, &phrase, &data}) {
        // Matters most for an incomplete set: with secret and data found but no phrase, those two
        // are wiped here and the caller gets null.
        if (*v)
            wipeBuffer(**v);
    }
    co_return out;
}

// `what` becomes the error message, so it names the entry and never its content. Length is not
// checked here.
KeyBytes decodeKey(const QString &text, const char *what)
{
    std::optional<QByteArray> bytes = secretcrypto::decodeBase64(text);
    if (!bytes)
        throw SecretError(SecretError::Kind::Format, what);
    KeyBytes key(*bytes);
    wipeBuffer(*bytes);
    return key;
}

// Only the data entry becomes the key, yet a missing secret or phrase also gives none.
QCoro::Task<std::optional<SecretKey>> readKey(StorageService storage)
{
    const std::unique_ptr<StoredEntries> entries = co_await readEntries(std::move(storage));
    if (!entries)
        co_return std::nullopt;
    co_return SecretKey{decodeKey(entries->data, "the stored personal key is not Base64")};
}

QCoro::Task<std::optional<QString>> encryptWithStored(StorageService storage, QString text)
{
    const std::optional<SecretKey> key = co_await readKey(std::move(storage));
    if (!key) {
        wipeBuffer(text);
        co_return std::nullopt;
    }
    QString sealed = secretcrypto::encryptText(key->bytes, text);
    wipeBuffer(text);
    co_return sealed;
}

QCoro::Task<std::optional<QString>> decryptWithStored(StorageService storage, QString text)
{
    const std::optional<SecretKey> key = co_await readKey(std::move(storage));
    if (!key)
        co_return std::nullopt;
    co_return secretcrypto::decryptText(key->bytes, text);
}

QCoro::Task<bool> canDecryptWithStored(StorageService storage, QString text)
{
    try {
        std::optional<QString> plain = co_await decryptWithStored(std::move(storage), std::move(text));
        const bool decrypted = plain.has_value();
        // The caller wants only the yes or no, so the plain text is wiped before returning.
        if (plain)
            wipeBuffer(*plain);
        co_return decrypted;
    } catch (...) {
        // Storage failures land here too, so false does not prove the text is bad.
        co_return false;
    }
}

QCoro::Task<std::optional<RecoveryMaterial>> readRecoveryMaterial(StorageService storage)
{
    const std::unique_ptr<StoredEntries> entries = co_await readEntries(std::move(storage));
    if (!entries)
        co_return std::nullopt;
    KeyBytes secretKey = decodeKey(entries->secret, "the stored security key is not Base64");
    // Base64 alone does not fix the length: 24 characters ending in "==" give 16 bytes, while 24
    // without padding give 18 and are refused.
    if (secretKey.size() != 16)
        throw SecretError(SecretError::Kind::Format, "the stored security key is not 16 bytes long");
    co_return RecoveryMaterial{std::move(secretKey), entries->phrase};
}

} // namespace

SecretService::SecretService() = default;

SecretService::SecretService(StorageService storage) : m_storage(std::move(storage)) { }

QCoro::Task<std::optional<SecretKey>> SecretService::getKey() { return readKey(m_storage); }

QCoro::Task<std::optional<QString>> SecretService::encrypt(QString text)
{
    return encryptWithStored(m_storage, std::move(text));
}

QCoro::Task<std::optional<QString>> SecretService::decrypt(QString text)
{
    return decryptWithStored(m_storage, std::move(text));
}

QCoro::Task<QString> SecretService::decryptWith(SecretKey key, QString text)
{
    co_return secretcrypto::decryptText(key.bytes, text);
}

QCoro::Task<bool> SecretService::canDecrypt(QString text) { return canDecryptWithStored(m_storage, std::move(text)); }

QCoro::Task<std::optional<RecoveryMaterial>> SecretService::getRecoveryMaterial()
{
    return readRecoveryMaterial(m_storage);
}
