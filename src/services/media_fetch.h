#pragma once

// Reading a stored file through its signed link: a plain GET without the
// bearer token or any other header of ours (but one that asks for the body
// uncompressed), no cookies, nothing kept by the HTTP client's own cache. A
// body is given only whole: not shorter than its announced length. A read ends when no byte comes for the request
// timeout (requestTimeoutSeconds); a picture that a screen shows also ends at
// the calls' deadline (requestDeadlineSeconds), and when the one that waits
// for it goes: a read that trickles would otherwise hold one of the few
// connections to the host for as long as it lasts.

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace media {

struct Fetched {
    int status = 0;    // the HTTP status; 0 when none was received
    QByteArray bytes;  // the body when the status is 200 and it came whole
    QString errorText; // what went wrong, without the link, if anything

    bool ok() const { return status == 200 && errorText.isEmpty(); }
};

// Files larger than this are not read (the fetch ends with status 0).
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// How long a read may last.
enum class Ending {
    Inactivity, // until no byte comes for the request timeout (a file the member saves)
    Deadline,   // also at the calls' deadline, however the bytes come (a picture on a screen)
};

// Reads the link. A read that ends by `ending`, or because `owner` (the one
// that waits for it; null: none) was destroyed, ends with status 0. Never
// throws.
QCoro::Task<Fetched> fetch(QUrl url, Ending ending = Ending::Inactivity, QPointer<QObject> owner = {});

// What both readings of a signed link share.
namespace detail {
// The HTTP client's error by its name ("Network error: TimeoutError."): its
// own text names the link, which carries its signature.
QString networkErrorText(int error);
// A GET of the link with no header of ours but "Accept-Encoding: identity"
// (the body comes as it travels, so that its length is the announced one),
// no cookies and no cache.
QNetworkRequest plainRequest(const QUrl &url);
// The reply's announced Content-Length; 0 when none. A body is whole only
// when it reaches it: Qt 6.4 finishes a reply without an error when the
// server closes the connection in the middle of a body.
qint64 announcedLength(const QNetworkReply &reply);
// What a body cut short is told as.
QString cutShortText();
// Deletes a reply from the event loop.
struct LaterDelete {
    void operator()(QObject *o) const;
};
} // namespace detail

} // namespace media
