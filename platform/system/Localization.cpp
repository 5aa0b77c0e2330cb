/*
 * Looks up texts through the translators that install() adds to the application; until then
 * string() returns the English text.
 */
#include "Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString Localization::string(const char *english)
{
    return QCoreApplication::translate("Velmora", english);
}

bool Localization::install(QCoreApplication *app)
{
    const QLocale locale;
    auto *qt = new QTranslator(app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;

    // Qt searches the translator installed last first, so the program's own texts take precedence
    // over Qt's.
    auto *own = new QTranslator(app);
    if (own->load(locale, QStringLiteral("velmora"), QStringLiteral("_"),
                  QStringLiteral(":/translations"))) {
        QCoreApplication::installTranslator(own);
        return true;
    }
    delete own;
    return false;
}
