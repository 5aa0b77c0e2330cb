#pragma once

#include <QString>

// The application's own information, fixed by the build: its name, which the product site
// and the help panel's title use, and the version that the update check compares.
class Bundle
{
public:
    static QString name() { return QStringLiteral("Velmora"); }
    static QString shortVersion() { return QStringLiteral(VELMORA_VERSION); }
};
