/*
 * Drives the whole program against a loopback stream server and checks what it tells about the
 * playing stream: title, station name, volume and state. A test sets up the server, launches the
 * program with its stations, plays a row and then waits for the label, the log or the state to
 * follow. What arrives from the stream is waited for, while what a command must do at once is
 * checked without waiting. The later tests break the connection and count requests at the server,
 * to tell a reconnection from a new start or from no attempt at all.
 */
#include "NowPlaying.h"
#include "Eventually.h"
#include "Harness.h"
#include "Localization.h"
#include "LogCapture.h"
#include "Radio.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

const QString Ready = QStringLiteral("status: ready");
const QString FailedLine = QStringLiteral("status: failed");
const QByteArray Name = QByteArrayLiteral("Loopback FM");

} // namespace

// The real program playing ICY streams from a loopback server into a sink that keeps the pace
// of the sound.
class NowPlayingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    // Defaults that a test can replace before it plays a station.
    void SetUp() override
    {
        server.setTitles({"First Song", "Second Song"});
        server.setStationName(Name);
    }

    // The stations go in under "cast" after the other entries, so they win over an entry of that
    // name in the second argument.
    void launch(const QVariantList &stations, const QVariantMap &more = {})
    {
        QVariantMap store = more;
        store.insert(QStringLiteral("cast"), stations);
        h.writeStore(store, PropertyList::Format::Binary);
        h.start();
    }

    // The query sets stations apart: tone("a") and tone("b") ask for the same path but are
    // different targets, so their requests can be counted separately.
    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    ArrayController *bank() const { return h.window->bank(); }
    NowPlaying *playing() const { return h.delegate->nowPlaying(); }
    QLabel *line() const { return h.window->titleLine(); }
    QSlider *slider() const { return h.window->volumeSlider(); }
    // Acts as a click on play does: on a station that is already playing it is a stop.
    void play(int row)
    {
        bank()->setSelectionIndex(row);
        h.delegate->dial();
    }
    qsizetype logged(const QString &text) const { return log.texts().count(text); }
    // Counts requests for exactly this target, query included, whether or not the server was down
    // when they came.
    qsizetype requested(const QString &url) const { return server.requests().count(target(url)); }
    QVariant storedVolume() { return h.stored().value(QStringLiteral("volume")); }

    // Longer than the first back-off, for what must not happen after it.
    static void pastFirstBackOff() { QTest::qWait(2500); }

    // Members go in reverse order, so the harness is gone first and the server and the log capture
    // outlast it.
    StreamServer server;
    LogCapture log;
    Harness h;
};

TEST_F(NowPlayingTest, TitleShowsOncePerChangeWithTheStationNameInItsToolTip)
{
    launch({radio("A", tone("a"))});
    // Attached before anything plays, so the first title cannot slip past the count.
    QSignalSpy titles(playing(), &NowPlaying::titleChanged);
    play(0);
    // Playing is the state as soon as the command is given, before any sound or title has arrived.
    EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);

    ASSERT_TRUE(eventually([&] { return line()->text() == "First Song"; }));
    EXPECT_EQ(line()->toolTip(), QString::fromLatin1(Name));
    EXPECT_EQ(playing()->stationName(), QString::fromLatin1(Name));
    EXPECT_EQ(playing()->uris(), tone("a"));
    // The first title came in eight blocks, and with more tags besides: told once.
    ASSERT_TRUE(eventually([&] { return line()->text() == "Second Song"; }));
    // Exactly two signals for two titles: repeated or unrelated tags must not tell the same title
    // again.
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(titles.value(0).value(0).toString(), "First Song");
    EXPECT_EQ(titles.value(1).value(0).toString(), "Second Song");
    EXPECT_EQ(log.texts(), QStringList{Ready});
}

TEST_F(NowPlayingTest, TitleLineClearsWhenAnotherStationStartsAndOnStop)
{
    launch({radio("A", tone("a")), radio("B", tone("b"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return line()->text() == "First Song"; }));

    // Changed before the second station is played, so its stream brings these and the two stations
    // can be told apart.
    server.setTitles({"Other Show"});
    server.setStationName("Other FM");
    play(1);
    // Checked without waiting: the play command itself clears the line, so the old title does not
    // stand there until the new stream brings one.
    EXPECT_EQ(line()->text(), QString());
    EXPECT_EQ(line()->toolTip(), QString());
    ASSERT_TRUE(eventually([&] { return line()->text() == "Other Show"; }));
    EXPECT_EQ(line()->toolTip(), "Other FM");
    EXPECT_EQ(playing()->uris(), tone("b"));

    play(1); // the station that plays: a stop
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
    EXPECT_EQ(line()->text(), QString());
    EXPECT_EQ(line()->toolTip(), QString());
    EXPECT_EQ(playing()->title(), QString());
    EXPECT_EQ(playing()->uris(), QString());
    // Tags on their way when the stream stopped bring nothing back.
    QTest::qWait(500);
    EXPECT_EQ(line()->text(), QString());
}

TEST_F(NowPlayingTest, StationNameThatLooksLikeMarkupIsShownAsText)
{
    server.setStationName("<b>Bold</b> & Loud");
    launch({radio("A", tone("a"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return !playing()->stationName().isEmpty(); }));
    EXPECT_EQ(playing()->stationName(), "<b>Bold</b> & Loud");
    // A tool tip that looks like rich text would be rendered as such, so the name is escaped and
    // wrapped in a qt element. A plain name such as Loopback FM is shown unwrapped, as the first
    // test expects.
    EXPECT_EQ(line()->toolTip(), "<qt>&lt;b&gt;Bold&lt;/b&gt; &amp; Loud</qt>");
    EXPECT_EQ(line()->textFormat(), Qt::PlainText);
}

TEST_F(NowPlayingTest, VolumeIsAppliedToEveryPlayerAndRememberedAcrossARestart)
{
    launch({radio("A", tone("a")), radio("B", tone("b"))});
    EXPECT_EQ(slider()->value(), 100);
    EXPECT_EQ(playing()->volume(), 1.0);

    // Set while nothing plays: 40 on the slider is 0.4, and the player started afterwards has to
    // take it over.
    slider()->setValue(40);
    EXPECT_DOUBLE_EQ(playing()->volume(), 0.4);
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_DOUBLE_EQ(SharedPlayer::get()->volume(), 0.4);
    // The player that plays follows the slider.
    slider()->setValue(70);
    EXPECT_DOUBLE_EQ(SharedPlayer::get()->volume(), 0.7);
    play(1);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 2; }));
    // The second station's player starts with the volume last set, not with full volume or the 0.4
    // from the beginning.
    EXPECT_DOUBLE_EQ(SharedPlayer::get()->volume(), 0.7);
    EXPECT_DOUBLE_EQ(storedVolume().toDouble(), 0.7);

    // The restart reads the volume back from the store. The log capture goes on through it, so the
    // next start is the third Ready line, not the first.
    h.quit();
    h.start();
    EXPECT_EQ(slider()->value(), 70);
    EXPECT_DOUBLE_EQ(playing()->volume(), 0.7);
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 3; }));
    EXPECT_DOUBLE_EQ(SharedPlayer::get()->volume(), 0.7);
}

TEST_F(NowPlayingTest, VolumeSetElsewhereMovesTheSliderAndKeepsItsValue)
{
    launch({radio("A", tone("a"))});
    playing()->setVolume(0.375);
    // 0.375 is 37.5 on the slider's scale and rounds to 38. The slider's move must not come back
    // as 0.38, so the exact value is checked in the player state and in the store.
    EXPECT_EQ(slider()->value(), 38);
    EXPECT_DOUBLE_EQ(playing()->volume(), 0.375);
    EXPECT_DOUBLE_EQ(storedVolume().toDouble(), 0.375);
    // 3 is held to the upper end, 1.0, and the NaN that follows leaves it there.
    playing()->setVolume(3);
    EXPECT_EQ(playing()->volume(), 1.0);
    playing()->setVolume(std::nan(""));
    EXPECT_EQ(playing()->volume(), 1.0);
}

TEST_F(NowPlayingTest, KeysAndWheelChangeTheVolume)
{
    launch({radio("A", tone("a"))}, {{QStringLiteral("volume"), 0.5}});
    ASSERT_EQ(slider()->value(), 50);
    h.window->activateWindow();
    QApplication::setActiveWindow(h.window);
    // From the table, which has the focus, as from anywhere in the window.
    ASSERT_TRUE(h.window->table()->hasFocus());
    // A key press moves the slider by 5: 50 goes down to 45, then twice up to 55.
    QTest::keyClick(h.window->table(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(slider()->value(), 45);
    QTest::keyClick(h.window->table(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(h.window->table(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(slider()->value(), 55);
    EXPECT_DOUBLE_EQ(storedVolume().toDouble(), 0.55);

    // 120 is the angle Qt reports for one notch of an ordinary wheel; a positive number turns it
    // up.
    auto wheel = [&](int notches) {
        const QPointF at = QPointF(slider()->rect().center());
        QWheelEvent event(at, slider()->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider(), &event);
    };
    wheel(1);
    const int up = slider()->value();
    // How far a notch goes can depend on the system's settings, so the direction is checked and
    // not the amount. One notch up and two down end one notch below 55.
    EXPECT_GT(up, 55);
    wheel(-2);
    EXPECT_LT(slider()->value(), 55);
    // Whatever the step was, volume and slider must still agree.
    EXPECT_DOUBLE_EQ(playing()->volume(), slider()->value() / 100.0);

    // The ends hold.
    slider()->setValue(100);
    QTest::keyClick(h.window->table(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(slider()->value(), 100);
    // From 2 a step of 5 would lead to -3; the slider stops at 0 instead.
    slider()->setValue(2);
    QTest::keyClick(h.window->table(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(slider()->value(), 0);
    EXPECT_EQ(playing()->volume(), 0.0);
}

// A value as it may stand in the store, and the slider position it must lead to; the expected
// volume is that position divided by 100.
struct StoredVolume
{
    const char *name;
    QVariant value;
    int slider;
};

void PrintTo(const StoredVolume &stored, std::ostream *out)
{
    *out << stored.name;
}

class StoredVolumes : public NowPlayingTest, public ::testing::WithParamInterface<StoredVolume>
{
};

TEST_P(StoredVolumes, AreReadAsANumberFromZeroToOne)
{
    launch({radio("A", tone("a"))}, {{QStringLiteral("volume"), GetParam().value}});
    EXPECT_EQ(slider()->value(), GetParam().slider);
    EXPECT_DOUBLE_EQ(playing()->volume(), GetParam().slider / 100.0);
    // An unusable volume must not cost the user the rest of the store: the station is still
    // listed.
    EXPECT_EQ(h.shownNames(), QStringList{"A"});
}

// Numbers out of range go to the nearer end, so 2.5 gives 100 and -1.0 gives 0. What is not a
// number gives full volume, even a list that holds 0.5.
INSTANTIATE_TEST_SUITE_P(Store, StoredVolumes,
                         ::testing::Values(StoredVolume{"Quarter", 0.25, 25},
                                           StoredVolume{"Silent", 0, 0},
                                           StoredVolume{"WholeNumber", 1, 100},
                                           StoredVolume{"Above", 2.5, 100},
                                           StoredVolume{"Below", -1.0, 0},
                                           StoredVolume{"Text", QStringLiteral("loud"), 100},
                                           StoredVolume{"List", QVariantList{0.5}, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NowPlayingTest, StreamKilledOnTheServerComesBackByItself)
{
    launch({radio("A", tone("a"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return line()->text() == "First Song"; }));
    // Held so that it can be compared after the reconnection, which must reuse this player and not
    // make another.
    const std::shared_ptr<Player> player = SharedPlayer::get();

    // Gone, and still down when the first reconnection comes.
    server.setDown(true);
    // The server is down before the stream is cut; the other way round, a quick reconnection could
    // be answered in between.
    server.cut();
    ASSERT_TRUE(
        eventually([&] { return line()->text() == Localization::string("Reconnecting…"); }));
    EXPECT_EQ(playing()->state(), NowPlaying::State::Reconnecting);
    EXPECT_EQ(line()->toolTip(), QString::fromLatin1(Name));
    // GStreamer's source asks once more by itself before it gives up; what comes after is
    // the reconnecting.
    const qsizetype before = requested(tone("a"));
    ASSERT_TRUE(eventually([&] { return requested(tone("a")) == before + 1; }));
    // Refused: it goes on trying, still playing as far as the play command is concerned.
    EXPECT_EQ(playing()->state(), NowPlaying::State::Reconnecting);
    // The rate says what was asked for, not whether sound comes: it stays at 1 while the player
    // waits for its stream.
    EXPECT_EQ(player->rate(), 1.0f);

    server.setDown(false);
    server.setTitles({"Back Again"});
    ASSERT_TRUE(eventually([&] { return line()->text() == "Back Again"; }));
    EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);
    // One request was refused and the next one succeeded, so the count is two above the number
    // taken before.
    EXPECT_EQ(requested(tone("a")), before + 2);
    // One open stream, so the reconnection left no second connection behind.
    EXPECT_EQ(server.openStreams(), QStringList{target(tone("a"))});
    // The same player got its stream back: no start, no notice, no log line, no marker.
    EXPECT_EQ(SharedPlayer::get(), player);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(bank()->content().first()->string(Station::Stat), Station::Playing);

    // Back, it plays and stops as any stream.
    h.delegate->dial();
    // One command is enough to stop, which shows that the reconnected stream still counts as
    // playing.
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
}

TEST_F(NowPlayingTest, RadioStreamThatTheServerEndsIsOpenedAgain)
{
    const QString once = server.url("/once/tone.mp3?a");
    launch({radio("A", once)});
    // Attached before the play command, so the Playing state that it sets is the first one
    // recorded.
    QSignalSpy states(playing(), &NowPlaying::stateChanged);
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    ASSERT_TRUE(eventually([&] { return requested(once) >= 2 && states.size() >= 3; }));
    QList<NowPlaying::State> seen;
    for (const QList<QVariant> &state : std::as_const(states))
        seen.append(state.value(0).value<NowPlaying::State>());
    // The reopened stream may end as well and add more states while the test looks, so the
    // comparison stops after the first three.
    EXPECT_EQ(seen.mid(0, 3), QList({NowPlaying::State::Playing, NowPlaying::State::Reconnecting,
                                     NowPlaying::State::Playing}));
    EXPECT_EQ(log.texts(), QStringList{Ready});
}

// The command that arrives while the player waits to reconnect: a stop of the same station or the
// start of another.
struct Interruption
{
    const char *name;
    enum { Stop, OtherStation } by;
};

void PrintTo(const Interruption &interruption, std::ostream *out)
{
    *out << interruption.name;
}

class BackOff : public NowPlayingTest, public ::testing::WithParamInterface<Interruption>
{
};

TEST_P(BackOff, EndsWithTheNextPlayCommand)
{
    // The second station is one that fails to play, so that nothing is left open at the end in
    // either case.
    launch({radio("A", tone("a")), radio("B", server.url("/noise"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    const std::shared_ptr<Player> player = SharedPlayer::get();
    // The server stays up, so a reconnection that was wrongly left pending would succeed and show
    // in the counts below.
    server.cut();
    ASSERT_TRUE(eventually([&] { return playing()->state() == NowPlaying::State::Reconnecting; }));
    // Taken once the state is Reconnecting, as the base for showing that no further request
    // follows.
    const qsizetype before = requested(tone("a"));

    if (GetParam().by == Interruption::Stop) {
        // The station is still selected, so dialling it again is a stop, although no sound comes
        // at the moment.
        h.delegate->dial();
        EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
        EXPECT_EQ(player->rate(), 0.0f);
    } else {
        play(1);
        EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);
        ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
        // The failure and the player's halt come as two notices from GStreamer's thread.
        EXPECT_TRUE(eventually([&] { return playing()->state() == NowPlaying::State::Stopped; }));
    }
    EXPECT_EQ(line()->text(), QString());
    pastFirstBackOff();
    // No request came in the time in which the first reconnection would have fallen due, so the
    // command called it off.
    EXPECT_EQ(requested(tone("a")), before);
    EXPECT_EQ(server.openStreams(), QStringList());
    EXPECT_EQ(line()->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Commands, BackOff,
                         ::testing::Values(Interruption{"Stop", Interruption::Stop},
                                           Interruption{"OtherStation",
                                                        Interruption::OtherStation}),
                         [](const auto &info) { return std::string(info.param.name); });

// Reconnecting is for streams that have played. A first connection that fails ends as Failed in
// the list and Stopped in the player state.
TEST_F(NowPlayingTest, StreamThatNeverCameUpIsNotRetried)
{
    server.setDown(true);
    launch({radio("A", tone("a"))});
    play(0);
    ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
    EXPECT_EQ(bank()->content().first()->string(Station::Stat), Station::Failed);
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);

    // It would come up now, if it were tried again.
    server.setDown(false);
    pastFirstBackOff();
    // The one request is the first, refused attempt; the wait went past the first back-off with
    // the server up again.
    EXPECT_EQ(requested(tone("a")), 1);
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
    EXPECT_EQ(line()->text(), QString());
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);
    // One failure and nothing after it: neither a later start nor a second failure was logged.
    EXPECT_EQ(log.texts(), QStringList{FailedLine});
}
