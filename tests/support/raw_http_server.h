#pragma once

// A TCP server on 127.0.0.1 that answers every connection with scripted raw
// bytes: each chunk after its own delay, then the connection is closed or
// left open without another byte. It plays the broken and hostile servers
// that the real stand-in never is (a reply that stalls, drips, lies about
// its length or is cut), on the thread of the test.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace hbtest {

class RawHttpServer : public QTcpServer {
    Q_OBJECT
public:
    struct Chunk {
        int delayMs = 0; // after the request, or after the chunk before
        QByteArray bytes;
    };

    explicit RawHttpServer(QObject *parent = nullptr);
    ~RawHttpServer() override;

    // The base address, "http://127.0.0.1:<port>".
    QString base() const;

    // What every later connection is answered; `closeAtEnd` false leaves the
    // connection open after the last chunk.
    void setScript(QList<Chunk> chunks, bool closeAtEnd = true);

    // A complete HTTP/1.1 reply with a Content-Length of the body's size
    // (and a Content-Encoding when one is given: the body is then encoded).
    static QByteArray reply(int status, const QByteArray &contentType, const QByteArray &body,
                            const QByteArray &contentEncoding = {});

    int connections() const { return m_connections; }

private:
    void play(QPointer<QTcpSocket> socket, int index);

    QList<Chunk> m_chunks;
    bool m_closeAtEnd = true;
    int m_connections = 0;
};

} // namespace hbtest
