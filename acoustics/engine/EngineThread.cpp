/*
 * Keeps a dedicated thread between callers and the worker pool. addJob builds each job through the
 * pool, so its listener and handle exist from the start, and parks it in the pending list; run
 * moves pending jobs into the pool when notified and not paused. Waits cover both stages: pending
 * jobs are polled, and the pool's own wait covers the rest of the deadline. Destruction waits for
 * idle, stops the thread, then destroys leftover pending jobs before the pool.
 */
#include "acoustics/engine/EngineThread.h"

#include "acoustics/engine/EnginePool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace quanvel::acoustics
{

namespace
{
using Clock = std::chrono::steady_clock;
using PendingList = std::vector<std::unique_ptr<JobWrapper>>;

// Pending jobs are unknown to the pool, so waiting for them means polling.
constexpr auto pendingPoll = std::chrono::milliseconds(2);
// How long the destructor's stopThread waits for run to return.
constexpr int stopTimeoutMs = 5000;

Clock::time_point deadlineAfter(int milliseconds)
{
    return milliseconds < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
}

// -1 for no deadline, else the whole milliseconds left (at least 0).
int remainingMs(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    // A passed deadline gives a negative count; it is clamped to 0 so the pool's wait does not
    // read it as -1, no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}
} // namespace

class EngineThread::Impl : public juce::Thread
{
public:
    // The pool exists at once, but the thread starts only in ensureRunning.
    explicit Impl(int threadCount) : juce::Thread("engineThread"), pool(std::make_unique<EnginePool>(threadCount)) {}

    ~Impl() override
    {
        // Stopping first means run can no longer move pending jobs into the pool while both are
        // taken apart.
        stopThread(stopTimeoutMs);
        PendingList left;
        {
            std::lock_guard<std::recursive_timed_mutex> guard(pendingLock);
            left.swap(pending);
        }
        left.clear();
        // The pool goes last, once nothing can feed it.
        pool.reset();
    }

    void run() override
    {
        if (!pool)
            return;
        // The event is manual-reset, so it stays signalled and later waits in ensureRunning return
        // at once.
        started.signal();
        while (!threadShouldExit())
        {
            wait(-1);
            // While paused, jobs stay pending; resume notifies again to move them.
            if (threadShouldExit() || paused.load())
                continue;
            std::lock_guard<std::recursive_timed_mutex> guard(pendingLock);
            for (auto& wrapper : pending)
                pool->addJob(std::move(wrapper));
            pending.clear();
        }
    }

    void ensureRunning(bool waitUntilStarted)
    {
        if (isThreadRunning())
            return;
        startThread();
        // The isThreadRunning check skips the wait when startThread failed, as run would never
        // signal.
        if (waitUntilStarted && isThreadRunning())
            started.wait(-1);
    }

    // Drops every pending job; their function objects are destroyed outside the
    // lock, as they may hold anything.
    void dropPending()
    {
        // Declared before the guard, so the dropped jobs are destroyed after the lock is released.
        PendingList dropped;
        std::lock_guard<std::recursive_timed_mutex> guard(pendingLock);
        dropped.swap(pending);
    }

    bool hasPending(JobHandle job)
    {
        std::lock_guard<std::recursive_timed_mutex> guard(pendingLock);
        return std::any_of(pending.begin(), pending.end(), [job](const auto& w) { return w->handle() == job; });
    }

    // No job pending and none in the pool. Read under the pending lock, which
    // the thread holds while it moves jobs into the pool.
    bool idle()
    {
        std::lock_guard<std::recursive_timed_mutex> guard(pendingLock);
        return pending.empty() && pool->idle();
    }

    // Also sees the jobs that a completion queues while it runs. At shut-down,
    // pending jobs of a paused thread can never reach the pool, so they are
    // dropped instead of waited for.
    void waitUntilIdle(Clock::time_point deadline, bool dropWhilePaused)
    {
        for (;;)
        {
            // Dropped on every round, since a pause can come while this waits.
            if (dropWhilePaused && paused.load())
                dropPending();
            if (idle())
                return;
            const auto now = Clock::now();
            if (now >= deadline)
                return;
            // Sleeps no longer than the time left, so a deadline is not overshot by a full poll.
            std::this_thread::sleep_for(std::min<Clock::duration>(pendingPoll, deadline - now));
        }
    }

    std::atomic<bool> paused { false };
    std::unique_ptr<EnginePool> pool;
    juce::WaitableEvent started { true };
    std::recursive_timed_mutex pendingLock;
    PendingList pending;
};

EngineThread::EngineThread(int threadCount) : impl(std::make_unique<Impl>(threadCount)) {}

EngineThread::~EngineThread()
{
    // No limit, so every runnable job ends before the thread and pool are destroyed.
    impl->waitUntilIdle(Clock::time_point::max(), true);
    impl.reset();
}

JobHandle EngineThread::addJob(EngineJob job, JobCompletion completion)
{
    // Made by the pool so its handle and listener already exist when the caller gets the handle.
    auto wrapper = impl->pool->createJob();
    if (!wrapper)
        return 0;
    wrapper->setJob(std::move(job));
    if (completion)
        wrapper->setCompletion(std::move(completion));
    const JobHandle handle = wrapper->handle();
    {
        std::lock_guard<std::recursive_timed_mutex> guard(impl->pendingLock);
        impl->pending.push_back(std::move(wrapper));
    }
    // A paused thread leaves the job pending; otherwise the thread is started and woken to move
    // it.
    if (!impl->paused.load())
    {
        impl->ensureRunning(true);
        impl->notify();
    }
    return handle;
}

void EngineThread::resume()
{
    impl->ensureRunning(false);
    // exchange notifies only when the thread was paused, so a resume while running wakes nothing.
    if (impl->paused.exchange(false))
        impl->notify();
}

void EngineThread::pause() { impl->paused.store(true); }

void EngineThread::cancelAll() { cancelAll(0); }

void EngineThread::cancelAll(int milliseconds)
{
    // Pending jobs go first, so the thread cannot hand them to the pool after it has been cleared.
    impl->dropPending();
    impl->pool->removeAllJobs(milliseconds);
}

void EngineThread::waitForAll(int milliseconds) { impl->waitUntilIdle(deadlineAfter(milliseconds), false); }

void EngineThread::waitForJob(JobHandle job, int milliseconds)
{
    const auto deadline = deadlineAfter(milliseconds);
    while (impl->hasPending(job))
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        std::this_thread::sleep_for(std::min<Clock::duration>(pendingPoll, deadline - now));
    }
    // The pool gets what is left of the limit: with 100 ms and 30 ms spent pending, about 70 ms.
    impl->pool->waitForJob(job, remainingMs(deadline));
}

int EngineThread::getNumThreads() const { return impl->pool ? impl->pool->getNumThreads() : 0; }

bool EngineThread::hasJobs() const { return impl->pool && impl->pool->getNumJobs() > 0; }

} // namespace quanvel::acoustics
