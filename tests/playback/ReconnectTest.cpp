#include "Eventually.h"
#include "Harness.h"
#include "NowPlaying.h"
#include "Radio.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Ready = QStringLiteral("status: ready");

} // namespace

// The real program and its player, playing from a loopback server into a sink that keeps the
// pace of the sound; what the player hands to the pipeline is read back from the pipeline.
class Reconnect : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    NowPlaying *playing() const { return h.delegate->nowPlaying(); }
    QTimer *backOff() const { return playing()->findChild<QTimer *>(QStringLiteral("reconnect")); }
    void play(int row)
    {
        h.window->bank()->setSelectionIndex(row);
        h.delegate->dial();
    }
    qsizetype requested(const QString &url) const { return server.requests().count(target(url)); }

    // The next reconnection is due: its delay, once the timer was set for it.
    bool waitForBackOff() const
    {
        return eventually([&] { return backOff()->isActive() && backOff()->interval() > 0; });
    }
    // Lets the waiting reconnection happen now instead of after its delay.
    void fireBackOff() const { backOff()->start(0); }

    StreamServer server;
    Harness h;
};

TEST_F(Reconnect, SliderVolumeReachesThePipelineOnACubicScale)
{
    const QString url = server.url("/tone.mp3?volume");
    h.startWith({radio("A", url)});
    QSlider *slider = h.window->volumeSlider();
    slider->setValue(50);
    play(0);
    ASSERT_TRUE(eventually([&] {
        return playing()->state() == NowPlaying::State::Playing && SharedPlayer::get() &&
               SharedPlayer::get()->rate() == 1;
    }));
    const std::shared_ptr<Player> player = SharedPlayer::get();
    // Given at the start, before the stream came up.
    EXPECT_NEAR(player->outputVolume(), 0.125, 1e-9);

    struct Step
    {
        int slider;
        double factor;
    };
    // Equal steps of the slider are equal steps of loudness: the factor on the samples
    // grows with the cube, not in a straight line, and the ends are silence and unity.
    for (const Step step :
         {Step{0, 0}, Step{10, 0.001}, Step{25, 0.015625}, Step{80, 0.512}, Step{100, 1}}) {
        slider->setValue(step.slider);
        EXPECT_NEAR(player->outputVolume(), step.factor, 1e-9) << "slider at " << step.slider;
    }
}

TEST_F(Reconnect, DelaysDoubleUpToAMinuteAndStartOverAfterTheStreamCameBack)
{
    const QString url = server.url("/tone.mp3?backoff");
    h.startWith({radio("A", url)});
    play(0);
    ASSERT_TRUE(eventually([&] {
        return h.window->bank()->content().first()->string(Station::Stat) == Station::Playing;
    }));
    const std::shared_ptr<Player> player = SharedPlayer::get();

    server.setDown(true);
    server.cut();
    QList<int> delays;
    for (int step = 0; step < 9; ++step) {
        ASSERT_TRUE(waitForBackOff()) << "step " << step;
        EXPECT_EQ(playing()->state(), NowPlaying::State::Reconnecting);
        delays.append(backOff()->interval());
        const qsizetype before = requested(url);
        fireBackOff();
        // Each step asks the server once.
        ASSERT_TRUE(eventually([&] { return requested(url) > before; }));
        ASSERT_TRUE(waitForBackOff());
        EXPECT_EQ(requested(url), before + 1) << "step " << step;
    }
    EXPECT_EQ(delays, QList<int>({1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));

    // Back up: the stream comes back on the next attempt. A break before it has played
    // steadily keeps the long pause; once it has, the next break starts over.
    server.setDown(false);
    fireBackOff();
    ASSERT_TRUE(eventually([&] { return playing()->state() == NowPlaying::State::Playing; }));
    EXPECT_EQ(SharedPlayer::get(), player);
    EXPECT_FALSE(backOff()->isActive());
    server.cut();
    ASSERT_TRUE(waitForBackOff());
    EXPECT_EQ(backOff()->interval(), 60000);
    fireBackOff();
    ASSERT_TRUE(eventually([&] { return playing()->state() == NowPlaying::State::Playing; }));
    QTimer *steady = playing()->findChild<QTimer *>(QStringLiteral("steady"));
    ASSERT_TRUE(steady && steady->isActive());
    steady->start(0);
    ASSERT_TRUE(eventually([&] { return !steady->isActive(); }));
    server.cut();
    ASSERT_TRUE(waitForBackOff());
    EXPECT_EQ(backOff()->interval(), 1000);
}

TEST_F(Reconnect, StreamThatFallsSilentIsReconnected)
{
    // The time-out is shortened from its 10 s for the test (each case runs in a process of
    // its own).
    qputenv("VELMORA_SILENCE_SECONDS", "3");
    const QString url = server.url("/silent/tone.mp3?quiet");
    h.startWith({radio("A", url)});
    play(0);
    ASSERT_TRUE(eventually([&] {
        return h.window->bank()->content().first()->string(Station::Stat) == Station::Playing;
    }));
    // The connection stays open and sends nothing more: the player gives up on it and opens
    // the stream anew.
    ASSERT_TRUE(waitForBackOff());
    EXPECT_EQ(playing()->state(), NowPlaying::State::Reconnecting);
    const qsizetype before = requested(url);
    fireBackOff();
    ASSERT_TRUE(eventually([&] { return requested(url) == before + 1; }));
    ASSERT_TRUE(eventually([&] { return playing()->state() == NowPlaying::State::Playing; }));
}
