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

// What the runs did: each test starts from its own, so that the test passes
// when it is repeated in one process.
struct Runs
{
    bool released = false;
    int started = 0;
    int finished = 0;
    std::thread::id runner;
};
Runs runs;

// Holds each run until the test releases the gate.
void blockingGiveBack()
{
    std::unique_lock<std::mutex> lock(gate);
    runs.runner = std::this_thread::get_id();
    ++runs.started;
    changed.notify_all();
    changed.wait(lock, [] { return runs.released; });
    ++runs.finished;
    changed.notify_all();
}

void release()
{
    {
        const std::lock_guard<std::mutex> lock(gate);
        runs.released = true;
    }
    changed.notify_all();
}

// A test that stops early still lets its blocked run end.
struct ReleaseAtEnd
{
    ~ReleaseAtEnd()
    {
        release();
        FinishGivingMemoryBack();
    }
};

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
    FinishGivingMemoryBack(); // no run of an earlier test is left
    {
        const std::lock_guard<std::mutex> lock(gate);
        runs = Runs{};
    }
    const ReleaseAtEnd releaseAtEnd;
    GiveFreeMemoryBack(&blockingGiveBack); // returns although the run blocks
    ASSERT_TRUE(waitFor([] { return runs.started == 1; }));
    EXPECT_NE(runs.runner, std::this_thread::get_id());
    GiveFreeMemoryBack(&blockingGiveBack);
    GiveFreeMemoryBack(&blockingGiveBack);
    release();
    ASSERT_TRUE(waitFor([] { return runs.finished == 2; }));

    // A request after that starts a run again.
    GiveFreeMemoryBack(&blockingGiveBack);
    FinishGivingMemoryBack();
    EXPECT_EQ(runs.started, 3);
    EXPECT_EQ(runs.finished, 3);
}
