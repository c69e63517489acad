#include "src/Utility/LargeBlocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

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

// Blocks of a few hundred KiB taken and freed over and over, as a software
// OpenGL driver does for every piece it draws, stay with the heap: freeing
// them does not shrink it, so taking them again does not grow it. (Under a
// sanitizer, which brings its own allocator, the heap never moves at all.)
TEST(LargeBlocksTest, BlocksFreedAgainAndAgainStayWithTheHeap)
{
    KeepLargeBlocksOutOfTheHeap();
    constexpr std::size_t kBlock = 300 * 1024, kBlocks = 20;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), 1, kBlock);
        }
        void* const taken = sbrk(0);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            std::free(*it);
        blocks.clear();
        EXPECT_EQ(sbrk(0), taken) << "round " << round;
    }
}
