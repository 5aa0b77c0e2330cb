#pragma once

#include "PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <atomic>
#include <vector>

// Writes binary property lists ("bplist00") in one pass over the value. Equal strings are
// written once (the keys of a list of records, mostly), so is a container or data that
// several references share, and offsets and references take the fewest bytes that hold them.
class BinaryPlistWriter
{
public:
    // Empty when the value is nested deeper than PropertyList::MaxDepth, or when cancel
    // (looked at now and then) is set.
    static QByteArray write(const QVariant &value, const std::atomic<bool> *cancel = nullptr);

private:
    // An object is either count bytes at first in m_scalars, or a container whose
    // references are m_refs[first, first + count) (a dict's keys, then its values: 2 * count).
    struct Object
    {
        quint8 marker;
        qsizetype first;
        qsizetype count;
    };

    qsizetype add(const QVariant &value, int depth);
    qsizetype addValue(PropertyList::Kind kind, const QVariant &value, int depth);
    qsizetype addScalar();
    qsizetype addString(const QString &text, bool repeated = true);
    qsizetype addBool(bool value);
    void appendLength(QByteArray *out, quint8 marker, quint64 length) const;
    QByteArray finish();

    std::vector<Object> m_objects;
    std::vector<qsizetype> m_refs;
    std::vector<qsizetype> m_pending;
    QByteArray m_scalars;
    QHash<QString, qsizetype> m_strings;
    QHash<PropertyList::Identity, qsizetype> m_shared;
    const void *m_lastKeys = nullptr; // the key list of the last dict, and its keys' objects
    std::vector<qsizetype> m_lastKeyIndices;
    const std::atomic<bool> *m_cancel = nullptr;
    qsizetype m_true = -1;
    qsizetype m_false = -1;
};
