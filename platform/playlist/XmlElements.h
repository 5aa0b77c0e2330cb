#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Walks a small XML document (a playlist) element by element with expat: the handler sees each
// start tag with its attributes, each end tag and the text between them. The document is taken
// as UTF-8 whatever it declares, so a caller that decoded the file itself hands over its text
// re-encoded. Entity declarations are refused, which keeps entity bombs out.
namespace XmlElements {

using Attributes = QList<std::pair<QString, QString>>;

class Handler
{
public:
    virtual ~Handler() = default;
    // Each returns whether to read on; false ends the reading as a success.
    virtual bool start(const QString &name, const Attributes &attributes) = 0;
    virtual bool end(const QString &name) = 0;
    virtual bool text(const QString &text) = 0;
};

// Whether the document was well-formed up to where it ended or the handler stopped it.
bool read(const QByteArray &utf8, Handler &handler);

} // namespace XmlElements
