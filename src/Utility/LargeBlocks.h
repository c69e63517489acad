#pragma once

namespace quanvel {

// Large blocks (an SPL map's points and results, the engine's buffers for
// them) are taken from the system and given back to it when freed, from
// 1 MiB on. Left to itself, glibc raises that size to the largest block freed
// so far; such blocks then come from the threads' heaps, where the maps of
// every rebuild leave holes that stay resident, and the process grows with
// each resolution change although no more memory is live. Smaller blocks stay
// in the heaps: a software OpenGL driver takes and frees blocks of a few
// hundred KiB for every piece it draws, and mapping each one afresh (its
// pages faulted in and cleared, then unmapped on every processor) made up a
// third of a frame; for the same reason up to 32 MiB of free memory stays at
// the top of each heap rather than going back at every free. Call once at
// start-up, before other threads run; elsewhere than glibc it does nothing.
void KeepLargeBlocksOutOfTheHeap();

// Gives the free memory of every thread's heap back to the system, as at the
// end of a rebuild of all maps, when the old maps' smaller blocks are free.
// That takes tens of milliseconds, longer than a frame, so it runs on a
// thread of its own and the caller does not wait; requests made while it
// runs are served together by one more run after it.
void GiveFreeMemoryBack();

// The same with another way of giving the memory back.
void GiveFreeMemoryBack(void (*giveBack)());

// Waits until the memory asked for is given back and its thread has ended.
void FinishGivingMemoryBack();

} // namespace quanvel
