#pragma once

// The secure key-value store of the machine: named text entries kept by the
// operating system's credential store (Windows Credential Manager, the Secret
// Service on Linux) through qtkeychain. Every call is asynchronous and every
// failure reaches the caller as a SecureStoreError; none is swallowed.

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class SecureStoreError : public std::runtime_error {
public:
    // Never carries a stored value.
    explicit SecureStoreError(const QString &what);
};

class SecureStore {
public:
    virtual ~SecureStore();

    // The stored text, or none when the entry does not exist.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Writes the entry, replacing any earlier value.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removes the entry; removing a missing entry is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The store the services use unless they are given another one: the
    // credential store under the application's name, with long values split
    // into chunks. Tests put an in-memory store in its place.
    static std::shared_ptr<SecureStore> shared();
    static void setShared(std::shared_ptr<SecureStore> store);
};

// One entry per key in the operating system's credential store. qtkeychain's
// plain-text fallback is never enabled.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

// Keeps values of any length in a store whose entries are limited in size:
// Windows Credential Manager refuses a secret longer than 2,560 bytes, and a
// bearer token has no bound. A value that fits is stored as it is; a longer
// one is split into numbered chunks ("<key>#1", "<key>#2", ...) and the entry
// under the key itself holds only the number of chunks.
class ChunkedSecureStore : public SecureStore {
public:
    // Well below the 2,560-byte limit, in UTF-8 bytes.
    static constexpr qsizetype defaultChunkBytes = 2000;

    explicit ChunkedSecureStore(std::shared_ptr<SecureStore> entries, qsizetype chunkBytes = defaultChunkBytes);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    static QString chunkKey(const QString &key, int index);

private:
    std::shared_ptr<SecureStore> m_entries;
    qsizetype m_chunkBytes;
};
