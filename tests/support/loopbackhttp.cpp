/*
 * Answers HTTP requests over real sockets from the event loop of the server's thread, so that loop
 * has to run before a client gets a reply. Each connection collects bytes until its request head
 * is complete, then the head is recorded, the fixed reply written and the connection closed. No
 * body is sent after the headers.
 */
#include "support/loopbackhttp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QList<QByteArray> headers, QByteArray status)
    : m_server(new QTcpServer(this))
    , m_headers(std::move(headers))
    , m_status(std::move(status))
{
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::answer);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(QString::number(m_server->serverPort()), path);
}

void LoopbackHttpServer::answer()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A head may arrive in several reads; the lambda's shared ownership keeps the partial
        // bytes between them.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            m_requests.append(buffer->left(end));
            QByteArray reply = "HTTP/1.1 " + m_status + "\r\n";
            for (const QByteArray& header : m_headers)
                reply += header + "\r\n";
            reply += "Connection: close\r\n\r\n";
            socket->write(reply);
            // Closing waits until the pending reply is written; disconnected then deletes the
            // socket.
            socket->disconnectFromHost();
        });
    }
}

QString closedLoopbackUrl()
{
    // A port that was free a moment ago: connecting to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/news.txt").arg(port);
}
