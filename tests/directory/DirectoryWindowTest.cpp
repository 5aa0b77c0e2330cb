/*
 * Opens a DirectoryWindow on a FakeDirectory and checks it through what a user can see or do:
 * rows, messages, filters, typing, scrolling and sorting. The tests act on widgets found by object
 * name and then look at two sides, the window's model and the requests the server recorded.
 * Answers arrive asynchronously, so results are awaited with eventually(), while a fixed qWait()
 * gives something unwanted the time to happen before its absence is checked. The server has to be
 * configured before a window is built from its options.
 */
#include "DirectoryWindow.h"
#include "Eventually.h"
#include "FakeDirectory.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

// The window on a directory of its own, as the user sees it.
class FindStations : public ::testing::Test
{
protected:
    // The mode and the lists are set before the window exists, so its very first requests already
    // meet them. A test that needs other client options builds the server and the window by hand
    // instead.
    void open(QJsonArray stations, FakeDirectory::Mode mode = FakeDirectory::Mode::Normal)
    {
        server = std::make_unique<FakeDirectory>(std::move(stations));
        server->setMode(mode);
        server->setLists({QJsonObject{{"name", "jazz"}, {"stationcount", 2}},
                          QJsonObject{{"name", "rock"}, {"stationcount", 5}}},
                         {QJsonObject{{"name", "France"}, {"iso_3166_1", "FR"}},
                          QJsonObject{{"name", "Japan"}, {"iso_3166_1", "JP"}}},
                         {QJsonObject{{"name", "german"}, {"iso_639", "de"}}});
        window = std::make_unique<DirectoryWindow>(server->options());
        window->showWindow();
    }

    // Looks a widget up by its object name. The check is EXPECT_NE because a fatal ASSERT cannot
    // be used in a function that returns a value; printing the name tells which widget was not
    // found.
    template <typename T> T *part(const char *name) const
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableView *results() const { return part<QTableView>("results"); }
    int rows() const { return window->model()->rowCount(); }
    bool problemShown() const { return part<QWidget>("problem")->isVisible(); }
    QString problemText() const { return part<QWidget>("problem")->findChild<QLabel *>()->text(); }
    // Reads the display text in the model's present row order, so after a sort the values come
    // back sorted.
    QStringList column(int column) const
    {
        QStringList values;
        for (int row = 0; row < rows(); ++row)
            values.append(window->model()->index(row, column).data().toString());
        return values;
    }
    QStringList searches() const { return server->requestsTo("/json/stations/search"); }
    // Needs at least one search to have reached the server, since last() is not allowed on an
    // empty list. Values are fully decoded, so a name sent with encoded blanks compares equal to
    // the text typed; a key that was not sent gives an empty string.
    QString lastAsked(const char *key) const
    {
        return QUrlQuery(QUrl(searches().last()))
            .queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    }
    // Does not clear the field: a second call adds to what is there, so "jaz" followed by "z cafe
    // 1" makes "jazz cafe 1".
    void type(const QString &text)
    {
        QLineEdit *field = part<QLineEdit>("search");
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    // Members are destroyed in reverse order, so the window goes before the server it talks to.
    std::unique_ptr<FakeDirectory> server;
    std::unique_ptr<DirectoryWindow> window;
};

TEST_F(FindStations, OpensOnTheMostPlayedWorkingStationsAndLoadsMoreOnScroll)
{
    open(makeStations(10000));
    ASSERT_TRUE(eventually([&] { return rows() == 100; }));
    EXPECT_EQ(lastAsked("hidebroken"), QStringLiteral("true"));
    EXPECT_EQ(column(1).first(), QStringLiteral("Ràdio Žižkov 東京 Ελλάδα 🎵"));
    EXPECT_EQ(column(2)[0], QStringLiteral("rock, pop"));
    // Wrong types read as empty, numbers as text as numbers, a huge field cut, and shown
    // shorter still.
    EXPECT_EQ(window->model()->index(3, DirectoryModel::Bitrate).data().toInt(), 128);
    EXPECT_EQ(window->model()->index(4, DirectoryModel::Tags).data().toString(), "42");
    EXPECT_EQ(window->model()->index(4, DirectoryModel::Country).data().toString(), "FR");
    // entry() gives the stored value, cut at 4096 characters, while the cell's data is what the
    // table shows, cut at 200.
    EXPECT_EQ(window->model()->entry(2).tags.size(), 4096);
    EXPECT_EQ(window->model()->index(2, DirectoryModel::Tags).data().toString().size(), 200);
    EXPECT_EQ(part<QLabel>("status")->text(), QStringLiteral("100 stations"));

    // No second page until the user scrolls towards the end.
    QTest::qWait(300);
    EXPECT_EQ(searches().size(), 1);
    // The maximum is read anew on each turn because it grows with the rows. Page 4 is asked for
    // when 300 rows are loaded, hence offset 300, and it ends at row 399.
    for (int page = 2; page <= 4; ++page) {
        results()->verticalScrollBar()->setValue(results()->verticalScrollBar()->maximum());
        ASSERT_TRUE(eventually([&] { return rows() == page * 100; })) << page;
    }
    EXPECT_EQ(lastAsked("offset"), QStringLiteral("300"));
    EXPECT_EQ(window->model()->entry(399).uuid, QStringLiteral("uuid-399"));
}

TEST_F(FindStations, ALastShortPageEndsTheLoading)
{
    open(makeStations(130));
    ASSERT_TRUE(eventually([&] { return rows() == 100; }));
    results()->verticalScrollBar()->setValue(results()->verticalScrollBar()->maximum());
    ASSERT_TRUE(eventually([&] { return rows() == 130; }));
    // Going to the top first makes sure the scroll bar really moves: Qt reports no change when the
    // value set is the one it already has.
    results()->verticalScrollBar()->setValue(0);
    results()->verticalScrollBar()->setValue(results()->verticalScrollBar()->maximum());
    QTest::qWait(300);
    // One search for the first 100 stations and one for the remaining 30. A page shorter than 100
    // is the last, so reaching the end again asks for nothing.
    EXPECT_EQ(searches().size(), 2);
}

TEST_F(FindStations, TypingSearchesOnceItPausesAndANewerSearchCancelsTheOneRunning)
{
    QJsonArray stations = makeStations(400);
    // Three names contain "jaz", but only "Jazz Cafe 150" contains "jazz cafe 1", so the two
    // searches have different results. JSON values are copied out, so each changed station must be
    // stored back.
    for (int i : {50, 150, 250}) {
        QJsonObject station = stations[i].toObject();
        station.insert("name", QStringLiteral("Jazz Cafe %1").arg(i));
        stations[i] = station;
    }
    open(stations);
    ASSERT_TRUE(eventually([&] { return rows() == 100; }));

    // A slow server: the first word's search is still waiting when the word grows.
    server->setDelay(3000);
    type(QStringLiteral("jaz"));
    // One search from opening and one for all three keys together; a search per key would make
    // four.
    ASSERT_TRUE(eventually([&] { return searches().size() == 2; }));
    EXPECT_EQ(lastAsked("name"), QStringLiteral("jaz"));
    server->setDelay(0);
    type(QStringLiteral("z cafe 1"));
    ASSERT_TRUE(eventually([&] { return searches().size() == 3; }));
    EXPECT_EQ(lastAsked("name"), QStringLiteral("jazz cafe 1"));
    ASSERT_TRUE(eventually([&] { return rows() == 1; }));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("Jazz Cafe 150")});
    // The first read was given up, not waited for, and its answer never shows.
    EXPECT_TRUE(eventually([&] { return server->abandoned() >= 1; }));
    // Longer than the 3000 ms delay, so a late answer to "jaz" would have had time to replace the
    // row.
    QTest::qWait(3500);
    EXPECT_EQ(column(1), QStringList{QStringLiteral("Jazz Cafe 150")});
}

TEST_F(FindStations, FiltersComeFromTheDirectoryListsAndNarrowTheSearch)
{
    open(makeStations(300));
    auto *tag = part<QComboBox>("tagFilter");
    auto *country = part<QComboBox>("countryFilter");
    // The server lists two countries, so a count of three includes one entry the window adds
    // itself.
    ASSERT_TRUE(eventually([&] { return tag->findText("jazz") >= 0 && country->count() == 3; }));
    ASSERT_TRUE(eventually([&] { return rows() == 100; }));

    tag->setCurrentIndex(tag->findText("jazz"));
    ASSERT_TRUE(eventually([&] { return lastAsked("tag") == "jazz"; }));
    // One station in four of the 300 is tagged so. The 75 fit in one page of 100, which makes the
    // row count the full number of matches; the country then leaves one in three of them, 25.
    ASSERT_TRUE(eventually([&] { return rows() == 75; }));
    EXPECT_EQ(lastAsked("tagExact"), QStringLiteral("true"));

    // A country is asked for by its code, the way the directory indexes it.
    country->setCurrentIndex(country->findText("Japan"));
    ASSERT_TRUE(eventually([&] { return lastAsked("countrycode") == "JP"; }));
    ASSERT_TRUE(eventually([&] { return rows() == 25; }));
    for (const DirectoryEntry &entry : [&] {
             QList<DirectoryEntry> all;
             for (int row = 0; row < rows(); ++row)
                 all.append(window->model()->entry(row));
             return all;
         }()) {
        EXPECT_EQ(entry.firstTag(), QStringLiteral("jazz"));
        EXPECT_EQ(entry.countryCode, QStringLiteral("JP"));
    }

    // A language typed that the list does not hold is asked for as typed.
    part<QComboBox>("languageFilter")->setEditText(QStringLiteral("klingon"));
    ASSERT_TRUE(eventually([&] { return lastAsked("language") == "klingon"; }));
    ASSERT_TRUE(eventually(
        [&] { return rows() == 0 && part<QLabel>("status")->text() == "No stations found."; }));
}

TEST_F(FindStations, AnyColumnSortsAndPagesLoadedLaterTakeTheirPlaces)
{
    open(makeStations(250));
    ASSERT_TRUE(eventually([&] { return rows() == 100; }));
    // The station is remembered by its uuid, because its row number changes with the sort.
    results()->selectRow(10);
    const QString selected = window->model()->entry(10).uuid;

    results()->sortByColumn(DirectoryModel::Votes, Qt::DescendingOrder);
    // Compares neighbours only, and equal votes pass, so the order among ties is left open.
    const auto votesDescending = [&] {
        for (int row = 1; row < rows(); ++row)
            if (window->model()->entry(row - 1).votes < window->model()->entry(row).votes)
                return false;
        return true;
    };
    // Checked without waiting: the loaded rows are sorted by the time sortByColumn() returns.
    EXPECT_TRUE(votesDescending());
    // The selection follows its station.
    EXPECT_EQ(window->model()->entry(results()->currentIndex().row()).uuid, selected);

    results()->verticalScrollBar()->setValue(results()->verticalScrollBar()->maximum());
    ASSERT_TRUE(eventually([&] { return rows() == 200; }));
    EXPECT_TRUE(votesDescending());

    results()->sortByColumn(DirectoryModel::Name, Qt::AscendingOrder);
    // The empty name first, then in the order of the user's language, digits by value.
    const QStringList names = column(DirectoryModel::Name);
    EXPECT_TRUE(names.first().isEmpty());
    // Compared character by character, "Station 10" would come first, as '1' sorts before '9'.
    EXPECT_LT(names.indexOf("Station 9"), names.indexOf("Station 10"));

    // Back to the directory's order: the most played first.
    results()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    for (int row = 0; row < rows(); ++row)
        ASSERT_EQ(window->model()->entry(row).uuid, QStringLiteral("uuid-%1").arg(row));
}

TEST_F(FindStations, AFailingServerShowsOneMessageAndRetryRecovers)
{
    open(makeStations(20), FakeDirectory::Mode::Failing);
    ASSERT_TRUE(eventually([&] { return problemShown(); }));
    EXPECT_EQ(problemText(), QStringLiteral("The station directory cannot be reached. Check the "
                                            "network connection and try again."));
    EXPECT_EQ(rows(), 0);

    // The server must recover before the click, or the retry would fail as well.
    server->setMode(FakeDirectory::Mode::Normal);
    part<QPushButton>("retry")->click();
    ASSERT_TRUE(eventually([&] { return rows() == 20; }));
    EXPECT_FALSE(problemShown());
    // The filter lists that failed with it are asked for again.
    EXPECT_TRUE(eventually([&] { return part<QComboBox>("tagFilter")->findText("rock") >= 0; }));
}

TEST_F(FindStations, AnAnswerThatIsNoJsonSaysSo)
{
    open(makeStations(20), FakeDirectory::Mode::Malformed);
    ASSERT_TRUE(eventually([&] { return problemShown(); }));
    // The server was reached here, so the message does not send the user to check the network.
    EXPECT_EQ(problemText(), QStringLiteral("The station directory sent an answer that cannot be "
                                            "read. Try again later."));
}

TEST_F(FindStations, AServerThatNeverAnswersEndsInTheMessageNotAHang)
{
    server = std::make_unique<FakeDirectory>(makeStations(20));
    server->setMode(FakeDirectory::Mode::Quiet);
    DirectoryClient::Options options = server->options();
    // A short limit lets the unanswered requests time out quickly enough for a test.
    options.limits.timeout = std::chrono::milliseconds(800);
    window = std::make_unique<DirectoryWindow>(options);
    window->showWindow();
    ASSERT_TRUE(eventually([&] { return problemShown(); }));
    // Closing the window with reads still waiting does not wait for their time-outs.
    options.limits.timeout = std::chrono::minutes(5);
    // The new window is built before the assignment destroys the old one, so both exist for a
    // moment.
    window = std::make_unique<DirectoryWindow>(options);
    window->showWindow();
    ASSERT_TRUE(eventually([&] { return server->requests().size() >= 2; }));
    window.reset();
}

TEST_F(FindStations, ReturnAndTheButtonAddTheSelectionAndDoubleClickListens)
{
    open(makeStations(30));
    ASSERT_TRUE(eventually([&] { return rows() == 30; }));
    QSignalSpy added(window.get(), &DirectoryWindow::addRequested);
    QSignalSpy listened(window.get(), &DirectoryWindow::listenRequested);
    auto *add = part<QPushButton>("add");
    results()->clearSelection();
    EXPECT_FALSE(add->isEnabled());

    results()->selectRow(7);
    // Row 3 is added to the selection after row 7, yet the entries below arrive as 3, 7: they
    // follow the table's order, not the order of selecting.
    results()->selectionModel()->select(window->model()->index(3, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    results()->setFocus();
    QTest::keyClick(results(), Qt::Key_Return);
    ASSERT_EQ(added.size(), 1);
    const auto entries = added[0][0].value<QList<DirectoryEntry>>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].uuid, QStringLiteral("uuid-3"));
    EXPECT_EQ(entries[1].uuid, QStringLiteral("uuid-7"));
    add->click();
    EXPECT_EQ(added.size(), 2);

    // visualRect() is in viewport coordinates, so the mouse events go to the viewport and not to
    // the table itself.
    const QRect cell = results()->visualRect(window->model()->index(5, DirectoryModel::Name));
    // As a mouse sends it: a click, then the second press that makes it a double click.
    QTest::mouseClick(results()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(results()->viewport(), Qt::LeftButton, {}, cell.center());
    // Exactly one, so the single click before the double click does not start listening.
    ASSERT_EQ(listened.size(), 1);
    EXPECT_EQ(listened[0][0].value<DirectoryEntry>().uuid, QStringLiteral("uuid-5"));
    QTest::keyClick(results(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(listened.size(), 2);
}
