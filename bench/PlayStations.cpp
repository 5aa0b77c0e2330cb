// Starts Velmora on a store of one station per URL given and, once the window is up, plays
// them one after the other as a user would: dial:, then Stop once the station is marked
// ready (after PLAY_MS of sound) or failed. For each play it prints one JSON line of
// CLOCK_MONOTONIC times in seconds, for the caller to set beside its own: the dial: and the
// marker. With --fifo PATH, PATH is made a symbolic link to PATH.N before the Nth play
// (counted from 0), so that a sink writing into PATH writes each play into a file of its own;
// with --hold SECONDS the last station plays on that long before the program ends. A station
// that came up plays PLAY_MS (700) before the next, or with --told until a line comes on the
// standard input (at most 15 s), as the caller sends once it heard what it waited for.
//
// usage: bench_play_stations [--fifo PATH] [--hold SECONDS] [--play-ms MS | --told] URL...

#include "Program.h"
#include "PropertyList.h"
#include "Station.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for that long.
void wait(int ms)
{
    QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

// Runs the event loop until a line came on the standard input, or for 15 s.
void waitToBeTold()
{
    QSocketNotifier told(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, qApp, [&told] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1 || c == '\n') {
            told.setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(15000, &told, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString fifo;
    int holdSeconds = 0;
    int playMs = 700;
    bool told = false;
    QStringList urls;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--fifo" && i + 1 < argc)
            fifo = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--hold" && i + 1 < argc)
            holdSeconds = QByteArray(argv[++i]).toInt();
        else if (arg == "--told")
            told = true;
        else if (arg == "--play-ms" && i + 1 < argc)
            playMs = QByteArray(argv[++i]).toInt();
        else
            urls.append(QString::fromLocal8Bit(arg));
    }
    if (urls.isEmpty()) {
        std::fprintf(stderr,
                     "usage: %s [--fifo PATH] [--hold SECONDS] [--play-ms MS | --told] URL...\n",
                     argv[0]);
        return 2;
    }

    QVariantList cast;
    for (const QString &url : urls)
        cast.append(QVariantMap{{Station::Name, url},
                                {Station::Uris, url},
                                {Station::Kind, Station::DefaultTag},
                                {Station::Stat, QString()}});
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("velmora/defaults.plist"));
    QDir().mkpath(dir.filePath(QStringLiteral("velmora")));
    QFile store(storePath);
    store.open(QIODevice::WriteOnly);
    store.write(PropertyList::writeBinary(QVariantMap{{QStringLiteral("cast"), cast}}));
    store.close();

    Program program(std::make_unique<UserDefaults>(storePath));
    program.launch();
    // A listener's first play comes once the window is up and read, a second at the soonest:
    // by then the start's work after the first paint (GStreamer's warm-up among it) is done,
    // as it is for a person at the window.
    wait(1000);
    ArrayController *bank = program.window.bank();

    int status = 0;
    for (int row = 0; row < urls.size(); ++row) {
        if (!fifo.isEmpty()) {
            const QByteArray link = QFile::encodeName(fifo);
            const QByteArray target = link + '.' + QByteArray::number(row);
            ::unlink(link.constData());
            if (::symlink(target.constData(), link.constData()) != 0) {
                std::perror("symlink");
                return 1;
            }
        }
        QString marker;
        double markedAt = 0;
        const QMetaObject::Connection marked =
            QObject::connect(bank, &ArrayController::rowsChanged, &app, [&] {
                const QString now = bank->content().value(row)->string(Station::Stat);
                if (marker.isEmpty() && (now == Station::Playing || now == Station::Failed)) {
                    markedAt = monotonicSeconds();
                    marker = now;
                    QCoreApplication::exit(0);
                }
            });
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
        timeout.start(30000);
        bank->setSelectionIndex(row);
        const double dialAt = monotonicSeconds();
        program.delegate.dial();
        QApplication::exec();
        timeout.stop();
        QObject::disconnect(marked);
        const char *outcome = marker == Station::Playing  ? "ready"
                              : marker == Station::Failed ? "failed"
                                                          : "none";
        std::printf("{\"row\": %d, \"dial\": %.6f, \"marked\": %.6f, \"outcome\": \"%s\"}\n", row,
                    dialAt, marker.isEmpty() ? 0.0 : markedAt, outcome);
        std::fflush(stdout);
        if (marker.isEmpty())
            status = 1;
        if (marker == Station::Playing && row + 1 == urls.size() && holdSeconds > 0)
            wait(holdSeconds * 1000);
        else if (marker == Station::Playing && told)
            waitToBeTold();
        else if (marker == Station::Playing)
            wait(playMs);
        program.delegate.stopPlaying();
        wait(100);
    }
    program.delegate.applicationWillTerminate();
    return status;
}
