#include "AlertQueue.h"
#include "DirectoryWindow.h"
#include "Eventually.h"
#include "FakeDirectory.h"
#include "Harness.h"
#include "StreamServer.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Playing = QStringLiteral("\u25B6\uFE0E");

} // namespace

// The real program with the directory at VELMORA_DIRECTORY_URL, a loopback server over plain
// http (the only http the program takes), and a radio server on 127.0.0.1 for the stations
// that are played.
class FindStationsApp : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("VELMORA_AUDIO_SINK", "fakesink sync=true"); }

    void SetUp() override
    {
        QJsonArray stations = makeStations(40);
        // The most played station streams the tone; the next one is a playlist the
        // directory resolved to it too.
        QJsonObject tone = stations[0].toObject();
        tone.insert("url_resolved", radio.url("/tone.mp3?directory"));
        stations[0] = tone;
        directory = std::make_unique<FakeDirectory>(stations, FakeDirectory::Scheme::Http);
        qputenv("VELMORA_DIRECTORY_URL", directory->baseUrl().toEncoded());
        qputenv("XDG_CACHE_HOME", h.dir.filePath("cache").toUtf8());
        h.startWith({station("Kept", "Jazz")});
        h.window->findStationsAction()->trigger();
        finder = h.window->findChild<DirectoryWindow *>();
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(finder->isVisible());
        results = finder->findChild<QTableView *>("results");
        ASSERT_TRUE(eventually([&] { return finder->model()->rowCount() == 40; }));
    }

    QStringList alerts()
    {
        QStringList seen;
        AlertQueue *queue = AlertQueue::of(h.window);
        while (QMessageBox *box = queue->current()) {
            seen.append(box->informativeText());
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
        }
        return seen;
    }
    QVariantMap storedStation(const QString &name)
    {
        for (const QVariant &stored : h.storedCast())
            if (stored.toMap().value(Station::Name) == name)
                return stored.toMap();
        return {};
    }
    void select(std::initializer_list<int> rows)
    {
        results->clearSelection();
        for (int row : rows)
            results->selectionModel()->select(finder->model()->index(row, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
        results->selectionModel()->setCurrentIndex(finder->model()->index(*rows.begin(), 1),
                                                   QItemSelectionModel::NoUpdate);
    }
    QString marker(int row) const
    {
        return finder->model()->index(row, DirectoryModel::Marker).data().toString();
    }

    StreamServer radio;
    std::unique_ptr<FakeDirectory> directory;
    Harness h;
    DirectoryWindow *finder = nullptr;
    QTableView *results = nullptr;
};

TEST_F(FindStationsApp, ReturnAddsTheSelectedStationsWithTheirFirstTagAndKnownUrlsAreRefused)
{
    select({6, 7, 1});
    results->setFocus();
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_TRUE(alerts().isEmpty());

    const QVariantMap six = storedStation("Station 6");
    EXPECT_EQ(six.value(Station::Uris), QStringLiteral("http://127.0.0.1:9/stream/6"));
    EXPECT_EQ(six.value(Station::Kind), QStringLiteral("news"));
    EXPECT_EQ(six.value("stationuuid"), QStringLiteral("uuid-6"));
    EXPECT_EQ(six.value("homepage"), QStringLiteral("https://radio6.example/"));
    // Tags as the directory writes them; a station without a name is named by its stream.
    EXPECT_EQ(storedStation("Station 7").value(Station::Kind), QStringLiteral("Classical"));
    EXPECT_EQ(storedStation("http://127.0.0.1:9/stream/1").value(Station::Kind),
              QStringLiteral("jazz"));
    // Three tags came in: the menu shows them all.
    EXPECT_EQ(h.window->tags()->currentText(), QStringLiteral("All"));
    EXPECT_EQ(h.shownNames().size(), 4);

    // A station with no resolved URL keeps the one it registered; the menu goes to the tag
    // of stations that share one.
    select({5});
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(storedStation("Station 5").value(Station::Uris),
              QStringLiteral("http://127.0.0.1:9/listen/5"));
    EXPECT_EQ(storedStation("Station 5").value(Station::Kind), QStringLiteral("jazz"));
    EXPECT_EQ(h.window->tags()->currentText(), QStringLiteral("jazz"));

    // Without a tag a station is "Default".
    select({3});
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(storedStation("Station 3").value(Station::Kind), QStringLiteral("Default"));
    EXPECT_EQ(h.window->tags()->currentText(), QStringLiteral("Default"));

    const qsizetype before = h.storedCast().size();
    select({6});
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(alerts(), QStringList{"Station 6\nURL already exists"});
    EXPECT_EQ(h.storedCast().size(), before);

    // A station the directory knows no stream of is refused as a file without one is.
    select({11, 12});
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(alerts(), QStringList{"Station 11\nInvalid URL"});
    EXPECT_EQ(h.storedCast().size(), before + 1);
}

TEST_F(FindStationsApp, StationsDraggedOntoTheTableAreAdded)
{
    select({4, 9});
    std::unique_ptr<QMimeData> data(
        finder->model()->mimeData(results->selectionModel()->selectedIndexes()));
    QWidget *target = h.window->table()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    ASSERT_TRUE(dropped.isAccepted());

    // The fifth station's tags were a number: it is tagged with that number's text.
    EXPECT_EQ(storedStation("Station 4").value(Station::Kind), QStringLiteral("42"));
    EXPECT_EQ(storedStation("Station 9").value(Station::Kind), QStringLiteral("jazz"));
    EXPECT_EQ(h.storedCast().size(), 3);
}

TEST_F(FindStationsApp, ListeningPlaysThroughThePlayerMarksTheRowAndCountsOneClickPerPlay)
{
    const QRect cell = results->visualRect(finder->model()->index(0, DirectoryModel::Name));
    // As a mouse sends it: a click, then the second press that makes it a double click.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(eventually([&] { return radio.openStreams().size() == 1; }));
    ASSERT_TRUE(eventually([&] { return marker(0) == Playing; }));
    EXPECT_TRUE(eventually([&] { return directory->requestsTo("/json/url/").size() == 1; }));
    EXPECT_EQ(directory->requestsTo("/json/url/"), QStringList{"/json/url/uuid-0"});
    EXPECT_TRUE(marker(1).isEmpty());

    // Ctrl+R on the row that plays stops it, as in the station table.
    results->setCurrentIndex(finder->model()->index(0, 1));
    QTest::keyClick(results, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(marker(0).isEmpty());
    EXPECT_EQ(h.delegate->nowPlaying()->state(), NowPlaying::State::Stopped);

    // A new play is a new click.
    QTest::keyClick(results, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return marker(0) == Playing; }));
    EXPECT_TRUE(eventually([&] { return directory->requestsTo("/json/url/").size() == 2; }));

    // Added to the table, the station there takes the marker of a play from here too.
    QTest::keyClick(results, Qt::Key_R, Qt::ControlModifier);
    select({0});
    QTest::keyClick(results, Qt::Key_Return);
    QTest::keyClick(results, Qt::Key_R, Qt::ControlModifier);
    const RecordRef added = h.window->bank()->content().last();
    EXPECT_EQ(added->string(Station::Name), QStringLiteral("Ràdio Žižkov 東京 Ελλάδα 🎵"));
    EXPECT_TRUE(eventually([&] { return added->string(Station::Stat) == Playing; }));
    EXPECT_EQ(marker(0), Playing);
}
