#pragma once

#include <QString>

// The program's log: one line per message on standard error, stamped like the desktop's
// system log so that lines from several runs can be told apart.
//   2026-12-18 13:50:31.042 velmora[4711:4711] status: ready
namespace Log {

void write(const QString &text);
QString line(const QString &text);

} // namespace Log
