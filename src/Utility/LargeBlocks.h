#pragma once

namespace quanvel {

// Large blocks (an SPL map's points and results, the engine's buffers for
// them) are taken from the system and given back to it when freed, from
// glibc's default size of 128 KiB on. Left to itself, glibc raises that size
// to the largest block freed so far; such blocks then come from the threads'
// heaps, where the maps of every rebuild leave holes that stay resident, and
// the process grows with each resolution change although no more memory is
// live. Call once at start-up, before other threads run; elsewhere than glibc
// it does nothing.
void KeepLargeBlocksOutOfTheHeap();

// Gives the free memory of every thread's heap back to the system, as at the
// end of a rebuild of all maps, when the old maps' smaller blocks are free.
void GiveFreeMemoryBack();

} // namespace quanvel
