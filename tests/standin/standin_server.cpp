/*
 * Accepts HTTP/1.x connections on a thread of its own, cuts the incoming bytes into requests,
 * records them and answers from a matching behaviour or else from a route. The thread that calls
 * start() also drives stop() and release(), which block until the worker has done the job on the
 * server thread. A connection handles one request at a time: bytes that arrive meanwhile stay in
 * its buffer until the reply is sent. Requests, behaviours and routes are shared between threads
 * under one lock, while handlers run under a separate data lock.
 */
#include "standin/standin_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace standin {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Header names are compared without regard to case, yet the recorded names keep their spelling, so
// a test can still check what was sent.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Limits a head whose closing blank line has not arrived yet. It also serves as the room for chunk
// framing on top of the body limit when a chunked request is still incomplete.
constexpr qsizetype maxHeadBytes = 1024 * 1024;

// Decodes a chunked body at the start of `buf`. Returns the number of bytes
// consumed, 0 when more bytes are needed, -1 when the encoding is broken.
qsizetype decodeChunked(const QByteArray &buf, QByteArray &out)
{
    // Decoding starts from the first chunk again on each call, so `out` is emptied here and
    // whatever a call that returned 0 left in it must be ignored. Example:
    // "4\r\nWiki\r\n0\r\n\r\n" appends 4 bytes, moves `pos` from 3 to 9, reads the zero size,
    // finds the empty line at 12 and returns 14.
    out.clear();
    qsizetype pos = 0;
    for (;;) {
        const qsizetype eol = buf.indexOf("\r\n", pos);
        if (eol < 0)
            return 0;
        QByteArray sizeText = buf.mid(pos, eol - pos);
        // A chunk size may be followed by ";" and extensions, which are dropped before the
        // hexadecimal number is read.
        const qsizetype semi = sizeText.indexOf(';');
        if (semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        // Checked before `size` enters any sum, so that a huge value cannot overflow the position
        // arithmetic below; a negative number is refused here too.
        if (!ok || size < 0 || size > Server::maxRequestBytes)
            return -1;
        pos = eol + 2;
        if (size == 0) {
            // Trailers, up to an empty line.
            for (;;) {
                const qsizetype end = buf.indexOf("\r\n", pos);
                if (end < 0)
                    return 0;
                const bool empty = end == pos;
                pos = end + 2;
                if (empty)
                    return pos;
            }
        }
        // The 2 extra bytes are the line end that follows the chunk's data. It must have arrived
        // as well before the chunk counts as complete.
        if (buf.size() < pos + size + 2)
            return 0;
        out.append(buf.constData() + pos, size);
        if (buf.mid(pos + size, 2) != "\r\n")
            return -1;
        pos += size + 2;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// RecordedRequest, Reply, Behaviour

QByteArray RecordedRequest::path() const
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    // A null result means that the header is absent, so a header present with no value is returned
    // as an empty, non-null array.
    for (const Header &h : headers)
        if (sameName(h.name, name))
            return h.value.isNull() ? QByteArray("") : h.value;
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const Header &h : headers)
        if (sameName(h.name, name))
            return true;
    return false;
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const Header &h : headers)
        names.append(h.name);
    return names;
}

Json RecordedRequest::json() const
{
    // The last argument turns exceptions off, so a body that is not JSON gives a discarded value
    // that the caller has to test for.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QByteArray RecordedRequest::bearer() const
{
    if (!hasHeader("Authorization"))
        return {};
    const QByteArray v = header("Authorization");
    if (!v.startsWith("Bearer "))
        return {};
    // 7 is the length of "Bearer ". A header with nothing after the scheme gives an empty,
    // non-null token, which keeps it apart from a request without a bearer header.
    QByteArray token = v.mid(7);
    if (token.isNull())
        token = QByteArray("");
    return token;
}

Reply Reply::json(const Json &value, int status)
{
    Reply r;
    r.status = status;
    // dump() throws when a string in the value is not valid UTF-8. Inside a route handler that
    // ends as a 500 reply, because answerByRoute() catches it.
    const std::string text = value.dump();
    r.body = QByteArray(text.data(), qsizetype(text.size()));
    return r;
}

Reply Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::notFound()
{
    return raw(404, "Not Found", "text/plain; charset=utf-8");
}

Behaviour Behaviour::answer(Reply reply, int delayMs)
{
    Behaviour b;
    b.kind = Kind::Answer;
    b.reply = std::move(reply);
    b.delayMs = delayMs;
    return b;
}

Behaviour Behaviour::answer(int status, QByteArray body, QByteArray contentType)
{
    return answer(Reply::raw(status, std::move(body), std::move(contentType)));
}

Behaviour Behaviour::hold(Reply reply)
{
    Behaviour b;
    b.kind = Kind::Hold;
    b.reply = std::move(reply);
    return b;
}

Behaviour Behaviour::holdRoute()
{
    // The negative status is a mark and never goes on the wire: handle() turns -1 into the
    // `byRoute` flag when it parks the request.
    Behaviour b = hold();
    b.reply.status = -1; // marks "answer through the routes on release"
    return b;
}

Behaviour Behaviour::holdRouteThenClose()
{
    // This mark stays in the held reply, and ServerWorker::release() looks for -2 before it would
    // send that reply.
    Behaviour b = hold();
    b.reply.status = -2; // marks "do what the route does, then close, on release"
    return b;
}

Behaviour Behaviour::close()
{
    Behaviour b;
    b.kind = Kind::Close;
    return b;
}

Behaviour Behaviour::truncate(Reply reply)
{
    Behaviour b;
    b.kind = Kind::Truncate;
    b.reply = std::move(reply);
    return b;
}

Behaviour Behaviour::delayRoute(int delayMs)
{
    Behaviour b;
    b.kind = Kind::Route;
    b.delayMs = delayMs;
    return b;
}

Behaviour Behaviour::drip(Reply reply, int intervalMs)
{
    Behaviour b;
    b.kind = Kind::Drip;
    b.reply = std::move(reply);
    b.delayMs = intervalMs;
    return b;
}

Behaviour Behaviour::routeThenClose()
{
    Behaviour b;
    b.kind = Kind::RouteThenClose;
    return b;
}

Behaviour Behaviour::routeThenAnswer(Reply reply)
{
    Behaviour b;
    b.kind = Kind::RouteThenAnswer;
    b.reply = std::move(reply);
    return b;
}

QString decodeSegment(const QByteArray &raw)
{
    // Decodes to bytes first and reads those as UTF-8 afterwards, so "%C3%A9" becomes one
    // character. A "+" stays a plus sign.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// ---------------------------------------------------------------------------
// One client connection, on the server thread.

class Connection : public QObject {
public:
    Connection(QTcpSocket *socket, Server *server, ServerWorker *worker);

    void send(const Reply &reply);
    void answerByRoute();
    // Does what the route does, then closes without answering.
    void routeThenClose();
    bool isOpen() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

private:
    void onReadyRead();
    void process();
    void handle(RecordedRequest request);
    void fail(int status);
    void closeSoon();

    // Guarded, since timers and held requests can reach this object when the socket is already
    // gone.
    QPointer<QTcpSocket> m_socket;
    Server *m_server;
    ServerWorker *m_worker;
    QByteArray m_buffer;
    // True from the moment a head has been parsed until its body is complete, so that process()
    // resumes with the body when more bytes arrive.
    bool m_haveHead = false;
    // True while a request is waiting for its reply. It keeps process() from starting the next
    // one, which would overwrite `m_current` under a delayed or held answer.
    bool m_busy = false;
    bool m_closing = false;
    // Set anew for each head from the Connection header and the version, and forced on by fail().
    bool m_closeAfterReply = false;
    bool m_chunked = false;
    qsizetype m_bodyLength = 0;
    // First the request being assembled, then the one being answered.
    RecordedRequest m_current;
};

// Lives on the server thread and owns the listening socket and the connections as child objects.
// Its methods must run on that thread, which is why Server calls them through blocking queued
// invocations. It also keeps the list of held requests.
class ServerWorker : public QObject {
public:
    explicit ServerWorker(Server *server) : m_server(server) {}

    quint16 listen(const QHostAddress &address, quint16 port)
    {
        // Created here and not in the constructor, because the constructor runs on the caller's
        // thread and a socket object belongs to the thread that creates it.
        m_tcp = new QTcpServer(this);
        QObject::connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time. A Connection makes itself a child of the worker and deletes itself when its
            // socket disconnects.
            while (QTcpSocket *s = m_tcp->nextPendingConnection())
                new Connection(s, m_server, this);
        });
        if (!m_tcp->listen(address, port)) {
            delete m_tcp;
            m_tcp = nullptr;
            // 0 can stand for failure because a listening socket never reports port 0.
            return 0;
        }
        return m_tcp->serverPort();
    }

    void shutdown()
    {
        m_held.clear();
        delete m_tcp; // its pending sockets go with it
        m_tcp = nullptr;
        // Accepted sockets were moved under their Connection, so deleting the TCP server leaves
        // them alone; they go here with the connections. The list is a copy, as deleting a child
        // changes the worker's own list.
        const auto kids = findChildren<QObject *>(Qt::FindDirectChildrenOnly);
        for (QObject *k : kids)
            delete k;
    }

    void hold(Connection *c, const QByteArray &key, const Reply &reply, bool byRoute)
    {
        m_held.append({QPointer<Connection>(c), key, reply, byRoute});
    }

    int release(const QByteArray &key)
    {
        int n = 0;
        QList<Held> keep;
        // The list is taken out before any answer is sent, so the loop does not walk a list that
        // could change under it. Entries with another key go back in their old order, ahead of
        // anything added meanwhile.
        const QList<Held> held = m_held;
        m_held.clear();
        for (const Held &h : held) {
            if (h.key != key) {
                keep.append(h);
                continue;
            }
            // A request whose client has already gone still counts as released; there is just
            // nobody left to answer.
            ++n;
            if (!h.connection)
                continue;
            if (h.byRoute)
                h.connection->answerByRoute();
            else if (h.reply.status == -2)
                h.connection->routeThenClose();
            else
                h.connection->send(h.reply);
        }
        m_held = keep + m_held;
        return n;
    }

private:
    // A request waiting for release(). The guarded pointer turns null when the client disconnects,
    // and `key` is the path text of the behaviour, "*" included, not the path that was requested.
    struct Held {
        QPointer<Connection> connection;
        QByteArray key;
        Reply reply;
        bool byRoute = false;
    };
    Server *m_server;
    QTcpServer *m_tcp = nullptr;
    QList<Held> m_held;
};

Connection::Connection(QTcpSocket *socket, Server *server, ServerWorker *worker)
    : QObject(worker), m_socket(socket), m_server(server), m_worker(worker)
{
    // Takes the socket over from the TCP server, so that it lives exactly as long as this
    // connection.
    socket->setParent(this);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    // Bytes that came in before the signal was connected would not raise it again, so they are
    // read on the next turn of the event loop.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, [this] { onReadyRead(); });
}

void Connection::onReadyRead()
{
    if (!m_socket || m_closing)
        return;
    m_buffer.append(m_socket->readAll());
    process();
}

void Connection::fail(int status)
{
    // After a broken request the start of the next one in the buffer is unknown, so the connection
    // cannot be reused. Such a request is answered without being recorded.
    m_closeAfterReply = true;
    send(Reply::raw(status, reasonPhrase(status), "text/plain; charset=utf-8"));
}

void Connection::closeSoon()
{
    // Set before disconnecting so that no further read, parse or reply happens.
    // disconnectFromHost() still writes out pending data first, so a reply just sent is not lost.
    m_closing = true;
    if (m_socket)
        m_socket->disconnectFromHost();
}

void Connection::process()
{
    // Loops because one read can hold several requests. The loop goes on by itself if handle()
    // answers at once, and stops if the reply is delayed, held or replaced by a close.
    while (!m_busy && !m_closing) {
        if (!m_haveHead) {
            // The search stops at the blank line, so body bytes that came along with the head stay
            // in the buffer.
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > maxHeadBytes)
                    fail(431);
                return;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            const QList<QByteArray> lines = head.split('\n');
            QByteArray requestLine = lines.value(0);
            if (requestLine.endsWith('\r'))
                requestLine.chop(1);
            const QList<QByteArray> parts = requestLine.split(' ');
            if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1.")) {
                fail(400);
                return;
            }
            m_current = RecordedRequest();
            m_current.method = parts[0];
            m_current.target = parts[1];
            m_current.version = parts[2];
            for (qsizetype i = 1; i < lines.size(); ++i) {
                QByteArray line = lines[i];
                if (line.endsWith('\r'))
                    line.chop(1);
                const qsizetype colon = line.indexOf(':');
                // Refuses a line without a colon as well as one that starts with a colon, which
                // would have an empty name.
                if (colon <= 0) {
                    fail(400);
                    return;
                }
                Header h;
                h.name = line.left(colon);
                qsizetype v = colon + 1;
                while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
                    ++v;
                h.value = line.mid(v);
                if (h.value.isNull())
                    h.value = QByteArray("");
                m_current.headers.append(h);
            }
            // Chunked encoding wins over a Content-Length header, which is then not read at all.
            // With neither, the body length is 0 and the request is complete after its head.
            m_chunked = m_current.header("Transfer-Encoding").toLower().contains("chunked");
            m_bodyLength = 0;
            if (!m_chunked && m_current.hasHeader("Content-Length")) {
                bool ok = false;
                m_bodyLength = m_current.header("Content-Length").trimmed().toLongLong(&ok);
                if (!ok || m_bodyLength < 0) {
                    fail(400);
                    return;
                }
                if (m_bodyLength > Server::maxRequestBytes) {
                    fail(413);
                    return;
                }
            }
            const QByteArray connection = m_current.header("Connection").toLower();
            m_closeAfterReply = connection.contains("close") || m_current.version == "HTTP/1.0";
            // The client may hold back its body until it sees this interim answer. It comes after
            // the length checks, so an announced body that is too big gets 413 instead.
            if (m_current.header("Expect").toLower() == "100-continue" && m_socket)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_haveHead = true;
        }

        if (m_chunked) {
            QByteArray body;
            const qsizetype used = decodeChunked(m_buffer, body);
            if (used < 0) {
                fail(400);
                return;
            }
            if (used == 0) {
                // A chunked request announces no total, so the limit is applied to what has piled
                // up: 64 MiB plus 1 MiB without a complete body ends in 413.
                if (m_buffer.size() > Server::maxRequestBytes + maxHeadBytes)
                    fail(413);
                return;
            }
            m_current.body = body;
            m_buffer.remove(0, used);
        } else {
            if (m_buffer.size() < m_bodyLength)
                return;
            m_current.body = m_buffer.left(m_bodyLength);
            m_buffer.remove(0, m_bodyLength);
        }
        // Both flags must change before handle(), because an immediate reply clears `m_busy` again
        // inside that call.
        m_haveHead = false;
        m_busy = true;
        handle(std::move(m_current));
    }
}

void Connection::routeThenClose()
{
    // The handler's changes to the data remain; only its reply is thrown away.
    m_server->answerByRoute(m_current);
    closeSoon();
}

void Connection::handle(RecordedRequest request)
{
    // Recorded before anything is answered, so requests that are held, delayed or cut off are
    // counted too. A test that sees the count rise cannot conclude that the reply has gone out.
    m_server->record(request);
    m_current = request; // kept for a delayed or held route answer

    const std::optional<Server::BehaviourEntry> entry = m_server->behaviourFor(request);
    if (!entry) {
        answerByRoute();
        return;
    }
    const QByteArray key = entry->path;
    const Behaviour *b = &entry->behaviour;
    switch (b->kind) {
    case Behaviour::Kind::Answer:
        // The timer takes a copy of the reply, since `entry` ends with this call. With `this` as
        // context, the timer does nothing once the connection is deleted.
        if (b->delayMs > 0)
            QTimer::singleShot(b->delayMs, this, [this, reply = b->reply] { send(reply); });
        else
            send(b->reply);
        break;
    case Behaviour::Kind::Route:
        if (b->delayMs > 0)
            QTimer::singleShot(b->delayMs, this, [this] { answerByRoute(); });
        else
            answerByRoute();
        break;
    case Behaviour::Kind::Hold:
        // No reply is sent and `m_busy` stays set, so later requests on this connection wait as
        // well until the release.
        m_worker->hold(this, key, b->reply, b->reply.status == -1);
        break;
    case Behaviour::Kind::Close:
        closeSoon();
        break;
    case Behaviour::Kind::RouteThenClose:
        if (b->delayMs > 0)
            QTimer::singleShot(b->delayMs, this, [this] { routeThenClose(); });
        else
            routeThenClose();
        break;
    case Behaviour::Kind::RouteThenAnswer:
        m_server->answerByRoute(m_current);
        send(b->reply);
        break;
    case Behaviour::Kind::Drip: {
        const Reply &r = b->reply;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        if (!r.contentType.isEmpty())
            head += "Content-Type: " + r.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (m_socket) {
            m_socket->write(head);
            m_socket->flush();
        }
        // One byte per tick; the connection closes once the body is out (or
        // when the client goes, which deletes this connection and the timer).
        auto *tick = new QTimer(this);
        // Shared because the slot's captures are constant inside it, while the position has to
        // move on from tick to tick. A body of 3 bytes at 10 ms goes out at about 10, 20 and 30
        // ms, and the close follows at about 40 ms.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(tick, &QTimer::timeout, this, [this, tick, sent, body = r.body] {
            if (!m_socket || *sent >= body.size()) {
                tick->stop();
                closeSoon();
                return;
            }
            m_socket->write(body.mid(*sent, 1));
            m_socket->flush();
            ++*sent;
        });
        tick->start(std::max(1, b->delayMs));
        break;
    }
    case Behaviour::Kind::Truncate: {
        const Reply &r = b->reply;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        if (!r.contentType.isEmpty())
            out += "Content-Type: " + r.contentType + "\r\n";
        // The full size is announced although half the body follows, so the client sees the
        // connection end too early. A body of 5 bytes announces 5 and sends 2.
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        for (const Header &h : r.headers)
            out += h.name + ": " + h.value + "\r\n";
        out += "\r\n";
        out += r.body.left(r.body.size() / 2);
        if (m_socket) {
            m_socket->write(out);
            m_socket->flush();
        }
        closeSoon();
        break;
    }
    }
}

void Connection::answerByRoute()
{
    send(m_server->answerByRoute(m_current));
}

void Connection::send(const Reply &reply)
{
    // A delayed or released answer may come after the connection began to close; it is then
    // dropped.
    if (!m_socket || m_closing)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const Header &h : reply.headers)
        out += h.name + ": " + h.value + "\r\n";
    out += m_closeAfterReply ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    out += reply.body;
    m_socket->write(out);
    if (m_closeAfterReply) {
        closeSoon();
        return;
    }
    m_busy = false;
    // A further request may already be in the buffer, and no new read signal would come for it.
    // Processing is queued rather than called, so replies do not nest; if process() is still
    // looping it takes the request itself and the queued call finds nothing to do.
    if (!m_buffer.isEmpty())
        QTimer::singleShot(0, this, [this] { process(); });
}

// ---------------------------------------------------------------------------
// Server

Server::Server() = default;

Server::~Server()
{
    stop();
}

bool Server::start(quint16 port, const QHostAddress &address)
{
    // A second start while running changes nothing: the new port and address are ignored.
    if (m_thread)
        return true;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("standin-server"));
    m_worker = new ServerWorker(this);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    quint16 bound = 0;
    // Waits for the worker, which is why `bound` can be captured by reference. Called from the
    // server thread itself, this would block forever.
    QMetaObject::invokeMethod(
        m_worker, [&] { bound = m_worker->listen(address, port); }, Qt::BlockingQueuedConnection);
    if (bound == 0) {
        stop();
        return false;
    }
    m_port = bound;
    return true;
}

void Server::stop()
{
    // Makes repeated calls harmless, including the one from the destructor after an explicit stop
    // or a failed start.
    if (!m_thread)
        return;
    // The worker and what it made (server, connections, sockets) belong to
    // the server's thread and end there: deleted later, at the latest when
    // the thread finishes, never from this thread.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            m_worker->shutdown();
            m_worker->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_worker = nullptr;
    m_thread.reset();
    m_port = 0;
}

bool Server::isRunning() const
{
    return bool(m_thread);
}

quint16 Server::port() const
{
    return m_port;
}

QString Server::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void Server::route(QByteArray method, const QString &pattern, Handler handler)
{
    std::lock_guard guard(m_lock);
    // Splitting on "/" gives "/items/{}" the segments "", "items" and "{}". A trailing "/" adds an
    // empty segment, so such a pattern matches only paths that have one too. Routes are tried in
    // the order they were added.
    m_routes.append({std::move(method), pattern.split(u'/'), std::move(handler)});
}

void Server::setBehaviour(const QByteArray &path, const Behaviour &behaviour, const QByteArray &method)
{
    std::lock_guard guard(m_lock);
    // The same path and method replace the earlier entry in place, so the order needs no new
    // sorting.
    for (BehaviourEntry &e : m_behaviours) {
        if (e.path == path && e.method == method) {
            e.behaviour = behaviour;
            return;
        }
    }
    // Exact paths are tried before prefixes, longer prefixes before shorter.
    m_behaviours.append({path, method, behaviour});
    std::stable_sort(m_behaviours.begin(), m_behaviours.end(), [](const BehaviourEntry &a, const BehaviourEntry &b) {
        const bool pa = a.path.endsWith('*'), pb = b.path.endsWith('*');
        if (pa != pb)
            return !pa;
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        // With equal length, an entry for one method comes before an entry for every method, so a
        // rule for "GET" is found before the general one on the same path.
        return !a.method.isEmpty() && b.method.isEmpty();
    });
}

void Server::clearBehaviour(const QByteArray &path, const QByteArray &method)
{
    std::lock_guard guard(m_lock);
    // Both texts must be equal: clearing a path with no method leaves its "GET" entry in place.
    // Requests already held are not affected and still need release().
    m_behaviours.removeIf([&](const BehaviourEntry &e) { return e.path == path && e.method == method; });
}

void Server::clearBehaviours()
{
    std::lock_guard guard(m_lock);
    m_behaviours.clear();
}

int Server::release(const QByteArray &path)
{
    if (!m_worker)
        return 0;
    int n = 0;
    // Held route answers run their handlers during this call, on the server thread and under the
    // data lock. The caller must not hold dataLock() here, or both threads wait for each other.
    QMetaObject::invokeMethod(m_worker, [&] { n = m_worker->release(path); }, Qt::BlockingQueuedConnection);
    return n;
}

QList<RecordedRequest> Server::requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

QList<RecordedRequest> Server::requestsTo(const QByteArray &path) const
{
    std::lock_guard guard(m_lock);
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests)
        if (r.path() == path)
            out.append(r);
    return out;
}

int Server::requestCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_requests.size());
}

void Server::clearRequests()
{
    std::lock_guard guard(m_lock);
    m_requests.clear();
}

bool Server::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline, so a count already reached succeeds even with a
    // time-out of 0. Events are processed in between because the client under test may need this
    // thread's loop to send anything.
    while (requestCount() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void Server::waitUntilQuiet(int quietMs, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QDeadlineTimer quiet(quietMs);
    for (int seen = requestCount(); !quiet.hasExpired() && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
        // Each change of the count restarts the quiet period: with 50 ms, a request seen at 30 ms
        // moves the end to about 80 ms. The overall deadline is not extended.
        if (const int now = requestCount(); now != seen) {
            seen = now;
            quiet.setRemainingTime(quietMs);
        }
    }
}

void Server::record(const RecordedRequest &request)
{
    std::lock_guard guard(m_lock);
    m_requests.append(request);
}

bool Server::pathMatches(const QByteArray &pattern, const QByteArray &path)
{
    if (pattern.endsWith('*'))
        return path.startsWith(QByteArrayView(pattern).chopped(1));
    return pattern == path;
}

Reply Server::answerByRoute(const RecordedRequest &request)
{
    // Split before decoding, so an encoded slash stays inside its segment: "/items/a%2Fb" matches
    // "/items/{}" and gives the parameter "a/b".
    const QList<QByteArray> segments = request.path().split('/');
    Handler handler;
    QStringList params;
    {
        // The lock covers only the search, and the handler is copied out. It is not recursive, so
        // a handler that calls back into the server, to set a behaviour for instance, would block
        // if it were still held.
        std::lock_guard guard(m_lock);
        for (const RouteEntry &r : std::as_const(m_routes)) {
            if (!r.method.isEmpty() && r.method != request.method)
                continue;
            if (r.segments.size() != segments.size())
                continue;
            QStringList found;
            bool match = true;
            for (qsizetype i = 0; i < segments.size() && match; ++i) {
                if (r.segments[i] == QLatin1String("{}"))
                    found.append(decodeSegment(segments[i]));
                else
                    match = r.segments[i].toUtf8() == segments[i];
            }
            if (match) {
                handler = r.handler;
                params = found;
                break;
            }
        }
    }
    if (!handler)
        return Reply::notFound();
    // Held for the whole handler, so a test thread that takes dataLock() never sees a half-made
    // change.
    std::lock_guard data(m_dataLock);
    try {
        return handler(request, params);
    } catch (const std::exception &) {
        return Reply::raw(500, "Internal Server Error", "text/plain; charset=utf-8");
    }
}

std::optional<Server::BehaviourEntry> Server::behaviourFor(const RecordedRequest &request) const
{
    std::lock_guard guard(m_lock);
    // The list is kept in order of precedence, so the first match is the right one. It is returned
    // as a copy, which stays valid when a test replaces or clears the behaviour while the request
    // is being handled.
    for (const BehaviourEntry &e : m_behaviours)
        if ((e.method.isEmpty() || e.method == request.method) && pathMatches(e.path, request.path()))
            return e;
    return std::nullopt;
}

} // namespace standin
