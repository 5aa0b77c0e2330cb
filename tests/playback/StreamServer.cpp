#include "StreamServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <sys/socket.h>

namespace {

constexpr qint64 Backlog = 64 * 1024;

QByteArray header(const char *status, const char *type, const QByteArray &more = {})
{
    return QByteArray("HTTP/1.0 ") + status + "\r\nContent-Type: " + type +
           "\r\nCache-Control: no-cache\r\n" + more + "\r\n";
}

// One ICY metadata block: a length byte in units of 16, then the text padded with zeros.
QByteArray metadata(const QByteArray &title)
{
    if (title.isEmpty())
        return QByteArray(1, '\0');
    QByteArray text = "StreamTitle='" + title + "';";
    const qsizetype units = (text.size() + 15) / 16;
    text.resize(units * 16, '\0');
    return char(units) + text;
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

QStringList StreamServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

void StreamServer::release()
{
    QMutexLocker locker(&m_mutex);
    m_released = true;
    // The waiting connections are answered on the server's thread.
    QMetaObject::invokeMethod(
        m_context, [this] { m_answerHeld(); }, Qt::QueuedConnection);
}

void StreamServer::setTitle(const QByteArray &title)
{
    QMutexLocker locker(&m_mutex);
    m_title = title;
}

void StreamServer::setStationName(const QByteArray &name)
{
    QMutexLocker locker(&m_mutex);
    m_stationName = name;
}

void StreamServer::setDown(bool down)
{
    QMutexLocker locker(&m_mutex);
    m_down = down;
}

void StreamServer::cut()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // A copy: each socket leaves the list as it disconnects.
            const QList<QTcpSocket *> streams = m_streams;
            for (QTcpSocket *socket : streams) {
                // No lingering: what is still queued is thrown away and the peer gets a reset.
                const linger now{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                             sizeof now);
                socket->abort();
            }
        },
        Qt::BlockingQueuedConnection);
}

void StreamServer::run()
{
    QTcpServer server;
    QObject context;
    server.listen(QHostAddress::LocalHost);

    // How far each ICY stream is from its next metadata block; absent for plain streams.
    auto untilMeta = std::make_shared<QHash<QTcpSocket *, qsizetype>>();
    auto writeAudio = [this, untilMeta](QTcpSocket *socket) {
        auto meta = untilMeta->find(socket);
        if (meta == untilMeta->end()) {
            socket->write(m_audio);
            return;
        }
        QByteArrayView rest(m_audio);
        while (!rest.isEmpty()) {
            const qsizetype piece = qMin(*meta, rest.size());
            socket->write(rest.first(piece).toByteArray());
            rest = rest.sliced(piece);
            *meta -= piece;
            if (*meta == 0) {
                QMutexLocker locker(&m_mutex);
                socket->write(metadata(m_title));
                *meta = MetaInterval;
            }
        }
    };
    // Keeps a socket's send queue topped up, so the client reads the tone at its own pace.
    auto feed = [writeAudio](QTcpSocket *socket, bool endless) {
        while (socket->bytesToWrite() < Backlog && socket->state() == QTcpSocket::ConnectedState) {
            writeAudio(socket);
            if (!endless) {
                socket->disconnectFromHost();
                return;
            }
        }
    };
    auto respond = [this, feed, untilMeta](QTcpSocket *socket, const QString &target, bool icy) {
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const bool tone = path == QLatin1String("/tone.mp3") ||
                          path == QLatin1String("/held/tone.mp3") ||
                          path == QLatin1String("/once/tone.mp3");
        QByteArray more;
        bool down;
        {
            QMutexLocker locker(&m_mutex);
            down = m_down;
            if (icy && tone) {
                more = "icy-metaint: " + QByteArray::number(MetaInterval) + "\r\n";
                if (!m_stationName.isEmpty())
                    more += "icy-name: " + m_stationName + "\r\n";
            }
        }
        if (down && (tone || path == QLatin1String("/brief/tone.mp3"))) {
            socket->write(header("503 Service Unavailable", "text/plain") + "Down\n");
            socket->disconnectFromHost();
        } else if (tone) {
            socket->write(header("200 OK", "audio/mpeg", more));
            if (icy)
                untilMeta->insert(socket, MetaInterval);
            m_streams.append(socket);
            const bool endless = path != QLatin1String("/once/tone.mp3");
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [socket, feed, endless] { feed(socket, endless); });
            feed(socket, endless);
        } else if (path == QLatin1String("/brief/tone.mp3")) {
            socket->write(header("200 OK", "audio/mpeg",
                                 "Content-Length: " + QByteArray::number(m_audio.size()) + "\r\n"));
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
    struct Held
    {
        QTcpSocket *socket;
        QString target;
        bool icy;
    };
    auto held = std::make_shared<QList<Held>>();
    m_answerHeld = [held, respond] {
        for (const Held &h : std::as_const(*held))
            respond(h.socket, h.target, h.icy);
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
                const bool icy = request->toLower().contains("\r\nicy-metadata: 1\r\n");
                {
                    QMutexLocker locker(&m_mutex);
                    m_open.append(target);
                    m_requests.append(target);
                }
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
                    {
                        QMutexLocker locker(&m_mutex);
                        m_open.removeOne(target);
                    }
                    held->removeIf([socket](const Held &h) { return h.socket == socket; });
                    untilMeta->remove(socket);
                    m_streams.removeOne(socket);
                    socket->deleteLater();
                });
                bool wait;
                {
                    QMutexLocker locker(&m_mutex);
                    wait = target.startsWith(QLatin1String("/held/")) && !m_released;
                }
                if (wait)
                    held->append({socket, target, icy});
                else
                    respond(socket, target, icy);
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
