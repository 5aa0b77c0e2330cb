#pragma once

#include "PlistDictionary.h"
#include "PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QtEndian>

#include <array>
#include <deque>
#include <vector>

// Reads binary property lists ("bplist00"). Every offset, length and reference is checked
// against the file, and each object is decoded once: an object referenced from many places
// is one shared QVariant, so a small file of shared references stays small in memory. Only
// those objects are kept while reading; the many referenced once (the texts of a long list
// of records) are not held twice. What the objects stand for when every reference is
// expanded is counted as they are decoded, and a document past the bounds of PropertyList is
// refused.
class BinaryPlistReader
{
public:
    // With leftOut, values that cannot be read are left out of their containers and counted
    // there, and a file cut short is read as far as its objects go.
    static QVariant read(const QByteArray &bytes, PropertyList::Dictionaries dictionaries,
                         qsizetype *leftOut = nullptr);

private:
    using Expanded = PropertyList::Expanded;

    BinaryPlistReader(const QByteArray &bytes, PropertyList::Dictionaries dictionaries);
    bool readTrailer();
    bool findObjects();
    quint64 offsetOf(quint64 index) const;
    qint64 extentOf(quint64 offset, int refSize) const;
    quint64 referencesFound(const std::vector<quint64> &offsets, int refSize) const;
    void countReferences();
    void countReference(quint64 target)
    {
        if (target < m_count && m_references[target] < 2)
            ++m_references[target];
    }
    template <int Size> void countEach(quint64 at, quint64 count)
    {
        for (quint64 i = 0; i < count; ++i)
            countReference(readUInt(at + i * Size, Size));
    }
    QVariant object(quint64 index, int depth, Expanded *size);
    QVariant decode(quint64 offset, int depth, Expanded *size);
    // Counted for every value of every record: made where it is asked for.
    bool grow(Expanded *size, const Expanded &part)
    {
        // Both sums are within the bounds before, so adding cannot overflow.
        size->values += part.values;
        size->text += part.text;
        if (!size->within())
            m_tooLarge = true;
        return !m_tooLarge;
    }
    bool leaveOut();
    bool readLength(quint64 *at, quint8 marker, quint64 *length) const;
    // Every reference and offset is read through here, millions for a long list: the sizes
    // writers use are read without the loop, and the reads are made where they are asked for.
    quint64 readUInt(quint64 at, int size) const
    {
        const uchar *p = m_data + at;
        switch (size) {
        case 1:
            return p[0];
        case 2:
            return quint64(p[0]) << 8 | p[1];
        case 3:
            return quint64(p[0]) << 16 | quint64(p[1]) << 8 | p[2];
        case 4:
            return qFromBigEndian<quint32>(p);
        case 8:
            return qFromBigEndian<quint64>(p);
        default:
            break;
        }
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | p[i];
        return value;
    }
    QVariant readText(quint64 offset, Expanded *size) const;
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
    std::vector<quint64> m_offsets;   // found by walking the objects when the table is lost
    // The objects referenced more than once, each kept once read, and where each is kept.
    std::vector<std::pair<QVariant, Expanded>> m_shared;
    QHash<quint64, size_t> m_sharedAt;
    // The last shared objects asked for, by their index's low bits: the records of a long
    // list ask for their few shared values (a tag, an empty marker) over and over, and a
    // lookup in the table costs more than the rest of taking one.
    struct Recent
    {
        quint64 index = ~quint64(0);
        size_t at = 0;
    };
    std::array<Recent, 256> m_recent;
    qsizetype *m_leftOut = nullptr;
    bool m_tooLarge = false;
    const bool m_compact;
    PlistDictionary::Builder m_dictionaries;
    // The last dictionary read at each depth, when all its keys were texts and no value was
    // left out. A writer that writes each key once gives the records of a list the very same
    // key references: a dictionary that has those takes the layout of the last one and its
    // keys are not read again.
    struct Shape
    {
        quint64 keyReferences = 0; // where the references to its keys begin in the file
        quint64 length = 0;        // none: nothing to take
        QStringList keys;          // in the order of the file
        QVarLengthArray<quint64, 8> keyText;
        PlistDictionary::Builder::Layout layout;
    };
    // A deque, so that a shape stays in place while the values of its dictionary are read
    // and deeper dictionaries add theirs.
    std::deque<Shape> m_shapes;
    QVariant decodeDictionary(quint64 at, quint64 length, int depth, Expanded *size);
    QVariant recordValue(quint64 index, int depth, Expanded *size);
};
