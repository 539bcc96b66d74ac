// Processor information: usable and real processor counts, hyper-threading, the vector-instruction
// features and the cache line.
#include "system/cpuinfo.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kLeafVendor = 0;
constexpr uint32_t kLeafFeatures = 1;
constexpr uint32_t kHyperThreadingBit = 1u << 28;  // fourth word of leaf 1
constexpr uint32_t kNetBurstFamily = 15;
constexpr int kNoApicId = 0xFF;
// Leaf 1 feature bits: SSE and SSE2 in the fourth word, the later ones in the third.
constexpr uint32_t kEdxSse = 1u << 25, kEdxSse2 = 1u << 26;
constexpr uint32_t kEcxSse3 = 1u << 0, kEcxSsse3 = 1u << 9, kEcxSse41 = 1u << 19, kEcxSse42 = 1u << 20;
constexpr int kDefaultCacheLine = 64;

int realDataCacheLineSize() { return cpuDataCacheLineSize(); }
int realCountCores(const CpuMask& among) { return cpuCountCores(among); }

constexpr CpuProbe kRealProbe = {cpuidRead, cpuGetAffinity, realCountCores, realDataCacheLineSize};

std::atomic<const CpuProbe*> g_probe{&kRealProbe};
// 0 means not yet computed; concurrent first calls compute the same answer.
std::atomic<int> g_usable{0};
std::atomic<int> g_real{0};
std::atomic<int> g_cacheLine{0};
std::atomic<uint32_t> g_features{0};

const CpuProbe& probe() { return *g_probe.load(std::memory_order_acquire); }

}  // namespace

int cpuHasHyperThreading() {
    CpuidRegs vendor, features;
    if (!probe().cpuid(kLeafVendor, &vendor) || !probe().cpuid(kLeafFeatures, &features)) return 0;
    char id[13];
    std::memcpy(id, &vendor.ebx, 4);
    std::memcpy(id + 4, &vendor.edx, 4);
    std::memcpy(id + 8, &vendor.ecx, 4);
    id[12] = '\0';
    if (std::strcmp(id, "GenuineIntel") != 0) return 0;
    uint32_t family = (features.eax >> 8) & 0xF;
    uint32_t extendedFamily = (features.eax >> 20) & 0xFF;
    if (family != kNetBurstFamily && extendedFamily == 0) return 0;
    return int(features.edx & kHyperThreadingBit);
}

int cpuLogicalPerPackage() {
    CpuidRegs features;
    if (!cpuHasHyperThreading() || !probe().cpuid(kLeafFeatures, &features)) return 1;
    return int((features.ebx >> 16) & 0xFF);
}

int cpuInitialApicId() {
    CpuidRegs features;
    if (!cpuHasHyperThreading() || !probe().cpuid(kLeafFeatures, &features)) return kNoApicId;
    return int(features.ebx >> 24);
}

uint32_t cpuDetectFeatures() {
    CpuidRegs r;
    uint32_t flags = 0;
    if (probe().cpuid(kLeafFeatures, &r)) {
        if (r.edx & kEdxSse) flags |= kCpuFeatureSse;
        if (r.edx & kEdxSse2) flags |= kCpuFeatureSse2;
        if (r.ecx & kEcxSse3) flags |= kCpuFeatureSse3;
        if (r.ecx & kEcxSsse3) flags |= kCpuFeatureSsse3;
        if (r.ecx & kEcxSse41) flags |= kCpuFeatureSse41;
        if (r.ecx & kEcxSse42) flags |= kCpuFeatureSse42;
    }
    g_features.store(flags, std::memory_order_relaxed);
    return flags;
}

uint32_t cpuFeatureFlags() { return g_features.load(std::memory_order_relaxed); }

int getNumUsableProcessors() {
    int n = g_usable.load(std::memory_order_relaxed);
    if (n) return n;
    CpuMask mask;
    n = probe().getAffinity(&mask) ? cpuMaskCount(mask) : 0;
    // A process always runs somewhere; callers divide by this count.
    if (n < 1) n = 1;
    g_usable.store(n, std::memory_order_relaxed);
    return n;
}

bool cpuHyperThreadingActive() {
    // The identification instruction's package fields say what a package could hold, not which
    // logical processors share a core here; the kernel's topology does.
    CpuMask usable;
    if (!probe().getAffinity(&usable)) return false;
    int logical = cpuMaskCount(usable);
    int cores = probe().countCores(usable);
    return cores > 0 && cores < logical;
}

int getNumRealProcessors() {
    int n = g_real.load(std::memory_order_relaxed);
    if (n) return n;
    n = getNumUsableProcessors();
    if (n > 1 && cpuHyperThreadingActive()) n /= 2;
    g_real.store(n, std::memory_order_relaxed);
    return n;
}

int cpuCacheLineSize() {
    int n = g_cacheLine.load(std::memory_order_relaxed);
    if (n) return n;
    n = probe().dataCacheLineSize();
    if (n <= 0) n = kDefaultCacheLine;
    g_cacheLine.store(n, std::memory_order_relaxed);
    return n;
}

void cpuSetProbeForTest(const CpuProbe* p) {
    g_probe.store(p ? p : &kRealProbe, std::memory_order_release);
    g_usable.store(0);
    g_real.store(0);
    g_cacheLine.store(0);
    g_features.store(0);
}
