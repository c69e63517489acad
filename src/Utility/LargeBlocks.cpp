#include "src/Utility/LargeBlocks.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quanvel {

namespace {

void trimHeaps()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// A thread of its own while there is memory to give back: requests made
// while it runs are served together by one more run after it, and it ends
// when none is left.
class MemoryGiver
{
public:
    ~MemoryGiver() { finish(); }

    void request(void (*giveBack)())
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = giveBack;
        if (running_)
            return;
        // Ended already: it has left the lock for good.
        if (thread_.joinable())
            thread_.join();
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }

    void finish()
    {
        std::thread ending;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending = std::move(thread_);
        }
        if (ending.joinable())
            ending.join();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (pending_) {
            void (*giveBack)() = std::exchange(pending_, nullptr);
            lock.unlock();
            giveBack();
            lock.lock();
        }
        running_ = false;
    }

    std::mutex mutex_;
    void (*pending_)() = nullptr;
    bool running_ = false;
    std::thread thread_;
};

MemoryGiver& giver()
{
    static MemoryGiver instance;
    return instance;
}

} // namespace

void KeepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Setting the size at all keeps glibc from moving it.
    constexpr int kLargeBlockBytes = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // Which also keeps the free memory at a heap's top given back from
    // 128 KiB on: a frame of many maps, whose driver frees a few hundred KiB
    // after every piece it draws, then shrank the heap and grew it again
    // (its pages faulted in afresh) for each piece. What is kept is given
    // back after a rebuild of every map (GiveFreeMemoryBack).
    constexpr int kKeptAtTopBytes = 32 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeptAtTopBytes);
#endif
}

void GiveFreeMemoryBack()
{
    GiveFreeMemoryBack(&trimHeaps);
}

void GiveFreeMemoryBack(void (*giveBack)())
{
    giver().request(giveBack);
}

void FinishGivingMemoryBack()
{
    giver().finish();
}

} // namespace quanvel
