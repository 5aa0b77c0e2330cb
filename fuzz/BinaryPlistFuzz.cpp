// Feeds arbitrary bytes to the binary property-list reader. What it reads must come back the
// same through the binary writer, and through XML as far as XML can carry it, whichever form
// its dictionaries are held in.
#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The number of values in the tree as the writers see it, counting no further than limit:
// shared objects are written out once per reference.
qsizetype expandedSize(const QVariant &value, qsizetype limit)
{
    qsizetype count = 1;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            if (count > limit)
                break;
            count += expandedSize(item, limit - count);
        }
    } else if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend() && count <= limit; ++it)
            count += expandedSize(it.value(), limit - count);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant value = PropertyList::readBinary(bytes);
    // Dictionaries held compactly are the same values, refused where maps are refused.
    const QVariant compact = PropertyList::readBinary(bytes, PropertyList::Dictionaries::Compact);
    require(compact.isValid() == value.isValid());
    if (!value.isValid() || expandedSize(value, 100000) > 100000)
        return 0;
    require(PropertyList::equal(compact, value));
    require(PropertyList::writeBinary(compact) == PropertyList::writeBinary(value));
    require(PropertyList::equal(PropertyList::readBinary(PropertyList::writeBinary(value)), value));

    // XML drops what it has no form for (milliseconds, UIDs, control characters), so the
    // value must survive it after one pass, and not change in a second.
    const QVariant once = PropertyList::readXml(PropertyList::writeXml(value));
    require(once.isValid());
    require(PropertyList::equal(PropertyList::readXml(PropertyList::writeXml(once)), once));
    return 0;
}
