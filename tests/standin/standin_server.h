#pragma once

// A small HTTP/1.1 server that plays the backend in tests.
//
// It runs its own thread and event loop, so that a test's main thread can
// await the client's coroutines while the server answers. Every request is
// recorded exactly as it arrived: method, request target as sent (no
// decoding or normalising), headers in their order with names and values as
// sent, and the body bytes.
//
// What the server answers comes from two places:
//  - routes (`route`), the backend's own behaviour, registered once by
//    `Backend` (standin_backend.cpp);
//  - behaviours (`setBehaviour`), set by a test for one path: a fixed status,
//    body and content type, a delay, a hold until released, a closed
//    connection, a truncated body, a body sent a byte at a time, or a request
//    processed whose reply is lost or replaced. A behaviour wins over a route.
// A request that matches neither is answered 404.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace standin {

using Json = nlohmann::ordered_json;

struct Header {
    QByteArray name;  // as sent
    QByteArray value; // as sent, without the blanks after the colon
};

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // the request target exactly as sent, query included
    QByteArray version;
    QList<Header> headers;
    QByteArray body;

    // The target without its query ("?" and after).
    QByteArray path() const;
    // The value of the first header of that name (any case); null when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Every header name in order, as sent.
    QList<QByteArray> headerNames() const;
    // The body parsed as JSON; a discarded value when it is not JSON.
    Json json() const;
    // The bearer token of the Authorization header ("Bearer " removed); null
    // when the header is missing or is not a bearer header.
    QByteArray bearer() const;
};

struct Reply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<Header> headers; // extra headers

    static Reply json(const Json &value, int status = 200);
    static Reply raw(int status, QByteArray body, QByteArray contentType);
    static Reply notFound();
};

// What the server does with a request to a path that a test has set up.
struct Behaviour {
    enum class Kind {
        Answer,   // send `reply`, after `delayMs` when it is not 0
        Hold,     // keep the request open until release(path); then send `reply`
        Close,    // close the connection without answering
        Truncate, // announce the whole body of `reply` (and its headers), send half of it, close
        Route,    // answer through the route table, after `delayMs`
        Drip,     // send the head of `reply`, then one byte of its body every `delayMs`
        RouteThenClose, // do what the route does, then close the connection without answering
        RouteThenAnswer, // do what the route does, then send `reply` instead of its answer
    };
    Kind kind = Kind::Answer;
    Reply reply;
    int delayMs = 0;

    static Behaviour answer(Reply reply, int delayMs = 0);
    static Behaviour answer(int status, QByteArray body, QByteArray contentType = "application/json; charset=utf-8");
    static Behaviour hold(Reply reply = Reply::json(Json::object()));
    static Behaviour holdRoute(); // held, then answered by the route table
    // held; on release the request takes effect, but its reply is lost
    static Behaviour holdRouteThenClose();
    static Behaviour close();
    static Behaviour truncate(Reply reply);
    static Behaviour delayRoute(int delayMs);
    // A reply that never stalls long enough for a silence time-out, and
    // takes (body size × intervalMs) to end.
    static Behaviour drip(Reply reply, int intervalMs);
    // The request takes effect, but its reply is lost.
    static Behaviour routeThenClose();
    // The request takes effect, but `reply` is sent in place of its answer
    // (a body of the wrong shape, say).
    static Behaviour routeThenAnswer(Reply reply);
};

class ServerWorker;

class Server {
public:
    // Route handlers run on the server's thread while the data lock is held
    // (see dataLock()); `params` are the "{}" segments of the pattern,
    // percent-decoded.
    using Handler = std::function<Reply(const RecordedRequest &request, const QStringList &params)>;

    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Starts the thread and listens; port 0 picks a free port. Returns false
    // (and leaves the server stopped) when it cannot listen.
    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Adds a route. `pattern` is a path whose segments are literal or "{}"
    // (one path segment, percent-decoded into `params`); a literal path must
    // match exactly, trailing "/" included. `method` "" matches any method.
    void route(QByteArray method, const QString &pattern, Handler handler);

    // Sets what a path answers, for every method or for one. `path` is
    // compared with the raw path as sent (no decoding); a path ending in "*"
    // matches every path that starts with what comes before the "*".
    void setBehaviour(const QByteArray &path, const Behaviour &behaviour, const QByteArray &method = {});
    void clearBehaviour(const QByteArray &path, const QByteArray &method = {});
    void clearBehaviours();
    // Answers every request held on `path` (the same text as given to
    // setBehaviour). Returns how many were released.
    int release(const QByteArray &path);

    QList<RecordedRequest> requests() const;
    // The requests whose raw path equals `path` (query ignored).
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    int requestCount() const;
    void clearRequests();
    // Waits (running the calling thread's event loop) until at least `count`
    // requests have been recorded since the last clearRequests().
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    // Waits (running the calling thread's event loop) until no request has
    // been recorded for `quietMs`, or `timeoutMs` has passed: requests that a
    // closed screen had already sent land before the next count starts.
    void waitUntilQuiet(int quietMs, int timeoutMs = 5000) const;

    // The lock that route handlers run under; take it to read or change the
    // data that handlers use from another thread.
    std::recursive_mutex &dataLock() { return m_dataLock; }

    // Biggest request (head plus body) the server accepts; larger ones are
    // answered 413 and the connection is closed.
    static constexpr qsizetype maxRequestBytes = 64 * 1024 * 1024;

private:
    friend class ServerWorker;
    friend class Connection;

    struct RouteEntry {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    struct BehaviourEntry {
        QByteArray path;
        QByteArray method;
        Behaviour behaviour;
    };
    std::optional<BehaviourEntry> behaviourFor(const RecordedRequest &request) const;

    // Called on the server thread.
    void record(const RecordedRequest &request);
    Reply answerByRoute(const RecordedRequest &request);
    static bool pathMatches(const QByteArray &pattern, const QByteArray &path);

    mutable std::mutex m_lock; // requests, behaviours, routes
    std::recursive_mutex m_dataLock;
    QList<RecordedRequest> m_requests;
    QList<BehaviourEntry> m_behaviours;
    QList<RouteEntry> m_routes;
    std::unique_ptr<class QThread> m_thread;
    ServerWorker *m_worker = nullptr;
    quint16 m_port = 0;
};

// Percent-decodes one raw path segment.
QString decodeSegment(const QByteArray &raw);

} // namespace standin
