/*
 * Answers HTTP requests on a loopback port with a reply that the test sets. The constructor starts
 * a thread that owns the listening socket and its connections, and returns once the port is known.
 * Both threads share the reply, the connection count and the last path under m_mutex. A request
 * gets the reply in force when its head is complete, so set it before starting a check.
 */
#include "LoopbackServer.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

LoopbackServer::LoopbackServer()
{
    QSemaphore listening;
    m_thread = QThread::create([this, &listening] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    ++m_connections;
                }
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Wait for the whole head; the check sends no body.
                    const QByteArray head = socket->peek(64 * 1024);
                    // peek() leaves an incomplete head in the buffer, so the next readyRead sees
                    // it from its start.
                    if (!head.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    const QList<QByteArray> requestLine =
                        head.left(head.indexOf("\r\n")).split(' ');
                    QMutexLocker lock(&m_mutex);
                    // "GET /xapp.json HTTP/1.1" gives "/xapp.json", noted even when no answer
                    // follows.
                    m_lastPath = requestLine.value(1);
                    if (m_reply.quiet)
                        return;
                    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_reply.status) +
                                          " Reply\r\nContent-Type: application/json\r\n"
                                          "Connection: close\r\n";
                    if (m_reply.withLength)
                        response +=
                            "Content-Length: " + QByteArray::number(m_reply.body.size()) + "\r\n";
                    response += "\r\n" + m_reply.body;
                    socket->write(response);
                    // Closes only after the pending bytes are written.
                    socket->disconnectFromHost();
                });
            }
        });
        listening.release();
        QEventLoop loop;
        loop.exec();
    });
    m_thread->start();
    // m_port is written before the release, so later reads need no lock.
    listening.acquire();
}

LoopbackServer::~LoopbackServer()
{
    // Ends the loop; the wait is needed because the thread uses this object's members until it
    // finishes.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString LoopbackServer::siteUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void LoopbackServer::answer(const QByteArray &body, int status, bool withLength)
{
    QMutexLocker lock(&m_mutex);
    m_reply = {false, status, withLength, body};
}

void LoopbackServer::stayQuiet()
{
    QMutexLocker lock(&m_mutex);
    m_reply.quiet = true;
}

int LoopbackServer::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

QByteArray LoopbackServer::lastPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastPath;
}
