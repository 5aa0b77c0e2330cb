/*
 * Fetches a document through a C interface obtained from a loadable module. get() checks the
 * address, fills a request with raw pointers and runs it; during that call the module reports back
 * through answered(), receive() and cancelled(), which share one Transfer. read() is get() reduced
 * to the body.
 */
#include "UrlReader.h"

#include "LoadableModule.h"
#include "UrlReaderModule.h"

#include <algorithm>
#include <vector>

namespace {

// State of one get() call, reached by the callbacks through the request's context pointer. It
// lives on get()'s stack, which suffices because the transfer ends before api->read() returns.
struct Transfer
{
    QByteArray body;
    qint64 maxBytes = 0;
    const std::atomic_bool *cancel = nullptr;
    const std::function<bool(const QByteArray &)> *wanted = nullptr;
    QByteArray contentType;
};

// The type is stored before `wanted` is asked, so it is still there for the caller after a
// refusal. An empty function accepts every type.
int answered(void *context, const char *contentType)
{
    auto *transfer = static_cast<Transfer *>(context);
    transfer->contentType = UrlReader::mediaType(contentType);
    return !*transfer->wanted || (*transfer->wanted)(transfer->contentType) ? 1 : 0;
}

// The limit itself is allowed: with maxBytes 1048576 and 1048000 bytes held, a piece of 576 is
// taken and one of 577 is refused whole.
size_t receive(void *context, const char *data, size_t size)
{
    auto *transfer = static_cast<Transfer *>(context);
    // Taking less than was handed over stops the transfer.
    if (transfer->body.size() + qint64(size) > transfer->maxBytes)
        return 0;
    transfer->body.append(data, qsizetype(size));
    return size;
}

int cancelled(void *context)
{
    const auto *transfer = static_cast<Transfer *>(context);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

const VelmoraUrlReaderApi *readerApi()
{
    return LoadableModule::api<VelmoraUrlReaderApi>("libvelmora-curl.so", VELMORA_CURL_MODULE,
                                                    VELMORA_URL_READER_API_SYMBOL);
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
    if (m_limits.allowHttp)
        return url.scheme() == QLatin1String("http");
    return m_limits.allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           isLoopback(url.host());
}

QByteArray UrlReader::read(const QUrl &url, const std::atomic_bool *cancel) const
{
    // An empty result may also be a successful answer without a body; callers who must tell the
    // two apart need get().
    Answer answer = get(url, {}, cancel);
    return answer.ok ? std::move(answer.body) : QByteArray();
}

UrlReader::Answer UrlReader::get(const QUrl &url,
                                 const std::function<bool(const QByteArray &)> &wanted,
                                 const std::atomic_bool *cancel) const
{
    if (!isAllowed(url))
        return {};
    const VelmoraUrlReaderApi *api = readerApi();
    if (!api)
        return {};

    Transfer transfer;
    transfer.maxBytes = m_limits.maxBytes;
    transfer.cancel = cancel;
    transfer.wanted = &wanted;

    // The request stores only pointers, so this array, caFile and the header vector must stay
    // alive and unchanged until api->read() returns.
    const QByteArray address = url.toEncoded();
    const long timeout = long(m_limits.timeout.count());
    VelmoraUrlRequest request = {};
    request.url = address.constData();
    const bool http = m_limits.allowLoopbackHttp || m_limits.allowHttp;
    request.protocols = http ? "http,https" : "https";
    // Permission for loopback http covers the first address only; a redirect may lead to http only
    // with allowHttp.
    request.redirectProtocols = m_limits.allowHttp ? "http,https" : "https";
    request.userAgent = "Velmora/" VELMORA_VERSION;
    request.timeoutMs = timeout;
    // Connecting gets at most ten seconds of the whole time: a limit of 15000 gives 10000, one of
    // 4000 stays 4000.
    request.connectTimeoutMs = std::min(timeout, 10000L);
    request.maxBytes = m_limits.maxBytes;
    request.receive = receive;
    request.cancelled = cancelled;
    request.answered = answered;
    request.context = &transfer;
    const QByteArray caFile = m_limits.caFile.toLocal8Bit();
    if (!caFile.isEmpty())
        request.caFile = caFile.constData();
    std::vector<const char *> headers;
    for (const QByteArray &header : m_limits.headers)
        headers.push_back(header.constData());
    // The null pointer ends the list. data() is taken after the last push_back, since growing the
    // vector may move its storage.
    headers.push_back(nullptr);
    request.headers = headers.data();
    const bool ok = api->read(&request);
    // A failed transfer drops whatever part of the body had arrived but keeps the type.
    return {ok, transfer.contentType, ok ? std::move(transfer.body) : QByteArray()};
}

QByteArray UrlReader::mediaType(QByteArrayView contentType)
{
    // "Audio/X-Scpls; charset=utf-8" becomes "audio/x-scpls"; the cut comes before trimming so
    // that a space ahead of the semicolon goes too.
    if (const qsizetype parameters = contentType.indexOf(';'); parameters >= 0)
        contentType.truncate(parameters);
    return contentType.trimmed().toByteArray().toLower();
}
