#pragma once

#include "Record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The station file: an XML property list whose top level is an array with one element per
// station, in list order, each with all the keys its record holds.
namespace StationFile {

// Written whole or not at all: a failed write leaves the file that was there as it was.
bool write(const QString &path, const QList<RecordRef> &records);

// The elements of a property list whose top level is an array, XML or binary, taken as
// they are; nothing when the file cannot be read or holds anything else.
std::optional<QList<RecordRef>> read(const QString &path);
std::optional<QList<RecordRef>> read(const QByteArray &bytes);

} // namespace StationFile
