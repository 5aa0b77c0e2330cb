#pragma once

#include <QThreadPool>

#include <functional>

// Threads of the program's own for slow work: reading a large file, waiting on the network,
// opening a stream. Qt's global pool is not used for such work: Qt's raster painter queues
// its own work there and waits for it, so a job holding a thread of that pool (the only one
// on a one-CPU machine) would freeze the window for as long as the job runs.
//
// Each owner keeps its threads; destroying them (the pool's own destructor) waits for the jobs
// still running, so a job may use what its owner declared before them.
class WorkerThreads
{
public:
    // At most this many jobs run at once, whatever the number of CPUs: the jobs mostly wait
    // for the disk or the network.
    explicit WorkerThreads(int maximum = 4);

    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    // Runs the job on one of the threads, at once or as soon as one is free.
    void start(std::function<void()> job);
    // Waits until no job is running or waiting.
    void waitForDone();

private:
    QThreadPool m_pool;
};
