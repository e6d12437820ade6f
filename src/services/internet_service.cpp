#include "services/internet_service.h"

#include "services/connectivity.h"

QCoro::Task<bool> InternetService::checkUserConnection() const
{
    // The facility is kept alive in this frame while the test runs.
    const std::shared_ptr<Connectivity> c = connectivity();
    try {
        co_return co_await c->isConnected();
    } catch (const std::exception &) {
        co_return false;
    }
}
