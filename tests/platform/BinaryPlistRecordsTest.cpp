/*
 * Checks that binary property lists holding many similar records read back correctly, both as
 * plain maps and in the compact form. One test assembles files byte by byte, which allows key
 * orders, repeated keys and broken references to be laid out exactly, and compares both readings
 * with one expected value. The other two write their documents with the library and read them
 * back, then look beyond equality at what the records share: the key list in one, the tag texts in
 * the other.
 */
#include "PlistDictionary.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The highest byte goes first, and char() keeps the low eight bits of each shifted value: 300 in
// two bytes gives 0x01, then 0x2C. A value too large for the size loses its upper bytes.
void appendBigEndian(QByteArray *out, quint64 value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out->append(char(value >> shift));
}

// A binary plist of the given raw objects, the first one on top, with one-byte references.
QByteArray assemble(const std::vector<QByteArray> &objects)
{
    QByteArray file = "bplist00";
    QByteArray table;
    for (const QByteArray &object : objects) {
        // The offset must be taken before the object is appended, as it is where the object
        // starts; the first is 8, just past the header. An object's place in the vector is thereby
        // the number by which others refer to it.
        appendBigEndian(&table, quint64(file.size()), 4);
        file.append(object);
    }
    const quint64 tableOffset = quint64(file.size());
    file.append(table);
    // From here on the trailer is written, 32 bytes in all: six of padding, the offset width, the
    // reference width, then object count, top object and table offset in eight bytes each. The
    // widths must agree with the 4 used for the table above and with the single-byte references in
    // the objects.
    file.append(QByteArray(6, '\0'));
    file.append(char(4));
    file.append(char(1));
    appendBigEndian(&file, objects.size(), 8);
    appendBigEndian(&file, 0, 8);
    appendBigEndian(&file, tableOffset, 8);
    return file;
}

// Builds objects that contain zero bytes, which a plain string literal would end at when turned
// into a QByteArray.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The map sorts its keys, so expected values say nothing of the order in which a file lists them.
QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    QVariantMap out;
    for (const auto &[key, value] : entries)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

struct Case
{
    const char *name;
    std::vector<QByteArray> objects;
    QVariant expected;
    // Counts entries, not records: a key that is no text, met in two records, makes 2.
    qsizetype leftOut = 0; // read salvaging when more than none
};

// Lists of records that refer to the same key objects, as a writer that writes each key once
// makes them: every record of such a list is read from its values alone after the first.
// Read compactly or as maps, each must come out as the same document.
const std::vector<Case> &cases()
{
    // A dictionary object lists all its key references, then all its value references. In the
    // first case 0xD2, 4, 5, 6, 7 has objects 4 and 5 as keys, name and kind, and 6 and 7 as
    // values, a and Jazz. In the second, 0xD3, 3, 4, 3, 5, 6, 7 gives name first a, then b, and b
    // stays. Reference 0x40 is 64, past the last object, so that value alone is left out. Literals
    // such as "\x51" "a" are split because the hex escape would otherwise take in the letter.
    static const std::vector<Case> all = {
        {"keys out of order",
         {bytes({0xA3, 1, 2, 3}), bytes({0xD2, 4, 5, 6, 7}), bytes({0xD2, 4, 5, 8, 7}),
          bytes({0xD2, 4, 5, 9, 10}), "\x54name", "\x54kind",
          "\x51"
          "a",
          "\x54Jazz",
          "\x51"
          "b",
          "\x51"
          "c",
          "\x54Rock"},
         QVariantList{map({{"kind", "Jazz"}, {"name", "a"}}),
                      map({{"kind", "Jazz"}, {"name", "b"}}),
                      map({{"kind", "Rock"}, {"name", "c"}})}},
        {"a key twice, the later value wins",
         {bytes({0xA2, 1, 2}), bytes({0xD3, 3, 4, 3, 5, 6, 7}), bytes({0xD3, 3, 4, 3, 8, 6, 9}),
          "\x54name", "\x54kind",
          "\x51"
          "a",
          "\x54Jazz",
          "\x51"
          "b",
          "\x51"
          "c",
          "\x51"
          "d"},
         QVariantList{map({{"kind", "Jazz"}, {"name", "b"}}),
                      map({{"kind", "Jazz"}, {"name", "d"}})}},
        {"a dictionary inside every record",
         {bytes({0xA2, 1, 2}), bytes({0xD2, 6, 5, 3, 7}), bytes({0xD2, 6, 5, 4, 8}),
          bytes({0xD1, 9, 10}), bytes({0xD2, 9, 5, 11, 12}), "\x54name", "\x55inner",
          "\x51"
          "a",
          "\x51"
          "b",
          "\x51x", bytes({0x10, 1}), bytes({0x10, 2}), "\x51y"},
         QVariantList{map({{"inner", map({{"x", 1}})}, {"name", "a"}}),
                      map({{"inner", map({{"name", "y"}, {"x", 2}})}, {"name", "b"}})}},
        {"values of other kinds under the same keys",
         {bytes({0xA3, 1, 2, 3}), bytes({0xD1, 4, 5}), bytes({0xD1, 4, 6}), bytes({0xD1, 4, 7}),
          "\x55plays", bytes({0x10, 7}), "\x52no", bytes({0xA1, 5})},
         QVariantList{map({{"plays", 7}}), map({{"plays", "no"}}),
                      map({{"plays", QVariantList{7}}})}},
        {"a value that cannot be read, then a record of the same keys",
         {bytes({0xA3, 1, 2, 3}), bytes({0xD2, 4, 5, 6, 7}), bytes({0xD2, 4, 5, 0x40, 8}),
          bytes({0xD2, 4, 5, 9, 7}), "\x54name", "\x54kind",
          "\x51"
          "a",
          "\x54Jazz", "\x54Rock",
          "\x51"
          "c"},
         QVariantList{map({{"kind", "Jazz"}, {"name", "a"}}), map({{"kind", "Rock"}}),
                      map({{"kind", "Jazz"}, {"name", "c"}})},
         1},
        {"keys in order, a value that cannot be read, then a record of the same keys",
         {bytes({0xA3, 1, 2, 3}), bytes({0xD2, 4, 5, 6, 7}), bytes({0xD2, 4, 5, 8, 0x40}),
          bytes({0xD2, 4, 5, 6, 9}), "\x54kind", "\x54name", "\x54Jazz",
          "\x51"
          "a",
          "\x54Rock",
          "\x51"
          "c"},
         QVariantList{map({{"kind", "Jazz"}, {"name", "a"}}), map({{"kind", "Rock"}}),
                      map({{"kind", "Jazz"}, {"name", "c"}})},
         1},
        {"texts of every kind under the same keys",
         {bytes({0xA4, 1, 2, 3, 4}), bytes({0xD1, 5, 6}), bytes({0xD1, 5, 7}), bytes({0xD1, 5, 8}),
          bytes({0xD1, 5, 9}), "\x51t",
          "\x53"
          "abc",
          bytes({0x62, 0x00, 0xE9, 0x00, 0x74}), bytes({0x72, 0xC3, 0xA9}),
          bytes({0x43, 'x', 'y', 'z'})},
         QVariantList{map({{"t", "abc"}}), map({{"t", QString::fromUtf8("\xC3\xA9t")}}),
                      map({{"t", QString::fromUtf8("\xC3\xA9")}}),
                      map({{"t", QByteArray("xyz")}})}},
        {"a text running past the objects, under the same keys",
         {bytes({0xA2, 1, 2}), bytes({0xD1, 3, 4}), bytes({0xD1, 3, 5}), "\x51t", "\x51v",
          bytes({0x5F, 0x10, 0x7F, 'b'})},
         QVariantList{map({{"t", "v"}}), QVariantMap()},
         1},
        {"a key that is no text, under the same references twice",
         {bytes({0xA2, 1, 2}), bytes({0xD2, 3, 4, 5, 5}), bytes({0xD2, 3, 4, 5, 5}), "\x51k",
          bytes({0x10, 1}), "\x51v"},
         QVariantList{map({{"k", "v"}}), map({{"k", "v"}})},
         2},
    };
    return all;
}

QVariant read(const QByteArray &file, PropertyList::Dictionaries dictionaries, bool salvaging,
              qsizetype *leftOut)
{
    // readBinary is not handed leftOut, so the caller's starting value stands; it has to be zero
    // for the comparison with a case that loses nothing.
    return salvaging ? PropertyList::readSalvaging(file, leftOut, dictionaries)
                     : PropertyList::readBinary(file, dictionaries);
}

TEST(BinaryPlistRecords, ReadCompactlyAsTheyReadAsMaps)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray file = assemble(c.objects);
        const bool salvaging = c.leftOut > 0;
        qsizetype mapsLeftOut = 0;
        qsizetype compactLeftOut = 0;
        const QVariant maps = read(file, PropertyList::Dictionaries::Maps, salvaging, &mapsLeftOut);
        const QVariant compact =
            read(file, PropertyList::Dictionaries::Compact, salvaging, &compactLeftOut);
        // Each reading is held against the expected value rather than against the other, so a
        // mistake common to both still shows.
        EXPECT_TRUE(PropertyList::equal(maps, c.expected));
        EXPECT_TRUE(PropertyList::equal(compact, c.expected));
        EXPECT_EQ(mapsLeftOut, c.leftOut);
        EXPECT_EQ(compactLeftOut, c.leftOut);
    }
}

TEST(BinaryPlistRecords, RecordsOfOneShapeShareOneKeyList)
{
    QVariantList cast;
    for (int i = 0; i < 50; ++i)
        cast.append(map({{"name", QStringLiteral("Station %1").arg(i)},
                         {"uris", QStringLiteral("http://127.0.0.1/%1").arg(i)},
                         {"kind", i % 2 ? "Jazz" : "Rock"},
                         {"stat", ""}}));
    // With no uris or stat, this record has a different set of keys and cannot use the list of the
    // fifty before it.
    cast.append(map({{"name", "odd one"}, {"kind", "Jazz"}}));
    const QVariant read =
        PropertyList::readBinary(PropertyList::writeBinary(QVariantMap{{"cast", cast}}),
                                 PropertyList::Dictionaries::Compact);
    // These checks stop the test on failure, because the lookups below rely on the document and
    // its record count being right.
    ASSERT_TRUE(PropertyList::equal(read, QVariantMap{{"cast", cast}}));
    const QVariantList records = PlistDictionary::of(read).value("cast").toList();
    ASSERT_EQ(records.size(), cast.size());
    const PlistDictionary first = PlistDictionary::of(records.first());
    // The bound leaves out the last record, the odd one: of 51 records, 1 to 49 are compared with
    // record 0.
    for (qsizetype i = 1; i + 1 < records.size(); ++i)
        EXPECT_EQ(PlistDictionary::of(records.at(i)).keysData(), first.keysData()) << i;
    EXPECT_NE(PlistDictionary::of(records.last()).keysData(), first.keysData());
}

// More shared tags than the reader keeps at hand, each taken by records far apart: every
// record gets its own tag back, and the records of one tag share one text, as they did when
// written.
TEST(BinaryPlistRecords, ManySharedTextsComeBackInTheirPlaces)
{
    QStringList tags;
    for (int i = 0; i < 700; ++i)
        tags.append(QStringLiteral("Tag %1").arg(i));
    QVariantList cast;
    // 37 and 700 have no common factor, so each run of 700 records takes every tag exactly once,
    // in scattered order: records 0, 1 and 2 get tags 0, 37 and 74, and record 19 gets 703 % 700 =
    // 3. The same tag returns only 700 records later, and 2800 records use each tag four times.
    for (int i = 0; i < 2800; ++i)
        cast.append(map({{"name", QStringLiteral("Station %1").arg(i)},
                         {"kind", tags.at((i * 37) % tags.size())}}));
    for (const auto dictionaries :
         {PropertyList::Dictionaries::Compact, PropertyList::Dictionaries::Maps}) {
        const QVariant read = PropertyList::readBinary(
            PropertyList::writeBinary(QVariantMap{{"cast", cast}}), dictionaries);
        ASSERT_TRUE(PropertyList::equal(read, QVariantMap{{"cast", cast}}));
        const QVariantList records = PlistDictionary::of(read).value("cast").toList();
        ASSERT_EQ(records.size(), cast.size());
        // Compares the identity of the stored text, since equal texts held apart would pass a
        // comparison by value.
        const auto kind = [&records](qsizetype i) {
            return PropertyList::identity(PlistDictionary::of(records.at(i)).value("kind"));
        };
        // Record i has the tag of record i % 700, so later records are checked against the first
        // run: 700 against 0, 1401 against 1. That ties all four uses of a tag to one text.
        for (qsizetype i = tags.size(); i < records.size(); ++i)
            ASSERT_EQ(kind(i), kind(i % tags.size())) << i;
    }
}

} // namespace
