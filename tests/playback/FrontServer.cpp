/*
 * Accepts HTTP connections on a loopback address, plain or over TLS, and lets the first part of
 * the request path choose what happens: a backend's stream is passed on, reshaped, or replaced by
 * a fault. All socket work runs in run()'s event loop on the object's own thread. There a request
 * is gathered up to its blank line, logged, and handed to dispatch, which either writes an answer
 * itself or has relay() open a second connection to the backend. The constructor waits for the
 * port, and the log lists are shared with callers under m_mutex.
 */
#include "FrontServer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <sys/socket.h>

namespace {

enum class Shape { Plain, Icy, Chunked };

void reset(QTcpSocket *socket)
{
    // No lingering: the peer gets a reset, as from a server that went away.
    const linger now{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    // abort() drops what is still buffered and closes at once; disconnectFromHost() would first
    // send the rest and end the stream in good order.
    socket->abort();
}

// One piece of a chunked body, its size in hex: 1600 bytes go out as "640", a line end, the data
// and a line end. Empty data would give the chunk that ends the body, so callers must not pass it
// for a piece.
QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// The stream server's answer to the request, passed on to the client in the shape asked for.
void relay(QTcpSocket *client, quint16 backPort, const QByteArray &request, const QString &path,
           Shape shape)
{
    // A child of the client, so the backend connection goes when the client's socket is deleted.
    // The header buffer and the flag are shared pointers because the handlers outlive this call.
    auto *back = new QTcpSocket(client);
    auto head = std::make_shared<QByteArray>();
    auto inBody = std::make_shared<bool>(false);
    QObject::connect(back, &QTcpSocket::connected, client, [=] {
        // The same request, for the path behind the front.
        const qsizetype lineEnd = request.indexOf("\r\n");
        // mid(lineEnd) starts at the line end, so the client's own header fields follow unchanged:
        // "GET /icy/tone.mp3?a HTTP/1.1" becomes "GET /tone.mp3?a HTTP/1.0" with the same fields.
        // Asking as HTTP/1.0 keeps the backend's body free of chunking, which the shapes below add
        // themselves.
        back->write("GET " + path.toLatin1() + " HTTP/1.0" + request.mid(lineEnd));
    });
    QObject::connect(back, &QTcpSocket::readyRead, client, [=] {
        QByteArray data = back->readAll();
        if (!*inBody) {
            head->append(data);
            // The backend's headers may come in several reads, and nothing is passed on until the
            // blank line is there. What follows it in the same read is already sound.
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            *inBody = true;
            data = head->mid(end + 4);
            // Keeps the line end of the last field, so that more fields can be put straight after
            // it.
            QByteArray fields = head->left(end + 2);
            const qsizetype lineEnd = fields.indexOf("\r\n");
            const QByteArray line = fields.left(lineEnd);
            const QByteArray status = line.mid(line.indexOf(' ') + 1);
            fields = fields.mid(lineEnd + 2);
            switch (shape) {
            case Shape::Plain:
                client->write(head->left(end + 4));
                break;
            case Shape::Icy: {
                // Shoutcast v1 names no type: the stream is MP3 by its nature.
                QByteArray icyFields;
                // Splitting at the line feed leaves the carriage return on each line, so adding
                // the line feed back restores the full line end.
                for (const QByteArray &line : fields.split('\n')) {
                    if (line.startsWith("icy-"))
                        icyFields += line + '\n';
                }
                client->write("ICY " + status + "\r\nicy-notice1:This stream needs Winamp\r\n" +
                              icyFields + "icy-pub:1\r\n\r\n");
                break;
            }
            case Shape::Chunked:
                client->write("HTTP/1.1 " + status + "\r\n" + fields +
                              "Transfer-Encoding: chunked\r\n\r\n");
                break;
            }
        }
        // The read that completed the headers may hold no sound yet. As a chunk, that empty piece
        // would end the body before it began.
        if (!data.isEmpty())
            client->write(shape == Shape::Chunked ? chunk(data) : data);
    });
    // When the backend is done, a chunked body still needs its closing chunk, but only if the
    // headers went out before. disconnectFromHost() sends what is buffered before it closes.
    QObject::connect(back, &QTcpSocket::disconnected, client, [=] {
        if (shape == Shape::Chunked && *inBody)
            client->write("0\r\n\r\n");
        client->disconnectFromHost();
    });
    back->connectToHost(QHostAddress::LocalHost, backPort);
}

// A complete answer with its length. Each field passed in must end with its own line end, and the
// caller closes the connection, as the header announces.
QByteArray answer(const QByteArray &status, const QByteArray &fields, const QByteArray &body = {})
{
    return "HTTP/1.1 " + status + "\r\n" + fields +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// The value of the first header field with that name, in any case of letters; trimming also takes
// off the carriage return. A missing field and an empty one both give an empty result.
QByteArray field(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ':'))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

} // namespace

FrontServer::FrontServer(quint16 backPort, const QHostAddress &address, std::optional<Tls> tls,
                         const QString &movedTo)
    : m_backPort(backPort), m_address(address), m_tls(std::move(tls)), m_movedTo(movedTo)
{
    // The lock is taken before the thread starts and given up only inside the wait. Port 0 stands
    // for "not listening yet", so an early wake-up just waits on.
    std::unique_lock lock(m_readyMutex);
    start();
    m_ready.wait(lock, [this] { return m_port != 0; });
}

FrontServer::~FrontServer()
{
    quit();
    wait();
}

QString FrontServer::url(const QString &path, const QString &userInfo) const
{
    QString host = m_address.protocol() == QAbstractSocket::IPv6Protocol
                       ? QLatin1Char('[') + m_address.toString() + QLatin1Char(']')
                       : m_address.toString();
    if (!userInfo.isEmpty())
        host = userInfo + QLatin1Char('@') + host;
    return QStringLiteral("%1://%2:%3%4")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_port)
        .arg(path);
}

QStringList FrontServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

// Entry i here belongs to entry i of requests() and authorizations(), as one locked block appends
// to all three.
QList<qint64> FrontServer::requestTimes() const
{
    QMutexLocker locker(&m_mutex);
    return m_times;
}

QByteArrayList FrontServer::authorizations() const
{
    QMutexLocker locker(&m_mutex);
    return m_authorizations;
}

void FrontServer::run()
{
    std::unique_ptr<QTcpServer> server;
    if (m_tls) {
        // QSslServer hands out its encrypted sockets as QTcpSocket, so everything after this point
        // is the same with and without TLS.
        auto ssl = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> chain = QSslCertificate::fromData(m_tls->certificate);
        configuration.setLocalCertificateChain(chain);
        // The key has to be an elliptic-curve one; QSslKey does not find out the algorithm by
        // itself.
        configuration.setPrivateKey(QSslKey(m_tls->key, QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(configuration);
        server = std::move(ssl);
    } else {
        server = std::make_unique<QTcpServer>();
    }
    QObject context;
    QElapsedTimer clock;
    clock.start();
    server->listen(m_address);

    // The target is split at slashes, with an empty part before the first.
    // "/moved/302/2/tone.mp3?a" gives the kind "moved", the code "302", the count "2", and rest(3)
    // is "/tone.mp3?a". value() gives an empty string for a part that is not there.
    auto dispatch = [this](QTcpSocket *client, const QByteArray &request, const QString &target) {
        const QStringList parts = target.split(QLatin1Char('/'));
        const QString kind = parts.value(1);
        // What follows the front's own part of the path: the stream server's path.
        auto rest = [&](int skip) {
            return QLatin1Char('/') + parts.mid(skip + 1).join(QLatin1Char('/'));
        };
        if (kind == QLatin1String("plain")) {
            relay(client, m_backPort, request, rest(1), Shape::Plain);
        } else if (kind == QLatin1String("icy")) {
            relay(client, m_backPort, request, rest(1), Shape::Icy);
        } else if (kind == QLatin1String("chunked")) {
            relay(client, m_backPort, request, rest(1), Shape::Chunked);
        } else if (kind == QLatin1String("moved")) {
            const QByteArray code = parts.value(2).toLatin1();
            // With N = 2 the client is sent to .../1/..., then to .../0/..., which relays the
            // stream: two redirects, three requests. When m_movedTo is set, the server there gets
            // the lowered count and has to know the same paths.
            const int left = parts.value(3).toInt();
            if (left == 0) {
                relay(client, m_backPort, request, rest(3), Shape::Plain);
                return;
            }
            const QString next =
                QStringLiteral("/moved/%1/%2").arg(QString::fromLatin1(code)).arg(left - 1) +
                rest(3);
            const QString location = m_movedTo.isEmpty() ? url(next) : m_movedTo + next;
            client->write(answer(code + " Moved", "Location: " + location.toLatin1() + "\r\n"));
            client->disconnectFromHost();
        } else if (kind == QLatin1String("loop")) {
            client->write(answer("302 Found", "Location: " + url(target).toLatin1() + "\r\n"));
            client->disconnectFromHost();
        } else if (kind == QLatin1String("auth")) {
            // "a:b" in the path makes "Basic YTpi". A slash in the password must be written as
            // %2F, since the path was split at slashes before it is decoded here.
            const QByteArray expected =
                "Basic " + QByteArray::fromPercentEncoding(parts.value(2).toUtf8()).toBase64();
            if (field(request, "Authorization") == expected) {
                relay(client, m_backPort, request, rest(2), Shape::Plain);
                return;
            }
            client->write(answer("401 Unauthorized",
                                 "WWW-Authenticate: Basic realm=\"Loopback\"\r\n"
                                 "Content-Type: text/plain\r\n",
                                 "Who are you?\n"));
            client->disconnectFromHost();
        } else if (kind == QLatin1String("flaky")) {
            // The time runs from the request, not from the first sound. With the client as the
            // timer's context, nothing fires if the socket is deleted earlier.
            relay(client, m_backPort, request, rest(2), Shape::Plain);
            QTimer::singleShot(parts.value(2).toInt(), client, [client] { reset(client); });
        } else if (kind == QLatin1String("silent")) {
            // Nothing, until the client gives up.
        } else if (kind == QLatin1String("garbage")) {
            // A fixed seed makes the bytes the same in every run. fillRange() counts in 32-bit
            // words, hence the division by four.
            QRandomGenerator random(14);
            QByteArray bytes(16384, '\0');
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            client->write(bytes);
            client->disconnectFromHost();
        } else if (kind == QLatin1String("headers")) {
            // Left open on purpose: the connection stays until the client ends it.
            client->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
        } else if (kind == QLatin1String("hangup")) {
            client->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
            client->disconnectFromHost();
        } else if (kind == QLatin1String("static")) {
            client->write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n");
            // As fast as a radio of 128 kbit/s sends its sound, without end.
            auto *pace = new QTimer(client);
            // Kept across ticks, so each block carries on the sequence instead of repeating the
            // first one.
            auto random = std::make_shared<QRandomGenerator>(14);
            QObject::connect(pace, &QTimer::timeout, client, [client, random] {
                QByteArray bytes(1600, '\0');
                random->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
                client->write(bytes);
            });
            // 1600 bytes ten times a second are 16000 bytes, or 128 kbit. The timer is the
            // client's child and stops with it.
            pace->start(100);
        } else if (kind == QLatin1String("portal")) {
            // The status is a plain success, so only the type and the body tell the client that
            // this is no sound.
            client->write(answer("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                                 "<!DOCTYPE html>\n<html><head><title>Welcome</title></head>"
                                 "<body><form method=\"post\" action=\"/login\">"
                                 "<p>Please accept the terms of use to go online.</p>"
                                 "<button>Accept</button></form></body></html>\n"));
            client->disconnectFromHost();
        } else {
            client->write(answer("404 Not Found", "Content-Type: text/plain\r\n", "Not found\n"));
            client->disconnectFromHost();
        }
    };

    // Under TLS this signal comes once the handshake is done and the socket is in the queue;
    // newConnection could come before there is a socket to take.
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, &context, [&] {
        while (QTcpSocket *client = server->nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QTcpSocket::readyRead, client, [=, &clock, this] {
                const bool answered = request->contains("\r\n\r\n");
                request->append(client->readAll());
                if (answered || !request->contains("\r\n\r\n"))
                    return;
                const QString target = QString::fromLatin1(request->split(' ').value(1));
                {
                    // Logged before any answer is written, so a caller that has seen the answer
                    // also finds the request. The Authorization value is appended even when empty,
                    // to keep the lists in step.
                    QMutexLocker locker(&m_mutex);
                    m_requests.append(target);
                    m_times.append(clock.elapsed());
                    m_authorizations.append(field(*request, "Authorization"));
                }
                dispatch(client, *request, target);
            });
        }
    });

    {
        std::lock_guard lock(m_readyMutex);
        m_port = server->serverPort();
    }
    m_ready.notify_all();
    exec();
}
