/*
 * Plays a list of timed byte chunks to each connection, whatever the request says. The first bytes
 * received start the script, and each step sets a timer that writes its chunk and then plays the
 * next index. All connections read the same script, but each keeps its own position in it. Timers
 * and slots run on the event loop, so the test has to keep that running.
 */
#include "support/raw_http_server.h"

#include <QTimer>

namespace hbtest {

RawHttpServer::RawHttpServer(QObject *parent) : QTcpServer(parent)
{
    // Port 0 lets the system pick a free port, which base() then reports.
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            // The script starts once the request has arrived (its first bytes
            // are enough: nothing here reads it).
            auto started = std::make_shared<bool>(false);
            QPointer<QTcpSocket> guard(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, guard, started] {
                if (!guard)
                    return;
                guard->readAll();
                // A request may arrive in several pieces; the shared flag keeps later ones from
                // playing the script again.
                if (*started)
                    return;
                *started = true;
                play(guard, 0);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

RawHttpServer::~RawHttpServer() { close(); }

QString RawHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

void RawHttpServer::setScript(QList<Chunk> chunks, bool closeAtEnd)
{
    m_chunks = std::move(chunks);
    m_closeAtEnd = closeAtEnd;
}

QByteArray RawHttpServer::reply(int status, const QByteArray &contentType, const QByteArray &body,
                                const QByteArray &contentEncoding)
{
    const QByteArray encoding = contentEncoding.isEmpty() ? QByteArray() : "\r\nContent-Encoding: " + contentEncoding;
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType + encoding
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void RawHttpServer::play(QPointer<QTcpSocket> socket, int index)
{
    if (!socket)
        return;
    // Also met at index 0 when the script is empty: the connection then gets no bytes.
    if (index >= m_chunks.size()) {
        if (m_closeAtEnd)
            socket->disconnectFromHost();
        return;
    }
    // Copied, so a setScript() during the delay leaves this chunk as it was; the next index is
    // read from the new script.
    const Chunk chunk = m_chunks[index];
    QTimer::singleShot(chunk.delayMs, this, [this, socket, index, chunk] {
        if (!socket)
            return;
        socket->write(chunk.bytes);
        play(socket, index + 1);
    });
}

} // namespace hbtest
