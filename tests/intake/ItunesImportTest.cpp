#include "Files.h"
#include "Panels.h"
#include "intake/ITunesLibrary.h"
#include "platform/PropertyList.h"
#include "tests/library/Harness.h"

#include <QAction>
#include <QBuffer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QVariantMap stream(const QString &name, const QString &location)
{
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
    QVariantMap byId;
    for (int i = 0; i < tracks.size(); ++i)
        byId.insert(QStringLiteral("%1").arg(1000 + i), tracks.at(i));
    return PropertyList::writeXml(QVariantMap{{"Major Version", 1},
                                              {"Application Version", "12.9.5.5"},
                                              {"Tracks", byId},
                                              {"Playlists", QVariantList{}}});
}

class ItunesImportTest : public ::testing::Test, public Harness
{
protected:
    void SetUp() override
    {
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
    const QList<Case> refused{
        {"Stations.xml", PropertyList::writeXml(QVariantList{station("s", "X")})},
        {"Empty.xml", PropertyList::writeXml(QVariantMap())},
        {"Cut.xml", library({stream("Cut", "http://cut.example/")}).chopped(30)},
        {"Binary.xml", PropertyList::writeBinary(QVariantMap{{"Tracks", QVariantMap()}})},
        {"Garbage.xml", QByteArray("\x00\xff<plist", 8)},
        {"Nothing.xml", ""},
    };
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
    files.write("Other.xml", PropertyList::writeXml(QVariantMap{{"Tracks", QVariantList{1}}}));
    window->bank()->setValue(window->bank()->content().at(0), Station::Kind, "Blues");
    EXPECT_EQ(import("Songs.xml"), "");
    EXPECT_EQ(menu(), QStringList({"All", "Blues", "Rock"}));
    EXPECT_EQ(import("Other.xml"), "");
    EXPECT_EQ(added().size(), 0);
}

TEST(ItunesLibrary, StopsWhenTheProgressSaysSo)
{
    QList<QVariantMap> tracks;
    for (int i = 0; i < 20000; ++i)
        tracks.append(i % 100 ? fileTrack(i) : stream(QString::number(i), "http://s/"));
    QByteArray bytes = library(tracks);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 last = 0;
    const auto all = ITunesLibrary::read(&buffer, "Tag", [&last](qint64 read) {
        EXPECT_GT(read, last);
        last = read;
        return true;
    });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 200);
    EXPECT_EQ(last, bytes.size());

    buffer.seek(0);
    int calls = 0;
    EXPECT_FALSE(ITunesLibrary::read(&buffer, "Tag", [&calls](qint64) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

} // namespace
