#include "src/Utility/LargeBlocks.h"

#include <condition_variable>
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

// One thread of its own, started at the first request and joined at exit:
// requests made while it gives memory back are served together by one more
// run after it.
class MemoryGiver
{
public:
    ~MemoryGiver()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    void request(void (*giveBack)())
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pending_ = giveBack;
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (stopping_)
                return;
            void (*giveBack)() = std::exchange(pending_, nullptr);
            lock.unlock();
            giveBack();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    void (*pending_)() = nullptr;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

void KeepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Setting the size at all keeps glibc from moving it.
    constexpr int kLargeBlockBytes = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

void GiveFreeMemoryBack()
{
    GiveFreeMemoryBack(&trimHeaps);
}

void GiveFreeMemoryBack(void (*giveBack)())
{
    static MemoryGiver giver;
    giver.request(giveBack);
}

} // namespace quanvel
