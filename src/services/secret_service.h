#pragma once

// Encryption of texts with the member's personal key: AES-256-GCM, written
// as standard Base64 of nonce, ciphertext and tag. The key is read from the
// secure store at every call and never kept.

#include "helpers/secret_key.h"
#include "services/storage_service.h"

class SecretService {
public:
    SecretService();
    explicit SecretService(StorageService storage);

    // None unless the security key, the phrase and the data key are all
    // stored. Fails with SecretError(Format) when the data key is not Base64.
    QCoro::Task<std::optional<SecretKey>> getKey();
    // None without a personal key; otherwise the text form under a fresh nonce.
    QCoro::Task<std::optional<QString>> encrypt(QString text);
    // None without a personal key. Fails (SecretError) on text that is not
    // Base64 or too short, a tag that does not verify, or plain bytes that are
    // not UTF-8.
    QCoro::Task<std::optional<QString>> decrypt(QString text);
    // As decrypt, with a key the caller already holds.
    QCoro::Task<QString> decryptWith(SecretKey key, QString text);
    // False without a personal key and whenever decrypt fails.
    QCoro::Task<bool> canDecrypt(QString text);
    // The security key and the phrase; none unless all three entries exist.
    QCoro::Task<std::optional<RecoveryMaterial>> getRecoveryMaterial();

private:
    StorageService m_storage;
};
