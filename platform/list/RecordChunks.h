#pragma once

#include "ChunkedList.h"
#include "Record.h"

#include <QList>
#include <QVariant>

// The values of a list's records as they were last handed out, kept in parts between
// snapshots. The list's owner says where records came, went, moved or changed; a snapshot
// then makes anew only the parts that hold such a place and shares all others with the last
// one. Appending one record to a hundred thousand remakes one part.
class RecordChunks
{
public:
    static constexpr qsizetype ChunkSize = 1024;

    // Records from this position on came, went or moved.
    void changedFrom(qsizetype position);
    // The record at this position changed in place.
    void changedAt(qsizetype position);

    // The values of every record of the content, in order, as a ChunkedList.
    QVariant snapshot(const QList<RecordRef> &content);

private:
    QList<QVariantList> m_chunks;
    QList<bool> m_stale; // per part: a record in it changed in place
};
