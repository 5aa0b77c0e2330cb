/*
 * Builds a settings store of sample stations in a temporary folder, starts the real program on it
 * and runs the registered benchmarks against that one instance. The store must be complete on disk
 * before the program reads it, and the instance must be gone before the toolkit is. The timing
 * helpers keep waiting for the store's writer apart from the main thread's own work.
 */
#include "LaunchedProgram.h"

#include "Localization.h"
#include "PropertyList.h"
#include "SampleStations.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>

std::unique_ptr<LaunchedProgram> LaunchedProgram::launch(int stations)
{
    auto launched = std::make_unique<LaunchedProgram>();
    const QString path = launched->dir.filePath(QStringLiteral("defaults.plist"));
    QFile file(path);
    // The selected tag is stored in its localized form, so the translations have to be installed
    // before this runs.
    const QByteArray bytes = PropertyList::writeBinary(
        SampleStations::store(SampleStations::make(stations), Localization::string("All")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return nullptr;
    // Closing pushes out what QFile still buffers; without it the program could read a truncated
    // store.
    file.close();
    launched->program = std::make_unique<Program>(std::make_unique<UserDefaults>(path));
    launched->program->launch();
    launched->program->defaults.flush();
    QCoreApplication::processEvents();
    // Counts the rows left after filtering, so a tag that hides some stations fails the launch
    // too.
    if (launched->program->window.bank()->arrangedObjects().size() != stations)
        return nullptr;
    return launched;
}

int LaunchedProgram::runBenchmarks(int argc, char **argv, int stations,
                                   std::unique_ptr<LaunchedProgram> *launched)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // The window is real but never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    Localization::install(&app);
    *launched = launch(stations);
    if (!*launched) {
        std::fprintf(stderr, "could not launch on %d stations\n", stations);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The caller's pointer outlives this function, but widgets must be destroyed while the
    // QApplication still exists.
    launched->reset();
    benchmark::Shutdown();
    return 0;
}

void LaunchedProgram::singleSamples(benchmark::internal::Benchmark *bench)
{
    // A later Repetitions() call replaces the 21, as ReportedChange does with 41.
    bench->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(21)
        ->ReportAggregatesOnly(true);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double settle(Program &program)
{
    program.delegate.writeStations();
    program.defaults.flush();
    // The clock starts only after the flush, so the result covers just the pending events.
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    return secondsSince(start);
}
