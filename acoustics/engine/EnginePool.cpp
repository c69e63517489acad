#include "acoustics/engine/EnginePool.h"

#include "acoustics/engine/ThreadPoolListener.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

namespace quanvel::acoustics
{

namespace
{
using Clock = std::chrono::steady_clock;

// Longest single sleep of the waits: the JUCE pool does not tell us when it
// has dropped a job from its own list, so that list is polled this often.
constexpr auto pollInterval = std::chrono::milliseconds(2);

Clock::time_point deadlineAfter(int milliseconds)
{
    return milliseconds < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
}
} // namespace

int EnginePool::automaticThreadCount(int physicalCores, int logicalProcessors)
{
    const int n = physicalCores < logicalProcessors ? physicalCores : physicalCores - 1;
    return std::max(1, n);
}

EnginePool::EnginePool(int threadCount)
{
    const int n = threadCount == -1
                      ? automaticThreadCount(juce::SystemStats::getNumPhysicalCpus(), juce::SystemStats::getNumCpus())
                      : std::max(1, threadCount);
    pool = std::make_unique<juce::ThreadPool>(n);
}

EnginePool::~EnginePool()
{
    // The JUCE pool interrupts and deletes what it still holds; the listeners
    // of those jobs clear their table entries while the table still exists.
    pool.reset();
    jobs.clear();
}

std::unique_ptr<JobWrapper> EnginePool::createJob()
{
    try
    {
        auto job = std::make_unique<JobWrapper::Impl>();
        job->setListener(std::make_unique<ThreadPoolListener>(this, job->handle()));
        return std::make_unique<JobWrapper>(std::move(job));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

JobHandle EnginePool::addJob(std::unique_ptr<JobWrapper> wrapper)
{
    if (!wrapper)
        return 0;
    const JobHandle handle = wrapper->handle();
    std::lock_guard<std::recursive_timed_mutex> guard(lock);
    auto* job = wrapper->releaseJob();
    if (!job)
        return 0;
    // The entry exists before the job can run, so the job's end always finds it.
    jobs[handle] = std::move(wrapper);
    pool->addJob(job, true);
    return handle;
}

void EnginePool::removeAllJobs(int milliseconds)
{
    // Not under our lock: the jobs that end meanwhile need it to leave the table.
    pool->removeAllJobs(true, milliseconds);
}

bool EnginePool::holdsJob(JobHandle job) const { return jobs.find(job) != jobs.end(); }

void EnginePool::waitForAll(int milliseconds)
{
    const auto deadline = deadlineAfter(milliseconds);
    std::unique_lock<std::recursive_timed_mutex> guard(lock);
    while (!idle())
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        jobEnded.wait_until(guard, std::min(deadline, now + pollInterval));
    }
}

void EnginePool::waitForJob(JobHandle job, int milliseconds)
{
    const auto deadline = deadlineAfter(milliseconds);
    std::unique_lock<std::recursive_timed_mutex> guard(lock);
    while (holdsJob(job))
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        jobEnded.wait_until(guard, std::min(deadline, now + pollInterval));
    }
}

int EnginePool::getNumThreads() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock);
    return pool ? pool->getNumThreads() : 0;
}

int EnginePool::getNumJobs() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock);
    return pool ? pool->getNumJobs() : 0;
}

bool EnginePool::idle() const
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock);
    return jobs.empty() && (!pool || pool->getNumJobs() == 0);
}

void EnginePool::removeJobEntry(JobHandle job)
{
    std::unique_ptr<JobWrapper> entry;
    {
        std::lock_guard<std::recursive_timed_mutex> guard(lock);
        auto it = jobs.find(job);
        if (it == jobs.end())
            return;
        entry = std::move(it->second);
        jobs.erase(it);
    }
    jobEnded.notify_all();
}

} // namespace quanvel::acoustics
