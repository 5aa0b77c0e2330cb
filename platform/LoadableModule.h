#pragma once

#include <QString>

// Finds one of the program's own modules and resolves its entry point. The parts that need
// large libraries (GStreamer, libcurl) live in modules loaded at their first use, so that a
// start neither maps nor initialises those libraries and all they bring.
class LoadableModule
{
public:
    // The entry symbol of the module fileName, looked for beside the program first (a build
    // folder), then in the program's module folder of the installed tree, found relative to
    // the program so that any prefix works, then at builtPath (where the build left it, for
    // the test programs, which live elsewhere). Null when none of them loads. A module once
    // loaded stays loaded for the rest of the run.
    static void *resolve(const QString &fileName, const QString &builtPath, const char *symbol);
};
