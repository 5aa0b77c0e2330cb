/*
 * Serves tones, metadata floods and broken answers over loopback HTTP from a thread of its own, so
 * a test can steer what a player receives. The constructor returns once run() has published the
 * port and the context object; from then on sockets, timers, m_streams and the held requests are
 * touched on the server's thread alone. Settings and request logs cross threads under m_mutex,
 * while release() and cut() post their work to the context. A request is logged when its header is
 * complete, then parked or passed to respond(), which picks the behaviour by path.
 */
#include "StreamServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <sys/socket.h>

namespace {

// The tone is MPEG-2 layer III at 64 kbit/s.
constexpr qint64 BytesPerSecond = 8000;
// Two seconds of sound, 16000 bytes, sent ahead of the pace.
constexpr qint64 Burst = 2 * BytesPerSecond;

// Each line in more must bring its own CRLF, because the final CRLF here forms the blank line that
// ends the header. Without a Content-Length the body lasts until the connection closes.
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
    // Rounds up to whole units: the title "Song" makes 19 bytes of text, so (19 + 15) / 16 = 2
    // units, padded to 32 bytes after a length byte of 2.
    const qsizetype units = (text.size() + 15) / 16;
    text.resize(units * 16, '\0');
    return char(units) + text;
}

// The largest block ICY can carry (255 units of 16 bytes), all of it title.
QByteArray fullBlock(const QByteArray &title)
{
    constexpr qsizetype Size = 255 * 16;
    const QByteArray head = "StreamTitle='" + title;
    // The 2 leaves room for the closing quote and semicolon. "The Same Song" gives a head of 26
    // bytes and 4052 filler bytes, 4080 in all.
    QByteArray text = head + QByteArray(Size - head.size() - 2, 'x') + "';";
    return char(255) + text;
}

} // namespace

QByteArray StreamServer::tone()
{
    QFile file(QStringLiteral(VELMORA_TONE));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

StreamServer::StreamServer(QByteArray audio, QByteArray type)
    : m_audio(std::move(audio)), m_type(std::move(type))
{
    // Held from before start(), so run() can publish the port only once the wait below has let go
    // of the mutex.
    std::unique_lock lock(m_readyMutex);
    start();
    m_ready.wait(lock, [this] { return m_port != 0; });
}

StreamServer::~StreamServer()
{
    // The thread has to end before the members it uses are destroyed.
    quit();
    wait();
}

QString StreamServer::url(const QString &path) const
{
    // The path goes in last, so a percent escape in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// A copy of the targets whose connections are still up, including held ones; the same target
// appears once per connection.
QStringList StreamServer::openStreams() const
{
    QMutexLocker locker(&m_mutex);
    return m_open;
}

// Grows by one for each complete request, whatever the answer: held, 503 and 404 count too.
// Nothing is removed on disconnect.
QStringList StreamServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

// The flag is set before the call is queued. A request that still saw it unset is parked before
// the queued call runs, as both happen on the server's thread, so none is left waiting.
void StreamServer::release()
{
    QMutexLocker locker(&m_mutex);
    m_released = true;
    // The waiting connections are answered on the server's thread.
    QMetaObject::invokeMethod(
        m_context, [this] { m_answerHeld(); }, Qt::QueuedConnection);
}

// Taken up by tone streams answered from now on; a running stream keeps the list it copied at its
// start.
void StreamServer::setTitles(const QByteArrayList &titles)
{
    QMutexLocker locker(&m_mutex);
    m_titles = titles;
}

void StreamServer::setStationName(const QByteArray &name)
{
    QMutexLocker locker(&m_mutex);
    m_stationName = name;
}

// Affects new answers only. Streams already running go on until cut() breaks them.
void StreamServer::setDown(bool down)
{
    QMutexLocker locker(&m_mutex);
    m_down = down;
}

// Blocks until every listed stream is aborted, so it must not be called on the server's thread.
// The caller must not hold m_mutex either, since the disconnect handler locks it during abort().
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
    // No port is given, so the system picks a free one.
    server.listen(QHostAddress::LocalHost);

    // Where each tone stream is: in the looping tone, in its own bytes, and for an ICY stream
    // in its titles and before its next block.
    struct Stream
    {
        bool endless = true;
        bool fallsSilent = false;
        qsizetype position = 0;
        qint64 sent = 0;
        QElapsedTimer clock;
        bool icy = false;
        QByteArrayList titles;
        qsizetype blocks = 0;
        qsizetype untilBlock = MetaInterval;
    };
    // Writes the given number of audio bytes, splitting them at the end of the tone and at each
    // metadata block. With a tone of 10000 bytes and position 9000, 2500 bytes go out as 1000 and
    // 1500, leaving position 1500. m_audio must not be empty. Blocks are not counted in sent, so
    // they don't disturb the pace.
    auto writeAudio = [this](QTcpSocket *socket, Stream &stream, qint64 bytes) {
        while (bytes > 0) {
            qsizetype piece = qMin<qint64>(bytes, m_audio.size() - stream.position);
            if (stream.icy)
                piece = qMin(piece, stream.untilBlock);
            socket->write(m_audio.constData() + stream.position, piece);
            stream.position = (stream.position + piece) % m_audio.size();
            stream.sent += piece;
            bytes -= piece;
            if (stream.icy && (stream.untilBlock -= piece) == 0) {
                const QByteArrayList &titles = stream.titles;
                // Each title fills TitleBlocks blocks in turn and the last one then repeats for
                // good. Without titles the block is a single zero byte.
                socket->write(metadata(
                    titles.isEmpty()
                        ? QByteArray()
                        : titles.value(qMin(stream.blocks / TitleBlocks, titles.size() - 1))));
                ++stream.blocks;
                stream.untilBlock = MetaInterval;
            }
        }
    };
    // As a radio server sends: a burst to start with, then at the pace of the sound, so the
    // client holds no more of the stream than it would from a real one.
    auto feed = [this, writeAudio](QTcpSocket *socket, std::shared_ptr<Stream> stream) {
        // The timer can still tick while a closing socket drains its queue.
        if (socket->state() != QTcpSocket::ConnectedState)
            return;
        // After 1500 ms this is 16000 + 12000 = 28000 bytes in total; only what exceeds sent is
        // written, so a late tick catches up.
        qint64 due = Burst + stream->clock.elapsed() * BytesPerSecond / 1000;
        // Never grows past the burst, so the connection stays open with nothing more to send.
        if (stream->fallsSilent)
            due = Burst;
        if (!stream->endless)
            due = qMin<qint64>(due, m_audio.size());
        if (due > stream->sent)
            writeAudio(socket, *stream, due - stream->sent);
        if (!stream->endless && stream->sent >= m_audio.size())
            socket->disconnectFromHost();
    };
    // Whether the server is down is taken when the request is counted, under the same lock,
    // so a test that sees the request and then brings the server back cannot have that
    // request answered as by a server that is up.
    auto respond = [this, feed, writeAudio](QTcpSocket *socket, const QString &target, bool icy,
                                            bool down) {
        // The query plays no part in the choice, so tests can use it to tell their requests apart.
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const bool tone =
            path.startsWith(QLatin1String("/tone.")) || path == QLatin1String("/held/tone.mp3") ||
            path == QLatin1String("/once/tone.mp3") || path == QLatin1String("/silent/tone.mp3");
        QByteArray more;
        QByteArrayList titles;
        {
            QMutexLocker locker(&m_mutex);
            if (icy && tone) {
                more = "icy-metaint: " + QByteArray::number(MetaInterval) + "\r\n";
                titles = m_titles;
                if (!m_stationName.isEmpty())
                    more += "icy-name: " + m_stationName + "\r\n";
            }
        }
        // Being down covers only the tone paths and the brief file; the flood, the noise and the
        // 404 are answered as usual.
        if (down && (tone || path == QLatin1String("/brief/tone.mp3"))) {
            socket->write(header("503 Service Unavailable", "text/plain") + "Down\n");
            socket->disconnectFromHost();
        } else if (tone) {
            socket->write(header("200 OK", m_type.constData(), more));
            auto stream = std::make_shared<Stream>();
            stream->endless = path != QLatin1String("/once/tone.mp3");
            stream->fallsSilent = path == QLatin1String("/silent/tone.mp3");
            // Must agree with the icy-metaint header above, or the client would take blocks for
            // sound or sound for blocks.
            stream->icy = icy;
            stream->titles = titles;
            stream->clock.start();
            m_streams.append(socket);
            // A child of the socket, so the pacing ends when the socket is deleted.
            auto *pace = new QTimer(socket);
            QObject::connect(pace, &QTimer::timeout, socket,
                             [socket, feed, stream] { feed(socket, stream); });
            pace->start(50);
            feed(socket, stream);
        } else if (path == QLatin1String("/flood/same") ||
                   path == QLatin1String("/flood/changing")) {
            // Announced whether or not the client asked for metadata: each single audio byte is
            // followed by a block of 4081 bytes.
            socket->write(header("200 OK", "audio/mpeg", "icy-metaint: 1\r\n"));
            const bool changing = path.endsWith(QLatin1String("changing"));
            auto stream = std::make_shared<Stream>();
            stream->clock.start();
            m_streams.append(socket);
            // Paced by the sound and by what the client takes: the server holds no backlog.
            auto flood = [this, socket, stream, changing] {
                if (socket->state() != QTcpSocket::ConnectedState)
                    return;
                const qint64 due = Burst + stream->clock.elapsed() * BytesPerSecond / 1000;
                while (stream->sent < due && socket->bytesToWrite() < 64 * 1024) {
                    socket->write(m_audio.constData() + stream->position, 1);
                    stream->position = (stream->position + 1) % m_audio.size();
                    ++stream->sent;
                    socket->write(fullBlock(changing ? "Song " + QByteArray::number(stream->sent)
                                                     : QByteArray("The Same Song")));
                }
            };
            // Refills as the client drains the queue; the timer below resumes sending after the
            // pace, not the queue, was the limit.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, flood);
            auto *pace = new QTimer(socket);
            QObject::connect(pace, &QTimer::timeout, socket, flood);
            pace->start(50);
            flood();
        } else if (path == QLatin1String("/brief/tone.mp3")) {
            // A file, not a stream: all of it at once.
            socket->write(header("200 OK", m_type.constData(),
                                 "Content-Length: " + QByteArray::number(m_audio.size()) + "\r\n"));
            // Not ICY, and not added to m_streams, so cut() leaves this connection alone.
            Stream file;
            writeAudio(socket, file, m_audio.size());
            socket->disconnectFromHost();
        } else if (path == QLatin1String("/noise")) {
            // Claims to be audio but carries 35200 bytes of HTML.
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
    // Runs on the server's thread. Whether the server is down is read now, so a held request is
    // answered by the state at its release, not at its arrival.
    m_answerHeld = [this, held, respond] {
        bool down;
        {
            QMutexLocker locker(&m_mutex);
            down = m_down;
        }
        for (const Held &h : std::as_const(*held))
            respond(h.socket, h.target, h.icy, down);
        held->clear();
    };

    QObject::connect(&server, &QTcpServer::newConnection, &context, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
                // The header may arrive in pieces. Once its end was seen in an earlier read,
                // further bytes must not trigger a second answer.
                const bool answered = request->contains("\r\n\r\n");
                request->append(socket->readAll());
                if (answered || !request->contains("\r\n\r\n"))
                    return;
                // The second word of the request line; a line without one gives an empty target,
                // which ends in a 404.
                const QString target = QString::fromLatin1(request->split(' ').value(1));
                const bool icy = request->toLower().contains("\r\nicy-metadata: 1\r\n");
                bool down;
                {
                    QMutexLocker locker(&m_mutex);
                    m_open.append(target);
                    m_requests.append(target);
                    down = m_down;
                }
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
                    {
                        QMutexLocker locker(&m_mutex);
                        m_open.removeOne(target);
                    }
                    // A parked request must go with its socket, or release() would answer on a
                    // deleted one.
                    held->removeIf([socket](const Held &h) { return h.socket == socket; });
                    m_streams.removeOne(socket);
                    socket->deleteLater();
                });
                bool wait;
                {
                    // The lock ends before respond(), which locks m_mutex itself.
                    QMutexLocker locker(&m_mutex);
                    wait = target.startsWith(QLatin1String("/held/")) && !m_released;
                }
                if (wait)
                    held->append({socket, target, icy});
                else
                    respond(socket, target, icy, down);
            });
        }
    });

    {
        // Published last, when m_answerHeld and the connection handler are in place, because the
        // constructor returns as soon as the port is set.
        std::lock_guard lock(m_readyMutex);
        m_context = &context;
        m_port = server.serverPort();
    }
    m_ready.notify_all();
    exec();
}
