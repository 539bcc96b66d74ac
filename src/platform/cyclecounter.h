// The processor's cycle counter and its nominal clock, for profiling.
#pragma once

#include <cstdint>

// The time-stamp counter where the processor has one (x86-64), else a monotonic count of
// nanoseconds. Only differences between readings mean anything.
uint64_t cycleCounterRead();
// The processor clock the system reports, in whole megahertz ("cpu MHz" of the first
// processor in /proc/cpuinfo, or of cpuinfoPath), rounded; 0 when it reports none.
uint32_t cpuReportedMHz(const char* cpuinfoPath = nullptr);
