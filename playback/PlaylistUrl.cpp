#include "PlaylistUrl.h"

#include "SharedPlayer.h"
#include "TextDecoder.h"
#include "UrlReader.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

namespace {

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

std::optional<Playlist::Kind> byExtension(const QUrl &url)
{
    return Playlist::kindOf(QFileInfo(url.path()).suffix().toLower());
}

// Read before anything is opened. Not .m3u8: that is mostly HLS, which GStreamer plays.
bool namesPlaylist(const QUrl &url)
{
    const std::optional<Playlist::Kind> kind = byExtension(url);
    return isHttp(url) && kind && *kind != Playlist::Kind::M3u8;
}

std::optional<Playlist::Kind> byType(const QByteArray &type)
{
    if (type == "audio/x-scpls" || type == "audio/scpls")
        return Playlist::Kind::Pls;
    if (type == "audio/x-mpegurl" || type == "audio/mpegurl" || type == "application/x-mpegurl" ||
        type == "application/vnd.apple.mpegurl")
        return Playlist::Kind::M3u;
    if (type == "application/xspf+xml")
        return Playlist::Kind::Xspf;
    if (type == "video/x-ms-asf" || type == "video/x-ms-asx" || type == "audio/x-ms-asx" ||
        type == "video/x-ms-wax" || type == "audio/x-ms-wax" || type == "video/x-ms-wvx")
        return Playlist::Kind::Asx;
    return std::nullopt;
}

// Sound or pictures, which no playlist is: a URL named like a playlist that answers with them
// is a stream after all, and not read further.
bool isMedia(const QByteArray &type)
{
    return !byType(type) &&
           (type.startsWith("audio/") || type.startsWith("video/") || type == "application/ogg");
}

std::optional<Playlist::Kind> byFirstBytes(const QString &text)
{
    if (text.startsWith(QLatin1String("[playlist]"), Qt::CaseInsensitive))
        return Playlist::Kind::Pls;
    if (text.startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive))
        return Playlist::Kind::M3u;
    static const QRegularExpression root(
        QStringLiteral(
            R"(^(?>\s*(?:<\?.*?\?>|<!--.*?-->|<!(?!--)[^>]*>))*\s*<(?:[\w.-]+:)?([\w.-]+))"),
        QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = root.match(text); match.hasMatch()) {
        const QString name = match.captured(1);
        if (name == QLatin1String("playlist"))
            return Playlist::Kind::Xspf;
        if (name.compare(QLatin1String("asx"), Qt::CaseInsensitive) == 0)
            return Playlist::Kind::Asx;
        return std::nullopt;
    }
    // A plain list of URLs, as the simplest M3U is.
    static const QRegularExpression firstEntry(
        QStringLiteral(R"(^(?:#[^\n]*\n\s*)*[A-Za-z][A-Za-z0-9+.-]*://)"));
    if (firstEntry.match(text).hasMatch())
        return Playlist::Kind::M3u;
    return std::nullopt;
}

// What a network playlist may lead to: no local files or devices.
bool isNetworkUrl(const QString &url)
{
    static const QStringList schemes = {"http", "https", "icy",  "icyx",  "mms",
                                        "mmsh", "mmst",  "rtsp", "rtsps", "rtmp"};
    return schemes.contains(QUrl(url).scheme().toLower());
}

} // namespace

std::optional<Playlist::Kind> PlaylistUrl::kindOf(const QByteArray &contentType, const QUrl &url,
                                                  const QByteArray &body)
{
    QString text = TextDecoder::decode(body.first(qMin<qsizetype>(body.size(), 4096)));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = text.trimmed().replace(u'\r', u'\n');
    std::optional<Playlist::Kind> kind = byType(contentType);
    // The ASX types are those of Windows Media streams too.
    if (kind == Playlist::Kind::Asx && !text.startsWith(u'<'))
        return std::nullopt;
    if (!kind)
        kind = byExtension(url);
    if (!kind)
        kind = byFirstBytes(text);
    if ((kind == Playlist::Kind::M3u || kind == Playlist::Kind::M3u8) && body.contains("#EXT-X-"))
        return std::nullopt;
    return kind;
}

// The search for the stream of one start: the URLs still to try, in order, each with the
// number of playlists above it.
class PlaylistUrl::Search
{
public:
    // Opened: the player opens the URL itself, and asks only once that cannot come up.
    Search(const QString &uris, bool opened)
    {
        if (opened)
            m_tried = Candidate{uris, 0};
        else
            m_waiting.append({uris, 0});
    }

    // Whether next() may find anything after what was tried last.
    bool hasMore(bool playlist)
    {
        QMutexLocker locker(&m_mutex);
        return !m_waiting.isEmpty() || (playlist && m_tried && m_tried->depth < MaxDepth);
    }

    // The URL to open next, after what was tried last could not come up (GStreamer found a
    // playlist there, or not); empty when none is left. Reads the playlists on the way: the
    // one found from the answer GStreamer had, when it came in whole.
    QString next(const Player::Found &found, const std::atomic_bool *closing)
    {
        QMutexLocker locker(&m_mutex);
        if (found.playlist && m_tried && m_tried->depth < MaxDepth) {
            if (found.answered)
                take(*m_tried, false, {true, UrlReader::mediaType(found.contentType), found.body});
            else
                read(*m_tried, false, closing);
        }
        m_tried.reset();
        while (!m_waiting.isEmpty()) {
            const Candidate candidate = m_waiting.takeFirst();
            if (candidate.depth > 0 && ++m_taken > MaxEntries)
                break;
            if (namesPlaylist(QUrl(candidate.url))) {
                if (candidate.depth >= MaxDepth || read(candidate, true, closing) != Stream)
                    continue;
            }
            m_tried = candidate;
            return candidate.url;
        }
        m_waiting.clear();
        return QString();
    }

private:
    struct Candidate
    {
        QString url;
        int depth;
    };
    enum Outcome { Entries, Stream, Dead };

    // Asks for the candidate and takes its answer, within the limits of a playlist.
    Outcome read(const Candidate &candidate, bool named, const std::atomic_bool *closing)
    {
        UrlReader::Limits limits;
        limits.timeout = Timeout;
        limits.maxBytes = MaxBytes;
        limits.allowHttp = true;
        const QUrl url(candidate.url);
        const std::function<bool(const QByteArray &)> notMedia = [](const QByteArray &type) {
            return !isMedia(type);
        };
        return take(candidate, named,
                    UrlReader(limits).get(url, named ? notMedia : nullptr, closing));
    }

    // Takes the candidate's answer as a playlist and puts its entries first in line. Named: it
    // was not opened yet, only its name says it is a playlist, and an answer that is none makes
    // it a stream to open; otherwise GStreamer found a playlist there.
    Outcome take(const Candidate &candidate, bool named, const UrlReader::Answer &answer)
    {
        const QUrl url(candidate.url);
        if (!answer.ok)
            return named && !answer.contentType.isEmpty() ? Stream : Dead;
        const std::optional<Playlist::Kind> kind = kindOf(answer.contentType, url, answer.body);
        if (!kind)
            return named ? Stream : Dead;
        QList<Candidate> entries;
        for (const Playlist::Entry &entry : Playlist::entries(answer.body, *kind, candidate.url)) {
            if (entries.size() == MaxEntries)
                break;
            if (isNetworkUrl(entry.url))
                entries.append({entry.url, candidate.depth + 1});
        }
        m_waiting = entries + m_waiting;
        return Entries;
    }

    QMutex m_mutex;
    QList<Candidate> m_waiting;
    std::optional<Candidate> m_tried;
    int m_taken = 0;
};

PlaylistUrl::PlaylistUrl() : m_gate(std::make_shared<Gate>())
{
    m_gate->threads = &m_threads;
}

PlaylistUrl::~PlaylistUrl()
{
    {
        QMutexLocker locker(&m_gate->mutex);
        m_gate->threads = nullptr;
    }
    m_gate->closing = true;
    m_threads.waitForDone();
}

std::shared_ptr<Player> PlaylistUrl::playerFor(std::shared_ptr<PlayerItem> item)
{
    const QUrl url(item->urlText());
    if (!item->formsURL() || !isHttp(url))
        return Player::playerWithPlayerItem(std::move(item));
    const bool named = namesPlaylist(url);
    auto search = std::make_shared<Search>(item->urlText(), !named);
    // Called on GStreamer's threads too: the reading is handed to a thread of this object's.
    Player::Finder finder = [search, gate = m_gate](const std::weak_ptr<Player> &player,
                                                    const Player::Found &found) {
        if (!search->hasMore(found.playlist))
            return false;
        QMutexLocker locker(&gate->mutex);
        if (!gate->threads)
            return false;
        gate->threads->start([search, gate, player, found] {
            const QString next = search->next(found, &gate->closing);
            // A player replaced meanwhile opens nothing more: its stream and the new one
            // are never heard together.
            const std::shared_ptr<Player> held = player.lock();
            SharedPlayer::whileInstalled(held, [&] { held->openInstead(next); });
        });
        return true;
    };
    return Player::playerWithPlayerItem(std::move(item), std::move(finder), named);
}
