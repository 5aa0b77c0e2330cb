/*
 * Checks a dictionary with sorted keys against QVariantMap, the model here for order, duplicates
 * and lookup. Dictionaries come from a Builder, which lets those with the same keys share one key
 * list, or straight from a QVariantMap. Since key lists and whole dictionaries can be shared,
 * several tests check that a change through one holder stays out of the others. The last test
 * carries this over to Record, whose value is taken as a QVariant and must outlast later changes.
 */
#include "PlistDictionary.h"
#include "PropertyList.h"
#include "Record.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Entries = std::vector<PlistDictionary::Entry>;

QStringList keysOf(const PlistDictionary &dict)
{
    QStringList keys;
    for (qsizetype i = 0; i < dict.size(); ++i)
        keys.append(dict.keyAt(i));
    return keys;
}

TEST(PlistDictionary, BuiltFromEntriesInAnyOrderAsAMapWouldHoldThem)
{
    // Keys sort by character code: the empty key first, then "B" (0x42), then "a" (0x61). With
    // b=1, a=2, b=3 the second b replaces the first, leaving a=2, b=3.
    const struct
    {
        const char *name;
        Entries entries;
        QVariantMap expected;
    } cases[] = {
        {"sorted", {{"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 2}}},
        {"reversed",
         {{"uris", "u"}, {"stat", ""}, {"name", "n"}, {"kind", "k"}},
         {{"kind", "k"}, {"name", "n"}, {"stat", ""}, {"uris", "u"}}},
        {"a later duplicate wins", {{"b", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
        {"upper case sorts first", {{"a", 1}, {"B", 2}, {"", 3}}, {{"", 3}, {"B", 2}, {"a", 1}}},
        {"empty", {}, {}},
    };
    // Each case is copied, so whatever build() does to the entries it is given leaves the const
    // table alone.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        PlistDictionary::Builder builder;
        const PlistDictionary dict = builder.build(c.entries);
        EXPECT_EQ(keysOf(dict), c.expected.keys());
        EXPECT_EQ(dict.toMap(), c.expected);
        EXPECT_TRUE(PropertyList::equal(QVariant::fromValue(dict), c.expected));
        EXPECT_EQ(dict, PlistDictionary(c.expected));
    }
}

TEST(PlistDictionary, RecordsWithTheSameKeysShareOneKeyList)
{
    PlistDictionary::Builder builder;
    Entries first{{"name", "a"}, {"kind", "Jazz"}};
    Entries second{{"kind", "Rock"}, {"name", "b"}};
    Entries other{{"name", "c"}};
    const PlistDictionary a = builder.build(first);
    const PlistDictionary b = builder.build(second);
    const PlistDictionary c = builder.build(other);
    // Equal addresses show that the key text is one and the same, not just equal. Both
    // dictionaries have "kind" at position 0 although their entries came in different orders.
    EXPECT_EQ(a.keyAt(0).constData(), b.keyAt(0).constData());
    // Both keys read "name", but c has a different set of keys and so a list of its own.
    EXPECT_NE(b.keyAt(1).constData(), c.keyAt(0).constData());
    EXPECT_EQ(b.value("kind"), QVariant("Rock"));
    EXPECT_EQ(c.value("name"), QVariant("c"));
}

// A finder answers as find() does over a pass that meets shared and single key lists, empty
// dictionaries and dictionaries given the key during the pass.
TEST(PlistDictionary, AFinderFindsWhatFindFinds)
{
    PlistDictionary::Builder builder;
    std::vector<PlistDictionary> dicts;
    for (int i = 0; i < 4; ++i) {
        Entries withKind{{"name", QString::number(i)}, {"kind", "Jazz"}};
        dicts.push_back(builder.build(withKind));
    }
    Entries withoutKind{{"name", "x"}, {"uris", "http://a/"}};
    dicts.push_back(builder.build(withoutKind));
    dicts.push_back(PlistDictionary());
    Entries kindFirst{{"kind", "Rock"}, {"zzz", 1}};
    dicts.push_back(builder.build(kindFirst));
    dicts.push_back(builder.build(withoutKind));
    dicts.push_back(builder.build(withoutKind));
    for (int round = 0; round < 2; ++round) {
        // A new finder for each round, so the second round cannot lean on what the first one met.
        PlistDictionary::KeyFinder finder(QStringLiteral("kind"));
        for (size_t i = 0; i < dicts.size(); ++i) {
            const QVariant *found = finder.find(dicts[i]);
            const QVariant *expected = dicts[i].find(QStringLiteral("kind"));
            // Stops the test on a mismatch, because the comparison below dereferences both
            // pointers. They are used before the insert further down changes the dictionary they
            // point into.
            ASSERT_EQ(found == nullptr, expected == nullptr) << "round " << round << ", " << i;
            if (found) {
                EXPECT_EQ(*found, *expected) << "round " << round << ", " << i;
            }
            // The first round gives every dictionary without the key one, as the markers'
            // reset does; the second finds them all.
            if (round == 0 && !found)
                dicts[i].insert(QStringLiteral("kind"), QStringLiteral("Talk %1").arg(i));
        }
    }
}

TEST(PlistDictionary, ChangingACopyLeavesTheOriginalAsItWas)
{
    PlistDictionary::Builder builder;
    Entries first{{"kind", "Jazz"}, {"name", "a"}};
    Entries second{{"kind", "Rock"}, {"name", "b"}};
    const PlistDictionary original = builder.build(first);
    const PlistDictionary neighbour = builder.build(second); // shares the key list
    PlistDictionary copy = original;
    // Without sharing at the start, the inserts below would prove nothing about the copy parting
    // from its original.
    ASSERT_TRUE(copy.isSharedWith(original));

    copy.insert("name", "renamed");
    copy.insert("stat", "\u00D7"); // a new key, in its sorted place
    copy.insert("", 0);
    EXPECT_EQ(keysOf(copy), QStringList({"", "kind", "name", "stat"}));
    EXPECT_EQ(copy.value("name"), QVariant("renamed"));
    EXPECT_EQ(copy.value("stat"), QVariant("\u00D7"));

    EXPECT_EQ(original.toMap(), QVariantMap({{"kind", "Jazz"}, {"name", "a"}}));
    // The neighbour shares only the key list, so it would show a new key written into that list in
    // place.
    EXPECT_EQ(neighbour.toMap(), QVariantMap({{"kind", "Rock"}, {"name", "b"}}));
}

TEST(PlistDictionary, LooksUpKeysInLargeAndEmptyDictionaries)
{
    QVariantMap map;
    // As text, "key 10" sorts before "key 2", so the order of the keys differs from the order of
    // their numbers.
    for (int i = 0; i < 40; ++i)
        map.insert(QStringLiteral("key %1").arg(i), i);
    const PlistDictionary large(map);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(large.value(QStringLiteral("key %1").arg(i)), QVariant(i));
    // "key" sorts before every key in the map, and "key 9 " after the last one, "key 9", so these
    // two lookups fall off either end.
    EXPECT_EQ(large.find("key"), nullptr);
    EXPECT_EQ(large.find("key 9 "), nullptr);

    // A record's keys, of one length and some with the same first letters.
    const QVariantMap small{{"kind", 1}, {"name", 2}, {"stat", 3}, {"stay", 4}, {"", 5}};
    const PlistDictionary record(small);
    // The QString built from characters and a size has its own storage, so the lookup has to
    // compare text and cannot succeed by address alone.
    for (auto it = small.cbegin(); it != small.cend(); ++it)
        EXPECT_EQ(record.value(QString(it.key().constData(), it.key().size())), it.value());
    // Near misses: a shorter and a longer form of "stat", a different last letter, a space against
    // the empty key, and another case.
    for (const char *absent : {"sta", "stag", "stats", "kine", " ", "Stat"})
        EXPECT_EQ(record.find(absent), nullptr) << absent;

    PlistDictionary empty;
    EXPECT_EQ(empty.find("a"), nullptr);
    EXPECT_FALSE(empty.value("a").isValid());
    empty.insert("a", 1);
    EXPECT_EQ(empty.toMap(), QVariantMap({{"a", 1}}));
}

TEST(PlistDictionary, TakenFromEitherFormOfAPropertyListValue)
{
    const QVariantMap map{{"a", 1}};
    const PlistDictionary dict(map);
    const QVariant held = QVariant::fromValue(dict);
    // A variant that already holds a dictionary gives back the same shared data, a map is turned
    // into an equal dictionary, and a value of another kind gives an empty one.
    EXPECT_TRUE(PlistDictionary::of(held).isSharedWith(dict));
    EXPECT_EQ(PlistDictionary::of(QVariant(map)), dict);
    EXPECT_TRUE(PlistDictionary::of(QVariant(QVariantList{1})).isEmpty());
    EXPECT_EQ(held.toMap(), map);
    EXPECT_EQ(PropertyList::kindOf(held), PropertyList::Kind::Dict);
    EXPECT_FALSE(PropertyList::equal(held, QVariantMap{{"a", 2}}));
    EXPECT_FALSE(PropertyList::equal(held, QVariantMap{{"b", 1}}));
}

// A store write holds the record's value while the record changes on: the value taken stays
// as it was, and the record and every holder of it see the change.
TEST(Record, ValueTakenForTheStoreStaysAsItWasWhenTheRecordChanges)
{
    const auto record = std::make_shared<Record>(QVariantMap{{"kind", "Jazz"}, {"name", "a"}});
    const RecordRef holder = record;
    const QVariant taken = record->toVariant();
    // A second holder of the taken value, so that the change must leave more than one reference
    // untouched.
    const QVariant takenAgain = taken;

    record->setValue("kind", "Rock");
    record->setValue("stat", "\u00D7");
    EXPECT_EQ(holder->string("kind"), "Rock");
    EXPECT_EQ(holder->toVariant().toMap(),
              QVariantMap({{"kind", "Rock"}, {"name", "a"}, {"stat", "\u00D7"}}));
    for (const QVariant &value : {taken, takenAgain}) {
        EXPECT_EQ(value.metaType(), QMetaType::fromType<PlistDictionary>());
        EXPECT_EQ(value.toMap(), QVariantMap({{"kind", "Jazz"}, {"name", "a"}}));
    }
    EXPECT_FALSE(PlistDictionary::of(taken).isSharedWith(record->dictionary()));
}

} // namespace
