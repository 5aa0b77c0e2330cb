// Starts Velmora on the given store exactly as the program does, and quits once the station
// table has first painted. Timed as a whole process against bench_startup_baseline.

#include "FirstPaintQuit.h"
#include "ListView.h"
#include "Localization.h"
#include "MainWindow.h"
#include "Program.h"
#include "TerminationSignals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE_PATH\n", argv[0]);
        return 2;
    }
    auto settings = std::make_unique<UserDefaults>(QString::fromLocal8Bit(argv[1]));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setQuitOnLastWindowClosed(true);
    Localization::install(&app);
    TerminationSignals terminationSignals;

    Program program(std::move(settings));
    new FirstPaintQuit(program.window.table()->viewport());
    program.launch();
    return QApplication::exec();
}
