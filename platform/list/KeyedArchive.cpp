/*
 * Writes an index set as a small binary property list and reads such a list back, with
 * PropertyList doing the byte work. Both directions share the key constants and the number coding,
 * so a change to the layout has to be made in the writer and the reader together. The writer
 * always lays out three objects and links them by fixed positions, while the reader follows
 * whatever UIDs it finds. Reading checks each QVariant's exact type before using it and gives up
 * with nothing at the first part that does not fit.
 */
#include "KeyedArchive.h"

#include "PropertyList.h"

#include <QVariantMap>

namespace {

const QString Archiver = QStringLiteral("$archiver");
const QString Version = QStringLiteral("$version");
const QString Top = QStringLiteral("$top");
const QString Objects = QStringLiteral("$objects");
const QString Class = QStringLiteral("$class");
const QString ClassName = QStringLiteral("$classname");
const QString Classes = QStringLiteral("$classes");
const QString RangeCount = QStringLiteral("NSRangeCount");
const QString Location = QStringLiteral("NSLocation");
const QString Length = QStringLiteral("NSLength");
const QString RangeData = QStringLiteral("NSRangeData");
const QString KeyedArchiver = QStringLiteral("NSKeyedArchiver");
const QString IndexSetClass = QStringLiteral("NSIndexSet");
const QString MutableIndexSetClass = QStringLiteral("NSMutableIndexSet");
constexpr qint64 ArchiveVersion = 100000;

QVariant uid(quint64 value)
{
    return QVariant::fromValue(PlistUid{value});
}

// Seven bits go into each byte, lowest first, and the top bit says that more follow: 300 becomes
// 0xAC 0x02. The loop tests at its end so that zero still writes one byte.
void appendNumber(QByteArray *out, quint64 value)
{
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out->append(static_cast<char>(byte));
    } while (value);
}

// A base-128 number of at most nine bytes (63 bits); nothing when the bytes end early or
// it goes on longer.
std::optional<qint64> readNumber(const QByteArray &data, qsizetype *at)
{
    // Nine rounds of seven bits leave the sign bit clear, so the result is never negative. `at`
    // moves past each byte read, which lets the next call carry on from there.
    quint64 value = 0;
    for (int shift = 0; shift < 63; shift += 7) {
        if (*at >= data.size())
            return std::nullopt;
        const quint8 byte = static_cast<quint8>(data.at((*at)++));
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return static_cast<qint64>(value);
    }
    return std::nullopt;
}

// The type must match exactly, because toLongLong() alone would also convert text such as "12" or
// a floating-point number.
std::optional<qint64> integer(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<qint64>())
        return std::nullopt;
    return value.toLongLong();
}

// The object a UID refers to; an invalid QVariant for anything else.
QVariant object(const QVariantList &objects, const QVariant &reference)
{
    if (reference.metaType() != QMetaType::fromType<PlistUid>())
        return {};
    const quint64 index = reference.value<PlistUid>().value;
    // The comparison is made unsigned, before the cast: an index of 2^63 or more would turn
    // negative as a qsizetype and pass a signed test.
    if (index >= static_cast<quint64>(objects.size()))
        return {};
    return objects.at(static_cast<qsizetype>(index));
}

// Only the class name decides; the list of superclasses that the writer adds is not consulted. A
// failed lookup arrives as an invalid QVariant and is turned down by the type test.
bool isIndexSetClass(const QVariant &description)
{
    if (description.metaType() != QMetaType::fromType<QVariantMap>())
        return false;
    const QVariant name = description.toMap().value(ClassName);
    if (name.metaType() != QMetaType::fromType<QString>())
        return false;
    return name.toString() == IndexSetClass || name.toString() == MutableIndexSetClass;
}

} // namespace

QByteArray KeyedArchive::archivedData(const IndexSet &set)
{
    const QList<IndexSet::Range> &ranges = set.ranges();
    // UID 2 is the position of the class description in the object array built below. An empty set
    // gets no entry beyond its count of 0.
    QVariantMap root{{Class, uid(2)}, {RangeCount, qint64(ranges.size())}};
    if (ranges.size() == 1) {
        root.insert(Location, ranges.first().location);
        root.insert(Length, ranges.first().length);
    } else if (ranges.size() > 1) {
        // Runs are written back to back without separators, location before length: {5, 3} and
        // {300, 2} give the bytes 05 03 AC 02 02.
        QByteArray data;
        for (const IndexSet::Range &range : ranges) {
            appendNumber(&data, static_cast<quint64>(range.location));
            appendNumber(&data, static_cast<quint64>(range.length));
        }
        root.insert(RangeData, data);
    }
    const QVariantMap description{
        {ClassName, IndexSetClass},
        {Classes, QVariantList{IndexSetClass, QStringLiteral("NSObject")}}};
    // The order of the object array is what the UIDs mean: 0 is the null marker, 1 the root and 2
    // its class. Moving an entry means changing the uid() calls too.
    const QVariantMap archive{{Archiver, KeyedArchiver},
                              {Version, ArchiveVersion},
                              {Top, QVariantMap{{QStringLiteral("root"), uid(1)}}},
                              {Objects, QVariantList{QStringLiteral("$null"), root, description}}};
    return PropertyList::writeBinary(archive);
}

std::optional<IndexSet> KeyedArchive::unarchivedIndexSet(const QByteArray &bytes)
{
    const QVariant document = PropertyList::readBinary(bytes);
    if (document.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap archive = document.toMap();
    // A missing key yields an invalid QVariant, which equals neither the archiver's name nor, as
    // an empty optional, the version.
    if (archive.value(Archiver) != QVariant(KeyedArchiver) ||
        integer(archive.value(Version)) != ArchiveVersion)
        return std::nullopt;
    const QVariant top = archive.value(Top);
    const QVariant objects = archive.value(Objects);
    if (top.metaType() != QMetaType::fromType<QVariantMap>() ||
        objects.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;

    const QVariantList all = objects.toList();
    const QVariant root = object(all, top.toMap().value(QStringLiteral("root")));
    if (root.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap set = root.toMap();
    if (!isIndexSetClass(object(all, set.value(Class))))
        return std::nullopt;

    const std::optional<qint64> count = integer(set.value(RangeCount));
    if (!count || *count < 0)
        return std::nullopt;
    // Stays empty for a count of 0, where neither branch below runs and no other key is looked at.
    QList<IndexSet::Range> ranges;
    if (*count == 1) {
        const std::optional<qint64> location = integer(set.value(Location));
        const std::optional<qint64> length = integer(set.value(Length));
        if (!location || !length)
            return std::nullopt;
        ranges.append({*location, *length});
    } else if (*count > 1) {
        const QVariant data = set.value(RangeData);
        if (data.metaType() != QMetaType::fromType<QByteArray>())
            return std::nullopt;
        const QByteArray runs = data.toByteArray();
        // Each run takes two bytes at least: a count beyond that cannot be honest.
        if (*count > runs.size() / 2)
            return std::nullopt;
        qsizetype at = 0;
        for (qint64 i = 0; i < *count; ++i) {
            const std::optional<qint64> location = readNumber(runs, &at);
            // The length is read only after a location was found, so one test of the length covers
            // a failure of either.
            const std::optional<qint64> length = location ? readNumber(runs, &at) : std::nullopt;
            if (!length)
                return std::nullopt;
            ranges.append({*location, *length});
        }
        // Bytes left over mean that the count and the data disagree, so the whole archive is
        // refused rather than read in part.
        if (at != runs.size())
            return std::nullopt;
    }
    return IndexSet::fromRanges(ranges);
}
