#pragma once

#include <QByteArray>
#include <QVariant>

// Writes a value as an XML property list in the layout of Apple's own writer, so that files
// we write diff cleanly against files written on a Mac.
class PlistXmlWriter
{
public:
    // Empty when the value is nested deeper than PropertyList::MaxDepth.
    static QByteArray write(const QVariant &value);

private:
    explicit PlistXmlWriter(QByteArray *out) : m_out(out) {}
    bool writeValue(const QVariant &value, int depth);
    void writeIndent(int depth);
    void writeText(const QString &text);
    void writeElement(const char *name, const QString &text, int depth);
    void writeData(const QByteArray &data, int depth);

    QByteArray *m_out;
};
