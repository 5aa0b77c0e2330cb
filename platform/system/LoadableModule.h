#pragma once

#include <QString>

// Finds one of the program's own modules and resolves its entry point. The parts that need
// large libraries (GStreamer, libcurl) live in modules loaded at their first use, so that a
// start neither maps nor initialises those libraries and all they bring.
class LoadableModule
{
public:
    // The interface that the module's entry symbol gives, looked up at the first call and kept
    // for the run; null when the module cannot be loaded, which one log line says.
    template <typename Api>
    static const Api *api(const char *fileName, const char *builtPath, const char *symbol)
    {
        static const Api *const loaded = [&]() -> const Api * {
            using Entry = const Api *(*)();
            const auto entry = reinterpret_cast<Entry>(
                resolve(QString::fromUtf8(fileName), QString::fromUtf8(builtPath), symbol));
            return entry ? entry() : nullptr;
        }();
        return loaded;
    }

private:
    // The entry symbol of the module fileName, looked for beside the program first (a build
    // folder), then in the program's module folder of the installed tree, found relative to
    // the program so that any prefix works, then at builtPath (where the build left it, for
    // the test programs, which live elsewhere). Null when none of them loads. A module once
    // loaded stays loaded for the rest of the run.
    static void *resolve(const QString &fileName, const QString &builtPath, const char *symbol);
};
