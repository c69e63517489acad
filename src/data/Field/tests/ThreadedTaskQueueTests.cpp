/*
 * Tests ThreadedTaskQueue, which runs posted tasks off the caller's thread and hands each pair's
 * completion back to whoever calls ProcessCompleted, in posting order. The cases cover pairs with
 * an empty task or completion, the per-call limit of ProcessCompleted, a task that throws, and
 * Stop while a task is running.
 */
#include "src/data/ThreadedTaskQueue.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quanvel {
namespace {

// Collects completions in order on the test's thread.
struct Completions
{
    std::vector<int> order;
    // Runs the queue's completions until count have run (generous limit).
    bool collect(ThreadedTaskQueue& queue, std::size_t count, int perCall = 100)
    {
        // Returns true only when exactly count completions ran; it gives up after 30 s, so a lost
        // completion fails the test instead of hanging it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (order.size() < count && std::chrono::steady_clock::now() < until) {
            queue.ProcessCompleted(perCall);
            if (order.size() < count)
                std::this_thread::yield();
        }
        return order.size() == count;
    }
};

TEST(ThreadedTaskQueue, CompletionsRunInPostingOrderOnTheCollectingThread)
{
    ThreadedTaskQueue queue;
    Completions done;
    std::mutex taskLock;
    std::vector<int> tasksRun;
    const auto me = std::this_thread::get_id();
    bool allOnCaller = true;
    for (int i = 0; i < 6; ++i) {
        // Every third pair has no task and still completes in its turn.
        std::function<void()> task;
        if (i % 3 != 1)
            task = [&, i] {
                std::lock_guard<std::mutex> guard(taskLock);
                tasksRun.push_back(i);
            };
        queue.Post(task, [&, i] {
            allOnCaller = allOnCaller && std::this_thread::get_id() == me;
            done.order.push_back(i);
        });
    }
    // A pair with an empty completion adds nothing to the order.
    queue.Post([] {}, nullptr);
    queue.Start();
    // A second Start is expected to change nothing.
    queue.Start();
    ASSERT_TRUE(done.collect(queue, 6));
    EXPECT_EQ(done.order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(allOnCaller);
    queue.Stop();
    // Read after Stop, which the last test shows waits for a running task; tasks are expected to
    // have run in posting order.
    EXPECT_EQ(tasksRun, (std::vector<int>{0, 2, 3, 5}));
}

TEST(ThreadedTaskQueue, CollectsAtMostTheGivenNumberAndEmptyCompletionsCount)
{
    ThreadedTaskQueue queue;
    std::vector<int> order;
    // Every 50th pair (49, 99, 149) has an empty completion.
    for (int i = 0; i < 150; ++i)
        queue.Post(nullptr, i % 50 == 49 ? std::function<void()>() : [&order, i] { order.push_back(i); });
    // ProcessOne runs the empty tasks on this thread with no Start; the loop ends when none is
    // left.
    while (queue.ProcessOne()) {
    }
    // Empty completions count towards the limit: this call takes 0..99, of which 49 and 99 are
    // empty, giving 98 entries ending at 98; the next takes 100..149 less 149, giving 147 entries
    // ending at 148.
    queue.ProcessCompleted(100);
    EXPECT_EQ(order.size(), 98u);
    EXPECT_EQ(order.back(), 99 - 1);
    queue.ProcessCompleted(100);
    EXPECT_EQ(order.size(), 147u);
    EXPECT_EQ(order.back(), 148);
}

TEST(ThreadedTaskQueue, AThrowingTaskIsLoggedLosesItsCompletionAndTheNextRuns)
{
    test::LogCapture log;
    ThreadedTaskQueue queue;
    Completions done;
    // The throwing task's completion is dropped, the next pair's completion still runs, and the
    // message is logged once with the worker's location.
    queue.Post([] { throw std::runtime_error("tessellation failed"); }, [&] { done.order.push_back(0); });
    queue.Post(nullptr, [&] { done.order.push_back(1); });
    queue.Start();
    ASSERT_TRUE(done.collect(queue, 1));
    EXPECT_EQ(done.order, std::vector<int>{1});
    queue.Stop();
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Exception tessellation failed occurred @ 'src/data/ThreadedTaskQueue::TaskProcessor() Line 75'"),
              1);
}

TEST(ThreadedTaskQueue, StopWaitsForARunningTask)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    bool finished = false;
    {
        ThreadedTaskQueue queue;
        queue.Post(
            [&] {
                std::unique_lock<std::mutex> guard(lock);
                started = true;
                changed.notify_all();
                changed.wait(guard, [&] { return release; });
                finished = true;
            },
            nullptr);
        queue.Start();
        {
            std::unique_lock<std::mutex> guard(lock);
            // Stop is only called once the task is running and blocked on release.
            changed.wait(guard, [&] { return started; });
        }
        // Release comes from another thread, so Stop starts while the task is still waiting.
        std::thread releaser([&] {
            std::lock_guard<std::mutex> guard(lock);
            release = true;
            changed.notify_all();
        });
        queue.Stop();
        releaser.join();
        // finished being set after Stop means Stop waited for the task; the second Stop and the
        // destructor then meet an already stopped queue.
        EXPECT_TRUE(finished);
        queue.Stop();
    }
}

} // namespace
} // namespace quanvel
