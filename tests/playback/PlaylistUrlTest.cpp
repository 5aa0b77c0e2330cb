/*
 * Plays stations whose URLs answer with playlists and checks which entry ends up streaming, how
 * often each document is fetched, and what the marker, the log and the shared player show. A test
 * puts its documents on the DocumentServer, launches the program on a stored station list, sends
 * the play command and waits for a status line in the log before it checks the outcome. Playlists
 * come from one server and most of the sound from another, so the requests for each can be counted
 * apart. Parameterized suites repeat the same steps over playlist kinds, ways of detection,
 * nesting depths and unplayable bodies, and single tests cover cases such as reconnecting and
 * stopping early.
 */
#include "DocumentServer.h"
#include "Eventually.h"
#include "Harness.h"
#include "LogCapture.h"
#include "NowPlaying.h"
#include "Radio.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compared with whole log texts, so any change to the wording the program logs makes the waits
// time out.
const QString Ready = QStringLiteral("status: ready");
const QString FailedLine = QStringLiteral("status: failed");

// The order matters: extensionOf() uses the value as an array index. A new kind needs its
// extension at the same position there, and a case in playlist() and typeOf().
enum class Kind { Pls, M3u, Xspf, Asx };

// A playlist of the kind leading to the URLs, written as broadcasters write them.
QByteArray playlist(Kind kind, const QStringList &urls)
{
    QByteArray text;
    switch (kind) {
    case Kind::Pls:
        text = "[playlist]\r\nNumberOfEntries=" + QByteArray::number(urls.size()) + "\r\n";
        for (qsizetype i = 0; i < urls.size(); ++i) {
            // PLS keys count from 1 while the list counts from 0: urls[0] is written as File1,
            // Title1 and Length1. The length -1 stands for a stream without a known end.
            const QByteArray n = QByteArray::number(i + 1);
            text += "File" + n + "=" + urls[i].toUtf8() + "\r\nTitle" + n + "=Loopback FM\r\n" +
                    "Length" + n + "=-1\r\n";
        }
        return text + "Version=2\r\n";
    case Kind::M3u:
        // Bare line feeds here and in XSPF, carriage returns as well in PLS and ASX, so the reader
        // meets both line endings.
        text = "#EXTM3U\n";
        for (const QString &url : urls)
            text += "#EXTINF:-1,Loopback FM\n" + url.toUtf8() + "\n";
        return text;
    case Kind::Xspf:
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>\n";
        // The URL goes into the XML as it is, here and in the ASX attribute below. URLs passed in
        // must therefore hold no ampersand, quote or angle bracket.
        for (const QString &url : urls)
            text += "<track><title>Loopback FM</title><location>" + url.toUtf8() +
                    "</location></track>\n";
        return text + "</trackList></playlist>\n";
    case Kind::Asx:
        // Tag names mix upper case (ASX, TITLE) with Entry and Ref, so a reader that insists on
        // one spelling finds no entry.
        text = "<ASX version=\"3.0\"><TITLE>Loopback FM</TITLE>\r\n";
        for (const QString &url : urls)
            text += "<Entry><Ref href=\"" + url.toUtf8() + "\"/></Entry>\r\n";
        return text + "</ASX>\r\n";
    }
    // Reached just for a value outside the four enumerators; the text is still empty then.
    return text;
}

QByteArray typeOf(Kind kind)
{
    switch (kind) {
    case Kind::Pls:
        return "audio/x-scpls";
    case Kind::M3u:
        return "audio/x-mpegurl";
    case Kind::Xspf:
        return "application/xspf+xml";
    case Kind::Asx:
        return "video/x-ms-asf";
    }
    return {};
}

QString extensionOf(Kind kind)
{
    // Indexed by the value of Kind, so it must keep the order of that enum.
    static const char *const extensions[] = {"pls", "m3u", "xspf", "asx"};
    return QString::fromLatin1(extensions[int(kind)]);
}

// How a station's URL tells that a playlist is there: by the content type it is served with,
// by nothing but the body (a generic type and no extension), or by its extension alone.
enum class Form { Typed, Generic, Named };

// Where the playlist is served, and with which type.
std::pair<QString, QByteArray> place(Kind kind, Form form, const QString &name)
{
    // Typed and Generic share the path "/listen" and differ by the query, which leaves no
    // extension to go by. For Kind::Pls and the name "station" they give "/listen?station", served
    // as audio/x-scpls or application/octet-stream. Named gives "/station.pls" with text/plain, a
    // type that does not tell of a playlist.
    switch (form) {
    case Form::Typed:
        return {"/listen?" + name, typeOf(kind)};
    case Form::Generic:
        return {"/listen?" + name, "application/octet-stream"};
    case Form::Named:
        return {"/" + name + "." + extensionOf(kind), "text/plain"};
    }
    return {};
}

} // namespace

// The real program playing stations whose URLs answer with playlists, served on 127.0.0.1
// beside the radio server their entries lead to.
class PlaylistUrlTest : public ::testing::Test
{
protected:
    // Runs before the first fixture of a suite is built, so the variable is set by the time
    // h.start() runs the program. The parameterized suites inherit it.
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void launch(const QVariantList &stations)
    {
        // The store has to be written before the start, so that the program finds the stations
        // when it comes up.
        h.writeStore({{QStringLiteral("cast"), stations}}, PropertyList::Format::Binary);
        h.start();
    }
    // Serves the playlist and gives its URL.
    QString serve(Kind kind, Form form, const QString &name, const QStringList &entries)
    {
        // The same path and query serve for registering the document and for building its URL, so
        // the two cannot drift apart.
        const auto [at, type] = place(kind, form, name);
        documents.serve(at, type, playlist(kind, entries));
        return documents.url(at);
    }

    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    ArrayController *bank() const { return h.window->bank(); }
    // Sends the same command as a user would, on the selected row. It toggles: a second call for
    // the row that plays stops it, which several tests rely on.
    void play(int row)
    {
        bank()->setSelectionIndex(row);
        h.delegate->dial();
    }
    bool spinning() const { return h.window->spin()->isAnimating(); }
    QStringList markers() const
    {
        // One entry for each record, with an empty string for an unmarked station, so the tests
        // compare the whole list and also notice a marker on the wrong row.
        QStringList found;
        for (const RecordRef &record : bank()->content())
            found.append(record->string(Station::Stat));
        return found;
    }
    // Counts over the whole test, not since the last play. A test that starts several stations has
    // to wait for a rising number.
    qsizetype logged(const QString &text) const { return log.texts().count(text); }

    // Members are destroyed in reverse order: the harness goes first, while the log and both
    // servers it uses still exist. Keep it declared last.
    StreamServer server;
    DocumentServer documents;
    LogCapture log;
    Harness h;
};

struct Listed
{
    // Becomes the end of the test's name, so it must be unique within the suite and hold nothing
    // but letters and digits.
    const char *name;
    Kind kind;
    Form form;
};

// GoogleTest finds this by its name and signature and uses it to show the parameter, in place of a
// dump of the struct's bytes.
void PrintTo(const Listed &listed, std::ostream *out)
{
    *out << listed.name;
}

class PlaylistKinds : public PlaylistUrlTest, public ::testing::WithParamInterface<Listed>
{
};

TEST_P(PlaylistKinds, FirstEntryPlaysAsTheStationWithTheUrlItWasGiven)
{
    const Listed listed = GetParam();
    const QString entry = tone("first");
    // The second entry is a stream that would play as well, so the checks on the source and on the
    // open streams prove that the first was taken.
    const QString station = serve(listed.kind, listed.form, "station", {entry, tone("second")});
    // The playlist station sits in row 1, so a marker that lands on the first row by default is
    // noticed.
    launch({radio("Plain", tone("plain")), radio("Listed", station)});

    play(1);
    EXPECT_TRUE(spinning());
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList({"", Station::Playing}));
    EXPECT_FALSE(spinning());
    EXPECT_EQ(log.texts(), QStringList{Ready});
    const std::shared_ptr<Player> player = SharedPlayer::get();
    ASSERT_TRUE(player);
    // The player knows two URLs: urlText() stays the station's own, by which it is recognised, and
    // sourceText() is the entry that really streams.
    EXPECT_EQ(player->urlText(), station);
    EXPECT_EQ(player->sourceText(), entry);
    EXPECT_EQ(h.delegate->nowPlaying()->uris(), station);
    EXPECT_TRUE(eventually([&] { return server.openStreams() == QStringList{target(entry)}; }));
    // Asked for once: by its name, read before anything opens and never handed to GStreamer;
    // otherwise read from the answer that GStreamer's own request had.
    const QString asked = listed.form == Form::Named ? QUrl(station).path() : target(station);
    EXPECT_EQ(documents.requested(asked), 1);
    // The entry's URL must not find its way into the stored station, or the next start would
    // bypass the playlist.
    EXPECT_EQ(h.storedCast().value(1).toMap().value(Station::Uris).toString(), station);

    // Known as the station that plays: the same command stops it.
    play(1);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(markers(), QStringList({"", ""}));
}

INSTANTIATE_TEST_SUITE_P(Playlists, PlaylistKinds,
                         ::testing::Values(Listed{"PlsTyped", Kind::Pls, Form::Typed},
                                           Listed{"PlsGeneric", Kind::Pls, Form::Generic},
                                           Listed{"PlsNamed", Kind::Pls, Form::Named},
                                           Listed{"M3uTyped", Kind::M3u, Form::Typed},
                                           Listed{"M3uGeneric", Kind::M3u, Form::Generic},
                                           Listed{"M3uNamed", Kind::M3u, Form::Named},
                                           Listed{"XspfTyped", Kind::Xspf, Form::Typed},
                                           Listed{"XspfGeneric", Kind::Xspf, Form::Generic},
                                           Listed{"XspfNamed", Kind::Xspf, Form::Named},
                                           Listed{"AsxTyped", Kind::Asx, Form::Typed},
                                           Listed{"AsxGeneric", Kind::Asx, Form::Generic},
                                           Listed{"AsxNamed", Kind::Asx, Form::Named}),
                         [](const auto &info) { return std::string(info.param.name); });

class DeadFirstEntries : public PlaylistUrlTest, public ::testing::WithParamInterface<Form>
{
};

TEST_P(DeadFirstEntries, NextEntryPlays)
{
    // A local file is nothing a playlist from the network may lead to; a missing mount
    // cannot come up; the third entry plays.
    const QString station =
        serve(Kind::Pls, GetParam(), "dead-first",
              {"file:///dev/zero", documents.url("/missing.mp3"), tone("third")});
    launch({radio("Listed", station)});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    // Two entries were given up without a failed line: the status is logged for the station as a
    // whole, not for each entry tried.
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(markers(), QStringList{Station::Playing});
    EXPECT_EQ(SharedPlayer::get()->sourceText(), tone("third"));
    // Shows that the second entry really was tried, and that it was not tried again before moving
    // on.
    EXPECT_EQ(documents.requested("/missing.mp3"), 1);
    EXPECT_TRUE(
        eventually([&] { return server.openStreams() == QStringList{target(tone("third"))}; }));
}

INSTANTIATE_TEST_SUITE_P(Playlists, DeadFirstEntries, ::testing::Values(Form::Named, Form::Generic),
                         [](const auto &info) {
                             // Names anything but Named "Generic". Adding Form::Typed to the
                             // values needs a third name here, since GoogleTest refuses
                             // duplicates.
                             return std::string(info.param == Form::Named ? "Named" : "Generic");
                         });

struct Nesting
{
    const char *name;
    // How many playlists lie between the station and the tone. It must not exceed the four rows of
    // the table in the test.
    int levels;
    bool plays;
};

void PrintTo(const Nesting &nesting, std::ostream *out)
{
    *out << nesting.name;
}

class NestedPlaylists : public PlaylistUrlTest, public ::testing::WithParamInterface<Nesting>
{
};

TEST_P(NestedPlaylists, AreFollowedThreeDeep)
{
    // Each level another kind, found another way.
    const std::pair<Kind, Form> levels[] = {{Kind::Pls, Form::Named},
                                            {Kind::M3u, Form::Generic},
                                            {Kind::Xspf, Form::Typed},
                                            {Kind::Asx, Form::Named}};
    const Nesting nesting = GetParam();
    QString next = tone("nested");
    // Builds the chain from the inside out, as each playlist needs the URL of the next. With 3
    // levels, "/listen?level3" (XSPF) leads to the tone, "/listen?level2" (M3U) to that, and
    // "/level1.pls" to that; the station gets the last one. With 4, "/level4.asx" is the
    // innermost.
    for (int level = nesting.levels - 1; level >= 0; --level) {
        const auto [kind, form] = levels[level];
        next = serve(kind, form, "level" + QString::number(level + 1), {next});
    }
    launch({radio("Nested", next)});
    play(0);
    if (nesting.plays) {
        ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
        EXPECT_EQ(markers(), QStringList{Station::Playing});
        EXPECT_EQ(SharedPlayer::get()->sourceText(), tone("nested"));
    } else {
        ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
        EXPECT_EQ(markers(), QStringList{Station::Failed});
        // The fourth is not even read, and nothing plays.
        EXPECT_EQ(documents.requested("/level4.asx"), 0);
        // The tone behind the fourth playlist was never asked for, so the chain was cut off and
        // did not merely fail to play.
        EXPECT_EQ(server.requests(), QStringList());
    }
    EXPECT_FALSE(spinning());
}

INSTANTIATE_TEST_SUITE_P(Playlists, NestedPlaylists,
                         ::testing::Values(Nesting{"One", 1, true}, Nesting{"Three", 3, true},
                                           Nesting{"Four", 4, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct Unplayable
{
    const char *name;
    // Path and query on the document server, used for the station's URL even when nothing is
    // served there.
    QString target;
    QByteArray type;
    // The body, with %1 for the URL of a missing mount and %2 for a stream that plays; none,
    // and nothing is served.
    QByteArray body;
};

void PrintTo(const Unplayable &unplayable, std::ostream *out)
{
    *out << unplayable.name;
}

class UnplayablePlaylists : public PlaylistUrlTest, public ::testing::WithParamInterface<Unplayable>
{
};

TEST_P(UnplayablePlaylists, FailAndMarkTheStation)
{
    const Unplayable unplayable = GetParam();
    const QString missing = documents.url("/missing.mp3");
    // An empty body leaves the target unregistered, which is how "MissingPlaylist" gets its
    // missing document.
    if (!unplayable.body.isEmpty()) {
        // Both placeholders are replaced in one pass, and each occurrence of %1 is filled, so a
        // body can list the missing mount several times with different queries.
        documents.serve(unplayable.target, unplayable.type,
                        QString::fromUtf8(unplayable.body).arg(missing, tone("never")).toUtf8());
    }
    launch({radio("Listed", documents.url(unplayable.target)), radio("Plain", tone("plain"))});
    play(0);
    EXPECT_TRUE(spinning());
    ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
    EXPECT_EQ(markers(), QStringList({Station::Failed, ""}));
    EXPECT_FALSE(spinning());
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);
    EXPECT_EQ(SharedPlayer::get()->urlText(), documents.url(unplayable.target));
    EXPECT_EQ(h.delegate->nowPlaying()->state(), NowPlaying::State::Stopped);
    // The stream server saw no request at all, so the playable %2 in "SixthEntryIsNotTried" was
    // not touched: five dead entries use up the attempts.
    EXPECT_EQ(server.requests(), QStringList());

    // A failed playlist must not hinder the next station. The log then holds exactly one line for
    // each of the two.
    play(1);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(log.texts(), QStringList({FailedLine, Ready}));
}

INSTANTIATE_TEST_SUITE_P(
    Playlists, UnplayablePlaylists,
    ::testing::Values(
        Unplayable{"EmptyNamed", "/empty.pls", "text/plain", "[playlist]\nNumberOfEntries=0\n"},
        Unplayable{"EmptyTyped", "/empty?typed", "audio/x-scpls",
                   "[playlist]\nNumberOfEntries=0\n"},
        Unplayable{"EmptyXspfFound", "/empty?xspf", "application/octet-stream",
                   "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList/></playlist>"},
        Unplayable{"OnlyDeadEntries", "/dead.m3u", "audio/x-mpegurl", "%1?a\n%1?b\n"},
        Unplayable{"OnlyLocalEntries", "/local?m3u", "text/plain", "file:///dev/zero\n"},
        Unplayable{"SixthEntryIsNotTried", "/many.m3u", "audio/x-mpegurl",
                   "%1?1\n%1?2\n%1?3\n%1?4\n%1?5\n%2\n"},
        Unplayable{"PortalPageAtAPlaylistName", "/login.pls", "text/html",
                   "<html><body>Log in to use the network.</body></html>\n"},
        Unplayable{"MissingPlaylist", "/elsewhere.pls", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaylistUrlTest, PlaylistNameThatServesSoundIsPlayedItself)
{
    // The name promises a playlist but the answer is sound. The source stays the station's own
    // URL, as there is no entry to follow.
    documents.serve("/live.pls", "audio/mpeg", StreamServer::tone());
    launch({radio("Live", documents.url("/live.pls"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList{Station::Playing});
    EXPECT_EQ(SharedPlayer::get()->sourceText(), documents.url("/live.pls"));
}

TEST_F(PlaylistUrlTest, PlainStreamIsAskedForOnce)
{
    launch({radio("Plain", tone("plain"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    // Compares the full list of requests, so an extra one sent just to look at the type of the
    // answer would fail here.
    EXPECT_EQ(server.requests(), QStringList{target(tone("plain"))});
}

TEST_F(PlaylistUrlTest, BrokenOffEntryIsReopenedWithoutReadingThePlaylistAgain)
{
    const QString station = serve(Kind::Pls, Form::Named, "reconnect", {tone("entry")});
    launch({radio("Listed", station)});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    const std::shared_ptr<Player> player = SharedPlayer::get();
    NowPlaying *playing = h.delegate->nowPlaying();

    server.cut();
    // Waiting for Reconnecting first is essential: without it, the wait for Playing could be met
    // by the state from before the cut.
    ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Reconnecting; }));
    ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Playing; }));
    EXPECT_EQ(SharedPlayer::get(), player);
    EXPECT_EQ(player->sourceText(), tone("entry"));
    // Still the one request from the start: reconnecting goes back to the entry and leaves the
    // playlist alone.
    EXPECT_EQ(documents.requested("/reconnect.pls"), 1);
    EXPECT_TRUE(
        eventually([&] { return server.openStreams() == QStringList{target(tone("entry"))}; }));
    // Coming up again after a break adds no second ready line, and the marker stays as it was.
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(markers(), QStringList{Station::Playing});
}

TEST_F(PlaylistUrlTest, RelativeEntryIsFoundBesideThePlaylist)
{
    documents.serve("/radio/tone.mp3", "audio/mpeg", StreamServer::tone());
    // The bare name resolves against the playlist's own URL: "tone.mp3" in "/radio/list.m3u"
    // becomes "/radio/tone.mp3". The sound is therefore served by the document server, not by the
    // stream server.
    documents.serve("/radio/list.m3u", "audio/x-mpegurl", "#EXTM3U\ntone.mp3\n");
    launch({radio("Relative", documents.url("/radio/list.m3u"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(SharedPlayer::get()->sourceText(), documents.url("/radio/tone.mp3"));
    EXPECT_EQ(markers(), QStringList{Station::Playing});
}

TEST_F(PlaylistUrlTest, ContentTypeOutranksTheExtension)
{
    // Read as the M3U its name says, the first two would lead nowhere; and they have no
    // "[playlist]" for their first bytes to tell. The type as servers write it, bare or with
    // parameters. The third, named like HLS, goes to GStreamer, which finds a playlist there,
    // and is read as the type of that answer says, not as its name does.
    const struct
    {
        QString at;
        QByteArray type;
        QByteArray start;
    } served[] = {{"/radio0.m3u", "audio/x-scpls", ""},
                  {"/radio1.m3u", "Audio/X-SCPLS; charset=utf-8", ""},
                  {"/radio2.m3u8", "audio/x-scpls; charset=utf-8", "[playlist]\n"}};
    QVariantList stations;
    for (int i = 0; i < 3; ++i) {
        documents.serve(served[i].at, served[i].type,
                        served[i].start +
                            "NumberOfEntries=1\nFile1=" + tone(QString::number(i)).toUtf8() + "\n");
        // All three stations share one name, so their URLs are what tells them apart.
        stations.append(radio("Typed", documents.url(served[i].at)));
    }
    launch(stations);
    for (int i = 0; i < 3; ++i) {
        play(i);
        // The count grows with each station, so round i waits for i + 1 ready lines: 1, 2, then 3.
        ASSERT_TRUE(eventually([&] { return logged(Ready) == i + 1; }))
            << served[i].at.toStdString();
        EXPECT_EQ(SharedPlayer::get()->sourceText(), tone(QString::number(i)));
        EXPECT_EQ(documents.requested(served[i].at), 1);
    }
}

TEST_F(PlaylistUrlTest, LongPlaylistFoundByGStreamerIsAskedForAgain)
{
    // Longer than what the pipeline keeps of an answer: the entry comes after 100 KB of
    // comments, and only the whole playlist leads to it.
    QByteArray list = "#EXTM3U\n";
    // Starts at 8 bytes and adds 54 per line, so it stops after 1897 lines with 102446 bytes, just
    // past the 102400 asked for.
    while (list.size() < 100 * 1024)
        list += "# Loopback FM, all day long, nothing but the one tone\n";
    list += tone("long").toUtf8() + "\n";
    documents.serve("/listen?long", "application/octet-stream", list);
    launch({radio("Long", documents.url("/listen?long"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(SharedPlayer::get()->sourceText(), tone("long"));
    // Two requests, where a short playlist found the same way needs one: the first answer revealed
    // the playlist, and the second was read to its end.
    EXPECT_EQ(documents.requested("/listen?long"), 2);
    EXPECT_EQ(markers(), QStringList{Station::Playing});
}

TEST_F(PlaylistUrlTest, HlsPlaylistNamedM3uIsLeftToGStreamer)
{
    documents.serve("/hls/tone.mp3", "audio/mpeg", StreamServer::tone());
    // The EXT-X tags mark an HLS media playlist, whose lines are pieces of one stream and not
    // stations to choose from. The closing ENDLIST says that no further pieces follow.
    documents.serve("/hls/live.m3u", "text/plain",
                    "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n"
                    "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.4,\ntone.mp3\n#EXT-X-ENDLIST\n");
    launch({radio("HLS", documents.url("/hls/live.m3u"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    // Taken for a plain M3U, the source would have become "/hls/tone.mp3". The request for that
    // segment below shows that GStreamer followed the list itself.
    EXPECT_EQ(SharedPlayer::get()->sourceText(), documents.url("/hls/live.m3u"));
    EXPECT_TRUE(eventually([&] { return documents.requested("/hls/tone.mp3") == 1; }));
}

TEST_F(PlaylistUrlTest, StopWhileThePlaylistIsReadStillMarksTheStationWhenItComesUp)
{
    const QString station = serve(Kind::Pls, Form::Named, "slow", {tone("slow")});
    // Has to come before the play command, so that the playlist's answer is held back and the test
    // can act while it is being read.
    documents.hold();
    launch({radio("Slow", station)});
    play(0);
    // The request has arrived but has no answer yet, so the program is certain to be in the middle
    // of reading the playlist when the second command comes.
    ASSERT_TRUE(eventually([&] { return documents.requested("/slow.pls") == 1; }));
    // Installed at once, under the station's URL: the same command stops it.
    ASSERT_EQ(SharedPlayer::get()->urlText(), station);
    play(0);
    EXPECT_FALSE(spinning());
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);

    documents.release();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList{Station::Playing});
    // The stop outlasts the opening: the stream comes up and the station is marked, but the rate
    // stays 0.
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);
    EXPECT_EQ(SharedPlayer::get()->sourceText(), tone("slow"));
}
