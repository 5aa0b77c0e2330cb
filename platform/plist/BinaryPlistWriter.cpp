#include "BinaryPlistWriter.h"

#include "ChunkedList.h"
#include "PlistDictionary.h"
#include "PropertyList.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr quint8 ContainerArray = 0xA0;
constexpr quint8 ContainerDict = 0xD0;
constexpr quint8 Scalar = 0;
constexpr quint8 TextAscii = 0x50;
constexpr quint8 TextWide = 0x60;
constexpr qint64 ReferenceDate = 978307200000; // 2001-01-01T00:00:00Z in ms since 1970

int bytesFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

// The fewest bytes that hold a reference or an offset. Unlike integers, these may take any
// width from 1 to 8: a list of a few million objects takes three bytes a reference, not four.
int widthFor(quint64 value)
{
    return std::max(1, int(std::bit_width(value) + 7) / 8);
}

// Big-endian, in one append: a write of millions of references spends its time here.
void appendUInt(QByteArray *out, quint64 value, int size)
{
    char bytes[8] = {};
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value);
    out->append(bytes, size);
}

// Big-endian at a place reserved for it; the place after it.
char *putUInt(char *at, quint64 value, int size)
{
    switch (size) {
    case 1:
        *at = char(value);
        break;
    case 2:
        qToBigEndian(quint16(value), at);
        break;
    case 3:
        at[0] = char(value >> 16);
        at[1] = char(value >> 8);
        at[2] = char(value);
        break;
    case 4:
        qToBigEndian(quint32(value), at);
        break;
    case 8:
        qToBigEndian(value, at);
        break;
    default:
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            at[i] = char(value);
        break;
    }
    return at + size;
}

// A run of references of one size: most of a station list's document, so the size is fixed
// for the loop.
template <int Size> char *putRefs(char *at, const quint32 *refs, quint64 count)
{
    for (quint64 r = 0; r < count; ++r)
        at = putUInt(at, quint64(refs[r]), Size);
    return at;
}

char *putRefs(char *at, const quint32 *refs, quint64 count, int size)
{
    switch (size) {
    case 1:
        return putRefs<1>(at, refs, count);
    case 2:
        return putRefs<2>(at, refs, count);
    case 3:
        return putRefs<3>(at, refs, count);
    case 4:
        return putRefs<4>(at, refs, count);
    case 8:
        return putRefs<8>(at, refs, count);
    default:
        for (quint64 r = 0; r < count; ++r)
            at = putUInt(at, quint64(refs[r]), size);
        return at;
    }
}

// The bytes of a marker with its length, as appendLength() writes it.
qsizetype lengthSize(quint64 length)
{
    return length < 0x0F ? 1 : 2 + bytesFor(length);
}

char *putLength(char *at, quint8 marker, quint64 length)
{
    if (length < 0x0F) {
        *at = char(marker | length);
        return at + 1;
    }
    *at++ = char(marker | 0x0F);
    const int size = bytesFor(length);
    *at++ = char(0x10 | std::countr_zero(unsigned(size)));
    return putUInt(at, length, size);
}

// Whether a container holds another: only such containers can make a value expand beyond
// what its references number, so only they are looked up by identity (a record of a long
// list, which holds texts, is not).
bool holdsContainer(const QVariant &value)
{
    const auto isContainer = [](const QVariant &item) {
        const PropertyList::Kind kind = PropertyList::kindOf(item);
        return kind == PropertyList::Kind::Array || kind == PropertyList::Kind::Dict;
    };
    if (value.typeId() == QMetaType::QVariantList) {
        const auto &list = *static_cast<const QVariantList *>(value.constData());
        return std::any_of(list.cbegin(), list.cend(), isContainer);
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        return std::any_of(map.cbegin(), map.cend(), isContainer);
    }
    const auto &dict = *static_cast<const PlistDictionary *>(value.constData());
    for (qsizetype i = 0; i < dict.size(); ++i) {
        if (isContainer(dict.valueAt(i)))
            return true;
    }
    return false;
}

void appendInteger(QByteArray *out, qint64 value)
{
    // Negative values only fit the signed 8-byte form.
    const int size = value < 0 ? 8 : bytesFor(quint64(value));
    out->append(char(0x10 | std::countr_zero(unsigned(size))));
    appendUInt(out, quint64(value), size);
}

} // namespace

QByteArray BinaryPlistWriter::write(const QVariant &value, const std::atomic<bool> *cancel)
{
    BinaryPlistWriter writer;
    writer.m_cancel = cancel;
    QByteArray out;
    if (writer.add(value, 0) < 0 || !writer.finish(&out, nullptr))
        return {};
    return out;
}

bool BinaryPlistWriter::write(const QVariant &value, const Sink &sink,
                              const std::atomic<bool> *cancel)
{
    BinaryPlistWriter writer;
    writer.m_cancel = cancel;
    QByteArray buffer;
    return writer.add(value, 0) >= 0 && writer.finish(&buffer, &sink);
}

qsizetype BinaryPlistWriter::addScalar()
{
    Object object;
    object.first = m_scalars.size();
    object.count = 0;
    object.marker = Scalar;
    m_objects.push_back(object);
    return qsizetype(m_objects.size()) - 1;
}

qsizetype BinaryPlistWriter::addBool(bool value)
{
    qsizetype &index = value ? m_true : m_false;
    if (index < 0) {
        index = addScalar();
        m_scalars.append(char(value ? 0x09 : 0x08));
    }
    return index;
}

// ASCII when it can be, else UTF-16BE. Equal texts are written once when they can be
// repeated: keys, and values whose text is shared with other copies (a tag read from a file,
// a constant). A text held by one value alone (most names and addresses) is written
// without looking it up: a table of millions of them cost more than the rest of a write.
qsizetype BinaryPlistWriter::addString(const QString &text, bool repeated, bool lasting)
{
    // A text shared by many values (the tag of a hundred thousand stations) is found by where
    // its characters lie before it is looked up by them: hashing and comparing it again for
    // every station cost more than writing it. Every text seen lives in m_strings as long as
    // the writer, so the characters' place names one text only.
    Seen *seen = nullptr;
    if (repeated) {
        const auto place = quintptr(text.constData());
        seen = &m_seen[(place >> 4 ^ place >> 12) % m_seen.size()];
        if (seen->chars == text.constData() && seen->size == text.size())
            return seen->index;
        const auto found = m_strings.constFind(text);
        if (found != m_strings.cend()) {
            *seen = {text.constData(), text.size(), found.value()};
            return found.value();
        }
    }
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // All of it, without stopping at the first wide character: the loop is then one the
    // compiler does many characters at a time.
    char16_t bits = 0;
    for (qsizetype i = 0; i < size; ++i)
        bits |= chars[i];
    const bool ascii = bits < 0x80;

    qsizetype index;
    if (lasting) {
        Object object;
        object.text = chars;
        object.count = size;
        object.marker = ascii ? TextAscii : TextWide;
        m_objects.push_back(object);
        index = qsizetype(m_objects.size()) - 1;
    } else {
        index = addScalar();
        appendLength(&m_scalars, ascii ? TextAscii : TextWide, quint64(size));
        const qsizetype at = m_scalars.size();
        m_scalars.resize(at + (ascii ? size : 2 * size));
        char *out = m_scalars.data() + at;
        for (qsizetype i = 0; i < size; ++i) {
            if (ascii) {
                *out++ = char(chars[i]);
            } else {
                *out++ = char(chars[i] >> 8);
                *out++ = char(chars[i]);
            }
        }
    }
    if (repeated) {
        // The copy kept in m_strings holds the characters where they are: the place cannot
        // be taken by another text while the writer lives. A text made for the writing alone
        // (not lasting) lies in the copy's characters.
        const QString &kept = m_strings.insert(text, index).key();
        *seen = {kept.constData(), kept.size(), index};
    }
    return index;
}

qsizetype BinaryPlistWriter::add(const QVariant &value, int depth)
{
    using Kind = PropertyList::Kind;
    const Kind kind = PropertyList::kindOf(value);
    if (kind != Kind::Array && kind != Kind::Dict && kind != Kind::Data)
        return addValue(kind, value, depth);
    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
        return -1;
    // A container or data shared by several references (what a file of shared references
    // was read into) is written once, as the file it came from held it: written out per
    // reference, a few hundred bytes can become gigabytes. A container of scalars only is
    // written per reference, at most once for each reference a written container holds.
    const PropertyList::Identity identity = PropertyList::identity(value);
    if (!identity.data || (kind != Kind::Data && !holdsContainer(value)))
        return addValue(kind, value, depth);
    const auto found = m_shared.constFind(identity);
    if (found != m_shared.cend())
        return found.value();
    const qsizetype index = addValue(kind, value, depth);
    if (index >= 0)
        m_shared.insert(identity, index);
    return index;
}

// Values of types a property list has no form for are written as their toString() when
// QVariant can convert them, else as an empty string, as the XML writer does; so are dates
// outside the years 1 to 9999, which the XML form cannot carry.
qsizetype BinaryPlistWriter::addValue(PropertyList::Kind kind, const QVariant &value, int depth)
{
    using Kind = PropertyList::Kind;
    switch (kind) {
    case Kind::Bool:
        return addBool(value.toBool());
    case Kind::Integer: {
        if (!PropertyList::isUnsigned(value)) {
            const qsizetype index = addScalar();
            appendInteger(&m_scalars, value.toLongLong());
            return index;
        }
        const quint64 number = value.toULongLong();
        const qsizetype index = addScalar();
        if (number <= quint64(INT64_MAX)) {
            appendInteger(&m_scalars, qint64(number));
        } else {
            // Above the signed range only the 16-byte form holds it.
            m_scalars.append(char(0x14));
            appendUInt(&m_scalars, 0, 8);
            appendUInt(&m_scalars, number, 8);
        }
        return index;
    }
    case Kind::Real: {
        const qsizetype index = addScalar();
        m_scalars.append(char(0x23));
        appendUInt(&m_scalars, std::bit_cast<quint64>(value.toDouble()), 8);
        return index;
    }
    case Kind::Date: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid() || date.toUTC().date().year() < 1 || date.toUTC().date().year() > 9999)
            return addString(QString(), true, false);
        const qsizetype index = addScalar();
        const double seconds = double(date.toMSecsSinceEpoch() - ReferenceDate) / 1000;
        m_scalars.append(char(0x33));
        appendUInt(&m_scalars, std::bit_cast<quint64>(seconds), 8);
        return index;
    }
    case Kind::Data: {
        const QByteArray data = value.toByteArray();
        const qsizetype index = addScalar();
        appendLength(&m_scalars, 0x40, quint64(data.size()));
        m_scalars.append(data);
        return index;
    }
    case Kind::String: {
        const QString &text = *static_cast<const QString *>(value.constData());
        return addString(text, !text.isDetached());
    }
    case Kind::Array: {
        if (depth >= PropertyList::MaxDepth)
            return -1;
        // The references go straight to their place, reserved before the items add theirs.
        // A list held in parts (the station list) is read part by part where it lies: made
        // into one list it would cost a copy of every item, and its freeing.
        const bool chunked = ChunkedList::holds(value);
        QVariantList list;
        if (!chunked)
            list = value.toList();
        const qsizetype index = qsizetype(m_objects.size());
        const qsizetype count = chunked ? ChunkedList::of(value).size() : list.size();
        const qsizetype first = qsizetype(m_refs.size());
        Object object;
        object.first = first;
        object.count = count;
        object.marker = ContainerArray;
        m_objects.push_back(object);
        m_refs.resize(size_t(first + count));
        qsizetype at = first;
        const auto addItems = [&](const QVariantList &items) {
            for (const QVariant &item : items) {
                const qsizetype child = add(item, depth + 1);
                if (child < 0)
                    return false;
                m_refs[size_t(at++)] = quint32(child);
            }
            return true;
        };
        if (chunked) {
            const QList<QVariantList> &chunks = ChunkedList::of(value).chunks();
            const qsizetype objectsBefore = qsizetype(m_objects.size());
            const qsizetype refsBefore = qsizetype(m_refs.size());
            for (qsizetype c = 0; c < chunks.size(); ++c) {
                if (!addItems(chunks.at(c)))
                    return -1;
                if (c == 0 && chunks.size() > 1)
                    reserveLike(objectsBefore, refsBefore, at - first, count - (at - first));
            }
        } else if (!addItems(list)) {
            return -1;
        }
        // A list made for the writing (from a list of texts) holds texts written from it.
        if (!chunked && value.typeId() != QMetaType::QVariantList)
            m_made.push_back(std::move(list));
        return index;
    }
    case Kind::Dict: {
        if (depth >= PropertyList::MaxDepth)
            return -1;
        const qsizetype index = qsizetype(m_objects.size());
        const bool compact = value.metaType() == QMetaType::fromType<PlistDictionary>();
        const auto &dict = *static_cast<const PlistDictionary *>(value.constData());
        // Read in place, not through a copy, so that its texts are seen as shared or not just
        // as in the compact form, and written alike.
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        const qsizetype count = compact ? dict.size() : map.size();
        const qsizetype first = qsizetype(m_refs.size());
        Object object;
        object.first = first;
        object.count = count;
        object.marker = ContainerDict;
        m_objects.push_back(object);
        m_refs.resize(size_t(first + 2 * count));
        if (compact) {
            // The records of a list share one list of keys: its keys are looked up once.
            if (dict.keysData() != m_lastKeys || qsizetype(m_lastKeyIndices.size()) != count) {
                m_lastKeyIndices.clear();
                for (qsizetype i = 0; i < count; ++i)
                    m_lastKeyIndices.push_back(quint32(addString(dict.keyAt(i))));
                m_lastKeys = dict.keysData();
            }
            std::copy(m_lastKeyIndices.begin(), m_lastKeyIndices.end(),
                      m_refs.begin() + qsizetype(first));
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype child = add(dict.valueAt(i), depth + 1);
                if (child < 0)
                    return -1;
                m_refs[size_t(first + count + i)] = quint32(child);
            }
        } else {
            qsizetype i = 0;
            for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
                m_refs[size_t(first + i)] = quint32(addString(it.key()));
            }
            i = 0;
            for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
                const qsizetype child = add(it.value(), depth + 1);
                if (child < 0)
                    return -1;
                m_refs[size_t(first + count + i)] = quint32(child);
            }
        }
        return index;
    }
    case Kind::Uid: {
        const quint64 uid = value.value<PlistUid>().value;
        const int size = bytesFor(uid);
        const qsizetype index = addScalar();
        m_scalars.append(char(0x80 | (size - 1)));
        appendUInt(&m_scalars, uid, size);
        return index;
    }
    case Kind::Other:
        break;
    }
    return addString(value.canConvert<QString>() ? value.toString() : QString(), true, false);
}

void BinaryPlistWriter::reserveLike(qsizetype objectsBefore, qsizetype refsBefore, qsizetype done,
                                    qsizetype left)
{
    // The rest of the list is taken to be like its first part, with an eighth more for good
    // measure (its first part has the texts that the others share, so it takes more). Grown
    // by doubling instead, the tables would be copied some twenty times, each time into
    // memory the system has to hand out anew: for a long list that is most of a write.
    const auto room = [done, left](qsizetype used, qsizetype added) {
        return size_t(used + double(added) / double(done) * double(left) * 9 / 8);
    };
    m_objects.reserve(
        room(qsizetype(m_objects.size()), qsizetype(m_objects.size()) - objectsBefore));
    m_refs.reserve(room(qsizetype(m_refs.size()), qsizetype(m_refs.size()) - refsBefore));
}

void BinaryPlistWriter::appendLength(QByteArray *out, quint8 marker, quint64 length) const
{
    if (length < 0x0F) {
        out->append(char(marker | length));
        return;
    }
    out->append(char(marker | 0x0F));
    appendInteger(out, qint64(length));
}

bool BinaryPlistWriter::finish(QByteArray *out, const Sink *sink)
{
    // Scalars were added to m_scalars one after the other, so each ends where the next
    // one starts.
    qsizetype end = m_scalars.size();
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        if (it->marker == Scalar) {
            it->count = end - it->first;
            end = it->first;
        }
    }

    const quint64 count = m_objects.size();
    // References are held in 32 bits. A document of more objects, 64 GiB of this table
    // alone, is refused rather than written wrong.
    if (count > std::numeric_limits<quint32>::max())
        return false;
    const int refSize = widthFor(count - 1);
    // The size of every object first, so that the document is written in place, in one
    // block of the right size or in pieces: the offsets' width is known before the first.
    const auto sizeOf = [refSize](const Object &object) -> qsizetype {
        switch (object.marker) {
        case Scalar:
            return object.count;
        case TextAscii:
            return lengthSize(quint64(object.count)) + object.count;
        case TextWide:
            return lengthSize(quint64(object.count)) + 2 * object.count;
        case ContainerDict:
            return lengthSize(quint64(object.count)) + 2 * object.count * refSize;
        default:
            return lengthSize(quint64(object.count)) + object.count * refSize;
        }
    };
    quint64 tableOffset = 8;
    quint64 lastOffset = 8;
    for (const Object &object : m_objects) {
        lastOffset = tableOffset;
        tableOffset += quint64(sizeOf(object));
    }
    const int offsetSize = widthFor(lastOffset);
    const qsizetype tableSize = qsizetype(count) * offsetSize + 32;

    // Handed to a sink, the document goes in pieces of about this size, the offsets last.
    constexpr qsizetype Piece = 4 << 20;
    QByteArray table;
    char *tableAt;
    if (sink) {
        *out = QByteArray(Piece, Qt::Uninitialized);
        table = QByteArray(tableSize, Qt::Uninitialized);
        tableAt = table.data();
    } else {
        *out = QByteArray(qsizetype(tableOffset) + tableSize, Qt::Uninitialized);
        tableAt = out->data() + tableOffset;
    }
    qsizetype used = 0;
    quint64 handed = 0; // the bytes handed to the sink so far
    // Room for size bytes more, after what the sink was handed if it needs to be.
    const auto room = [&](qsizetype size) -> char * {
        if (sink && used + size > out->size()) {
            if (!(*sink)(out->constData(), used))
                return nullptr;
            handed += quint64(used);
            used = 0;
            if (size > out->size())
                out->resize(size);
        }
        char *at = out->data() + used;
        used += size;
        return at;
    };

    std::memcpy(room(8), "bplist00", 8);
    for (size_t i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        char *at = room(sizeOf(object));
        if (!at)
            return false;
        tableAt = putUInt(tableAt, handed + quint64(at - out->constData()), offsetSize);
        switch (object.marker) {
        case Scalar:
            std::memcpy(at, m_scalars.constData() + object.first, size_t(object.count));
            break;
        case TextAscii:
            at = putLength(at, TextAscii, quint64(object.count));
            for (qsizetype c = 0; c < object.count; ++c)
                at[c] = char(object.text[c]);
            break;
        case TextWide:
            at = putLength(at, TextWide, quint64(object.count));
            for (qsizetype c = 0; c < object.count; ++c) {
                *at++ = char(object.text[c] >> 8);
                *at++ = char(object.text[c]);
            }
            break;
        default: {
            const quint64 refs =
                object.marker == ContainerDict ? 2 * quint64(object.count) : quint64(object.count);
            at = putLength(at, object.marker, quint64(object.count));
            putRefs(at, m_refs.data() + object.first, refs, refSize);
            break;
        }
        }
        // A write that a newer one replaces stops here as well.
        if ((i & 0xFFFF) == 0 && m_cancel && m_cancel->load(std::memory_order_relaxed))
            return false;
    }
    std::memset(tableAt, 0, 6);
    tableAt += 6;
    *tableAt++ = char(offsetSize);
    *tableAt++ = char(refSize);
    tableAt = putUInt(tableAt, count, 8);
    tableAt = putUInt(tableAt, 0, 8); // the top object is the first
    putUInt(tableAt, tableOffset, 8);
    if (sink)
        return (*sink)(out->constData(), used) && (*sink)(table.constData(), tableSize);
    return true;
}
