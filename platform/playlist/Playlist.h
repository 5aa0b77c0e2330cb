#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The entries of a playlist file: each a URL and the title the playlist gives it, if any.
//   M3U, M3U8   every line that is neither blank nor a '#' line, white space trimmed; the
//               title from the "#EXTINF:length,title" line before it
//   PLS         every FileN= value in file order (keys in any letter case), title from TitleN=
//   XSPF        the <location> of every <track>, title from its <title>
//   ASX         the href of the first <ref> of every <entry>, title from its <title>; element
//               and attribute names in any letter case, as real files write them
// An entry without a scheme is a path relative to the playlist's folder (or absolute) and
// becomes a file:// URL; an entry with a scheme is taken as it stands. For a playlist read from
// the network the folder is the playlist's own URL, against which such an entry is resolved.
// Entries longer than MaxUrlLength are left out: nothing plays from a URL that long.
namespace Playlist {

enum class Kind { M3u, M3u8, Pls, Xspf, Asx };

struct Entry
{
    QString url;
    QString title;
    friend bool operator==(const Entry &, const Entry &) = default;
};

constexpr qsizetype MaxUrlLength = 64 * 1024;

// The kind an extension names, letter case as given: "m3u", "m3u8", "pls", "xspf", and
// "asx", "wax", "wvx".
std::optional<Kind> kindOf(const QString &extension);

// Every entry, in file order; an empty list when the file holds none or cannot be read
// as its kind (an M3U8 that is not UTF-8, XML that is not well-formed anywhere). With
// `first`, only the first entry.
QList<Entry> entries(const QByteArray &bytes, Kind kind, const QString &folder, bool first = false);

// A playlist entry as URL text: taken as it stands when it has a scheme, else resolved
// as a path against the folder, or against the URL given as the folder (no folder, no
// URL).
QString resolve(const QString &entry, const QString &folder, bool isUriReference);

} // namespace Playlist
