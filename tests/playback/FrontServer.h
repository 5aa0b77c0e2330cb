#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <optional>

#include <condition_variable>
#include <mutex>

// A server on the loopback (127.0.0.1 or ::1, plain or over TLS) in front of a StreamServer:
// it gives that server's streams the shapes real radio servers answer in, and plays the
// faults of broken ones. On a thread of its own, like the server behind it. Paths, where
// PATH is a path of the StreamServer (/tone.mp3?a):
//   /plain/PATH         the stream as it is
//   /icy/PATH           with "ICY 200 OK" in place of the HTTP status line and only icy-
//                       fields, no type (Shoutcast v1)
//   /chunked/PATH       as HTTP/1.1 with a chunked body
//   /moved/CODE/N/PATH  N redirects with that status code (301, 302, 307), then the stream
//   /loop               a redirect to itself, without end
//   /auth/USER:PW/PATH  401 until the request carries Basic with that user and password
//                       (percent-encoded in the path)
//   /flaky/MS/PATH      the stream, reset MS milliseconds after it began
//   /silent             accepted and read, and nothing ever sent
//   /garbage            bytes that are no HTTP answer, then the end of the connection
//   /headers            the headers of an MP3 stream, then nothing more on an open connection
//   /hangup             the headers of an MP3 stream, then the end of the connection
//   /static             the headers of an MP3 stream, then random bytes without end
//   /portal             a captive portal's login page, text/html of known length
class FrontServer : public QThread
{
public:
    struct Tls
    {
        QByteArray certificate; // PEM, the chain up to the private root
        QByteArray key;         // PEM
    };

    // The redirects of /moved send the client to the same path on movedTo (a URL without a
    // path), or on this server when it is empty.
    explicit FrontServer(quint16 backPort, const QHostAddress &address = QHostAddress::LocalHost,
                         std::optional<Tls> tls = std::nullopt, const QString &movedTo = {});
    ~FrontServer() override;

    quint16 port() const { return m_port; }
    // The URL of the path on this server; userInfo ("user:password") goes before the host.
    QString url(const QString &path, const QString &userInfo = {}) const;

    // The request targets so far, in the order they came.
    QStringList requests() const;
    // When each of them came, in milliseconds since the server started.
    QList<qint64> requestTimes() const;
    // The Authorization header of each request, empty where it had none.
    QByteArrayList authorizations() const;

protected:
    void run() override;

private:
    const quint16 m_backPort;
    const QHostAddress m_address;
    const std::optional<Tls> m_tls;
    const QString m_movedTo;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    // The port, once the server listens. A standard wait: ThreadSanitizer sees its hand-over,
    // which QWaitCondition makes inside Qt where the sanitizer cannot follow.
    std::mutex m_readyMutex;
    std::condition_variable m_ready;
    QStringList m_requests;
    QList<qint64> m_times;
    QByteArrayList m_authorizations;
};
