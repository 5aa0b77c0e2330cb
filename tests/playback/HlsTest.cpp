#include "Eventually.h"
#include "Harness.h"
#include "HlsServer.h"
#include "LogCapture.h"
#include "NowPlaying.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The log line that tells a stream came up. The tests also require it to be the only line, so a
// second start or a failure breaks them.
const QString Ready = QStringLiteral("status: ready");

struct Hls
{
    // Also the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    enum { AacTs, Mp3Ts, PackedAacWithId3 } segments;
    bool live;
    // The title the stream's timed metadata carries, if any.
    const char *title;
};

// GoogleTest finds this through the argument's type and prints the name instead of the bytes of
// the struct.
void PrintTo(const Hls &hls, std::ostream *out)
{
    *out << hls.name;
}

} // namespace

// The real program playing HLS from a loopback server into a sink that keeps the pace of the
// sound.
class HlsStreams : public ::testing::TestWithParam<Hls>
{
protected:
    // A fakesink takes data as fast as it comes unless sync is on; with it on, a second of sound
    // takes a second.
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    LogCapture log;
    Harness h;
};

TEST_P(HlsStreams, PlayWithATitleOnlyFromTimedMetadata)
{
    const Hls hls = GetParam();
    // A live list slides on for as long as the test may take; a list that ends, briefly.
    const int count = hls.live ? 20 : 5;
    // Only packed audio can carry the title; the transport stream cases have an empty one.
    const HlsServer::Segments segments =
        hls.segments == Hls::AacTs ? HlsServer::transportStream(QStringLiteral("aac"), count)
        : hls.segments == Hls::Mp3Ts
            ? HlsServer::transportStream(QStringLiteral("libmp3lame"), count)
            : HlsServer::packedAudio(hls.title, count);
    // One segment fewer than asked for will do: 19 for a live list, 4 for one that ends.
    ASSERT_GE(segments.files.size(), count - 1) << "ffmpeg made no segments";
    HlsServer server(segments);
    const QString url =
        server.url(hls.live ? QStringLiteral("/live.m3u8") : QStringLiteral("/vod.m3u8"));
    // The status is stored empty, so the later check for Playing passes only on a value the
    // program set itself.
    h.writeStore(
        {{QStringLiteral("cast"), QVariantList{QVariantMap{{Station::Name, QStringLiteral("HLS")},
                                                           {Station::Uris, url},
                                                           {Station::Kind, QStringLiteral("Rock")},
                                                           {Station::Stat, QString()}}}}},
        PropertyList::Format::Binary);
    h.start();
    NowPlaying *playing = h.delegate->nowPlaying();
    // Attached before the play command, so that a title in the very first segment is not missed.
    QSignalSpy titles(playing, &NowPlaying::titleChanged);
    h.window->bank()->setSelectionIndex(0);
    h.delegate->dial();

    ASSERT_TRUE(eventually([&] { return log.texts().count(Ready) == 1; }));
    EXPECT_EQ(h.window->bank()->content().first()->string(Station::Stat), Station::Playing);
    auto asked = [&](const QString &path) { return server.requests().count(path); };
    if (hls.live) {
        // Played on past the first window, from lists asked for anew as they slid on.
        ASSERT_TRUE(eventually([&] { return asked("/seg/5." + segments.extension) >= 1; }));
        // From a window of segments 0 to 2 the list must slide three times before it names segment
        // 5, so a player that read it only once could not have asked for that one.
        EXPECT_GE(asked("/live.m3u8"), 2);
        EXPECT_EQ(playing->state(), NowPlaying::State::Playing);
    } else {
        // Played to its end, where it stands still.
        ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Stopped; }));
        // Segments count from 0: of five files the last is number 4. One request for it means that
        // the end of the list started no second round.
        EXPECT_EQ(
            asked("/seg/" + QString::number(segments.files.size() - 1) + '.' + segments.extension),
            1);
        // The station keeps its Playing mark though the player has stopped: an end that was
        // reached is no failure.
        EXPECT_EQ(h.window->bank()->content().first()->string(Station::Stat), Station::Playing);
    }
    EXPECT_EQ(log.texts(), QStringList{Ready});
    QStringList shown;
    for (const QList<QVariant> &title : std::as_const(titles))
        if (!title.value(0).toString().isEmpty())
            shown.append(title.value(0).toString());
    // Empty texts were left out above, so this fixes both the title and how often it was told:
    // once, or not at all where the parameter is empty.
    EXPECT_EQ(shown, *hls.title ? QStringList{hls.title} : QStringList());
    // The name in the station list, HLS, must not pass for a name sent by the stream.
    EXPECT_EQ(playing->stationName(), QString());
}

INSTANTIATE_TEST_SUITE_P(Segments, HlsStreams,
                         ::testing::Values(Hls{"AacInTransportStream", Hls::AacTs, false, ""},
                                           Hls{"Mp3InTransportStream", Hls::Mp3Ts, false, ""},
                                           Hls{"LiveAacInTransportStream", Hls::AacTs, true, ""},
                                           Hls{"LiveMp3InTransportStream", Hls::Mp3Ts, true, ""},
                                           Hls{"LivePackedAacWithTimedTitle", Hls::PackedAacWithId3,
                                               true, "Timed Title"},
                                           Hls{"PackedAacWithTimedTitle", Hls::PackedAacWithId3,
                                               false, "Timed Title"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ffmpeg's MPEG-TS starts its time 0.7 s in, and GStreamer's HLS keeps that offset: unless
// the player takes it off, a sink that keeps the clock starts the sound that much late. The
// sink here is a muxer, which writes the running time of each buffer it is given, the time a
// playing sink would render it at; ffprobe reads those times back.
class HlsSoundStart : public ::testing::TestWithParam<Hls>
{
protected:
    // The times of the sound's packets in the file, in seconds.
    static QList<double> packetTimes(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pts_time",
                       "-of", "csv=p=0", path});
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
            return {};
        QList<double> times;
        for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                times.append(line.trimmed().toDouble());
        return times;
    }

    QTemporaryDir dir;
    LogCapture log;
    Harness h;
};

TEST_P(HlsSoundStart, FirstSoundReachesTheSinkAtTheStartOfItsRunningTime)
{
    const Hls hls = GetParam();
    const int count = hls.live ? 20 : 4;
    const QString encoder =
        hls.segments == Hls::Mp3Ts ? QStringLiteral("libmp3lame") : QStringLiteral("aac");
    const HlsServer::Segments segments = HlsServer::transportStream(encoder, count);
    ASSERT_GE(segments.files.size(), count - 1) << "ffmpeg made no segments";
    HlsServer server(segments);
    const QString mkv = dir.filePath(QStringLiteral("sink.mkv"));
    // The converter takes decoded sound only, as a sound card's sink does; the muxer alone would
    // take the segments' AAC as it is.
    qputenv("VELMORA_AUDIO_SINK", "audioconvert ! matroskamux ! filesink location=" + mkv.toUtf8());
    h.startWith({QVariantMap{{Station::Name, QStringLiteral("HLS")},
                             {Station::Uris, server.url(hls.live ? QStringLiteral("/live.m3u8")
                                                                 : QStringLiteral("/vod.m3u8"))},
                             {Station::Kind, QStringLiteral("Rock")},
                             {Station::Stat, QString()}}});
    h.window->bank()->setSelectionIndex(0);
    h.delegate->dial();
    ASSERT_TRUE(eventually([&] { return log.texts().count(Ready) == 1; }));
    NowPlaying *playing = h.delegate->nowPlaying();
    if (hls.live)
        ASSERT_TRUE(eventually([&] { return server.requests().count("/seg/3.ts") >= 1; }));
    else
        ASSERT_TRUE(eventually([&] { return playing->state() == NowPlaying::State::Stopped; }));

    const QList<double> times = packetTimes(mkv);
    ASSERT_GE(times.size(), 30) << "the sink got hardly any sound";
    EXPECT_LT(times.first(), 0.01);
    // The sound was moved, not squeezed: it keeps its length, one second for each segment,
    // the last packet about one packet short of the end.
    if (!hls.live) {
        EXPECT_NEAR(times.last(), segments.files.size() * segments.seconds, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(Segments, HlsSoundStart,
                         ::testing::Values(Hls{"AacInTransportStream", Hls::AacTs, false, ""},
                                           Hls{"Mp3InTransportStream", Hls::Mp3Ts, false, ""},
                                           Hls{"LiveAacInTransportStream", Hls::AacTs, true, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// The outage lasts six seconds and the window holds three segments of one second, so the list that
// comes back has slid past everything the player knew from before.
TEST(HlsOutage, LiveStreamWhoseServerWasDownPlaysOnOnceItIsBack)
{
    // There is no fixture here to set the sink, so the test does it before the harness is built.
    qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true");
    const HlsServer::Segments segments = HlsServer::transportStream(QStringLiteral("aac"), 30);
    ASSERT_GE(segments.files.size(), 29) << "ffmpeg made no segments";
    HlsServer server(segments);
    LogCapture log;
    Harness h;
    h.writeStore({{QStringLiteral("cast"),
                   QVariantList{QVariantMap{{Station::Name, QStringLiteral("HLS")},
                                            {Station::Uris, server.url("/live.m3u8")},
                                            {Station::Kind, QStringLiteral("Rock")},
                                            {Station::Stat, QString()}}}}},
                 PropertyList::Format::Binary);
    h.start();
    h.window->bank()->setSelectionIndex(0);
    h.delegate->dial();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.texts().count(Ready) == 1; }, 30000));

    server.setDown(true);
    QTest::qWait(6000);
    server.setDown(false);
    // Taken once the server is up again, so that requests refused during the outage do not count
    // as recovery.
    const qsizetype before = server.requests().size();
    // Back, it is asked for segments again and plays on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList after = server.requests().mid(before);
            return std::count_if(after.begin(), after.end(),
                                 [](const QString &target) {
                                     return target.startsWith(QLatin1String("/seg/"));
                                 }) >= 3 &&
                   h.delegate->nowPlaying()->state() == NowPlaying::State::Playing;
        },
        60000));

    // Coming back is no new start: neither a second ready line nor a failure may be logged.
    EXPECT_EQ(log.texts(), QStringList{Ready});
}
