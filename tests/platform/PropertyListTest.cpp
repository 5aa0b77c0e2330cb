/*
 * Checks reading, writing and comparing property lists in their XML and binary forms. The tests
 * build values in memory, or take fixture files, pass them through PropertyList and judge the
 * result with PropertyList::equal, so the rules in the ComparesAsPropertyLists test decide what
 * the other tests accept. Byte-level tests pin the layout directly, either by cutting an object
 * out of the written file or by assembling a small binary file by hand. The sharing tests use
 * values that are small in memory but huge when expanded, and hold file size, expanded size and
 * refusal to account.
 */
#include "PropertyList.h"
#include "Fixtures.h"
#include "PlistDictionary.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSize>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Built in UTC so that the expected dates do not depend on the time zone of the machine that runs
// the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// Byte i has the value i, so a dropped, repeated or swapped byte shows up. A count above 128, as
// in bytes(200), also brings in bytes with the high bit set.
QByteArray bytes(int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(char(i));
    return data;
}

// The value make-fixtures.py writes as all-types.*, built here independently of any reader.
QVariantMap allTypes()
{
    // QVariantMap keeps its keys sorted, so the order of this list does not reach the writer. The
    // numbers sit at the limits: 4294967296 is 2^32 and no longer fits 32 bits, and "max" is the
    // one integer here that needs quint64. The array mixes types and ends in an empty array and an
    // empty map.
    return {
        {"string", QStringLiteral("Radio Paradise & <Friends>")},
        {"empty", QString()},
        {"unicode", QStringLiteral("\u25B6\uFE0E Caf\u00E9 \u00D7 \U0001D11E e\u0301")},
        {"int", qint64(42)},
        {"zero", qint64(0)},
        {"int32", qint64(4294967296)},
        {"min", std::numeric_limits<qint64>::min()},
        {"max", std::numeric_limits<quint64>::max()},
        {"negative", qint64(-1)},
        {"real", 0.5},
        {"negreal", -1.25},
        {"yes", true},
        {"no", false},
        {"date", utc(2024, 2, 29, 13, 5, 9)},
        {"data", bytes(100)},
        {"array", QVariantList{qint64(1), QStringLiteral("two"), QVariantList(), QVariantMap()}},
        {"dict", QVariantMap{{"nested", QVariantMap{{"data", bytes(3)}}}}},
    };
}

TEST(PropertyListFixtures, ReadsWhatPlistlibAndLibplistWrite)
{
    // The same value comes from two independent writers in both forms, so one expected value
    // serves for the four files.
    const struct
    {
        const char *file;
        PropertyList::Format format;
    } cases[] = {
        {"all-types.xml", PropertyList::Format::Xml},
        {"all-types.bplist", PropertyList::Format::Binary},
        {"all-types-libplist.xml", PropertyList::Format::Xml},
        {"all-types-libplist.bplist", PropertyList::Format::Binary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Filled in by read(), which recognises the form from the content; the test passes no hint
        // about it apart from the file itself.
        PropertyList::Format format = {};
        const QVariant value = PropertyList::read(fixture(c.file), &format);
        EXPECT_EQ(format, c.format);
        EXPECT_TRUE(PropertyList::equal(value, allTypes()));
        const QVariant compact =
            PropertyList::read(fixture(c.file), nullptr, PropertyList::Dictionaries::Compact);
        // The compact form changes the type of the outermost value, yet equal() must see no
        // difference, and toMap() must still hand callers an ordinary map with the same content.
        EXPECT_EQ(compact.metaType(), QMetaType::fromType<PlistDictionary>());
        EXPECT_TRUE(PropertyList::equal(compact, allTypes()));
        EXPECT_TRUE(PropertyList::equal(compact.toMap(), allTypes()));
        // Integers read as qint64, and as quint64 only above its range.
        EXPECT_EQ(value.toMap().value("min").typeId(), QMetaType::LongLong);
        // 18446744073709551615 does not fit qint64, so this is the case that has to come back
        // unsigned.
        EXPECT_EQ(value.toMap().value("max").typeId(), QMetaType::ULongLong);
    }
}

TEST(PropertyListFixtures, XmlLayoutIsApplesByteForByte)
{
    // Compares bytes, not values: a change in indentation, key order, line breaks in the data or
    // number formatting fails here even if the result still reads back the same.
    EXPECT_EQ(PropertyList::writeXml(allTypes()), fixture("all-types.xml"));
}

TEST(PropertyListRoundTrip, EveryTypeInBothForms)
{
    // NaN differs from itself under ==, so this case can pass only because equal() treats NaNs as
    // the same value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Many cases sit on an edge of the binary format. A marker byte holds lengths up to 14, so the
    // long ASCII string needs its length stored separately. 255, 256, 65536 and 2^32 each need a
    // wider integer than the value before, and 2^63 is the first that qint64 cannot hold. In XML,
    // a raw carriage return would be read back as a line feed, so it has to be escaped. Dates have
    // whole seconds because the XML form keeps no more.
    const struct
    {
        const char *name;
        QVariant value;
    } cases[] = {
        {"empty string", QString()},
        {"ascii", QStringLiteral("Groove Salad")},
        {"long ascii", QStringLiteral("A name longer than fifteen characters")},
        {"marker", QStringLiteral("\u25B6\uFE0E")},
        {"times", QStringLiteral("\u00D7")},
        {"non-BMP", QStringLiteral("\U0001F4FB radio \U0001D11E")},
        {"combining", QStringLiteral("Cafe\u0301 Se\u0301ance")},
        {"carriage returns", QStringLiteral("a\rb\r\nc\n\td")},
        {"markup", QStringLiteral("<b>&amp;</b> ]]> \"'")},
        {"zero", qint64(0)},
        {"one byte", qint64(255)},
        {"two bytes", qint64(256)},
        {"four bytes", qint64(65536)},
        {"eight bytes", qint64(4294967296)},
        {"minus one", qint64(-1)},
        {"int64 min", std::numeric_limits<qint64>::min()},
        {"int64 max", std::numeric_limits<qint64>::max()},
        {"above int64", quint64(std::numeric_limits<qint64>::max()) + 1},
        {"uint64 max", std::numeric_limits<quint64>::max()},
        {"int", -7},
        {"real", 0.1},
        {"negative zero", -0.0},
        {"large real", 1.7976931348623157e308},
        {"denormal", 5e-324},
        {"pi", 3.141592653589793},
        {"nan", nan},
        {"infinity", inf},
        {"minus infinity", -inf},
        {"true", true},
        {"false", false},
        {"date", utc(2001, 1, 1, 0, 0, 0)},
        {"early date", utc(1, 1, 1, 0, 0, 0)},
        {"late date", utc(9999, 12, 31, 23, 59, 59)},
        {"empty data", QByteArray()},
        {"data", bytes(200)},
        {"empty array", QVariantList()},
        {"empty dict", QVariantMap()},
        {"nested", QVariantList{QVariantList{QVariantMap{{"a", QVariantList{true}}}}}},
        {"keys", QVariantMap{{"", 1}, {"b&<>", 2}, {"\u25B6\uFE0E", 3}, {"a\rb", 4}}},
        {"record", QVariantMap{{"name", "Paradise"},
                               {"bitrate", 320},
                               {"logo", bytes(5)},
                               {"added", utc(2020, 5, 17, 8, 30, 0)},
                               {"tags", QVariantList()},
                               {"favourite", true},
                               {"gain", -3.5}}},
    };
    const auto compact = PropertyList::Dictionaries::Compact;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs are kept, as they are the reference bytes for the compact comparison below.
        const QByteArray xml = PropertyList::writeXml(c.value);
        const QByteArray binary = PropertyList::writeBinary(c.value);
        EXPECT_TRUE(PropertyList::equal(PropertyList::readXml(xml), c.value));
        EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(binary), c.value));
        // Dictionaries held compactly are the same values and are written byte for byte alike.
        const QVariant fromXml = PropertyList::readXml(xml, compact);
        const QVariant fromBinary = PropertyList::readBinary(binary, compact);
        EXPECT_TRUE(PropertyList::equal(fromXml, c.value));
        EXPECT_TRUE(PropertyList::equal(fromBinary, c.value));
        // The forms are crossed on purpose: what was read from binary is written as XML and the
        // reverse. A type, key or digit lost by either reader then shows up as a difference from
        // the bytes written from the original value.
        EXPECT_EQ(PropertyList::writeXml(fromBinary), xml);
        EXPECT_EQ(PropertyList::writeBinary(fromXml), binary);
    }
}

TEST(PropertyListRoundTrip, MillisecondsSurviveOnlyTheBinaryForm)
{
    // The binary form stores a date as a floating-point number of seconds, where 0.25 is exact.
    // The XML text ends at the seconds, so 12:00:00.250 comes back as 12:00:00.
    const QDateTime date = utc(2024, 7, 1, 12, 0, 0, 250);
    EXPECT_EQ(PropertyList::readBinary(PropertyList::writeBinary(date)).toDateTime(), date);
    EXPECT_EQ(PropertyList::readXml(PropertyList::writeXml(date)).toDateTime(),
              utc(2024, 7, 1, 12, 0, 0));
}

TEST(PropertyListRoundTrip, UidIsExactInBinaryAndAnAppleDictInXml)
{
    // 300 is above 255, so the identifier needs more than one byte in the binary form.
    const QVariant uid = QVariant::fromValue(PlistUid{300});
    EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(PropertyList::writeBinary(uid)), uid));

    // The array puts the dictionary one level deep, so the check below also covers its
    // indentation: one tab for the dict and two for its key and integer.
    const QByteArray xml = PropertyList::writeXml(QVariantList{uid});
    EXPECT_TRUE(xml.contains("<array>\n\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>300</integer>"
                             "\n\t</dict>\n</array>\n"))
        << xml.constData();
    // The way back is not symmetrical: XML has no element for a uid, so the reader returns an
    // ordinary dictionary with an integer, not a PlistUid.
    EXPECT_TRUE(PropertyList::equal(PropertyList::readXml(xml),
                                    QVariantList{QVariantMap{{"CF$UID", qint64(300)}}}));
}

// A value of a type without a plist form keeps its key, as its string when it has one.
TEST(PropertyListRoundTrip, OtherTypesBecomeStrings)
{
    // Covers the different outcomes: a URL has a string form, a QSize has none, a string list
    // becomes an array, and an invalid QVariant holds nothing at all.
    const QVariantMap value{{"url", QUrl("https://radio.example.org/a b")},
                            {"size", QSize(1, 2)},
                            {"tags", QStringList{"jazz", "live"}},
                            {"none", QVariant()}};
    // The URL keeps its space instead of %20. The size and the invalid value become empty strings,
    // so their keys are still present after reading.
    const QVariantMap expected{{"url", QStringLiteral("https://radio.example.org/a b")},
                               {"size", QString()},
                               {"tags", QVariantList{"jazz", "live"}},
                               {"none", QString()}};
    EXPECT_TRUE(
        PropertyList::equal(PropertyList::readXml(PropertyList::writeXml(value)), expected));
    EXPECT_TRUE(
        PropertyList::equal(PropertyList::readBinary(PropertyList::writeBinary(value)), expected));
}

TEST(PropertyListXmlWriter, ReplacesWhatXmlCannotCarry)
{
    // The x keeps the two halves apart; side by side, D800 and DC00 would form a valid pair and
    // nothing would be replaced.
    const QChar lone[] = {QChar(0xD800), QChar('x'), QChar(0xDC00)};
    // The control character literals are split because b and c are hexadecimal digits: written in
    // one piece, \x01b would be read as a single escape. The "kept" case guards against replacing
    // too much, since tab, line feed, carriage return and U+007F are legal in XML.
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"C0 controls",
         QStringLiteral("a\x01"
                        "b\x1F"
                        "c"),
         QStringLiteral("a\uFFFDb\uFFFDc")},
        {"NUL", QString(QChar(0)), QStringLiteral("\uFFFD")},
        {"lone surrogates", QString(lone, 3), QStringLiteral("\uFFFDx\uFFFD")},
        {"non-characters", QStringLiteral("\uFFFE\uFFFF"), QStringLiteral("\uFFFD\uFFFD")},
        {"kept", QStringLiteral("\t\n\r\u007F\uFFFD"), QStringLiteral("\t\n\r\u007F\uFFFD")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The text serves as key and as value, so both paths through the writer must replace
        // characters in the same way.
        const QByteArray xml = PropertyList::writeXml(QVariantMap{{c.text, c.text}});
        EXPECT_TRUE(
            PropertyList::equal(PropertyList::readXml(xml), QVariantMap{{c.expected, c.expected}}))
            << xml.constData();
    }
    // The round trip shows that the carriage return survives; this shows how, as a character
    // reference that the parser does not turn into a line feed.
    EXPECT_TRUE(
        PropertyList::writeXml(QStringLiteral("a\rb")).contains("<string>a&#13;b</string>"));
}

TEST(PropertyListBinaryWriter, IntegersTakeTheSmallestForm)
{
    // Lengths are given wherever the bytes contain a zero, because a plain literal would end
    // there. One, two and four byte integers are unsigned, so -1 takes the eight byte form. The
    // largest quint64 takes sixteen bytes, since eight bytes of FF already mean -1. A uid marker
    // holds the byte count less one: 0x10000 is written in four bytes, hence 83.
    const struct
    {
        QVariant value;
        QByteArray object;
    } cases[] = {
        {qint64(0), QByteArray("\x10\x00", 2)},
        {qint64(255), "\x10\xFF"},
        {qint64(256), QByteArray("\x11\x01\x00", 3)},
        {qint64(65536), QByteArray("\x12\x00\x01\x00\x00", 5)},
        {qint64(4294967296), QByteArray("\x13\x00\x00\x00\x01\x00\x00\x00\x00", 9)},
        {qint64(-1), "\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
        {std::numeric_limits<quint64>::max(),
         QByteArray("\x14\0\0\0\0\0\0\0\0", 9) + QByteArray(8, '\xFF')},
        {QVariant::fromValue(PlistUid{7}), "\x80\x07"},
        {QVariant::fromValue(PlistUid{0x10000}), QByteArray("\x83\x00\x01\x00\x00", 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.object.toHex().constData());
        // The eight bytes skipped are the "bplist00" header. The check relies on the top object
        // being the first one written after it.
        EXPECT_EQ(PropertyList::writeBinary(c.value).mid(8, c.object.size()), c.object);
    }
}

// Decoding of forms our writer never emits: other writers do.
TEST(PropertyListBinaryReader, ReadsFormsOfOtherWriters)
{
    // Wraps one encoded object in the smallest complete file: header, object, a one-entry offset
    // table and the 32-byte trailer. The object starts at offset 8, which is the table's only
    // entry. The trailer gives one-byte offsets and references, one object, and object 0 as the
    // top.
    const auto single = [](const QByteArray &object) {
        QByteArray file = "bplist00" + object;
        file.append(char(8));
        file.append(QByteArray(6, '\0') + "\x01\x01" + QByteArray(7, '\0') + '\x01' +
                    QByteArray(16, '\0'));
        // The last trailer byte is the low byte of the table's offset. For the two-byte object 51
        // D7 it is 10. One byte is enough as long as the objects here stay short.
        file[file.size() - 1] = char(8 + object.size());
        return PropertyList::readBinary(file);
    };
    const QChar lone[] = {QChar('a'), QChar(0xFFFD), QChar('b')};
    // The length of the UTF-8 string counts bytes, not characters: 6 for the five characters of
    // "café!". In the extended form, 5F says that an integer with the length follows, here 10 10
    // for 16. The date is a double of 2^31 seconds counted from the start of 2001, one more than a
    // signed 32-bit count could hold.
    const struct
    {
        const char *name;
        QByteArray object;
        QVariant expected;
    } cases[] = {
        {"UTF-8 string",
         "\x76"
         "caf\xC3\xA9!",
         QStringLiteral("caf\u00E9!")},
        {"Latin-1 in an ASCII string", "\x51\xD7", QStringLiteral("\u00D7")},
        {"UTF-16 with a lone surrogate", QByteArray("\x63\x00\x61\xD8\x00\x00\x62", 7),
         QString(lone, 3)},
        {"UTF-16 pair", QByteArray("\x62\xD8\x3D\xDC\xFB", 5), QStringLiteral("\U0001F4FB")},
        {"extended length", QByteArray("\x5F\x10\x10") + QByteArray(16, 'x'), QString(16, 'x')},
        {"float", QByteArray("\x22\x3F\xC0\x00\x00", 5), 1.5},
        {"16-byte negative", "\x14" + QByteArray(15, '\xFF') + '\xFE', qint64(-2)},
        {"16-byte small", "\x14" + QByteArray(15, '\0') + '\x05', qint64(5)},
        {"date", QByteArray("\x33\x41\xE0\x00\x00\x00\x00\x00\x00", 9),
         utc(2001, 1, 1, 0, 0, 0).addSecs(qint64(1) << 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(PropertyList::equal(single(c.object), c.expected));
    }
}

TEST(PropertyListBinaryReader, SetsReadAsArrays)
{
    // {set: [1, 2]} as a set of two integers.
    QByteArray file = "bplist00";
    // C2 is a set of two, followed by the indexes of its members, objects 1 and 2.
    const QByteArray objects[] = {"\xC2\x01\x02", QByteArray("\x10\x01", 2), "\x10\x02"};
    QByteArray table;
    for (const QByteArray &object : objects) {
        // The offset has to be taken before the object is appended. The three objects start at 8,
        // 11 and 13, which leaves the table at 15.
        table.append(char(file.size()));
        file.append(object);
    }
    const char tableOffset = char(file.size());
    file.append(table + QByteArray(6, '\0') + "\x01\x01" + QByteArray(7, '\0') + '\x03' +
                QByteArray(15, '\0') + tableOffset);
    EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(file), QVariantList{1, 2}));
}

TEST(PropertyListBinaryReader, SharedObjectsStayShared)
{
    // A store whose one station holds twenty levels of arrays, each holding the next twice:
    // a million values when expanded, 231 bytes as written.
    const QByteArray file = fixture("shared-store.bplist");
    const QVariant value = PropertyList::readBinary(file, PropertyList::Dictionaries::Compact);
    ASSERT_TRUE(value.isValid());
    // Walks from the top dictionary to the first station in "cast" and on to its "extra" value,
    // the root of the nested arrays.
    QVariant node =
        PlistDictionary::of(PlistDictionary::of(value).value("cast").toList().at(0)).value("extra");
    for (int depth = 0; depth < 20; ++depth) {
        const QVariantList level = node.toList();
        ASSERT_EQ(level.size(), 2);
        // Equal content is not enough: both entries must use the same list in memory, otherwise
        // reading would double the memory at each level. At depth 19 the entries are the strings,
        // which have no list to share.
        EXPECT_TRUE(level.at(0).toList().isSharedWith(level.at(1).toList()) || depth == 19);
        node = level.at(0);
    }
    EXPECT_EQ(node, QVariant("x"));
    // The nested part is a full binary tree: 2^20 strings under 2^20 - 1 arrays, together 2^21 - 1
    // values. The other 8 come from the store around it.
    EXPECT_EQ(PropertyList::expandedSize(value).values, 8 + (quint64(1) << 21) - 1);

    // Written back, each shared object is one object again, in either form of dictionary.
    for (const QVariant &read : {value, PropertyList::readBinary(file)}) {
        const QByteArray written = PropertyList::writeBinary(read);
        // Twice the input leaves room for a different layout, while a writer that expanded the
        // arrays would produce more than a million bytes.
        EXPECT_LT(written.size(), 2 * file.size());
        EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(written), read));
    }
}

// Values built in memory that share their parts: each shared part is written once, so the
// file stays as small as the value is in memory.
TEST(PropertyListBinaryWriter, WritesASharedObjectOnce)
{
    // Wraps the leaf twenty times, and each wrapper holds the previous value twice. Copies of Qt
    // containers share their data, so memory grows by one small container per round while the
    // value stands for 2^20 leaves.
    const auto chain = [](QVariant leaf, auto wrap) {
        for (int i = 0; i < 20; ++i)
            leaf = wrap(leaf);
        return leaf;
    };
    const QByteArray block(1000, 'd');
    // The data case has no depth but breadth: a thousand entries that refer to one block of 1000
    // bytes, a million bytes if each were written out.
    const struct
    {
        const char *name;
        QVariant value;
    } cases[] = {
        {"arrays", chain("x",
                         [](const QVariant &v) {
                             return QVariant(QVariantList{v, v});
                         })},
        {"maps", chain(1,
                       [](const QVariant &v) {
                           return QVariant(QVariantMap{{"a", v}, {"b", v}});
                       })},
        {"compact dicts",
         chain(1.5,
               [](const QVariant &v) {
                   return QVariant::fromValue(PlistDictionary(QVariantMap{{"a", v}, {"b", v}}));
               })},
        {"data", QVariantList(1000, block)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = PropertyList::writeBinary(c.value);
        // Enough for the shared parts and the references to them, and far too little if any case
        // were expanded.
        EXPECT_LT(written.size(), 4000);
        const QVariant back = PropertyList::readBinary(written);
        EXPECT_TRUE(PropertyList::equal(back, c.value));
        // Counts what the values stand for when expanded, so it must be the same on both sides
        // however the parts are shared.
        EXPECT_EQ(PropertyList::expandedSize(back).values,
                  PropertyList::expandedSize(c.value).values);
    }
}

// A few hundred bytes that stand for more than memory holds are refused, salvaged or not,
// at once rather than after expanding them; just within the bounds is read.
TEST(PropertyListBinaryReader, PastTheExpansionBoundsIsRefused)
{
    // 3 Mi characters, so 200 references stand for 600 Mi and 100 for 300 Mi. The limit on text
    // has to lie between the two.
    const QString text(3 << 20, u'x');
    const struct
    {
        const char *name;
        QByteArray file;
        bool readable;
    } cases[] = {
        {"14^16 values", fixture("shared-references.bplist"), false},
        {"a station of 2^40 values", fixture("bomb-store.bplist"), false},
        {"2^20 values", fixture("shared-store.bplist"), true},
        {"600 Mi characters", PropertyList::writeBinary(QVariantList(200, text)), false},
        {"300 Mi characters", PropertyList::writeBinary(QVariantList(100, text)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), 4 << 20); // strings are written once too
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(PropertyList::readBinary(c.file).isValid(), c.readable);
        qsizetype leftOut = 0;
        // Salvaging may leave out damaged parts, but a file past the bounds must give no value at
        // all. The count of what was left out is not checked.
        EXPECT_EQ(PropertyList::readSalvaging(c.file, &leftOut).isValid(), c.readable);
        EXPECT_LT(timer.elapsed(), 20000); // a deadline, not a measure
    }
}

// Names and URLs differ for each record, while genre alternates between two values and country
// stays the same. This gives the binary writer both unique and repeated strings.
QVariantList stations(int count)
{
    QVariantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(QVariantMap{{"name", QStringLiteral("Station %1 \u25B6\uFE0E").arg(i)},
                                {"url", QStringLiteral("https://stream%1.example.org/live").arg(i)},
                                {"genre", i % 2 ? QStringLiteral("Jazz") : QStringLiteral("Rock")},
                                {"country", QStringLiteral("NZ")}});
    }
    return list;
}

TEST(PropertyListRoundTrip, HundredThousandRecords)
{
    // With a dictionary, a name and a URL for each record there are more than 300000 objects, so
    // references no longer fit in two bytes.
    const QVariantList records = stations(100000);
    const QByteArray binary = PropertyList::writeBinary(records);
    EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(binary), records));
    // Keys and repeated values are written once.
    EXPECT_EQ(binary.count("\x54name"), 1);
    // 54 is the marker of a four-character ASCII string, so the search finds the encoded object
    // itself. "Jazz" occurs in 50000 records but may be stored only once.
    EXPECT_EQ(binary.count("\x54Jazz"), 1);

    EXPECT_TRUE(
        PropertyList::equal(PropertyList::readXml(PropertyList::writeXml(records)), records));
}

TEST(PropertyListEqual, ComparesAsPropertyLists)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers compare by value, whatever C++ type holds them.
    EXPECT_TRUE(PropertyList::equal(int(5), quint64(5)));
    EXPECT_TRUE(PropertyList::equal(nan, -nan));
    // The two zeros are equal under ==, but the sign has to survive a round trip, so a lost sign
    // must count as a difference.
    EXPECT_FALSE(PropertyList::equal(0.0, -0.0));
    EXPECT_FALSE(PropertyList::equal(QStringLiteral("5"), qint64(5)));
    // Both have the same 64 bits, so a comparison that ignored the sign would wrongly find them
    // equal.
    EXPECT_FALSE(PropertyList::equal(qint64(-1), std::numeric_limits<quint64>::max()));
    EXPECT_FALSE(PropertyList::equal(QVariantMap{{"a", 1}}, QVariantMap{{"b", 1}}));
    EXPECT_FALSE(PropertyList::equal(QVariantList{1, 2}, QVariantList{1}));
}

} // namespace
