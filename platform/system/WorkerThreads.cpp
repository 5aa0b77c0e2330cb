/*
 * Hands jobs to a QThreadPool of its own, with its thread count capped.
 */
#include "WorkerThreads.h"

WorkerThreads::WorkerThreads(int maximum)
{
    m_pool.setMaxThreadCount(maximum);
}

void WorkerThreads::start(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

void WorkerThreads::waitForDone()
{
    m_pool.waitForDone();
}
