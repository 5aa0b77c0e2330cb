/*
 * Turns stored values into records and back, in list order.
 */
#include "StationList.h"

namespace StationList {

QList<RecordRef> fromStored(const QVariantList &stored)
{
    return makeRecords(stored);
}

QVariantList toStored(const QList<RecordRef> &records)
{
    QVariantList stored;
    stored.reserve(records.size());
    // Each reference must be non-null, as it is dereferenced here.
    for (const RecordRef &record : records)
        stored.append(record->toVariant());
    return stored;
}

} // namespace StationList
