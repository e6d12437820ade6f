#pragma once

#include "models/api_models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

// The published update file of the product web site.
class SystemService {
public:
    // With an owner (the screen that waits for the read): when it is
    // destroyed, the read still under way is dropped and frees its
    // connection, and gives the empty record.
    explicit SystemService(QObject *owner = nullptr);

    // The published version record, or the empty record (version "") when
    // there is no connection or the file cannot be read. Nothing translated.
    QCoro::Task<ApiVersionModel> getConfig() const;

private:
    QPointer<QObject> m_owner;
    bool m_owned = false;
};
