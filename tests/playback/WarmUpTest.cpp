#include "Eventually.h"
#include "FirstPaint.h"
#include "Harness.h"
#include "LogCapture.h"
#include "Radio.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <gtest/gtest.h>

namespace {

const QString Ready = QStringLiteral("status: ready");

// GStreamer is started on the thread of the starts once the window has painted; what is
// asked for right then, while it starts, waits behind it. Each test is a fresh process, so
// GStreamer is not started before.
class WarmUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true");
        h.writeStore({{QStringLiteral("cast"), QVariantList{radio(QStringLiteral("Early"), url)}}},
                     PropertyList::Format::Binary);
        h.start();
        h.window->bank()->setSelectionIndex(0);
    }
    // Given after the program's own works, the first of which sets GStreamer starting.
    void whileGStreamerStarts(const std::function<void()> &commands)
    {
        bool given = false;
        afterFirstPaint(h.window->table()->viewport(), [&] {
            commands();
            given = true;
        });
        ASSERT_TRUE(eventually([&] { return given; }));
    }
    QString marker() const { return h.window->bank()->content().first()->string(Station::Stat); }

    StreamServer server;
    const QString url = server.url(QStringLiteral("/tone.mp3?early"));
    LogCapture log;
    Harness h;
};

TEST_F(WarmUp, APlayAskedForWhileGStreamerStartsComesUpOnce)
{
    whileGStreamerStarts([this] { h.delegate->dial(); });

    ASSERT_TRUE(eventually([&] { return log.texts().contains(Ready); }));
    EXPECT_EQ(marker(), Station::Playing);
    EXPECT_EQ(log.texts().count(Ready), 1);
    EXPECT_FALSE(log.texts().contains(QStringLiteral("status: failed")));
    EXPECT_EQ(server.requests(), QStringList{target(url)});
}

TEST_F(WarmUp, AStopGivenBeforeTheStreamCouldOpenLeavesNothingPlaying)
{
    whileGStreamerStarts([this] {
        h.delegate->dial();
        h.delegate->stopPlaying();
    });
    h.delegate->playback()->waitForStarts();
    EXPECT_FALSE(SharedPlayer::get());
    EXPECT_TRUE(server.requests().isEmpty());

    // Nothing playing, the play command starts the station (it would stop a stream that
    // had come up regardless).
    h.delegate->dial();
    ASSERT_TRUE(eventually([&] { return log.texts().contains(Ready); }));
    EXPECT_EQ(marker(), Station::Playing);
    EXPECT_EQ(SharedPlayer::get()->rate(), 1.0f);
    EXPECT_EQ(server.requests(), QStringList{target(url)});
}

} // namespace
