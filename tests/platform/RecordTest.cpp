#include "Record.h"

#include <gtest/gtest.h>

namespace {

// Records made together share one block of memory: each still lives as long as its holders,
// whatever became of the list and of the others, and goes with the last of them. Run under
// the address sanitizer, a place given back too early or a block never freed fails here.
TEST(Record, RecordsMadeTogetherLiveAndGoOneByOne)
{
    const PlistDictionary stored(QVariantMap{{"kind", "Jazz"}, {"name", "a"}});
    const QVariantList values{QVariant::fromValue(stored), QVariantMap{{"name", "b"}},
                              QStringLiteral("stray"), QVariant()};
    QList<RecordRef> records = makeRecords(values);
    ASSERT_EQ(records.size(), values.size());

    // A dictionary is taken as it is, a map as a dictionary, anything else kept as it came.
    EXPECT_TRUE(records.at(0)->dictionary().isSharedWith(stored));
    EXPECT_EQ(records.at(1)->string("name"), "b");
    EXPECT_EQ(records.at(1)->toVariant().metaType(), QMetaType::fromType<PlistDictionary>());
    for (qsizetype i : {2, 3}) {
        EXPECT_FALSE(records.at(i)->isDictionary());
        EXPECT_TRUE(records.at(i)->dictionary().isEmpty());
        EXPECT_EQ(records.at(i)->toVariant(), values.at(i));
        records.at(i)->setValue("name", "c");
        EXPECT_EQ(records.at(i)->toVariant(), values.at(i));
    }

    const RecordRef kept = records.at(0);
    const std::weak_ptr<Record> dropped = records.at(1);
    records.clear();
    EXPECT_TRUE(dropped.expired());
    kept->setValue("kind", "Rock");
    EXPECT_EQ(kept->toVariant().toMap(), QVariantMap({{"kind", "Rock"}, {"name", "a"}}));
    EXPECT_EQ(stored.value("kind"), "Jazz");

    EXPECT_TRUE(makeRecords({}).isEmpty());
}

// A maker given room for more records than it made gives the rest back with itself.
TEST(Record, AMakerWithRoomToSpareLeavesNothingBehind)
{
    RecordRef made;
    {
        RecordMaker maker(3);
        made = maker.make(QVariantMap{{"name", "a"}});
        maker.make(QVariantMap{{"name", "b"}});
    }
    EXPECT_EQ(made->string("name"), "a");
    {
        RecordMaker unused(5);
    }
}

} // namespace
