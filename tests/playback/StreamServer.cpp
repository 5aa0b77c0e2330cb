#include "StreamServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr qint64 Backlog = 64 * 1024;

QByteArray header(const char *status, const char *type)
{
    return QByteArray("HTTP/1.0 ") + status + "\r\nContent-Type: " + type +
           "\r\nCache-Control: no-cache\r\n\r\n";
}

} // namespace

StreamServer::StreamServer(QByteArray audio) : m_audio(std::move(audio))
{
    QMutexLocker locker(&m_mutex);
    start();
    while (m_port == 0)
        m_ready.wait(&m_mutex);
}

StreamServer::~StreamServer()
{
    quit();
    wait();
}

QString StreamServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QStringList StreamServer::openStreams() const
{
    QMutexLocker locker(&m_mutex);
    return m_open;
}

void StreamServer::release()
{
    QMutexLocker locker(&m_mutex);
    m_released = true;
    // The waiting connections are answered on the server's thread.
    QMetaObject::invokeMethod(
        m_context, [this] { m_answerHeld(); }, Qt::QueuedConnection);
}

void StreamServer::run()
{
    QTcpServer server;
    QObject context;
    server.listen(QHostAddress::LocalHost);

    // Keeps a socket's send queue topped up, so the client reads the tone at its own pace.
    auto feed = [this](QTcpSocket *socket, bool endless) {
        while (socket->bytesToWrite() < Backlog && socket->state() == QTcpSocket::ConnectedState) {
            socket->write(m_audio);
            if (!endless) {
                socket->disconnectFromHost();
                return;
            }
        }
    };
    auto respond = [feed](QTcpSocket *socket, const QString &target) {
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        if (path == QLatin1String("/tone.mp3") || path == QLatin1String("/held/tone.mp3")) {
            socket->write(header("200 OK", "audio/mpeg"));
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [socket, feed] { feed(socket, true); });
            feed(socket, true);
        } else if (path == QLatin1String("/brief/tone.mp3")) {
            socket->write(header("200 OK", "audio/mpeg"));
            feed(socket, false);
        } else if (path == QLatin1String("/noise")) {
            socket->write(header("200 OK", "audio/mpeg"));
            socket->write(
                QByteArray("<html><body>This is no audio.</body></html>\n").repeated(800));
            socket->disconnectFromHost();
        } else {
            socket->write(header("404 Not Found", "text/plain") + "Not found\n");
            socket->disconnectFromHost();
        }
    };

    // Held requests wait here until release().
    auto held = std::make_shared<QList<std::pair<QTcpSocket *, QString>>>();
    m_answerHeld = [held, respond] {
        for (const auto &[socket, target] : std::as_const(*held))
            respond(socket, target);
        held->clear();
    };

    QObject::connect(&server, &QTcpServer::newConnection, &context, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                const bool answered = request->contains("\r\n\r\n");
                request->append(socket->readAll());
                if (answered || !request->contains("\r\n\r\n"))
                    return;
                const QString target = QString::fromLatin1(request->split(' ').value(1));
                {
                    QMutexLocker locker(&m_mutex);
                    m_open.append(target);
                }
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
                    {
                        QMutexLocker locker(&m_mutex);
                        m_open.removeOne(target);
                    }
                    held->removeIf([socket](const auto &h) { return h.first == socket; });
                    socket->deleteLater();
                });
                bool wait;
                {
                    QMutexLocker locker(&m_mutex);
                    wait = target.startsWith(QLatin1String("/held/")) && !m_released;
                }
                if (wait)
                    held->append({socket, target});
                else
                    respond(socket, target);
            });
        }
    });

    {
        QMutexLocker locker(&m_mutex);
        m_context = &context;
        m_port = server.serverPort();
        m_ready.wakeAll();
    }
    exec();
}
