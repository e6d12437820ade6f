#include "services/api_request.h"

#include "services/app_settings.h"
#include "services/on_worker.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

#include <zlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace api {

namespace {

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

void applyHeaders(QNetworkRequest &request, HeaderSet set, const QString &token, const QByteArray &boundary = {})
{
    static const QByteArray json = QByteArrayLiteral("application/json; charset=UTF-8");
    switch (set) {
    case HeaderSet::Json:
        request.setRawHeader("Content-Type", json);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Authorization", bearer(token));
        break;
    case HeaderSet::JsonWithOrigin:
        request.setRawHeader("Content-Type", json);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Access-Control-Allow-Origin", "*");
        request.setRawHeader("Authorization", bearer(token));
        break;
    case HeaderSet::Guest:
        request.setRawHeader("Content-Type", json);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Access-Control-Allow-Origin", "*");
        break;
    case HeaderSet::Upload:
        // The multipart type carries the body's own boundary, written as the
        // HTTP client would add it, but in the service's header order.
        request.setRawHeader("Authorization", bearer(token));
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
        request.setRawHeader("Accept", "*/*");
        break;
    }
}

// A file name inside the quoted filename parameter of the part: quotes and
// line breaks are percent-encoded (RFC 7578), other characters kept.
QByteArray quotedFileName(const QString &name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// The body of a request that changes something, given to the HTTP client
// as a stream that cannot be read twice. The client sends a request again
// by itself when its connection closes before the reply comes, also when
// the service had already done what was asked; with a body it cannot read
// again it fails instead (ContentReSendError), so the request goes out once.
//
// A body that was never read may start again: the client writes the head of
// a request together with the first piece of its body, so nothing of it has
// left yet. That is what happens when the client gives a new request to a
// connection that another request's abort has just closed (it then "sends
// again" what it never sent). An empty body is never read, and the head
// goes out without it: it never starts again.
class SendOnceBody : public QIODevice {
public:
    explicit SendOnceBody(QList<QByteArray> pieces) : m_pieces(std::move(pieces))
    {
        for (const QByteArray &p : std::as_const(m_pieces))
            m_size += p.size();
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 length() const { return m_size; }
    bool isSequential() const override { return true; }
    bool reset() override { return m_size > 0 && !m_touched; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_size; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        m_touched = true;
        qint64 done = 0;
        while (done < max && m_piece < m_pieces.size()) {
            const QByteArray &p = m_pieces[m_piece];
            const qint64 n = std::min<qint64>(max - done, p.size() - m_offset);
            std::copy_n(p.constData() + m_offset, n, to + done);
            done += n;
            m_offset += n;
            if (m_offset == p.size()) {
                m_pieces[m_piece] = QByteArray();
                ++m_piece;
                m_offset = 0;
            }
        }
        m_read += done;
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QList<QByteArray> m_pieces;
    qsizetype m_piece = 0;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    qint64 m_read = 0;
    bool m_touched = false;
};

// A boundary as the HTTP client makes its own, from a secure source.
QByteArray multipartBoundary()
{
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return "boundary_.oOo._" + random.toBase64();
}

// Errors that leave no doubt that nothing reached the service.
bool nothingReachedTheService(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

} // namespace

Endpoint get(QString path, HeaderSet headers, QStringList params)
{
    Endpoint e;
    e.method = "GET";
    e.path = std::move(path);
    e.params = std::move(params);
    e.headers = headers;
    return e;
}

Endpoint getOnce(QString path, HeaderSet headers, QStringList params)
{
    Endpoint e = get(std::move(path), headers, std::move(params));
    e.changes = true;
    return e;
}

Endpoint post(QString path, HeaderSet headers, Json body, QStringList params)
{
    Endpoint e;
    e.method = "POST";
    e.path = std::move(path);
    e.params = std::move(params);
    e.headers = headers;
    e.body = std::move(body);
    e.changes = true;
    return e;
}

Endpoint postCheck(QString path, HeaderSet headers, Json body, QStringList params)
{
    Endpoint e = post(std::move(path), headers, std::move(body), std::move(params));
    e.changes = false;
    return e;
}

Endpoint postCounted(QString path, HeaderSet headers, Json body, QStringList params)
{
    Endpoint e = post(std::move(path), headers, std::move(body), std::move(params));
    e.changes = false;
    e.counted = true;
    return e;
}

Endpoint upload(QString path, QByteArray bytes, QString fileName)
{
    Endpoint e;
    e.method = "POST";
    e.path = std::move(path);
    e.headers = HeaderSet::Upload;
    e.file = FilePart{std::move(bytes), std::move(fileName)};
    e.changes = true;
    return e;
}

QByteArray encodeSegment(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

bool isDotSegment(const QString &value)
{
    return value == QLatin1String(".") || value == QLatin1String("..");
}

QString endpointAddress(const QString &base, const QString &path, const QStringList &params)
{
    QByteArray address = base.toUtf8() + path.toUtf8();
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (i > 0)
            address += '/';
        address += encodeSegment(params[i]);
    }
    return QString::fromLatin1(address);
}

QByteArray replyCharset(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        const qsizetype eq = p.indexOf('=');
        if (eq < 0 || p.left(eq).trimmed().toLower() != "charset")
            continue;
        charset = p.mid(eq + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        charset = charset.toLower();
        break;
    }
    if (charset.isEmpty())
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    if (charset == "us-ascii" || charset == "ascii")
        charset = "iso-8859-1";
    if (charset == "utf8")
        charset = "utf-8";
    return charset;
}

std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = replyCharset(contentType);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<Json> parseReply(const QByteArray &body, const QByteArray &contentType)
{
    if (replyCharset(contentType) == "utf-8") {
        // The JSON reader checks the UTF-8 of every string and skips a
        // leading byte-order mark: no decoded copy of the reply is made.
        return parseJsonText(body.constData(), body.constData() + body.size());
    }
    const std::optional<QString> text = decodeBody(body, contentType);
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    return parseJsonText(utf8.constData(), utf8.constData() + utf8.size());
}

namespace {
// The most that a reply gives at once: the calling thread takes, scans and
// stores one piece between other events.
constexpr qint64 kReplyPieceBytes = 1024 * 1024;

// The safety check of a compressed body, as Qt's own: once this much has
// been decoded, a body that expands more than kDecodedRatio to 1 is refused.
constexpr qint64 kDecodedCheckBytes = 10 * 1024 * 1024;
constexpr qint64 kDecodedRatio = 40;

// A reply's body decoded from its Content-Encoding. The client asks for
// compressed bodies itself ("Accept-Encoding: gzip, deflate"), so Qt hands
// them over as they travel: the bytes it gives are those sent, and they
// compare with the announced length. (Qt 6.4 decoding them on its own drops
// the length and finishes a compressed body cut short without an error.)
class ReplyDecoding {
public:
    explicit ReplyDecoding(const QByteArray &contentEncoding)
    {
        const QByteArray encoding = contentEncoding.trimmed().toLower();
        if (encoding.isEmpty() || encoding == "identity")
            return;
        m_kind = encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate" ? Kind::Inflate : Kind::Unknown;
        // gzip and zlib headers alike, as Qt reads both for either name.
        if (m_kind == Kind::Inflate && inflateInit2(&m_stream, MAX_WBITS + 32) != Z_OK)
            m_kind = Kind::Unknown;
    }
    ~ReplyDecoding()
    {
        if (m_kind == Kind::Inflate)
            inflateEnd(&m_stream);
    }
    ReplyDecoding(const ReplyDecoding &) = delete;
    ReplyDecoding &operator=(const ReplyDecoding &) = delete;

    bool plain() const { return m_kind == Kind::Plain; }
    // The body reached the end of its encoding (a plain body always has).
    bool ended() const { return m_kind == Kind::Plain || m_ended; }

    // Decodes bytes as they came and gives each decoded piece to `keep`,
    // which returns false to stop. False when the body cannot be decoded
    // (an encoding not asked for, bytes that are not of it, an expansion
    // beyond the safety ratio) or `keep` stopped.
    bool feed(const QByteArray &sent, const std::function<bool(const QByteArray &)> &keep)
    {
        if (m_kind == Kind::Plain)
            return keep(sent);
        if (m_kind == Kind::Unknown || m_failed)
            return false;
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(sent.constData()));
        m_stream.avail_in = uInt(sent.size());
        for (;;) {
            if (m_ended) {
                if (m_stream.avail_in == 0)
                    return true;
                // Another gzip member follows.
                if (inflateReset(&m_stream) != Z_OK)
                    return fail();
                m_ended = false;
            }
            QByteArray piece(kDecodedPiece, Qt::Uninitialized);
            m_stream.next_out = reinterpret_cast<Bytef *>(piece.data());
            m_stream.avail_out = uInt(piece.size());
            const uInt before = m_stream.avail_in;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return fail();
            m_in += before - m_stream.avail_in;
            m_ended = result == Z_STREAM_END;
            piece.resize(piece.size() - qsizetype(m_stream.avail_out));
            m_out += piece.size();
            if (m_out >= kDecodedCheckBytes && m_out > kDecodedRatio * m_in)
                return fail();
            if (!piece.isEmpty() && !keep(piece))
                return false;
            // All taken and nothing more to give: wait for more bytes.
            if (result == Z_BUF_ERROR || (!m_ended && m_stream.avail_in == 0 && m_stream.avail_out > 0))
                return true;
        }
    }

private:
    static constexpr qsizetype kDecodedPiece = 64 * 1024;
    enum class Kind { Plain, Inflate, Unknown };

    bool fail()
    {
        m_failed = true;
        return false;
    }

    Kind m_kind = Kind::Plain;
    z_stream m_stream{};
    qint64 m_in = 0;
    qint64 m_out = 0;
    bool m_ended = false;
    bool m_failed = false;
};

qint64 g_maxReplyBytes = qint64(1) << 30;

// A reply's body as it arrived: pieces of at least kSmallPiece bytes (but
// the last), joined once the whole body is there. Growing one buffer instead
// would copy it on the calling thread each time it outgrows its allocation.
struct Body {
    static constexpr qsizetype kSmallPiece = 64 * 1024;
    QList<QByteArray> pieces;
    qint64 size = 0;

    void append(const QByteArray &piece)
    {
        if (!pieces.isEmpty() && pieces.last().size() < kSmallPiece)
            pieces.last() += piece;
        else
            pieces.append(piece);
        size += piece.size();
    }
    // The whole body; each piece is dropped once copied.
    QByteArray take()
    {
        if (pieces.size() == 1)
            return std::exchange(pieces, {}).first();
        QByteArray whole(qsizetype(size), Qt::Uninitialized);
        char *to = whole.data();
        for (QByteArray &piece : pieces) {
            to = std::copy(piece.cbegin(), piece.cend(), to);
            piece = QByteArray();
        }
        pieces.clear();
        return whole;
    }
};

// Parses a 200 reply's body into `out` and hands it to `read`. The body is
// dropped once parsed and the tree once read; after a large reply the freed
// memory goes back to the system instead of staying with the process.
void readBody(Outcome &out, Body &arrived, const QByteArray &contentType, const ReplyReader &read)
{
    const qint64 size = arrived.size;
    QByteArray body;
    try {
        body = arrived.take();
        // The pieces were small enough for the allocator to keep once freed.
        if (size >= kReleaseMemoryBytes)
            releaseFreedMemory();
        std::optional<Json> json = parseReply(body, contentType);
        body = QByteArray();
        if (!json) {
            out.failure = Failure::ServerError;
        } else {
            out.json = std::move(*json);
            json.reset();
            if (read) {
                read(out);
                out.json = Json();
            }
        }
    } catch (const std::exception &) {
        out.failure = Failure::ServerError;
        out.json = Json();
    }
    body = QByteArray();
    if (size >= kReleaseMemoryBytes)
        releaseFreedMemory();
}

} // namespace

QCoro::Task<void> onWorker(std::function<void()> work)
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    QThreadPool::globalInstance()->start([done, work = std::move(work)] {
        work();
        done->finish();
    });
    co_await finished;
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

qint64 maxReplyBytes() { return g_maxReplyBytes; }
void setMaxReplyBytes(qint64 bytes) { g_maxReplyBytes = bytes; }

namespace {
QPointer<QNetworkAccessManager> g_network;
QPointer<QNetworkAccessManager> g_mediaNetwork;
// The lanes of the queue beyond the first (network() and mediaNetwork()):
// network accesses of their own, each with its own connections to a host,
// made when a screen's request finds the lanes before full. [0] for the
// backend's requests, [1] for the pictures' links.
QList<QPointer<QNetworkAccessManager>> g_moreLanes[2];

bool anyNetwork()
{
    if (g_network || g_mediaNetwork)
        return true;
    for (const auto &lanes : g_moreLanes)
        for (const QPointer<QNetworkAccessManager> &lane : lanes)
            if (lane)
                return true;
    return false;
}

// Ends the managers while the application object still stands. A manager
// runs its connections on a thread of its own, and ending it stops and
// joins that thread. Left to the application's children, it would end
// after the application has reset its instance: an event delivered on that
// thread meanwhile (a connection the server closed) would meet no
// application and crash the program at exit. Its requests still under way
// are dropped with it, unfinished: the calls that wait for them are not
// resumed while the program ends. A request body is read on this thread
// only (Qt's thread receives copies), so it goes with its reply.
void endNetwork()
{
    delete g_network.data();
    delete g_mediaNetwork.data();
    for (auto &lanes : g_moreLanes) {
        for (const QPointer<QNetworkAccessManager> &lane : std::as_const(lanes))
            delete lane.data();
        lanes.clear();
    }
}

QNetworkAccessManager &makeNetwork(QPointer<QNetworkAccessManager> &slot)
{
    if (!slot) {
        QCoreApplication *application = QCoreApplication::instance();
        const bool first = !anyNetwork();
        slot = new QNetworkAccessManager(application);
        // The routines run in the application's destructor, before it lets
        // go of its instance; each application object has its own list.
        if (application && first)
            qAddPostRoutine(endNetwork);
    }
    return *slot;
}

// The network access of a lane: the first is network() (mediaNetwork() for
// the pictures' links), the others are made on first use and ended with it.
QNetworkAccessManager &laneNetwork(bool picture, int lane)
{
    if (lane <= 0)
        return makeNetwork(picture ? g_mediaNetwork : g_network);
    QList<QPointer<QNetworkAccessManager>> &lanes = g_moreLanes[picture ? 1 : 0];
    while (lanes.size() < lane)
        lanes.append(QPointer<QNetworkAccessManager>());
    return makeNetwork(lanes[lane - 1]);
}

// ---- the client's own queue ----

// One request's place in the client's queue, shared by the call that waits
// and the queue; everything here is touched on the interface thread only.
struct Ticket {
    QString host;            // scheme, host and port
    QByteArray path;         // for requestsUnderWay
    quint64 session = 0;     // the session it belongs to
    bool unattended = false; // nobody waits for it
    bool change = false;     // it changes something on the service
    const QObject *owner = nullptr; // compared only, never followed
    bool queued = true;      // still in the queue: not sent
    int lane = 0;            // once handed over: the network access it goes through
    bool dropped = false;      // left the queue unsent (its screen went, its session ended, the end of all)
    bool screenGone = false;   // handed over, its screen has gone since
    bool sessionEnded = false; // its session ended
    std::coroutine_handle<> waiter;
    QPointer<QNetworkReply> reply;

    // Held by requests whose screen has gone or that nobody waits for.
    bool background() const { return unattended || screenGone; }
};
using TicketPtr = std::shared_ptr<Ticket>;

class RequestQueue {
public:
    static RequestQueue &instance()
    {
        static RequestQueue queue;
        return queue;
    }

    quint64 session() const { return m_session; }

    // Places the request: handed over at once when the host has room and
    // nothing of the same rank waits before it, else queued.
    void enter(const TicketPtr &t)
    {
        if (t->session == m_refused) {
            // A request of a session the service refused never goes out.
            t->queued = false;
            t->sessionEnded = true;
            return;
        }
        if (canHand(*t) && !waitsBefore(*t)) {
            hand(t, false);
            return;
        }
        m_waiting.append(t);
    }

    // The request ended: its connection is free for the next one.
    void leave(const TicketPtr &t)
    {
        m_handed.removeOne(t);
        m_waiting.removeOne(t);
        pump();
    }

    // Its screen went while it waited: it leaves the queue unsent.
    void drop(const TicketPtr &t)
    {
        if (!t->queued)
            return;
        m_waiting.removeOne(t);
        t->queued = false;
        t->dropped = true;
        wake(t);
    }

    // A request handed over now counts as one that nobody waits for: the
    // screens' requests that waited for its place go at once.
    void orphan(const TicketPtr &t)
    {
        t->screenGone = true;
        pump();
    }

    void endSession()
    {
        const quint64 ended = m_session++;
        endWhere([ended](const Ticket &t) { return t.session <= ended; });
    }

    void refuseSession(quint64 epoch)
    {
        m_refused = epoch;
        endWhere([epoch](const Ticket &t) { return t.session == epoch; });
    }
    bool refused(quint64 epoch) const { return epoch != 0 && epoch == m_refused; }

    void endAll()
    {
        endWhere([](const Ticket &) { return true; });
    }

    bool changeHandedOverFor(const QObject *owner) const
    {
        for (const TicketPtr &t : m_handed)
            if (t->owner == owner && t->change)
                return true;
        return false;
    }

    QList<RequestUnderWay> underWay() const
    {
        QList<RequestUnderWay> out;
        for (const TicketPtr &t : m_handed)
            out.append({t->path, true});
        for (const TicketPtr &t : m_waiting)
            out.append({t->path, false});
        return out;
    }

private:
    template <typename Which>
    void endWhere(Which which)
    {
        const QList<TicketPtr> waiting = m_waiting;
        for (const TicketPtr &t : waiting) {
            if (!which(*t))
                continue;
            t->sessionEnded = true;
            drop(t);
        }
        for (const TicketPtr &t : std::as_const(m_handed)) {
            if (!which(*t))
                continue;
            t->sessionEnded = true;
            // From the event loop: the one that ends the session is in the
            // middle of its own work, and an abort resumes the waiting call.
            if (QPointer<QNetworkReply> r = t->reply)
                QMetaObject::invokeMethod(
                    r, [r] { abortUnderWay(r); }, Qt::QueuedConnection);
        }
    }

    enum class Which { All, Screens, Background };
    int handedTo(const QString &host, Which which) const
    {
        int n = 0;
        for (const TicketPtr &t : m_handed)
            n += t->host == host
                && (which == Which::All || (which == Which::Background) == t->background());
        return n;
    }

    bool canHand(const Ticket &t) const
    {
        if (t.unattended)
            return handedTo(t.host, Which::All) < kHandedPerHost
                && handedTo(t.host, Which::Background) < kUnattendedPerHost;
        // A screen's request never waits behind those nobody waits for or
        // whose screen has gone, however many: it counts the screens' own,
        // and goes on a lane where it finds a free connection.
        return handedTo(t.host, Which::Screens) < kHandedPerHost;
    }

    // The first lane of the host that holds fewer than kHandedPerHost
    // requests, fewer than the connections the HTTP client opens to a host
    // on each, so that it never queues one of ours. A request nobody waits
    // for goes only while the host holds fewer than that: on the first lane.
    int laneWithRoom(const QString &host) const
    {
        for (int lane = 0;; ++lane) {
            int n = 0;
            for (const TicketPtr &t : m_handed)
                n += t->host == host && t->lane == lane;
            if (n < kHandedPerHost)
                return lane;
        }
    }

    // Whether a request of the same host that comes first waits: a screen's
    // request comes before those nobody waits for.
    bool waitsBefore(const Ticket &t) const
    {
        for (const TicketPtr &w : m_waiting)
            if (w->host == t.host && (!w->unattended || t.unattended))
                return true;
        return false;
    }

    void pump()
    {
        bool handed = true;
        while (handed) {
            handed = false;
            // The screens' requests first, then those nobody waits for.
            for (int pass = 0; pass < 2 && !handed; ++pass) {
                for (const TicketPtr &t : std::as_const(m_waiting)) {
                    if (t->unattended != (pass == 1))
                        continue;
                    if (!canHand(*t))
                        continue;
                    hand(t, true);
                    handed = true;
                    break;
                }
            }
        }
    }

    void hand(const TicketPtr &t, bool wakeIt)
    {
        m_waiting.removeOne(t);
        t->queued = false;
        t->lane = laneWithRoom(t->host);
        m_handed.append(t);
        if (wakeIt)
            wake(t);
    }

    // Resumes the waiting call from the event loop, never inside the work
    // that decided (a screen's destructor, another call's end).
    static void wake(const TicketPtr &t)
    {
        QObject *context = QCoreApplication::instance();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [t] {
                if (std::coroutine_handle<> h = std::exchange(t->waiter, {}))
                    h.resume();
            },
            Qt::QueuedConnection);
    }

    quint64 m_session = 1;
    quint64 m_refused = 0; // the last session the service refused
    QList<TicketPtr> m_waiting;
    QList<TicketPtr> m_handed;
};

// Waits until the queue hands the request over or drops it.
struct Admission {
    TicketPtr ticket;
    bool await_ready() const noexcept { return !ticket->queued; }
    void await_suspend(std::coroutine_handle<> h) noexcept { ticket->waiter = h; }
    void await_resume() const noexcept {}
};

// Errors after which a plain read is sent again, once: the connection closed
// before any byte of the reply came (a kept connection that the server had
// closed meanwhile).
bool closedBeforeTheReply(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError;
}

QString hostKey(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') + QString::number(url.port());
}
} // namespace

QNetworkAccessManager &network()
{
    return makeNetwork(g_network);
}

QNetworkAccessManager &mediaNetwork()
{
    return makeNetwork(g_mediaNetwork);
}

quint64 sessionEpoch()
{
    return RequestQueue::instance().session();
}

void endSession()
{
    RequestQueue::instance().endSession();
}

void refuseSession(quint64 epoch)
{
    RequestQueue::instance().refuseSession(epoch);
}

bool sessionRefused(quint64 epoch)
{
    return RequestQueue::instance().refused(epoch);
}

namespace {
quint64 &signOutSession()
{
    static quint64 epoch = 0;
    return epoch;
}
} // namespace

void setSignOutAsked(quint64 epoch, bool asked)
{
    if (asked)
        signOutSession() = epoch;
    else if (signOutSession() == epoch)
        signOutSession() = 0;
}

bool signOutAsked(quint64 epoch)
{
    return epoch != 0 && signOutSession() == epoch;
}

QList<RequestUnderWay> requestsUnderWay()
{
    return RequestQueue::instance().underWay();
}

void abortUnderWay(QNetworkReply *reply)
{
    if (reply && reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}

bool changeHandedOverFor(const QObject *owner)
{
    return owner && RequestQueue::instance().changeHandedOverFor(owner);
}

void endAllRequests()
{
    RequestQueue::instance().endAll();
}

QCoro::Task<Outcome> send(Endpoint endpoint, QString token, ReplyReader read, QPointer<QObject> owner)
{
    Outcome out;
    // The HTTP client removes "." and ".." segments from a path (and "%2E"
    // is the same character to it), so such a value would reach another
    // endpoint: it is not sent.
    for (const QString &p : std::as_const(endpoint.params)) {
        if (isDotSegment(p)) {
            out.failure = Failure::ServerError;
            co_return out;
        }
    }
    RequestQueue &queue = RequestQueue::instance();
    const bool owned = !owner.isNull();
    try {
        const AppSettings &settings = appSettings();
        const QString base = endpoint.site == Site::Api ? settings.apiBase : settings.webBase;
        const QUrl url = QUrl::fromEncoded(endpointAddress(base, endpoint.path, endpoint.params).toLatin1(),
                                           QUrl::StrictMode);

        // The queue first: the request is not sent while it waits there.
        const auto ticket = std::make_shared<Ticket>();
        // The pictures' links have a lane (and connections) of their own.
        ticket->host = (endpoint.picture ? QStringLiteral("pictures ") : QString()) + hostKey(url);
        ticket->path = url.path(QUrl::FullyEncoded).toLatin1();
        ticket->session = queue.session();
        ticket->unattended = endpoint.unattended;
        ticket->change = endpoint.changes;
        ticket->owner = owner.data();
        // Its screen goes: still queued, it leaves the queue unsent; handed
        // over, what becomes of it is decided below, by its kind.
        QMetaObject::Connection ownerGone;
        if (owned) {
            ownerGone = QObject::connect(owner, &QObject::destroyed, [ticket] {
                if (ticket->queued)
                    RequestQueue::instance().drop(ticket);
            });
        }
        const auto forgetOwner = qScopeGuard([&ownerGone] { QObject::disconnect(ownerGone); });
        queue.enter(ticket);
        const auto leaveQueue = qScopeGuard([ticket] { RequestQueue::instance().leave(ticket); });
        co_await Admission{ticket};
        if (ticket->dropped || ticket->sessionEnded || (owned && !owner)) {
            // Never handed over: nothing reached the service.
            out.failure = Failure::NoInternet;
            out.sessionEnded = ticket->sessionEnded;
            out.dropped = !ticket->sessionEnded && endpoint.sentOnce();
            co_return out;
        }
        out.sent = true;

        // Handed over. A plain read is sent again once when its connection
        // closed before any byte of the reply; nothing else is.
        for (int attempt = 0;; ++attempt) {
            QNetworkRequest request(url);
            // Only 200 counts: a redirect is a failure like any other status.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
            // HTTP/1.1: one request per connection, so that the connections
            // the queue counts are the ones the requests hold.
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
            // Ends a request that receives nothing for the set time (it then
            // fails as no connection); a transfer that keeps receiving goes on.
            request.setTransferTimeout(settings.requestTimeoutSeconds * 1000);
            // A compressed body is asked for here, so that Qt gives it as it
            // travels and ReplyDecoding decodes it: a body that expands more
            // than the safety ratio (40 to 1) once 10 MiB have been decoded
            // fails; below that ratio the size guard and the scan bound the
            // decoded body.
            request.setRawHeader("Accept-Encoding", "gzip, deflate");
            const QByteArray boundary = endpoint.file ? multipartBoundary() : QByteArray();
            applyHeaders(request, endpoint.headers, token, boundary);

            // Every body is given as a stream that cannot be read twice, so
            // that the HTTP client never sends a request again by itself
            // (it would when its connection closes before the reply, also
            // once the service has done what was asked); a GET carries an
            // empty one ("Content-Length: 0").
            SendOnceBody *once = nullptr;
            if (endpoint.file) {
                // The one part of the form, as the HTTP client's multipart
                // writer lays it out.
                once = new SendOnceBody({"--" + boundary
                                             + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\""
                                             + quotedFileName(endpoint.file->fileName)
                                             + "\"\r\nContent-Type: application/octet-stream\r\n\r\n",
                                         endpoint.file->bytes, "\r\n--" + boundary + "--\r\n"});
            } else if (endpoint.body) {
                const std::string text = endpoint.body->dump(-1, ' ', false, Json::error_handler_t::replace);
                once = new SendOnceBody({QByteArray(text.data(), qsizetype(text.size()))});
            } else {
                once = new SendOnceBody({});
            }
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            request.setHeader(QNetworkRequest::ContentLengthHeader, once->length());
            QNetworkAccessManager &client = laneNetwork(endpoint.picture, ticket->lane);
            std::unique_ptr<QNetworkReply, DeleteLater> reply(client.sendCustomRequest(request, endpoint.method, once));
            once->setParent(reply.get());
            QNetworkReply *r = reply.get();
            ticket->reply = r;

            // The body is taken as it arrives: the size guard counts decoded
            // bytes, and the scan that runs before the parse sees a UTF-8 body
            // piece by piece, so that a reply it refuses is dropped early.
            // Qt holds at most this much that was not taken yet (it stops
            // reading from the connection meanwhile), so each piece is small.
            r->setReadBufferSize(kReplyPieceBytes);
            const qint64 limit = maxReplyBytes();
            Body body;
            JsonTextScan scan;
            std::unique_ptr<ReplyDecoding> decoding;
            qint64 sentBytes = 0; // of the body, as it travelled
            bool tooBig = false;
            bool refused = false;
            bool anyByte = false;
            const auto take = [r, limit, &body, &scan, &decoding, &sentBytes, &tooBig, &refused] {
                // The body of another status is never read.
                const bool ok = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
                const bool utf8 = replyCharset(r->rawHeader("Content-Type")) == "utf-8";
                if (ok && !decoding)
                    decoding = std::make_unique<ReplyDecoding>(r->rawHeader("Content-Encoding"));
                const auto keep = [&](const QByteArray &piece) {
                    if (body.size + piece.size() > limit) {
                        tooBig = true;
                        return false;
                    }
                    if (utf8 && !scan.feed(piece.constData(), piece.constData() + piece.size())) {
                        refused = true;
                        return false;
                    }
                    body.append(piece);
                    return true;
                };
                while (!tooBig && !refused && r->bytesAvailable() > 0) {
                    const QByteArray piece = r->read(std::min(r->bytesAvailable(), kReplyPieceBytes));
                    if (!ok)
                        continue;
                    sentBytes += piece.size();
                    // A compressed piece can give many pieces' worth at once.
                    if (!decoding->feed(piece, keep)) {
                        // Flags first: abort() finishes the reply, which
                        // resumes the call before it returns.
                        if (!tooBig)
                            refused = true;
                        r->abort();
                        return;
                    }
                }
            };
            const QMetaObject::Connection progress = QObject::connect(
                r, &QNetworkReply::downloadProgress, r, [r, &tooBig, &decoding, limit](qint64 received, qint64 total) {
                    // The bytes as they travel: for a compressed body only
                    // the decoded ones count.
                    if (decoding && !decoding->plain())
                        return;
                    if (!tooBig && (received > limit || total > limit)) {
                        tooBig = true;
                        r->abort();
                    }
                });
            const QMetaObject::Connection arriving = QObject::connect(r, &QNetworkReply::readyRead, r, take);
            const QMetaObject::Connection began =
                QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&anyByte] { anyByte = true; });
            // The whole call ends by its deadline, however the reply comes:
            // one that trickles a byte now and then would otherwise hold one
            // of the few connections to the host for as long as it lasts. The
            // timer is the reply's, so that what the owner's going posts
            // finds it.
            auto *deadline = new QTimer(r);
            deadline->setSingleShot(true);
            QObject::connect(deadline, &QTimer::timeout, r, [r] { abortUnderWay(r); });
            const int silenceSeconds = settings.requestTimeoutSeconds;
            const int deadlineSeconds = endpoint.shortLived
                ? std::min(silenceSeconds, settings.requestDeadlineSeconds)
                : settings.requestDeadlineSeconds;
            deadline->start(std::chrono::seconds(deadlineSeconds));
            if (owned) {
                // The screen that asked goes (handled from the event loop, not
                // inside its destructor). A read is dropped and its connection
                // freed; so are a counted check (nobody needs its answer, and
                // a lost one is tried again anyway) and a request whose answer
                // only its screen reads. A change may have been done: its
                // reply is still awaited, but no longer than the silence
                // time-out, and it now counts as a request nobody waits for.
                const bool awaitedWithoutOwner = endpoint.changes && !endpoint.onlyForItsScreen;
                // The owner stands: it was checked at the hand-over (and
                // before an attempt again), and nothing since waited.
                QObject::disconnect(ownerGone);
                ownerGone = QObject::connect(
                    owner, &QObject::destroyed, r,
                    [r, deadline, ticket, awaitedWithoutOwner, silenceSeconds] {
                        if (!awaitedWithoutOwner) {
                            abortUnderWay(r);
                            return;
                        }
                        RequestQueue::instance().orphan(ticket);
                        const auto silence = std::chrono::milliseconds(std::chrono::seconds(silenceSeconds));
                        if (deadline->remainingTimeAsDuration() > silence)
                            deadline->start(silence);
                    },
                    Qt::QueuedConnection);
            }
            // Its session stands too: one that ends meanwhile aborts the
            // reply through the ticket.

            co_await qCoro(r).waitForFinished();
            deadline->stop();
            QObject::disconnect(progress);
            QObject::disconnect(arriving);
            QObject::disconnect(began);
            if (r->error() == QNetworkReply::NoError)
                take();
            ticket->reply = nullptr;

            if (ticket->sessionEnded || ticket->session != queue.session()) {
                // The session that made it has ended: nothing of the reply
                // is read, kept or shown.
                out.failure = Failure::NoInternet;
                out.sessionEnded = true;
                co_return out;
            }

            const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            out.status = status.isValid() ? status.toInt() : 0;
            out.errorText = r->error() != QNetworkReply::NoError ? r->errorString() : QString();
            // Qt reports 401, 404, 500... as errors of its own: the status is
            // read first. A 200 reply that could not be decoded (a compressed
            // body that expands beyond the safety ratio) is the server's fault.
            if (tooBig || refused || (out.status != 0 && out.status != 200)) {
                // An answer came, and could not be read.
                out.failure = Failure::ServerError;
                out.whole = true;
                co_return out;
            }
            if (r->error() != QNetworkReply::NoError || out.status == 0) {
                // A plain read whose connection closed before any byte of the
                // reply is sent again, once, while its screen still waits.
                if (!endpoint.sentOnce() && attempt == 0 && out.status == 0 && !anyByte
                    && closedBeforeTheReply(r->error()) && (!owned || owner)) {
                    reply.reset();
                    continue;
                }
                // A change that went out and got no reply may have been made;
                // a counted request whose reply was lost is simply tried
                // again.
                out.failure = endpoint.changes && !nothingReachedTheService(r->error()) ? Failure::Unknown
                                                                                       : Failure::NoInternet;
                co_return out;
            }
            // Qt 6.4 may finish a reply without an error when the server
            // closes the connection in the middle of its body: the body came
            // whole only when its bytes reach the announced length (and,
            // with none announced, a compressed one reached its end). One cut
            // short is a lost reply, like one whose connection failed.
            const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
            const bool ended = decoding && decoding->ended();
            if (announced.isValid() ? sentBytes < announced.toLongLong() : !ended) {
                out.failure = endpoint.changes ? Failure::Unknown : Failure::NoInternet;
                co_return out;
            }
            out.whole = true;
            if (!ended) {
                // All the bytes announced came, and their encoding breaks off.
                out.failure = Failure::ServerError;
                co_return out;
            }
            const QByteArray contentType = r->rawHeader("Content-Type");
            reply.reset();
            if (body.size >= kReadOffThreadBytes) {
                co_await onWorker([&] { readBody(out, body, contentType, read); });
                if (ticket->sessionEnded || ticket->session != queue.session()) {
                    // Ended while it was being read: nothing of it is kept.
                    Outcome ended;
                    ended.sent = true;
                    ended.failure = Failure::NoInternet;
                    ended.sessionEnded = true;
                    co_return ended;
                }
            } else {
                readBody(out, body, contentType, read);
            }
            co_return out;
        }
    } catch (const std::exception &) {
        out.failure = Failure::ServerError;
        co_return out;
    }
}

} // namespace api
