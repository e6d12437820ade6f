#pragma once

// Whether the network is there: the platform facility behind
// InternetService::checkUserConnection. The real one resolves the
// connectivity host name of the settings; tests install a fixed answer.

#include <QCoroTask>
#include <QString>

#include <memory>

class Connectivity {
public:
    virtual ~Connectivity() = default;
    // True when the network can resolve the host name. Never throws: every
    // failure of the resolution reads as "no connection".
    virtual QCoro::Task<bool> isConnected() = 0;
};

// Resolves a host name (IPv4 or IPv6, as the resolver gives) each time it is
// asked; no cache, no time-out beyond the resolver's own.
class HostLookupConnectivity : public Connectivity {
public:
    // An empty name means the connectivity host of the settings, read at
    // each test.
    explicit HostLookupConnectivity(QString hostName = {}) : m_hostName(std::move(hostName)) {}
    QCoro::Task<bool> isConnected() override;

private:
    QString m_hostName;
};

// Says what it is told; counts how often it was asked.
class FixedConnectivity : public Connectivity {
public:
    explicit FixedConnectivity(bool connected = true) : m_connected(connected) {}
    QCoro::Task<bool> isConnected() override;
    void setConnected(bool connected) { m_connected = connected; }
    int askedCount() const { return m_asked; }

private:
    bool m_connected;
    int m_asked = 0;
};

// The facility of the run (a HostLookupConnectivity until replaced).
std::shared_ptr<Connectivity> connectivity();
void setConnectivity(std::shared_ptr<Connectivity> c);
