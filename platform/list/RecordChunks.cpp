/*
 * Keeps a list's values in parts of ChunkSize and remakes only those reported as changed. The two
 * change calls just drop or mark parts; the work waits for snapshot(), which first fits the parts
 * to the content's size, then remakes marked ones and appends the absent ones.
 */
#include "RecordChunks.h"

#include <algorithm>

void RecordChunks::changedFrom(qsizetype position)
{
    // The part holding the position goes as well: 2500 / 1024 keeps parts 0 and 1.
    const qsizetype kept = std::clamp<qsizetype>(position / ChunkSize, 0, m_chunks.size());
    m_chunks.resize(kept);
    m_stale.resize(kept);
}

void RecordChunks::changedAt(qsizetype position)
{
    const qsizetype chunk = position / ChunkSize;
    // A part not held needs no mark, as it will be made from the content anyway.
    if (chunk >= 0 && chunk < m_stale.size())
        m_stale[chunk] = true;
}

QVariant RecordChunks::snapshot(const QList<RecordRef> &content)
{
    const auto make = [&content](qsizetype chunk) {
        const qsizetype first = chunk * ChunkSize;
        const qsizetype end = std::min(content.size(), first + ChunkSize);
        QVariantList values;
        values.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            values.append(content.at(i)->toVariant());
        return values;
    };
    // Parts beyond the content's end (it shrank without a word) are dropped.
    const qsizetype needed = (content.size() + ChunkSize - 1) / ChunkSize;
    if (m_chunks.size() > needed)
        changedFrom(needed * ChunkSize);
    // Catches an unreported change of size within the last part: with 1500 records, part 1 must
    // hold 476. Only sizes are compared, so an unreported move goes unnoticed.
    if (!m_chunks.isEmpty() &&
        m_chunks.last().size() !=
            std::min(ChunkSize, content.size() - (m_chunks.size() - 1) * ChunkSize))
        changedFrom((m_chunks.size() - 1) * ChunkSize);
    for (qsizetype i = 0; i < m_chunks.size(); ++i) {
        if (m_stale.at(i)) {
            m_chunks[i] = make(i);
            m_stale[i] = false;
        }
    }
    while (m_chunks.size() < needed) {
        m_chunks.append(make(m_chunks.size()));
        m_stale.append(false);
    }
    return ChunkedList(m_chunks).toVariant();
}
