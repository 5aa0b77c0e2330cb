/*
 * Tries a list of paths in order and returns the entry symbol from the first library that gives
 * one; api() calls that entry.
 */
#include "LoadableModule.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

void *LoadableModule::resolve(const QString &fileName, const QString &builtPath, const char *symbol)
{
    QStringList candidates;
    // applicationDirPath() needs the application object; before it exists, builtPath is the one
    // candidate.
    if (QCoreApplication::instance()) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        candidates.append(programDir.filePath(fileName));
        candidates.append(programDir.filePath(QStringLiteral(VELMORA_MODULE_DIR "/") + fileName));
    }
    candidates.append(builtPath);
    for (const QString &path : std::as_const(candidates)) {
        // A QLibrary going out of scope leaves its library loaded.
        QLibrary library(path);
        if (const QFunctionPointer entry = library.resolve(symbol))
            return reinterpret_cast<void *>(entry);
    }
    Log::write(QStringLiteral("Could not load %1").arg(fileName));
    return nullptr;
}
