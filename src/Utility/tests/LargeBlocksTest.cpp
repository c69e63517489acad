#include "src/Utility/LargeBlocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace quanvel;

namespace {

std::mutex gate;
std::condition_variable changed;
bool released = false;
int started = 0;
int finished = 0;
std::thread::id runner;

// Holds each run until the test releases the gate.
void blockingGiveBack()
{
    std::unique_lock<std::mutex> lock(gate);
    runner = std::this_thread::get_id();
    ++started;
    changed.notify_all();
    changed.wait(lock, [] { return released; });
    ++finished;
    changed.notify_all();
}

bool waitFor(const std::function<bool()>& condition)
{
    std::unique_lock<std::mutex> lock(gate);
    return changed.wait_for(lock, std::chrono::seconds(30), condition);
}

} // namespace

// The caller (the user-interface thread) never waits for the heaps to be
// given back, and the requests made during one run cost one more run, not
// one each.
TEST(LargeBlocksTest, GivingMemoryBackRunsElsewhereAndCoalesces)
{
    GiveFreeMemoryBack(&blockingGiveBack); // returns although the run blocks
    ASSERT_TRUE(waitFor([] { return started == 1; }));
    EXPECT_NE(runner, std::this_thread::get_id());
    GiveFreeMemoryBack(&blockingGiveBack);
    GiveFreeMemoryBack(&blockingGiveBack);
    {
        const std::lock_guard<std::mutex> lock(gate);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(waitFor([] { return finished == 2; }));

    // A request after that starts a run again.
    GiveFreeMemoryBack(&blockingGiveBack);
    FinishGivingMemoryBack();
    EXPECT_EQ(started, 3);
    EXPECT_EQ(finished, 3);
}
