#include "app/Program.h"
#include "platform/Localization.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Internet radio for the Linux desktop."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Playlists (.m3u, .pls, .asx) or web links "
                                                "(.webloc) to add as stations."),
                                 QStringLiteral("[files...]"));
}

// --help and --version answer before the toolkit starts, so that they work where no display
// is, as in a terminal over ssh or in a package check. Qt's own options are not known yet
// here and are left for the full parse.
void answerHelpOrVersion(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describe(parser);
    parser.parse(arguments);
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all")) &&
        !parser.isSet(QStringLiteral("version")))
        return;
    // A core application, which needs no display, names the program in the usage line;
    // process() prints the answer and ends the program.
    QCoreApplication core(argc, argv);
    parser.process(core);
}

// The files named on the command line, as absolute paths, so that a running instance that
// takes them over finds them from its own working folder. File managers may pass file URLs.
QStringList openedFiles(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        paths.append(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    answerHelpOrVersion(argc, argv);

    // Made first, so the station list is read while the toolkit starts.
    auto settings = std::make_unique<UserDefaults>();
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Closing the last window quits, and the quit steps run on the way out.
    QApplication::setQuitOnLastWindowClosed(true);

    // The toolkit has taken its own options out; an unknown option ends the program here.
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    const QStringList files = openedFiles(parser.positionalArguments());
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
    const int status = QApplication::exec();
    // Settings that reached neither their file nor a rescue file beside it end in failure.
    return program.defaults.save() ? status : EXIT_FAILURE;
}
