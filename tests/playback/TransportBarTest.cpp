/*
 * Runs the whole program against a loopback server and checks the transport row through play,
 * switch, stop, failure and reconnect. Each test clicks the real button and reads labels, tooltip
 * and icon back from the window. What the click itself decides is checked at once; what hangs on
 * the stream is polled with eventually(), since the server answers on a thread of its own. Server
 * settings must be in place before the stream they are meant for opens.
 */
#include "Eventually.h"
#include "Harness.h"
#include "Localization.h"
#include "Radio.h"
#include "StreamServer.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The row under the table as the user sees it while the real program plays from a loopback
// server: the button, the station's name, the stream's title.
class TransportBarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void SetUp() override
    {
        server.setTitles({"First Song"});
        server.setStationName("Loopback FM");
        h.startWith({radio("Alpha", tone("a")), radio("Beta", tone("b"))});
        // The icons come once the window has painted.
        ASSERT_TRUE(eventually([&] { return !button()->icon().isNull(); }));
    }

    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    QToolButton *button() const { return h.window->playButton(); }
    QString station() const { return h.window->stationLine()->text(); }
    QString title() const { return h.window->titleLine()->text(); }
    QString tip() const { return button()->defaultAction()->toolTip(); }
    // Copies of one icon share a cache key, so equal keys mean the button is back to the very icon
    // seen earlier, with no pixels compared.
    qint64 icon() const { return button()->icon().cacheKey(); }
    void play(int row)
    {
        h.window->bank()->setSelectionIndex(row);
        button()->click();
    }

    // Declared before the harness, so it is built first and destroyed last: the program does not
    // outlive the server it plays from.
    StreamServer server;
    Harness h;
};

TEST_F(TransportBarTest, FollowsPlaySwitchAndStop)
{
    const qint64 playIcon = icon();
    EXPECT_EQ(button()->defaultAction(), h.window->dialAction());
    EXPECT_EQ(tip(), "Play");
    EXPECT_EQ(station(), QString());

    play(0);
    // Named while it opens, before the stream has said anything.
    EXPECT_EQ(station(), "Alpha");
    EXPECT_EQ(tip(), "Stop");
    EXPECT_NE(icon(), playIcon);
    ASSERT_TRUE(eventually([&] { return title() == "First Song"; }));
    EXPECT_EQ(station(), "Alpha");

    // A rename of the station that plays shows at once.
    h.window->bank()->setValue(h.window->bank()->content().at(0), Station::Name, "Alpha Radio");
    EXPECT_EQ(station(), "Alpha Radio");

    // Applies only to streams opened from now on, so this title can reach the row only through
    // Beta's stream.
    server.setTitles({"Other Song"});
    play(1);
    EXPECT_EQ(station(), "Beta");
    EXPECT_EQ(tip(), "Stop");
    ASSERT_TRUE(eventually([&] { return title() == "Other Song"; }));

    play(1); // the station that plays: the button stops it
    EXPECT_EQ(station(), QString());
    EXPECT_EQ(title(), QString());
    EXPECT_EQ(tip(), "Play");
    EXPECT_EQ(icon(), playIcon);
}

TEST_F(TransportBarTest, FailureLeavesNothingPlaying)
{
    server.setDown(true);
    const qint64 playIcon = icon();
    play(0);
    EXPECT_EQ(station(), "Alpha");
    ASSERT_TRUE(eventually([&] {
        return h.window->bank()->content().at(0)->string(Station::Stat) == Station::Failed;
    }));
    EXPECT_TRUE(eventually([&] { return station().isEmpty(); }));
    EXPECT_EQ(tip(), "Play");
    EXPECT_EQ(icon(), playIcon);
}

TEST_F(TransportBarTest, ReconnectingKeepsTheStationAndTheStopButton)
{
    play(0);
    ASSERT_TRUE(eventually([&] { return title() == "First Song"; }));
    const qint64 stopping = icon();
    // Down before the cut: the other way round, a quick retry could get a stream and the
    // reconnecting text might never be seen.
    server.setDown(true);
    server.cut();
    ASSERT_TRUE(eventually([&] { return title() == Localization::string("Reconnecting…"); }));
    EXPECT_EQ(station(), "Alpha");
    EXPECT_EQ(tip(), "Stop");
    EXPECT_EQ(icon(), stopping);

    server.setDown(false);
    server.setTitles({"Back Again"});
    ASSERT_TRUE(eventually([&] { return title() == "Back Again"; }));
    EXPECT_EQ(station(), "Alpha");
    button()->click();
    EXPECT_EQ(station(), QString());
    EXPECT_EQ(tip(), "Play");
}
