/*
 * Checks sets of positions kept as ascending runs of location and length, and their trip into a
 * binary property list and back. The first tests settle which runs a set may hold; the next encode
 * sets, read them again, and compare the structure of the archive with the expected objects. The
 * last builds a valid archive by hand and then spoiled or foreign ones, with archiveOf, runs and
 * two lambdas, which must all be refused.
 */
#include "KeyedArchive.h"
#include "IndexSet.h"
#include "PropertyList.h"
#include "QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Range = IndexSet::Range;

// A reference in the archive is a PlistUid, a type apart from integers; the case "root as an
// integer" is refused for lack of it.
QVariant uid(quint64 value)
{
    return QVariant::fromValue(PlistUid{value});
}

TEST(IndexSet, PositionsBecomeAscendingRunsWithoutDuplicatesOrNegatives)
{
    // Sorted, without the -1 and the second 2, these are 0, 2, 3, 7, 8, 9: a run of one from 0, of
    // two from 2 and of three from 7.
    const IndexSet set = IndexSet::fromPositions({7, 2, 3, -1, 2, 9, 8, 0});
    EXPECT_EQ(set.ranges(), (QList<Range>{{0, 1}, {2, 2}, {7, 3}}));
    EXPECT_EQ(set.firstIndex(), 0);
    EXPECT_EQ(set.lastIndex(), 9);
    EXPECT_TRUE(IndexSet::fromPositions({-4}).isEmpty());
    // An empty set answers NotFound, which is why no run may reach that position.
    EXPECT_EQ(IndexSet().firstIndex(), IndexSet::NotFound);
}

TEST(IndexSet, RangesMustAscendWithoutOverlapAndStayBelowNotFound)
{
    // Runs that touch are joined: 1 and 2 followed by 3 become one run of three, so equal sets
    // have equal runs.
    EXPECT_EQ(IndexSet::fromRanges({{1, 2}, {3, 1}})->ranges(), (QList<Range>{{1, 3}}));
    EXPECT_EQ(IndexSet::fromRanges({{0, IndexSet::NotFound}})->lastIndex(), IndexSet::NotFound - 1);
    // In turn: descending, overlapping at 2 and 3, of no length, before zero, and ending on
    // NotFound itself, since 2 + (NotFound - 1) - 1 = NotFound.
    for (const QList<Range> &bad : QList<QList<Range>>{{{5, 2}, {1, 1}},
                                                       {{1, 3}, {2, 4}},
                                                       {{1, 0}},
                                                       {{-1, 2}},
                                                       {{2, IndexSet::NotFound - 1}}})
        EXPECT_FALSE(IndexSet::fromRanges(bad)) << bad.first().location;
}

TEST(KeyedArchive, IndexSetsOfEveryShapeComeBackUnchanged)
{
    // No run, one run and several runs take different forms in the archive. Positions 200 and
    // 70000 also need numbers of more than one byte, and the last set reaches the largest
    // position, NotFound - 1.
    const QList<IndexSet> sets{IndexSet(), IndexSet::fromPositions({4}),
                               IndexSet::fromPositions({0, 1, 2, 3}),
                               IndexSet::fromPositions({0, 2, 3, 200, 201, 70000}),
                               *IndexSet::fromRanges({{5, 1}, {IndexSet::NotFound - 2, 2}})};
    for (const IndexSet &set : sets) {
        const std::optional<IndexSet> back =
            KeyedArchive::unarchivedIndexSet(KeyedArchive::archivedData(set));
        ASSERT_TRUE(back) << set.ranges().size();
        EXPECT_EQ(*back, set);
    }
}

// The archive is the documented layout, so that the index sets of other systems read here
// and ours read there.
TEST(KeyedArchive, WritesTheKeyedArchiverLayout)
{
    // Reads the archive back as a plain property list, so the layout is checked apart from the set
    // reader, which could share a mistake with the writer.
    const QVariant one =
        PropertyList::readBinary(KeyedArchive::archivedData(IndexSet::fromPositions({3, 4})));
    const QVariantMap description{{"$classname", "NSIndexSet"},
                                  {"$classes", QVariantList{"NSIndexSet", "NSObject"}}};
    // References are places in $objects: 0 holds $null, 1 the set, 2 its class description.
    const QVariantMap expectedOne{{"$archiver", "NSKeyedArchiver"},
                                  {"$version", 100000},
                                  {"$top", QVariantMap{{"root", uid(1)}}},
                                  {"$objects", QVariantList{"$null",
                                                            QVariantMap{{"$class", uid(2)},
                                                                        {"NSRangeCount", 1},
                                                                        {"NSLocation", 3},
                                                                        {"NSLength", 2}},
                                                            description}}};
    EXPECT_TRUE(PropertyList::equal(one, expectedOne)) << PropertyList::writeXml(one).data();

    // Several runs: location and length of each as base-128 numbers, low seven bits first.
    const QVariant several = PropertyList::readBinary(
        KeyedArchive::archivedData(*IndexSet::fromRanges({{1, 2}, {300, 1}})));
    const QVariantMap root = several.toMap().value("$objects").toList().at(1).toMap();
    EXPECT_EQ(root.value("NSRangeCount"), 2);
    // The run {1, 2} gives 01 02. For 300 = 2 * 128 + 44 the low seven bits, 44, come first with
    // the high bit set, 0xac, then 02; the length 1 gives 01.
    EXPECT_EQ(root.value("NSRangeData").toByteArray(), QByteArray("\x01\x02\xac\x02\x01", 5));
    EXPECT_FALSE(root.contains("NSLocation"));

    const QVariant none = PropertyList::readBinary(KeyedArchive::archivedData(IndexSet()));
    const QVariantMap empty = none.toMap().value("$objects").toList().at(1).toMap();
    EXPECT_EQ(empty.value("NSRangeCount"), 0);
    // Only the class reference and the count remain: an empty set has neither a location nor range
    // data.
    EXPECT_EQ(empty.size(), 2);
}

// Written by Python's plistlib as the mutable index set's archive: {1, 2, 5, 6, 7}.
TEST(KeyedArchive, ReadsTheMutableIndexSetOfAnotherWriter)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES "/../../../fuzz/corpus/BinaryPlistFuzz/"
                                               "index-set.bplist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<IndexSet> set = KeyedArchive::unarchivedIndexSet(file.readAll());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->ranges(), (QList<Range>{{1, 2}, {5, 3}}));
}

// The root's class reference must be uid(2), the place of the description here. The class name is
// a variant so that a case can put a number there.
QVariantMap archiveOf(const QVariantMap &root, const QVariant &className = "NSIndexSet")
{
    return {{"$archiver", "NSKeyedArchiver"},
            {"$version", 100000},
            {"$top", QVariantMap{{"root", uid(1)}}},
            {"$objects", QVariantList{"$null", root,
                                      QVariantMap{{"$classname", className},
                                                  {"$classes", QVariantList{className}}}}}};
}

// The data holds two numbers per run: 01 05 03 01 with a count of 2 means five positions from 1
// and one from 3, which overlap.
QVariantMap runs(qint64 count, const QByteArray &data)
{
    return {{"$class", uid(2)}, {"NSRangeCount", count}, {"NSRangeData", data}};
}

TEST(KeyedArchive, RefusesEveryOtherDocument)
{
    const QVariantMap single{
        {"$class", uid(2)}, {"NSRangeCount", 1}, {"NSLocation", 2}, {"NSLength", 1}};
    // The untouched archive must read, or the refusals below would say nothing about the changes
    // made to it.
    ASSERT_TRUE(KeyedArchive::unarchivedIndexSet(PropertyList::writeBinary(archiveOf(single))));

    auto with = [&](const QString &key, const QVariant &value) {
        QVariantMap archive = archiveOf(single);
        archive.insert(key, value);
        return PropertyList::writeBinary(archive);
    };
    // An invalid variant, as from {}, removes the key instead of setting it, which gives the cases
    // with a missing entry.
    auto rootWith = [&](const QString &key, const QVariant &value) {
        QVariantMap root = single;
        if (value.isValid())
            root.insert(key, value);
        else
            root.remove(key);
        return PropertyList::writeBinary(archiveOf(root));
    };
    const struct
    {
        const char *what;
        // A literal ends at its first zero byte when it becomes a QByteArray, so a row with such a
        // byte gives the length itself.
        QByteArray bytes;
    } cases[] = {
        {"no bytes", {}},
        {"not a property list", "bplist00 but nothing after"},
        {"the XML form", PropertyList::writeXml(archiveOf(single))},
        {"a plain array", PropertyList::writeBinary(QVariantList{1, 2})},
        {"another archiver", with("$archiver", "NSArchiver")},
        {"another version", with("$version", 99999)},
        {"version as text", with("$version", "100000")},
        {"no top", with("$top", QVariantMap{})},
        {"root past the objects", with("$top", QVariantMap{{"root", uid(9)}})},
        {"root as an integer", with("$top", QVariantMap{{"root", 1}})},
        {"root is the null object", with("$top", QVariantMap{{"root", uid(0)}})},
        {"objects not an array", with("$objects", QVariantMap{})},
        {"another class", PropertyList::writeBinary(archiveOf(single, "NSArray"))},
        {"class name no text", PropertyList::writeBinary(archiveOf(single, 5))},
        {"class that is no description", rootWith("$class", uid(0))},
        {"no class", rootWith("$class", {})},
        {"no count", rootWith("NSRangeCount", {})},
        {"negative count", rootWith("NSRangeCount", -1)},
        {"count as real", rootWith("NSRangeCount", 1.0)},
        {"one run without location", rootWith("NSLocation", {})},
        {"one run of no length", rootWith("NSLength", 0)},
        {"one run before zero", rootWith("NSLocation", -3)},
        {"one run past the largest position",
         rootWith("NSLength", std::numeric_limits<qint64>::max())},
        {"runs without data",
         PropertyList::writeBinary(archiveOf({{"$class", uid(2)}, {"NSRangeCount", 2}}))},
        {"runs as text", PropertyList::writeBinary(archiveOf(
                             {{"$class", uid(2)}, {"NSRangeCount", 2}, {"NSRangeData", "ab"}}))},
        {"fewer runs than counted",
         PropertyList::writeBinary(archiveOf(runs(3, "\x01\x02\x05\x03")))},
        {"more runs than counted",
         PropertyList::writeBinary(archiveOf(runs(2, "\x01\x01\x03\x01\x05\x01")))},
        {"a number cut short", PropertyList::writeBinary(archiveOf(runs(2, "\x01\x02\x05\x83")))},
        {"a number of ten bytes",
         PropertyList::writeBinary(archiveOf(runs(
             2, QByteArray("\x01\x01", 2) + QByteArray(9, '\x80') + QByteArray("\x01\x01", 2))))},
        {"runs out of order", PropertyList::writeBinary(archiveOf(runs(2, "\x05\x01\x01\x01")))},
        {"overlapping runs", PropertyList::writeBinary(archiveOf(runs(2, "\x01\x05\x03\x01")))},
        {"a run of no length",
         PropertyList::writeBinary(archiveOf(runs(2, QByteArray("\x01\x00\x03\x01", 4))))},
        {"a count far beyond the data", PropertyList::writeBinary(archiveOf(
                                            runs(std::numeric_limits<qint64>::max(), "\x01\x01")))},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(KeyedArchive::unarchivedIndexSet(c.bytes)) << c.what;
}

} // namespace
