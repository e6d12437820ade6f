// Reading a large getDocs reply the way the application does: a request to
// a server in another process, the reply parsed and read into DocModel
// records. Prints the time beside the bare JSON parse of the same bytes, and
// the peak growth of resident memory beside the reply's size (goal: at most
// four times the reply). Then the same for replies of many tiny values that a
// hostile server could send: 30 MB of [[],...], 30 MB of [1,...] and a gzip
// body of 100 MB of short strings (goal: each read within eight times its
// decoded size, or refused within 64 MB), and what each left resident.
// Beside each reading, how long the calling thread's event loop went without
// running a 10 ms timer: the most processor time that thread spent between
// two runs (the work that kept the loop busy; goal: at most 100 ms, the
// parsing is done on a worker thread) and the longest time between two runs
// (which also holds the time a loaded machine gave the thread no processor).
// Last, how long a call to a server that answers its headers and then falls
// silent takes to end as no connection, beside the inactivity timeout.
#include "doc_reply_gen.h"
#include "memory_probe.h"
#include "models/doc_model.h"
#include "services/api_calls.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "support/gzip.h"
#include "support/raw_http_server.h"
#include "support/reply_shapes.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace {

using benchmem::resetPeak;
using benchmem::statusField;

constexpr qint64 kReplyBytes = 40 * 1000 * 1000;

int serve(const QString &path, const QByteArray &encoding)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    hbtest::RawHttpServer server;
    server.setScript({{0, hbtest::RawHttpServer::reply(200, "application/json", f.readAll(), encoding)}});
    std::printf("%d\n", int(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

bool writeFile(const QString &path, const char *data, qint64 size)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data, size) == size;
}

// A server process for one reply body; the API base points at it.
class ServerProcess {
public:
    bool start(const QString &path, const QByteArray &encoding = {})
    {
        QStringList args{QStringLiteral("--serve"), path};
        if (!encoding.isEmpty())
            args.append(QString::fromLatin1(encoding));
        m_process.start(QCoreApplication::applicationFilePath(), args);
        if (!m_process.waitForReadyRead(30000))
            return false;
        AppSettings settings = AppSettings::defaults();
        settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(m_process.readLine().trimmed().toInt());
        setAppSettings(settings);
        return true;
    }
    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// This thread's own processor time, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The event loop of this thread while something waits in it: a 10 ms timer
// notes the longest time between two of its runs and the most processor
// time this thread spent between two runs.
class StallProbe {
public:
    StallProbe()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_tick.start(10);
        m_since.start();
        m_cpu = threadCpuMs();
    }
    void stop()
    {
        note();
        m_tick.stop();
    }
    double wallMs = 0;
    double busyMs = 0;

private:
    void note()
    {
        const double now = threadCpuMs();
        wallMs = std::max(wallMs, double(m_since.nsecsElapsed()) / 1e6);
        busyMs = std::max(busyMs, now - m_cpu);
        m_since.restart();
        m_cpu = now;
    }
    QTimer m_tick;
    QElapsedTimer m_since;
    double m_cpu = 0;
};

struct Reading {
    api::ListResult<DocModel> result;
    double ms = 0;
    qint64 peakGrowth = 0; // peak resident memory during the call, above the start
    qint64 kept = 0;       // resident memory after the call, above the start
    double busyMs = 0;     // the event loop's longest busy span, processor time
    double stallMs = 0;    // the event loop's longest span without a turn
};

Reading readDocs(const api::ServiceContext &ctx)
{
    // Peak resident memory counts from here.
    resetPeak();
    const qint64 before = statusField("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    Reading r;
    StallProbe probe;
    r.result = QCoro::waitFor(api::checkedList<DocModel>(ctx, api::get(QStringLiteral("/api/app/getDocs/"), api::HeaderSet::Json)));
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    probe.stop();
    r.busyMs = probe.busyMs;
    r.stallMs = probe.wallMs;
    r.peakGrowth = statusField("VmHWM:") - before;
    r.kept = statusField("VmRSS:") - before;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--serve") == 0)
        return serve(QString::fromLocal8Bit(argv[2]), argc == 4 ? QByteArray(argv[3]) : QByteArray());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("getDocs.json"));
    int docs = 0;
    qint64 values = 0;
    double bareMs = 0;
    qint64 size = 0;
    {
        benchgen::Gen gen(20240506);
        std::string bytes = "[";
        while (qint64(bytes.size()) < kReplyBytes) {
            if (docs++)
                bytes += ',';
            bytes += gen.document().dump();
        }
        bytes += ']';
        size = qint64(bytes.size());
        if (!writeFile(path, bytes.data(), size))
            return 1;
        JsonTextScan scan;
        scan.feed(bytes.data(), bytes.data() + bytes.size());
        values = scan.values();
        QElapsedTimer clock;
        clock.start();
        const Json parsed = Json::parse(bytes);
        bareMs = double(clock.nsecsElapsed()) / 1e6;
        if (!parsed.is_array())
            return 1;
    }

    setConnectivity(std::make_shared<FixedConnectivity>(true));
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session.token = [] { return QString(); };
    ctx.session.language = [] { return QStringLiteral("en"); };

    double bestMs = 1e18;
    qint64 peakGrowth = 0;
    qint64 kept = 0;
    double busyMs = 0, stallMs = 0;
    {
        ServerProcess server;
        if (!server.start(path))
            return 1;
        for (int round = 0; round < 3; ++round) {
            const Reading r = readDocs(ctx);
            if (!r.result.ok || r.result.items.size() != docs) {
                std::printf("the reply was not read: %s\n", qPrintable(r.result.message));
                return 1;
            }
            bestMs = std::min(bestMs, r.ms);
            busyMs = std::max(busyMs, r.busyMs);
            stallMs = std::max(stallMs, r.stallMs);
            if (round == 0) {
                peakGrowth = r.peakGrowth;
                kept = r.kept;
            }
        }
    }

    const double ratio = double(peakGrowth) / double(size);
    std::printf("getDocs reply: %d documents, %.1f MB, %lld values (one per %.1f bytes; at most %lld allowed), "
                "read over HTTP into DocModel in %.0f ms (bare JSON parse %.0f ms); peak memory growth %.0f MB = "
                "%.2f times the reply (goal: at most 4, %s); %.0f MB kept with the records; event loop busy at "
                "most %.0f ms at a time (goal: at most 100, %s), longest without a turn %.0f ms\n",
                docs, double(size) / 1e6, values, double(size) / double(values), kMaxJsonValues, bestMs, bareMs,
                double(peakGrowth) / 1e6, ratio, ratio <= 4.0 ? "met" : "missed", double(kept) / 1e6, busyMs,
                busyMs <= 100 ? "met" : "missed", stallMs);

    // Replies of many tiny values, beside the realistic one.
    struct Shape {
        const char *name;
        QByteArray body; // as decoded
        QByteArray encoding;
    };
    constexpr qint64 kMB = 1000 * 1000;
    const Shape shapes[] = {
        {"30 MB of [[],...]", hbtest::arrayOf("[]", 30 * kMB), {}},
        {"30 MB of [1,...]", hbtest::arrayOf("1", 30 * kMB), {}},
        {"gzip, 100 MB of short strings", hbtest::shortStrings(100 * kMB), "gzip"},
    };
    for (const Shape &shape : shapes) {
        const QString shapePath = dir.filePath(QStringLiteral("shape"));
        const QByteArray sent = shape.encoding.isEmpty() ? shape.body : hbtest::gzip(shape.body);
        if (!writeFile(shapePath, sent.constData(), sent.size()))
            return 1;
        const qint64 decoded = shape.body.size();
        Reading r;
        {
            ServerProcess server;
            if (!server.start(shapePath, shape.encoding))
                return 1;
            r = readDocs(ctx);
        }
        const bool met = r.result.ok ? r.peakGrowth <= 8 * decoded : r.peakGrowth <= 64 * 1024 * 1024;
        std::printf("%s (%.1f MB on the wire): %s in %.0f ms; peak memory growth %.0f MB = %.2f times its decoded "
                    "size (goal: at most 8 if read, at most 64 MB if refused, %s); %.0f MB kept after; event loop busy "
                    "at most %.0f ms at a time (goal: at most 100, %s), longest without a turn %.0f ms\n",
                    shape.name, double(sent.size()) / 1e6, r.result.ok ? "read" : "refused", r.ms,
                    double(r.peakGrowth) / 1e6, double(r.peakGrowth) / double(decoded), met ? "met" : "missed",
                    double(r.kept) / 1e6, r.busyMs, r.busyMs <= 100 ? "met" : "missed", r.stallMs);
    }

    // A server that sends its headers and a few bytes, then nothing more.
    {
        AppSettings settings = AppSettings::defaults();
        hbtest::RawHttpServer silent;
        settings.apiBase = silent.base();
        settings.requestTimeoutSeconds = 1;
        setAppSettings(settings);
        silent.setScript({{0, "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"},
                          {50, "{\"error\":"}},
                         false);
        QElapsedTimer clock;
        clock.start();
        const api::Outcome o = QCoro::waitFor(api::call(ctx, api::get(QStringLiteral("/x"), api::HeaderSet::Json)));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (o.failure != api::Failure::NoInternet) {
            std::printf("the silent server's call did not end as no connection\n");
            return 1;
        }
        std::printf("headers, then silence: the call ended as no connection after %.0f ms (inactivity timeout "
                    "1000 ms, after the last byte at 50 ms)\n",
                    ms);
    }
    return 0;
}
