/*
 * Tests the program's MPRIS player from outside and inside at once: commands go in through
 * playerctl or raw bus calls, and the results are read from the program's own objects, from the
 * bus and from the requests the stream server noted. Program, server and listener all live in this
 * one process, so whatever waits for a bus answer has to poll with eventually() instead of
 * blocking. The last two tests run the executable as a process of its own, to check a second
 * instance and a start without a session bus.
 */
#include "MediaControls.h"
#include "Eventually.h"
#include "Harness.h"
#include "Radio.h"
#include "StreamServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A program of the desktop run to its end while this process goes on serving the bus.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A blocking wait would deadlock: the program run here waits for answers that only this thread
    // can give.
    eventually([&] { return process.state() == QProcess::NotRunning; });
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString playerctl(const QStringList &arguments)
{
    return run(QStringLiteral("playerctl"),
               QStringList{QStringLiteral("-p"), QStringLiteral("velmora")} + arguments);
}

// Another client of the bus, as a shell's applet is: it hears the player's signals.
class Listener : public QObject
{
    Q_OBJECT

public:
    // A connection with a name of its own is separate from the program's, so calls and signals
    // really cross the bus. The name is shared by all listeners, so only one should exist at a
    // time.
    Listener()
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                            QStringLiteral("listener")))
    {
        // The empty service name accepts the signal from whichever sender has this object path.
        // The slot is found by its text signature, which must stay in step with changed().
        bus.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                    QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(changed(QString, QVariantMap, QStringList)));
    }
    // Closes the named connection, so that the next listener opens a fresh one instead of being
    // handed this one again.
    ~Listener() override { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); }

    // The player's properties as the bus gives them. Asked without blocking: the player
    // answers from this very thread.
    QVariantMap player() const
    {
        // The call has finished when ask() returns normally, so value() need not block; an error
        // reply yields an empty map.
        return QDBusPendingReply<QVariantMap>(ask(QStringLiteral("GetAll"), {PlayerInterface}))
            .value();
    }
    void setVolume(double volume) const
    {
        // Set expects a D-Bus variant as its third argument. Without the QDBusVariant wrapper the
        // volume would go out as a bare double and the call would have another signature.
        ask(QStringLiteral("Set"),
            {PlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(volume))});
    }

    QDBusConnection bus;
    QDBusPendingCall ask(const QString &method, const QVariantList &arguments) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.velmora"),
            QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), method);
        message.setArguments(arguments);
        QDBusPendingCall call = bus.asyncCall(message);
        // The reply can only come while events are processed, because the player that answers
        // lives in this thread.
        eventually([&] { return call.isFinished(); });
        return call;
    }

    // The values of each property, in the order they changed.
    QMap<QString, QVariantList> seen;

public Q_SLOTS:
    void changed(const QString &interface, const QVariantMap &values, const QStringList &)
    {
        // The signal is shared by all interfaces at this path and names the one it speaks of.
        if (interface != PlayerInterface)
            return;
        // Values are appended, not replaced, so a property signalled twice with the same value
        // shows up twice; EveryChangeIsSignalled depends on that.
        for (auto it = values.begin(); it != values.end(); ++it)
            seen[it.key()].append(it.value());
    }
};

QVariantMap metadataOf(const QVariant &value)
{
    // A map nested in a variant arrives still marshalled as a QDBusArgument, which a plain toMap()
    // would not unpack.
    return qdbus_cast<QVariantMap>(value);
}

QString trackIdOf(const QVariantMap &metadata)
{
    return metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
}

} // namespace

// The real program in this process on a private session bus, played from a loopback server
// and controlled by Debian's MPRIS client.
class MediaControlsTest : public ::testing::Test
{
protected:
    // fakesink throws the sound away, so no audio device is needed; sync=true makes it keep to the
    // stream's clock instead of swallowing data at full speed.
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty())
            << "the tests run on a session bus of their own";
        server.setTitles({"First Song", "Second Song"});
        server.setStationName("Loopback FM");
    }

    void launch(const QVariantList &stations)
    {
        h.writeStore({{QStringLiteral("cast"), stations}}, PropertyList::Format::Binary);
        h.start();
        ASSERT_EQ(h.program->controls.busName(), "org.mpris.MediaPlayer2.velmora");
    }

    // The query only tells stations apart: all of them play the same path. tone() is the full
    // address a station stores, target() the part the server's request list is searched for.
    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    QString target(const QString &query) const { return "/tone.mp3?" + query; }
    ArrayController *bank() const { return h.window->bank(); }
    NowPlaying *playing() const { return h.delegate->nowPlaying(); }
    QString marker(int row) const { return bank()->content().at(row)->string(Station::Stat); }
    // Runs playerctl afresh at each poll, so it sees the status as an outside client does, not as
    // the program's objects hold it.
    bool status(const QString &text)
    {
        return eventually([&] { return playerctl({"status"}) == text; });
    }

    // Declared before the harness and so destroyed after it: the server outlives the program that
    // streams from it.
    StreamServer server;
    Harness h;
};

TEST_F(MediaControlsTest, PlayPauseAndStopPlayTheSelectedStationWithItsTitleOnTheBus)
{
    launch({radio("A", tone("a"))});
    Listener listener;
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    EXPECT_EQ(trackIdOf(metadataOf(listener.player().value("Metadata"))),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    playerctl({"play-pause"});
    ASSERT_TRUE(status("Playing"));
    EXPECT_EQ(playing()->state(), NowPlaying::State::Playing);
    EXPECT_TRUE(eventually([&] { return marker(0) == Station::Playing; }));
    ASSERT_TRUE(eventually([&] { return playerctl({"metadata", "title"}) == "First Song"; }));
    EXPECT_EQ(playerctl({"metadata", "album"}), "Loopback FM");
    // The server's two titles are awaited in turn, which shows that the metadata follows the
    // running stream and is not fixed at the start.
    ASSERT_TRUE(eventually([&] { return playerctl({"metadata", "title"}) == "Second Song"; }));

    const QVariantMap metadata = metadataOf(listener.player().value("Metadata"));
    const QString trackId = trackIdOf(metadata);
    EXPECT_TRUE(trackId.startsWith("/org/velmora/track/")) << trackId.toStdString();
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList());
    // toStringList() gives an empty list for a missing value too, so only the type shows that the
    // artist is present as a list of strings.
    EXPECT_EQ(metadata.value("xesam:artist").metaType(), QMetaType::fromType<QStringList>());

    playerctl({"stop"});
    ASSERT_TRUE(status("Stopped"));
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
    EXPECT_EQ(marker(0), Station::NoMarker);
    EXPECT_EQ(trackIdOf(metadataOf(listener.player().value("Metadata"))),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    // The second play-pause starts again, the third stops: it toggles as the play command.
    playerctl({"play-pause"});
    ASSERT_TRUE(status("Playing"));
    // The marker tells that the station is up; the toggle meant to stop it is sent only then.
    ASSERT_TRUE(eventually([&] { return marker(0) == Station::Playing; }));
    playerctl({"play-pause"});
    ASSERT_TRUE(status("Stopped"));
    // One request for each of the two starts; the toggle that stopped must not have opened the
    // stream again.
    EXPECT_EQ(server.requests().count(target("a")), 2);
}

// Play never stops what plays, and pause never starts anything, whichever station is
// selected; play switches to another selected station as the play command does.
TEST_F(MediaControlsTest, PlayOnlyStartsAndPauseOnlyStops)
{
    launch({radio("A", tone("a")), radio("B", tone("b"))});
    playerctl({"pause"});
    EXPECT_EQ(playerctl({"status"}), "Stopped");

    playerctl({"play"});
    ASSERT_TRUE(status("Playing"));
    // This play may arrive while the station is still being opened, the next one comes once its
    // marker is set. Neither may restart it, which the single request counted at the end confirms.
    playerctl({"play"});
    ASSERT_TRUE(eventually([&] { return marker(0) == Station::Playing; }));
    playerctl({"play"});
    EXPECT_EQ(playerctl({"status"}), "Playing");
    EXPECT_EQ(playing()->uris(), tone("a"));

    bank()->setSelectionIndex(1);
    playerctl({"play"});
    ASSERT_TRUE(eventually([&] { return marker(1) == Station::Playing; }));
    EXPECT_EQ(playing()->uris(), tone("b"));

    // Station A is selected while B plays, so a pause that acted on the selection would miss; B's
    // marker must be the one cleared.
    bank()->setSelectionIndex(0);
    playerctl({"pause"});
    ASSERT_TRUE(status("Stopped"));
    EXPECT_EQ(marker(1), Station::NoMarker);
    // With nothing playing, both commands must leave the state as it is.
    playerctl({"pause"});
    playerctl({"stop"});
    EXPECT_EQ(playerctl({"status"}), "Stopped");
    EXPECT_EQ(playing()->state(), NowPlaying::State::Stopped);
    // One start each: nothing opened them again.
    EXPECT_EQ(server.requests().count(target("a")), 1);
    EXPECT_EQ(server.requests().count(target("b")), 1);
}

TEST_F(MediaControlsTest, VolumeIsTheProgramsBothWays)
{
    launch({radio("A", tone("a"))});
    playerctl({"volume", "0.5"});
    // Exact comparison of doubles is fine here: 0.5, 0.25, 0.75, 0 and 1 all have exact binary
    // forms.
    ASSERT_TRUE(eventually([&] { return playing()->volume() == 0.5; }));
    EXPECT_EQ(h.window->volumeSlider()->value(), 50);

    // The slider counts in hundredths, so 25 is 0.25 on the bus.
    h.window->volumeSlider()->setValue(25);
    EXPECT_EQ(playerctl({"volume"}).toDouble(), 0.25);

    // Beyond full volume and below silence are brought within.
    const struct
    {
        const char *asked;
        double volume;
    } cases[] = {{"3", 1}, {"0.75", 0.75}, {"-1", 0}};
    Listener listener;
    // Each expected volume differs from the one before (0.25, then 1, 0.75, 0), so no wait is
    // satisfied by a value left over. The numbers go out as raw Set calls, which spares them
    // playerctl's own reading of its arguments.
    for (const auto &c : cases) {
        listener.setVolume(QString::fromLatin1(c.asked).toDouble());
        EXPECT_TRUE(eventually([&] { return playing()->volume() == c.volume; })) << c.asked;
        EXPECT_EQ(playerctl({"volume"}).toDouble(), c.volume) << c.asked;
    }
}

TEST_F(MediaControlsTest, EveryChangeIsSignalled)
{
    launch({radio("A", tone("a"))});
    Listener listener;
    QProcess follow;
    follow.start("playerctl", {"-p", "velmora", "--follow", "status"});
    // Waits until the follower has reported the first status, so that it misses no change. Reading
    // also drains that first "Stopped", and the check at the end cannot mistake it for the later
    // one.
    ASSERT_TRUE(eventually([&] { return follow.readAllStandardOutput().contains("Stopped"); }));

    h.delegate->dial();
    // Both titles have to come before the stop, or the order checked below could not be seen.
    ASSERT_TRUE(eventually([&] { return playing()->title() == "Second Song"; }));
    h.window->volumeSlider()->setValue(40);
    h.delegate->dial();
    // The two entries are the start and the stop; the stop is the last thing done, so the list is
    // complete then.
    ASSERT_TRUE(eventually([&] { return listener.seen.value("PlaybackStatus").size() == 2; }));

    EXPECT_EQ(listener.seen.value("PlaybackStatus"), QVariantList({"Playing", "Stopped"}));
    EXPECT_EQ(listener.seen.value("Volume"), QVariantList{QVariant(0.4)});
    QStringList titles;
    QStringList changes;
    for (const QVariant &value : listener.seen.value("Metadata")) {
        const QVariantMap metadata = metadataOf(value);
        titles.append(metadata.value("xesam:title").toString());
        // Id, title and album are joined into one text, so that two entries are equal only if none
        // of the three changed.
        changes.append(trackIdOf(metadata) + ' ' + metadata.value("xesam:title").toString() + ' ' +
                       metadata.value("xesam:album").toString());
    }
    // Told once per change, though the stream repeats its tags; the stop leaves no track.
    const QString told = changes.join('|');
    // Only neighbours are compared, since a value may rightly return later, as the NoTrack id can.
    for (qsizetype i = 1; i < changes.size(); ++i)
        EXPECT_NE(changes[i], changes[i - 1]) << told.toStdString();
    EXPECT_EQ(titles.count("Second Song"), 1) << told.toStdString();
    EXPECT_LT(titles.indexOf("First Song"), titles.indexOf("Second Song")) << told.toStdString();
    EXPECT_EQ(metadataOf(listener.seen.value("Metadata").last())
                  .value("mpris:trackid")
                  .value<QDBusObjectPath>()
                  .path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    QByteArray followed;
    EXPECT_TRUE(eventually([&] {
        // Each read empties the pipe, so the pieces are collected until both lines have come.
        followed += follow.readAllStandardOutput();
        return followed.contains("Playing\n") && followed.endsWith("Stopped\n");
    })) << followed.toStdString();
    // With --follow playerctl does not end by itself, and a QProcess should not be destroyed while
    // its program runs.
    follow.kill();
    follow.waitForFinished();
}

// A second Velmora, for another settings folder, is a player of its own beside the first.
TEST_F(MediaControlsTest, SecondInstanceTakesANameOfItsOwnAndQuitsWhenAsked)
{
    launch({radio("A", tone("a"))});
    QTemporaryDir config;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A settings folder of its own makes this a separate Velmora rather than another start of the
    // first.
    env.insert("XDG_CONFIG_HOME", config.path());
    other.setProcessEnvironment(env);
    other.start(VELMORA_EXECUTABLE);
    ASSERT_TRUE(other.waitForStarted());
    // The process id keeps the name unique on the bus, as the MPRIS specification suggests for
    // further instances.
    const QString name = QStringLiteral("velmora.instance%1").arg(other.processId());
    // The list is split into lines and compared whole, because "velmora" alone is also the
    // beginning of the other name.
    EXPECT_TRUE(eventually([&] { return run("playerctl", {"-l"}).split('\n').contains(name); }))
        << run("playerctl", {"-l"}).toStdString();
    EXPECT_EQ(run("playerctl", {"-p", name, "status"}), "Stopped");

    // Quit closes its window, and the quit steps store its settings.
    run("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2." + name,
                      "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
    ASSERT_TRUE(eventually([&] { return other.state() == QProcess::NotRunning; }));
    // The process must end through its own exit path; death by a signal would be reported as
    // CrashExit.
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(config.filePath("velmora/defaults.plist")));
    // The first goes on under its own name.
    EXPECT_EQ(playerctl({"status"}), "Stopped");
}

// Without a session bus there is nothing to serve: Velmora starts, works and quits as ever.
TEST(MediaControlsWithoutBus, ProgramRunsWithoutASessionBus)
{
    QTemporaryDir config;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the address is not enough: the bus may also be found as a socket in the runtime
    // folder or by autolaunch through the X display. So DISPLAY goes too, and the runtime folder
    // becomes an empty one.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("XDG_RUNTIME_DIR", config.path());
    program.setProcessEnvironment(env);
    program.start(VELMORA_EXECUTABLE);
    ASSERT_TRUE(program.waitForStarted());
    // It is up once its settings are stored by the launch steps' first change.
    ASSERT_TRUE(
        eventually([&] { return QFile::exists(config.filePath("velmora/defaults.plist")); }));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(eventually([&] { return program.state() == QProcess::NotRunning; }));
    // SIGTERM would kill a process that does not handle it, and QProcess would call that a crash.
    // A normal exit with code 0 shows that the program caught the signal and quit in order.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(errors.contains("bus", Qt::CaseInsensitive)) << errors.toStdString();
}

#include "MediaControlsTest.moc"
