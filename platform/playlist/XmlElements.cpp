/*
 * Feeds a whole document to expat in one call and hands its events to the handler as Qt strings. A
 * Reading on the stack of read() travels through expat's user data, and its flags settle the
 * result, because expat reports a deliberate stop as an error too.
 */
#include "XmlElements.h"

#include <expat.h>

#include <limits>

namespace {

struct Reading
{
    XML_Parser parser;
    XmlElements::Handler &handler;
    bool stopped = false; // by the handler: not a fault
    bool refused = false; // an entity declaration
};

// Expat may still deliver a callback after a stop: an empty element refused at its start still
// gets its end, and the handler's answer to that is ignored.
void stop(Reading *reading, bool readOn)
{
    if (readOn || reading->stopped)
        return;
    reading->stopped = true;
    XML_StopParser(reading->parser, XML_FALSE);
}

void onStart(void *data, const char *name, const char **attributes)
{
    auto *reading = static_cast<Reading *>(data);
    XmlElements::Attributes list;
    for (const char **a = attributes; a[0] && a[1]; a += 2)
        list.append({QString::fromUtf8(a[0]), QString::fromUtf8(a[1])});
    stop(reading, reading->handler.start(QString::fromUtf8(name), list));
}

void onEnd(void *data, const char *name)
{
    auto *reading = static_cast<Reading *>(data);
    stop(reading, reading->handler.end(QString::fromUtf8(name)));
}

// One run of text may arrive in several calls, and it is not null-terminated, hence the length.
void onText(void *data, const char *text, int length)
{
    auto *reading = static_cast<Reading *>(data);
    stop(reading, reading->handler.text(QString::fromUtf8(text, length)));
}

void onEntityDeclaration(void *data, const char *, int, const char *, int, const char *,
                         const char *, const char *, const char *)
{
    auto *reading = static_cast<Reading *>(data);
    reading->refused = true;
    XML_StopParser(reading->parser, XML_FALSE);
}

} // namespace

bool XmlElements::read(const QByteArray &utf8, Handler &handler)
{
    // Expat takes the length as an int.
    if (utf8.size() > std::numeric_limits<int>::max())
        return false;
    // The encoding given here overrides whatever the document declares.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return false;
    Reading reading{parser, handler};
    XML_SetUserData(parser, &reading);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Passed as the final piece, so empty input or an element left open is an error.
    const XML_Status status = XML_Parse(parser, utf8.constData(), int(utf8.size()), XML_TRUE);
    XML_ParserFree(parser);
    if (reading.refused)
        return false;
    return status != XML_STATUS_ERROR || reading.stopped;
}
