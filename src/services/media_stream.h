#pragma once

// Downloading a large stored file through its signed link straight to disk:
// a plain GET like media::fetch (no header of ours but one that asks for the
// body uncompressed, no cookies, no cache),
// whose body goes chunk by chunk into a QSaveFile, so that memory stays small
// whatever the size, and the target is replaced only by a complete body. There
// is no size cap; the request ends by the request timeout only while no byte
// comes, and a caller can stop it at any time.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

namespace media {

struct Streamed {
    int status = 0;      // the HTTP status; 0 when none was received
    qint64 received = 0; // bytes of the body written
    qint64 total = 0;    // the announced Content-Length; 0 when none
    bool saved = false;  // the target holds the whole body
    bool stopped = false; // stop() ended it
    QString errorText;   // what went wrong, without the link, if anything
};

// Lets the owner of a download stop it (the page that shows it goes away).
class StreamControl : public QObject {
    Q_OBJECT
public:
    // Ends the transfer under way as a failure; nothing of it stays on disk.
    void stop();
    bool isStopped() const { return m_stopped; }
    // The transfer that stop() ends (set by streamToFile).
    void attach(QNetworkReply *reply) { m_reply = reply; }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_stopped = false;
};

// Reads the link into the file `targetPath` (its folder must exist). Status
// 200: the body is written as it arrives and the file replaced once the body
// is whole (not shorter than an announced length); `progress` hears of each
// chunk (bytes so far, announced total or 0). Any other status: the body is
// read and dropped, and nothing is written. On any failure the target stays
// as it was. Never throws.
QCoro::Task<Streamed> streamToFile(QUrl url, QString targetPath, std::function<void(qint64, qint64)> progress,
                                   QPointer<StreamControl> control = {});

} // namespace media
