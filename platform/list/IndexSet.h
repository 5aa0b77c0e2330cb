#pragma once

#include <QList>
#include <QtGlobal>

#include <limits>
#include <optional>

// A set of positions, kept as ascending runs of consecutive positions. A set read from
// outside costs memory by its runs, never by the number of positions it names.
class IndexSet
{
public:
    struct Range
    {
        qint64 location = 0;
        qint64 length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    // Positions are non-negative and below this bound, as in the archives of other systems.
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    IndexSet() = default;
    // Any order, duplicates allowed; negative positions are left out.
    static IndexSet fromPositions(QList<qsizetype> positions);
    // Runs of at least one position each, ascending and not overlapping; nothing otherwise.
    static std::optional<IndexSet> fromRanges(const QList<Range> &ranges);

    const QList<Range> &ranges() const { return m_ranges; }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    // NotFound when the set is empty.
    qint64 firstIndex() const;
    qint64 lastIndex() const;

    friend bool operator==(const IndexSet &, const IndexSet &) = default;

private:
    QList<Range> m_ranges;
};
