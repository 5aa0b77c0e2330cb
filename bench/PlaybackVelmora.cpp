// Starts Velmora on a store holding one station, plays it once the window is up and reports,
// as one JSON line: the resident memory and whether GStreamer was mapped before the first
// play, the time from dial: until the station is marked ready, and (with SECONDS > 0) the
// processor time the program spends over that many seconds of playing.

#include "Program.h"
#include "PropertyList.h"
#include "Station.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Takes the number from the VmRSS line of the kernel's status text: mid(6) drops the six
// characters of the label, trimming drops the padding, and the first word is the figure without
// its unit, so "VmRSS:   51200 kB" gives 51200. Gives -1 when there is no such line.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Looks for the library among the files mapped into this process. The name is matched as a
// substring, so a mapped libgstreamer-1.0.so.0 counts too.
bool gstreamerMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains("libgstreamer-1.0.so");
}

// User plus system time of the whole process, all its threads included, so work done on streaming
// threads counts as well. Only the difference of two readings is of use.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STREAM_URL SECONDS\n", argv[0]);
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    // Text that is not a number becomes 0, which leaves out the processor measurement and reports
    // cpu_s as 0.
    const int seconds = QByteArray(argv[2]).toInt();

    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("velmora/defaults.plist"));
    QDir().mkpath(dir.filePath(QStringLiteral("velmora")));
    QFile store(storePath);
    store.open(QIODevice::WriteOnly);
    store.write(PropertyList::writeBinary(QVariantMap{
        {QStringLiteral("cast"), QVariantList{QVariantMap{{Station::Name, QStringLiteral("Bench")},
                                                          {Station::Uris, url},
                                                          {Station::Kind, Station::DefaultTag},
                                                          {Station::Stat, QString()}}}}}));
    // The program is given only the path, so the bytes must have left QFile's buffer before it
    // opens the store.
    store.close();

    Program program(std::make_unique<UserDefaults>(storePath));
    program.launch();
    QCoreApplication::processEvents();
    // Both readings come before dial:, since they show what the program holds while nothing has
    // played yet.
    const long residentBefore = residentKiB();
    const bool mappedBefore = gstreamerMapped();

    ArrayController *bank = program.window.bank();
    // The store holds a single station, so the first row is the one being played. Exit code 0
    // means ready; the timeout below uses 1, and the code exec() returns tells them apart.
    QObject::connect(bank, &ArrayController::rowsChanged, &app, [bank] {
        if (bank->content().first()->string(Station::Stat) == Station::Playing)
            QCoreApplication::exit(0);
    });
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
    QElapsedTimer clock;
    clock.start();
    program.delegate.dial();
    if (QApplication::exec() != 0) {
        std::fprintf(stderr, "the stream did not come up\n");
        return 1;
    }
    // Read before anything else is measured, so that going through /proc does not count as time to
    // ready.
    const double readyMs = clock.nsecsElapsed() / 1e6;
    const long residentAfter = residentKiB();

    double cpu = 0;
    if (seconds > 0) {
        const double before = processorSeconds();
        QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
        QApplication::exec();
        cpu = processorSeconds() - before;
    }
    std::printf("{\"ready_ms\": %.2f, \"rss_before_kib\": %ld, \"rss_after_kib\": %ld, "
                "\"gstreamer_mapped_before\": %s, \"cpu_s\": %.3f}\n",
                readyMs, residentBefore, residentAfter, mappedBefore ? "true" : "false", cpu);
    program.delegate.applicationWillTerminate();
    return 0;
}
