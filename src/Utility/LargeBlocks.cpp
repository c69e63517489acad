#include "src/Utility/LargeBlocks.h"

#include <QThreadPool>

#include <atomic>
#include <cstdlib>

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

// Requests not yet served by a finished give-back; the request that finds
// none starts the pool task, which runs until it has served every request.
std::atomic<int> pendingRequests{0};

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
    if (pendingRequests.fetch_add(1) != 0)
        return;
    QThreadPool::globalInstance()->start([giveBack] {
        int served = pendingRequests.load();
        for (;;) {
            giveBack();
            // A request made while this ran frees what came after it.
            if (pendingRequests.compare_exchange_strong(served, 0))
                return;
        }
    });
}

} // namespace quanvel
