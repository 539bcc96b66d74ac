// Processor information: usable and real processor counts, hyper-threading, the vector-instruction
// features and the cache line.
#pragma once

#include "platform/cpuid.h"

#include <cstdint>

// Processors in the process's affinity set; computed once.
int getNumUsableProcessors();
// True when two usable processors are logical processors of one core, as the system's
// processor topology tells (false when it tells nothing).
bool cpuHyperThreadingActive();
// The usable processors, halved when hyper-threading is active and more than one is usable;
// computed once.
int getNumRealProcessors();
// The largest line size of the data caches; 64 when the system reports none. Computed once.
int cpuCacheLineSize();

// The identification instruction's own answers, kept for the system report. Non-zero (the
// hyper-threading feature bit) only for a "GenuineIntel" processor of family 15 or of a
// non-zero extended family that reports the bit; 0 when the instruction cannot answer.
int cpuHasHyperThreading();
// Logical processors per package as the processor reports them; 1 without hyper-threading.
int cpuLogicalPerPackage();
// The initial APIC id of the processor the calling thread runs on; 0xFF without hyper-threading.
int cpuInitialApicId();

// The vector-instruction features of identification leaf 1, one bit each.
inline constexpr uint32_t kCpuFeatureSse = 1u << 0;
inline constexpr uint32_t kCpuFeatureSse2 = 1u << 1;
inline constexpr uint32_t kCpuFeatureSse3 = 1u << 2;
inline constexpr uint32_t kCpuFeatureSsse3 = 1u << 3;
inline constexpr uint32_t kCpuFeatureSse41 = 1u << 4;
inline constexpr uint32_t kCpuFeatureSse42 = 1u << 5;
// Reads the features into the process-wide word (start-up calls it once) and answers them.
uint32_t cpuDetectFeatures();
// The word cpuDetectFeatures filled; 0 before it ran.
uint32_t cpuFeatureFlags();

// What the processor and the system report, replaceable by tests.
struct CpuProbe {
    bool (*cpuid)(uint32_t leaf, CpuidRegs* out);
    bool (*getAffinity)(CpuMask* out);
    int (*countCores)(const CpuMask& among);
    int (*dataCacheLineSize)();
};
// Replaces the probe (null: the real one) and forgets the computed counts.
void cpuSetProbeForTest(const CpuProbe* probe);
