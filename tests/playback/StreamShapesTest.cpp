#include "Eventually.h"
#include "FrontServer.h"
#include "Harness.h"
#include "LogCapture.h"
#include "NowPlaying.h"
#include "PrivateCa.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString Ready = QStringLiteral("status: ready");
const QString FailedLine = QStringLiteral("status: failed");

QVariantMap radio(const QString &uris)
{
    return {{Station::Name, QStringLiteral("Station")},
            {Station::Uris, uris},
            {Station::Kind, QStringLiteral("Rock")},
            {Station::Stat, QString()}};
}

// How long the main thread's event loop went without a turn, at worst, while it lives.
class LoopWatch
{
public:
    static constexpr int Tick = 5;

    LoopWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(Tick);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = qMax(m_worst, now - m_last - Tick);
            m_last = now;
        });
        m_clock.start();
        m_tick.start();
    }
    qint64 worst() const { return m_worst; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

} // namespace

// The real program playing from servers on the loopback that answer as real radio servers
// do, or break as real ones break, into a sink that keeps the pace of the sound.
class StreamShapes : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void SetUp() override
    {
        back.setTitles({"First Song"});
        back.setStationName("Loopback FM");
    }

    void launch(const QString &uris)
    {
        h.writeStore({{QStringLiteral("cast"), QVariantList{radio(uris)}}},
                     PropertyList::Format::Binary);
        h.start();
    }
    void play()
    {
        h.window->bank()->setSelectionIndex(0);
        h.delegate->dial();
    }
    NowPlaying *playing() const { return h.delegate->nowPlaying(); }
    QString marker() const { return h.window->bank()->content().first()->string(Station::Stat); }
    QString titleLine() const { return h.window->titleLine()->text(); }
    qsizetype logged(const QString &text) const { return log.texts().count(text); }
    // The window's first paints belong to start-up, not to playback: a watch of the main
    // thread starts after them.
    static void letStartUpSettle() { QTest::qWait(300); }

    StreamServer back;
    LogCapture log;
    Harness h;
};

struct Shape
{
    const char *name;
    // PlainToTls: a server without TLS that sends the client to one with TLS.
    enum { V4, V6, Tls, PlainToTls } front;
    const char *path;
    const char *userInfo = "";
};

void PrintTo(const Shape &shape, std::ostream *out)
{
    *out << shape.name;
}

class ServerShapes : public StreamShapes, public ::testing::WithParamInterface<Shape>
{
};

TEST_P(ServerShapes, StreamPlaysWithItsTitle)
{
    const Shape shape = GetParam();
    std::optional<PrivateCa> ca;
    std::optional<FrontServer::Tls> tls;
    if (shape.front == Shape::Tls || shape.front == Shape::PlainToTls) {
        ca.emplace();
        ASSERT_TRUE(ca->made());
        ASSERT_TRUE(ca->trustInThisProcess());
        tls = ca->server();
    }
    std::optional<FrontServer> secure;
    if (shape.front == Shape::PlainToTls)
        secure.emplace(back.port(), QHostAddress::LocalHost, tls);
    FrontServer front(
        back.port(),
        shape.front == Shape::V6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost,
        shape.front == Shape::Tls ? tls : std::nullopt, secure ? secure->url({}) : QString());
    const QString url =
        front.url(QString::fromLatin1(shape.path), QString::fromLatin1(shape.userInfo));
    launch(url);
    play();

    ASSERT_TRUE(eventually([&] { return logged(Ready) + logged(FailedLine) == 1; }));
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(marker(), Station::Playing);
    ASSERT_TRUE(eventually([&] { return titleLine() == "First Song"; }));
    EXPECT_EQ(h.window->titleLine()->toolTip(), "Loopback FM");
    // The station keeps the URL it was given, the user's name and password too.
    EXPECT_EQ(playing()->uris(), url);
    EXPECT_EQ(h.storedCast().value(0).toMap().value(Station::Uris).toString(), url);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ServerShapes,
    ::testing::Values(
        Shape{"Https", Shape::Tls, "/plain/tone.mp3?a"},
        Shape{"Ipv6Loopback", Shape::V6, "/plain/tone.mp3?a"},
        Shape{"ShoutcastStatusLine", Shape::V4, "/icy/tone.mp3?a"},
        Shape{"ChunkedBody", Shape::V4, "/chunked/tone.mp3?a"},
        Shape{"TenMovedPermanently", Shape::V4, "/moved/301/10/tone.mp3?a"},
        Shape{"Found", Shape::V4, "/moved/302/2/tone.mp3?a"},
        Shape{"TemporaryRedirect", Shape::V4, "/moved/307/2/tone.mp3?a"},
        Shape{"HttpsRedirected", Shape::Tls, "/moved/302/1/tone.mp3?a"},
        Shape{"MovedFromHttpToHttps", Shape::PlainToTls, "/moved/301/1/tone.mp3?a"},
        // The server lets only the right user and password through to the stream.
        Shape{"UserAndPassword", Shape::V4, "/auth/listener:secret/tone.mp3?a", "listener:secret"},
        // A space and an at sign, percent-encoded in the URL, reach the server
        // as they are.
        Shape{"PasswordWithReservedCharacters", Shape::V4,
              "/auth/listener:open%20sesame%401/tone.mp3?a", "listener:open%20sesame%401"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Fault
{
    const char *name;
    enum { V4, Stranger } front;
    const char *path;
    const char *userInfo = "";
};

void PrintTo(const Fault &fault, std::ostream *out)
{
    *out << fault.name;
}

class Faults : public StreamShapes, public ::testing::WithParamInterface<Fault>
{
};

TEST_P(Faults, StationIsMarkedFailedAndTheWindowKeepsAnswering)
{
    const Fault fault = GetParam();
    std::optional<PrivateCa> ca;
    std::optional<FrontServer::Tls> tls;
    if (fault.front == Fault::Stranger) {
        ca.emplace();
        ASSERT_TRUE(ca->made());
        ASSERT_TRUE(ca->trustInThisProcess());
        tls = ca->stranger();
    }
    FrontServer front(back.port(), QHostAddress::LocalHost, tls);
    launch(front.url(QString::fromLatin1(fault.path), QString::fromLatin1(fault.userInfo)));
    letStartUpSettle();
    LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    play();

    ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
    const qint64 failedAfter = clock.elapsed();
    EXPECT_EQ(marker(), Station::Failed);
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
    EXPECT_EQ(titleLine(), QString());
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);
    EXPECT_EQ(log.texts(), QStringList{FailedLine});
    // Only a stalled main thread could miss its turns this long; the figure itself is the
    // benchmark's to judge.
    EXPECT_LT(watch.worst(), 2000);
    std::cout << fault.name << ": failed after " << failedAfter << " ms, main thread stalled at "
              << "most " << watch.worst() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, Faults,
    ::testing::Values(
        Fault{"SilentServer", Fault::V4, "/silent"}, Fault{"Garbage", Fault::V4, "/garbage"},
        Fault{"NothingAfterTheHeaders", Fault::V4, "/headers"},
        Fault{"ClosedAfterTheHeaders", Fault::V4, "/hangup"},
        Fault{"EndlessNoise", Fault::V4, "/static"}, Fault{"CaptivePortal", Fault::V4, "/portal"},
        Fault{"RedirectLoop", Fault::V4, "/loop"},
        Fault{"WrongPassword", Fault::V4, "/auth/listener:secret/tone.mp3?a", "listener:wrong"},
        Fault{"NoPassword", Fault::V4, "/auth/listener:secret/tone.mp3?a"},
        Fault{"UntrustedCertificate", Fault::Stranger, "/plain/tone.mp3?a"}),
    [](const auto &info) { return std::string(info.param.name); });

// A stream that comes back and breaks again before it played steadily is asked for after
// longer and longer pauses, as one that stays away. GStreamer's HTTP source answers a drop by
// itself, at once, with one request that resumes from the byte it reached; a radio server
// refuses that, and from then on the player asks once per back-off step.
TEST_F(StreamShapes, ServerThatDropsEveryFewSecondsIsAskedAfterLongerAndLongerPauses)
{
    constexpr qint64 Drop = 2000;
    FrontServer front(back.port());
    launch(front.url(QStringLiteral("/flaky/%1/tone.mp3?a").arg(Drop)));
    letStartUpSettle();
    LoopWatch watch;
    play();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    QList<qsizetype> askedBeforeEach; // requests so far, at each coming back
    QObject::connect(playing(), &NowPlaying::stateChanged, [&](NowPlaying::State state) {
        if (state == NowPlaying::State::Playing)
            askedBeforeEach.append(front.requests().size());
    });
    ASSERT_TRUE(eventually([&] { return askedBeforeEach.size() == 3; }));
    const QList<qint64> times = front.requestTimes();
    qsizetype before = 1;
    qint64 step = 1000;
    for (qsizetype asked : std::as_const(askedBeforeEach)) {
        EXPECT_GE(asked - before, 1);
        EXPECT_LE(asked - before, 2);
        // From the request of the stream that dropped to the one that brought it back: the
        // time it played, then the pause. Timers may fire a little early; the machine's load
        // only makes the pauses longer.
        EXPECT_GE(times[asked - 1] - times[before - 1], (Drop + step) * 9 / 10)
            << "coming back after request " << before;
        before = asked;
        step *= 2;
    }
    EXPECT_EQ(log.texts(), QStringList{Ready});
    EXPECT_EQ(marker(), Station::Playing);
    // Only a stalled main thread could miss its turns this long.
    EXPECT_LT(watch.worst(), 2000);
    std::cout << "main thread stalled at most " << watch.worst() << " ms\n";
}

TEST_F(StreamShapes, ServerThatStaysDownIsAskedOncePerLongerAndLongerPause)
{
    FrontServer front(back.port());
    launch(front.url(QStringLiteral("/flaky/1500/tone.mp3?a")));
    play();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    back.setDown(true);
    // The first stream, then the tries of 1, 2 and 4 s after the drop.
    ASSERT_TRUE(eventually([&] { return front.requests().size() >= 5; }));
    QTest::qWait(500);
    const QList<qint64> times = front.requestTimes();
    // Timers may fire a little early; the machine's load only makes the pauses longer.
    qint64 step = 1000;
    for (qsizetype i = times.size() - 3; i < times.size(); ++i, step *= 2)
        EXPECT_GE(times[i] - times[i - 1], step * 9 / 10)
            << "between requests " << i << " and " << i + 1;
    EXPECT_EQ(playing()->state(), NowPlaying::State::Reconnecting);
    EXPECT_EQ(log.texts(), QStringList{Ready});
}

// Stopping, switching and quitting while a server holds the connection without a word: none
// waits for the server.
TEST_F(StreamShapes, SilentServerHoldsNothingUp)
{
    FrontServer front(back.port());
    h.writeStore({{QStringLiteral("cast"), QVariantList{radio(front.url(QStringLiteral("/silent"))),
                                                        radio(back.url("/tone.mp3?b"))}}},
                 PropertyList::Format::Binary);
    h.start();
    letStartUpSettle();
    LoopWatch watch;
    play();
    ASSERT_TRUE(eventually([&] { return front.requests().size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    h.delegate->dial(); // the station that opens: a stop
    const qint64 stopped = clock.elapsed();
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);

    play();
    ASSERT_TRUE(eventually([&] { return front.requests().size() == 2; }));
    h.window->bank()->setSelectionIndex(1);
    h.delegate->dial(); // another station
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(h.window->bank()->content().value(1)->string(Station::Stat), Station::Playing);

    play();
    ASSERT_TRUE(eventually([&] { return front.requests().size() == 3; }));
    clock.restart();
    h.quit();
    const qint64 quit = clock.elapsed();
    // Only a wait for the server could take this long.
    EXPECT_LT(stopped, 2000);
    EXPECT_LT(quit, 2000);
    EXPECT_LT(watch.worst(), 2000);
    std::cout << "stop " << stopped << " ms, quit " << quit << " ms, main thread stalled at most "
              << watch.worst() << " ms\n";
}
