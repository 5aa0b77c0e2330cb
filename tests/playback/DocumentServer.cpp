#include "DocumentServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

DocumentServer::DocumentServer()
{
    QMutexLocker locker(&m_mutex);
    start();
    while (m_port == 0)
        m_ready.wait(&m_mutex);
}

DocumentServer::~DocumentServer()
{
    quit();
    wait();
}

QString DocumentServer::url(const QString &target) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(target);
}

void DocumentServer::serve(const QString &target, const QByteArray &contentType,
                           const QByteArray &body)
{
    QMutexLocker locker(&m_mutex);
    m_documents.insert(target, {contentType, body});
}

qsizetype DocumentServer::requested(const QString &target) const
{
    QMutexLocker locker(&m_mutex);
    return m_requests.count(target);
}

void DocumentServer::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                const bool answered = request->contains("\r\n\r\n");
                request->append(socket->readAll());
                if (answered || !request->contains("\r\n\r\n"))
                    return;
                const QString target = QString::fromLatin1(request->split(' ').value(1));
                std::optional<Document> document;
                {
                    QMutexLocker locker(&m_mutex);
                    m_requests.append(target);
                    if (m_documents.contains(target))
                        document = m_documents.value(target);
                }
                if (document) {
                    socket->write(
                        "HTTP/1.0 200 OK\r\nContent-Type: " + document->contentType +
                        "\r\nContent-Length: " + QByteArray::number(document->body.size()) +
                        "\r\n\r\n" + document->body);
                } else {
                    socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 10\r\n\r\nNot found\n");
                }
                socket->disconnectFromHost();
            });
        }
    });
    {
        QMutexLocker locker(&m_mutex);
        m_port = server.serverPort();
        m_ready.wakeAll();
    }
    exec();
}
