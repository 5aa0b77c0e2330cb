#include "app/Program.h"
#include "platform/Localization.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Closing the last window quits, and the quit steps run on the way out.
    QApplication::setQuitOnLastWindowClosed(true);
    Localization::install(&app);
    TerminationSignals terminationSignals;

    Program program;
    program.launch();
    return QApplication::exec();
}
