#pragma once

#include "IndexSet.h"

#include <QByteArray>

#include <optional>

// Keyed archives: binary property lists whose "$objects" array holds the archived objects,
// which refer to each other and to their class descriptions by UID, with "$top" naming the
// root. The one class archived here is the index set, in the layout other systems use for it:
// "NSRangeCount", then "NSLocation" and "NSLength" for one run, or "NSRangeData" (each run's
// location and length as base-128 numbers, low bits first) for several.
namespace KeyedArchive {

QByteArray archivedData(const IndexSet &set);
// The root object when it is an index set (or its mutable form) and well formed in every
// part; nothing for any other archive, class or malformed document.
std::optional<IndexSet> unarchivedIndexSet(const QByteArray &bytes);

} // namespace KeyedArchive
