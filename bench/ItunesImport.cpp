// Reads an iTunes Library XML file as the import does and prints one line:
//   seconds MB/s stations peak-memory-added-MB
// Usage: bench_itunes_import PATH [--one-thread]
// With --one-thread the file is read in one go, never in two halves at once.

#include "ITunesLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const bool oneThread = argc > 2 && qstrcmp(argv[2], "--one-thread") == 0;
    const auto stations =
        ITunesLibrary::read(&file, QStringLiteral("Radio"), {},
                            oneThread ? ITunesLibrary::NoSplit : ITunesLibrary::SplitLargeFiles);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!stations)
        return 1;
    std::printf("%.3f %.1f %lld %.1f\n", seconds, file.size() / 1e6 / seconds,
                static_cast<long long>(stations->size()), (peakKilobytes() - before) / 1024.0);
    return 0;
}
