#pragma once

#include "app/Program.h"

#include <QTemporaryDir>

#include <memory>

// The program launched on a settings folder of its own that holds this many sample
// stations, with "All" selected. Launching over a hundred thousand stations takes a while,
// so a benchmark executable makes one and its benchmarks share it.
struct LaunchedProgram
{
    // Null when the program did not come up with every station shown.
    static std::unique_ptr<LaunchedProgram> launch(int stations);

    QTemporaryDir dir;
    std::unique_ptr<Program> program;
};
