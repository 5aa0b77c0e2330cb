#include "StationList.h"

namespace StationList {

QList<RecordRef> fromStored(const QVariantList &stored)
{
    QList<RecordRef> records;
    records.reserve(stored.size());
    for (const QVariant &value : stored)
        records.append(std::make_shared<Record>(value));
    return records;
}

QVariantList toStored(const QList<RecordRef> &records)
{
    QVariantList stored;
    stored.reserve(records.size());
    for (const RecordRef &record : records)
        stored.append(record->toVariant());
    return stored;
}

} // namespace StationList
