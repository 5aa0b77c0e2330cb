#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUtf8StringView>

#include <functional>
#include <string>
#include <vector>

class QIODevice;
struct XML_ParserStruct;

// Reads Apple's XML property lists as a stream of events, without building a tree, so that
// a large document (an iTunes library) can be read in chunks while only the parts that
// matter are kept. The grammar is strict: anything that is not a well-formed plist stops
// the reader, and no event follows.
//
// Text is handed over as views into a buffer that is reused: copy what you keep.
class PlistXmlReader
{
public:
    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void beginDict() {}
        virtual void beginArray() {}
        // Closes the innermost dict or array.
        virtual void end() {}
        // Inside a dict, every key is followed by exactly one value.
        virtual void key(QUtf8StringView) {}
        virtual void string(QUtf8StringView) {}
        virtual void integer(qint64) {}
        // Only for integers above the range of qint64.
        virtual void unsignedInteger(quint64) {}
        virtual void real(double) {}
        virtual void boolean(bool) {}
        // In milliseconds since 1970 UTC: most readers pass dates over, and making a
        // QDateTime of each would cost more than reading it.
        virtual void date(qint64) {}
        virtual void data(const QByteArray &) {}
        // In place of a value that is well formed XML but no value of its kind (an integer
        // beyond 64 bits, a date that is no date), once skipUnreadableValues() is set.
        virtual void unreadable() {}
    };

    explicit PlistXmlReader(Handler *handler);
    ~PlistXmlReader();
    PlistXmlReader(const PlistXmlReader &) = delete;
    PlistXmlReader &operator=(const PlistXmlReader &) = delete;

    // A scalar that cannot be read no longer stops the reader: the handler is told
    // unreadable() and the reading goes on. Faults of the structure still stop it.
    void skipUnreadableValues() { m_skipUnreadable = true; }

    // Returns false as soon as the document is known to be malformed.
    bool feed(QByteArrayView chunk);
    // Feeds the rest of the device, read straight into the parser's own buffer, which spares
    // copying every block once more. After each block, progress (if any) is told the bytes
    // read so far and may stop the reading by returning false. Returns false when the
    // document is malformed, the device fails or the reading was stopped.
    using Progress = std::function<bool(qint64 bytesRead)>;
    bool read(QIODevice *device, const Progress &progress = {});
    // Returns true when the document fed so far is one complete property list.
    bool finish();

    // Lets the reading end just before the start tag of a key at this byte offset of the
    // document, when ready() then agrees: a second reader may have taken the document from
    // there. The key goes to no handler, and read() then returns true.
    void endBeforeKeyAt(qint64 offset, std::function<bool()> ready);
    bool endedBeforeKey() const { return m_endedBeforeKey; }

    bool hasError() const { return m_failed && !m_endedBeforeKey; }
    QString errorString() const { return m_error; }

private:
    enum class Element {
        None,
        Plist,
        Dict,
        Array,
        Key,
        String,
        Integer,
        Real,
        True,
        False,
        Date,
        Data
    };
    enum class Container { Plist, Dict, Array };
    // What the innermost container takes next.
    enum class Next {
        Key,      // a dict, between its entries
        Value,    // a dict after a key, or the plist before its one value
        AnyValue, // an array
        Nothing   // the plist after its value
    };
    struct Frame
    {
        Container container;
        Next next;
    };

    bool parse(const char *bytes, int length, bool final);
    // Messages are plain texts made into a QString only on a fault, so that the paths taken
    // for every element build no string.
    void fail(const char *message, const char *name = nullptr);
    void fail(const QString &message);
    void failWithParserError();
    bool beginValue(const Frame &top);
    void endValue();
    static Element elementOf(const char *name);
    void startElement(const char *name);
    void endElement();
    void endScalar();
    void unreadableScalar(const char *message);
    bool endsBeforeThisKey();

    static void onStartElement(void *self, const char *name, const char **attributes);
    static void onEndElement(void *self, const char *name);
    static void onCharacters(void *self, const char *text, int length);
    static void onEntityDeclaration(void *self, const char *, int, const char *, int, const char *,
                                    const char *, const char *, const char *);
    static void onSkippedEntity(void *self, const char *, int);

    XML_ParserStruct *m_parser;
    Handler *m_handler;
    std::vector<Frame> m_stack;
    Element m_element = Element::None; // the scalar being read
    std::string m_text;
    bool m_failed = false;
    bool m_skipUnreadable = false;
    bool m_finished = false;
    qint64 m_endOffset = -1;
    std::function<bool()> m_readyToEnd;
    bool m_endedBeforeKey = false;
    QString m_error;
};
