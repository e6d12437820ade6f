#pragma once

// Reading a stored file through its signed link: a plain GET without the
// bearer token or any other header of ours, no cookies, nothing kept by the
// HTTP client's own cache.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkRequest;
class QObject;

namespace media {

struct Fetched {
    int status = 0;    // the HTTP status; 0 when none was received
    QByteArray bytes;  // the body when the status is 200
    QString errorText; // what went wrong, without the link, if anything

    bool ok() const { return status == 200; }
};

// Files larger than this are not read (the fetch ends with status 0).
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// Reads the link. Never throws.
QCoro::Task<Fetched> fetch(QUrl url);

// What both readings of a signed link share.
namespace detail {
// The HTTP client's error by its name ("Network error: TimeoutError."): its
// own text names the link, which carries its signature.
QString networkErrorText(int error);
// A GET of the link with no header of ours, no cookies and no cache.
QNetworkRequest plainRequest(const QUrl &url);
// Deletes a reply from the event loop.
struct LaterDelete {
    void operator()(QObject *o) const;
};
} // namespace detail

} // namespace media
