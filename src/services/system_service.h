#pragma once

#include "models/api_models.h"

#include <QCoroTask>

// The published update file of the product web site.
class SystemService {
public:
    // The published version record, or the empty record (version "") when
    // there is no connection or the file cannot be read. Nothing translated.
    QCoro::Task<ApiVersionModel> getConfig() const;
};
