/*
 * Streams an HTTP body into a QSaveFile while a coroutine waits for the reply to finish. Data
 * flows through the readyRead handler, which opens the file at the first bytes of a 200 reply,
 * writes them piece by piece and reports progress; the code after the wait judges the outcome and
 * commits. Both share the result, the file and the write error, which live in the coroutine's
 * frame. StreamControl reaches the running reply from outside and leaves a flag that is read
 * before the request and after the wait.
 */
#include "services/media_stream.h"

#include "services/api_request.h"
#include "services/media_fetch.h"
#include "services/app_settings.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <memory>

namespace media {

namespace {
// Qt holds at most this much of the body that was not taken yet.
constexpr qint64 kReadBuffer = 1024 * 1024;
} // namespace

void StreamControl::stop()
{
    // Set before the abort, so that streamToFile finds the flag already true when the finished
    // reply resumes it.
    m_stopped = true;
    api::abortUnderWay(m_reply);
}

QCoro::Task<Streamed> streamToFile(QUrl url, QString targetPath, std::function<void(qint64, qint64)> progress,
                                   QPointer<StreamControl> control)
{
    Streamed out;
    try {
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            out.errorText = QStringLiteral("Invalid link.");
            co_return out;
        }
        // A stop() made before this point had no reply of this call to abort; without this check
        // the request would still go out.
        if (control && control->isStopped()) {
            out.stopped = true;
            co_return out;
        }
        QNetworkRequest request = detail::plainRequest(url);
        // Ends a transfer that receives nothing for the set time; one that
        // keeps receiving goes on, however long it takes.
        request.setTransferTimeout(appSettings().requestTimeoutSeconds * 1000);
        std::unique_ptr<QNetworkReply, detail::LaterDelete> reply(api::mediaNetwork().get(request));
        QNetworkReply *r = reply.get();
        r->setReadBufferSize(kReadBuffer);
        if (control)
            control->attach(r);

        QSaveFile file(targetPath);
        // Written files get no exception on a full disk: the failure is noted.
        QString writeError;
        const auto statusOf = [r] {
            const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            return status.isValid() ? status.toInt() : 0;
        };
        QByteArray chunk;
        QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
            if (statusOf() != 200) {
                r->skip(r->bytesAvailable()); // read to its end and dropped
                return;
            }
            if (!writeError.isEmpty())
                return;
            if (!file.isOpen()) {
                out.total = detail::announcedLength(*r);
                if (!file.open(QIODevice::WriteOnly)) {
                    writeError = file.errorString();
                    r->abort();
                    return;
                }
            }
            while (r->bytesAvailable() > 0) {
                // At most 256 KiB a turn: a full 1 MiB read buffer is emptied in four writes
                // through the same chunk.
                chunk.resize(qsizetype(std::min<qint64>(r->bytesAvailable(), 256 * 1024)));
                const qint64 n = r->read(chunk.data(), chunk.size());
                if (n <= 0)
                    break;
                if (file.write(chunk.constData(), n) != n) {
                    writeError = file.errorString();
                    r->abort();
                    return;
                }
                out.received += n;
            }
            if (progress)
                progress(out.received, out.total);
        });
        co_await qCoro(r).waitForFinished();
        // The reply is deleted later and so outlives this frame, whose locals the handler holds by
        // reference; no signal may reach it after this point.
        QObject::disconnect(r, nullptr, nullptr, nullptr);
        out.status = statusOf();
        out.stopped = control && control->isStopped();
        // Asked first: the abort after a failed write also leaves a network error on the reply,
        // which would hide the disk's reason.
        if (!writeError.isEmpty()) {
            out.errorText = QStringLiteral("The file could not be written: %1").arg(writeError);
        } else if (r->error() != QNetworkReply::NoError) {
            out.errorText = detail::networkErrorText(r->error());
        } else if (out.status == 200) {
            if (!file.isOpen()) {
                // An empty body: no chunk came.
                out.total = detail::announcedLength(*r);
                if (!file.open(QIODevice::WriteOnly))
                    out.errorText = QStringLiteral("The file could not be written: %1").arg(file.errorString());
            }
            // A total of 0 means no length was announced, so there is nothing to compare. With
            // 1000 announced and 600 received, the file stays uncommitted.
            if (out.errorText.isEmpty() && out.total > 0 && out.received < out.total)
                out.errorText = detail::cutShortText();
            if (out.errorText.isEmpty()) {
                if (file.commit())
                    out.saved = true;
                else
                    out.errorText = QStringLiteral("The file could not be written: %1").arg(file.errorString());
            }
        }
        // An uncommitted file is discarded with its temporary copy; the
        // target keeps what it held.
    } catch (const std::exception &e) {
        out.saved = false;
        out.errorText = QString::fromUtf8(e.what());
    }
    co_return out;
}

} // namespace media
