/*
 * Tests of EngineThread, a pool of threads that runs jobs, and of EnginePool's choice of thread
 * count. A job receives a cancellation flag and may carry a completion, which runs on the job's
 * own thread. While the pool is paused, new jobs wait outside it. cancelAll drops the waiting jobs
 * and sets the flag of the running ones. Destruction waits for running jobs and drops those that
 * can never run. The tests also cover failures, which are logged, and callers working from several
 * threads at once.
 */
#include "acoustics/engine/EnginePool.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/tests/CapturingLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace quanvel::acoustics;

namespace
{

// Waits (generously) until pred holds; false when it never did.
template <typename Pred>
bool eventually(Pred pred, std::chrono::seconds limit = std::chrono::seconds(20))
{
    // The deadline is fixed once; pred is asked every millisecond and may already hold on the
    // first check.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool logged(const quanvel::acoustics::testing::CapturingLogger& logger, const char* text)
{
    // All captured messages are joined, so the text is found in whichever message holds it.
    return logger.messages.joinIntoString("\n").contains(text);
}

// A job that runs until it is cancelled or released.
struct BlockingJob
{
    // Set once the job body has begun, so a test can act while the job is surely running.
    std::atomic<bool> started { false };
    // The test sets this to end the job without cancelling it.
    std::atomic<bool> release { false };
    // Records whether cancellation, rather than release, ended the loop.
    std::atomic<bool> sawCancel { false };

    EngineJob job()
    {
        return [this](std::atomic<bool>& cancelled) {
            started = true;
            while (!cancelled.load() && !release.load())
                std::this_thread::yield();
            sawCancel = cancelled.load();
        };
    }
};

} // namespace

TEST(EnginePool, AutomaticThreadCountLeavesACoreFreeWithoutHyperThreading)
{
    struct Case
    {
        int physical, logical, expected;
    };
    // A logical count above the physical one keeps every physical core (4, 8 gives 4); otherwise
    // one core is left free (4, 4 gives 3), but never fewer than one thread (1, 1 and 0, 0 both
    // give 1).
    const Case cases[] = { { 4, 8, 4 }, { 4, 4, 3 }, { 1, 1, 1 }, { 2, 2, 1 }, { 0, 0, 1 }, { 6, 12, 6 } };
    for (const auto& c : cases)
        EXPECT_EQ(EnginePool::automaticThreadCount(c.physical, c.logical), c.expected)
            << c.physical << " physical, " << c.logical << " logical";
}

TEST(EngineThread, ThreadCountIsAtLeastOne)
{
    EXPECT_EQ(EngineThread(3).getNumThreads(), 3);
    // Zero threads are raised to one.
    EXPECT_EQ(EngineThread(0).getNumThreads(), 1);
    // The default constructor takes the automatic count from the machine's physical and logical
    // processor counts.
    EXPECT_EQ(EngineThread().getNumThreads(),
              EnginePool::automaticThreadCount(juce::SystemStats::getNumPhysicalCpus(), juce::SystemStats::getNumCpus()));
}

TEST(EngineThread, CompletionRunsOnTheJobsThreadBeforeWaitForJobReturns)
{
    EngineThread engine(2);
    std::thread::id jobThread, completionThread;
    std::atomic<bool> completed { false };
    const auto handle = engine.addJob([&](std::atomic<bool>&) { jobThread = std::this_thread::get_id(); },
                                      [&] {
                                          completionThread = std::this_thread::get_id();
                                          completed = true;
                                      });
    ASSERT_NE(handle, 0u);
    // A limit of -1 waits with no time limit, as every test here uses it.
    engine.waitForJob(handle, -1);
    EXPECT_TRUE(completed.load());
    // The completion runs on the job's own pool thread, not on the caller's.
    EXPECT_EQ(jobThread, completionThread);
    EXPECT_NE(jobThread, std::this_thread::get_id());

    // Waiting again for the finished job, or for a handle never given out, returns at once.
    engine.waitForJob(handle, -1);
    // A handle offset by a million was never issued.
    engine.waitForJob(handle + 1000000, -1);
    EXPECT_FALSE(engine.hasJobs());
}

TEST(EngineThread, HandlesAreDistinct)
{
    EngineThread engine(2);
    std::vector<JobHandle> handles;
    for (int i = 0; i < 50; ++i)
    {
        handles.push_back(engine.addJob([](std::atomic<bool>&) {}));
        // Each job has finished before the next is added, so distinct handles show that finished
        // handles are not given out again.
        engine.waitForJob(handles.back(), -1);
    }
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
}

TEST(EngineThread, JobAddedWhilePausedRunsAfterResume)
{
    EngineThread engine(2);
    engine.pause();
    std::atomic<int> runs { 0 };
    const auto handle = engine.addJob([&](std::atomic<bool>&) { ++runs; });
    EXPECT_NE(handle, 0u);
    EXPECT_FALSE(engine.hasJobs()); // pending jobs are not the pool's
    engine.waitForJob(handle, 50);  // the limit passes silently
    EXPECT_EQ(runs.load(), 0);

    engine.resume();
    engine.waitForJob(handle, -1);
    EXPECT_EQ(runs.load(), 1);
}

TEST(EngineThread, PauseKeepsNewJobsButLetsPoolJobsFinish)
{
    EngineThread engine(2);
    BlockingJob first;
    const auto a = engine.addJob(first.job());
    // The pause must come after the first job is running, to show that pausing does not stop it.
    ASSERT_TRUE(eventually([&] { return first.started.load(); }));
    engine.pause();
    std::atomic<int> secondRuns { 0 };
    const auto b = engine.addJob([&](std::atomic<bool>&) { ++secondRuns; });
    first.release = true;
    engine.waitForJob(a, -1);
    EXPECT_FALSE(first.sawCancel.load());
    // b was added after the pause, so it is still waiting and the 50 ms limit runs out.
    engine.waitForJob(b, 50);
    EXPECT_EQ(secondRuns.load(), 0);
    engine.resume();
    engine.waitForAll(-1);
    EXPECT_EQ(secondRuns.load(), 1);
}

TEST(EngineThread, CancelAllWhilePausedDropsPendingJobsAndTheirCompletions)
{
    EngineThread engine(2);
    engine.pause();
    std::atomic<int> runs { 0 }, completions { 0 };
    auto held = std::make_shared<int>(7);
    for (int i = 0; i < 5; ++i)
        engine.addJob([&runs, held](std::atomic<bool>&) { ++runs; }, [&completions] { ++completions; });
    // One reference from the test plus one per waiting job: each waiting job holds its own copy of
    // the function.
    EXPECT_EQ(held.use_count(), 6);
    engine.cancelAll();
    EXPECT_EQ(held.use_count(), 1); // the dropped jobs' function objects are gone
    engine.resume();
    engine.waitForAll(-1);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(completions.load(), 0);
}

TEST(EngineThread, CancelledRunningJobGetsNoCompletion)
{
    EngineThread engine(2);
    BlockingJob blocking;
    std::atomic<bool> completed { false };
    const auto handle = engine.addJob(blocking.job(), [&] { completed = true; });
    ASSERT_TRUE(eventually([&] { return blocking.started.load(); }));
    EXPECT_TRUE(engine.hasJobs());
    engine.cancelAll(-1); // returns only when the interrupted job has stopped
    EXPECT_TRUE(blocking.sawCancel.load());
    engine.waitForJob(handle, -1);
    EXPECT_FALSE(completed.load());
    // hasJobs is polled because the pool may note the stopped job shortly after cancelAll returns.
    EXPECT_TRUE(eventually([&] { return !engine.hasJobs(); }));

    // The engine keeps working after a cancellation.
    std::atomic<bool> later { false };
    engine.waitForJob(engine.addJob([&](std::atomic<bool>&) { later = true; }), -1);
    EXPECT_TRUE(later.load());
}

TEST(EngineThread, WaitForAllOnAnIdleEngineReturns)
{
    EngineThread engine(2);
    // On an idle pool both a time limit and an unlimited wait return.
    engine.waitForAll(250);
    engine.waitForAll(-1);
    EXPECT_FALSE(engine.hasJobs());
}

TEST(EngineThread, WaitForAllIncludesJobsQueuedByCompletions)
{
    EngineThread engine(2);
    std::atomic<bool> followUpRan { false };
    engine.addJob([](std::atomic<bool>&) {},
                  [&] { engine.addJob([&](std::atomic<bool>&) { followUpRan = true; }); });
    engine.waitForAll(-1);
    EXPECT_TRUE(followUpRan.load());
}

TEST(EngineThread, ThrowingJobIsLoggedAndDoesNotEndTheProcess)
{
    quanvel::acoustics::testing::CapturingLogger logger;
    EngineThread engine(2);
    std::atomic<bool> completed { false };
    const auto failing = engine.addJob([](std::atomic<bool>&) { throw std::runtime_error("boom in job"); },
                                       [&] { completed = true; });
    engine.waitForJob(failing, -1);
    EXPECT_FALSE(completed.load()); // a failed job has no result to complete
    EXPECT_TRUE(logged(logger, "Exception boom in job"));

    // A completion that throws something other than an exception object is logged as unknown.
    engine.waitForJob(engine.addJob([](std::atomic<bool>&) {}, [] { throw 42; }), -1);
    EXPECT_TRUE(logged(logger, "Unknown exception"));

    // An empty EngineJob throws std::bad_function_call when called, and the log must name it.
    engine.waitForJob(engine.addJob(EngineJob {}), -1);
    EXPECT_TRUE(logged(logger, "bad_function_call"));

    std::atomic<bool> ran { false };
    // After three failures the pool still runs jobs.
    engine.waitForJob(engine.addJob([&](std::atomic<bool>&) { ran = true; }), -1);
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(engine.hasJobs());
}

TEST(EngineThread, DestroyingAPausedThreadDropsJobsThatCanNeverRun)
{
    std::atomic<int> runs { 0 };
    auto held = std::make_shared<int>(1);
    {
        EngineThread engine(2);
        // This covers a pool that ran before pausing; the second block covers one that was never
        // resumed.
        engine.resume();
        engine.pause();
        for (int i = 0; i < 3; ++i)
            engine.addJob([&runs, held](std::atomic<bool>&) { ++runs; });
    }
    EXPECT_EQ(runs.load(), 0);
    // A count of one shows that the dropped jobs' function objects were destroyed with the engine.
    EXPECT_EQ(held.use_count(), 1);

    // Never started at all.
    {
        EngineThread engine(2);
        engine.pause();
        engine.addJob([&runs](std::atomic<bool>&) { ++runs; });
    }
    EXPECT_EQ(runs.load(), 0);
}

TEST(EngineThread, DestructionDropsJobsThatARunningCompletionQueuesAfterPausing)
{
    std::atomic<bool> firstDone { false }, followUpRan { false };
    {
        EngineThread engine(2);
        engine.addJob([](std::atomic<bool>&) {},
                      [&] {
                          // Pausing before adding leaves the follow-up waiting when destruction
                          // begins. The destructor must let the running completion end but must
                          // drop the follow-up.
                          engine.pause();
                          engine.addJob([&](std::atomic<bool>&) { followUpRan = true; });
                          firstDone = true;
                      });
    }
    EXPECT_TRUE(firstDone.load());
    EXPECT_FALSE(followUpRan.load());
}

TEST(EngineThread, DestructionWaitsForRunningJobs)
{
    std::atomic<bool> finished { false };
    {
        EngineThread engine(2);
        std::atomic<bool> started { false };
        engine.addJob([&](std::atomic<bool>&) {
            started = true;
            // The sleep keeps the job running while the engine is being destroyed.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
        });
        ASSERT_TRUE(eventually([&] { return started.load(); }));
    }
    EXPECT_TRUE(finished.load());
}

TEST(EngineThread, ManyCallersManyJobs)
{
    EngineThread engine(3);
    std::atomic<int> runs { 0 }, completions { 0 };
    std::vector<std::thread> callers;
    // Four callers add 200 jobs each, 800 in all. Matching completion counts show that each
    // completion ran once, and waiting on every fiftieth job mixes waits into the adding.
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
            {
                const auto h = engine.addJob([&](std::atomic<bool>&) { ++runs; }, [&] { ++completions; });
                if (i % 50 == 0)
                    engine.waitForJob(h, -1);
            }
        });
    for (auto& c : callers)
        c.join();
    engine.waitForAll(-1);
    EXPECT_EQ(runs.load(), 800);
    EXPECT_EQ(completions.load(), 800);
    EXPECT_FALSE(engine.hasJobs());
}

TEST(EngineThread, CancelWhileCallersAddAndPause)
{
    // Exercises pause, resume, cancel and add from several threads at once; the
    // engine must neither deadlock nor lose track of a job.
    EngineThread engine(2);
    std::atomic<bool> stop { false };
    std::atomic<int> runs { 0 };
    // Every job holds a copy of the token until it is destroyed, run or
    // dropped. The adder keeps a few hundred alive at most: a starved toggler
    // on a busy machine must not let it queue jobs without end.
    const auto token = std::make_shared<int>(0);
    std::thread adder([&] {
        while (!stop.load())
        {
            // The count includes the test's own reference, so fewer than 300 jobs hold the token
            // at any time.
            if (token.use_count() > 300)
            {
                std::this_thread::yield();
                continue;
            }
            engine.addJob([&runs, token](std::atomic<bool>& cancelled) {
                // A cancelled job stops early but still counts as a run, so runs is not checked
                // against the number of jobs added.
                for (int i = 0; i < 100 && !cancelled.load(); ++i)
                    std::this_thread::yield();
                ++runs;
            });
        }
    });
    std::thread toggler([&] {
        for (int i = 0; i < 50; ++i)
        {
            engine.pause();
            // Alternates between a cancellation that does not wait and one that waits for the
            // running jobs to stop.
            engine.cancelAll(i % 2 == 0 ? 0 : -1);
            engine.resume();
        }
    });
    toggler.join();
    stop = true;
    adder.join();
    engine.waitForAll(-1);
    EXPECT_FALSE(engine.hasJobs());
    // Run, dropped or cancelled, every job's function object has been destroyed once the pool is
    // idle.
    EXPECT_EQ(token.use_count(), 1) << "every job was run or dropped, and destroyed";
}
