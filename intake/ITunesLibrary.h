#pragma once

#include "Record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// The stream tracks of an iTunes Library XML file (a playlist exported from iTunes), read as
// a stream of events so that a library of hundreds of megabytes never sits in memory as a tree.
// A track is a stream when its "Track Type" is the string "URL", letter case significant; it
// becomes a station of the given tag, named by its "Name" (by its "Location" when it has no
// name). A stream track without a "Location" cannot be a station and is passed over.
namespace ITunesLibrary {

// Called with the number of bytes read so far; returning false stops the reading.
using Progress = std::function<bool(qint64 bytesRead)>;

// Where the second of two halves read at once may begin: a file or buffer of at least
// 16 MiB is split in its middle, on machines with more than one processor core.
constexpr qint64 SplitLargeFiles = -1;
constexpr qint64 NoSplit = -2;

// The new stations, in file order; nothing when the file is no property list, its top
// level is no dictionary, the dictionary is empty, or the reading was stopped. A second
// half, when there is one, begins at the first track from secondHalfFrom on (a byte
// offset) and is read on a thread of its own; the stations are the same either way.
std::optional<QList<RecordRef>> read(QIODevice *file, const QString &kind,
                                     const Progress &progress = {},
                                     qint64 secondHalfFrom = SplitLargeFiles);
std::optional<QList<RecordRef>> read(const QByteArray &bytes, const QString &kind);

} // namespace ITunesLibrary
