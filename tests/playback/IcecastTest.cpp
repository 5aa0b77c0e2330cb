/*
 * Plays mounts of a local Icecast server through the whole program and checks the title line, the
 * playing state and the log. The fixture stores one station, starts the program and dials it; the
 * server and its feed have to be up before that. One test runs for MP3, Vorbis and Opus and
 * follows titles from their source to the window, the other takes the source away and brings it
 * back. Both skip themselves where the needed programs are not installed.
 */
#include "Icecast.h"
#include "Eventually.h"
#include "Harness.h"
#include "Localization.h"
#include "LogCapture.h"
#include "NowPlaying.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compared with what follows the time and process id in a log line, the part that
// LogCapture::texts() gives.
const QString Ready = QStringLiteral("status: ready");

struct Mount
{
    const char *name;
    const char *mount;
    const char *encoder;
    // Whether Icecast takes titles for the mount through its admin interface; it takes none
    // for Opus, whose titles come only in the stream's own tags.
    bool adminTitles;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Mount &mount, std::ostream *out)
{
    *out << mount.name;
}

} // namespace

// The real program playing from a real Icecast on the loopback, into a sink that keeps the
// pace of the sound.
class IcecastPlay : public ::testing::Test
{
protected:
    // Runs before the first fixture object is made, so the variable is set by the time a Harness
    // exists.
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    // Writes the store before the start, so the program comes up with this one station in row 0,
    // which is then dialled.
    void play(const QString &url)
    {
        h.writeStore({{QStringLiteral("cast"),
                       QVariantList{QVariantMap{{Station::Name, QStringLiteral("Ice")},
                                                {Station::Uris, url},
                                                {Station::Kind, QStringLiteral("Rock")},
                                                {Station::Stat, QString()}}}}},
                     PropertyList::Format::Binary);
        h.start();
        h.window->bank()->setSelectionIndex(0);
        h.delegate->dial();
    }
    QString titleLine() const { return h.window->titleLine()->text(); }

    // Declared before the harness, so the capture begins before the harness is built and ends
    // after it is gone.
    LogCapture log;
    Harness h;
};

// The parameter is added here and not in IcecastPlay, so that plain TEST_F tests can use the same
// fixture.
class IcecastMounts : public IcecastPlay, public ::testing::WithParamInterface<Mount>
{
};

TEST_P(IcecastMounts, PlayWithTheTitlesTheServerSends)
{
    if (!Icecast::available())
        GTEST_SKIP() << "icecast2 or ffmpeg is not installed";
    const Mount mount = GetParam();
    Icecast icecast;
    ASSERT_TRUE(icecast.started());
    const QString path = QString::fromLatin1(mount.mount);
    // feed() returns once the mount is listed, so the player does not ask for a mount that is not
    // there yet.
    ASSERT_TRUE(icecast.feed(path, QString::fromLatin1(mount.encoder),
                             QStringLiteral("Opening Theme"), QStringLiteral("Ice FM")));

    play(icecast.url(path));
    ASSERT_TRUE(eventually([&] { return log.texts().count(Ready) == 1; }));
    // Comparing the whole list also rules out a failure or a second start logged beside the one
    // expected line.
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(h.window->bank()->content().first()->string(Station::Stat), Station::Playing);
    // For Opus the title given to ffmpeg has to reach the window from the stream itself, and the
    // admin interface has to refuse a new one.
    if (!mount.adminTitles) {
        EXPECT_TRUE(eventually([&] { return titleLine() == "Opening Theme"; }));
        EXPECT_TRUE(icecast.setTitle(path, QStringLiteral("Now On Air"))
                        .contains("Mountpoint will not accept URL updates"));
        return;
    }
    // The second title has a letter outside ASCII, which shows that the encoding survives the way
    // from the request to the label.
    for (const QString &title : {QStringLiteral("Now On Air"), QStringLiteral("Café del Mar")}) {
        ASSERT_TRUE(icecast.setTitle(path, title).contains("Metadata update successful"));
        EXPECT_TRUE(eventually([&] { return titleLine() == title; })) << titleLine().toStdString();
    }
    EXPECT_EQ(h.delegate->nowPlaying()->state(), NowPlaying::State::Playing);
}

INSTANTIATE_TEST_SUITE_P(Icecast, IcecastMounts,
                         ::testing::Values(Mount{"Mp3", "/live.mp3", "libmp3lame", true},
                                           Mount{"OggVorbis", "/live.ogg", "libvorbis", true},
                                           Mount{"OggOpus", "/live.opus", "libopus", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IcecastPlay, MountWhoseSourceGoesAwayComesBackWithIt)
{
    if (!Icecast::available())
        GTEST_SKIP() << "icecast2 or ffmpeg is not installed";
    Icecast icecast;
    ASSERT_TRUE(icecast.started());
    const QString mount = QStringLiteral("/live.mp3");
    const QString encoder = QStringLiteral("libmp3lame");
    ASSERT_TRUE(
        icecast.feed(mount, encoder, QStringLiteral("Opening Theme"), QStringLiteral("Ice FM")));
    play(icecast.url(mount));
    ASSERT_TRUE(eventually([&] { return log.texts().count(Ready) == 1; }));
    NowPlaying *playing = h.delegate->nowPlaying();

    // The encoder goes: Icecast ends the stream, and the mount is gone until it comes back.
    icecast.stopFeed(mount);
    // Waiting for this state first matters: without it the wait for Playing below could be met by
    // the old stream, before its end was noticed.
    ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Reconnecting; }));
    EXPECT_EQ(titleLine(), Localization::string("Reconnecting…"));
    ASSERT_TRUE(
        icecast.feed(mount, encoder, QStringLiteral("Opening Theme"), QStringLiteral("Ice FM")));
    ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Playing; }));
    ASSERT_TRUE(icecast.setTitle(mount, QStringLiteral("Back On Air"))
                    .contains("Metadata update successful"));
    EXPECT_TRUE(eventually([&] { return titleLine() == "Back On Air"; }));
    // Still a single line: the return of the stream is not logged as a new start.
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(h.window->bank()->content().first()->string(Station::Stat), Station::Playing);
}
