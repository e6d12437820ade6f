#pragma once

// The one place where requests to the backend and the product web site are
// built and sent: address, header sets, JSON and multipart bodies, and the
// reading of the reply (the 200-only rule, the character set rule, JSON).
// The kinds of result built on top of it are in api_calls.h.
//
// Nothing here writes URLs, headers or bodies to any log: passwords, codes
// and the session secret travel in paths.

#include "models/json_record.h"

#include <QByteArray>
#include <QList>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace api {

// The four header sets; each request carries exactly one.
enum class HeaderSet {
    Json,           // Content-Type, Accept, Authorization
    JsonWithOrigin, // Content-Type, Accept, Access-Control-Allow-Origin, Authorization
    Guest,          // Content-Type, Accept, Access-Control-Allow-Origin
    Upload,         // Authorization, Content-Type (multipart with its boundary), Accept
};

// The short names the service files give the header sets.
inline constexpr HeaderSet JsonHeaders = HeaderSet::Json;
inline constexpr HeaderSet OriginHeaders = HeaderSet::JsonWithOrigin;
inline constexpr HeaderSet GuestHeaders = HeaderSet::Guest;

// Which configured address a path is appended to.
enum class Site { Api, Web };

struct FilePart {
    QByteArray bytes;
    QString fileName;
};

// One request as an endpoint describes it.
struct Endpoint {
    QByteArray method = "GET";
    QString path;       // fixed path, exactly as the endpoint gives it
    QStringList params; // each sent as one percent-encoded path segment
    HeaderSet headers = HeaderSet::Json;
    std::optional<Json> body;     // a JSON POST
    std::optional<FilePart> file; // an upload
    Site site = Site::Api;
    // The request changes something on the service: it is sent once (the
    // HTTP client would send it again when its connection closes before the
    // reply), and a lost reply ends as Failure::Unknown. Set by post, upload
    // and getOnce.
    bool changes = false;
    // The service counts the request (a sign-in, a code check that locks
    // after a few wrong codes): it is sent once too, but a lost reply is told
    // as a lost connection, since nothing is left to check and the member
    // simply tries again. Set by postCounted.
    bool counted = false;
    // The call ends, however its reply comes, within the silence time-out
    // (requestTimeoutSeconds) rather than the calls' deadline: a read
    // repeated on a timer (a job's status asked again and again), whose
    // trickling reply cannot hold a connection to the host for minutes while
    // the next ask waits for it, and a change that no screen waits for (the
    // activity log's entry).
    bool shortLived = false;
    // Nobody waits for the call (the activity log's entry, a read that keeps
    // the store true after a change): it waits in the client's queue behind
    // the requests of the screens and takes fewer of the host's connections
    // (set by api::call for an unattended context).
    bool unattended = false;
    // The answer serves only the screen that asked (the event search's job
    // key): when that screen goes, the request ends as a read does, even
    // once handed over; it is still sent once.
    bool onlyForItsScreen = false;
    // The signed link of a picture or PDF page to show: it goes with the
    // pictures, on connections of their own, so that a screen full of
    // pictures never holds up the backend's other requests.
    bool picture = false;

    bool sentOnce() const { return changes || counted; }
};

Endpoint get(QString path, HeaderSet headers, QStringList params = {});
Endpoint post(QString path, HeaderSet headers, Json body, QStringList params = {});
// A POST that only reads (a lookup such as the e-mail check): it changes and
// counts nothing, so the HTTP client may send it again as it does a GET.
Endpoint postCheck(QString path, HeaderSet headers, Json body, QStringList params = {});
// A POST that the service counts (a sign-in, a code check): sent once, and
// a lost reply fails as no connection (Endpoint::counted).
Endpoint postCounted(QString path, HeaderSet headers, Json body, QStringList params = {});
Endpoint upload(QString path, QByteArray bytes, QString fileName);
// A GET that changes something (a deletion, a sending): sent once, with an
// empty body ("Content-Length: 0") that the HTTP client cannot send again.
// (post and upload change something too.)
Endpoint getOnce(QString path, HeaderSet headers, QStringList params = {});

// How a request ended.
enum class Failure {
    None,        // status 200 and a JSON body
    NoInternet,  // nothing sent (no connection), a socket or HTTP-client error
    ServerError, // another status, or a body that is not JSON in its character set
    Unknown,     // a request that changes something went out, and its reply was lost
                 // (or, through api::call, came with status 200 but could not be read):
                 // it may have been done (such a request is never sent twice)
};

struct Outcome {
    Failure failure = Failure::None;
    bool sent = false; // false when nothing was sent (no connection, a "." or ".." parameter)
    // A request sent once that never went out because the screen that asked
    // had gone (failure NoInternet): told as not sent, not as no connection.
    bool dropped = false;
    int status = 0;    // the HTTP status when one was received, else 0
    QString errorText; // the HTTP client's own text of its error, if any
    Json json;         // the parsed body when failure is None
    // The reply came whole (it may still be unreadable); false for one cut
    // short, after its headers or before.
    bool whole = false;
    // The session that made the request ended meanwhile (sign-out, another
    // sign-in): the reply was not read, and nothing of it is to be shown or
    // kept (failure NoInternet).
    bool sessionEnded = false;

    bool ok() const { return failure == Failure::None; }
};

// The address of an endpoint: the configured base, the path, then the
// parameters, each percent-encoded as one segment and joined by "/".
QString endpointAddress(const QString &base, const QString &path, const QStringList &params);
// One value as a single path segment: everything but the unreserved
// characters of RFC 3986 is percent-encoded.
QByteArray encodeSegment(const QString &value);
// "." and "..": values that no HTTP client sends as a segment of their own
// (it would remove them from the path). A call with such a parameter fails
// as a server error without sending anything.
bool isDotSegment(const QString &value);

// What a call makes of the JSON of a 200 reply: it reads `json` into what the
// call returns and may turn the outcome into a server error (a value of
// another shape). It runs where the reply was parsed, on a worker thread for
// a large reply, and the JSON is dropped right after it.
using ReplyReader = std::function<void(Outcome &)>;

// Replies from this size on are parsed and read off the calling thread.
constexpr qint64 kReadOffThreadBytes = 256 * 1024;
// After a reply from this size on, freed memory goes back to the system.
constexpr qint64 kReleaseMemoryBytes = 8 * 1024 * 1024;

// The life of a request (docs/architecture.md, "Backend calls"):
//
// - The client keeps its own queue of backend requests, per host, and hands
//   the HTTP client no more than kHandedPerHost at once, fewer than its
//   connections to a host, so the HTTP client never queues one of ours. A
//   request is "not sent" exactly while it waits in that queue; once handed
//   over it may have been done. Requests that nobody waits for
//   (Endpoint::unattended) come after those of the screens and take at most
//   kUnattendedPerHost connections. The screens' requests in flight are
//   counted apart from those nobody waits for and those whose screen has
//   gone, and the queue moves as soon as a request loses its screen; when
//   such requests fill a lane (a network access and its connections), a
//   screen's request goes on another, made on demand, so that the screen
//   showing never waits behind them, however many. Pictures and downloads
//   of stored files go through another client (mediaNetwork) and never meet
//   this queue.
// - The time bounds count from the hand-over: no byte for
//   `requestTimeoutSeconds` ends it as no connection, and so does the
//   deadline `requestDeadlineSeconds` however the bytes trickle
//   (Endpoint::shortLived: the smaller of the two).
// - When `owner` (the screen that waits; null: none) is destroyed: a request
//   still queued leaves the queue unsent (a change is told "[NOT_SENT]"); a
//   read, a counted check or a request only for its screen that was handed
//   over ends at once; a change handed over is awaited without its screen,
//   no longer than `requestTimeoutSeconds` from then, so that what the
//   service did is still heard when the reply comes in time.
// - Each request belongs to the session of the moment it is made
//   (sessionEpoch): endSession() ends every request of the session, queued
//   or handed over, and a reply of an ended session is not read
//   (Outcome::sessionEnded).
// - Only a plain read is sent again, once, when its connection closed before
//   any byte of the reply came (a kept connection the server had closed);
//   the HTTP client itself sends nothing twice.
// - A body is whole only when the bytes that came, as they travelled (a
//   compressed one is asked for and decoded here), reach its announced
//   length: one cut short is a lost reply (Outcome::whole false), whatever
//   the HTTP client made of the close.
// Never throws.
QCoro::Task<Outcome> send(Endpoint endpoint, QString token, ReplyReader read = {}, QPointer<QObject> owner = {});

// How many requests the client hands the HTTP client at once for one host,
// and how many of them may be requests nobody waits for.
constexpr int kHandedPerHost = 5;
constexpr int kUnattendedPerHost = 2;

// The session that requests made now belong to. It changes with
// endSession().
quint64 sessionEpoch();
// Ends the session: every request made before (queued or handed over) ends,
// from the event loop, as sessionEnded, and nothing of its reply is read.
void endSession();
// The service refused the session `epoch`: none of its requests goes out
// from then on. Those queued leave the queue unsent and those handed over
// are aborted from the event loop, all as sessionEnded, as endSession()
// does, but the session stays the current one until the application ends
// it (the sign-out that follows).
void refuseSession(quint64 epoch);
// Whether the service refused the session `epoch`.
bool sessionRefused(quint64 epoch);
// The member asked to sign out of the session `epoch` (or, with false, took
// it back): its requests still go, but nothing may store it on this machine
// again (a token renewal that ends meanwhile keeps nothing).
void setSignOutAsked(quint64 epoch, bool asked);
bool signOutAsked(quint64 epoch);

// The requests of the client, queued or handed over (for tests and
// diagnostics: the paths only, never the full address).
struct RequestUnderWay {
    QByteArray path;
    bool handedOver = false;
};
QList<RequestUnderWay> requestsUnderWay();
// Whether a change that `owner` asked for has been handed over and is still
// under way: it may have been done, whatever becomes of its reply.
bool changeHandedOverFor(const QObject *owner);
// Ends a reply still under way. One whose error has already come is left to
// finish by itself: Qt 6.4 finishes a reply it is told to abort in that
// moment a second time, and the second end reaches a wait that is over.
void abortUnderWay(QNetworkReply *reply);

// Ends every request (queued ones leave unsent, handed ones are aborted),
// whatever its session: what a test does with the work of closed screens.
void endAllRequests();

// Turns reply bytes into text by the character set of `contentType`
// ("application/json" without one is UTF-8, any other type without one
// ISO-8859-1). nullopt for a character set that cannot be decoded.
std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType);

// The character set of a reply by its Content-Type ("utf-8", "iso-8859-1"...),
// in lower case, with the defaults of decodeBody.
QByteArray replyCharset(const QByteArray &contentType);

// The reply body as JSON in its character set (parseJsonText's limits);
// nullopt when it cannot be decoded or is not JSON.
std::optional<Json> parseReply(const QByteArray &body, const QByteArray &contentType);

// A guard far above any real reply (a family's whole document list is tens
// of megabytes): a larger reply is not read and the call fails as a server
// error, so that a broken or hostile server cannot fill the memory. It
// counts the bytes after decoding (gzip, deflate), not those on the wire.
// 1 GiB unless set otherwise (tests set a small one).
qint64 maxReplyBytes();
void setMaxReplyBytes(qint64 bytes);

// Gives the memory that the allocator keeps from freed blocks back to the
// system (glibc keeps it for the process otherwise).
void releaseFreedMemory();

// The network access of the run: created on first use, owned by the
// application object, and ended (its thread joined, its unfinished requests
// dropped) while the application object is being destroyed, before it lets
// go of its instance. Backend requests go through send() only.
QNetworkAccessManager &network();
// Another network access, for pictures and downloads of stored files: its
// connections are its own, so that pictures neither wait for the backend's
// requests nor hold them up. Ended as network() is. (The queue's further
// lanes, made when requests of gone screens fill the first, are network
// accesses of send()'s own, made and ended the same way.)
QNetworkAccessManager &mediaNetwork();

} // namespace api
