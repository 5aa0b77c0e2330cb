/*
 * Checks how bytes of unknown encoding become text. decode() follows a byte order mark, otherwise
 * takes valid UTF-8 as such and reads the rest as Windows-1252, while decodeUtf8() gives no value
 * for bytes that are not UTF-8. Marked input comes from Qt's encoder; the edge cases are spelled
 * out byte by byte.
 */
#include "TextDecoder.h"

#include "QtPrinters.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(QStringConverter::Encoding encoding, const QString &text, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    // encode() returns a proxy that does its work when converted to the returned QByteArray, while
    // the encoder still exists.
    return encoder.encode(text);
}

TEST(TextDecoder, ByteOrderMarkDecides)
{
    const QString text = QStringLiteral("File1=http://caf\u00e9.example/\u266b\r\n");
    for (auto encoding :
         {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE,
          QStringConverter::Utf32LE, QStringConverter::Utf32BE}) {
        // Equality also shows that the mark itself is gone from the text.
        EXPECT_EQ(TextDecoder::decode(encoded(encoding, text, true)), text) << int(encoding);
    }
    // UTF-32LE's mark begins like UTF-16LE's; a UTF-16 text that begins with U+0000 is rare,
    // UTF-32 is not.
    EXPECT_EQ(TextDecoder::decode(QByteArray("\xFF\xFE\x00\x00h\x00\x00\x00", 8)), u"h");
}

TEST(TextDecoder, ValidUtf8IsUtf8AndAnythingElseWindows1252)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    // None of these has a mark. One bad sequence sends the whole input to Windows-1252: E2 82
    // becomes two characters, not a replacement sign. Byte 81, which has no character there, comes
    // out as U+0081.
    const QList<Case> cases{
        {"plain ascii", QStringLiteral("plain ascii")},
        {"caf\xC3\xA9", QStringLiteral("caf\u00e9")},
        {"caf\xE9", QStringLiteral("caf\u00e9")},                                         // Latin-1
        {"\x80 \x93quoted\x94 \x81", QStringLiteral("\u20ac \u201cquoted\u201d \u0081")}, // 1252
        {"\xC0\xAF", QStringLiteral("\u00c0\u00af")},           // overlong '/' is no UTF-8
        {"\xED\xA0\x80", QStringLiteral("\u00ed\u00a0\u20ac")}, // a surrogate is no UTF-8
        {"\xF4\x90\x80\x80", QStringLiteral("\u00f4\u0090\u20ac\u20ac")}, // above U+10FFFF
        {"\xE2\x82", QStringLiteral("\u00e2\u201a")},                     // cut short
        {"\xF0\x9F\x8E\xB5", QStringLiteral("\U0001F3B5")},
        {QByteArray("a\0b", 3), QStringView(u"a\0b", 3).toString()},
        {"", QString()},
    };
    // Shown in hex, since the bytes may not be printable: "caf\xE9" appears as 636166e9.
    for (const Case &c : cases)
        EXPECT_EQ(TextDecoder::decode(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(TextDecoder, StrictUtf8RefusesWhatIsNotUtf8)
{
    EXPECT_EQ(TextDecoder::decodeUtf8("\xEF\xBB\xBFhttp://a/"), u"http://a/");
    EXPECT_EQ(TextDecoder::decodeUtf8("\xE2\x99\xAB"), u"\u266b");
    EXPECT_FALSE(TextDecoder::decodeUtf8("caf\xE9"));
    // A UTF-16 mark is no way in here, as FF never occurs in UTF-8.
    EXPECT_FALSE(TextDecoder::decodeUtf8("\xFF\xFEh\x00"));
    // C0 80 is an overlong form of U+0000.
    EXPECT_FALSE(TextDecoder::decodeUtf8("\xC0\x80"));
    // Empty input is a valid, empty text, not a failure.
    EXPECT_TRUE(TextDecoder::decodeUtf8(""));
    // Only the first mark is the mark; one after it is text (found by fuzzing).
    EXPECT_EQ(TextDecoder::decodeUtf8("\xEF\xBB\xBF\xEF\xBB\xBFpp"), u"\ufeffpp");
    EXPECT_EQ(TextDecoder::decode("\xEF\xBB\xBF\xEF\xBB\xBFpp"), u"\ufeffpp");
    // The length is given because the last zero belongs to the data: FF FE is the mark, the next
    // FF FE is U+FEFF, and 70 00 is p.
    EXPECT_EQ(TextDecoder::decode(QByteArray("\xFF\xFE\xFF\xFEp\x00", 6)), u"\ufeffp");
}

} // namespace
