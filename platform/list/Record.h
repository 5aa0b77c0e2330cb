#pragma once

#include "PlistDictionary.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// One element of a list controller, shared by reference and changed in place, so that every
// holder (the list, the table, a pending store write) sees the same element.
// Usually a dictionary; any other property-list value is kept exactly as it came, so that
// nothing read from a file is lost, and simply has no keys.
class Record
{
public:
    Record() = default;
    // A QVariantMap is taken as a dictionary too.
    explicit Record(const QVariant &value);
    explicit Record(const QVariantMap &dictionary) : m_dictionary(dictionary) {}

    bool isDictionary() const { return !m_other; }
    // Empty when the record is no dictionary.
    const PlistDictionary &dictionary() const { return m_dictionary; }

    // An invalid QVariant when the key is absent or the record is no dictionary.
    QVariant value(const QString &key) const;
    // A string value, or a null QString for anything else.
    QString string(const QString &key) const;
    // Does nothing on a record that is no dictionary.
    void setValue(const QString &key, const QVariant &value);

    // The whole value as a property-list value. It shares the record's data, so taking one
    // for a store write costs no copy until the record changes.
    QVariant toVariant() const;

private:
    // A record is one of a long list, and small: its dictionary is one pointer, and the rare
    // value of another kind lies apart. Every pass over the list reads each record's
    // dictionary, which is then at hand.
    PlistDictionary m_dictionary;      // empty when the record is no dictionary
    std::unique_ptr<QVariant> m_other; // the value when it is no dictionary
};

using RecordRef = std::shared_ptr<Record>;

// Makes the records of a long list (the stations read at start, a file of stations) in one
// block of memory rather than in an allocation each, which for a hundred thousand stations
// costs a millisecond at start, and small records in a row take fewer pages. A record still goes
// when its last holder lets it go, and its values with it; only its place in the block, a few dozen
// bytes, waits until every record of the block has gone.
class RecordMaker
{
public:
    // Room for this many records.
    explicit RecordMaker(qsizetype count);
    // The places not taken are given back.
    ~RecordMaker();
    RecordMaker(const RecordMaker &) = delete;
    RecordMaker &operator=(const RecordMaker &) = delete;

    // As many as the maker has room for, at most.
    RecordRef make(const QVariant &value);

    class Block;

private:
    Block *m_block = nullptr;
};

// The dictionary a stored value holds, where it lies; null for a value of any other kind.
inline const PlistDictionary *storedDictionary(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PlistDictionary>()
               ? static_cast<const PlistDictionary *>(value.constData())
               : nullptr;
}

// A record for each of the values, in order, made together (see RecordMaker). Each is handed
// to `made` with its position as soon as it is made, while its values are at hand: a pass
// that has more to do with every record does it there rather than in a pass of its own.
template <typename Made> QList<RecordRef> makeRecords(const QVariantList &values, Made made)
{
    QList<RecordRef> records;
    records.reserve(values.size());
    RecordMaker maker(values.size());
    // A record takes a reference to its values, which may have been made on another thread
    // and lie anywhere: they are asked for a few records ahead, so that the pass does not
    // wait on each.
    constexpr qsizetype Ahead = 8;
    const qsizetype count = values.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (const PlistDictionary *ahead =
                i + Ahead < count ? storedDictionary(values.at(i + Ahead)) : nullptr)
            ahead->prefetch();
        RecordRef record = maker.make(values.at(i));
        made(i, *record);
        records.append(std::move(record));
    }
    return records;
}

inline QList<RecordRef> makeRecords(const QVariantList &values)
{
    return makeRecords(values, [](qsizetype, Record &) {});
}

// For a pass over many records: once the list has been reordered they lie scattered in
// memory, and asking for the record some places ahead of the one at `at`, and for its values
// when it is nearer, keeps the pass from waiting on memory at every record. `step` is 1 for a
// pass from the front, -1 for one from the back.
inline void prefetchAhead(const RecordRef *records, qsizetype count, qsizetype at, int step)
{
    constexpr qsizetype RecordAhead = 16;
    constexpr qsizetype ValuesAhead = 8;
    const qsizetype record = at + step * RecordAhead;
    const qsizetype values = at + step * ValuesAhead;
    if (record >= 0 && record < count)
        __builtin_prefetch(records[record].get());
    if (values >= 0 && values < count)
        records[values]->dictionary().prefetch();
}

// Asks for a value found in a record's dictionary (none when null), which may lie across two
// cache lines.
inline void prefetchValue(const QVariant *value)
{
    if (value) {
        __builtin_prefetch(value);
        __builtin_prefetch(reinterpret_cast<const char *>(value) + sizeof(QVariant) - 1);
    }
}

// For a pass from the front that reads one key of every record: as prefetchAhead, from
// further ahead, and then, nearer, for the key's value itself, found where the record's
// values lie by then, as it may lie beyond the part of them asked for before.
class ValuePrefetch
{
public:
    explicit ValuePrefetch(const QString &key) : m_finder(key) {}

    void ahead(const RecordRef *records, qsizetype count, qsizetype at)
    {
        constexpr qsizetype RecordAhead = 24;
        constexpr qsizetype ValuesAhead = 16;
        constexpr qsizetype ValueAhead = 8;
        if (at + RecordAhead < count)
            __builtin_prefetch(records[at + RecordAhead].get());
        if (at + ValuesAhead < count)
            records[at + ValuesAhead]->dictionary().prefetch();
        if (at + ValueAhead < count)
            prefetchValue(m_finder.find(records[at + ValueAhead]->dictionary()));
    }

private:
    PlistDictionary::KeyFinder m_finder;
};
