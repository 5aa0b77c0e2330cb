/*
 * Pins down how the array controller keeps three views of one list in step: the content, the part
 * a filter arranges, and the selection within that part. Most tests change the list through one
 * method and compare record names in each view, while an observer notes every report sent for a
 * key path. The later tests fill lists with a key set in the same step and require the outcome to
 * equal the slower way of setting or counting record by record. Row numbers passed to the
 * controller are positions among the arranged records, not in the content.
 */
#include "ArrayController.h"

#include <gtest/gtest.h>

#include <functional>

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

// Keeps one entry for each report, so the length of the list tells how often the controller spoke
// and the entries tell about which key.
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
    // The [c] ignores case, which is why "jazz" finds the records of kind "Jazz".
    return Predicate(QStringLiteral("kind MATCHES[c] %@"), pattern);
}

class ArrayControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.setContent({record("a", "Jazz"), record("b", "Rock"), record("c", "Jazz"),
                         record("d", "Pop"), record("e", "Jazz")});
        // Added after the content is set, so the filling itself is not among the noted paths. Only
        // "kind" is observed; changes of other keys must stay silent.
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
    // Positions 2 and 4 are c and e. Under the filter the rows are a, c, e, so the same two
    // records are then at 1 and 2.
    list.setSelectionIndexes({2, 4});
    list.setFilterPredicate(kindMatches("Jazz"));
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>({1, 2}));
    EXPECT_EQ(names(list.selectedObjects()), QStringList({"c", "e"}));

    list.setFilterPredicate(kindMatches("Pop"));
    EXPECT_EQ(list.selectionIndexes(), QList<qsizetype>{0}); // the selected ones are hidden

    list.setSelectionIndexes({});
    EXPECT_EQ(list.selectionIndex(), 0);
    // Positions outside the list are dropped; that leaves nothing selected, and the first row
    // steps in as it does for the empty list above.
    list.setSelectionIndexes({-1, 99});
    EXPECT_EQ(list.selectionIndex(), 0);

    list.setFilterPredicate(kindMatches("Nothing"));
    // Only a list that shows no rows has no selection; callers must be ready for NotFound.
    EXPECT_EQ(list.selectionIndex(), ArrayController::NotFound);
    EXPECT_TRUE(list.selectedObjects().isEmpty());
}

TEST_F(ArrayControllerTest, AddedRecordsAreAppendedArrangedAndSelected)
{
    list.setFilterPredicate(kindMatches("Rock"));
    // Forgets the report caused by the filter, so the counts below belong to the additions alone.
    observer.paths.clear();
    list.addObjects({record("f", "Default"), record("g", "Default")});
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "c", "d", "e", "f", "g"}));
    // Shown until the caller filters again, so the user sees what came in.
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"b", "f", "g"}));
    EXPECT_EQ(names(list.selectedObjects()), QStringList({"f", "g"}));
    // Two records came in, but the addition is reported once.
    EXPECT_EQ(observer.paths.size(), 1);

    list.addObjects({}); // an empty addition still reports, as callers rebuild after it
    EXPECT_EQ(observer.paths.size(), 2);
}

TEST_F(ArrayControllerTest, InsertUnderFilterPlacesRecordBeforeTheArrangedOneInContent)
{
    list.setFilterPredicate(kindMatches("Jazz")); // a c e
    const RecordRef moved = record("x", "Jazz");
    // Row 1 is c, which stands at position 2 in the content. The new record goes there, between b
    // and c, and not at content position 1.
    list.insertObject(moved, 1);
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"a", "x", "c", "e"}));
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "x", "c", "d", "e"}));
    EXPECT_EQ(list.selectedObjects().first(), moved);

    list.insertObject(record("y", "Jazz"), 4); // at the end: after the last arranged record
    EXPECT_EQ(names(list.content()), QStringList({"a", "b", "x", "c", "d", "e", "y"}));
    // A row far past the end is taken as the end.
    list.insertObject(record("z", "Jazz"), 99);
    EXPECT_EQ(names(list.arrangedObjects()).last(), "z");
}

TEST_F(ArrayControllerTest, RemovalTakesArrangedPositionsAndIgnoresOthers)
{
    list.setFilterPredicate(kindMatches("Jazz")); // a c e
    observer.paths.clear();
    // Rows 2 and 0 are e and a. The repeated 0 must not take a second record once a is gone, and 7
    // and -3 match no row. All positions refer to the rows as they were before the call.
    list.removeObjectsAtArrangedObjectIndexes({2, 0, 0, 7, -3});
    EXPECT_EQ(names(list.content()), QStringList({"b", "c", "d"}));
    EXPECT_EQ(names(list.arrangedObjects()), QStringList({"c"}));
    EXPECT_EQ(list.selectionIndex(), 0);
    EXPECT_EQ(observer.paths.size(), 1);

    list.removeObjectsAtArrangedObjectIndexes({5}); // nothing there: nothing happens
    EXPECT_EQ(observer.paths.size(), 1);

    // Removes c, the last "Jazz" record. The content still holds b and d, but no row is left to
    // select.
    list.removeObjectAtArrangedObjectIndex(0);
    EXPECT_TRUE(list.arrangedObjects().isEmpty());
    EXPECT_EQ(list.selectionIndex(), ArrayController::NotFound);
}

TEST_F(ArrayControllerTest, ValueChangesReportOnlyObservedKeysOfArrangedRecords)
{
    list.setFilterPredicate(kindMatches("Rock"));
    observer.paths.clear();
    // Record a is of kind "Jazz" and so hidden by the "Rock" filter.
    const RecordRef hidden = list.content().at(0);
    list.setValue(hidden, QStringLiteral("kind"), QStringLiteral("Rock"));
    EXPECT_TRUE(observer.paths.isEmpty());
    EXPECT_EQ(hidden->string(QStringLiteral("kind")), "Rock"); // changed in place all the same

    const RecordRef shown = list.arrangedObjects().at(0);
    list.setValue(shown, QStringLiteral("name"), QStringLiteral("renamed"));
    EXPECT_TRUE(observer.paths.isEmpty());
    list.setValue(shown, QStringLiteral("kind"), QStringLiteral("Blues"));
    EXPECT_EQ(observer.paths, QStringList{"arrangedObjects.kind"});

    // Nobody observes "stat", so the count stays at 1, yet hidden records receive the value as
    // well.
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
    // A record that is plain text has no keys; setting one must neither fail nor turn it into a
    // dictionary.
    list.setValueForAll(QStringLiteral("stat"), QString());
    EXPECT_EQ(list.content().at(0)->toVariant(), QVariant(QStringLiteral("stray")));
    // The pattern fits any text, so the stray record can only be left out for having no "kind" at
    // all.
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
            // Tested before the kind is chosen: 6 and 27 are multiples of 3 as well, but become
            // plain text and must not be expected as matches. Ten records thus give 0, 3 and 9.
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
// last snapshot); every other record, whatever it held under the key, ends with the value. A
// list filled from values with the key set writes the same records as a later setValueForAll.
TEST(ArrayControllerRecords, SetValueForAllWritesOnlyTheRecordsThatDiffer)
{
    const QString stat = QStringLiteral("stat");
    // An invalid variant stands for a record without the key, which differs from one holding a
    // null text.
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
        // True if the record has to change, that is, if the held value differs from the new one in
        // content or in type.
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
        // Every case goes both ways, through the filling and through a later setValueForAll, since
        // the two must leave equal records.
        for (const bool filled : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (filled ? ", filled" : ""));
            const QVariant snapshot = with(c.held)->toVariant();
            ArrayController list;
            if (filled) {
                list.setContent({snapshot}, stat, c.value);
            } else {
                list.setContent({std::make_shared<Record>(snapshot)});
                list.setValueForAll(stat, c.value);
            }
            const RecordRef r = list.content().at(0);
            EXPECT_EQ(r->value(stat), c.value);
            // Variants of different number types can compare equal, so the type is checked
            // separately.
            EXPECT_EQ(r->value(stat).metaType(), c.value.metaType());
            // The dictionary is copied on write, so data still shared with the snapshot proves
            // that nothing was written to the record.
            const bool shared = PlistDictionary::of(snapshot).isSharedWith(r->dictionary());
            EXPECT_EQ(shared, !c.written);
            // A write must detach the record first; otherwise it would alter the snapshot too.
            EXPECT_EQ(PlistDictionary::of(snapshot).value(stat), c.held); // as it was
        }
    }
}

// The first reset of the filled key reads nothing when nothing changed since the filling,
// and tells the observers all the same; any change of the list in between, or another
// value, makes it a pass that sets every record.
TEST(ArrayControllerRecords, TheFirstResetAfterAFillingSetsWhatChangedSince)
{
    const QString stat = QStringLiteral("stat");
    const QString failed = QStringLiteral("\u00D7");
    // Such a record carries a marker the filling never saw, so a reset that wrongly skipped its
    // pass would leave it visible.
    const auto marked = [&](const QString &name) {
        const RecordRef r = record(name, "Jazz");
        r->setValue(stat, failed);
        return r;
    };
    const struct
    {
        const char *name;
        std::function<void(ArrayController &)> change;
        QString value;
    } cases[] = {
        {"no change", [](ArrayController &) {}, QString()},
        {"another value", [](ArrayController &) {}, QStringLiteral("\u25B6")},
        {"a new content", [&](ArrayController &l) { l.setContent({marked("n")}); }, QString()},
        {"a record added", [&](ArrayController &l) { l.addObject(marked("n")); }, QString()},
        {"records added",
         [&](ArrayController &l) {
             l.addObjects({marked("n"), marked("o")});
         },
         QString()},
        {"a record inserted", [&](ArrayController &l) { l.insertObject(marked("n"), 0); },
         QString()},
        {"a marker set", [&](ArrayController &l) { l.setValue(l.content().at(1), stat, failed); },
         QString()},
        {"the markers set to another", [&](ArrayController &l) { l.setValueForAll(stat, failed); },
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ArrayController list;
        CountingObserver observer;
        // One record holds another value under the key and one holds none; the filling brings both
        // to the null text.
        list.setContent({QVariantMap{{"name", "a"}, {"stat", failed}}, QVariantMap{{"name", "b"}}},
                        stat, QString());
        // The observer joins only after the change, so the one path expected below is the report
        // of the reset itself, due even when nothing had to be written.
        c.change(list);
        list.addObserver(&observer, QStringLiteral("arrangedObjects.stat"));
        list.setValueForAll(stat, c.value);
        for (const RecordRef &r : list.content())
            EXPECT_EQ(r->value(stat), c.value) << qPrintable(r->string("name"));
        EXPECT_EQ(observer.paths, QStringList{"arrangedObjects.stat"});
    }
}

// The keys counted when filled are counted by the filling itself, after the key it sets; the
// others at their first question, as after any new content. Either way the counts are those
// of a reading of every record.
TEST(ArrayControllerRecords, AFillingCountsAsAReadingOfEveryRecord)
{
    const QString kind = QStringLiteral("kind");
    const QString stat = QStringLiteral("stat");
    ArrayController list;
    list.countValues(kind, ValueCounts::Table::WhenFilled);
    list.countValues(stat, ValueCounts::Table::WhenFilled);
    list.countValues(QStringLiteral("name"));
    // An earlier content that is counted first, so that counts left over from it would show after
    // the next filling.
    list.setContent({record("old", "Old")});
    EXPECT_EQ(list.valueCount(kind, "Old"), 1);
    EXPECT_EQ(list.countedValues(QStringLiteral("name")), QStringList{"old"});

    const QString rock = QStringLiteral("Rock");
    QVariantList values;
    // Of 0 to 39, the 14 multiples of 3 get a kind of their own and the other 26 are "Rock".
    for (int i = 0; i < 40; ++i)
        values.append(QVariant::fromValue(PlistDictionary(QVariantMap{
            {"name", QString::number(i)}, {"kind", i % 3 ? rock : QString::number(i)}})));
    // These entries come in other shapes: a plain map whose marker the filling must replace, a
    // null kind, a number as kind, and a value that is no dictionary.
    values.append(QVariantMap{{"name", "map"}, {"kind", rock}, {"stat", "\u25B6"}});
    values.append(QVariantMap{{"name", "null"}, {"kind", QString()}});
    values.append(QVariantMap{{"name", "number"}, {"kind", 5}});
    values.append(QStringLiteral("stray"));
    list.setContent(values, stat, QStringLiteral("\u00D7"));

    // Counts the kinds by reading each record, independently of the controller's tables; null
    // texts are left out, as the tables must leave them out.
    QMap<QString, qsizetype> read;
    for (const RecordRef &r : list.content())
        if (const QString text = r->string(kind); !text.isNull())
            ++read[text];
    // The 26 from the loop and the one given as a plain map.
    EXPECT_EQ(read.value(rock), 27);
    QMap<QString, qsizetype> counted;
    for (const QString &text : list.countedValues(kind))
        counted[text] = list.valueCount(kind, text);
    EXPECT_EQ(counted, read);
    EXPECT_EQ(list.valueCount(kind, "Old"), 0);
    EXPECT_EQ(list.countedValues(stat), QStringList{"\u00D7"});
    // All 40 from the loop and three of the four added after it; the stray text cannot hold the
    // key.
    EXPECT_EQ(list.valueCount(stat, "\u00D7"), 43);
    // This key was not counted during the filling, so its table is built by this question and must
    // describe the new content.
    EXPECT_EQ(list.valueCount(QStringLiteral("name"), "map"), 1);
    list.setFilterPredicate(kindMatches("rock"));
    EXPECT_EQ(list.arrangedObjects().size(), 27);
}

} // namespace
