#include "src/Utility/LargeBlocks.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quanvel {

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
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace quanvel
