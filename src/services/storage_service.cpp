#include "services/storage_service.h"

namespace {
// The store is held by the running call, so a call outlives the service
// object that started it.
QCoro::Task<std::optional<QString>> readFrom(std::shared_ptr<SecureStore> store, QString key)
{
    co_return co_await store->read(std::move(key));
}

QCoro::Task<void> writeTo(std::shared_ptr<SecureStore> store, QString key, QString value)
{
    co_await store->write(std::move(key), std::move(value));
}

QCoro::Task<void> removeFrom(std::shared_ptr<SecureStore> store, QString key)
{
    co_await store->remove(std::move(key));
}

QCoro::Task<bool> needTwoAuth(std::shared_ptr<SecureStore> store, QString key)
{
    const std::optional<QString> value = co_await store->read(std::move(key));
    co_return value.value_or(QString()) != QLatin1String("YES");
}
} // namespace

StorageService::StorageService()
    : StorageService(SecureStore::shared(), [] { return QString(); })
{
}

StorageService::StorageService(std::shared_ptr<SecureStore> store, std::function<QString()> currentUserKey)
    : m_store(std::move(store)), m_currentUserKey(std::move(currentUserKey))
{
}

QString StorageService::memberKey(const QString &prefix) const
{
    return prefix + (m_currentUserKey ? m_currentUserKey() : QString());
}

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
