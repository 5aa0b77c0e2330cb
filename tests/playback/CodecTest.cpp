#include "Eventually.h"
#include "Fixtures.h"
#include "Harness.h"
#include "LogCapture.h"
#include "NowPlaying.h"
#include "StreamServer.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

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

// The sound that reached the sink, as 16-bit mono samples at 44.1 kHz: the sink of the tests
// below converts whatever the decoder gives to that, and writes it into a file.
constexpr int SinkRate = 44100;

QByteArray sinkInto(const QString &path)
{
    return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=" +
           QByteArray::number(SinkRate) + " ! filesink sync=true location=" + path.toUtf8();
}

struct Sound
{
    double level; // the root mean square, of full scale
    double hertz; // from the sign changes
};

// Of the samples from 0.1 s on, past the silence that encoders put before the first frame.
Sound heard(const QByteArray &pcm)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const qsizetype from = SinkRate / 10;
    if (count <= from + 1)
        return {0, 0};
    double sum = 0;
    int changes = 0;
    for (qsizetype i = from; i < count; ++i) {
        sum += double(samples[i]) * samples[i];
        changes += (samples[i] < 0) != (samples[i - 1] < 0);
    }
    const double seconds = double(count - from) / SinkRate;
    return {std::sqrt(sum / double(count - from)) / 32768, changes / 2 / seconds};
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
    // A file of the fixtures folder, for a format that ffmpeg cannot make, in place of
    // fileName and options.
    const char *fixture = nullptr;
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

// Each common format, made at test time (or a fixture) and played by the real program from a
// loopback server into a sink that keeps the pace of the sound: coming up means GStreamer found
// a decoder for it, and the sound that reached the sink is the tone, at its own pitch.
class Codecs : public ::testing::TestWithParam<Codec>
{
protected:
    QString marker() const { return h.window->bank()->content().first()->string(Station::Stat); }

    LogCapture log;
    Harness h;
};

TEST_P(Codecs, PlayFromALoopbackServer)
{
    const Codec codec = GetParam();
    const QByteArray audio = codec.fixture
                                 ? fixture(codec.fixture)
                                 : encoded(QString::fromLatin1(codec.fileName), codec.options);
    ASSERT_FALSE(audio.isEmpty()) << "no " << codec.fileName;
    QTemporaryDir dir;
    const QString pcmPath = dir.filePath(QStringLiteral("sink.pcm"));
    qputenv("VELMORA_AUDIO_SINK", sinkInto(pcmPath));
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
    // Half a second of sound past the encoder's silence.
    QFile pcm(pcmPath);
    ASSERT_TRUE(eventually([&] { return pcm.size() >= SinkRate * 2 * 6 / 10; }));
    ASSERT_TRUE(pcm.open(QIODevice::ReadOnly));
    const Sound sound = heard(pcm.readAll());
    // The tone is made at an eighth of full scale.
    EXPECT_GT(sound.level, 0.03);
    EXPECT_NEAR(sound.hertz, 440, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Codecs,
    ::testing::Values(
        Codec{"Mp3File", "a.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, "audio/mpeg", false},
        Codec{"Mp3WithTitles", "a.mp3", {"-c:a", "libmp3lame"}, "audio/mpeg", true},
        Codec{"AacLcFile", "a.aac", {"-c:a", "aac", "-b:a", "64k"}, "audio/aac", false},
        Codec{"AacLcWithTitles", "a.aac", {"-c:a", "aac"}, "audio/aacp", true},
        // ffmpeg has no HE-AAC encoder: these were made from the same tone (as a WAV file, mono
        // and stereo) by fdkaac 1.0.0 on libfdk-aac 2.0.2, `fdkaac -f 2 -p 5 -b 32000` (SBR)
        // and `-p 29 -b 24000` (SBR and parametric stereo).
        Codec{"HeAacFile", "he-aac.aac", {}, "audio/aac", false, "he-aac.aac"},
        Codec{"HeAacWithTitles", "he-aac.aac", {}, "audio/aacp", true, "he-aac.aac"},
        Codec{"HeAacV2File", "he-aac-v2.aac", {}, "audio/aac", false, "he-aac-v2.aac"},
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
