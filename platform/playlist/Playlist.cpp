#include "Playlist.h"

#include "TextDecoder.h"
#include "XmlElements.h"

#include <QDir>
#include <QHash>
#include <QUrl>

namespace {

// "http:", "mms:", "icyx:", but not "C:" of a Windows path.
bool hasScheme(const QString &entry)
{
    qsizetype i = 0;
    for (; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (i == 0 ? !letter
                   : !(letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            break;
    }
    return i >= 2 && i < entry.size() && entry.at(i) == u':';
}

QStringList lines(const QString &text)
{
    // Line feeds, carriage returns and both together: files come from every system.
    QString joined = text;
    joined.replace(u'\r', u'\n');
    return joined.split(u'\n', Qt::SkipEmptyParts);
}

// The title of "#EXTINF:-1 tvg-name="a,b",Title": after the first comma outside quotes.
QString extinfTitle(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'"')
            quoted = !quoted;
        else if (line.at(i) == u',' && !quoted)
            return line.sliced(i + 1).trimmed();
    }
    return QString();
}

void append(QList<Playlist::Entry> &entries, const QString &entry, const QString &title,
            const QString &folder, bool isUriReference)
{
    const QString url = Playlist::resolve(entry, folder, isUriReference);
    if (!url.isEmpty() && url.size() <= Playlist::MaxUrlLength)
        entries.append({url, title});
}

QList<Playlist::Entry> m3uEntries(const QString &text, const QString &folder, bool first)
{
    QList<Playlist::Entry> entries;
    QString title;
    for (const QString &line : lines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(u'#')) {
            if (trimmed.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive))
                title = extinfTitle(trimmed);
            continue;
        }
        append(entries, trimmed, title, folder, false);
        title.clear();
        if (first && !entries.isEmpty())
            break;
    }
    return entries;
}

// The number of "File12" or "title12" after the given word; -1 when the key is another.
int numbered(const QString &key, QLatin1String word)
{
    if (key.size() <= word.size() || !key.startsWith(word, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int number = key.sliced(word.size()).toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

QList<Playlist::Entry> plsEntries(const QString &text, const QString &folder)
{
    QList<std::pair<int, QString>> files;
    QHash<int, QString> titles;
    for (const QString &line : lines(text)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.first(equals).trimmed();
        const QString value = line.sliced(equals + 1).trimmed();
        if (const int n = numbered(key, QLatin1String("file")); n >= 0 && !value.isEmpty())
            files.append({n, value});
        else if (const int t = numbered(key, QLatin1String("title")); t >= 0)
            titles.insert(t, value);
    }
    QList<Playlist::Entry> entries;
    for (const auto &[n, value] : files)
        append(entries, value, titles.value(n), folder, false);
    return entries;
}

// Both XML playlists: an item element (<track>, <entry>) whose child gives the URL (as its
// text, or as an attribute) and whose <title> child gives the title. Names are compared
// without their namespace prefix and, for ASX, without letter case.
class XmlPlaylist : public XmlElements::Handler
{
public:
    XmlPlaylist(Playlist::Kind kind, const QString &folder)
        : m_xspf(kind == Playlist::Kind::Xspf), m_folder(folder)
    {}

    QList<Playlist::Entry> entries;

    bool start(const QString &name, const XmlElements::Attributes &attributes) override
    {
        ++m_depth;
        m_inUrl = m_inTitle = false;
        if (m_itemDepth == 0) {
            if (is(name, m_xspf ? u"track" : u"entry")) {
                m_itemDepth = m_depth;
                m_url.clear();
                m_title.clear();
                m_hasUrl = false;
            }
            return true;
        }
        if (m_depth != m_itemDepth + 1)
            return true;
        if (is(name, u"title")) {
            m_inTitle = true;
            m_title.clear();
        } else if (!m_hasUrl && is(name, m_xspf ? u"location" : u"ref")) {
            if (m_xspf) {
                m_inUrl = true;
            } else {
                for (const auto &[key, value] : attributes) {
                    if (is(key, u"href")) {
                        m_url = value;
                        m_hasUrl = true;
                        break;
                    }
                }
            }
        }
        return true;
    }

    bool end(const QString &) override
    {
        if (m_inUrl)
            m_hasUrl = true;
        m_inUrl = m_inTitle = false;
        const bool itemEnds = m_depth == m_itemDepth;
        --m_depth;
        if (!itemEnds)
            return true;
        m_itemDepth = 0;
        if (m_hasUrl)
            append(entries, m_url.trimmed(), m_title.trimmed(), m_folder, m_xspf);
        return true;
    }

    bool text(const QString &text) override
    {
        if (m_inUrl && m_url.size() <= Playlist::MaxUrlLength)
            m_url += text;
        else if (m_inTitle && m_title.size() <= Playlist::MaxUrlLength)
            m_title += text;
        return true;
    }

private:
    bool is(const QString &name, QStringView wanted) const
    {
        const qsizetype colon = name.lastIndexOf(u':');
        const QStringView local = QStringView(name).sliced(colon + 1);
        return local.compare(wanted, m_xspf ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    }

    bool m_xspf;
    QString m_folder;
    int m_depth = 0;
    int m_itemDepth = 0; // of the item being read; 0 outside one
    bool m_inUrl = false;
    bool m_inTitle = false;
    bool m_hasUrl = false;
    QString m_url;
    QString m_title;
};

} // namespace

std::optional<Playlist::Kind> Playlist::kindOf(const QString &extension)
{
    if (extension == u"m3u")
        return Kind::M3u;
    if (extension == u"m3u8")
        return Kind::M3u8;
    if (extension == u"pls")
        return Kind::Pls;
    if (extension == u"xspf")
        return Kind::Xspf;
    if (extension == u"asx" || extension == u"wax" || extension == u"wvx")
        return Kind::Asx;
    return std::nullopt;
}

QList<Playlist::Entry> Playlist::entries(const QByteArray &bytes, Kind kind, const QString &folder,
                                         bool first)
{
    switch (kind) {
    case Kind::M3u:
        return m3uEntries(TextDecoder::decode(bytes), folder, first);
    case Kind::M3u8: {
        const std::optional<QString> text = TextDecoder::decodeUtf8(bytes);
        return text ? m3uEntries(*text, folder, first) : QList<Entry>();
    }
    case Kind::Pls: {
        QList<Entry> entries = plsEntries(TextDecoder::decode(bytes), folder);
        if (first && entries.size() > 1)
            entries.resize(1);
        return entries;
    }
    case Kind::Xspf:
    case Kind::Asx: {
        // Decoded as every playlist is (real ASX files are often Windows-1252 whatever they
        // declare), then handed to expat as UTF-8. Read to the end even for the first entry:
        // a document is XML as a whole or not at all.
        XmlPlaylist playlist(kind, folder);
        if (!XmlElements::read(TextDecoder::decode(bytes).toUtf8(), playlist))
            return {};
        if (first && playlist.entries.size() > 1)
            playlist.entries.resize(1);
        return playlist.entries;
    }
    }
    return {};
}

QString Playlist::resolve(const QString &entry, const QString &folder, bool isUriReference)
{
    if (entry.isEmpty())
        return QString();
    if (hasScheme(entry))
        return entry;
    if (folder.isEmpty())
        return QString();
    if (hasScheme(folder)) {
        // A playlist read from the network: its entries are relative to its own URL.
        const QUrl resolved = QUrl(folder).resolved(QUrl(entry));
        return resolved.isValid() ? QString::fromUtf8(resolved.toEncoded()) : QString();
    }
    if (isUriReference) {
        // A URI reference: its percent escapes are already there.
        const QUrl base = QUrl::fromLocalFile(QDir(folder).absolutePath() + u'/');
        const QUrl resolved = base.resolved(QUrl(entry, QUrl::StrictMode));
        return resolved.isValid() && resolved.isLocalFile()
                   ? QString::fromLatin1(resolved.toEncoded())
                   : QString();
    }
    // A path as the system that wrote the playlist spells it, Windows' included.
    QString path = entry;
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        path = QDir(folder).absolutePath() + u'/' + path;
    return QString::fromLatin1(QUrl::fromLocalFile(QDir::cleanPath(path)).toEncoded());
}
