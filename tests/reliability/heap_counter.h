#pragma once
// Live heap bytes of the program's C++ allocations. heap_counter.cpp replaces
// the global operator new and delete (every form) with ones that keep a
// running total of the usable size of the blocks in use; the programs that
// link it (the soak test and sandblobs-soak) read the total at any moment.

#include <cstdint>

namespace sb::reliability {

/// Bytes in blocks from operator new that are not deleted yet.
int64_t LiveHeapBytes();

/// Resident set size and its peak (VmRSS and VmHWM), KiB; 0 if unknown.
int64_t ResidentKiB();
int64_t PeakResidentKiB();
/// Bytes the C allocator has handed out and not taken back (all arenas:
/// every malloc, C++ and the GL driver's alike).
int64_t MallocInUseBytes();

}  // namespace sb::reliability
