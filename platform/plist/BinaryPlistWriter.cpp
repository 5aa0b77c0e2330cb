#include "BinaryPlistWriter.h"

#include "PlistDictionary.h"
#include "PropertyList.h"

#include <QDateTime>

#include <algorithm>
#include <bit>

namespace {

constexpr quint8 ContainerArray = 0xA0;
constexpr quint8 ContainerDict = 0xD0;
constexpr quint8 Scalar = 0;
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

// Big-endian, in one append: a write of millions of references spends its time here.
void appendUInt(QByteArray *out, quint64 value, int size)
{
    char bytes[8] = {};
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value);
    out->append(bytes, size);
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
    if (writer.add(value, 0) < 0)
        return {};
    return writer.finish();
}

qsizetype BinaryPlistWriter::addScalar()
{
    m_objects.push_back({Scalar, m_scalars.size(), 0});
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
qsizetype BinaryPlistWriter::addString(const QString &text, bool repeated)
{
    if (repeated) {
        const auto found = m_strings.constFind(text);
        if (found != m_strings.cend())
            return found.value();
    }
    const qsizetype index = addScalar();
    if (repeated)
        m_strings.insert(text, index);

    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = chars[i] < 0x80;
    appendLength(&m_scalars, ascii ? 0x50 : 0x60, quint64(size));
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
            return addString(QString());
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
        const qsizetype index = qsizetype(m_objects.size());
        m_objects.push_back({ContainerArray, 0, 0});
        const size_t base = m_pending.size();
        for (const QVariant &item : value.toList()) {
            const qsizetype child = add(item, depth + 1);
            if (child < 0)
                return -1;
            m_pending.push_back(child);
        }
        m_objects[size_t(index)] = {ContainerArray, qsizetype(m_refs.size()),
                                    qsizetype(m_pending.size() - base)};
        m_refs.insert(m_refs.end(), m_pending.begin() + qsizetype(base), m_pending.end());
        m_pending.resize(base);
        return index;
    }
    case Kind::Dict: {
        if (depth >= PropertyList::MaxDepth)
            return -1;
        const qsizetype index = qsizetype(m_objects.size());
        m_objects.push_back({ContainerDict, 0, 0});
        const size_t base = m_pending.size();
        qsizetype count = 0;
        if (value.metaType() == QMetaType::fromType<PlistDictionary>()) {
            const auto &dict = *static_cast<const PlistDictionary *>(value.constData());
            count = dict.size();
            // The records of a list share one list of keys: its keys are looked up once.
            if (dict.keysData() != m_lastKeys || qsizetype(m_lastKeyIndices.size()) != count) {
                m_lastKeyIndices.clear();
                for (qsizetype i = 0; i < count; ++i)
                    m_lastKeyIndices.push_back(addString(dict.keyAt(i)));
                m_lastKeys = dict.keysData();
            }
            m_pending.insert(m_pending.end(), m_lastKeyIndices.begin(), m_lastKeyIndices.end());
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype child = add(dict.valueAt(i), depth + 1);
                if (child < 0)
                    return -1;
                m_pending.push_back(child);
            }
        } else {
            // Read in place, not through a copy, so that its texts are seen as shared or
            // not just as in the compact form, and written alike.
            const auto &map = *static_cast<const QVariantMap *>(value.constData());
            count = map.size();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_pending.push_back(addString(it.key()));
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                const qsizetype child = add(it.value(), depth + 1);
                if (child < 0)
                    return -1;
                m_pending.push_back(child);
            }
        }
        m_objects[size_t(index)] = {ContainerDict, qsizetype(m_refs.size()), count};
        m_refs.insert(m_refs.end(), m_pending.begin() + qsizetype(base), m_pending.end());
        m_pending.resize(base);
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
    return addString(value.canConvert<QString>() ? value.toString() : QString());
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

QByteArray BinaryPlistWriter::finish()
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
    const int refSize = bytesFor(count - 1);

    QByteArray out;
    out.reserve(8 + m_scalars.size() + qsizetype(m_refs.size()) * refSize + qsizetype(count) * 9 +
                32);
    out.append("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        offsets.push_back(quint64(out.size()));
        if (object.marker == Scalar) {
            out.append(m_scalars.constData() + object.first, object.count);
            continue;
        }
        const quint64 refs =
            object.marker == ContainerDict ? 2 * quint64(object.count) : quint64(object.count);
        appendLength(&out, object.marker, quint64(object.count));
        for (quint64 r = 0; r < refs; ++r)
            appendUInt(&out, quint64(m_refs[size_t(object.first) + r]), refSize);
    }

    const quint64 tableOffset = quint64(out.size());
    const int offsetSize = bytesFor(offsets.back());
    for (quint64 offset : offsets)
        appendUInt(&out, offset, offsetSize);
    out.append(6, '\0');
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendUInt(&out, count, 8);
    appendUInt(&out, 0, 8); // the top object is the first
    appendUInt(&out, tableOffset, 8);
    return out;
}
