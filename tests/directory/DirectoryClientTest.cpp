/*
 * Runs the directory client against an HTTP server in the same process and checks both what it
 * returns and which requests reached the server. A test starts a FakeDirectory, takes options that
 * point at it, adjusts them and builds a client from the result. The server runs on a thread of
 * its own, which lets the blocking calls be made straight from the test body. A change of mode or
 * content between two calls applies to the next request.
 */
#include "FakeDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <future>

namespace {

using Outcome = DirectoryClient::Outcome;

// A port on 127.0.0.1 that nothing listens on.
QUrl deadServer()
{
    // Listening without naming a port lets the system pick a free one. Once the probe is closed, a
    // connection to that port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port));
}

QStringList names(const QList<DirectoryEntry> &entries)
{
    QStringList found;
    for (const DirectoryEntry &entry : entries)
        found.append(entry.name);
    return found;
}

QUrlQuery queryOf(const QString &target)
{
    return QUrlQuery(QUrl(target));
}

} // namespace

TEST(DirectoryClient, SearchAsksForWorkingStationsByPopularityAPageAtATime)
{
    // With 250 stations the page at offset 0 is full with 100 entries and the one at offset 200
    // holds the remaining 50, uuid-200 to uuid-249.
    FakeDirectory server(makeStations(250));
    const DirectoryClient client(server.options());
    DirectoryClient::Query query;

    const auto first = client.search(query, 0, nullptr);
    ASSERT_EQ(first.outcome, Outcome::Answered);
    ASSERT_EQ(first.value.entries.size(), 100);
    EXPECT_EQ(first.value.entries[0].name, QStringLiteral("Ràdio Žižkov 東京 Ελλάδα 🎵"));
    const auto last = client.search(query, 200, nullptr);
    ASSERT_EQ(last.value.entries.size(), 50);
    EXPECT_EQ(last.value.entries[0].uuid, QStringLiteral("uuid-200"));

    const QUrlQuery asked = queryOf(server.requestsTo("/json/stations/search").first());
    EXPECT_EQ(asked.queryItemValue("hidebroken"), QStringLiteral("true"));
    EXPECT_EQ(asked.queryItemValue("order"), QStringLiteral("clickcount"));
    EXPECT_EQ(asked.queryItemValue("reverse"), QStringLiteral("true"));
    EXPECT_EQ(asked.queryItemValue("limit"), QStringLiteral("100"));
    EXPECT_TRUE(server.lastUserAgent().startsWith("Velmora/" VELMORA_VERSION));
}

TEST(DirectoryClient, SearchTextAndFiltersReachTheServerIntact)
{
    // Station 10 gets a name full of characters that have a meaning in a URL. Sent unescaped, the
    // # of the search text would start the fragment and cut the text short after "roll ".
    QJsonArray stations = makeStations(30);
    QJsonObject odd = stations[10].toObject();
    odd.insert(QLatin1String("name"), QStringLiteral("Rock & Roll #1 + Ñandú?=/"));
    stations[10] = odd;
    FakeDirectory server(stations);
    const DirectoryClient client(server.options());

    DirectoryClient::Query query;
    query.name = QStringLiteral("roll #1 + ñandú?=/");
    EXPECT_EQ(names(client.search(query, 0, nullptr).value.entries),
              QStringList{odd.value("name").toString()});

    // Resetting the query drops the name, so the filters act alone. Tags repeat after 4 stations
    // and countries after 3, so jazz together with FR fits stations 1, 13 and 25 of the 30.
    query = {};
    query.tag = QStringLiteral("jazz");
    query.countryCode = QStringLiteral("FR");
    const auto found = client.search(query, 0, nullptr).value.entries;
    ASSERT_FALSE(found.isEmpty());
    for (const DirectoryEntry &entry : found) {
        EXPECT_EQ(entry.firstTag(), QStringLiteral("jazz"));
        EXPECT_EQ(entry.countryCode, QStringLiteral("FR"));
    }
    const QUrlQuery asked = queryOf(server.requestsTo("/json/stations/search").last());
    EXPECT_EQ(asked.queryItemValue("tagExact"), QStringLiteral("true"));

    query = {};
    query.country = QStringLiteral("Japan");
    query.language = QStringLiteral("japanese");
    for (const DirectoryEntry &entry : client.search(query, 0, nullptr).value.entries)
        EXPECT_EQ(entry.language, QStringLiteral("japanese"));
}

TEST(DirectoryClient, AServerThatFailsIsPassedOverAndTheOneThatAnsweredAskedFirst)
{
    FakeDirectory failing(makeStations(3), FakeDirectory::Scheme::Http);
    failing.setMode(FakeDirectory::Mode::Failing);
    FakeDirectory working(makeStations(3));
    // The options come from the working server because its certificate needs its own authority
    // file; plain http has to be allowed on top for the failing one.
    DirectoryClient::Options options = working.options();
    options.limits.allowLoopbackHttp = true;
    options.servers = {deadServer(), failing.baseUrl(), working.baseUrl()};
    const DirectoryClient client(options);

    // The first search passes the dead port and the failing server before the third one answers.
    // The second goes straight to that third server: the failing one stays at 1 request while the
    // working one reaches 2.
    EXPECT_EQ(client.search({}, 0, nullptr).outcome, Outcome::Answered);
    EXPECT_EQ(failing.requests().size(), 1);
    EXPECT_EQ(client.search({}, 0, nullptr).value.entries.size(), 3);
    EXPECT_EQ(failing.requests().size(), 1);
    EXPECT_EQ(working.requests().size(), 2);
}

TEST(DirectoryClient, EveryKindOfFailureHasItsOutcome)
{
    FakeDirectory server(makeStations(3));
    const DirectoryClient client(server.options());

    // A 500 counts as unreachable, while a reply with status 200 that holds broken JSON counts as
    // unreadable.
    server.setMode(FakeDirectory::Mode::Failing);
    EXPECT_EQ(client.search({}, 0, nullptr).outcome, Outcome::Unreachable);
    server.setMode(FakeDirectory::Mode::Malformed);
    EXPECT_EQ(client.search({}, 0, nullptr).outcome, Outcome::Unreadable);

    // More than the 8 MiB an answer may have: refused before it is all read.
    server.setMode(FakeDirectory::Mode::Normal);
    // Spaces inside the brackets keep this valid JSON, an empty array, so its size is what gets it
    // refused.
    server.setSearchBody("[" + QByteArray(9 * 1024 * 1024, ' ') + "]");
    EXPECT_EQ(client.search({}, 0, nullptr).outcome, Outcome::Unreachable);

    // A certificate the system does not trust is refused.
    DirectoryClient::Options untrusted = server.options();
    untrusted.limits.caFile.clear();
    server.setSearchBody({});
    EXPECT_EQ(DirectoryClient(untrusted).search({}, 0, nullptr).outcome, Outcome::Unreachable);

    DirectoryClient::Options offline = server.options();
    offline.servers = {deadServer()};
    EXPECT_EQ(DirectoryClient(offline).search({}, 0, nullptr).outcome, Outcome::Unreachable);
}

TEST(DirectoryClient, ASlowServerGivesUpAtTheTimeOutAndACancelEndsTheReadAtOnce)
{
    FakeDirectory server(makeStations(3));
    server.setMode(FakeDirectory::Mode::Quiet);
    DirectoryClient::Options options = server.options();
    options.limits.timeout = std::chrono::milliseconds(500);
    EXPECT_EQ(DirectoryClient(options).search({}, 0, nullptr).outcome, Outcome::Unreachable);

    // Five minutes is far beyond the 60 seconds waited below, so a read that ends in time was
    // ended by the cancel and not by its own limit.
    options.limits.timeout = std::chrono::minutes(5);
    const DirectoryClient patient(options);
    std::atomic_bool cancel = false;
    // The future of std::async waits for its thread when destroyed. Declared after patient and
    // cancel, it goes first, so the thread cannot outlive what it refers to, even if an assertion
    // leaves the test early.
    auto read =
        std::async(std::launch::async, [&] { return patient.search({}, 0, &cancel).outcome; });
    while (server.requests().isEmpty())
        QThread::msleep(10);
    cancel = true;
    // Only a hang is caught here: the read is long past its answer by the limit.
    ASSERT_EQ(read.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(read.get(), Outcome::Cancelled);
}

TEST(DirectoryClient, ListsAreKeptForADayAndAnOldOneServesWhileTheServerIsDown)
{
    FakeDirectory server;
    server.setLists({QJsonObject{{"name", "jazz"}, {"stationcount", 9}}},
                    {QJsonObject{{"name", "France"}, {"iso_3166_1", "FR"}}},
                    {QJsonObject{{"name", "french"}, {"iso_639", "fr"}}});
    // Each call below builds a new client from these options, so a list served again without a
    // request comes from the cache folder and not from a client's memory.
    const DirectoryClient::Options options = server.options();
    using List = DirectoryClient::List;

    const auto countries = DirectoryClient(options).names(List::Countries, nullptr);
    ASSERT_EQ(countries.outcome, Outcome::Answered);
    ASSERT_EQ(countries.value.size(), 1);
    EXPECT_EQ(countries.value[0].code, QStringLiteral("FR"));
    const auto tags = DirectoryClient(options).names(List::Tags, nullptr);
    EXPECT_EQ(DirectoryClient(options).names(List::Languages, nullptr).outcome, Outcome::Answered);
    EXPECT_EQ(tags.value[0].name, QStringLiteral("jazz"));
    EXPECT_EQ(server.requestsTo("/json/countries").size(), 1);
    EXPECT_EQ(queryOf(server.requestsTo("/json/tags")[0]).queryItemValue("order"),
              QStringLiteral("stationcount"));

    // A second start of the same day reads the kept list.
    EXPECT_EQ(DirectoryClient(options).names(List::Countries, nullptr).value[0].name,
              QStringLiteral("France"));
    EXPECT_EQ(server.requestsTo("/json/countries").size(), 1);

    // A day later the list is asked for again; while that fails, the old one serves.
    QFile kept(options.cacheFolder + QStringLiteral("/directory-countries.json"));
    // ReadWrite leaves the contents in place, and the file has to be open for its time to be set.
    // Two days back puts it past the one day a list is kept.
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    kept.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    kept.close();
    server.setMode(FakeDirectory::Mode::Failing);
    const auto old = DirectoryClient(options).names(List::Countries, nullptr);
    // The second request shows that the server was tried before the old list was used.
    EXPECT_EQ(server.requestsTo("/json/countries").size(), 2);
    ASSERT_EQ(old.outcome, Outcome::Answered);
    EXPECT_EQ(old.value[0].name, QStringLiteral("France"));

    // Without any kept list the failure shows.
    QDir(options.cacheFolder).removeRecursively();
    EXPECT_EQ(DirectoryClient(options).names(List::Languages, nullptr).outcome,
              Outcome::Unreachable);
}

TEST(DirectoryClient, EnvironmentNamesTheServerAndTheCacheFolder)
{
    // The variables are read when fromEnvironment() is called, so a change shows in the next call.
    // The address is given without its closing slash and comes back with one.
    qputenv("VELMORA_DIRECTORY_URL", "http://127.0.0.1:4321/api");
    qputenv("XDG_CACHE_HOME", "/tmp/velmora-cache-test");
    DirectoryClient::Options options = DirectoryClient::fromEnvironment();
    EXPECT_EQ(options.servers, QList<QUrl>{QUrl("http://127.0.0.1:4321/api/")});
    EXPECT_TRUE(options.limits.allowLoopbackHttp);
    EXPECT_EQ(options.limits.maxBytes, 8 * 1024 * 1024);
    EXPECT_EQ(options.cacheFolder, QStringLiteral("/tmp/velmora-cache-test/velmora"));

    // Plain http elsewhere than this machine is never allowed.
    qputenv("VELMORA_DIRECTORY_URL", "http://directory.example/");
    EXPECT_FALSE(DirectoryClient::fromEnvironment().limits.allowLoopbackHttp);
    qunsetenv("VELMORA_DIRECTORY_URL");
    EXPECT_TRUE(DirectoryClient::fromEnvironment().servers.isEmpty());
}
