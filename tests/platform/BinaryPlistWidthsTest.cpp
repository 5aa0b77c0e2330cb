#include "ChunkedList.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

namespace {

void appendBigEndian(QByteArray *out, quint64 value, int size)
{
    // Starts at the top byte: 0x0102 in two bytes has shifts 8 and 0, giving 01 then 02.
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out->append(char(value >> shift));
}

// {"k": ["ab", 1, "ab"]} with offsets and references of the given widths, both "ab" one
// object: a width read with too few or too many bytes, or from the wrong end, finds another
// object or none, and a reference counted wrong reads the shared text twice.
QByteArray document(int offsetSize, int refSize)
{
    const auto ref = [refSize](quint64 index) {
        QByteArray out;
        appendBigEndian(&out, index, refSize);
        return out;
    };
    const QList<QByteArray> objects = {
        "\xD1" + ref(1) + ref(2),
        "\x51k",
        "\xA3" + ref(3) + ref(4) + ref(3),
        "\x52"
        "ab",
        QByteArray("\x10\x01", 2),
    };
    QByteArray file = "bplist00";
    QByteArray table;
    for (const QByteArray &object : objects) {
        appendBigEndian(&table, quint64(file.size()), offsetSize);
        file.append(object);
    }
    const quint64 tableOffset = quint64(file.size());
    file.append(table);
    file.append(QByteArray(6, '\0'));
    file.append(char(offsetSize));
    file.append(char(refSize));
    appendBigEndian(&file, quint64(objects.size()), 8);
    appendBigEndian(&file, 0, 8);
    appendBigEndian(&file, tableOffset, 8);
    return file;
}

TEST(BinaryPlistWidths, EveryOffsetAndReferenceWidthReadsTheSameDocument)
{
    const QVariantMap expected{
        {QStringLiteral("k"), QVariantList{QStringLiteral("ab"), 1, QStringLiteral("ab")}}};
    for (int offsetSize = 1; offsetSize <= 8; ++offsetSize) {
        for (int refSize = 1; refSize <= 8; ++refSize) {
            SCOPED_TRACE(testing::Message()
                         << "offsets " << offsetSize << ", references " << refSize);
            const QVariant read = PropertyList::readBinary(document(offsetSize, refSize));
            EXPECT_TRUE(PropertyList::equal(read, expected));
            const QVariantList list = read.toMap().value(QStringLiteral("k")).toList();
            ASSERT_EQ(list.size(), 3);
            EXPECT_EQ(PropertyList::identity(list.at(0)), PropertyList::identity(list.at(2)));
        }
    }
}

// The writer takes the fewest bytes for references and offsets, three of them too, and a list
// held in parts is written as the same list in one piece; a file so written and cut short is
// salvaged up to the cut.
TEST(BinaryPlistWidths, TheWriterTakesTheFewestBytesThreeIncluded)
{
    const struct
    {
        int texts;
        int refSize;
        int offsetSize;
    } cases[] = {{10, 1, 1}, {300, 2, 2}, {70000, 3, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texts);
        QVariantList texts;
        QList<QVariantList> parts{{}};
        for (int i = 0; i < c.texts; ++i) {
            texts.append(QStringLiteral("text %1").arg(i));
            if (parts.last().size() == 1024)
                parts.append(QVariantList());
            parts.last().append(texts.last());
        }
        const QByteArray file = PropertyList::writeBinary(texts);
        EXPECT_EQ(PropertyList::writeBinary(ChunkedList(parts).toVariant()), file);
        const QByteArray trailer = file.right(32);
        EXPECT_EQ(trailer.at(6), c.offsetSize);
        EXPECT_EQ(trailer.at(7), c.refSize);
        EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(file), texts));

        // Cut in the middle of the texts: the list's references are whole, and the texts
        // before the cut are read.
        qsizetype leftOut = 0;
        const QVariantList salvaged =
            PropertyList::readSalvaging(
                file.left(file.indexOf("text " + QByteArray::number(c.texts / 2))), &leftOut)
                .toList();
        ASSERT_EQ(salvaged.size(), c.texts / 2);
        EXPECT_EQ(salvaged.last(), texts.at(c.texts / 2 - 1));
    }
}

// A text many values share, and equal texts held apart, are written once each and read back
// in their places, among texts that start at one place but end at another.
TEST(BinaryPlistWidths, SharedTextsAreWrittenOnceAndReadBackInTheirPlaces)
{
    static const char16_t letters[] = u"Defaulted";
    const QString tag = QStringLiteral("Default");
    const QString rock = QString::fromUtf8("Ro") + QString::fromUtf8("ck");
    const QString otherRock = QString::fromUtf8("Roc") + QString::fromUtf8("k");
    QVariantList values;
    for (int i = 0; i < 500; ++i) {
        values.append(tag);
        values.append(i % 2 ? rock : otherRock);
        values.append(QString::fromRawData(reinterpret_cast<const QChar *>(letters), 3 + i % 7));
        values.append(QVariantMap{{QStringLiteral("kind"), tag}, {QStringLiteral("n"), i}});
    }
    const QVariant keep = QVariantList{rock, otherRock}; // so that both are shared
    const QByteArray file = PropertyList::writeBinary(values);
    EXPECT_EQ(file.count("\x57"
                         "Default"),
              1);
    EXPECT_EQ(file.count("\x54Rock"), 1);
    EXPECT_EQ(file.count("\x53"
                         "Def"),
              1);
    EXPECT_EQ(file.count("\x59"
                         "Defaulted"),
              1);
    EXPECT_EQ(file.count("\x54kind"), 1);
    EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(file), values));
    Q_UNUSED(keep);
}

} // namespace
