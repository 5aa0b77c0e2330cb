#include "PropertyList.h"

#include <gtest/gtest.h>

namespace {

void appendBigEndian(QByteArray *out, quint64 value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out->append(char(value >> shift));
}

// {"k": ["ab", 1]} with offsets and references of the given widths: a width read with too
// few or too many bytes, or from the wrong end, finds another object or none.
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
        "\xA2" + ref(3) + ref(4),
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
    const QVariantMap expected{{QStringLiteral("k"), QVariantList{QStringLiteral("ab"), 1}}};
    for (int offsetSize = 1; offsetSize <= 8; ++offsetSize) {
        for (int refSize = 1; refSize <= 8; ++refSize) {
            SCOPED_TRACE(testing::Message()
                         << "offsets " << offsetSize << ", references " << refSize);
            EXPECT_TRUE(PropertyList::equal(PropertyList::readBinary(document(offsetSize, refSize)),
                                            expected));
        }
    }
}

} // namespace
