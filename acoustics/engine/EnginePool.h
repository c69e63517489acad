#pragma once

#include "acoustics/engine/JobWrapper.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace quanvel::acoustics
{

// The worker threads of one engine: a JUCE thread pool plus a table of the
// jobs it holds, so that jobs can be waited for by handle.
class EnginePool
{
public:
    // threadCount -1 chooses automaticThreadCount of this machine.
    explicit EnginePool(int threadCount = -1);
    ~EnginePool();

    EnginePool(const EnginePool&) = delete;
    EnginePool& operator=(const EnginePool&) = delete;

    // One core is left free unless the processor has more logical processors
    // than physical cores; always at least one thread.
    static int automaticThreadCount(int physicalCores, int logicalProcessors);

    // A new job with its listener attached; null when it could not be made.
    std::unique_ptr<JobWrapper> createJob();
    // Gives the job to the worker threads, which delete it when it has ended.
    JobHandle addJob(std::unique_ptr<JobWrapper> wrapper);

    // Drops queued jobs and asks running ones to stop; waits up to
    // milliseconds for them (-1 without limit, 0 not at all).
    void removeAllJobs(int milliseconds);
    // Waits until the pool holds no job, or until milliseconds (-1 = no limit)
    // have passed since the call began.
    void waitForAll(int milliseconds);
    // Waits until the job has ended (completion included), or the limit passed.
    void waitForJob(JobHandle job, int milliseconds);

    int getNumThreads() const;
    int getNumJobs() const;
    // No job queued, running or still being wound up.
    bool idle() const;

    // Used by the jobs' listeners when a job has ended or been deleted.
    void removeJobEntry(JobHandle job);

private:
    bool holdsJob(JobHandle job) const;

    mutable std::recursive_timed_mutex lock;
    std::condition_variable_any jobEnded;
    // Declared before the pool: deleting the pool's remaining jobs removes their entries.
    std::map<JobHandle, std::unique_ptr<JobWrapper>> jobs;
    std::unique_ptr<juce::ThreadPool> pool;
};

} // namespace quanvel::acoustics
