/*
 * Builds a new record that holds all four station keys, even for empty values.
 */
#include "Station.h"

namespace Station {

RecordRef make(const QString &name, const QString &uris, const QString &kind, const QString &stat)
{
    return std::make_shared<Record>(
        QVariantMap{{Name, name}, {Uris, uris}, {Kind, kind}, {Stat, stat}});
}

} // namespace Station
