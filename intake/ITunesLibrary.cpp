#include "intake/ITunesLibrary.h"

#include "library/Station.h"
#include "platform/PlistXmlReader.h"

#include <string>
#include <string_view>

namespace {

// One of the few values of a track that matter, kept as the bytes the file holds: a library
// has hundreds of thousands of names and locations, and only the streams' ones are ever
// converted. A value that is no string leaves the field without one.
struct Field
{
    std::string text;
    bool isString = false;

    void clear() { isString = false; }
    void set(QUtf8StringView value)
    {
        text.assign(value.data(), size_t(value.size()));
        isString = true;
    }
    QString toString() const { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
};

bool is(QUtf8StringView text, std::string_view literal)
{
    return std::string_view(text.data(), size_t(text.size())) == literal;
}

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
            m_type.clear();
            m_location.clear();
            m_name.clear();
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
            m_topKey = is(key, "Tracks") ? TopKey::Tracks : TopKey::Other;
        } else if (m_depth == 3 && m_inTracks) {
            // A track has some twenty-five keys; their lengths tell most apart from ours.
            switch (key.size()) {
            case 10:
                m_trackKey = is(key, "Track Type") ? &m_type : nullptr;
                break;
            case 8:
                m_trackKey = is(key, "Location") ? &m_location : nullptr;
                break;
            case 4:
                m_trackKey = is(key, "Name") ? &m_name : nullptr;
                break;
            default:
                m_trackKey = nullptr;
            }
        }
    }
    void string(QUtf8StringView text) override
    {
        if (Field *field = trackField())
            field->set(text);
    }
    void integer(qint64) override { other(); }
    void unsignedInteger(quint64) override { other(); }
    void real(double) override { other(); }
    void boolean(bool) override { other(); }
    void date(qint64) override { other(); }
    void data(const QByteArray &) override { other(); }

private:
    enum class TopKey { None, Tracks, Other };

    void begin()
    {
        other();
        ++m_depth;
    }
    // The field that the value now read belongs to, if it is one of ours.
    Field *trackField() const { return m_depth == 3 && m_inTracks ? m_trackKey : nullptr; }
    void other()
    {
        if (Field *field = trackField())
            field->clear();
    }
    void endTrack()
    {
        if (!m_type.isString || m_type.text != "URL" || !m_location.isString)
            return;
        const QString location = m_location.toString();
        const QString name = m_name.isString ? m_name.toString() : location;
        m_stations.append(std::make_shared<Record>(QVariantMap{
            {Station::Kind, m_kind}, {Station::Uris, location}, {Station::Name, name}}));
    }

    const QString m_kind;
    int m_depth = 0;
    bool m_topIsDict = false;
    bool m_topHasEntries = false;
    bool m_inTracks = false;
    TopKey m_topKey = TopKey::None;
    Field *m_trackKey = nullptr;
    Field m_type, m_location, m_name;
    QList<RecordRef> m_stations;
};

} // namespace

std::optional<QList<RecordRef>> ITunesLibrary::read(QIODevice *file, const QString &kind,
                                                    const Progress &progress)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    if (!reader.read(file, progress) || !reader.finish() || !collector.isLibrary())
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
