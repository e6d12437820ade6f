// The family export download as the page runs it: an archive streamed from a
// server in another process into the Downloads folder, shown with its
// progress. Prints, for 64 MiB and 256 MiB, the time, the peak growth of
// resident memory (goal: under 16 MB whatever the size) and the number of
// redraws of the page beside what one per 200 ms allows.
#include "app/admin/family_export_page.h"
#include "memory_probe.h"
#include "guest/guest_ui/guest_fields.h"
#include "providers/memory_data_provider.h"
#include "services/connectivity.h"
#include "services/user_folders.h"
#include "standin/standin_backend.h"
#include "support/standin_settings.h"
#include "ui_base/motion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Answers every connection with a 200 of `size` bytes, written as the socket
// drains, so that the server holds little of it.
int serve(qint64 size)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which the parent learns from the line printed
    // below. If listening fails, nothing is printed, and the parent's wait for that line ends
    // without a result.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, size] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // Shared because `feed` is copied into two slots: both copies must count down the same
            // remainder.
            auto left = std::make_shared<qint64>(size);
            auto started = std::make_shared<bool>(false);
            const QByteArray piece(256 * 1024, 'z');
            const auto feed = [socket, left, piece] {
                // Queues pieces until 1 MiB is pending, then returns; `bytesWritten` calls it
                // again as the socket drains. With only the header queued, one call adds four
                // pieces of 256 KiB.
                while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
                    const qint64 n = std::min<qint64>(*left, piece.size());
                    socket->write(piece.constData(), n);
                    *left -= n;
                }
                if (*left == 0 && socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, started, size, feed] {
                socket->readAll();
                // A request can arrive in several parts, each raising `readyRead`. Without this
                // flag a second header would land inside the body.
                if (*started)
                    return;
                *started = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                              QByteArray::number(size) + "\r\nConnection: close\r\n\r\n");
                feed();
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    std::printf("%d\n", int(server.serverPort()));
    // On a pipe stdout is block-buffered and `exec()` does not return by itself, so without the
    // flush the parent would wait in vain for the port.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The outcome of one download. `ok` stays false on every early return, and `main` prints the
// figures only when it is true.
struct Run {
    bool ok = false;
    double ms = 0;
    qint64 peakGrowth = 0;
    int redraws = 0;
};

Run download(standin::Backend &backend, qint64 size)
{
    Run run;
    // A separate process keeps the server's buffers out of the resident memory measured here.
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(size)});
    if (!server.waitForReadyRead(30000))
        return run;
    const int port = server.readLine().trimmed().toInt();
    const std::string files =
        Json{{"error", false},
             {"message", ""},
             {"lstZipFiles", Json::array({Json{{"zipName", "hearthbox-export.zip"},
                                               {"url", QStringLiteral("http://127.0.0.1:%1/a.zip").arg(port).toStdString()}}})}}
            .dump();
    backend.server().setBehaviour("/api/app/checkRequestFamilyCode/",
                                  standin::Behaviour::answer(200, QByteArray::fromStdString(files)));
    // Removes the downloaded archive on return. `nav` is declared later, so it is destroyed before
    // the folder goes.
    QTemporaryDir dir;
    UserFolders::setInstance(std::make_unique<FixedUserFolders>(dir.path(), QString()));

    Navigator nav;
    nav.resize(900, 800);
    nav.replaceAll(new Page, Transition::none());
    auto *page = new FamilyExportPage;
    nav.push(page, Transition::none());
    nav.show();
    QTest::qWaitForWindowExposed(&nav);
    auto *field = page->findChild<GuestField *>(QStringLiteral("code"));
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ABCD2345"));
    QSignalSpy verified(page, &FamilyExportPage::verifyFinished);
    QWidget *verify = page->findChild<QWidget *>(QStringLiteral("verify"));
    QTest::mouseClick(verify, Qt::LeftButton, {}, verify->rect().center());
    if (!verified.wait(10000) || page->items().isEmpty())
        return run;
    // Events still pending from the verification run here, outside the measured span.
    QCoreApplication::processEvents();

    // VmHWM is a high-water mark: without the reset, an earlier peak, such as the previous run's,
    // would count as growth. Resident memory of 80 MB now and a peak of 92 MB give 12 MB.
    benchmem::resetPeak();
    const qint64 before = benchmem::statusField("VmRSS:");
    const int redrawsBefore = page->redraws();
    QSignalSpy finished(page, &FamilyExportPage::downloadFinished);
    QElapsedTimer clock;
    clock.start();
    QWidget *button = page->findChild<QWidget *>(QStringLiteral("file_0"))->findChild<QWidget *>(QStringLiteral("download"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Tests the spy's count, so a signal that came during the click counts too. A timeout falls
    // through and leaves `ok` false.
    QTest::qWaitFor([&] { return finished.size() == 1; }, 240000);
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    run.peakGrowth = benchmem::statusField("VmHWM:") - before;
    run.redraws = page->redraws() - redrawsBefore;
    // The signal alone is not enough: the status must be done and the saved file must have exactly
    // the served size.
    run.ok = finished.size() == 1 && page->items().first().status == FamilyExportPage::ZipStatus::done &&
             QFileInfo(page->items().first().savedPath).size() == size;
    server.kill();
    server.waitForFinished();
    UserFolders::setInstance(nullptr);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // Checked before the `QApplication` exists, so the server role needs no display.
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QByteArray(argv[2]).toLongLong());
    }
    QApplication app(argc, argv);
    Motion::setInstantForTests(true);
    standin::Backend backend;
    if (!backend.start())
        return 1;
    hbtest::pointSettingsAt(backend);
    setConnectivity(std::make_shared<FixedConnectivity>(true));
    MemoryDataProvider::instance().setToken(QStringLiteral("bench"));

    bool ran = true;
    for (const qint64 mib : {64, 256}) {
        const qint64 size = mib * 1024 * 1024;
        const Run r = download(backend, size);
        if (!r.ok) {
            std::printf("family export download of %lld MiB: did not complete\n", mib);
            ran = false;
            continue;
        }
        // The start and the end redraw at once; in between one per 200 ms at most.
        const int allowed = int(r.ms / 200) + 3;
        // Sizes are in MiB but rates in units of 10^6 bytes: 64 MiB in 500 ms is 67.1 MB in 0.5 s,
        // or 134 MB/s. A run of 1,000 ms allows 1000 / 200 + 3 = 8 redraws.
        std::printf("family export download: %lld MiB streamed to disk in %.0f ms (%.0f MB/s); peak memory growth "
                    "%.1f MB (goal: under 16 MB: %s); %d redraws (at most %d at one per 200 ms: %s)\n",
                    mib, r.ms, double(size) / 1e6 / (r.ms / 1000), double(r.peakGrowth) / 1e6,
                    r.peakGrowth < 16 * 1000 * 1000 ? "met" : "missed", r.redraws, allowed,
                    r.redraws <= allowed ? "met" : "missed");
    }
    // A missed goal is only printed; the exit code reports downloads that did not complete.
    return ran ? 0 : 1;
}
