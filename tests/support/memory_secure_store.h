#pragma once

#include "services/secure_store.h"

#include <QMap>

// The secure store of tests: entries in memory, completed at once.
class MemorySecureStore : public SecureStore {
public:
    QMap<QString, QString> entries;
    // When set, a value longer than this many UTF-8 bytes is refused, as
    // Windows Credential Manager refuses secrets over 2,560 bytes.
    qsizetype maxValueBytes = -1;
    // When set, every call fails, as when no credential store is available.
    bool failing = false;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};
