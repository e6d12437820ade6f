// Reading a large getDocs reply the way the application does: a request to
// a server in another process, the reply parsed and read into DocModel
// records. Prints the time beside the bare JSON parse of the same bytes, and
// the peak growth of resident memory beside the reply's size (goal: at most
// four times the reply).
#include "doc_reply_gen.h"
#include "models/doc_model.h"
#include "services/api_calls.h"
#include "services/app_settings.h"
#include "services/connectivity.h"
#include "support/raw_http_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qint64 kReplyBytes = 40 * 1000 * 1000;

qint64 statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

int serve(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    hbtest::RawHttpServer server;
    server.setScript({{0, hbtest::RawHttpServer::reply(200, "application/json", f.readAll())}});
    std::printf("%d\n", int(server.serverPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0)
        return serve(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("getDocs.json"));
    int docs = 0;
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
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), size) != size)
            return 1;
        out.close();
        QElapsedTimer clock;
        clock.start();
        const Json parsed = Json::parse(bytes);
        bareMs = double(clock.nsecsElapsed()) / 1e6;
        if (!parsed.is_array())
            return 1;
    }

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), path});
    if (!server.waitForReadyRead(30000))
        return 1;
    const int port = server.readLine().trimmed().toInt();
    AppSettings settings = AppSettings::defaults();
    settings.apiBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
    setAppSettings(settings);
    setConnectivity(std::make_shared<FixedConnectivity>(true));
    api::ServiceContext ctx;
    ctx.catalogue = &MessageCatalogue::app();
    ctx.session.token = [] { return QString(); };
    ctx.session.language = [] { return QStringLiteral("en"); };

    double bestMs = 1e18;
    qint64 peakGrowth = 0;
    for (int round = 0; round < 3; ++round) {
        // Peak resident memory counts from here (Linux: writing 5 resets it).
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const qint64 before = statusField("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        const auto result = QCoro::waitFor(api::checkedList<DocModel>(ctx, api::get(QStringLiteral("/api/app/getDocs/"), api::HeaderSet::Json)));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!result.ok || result.items.size() != docs) {
            std::printf("the reply was not read: %s\n", qPrintable(result.message));
            return 1;
        }
        bestMs = std::min(bestMs, ms);
        if (round == 0)
            peakGrowth = statusField("VmHWM:") - before;
    }
    server.kill();
    server.waitForFinished();

    const double ratio = double(peakGrowth) / double(size);
    std::printf("getDocs reply: %d documents, %.1f MB, read over HTTP into DocModel in %.0f ms (bare JSON parse "
                "%.0f ms); peak memory growth %.0f MB = %.2f times the reply (goal: at most 4, %s)\n",
                docs, double(size) / 1e6, bestMs, bareMs, double(peakGrowth) / 1e6, ratio,
                ratio <= 4.0 ? "met" : "missed");
    return 0;
}
