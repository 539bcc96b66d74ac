// Processor information: usable and real processor counts, hyper-threading and the cache line.
#pragma once

#include "platform/cpuid.h"

#include <cstdint>

// Processors in the process's affinity set; computed once.
int getNumUsableProcessors();
// True when a processor of the affinity set is the second logical processor of a
// hyper-threaded core. Moves the calling thread over each usable processor and back.
bool cpuHyperThreadingActive();
// The usable processors, halved when hyper-threading is active and more than one is usable;
// computed once.
int getNumRealProcessors();
// The largest line size of the data caches; 64 when the system reports none. Computed once.
int cpuCacheLineSize();

// Non-zero (the hyper-threading feature bit) only for a "GenuineIntel" processor of family 15
// or of a non-zero extended family that reports the bit.
int cpuHTSupported();
// The initial APIC id of the processor the calling thread runs on; 0xFF without support.
int cpuApicId();

// What the processor and the system report, replaceable by tests.
struct CpuProbe {
    bool (*cpuid)(uint32_t leaf, CpuidRegs* out);
    bool (*getAffinity)(CpuMask* out);
    bool (*setAffinity)(const CpuMask& mask);
    void (*yield)();
    int (*dataCacheLineSize)();
};
// Replaces the probe (null: the real one) and forgets the computed counts.
void cpuSetProbeForTest(const CpuProbe* probe);
