// Processor identification and placement: the identification instruction, affinity, cache lines.
#pragma once

#include <cstdint>

struct CpuidRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Runs the identification instruction for a basic leaf; false when the processor has no such
// instruction or does not report that leaf.
bool cpuidRead(uint32_t leaf, CpuidRegs* out);

// A set of processor numbers, as large as the kernel's default set.
inline constexpr int kCpuMaskWords = 16;
inline constexpr int kCpuMaskBits = kCpuMaskWords * 64;
struct CpuMask {
    uint64_t words[kCpuMaskWords] = {};
};
inline bool cpuMaskHas(const CpuMask& m, int cpu) {
    return cpu >= 0 && cpu < kCpuMaskBits && ((m.words[cpu / 64] >> (cpu % 64)) & 1);
}
inline void cpuMaskAdd(CpuMask* m, int cpu) {
    if (cpu >= 0 && cpu < kCpuMaskBits) m->words[cpu / 64] |= uint64_t(1) << (cpu % 64);
}
int cpuMaskCount(const CpuMask& m);

// The processors the calling thread may run on (at start-up, the process's own set).
bool cpuGetAffinity(CpuMask* out);
// Restricts the calling thread to the set; other threads keep theirs.
bool cpuSetAffinity(const CpuMask& mask);
// Gives up the processor once, so that a thread just restricted moves where it may run.
void cpuYield();

// The number of physical cores the processors of the set run on, as the system's processor
// folder groups logical processors into cores (cpuFolder null: /sys/devices/system/cpu); 0 when
// the topology of one of them cannot be read.
int cpuCountCores(const CpuMask& among, const char* cpuFolder = nullptr);

// The largest line size of the data caches of processor 0, as the system's processor folder
// reports them (cpuFolder null: /sys/devices/system/cpu, then the C library's answer); 0 when
// nothing reports one.
int cpuDataCacheLineSize(const char* cpuFolder = nullptr);
