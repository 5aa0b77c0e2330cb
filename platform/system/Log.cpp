/*
 * Builds a stamped line with process and thread id, and writes it to standard error as UTF-8.
 */
#include "Log.h"

#include <QDateTime>

#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

QString Log::line(const QString &text)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The text goes in last, so a "%1" inside a message is not taken for a place marker.
    return QStringLiteral("%1 velmora[%2:%3] %4")
        .arg(stamp)
        .arg(::getpid())
        .arg(static_cast<long>(::syscall(SYS_gettid)))
        .arg(text);
}

void Log::write(const QString &text)
{
    // One write call per line, so lines of several threads never interleave.
    const QByteArray bytes = line(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
