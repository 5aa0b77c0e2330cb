#pragma once

#include "Program.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// The program launched on a settings folder of its own that holds this many sample
// stations, with "All" selected. Launching over a hundred thousand stations takes a while,
// so a benchmark executable makes one and its benchmarks share it.
struct LaunchedProgram
{
    // Null when the program did not come up with every station shown.
    static std::unique_ptr<LaunchedProgram> launch(int stations);
    // The main of a benchmark program: starts the toolkit without a screen, launches the
    // program on this many stations into *launched for the benchmarks to share, runs them and
    // ends. The exit status of the benchmark program.
    static int runBenchmarks(int argc, char **argv, int stations,
                             std::unique_ptr<LaunchedProgram> *launched);
    // For a benchmark that times one change per sample by hand, so that its median is that of
    // single changes: milliseconds, 21 samples, only the aggregates reported.
    static void singleSamples(benchmark::internal::Benchmark *bench);

    QTemporaryDir dir;
    std::unique_ptr<Program> program;
};

// Seconds from the time point to now, for benchmarks that time a sample by hand.
double secondsSince(std::chrono::steady_clock::time_point start);

// Lets the store's writer finish a change, then lets the table lay out and paint; the seconds
// of the latter, which is main-thread work too, measured apart from the change.
double settle(Program &program);
