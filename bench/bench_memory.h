// Peak-memory measurement of the benchmarks: the rise of the resident set's
// high-water mark over a measured call.
#pragma once

namespace belune_bench {

// "VmRSS" or "VmHWM" of /proc/self/status, in bytes (0 when unknown).
double procStatus(const char* key);

// Resets the high-water mark of the resident set; false when not possible.
// Freed memory is handed back to the system first, so that a measured call
// cannot hide its allocations in pages that an earlier call left resident.
bool resetPeak();

} // namespace belune_bench
