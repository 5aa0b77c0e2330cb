/*
 * Checks two ways from playlist bytes to URLs against tables of cases. DroppedFile::url() gets the
 * path of a file written to disk and gives one optional URL. Playlist::entries() gets the bytes,
 * the kind and a base folder or URL directly and gives every entry with its title. The Xspf and
 * Asx samples feed both, so an edit to either shifts expectations in more than one test.
 */
#include "Playlist.h"
#include "DroppedFile.h"

#include "Files.h"
#include "QtPrinters.h"

#include <QStringEncoder>
#include <QUrl>
#include <gtest/gtest.h>

// GoogleTest prints entries through this when a comparison fails. The quotes keep an empty title
// visible as "".
void PrintTo(const Playlist::Entry &entry, std::ostream *os)
{
    *os << entry.url.toStdString() << " \"" << entry.title.toStdString() << '"';
}

namespace {

// Four tracks give three entries. The second has its title after a relative location padded with
// spaces, the third has no location and is dropped, and the fourth has two locations, of which the
// first counts. The playlist's own title must not turn up as a track title.
const QByteArray Xspf = R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <title>Exported from a directory</title>
  <trackList>
    <track><title>Groove Salad</title><location>http://ice.example/groovesalad</location></track>
    <track><location> songs/Late%20Night.ogg </location><title>Late</title></track>
    <track><title>No location</title></track>
    <track><location>https://ice.example/second</location><location>http://x/</location></track>
  </trackList>
</playlist>
)";

// Element and attribute names change case from line to line. The first entry has two links but
// yields just the mms one, and the "Radio" title above the entries belongs to none of them.
const QByteArray Asx = "<ASX VERSION=\"3.0\">\r\n"
                       "<TITLE>Radio</TITLE>\r\n"
                       "<ENTRY><TITLE>Main</TITLE>\r\n"
                       "<REF HREF=\"mms://asx.example/main\" />\r\n"
                       "<Ref href=\"http://asx.example/backup\" /></ENTRY>\r\n"
                       "<Entry><Ref Href=\"http://asx.example/second\"/></Entry>\r\n"
                       "</ASX>\r\n";

// Real files write '&' raw in query strings and leave attributes unquoted.
const QByteArray BrokenAsx = "<asx version=3.0><entry><title>Live & loud</title>\n"
                             "<ref href=\"http://asx.example/live?id=1&fmt=mp3\"/></entry></asx>";

QByteArray utf16(const QByteArray &text)
{
    // Without WriteBom the bytes would start straight with the text, with no byte order mark to
    // announce the encoding.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // encode() returns a lazy object that refers to the encoder and its argument; converting it to
    // QByteArray here does the work while both still exist.
    return encoder.encode(QString::fromUtf8(text));
}

// The path is appended as is, so it starts with a slash. cleanPath() resolves
// "/../Shared/song.mp3" to a sibling of the folder, and the encoding turns "Late Night" into
// "Late%20Night".
QString inFolder(const Files &files, const QString &path)
{
    return QString::fromLatin1(
        QUrl::fromLocalFile(QDir::cleanPath(files.folder() + path)).toEncoded());
}

// Each file as people have them, and the one station URL it gives when opened.
TEST(Playlist, OpenedFilesGiveTheirFirstEntry)
{
    // Comes before the table because inFolder() builds the expected URLs of the relative cases
    // from its folder.
    Files files;
    struct Case
    {
        // The extension is part of the case, since url() is told nothing of the format but the
        // path.
        const char *name;
        QByteArray bytes;
        // An empty optional, written {} in the table, means that the file gives no URL at all.
        std::optional<QString> url;
    };
    // Title.pls holds links in a title and in a comment ahead of the real one, and neither may
    // win. Broken.xspf gives nothing although a link is in it, while Broken.asx still gives its
    // link.
    const QList<Case> cases{
        {"Extended.m3u", "#EXTM3U\n#EXTINF:-1,Some Radio\nhttp://m3u.example/live\n",
         "http://m3u.example/live"},
        {"Crlf.m3u", "http://m3u.example/crlf\r\n", "http://m3u.example/crlf"},
        {"Comments.m3u", "\xef\xbb\xbf# saved by hand\r\n\r\n \t http://m3u.example/c \t\r\n",
         "http://m3u.example/c"},
        {"OnlyComments.m3u", "#EXTM3U\n#EXTINF:-1,Nothing\n\n", {}},
        {"Relative.m3u", "#EXTM3U\nMusic/Late Night.mp3\n",
         inFolder(files, "/Music/Late Night.mp3")},
        {"Windows.m3u", "..\\Shared\\song.mp3\r\n", inFolder(files, "/../Shared/song.mp3")},
        {"Absolute.m3u", "/srv/music/a.mp3\n", "file:///srv/music/a.mp3"},
        {"Utf8.m3u8", "#EXTM3U\n#EXTINF:-1,Caf\xc3\xa9\nhttp://m3u.example/caf\xc3\xa9\n",
         QStringLiteral("http://m3u.example/caf\u00e9")},
        {"Latin.m3u8", "http://m3u.example/caf\xe9\n", {}},
        {"Title.pls",
         "[playlist]\r\nTitle1=Live from http://info.example/\r\n"
         "; see http://comment.example/\r\nfile1 = http://pls.example:8000/ \r\nLength1=-1\r\n",
         "http://pls.example:8000/"},
        {"Relative.pls", "[playlist]\nFile1=song.mp3\n", inFolder(files, "/song.mp3")},
        {"Namespace.xspf", Xspf, "http://ice.example/groovesalad"},
        {"Relative.xspf",
         "<playlist xmlns='http://xspf.org/ns/0/'><trackList><track>"
         "<location>songs/Late%20Night.ogg</location></track></trackList></playlist>",
         inFolder(files, "/songs/Late Night.ogg")},
        {"Prefixed.xspf",
         "<x:playlist xmlns:x='http://xspf.org/ns/0/'><x:trackList><x:track>"
         "<x:location>http://ice.example/x</x:location></x:track></x:trackList></x:playlist>",
         "http://ice.example/x"},
        {"Empty.xspf", "<playlist xmlns='http://xspf.org/ns/0/'><trackList/></playlist>", {}},
        {"Broken.xspf", "<playlist><trackList><track><location>http://x/</trackList>", {}},
        {"Capitals.asx", Asx, "mms://asx.example/main"},
        {"Wide.asx", utf16(Asx), "mms://asx.example/main"},
        {"Capitals.wax", Asx, "mms://asx.example/main"},
        {"Broken.asx", BrokenAsx, "http://asx.example/live?id=1&fmt=mp3"},
        // Entities are refused, never expanded: the text's own link is what is left.
        {"Bomb.asx",
         "<!DOCTYPE asx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<asx><entry><ref href=\"http://asx.example/&b;\"/></entry></asx>",
         "http://asx.example/&b"},
    };
    for (const Case &c : cases) {
        const QString path = files.write(c.name, c.bytes);
        const std::optional<QString> url = DroppedFile::url(path);
        // EXPECT rather than ASSERT, so one failing case doesn't hide those after it.
        EXPECT_EQ(url, c.url) << c.name << " " << url.value_or("(none)").toStdString();
    }
}

// Every entry with its title, as Import Playlist takes them.
TEST(Playlist, EveryEntryWithItsTitle)
{
    using Entries = QList<Playlist::Entry>;
    struct Case
    {
        // Just a label for the failure message here; no file is written.
        const char *name;
        Playlist::Kind kind;
        QByteArray bytes;
        Entries entries;
    };
    const QString folder = QStringLiteral("/music/lists");
    const QList<Case> cases{
        {"extended m3u", Playlist::Kind::M3u,
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"a,b\",Jazz, smooth\nhttp://a/\n\nhttp://b/\n"
         "#EXTINF:123,Local\r\nsong.mp3\r\n",
         Entries{{"http://a/", "Jazz, smooth"},
                 {"http://b/", ""},
                 {"file:///music/lists/song.mp3", "Local"}}},
        {"pls in file order, titles by number", Playlist::Kind::Pls,
         "[playlist]\nNumberOfEntries=3\nFile2=http://two/\nTitle1=One\nFILE1=http://one/\n"
         "File3=\nTitle2=Two\nVersion=2\n",
         Entries{{"http://two/", "Two"}, {"http://one/", "One"}}},
        {"xspf tracks", Playlist::Kind::Xspf, Xspf,
         Entries{{"http://ice.example/groovesalad", "Groove Salad"},
                 {"file:///music/lists/songs/Late%20Night.ogg", "Late"},
                 {"https://ice.example/second", ""}}},
        {"asx entries", Playlist::Kind::Asx, Asx,
         Entries{{"mms://asx.example/main", "Main"}, {"http://asx.example/second", ""}}},
        {"not well-formed", Playlist::Kind::Asx, BrokenAsx, Entries{}},
        {"m3u8 not UTF-8", Playlist::Kind::M3u8, "http://caf\xe9/\n", Entries{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Playlist::entries(c.bytes, c.kind, folder), c.entries) << c.name;
}

// A playlist read from the network leads beside itself, never into local files.
TEST(Playlist, EntriesOfANetworkPlaylistResolveAgainstItsUrl)
{
    using Entries = QList<Playlist::Entry>;
    const QString url = QStringLiteral("http://radio.example/lists/main.m3u?id=7");
    // The file name and query of the base drop out: "../up/high.ogg" climbs from /lists/ to
    // /up/high.ogg, and "/top.mp3" starts at the server's root instead of becoming a file URL.
    EXPECT_EQ(Playlist::entries("song.mp3\n../up/high.ogg\n/top.mp3\nhttp://other.example/\n",
                                Playlist::Kind::M3u, url),
              (Entries{{"http://radio.example/lists/song.mp3", ""},
                       {"http://radio.example/up/high.ogg", ""},
                       {"http://radio.example/top.mp3", ""},
                       {"http://other.example/", ""}}));
    // value(1) gives a default entry when the list is too short, so the comparison fails instead
    // of reading out of range.
    EXPECT_EQ(Playlist::entries(Xspf, Playlist::Kind::Xspf, url).value(1),
              (Playlist::Entry{"http://radio.example/lists/songs/Late%20Night.ogg", "Late"}));
}

} // namespace
