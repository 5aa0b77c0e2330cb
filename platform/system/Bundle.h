#pragma once

#include <QString>

// The application's own information, fixed by the build: its name, which the product site
// and the help panel's title use, and the version that the update check compares.
namespace Bundle {

inline QString name()
{
    return QStringLiteral("Velmora");
}
inline QString shortVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

} // namespace Bundle
