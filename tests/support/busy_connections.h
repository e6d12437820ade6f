#pragma once

// Connections to the stand-in taken up by reads whose replies trickle (a byte
// every 100 ms, so that the silence time-out never ends them): with as many
// as the client hands the HTTP client at once for a host
// (api::kHandedPerHost), what the application asks next waits in the
// client's queue. The reads belong to this object and end with it (a read
// ends at once when its owner goes), which frees their connections.
//
//     hbtest::BusyConnections busy(backend, hbtest::BusyConnections::perHost);
//     ... the screen's request now waits behind them ...
//     busy.release();
//
// Header only, for the widget tests.

#include "await_task.h"
#include "services/api_request.h"
#include "services/app_service.h"
#include "services/app_settings.h"
#include "standin/standin_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace hbtest {

// A reply that trickles a byte every 100 ms for hours: it never meets the
// silence time-out, only the calls' deadline.
inline standin::Behaviour tricklingReply()
{
    return standin::Behaviour::drip(standin::Reply::json(std::string(200000, 'x')), 100);
}

class BusyConnections {
public:
    // The requests the client hands over at once for one host.
    static constexpr int perHost = api::kHandedPerHost;
    static constexpr const char *path = "/api/test/busyConnection/";

    // Starts `count` trickling reads and waits until the stand-in has them
    // all (`ok()` says whether it did).
    BusyConnections(standin::Backend &backend, int count) : m_backend(backend), m_owner(std::make_unique<QObject>())
    {
        m_backend.server().setBehaviour(path, tricklingReply());
        const qsizetype before = m_backend.server().requestsTo(path).size();
        for (int i = 0; i < count; ++i)
            m_reads.push_back(api::send(api::get(QString::fromLatin1(path), api::JsonHeaders), QString(), {}, m_owner.get()));
        QDeadlineTimer deadline(10000);
        while (m_backend.server().requestsTo(path).size() < before + count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        m_ok = m_backend.server().requestsTo(path).size() >= before + count;
        if (!m_ok)
            for (const api::RequestUnderWay &r : api::requestsUnderWay())
                qWarning("BusyConnections: under way: %s %s", r.path.constData(), r.handedOver ? "handed" : "queued");
    }
    ~BusyConnections() { release(); }
    BusyConnections(const BusyConnections &) = delete;
    BusyConnections &operator=(const BusyConnections &) = delete;

    bool ok() const { return m_ok; }

    // Ends the reads, then waits until a read after them is answered and
    // the stand-in is quiet: a request that waited in the queue behind them
    // and was dropped has then had every chance to go out. Whether the read
    // was answered.
    bool releaseThenRead()
    {
        release();
        const bool answered = awaitTask(AppService().getTasksChecked()).ok;
        m_backend.server().waitUntilQuiet(300, 2000);
        return answered;
    }

    // Ends the reads and lets their ends run.
    void release()
    {
        if (!m_owner)
            return;
        m_owner.reset();
        QDeadlineTimer deadline(10000);
        while (!allEnded() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        m_backend.server().clearBehaviour(path);
    }

private:
    bool allEnded() const
    {
        for (const QCoro::Task<api::Outcome> &read : m_reads)
            if (!read.isReady())
                return false;
        return true;
    }

    standin::Backend &m_backend;
    std::unique_ptr<QObject> m_owner;
    std::vector<QCoro::Task<api::Outcome>> m_reads;
    bool m_ok = false;
};

// What a test of a screen left while its request waits holds up: with
// `queued`, every connection to the host (the screen's request then waits in
// the HTTP client's queue; `ok()` of the value says whether they were
// taken); without, the requests to `path` (a stand-in pattern), which then
// trickle once they have gone out (the value is empty).
inline std::optional<BusyConnections> holdUp(standin::Backend &backend, bool queued, const QByteArray &path)
{
    if (!queued) {
        backend.server().setBehaviour(path, tricklingReply());
        return std::nullopt;
    }
    return std::optional<BusyConnections>(std::in_place, backend, BusyConnections::perHost);
}

// How many of the application's requests whose path starts with `prefix`
// are under way (handed over, or waiting in the client's queue).
inline int requestsUnderWay(QByteArrayView prefix)
{
    int n = 0;
    for (const api::RequestUnderWay &r : api::requestsUnderWay())
        n += r.path.startsWith(prefix);
    return n;
}

// How many requests the stand-in has had whose path starts with `prefix`.
inline int requestsStartingWith(standin::Backend &backend, QByteArrayView prefix)
{
    int n = 0;
    for (const standin::RecordedRequest &r : backend.server().requests())
        n += r.path().startsWith(prefix);
    return n;
}

// A silence time-out of `seconds` for the scope (the application's setting,
// as read by every request started meanwhile).
class SilenceTimeout {
public:
    explicit SilenceTimeout(int seconds) : m_kept(appSettings())
    {
        AppSettings quick = m_kept;
        quick.requestTimeoutSeconds = seconds;
        setAppSettings(quick);
    }
    ~SilenceTimeout() { setAppSettings(m_kept); }
    SilenceTimeout(const SilenceTimeout &) = delete;
    SilenceTimeout &operator=(const SilenceTimeout &) = delete;

private:
    AppSettings m_kept;
};

} // namespace hbtest
