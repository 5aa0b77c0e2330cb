#include "app/Program.h"
#include "platform/Localization.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

// The files named on the command line, as absolute paths, so that a running instance that
// takes them over finds them from its own working folder. File managers may pass file URLs.
QStringList openedFiles()
{
    QStringList paths;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        paths.append(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    // Made first, so the station list is read while the toolkit starts.
    auto settings = std::make_unique<UserDefaults>();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Closing the last window quits, and the quit steps run on the way out.
    QApplication::setQuitOnLastWindowClosed(true);

    const QStringList files = openedFiles();
    SingleInstance instance(settings->path());
    if (instance.handOverOrListen(files))
        return 0;

    Localization::install(&app);
    TerminationSignals terminationSignals;

    Program program(std::move(settings));
    QObject::connect(&instance, &SingleInstance::opened, &program.delegate,
                     [&program](const QStringList &paths) {
                         if (!paths.isEmpty())
                             program.delegate.applicationOpenFiles(paths);
                         program.window.showNormal();
                         program.window.raise();
                         program.window.activateWindow();
                     });
    program.launch(files);
    return QApplication::exec();
}
