#pragma once
// A web server on 127.0.0.1 for tests of network code: it answers every request with one
// fixed status line and header set, and records what it was asked.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;

class LoopbackHttpServer : public QObject {
public:
    // headers: complete header lines without line ends, e.g. "Content-Length: 12".
    explicit LoopbackHttpServer(QList<QByteArray> headers, QByteArray status = "200 OK");
    ~LoopbackHttpServer() override;

    // An address on this server.
    [[nodiscard]] QString url(const QString& path = QStringLiteral("/news.txt")) const;
    // The request heads received so far (request line and headers).
    [[nodiscard]] const QList<QByteArray>& requests() const { return m_requests; }

private:
    void answer();

    QTcpServer* m_server;
    QList<QByteArray> m_headers;
    QByteArray m_status;
    QList<QByteArray> m_requests;
};

// An address on 127.0.0.1 where nothing listens.
[[nodiscard]] QString closedLoopbackUrl();
