// Processor information: usable and real processor counts, hyper-threading and the cache line.
#include "system/cpuinfo.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t kLeafVendor = 0;
constexpr uint32_t kLeafFeatures = 1;
constexpr uint32_t kHyperThreadingBit = 1u << 28;  // fourth word of leaf 1
constexpr uint32_t kNetBurstFamily = 15;
constexpr int kNoApicId = 0xFF;
constexpr int kDefaultCacheLine = 64;

int realDataCacheLineSize() { return cpuDataCacheLineSize(); }

constexpr CpuProbe kRealProbe = {cpuidRead, cpuGetAffinity, cpuSetAffinity, cpuYield,
                                 realDataCacheLineSize};

std::atomic<const CpuProbe*> g_probe{&kRealProbe};
// 0 means not yet computed; concurrent first calls compute the same answer.
std::atomic<int> g_usable{0};
std::atomic<int> g_real{0};
std::atomic<int> g_cacheLine{0};

const CpuProbe& probe() { return *g_probe.load(std::memory_order_acquire); }

}  // namespace

int cpuHTSupported() {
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

int cpuApicId() {
    CpuidRegs features;
    if (!cpuHTSupported() || !probe().cpuid(kLeafFeatures, &features)) return kNoApicId;
    return int(features.ebx >> 24);
}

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
    if (!cpuHTSupported()) return false;
    CpuidRegs features;
    if (!probe().cpuid(kLeafFeatures, &features)) return false;
    int logicalPerPackage = int((features.ebx >> 16) & 0xFF);
    if (getNumUsableProcessors() < logicalPerPackage || logicalPerPackage <= 1) return false;

    // The APIC id's low bits number the logical processors of a package: one bit for every
    // doubling needed to reach logicalPerPackage.
    int shift = 0;
    for (int reach = 1; reach < logicalPerPackage; reach *= 2) ++shift;
    int physicalMask = (0xFF << shift) & 0xFF;

    CpuMask saved;
    if (!probe().getAffinity(&saved)) return false;
    bool active = false;
    for (int cpu = 0; cpu < kCpuMaskBits && !active; ++cpu) {
        if (!cpuMaskHas(saved, cpu)) continue;
        CpuMask one;
        cpuMaskAdd(&one, cpu);
        if (!probe().setAffinity(one)) continue;
        probe().yield();
        if (cpuApicId() & ~physicalMask & 0xFF) active = true;
    }
    probe().setAffinity(saved);
    return active;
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
}
