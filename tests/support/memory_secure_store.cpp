/*
 * Keeps entries in a map and lets a test bring about failures, a size limit and late changes.
 * Writes and removals share one path, which either alters the map at once or queues the change
 * with a gate object. Landing a queued change alters the map and destroys its gate, which resumes
 * the waiting caller; until then reads see the old entry.
 */
#include "support/memory_secure_store.h"

#include "services/signal_wait.h"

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
    // Counts UTF-8 bytes, not characters: with a limit of 4, "éé" passes and "ééé" (6 bytes)
    // throws.
    if (maxValueBytes >= 0 && value.toUtf8().size() > maxValueBytes)
        throw SecureStoreError(QStringLiteral("test store: the value is too long"));
    co_await change(std::move(key), std::move(value));
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    if (failing)
        throw SecureStoreError(QStringLiteral("test store: removing failed"));
    co_await change(std::move(key), std::nullopt);
}

QCoro::Task<void> MemorySecureStore::change(QString key, std::optional<QString> value)
{
    if (!holdingChanges) {
        if (value)
            entries.insert(key, *value);
        else
            entries.remove(key);
        co_return;
    }
    auto *gate = new QObject;
    held.append(Held{key, value, gate});
    co_await nextEmission(gate, &QObject::destroyed);
}

void MemorySecureStore::land(qsizetype index)
{
    const Held h = held.takeAt(index);
    if (h.value)
        entries.insert(h.key, *h.value);
    else
        entries.remove(h.key);
    // Deleted last, so the resumed caller finds the entry already changed.
    delete h.gate.data();
}

void MemorySecureStore::landAll()
{
    holdingChanges = false;
    while (!held.isEmpty())
        land(0);
}
