#include "BinaryPlistReader.h"

#include "PropertyList.h"

#include <QDateTime>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr quint64 HeaderSize = 8;
constexpr quint64 TrailerSize = 32;

// Dates count seconds from 2001-01-01T00:00:00Z; we take those between the years 1 and 9999,
// which are the ones the XML form can carry too.
constexpr qint64 ReferenceDate = 978307200000; // ms since 1970
constexpr qint64 FirstDate = -62135596800000;  // 0001-01-01T00:00:00Z
constexpr qint64 LastDate = 253402300799999;   // 9999-12-31T23:59:59.999Z

double toDouble(quint64 bits)
{
    return std::bit_cast<double>(bits);
}

} // namespace

QVariant BinaryPlistReader::read(const QByteArray &bytes, PropertyList::Dictionaries dictionaries,
                                 qsizetype *leftOut)
{
    BinaryPlistReader reader(bytes, dictionaries);
    reader.m_leftOut = leftOut;
    if (!reader.readTrailer() && !(leftOut && reader.findObjects()))
        return {};
    reader.countReferences();
    Expanded size;
    const QVariant value = reader.object(reader.m_top, 0, &size);
    return reader.m_tooLarge ? QVariant() : value;
}

BinaryPlistReader::BinaryPlistReader(const QByteArray &bytes,
                                     PropertyList::Dictionaries dictionaries)
    : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size())),
      m_compact(dictionaries == PropertyList::Dictionaries::Compact)
{}

bool BinaryPlistReader::readTrailer()
{
    if (m_size < HeaderSize + 1 + 1 + TrailerSize || std::memcmp(m_data, "bplist00", 8) != 0)
        return false;
    const quint64 trailer = m_size - TrailerSize;
    m_offsetSize = m_data[trailer + 6];
    m_refSize = m_data[trailer + 7];
    m_count = readUInt(trailer + 8, 8);
    m_top = readUInt(trailer + 16, 8);
    m_tableOffset = readUInt(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return false;
    // The objects lie between the header and the offset table, the table before the trailer,
    // so the count of objects is bounded by the size of the file.
    if (m_tableOffset < HeaderSize + 1 || m_tableOffset >= trailer)
        return false;
    if (m_count == 0 || m_count > (trailer - m_tableOffset) / quint64(m_offsetSize) ||
        m_top >= m_count)
        return false;
    m_states.resize(m_count, State::Unread);
    return true;
}

// A file cut short has lost its trailer and the table of offsets before it. Writers put the
// objects one after the other from the top one on, so they are found again by walking them.
// The size of a reference went with the trailer: each is tried, and the one that walks
// furthest through the file is taken.
bool BinaryPlistReader::findObjects()
{
    if (m_size <= HeaderSize || std::memcmp(m_data, "bplist00", 8) != 0)
        return false;
    m_tableOffset = m_size; // the end of the objects, for the bounds of readLength
    quint64 furthest = HeaderSize;
    quint64 mostFound = 0;
    for (int refSize : {1, 2, 3, 4, 8}) {
        std::vector<quint64> offsets;
        quint64 at = HeaderSize;
        for (qint64 extent; at < m_size && (extent = extentOf(at, refSize)) > 0;
             at += quint64(extent))
            offsets.push_back(at);
        // A walk with the wrong size may find its way back to the objects and end where the
        // right one does: then the right one is that by which the first object's references
        // name objects that were found.
        const quint64 found = offsets.empty() ? 0 : referencesFound(offsets, refSize);
        if (at > furthest || (at == furthest && found > mostFound)) {
            furthest = at;
            mostFound = found;
            m_offsets = std::move(offsets);
            m_refSize = refSize;
        }
    }
    if (m_offsets.empty())
        return false;
    m_count = m_offsets.size();
    m_top = 0;
    m_tableOffset = furthest;
    m_states.assign(m_count, State::Unread);
    return true;
}

// How many references of the first of these objects, read with this size, name one of them.
quint64 BinaryPlistReader::referencesFound(const std::vector<quint64> &offsets, int refSize) const
{
    const quint8 marker = m_data[offsets.front()];
    const int type = marker >> 4;
    if (type != 0xA && type != 0xC && type != 0xD)
        return 0;
    quint64 at = offsets.front() + 1;
    quint64 length = 0;
    if (!readLength(&at, marker, &length))
        return 0;
    const quint64 refs = length * (type == 0xD ? 2 : 1);
    quint64 found = 0;
    for (quint64 i = 0; i < refs; ++i)
        found += readUInt(at + i * quint64(refSize), refSize) < offsets.size() ? 1 : 0;
    return found;
}

// The bytes the object at offset takes, or -1 when no object starts there or it runs past
// the end of the objects.
qint64 BinaryPlistReader::extentOf(quint64 offset, int refSize) const
{
    const quint8 marker = m_data[offset];
    const int info = marker & 0x0F;
    quint64 size = 0;
    switch (marker >> 4) {
    case 0x0:
        size = marker == 0x00 || marker == 0x08 || marker == 0x09 || marker == 0x0F ? 1 : 0;
        break;
    case 0x1:
        size = info <= 4 ? 1 + (quint64(1) << info) : 0;
        break;
    case 0x2:
        size = info == 2 || info == 3 ? 1 + (quint64(1) << info) : 0;
        break;
    case 0x3:
        size = marker == 0x33 ? 9 : 0;
        break;
    case 0x8:
        size = info < 8 ? quint64(info) + 2 : 0;
        break;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
    case 0xA:
    case 0xC:
    case 0xD: {
        quint64 at = offset + 1;
        quint64 length = 0;
        if (!readLength(&at, marker, &length))
            return -1;
        const int type = marker >> 4;
        const quint64 unit = type == 0x6   ? 2
                             : type == 0xD ? 2 * quint64(refSize)
                             : type >= 0xA ? quint64(refSize)
                                           : 1;
        if (length > (m_tableOffset - at) / unit)
            return -1;
        size = at - offset + length * unit;
        break;
    }
    default:
        break;
    }
    if (size == 0 || size > m_tableOffset - offset)
        return -1;
    return qint64(size);
}

quint64 BinaryPlistReader::offsetOf(quint64 index) const
{
    if (!m_offsets.empty())
        return m_offsets[index];
    return readUInt(m_tableOffset + index * quint64(m_offsetSize), m_offsetSize);
}

// How often each object is referenced, counted up to "more than once". Objects that are not
// well formed are passed over here; decoding refuses them later.
void BinaryPlistReader::countReferences()
{
    m_references.assign(m_count, 0);
    m_references[m_top] = 1; // the reader itself asks for the top object
    for (quint64 index = 0; index < m_count; ++index) {
        const quint64 offset = offsetOf(index);
        if (offset < HeaderSize || offset >= m_tableOffset)
            continue;
        const quint8 marker = m_data[offset];
        const quint8 type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            continue;
        quint64 at = offset + 1;
        quint64 length = 0;
        if (!readLength(&at, marker, &length))
            continue;
        const quint64 refs = type == 0xD ? 2 : 1;
        if (length > (m_tableOffset - at) / quint64(m_refSize) / refs)
            continue;
        const quint64 count = length * refs;
        // A long list has millions of references: the loop is made once for each size
        // writers use, with the size known (three bytes for a list of a few million objects).
        switch (m_refSize) {
        case 1:
            countEach<1>(at, count);
            break;
        case 2:
            countEach<2>(at, count);
            break;
        case 3:
            countEach<3>(at, count);
            break;
        case 4:
            countEach<4>(at, count);
            break;
        default:
            for (quint64 i = 0; i < count; ++i)
                countReference(readUInt(at + i * quint64(m_refSize), m_refSize));
            break;
        }
    }
}

// Data or a text: what most values of a long list of records are, so made with no more steps
// than it takes.
QVariant BinaryPlistReader::readText(quint64 offset, Expanded *size) const
{
    const quint8 marker = m_data[offset];
    quint64 at = offset + 1;
    quint64 length = 0;
    if (!readLength(&at, marker, &length))
        return {};
    const quint64 left = m_tableOffset - at;
    const char *bytes = reinterpret_cast<const char *>(m_data + at);
    size->values = 1;
    size->text = length; // a UTF-8 text has no more characters than bytes
    switch (marker >> 4) {
    case 0x4:
        return length > left ? QVariant() : QByteArray(bytes, qsizetype(length));
    case 0x5:
        // Meant to be ASCII; other bytes are taken as Latin-1 rather than refused.
        return length > left ? QVariant() : QString::fromLatin1(bytes, qsizetype(length));
    case 0x6:
        return length > left / 2 ? QVariant() : readUtf16(at, length);
    case 0x7:
        // UTF-8, as newer writers emit; the length counts bytes.
        return length > left ? QVariant() : QString::fromUtf8(bytes, qsizetype(length));
    default:
        return {};
    }
}

// A value of a dictionary read in the shape of the one before it. In a long list of records
// most are texts referenced only there (names, addresses): those are made at once, without
// the steps object() takes for values that may be shared or hold others.
QVariant BinaryPlistReader::recordValue(quint64 index, int depth, Expanded *size)
{
    if (index < m_count && m_states[index] == State::Unread && m_references[index] < 2) {
        const quint64 offset = offsetOf(index);
        const int type = offset >= HeaderSize && offset < m_tableOffset ? m_data[offset] >> 4 : 0;
        if (type >= 0x4 && type <= 0x7) {
            Expanded own;
            QVariant value = readText(offset, &own); // returned in place: one value, one return
            if (value.isValid() && grow(size, own))
                m_states[index] = State::Read;
            else
                value = QVariant();
            return value;
        }
    }
    return object(index, depth, size);
}

QVariant BinaryPlistReader::object(quint64 index, int depth, Expanded *size)
{
    if (index >= m_count)
        return {};
    switch (m_states[index]) {
    case State::Read: {
        // Only shared objects are asked for twice.
        Recent &recent = m_recent[index % m_recent.size()];
        if (recent.index != index) {
            const auto found = m_sharedAt.constFind(index);
            if (found == m_sharedAt.cend())
                return {};
            recent = {index, *found};
        }
        const auto &[value, expanded] = m_shared[recent.at];
        if (!grow(size, expanded))
            return {};
        return value;
    }
    case State::Reading:
        return {}; // a cycle
    case State::Unread:
        break;
    }
    const quint64 offset = offsetOf(index);
    if (offset < HeaderSize || offset >= m_tableOffset)
        return {};
    m_states[index] = State::Reading;
    Expanded own;
    QVariant value = decode(offset, depth, &own);
    if (!value.isValid())
        return {};
    if (m_references[index] > 1) {
        m_sharedAt.insert(index, m_shared.size());
        m_shared.emplace_back(value, own);
    }
    m_states[index] = State::Read;
    if (!grow(size, own))
        return {};
    return value;
}

// Whether a value that could not be read may be passed over rather than failing its
// container: only when salvaging, and never past the bounds, where nothing is kept.
bool BinaryPlistReader::leaveOut()
{
    if (!m_leftOut || m_tooLarge)
        return false;
    ++*m_leftOut;
    return true;
}

QVariant BinaryPlistReader::decode(quint64 offset, int depth, Expanded *size)
{
    size->values = 1;
    const quint8 marker = m_data[offset];
    const int info = marker & 0x0F;
    quint64 at = offset + 1;
    const quint64 available = m_tableOffset - at;

    switch (marker >> 4) {
    case 0x0:
        if (marker == 0x08 || marker == 0x09)
            return marker == 0x09;
        return {};
    case 0x1:
        if (info > 4 || (quint64(1) << info) > available)
            return {};
        return readInteger(at, 1 << info);
    case 0x2:
        if (info == 2 && available >= 4)
            return double(std::bit_cast<float>(quint32(readUInt(at, 4))));
        if (info == 3 && available >= 8)
            return toDouble(readUInt(at, 8));
        return {};
    case 0x3:
        if (info != 3 || available < 8)
            return {};
        return readDate(at);
    case 0x8: {
        if (info >= 8 || quint64(info) + 1 > available)
            return {};
        return QVariant::fromValue(PlistUid{readUInt(at, info + 1)});
    }
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7:
        return readText(offset, size);
    default:
        break;
    }

    quint64 length = 0;
    if (!readLength(&at, marker, &length))
        return {};
    const quint64 left = m_tableOffset - at;

    switch (marker >> 4) {
    case 0xA:
    case 0xC: { // a set reads as an array
        if (depth >= PropertyList::MaxDepth || length > left / quint64(m_refSize))
            return {};
        QVariantList list;
        list.reserve(qsizetype(length));
        for (quint64 i = 0; i < length; ++i) {
            QVariant item =
                object(readUInt(at + i * quint64(m_refSize), m_refSize), depth + 1, size);
            if (item.isValid())
                list.append(std::move(item));
            else if (!leaveOut())
                return {};
        }
        return list;
    }
    case 0xD:
        if (depth >= PropertyList::MaxDepth || length > left / quint64(m_refSize) / 2)
            return {};
        return decodeDictionary(at, length, depth, size);
    default:
        return {};
    }
}

QVariant BinaryPlistReader::decodeDictionary(quint64 at, quint64 length, int depth, Expanded *size)
{
    const quint64 refSize = quint64(m_refSize);
    const quint64 values = at + length * refSize;
    // Records have a handful of keys: their entries are gathered without a heap block.
    QVarLengthArray<PlistDictionary::Entry, 8> entries;
    quint64 i = 0;
    if (m_compact && size_t(depth) < m_shapes.size() && length > 0 &&
        m_shapes[size_t(depth)].length == length &&
        std::memcmp(m_data + at, m_data + m_shapes[size_t(depth)].keyReferences,
                    length * refSize) == 0) {
        // The values are read at the next depth, which leaves this depth's shape alone.
        const Shape &shape = m_shapes[size_t(depth)];
        PlistDictionary::Builder::Values read(shape.layout);
        for (; i < length; ++i) {
            if (!grow(size, {0, shape.keyText[qsizetype(i)]}))
                return {};
            QVariant value =
                recordValue(readUInt(values + i * refSize, m_refSize), depth + 1, size);
            if (!value.isValid())
                break;
            read.append(std::move(value));
        }
        if (i == length)
            return read.take();
        // A value that cannot be read: the dictionary is made without it, as any other.
        const std::span<QVariant> got = read.appended();
        for (size_t j = 0; j < got.size(); ++j)
            entries.emplace_back(shape.keys.at(qsizetype(j)), std::move(got[j]));
        if (!leaveOut())
            return {};
        ++i;
    }

    const bool fromStart = i == 0;
    bool plain = fromStart; // every key a text and every value read
    QStringList keys;
    QVarLengthArray<quint64, 8> keyText;
    QVariantMap map;
    for (; i < length; ++i) {
        // A key counts its text, not as a value of its own.
        Expanded keySize;
        const QVariant key = object(readUInt(at + i * refSize, m_refSize), depth + 1, &keySize);
        if (!grow(size, {0, keySize.text}))
            return {};
        QVariant value = key.typeId() == QMetaType::QString
                             ? object(readUInt(values + i * refSize, m_refSize), depth + 1, size)
                             : QVariant();
        if (!value.isValid()) {
            if (!leaveOut())
                return {};
            plain = false;
            continue;
        }
        if (m_compact) {
            if (plain) {
                keys.append(key.toString());
                keyText.append(keySize.text);
            }
            entries.emplace_back(key.toString(), std::move(value));
        } else {
            map.insert(key.toString(), std::move(value));
        }
    }
    if (!m_compact)
        return map;

    if (!plain) {
        if (size_t(depth) < m_shapes.size())
            m_shapes[size_t(depth)].length = 0;
        return PlistDictionary::toVariant(m_dictionaries.build(entries));
    }
    if (m_shapes.size() <= size_t(depth))
        m_shapes.resize(size_t(depth) + 1);
    Shape &shape = m_shapes[size_t(depth)];
    shape.keyReferences = at;
    shape.length = length;
    shape.keys = std::move(keys);
    shape.keyText = std::move(keyText);
    return PlistDictionary::toVariant(m_dictionaries.build(entries, &shape.layout));
}

// The low nibble of the marker, or when it is 0xF, an integer object that follows.
bool BinaryPlistReader::readLength(quint64 *at, quint8 marker, quint64 *length) const
{
    if ((marker & 0x0F) != 0x0F) {
        *length = marker & 0x0F;
        return true;
    }
    if (*at >= m_tableOffset)
        return false;
    const quint8 intMarker = m_data[*at];
    const int size = 1 << (intMarker & 0x0F);
    if ((intMarker & 0xF0) != 0x10 || size > 8 || quint64(size) > m_tableOffset - *at - 1)
        return false;
    *length = readUInt(*at + 1, size);
    *at += 1 + quint64(size);
    return true;
}

// 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16 bytes are taken when they fit 64 bits.
QVariant BinaryPlistReader::readInteger(quint64 at, int size) const
{
    if (size < 8)
        return qint64(readUInt(at, size));
    if (size == 8)
        return qint64(readUInt(at, 8));
    const quint64 high = readUInt(at, 8);
    const quint64 low = readUInt(at + 8, 8);
    if (high == 0)
        return low > quint64(INT64_MAX) ? QVariant(low) : QVariant(qint64(low));
    if (high == ~quint64(0) && low > quint64(INT64_MAX))
        return qint64(low);
    return {};
}

QVariant BinaryPlistReader::readDate(quint64 at) const
{
    const double seconds = toDouble(readUInt(at, 8));
    // Checked before scaling, so the conversion below cannot overflow.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e12)
        return {};
    const qint64 msecs = ReferenceDate + std::llround(seconds * 1000);
    if (msecs < FirstDate || msecs > LastDate)
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// UTF-16BE; a lone surrogate becomes U+FFFD rather than failing the whole file.
QVariant BinaryPlistReader::readUtf16(quint64 at, quint64 length) const
{
    QString text(qsizetype(length), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = m_data + at;
    for (quint64 i = 0; i < length; ++i)
        out[i] = char16_t(in[2 * i] << 8 | in[2 * i + 1]);
    for (quint64 i = 0; i < length; ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < length && QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(out[i]))
            out[i] = 0xFFFD;
    }
    return text;
}
