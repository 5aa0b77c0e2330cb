#pragma once

#include <QString>

class QCoreApplication;

// The localization lookup: the English text is the key, and comes back unchanged where no
// translation exists. Looked up anew at each use, so a text compared with a menu title
// always agrees with the text the menu was built from.
namespace Localization {

QString string(const char *english);

// Loads the program's translations (and Qt's own, for standard buttons) for the user's
// locale. Returns whether a translation of the program was found.
bool install(QCoreApplication *app);

} // namespace Localization
