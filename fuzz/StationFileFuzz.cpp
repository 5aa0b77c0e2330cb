// The station file reader: whatever it accepts is within the expansion bounds and survives a
// write and a read unchanged in size.
#include "PropertyList.h"
#include "StationFile.h"
#include "StationList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<RecordRef>> records = StationFile::read(bytes);
    if (!records)
        return 0;
    // A file of shared references is refused before it stands for more than the bounds.
    const PropertyList::Expanded expanded =
        PropertyList::expandedSize(StationList::toStored(*records));
    if (!expanded.within())
        __builtin_trap();
    // XML writes shared objects once per reference: beyond this it is slow, not wrong.
    if (expanded.values > 100000)
        return 0;
    const QByteArray written = PropertyList::writeXml(StationList::toStored(*records));
    if (written.isEmpty())
        return 0; // nested deeper than a station file is written
    const std::optional<QList<RecordRef>> again = StationFile::read(written);
    if (!again || again->size() != records->size())
        __builtin_trap();
    return 0;
}
