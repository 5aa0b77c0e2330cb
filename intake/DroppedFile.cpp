#include "DroppedFile.h"

#include "FileName.h"
#include "LinkDetector.h"
#include "Playlist.h"
#include "PropertyList.h"
#include "RegularExpression.h"
#include "TextDecoder.h"

#include <QFileInfo>

namespace {

QString lastComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.sliced(slash + 1, end - slash - 1);
}

// The dot that begins the extension; a leading dot belongs to a hidden file's name.
qsizetype extensionDot(const QString &component)
{
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot > 0 ? dot : -1;
}

std::optional<QByteArray> readFile(const QString &path)
{
    // Only plain files: a folder has no bytes, and a pipe or a device could block the
    // program or never end.
    return FileName::readRegularFile(path, DroppedFile::MaxSize);
}

std::optional<QString> weblocUrl(const QByteArray &bytes)
{
    const QVariant list = PropertyList::read(bytes);
    if (list.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariant url = list.toMap().value(QStringLiteral("URL"));
    if (url.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return url.toString();
}

std::optional<QString> firstEntry(const QByteArray &bytes, Playlist::Kind kind,
                                  const QString &folder)
{
    const QList<Playlist::Entry> entries = Playlist::entries(bytes, kind, folder, true);
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first().url;
}

// A playlist without File entries: from the first "http" to the end of its line.
std::optional<QString> plsHttpLine(const QByteArray &bytes)
{
    const QString match =
        RegularExpression(QStringLiteral("http.*")).firstMatch(TextDecoder::decode(bytes));
    if (match.isNull())
        return std::nullopt;
    return match;
}

std::optional<QString> linkUrl(const QByteArray &bytes)
{
    const std::optional<QString> text = TextDecoder::decodeUtf8(bytes);
    if (!text)
        return std::nullopt;
    const QString link = LinkDetector::firstLink(*text);
    if (link.isNull())
        return std::nullopt;
    return link;
}

} // namespace

QString DroppedFile::name(const QString &path)
{
    const QString component = FileName::displayed(lastComponent(path));
    const qsizetype dot = extensionDot(component);
    return dot < 0 ? component : component.first(dot);
}

QString DroppedFile::extension(const QString &path)
{
    const QString component = lastComponent(path);
    const qsizetype dot = extensionDot(component);
    return dot < 0 ? QStringLiteral("") : component.sliced(dot + 1);
}

std::optional<QByteArray> DroppedFile::read(const QString &path)
{
    return readFile(path);
}

std::optional<QString> DroppedFile::url(const QString &path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return url(extension(path), *bytes, QFileInfo(path).absolutePath());
}

std::optional<QString> DroppedFile::url(const QString &extension, const QByteArray &bytes,
                                        const QString &folder)
{
    std::optional<QString> url;
    const std::optional<Playlist::Kind> kind = Playlist::kindOf(extension);
    if (extension == u"webloc") {
        url = weblocUrl(bytes);
    } else if (!kind) {
        url = linkUrl(bytes);
    } else {
        url = firstEntry(bytes, *kind, folder);
        // A playlist without entries: a PLS keeps its "http" line, and an ASX that is not
        // the XML it should be (many are not) its first link.
        if (!url && *kind == Playlist::Kind::Pls)
            url = plsHttpLine(bytes);
        else if (!url && *kind == Playlist::Kind::Asx)
            url = linkUrl(bytes);
    }
    // Nothing plays from a URL that long, and the store should not carry it.
    if (url && url->size() > Playlist::MaxUrlLength)
        return std::nullopt;
    return url;
}
