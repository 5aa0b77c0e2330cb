// Feeds arbitrary bytes to the XML property-list reader. What it reads must come back the
// same through both writers, which catches writer faults as well as reader ones.
#include "platform/PropertyList.h"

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
    if (!value.isValid())
        return 0;
    // Whatever XML held, XML can hold again: both forms must be exact.
    require(PropertyList::equal(PropertyList::readXml(PropertyList::writeXml(value)), value));
    require(PropertyList::equal(PropertyList::readBinary(PropertyList::writeBinary(value)), value));
    return 0;
}
