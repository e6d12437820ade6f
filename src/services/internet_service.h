#pragma once

#include <QCoroTask>

// The connectivity test that every AppService call, SystemService::getConfig
// and AuthService::checkCodeOTPGoogle await before they send anything.
class InternetService {
public:
    // True when the network resolves the connectivity host. Any failure of
    // the resolution gives false; the test never fails.
    QCoro::Task<bool> checkUserConnection() const;
};
