/*
 * Sends searches, filter list requests and click counts to the station directory through get(),
 * which tries a few mirrors in turn until the caller's parser accepts a body. The mirror list,
 * found at the first request, is the state that concurrent calls share; the mutex guards it and is
 * not held while the network is read. names() also puts a file cache before the network and goes
 * back to it, whatever its age, when the request fails.
 */
#include "DirectoryClient.h"

#include "HostNames.h"
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <random>

namespace {

// The directory publishes its mirrors as the addresses of this name.
const QString DirectoryHost = QStringLiteral("all.api.radio-browser.info");
constexpr int MaxTries = 3;
// Bounds both a network answer and the cache file that names() will load.
constexpr qint64 MaxAnswer = 8 * 1024 * 1024;
constexpr qint64 CacheSeconds = 24 * 60 * 60;

// The result is used twice by names(): in the request path and in the cache file's name.
QString listName(DirectoryClient::List list)
{
    switch (list) {
    case DirectoryClient::List::Tags:
        return QStringLiteral("tags");
    case DirectoryClient::List::Countries:
        return QStringLiteral("countries");
    case DirectoryClient::List::Languages:
        return QStringLiteral("languages");
    }
    return {};
}

// Compares the host as text, with no lookup. QUrl::host() gives an IPv6 address without brackets,
// hence the bare ::1.
bool isLoopbackHttp(const QUrl &url)
{
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
            host == QLatin1String("localhost"));
}

} // namespace

const QStringList DirectoryClient::FallbackHosts = {QStringLiteral("de1.api.radio-browser.info"),
                                                    QStringLiteral("nl1.api.radio-browser.info"),
                                                    QStringLiteral("at1.api.radio-browser.info")};

DirectoryClient::Options DirectoryClient::fromEnvironment()
{
    Options options;
    options.limits.maxBytes = MaxAnswer;
    // Three servers that time out keep the user waiting 30 s at most before the message.
    options.limits.timeout = std::chrono::seconds(10);
    options.limits.headers = {QByteArrayLiteral("Accept: application/json")};
    const QString override = qEnvironmentVariable("VELMORA_DIRECTORY_URL");
    if (!override.isEmpty()) {
        QUrl url(override);
        if (!url.path().endsWith(u'/'))
            url.setPath(url.path() + u'/');
        options.servers = {url};
        // Plain http is taken only from a server on this machine.
        options.limits.allowLoopbackHttp = isLoopbackHttp(url);
    }
    // A relative path counts as unset, since it would move the cache with the working directory.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    options.cacheFolder = cache + QStringLiteral("/velmora");
    return options;
}

// The reader is built from m_options, not from the moved-from parameter, so m_options must stay
// declared before it.
DirectoryClient::DirectoryClient(Options options)
    : m_options(std::move(options)), m_reader(m_options.limits), m_servers(m_options.servers)
{}

QList<QUrl> DirectoryClient::servers() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_servers.isEmpty())
            return m_servers;
    }
    // Outside the lock: the resolver may take seconds, and other requests wait on nothing.
    QStringList hosts = HostNames::behind(DirectoryHost);
    if (hosts.isEmpty())
        hosts = FallbackHosts;
    // Chosen at random, as the directory asks, so that clients spread over its mirrors.
    std::shuffle(hosts.begin(), hosts.end(), std::mt19937(std::random_device()()));
    QList<QUrl> found;
    for (const QString &host : hosts)
        found.append(QUrl(QStringLiteral("https://") + host + u'/'));
    // Two first requests may both have looked up the hosts. The list stored first wins, so an
    // order that get() has changed since is not overwritten.
    std::lock_guard lock(m_mutex);
    if (m_servers.isEmpty())
        m_servers = found;
    return m_servers;
}

DirectoryClient::Outcome
DirectoryClient::get(const QString &pathAndQuery, const std::atomic_bool *cancel,
                     const std::function<bool(const QByteArray &)> &take) const
{
    // A copy, so other threads may reorder m_servers while this loop runs.
    const QList<QUrl> candidates = servers();
    bool unreadable = false;
    for (qsizetype i = 0; i < std::min<qsizetype>(candidates.size(), MaxTries); ++i) {
        const QUrl url = candidates[i].resolved(QUrl(pathAndQuery));
        const QByteArray body = m_reader.read(url, cancel);
        // Checked before the body, so a cancelled read is neither taken as an answer nor logged as
        // a server's failure.
        if (cancel && cancel->load())
            return Outcome::Cancelled;
        if (!body.isEmpty() && take(body)) {
            // Moved by value, not by index, because the shared order may have changed meanwhile.
            // If b answers in a, b, c, the order becomes b, a, c.
            if (i > 0) {
                std::lock_guard lock(m_mutex);
                m_servers.removeOne(candidates[i]);
                m_servers.prepend(candidates[i]);
            }
            return Outcome::Answered;
        }
        // One rejected body is enough: a timeout, a body that take() refuses and another timeout
        // end as Unreadable, three empty bodies as Unreachable.
        unreadable = unreadable || !body.isEmpty();
        Log::write(QStringLiteral("directory: no usable answer from ") + candidates[i].host());
    }
    return unreadable ? Outcome::Unreadable : Outcome::Unreachable;
}

// The path has no leading slash, so it stays below the base path of the server. The offset counts
// stations, not pages: with a PageSize of 100, 200 asks for the third page.
QString DirectoryClient::searchPath(const Query &query, int offset)
{
    QByteArray parameters;
    const auto add = [&parameters](const char *key, const QString &value) {
        if (!parameters.isEmpty())
            parameters += '&';
        // Encoding keeps a value from splitting the query: the tag R&B becomes tag=R%26B. It also
        // leaves plain ASCII, so fromLatin1() below loses nothing.
        parameters += key + ('=' + QUrl::toPercentEncoding(value));
    };
    if (!query.name.isEmpty())
        add("name", query.name);
    if (!query.tag.isEmpty()) {
        add("tag", query.tag);
        add("tagExact", QStringLiteral("true"));
    }
    // The code wins over the name; when both are set, the name is not sent.
    if (!query.countryCode.isEmpty()) {
        add("countrycode", query.countryCode);
    } else if (!query.country.isEmpty()) {
        add("country", query.country);
        add("countryExact", QStringLiteral("true"));
    }
    if (!query.language.isEmpty()) {
        add("language", query.language);
        add("languageExact", QStringLiteral("true"));
    }
    add("order", QStringLiteral("clickcount"));
    add("reverse", QStringLiteral("true"));
    add("hidebroken", QStringLiteral("true"));
    add("offset", QString::number(offset));
    add("limit", QString::number(PageSize));
    return QStringLiteral("json/stations/search?") + QString::fromLatin1(parameters);
}

DirectoryClient::Answer<DirectoryClient::Page>
DirectoryClient::search(const Query &query, int offset, const std::atomic_bool *cancel) const
{
    Answer<Page> answer;
    answer.outcome = get(searchPath(query, offset), cancel, [&answer](const QByteArray &bytes) {
        std::optional<QList<DirectoryEntry>> entries =
            DirectoryJson::stations(bytes, &answer.value.listed);
        if (entries)
            answer.value.entries = std::move(*entries);
        // An empty list still counts as an answer; only a failed parse sends get() to the next
        // server.
        return entries.has_value();
    });
    return answer;
}

DirectoryClient::Answer<QList<DirectoryName>>
DirectoryClient::names(List list, const std::atomic_bool *cancel) const
{
    const QString name = listName(list);
    // An empty path turns off both the reading and the writing of the cache.
    const QString cachePath = m_options.cacheFolder.isEmpty()
                                  ? QString()
                                  : m_options.cacheFolder + QStringLiteral("/directory-") + name +
                                        QStringLiteral(".json");
    // Kept past the age check, because an outdated list is still wanted if the request fails.
    QByteArray cached;
    if (!cachePath.isEmpty()) {
        QFile file(cachePath);
        if (file.size() <= MaxAnswer && file.open(QIODevice::ReadOnly))
            cached = file.readAll();
        const QDateTime written = QFileInfo(cachePath).lastModified();
        const qint64 age = written.secsTo(QDateTime::currentDateTime());
        // A file dated in the future has a negative age and counts as outdated. An age of 86399
        // seconds is still fresh, 86400 is not.
        if (std::optional<QList<DirectoryName>> names = DirectoryJson::names(cached);
            names && age >= 0 && age < CacheSeconds)
            return {Outcome::Answered, std::move(*names)};
    }

    // Tags are many and mostly used by a station or two: the most used ones are enough.
    QString path = QStringLiteral("json/") + name + QStringLiteral("?hidebroken=true");
    if (list == List::Tags)
        path += QStringLiteral("&order=stationcount&reverse=true&limit=2000");
    Answer<QList<DirectoryName>> answer;
    QByteArray read;
    answer.outcome = get(path, cancel, [&answer, &read](const QByteArray &bytes) {
        std::optional<QList<DirectoryName>> names = DirectoryJson::names(bytes);
        if (names) {
            answer.value = std::move(*names);
            read = bytes;
        }
        return names.has_value();
    });
    // Cancellation comes here too. An old list is returned as Answered, so the caller cannot tell
    // it from a new one.
    if (answer.outcome != Outcome::Answered) {
        // An old list is better than none while the directory cannot be reached.
        if (std::optional<QList<DirectoryName>> names = DirectoryJson::names(cached))
            return {Outcome::Answered, std::move(*names)};
        return answer;
    }
    // QSaveFile replaces the old file only at commit(), so a reader never meets a half-written
    // list. A failure here costs only the cache, not the answer.
    if (!cachePath.isEmpty() && QDir().mkpath(m_options.cacheFolder)) {
        QSaveFile file(cachePath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(read);
            file.commit();
        }
    }
    return answer;
}

void DirectoryClient::countClick(const QString &uuid, const std::atomic_bool *cancel) const
{
    // Without an id there is no station to count, so no request is made.
    if (uuid.isEmpty())
        return;
    get(QStringLiteral("json/url/") + QString::fromLatin1(QUrl::toPercentEncoding(uuid)), cancel,
        [](const QByteArray &) { return true; });
}
