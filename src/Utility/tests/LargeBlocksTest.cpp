#include "src/Utility/LargeBlocks.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace quanvel;

namespace {

std::mutex gate;
std::condition_variable opened;
bool released = false;
std::atomic<int> runs{0};
std::thread::id runner;

void blockingGiveBack()
{
    std::unique_lock<std::mutex> lock(gate);
    runner = std::this_thread::get_id();
    opened.wait(lock, [] { return released; });
    ++runs;
}

} // namespace

// The caller (the user-interface thread) never waits for the heaps to be
// trimmed, and a burst of requests during one trim costs one more trim, not
// one each.
TEST(LargeBlocksTest, GivingMemoryBackRunsElsewhereAndCoalesces)
{
    GiveFreeMemoryBack(&blockingGiveBack); // returns although the trim blocks
    GiveFreeMemoryBack(&blockingGiveBack);
    GiveFreeMemoryBack(&blockingGiveBack);
    {
        std::lock_guard<std::mutex> lock(gate);
        released = true;
    }
    opened.notify_all();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    EXPECT_NE(runner, std::this_thread::get_id());
    // The first request's run, then one for the two made while it ran; or a
    // single run when the task had not yet begun when they came.
    EXPECT_GE(runs.load(), 1);
    EXPECT_LE(runs.load(), 2);

    // The next request after that starts a run again.
    GiveFreeMemoryBack(&blockingGiveBack);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    EXPECT_LE(runs.load(), 3);
    EXPECT_GE(runs.load(), 2);
}
