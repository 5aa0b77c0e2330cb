#include "StationFile.h"

#include "PropertyList.h"
#include "RegularFile.h"
#include "StationList.h"

#include <QSaveFile>

bool StationFile::write(const QString &path, const QList<RecordRef> &records)
{
    // Empty only when an imported record nests deeper than a property list may.
    const QByteArray bytes = PropertyList::writeXml(StationList::toStored(records));
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QList<RecordRef>> StationFile::read(const QString &path)
{
    // A folder, a pipe or a device is no station file, and reading one could block.
    const RegularFile::Contents file = RegularFile::read(path);
    if (file.outcome != RegularFile::Outcome::Read)
        return std::nullopt;
    return read(file.bytes);
}

std::optional<QList<RecordRef>> StationFile::read(const QByteArray &bytes)
{
    const QVariant list = PropertyList::read(bytes, nullptr, PropertyList::Dictionaries::Compact);
    if (list.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    return StationList::fromStored(list.toList());
}
