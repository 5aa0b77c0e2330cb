// Feeds arbitrary bytes to the binary property-list reader. What it reads must come back the
// same through the binary writer, and through XML as far as XML can carry it, whichever form
// its dictionaries are held in.
#include "PropertyList.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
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

    // Whatever is read, salvaged or not, is within the expansion bounds, however its
    // objects are shared.
    qsizetype leftOut = -1;
    const QVariant salvaged = PropertyList::readSalvaging(bytes, &leftOut);
    require(leftOut >= 0);
    if (salvaged.isValid())
        require(PropertyList::expandedSize(salvaged).within());
    if (!value.isValid())
        return 0;
    const PropertyList::Expanded expanded = PropertyList::expandedSize(value);
    require(expanded.within());
    require(PropertyList::expandedSize(compact).values == expanded.values);
    // Comparing trees meets shared objects once per reference: beyond this it is slow, not
    // wrong.
    if (expanded.values > 100000)
        return 0;
    // Salvaging reads a sound document as it is.
    require(leftOut == 0 && PropertyList::equal(salvaged, value));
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
