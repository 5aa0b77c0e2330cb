// The table reads the row archive of any drag that carries its type, another program's
// included: whatever it reads must come back the same through the writer.
#include "KeyedArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<IndexSet> set = KeyedArchive::unarchivedIndexSet(bytes);
    if (!set)
        return 0;
    if (!set->isEmpty() && (set->firstIndex() < 0 || set->lastIndex() >= IndexSet::NotFound))
        std::abort();
    if (KeyedArchive::unarchivedIndexSet(KeyedArchive::archivedData(*set)) != set)
        std::abort();
    return 0;
}
