#pragma once

#include "PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// Writes binary property lists ("bplist00") in one pass over the value. Equal strings are
// written once (the keys of a list of records, mostly), so is a container or data that
// several references share, and offsets and references take the fewest bytes that hold them
// (three for a list of a few million objects: any width from 1 to 8 is in the format).
class BinaryPlistWriter
{
public:
    // Empty when the value is nested deeper than PropertyList::MaxDepth, or when cancel
    // (looked at now and then) is set.
    static QByteArray write(const QVariant &value, const std::atomic<bool> *cancel = nullptr);
    // The same document handed to sink in pieces as it is made, so that a caller can put
    // each on disk while the next is made. Nothing is handed to it when the value is nested
    // too deeply. False then, when cancel is set, or when sink returns false (which ends it).
    using Sink = std::function<bool(const char *bytes, qsizetype size)>;
    static bool write(const QVariant &value, const Sink &sink,
                      const std::atomic<bool> *cancel = nullptr);

private:
    // An object is count bytes at first in m_scalars, a text written from where its QString
    // holds it (count characters at text), or a container whose references are
    // m_refs[first, first + count) (a dict's keys, then its values: 2 * count).
    // Millions of them for a long list, in one table: sixteen bytes each.
    struct Object
    {
        union {
            qsizetype first;
            const char16_t *text;
        };
        qint64 count : 56;
        quint8 marker;
    };
    static_assert(sizeof(Object) == 16);

    qsizetype add(const QVariant &value, int depth);
    qsizetype addValue(PropertyList::Kind kind, const QVariant &value, int depth);
    qsizetype addScalar();
    // A text that outlives the writer (one inside the value written) is read where it is
    // when the document is put together, not copied twice.
    qsizetype addString(const QString &text, bool repeated = true, bool lasting = true);
    qsizetype addBool(bool value);
    void appendLength(QByteArray *out, quint8 marker, quint64 length) const;
    bool finish(QByteArray *out, const Sink *sink);

    // Room for a long list's objects and references, made once from its first part.
    void reserveLike(qsizetype objectsBefore, qsizetype refsBefore, qsizetype done, qsizetype left);

    std::vector<Object> m_objects;
    // Indices of objects, in 32 bits (see finish()).
    std::vector<quint32> m_refs;
    QByteArray m_scalars;
    std::vector<QVariantList> m_made; // lists made to be written, whose texts are read late
    QHash<QString, qsizetype> m_strings;
    // The texts last seen, by where their characters lie (see addString).
    struct Seen
    {
        const QChar *chars = nullptr;
        qsizetype size = 0;
        qsizetype index = -1;
    };
    std::array<Seen, 64> m_seen;
    QHash<PropertyList::Identity, qsizetype> m_shared;
    const void *m_lastKeys = nullptr; // the key list of the last dict, and its keys' objects
    std::vector<quint32> m_lastKeyIndices;
    const std::atomic<bool> *m_cancel = nullptr;
    qsizetype m_true = -1;
    qsizetype m_false = -1;
};
