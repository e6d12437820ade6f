#include "services/storage_service.h"

#include "providers/memory_data_provider.h"

#include <QCoreApplication>

#include <coroutine>
#include <deque>
#include <map>

namespace {
// The writes and removals of one entry of a store, one at a time in the
// order they were asked for: each takes its place when it is asked for and
// starts once the one before it has ended. A store's calls take their time
// (the credential store answers from another process, a chunked value is
// several calls), so without it a sign-out's removal of the token could end
// before a renewal's write asked for just before it, and the token would
// come back.
struct EntryLine {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;

    static std::shared_ptr<EntryLine> of(const SecureStore *store, const QString &key)
    {
        static std::map<std::pair<const SecureStore *, QString>, std::weak_ptr<EntryLine>> lines;
        std::erase_if(lines, [](const auto &entry) { return entry.second.expired(); });
        std::weak_ptr<EntryLine> &slot = lines[{store, key}];
        std::shared_ptr<EntryLine> line = slot.lock();
        if (!line) {
            line = std::make_shared<EntryLine>();
            slot = line;
        }
        return line;
    }
};

// Waits for the entry's turn.
struct EntryTurn {
    std::shared_ptr<EntryLine> line;
    bool await_ready() const
    {
        if (line->busy)
            return false;
        line->busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) const { line->waiting.push_back(waiter); }
    void await_resume() const { }
};

// Ends the turn of the call that holds it, however the call ends: the next
// one in line goes on from the event loop.
struct EntryTurnEnd {
    std::shared_ptr<EntryLine> line;
    ~EntryTurnEnd()
    {
        if (line->waiting.empty()) {
            line->busy = false;
            return;
        }
        const std::coroutine_handle<> next = line->waiting.front();
        line->waiting.pop_front();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }
};

// The store is held by the running call, so a call outlives the service
// object that started it.
QCoro::Task<std::optional<QString>> readFrom(std::shared_ptr<SecureStore> store, QString key)
{
    co_return co_await store->read(std::move(key));
}

QCoro::Task<void> writeTo(std::shared_ptr<SecureStore> store, QString key, QString value)
{
    const std::shared_ptr<EntryLine> line = EntryLine::of(store.get(), key);
    co_await EntryTurn{line};
    const EntryTurnEnd turn{line};
    co_await store->write(std::move(key), std::move(value));
}

QCoro::Task<void> removeFrom(std::shared_ptr<SecureStore> store, QString key)
{
    const std::shared_ptr<EntryLine> line = EntryLine::of(store.get(), key);
    co_await EntryTurn{line};
    const EntryTurnEnd turn{line};
    co_await store->remove(std::move(key));
}

QCoro::Task<bool> needTwoAuth(std::shared_ptr<SecureStore> store, QString key)
{
    const std::optional<QString> value = co_await store->read(std::move(key));
    co_return value.value_or(QString()) != QLatin1String("YES");
}
} // namespace

StorageService::StorageService() : StorageService(SecureStore::shared()) { }

StorageService::StorageService(std::shared_ptr<SecureStore> store, MemoryDataProvider *data)
    : m_store(std::move(store)), m_data(data ? data : &MemoryDataProvider::instance())
{
}

// The current member at the moment of the call.
QString StorageService::memberKey(const QString &prefix) const { return prefix + m_data->currentUser().keyUser; }

QCoro::Task<std::optional<QString>> StorageService::read(QString key) { return readFrom(m_store, std::move(key)); }

QCoro::Task<void> StorageService::write(QString key, QString value)
{
    return writeTo(m_store, std::move(key), std::move(value));
}

QCoro::Task<void> StorageService::remove(QString key) { return removeFrom(m_store, std::move(key)); }

QCoro::Task<std::optional<QString>> StorageService::getAppToken() { return read(tokenKey); }
QCoro::Task<void> StorageService::postAppToken(QString token) { return write(tokenKey, std::move(token)); }
QCoro::Task<void> StorageService::delAppToken() { return remove(tokenKey); }

QCoro::Task<std::optional<QString>> StorageService::getAppSessionSecret() { return read(sessionSecretKey); }
QCoro::Task<void> StorageService::postAppSessionSecret(QString secret)
{
    return write(sessionSecretKey, std::move(secret));
}
QCoro::Task<void> StorageService::delAppSessionSecret() { return remove(sessionSecretKey); }

QCoro::Task<void> StorageService::postNeedTwoAuth(QString keyUser, QString value)
{
    return write(needTwoAuthPrefix + keyUser, std::move(value));
}

QCoro::Task<bool> StorageService::checkNeedTwoAuth(QString keyUser)
{
    return needTwoAuth(m_store, needTwoAuthPrefix + keyUser);
}

QCoro::Task<std::optional<QString>> StorageService::getSecret() { return read(memberKey(secretPrefix)); }
QCoro::Task<void> StorageService::postSecret(QString secret) { return write(memberKey(secretPrefix), std::move(secret)); }
QCoro::Task<void> StorageService::delSecret() { return remove(memberKey(secretPrefix)); }

QCoro::Task<std::optional<QString>> StorageService::getPhrase() { return read(memberKey(phrasePrefix)); }
QCoro::Task<void> StorageService::postPhrase(QString phrase) { return write(memberKey(phrasePrefix), std::move(phrase)); }
QCoro::Task<void> StorageService::delPhrase() { return remove(memberKey(phrasePrefix)); }

QCoro::Task<std::optional<QString>> StorageService::getData() { return read(memberKey(dataKeyPrefix)); }
QCoro::Task<void> StorageService::postData(QString data) { return write(memberKey(dataKeyPrefix), std::move(data)); }
QCoro::Task<void> StorageService::delData() { return remove(memberKey(dataKeyPrefix)); }
