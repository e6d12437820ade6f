#include "support/memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    if (failing)
        throw SecureStoreError(QStringLiteral("test store: reading failed"));
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    if (failing)
        throw SecureStoreError(QStringLiteral("test store: writing failed"));
    if (maxValueBytes >= 0 && value.toUtf8().size() > maxValueBytes)
        throw SecureStoreError(QStringLiteral("test store: the value is too long"));
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    if (failing)
        throw SecureStoreError(QStringLiteral("test store: removing failed"));
    entries.remove(key);
    co_return;
}
