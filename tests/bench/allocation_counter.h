#pragma once
// Counts heap allocations made through operator new in the benchmark executable, so a benchmark
// can report allocations per iteration beside its time.

#include <cstdint>

namespace engine::bench {

/// Allocations made by this process so far (all threads).
uint64_t AllocationCount();

}  // namespace engine::bench
