// Processor information over a scripted processor, and plausibility on the machine running it.
#include "system/cpuinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the processor queries against a scripted machine, then once against the real one. Tests
// write the wanted answers into the global g_cpu, and the plain functions in kFakeProbe hand them
// to the code being tested. The fixture resets g_cpu and installs the probe before each of its
// tests, and removes the probe afterwards. Processor counts and the cache line size are kept after
// the first query, so a test that changes them must install the probe again, while the
// identification queries follow g_cpu at once.
struct FakeCpu {
    const char* vendor = "GenuineIntel";
    uint32_t family = 15;
    uint32_t extendedFamily = 0;
    bool htBit = true;
    int logicalPerPackage = 2;
    int apicId = 0;
    uint32_t ecx = 0, edx = 0;   // feature words, besides the hyper-threading bit
    bool answers = true;         // the identification instruction exists
    CpuMask affinity;
    int cores = 0;               // what the topology says; 0 nothing
    int cacheLine = 0;
};
FakeCpu g_cpu;

bool fakeCpuid(uint32_t leaf, CpuidRegs* r) {
    *r = CpuidRegs();
    // The registers have been cleared by now, so a refused call leaves zeros and not values from
    // an earlier leaf.
    if (!g_cpu.answers) return false;
    if (leaf == 0) {
        // Leaf 0 reports the highest leaf that can be asked, which is 1 here.
        r->eax = 1;
        // The vendor text is spread over EBX, EDX and ECX in that order: "Genu", "ineI", "ntel".
        // Twelve characters are copied without a length check, so a scripted vendor needs at least
        // that many.
        std::memcpy(&r->ebx, g_cpu.vendor, 4);
        std::memcpy(&r->edx, g_cpu.vendor + 4, 4);
        std::memcpy(&r->ecx, g_cpu.vendor + 8, 4);
        return true;
    }
    if (leaf != 1) return false;
    // Family starts at bit 8 and extended family at bit 20. Neither is masked, so a family above
    // 15 would spill into neighbouring fields.
    r->eax = (g_cpu.family << 8) | (g_cpu.extendedFamily << 20);
    // Four logical processors and APIC id 0x2b give 0x2B040000.
    r->ebx = (uint32_t(g_cpu.logicalPerPackage) << 16) | (uint32_t(g_cpu.apicId) << 24);
    r->ecx = g_cpu.ecx;
    // Bit 28 is the hyper-threading flag; cpuHasHyperThreading is expected to return this very
    // bit, 0x10000000, rather than 1.
    r->edx = g_cpu.edx | (g_cpu.htBit ? 1u << 28 : 0);
    return true;
}
bool fakeGetAffinity(CpuMask* out) {
    *out = g_cpu.affinity;
    return true;
}
// Ignores the mask, so a test has to choose a core count that suits the affinity it sets.
int fakeCountCores(const CpuMask&) { return g_cpu.cores; }
int fakeCacheLine() { return g_cpu.cacheLine; }
constexpr CpuProbe kFakeProbe = {fakeCpuid, fakeGetAffinity, fakeCountCores, fakeCacheLine};

CpuMask maskOf(std::initializer_list<int> cpus) {
    CpuMask m;
    for (int cpu : cpus) cpuMaskAdd(&m, cpu);
    return m;
}

class CpuInfo : public ::testing::Test {
protected:
    void SetUp() override {
        g_cpu = FakeCpu();
        cpuSetProbeForTest(&kFakeProbe);
    }
    void TearDown() override { cpuSetProbeForTest(nullptr); }
};

TEST_F(CpuInfo, HyperThreadingIsWhereCoresHoldTwoUsableProcessors) {
    struct Case {
        const char* why;
        CpuMask mask;
        int cores;
        bool active;
        int usable, real;
    };
    // Hyper-threading counts as active when there are more usable processors than cores, and the
    // real count is then half the usable one: 5 processors on 3 cores give 5 / 2 = 2. A core count
    // of 0 means unknown, so nothing is halved.
    const Case cases[] = {
        {"two cores of two threads", maskOf({0, 1, 2, 3}), 2, true, 4, 2},
        {"four cores of one thread", maskOf({0, 1, 2, 3}), 4, false, 4, 4},
        {"a single usable processor", maskOf({0}), 1, false, 1, 1},
        {"one core of two threads", maskOf({0, 1}), 1, true, 2, 1},
        {"odd counts halve down", maskOf({0, 1, 2, 3, 4}), 3, true, 5, 2},
        {"no topology", maskOf({0, 1}), 0, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_cpu = FakeCpu();
        g_cpu.affinity = c.mask;
        g_cpu.cores = c.cores;
        // Installing the probe again discards the counts kept from the previous case; without it
        // each row would see the answers of the first.
        cpuSetProbeForTest(&kFakeProbe);
        EXPECT_EQ(cpuHyperThreadingActive(), c.active);
        EXPECT_EQ(getNumUsableProcessors(), c.usable);
        EXPECT_EQ(getNumRealProcessors(), c.real);
    }
}

TEST_F(CpuInfo, IdentificationAnswersFollowTheVendorAndFamilyRules) {
    struct Case {
        const char* why;
        const char* vendor;
        uint32_t family, extendedFamily;
        bool htBit, answers;
        int ht, logical, apic;
    };
    // Hyper-threading needs the vendor, the feature bit and either family 15 or a nonzero extended
    // family. If one is missing, the answers fall back to 0, 1 and 0xFF.
    const Case cases[] = {
        {"hyper-threaded family 15", "GenuineIntel", 15, 0, true, true, 0x10000000, 4, 0x2b},
        {"an extended family", "GenuineIntel", 6, 1, true, true, 0x10000000, 4, 0x2b},
        {"family 6 is not asked", "GenuineIntel", 6, 0, true, true, 0, 1, 0xFF},
        {"another vendor", "AuthenticAMD", 15, 0, true, true, 0, 1, 0xFF},
        {"no feature bit", "GenuineIntel", 15, 0, false, true, 0, 1, 0xFF},
        {"no identification instruction", "GenuineIntel", 15, 0, true, false, 0, 1, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_cpu.vendor = c.vendor;
        g_cpu.family = c.family;
        g_cpu.extendedFamily = c.extendedFamily;
        g_cpu.htBit = c.htBit;
        g_cpu.answers = c.answers;
        // These two stay the same in every row, so the fallback rows show that the reported 4 and
        // 0x2b are ignored, not absent.
        g_cpu.logicalPerPackage = 4;
        g_cpu.apicId = 0x2b;
        EXPECT_EQ(cpuHasHyperThreading(), c.ht);
        EXPECT_EQ(cpuLogicalPerPackage(), c.logical);
        EXPECT_EQ(cpuInitialApicId(), c.apic);
    }
}

TEST_F(CpuInfo, FeatureFlagsComeFromLeafOne) {
    EXPECT_EQ(cpuFeatureFlags(), 0u);
    g_cpu.edx = (1u << 25) | (1u << 26);
    // Together with the two EDX bits for SSE and SSE2, these are SSE3, SSSE3, SSE4.1 and SSE4.2:
    // six features, filling the six low flags, 0x3F.
    g_cpu.ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20);
    EXPECT_EQ(cpuDetectFeatures(), 0x3Fu);
    EXPECT_EQ(cpuFeatureFlags(), 0x3Fu);
    g_cpu.edx = 1u << 26;
    g_cpu.ecx = 1u << 19;
    EXPECT_EQ(cpuDetectFeatures(), kCpuFeatureSse2 | kCpuFeatureSse41);
    g_cpu.answers = false;
    EXPECT_EQ(cpuDetectFeatures(), 0u);
}

TEST_F(CpuInfo, CountsAreComputedOnce) {
    g_cpu.affinity = maskOf({0, 1, 2});
    g_cpu.cacheLine = 128;
    EXPECT_EQ(getNumUsableProcessors(), 3);
    EXPECT_EQ(cpuCacheLineSize(), 128);
    g_cpu.affinity = maskOf({0});
    g_cpu.cacheLine = 32;
    // The scripted machine has changed, but the values from the first query are still returned.
    EXPECT_EQ(getNumUsableProcessors(), 3);
    EXPECT_EQ(cpuCacheLineSize(), 128);

    // Drops the kept values. Each new value below is set before its own first query, so one
    // installation is enough for both.
    cpuSetProbeForTest(&kFakeProbe);
    g_cpu.cacheLine = 0;  // nothing reported
    // An unknown line size falls back to 64, and the empty affinity mask below counts as one
    // processor, never as zero.
    EXPECT_EQ(cpuCacheLineSize(), 64);
    g_cpu.affinity = CpuMask();
    EXPECT_EQ(getNumUsableProcessors(), 1);
}

TEST(CpuInfoOnThisMachine, AnswersArePlausible) {
    cpuSetProbeForTest(nullptr);
    CpuMask before;
    ASSERT_TRUE(cpuGetAffinity(&before));
    int usable = getNumUsableProcessors();
    // Compared with the affinity mask and not with the machine's total, since the process may be
    // confined to some of the processors.
    EXPECT_EQ(usable, cpuMaskCount(before));
    int real = getNumRealProcessors();
    EXPECT_GE(real, 1);
    EXPECT_LE(real, usable);
    if (usable == 1) {
        EXPECT_FALSE(cpuHyperThreadingActive());
    }
    int line = cpuCacheLineSize();
    EXPECT_GE(line, 16);
    EXPECT_LE(line, 1024);
    // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is
    // 64.
    EXPECT_EQ(line & (line - 1), 0);
    int apic = cpuInitialApicId();
    EXPECT_TRUE(apic >= 0 && apic <= 0xFF);
    if (!cpuHasHyperThreading()) {
        EXPECT_EQ(apic, 0xFF);
        EXPECT_EQ(cpuLogicalPerPackage(), 1);
    }
#if defined(__x86_64__)
    // Every 64-bit x86 processor has SSE and SSE2.
    EXPECT_EQ(cpuDetectFeatures() & (kCpuFeatureSse | kCpuFeatureSse2), kCpuFeatureSse | kCpuFeatureSse2);
#endif
}

}  // namespace
