// Processor information over a scripted processor, and plausibility on the machine running it.
#include "system/cpuinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FakeCpu {
    const char* vendor = "GenuineIntel";
    uint32_t family = 15;
    uint32_t extendedFamily = 0;
    bool htBit = true;
    int logicalPerPackage = 2;
    std::vector<int> apicIds;  // by processor number
    CpuMask affinity;
    int current = 0;
    int cacheLine = 0;
};
FakeCpu g_cpu;

bool fakeCpuid(uint32_t leaf, CpuidRegs* r) {
    *r = CpuidRegs();
    if (leaf == 0) {
        r->eax = 1;
        std::memcpy(&r->ebx, g_cpu.vendor, 4);
        std::memcpy(&r->edx, g_cpu.vendor + 4, 4);
        std::memcpy(&r->ecx, g_cpu.vendor + 8, 4);
        return true;
    }
    if (leaf != 1) return false;
    r->eax = (g_cpu.family << 8) | (g_cpu.extendedFamily << 20);
    int apic = g_cpu.current < int(g_cpu.apicIds.size()) ? g_cpu.apicIds[size_t(g_cpu.current)] : 0;
    r->ebx = (uint32_t(g_cpu.logicalPerPackage) << 16) | (uint32_t(apic) << 24);
    r->edx = g_cpu.htBit ? 1u << 28 : 0;
    return true;
}
bool fakeGetAffinity(CpuMask* out) {
    *out = g_cpu.affinity;
    return true;
}
bool fakeSetAffinity(const CpuMask& mask) {
    g_cpu.affinity = mask;
    for (int cpu = 0; cpu < kCpuMaskBits; ++cpu)
        if (cpuMaskHas(mask, cpu)) {
            g_cpu.current = cpu;
            break;
        }
    return true;
}
void fakeYield() {}
int fakeCacheLine() { return g_cpu.cacheLine; }
constexpr CpuProbe kFakeProbe = {fakeCpuid, fakeGetAffinity, fakeSetAffinity, fakeYield, fakeCacheLine};

CpuMask maskOf(std::initializer_list<int> cpus) {
    CpuMask m;
    for (int cpu : cpus) cpuMaskAdd(&m, cpu);
    return m;
}

bool sameMask(const CpuMask& a, const CpuMask& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class CpuInfo : public ::testing::Test {
protected:
    void SetUp() override {
        g_cpu = FakeCpu();
        cpuSetProbeForTest(&kFakeProbe);
    }
    void TearDown() override { cpuSetProbeForTest(nullptr); }
};

TEST_F(CpuInfo, HyperThreadingIsFoundOnlyWhereTheRulesAllow) {
    struct Case {
        const char* why;
        const char* vendor;
        uint32_t family, extendedFamily;
        bool htBit;
        int logical;
        CpuMask mask;
        std::vector<int> apicIds;
        bool active;
        int usable, real;
    };
    const Case cases[] = {
        {"hyper-threaded package, four usable", "GenuineIntel", 15, 0, true, 2, maskOf({0, 1, 2, 3}),
         {0, 1, 6, 7}, true, 4, 2},
        {"a single usable processor", "GenuineIntel", 15, 0, true, 2, maskOf({0}), {0, 1}, false, 1, 1},
        {"another vendor", "AuthenticAMD", 15, 0, true, 2, maskOf({0, 1, 2, 3}), {0, 1, 2, 3}, false, 4, 4},
        {"family 6 is not asked", "GenuineIntel", 6, 0, true, 2, maskOf({0, 1}), {0, 1}, false, 2, 2},
        {"an extended family is asked", "GenuineIntel", 6, 1, true, 2, maskOf({0, 1}), {0, 1}, true, 2, 1},
        {"no feature bit", "GenuineIntel", 15, 0, false, 2, maskOf({0, 1}), {0, 1}, false, 2, 2},
        {"only first logical processors usable", "GenuineIntel", 15, 0, true, 2, maskOf({0, 2}),
         {0, 1, 2, 3}, false, 2, 2},
        {"four logical per package", "GenuineIntel", 15, 0, true, 4, maskOf({4, 5, 6, 7}),
         {0, 0, 0, 0, 8, 9, 10, 11}, true, 4, 2},
        {"fewer usable than one package holds", "GenuineIntel", 15, 0, true, 4, maskOf({0, 1}), {0, 1},
         false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_cpu = FakeCpu();
        g_cpu.vendor = c.vendor;
        g_cpu.family = c.family;
        g_cpu.extendedFamily = c.extendedFamily;
        g_cpu.htBit = c.htBit;
        g_cpu.logicalPerPackage = c.logical;
        g_cpu.apicIds = c.apicIds;
        g_cpu.affinity = c.mask;
        cpuSetProbeForTest(&kFakeProbe);
        EXPECT_EQ(cpuHyperThreadingActive(), c.active);
        EXPECT_TRUE(sameMask(g_cpu.affinity, c.mask));
        EXPECT_EQ(getNumUsableProcessors(), c.usable);
        EXPECT_EQ(getNumRealProcessors(), c.real);
        EXPECT_TRUE(sameMask(g_cpu.affinity, c.mask));
    }
}

TEST_F(CpuInfo, ApicIdNeedsHyperThreadingSupport) {
    g_cpu.apicIds = {0, 0, 0x2b};
    g_cpu.current = 2;
    EXPECT_NE(cpuHTSupported(), 0);
    EXPECT_EQ(cpuApicId(), 0x2b);
    g_cpu.vendor = "AuthenticAMD";
    EXPECT_EQ(cpuHTSupported(), 0);
    EXPECT_EQ(cpuApicId(), 0xFF);
}

TEST_F(CpuInfo, CountsAreComputedOnce) {
    g_cpu.affinity = maskOf({0, 1, 2});
    g_cpu.cacheLine = 128;
    EXPECT_EQ(getNumUsableProcessors(), 3);
    EXPECT_EQ(cpuCacheLineSize(), 128);
    g_cpu.affinity = maskOf({0});
    g_cpu.cacheLine = 32;
    EXPECT_EQ(getNumUsableProcessors(), 3);
    EXPECT_EQ(cpuCacheLineSize(), 128);

    cpuSetProbeForTest(&kFakeProbe);
    g_cpu.cacheLine = 0;  // nothing reported
    EXPECT_EQ(cpuCacheLineSize(), 64);
    g_cpu.affinity = CpuMask();
    EXPECT_EQ(getNumUsableProcessors(), 1);
}

TEST(CpuInfoOnThisMachine, AnswersArePlausible) {
    cpuSetProbeForTest(nullptr);
    CpuMask before;
    ASSERT_TRUE(cpuGetAffinity(&before));
    int usable = getNumUsableProcessors();
    EXPECT_EQ(usable, cpuMaskCount(before));
    int real = getNumRealProcessors();
    EXPECT_GE(real, 1);
    EXPECT_LE(real, usable);
    cpuHyperThreadingActive();
    CpuMask after;
    ASSERT_TRUE(cpuGetAffinity(&after));
    EXPECT_TRUE(sameMask(before, after));
    int line = cpuCacheLineSize();
    EXPECT_GE(line, 16);
    EXPECT_LE(line, 1024);
    EXPECT_EQ(line & (line - 1), 0);
    int apic = cpuApicId();
    EXPECT_TRUE(apic >= 0 && apic <= 0xFF);
    if (!cpuHTSupported()) {
        EXPECT_EQ(apic, 0xFF);
    }
}

}  // namespace
