#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>

// Reads one document over HTTPS, synchronously on the calling thread, so a background task can
// fetch a small file without an event loop. The peer's certificate and host name are always
// verified. The read is bounded: it gives up after the time-out, and a body larger than the
// size limit is not read further. Redirects are followed to https only, unless plain http is
// allowed.
class UrlReader
{
public:
    struct Limits
    {
        std::chrono::milliseconds timeout{15000};
        qint64 maxBytes = 1024 * 1024;
        // Plain http to 127.0.0.1, ::1 or localhost, for servers started by the tests.
        bool allowLoopbackHttp = false;
        // Plain http to any host, redirects included: radio stations mostly serve nothing
        // else, and what is read from them is only ever played.
        bool allowHttp = false;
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

    struct Answer
    {
        // A 2xx answer read in full.
        bool ok = false;
        // Of a 2xx answer, lower case and without parameters ("audio/x-scpls"); empty when the
        // server named none or answered with an error.
        QByteArray contentType;
        QByteArray body;
    };
    // As read(), telling the answer's content type too. `wanted`, when given, is asked once the
    // headers are in; a type it refuses ends the read there, not ok, the type kept.
    Answer get(const QUrl &url, const std::function<bool(const QByteArray &)> &wanted = {},
               const std::atomic_bool *cancel = nullptr) const;

    // A Content-Type header's media type as Answer tells it: lower case, without parameters.
    static QByteArray mediaType(QByteArrayView contentType);

private:
    bool isAllowed(const QUrl &url) const;

    Limits m_limits;
};
