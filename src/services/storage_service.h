#pragma once

// The named entries of the secure store: the stored session and the personal
// key of the signed-in member. Holds no state besides its store; every read
// goes to the store. Failures of the store reach the caller as exceptions
// (SecureStoreError).

#include "services/secure_store.h"

#include <functional>

class StorageService {
public:
    static inline const QString tokenKey = QStringLiteral("token");
    static inline const QString sessionSecretKey = QStringLiteral("sessionSecret");
    static inline const QString needTwoAuthPrefix = QStringLiteral("needtwoauth_");
    static inline const QString secretPrefix = QStringLiteral("sf_secret_");
    static inline const QString phrasePrefix = QStringLiteral("sf_phrase_");
    static inline const QString dataKeyPrefix = QStringLiteral("sf_datakey_");

    // The shared secure store; the personal-key entries belong to the
    // current member of the session store.
    StorageService();
    StorageService(std::shared_ptr<SecureStore> store, std::function<QString()> currentUserKey);

    QCoro::Task<std::optional<QString>> getAppToken();
    QCoro::Task<void> postAppToken(QString token);
    QCoro::Task<void> delAppToken();

    QCoro::Task<std::optional<QString>> getAppSessionSecret();
    QCoro::Task<void> postAppSessionSecret(QString secret);
    QCoro::Task<void> delAppSessionSecret();

    // "YES": the member declined further offers to set up the second factor
    // on this machine; the empty text once the second factor is disabled.
    QCoro::Task<void> postNeedTwoAuth(QString keyUser, QString value);
    // False only when the entry is exactly "YES".
    QCoro::Task<bool> checkNeedTwoAuth(QString keyUser);

    // The personal-key entries of the current member (the bare prefixes when
    // no member is signed in).
    QCoro::Task<std::optional<QString>> getSecret();
    QCoro::Task<void> postSecret(QString secret);
    QCoro::Task<void> delSecret();
    QCoro::Task<std::optional<QString>> getPhrase();
    QCoro::Task<void> postPhrase(QString phrase);
    QCoro::Task<void> delPhrase();
    QCoro::Task<std::optional<QString>> getData();
    QCoro::Task<void> postData(QString data);
    QCoro::Task<void> delData();

private:
    QString memberKey(const QString &prefix) const;
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);

    std::shared_ptr<SecureStore> m_store;
    std::function<QString()> m_currentUserKey;
};
