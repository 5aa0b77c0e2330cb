/*
 * Picks an encoding for a byte array and converts it. decode() tries the byte-order marks, then
 * decodeUtf8(), which checks every byte before converting, and last decodeWindows1252(), which
 * cannot fail. A mark settles the matter without that check, so malformed bytes after one do not
 * lead to the Windows-1252 fallback.
 */
#include "TextDecoder.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes it leaves undefined
// keep their C1 code points, as web browsers read them.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length is passed in because some marks contain zero bytes: measured as a C string, the
// big-endian UTF-32 mark would have length 0 and match everything. The size test must come first,
// as first() may not reach past the end.
bool startsWith(const QByteArray &bytes, const char *mark, qsizetype length)
{
    return bytes.size() >= length &&
           QByteArrayView(bytes).first(length) == QByteArrayView(mark, length);
}

// Walks one character at a time: the lead byte fixes the length and the range of the second byte,
// which is where overlong forms, surrogates and too large values show. E2 82 AC passes as three
// bytes, while E0 80 80 fails because 80 is below A0. Empty input is valid.
bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        // C0 and C1 are left out because they could only begin overlong forms of ASCII; they end
        // in the last branch, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // The remaining length is tested before p[1] is read, so a character cut off at the end of
        // the input is refused without reading beyond it.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Our own test took the mark off; a second one is text and stays.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QString TextDecoder::decode(const QByteArray &bytes)
{
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    if (startsWith(bytes, "\xFF\xFE\x00\x00", 4))
        return decodeWith(QStringConverter::Utf32LE, QByteArrayView(bytes).sliced(4));
    if (startsWith(bytes, "\x00\x00\xFE\xFF", 4))
        return decodeWith(QStringConverter::Utf32BE, QByteArrayView(bytes).sliced(4));
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (startsWith(bytes, "\xFF\xFE", 2))
        return decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (startsWith(bytes, "\xFE\xFF", 2))
        return decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    if (std::optional<QString> text = decodeUtf8(bytes))
        return *text;
    return decodeWindows1252(bytes);
}

std::optional<QString> TextDecoder::decodeUtf8(const QByteArray &bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    // The mark is itself valid UTF-8 and passes the check above, so it has to be cut off here for
    // direct callers; decode() has already dealt with it.
    const qsizetype skip = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    return decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(skip));
}

QString TextDecoder::decodeWindows1252(const QByteArray &bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the size is known beforehand and the loop
    // fills the whole uninitialised string.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Where char is signed, byte 0x80 would be negative and miss the range; as unsigned it
        // gives index 0, the euro sign 0x20AC.
        const auto c = static_cast<unsigned char>(byte);
        *out++ = (c >= 0x80 && c <= 0x9F) ? QChar(HighControls[c - 0x80]) : QChar(c);
    }
    return text;
}
