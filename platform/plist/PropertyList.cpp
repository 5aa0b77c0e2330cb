/*
 * Turns property list bytes into QVariant trees and back, and answers questions about such trees:
 * what kind a value is, whether two are equal, how large one is once its references are expanded.
 * Reading takes the binary or the XML path by the leading magic. XML events go to a builder that
 * keeps a stack of open containers, while binary input and both outputs are handed to classes of
 * their own. Equality and measuring both branch on the kind, so moving a QVariant type to another
 * kind changes both. Identity lets measuring recognise a container it has already summed.
 */
#include "PropertyList.h"

#include "BinaryPlistReader.h"
#include "BinaryPlistWriter.h"
#include "ChunkedList.h"
#include "PlistDictionary.h"
#include "PlistXmlReader.h"
#include "PlistXmlWriter.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// Builds the tree from the reader's events. Keys repeat in every record of a list, so the
// last few thousand distinct ones are kept converted and shared.
class TreeBuilder : public PlistXmlReader::Handler
{
public:
    explicit TreeBuilder(PropertyList::Dictionaries dictionaries)
        : m_compact(dictionaries == PropertyList::Dictionaries::Compact)
    {}
    QVariant result() const { return m_result; }
    qsizetype leftOut() const { return m_leftOut; }

    // A document that stopped early: the containers still open are closed as they stand,
    // a key still waiting for its value goes, and the rest counts as one value left out.
    QVariant salvage()
    {
        // Nothing was opened and no root value arrived, so there is nothing to keep, and the count
        // stays as it is.
        if (m_stack.empty() && !m_result.isValid())
            return {};
        // One for the whole cut, however deep it fell: a document that stops inside three nested
        // containers adds 1, not 3.
        if (!m_stack.empty())
            ++m_leftOut;
        // Each end() pops the innermost frame and adds it to the one below, so the loop finishes
        // with the root in m_result.
        while (!m_stack.empty())
            end();
        return m_result;
    }
    // Only counts. Since add() is not called, a key read for this value stays in its frame until
    // the next key overwrites it, and so never reaches the dict.
    void unreadable() override { ++m_leftOut; }

    void beginDict() override { m_stack.push_back(Frame{true, {}, {}, {}, {}}); }
    void beginArray() override { m_stack.push_back(Frame{false, {}, {}, {}, {}}); }
    void end() override
    {
        // The frame is moved out and popped before add() runs, so that add() finds the parent on
        // top, or an empty stack when this was the root.
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        if (!frame.dict)
            add(QVariant(std::move(frame.list)));
        else if (m_compact)
            add(QVariant::fromValue(m_dictionaries.build(frame.entries)));
        else
            add(QVariant(std::move(frame.map)));
    }
    void key(QUtf8StringView key) override
    {
        // Wraps the reader's bytes without copying them, so looking up a key seen before allocates
        // nothing.
        const QByteArray bytes = QByteArray::fromRawData(key.data(), key.size());
        auto found = m_keys.constFind(bytes);
        if (found == m_keys.cend()) {
            // Bounds the memory a document with endless distinct keys can take. Strings already
            // handed to frames and dictionaries survive the clearing, because QString shares its
            // data by reference count.
            if (m_keys.size() >= 4096)
                m_keys.clear();
            // The stored key has to be a deep copy: the wrapped bytes belong to the reader and may
            // be gone by the next lookup.
            found = m_keys.insert(QByteArray(key.data(), key.size()), key.toString());
        }
        // Needs an open dict on the stack. The key waits here until add() pairs it with the value
        // that follows.
        m_stack.back().key = found.value();
    }
    void string(QUtf8StringView text) override { add(text.toString()); }
    void integer(qint64 value) override { add(value); }
    void unsignedInteger(quint64 value) override { add(value); }
    void real(double value) override { add(value); }
    void boolean(bool value) override { add(value); }
    void date(qint64 msecsSinceEpoch) override
    {
        add(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC));
    }
    void data(const QByteArray &value) override { add(value); }

private:
    struct Frame
    {
        // Decides which members are used: list for an array, and for a dict either map or, in
        // compact mode, entries.
        bool dict;
        QString key;
        QVariantList list;
        QVariantMap map;
        std::vector<PlistDictionary::Entry> entries;
    };

    void add(QVariant &&value)
    {
        // With no container open, the value is the root of the document.
        if (m_stack.empty()) {
            m_result = std::move(value);
            return;
        }
        Frame &top = m_stack.back();
        if (top.dict && m_compact)
            top.entries.emplace_back(top.key, std::move(value));
        else if (top.dict)
            top.map.insert(top.key, std::move(value)); // a later duplicate key wins
        else
            top.list.append(std::move(value));
    }

    const bool m_compact;
    // Open containers, innermost last. key() and end() use back() unchecked, so they may only be
    // called between a begin and its matching end.
    std::vector<Frame> m_stack;
    QHash<QByteArray, QString> m_keys;
    // One builder serves all dictionaries of the document, so it lives as long as the TreeBuilder
    // and not per frame.
    PlistDictionary::Builder m_dictionaries;
    QVariant m_result;
    qsizetype m_leftOut = 0;
};

// Sizes as the expansion bounds count them; a shared container is measured once, and the
// sums stop growing far above the bounds.
class Measure
{
public:
    // Counts the value itself as 1 and adds its members recursively. A list of ten integers is 11
    // values; a list that refers to that same list ten times is 1 + 10 * 11 = 111, though the
    // inner one is walked only once.
    PropertyList::Expanded of(const QVariant &value)
    {
        using Kind = PropertyList::Kind;
        const Kind kind = PropertyList::kindOf(value);
        PropertyList::Expanded size{1, 0};
        if (kind == Kind::String)
            size.text = quint64(value.toString().size());
        else if (kind == Kind::Data)
            size.text = quint64(value.toByteArray().size());
        if (kind != Kind::Array && kind != Kind::Dict)
            return size;
        const PropertyList::Identity identity = PropertyList::identity(value);
        // Without an identity there is nothing to look up by, so such a container is walked again
        // each time it is met.
        if (identity.data) {
            const auto found = m_measured.constFind(identity);
            if (found != m_measured.cend())
                return found.value();
        }
        if (kind == Kind::Array) {
            for (const QVariant &item : value.toList())
                add(&size, of(item));
        } else if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
            const auto &map = *static_cast<const QVariantMap *>(value.constData());
            // A key adds its length to the text but is no value of its own: a dict of "ab" to 1
            // measures 2 values and 2 characters.
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                add(&size, {0, quint64(it.key().size())}, of(it.value()));
        } else {
            const auto &dict = *static_cast<const PlistDictionary *>(value.constData());
            for (qsizetype i = 0; i < dict.size(); ++i)
                add(&size, {0, quint64(dict.keyAt(i).size())}, of(dict.valueAt(i)));
        }
        if (identity.data)
            m_measured.insert(identity, size);
        return size;
    }

private:
    static void add(PropertyList::Expanded *sum, PropertyList::Expanded part,
                    PropertyList::Expanded more = {})
    {
        // Each of the three terms is at most 2^62, so their sum is at most 3 * 2^62 and cannot
        // wrap a quint64 before min() cuts it back.
        constexpr quint64 Ceiling = quint64(1) << 62;
        sum->values = std::min(Ceiling, sum->values + part.values + more.values);
        sum->text = std::min(Ceiling, sum->text + part.text + more.text);
    }

    QHash<PropertyList::Identity, PropertyList::Expanded> m_measured;
};

bool sameInteger(const QVariant &a, const QVariant &b)
{
    // Values above INT64_MAX are singled out because toLongLong() would wrap them: quint64 2^63
    // would come out equal to the qint64 minimum. If only one side is that high, the two differ.
    const bool aHigh = PropertyList::isUnsigned(a) && a.toULongLong() > quint64(INT64_MAX);
    const bool bHigh = PropertyList::isUnsigned(b) && b.toULongLong() > quint64(INT64_MAX);
    if (aHigh || bHigh)
        return aHigh && bHigh && a.toULongLong() == b.toULongLong();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

QVariant PropertyList::read(const QByteArray &bytes, Format *format, Dictionaries dictionaries)
{
    const bool binary = bytes.startsWith("bplist00");
    // Set before parsing, so the caller learns the form even when the read fails. Whatever lacks
    // the magic counts as XML, empty input included.
    if (format)
        *format = binary ? Format::Binary : Format::Xml;
    return binary ? readBinary(bytes, dictionaries) : readXml(bytes, dictionaries);
}

QVariant PropertyList::readSalvaging(const QByteArray &bytes, qsizetype *leftOut,
                                     Dictionaries dictionaries)
{
    *leftOut = 0;
    if (bytes.startsWith("bplist00"))
        return BinaryPlistReader::read(bytes, dictionaries, leftOut);
    TreeBuilder builder(dictionaries);
    PlistXmlReader reader(&builder);
    // Has to be set before feed(), which does the parsing.
    reader.skipUnreadableValues();
    const bool whole = reader.feed(bytes) && reader.finish();
    // salvage() may add to the count, so it must run before leftOut() is read.
    const QVariant value = whole ? builder.result() : builder.salvage();
    *leftOut = builder.leftOut();
    return value;
}

QVariant PropertyList::readXml(const QByteArray &bytes, Dictionaries dictionaries)
{
    TreeBuilder builder(dictionaries);
    PlistXmlReader reader(&builder);
    // On failure the partly built tree is dropped with the builder; only readSalvaging() keeps
    // one.
    if (!reader.feed(bytes) || !reader.finish())
        return {};
    return builder.result();
}

QVariant PropertyList::readBinary(const QByteArray &bytes, Dictionaries dictionaries)
{
    return BinaryPlistReader::read(bytes, dictionaries);
}

QByteArray PropertyList::writeXml(const QVariant &value)
{
    return PlistXmlWriter::write(value);
}

QByteArray PropertyList::writeBinary(const QVariant &value)
{
    return BinaryPlistWriter::write(value);
}

bool PropertyList::equal(const QVariant &a, const QVariant &b)
{
    // A list stored after a change holds mostly the very records it held before, sharing
    // their data: those are told equal by identity, so only what changed is compared.
    const QMetaType compact = QMetaType::fromType<PlistDictionary>();
    if (a.metaType() == compact && b.metaType() == compact &&
        static_cast<const PlistDictionary *>(a.constData())
            ->isSharedWith(*static_cast<const PlistDictionary *>(b.constData())))
        return true;
    const Kind kind = kindOf(a);
    // Kinds are never converted into each other here: true differs from 1, and 1 from 1.0.
    if (kind != kindOf(b))
        return false;
    switch (kind) {
    case Kind::Integer:
        return sameInteger(a, b);
    case Kind::Real: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // Comparing bits keeps 0.0 and -0.0 apart, which == would call equal. NaN is handled first
        // because its bit patterns vary.
        return std::isnan(x) ? std::isnan(y)
                             : std::bit_cast<quint64>(x) == std::bit_cast<quint64>(y);
    }
    case Kind::Bool:
        return a.toBool() == b.toBool();
    case Kind::String:
        return a.toString() == b.toString();
    case Kind::Date:
        return a.toDateTime() == b.toDateTime();
    case Kind::Data:
        return a.toByteArray() == b.toByteArray();
    case Kind::Uid:
        return a.value<PlistUid>() == b.value<PlistUid>();
    case Kind::Array: {
        // A list kept in parts is compared part by part, or against a list in one piece
        // where it lies, never made into one list first.
        if (ChunkedList::holds(a) && ChunkedList::holds(b))
            return ChunkedList::equal(ChunkedList::of(a), ChunkedList::of(b), equal);
        if (ChunkedList::holds(a) != ChunkedList::holds(b)) {
            const QVariant &parts = ChunkedList::holds(a) ? a : b;
            const QVariant &whole = ChunkedList::holds(a) ? b : a;
            // A QStringList is not stored as QVariants and cannot be viewed in place, so that
            // pairing goes on to the conversion below.
            if (whole.typeId() == QMetaType::QVariantList)
                return ChunkedList::equal(ChunkedList::of(parts),
                                          *static_cast<const QVariantList *>(whole.constData()),
                                          equal);
        }
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        // The sizes must be compared first: std::equal with three iterators reads as many items
        // from y as x has. Order counts, and a QStringList can equal a QVariantList of the same
        // strings.
        return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), equal);
    }
    case Kind::Dict: {
        // Brings a QVariantMap and a compact dictionary to one form, so the two can be equal. The
        // loop below pairs entries by index and so depends on both sides giving their keys in the
        // same order.
        const PlistDictionary x = PlistDictionary::of(a);
        const PlistDictionary y = PlistDictionary::of(b);
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (x.keyAt(i) != y.keyAt(i) || !equal(x.valueAt(i), y.valueAt(i)))
                return false;
        }
        return true;
    }
    case Kind::Other:
        break;
    }
    // Reached only by two values of kind Other, for which QVariant's own comparison decides.
    return a == b;
}

PropertyList::Expanded PropertyList::expandedSize(const QVariant &value)
{
    // A fresh Measure for each call: its table is keyed by raw addresses, which mean something
    // only while this value keeps its data alive.
    return Measure().of(value);
}

// The size belongs to the identity because the address alone is not enough: byte arrays laid over
// the same memory can start at one address and differ in length.
PropertyList::Identity PropertyList::identity(const QVariant &value)
{
    // A QStringList is no list of QVariants: it is converted, never shared, when written.
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        const auto &list = *static_cast<const QVariantList *>(value.constData());
        return list.isEmpty() ? Identity{} : Identity{list.constData(), list.size()};
    }
    case QMetaType::QVariantMap: {
        // Copies of a map share its tree, and so the node of its first entry.
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        return map.isEmpty() ? Identity{} : Identity{&map.cbegin().value(), map.size()};
    }
    case QMetaType::QString: {
        const auto &text = *static_cast<const QString *>(value.constData());
        return text.isEmpty() ? Identity{} : Identity{text.constData(), text.size()};
    }
    case QMetaType::QByteArray: {
        const auto &data = *static_cast<const QByteArray *>(value.constData());
        return data.isEmpty() ? Identity{} : Identity{data.constData(), data.size()};
    }
    default:
        if (value.metaType() == QMetaType::fromType<PlistDictionary>()) {
            const auto &dict = *static_cast<const PlistDictionary *>(value.constData());
            return {dict.sharedData(), dict.size()};
        }
        return {};
    }
}

PropertyList::Kind PropertyList::kindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::Array;
    case QMetaType::QVariantMap:
        return Kind::Dict;
    default:
        // These types get their ids at run time, so they cannot be case labels and are tested here
        // instead.
        if (value.metaType() == QMetaType::fromType<PlistDictionary>())
            return Kind::Dict;
        if (ChunkedList::holds(value))
            return Kind::Array;
        return value.typeId() == qMetaTypeId<PlistUid>() ? Kind::Uid : Kind::Other;
    }
}

bool PropertyList::isUnsigned(const QVariant &value)
{
    // Only the 64-bit wide types matter. A UInt, UShort or UChar answers false although it is
    // unsigned, since even 4294967295 fits a qint64.
    return value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong;
}
