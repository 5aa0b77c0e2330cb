#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A file opened with Velmora, and the one stream URL it holds. The rule is chosen by the
// file's extension, exactly and with letter case significant: "webloc" (a property list with
// a "URL" entry); a playlist ("m3u", "m3u8", "pls", "xspf", "asx", "wax", "wvx") its first
// entry (Playlist), where a PLS without File entries gives the text from its first "http" to
// the end of that line and an ASX that holds no entry falls back to its first link; and for
// every other file the first link in its UTF-8 text. A URL above Playlist::MaxUrlLength is
// none.
namespace DroppedFile {

// A dropped file larger than this is no playlist: it counts as a file that cannot be
// read, so that a stray drop cannot put a giant URL into the store.
constexpr qint64 MaxSize = 16 * 1024 * 1024;

// The last component of the path, without its folder and without its last extension.
QString name(const QString &path);
// The text after the last '.' of the last component; "" when there is none.
QString extension(const QString &path);

// The bytes of a plain file of at most MaxSize bytes; nothing for anything else.
std::optional<QByteArray> read(const QString &path);

// The URL, or nothing when the file cannot be read or its rule finds none.
std::optional<QString> url(const QString &path);
// Relative playlist entries are resolved against the folder; without one they are none.
std::optional<QString> url(const QString &extension, const QByteArray &bytes,
                           const QString &folder = QString());

} // namespace DroppedFile
