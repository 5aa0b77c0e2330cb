#include "ArrayController.h"

#include <gtest/gtest.h>

namespace {

RecordRef record(const QString &name, const QString &kind)
{
    return std::make_shared<Record>(
        QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}});
}

QStringList names(const QList<RecordRef> &records)
{
    QStringList out;
    for (const RecordRef &r : records)
        out.append(r->string(QStringLiteral("name")));
    return out;
}

struct CountingObserver : KeyValueObserver
{
    QStringList paths;
    void observeValueForKeyPath(const QString &keyPath, QObject *) override
    {
        paths.append(keyPath);
    }
};

Predicate kindMatches(const QString &pattern)
{
    return Predicate(QStringLiteral("kind MATCHES[c] %@"), pattern);
}

class ArrayControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setContent({record("a", "Jazz"), record("b", "Rock"), record("c", "Jazz"),
                         record("d", "Pop"), record("e", "Jazz")});
        list.addObserver(&observer, QStringLiteral("arrangedObjects.kind"));
    }
    ArrayController list;
    CountingObserver observer;
};

TEST_F(ArrayControllerTest, FilterArrangesMatchingRecordsInContentOrder)
{
    list.setFilterPredicate(kindMatches("jazz"));
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"a", "c", "e"}));
    EXPECT_EQ(list.content().size(), 5);
    EXPECT_EQ(observer.paths, QStringList{"arrangedObjects.kind"});

    list.setFilterPredicate(std::nullopt);
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"a", "b", "c", "d", "e"}));
}

TEST_F(ArrayControllerTest, SelectionFollowsRecordsThroughFilterAndIsNeverEmpty)
{
    EXPECT_EQ(list.selectionIndex(), 0); // filled lists start with the first row selected
    list.setSelectionIndexes({2, 4});
    list.setFilterPredicate(kindMatches("Jazz"));
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>({1, 2}));
    EXPECT_EQ(names(list.selectedObjects()), QStringList({"c", "e"}));

    list.setFilterPredicate(kindMatches("Pop"));
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>{0}); // the selected ones are hidden

    list.setSelectionIndexes({});
    EXPECT_EQ(list.selectionIndex(), 0);
    list.setSelectionIndexes({-1, 99});
    EXPECT_EQ(list.selectionIndex(), 0);

    list.setFilterPredicate(kindMatches("Nothing"));
    EXPECT_EQ(list.selectionIndex(), ArrayController::NotFound);
    EXPECT_TRUE(list.selectedObjects().isEmpty());
}

TEST_F(ArrayControllerTest, AddedRecordsAreAppendedArrangedAndSelected)
{
    list.setFilterPredicate(kindMatches("Rock"));
    observer.paths.clear();
    list.addObjects({record("f", "Default"), record("g", "Default")});
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "c", "d", "e", "f", "g"}));
    // Shown until the caller filters again, so the user sees what came in.
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"b", "f", "g"}));
    EXPECT_EQ(names(list.selectedObjects()), QStringList({"f", "g"}));
    EXPECT_EQ(observer.paths.size(), 1);

    list.addObjects({}); // an empty addition still reports, as callers rebuild after it
    EXPECT_EQ(observer.paths.size(), 2);
}

TEST_F(ArrayControllerTest, InsertUnderFilterPlacesRecordBeforeTheArrangedOneInContent)
{
    list.setFilterPredicate(kindMatches("Jazz")); // a c e
    const RecordRef moved = record("x", "Jazz");
    list.insertObject(moved, 1);
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"a", "x", "c", "e"}));
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "x", "c", "d", "e"}));
    EXPECT_EQ(list.selectedObjects().first(), moved);

    list.insertObject(record("y", "Jazz"), 4); // at the end: after the last arranged record
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "x", "c", "d", "e", "y"}));
    list.insertObject(record("z", "Jazz"), 99);
    EXPECT_EQ(names(list.arrangedObjects()).last(), "z");
}

TEST_F(ArrayControllerTest, RemovalTakesArrangedPositionsAndIgnoresOthers)
{
    list.setFilterPredicate(kindMatches("Jazz")); // a c e
    observer.paths.clear();
    list.removeObjectsAtArrangedObjectIndexes({2, 0, 0, 7, -3});
    EXPECT_EQ(names(list.content()), QStringList({"b", "c", "d"}));
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"c"}));
    EXPECT_EQ(list.selectionIndex(), 0);
    EXPECT_EQ(observer.paths.size(), 1);

    list.removeObjectsAtArrangedObjectIndexes({5}); // nothing there: nothing happens
    EXPECT_EQ(observer.paths.size(), 1);

    list.removeObjectAtArrangedObjectIndex(0);
    EXPECT_TRUE(list.arrangedObjects().isEmpty());
    EXPECT_EQ(list.selectionIndex(), ArrayController::NotFound);
}

TEST_F(ArrayControllerTest, ValueChangesReportOnlyObservedKeysOfArrangedRecords)
{
    list.setFilterPredicate(kindMatches("Rock"));
    observer.paths.clear();
    const RecordRef hidden = list.content().at(0);
    list.setValue(hidden, QStringLiteral("kind"), QStringLiteral("Rock"));
    EXPECT_TRUE(observer.paths.isEmpty());
    EXPECT_EQ(hidden->string(QStringLiteral("kind")), "Rock"); // changed in place all the same

    const RecordRef shown = list.arrangedObjects().at(0);
    list.setValue(shown, QStringLiteral("name"), QStringLiteral("renamed"));
    EXPECT_TRUE(observer.paths.isEmpty());
    list.setValue(shown, QStringLiteral("kind"), QStringLiteral("Blues"));
    EXPECT_EQ(observer.paths, QStringList{"arrangedObjects.kind"});

    list.setValueForAll(QStringLiteral("stat"), QString());
    EXPECT_EQ(observer.paths.size(), 1);
    for (const RecordRef &r : list.content())
        EXPECT_EQ(r->value(QStringLiteral("stat")), QVariant(QString()));
}

TEST(ArrayControllerRecords, NonDictionaryRecordsStayAndMatchNoFilter)
{
    ArrayController list;
    list.setContent(
        {std::make_shared<Record>(QVariant(QStringLiteral("stray"))), record("a", "Jazz")});
    list.setValueForAll(QStringLiteral("stat"), QString());
    EXPECT_EQ(list.content().at(0)->toVariant(), QVariant(QStringLiteral("stray")));
    list.setFilterPredicate(kindMatches(".*"));
    EXPECT_EQ(names(list.arrangedObjects()), QStringList{"a"});
    list.setFilterPredicate(std::nullopt);
    EXPECT_EQ(list.arrangedObjects().size(), 2);
}

// Short and long lists alike, with records that are no dictionary among them: every
// matching record is arranged once, in content order, whether the filter was in force when
// the content came or set afterwards.
TEST(ArrayControllerRecords, FilterOverListsOfAnyLength)
{
    for (int count = 0; count <= 40; ++count) {
        QList<RecordRef> records;
        QStringList matching;
        for (int i = 0; i < count; ++i) {
            const QString name = QString::number(i);
            if (i % 7 == 6) {
                records.append(std::make_shared<Record>(QVariant(name)));
                continue;
            }
            records.append(record(name, i % 3 ? "Rock" : "Jazz"));
            if (i % 3 == 0)
                matching.append(name);
        }
        ArrayController list;
        list.setFilterPredicate(kindMatches("jazz"));
        list.setContent(records);
        EXPECT_EQ(names(list.arrangedObjects()), matching) << count << " records, filter first";

        ArrayController later;
        later.setContent(records);
        later.setFilterPredicate(kindMatches("jazz"));
        EXPECT_EQ(names(later.arrangedObjects()), matching) << count << " records, filter after";
    }
}

// Records that hold the value already keep their data shared with an earlier copy (the store's
// last snapshot); every other record, whatever it held under the key, ends with the value.
TEST(ArrayControllerRecords, SetValueForAllWritesOnlyTheRecordsThatDiffer)
{
    const QString stat = QStringLiteral("stat");
    const auto with = [&stat](const QVariant &held) {
        const RecordRef r = record("a", "Jazz");
        if (held.isValid())
            r->setValue(stat, held);
        return r;
    };
    const struct
    {
        const char *name;
        QVariant held;
        QVariant value;
        bool written;
    } cases[] = {
        {"the same text", QString(), QString(), false},
        {"the same marker", QStringLiteral("\u25B6"), QStringLiteral("\u25B6"), false},
        {"another text", QStringLiteral("\u25B6"), QString(), true},
        {"a text of the same length", QStringLiteral("x"), QStringLiteral("y"), true},
        {"a number", qint64(0), QString(), true},
        {"the same number", qint64(3), qint64(3), false},
        {"no value yet", QVariant(), QString(), true},
        {"nothing set on nothing", QVariant(), QVariant(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordRef r = with(c.held);
        const QVariant snapshot = r->toVariant();
        ArrayController list;
        list.setContent({r});
        list.setValueForAll(stat, c.value);
        EXPECT_EQ(r->value(stat), c.value);
        EXPECT_EQ(r->value(stat).metaType(), c.value.metaType());
        const bool shared = PlistDictionary::of(snapshot).isSharedWith(r->dictionary());
        EXPECT_EQ(shared, !c.written);
        EXPECT_EQ(PlistDictionary::of(snapshot).value(stat), c.held); // the snapshot as it was
    }
}

} // namespace
