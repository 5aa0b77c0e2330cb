#pragma once

#include "PlistDictionary.h"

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
    Record() : m_value(QVariant::fromValue(PlistDictionary())), m_dictionary(true) {}
    // A QVariantMap is taken as a dictionary too.
    explicit Record(const QVariant &value);
    explicit Record(const QVariantMap &dictionary)
        : m_value(QVariant::fromValue(PlistDictionary(dictionary))), m_dictionary(true)
    {}

    bool isDictionary() const { return m_dictionary; }
    // Empty when the record is no dictionary. Every pass over the list asks each record,
    // so the answer is at hand rather than behind the value's type.
    const PlistDictionary &dictionary() const
    {
        return m_dictionary ? *static_cast<const PlistDictionary *>(m_value.constData()) : none();
    }

    // An invalid QVariant when the key is absent or the record is no dictionary.
    QVariant value(const QString &key) const;
    // A string value, or a null QString for anything else.
    QString string(const QString &key) const;
    // Does nothing on a record that is no dictionary.
    void setValue(const QString &key, const QVariant &value);

    // The whole value as a property-list value. A copy of it shares the record's data, so
    // taking one for a store write costs no copy until the record changes; handed out by
    // reference so that a snapshot of a long list copies each value once, in its place.
    const QVariant &toVariant() const { return m_value; }

private:
    static const PlistDictionary &none();

    QVariant m_value;  // a PlistDictionary, or any other property-list value
    bool m_dictionary; // which of the two, for the record's life
};

using RecordRef = std::shared_ptr<Record>;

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
