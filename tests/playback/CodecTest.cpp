#include "Eventually.h"
#include "Harness.h"
#include "LogCapture.h"
#include "NowPlaying.h"
#include "StreamServer.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Ready = QStringLiteral("status: ready");
const QString FailedLine = QStringLiteral("status: failed");

// Two seconds of a tone, encoded by ffmpeg into the file name's format; empty if ffmpeg
// cannot make it.
QByteArray encoded(const QString &fileName, const QStringList &codec)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=2:sample_rate=44100"} +
                     codec + QStringList{path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct Codec
{
    const char *name;
    const char *fileName;
    QStringList options;
    const char *type;
    // Served as a radio stream without end, with ICY titles when asked; else as a file of
    // known length by a server that takes no Range requests.
    bool stream;
};

void PrintTo(const Codec &codec, std::ostream *out)
{
    *out << codec.name;
}

QVariantMap radio(const QString &uris)
{
    return {{Station::Name, QStringLiteral("Codec")},
            {Station::Uris, uris},
            {Station::Kind, QStringLiteral("Rock")},
            {Station::Stat, QString()}};
}

} // namespace

// Each common format, made at test time and played by the real program from a loopback
// server into a sink that keeps the pace of the sound: coming up means GStreamer found a
// decoder for it and the decoder gave sound.
class Codecs : public ::testing::TestWithParam<Codec>
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    QString marker() const { return h.window->bank()->content().first()->string(Station::Stat); }

    LogCapture log;
    Harness h;
};

TEST_P(Codecs, PlayFromALoopbackServer)
{
    const Codec codec = GetParam();
    const QByteArray audio = encoded(QString::fromLatin1(codec.fileName), codec.options);
    ASSERT_FALSE(audio.isEmpty()) << "ffmpeg made no " << codec.fileName;
    StreamServer server(audio, codec.type);
    server.setTitles({"Encoded Song"});
    h.startWith({radio(server.url(codec.stream ? "/tone.mp3?codec" : "/brief/tone.mp3?codec"))});
    h.window->bank()->setSelectionIndex(0);
    h.delegate->dial();

    ASSERT_TRUE(eventually([&] { return !log.texts().isEmpty(); }));
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(marker(), Station::Playing);
    if (codec.stream) {
        EXPECT_TRUE(eventually([&] { return h.window->titleLine()->text() == "Encoded Song"; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Codecs,
    ::testing::Values(
        Codec{"Mp3File", "a.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, "audio/mpeg", false},
        Codec{"Mp3WithTitles", "a.mp3", {"-c:a", "libmp3lame"}, "audio/mpeg", true},
        Codec{"AacLcFile", "a.aac", {"-c:a", "aac", "-b:a", "64k"}, "audio/aac", false},
        Codec{"AacLcWithTitles", "a.aac", {"-c:a", "aac"}, "audio/aacp", true},
        Codec{"OggVorbis", "a.ogg", {"-c:a", "libvorbis"}, "audio/ogg", false},
        Codec{"OggOpus", "a.opus", {"-c:a", "libopus"}, "audio/ogg", false},
        Codec{"OggFlac", "a.oga", {"-c:a", "flac"}, "audio/ogg", false},
        Codec{"RawFlac", "a.flac", {"-c:a", "flac"}, "audio/flac", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A machine without the decoder for a format: the stream fails, and the log names what is
// missing, in GStreamer's words.
TEST(MissingDecoder, FailsAndNamesTheDecoder)
{
    // Unranked, the decoder is never picked: to playbin, it is not there.
    qputenv("GST_PLUGIN_FEATURE_RANK", "vorbisdec:NONE,ivorbisdec:NONE,avdec_vorbis:NONE");
    qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true");
    const QByteArray audio = encoded(QStringLiteral("a.ogg"), {"-c:a", "libvorbis"});
    ASSERT_FALSE(audio.isEmpty());
    StreamServer server(audio, "audio/ogg");
    LogCapture log;
    Harness h;
    h.startWith({radio(server.url("/brief/tone.mp3?missing"))});
    h.window->bank()->setSelectionIndex(0);
    h.delegate->dial();

    ASSERT_TRUE(QTest::qWaitFor([&] { return log.texts().contains(FailedLine); }, 30000));
    const QStringList lines = log.texts();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith("missing decoder: ")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("Vorbis")) << lines.first().toStdString();
    EXPECT_EQ(lines.last(), FailedLine);
}
