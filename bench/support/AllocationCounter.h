// Counts heap allocations made by this program, so benchmarks can report allocations per frame.
#pragma once
#include <cstdint>

namespace bench {

/// Allocations made since the program started (every operator new, on any thread).
uint64_t AllocationCount();

} // namespace bench
