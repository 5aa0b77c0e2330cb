/*
 * Imports iTunes library files and checks which of their tracks become stations. The fixture tests
 * drive the running program: import() triggers the action, answers the file panel, waits for
 * ruinFinished and returns what was logged, after which added() shows the records behind the two
 * that the store began with. The later tests call ITunesLibrary::read directly, on buffers and a
 * file, to check progress, cancelling and reading in two halves. The helpers at the top and
 * between the tests build the property lists that both kinds use.
 */
#include "Files.h"
#include "Harness.h"
#include "ITunesLibrary.h"
#include "OneCpu.h"
#include "Panels.h"
#include "PropertyList.h"
#include "Station.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QVariantMap stream(const QString &name, const QString &location)
{
    // The Track ID is the same for every stream; library() files the tracks under keys of its own.
    return {{"Track ID", 1}, {"Name", name}, {"Track Type", "URL"}, {"Location", location}};
}

QVariantMap fileTrack(int id)
{
    return {{"Track ID", id},
            {"Name", QStringLiteral("Song %1").arg(id)},
            {"Track Type", "File"},
            {"Location", QStringLiteral("file:///Music/%1.m4a").arg(id)},
            {"Total Time", 215000}};
}

// An iTunes Library XML file as iTunes exports a playlist: tracks keyed by their number.
QByteArray library(const QList<QVariantMap> &tracks)
{
    // QVariantMap sorts its keys as text. Counting from 1000 keeps the order of the list for up to
    // 9,000 tracks; beyond that "10000" would sort ahead of "1001", so larger lists suit only
    // tests that count.
    QVariantMap byId;
    for (int i = 0; i < tracks.size(); ++i)
        byId.insert(QStringLiteral("%1").arg(1000 + i), tracks.at(i));
    return PropertyList::writeXml(QVariantMap{{"Major Version", 1},
                                              {"Application Version", "12.9.5.5"},
                                              {"Tracks", byId},
                                              {"Playlists", QVariantList{}}});
}

// Starts the program with two stations, tagged "Jazz" and "Rock", and "Rock" as the tag held. The
// default of added() and the expected menus rest on these two.
class ItunesImportTest : public ::testing::Test, public Harness
{
protected:
    void SetUp() override
    {
        // A native dialog would offer no Qt widgets for the test to find and answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        writeStore(
            {{"cast", QVariantList{station("a", "Jazz"), station("b", "Rock")}}, {"held", "Rock"}},
            PropertyList::Format::Binary);
        start();
    }
    // Picks the file in the panel of File ▸ Import iTunes Playlist and waits for the import;
    // returns our own log lines.
    QString import(const QString &name)
    {
        // The spy has to exist before the action is triggered, or an early signal would be missed.
        QSignalSpy finished(delegate, &AppDelegate::ruinFinished);
        ::testing::internal::CaptureStderr();
        window->ruinAction()->trigger();
        QFileDialog *panel = openPanel();
        EXPECT_NE(panel, nullptr);
        if (panel) {
            EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
            EXPECT_EQ(panel->defaultSuffix(), "xml");
            answer(panel, files.folder(), name);
        }
        // The import may end while the panel closes, before the wait begins.
        EXPECT_TRUE(!finished.isEmpty() || finished.wait(30000));
        QString own;
        for (const QString &line :
             QString::fromStdString(::testing::internal::GetCapturedStderr()).split(u'\n')) {
            // Output of Qt and other libraries is dropped. Of our own lines the part after the
            // first "]" stays: "... velmora[42] Some text" becomes "Some text" and a line feed. An
            // empty result means that nothing was logged.
            if (line.contains(QStringLiteral(" velmora[")))
                own += line.section(u']', 1).trimmed() + u'\n';
        }
        return own;
    }
    QList<QVariantMap> added(qsizetype from = 2)
    {
        QList<QVariantMap> records;
        for (const RecordRef &r : window->bank()->content().mid(from))
            records.append(r->dictionary().toMap());
        return records;
    }

    Files files;
};

TEST_F(ItunesImportTest, StreamTracksBecomeStationsTaggedWithTheFileName)
{
    QList<QVariantMap> tracks;
    for (int i = 0; i < 10; ++i)
        tracks.append(fileTrack(i));
    // The streams stand between file tracks, so the test sees both that the files are passed over
    // and that the streams keep their order.
    tracks.insert(3, stream("Jazz FM", "http://jazz.example/live"));
    tracks.insert(8, stream("Smooth", "http://smooth.example/aac"));
    files.write("Jazz Radio.xml", library(tracks));

    EXPECT_EQ(import("Jazz Radio.xml"), "");
    EXPECT_EQ(
        added(),
        (QList<QVariantMap>{
            {{"kind", "Jazz Radio"}, {"uris", "http://jazz.example/live"}, {"name", "Jazz FM"}},
            {{"kind", "Jazz Radio"}, {"uris", "http://smooth.example/aac"}, {"name", "Smooth"}}}));
    // The menu keeps its position: "Jazz Radio" comes in at 2, where "Rock" was.
    EXPECT_EQ(menu(), QStringList({"All", "Jazz", "Jazz Radio", "Rock"}));
    EXPECT_EQ(window->tags()->currentText(), "Jazz Radio");
    EXPECT_EQ(shownNames(), QStringList({"Jazz FM", "Smooth"}));
    EXPECT_EQ(storedCast().size(), 4);

    // Again: the same stations once more, no duplicate test.
    EXPECT_EQ(import("Jazz Radio.xml"), "");
    EXPECT_EQ(added().size(), 4);
}

TEST_F(ItunesImportTest, OnlyExactUrlTracksWithALocationCount)
{
    // Nine tracks go in and four come out. The type has to be the text "URL": "url", a list
    // holding "URL" and no type at all are passed over, as are tracks whose location is missing or
    // is data. A missing or numeric name is replaced by the location, and the dictionary nested
    // under "Artwork" must not lend its own name or location to the track.
    QVariantMap noName = stream("x", "http://noname.example/");
    noName.remove("Name");
    QVariantMap numberName = stream("x", "http://number.example/");
    numberName.insert("Name", 42);
    QVariantMap noLocation = stream("No Location", "x");
    noLocation.remove("Location");
    QVariantMap dataLocation = stream("Data Location", "x");
    dataLocation.insert("Location", QByteArray("http://data.example/"));
    QVariantMap nested = stream("Nested", "http://nested.example/");
    nested.insert("Artwork", QVariantMap{{"Name", "inner"}, {"Location", "http://inner/"}});
    QVariantMap lower = stream("lower", "http://lower.example/");
    lower.insert("Track Type", "url");
    // Just the last extension is taken off the file name, so the tag is "My.Radio".
    files.write("My.Radio.xml", library({lower, stream("Lower", "http://lower.example/"), noName,
                                         numberName, noLocation, dataLocation, nested,
                                         QVariantMap{{"Track Type", QVariantList{"URL"}},
                                                     {"Location", "http://list/"}},
                                         QVariantMap{{"Location", "http://untyped/"}}}));
    EXPECT_EQ(import("My.Radio.xml"), "");
    QStringList got;
    for (const QVariantMap &r : added())
        got.append(r.value("kind").toString() + u'|' + r.value("name").toString() + u'|' +
                   r.value("uris").toString());
    EXPECT_EQ(got, QStringList({"My.Radio|Lower|http://lower.example/",
                                "My.Radio|http://noname.example/|http://noname.example/",
                                "My.Radio|http://number.example/|http://number.example/",
                                "My.Radio|Nested|http://nested.example/"}));
}

TEST_F(ItunesImportTest, WhatIsNoLibraryIsLoggedAndAddsNothing)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // In turn: an array at the root, a dictionary without "Tracks", XML cut off 30 bytes before
    // its end, a binary property list, junk and an empty file. The junk needs its length of 8
    // given, because it begins with a zero byte, at which a plain literal would end.
    const QList<Case> refused{
        {"Stations.xml", PropertyList::writeXml(QVariantList{station("s", "X")})},
        {"Empty.xml", PropertyList::writeXml(QVariantMap())},
        {"Cut.xml", library({stream("Cut", "http://cut.example/")}).chopped(30)},
        {"Binary.xml", PropertyList::writeBinary(QVariantMap{{"Tracks", QVariantMap()}})},
        {"Garbage.xml", QByteArray("\x00\xff<plist", 8)},
        {"Nothing.xml", ""},
    };
    // Changing the tag behind the menu's back makes a rebuild visible: a rebuilt menu would show
    // "Blues" where it still shows "Jazz".
    window->bank()->setValue(window->bank()->content().at(0), Station::Kind, "Blues");
    for (const Case &c : refused) {
        files.write(c.name, c.bytes);
        EXPECT_EQ(import(c.name), "Not an appropriate format document.\n") << c.name;
    }
    EXPECT_EQ(added().size(), 0);
    EXPECT_EQ(menu(), QStringList({"All", "Jazz", "Rock"})); // not rebuilt
}

TEST_F(ItunesImportTest, ALibraryWithoutStreamsStillRebuildsTheMenu)
{
    files.write("Songs.xml", library({fileTrack(1), fileTrack(2)}));
    // "Tracks" as an array is no reason to refuse the file: nothing is logged, and no station
    // comes of it.
    files.write("Other.xml", PropertyList::writeXml(QVariantMap{{"Tracks", QVariantList{1}}}));
    window->bank()->setValue(window->bank()->content().at(0), Station::Kind, "Blues");
    EXPECT_EQ(import("Songs.xml"), "");
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Rock"}));
    EXPECT_EQ(import("Other.xml"), "");
    EXPECT_EQ(added().size(), 0);
}

// Written as iTunes writes a library, about 1.4 KB a track, one track in a hundred a stream:
// 70,000 tracks make some 100 MB, a read of about a second.
void writeLargeLibrary(const QString &path, int tracks)
{
    QFile file(path);
    // A failed ASSERT leaves just this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>Major Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n");
    // Collected and written about 1 MiB at a time, so the whole library is never held in memory
    // here.
    QByteArray chunk;
    for (int i = 0; i < tracks; ++i) {
        const QByteArray n = QByteArray::number(i);
        chunk += "\t\t<key>" + n + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + n +
                 "</integer>\n\t\t\t<key>Name</key><string>Track " + n + "</string>\n";
        for (const char *key : {"Artist", "Album Artist", "Composer", "Album", "Genre", "Kind",
                                "Comments", "Sort Name", "Sort Album", "Sort Artist"})
            chunk += QByteArray("\t\t\t<key>") + key + "</key><string>" + key +
                     " of a track that came from a long-forgotten compilation " + n + "</string>\n";
        for (const char *key : {"Size", "Total Time", "Year", "Date Added", "Bit Rate",
                                "Sample Rate", "Play Count", "Persistent ID"})
            chunk += QByteArray("\t\t\t<key>") + key + "</key><integer>" + n + "</integer>\n";
        chunk += i % 100 == 0 ? "\t\t\t<key>Track Type</key><string>URL</string>\n"
                                "\t\t\t<key>Location</key><string>http://s.example/" +
                                    n + "</string>\n"
                              : "\t\t\t<key>Track Type</key><string>File</string>\n"
                                "\t\t\t<key>Location</key><string>file:///Music/" +
                                    n + ".m4a</string>\n";
        chunk += "\t\t</dict>\n";
        if (chunk.size() > (1 << 20)) {
            ASSERT_EQ(file.write(chunk), chunk.size());
            chunk.clear();
        }
    }
    // The last chunk also carries the tracks collected since the previous write.
    chunk += "\t</dict>\n</dict>\n</plist>\n";
    ASSERT_EQ(file.write(chunk), chunk.size());
}

class ItunesImportOnOneCpu : public ItunesImportTest
{
protected:
    void SetUp() override
    {
        // Comes before the base class starts the program, so the start already runs under it. If
        // it fails, gtest does not run the test body.
        ASSERT_TRUE(runOnOneCpu());
        ItunesImportTest::SetUp();
    }
};

TEST_F(ItunesImportOnOneCpu, TheWindowKeepsAnsweringWhileALargeLibraryIsRead)
{
    constexpr int Tracks = 70000;
    writeLargeLibrary(files.path("Large.xml"), Tracks);
    QSignalSpy finished(delegate, &AppDelegate::ruinFinished);
    window->ruinAction()->trigger();
    QFileDialog *panel = openPanel();
    ASSERT_NE(panel, nullptr);
    answer(panel, files.folder(), "Large.xml");

    // From the answer on, while the library is read and its stations come in.
    EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer reading;
    reading.start();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(120000));
    const auto read = std::chrono::milliseconds(reading.elapsed());
    // Tracks 0, 100, 200 and so on are streams: 700 of 70,000.
    EXPECT_EQ(added().size(), Tracks / 100);
    // Painting that waits for the read stands still for about as long as the read: the bound
    // is generous for a loaded machine, and grows with the read when the machine is slow.
    RecordProperty("read_ms", int(read.count()));
    RecordProperty("worst_gap_ms", int(gaps.worst().count()));
    // A read of 800 ms allows a gap of 500 ms, one of 3 s allows 1.5 s.
    EXPECT_LT(gaps.worst(), std::max(std::chrono::milliseconds(500), read / 2));
}

TEST(ItunesLibrary, StopsWhenTheProgressSaysSo)
{
    // Every hundredth of 20,000 tracks is a stream, which makes 200 stations.
    QList<QVariantMap> tracks;
    for (int i = 0; i < 20000; ++i)
        tracks.append(i % 100 ? fileTrack(i) : stream(QString::number(i), "http://s/"));
    QByteArray bytes = library(tracks);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Read in one go, and in two halves at once.
    for (const qint64 split : {ITunesLibrary::NoSplit, bytes.size() / 2}) {
        SCOPED_TRACE(split);
        buffer.seek(0);
        qint64 last = 0;
        // Also with two halves at work, progress is one count for the whole file: it rises with
        // each call and ends at the size of the file.
        const auto all = ITunesLibrary::read(
            &buffer, "Tag",
            [&last](qint64 read) {
                EXPECT_GT(read, last);
                last = read;
                return true;
            },
            split);
        ASSERT_TRUE(all);
        EXPECT_EQ(all->size(), 200);
        EXPECT_EQ(last, bytes.size());

        buffer.seek(0);
        // The first call answers true and the second false. The reading then gives no result, and
        // no third call may follow, not even from the other half.
        int calls = 0;
        EXPECT_FALSE(ITunesLibrary::read(
            &buffer, "Tag", [&calls](qint64) { return ++calls < 2; }, split));
        EXPECT_EQ(calls, 2);
    }
}

// A library of file tracks with a stream in every tenth, named by its number.
QByteArray mixedLibrary(int count)
{
    QList<QVariantMap> tracks;
    // Streams are tracks 3, 13, 23 and so on, so 300 tracks hold 30.
    for (int i = 0; i < count; ++i)
        tracks.append(i % 10 == 3 ? stream(QStringLiteral("Stream %1").arg(i),
                                           QStringLiteral("http://s.example/%1").arg(i))
                                  : fileTrack(i));
    return library(tracks);
}

// What a reading found, comparable: nothing, or each station's name and location.
std::optional<QStringList> found(const std::optional<QList<RecordRef>> &stations)
{
    // Kept apart from an empty list: a refused file is not the same as a library without streams.
    if (!stations)
        return std::nullopt;
    QStringList entries;
    for (const RecordRef &r : *stations) {
        const QVariantMap station = r->dictionary().toMap();
        entries.append(station.value(Station::Name).toString() + u' ' +
                       station.value(Station::Uris).toString());
    }
    return entries;
}

// The bytes come by value because QBuffer needs an array it may write to. Each call opens a buffer
// of its own and so begins at the start.
std::optional<QStringList> readAt(QByteArray bytes, qint64 secondHalfFrom)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return found(ITunesLibrary::read(&buffer, "Tag", {}, secondHalfFrom));
}

QByteArray replaced(QByteArray bytes, const QByteArray &what, const QByteArray &with)
{
    // Replaces the first occurrence; a text that is not there fails the test, so a case cannot
    // quietly run on unchanged bytes.
    const qsizetype at = bytes.indexOf(what);
    EXPECT_GE(at, 0) << what.constData();
    return bytes.replace(at, what.size(), with);
}

TEST(ItunesLibrary, TwoHalvesReadAtOnceFindWhatOneReadingFinds)
{
    // Reading in one go is the measure. Each case picks a place where a second reader, starting
    // with no knowledge of what came before, could take something else for a track, or miss a
    // fault.
    const QByteArray plain = mixedLibrary(300);
    const QByteArray secondTracks =
        "\t<key>Tracks</key>\n\t<dict>\n\t\t<key>1</key>\n\t\t<dict>\n"
        "\t\t\t<key>Location</key><string>http://late.example/</string>\n"
        "\t\t\t<key>Name</key><string>Late</string>\n"
        "\t\t\t<key>Track Type</key><string>URL</string>\n\t\t</dict>\n\t</dict>\n";
    const QByteArray tail = "</dict>\n</plist>\n";
    // Goes in ahead of the closing tags and so into the outermost dictionary, which then has two
    // "Tracks" entries. The later one counts: its single station is the whole result.
    const QByteArray twoTracks = replaced(plain, tail, secondTracks + tail);
    // Entries that look like stream tracks, but in a dictionary after "Tracks".
    const QVariantMap zoo{{"a", stream("Zoo", "http://zoo.example/")},
                          {"b", stream("Zoo", "http://zoo.example/")}};
    const QByteArray notTracks = PropertyList::writeXml(QVariantMap{
        {"Tracks", PropertyList::readXml(plain).toMap().value("Tracks")}, {"Zoo", zoo}});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray splitBefore; // the second half starts at the first entry from here on
        int stations;           // -1: no library
    };
    // The splits fall around track 150, whose key is 1150. The comment and the CDATA text both
    // hold something that looks like the start of an entry but is none. A fault in either half has
    // to refuse the whole file, even if the other half reads well. In the Latin-1 case the
    // encoding is declared at the top of the file, where a reader of the second half does not
    // pass.
    const Case cases[] = {
        {"in the middle of a track", plain, "<string>Song 151</string>", 30},
        {"at the first track", plain, "<key>1000</key>", 30},
        {"before the tracks", plain, "<key>Application Version</key>", 30},
        {"after the last track", plain, "<key>Playlists</key>", 30},
        {"before an entry in a comment",
         replaced(plain, "\t\t<key>1150</key>", "<!-- <key>1</key><dict> -->\t\t<key>1150</key>"),
         "<!--", 30},
        {"before an entry in a text",
         replaced(plain, "<string>Song 150</string>",
                  "<string><![CDATA[<key>2</key> <dict>]]></string>"),
         "<![CDATA[", 30},
        {"in a dictionary of dictionaries that holds no tracks", notTracks, "<key>a</key>", 30},
        {"before a second \"Tracks\" entry", twoTracks, "<key>1150</key>", 1},
        {"in a second \"Tracks\" entry", twoTracks, "<key>1</key>", 1},
        {"before a fault in the second half", replaced(plain, "</plist>", "</plisx>"),
         "<key>1150</key>", -1},
        {"after a fault in the first half",
         replaced(plain, "<key>1100</key>", "stray<key>1100</key>"), "<key>1150</key>", -1},
        // Read as UTF-8, the second half would have no readable text.
        {"in a Latin-1 document",
         replaced(replaced(plain, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""), "Stream 253",
                  "Caf\xe9 253"),
         "<key>1150</key>", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 at = c.bytes.indexOf(c.splitBefore);
        ASSERT_GE(at, 0);
        const auto once = readAt(c.bytes, ITunesLibrary::NoSplit);
        EXPECT_EQ(once ? int(once->size()) : -1, c.stations);
        // Compares names, locations and order, not just the number of stations.
        EXPECT_EQ(readAt(c.bytes, at), once);
    }

    // A real file is opened a second time for its second half.
    Files files;
    const QString path = files.write("Library.xml", twoTracks);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The tracks of the first library have keys from 1000 on, so "<key>1</key>" is found in the
    // second "Tracks" entry.
    EXPECT_EQ(found(ITunesLibrary::read(&file, "Tag", {}, twoTracks.indexOf("<key>1</key>"))),
              QStringList({"Late http://late.example/"}));
    ASSERT_TRUE(file.seek(0));
    // This split falls within the first "Tracks" entry instead, so the second half meets the end
    // of the one and the whole of the other. The result has to be the same.
    const auto halves = found(ITunesLibrary::read(&file, "Tag", {}, plain.size() / 2));
    EXPECT_EQ(halves, QStringList({"Late http://late.example/"}));
}

} // namespace
