/*
 * Feeds damaged, cut and unusual property lists to the XML and binary readers. Small helpers
 * assemble binary files byte by byte, and many bad files are a good one with a single field
 * overwritten, so a refusal can be traced to that field. The strict readers report refusal with an
 * invalid QVariant, while the salvaging reader may return a part, which must agree with what was
 * written. Nesting is tested on both sides of PropertyList::MaxDepth, for readers and writers
 * alike, and the last test lists the less common XML forms that must still be accepted.
 */
#include "Fixtures.h"
#include "PropertyList.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {

void appendBigEndian(QByteArray *out, quint64 value, int size)
{
    // The highest byte goes first: 8 in four bytes is written with shifts 24, 16, 8 and 0 as 00 00
    // 00 08. The cast keeps the low eight bits, so bits above the given size are dropped. The size
    // may be at most 8, or the shift would reach the width of the value.
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out->append(char(value >> shift));
}

QByteArray bigEndian(quint64 value, int size)
{
    QByteArray out;
    appendBigEndian(&out, value, size);
    return out;
}

// A binary plist of the given raw objects, with four-byte offsets.
QByteArray assemble(const std::vector<QByteArray> &objects, int refSize = 1)
{
    QByteArray file = "bplist00";
    QByteArray table;
    for (const QByteArray &object : objects) {
        // The offset is taken before the object is appended, so it marks the object's first byte;
        // the first object lands at 8, just after the header.
        appendBigEndian(&table, quint64(file.size()), 4);
        file.append(object);
    }
    const quint64 tableOffset = quint64(file.size());
    file.append(table);
    // Start of the 32-byte trailer: 6 filler bytes, the offset size, the reference size, then
    // three 8-byte numbers for the object count, the top object and the table's offset. The offset
    // size of 4 must match the width used for the table above.
    file.append(QByteArray(6, '\0'));
    file.append(char(4));
    file.append(char(refSize));
    appendBigEndian(&file, objects.size(), 8);
    // The top object is number 0, so the first object passed in is the root.
    appendBigEndian(&file, 0, 8);
    appendBigEndian(&file, tableOffset, 8);
    return file;
}

// ["ab", 1]: an array, a string and an integer.
QByteArray valid()
{
    // The high half of a marker byte gives the type and the low half the size: A2 is an array of
    // two references, 52 a string of two characters, 10 an integer of one byte. The string literal
    // is split because "ab" would otherwise be read as more digits of the hex escape.
    return assemble({"\xA2\x01\x02",
                     "\x52"
                     "ab",
                     "\x10\x01"});
}

QByteArray patched(QByteArray file, qsizetype at, const QByteArray &bytes)
{
    // Overwrites as many bytes as are given, so the file keeps its length and the other offsets
    // stay right. A negative position counts from the end.
    file.replace(at < 0 ? file.size() + at : at, bytes.size(), bytes);
    return file;
}

QByteArray xmlNested(int depth)
{
    return "<plist>" + QByteArray("<array>").repeated(depth) +
           QByteArray("</array>").repeated(depth) + "</plist>";
}

QByteArray binaryNested(int depth)
{
    std::vector<QByteArray> objects;
    // Array i holds one reference, to object i + 1, and the last array points to the boolean added
    // after the loop. References take four bytes because a depth of 100000 does not fit in one or
    // two. The depth counts arrays only, not the value inside.
    for (int i = 0; i < depth; ++i)
        objects.push_back("\xA1" + bigEndian(quint64(i) + 1, 4));
    objects.push_back("\x09");
    return assemble(objects, 4);
}

QVariant nestedValue(int depth)
{
    QVariant value = true;
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

TEST(PropertyListMalformed, XmlIsRefused)
{
    // The usual plist document type, used to show that naming an external DTD does not make an
    // entity such as &nbsp; known.
    const QByteArray doctype = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // The overflow cases lie one step outside the range: 18446744073709551616 is 2^64, and
    // -9223372036854775809 is one below the smallest qint64. The entity cases show that a
    // declaration is refused whether or not the text uses it, so no entity gets the chance to
    // grow: here &b; would turn into ten times ten letters.
    const struct
    {
        const char *name;
        QByteArray xml;
    } cases[] = {
        {"empty", ""},
        {"not XML", "bplist01"},
        {"truncated", "<plist><dict><key>a</key><string>b</string>"},
        {"truncated in text", "<plist><string>abc"},
        {"no plist root", "<dict/>"},
        {"empty plist", "<plist/>"},
        {"only white space", "<plist>\n\t</plist>"},
        {"two values", "<plist><true/><false/></plist>"},
        {"trailing garbage", "<plist><true/></plist>x"},
        {"second root", "<plist><true/></plist><plist><true/></plist>"},
        {"unknown element", "<plist><null/></plist>"},
        {"text in a dict", "<plist><dict>x</dict></plist>"},
        {"text in an array", "<plist><array><true/>x</array></plist>"},
        {"text in the plist", "<plist>x<true/></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"two keys", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>"},
        {"key in an array", "<plist><array><key>a</key></array></plist>"},
        {"key at the top", "<plist><key>a</key></plist>"},
        {"element in a string", "<plist><string>a<true/></string></plist>"},
        {"element in a key", "<plist><dict><key><true/></key><true/></dict></plist>"},
        {"text in a boolean", "<plist><true>yes</true></plist>"},
        {"empty integer", "<plist><integer></integer></plist>"},
        {"integer with letters", "<plist><integer>12a</integer></plist>"},
        {"integer overflow", "<plist><integer>18446744073709551616</integer></plist>"},
        {"negative overflow", "<plist><integer>-9223372036854775809</integer></plist>"},
        {"two signs", "<plist><integer>+-1</integer></plist>"},
        {"bare hex prefix", "<plist><integer>0x</integer></plist>"},
        {"real with letters", "<plist><real>1.5x</real></plist>"},
        {"empty real", "<plist><real/></plist>"},
        {"month 13", "<plist><date>2024-13-01T00:00:00Z</date></plist>"},
        {"February 30", "<plist><date>2023-02-30T00:00:00Z</date></plist>"},
        {"hour 24", "<plist><date>2024-01-01T24:00:00Z</date></plist>"},
        {"second 60", "<plist><date>2024-01-01T23:59:60Z</date></plist>"},
        {"year 0", "<plist><date>0000-01-01T00:00:00Z</date></plist>"},
        {"no zone", "<plist><date>2024-01-01T00:00:00</date></plist>"},
        {"signed field", "<plist><date>2024-+1-01T00:00:00Z</date></plist>"},
        {"bad base64", "<plist><data>!!!!</data></plist>"},
        {"entity declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><plist><string>&b;</string></plist>"},
        {"unused entity declaration",
         "<!DOCTYPE plist [<!ENTITY a \"a\">]><plist><string>x</string></plist>"},
        {"undefined entity", doctype + "<plist><string>&nbsp;</string></plist>"},
        {"control character reference", "<plist><string>&#1;</string></plist>"},
        {"invalid UTF-8", "<plist><string>\xC3\x28</string></plist>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PropertyList::readXml(c.xml).isValid());
    }
}

TEST(PropertyListMalformed, BinaryIsRefused)
{
    const QByteArray good = valid();
    // If the unpatched file were refused, the patched ones below would be refused for the wrong
    // reason.
    ASSERT_TRUE(PropertyList::readBinary(good).isValid());
    // The file has 60 bytes: 8 of header, 8 of objects, 12 of table and 32 of trailer. The trailer
    // thus starts at 28, with the offset size at +6, the reference size at +7, the count at +8,
    // the top object at +16 and the table offset at +24.
    const qsizetype trailer = good.size() - 32;
    // The objects take 8 bytes after the header, then the table's second entry.
    constexpr qsizetype OffsetOfString = 8 + 8 + 4;
    // Sizes are chosen to catch careless arithmetic. Four objects need 16 bytes of table where
    // there are 12, and 2^62 objects of four bytes make 2^64, which wraps to 0 in 64 bits. The
    // 16-byte integers stand for 2^64 and 1 - 2^64, both outside 64 bits. The late date is 2.6e11
    // seconds after the start of 2001, around the year 10240. In the self reference, A1 00 is an
    // array whose one element is object 0, the array itself.
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"empty", ""},
        {"magic only", "bplist00"},
        {"other version", patched(good, 6, "01")},
        {"offset size 0", patched(good, trailer + 6, QByteArray(1, '\0'))},
        {"offset size 9", patched(good, trailer + 6, "\x09")},
        {"reference size 0", patched(good, trailer + 7, QByteArray(1, '\0'))},
        {"no objects", patched(good, trailer + 8, bigEndian(0, 8))},
        {"more objects than the table holds", patched(good, trailer + 8, bigEndian(4, 8))},
        {"huge object count", patched(good, trailer + 8, bigEndian(quint64(1) << 62, 8))},
        {"top beyond the objects", patched(good, trailer + 16, bigEndian(3, 8))},
        {"table in the header", patched(good, trailer + 24, bigEndian(2, 8))},
        {"table in the trailer", patched(good, trailer + 24, bigEndian(quint64(trailer), 8))},
        {"table offset overflows", patched(good, trailer + 24, bigEndian(~quint64(0), 8))},
        {"offset into the header", patched(good, OffsetOfString, bigEndian(3, 4))},
        {"offset into the table", patched(good, OffsetOfString, bigEndian(16, 4))},
        {"offset past the end", patched(good, OffsetOfString, bigEndian(0xFFFFFFFF, 4))},
        {"reference beyond the objects", assemble({"\xA1\x05"})},
        {"array longer than the file", assemble({"\xAF\x10\x7F\x00"})},
        {"string longer than its object", assemble({"\xA1\x01", "\x5F\x10\x30"
                                                                "ab"})},
        {"length that is not an integer", assemble({"\x5F\x52"
                                                    "ab"})},
        {"length of 16 bytes", assemble({"\x5F\x14" + QByteArray(16, '\0')})},
        {"UTF-16 of an odd size", assemble({QByteArray("\x61\x00", 2)})},
        {"integer key", assemble({"\xD1\x01\x01", "\x10\x01"})},
        {"16-byte integer too large", assemble({"\x14" + bigEndian(1, 8) + bigEndian(0, 8)})},
        {"16-byte positive sign-extended",
         assemble({"\x14" + QByteArray(8, '\xFF') + bigEndian(1, 8)})},
        {"32-byte integer", assemble({"\x15" + QByteArray(32, '\0')})},
        {"integer cut short", assemble({QByteArray("\x13\x00\x00", 3)})},
        {"real of 2 bytes", assemble({"\x21\x00\x00"})},
        {"null", assemble({QByteArray(1, '\0')})},
        {"fill byte", assemble({"\x0F"})},
        {"unknown marker", assemble({"\xE0"})},
        {"date NaN", assemble({"\x33" + bigEndian(0x7FF8000000000000, 8)})},
        {"date after 9999", assemble({"\x33" + bigEndian(std::bit_cast<quint64>(2.6e11), 8)})},
        {"UID of 9 bytes", assemble({"\x88" + QByteArray(9, '\x01')})},
        {"cycle", fixture("cycle.bplist")},
        {"self reference", assemble({QByteArray("\xA1\x00", 2)})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PropertyList::readBinary(c.file).isValid());
    }
}

TEST(PropertyListMalformed, EveryTruncationIsRefused)
{
    const QByteArray files[] = {fixture("all-types.bplist"), fixture("all-types.xml")};
    for (const QByteArray &file : files) {
        // The whole file must be readable, or refusing its cut forms would show nothing.
        ASSERT_TRUE(PropertyList::read(file).isValid());
        for (qsizetype size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            // XML may end anywhere in the white space after </plist>.
            if (file.left(size).endsWith("</plist>"))
                continue;
            // The skip above covers only the cut right after the closing tag, so the XML fixture
            // should end with no more than one white space character.
            EXPECT_FALSE(PropertyList::read(file.left(size)).isValid());
        }
    }
}

// A file cut anywhere gives, when salvaged, a part of what was written: the stations that
// were whole before the cut, and of the one cut, the values read before it.
TEST(PropertyListMalformed, EveryTruncationIsSalvagedAsAPart)
{
    QVariantList cast;
    for (int i = 0; i < 3; ++i)
        cast.append(QVariantMap{{"name", QStringLiteral("Station %1").arg(i)},
                                {"uris", QStringLiteral("http://127.0.0.1/%1").arg(i)},
                                {"kind", "Jazz"},
                                {"plays", qint64(1000 + i)}});
    const QVariantMap store{{"cast", cast}, {"held", "All"}};
    for (const QByteArray &file :
         {PropertyList::writeBinary(store), PropertyList::writeXml(store)}) {
        // Counts stations recovered complete, over all cuts of this file. Cuts that give nothing
        // are passed over below, so without this count a reader that salvaged nothing at all would
        // pass.
        qsizetype whole = 0;
        for (qsizetype size = 0; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            qsizetype leftOut = 0;
            const QVariant salvaged = PropertyList::readSalvaging(file.left(size), &leftOut);
            if (!salvaged.isValid())
                continue;
            ASSERT_EQ(PropertyList::kindOf(salvaged), PropertyList::Kind::Dict);
            const QVariantMap map = salvaged.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // Values outside the list of stations may be absent, but one that is present has
                // to be complete.
                if (it.key() != "cast") {
                    EXPECT_TRUE(PropertyList::equal(it.value(), store.value(it.key())));
                    continue;
                }
                const QVariantList records = it.value().toList();
                // Keeps cast.at(i) below within its range.
                ASSERT_LE(records.size(), cast.size());
                // Stations are matched by position, so the salvaged list has to be the beginning
                // of the original; one lost from the middle would shift the rest and fail.
                for (qsizetype i = 0; i < records.size(); ++i) {
                    const QVariantMap record = records.at(i).toMap();
                    const QVariantMap original = cast.at(i).toMap();
                    // Walks only the entries that were salvaged: a cut station may lack some, but
                    // those it has must be unchanged.
                    for (auto entry = record.cbegin(); entry != record.cend(); ++entry)
                        EXPECT_TRUE(PropertyList::equal(entry.value(), original.value(entry.key())))
                            << entry.key().toStdString();
                    whole += PropertyList::equal(records.at(i), original);
                }
            }
        }
        // Most cuts of a binary file fall in the table of offsets, after the objects.
        EXPECT_GT(whole, 0);
    }
}

TEST(PropertyListMalformed, DepthIsBounded)
{
    constexpr int Max = PropertyList::MaxDepth;
    EXPECT_TRUE(PropertyList::readXml(xmlNested(Max)).isValid());
    EXPECT_FALSE(PropertyList::readXml(xmlNested(Max + 1)).isValid());
    // Far past the limit, where a reader that recursed without a bound could run out of stack
    // instead of refusing.
    EXPECT_FALSE(PropertyList::readXml(xmlNested(100000)).isValid());

    EXPECT_TRUE(PropertyList::readBinary(binaryNested(Max)).isValid());
    EXPECT_FALSE(PropertyList::readBinary(binaryNested(Max + 1)).isValid());
    EXPECT_FALSE(PropertyList::readBinary(binaryNested(100000)).isValid());

    // What the readers take, the writers write, and no deeper.
    EXPECT_TRUE(PropertyList::readXml(PropertyList::writeXml(nestedValue(Max))).isValid());
    EXPECT_TRUE(PropertyList::readBinary(PropertyList::writeBinary(nestedValue(Max))).isValid());
    // The writers report a value that is too deep with an empty result, not with a file cut off at
    // the limit.
    EXPECT_TRUE(PropertyList::writeXml(nestedValue(Max + 1)).isEmpty());
    EXPECT_TRUE(PropertyList::writeBinary(nestedValue(Max + 1)).isEmpty());
}

// Forms Apple's and other writers produce that a strict reader must still take.
TEST(PropertyListXmlReader, TakesEveryWrittenForm)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // In the wrapped data, AAEC decodes to 00 01 02 and Aw== to 03 once the white space is
    // dropped. The carriage return is written as &#13; because XML turns a raw one into a line
    // feed. The smallest qint64 has a magnitude one above the largest, so it cannot be read as a
    // positive number and then negated.
    const struct
    {
        const char *name;
        QByteArray xml;
        QVariant expected;
    } cases[] = {
        {"byte-order mark", bom + "<?xml version=\"1.0\"?><plist><true/></plist>", true},
        {"no version", "<plist><string>a</string></plist>", "a"},
        {"empty string", "<plist><string/></plist>", QString()},
        {"white space kept", "<plist><string> a\n</string></plist>", " a\n"},
        {"references", "<plist><string>&amp;&lt;&#13;&#x25B6;&quot;</string></plist>",
         QStringLiteral("&<\r\u25B6\"")},
        {"CDATA", "<plist><string><![CDATA[<b>]]></string></plist>", "<b>"},
        {"comment", "<plist><!-- c --><integer>1</integer></plist>", qint64(1)},
        {"hex", "<plist><integer>0x1F</integer></plist>", qint64(31)},
        {"negative hex", "<plist><integer>-0x10</integer></plist>", qint64(-16)},
        {"plus", "<plist><integer> +7 </integer></plist>", qint64(7)},
        {"int64 min", "<plist><integer>-9223372036854775808</integer></plist>",
         std::numeric_limits<qint64>::min()},
        {"Apple infinity", "<plist><real>+infinity</real></plist>",
         std::numeric_limits<double>::infinity()},
        {"Python infinity", "<plist><real>-inf</real></plist>",
         -std::numeric_limits<double>::infinity()},
        {"nan", "<plist><real>nan</real></plist>", std::numeric_limits<double>::quiet_NaN()},
        {"exponent", "<plist><real>1e3</real></plist>", 1000.0},
        {"integer as real", "<plist><real>2</real></plist>", 2.0},
        {"wrapped data", "<plist><data>\n\tAAEC\n\tAw==\n</data></plist>",
         QByteArray("\x00\x01\x02\x03", 4)},
        {"empty data", "<plist><data></data></plist>", QByteArray()},
        {"later key wins",
         "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer>"
         "</dict></plist>",
         QVariantMap{{"a", qint64(2)}}},
        {"true element pair", "<plist><true></true></plist>", true},
        {"leap day", "<plist><date>2000-02-29T23:59:59Z</date></plist>",
         QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The nan case passes only if equal() takes two NaNs as the same, which the == operator on
        // doubles does not.
        EXPECT_TRUE(PropertyList::equal(PropertyList::readXml(c.xml), c.expected));
    }
}

} // namespace
