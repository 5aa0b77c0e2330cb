#pragma once

#include <QByteArray>
#include <QString>

// The whole of a file that is a regular file. Anything else at the path (a named pipe, a
// device, a folder) is refused without being read: opening is non-blocking, and the kind is
// asked of the opened file itself, so a pipe with no writer cannot hang the caller.
namespace RegularFile {

enum class Outcome { Read, Missing, NotRegular, Failed };

struct Contents
{
    Outcome outcome = Outcome::Failed;
    QByteArray bytes;
    QString error; // the system's reason, when it failed
};

Contents read(const QString &path);

} // namespace RegularFile
