#pragma once

#include "acoustics/engine/JobWrapper.h"

#include <memory>

namespace quanvel::acoustics
{

// The engine's own thread: takes jobs from callers, holds them while paused
// and feeds them to the worker pool.
class EngineThread
{
public:
    // threadCount -1 sizes the worker pool for this machine.
    explicit EngineThread(int threadCount = -1);
    // Waits for the remaining jobs (dropping those that can never run because
    // the thread is paused), then stops the thread within 5000 ms.
    ~EngineThread();

    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Returns the job's handle, or 0 when the job could not be made.
    JobHandle addJob(EngineJob job, JobCompletion completion = {});

    void resume();
    // Jobs handed in afterwards wait until resume; jobs in the pool run on.
    void pause();

    // Drops pending jobs and interrupts running ones, waiting up to
    // milliseconds (-1 without limit) for those to stop.
    void cancelAll();
    void cancelAll(int milliseconds);

    // Wait for every job, or for one job; -1 = no limit. A limit that passes
    // returns silently.
    void waitForAll(int milliseconds);
    void waitForJob(JobHandle job, int milliseconds);

    int getNumThreads() const;
    // True while the worker pool holds a queued or running job; jobs still
    // pending in this thread do not count.
    bool hasJobs() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace quanvel::acoustics
