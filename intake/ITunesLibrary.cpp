#include "intake/ITunesLibrary.h"

#include "library/Station.h"
#include "platform/PlistXmlReader.h"

#include <QIODevice>

namespace {

// Depths: 1 the top-level dictionary, 2 its "Tracks" dictionary, 3 one track.
class TrackCollector : public PlistXmlReader::Handler
{
public:
    explicit TrackCollector(const QString &kind) : m_kind(kind) {}

    bool isLibrary() const { return m_topIsDict && m_topHasEntries; }
    QList<RecordRef> takeStations() { return std::move(m_stations); }

    void beginDict() override
    {
        begin();
        if (m_depth == 1) {
            m_topIsDict = true;
        } else if (m_depth == 2 && m_topKey == TopKey::Tracks) {
            // A second "Tracks" entry replaces the first, as in a dictionary.
            m_inTracks = true;
            m_stations.clear();
        } else if (m_depth == 3 && m_inTracks) {
            m_type = m_location = m_name = QString();
        }
    }
    void beginArray() override { begin(); }
    void end() override
    {
        if (m_depth == 3 && m_inTracks)
            endTrack();
        else if (m_depth == 2)
            m_inTracks = false;
        --m_depth;
    }
    void key(QUtf8StringView key) override
    {
        if (m_depth == 1) {
            m_topHasEntries = true;
            m_topKey = key == "Tracks" ? TopKey::Tracks : TopKey::Other;
        } else if (m_depth == 3 && m_inTracks) {
            m_trackKey = key == "Track Type" ? &m_type
                         : key == "Location" ? &m_location
                         : key == "Name"     ? &m_name
                                             : nullptr;
        }
    }
    void string(QUtf8StringView text) override
    {
        if (QString *field = trackField())
            *field = text.toString();
    }
    void integer(qint64) override { other(); }
    void unsignedInteger(quint64) override { other(); }
    void real(double) override { other(); }
    void boolean(bool) override { other(); }
    void date(const QDateTime &) override { other(); }
    void data(const QByteArray &) override { other(); }

private:
    enum class TopKey { None, Tracks, Other };

    void begin()
    {
        other();
        ++m_depth;
    }
    // The field that the value now read belongs to, if it is one of ours.
    QString *trackField() const { return m_depth == 3 && m_inTracks ? m_trackKey : nullptr; }
    // A value that is no string leaves its field without one.
    void other()
    {
        if (QString *field = trackField())
            *field = QString();
    }
    void endTrack()
    {
        if (m_type != u"URL" || m_location.isNull())
            return;
        const QString &name = m_name.isNull() ? m_location : m_name;
        m_stations.append(std::make_shared<Record>(QVariantMap{
            {Station::Kind, m_kind}, {Station::Uris, m_location}, {Station::Name, name}}));
    }

    const QString m_kind;
    int m_depth = 0;
    bool m_topIsDict = false;
    bool m_topHasEntries = false;
    bool m_inTracks = false;
    TopKey m_topKey = TopKey::None;
    QString *m_trackKey = nullptr;
    QString m_type, m_location, m_name;
    QList<RecordRef> m_stations;
};

} // namespace

std::optional<QList<RecordRef>> ITunesLibrary::read(QIODevice *file, const QString &kind,
                                                    const Progress &progress)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (true) {
        const qint64 length = file->read(chunk.data(), chunk.size());
        if (length < 0)
            return std::nullopt;
        if (length == 0)
            break;
        total += length;
        if (!reader.feed(QByteArrayView(chunk.constData(), length)))
            return std::nullopt;
        if (progress && !progress(total))
            return std::nullopt;
    }
    if (!reader.finish() || !collector.isLibrary())
        return std::nullopt;
    return collector.takeStations();
}

std::optional<QList<RecordRef>> ITunesLibrary::read(const QByteArray &bytes, const QString &kind)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    if (!reader.feed(bytes) || !reader.finish() || !collector.isLibrary())
        return std::nullopt;
    return collector.takeStations();
}
