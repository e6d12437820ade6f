#pragma once

#include "services/secure_store.h"

#include <QList>
#include <QMap>
#include <QPointer>

// The secure store of tests: entries in memory, completed at once.
class MemorySecureStore : public SecureStore {
public:
    QMap<QString, QString> entries;
    // When set, a value longer than this many UTF-8 bytes is refused, as
    // Windows Credential Manager refuses secrets over 2,560 bytes.
    qsizetype maxValueBytes = -1;
    // When set, every call fails, as when no credential store is available.
    bool failing = false;
    // When set, a write or a removal ends only when the test lets it
    // (`land`), as the credential store's take their time: the test
    // chooses when, and in which order, they land. Reads end at once.
    bool holdingChanges = false;

    // A write or removal made while holding, not landed yet.
    struct Held {
        QString key;
        std::optional<QString> value; // none: a removal
        QPointer<QObject> gate;       // deleted to let the caller go on
    };
    QList<Held> held;
    // Lands the held change at `index` (0: the oldest): the entry changes
    // now, and its caller goes on from the event loop.
    void land(qsizetype index = 0);
    // Lands every held change, the oldest first, and holds no more.
    void landAll();

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QCoro::Task<void> change(QString key, std::optional<QString> value);
};
