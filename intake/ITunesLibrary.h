#pragma once

#include "platform/Record.h"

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
class ITunesLibrary
{
public:
    // Called with the number of bytes read so far; returning false stops the reading.
    using Progress = std::function<bool(qint64 bytesRead)>;

    // The new stations, in file order; nothing when the file is no property list, its top
    // level is no dictionary, the dictionary is empty, or the reading was stopped.
    static std::optional<QList<RecordRef>> read(QIODevice *file, const QString &kind,
                                                const Progress &progress = {});
    static std::optional<QList<RecordRef>> read(const QByteArray &bytes, const QString &kind);
};
