/*
 * Answers HTTP requests on a loopback port with documents kept in memory, from an event loop on
 * the object's own thread. The constructor returns once the port is known, so url() works from
 * then on. Callers add documents and read the request log from their own threads, with m_mutex
 * guarding what both sides touch. A held request is logged at once, but its socket is parked in a
 * list that only the server's thread uses, so release() posts the answering to that thread.
 */
#include "DocumentServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

DocumentServer::DocumentServer()
{
    std::unique_lock lock(m_readyMutex);
    start();
    m_ready.wait(lock, [this] { return m_port != 0; });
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

void DocumentServer::hold()
{
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

void DocumentServer::release()
{
    QMutexLocker locker(&m_mutex);
    m_held = false;
    // Sockets belong to the server's thread, so a queued call answers the waiting ones there.
    // run() sets m_context before it publishes the port, so it is set by the time the constructor
    // returns.
    QMetaObject::invokeMethod(
        m_context, [this] { m_answerHeld(); }, Qt::QueuedConnection);
}

void DocumentServer::run()
{
    QTcpServer server;
    QObject context;
    server.listen(QHostAddress::LocalHost);
    auto answer = [this](QTcpSocket *socket, const QString &target) {
        std::optional<Document> document;
        {
            QMutexLocker locker(&m_mutex);
            if (m_documents.contains(target))
                document = m_documents.value(target);
        }
        if (document) {
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + document->contentType +
                          "\r\nContent-Length: " + QByteArray::number(document->body.size()) +
                          "\r\n\r\n" + document->body);
        } else {
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n"
                          "Content-Length: 10\r\n\r\nNot found\n");
        }
        socket->disconnectFromHost();
    };
    QList<std::pair<QPointer<QTcpSocket>, QString>> held;
    m_answerHeld = [&held, answer] {
        for (const auto &[socket, target] : std::as_const(held)) {
            // The pointer has turned null if the client left while its request was held.
            if (socket)
                answer(socket, target);
        }
        held.clear();
    };
    QObject::connect(&server, &QTcpServer::newConnection, &context, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this, &held] {
                // Headers may arrive in pieces: only the read that completes them is answered, and
                // later bytes are ignored.
                const bool answered = request->contains("\r\n\r\n");
                request->append(socket->readAll());
                if (answered || !request->contains("\r\n\r\n"))
                    return;
                const QString target = QString::fromLatin1(request->split(' ').value(1));
                bool wait;
                {
                    // Log entry and flag share one lock, so a request logged after hold() returned
                    // waits until release().
                    QMutexLocker locker(&m_mutex);
                    m_requests.append(target);
                    wait = m_held;
                }
                if (wait)
                    held.append({socket, target});
                else
                    answer(socket, target);
            });
        }
    });
    {
        QMutexLocker locker(&m_mutex);
        m_context = &context;
    }
    {
        std::lock_guard lock(m_readyMutex);
        m_port = server.serverPort();
    }
    m_ready.notify_all();
    exec();
}
