#include "ITunesLibrary.h"

#include "PlistXmlReader.h"
#include "Station.h"

#include <QBuffer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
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
    // In the "Tracks" dictionary, between two tracks: where a second reader can take over.
    bool isBetweenTracks() const { return m_inTracks && m_depth == 2; }
    // A second "Tracks" entry replaces the stations of the first.
    int tracksBegun() const { return m_tracksBegun; }

    void beginDict() override
    {
        begin();
        if (m_depth == 1) {
            m_topIsDict = true;
        } else if (m_depth == 2 && m_topKey == TopKey::Tracks) {
            // A second "Tracks" entry replaces the first, as in a dictionary.
            m_inTracks = true;
            ++m_tracksBegun;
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
    int m_tracksBegun = 0;
    TopKey m_topKey = TopKey::None;
    Field *m_trackKey = nullptr;
    Field m_type, m_location, m_name;
    QList<RecordRef> m_stations;
};

// What a reading of the whole document found, once the reader has had every byte.
std::optional<QList<RecordRef>> found(bool read, PlistXmlReader &reader, TrackCollector &collector)
{
    if (!read || !reader.finish() || !collector.isLibrary())
        return std::nullopt;
    return collector.takeStations();
}

std::optional<QList<RecordRef>> readInOne(QIODevice *file, const QString &kind,
                                          const ITunesLibrary::Progress &progress)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    return found(reader.read(file, progress), reader, collector);
}

// Below this, a second thread costs more than it saves.
constexpr qint64 SplitSize = 16 << 20;

// The document's XML declaration, with the byte-order mark before it, if any. The second
// reader is fed it first, so that it decodes its half as the first reader decodes the whole.
// Nothing when a declaration does not end within head.
std::optional<QByteArray> declarationOf(QByteArrayView head)
{
    const qsizetype start = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (!head.sliced(start).startsWith("<?xml"))
        return QByteArray();
    const qsizetype end = head.indexOf("?>", start);
    if (end < 0)
        return std::nullopt;
    return head.first(end + 2).toByteArray();
}

// The same bytes once more, for the reader of the second half; nothing for a device that can
// be read only once, such as a pipe.
std::unique_ptr<QIODevice> reopened(QIODevice *device)
{
    std::unique_ptr<QIODevice> again;
    if (device->isSequential())
        return again;
    if (auto *file = qobject_cast<QFile *>(device)) {
        again = std::make_unique<QFile>(file->fileName());
    } else if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        auto copy = std::make_unique<QBuffer>();
        // Shares the bytes, which neither reader changes.
        copy->setData(buffer->data());
        again = std::move(copy);
    }
    if (again && !again->open(QIODevice::ReadOnly))
        again.reset();
    return again;
}

// The offset of the first "<key>…</key>" whose next tag is "<dict>", from the given one on: in
// a library, the start of a track's entry. The first reader tells, once it gets there, whether
// it is one. -1 when there is none near.
qint64 trackEntryFrom(QIODevice *device, qint64 from)
{
    if (!device->seek(from))
        return -1;
    const QByteArray window = device->read(256 * 1024);
    for (qsizetype at = window.indexOf("<key>"); at >= 0; at = window.indexOf("<key>", at + 5)) {
        const qsizetype close = window.indexOf('<', at + 5);
        if (close < 0 || !QByteArrayView(window).sliced(close).startsWith("</key>"))
            continue;
        const qsizetype next = window.indexOf('<', close + 6);
        if (next >= 0 && QByteArrayView(window).sliced(next).startsWith("<dict>"))
            return from + at;
    }
    return -1;
}

// What the second reader is fed before its half, after the declaration, so that it stands
// where the first reader stands when it ends: in the "Tracks" dictionary, between two tracks.
constexpr char SecondHalfContext[] = "<plist version=\"1.0\"><dict><key>Tracks</key><dict>";

struct SecondHalf
{
    std::atomic<qint64> bytesRead = 0;
    std::atomic<bool> stop = false;
    bool complete = false;
    int tracksBegun = 0;
    QList<RecordRef> stations;
};

void readSecondHalf(SecondHalf *half, QIODevice *device, qint64 from, const QByteArray &context,
                    const QString &kind)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    half->complete = reader.feed(context) && device->seek(from) &&
                     reader.read(device,
                                 [half](qint64 bytesRead) {
                                     half->bytesRead = bytesRead;
                                     return !half->stop;
                                 }) &&
                     reader.finish();
    half->tracksBegun = collector.tracksBegun();
    half->stations = collector.takeStations();
}

} // namespace

// A large library is read in two halves at once, on two processor cores. The second half is
// read from the first track entry after the middle on, as if the document began there in the
// "Tracks" dictionary; the first is read from the start up to that entry, and it alone knows
// whether the document really is between two tracks there. When it is not (the entry was in
// a comment, say), the first reader simply goes on to the end and the second half is dropped.
std::optional<QList<RecordRef>> ITunesLibrary::read(QIODevice *file, const QString &kind,
                                                    const Progress &progress, qint64 secondHalfFrom)
{
    const qint64 start = file->pos();
    if (secondHalfFrom == SplitLargeFiles)
        secondHalfFrom = file->size() - start >= SplitSize && QThread::idealThreadCount() > 1
                             ? start + (file->size() - start) / 2
                             : NoSplit;
    const std::optional<QByteArray> declaration =
        secondHalfFrom >= start ? declarationOf(file->peek(1024)) : std::nullopt;
    const std::unique_ptr<QIODevice> again = declaration ? reopened(file) : nullptr;
    const qint64 from = again ? trackEntryFrom(again.get(), secondHalfFrom) : -1;
    if (from < 0)
        return readInOne(file, kind, progress);

    SecondHalf half;
    std::future<void> second = std::async(std::launch::async, readSecondHalf, &half, again.get(),
                                          from, *declaration + SecondHalfContext, kind);
    const qint64 firstSize = from - start;
    // The progress counts the bytes of both halves, and only ever grows.
    qint64 reported = 0;
    bool stopped = false;
    const auto report = [&](qint64 firstBytes) {
        if (stopped)
            return false;
        const qint64 total = qMax(firstBytes, qMin(firstBytes, firstSize) + half.bytesRead);
        if (total > reported) {
            reported = total;
            stopped = progress && !progress(total);
        }
        return !stopped;
    };

    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    reader.endBeforeKeyAt(firstSize, [&collector] { return collector.isBetweenTracks(); });
    const bool firstRead = reader.read(file, report);
    if (!reader.endedBeforeKey()) {
        half.stop = true;
        second.wait();
        return found(firstRead, reader, collector);
    }
    while (second.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (!report(firstSize))
            half.stop = true;
    }
    if (!report(firstSize) || !half.complete)
        return std::nullopt;
    QList<RecordRef> stations;
    if (half.tracksBegun == 1)
        stations = collector.takeStations();
    stations.append(half.stations);
    return stations;
}

std::optional<QList<RecordRef>> ITunesLibrary::read(const QByteArray &bytes, const QString &kind)
{
    TrackCollector collector(kind);
    PlistXmlReader reader(&collector);
    return found(reader.feed(bytes), reader, collector);
}
