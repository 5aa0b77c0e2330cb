#include "FileName.h"
#include "Localization.h"
#include "Log.h"
#include "Offer.h"
#include "Program.h"
#include "SettingsLock.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Internet radio for the Linux desktop."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Playlists (.m3u, .pls, .xspf, .asx), web links "
                                                "(.webloc) or stream URLs to add as stations."),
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
// A stream's URL is no path and goes as it is. An argument too long to be the path of any
// file is left out, with a line in the log: it could only give an alert too large to lay out,
// and the running instance refuses it.
QStringList openedFiles(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        const QString path =
            !url.isLocalFile() && Offer::isStreamUrl(argument)
                ? argument
                : QFileInfo(url.isLocalFile() ? url.toLocalFile() : argument).absoluteFilePath();
        if (SingleInstance::canNameAFile(path))
            paths.append(path);
        else
            Log::write(QStringLiteral("Left out an argument of %1 bytes: no file has so long a "
                                      "path or name")
                           .arg(argument.toUtf8().size()));
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    answerHelpOrVersion(argc, argv);

    // Only the holder of the settings' lock reads and writes the settings; it is let go last,
    // once they are on disk. Taken first, so the holder reads the station list while the
    // toolkit starts.
    const QString storePath = UserDefaults::standardPath();
    SettingsLock lock(storePath);
    std::unique_ptr<UserDefaults> settings;
    if (lock.tryLock())
        settings = std::make_unique<UserDefaults>(storePath);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Closing the last window quits, and the quit steps run on the way out.
    QApplication::setQuitOnLastWindowClosed(true);

    // The toolkit has taken its own options out of argv; an unknown option ends the program
    // here, through the end of main, so that the settings' reader is joined on the way out as
    // after any other run (process() would end it in exit()). The arguments are read from
    // argv's own bytes, so that a file whose name is not UTF-8 is still found.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(FileName::decode(argv[i]));
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()));
        return EXIT_FAILURE;
    }
    // Answers --help and --version, if they are still asked for.
    parser.process(arguments);
    QStringList files = openedFiles(parser.positionalArguments());
    SingleInstance instance(lock);
    switch (instance.handOverOrListen(files)) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::NoAnswer:
        return 1;
    case SingleInstance::Start::Run:
        break;
    }
    // Taken over from an instance that ended meanwhile: its last settings are on disk now.
    if (!settings)
        settings = std::make_unique<UserDefaults>(storePath);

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
    if (!program.save())
        return EXIT_FAILURE;
    // The settings are on disk and synced: what freeing the station list would do now is
    // give back memory, millions of small blocks of a long list one by one, a second or more
    // of the quit, while the system takes the whole of it back at once when the process ends.
    // The list is kept from here, never freed; everything else goes as usual.
    [[maybe_unused]] static const auto *left = new Program::Remains(program.remains());
    return status;
}
