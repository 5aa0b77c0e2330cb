#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>

// Reads one document over HTTPS, synchronously on the calling thread, so a background task can
// fetch a small file without an event loop. The peer's certificate and host name are always
// verified. The read is bounded: it gives up after the time-out, and a body larger than the
// size limit is not read further. Redirects are followed to https only.
class UrlReader
{
public:
    struct Limits
    {
        std::chrono::milliseconds timeout{15000};
        qint64 maxBytes = 1024 * 1024;
        // Plain http to 127.0.0.1, ::1 or localhost, for servers started by the tests.
        bool allowLoopbackHttp = false;
        // Certificates to trust instead of the system's, for servers started by the tests.
        QString caFile;
        // Sent with the request besides the User-Agent, as "Name: value" lines.
        QByteArrayList headers;
    };

    UrlReader() = default;
    explicit UrlReader(const Limits &limits) : m_limits(limits) {}

    const Limits &limits() const { return m_limits; }

    // The whole body of a successful (2xx) answer. Empty when the address is not allowed, the
    // connection fails, the server answers with an error, the time-out or the size limit is
    // reached, or *cancel becomes true while the read runs.
    QByteArray read(const QUrl &url, const std::atomic_bool *cancel = nullptr) const;

private:
    bool isAllowed(const QUrl &url) const;

    Limits m_limits;
};
