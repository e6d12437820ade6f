#include "services/connectivity.h"

#include "services/app_settings.h"
#include "services/signal_wait.h"

#include <QHostInfo>

namespace {

// Carries the result of an asynchronous lookup to the awaiting coroutine.
class LookupResult : public QObject {
    Q_OBJECT
signals:
    void done(const QHostInfo &info);
};

std::shared_ptr<Connectivity> &currentConnectivity()
{
    static std::shared_ptr<Connectivity> c = std::make_shared<HostLookupConnectivity>();
    return c;
}

} // namespace

QCoro::Task<bool> HostLookupConnectivity::isConnected()
{
    const QString host = m_hostName.isEmpty() ? appSettings().connectivityHost : m_hostName;
    auto result = std::make_unique<LookupResult>();
    LookupResult *r = result.get();
    // Await first (the signal connection is made here), then start the
    // lookup, which always reports through the event loop.
    auto finished = nextEmission(r, &LookupResult::done);
    QHostInfo::lookupHost(host, r, [r](const QHostInfo &info) { emit r->done(info); });
    const std::optional<QHostInfo> info = co_await finished;
    if (!info || info->error() != QHostInfo::NoError)
        co_return false;
    const QList<QHostAddress> addresses = info->addresses();
    co_return !addresses.isEmpty() && !addresses.constFirst().toString().isEmpty();
}

QCoro::Task<bool> FixedConnectivity::isConnected()
{
    ++m_asked;
    co_return m_connected;
}

std::shared_ptr<Connectivity> connectivity()
{
    return currentConnectivity();
}

void setConnectivity(std::shared_ptr<Connectivity> c)
{
    currentConnectivity() = c ? std::move(c) : std::make_shared<HostLookupConnectivity>();
}

#include "connectivity.moc"
