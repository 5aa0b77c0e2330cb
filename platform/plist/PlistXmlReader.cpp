#include "PlistXmlReader.h"

#include "PropertyList.h"

#include <QIODevice>

#include <charconv>
#include <climits>
#include <cstring>
#include <expat.h>
#include <string_view>
#include <utility>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Decimal or, as Apple also reads them, 0x-prefixed hexadecimal, either with a sign.
bool parseMagnitude(std::string_view text, quint64 *magnitude)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), *magnitude, base);
    return error == std::errc() && end == text.data() + text.size();
}

// Apple writes the special values as "nan", "+infinity" and "-infinity", Python as "inf";
// from_chars knows all of them but not a leading plus.
bool parseReal(std::string_view text, double *value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

// Plain decimal digits, the common case, read without the general parser: nineteen digits
// can overflow qint64, so up to eighteen.
bool parsePlainDecimal(std::string_view text, qint64 *value)
{
    if (text.empty() || text.size() > 18)
        return false;
    qint64 result = 0;
    for (char c : text) {
        const unsigned digit = unsigned(c) - '0';
        if (digit > 9)
            return false;
        result = result * 10 + qint64(digit);
    }
    *value = result;
    return true;
}

// The value of count decimal digits at text, or -1.
int fixedDigits(const char *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned digit = unsigned(text[i]) - '0';
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, the way QDate counts.
qint64 daysSinceEpoch(int year, int month, int day)
{
    year -= month <= 2;
    const int era = year / 400; // years here are never negative
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// YYYY-MM-DDTHH:MM:SSZ, always in UTC, as milliseconds since 1970. Read by hand: a library
// holds several dates for every track, and QDate and QTime cost more than the whole check.
bool parseDate(std::string_view text, qint64 *msecs)
{
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    const char *at = text.data();
    const int year = fixedDigits(at, 4);
    const int month = fixedDigits(at + 5, 2);
    const int day = fixedDigits(at + 8, 2);
    const int hour = fixedDigits(at + 11, 2);
    const int minute = fixedDigits(at + 14, 2);
    const int second = fixedDigits(at + 17, 2);
    // There is no year 0, and no leap second either.
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > monthDays[month - 1] + (month == 2 && isLeapYear(year)) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    *msecs = (((daysSinceEpoch(year, month, day) * 24 + hour) * 60 + minute) * 60 + second) * 1000;
    return true;
}

// Compares a name with a literal whose first letter is already known to match, one letter
// after the other, stopping at the first that differs.
template <size_t N, size_t... I>
bool restIs(const char *name, const char (&literal)[N], std::index_sequence<I...>)
{
    return ((name[I + 1] == literal[I + 1]) && ...);
}

template <size_t N> bool is(const char *name, const char (&literal)[N])
{
    return restIs(name, literal, std::make_index_sequence<N - 1>());
}

} // namespace

PlistXmlReader::PlistXmlReader(Handler *handler)
    : m_parser(XML_ParserCreate(nullptr)), m_handler(handler)
{
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(m_parser, onCharacters);
    // Entities are never needed in a property list and are the way into billion-laughs
    // documents, so a declaration alone is enough to refuse the document. Without an
    // external entity handler, expat loads no external DTD.
    XML_SetEntityDeclHandler(m_parser, onEntityDeclaration);
    XML_SetSkippedEntityHandler(m_parser, onSkippedEntity);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    m_stack.reserve(64);
    m_text.reserve(256);
}

PlistXmlReader::~PlistXmlReader()
{
    XML_ParserFree(m_parser);
}

bool PlistXmlReader::feed(QByteArrayView chunk)
{
    // expat takes int lengths.
    constexpr qsizetype Step = 1 << 30;
    for (qsizetype at = 0; at < chunk.size() && !m_failed; at += Step)
        parse(chunk.data() + at, int(qMin(Step, chunk.size() - at)), false);
    return !m_failed;
}

bool PlistXmlReader::read(QIODevice *device, const Progress &progress)
{
    // Large enough that the calls into expat and the device cost nothing, small enough to
    // stay in the processor's cache and to report progress often.
    constexpr int Block = 256 * 1024;
    qint64 total = 0;
    while (!m_failed) {
        void *buffer = XML_GetBuffer(m_parser, Block);
        if (!buffer) {
            fail("out of memory");
            break;
        }
        const qint64 length = device->read(static_cast<char *>(buffer), Block);
        if (length < 0) {
            fail(device->errorString());
            break;
        }
        if (length == 0)
            break;
        total += length;
        if (XML_ParseBuffer(m_parser, int(length), XML_FALSE) == XML_STATUS_ERROR)
            failWithParserError();
        else if (progress && !progress(total))
            fail("stopped");
    }
    return !m_failed || m_endedBeforeKey;
}

void PlistXmlReader::endBeforeKeyAt(qint64 offset, std::function<bool()> ready)
{
    m_endOffset = offset;
    m_readyToEnd = std::move(ready);
}

bool PlistXmlReader::endsBeforeThisKey()
{
    const qint64 at = XML_GetCurrentByteIndex(m_parser);
    if (at < m_endOffset)
        return false;
    // Asked once: past the offset, no later key can be the one.
    const bool here = at == m_endOffset;
    m_endOffset = -1;
    if (!here || !m_readyToEnd())
        return false;
    // Stops expat as a fault does, which also keeps any further event from the handler.
    m_endedBeforeKey = true;
    m_failed = true;
    XML_StopParser(m_parser, XML_FALSE);
    return true;
}

bool PlistXmlReader::finish()
{
    if (!m_failed)
        parse(nullptr, 0, true);
    if (!m_failed && !m_finished)
        fail("no property list");
    return !m_failed;
}

bool PlistXmlReader::parse(const char *bytes, int length, bool final)
{
    if (XML_Parse(m_parser, bytes, length, final) == XML_STATUS_ERROR)
        failWithParserError();
    return !m_failed;
}

void PlistXmlReader::failWithParserError()
{
    if (!m_failed) {
        fail(QStringLiteral("%1 at line %2")
                 .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                 .arg(XML_GetCurrentLineNumber(m_parser)));
    }
}

void PlistXmlReader::fail(const char *message, const char *name)
{
    if (!m_failed) {
        const QString text = QString::fromLatin1(message);
        fail(name ? text.arg(QString::fromUtf8(name)) : text);
    }
}

void PlistXmlReader::fail(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = message;
    XML_StopParser(m_parser, XML_FALSE);
}

bool PlistXmlReader::beginValue(const Frame &top)
{
    if (top.next == Next::Value || top.next == Next::AnyValue)
        return true;
    fail(top.container == Container::Plist ? "more than one value in the plist"
                                           : "a dict value without a key");
    return false;
}

void PlistXmlReader::endValue()
{
    Frame &top = m_stack.back();
    if (top.next == Next::Value)
        top.next = top.container == Container::Dict ? Next::Key : Next::Nothing;
}

// Names are told apart by their first letter, without measuring them: this runs for every
// element of documents that can be hundreds of megabytes.
PlistXmlReader::Element PlistXmlReader::elementOf(const char *name)
{
    switch (name[0]) {
    case 'k':
        return is(name, "key") ? Element::Key : Element::None;
    case 's':
        return is(name, "string") ? Element::String : Element::None;
    case 'i':
        return is(name, "integer") ? Element::Integer : Element::None;
    case 'r':
        return is(name, "real") ? Element::Real : Element::None;
    case 't':
        return is(name, "true") ? Element::True : Element::None;
    case 'f':
        return is(name, "false") ? Element::False : Element::None;
    case 'd':
        if (is(name, "dict"))
            return Element::Dict;
        if (is(name, "date"))
            return Element::Date;
        return is(name, "data") ? Element::Data : Element::None;
    case 'a':
        return is(name, "array") ? Element::Array : Element::None;
    case 'p':
        return is(name, "plist") ? Element::Plist : Element::None;
    default:
        return Element::None;
    }
}

void PlistXmlReader::startElement(const char *name)
{
    if (m_element != Element::None) {
        fail("<%1> inside a value", name);
        return;
    }
    const Element element = elementOf(name);
    if (m_stack.empty()) {
        if (element != Element::Plist) {
            fail("not a property list");
            return;
        }
        m_stack.push_back({Container::Plist, Next::Value});
        return;
    }

    const Frame &top = m_stack.back();
    switch (element) {
    case Element::None:
    case Element::Plist:
        fail("unexpected element <%1>", name);
        return;
    case Element::Key:
        if (top.next != Next::Key) {
            fail("a key where a value belongs");
            return;
        }
        if (m_endOffset >= 0 && endsBeforeThisKey())
            return;
        break;
    case Element::Dict:
    case Element::Array:
        if (!beginValue(top))
            return;
        // The plist element itself is on the stack too.
        if (int(m_stack.size()) > PropertyList::MaxDepth) {
            fail("nested too deeply");
            return;
        }
        if (element == Element::Dict) {
            m_stack.push_back({Container::Dict, Next::Key});
            m_handler->beginDict();
        } else {
            m_stack.push_back({Container::Array, Next::AnyValue});
            m_handler->beginArray();
        }
        return;
    default:
        if (!beginValue(top))
            return;
        break;
    }
    m_element = element;
    m_text.clear();
}

void PlistXmlReader::endElement()
{
    if (m_element != Element::None) {
        endScalar();
        return;
    }
    const Frame top = m_stack.back();
    switch (top.container) {
    case Container::Plist:
        if (top.next != Next::Nothing) {
            fail("an empty plist");
            return;
        }
        m_stack.pop_back();
        m_finished = true;
        return;
    case Container::Dict:
        if (top.next != Next::Key) {
            fail("a dict key without a value");
            return;
        }
        break;
    case Container::Array:
        break;
    }
    m_stack.pop_back();
    m_handler->end();
    endValue();
}

void PlistXmlReader::endScalar()
{
    const Element element = m_element;
    m_element = Element::None;
    if (element == Element::Key) {
        m_handler->key(QUtf8StringView(m_text.data(), qsizetype(m_text.size())));
        m_stack.back().next = Next::Value;
        return;
    }
    if (element == Element::String) {
        m_handler->string(QUtf8StringView(m_text.data(), qsizetype(m_text.size())));
        endValue();
        return;
    }

    const std::string_view text = trimmed(m_text);
    switch (element) {
    case Element::Integer: {
        qint64 plain = 0;
        if (parsePlainDecimal(text, &plain)) {
            m_handler->integer(plain);
            break;
        }
        const bool negative = !text.empty() && text.front() == '-';
        quint64 magnitude = 0;
        if (!parseMagnitude(text.substr(negative || (!text.empty() && text.front() == '+')),
                            &magnitude)) {
            unreadableScalar("a malformed integer");
            return;
        }
        if (negative) {
            if (magnitude > quint64(INT64_MAX) + 1) {
                unreadableScalar("an integer out of range");
                return;
            }
            m_handler->integer(qint64(0 - magnitude));
        } else if (magnitude > quint64(INT64_MAX)) {
            m_handler->unsignedInteger(magnitude);
        } else {
            m_handler->integer(qint64(magnitude));
        }
        break;
    }
    case Element::Real: {
        double value = 0;
        if (!parseReal(text, &value)) {
            unreadableScalar("a malformed real");
            return;
        }
        m_handler->real(value);
        break;
    }
    case Element::True:
    case Element::False:
        if (!text.empty()) {
            unreadableScalar("text inside a boolean");
            return;
        }
        m_handler->boolean(element == Element::True);
        break;
    case Element::Date: {
        qint64 msecs = 0;
        if (!parseDate(text, &msecs)) {
            unreadableScalar("a malformed date");
            return;
        }
        m_handler->date(msecs);
        break;
    }
    case Element::Data: {
        // Base64 is wrapped and indented; drop the white space in place.
        std::erase_if(m_text, isSpace);
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(m_text.data(), qsizetype(m_text.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            unreadableScalar("malformed base64 data");
            return;
        }
        m_handler->data(*decoded);
        break;
    }
    default:
        return;
    }
    endValue();
}

// A value of the right element with text that gives no value of its kind.
void PlistXmlReader::unreadableScalar(const char *message)
{
    if (!m_skipUnreadable) {
        fail(message);
        return;
    }
    m_handler->unreadable();
    endValue();
}

void PlistXmlReader::onStartElement(void *self, const char *name, const char **)
{
    auto reader = static_cast<PlistXmlReader *>(self);
    if (!reader->m_failed)
        reader->startElement(name);
}

void PlistXmlReader::onEndElement(void *self, const char *)
{
    auto reader = static_cast<PlistXmlReader *>(self);
    if (!reader->m_failed)
        reader->endElement();
}

void PlistXmlReader::onCharacters(void *self, const char *text, int length)
{
    // After a fault the text is gathered still, harmlessly: no event follows.
    auto reader = static_cast<PlistXmlReader *>(self);
    if (reader->m_element != Element::None) {
        reader->m_text.append(text, size_t(length));
        return;
    }
    // Between elements there is only the indentation, one line end or tab run at a time.
    for (const char *end = text + length; text != end; ++text) {
        if (!isSpace(*text)) {
            reader->fail("text outside of a value");
            return;
        }
    }
}

void PlistXmlReader::onEntityDeclaration(void *self, const char *, int, const char *, int,
                                         const char *, const char *, const char *, const char *)
{
    static_cast<PlistXmlReader *>(self)->fail("an entity declaration");
}

void PlistXmlReader::onSkippedEntity(void *self, const char *, int)
{
    static_cast<PlistXmlReader *>(self)->fail("an undefined entity");
}
