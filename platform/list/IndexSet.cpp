/*
 * Builds sets from loose positions or from given runs. Both ways join runs that touch, so equal
 * sets have equal run lists and the member-by-member comparison holds.
 */
#include "IndexSet.h"

#include <algorithm>

IndexSet IndexSet::fromPositions(QList<qsizetype> positions)
{
    // Once sorted, a position can only repeat, extend or follow the last run: 5, 3, 4, 3, 9 become
    // a run of 3 at 3 and a run of 1 at 9.
    std::sort(positions.begin(), positions.end());
    IndexSet set;
    for (qsizetype position : std::as_const(positions)) {
        if (position < 0)
            continue;
        if (!set.m_ranges.isEmpty()) {
            Range &last = set.m_ranges.last();
            if (position < last.location + last.length)
                continue;
            if (position == last.location + last.length) {
                ++last.length;
                continue;
            }
        }
        set.m_ranges.append({position, 1});
    }
    return set;
}

std::optional<IndexSet> IndexSet::fromRanges(const QList<Range> &ranges)
{
    IndexSet set;
    qint64 end = 0;
    for (const Range &range : ranges) {
        // As end starts at 0, the first test also refuses negative locations, so the subtraction
        // cannot overflow, nor can the sum below.
        if (range.location < end || range.length < 1 || range.length > NotFound - range.location)
            return std::nullopt;
        end = range.location + range.length;
        // Adjacent runs are one run.
        if (!set.m_ranges.isEmpty() &&
            set.m_ranges.last().location + set.m_ranges.last().length == range.location)
            set.m_ranges.last().length += range.length;
        else
            set.m_ranges.append(range);
    }
    return set;
}

qint64 IndexSet::firstIndex() const
{
    return m_ranges.isEmpty() ? NotFound : m_ranges.first().location;
}

qint64 IndexSet::lastIndex() const
{
    return m_ranges.isEmpty() ? NotFound : m_ranges.last().location + m_ranges.last().length - 1;
}
