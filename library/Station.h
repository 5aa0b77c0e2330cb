#pragma once

#include "Record.h"

#include <QString>

// A station is a plain record of the station list; these are the keys and values that the
// program itself gives it. Records read from files may hold more keys or fewer: they are
// kept as they came.
namespace Station {

inline const QString Name = QStringLiteral("name");
inline const QString Uris = QStringLiteral("uris"); // the stream's URL text: the identity
inline const QString Kind = QStringLiteral("kind"); // the tag
inline const QString Stat = QStringLiteral("stat"); // the status marker

inline const QString NoMarker;
inline const QString Playing = QStringLiteral("\u25B6\uFE0E");
inline const QString Failed = QStringLiteral("\u00D7");

// The tag of stations added from dropped files; the same text in every language.
inline const QString DefaultTag = QStringLiteral("Default");

RecordRef make(const QString &name, const QString &uris, const QString &kind, const QString &stat);

} // namespace Station
