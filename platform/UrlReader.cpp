/*
 * Fetches one document with a curl handle made for that single call. read() first checks the
 * address, then sets up the transfer and blocks in curl_easy_perform(), during which curl calls
 * receive() with data and progress() to ask whether to go on. Both callbacks work on the Transfer
 * on read()'s stack. Either can stop the transfer, and an unsuccessful transfer gives an empty
 * result, never a partial body.
 */
#include "platform/UrlReader.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    const std::atomic_bool *cancel = nullptr;
};

// The limit itself is still allowed. With maxBytes 1048576 and 1048000 bytes held, a piece of 576
// is appended, while one of 600 would make 1048600, so 0 is returned and the read fails.
size_t receive(char *data, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const size_t bytes = size * count;
    // Returning less than was handed over makes curl stop the transfer.
    if (transfer->body.size() + qint64(bytes) > transfer->maxBytes)
        return 0;
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

// A result other than 0 makes curl abort. Without a cancel flag the transfer can't be cancelled
// this way.
int progress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *transfer = static_cast<Transfer *>(userdata);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

bool isLoopback(const QString &host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host == QLatin1String("localhost");
}

} // namespace

bool UrlReader::isAllowed(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return m_limits.allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           isLoopback(url.host());
}

QByteArray UrlReader::read(const QUrl &url, const std::atomic_bool *cancel) const
{
    if (!isAllowed(url))
        return {};

    // curl's global set-up is not safe to race with a first transfer on another thread.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl)
        return {};

    Transfer transfer;
    transfer.maxBytes = m_limits.maxBytes;
    transfer.cancel = cancel;

    const QByteArray address = url.toEncoded();
    const long timeout = long(m_limits.timeout.count());
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR,
                     m_limits.allowLoopbackHttp ? "http,https" : "https");
    // This holds for loopback reads too: a first address over http may only redirect to https.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this an answer of 400 or above would count as success, and its error page would be
    // returned as the document.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout);
    // Connecting gets at most 10 s of the whole time: the default of 15000 ms gives 10000, a limit
    // of 3000 stays 3000.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 10000L));
    // Refuses early when the server announces too large a size; receive() catches a body whose
    // size was not announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBytes));
    // Signals cannot reach the right thread from a pool worker; time-outs work without them.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // curl calls progress() only when this is switched off, so cancelling depends on it.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Velmora/" VELMORA_VERSION);

    if (curl_easy_perform(handle) != CURLE_OK)
        return {};
    return transfer.body;
}
