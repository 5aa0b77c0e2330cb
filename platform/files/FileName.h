#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File names as the system keeps them: bytes, mostly UTF-8 but not always (a name written
// under a Latin-1 locale, or copied off an old disk). A QString cannot hold such bytes, so
// each byte that is not part of valid UTF-8 is carried as a lone surrogate (U+DC80 + byte),
// which no valid name can contain, and given back as that byte. Valid UTF-8 reads as Qt reads
// it.
namespace FileName {

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &name);
// For showing: each carried byte as U+FFFD.
QString displayed(const QString &name);

// The bytes of a regular file of at most `limit` bytes, the name's own bytes given to the
// system; nothing for anything else. Opened without blocking, so a pipe or a device named by
// mistake is refused rather than waited on.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit);

} // namespace FileName
