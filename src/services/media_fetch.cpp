#include "services/media_fetch.h"

#include "services/api_request.h"
#include "services/app_settings.h"

#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace media {

namespace detail {
void LaterDelete::operator()(QObject *o) const
{
    if (o)
        o->deleteLater();
}

QString networkErrorText(int error)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return QStringLiteral("Network error: %1.").arg(name ? QString::fromLatin1(name) : QString::number(error));
}

qint64 announcedLength(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? std::max<qint64>(length.toLongLong(), 0) : 0;
}

QString cutShortText()
{
    return QStringLiteral("The body ended before its announced length.");
}

QNetworkRequest plainRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The body as it travels: asked for with no header, Qt asks for a
    // compressed one and decodes it on its own, and the bytes it gives no
    // longer compare with the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}
} // namespace detail

QCoro::Task<Fetched> fetch(QUrl url, Ending ending, QPointer<QObject> owner)
{
    Fetched out;
    try {
        if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            out.errorText = QStringLiteral("Invalid link.");
            co_return out;
        }
        const AppSettings &settings = appSettings();
        QNetworkRequest request = detail::plainRequest(url);
        // Ends a read that receives nothing for the set time; one that keeps
        // receiving goes on (up to the deadline, when it has one).
        request.setTransferTimeout(settings.requestTimeoutSeconds * 1000);
        std::unique_ptr<QNetworkReply, detail::LaterDelete> reply(api::mediaNetwork().get(request));
        QNetworkReply *r = reply.get();
        QTimer deadline;
        if (ending == Ending::Deadline) {
            deadline.setSingleShot(true);
            QObject::connect(&deadline, &QTimer::timeout, r, [r] { api::abortUnderWay(r); });
            deadline.start(std::chrono::seconds(settings.requestDeadlineSeconds));
        }
        // The one that waits goes: the read is dropped (later, not inside its
        // destructor), and its connection freed.
        if (owner)
            QObject::connect(owner, &QObject::destroyed, r, [r] { api::abortUnderWay(r); }, Qt::QueuedConnection);
        bool tooBig = false;
        // The guard points into this frame; the reply outlives it (deleted
        // later), so it is cut as soon as the reply has finished.
        const QMetaObject::Connection progress = QObject::connect(
            r, &QNetworkReply::downloadProgress, r, [r, &tooBig](qint64 received, qint64 total) {
                if (!tooBig && (received > maxFileBytes || total > maxFileBytes)) {
                    tooBig = true;
                    r->abort();
                }
            });
        co_await qCoro(r).waitForFinished();
        deadline.stop();
        QObject::disconnect(progress);
        if (tooBig) {
            out.errorText = QStringLiteral("The file is too large.");
            co_return out;
        }
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        out.status = status.isValid() ? status.toInt() : 0;
        // A body cut short after its status (a lost connection, the silence
        // time-out, the deadline) is no file: nothing of it is given. Qt
        // may finish such a reply without an error when the server closes
        // the connection in the middle of the body: it is whole only when
        // its bytes reach the announced length.
        if (r->error() != QNetworkReply::NoError) {
            out.errorText = detail::networkErrorText(r->error());
        } else if (out.status == 200) {
            QByteArray body = r->readAll();
            if (body.size() < detail::announcedLength(*r))
                out.errorText = detail::cutShortText();
            else
                out.bytes = std::move(body);
        }
    } catch (const std::exception &e) {
        out.status = 0;
        out.errorText = QString::fromUtf8(e.what());
    }
    co_return out;
}

} // namespace media
