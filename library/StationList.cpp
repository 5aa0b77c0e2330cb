#include "StationList.h"

namespace StationList {

QList<RecordRef> fromStored(const QVariantList &stored)
{
    QList<RecordRef> records;
    records.reserve(stored.size());
    // A record takes a reference to its station's values, which the store's reading thread
    // made: they are asked for a few stations ahead, so that the pass does not wait on each.
    constexpr qsizetype Ahead = 8;
    const QMetaType dictionary = QMetaType::fromType<PlistDictionary>();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (i + Ahead < stored.size() && stored.at(i + Ahead).metaType() == dictionary)
            static_cast<const PlistDictionary *>(stored.at(i + Ahead).constData())->prefetch();
        records.append(std::make_shared<Record>(stored.at(i)));
    }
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
