#include "PlistXmlWriter.h"

#include "PlistDictionary.h"
#include "PropertyList.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void appendUtf8(QByteArray *out, char32_t c)
{
    if (c < 0x80) {
        out->append(char(c));
    } else if (c < 0x800) {
        out->append(char(0xC0 | (c >> 6)));
        out->append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->append(char(0xE0 | (c >> 12)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    } else {
        out->append(char(0xF0 | (c >> 18)));
        out->append(char(0x80 | ((c >> 12) & 0x3F)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    }
}

QByteArray formatReal(double value)
{
    // The spellings Apple writes; finite values in the shortest form that reads back to the
    // same bits.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "+infinity";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

} // namespace

QByteArray PlistXmlWriter::write(const QVariant &value)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    PlistXmlWriter writer(&out);
    if (!writer.writeValue(value, 0))
        return {};
    out.append("</plist>\n");
    return out;
}

// Values of types a property list has no form for are written as their toString() when
// QVariant can convert them (a QUrl becomes its address), else as an empty string, so that
// a record never silently loses its key.
bool PlistXmlWriter::writeValue(const QVariant &value, int depth)
{
    using Kind = PropertyList::Kind;
    switch (PropertyList::kindOf(value)) {
    case Kind::Bool:
        writeIndent(depth);
        m_out->append(value.toBool() ? "<true/>\n" : "<false/>\n");
        return true;
    case Kind::Integer:
        writeIndent(depth);
        m_out->append("<integer>")
            .append(PropertyList::isUnsigned(value) ? QByteArray::number(value.toULongLong())
                                                    : QByteArray::number(value.toLongLong()));
        m_out->append("</integer>\n");
        return true;
    case Kind::Real:
        writeIndent(depth);
        m_out->append("<real>").append(formatReal(value.toDouble())).append("</real>\n");
        return true;
    case Kind::Date: {
        // Whole seconds, as Apple writes them; a date without a four-digit year has no XML
        // form and goes as an empty string, like other values without one.
        const QDateTime date = value.toDateTime().toUTC();
        const QDate day = date.date();
        const QTime time = date.time();
        if (!date.isValid() || day.year() < 1 || day.year() > 9999) {
            writeElement("string", QString(), depth);
            return true;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(),
                      day.day(), time.hour(), time.minute(), time.second());
        writeIndent(depth);
        m_out->append("<date>").append(text).append("</date>\n");
        return true;
    }
    case Kind::Data:
        writeData(value.toByteArray(), depth);
        return true;
    case Kind::Array: {
        if (depth >= PropertyList::MaxDepth)
            return false;
        const QVariantList list = value.toList();
        writeIndent(depth);
        if (list.isEmpty()) {
            m_out->append("<array/>\n");
            return true;
        }
        m_out->append("<array>\n");
        for (const QVariant &item : list) {
            if (!writeValue(item, depth + 1))
                return false;
        }
        writeIndent(depth);
        m_out->append("</array>\n");
        return true;
    }
    case Kind::Dict: {
        if (depth >= PropertyList::MaxDepth)
            return false;
        const PlistDictionary dict = PlistDictionary::of(value);
        writeIndent(depth);
        if (dict.isEmpty()) {
            m_out->append("<dict/>\n");
            return true;
        }
        m_out->append("<dict>\n");
        for (qsizetype i = 0; i < dict.size(); ++i) {
            writeElement("key", dict.keyAt(i), depth + 1);
            if (!writeValue(dict.valueAt(i), depth + 1))
                return false;
        }
        writeIndent(depth);
        m_out->append("</dict>\n");
        return true;
    }
    case Kind::Uid:
        // XML has no UIDs; Apple writes them as this one-key dict.
        writeIndent(depth);
        m_out->append("<dict>\n");
        writeIndent(depth + 1);
        m_out->append("<key>CF$UID</key>\n");
        writeIndent(depth + 1);
        m_out->append("<integer>")
            .append(QByteArray::number(value.value<PlistUid>().value))
            .append("</integer>\n");
        writeIndent(depth);
        m_out->append("</dict>\n");
        return true;
    case Kind::String:
    case Kind::Other:
        break;
    }
    writeElement("string", value.canConvert<QString>() ? value.toString() : QString(), depth);
    return true;
}

void PlistXmlWriter::writeIndent(int depth)
{
    m_out->append(depth, '\t');
}

void PlistXmlWriter::writeElement(const char *name, const QString &text, int depth)
{
    writeIndent(depth);
    m_out->append('<').append(name).append('>');
    writeText(text);
    m_out->append("</").append(name).append(">\n");
}

// A reader turns a literal carriage return into a line feed, so it goes as a character
// reference. What XML 1.0 cannot carry at all (other controls, lone surrogates, U+FFFE and
// U+FFFF) becomes U+FFFD: the document stays readable, and everything else is exact.
void PlistXmlWriter::writeText(const QString &text)
{
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '&':
                m_out->append("&amp;");
                break;
            case '<':
                m_out->append("&lt;");
                break;
            case '>':
                m_out->append("&gt;");
                break;
            case '\r':
                m_out->append("&#13;");
                break;
            case '\t':
            case '\n':
                m_out->append(char(c));
                break;
            default:
                if (c < 0x20)
                    appendUtf8(m_out, 0xFFFD);
                else
                    m_out->append(char(c));
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            appendUtf8(m_out, QChar::surrogateToUcs4(c, chars[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            appendUtf8(m_out, 0xFFFD);
        } else {
            appendUtf8(m_out, c);
        }
    }
}

// Base64 in lines indented like the element, each at most 76 columns counting a tab as
// eight, and never shorter than 16 characters.
void PlistXmlWriter::writeData(const QByteArray &data, int depth)
{
    writeIndent(depth);
    m_out->append("<data>\n");
    const qsizetype lineLength = qMax(16, 76 - 8 * depth);
    const qsizetype bytesPerLine = lineLength / 4 * 3;
    for (qsizetype at = 0; at < data.size(); at += bytesPerLine) {
        writeIndent(depth);
        m_out->append(data.mid(at, bytesPerLine).toBase64()).append('\n');
    }
    writeIndent(depth);
    m_out->append("</data>\n");
}
