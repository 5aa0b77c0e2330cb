#pragma once

#include "platform/PlistDictionary.h"
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <vector>

// Reads binary property lists ("bplist00"). Every offset, length and reference is checked
// against the file, and each object is decoded once: an object referenced from many places
// is one shared QVariant, so a small file of shared references stays small in memory. Only
// those objects are kept while reading; the many referenced once (the texts of a long list
// of records) are not held twice.
class BinaryPlistReader
{
public:
    static QVariant read(const QByteArray &bytes, PropertyList::Dictionaries dictionaries);

private:
    BinaryPlistReader(const QByteArray &bytes, PropertyList::Dictionaries dictionaries);
    bool readTrailer();
    void countReferences();
    QVariant object(quint64 index, int depth);
    QVariant decode(quint64 offset, int depth);
    bool readLength(quint64 *at, quint8 marker, quint64 *length) const;
    quint64 readUInt(quint64 at, int size) const;
    QVariant readInteger(quint64 at, int size) const;
    QVariant readDate(quint64 at) const;
    QVariant readUtf16(quint64 at, quint64 length) const;

    enum class State : quint8 { Unread, Reading, Read };

    const uchar *m_data;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_tableOffset = 0;
    std::vector<State> m_states;
    std::vector<quint8> m_references; // 0, 1, or 2 for "more than once"
    QHash<quint64, QVariant> m_shared;
    const bool m_compact;
    PlistDictionary::Builder m_dictionaries;
};
