#include "DocumentServer.h"
#include "Eventually.h"
#include "Harness.h"
#include "Localization.h"
#include "LogCapture.h"
#include "Radio.h"
#include "SharedPlayer.h"
#include "StreamServer.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Ready = QStringLiteral("status: ready");
const QString FailedLine = QStringLiteral("status: failed");

QVariantMap radio(const QString &name, const QString &kind, const QVariant &uris)
{
    QVariantMap record{{Station::Name, name}, {Station::Kind, kind}, {Station::Stat, QString()}};
    if (uris.isValid())
        record.insert(Station::Uris, uris);
    return record;
}

bool gstreamerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains("libgstreamer-1.0.so");
}

} // namespace

// The real program on a settings folder of its own, playing from a real server on 127.0.0.1
// into a sink that keeps the pace of the sound without a sound card.
class PlayStop : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void launch(const QVariantList &stations)
    {
        h.writeStore({{QStringLiteral("cast"), stations}}, PropertyList::Format::Binary);
        h.start();
    }

    QString tone(const QString &query) const { return server.url("/tone.mp3?" + query); }
    ArrayController *bank() const { return h.window->bank(); }
    void select(int row) { bank()->setSelectionIndex(row); }
    void dial() { h.delegate->dial(); }
    bool spinning() const { return h.window->spin()->isAnimating(); }
    QStringList markers() const
    {
        QStringList found;
        for (const RecordRef &record : bank()->content())
            found.append(record->string(Station::Stat));
        return found;
    }
    qsizetype logged(const QString &text) const { return log.texts().count(text); }

    StreamServer server;
    LogCapture log;
    Harness h;
};

TEST_F(PlayStop, StreamComesUpAndMarksTheFirstStationWithItsUrl)
{
    const bool mappedBefore = gstreamerMapped();
    launch({radio("Other", "Rock", tone("other")), radio("First", "Jazz", tone("a")),
            radio("Second", "Jazz", tone("a"))});
    if (!mappedBefore) {
        EXPECT_FALSE(gstreamerMapped()) << "GStreamer is mapped before the first play";
    }

    select(2);
    h.window->activateWindow();
    QApplication::setActiveWindow(h.window);
    QTest::keyClick(h.window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(spinning());
    EXPECT_EQ(markers(), QStringList({"", "", ""}));

    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    // The same URL text twice: the first station in list order gets the marker.
    EXPECT_EQ(markers(), QStringList({"", Station::Playing, ""}));
    EXPECT_FALSE(spinning());
    EXPECT_EQ(log.texts(), QStringList{Ready});
    const std::shared_ptr<Player> player = SharedPlayer::get();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->urlText(), tone("a"));
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(server.openStreams(), QStringList{target(tone("a"))});
    EXPECT_TRUE(gstreamerMapped());
    // A marker is no change worth storing.
    EXPECT_EQ(h.storedCast().value(1).toMap().value(Station::Stat).toString(), QString());
}

struct Failure
{
    const char *name;
    // The station's "uris": a path on the server, a text used as it stands, or none.
    enum { Path, Text, Refused, Missing } form;
    const char *value;
};

void PrintTo(const Failure &failure, std::ostream *out)
{
    *out << failure.name;
}

class Failures : public PlayStop, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(Failures, StationIsMarkedFailedAndTheProgramGoesOn)
{
    const Failure failure = GetParam();
    QVariant uris;
    switch (failure.form) {
    case Failure::Path:
        uris = server.url(QString::fromLatin1(failure.value));
        break;
    case Failure::Text:
        uris = QString::fromUtf8(failure.value);
        break;
    case Failure::Refused: {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        uris = QStringLiteral("http://127.0.0.1:%1/tone.mp3").arg(probe.serverPort());
        break; // closed here: nobody listens on that port any more
    }
    case Failure::Missing:
        break;
    }
    launch({radio("Broken", "Rock", uris), radio("Good", "Rock", tone("good"))});

    select(0);
    dial();
    EXPECT_TRUE(spinning());
    ASSERT_TRUE(eventually([&] { return logged(FailedLine) == 1; }));
    EXPECT_EQ(markers(), QStringList({Station::Failed, ""}));
    EXPECT_FALSE(spinning());
    if (failure.form != Failure::Missing) {
        // A failed stream stands still, so the next play command on it starts it again.
        const std::shared_ptr<Player> player = SharedPlayer::get();
        ASSERT_TRUE(player);
        EXPECT_EQ(player->urlText(), uris.toString());
        EXPECT_EQ(player->rate(), 0.0f);
    }

    select(1);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList({"", Station::Playing}));
    EXPECT_EQ(log.texts(), QStringList({FailedLine, Ready}));
}

INSTANTIATE_TEST_SUITE_P(Streams, Failures,
                         ::testing::Values(Failure{"RefusedPort", Failure::Refused, ""},
                                           Failure{"MissingMount", Failure::Path, "/missing.mp3"},
                                           Failure{"BodyIsNoAudio", Failure::Path, "/noise"},
                                           Failure{"NotAUrl", Failure::Text, "not a url"},
                                           Failure{"RelativeUrl", Failure::Text,
                                                   "radio/stream.mp3"},
                                           Failure{"EmptyText", Failure::Text, ""},
                                           Failure{"NoUris", Failure::Missing, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayStop, PlayAgainStopsAndTheStoppedStationStartsAfresh)
{
    launch({radio("A", "Rock", tone("a")), radio("B", "Rock", tone("b"))});
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    std::weak_ptr<Player> first = SharedPlayer::get();

    dial();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(markers(), QStringList({"", ""}));
    // Paused, it stays the shared player, with its item.
    EXPECT_EQ(SharedPlayer::get(), first.lock());
    EXPECT_EQ(first.lock()->rate(), 0.0f);
    EXPECT_EQ(first.lock()->urlText(), tone("a"));

    dial();
    EXPECT_TRUE(spinning());
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 2; }));
    EXPECT_EQ(markers(), QStringList({Station::Playing, ""}));
    EXPECT_FALSE(spinning());
    // A new player, and the paused one released with its connection.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(SharedPlayer::get()->rate(), 1.0f);
    EXPECT_TRUE(eventually([&] { return server.openStreams().size() == 1; }));
    EXPECT_EQ(server.openStreams(), QStringList{target(tone("a"))});
}

TEST_F(PlayStop, DoubleClickOnAnotherStationSwitchesToIt)
{
    launch({radio("A", "Rock", tone("a")), radio("B", "Rock", tone("b"))});
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));

    ListView *table = h.window->table();
    const QPoint row1 = table->visualRect(table->model()->index(1, ListView::NameColumn)).center();
    // As a mouse sends it: a click, then the second press that makes it a double click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(bank()->selectionIndex(), 1);
    EXPECT_TRUE(spinning());
    EXPECT_EQ(markers(), QStringList({"", ""}));

    ASSERT_TRUE(eventually([&] { return logged(Ready) == 2; }));
    EXPECT_EQ(markers(), QStringList({"", Station::Playing}));
    EXPECT_EQ(SharedPlayer::get()->urlText(), tone("b"));
    // The old stream ended when the new player was installed.
    EXPECT_TRUE(eventually([&] { return server.openStreams().size() == 1; }));
    EXPECT_EQ(server.openStreams(), QStringList{target(tone("b"))});
    // Not a rename: the double click plays, it does not edit.
    EXPECT_EQ(table->viewport()->findChild<QLineEdit *>(), nullptr);
}

TEST_F(PlayStop, NoSelectionStops)
{
    launch({radio("A", "Rock", tone("a"))});
    const Predicate nobody(QStringLiteral("kind MATCHES[c] %@"), QStringLiteral("Nobody"));

    // Nothing plays yet: only the spinner stops and the markers are reset.
    const std::shared_ptr<Player> before = SharedPlayer::get();
    bank()->setFilterPredicate(nobody);
    ASSERT_EQ(bank()->selectionIndex(), ArrayController::NotFound);
    bank()->content().first()->setValue(Station::Stat, Station::Failed);
    dial();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(markers(), QStringList{""});
    EXPECT_EQ(SharedPlayer::get(), before);

    bank()->setFilterPredicate(std::nullopt);
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    const std::shared_ptr<Player> playing = SharedPlayer::get();

    bank()->setFilterPredicate(nobody);
    dial();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(markers(), QStringList{""});
    EXPECT_EQ(SharedPlayer::get(), playing);
    EXPECT_EQ(playing->rate(), 0.0f);
}

TEST_F(PlayStop, HiddenOrRemovedStationPlaysOn)
{
    launch({radio("A", "Rock", tone("a")), radio("B", "Jazz", tone("b"))});
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    const std::shared_ptr<Player> player = SharedPlayer::get();

    h.pick(QStringLiteral("Jazz"));
    EXPECT_EQ(h.shownNames(), QStringList{"B"});
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(markers(), QStringList({Station::Playing, ""}));
    h.pick(Localization::string("All"));
    EXPECT_EQ(bank()->arrangedObjects().first()->string(Station::Stat), Station::Playing);

    bank()->removeObjectAtArrangedObjectIndex(0);
    EXPECT_EQ(SharedPlayer::get(), player);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(server.openStreams(), QStringList{target(tone("a"))});
}

TEST_F(PlayStop, StationRemovedBeforeItsNoticeIsNotMarked)
{
    launch({radio("A", "Rock", tone("a")), radio("B", "Rock", tone("b"))});
    select(0);
    dial();
    // Gone before the event loop could deliver the notice.
    bank()->removeObjectAtArrangedObjectIndex(0);
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList{""});
    EXPECT_FALSE(spinning());
    EXPECT_EQ(SharedPlayer::get()->urlText(), tone("a"));
}

TEST_F(PlayStop, StopWhileOpeningStillMarksTheStationWhenItComesUp)
{
    const QString held = server.url("/held/tone.mp3?a");
    launch({radio("A", "Rock", held)});
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] {
        const std::shared_ptr<Player> player = SharedPlayer::get();
        return player && player->urlText() == held;
    }));
    // Installed and playing, still opening: the same command stops it.
    dial();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);

    server.release();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    EXPECT_EQ(markers(), QStringList{Station::Playing});
    EXPECT_EQ(SharedPlayer::get()->rate(), 0.0f);
}

TEST_F(PlayStop, StreamThatEndsStandsStillAndKeepsItsMarker)
{
    const QString brief = server.url("/brief/tone.mp3?a");
    launch({radio("A", "Rock", brief)});
    select(0);
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));
    const std::shared_ptr<Player> ended = SharedPlayer::get();
    ASSERT_TRUE(eventually([&] { return ended->rate() == 0.0f; }));
    EXPECT_EQ(markers(), QStringList{Station::Playing});
    EXPECT_EQ(log.texts(), QStringList{Ready});

    // Standing still, the same station starts afresh.
    dial();
    EXPECT_TRUE(spinning());
    EXPECT_EQ(markers(), QStringList{""});
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 2; }));
    EXPECT_NE(SharedPlayer::get(), ended);
    EXPECT_EQ(markers(), QStringList{Station::Playing});
}

TEST_F(PlayStop, BurstOfPlayCommandsLeavesTheLastCommandsPlayer)
{
    constexpr int Count = 200;
    QVariantList stations;
    for (int i = 0; i < Count; ++i)
        stations.append(radio(QString::number(i), "Rock",
                              server.url(QStringLiteral("/held/tone.mp3?%1").arg(i))));
    launch(stations);

    // No stream can open before the server answers: every command finds the last one
    // still opening or not yet installed, and starts.
    for (int i = 0; i < Count; ++i) {
        select(i);
        dial();
    }
    h.delegate->playback()->waitForStarts();
    const std::shared_ptr<Player> last = SharedPlayer::get();
    ASSERT_TRUE(last);
    // The last command wins, however the starts were scheduled.
    EXPECT_EQ(last->urlText(), server.url(QStringLiteral("/held/tone.mp3?%1").arg(Count - 1)));
    EXPECT_EQ(last->rate(), 1.0f);
    EXPECT_TRUE(spinning());

    server.release();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1 && !spinning(); }));
    const QStringList marked = markers();
    EXPECT_EQ(marked.count(Station::Playing), 1);
    const qsizetype row = marked.indexOf(Station::Playing);
    EXPECT_EQ(bank()->content().value(row)->string(Station::Uris), last->urlText());
    // Every replaced player let go of its connection; only the shared one streams.
    EXPECT_TRUE(eventually([&] { return server.openStreams().size() == 1; }));
    EXPECT_EQ(server.openStreams(), QStringList{target(last->urlText())});
    EXPECT_EQ(SharedPlayer::get(), last);
    EXPECT_EQ(log.texts(), QStringList{Ready});
}

// A pipeline that played is kept for a later station. Whatever the station before did (play,
// meet a refusal, turn out to be a playlist whose bytes its pipeline stopped short), each
// later one comes up with its own stream and its own titles.
TEST_F(PlayStop, EachStationComesUpAsItselfWhateverTheStationsBeforeItDid)
{
    DocumentServer documents;
    documents.serve(QStringLiteral("/list"), "application/octet-stream",
                    "[playlist]\nNumberOfEntries=1\nFile1=" + tone("entry").toUtf8() + "\n");
    const struct
    {
        QString name;
        QString uris;
        QString marker;
        QString streamed; // the stream that plays, or none
    } stations[] = {
        {"Played", tone("played"), Station::Playing, tone("played")},
        {"Refused", server.url("/missing.mp3?refused"), Station::Failed, {}},
        {"Playlist", documents.url("/list"), Station::Playing, tone("entry")},
        {"Second", tone("second"), Station::Playing, tone("second")},
        {"Third", tone("third"), Station::Playing, tone("third")},
    };
    QVariantList cast;
    for (const auto &station : stations)
        cast.append(radio(station.name, "Rock", station.uris));
    launch(cast);

    for (int row = 0; row < int(std::size(stations)); ++row) {
        const auto &station = stations[row];
        SCOPED_TRACE(station.name.toStdString());
        const QString title = station.name + " Song";
        server.setTitles({title.toUtf8()});
        select(row);
        dial();
        ASSERT_TRUE(eventually([&] { return !markers().at(row).isEmpty(); }));
        EXPECT_EQ(markers().at(row), station.marker);
        if (station.streamed.isEmpty())
            continue;
        EXPECT_TRUE(eventually([&] { return h.window->titleLine()->text() == title; }))
            << h.window->titleLine()->text().toStdString();
        EXPECT_TRUE(eventually([&] {
            return server.openStreams() == QStringList{target(station.streamed)};
        })) << server.openStreams().join(u' ').toStdString();
    }
    EXPECT_EQ(logged(Ready), 4);
    EXPECT_EQ(logged(FailedLine), 1);
}

// Opened files switch the menu to "Default" only while nothing plays.
TEST_F(PlayStop, FilesOpenedWhileAStreamPlaysLeaveTheMenuWhereItIs)
{
    launch({radio("a", "Jazz", tone("a")), radio("b", "Rock", tone("b"))});
    h.pick("Rock");
    dial();
    ASSERT_TRUE(eventually([&] { return logged(Ready) == 1; }));

    QTemporaryDir files;
    QFile m3u(files.filePath("New.m3u"));
    ASSERT_TRUE(m3u.open(QIODevice::WriteOnly));
    m3u.write("http://127.0.0.1:9/new\n");
    m3u.close();
    h.delegate->applicationOpenFiles({m3u.fileName()});
    // "Default" sorts before "Jazz": the position of "Rock" now holds "Jazz".
    EXPECT_EQ(h.menu(), QStringList({"All", "Default", "Jazz", "Rock"}));
    EXPECT_EQ(h.window->tags()->currentText(), "Jazz");

    h.pick("Rock");
    select(0);
    dial(); // the playing station again: it stops, the rate is 0, and files switch the menu
    QFile pls(files.filePath("Other.pls"));
    ASSERT_TRUE(pls.open(QIODevice::WriteOnly));
    pls.write("File1=http://127.0.0.1:9/other\n");
    pls.close();
    h.delegate->applicationOpenFiles({pls.fileName()});
    EXPECT_EQ(h.window->tags()->currentText(), "Default");
    EXPECT_EQ(h.shownNames(), QStringList({"New", "Other"}));
}
