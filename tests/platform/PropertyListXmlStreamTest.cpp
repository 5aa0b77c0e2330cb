/*
 * Checks the events that PlistXmlReader sends to its handler while a document arrives in pieces. A
 * recording handler turns the events into lines of text, and a helper feeds the document in chunks
 * of a given size and returns those lines. Running one document with several chunk sizes shows
 * that the result does not depend on where the input was cut. The failure tests check that events
 * stop at the fault and that feed(), finish() and hasError() agree about it.
 */
#include "PlistXmlReader.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Writes each event as a line, the way the tree builder or an importer would see them.
class Recorder : public PlistXmlReader::Handler
{
public:
    // In the order received, so comparing the list checks order as well as content.
    QStringList events;

    void beginDict() override { events << "dict"; }
    void beginArray() override { events << "array"; }
    void end() override { events << "end"; }
    // The view does not own its characters, so the text is copied into a QString before the call
    // returns.
    void key(QUtf8StringView key) override { events << "key " + key.toString(); }
    void string(QUtf8StringView text) override { events << "string " + text.toString(); }
    void integer(qint64 value) override { events << "integer " + QString::number(value); }
    // Has a word of its own, so that a test can tell which of the two integer callbacks was used.
    void unsignedInteger(quint64 value) override { events << "unsigned " + QString::number(value); }
    void real(double value) override { events << "real " + QString::number(value); }
    void boolean(bool value) override { events << (value ? "true" : "false"); }
    void date(qint64 msecs) override
    {
        // Formatted in UTC to be independent of the local time zone; this format shows no
        // milliseconds.
        events << "date " + QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
    }
    void data(const QByteArray &value) override { events << "data " + value.toHex(); }
};

// Feeds the document in pieces of at most chunk bytes, which must be above zero for the loop to
// advance. Feeding stops at the first refusal, and finish() is then not called. The outcome goes
// to ok, and the events received up to that point are returned in either case.
QStringList eventsOf(const QByteArray &xml, qsizetype chunk, bool *ok)
{
    // Declared before the reader, which holds a pointer to it, and so destroyed after it.
    Recorder recorder;
    PlistXmlReader reader(&recorder);
    bool fed = true;
    for (qsizetype at = 0; at < xml.size() && fed; at += chunk)
        fed = reader.feed(QByteArrayView(xml).sliced(at, qMin(chunk, xml.size() - at)));
    *ok = fed && reader.finish();
    // The return values and hasError() are two ways to learn of a failure, and callers may use
    // either one.
    EXPECT_EQ(*ok, !reader.hasError());
    return recorder.events;
}

TEST(PropertyListXmlStream, EmitsEventsInDocumentOrderWhateverTheChunks)
{
    // The second integer is above the qint64 range and has to arrive through the unsigned
    // callback. The data AAH/ stands for the bytes 00 01 FF and is surrounded by line breaks and
    // tabs that must be ignored.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Tracks</key>\n\t<dict>\n\t\t<key>1017</key>\n\t\t<dict>\n"
        "\t\t\t<key>Name</key><string>Caf\xC3\xA9 &amp; \xE2\x96\xB6\xEF\xB8\x8E</string>\n"
        "\t\t\t<key>Size</key><integer>-12</integer>\n"
        "\t\t\t<key>Persistent</key><integer>18446744073709551615</integer>\n"
        "\t\t\t<key>Rating</key><real>0.5</real>\n"
        "\t\t\t<key>Added</key><date>2019-03-04T05:06:07Z</date>\n"
        "\t\t\t<key>Art</key><data>\n\t\t\tAAH/\n\t\t\t</data>\n"
        "\t\t\t<key>Disabled</key><true/>\n"
        "\t\t</dict>\n\t</dict>\n"
        "\t<key>Playlists</key><array><string/><false/></array>\n"
        "</dict>\n</plist>\n";
    // Neither the plist element nor the white space between elements makes an event. The empty
    // string element still does, with empty text.
    const QStringList expected = {
        "dict",
        "key Tracks",
        "dict",
        "key 1017",
        "dict",
        "key Name",
        QStringLiteral("string Caf\u00E9 & \u25B6\uFE0E"),
        "key Size",
        "integer -12",
        "key Persistent",
        "unsigned 18446744073709551615",
        "key Rating",
        "real 0.5",
        "key Added",
        "date 2019-03-04T05:06:07Z",
        "key Art",
        "data 0001ff",
        "key Disabled",
        "true",
        "end",
        "end",
        "key Playlists",
        "array",
        "string ",
        "false",
        "end",
        "end",
    };
    // One byte at a time splits every name, every text and every UTF-8 sequence.
    for (qsizetype chunk : {xml.size(), qsizetype(1), qsizetype(7)}) {
        SCOPED_TRACE(chunk);
        bool ok = false;
        EXPECT_EQ(eventsOf(xml, chunk, &ok), expected);
        EXPECT_TRUE(ok);
    }
}

// expat converts text of other encodings piece by piece into a scratch buffer it reuses, and
// hands over references and line ends from its own stack: values must come through whole.
TEST(PropertyListXmlStream, ReadsLongTextOfOtherEncodings)
{
    // The four characters lie within Latin-1, so the same text can be written in each encoding
    // below. In UTF-8 two of them take two bytes, which makes 4500 bytes for the 3000 characters.
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QChar(u"a\u00E9z\u00FF"[i % 4]);
    const QString xml = "<?xml version=\"1.0\" encoding=\"%1\"?>\n<plist><array><string>" + text +
                        "</string><string>&amp;\n" + text.left(7) + "</string></array></plist>";
    // The second string is made of a reference, a line end and plain text, yet has to arrive as
    // one event.
    const QStringList expected = {"array", "string " + text, "string &\n" + text.left(7), "end"};
    const struct
    {
        const char *encoding;
        // The UTF-16 bytes are a byte order mark, FF FE, and then the string's code units as they
        // lie in memory, which is little-endian order on a little-endian machine.
        QByteArray bytes;
    } cases[] = {
        {"ISO-8859-1", xml.arg("ISO-8859-1").toLatin1()},
        {"UTF-16",
         "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(xml.arg("UTF-16").utf16()),
                                 xml.arg("UTF-16").size() * 2)},
        {"UTF-8", xml.arg("UTF-8").toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        // Single bytes also cut UTF-16 units in half, and 1000 puts several cuts inside the long
        // text.
        for (qsizetype chunk : {c.bytes.size(), qsizetype(1), qsizetype(1000)}) {
            SCOPED_TRACE(chunk);
            bool ok = false;
            EXPECT_EQ(eventsOf(c.bytes, chunk, &ok), expected);
            EXPECT_TRUE(ok);
        }
    }
}

TEST(PropertyListXmlStream, NoEventFollowsAFault)
{
    // What came before the fault stays reported, and the valid elements behind it must not be. The
    // truncated document contains nothing wrong up to its end, so finish() is what has to reject
    // it. In the last case the entity is declared in the document itself, and its use is refused
    // before any string event.
    const struct
    {
        const char *name;
        QByteArray xml;
        QStringList expected;
    } cases[] = {
        {"unknown element",
         "<plist><array><string>a</string><bogus/><string>b</string></array></plist>",
         {"array", "string a"}},
        {"stray text", "<plist><array><true/>oops<false/></array></plist>", {"array", "true"}},
        {"truncated", "<plist><array><true/>", {"array", "true"}},
        {"entity", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype chunk : {c.xml.size(), qsizetype(1)}) {
            // Starts as true, so the check below passes only if the helper has set it to false.
            bool ok = true;
            EXPECT_EQ(eventsOf(c.xml, chunk, &ok), c.expected);
            EXPECT_FALSE(ok);
        }
    }
}

TEST(PropertyListXmlStream, ReportsWhereTheDocumentWentWrong)
{
    Recorder recorder;
    PlistXmlReader reader(&recorder);
    // The dictionary closes while the key "a" still waits for its value, which the reader has to
    // notice at the closing tag.
    EXPECT_FALSE(reader.feed("<plist>\n<dict>\n<key>a</key>\n</dict></plist>"));
    // An error is final: finish() must not report success after a failed feed().
    EXPECT_FALSE(reader.finish());
    EXPECT_TRUE(reader.errorString().contains("key without a value"))
        << qPrintable(reader.errorString());
}

} // namespace
