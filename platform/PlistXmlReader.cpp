/*
 * Turns the text of an XML property list, fed in chunks, into calls on a handler, without building
 * a tree. expat calls the static functions at the end, which lead to startElement() and
 * endElement(). A stack of frames tracks the open containers, and m_element the open key or
 * scalar, whose text gathers in m_text until its end tag. The first failure is kept, and nothing
 * more reaches the handler after it. Call feed() for each chunk and then finish(): the handler may
 * already hold values from a document that fails later, so only the result of finish() settles
 * whether they count.
 */
#include "platform/PlistXmlReader.h"

#include "platform/PropertyList.h"

#include <QDate>
#include <QTime>

#include <charconv>
#include <climits>
#include <cstring>
#include <expat.h>
#include <string_view>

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
    // A bare "0x" has no digits: it stays decimal and is refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), *magnitude, base);
    // from_chars stops at the first character that does not fit, so "12a" is caught by the end
    // pointer and a number above 64 bits by the error.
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

bool parseDigits(std::string_view text, int *value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // from_chars accepts a minus for an int, which would let "-1" pass as a two-digit field.
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-';
}

// YYYY-MM-DDTHH:MM:SSZ, always in UTC.
QDateTime parseDate(std::string_view text)
{
    // The length is tested first, so that the fixed positions read after it exist.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return {};
    int year, month, day, hour, minute, second;
    if (!parseDigits(text.substr(0, 4), &year) || !parseDigits(text.substr(5, 2), &month) ||
        !parseDigits(text.substr(8, 2), &day) || !parseDigits(text.substr(11, 2), &hour) ||
        !parseDigits(text.substr(14, 2), &minute) || !parseDigits(text.substr(17, 2), &second))
        return {};
    // The digits may still name no real day or time: February 30 is refused here, and so is second
    // 60.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

PlistXmlReader::PlistXmlReader(Handler *handler)
    : m_parser(XML_ParserCreate(nullptr)), m_handler(handler)
{
    // The callbacks are static and find the reader through this pointer, so the reader must stay
    // at its address while the parser lives.
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(m_parser, onCharacters);
    // Entities are never needed in a property list and are the way into billion-laughs
    // documents, so a declaration alone is enough to refuse the document. Without an
    // external entity handler, expat loads no external DTD.
    XML_SetEntityDeclHandler(m_parser, onEntityDeclaration);
    // When a document names a DTD that is not read, expat may skip an unknown entity instead of
    // reporting an error. Failing here keeps its text from silently going missing.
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
    // A chunk of 2^30 + 5 bytes is parsed as 2^30 bytes and then 5.
    for (qsizetype at = 0; at < chunk.size() && !m_failed; at += Step)
        parse(chunk.data() + at, int(qMin(Step, chunk.size() - at)), false);
    return !m_failed;
}

// The empty final call makes expat report a document that is empty or ends inside an element,
// which feed() alone can't tell from one still arriving.
bool PlistXmlReader::finish()
{
    if (!m_failed)
        parse(nullptr, 0, true);
    if (!m_failed && !m_finished)
        fail(QStringLiteral("no property list"));
    return !m_failed;
}

bool PlistXmlReader::parse(const char *bytes, int length, bool final)
{
    // Stopping the parser in fail() also makes XML_Parse return an error; the test of m_failed
    // keeps the first message from being replaced by that one.
    if (XML_Parse(m_parser, bytes, length, final) == XML_STATUS_ERROR && !m_failed) {
        fail(QStringLiteral("%1 at line %2")
                 .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                 .arg(XML_GetCurrentLineNumber(m_parser)));
    }
    return !m_failed;
}

void PlistXmlReader::fail(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = message;
    XML_StopParser(m_parser, XML_FALSE);
}

// Tells whether the innermost container can take a value now. It changes no frame; endValue() does
// that once the value is complete. The stack must not be empty, which startElement() ensures by
// handling the root first.
bool PlistXmlReader::beginValue()
{
    Frame &top = m_stack.back();
    switch (top.container) {
    case Container::Plist:
        if (top.hasValue) {
            fail(QStringLiteral("more than one value in the plist"));
            return false;
        }
        return true;
    case Container::Dict:
        if (!top.keyPending) {
            fail(QStringLiteral("a dict value without a key"));
            return false;
        }
        return true;
    case Container::Array:
        return true;
    }
    return true;
}

void PlistXmlReader::endValue()
{
    Frame &top = m_stack.back();
    top.hasValue = true;
    top.keyPending = false;
}

void PlistXmlReader::startElement(const char *name)
{
    // Keys and scalars hold text only, so a start tag before their end tag is an error.
    if (m_element != Element::None) {
        fail(QStringLiteral("<%1> inside a value").arg(QString::fromUtf8(name)));
        return;
    }
    if (m_stack.empty()) {
        if (std::strcmp(name, "plist") != 0) {
            fail(QStringLiteral("not a property list"));
            return;
        }
        m_stack.push_back({Container::Plist});
        return;
    }

    const std::string_view element(name);
    if (element == "key") {
        // Refuses a key outside a dict and a second key before the first has its value.
        if (m_stack.back().container != Container::Dict || m_stack.back().keyPending) {
            fail(QStringLiteral("a key where a value belongs"));
            return;
        }
        m_element = Element::Key;
        m_text.clear();
        return;
    }
    if (element == "dict" || element == "array") {
        if (!beginValue())
            return;
        // The plist element itself is on the stack too.
        if (int(m_stack.size()) > PropertyList::MaxDepth) {
            fail(QStringLiteral("nested too deeply"));
            return;
        }
        const bool dict = element == "dict";
        m_stack.push_back({dict ? Container::Dict : Container::Array});
        if (dict)
            m_handler->beginDict();
        else
            m_handler->beginArray();
        return;
    }

    Element scalar = Element::None;
    if (element == "string")
        scalar = Element::String;
    else if (element == "integer")
        scalar = Element::Integer;
    else if (element == "real")
        scalar = Element::Real;
    else if (element == "true")
        scalar = Element::True;
    else if (element == "false")
        scalar = Element::False;
    else if (element == "date")
        scalar = Element::Date;
    else if (element == "data")
        scalar = Element::Data;
    if (scalar == Element::None) {
        fail(QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(name)));
        return;
    }
    if (!beginValue())
        return;
    m_element = scalar;
    m_text.clear();
}

void PlistXmlReader::endElement()
{
    // expat has already matched the end tag to its start tag, so the reader's state alone tells
    // what is closing.
    if (m_element != Element::None) {
        endScalar();
        return;
    }
    const Frame top = m_stack.back();
    switch (top.container) {
    case Container::Plist:
        if (!top.hasValue) {
            fail(QStringLiteral("an empty plist"));
            return;
        }
        m_stack.pop_back();
        m_finished = true;
        return;
    case Container::Dict:
        if (top.keyPending) {
            fail(QStringLiteral("a dict key without a value"));
            return;
        }
        break;
    case Container::Array:
        break;
    }
    // The frame goes before endValue(), which must mark the container around this one. When an
    // array that is a dict's value closes, it is the dict's keyPending that gets cleared.
    m_stack.pop_back();
    m_handler->end();
    endValue();
}

void PlistXmlReader::endScalar()
{
    const Element element = m_element;
    m_element = Element::None;
    // A view into m_text, used by the types where surrounding white space means nothing. Keys and
    // strings are passed on untrimmed.
    const std::string_view text = trimmed(m_text);

    switch (element) {
    case Element::None:
        return;
    case Element::Key:
        // The handler gets a view of m_text, which the next key or scalar overwrites, so it must
        // copy what it keeps. A key that repeats in a dict is passed on again.
        m_handler->key(QUtf8StringView(m_text.data(), qsizetype(m_text.size())));
        m_stack.back().keyPending = true;
        // A key is no value: going on to endValue() would clear the keyPending just set.
        return;
    case Element::String:
        m_handler->string(QUtf8StringView(m_text.data(), qsizetype(m_text.size())));
        break;
    case Element::Integer: {
        const bool negative = !text.empty() && text.front() == '-';
        quint64 magnitude = 0;
        // The comparison yields 0 or 1, the number of sign characters to skip. A second sign, as
        // in "--5", then fails as a digit.
        if (!parseMagnitude(text.substr(negative || (!text.empty() && text.front() == '+')),
                            &magnitude)) {
            fail(QStringLiteral("a malformed integer"));
            return;
        }
        if (negative) {
            // The negative range reaches one further than the positive: -9223372036854775808 is
            // accepted, and one less is refused.
            if (magnitude > quint64(INT64_MAX) + 1) {
                fail(QStringLiteral("an integer out of range"));
                return;
            }
            // Subtracting while unsigned also works for 2^63, which has no positive qint64 to
            // negate. For 5 it gives 2^64 - 5, which converts to -5.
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
            fail(QStringLiteral("a malformed real"));
            return;
        }
        m_handler->real(value);
        break;
    }
    case Element::True:
    case Element::False:
        // Both <true/> and <true></true> arrive as a start and an end with no text between.
        if (!text.empty()) {
            fail(QStringLiteral("text inside a boolean"));
            return;
        }
        m_handler->boolean(element == Element::True);
        break;
    case Element::Date: {
        const QDateTime date = parseDate(text);
        if (!date.isValid()) {
            fail(QStringLiteral("a malformed date"));
            return;
        }
        m_handler->date(date);
        break;
    }
    case Element::Data: {
        // Base64 is wrapped and indented; drop the white space in place.
        std::erase_if(m_text, isSpace);
        // fromRawData() borrows the bytes of m_text without copying them; the decoded array is
        // separate. The abort option matters because Qt otherwise skips invalid characters.
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(m_text.data(), qsizetype(m_text.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            fail(QStringLiteral("malformed base64 data"));
            return;
        }
        m_handler->data(*decoded);
        break;
    }
    }
    // Reached only by a value the handler was given; the failures above return first.
    endValue();
}

void PlistXmlReader::onStartElement(void *self, const char *name, const char **)
{
    auto reader = static_cast<PlistXmlReader *>(self);
    // expat may still deliver some callbacks after it was told to stop.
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
    auto reader = static_cast<PlistXmlReader *>(self);
    if (reader->m_failed)
        return;
    if (reader->m_element != Element::None) {
        // expat may deliver one text in several pieces, for instance around "&amp;", so each is
        // appended.
        reader->m_text.append(text, size_t(length));
        return;
    }
    // Between elements only white space, such as indentation, may stand.
    for (int i = 0; i < length; ++i) {
        if (!isSpace(text[i])) {
            reader->fail(QStringLiteral("text outside of a value"));
            return;
        }
    }
}

void PlistXmlReader::onEntityDeclaration(void *self, const char *, int, const char *, int,
                                         const char *, const char *, const char *, const char *)
{
    static_cast<PlistXmlReader *>(self)->fail(QStringLiteral("an entity declaration"));
}

void PlistXmlReader::onSkippedEntity(void *self, const char *, int)
{
    static_cast<PlistXmlReader *>(self)->fail(QStringLiteral("an undefined entity"));
}
