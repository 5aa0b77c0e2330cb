#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// Writes binary property lists ("bplist00") in one pass over the value. Equal strings are
// written once (the keys of a list of records, mostly), so is a container or data that
// several references share, and offsets and references take the fewest bytes that hold them.
class BinaryPlistWriter
{
public:
    // Empty when the value is nested deeper than PropertyList::MaxDepth.
    static QByteArray write(const QVariant &value);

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
    qsizetype addString(const QString &text);
    qsizetype addBool(bool value);
    void appendLength(QByteArray *out, quint8 marker, quint64 length) const;
    QByteArray finish();

    std::vector<Object> m_objects;
    std::vector<qsizetype> m_refs;
    std::vector<qsizetype> m_pending;
    QByteArray m_scalars;
    QHash<QString, qsizetype> m_strings;
    QHash<PropertyList::Identity, qsizetype> m_shared;
    qsizetype m_true = -1;
    qsizetype m_false = -1;
};
