/*
 * Checks how JSON answers become station entries and names, and how an entry survives a round trip
 * through drag data. Input that is not one complete array gives no value at all, whereas odd
 * elements inside a valid array are skipped or read with empty fields. The tests share no state,
 * so they can run in any order.
 */
#include "DirectoryJson.h"

#include <gtest/gtest.h>

namespace {

struct Refused
{
    const char *what;
    QByteArray json;
};

class RefusedAnswer : public ::testing::TestWithParam<Refused>
{
};

// Both readers must return an absent optional rather than an empty list. The object and number
// cases are valid JSON, yet refused because the top level is no array.
TEST_P(RefusedAnswer, IsNoListOfStationsNorOfNames)
{
    EXPECT_FALSE(DirectoryJson::stations(GetParam().json).has_value());
    EXPECT_FALSE(DirectoryJson::names(GetParam().json).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Directory, RefusedAnswer,
    ::testing::Values(Refused{"empty", ""}, Refused{"html", "<html>502 Bad Gateway</html>"},
                      Refused{"object", R"({"name": "Radio"})"},
                      Refused{"cut off", R"([{"name": "Radio", "url": "http://)"},
                      Refused{"trailing garbage", R"([] x)"}, Refused{"number", "42"}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "cut off"
        // becomes "cut_off"; two cases must not end up with the same name.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DirectoryJson, FieldsOfTheWrongTypeReadAsEmptyAndNumbersGivenAsTextAsNumbers)
{
    const QByteArray json = R"([
        {"stationuuid": "a", "name": "Ràdio 東京 🎵", "url": "http://r.example/live",
         "url_resolved": "http://r.example/live.mp3", "tags": "jazz,Blues", "country": "Japan",
         "countrycode": "JP", "codec": "MP3", "bitrate": 128, "votes": 17, "clickcount": 3},
        {"stationuuid": 7, "name": ["x"], "url": null, "tags": 42, "bitrate": "96 ",
         "votes": "many", "clickcount": 1e300, "codec": {}},
        "not a station",
        null,
        {}
    ])";
    qsizetype listed = 0;
    const auto entries = DirectoryJson::stations(json, &listed);
    ASSERT_TRUE(entries.has_value());
    // The count covers all five array elements, including the text and the null that give no
    // entry; the three objects remain, even the one without fields.
    EXPECT_EQ(listed, 5);
    ASSERT_EQ(entries->size(), 3);

    const DirectoryEntry &good = entries->at(0);
    EXPECT_EQ(good.name, QStringLiteral("Ràdio 東京 🎵"));
    EXPECT_EQ(good.streamUrl(), QStringLiteral("http://r.example/live.mp3"));
    EXPECT_EQ(good.firstTag(), QStringLiteral("jazz"));
    EXPECT_EQ(good.bitrate, 128);
    EXPECT_EQ(good.votes, 17);

    const DirectoryEntry &odd = entries->at(1);
    // A number where text belongs is kept as its digits, while the array given as the name and the
    // null URL read as empty.
    EXPECT_EQ(odd.uuid, QStringLiteral("7"));
    EXPECT_TRUE(odd.name.isEmpty());
    EXPECT_TRUE(odd.streamUrl().isEmpty());
    EXPECT_EQ(odd.tags, QStringLiteral("42"));
    // The trailing space in "96 " does not spoil the number; "many" holds none and gives 0.
    EXPECT_EQ(odd.bitrate, 96);
    EXPECT_EQ(odd.votes, 0);
    EXPECT_EQ(odd.clicks, qint64(1e15)); // bounded, not overflowed
    EXPECT_TRUE(odd.codec.isEmpty());

    EXPECT_TRUE(entries->at(2).streamUrl().isEmpty());
}

TEST(DirectoryJson, AHugeTextIsCutWithoutSplittingACharacter)
{
    // The note takes two UTF-16 units, so a cut at 4096 would keep half of the first one; that
    // half goes too, leaving 4095 letters.
    const QString long1 = QString(4095, u'a') + QStringLiteral("🎵🎵");
    // Here the letters fill the 4096 units exactly, so the cut falls between characters and costs
    // no letter.
    const QString long2 = QString(4096, u'b') + QStringLiteral("🎵");
    const QByteArray json =
        "[{\"name\": \"" + long1.toUtf8() + "\", \"tags\": \"" + long2.toUtf8() + "\"}]";
    const auto entries = DirectoryJson::stations(json);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->at(0).name, QString(4095, u'a'));
    EXPECT_EQ(entries->at(0).tags, QString(4096, u'b'));
}

TEST(DirectoryJson, StreamIsTheResolvedUrlElseTheRegisteredOne)
{
    DirectoryEntry entry;
    entry.url = QStringLiteral("http://a.example/pls");
    EXPECT_EQ(entry.streamUrl(), entry.url);
    entry.urlResolved = QStringLiteral("http://a.example/stream");
    EXPECT_EQ(entry.streamUrl(), entry.urlResolved);
}

TEST(DirectoryJson, FirstTagIsTheFirstNonEmptyOneAsWritten)
{
    // In the third case the blank pieces are passed over and Jazz loses its spaces but keeps its
    // capital.
    const std::pair<const char *, const char *> cases[] = {
        {"rock,pop", "rock"}, {"Rock", "Rock"}, {" ,  , Jazz ,x", "Jazz"}, {"", ""},
        {",,", ""},           {"80s", "80s"},   {"música,pop", "música"},
    };
    for (const auto &[tags, first] : cases) {
        DirectoryEntry entry;
        entry.tags = QString::fromUtf8(tags);
        EXPECT_EQ(entry.firstTag(), QString::fromUtf8(first)) << tags;
    }
}

TEST(DirectoryJson, NamesKeepTheirCodesAndSkipEmptyNames)
{
    const auto names = DirectoryJson::names(R"([
        {"name": "Germany", "iso_3166_1": "DE", "stationcount": 5000},
        {"name": "german", "iso_639": "de", "stationcount": "12"},
        {"name": "  ", "stationcount": 1},
        {"name": 3},
        {"stationcount": 4},
        {"name": "jazz"}
    ])");
    ASSERT_TRUE(names.has_value());
    // Of six objects, the blank name and the missing one drop out; the numeric name stays, as "3".
    ASSERT_EQ(names->size(), 4);
    EXPECT_EQ(names->at(0).code, QStringLiteral("DE"));
    EXPECT_EQ(names->at(0).stations, 5000);
    EXPECT_EQ(names->at(1).code, QStringLiteral("de"));
    EXPECT_EQ(names->at(1).stations, 12);
    EXPECT_EQ(names->at(2).name, QStringLiteral("3"));
    EXPECT_EQ(names->at(3).name, QStringLiteral("jazz"));
    EXPECT_TRUE(names->at(3).code.isEmpty());
}

TEST(DirectoryJson, DragDataCarriesWhatAStationKeeps)
{
    DirectoryEntry entry;
    entry.uuid = QStringLiteral("u-1");
    entry.name = QStringLiteral("Ελλάδα FM");
    entry.url = QStringLiteral("http://e.example/");
    entry.urlResolved = QStringLiteral("http://e.example/live");
    entry.homepage = QStringLiteral("https://e.example/");
    entry.tags = QStringLiteral("news,talk");
    const QList<DirectoryEntry> back = DirectoryJson::fromDrag(DirectoryJson::toDrag({entry}));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].uuid, entry.uuid);
    EXPECT_EQ(back[0].name, entry.name);
    // Only the playable URL is compared, so this holds whether or not the registered one travels
    // too.
    EXPECT_EQ(back[0].streamUrl(), entry.urlResolved);
    EXPECT_EQ(back[0].homepage, entry.homepage);
    EXPECT_EQ(back[0].firstTag(), QStringLiteral("news"));
    EXPECT_TRUE(DirectoryJson::fromDrag("not json").isEmpty());
}

} // namespace
