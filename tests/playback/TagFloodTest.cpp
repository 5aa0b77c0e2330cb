#include "Eventually.h"
#include "Harness.h"
#include "NowPlaying.h"
#include "Radio.h"
#include "StreamServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// This process's resident memory in KiB, as the kernel counts it.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The most resident memory seen while the event loop runs for this long.
qint64 peakWhilePlaying(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0;
    while (clock.elapsed() < milliseconds) {
        QTest::qWait(250);
        peak = qMax(peak, residentKiB());
    }
    return peak;
}

struct Flood
{
    const char *name;
    const char *path;
    // Whether each block brings a title of its own.
    bool changing;
};

void PrintTo(const Flood &flood, std::ostream *out)
{
    *out << flood.name;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

} // namespace

// A hostile server: one audio byte, then a metadata block as large as ICY allows, without
// end. The program plays it in bounded memory and shows the titles at a pace a reader can
// follow.
class TagFlood : public ::testing::TestWithParam<Flood>
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    NowPlaying *playing() const { return h.delegate->nowPlaying(); }
    QLabel *line() const { return h.window->titleLine(); }
    void play(int row)
    {
        h.window->bank()->setSelectionIndex(row);
        h.delegate->dial();
    }

    StreamServer server;
    Harness h;
};

TEST_P(TagFlood, PlaysInTheMemoryOfAnOrdinaryStream)
{
    const Flood flood = GetParam();
    server.setTitles({"Ordinary Song"});
    h.startWith({radio("Ordinary", server.url("/tone.mp3?ordinary")),
                 radio("Flood", server.url(QString::fromLatin1(flood.path)))});

    // The ordinary stream sets the measure: the program with GStreamer, its decoders and one
    // stream with titles.
    play(0);
    ASSERT_TRUE(eventually([&] { return line()->text() == "Ordinary Song"; }));
    const qint64 ordinary = peakWhilePlaying(5000);

    play(1);
    ASSERT_TRUE(eventually([&] {
        return line()->text().startsWith("The Same Song") || line()->text().startsWith("Song ");
    }));
    QSignalSpy titles(playing(), &NowPlaying::titleChanged);
    QElapsedTimer clock;
    clock.start();
    const qint64 flooded = peakWhilePlaying(30000);
    const qint64 seconds = clock.elapsed() / 1000 + 1;
    RecordProperty("ordinaryKiB", int(ordinary));
    RecordProperty("floodedKiB", int(flooded));

    // Within a fifth of the ordinary stream however long it floods: no message of the
    // pipeline kept, no read of megabytes, no one-byte buffers, no libav mapped by the type
    // finders. Under a sanitizer, memory is the sanitizer's.
    if (!underSanitizer) {
        EXPECT_LE(flooded, ordinary * 6 / 5) << "KiB resident: " << ordinary << " then " << flooded;
    }
    EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);
    if (flood.changing) {
        // New titles keep coming through, newest first, but a few a second at most.
        EXPECT_GE(titles.size(), 2);
        EXPECT_LE(titles.size(), seconds * 5);
        EXPECT_TRUE(line()->text().startsWith("Song "));
    } else {
        EXPECT_EQ(titles.size(), 0);
        EXPECT_TRUE(line()->text().startsWith("The Same Song"));
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, TagFlood,
                         ::testing::Values(Flood{"Repeating", "/flood/same", false},
                                           Flood{"EverChanging", "/flood/changing", true}),
                         [](const auto &info) { return std::string(info.param.name); });
