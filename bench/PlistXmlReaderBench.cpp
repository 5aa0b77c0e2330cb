// Measures how fast PlistXmlReader reads an iTunes-style library against expat alone on the
// same bytes. The library importer needs the reader at no less than 0.9 of expat's speed.
//
//   bench_plist_xml [tracks] [rounds] [way]
//
// A way (0, 1 or 2) measures that way of reading alone, which is handy under callgrind; its
// ratio is then to itself.
// Prints bytes per second for each way of reading and its ratio to expat with no handlers,
// the best of all rounds (the rounds take turns, so drift of the machine hits all alike).
// Nothing is asserted.
#include "PlistXmlReader.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expat.h>
#include <functional>
#include <random>
#include <vector>

namespace {

// Both parsers get the document in pieces of this size, so the cost of calling them piecewise
// weighs on each alike.
constexpr qsizetype Chunk = 64 * 1024;

// Writes a library the way iTunes does: a header, a dict of tracks keyed by their ID, and
// playlists listing track IDs. Values are varied so no parse path is all cache hits.
QByteArray makeLibrary(int tracks)
{
    // The seed is fixed, so one build makes the same library for the same track count on each run.
    // Other compilers or standard libraries may give other bytes, as the distribution's mapping
    // and the order in which arguments are evaluated are left to them.
    std::mt19937 random(2024);
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // The one word with an accent is spelled out in UTF-8 bytes, which gives the parsers some text
    // beyond ASCII. pick() includes both its bounds, hence the "size - 1" wherever a word is
    // drawn.
    const char *const words[] = {"Blue",  "Night", "River",   "Song",  "Love", "Caf\xC3\xA9",
                                 "Dance", "Light", "Summer",  "Heart", "Road", "Dream",
                                 "Fire",  "Rain",  "Morning", "Home",  "Sky",  "Stone"};
    const auto phrase = [&](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ' ';
            text += words[pick(0, std::size(words) - 1)];
        }
        return text;
    };
    // Days stop at 28 so that each month drawn gives a date that exists.
    const auto date = [&]() {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", pick(2005, 2023),
                      pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59), pick(0, 59));
        return QByteArray(text);
    };

    QByteArray xml;
    // An estimate that spares the growing string repeated copies: 20,000 tracks reserve about 26
    // MB. A longer document would still be right, only slower to build.
    xml.reserve(qsizetype(tracks) * 1300 + 4096);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Major Version</key><integer>1</integer>\n"
           "\t<key>Minor Version</key><integer>1</integer>\n"
           "\t<key>Date</key><date>2023-06-01T10:00:00Z</date>\n"
           "\t<key>Application Version</key><string>12.12.10.1</string>\n"
           "\t<key>Features</key><integer>5</integer>\n"
           "\t<key>Show Content Ratings</key><true/>\n"
           "\t<key>Music Folder</key><string>file:///Users/me/Music/iTunes/iTunes%20Media/"
           "</string>\n"
           "\t<key>Library Persistent ID</key><string>8F2D1A7C3B4E5F60</string>\n"
           "\t<key>Tracks</key>\n\t<dict>\n";
    for (int i = 0; i < tracks; ++i) {
        // IDs run 1000, 1002, 1004 and so on. The playlists below work them out again with the
        // same formula, so the two must change together.
        const int id = 1000 + 2 * i;
        // About one track in a hundred is a stream, some 200 of the default 20,000. This choice
        // sets the kind, the track type and the location together, and the importer handler counts
        // these tracks by their type.
        const bool url = pick(0, 99) == 0;
        const QByteArray name = phrase(pick(1, 4));
        const QByteArray artist = phrase(pick(1, 3));
        const QByteArray album = phrase(pick(1, 3));
        const auto key = [&xml](const char *k) {
            xml += "\t\t\t<key>";
            xml += k;
            xml += "</key>";
        };
        const auto integer = [&](const char *k, qint64 value) {
            key(k);
            xml += "<integer>" + QByteArray::number(value) + "</integer>\n";
        };
        // The value goes in unescaped. That holds as long as the words and locations contain no
        // "&" or "<"; a word such as "R&B" would make the document malformed.
        const auto string = [&](const char *k, const QByteArray &value) {
            key(k);
            xml += "<string>" + value + "</string>\n";
        };
        const auto dateValue = [&](const char *k) {
            key(k);
            xml += "<date>" + date() + "</date>\n";
        };
        xml += "\t\t<key>" + QByteArray::number(id) + "</key>\n\t\t<dict>\n";
        integer("Track ID", id);
        string("Name", name);
        string("Artist", artist);
        string("Album Artist", artist);
        string("Album", album);
        string("Genre", words[pick(0, std::size(words) - 1)]);
        string("Kind", url ? "Internet audio stream" : "MPEG audio file");
        integer("Size", pick(2'000'000, 15'000'000));
        integer("Total Time", pick(90'000, 600'000));
        integer("Disc Number", 1);
        integer("Disc Count", 1);
        integer("Track Number", pick(1, 20));
        integer("Track Count", 20);
        integer("Year", pick(1960, 2023));
        dateValue("Date Modified");
        dateValue("Date Added");
        integer("Bit Rate", 320);
        integer("Sample Rate", 44100);
        integer("Play Count", pick(0, 200));
        dateValue("Play Date UTC");
        integer("Artwork Count", 1);
        // Two 32-bit draws make one 64-bit number. Hexadecimal output drops leading zeros, so it
        // is padded back to 16 digits.
        string("Persistent ID", QByteArray::number(quint64(random()) << 32 | random(), 16)
                                    .rightJustified(16, '0')
                                    .toUpper());
        string("Track Type", url ? "URL" : "File");
        if (url) {
            string("Location", "http://radio.example.org:8000/" + name.toLower().replace(' ', '-'));
        } else {
            string("Location", "file:///Users/me/Music/iTunes/iTunes%20Media/Music/" +
                                   QByteArray(artist).replace(' ', "%20") + "/" +
                                   QByteArray(album).replace(' ', "%20") + "/" +
                                   QByteArray(name).replace(' ', "%20") + ".mp3");
            integer("File Folder Count", 5);
            integer("Library Folder Count", 1);
        }
        xml += "\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    // Playlist 0 takes tracks 0, 4, 8 and so on, playlist 1 takes 1, 5, 9, so each track is in
    // exactly one of the four. Their dicts sit at the same depth as the tracks do, which the
    // importer handler has to tell apart.
    for (int list = 0; list < 4; ++list) {
        xml += "\t\t<dict>\n\t\t\t<key>Name</key><string>" + phrase(2) +
               "</string>\n\t\t\t<key>Playlist ID</key><integer>" +
               QByteArray::number(90000 + list) +
               "</integer>\n\t\t\t<key>All Items</key><true/>\n"
               "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
        for (int i = list; i < tracks; i += 4) {
            xml += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" +
                   QByteArray::number(1000 + 2 * i) + "</integer>\n\t\t\t\t</dict>\n";
        }
        xml += "\t\t\t</array>\n\t\t</dict>\n";
    }
    xml += "\t</array>\n</dict>\n</plist>\n";
    return xml;
}

// Sets no handlers, so what is timed is expat's own parsing, with the creation and release of the
// parser. The encoding is left to the document's declaration. The empty last call marks the end of
// the input, and it is what makes a document cut short fail.
bool readWithExpat(const QByteArray &xml)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool ok = true;
    for (qsizetype at = 0; at < xml.size() && ok; at += Chunk) {
        const int length = int(qMin(Chunk, xml.size() - at));
        ok = XML_Parse(parser, xml.constData() + at, length, XML_FALSE) == XML_STATUS_OK;
    }
    ok = ok && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

// Gives the reader's own work, with nothing on top.
class NullHandler : public PlistXmlReader::Handler
{
};

// Does what the library importer does: follows the nesting to find the tracks and keeps
// only the few values it needs of each.
class ImporterHandler : public PlistXmlReader::Handler
{
public:
    // Reported by main(), where it shows that the handler did find the tracks and read their type.
    int urlTracks = 0;
    qsizetype kept = 0;

    // Depth 1 is the top dict, 2 the dict of all tracks and 3 a single track. A playlist's dict is
    // at depth 3 as well, inside the array, so the depth alone is not enough and m_inTracks is
    // checked too. Clearing the track here keeps a value missing in one track from being taken
    // over from the one before.
    void beginDict() override
    {
        ++m_depth;
        if (m_depth == 3 && m_inTracks)
            m_track = {};
    }
    void beginArray() override { ++m_depth; }
    // The checks come before the decrement, so m_depth is still that of the container being
    // closed: 3 finishes a track, 2 ends the whole set of tracks.
    void end() override
    {
        if (m_depth == 3 && m_inTracks) {
            if (m_track.type == QLatin1String("URL"))
                ++urlTracks;
            kept += m_track.name.size() + m_track.location.size();
        }
        if (m_depth == 2)
            m_inTracks = false;
        --m_depth;
        m_wanted = nullptr;
    }
    // Chooses where the next value goes. A key of the top dict only switches the tracks on or off,
    // the ID keys at depth 2 select nothing, and inside a track three keys point m_wanted at their
    // field. Whatever an earlier key asked for is dropped first.
    void key(QUtf8StringView key) override
    {
        m_wanted = nullptr;
        if (m_depth == 1) {
            m_inTracks = key == u8"Tracks";
        } else if (m_depth == 3 && m_inTracks) {
            if (key == u8"Track Type")
                m_wanted = &m_track.type;
            else if (key == u8"Location")
                m_wanted = &m_track.location;
            else if (key == u8"Name")
                m_wanted = &m_track.name;
        }
    }
    // Only a wanted value is converted to a QString, so the many others cost no allocation here.
    // The pointer is cleared after use, so one key takes at most one value.
    void string(QUtf8StringView text) override
    {
        if (m_wanted)
            *m_wanted = text.toString();
        m_wanted = nullptr;
    }
    // A value of another type uses up the key, so a later string cannot land in its field.
    void integer(qint64) override { m_wanted = nullptr; }
    void date(qint64) override { m_wanted = nullptr; }

private:
    struct Track
    {
        QString type;
        QString location;
        QString name;
    };
    // The number of dicts and arrays now open. Each begin must be matched by one end, or every
    // later depth check is off.
    int m_depth = 0;
    bool m_inTracks = false;
    Track m_track;
    // Points into m_track or is null. Starting a new track assigns to m_track in place, so the
    // address stays good for the handler's lifetime.
    QString *m_wanted = nullptr;
};

// Hands over views into the document without copying them, stops at the first piece refused, and
// calls finish() only when all were accepted. The handler keeps its nesting state, so each reading
// needs a fresh one.
bool readWithReader(const QByteArray &xml, PlistXmlReader::Handler *handler)
{
    PlistXmlReader reader(handler);
    bool ok = true;
    for (qsizetype at = 0; at < xml.size() && ok; at += Chunk)
        ok = reader.feed(QByteArrayView(xml).sliced(at, qMin(Chunk, xml.size() - at)));
    return ok && reader.finish();
}

// One way of reading with its timings, one entry in seconds for each round.
struct Way
{
    const char *name;
    std::function<bool()> read;
    std::vector<double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    const int tracks = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    // The default of -1 matches no way, so all of them run.
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    const QByteArray xml = makeLibrary(tracks);
    std::printf("%d tracks, %.1f MB, %lld KB chunks, best of %d rounds\n", tracks,
                double(xml.size()) / 1e6, static_cast<long long>(Chunk / 1024), rounds);

    // Outlives the handler, which is made anew for each reading. It holds the count of the last
    // one and stays 0 when the importer way is not run.
    int urlTracks = 0;
    std::vector<Way> ways;
    // Must stay first: the ratios below are taken against ways[0].
    ways.push_back({"expat, no handlers", [&xml] { return readWithExpat(xml); }, {}});
    ways.push_back({"PlistXmlReader, no-op handler",
                    [&xml] {
                        NullHandler handler;
                        return readWithReader(xml, &handler);
                    },
                    {}});
    ways.push_back({"PlistXmlReader, importer handler",
                    [&xml, &urlTracks] {
                        ImporterHandler handler;
                        const bool ok = readWithReader(xml, &handler);
                        urlTracks = handler.urlTracks;
                        return ok;
                    },
                    {}});

    // The chosen way is copied into the list before the old contents go. A number out of range
    // leaves all three in place.
    if (only >= 0 && only < int(ways.size()))
        ways = {ways[only]};
    for (int round = 0; round < rounds; ++round) {
        for (Way &way : ways) {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = way.read();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!ok) {
                std::fprintf(stderr, "%s: the document did not read\n", way.name);
                return 1;
            }
            way.seconds.push_back(took.count());
        }
    }

    // The fastest round is the one least disturbed by the rest of the machine. If expat's best is
    // 100 ms and the reader's 110 ms, the ratio printed is 100 / 110 = 0.909, just above the 0.9
    // wanted.
    const double ceiling = *std::min_element(ways[0].seconds.begin(), ways[0].seconds.end());
    for (Way &way : ways) {
        std::sort(way.seconds.begin(), way.seconds.end());
        const double best = way.seconds.front();
        // Relies on the sort above. With 15 rounds this is index 7, the middle one; with an even
        // number it is the upper of the middle two.
        const double median = way.seconds[way.seconds.size() / 2];
        std::printf("%-34s %8.1f ms (median %8.1f)  %7.1f MB/s  %.3f x expat\n", way.name,
                    best * 1e3, median * 1e3, double(xml.size()) / best / 1e6, ceiling / best);
    }
    std::printf("URL tracks seen by the importer handler: %d\n", urlTracks);
    return 0;
}
