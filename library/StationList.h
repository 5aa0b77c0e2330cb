#pragma once

#include "Record.h"

#include <QList>
#include <QVariant>

// The station list in the form the settings keep it: an array with one value per station,
// in list order, each record with all its keys and values.
namespace StationList {

// Every element becomes a record, dictionaries or not, so nothing stored is lost.
QList<RecordRef> fromStored(const QVariantList &stored);
QVariantList toStored(const QList<RecordRef> &records);

} // namespace StationList
