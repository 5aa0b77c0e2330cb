#pragma once

#include <QList>
#include <QVariant>

#include <functional>

// A long list of property-list values held as a list of shorter lists. A copy shares every
// part, and a list that changes near its end makes anew only its last parts, so a snapshot of
// a hundred thousand stations for the store costs a few hundred references, not a hundred
// thousand. In a QVariant it is an array of property lists like any other: it converts to
// one QVariantList (on whichever thread reads it, usually the store's writer).
class ChunkedList
{
public:
    ChunkedList() = default;
    explicit ChunkedList(QList<QVariantList> chunks) : m_chunks(std::move(chunks)) {}

    const QList<QVariantList> &chunks() const { return m_chunks; }
    qsizetype size() const;
    QVariantList flattened() const;

    // The list as a QVariant that any array reader takes, toList() included.
    QVariant toVariant() const;
    static bool holds(const QVariant &value);
    static const ChunkedList &of(const QVariant &value); // only where holds(value)

    // Equal values at equal positions; parts that are one and the same are not read.
    static bool equal(const ChunkedList &a, const ChunkedList &b,
                      const std::function<bool(const QVariant &, const QVariant &)> &same);
    // The same against a list in one piece (one read from the file), read where it lies.
    static bool equal(const ChunkedList &a, const QVariantList &b,
                      const std::function<bool(const QVariant &, const QVariant &)> &same);

private:
    QList<QVariantList> m_chunks;
};

Q_DECLARE_METATYPE(ChunkedList)
