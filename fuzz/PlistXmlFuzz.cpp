// Feeds arbitrary bytes to the XML property-list reader. What it reads must come back the
// same through both writers, which catches writer faults as well as reader ones, whichever
// form its dictionaries are held in.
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
    const QVariant value = PropertyList::readXml(bytes);
    // Dictionaries held compactly are the same values, refused where maps are refused.
    const QVariant compact = PropertyList::readXml(bytes, PropertyList::Dictionaries::Compact);
    require(compact.isValid() == value.isValid());
    // Salvaging reads a sound document as it is, and never more than the document holds.
    // (A binary document is salvaged as one: the other target covers it.)
    if (bytes.startsWith("bplist00"))
        return 0;
    qsizetype leftOut = -1;
    const QVariant salvaged = PropertyList::readSalvaging(bytes, &leftOut);
    require(leftOut >= 0);
    if (salvaged.isValid())
        require(PropertyList::expandedSize(salvaged).text <= quint64(size));
    if (!value.isValid())
        return 0;
    require(leftOut == 0 && PropertyList::equal(salvaged, value));
    require(PropertyList::equal(compact, value));
    require(PropertyList::writeXml(compact) == PropertyList::writeXml(value));
    // Whatever XML held, XML can hold again: both forms must be exact.
    require(PropertyList::equal(PropertyList::readXml(PropertyList::writeXml(value)), value));
    require(PropertyList::equal(PropertyList::readBinary(PropertyList::writeBinary(value)), value));
    return 0;
}
