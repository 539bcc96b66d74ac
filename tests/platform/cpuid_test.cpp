// Processor identification: the instruction, affinity round trips and cache lines from /sys.
#include "platform/cpuid.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks cache line and core counts against small imitation /sys trees in temporary folders, whose
// root is passed to the functions under test. The last test instead asks the real processor and
// changes the thread's affinity, which it puts back at the end.
TEST(Cpuid, DataCacheLineIsTheLargestDataCacheOfProcessor0) {
    vtrtest::TempDir sys;
    struct Index { const char* type; const char* line; };
    const Index indexes[] = {{"Data\n", "64\n"}, {"Instruction\n", "128\n"}, {"Unified\n", "256\n"},
                             {"Data\n", "128\n"}};
    for (size_t i = 0; i < sizeof indexes / sizeof indexes[0]; ++i) {
        std::string dir = "cpu0/cache/index" + std::to_string(i) + "/";
        sys.write(dir + "type", indexes[i].type);
        sys.write(dir + "coherency_line_size", indexes[i].line);
    }
    sys.write("cpu0/cache/index6/type", "Data\n");  // after a gap: not looked at
    sys.write("cpu0/cache/index6/coherency_line_size", "512\n");
    // The two data caches have lines of 64 and 128, so 128 wins; the unified 256 and the 512
    // behind the gap do not count.
    EXPECT_EQ(cpuDataCacheLineSize(sys.path().c_str()), 128);

    vtrtest::TempDir unifiedOnly;
    unifiedOnly.write("cpu0/cache/index0/type", "Unified\n");
    unifiedOnly.write("cpu0/cache/index0/coherency_line_size", "64\n");
    // A unified cache alone gives 0, the same answer as a missing folder.
    EXPECT_EQ(cpuDataCacheLineSize(unifiedOnly.path().c_str()), 0);
    EXPECT_EQ(cpuDataCacheLineSize((sys.path() + "/missing").c_str()), 0);
}

// Builds a mask from processor numbers, so that the cases below can be written as lists.
CpuMask maskOf(std::initializer_list<int> cpus) {
    CpuMask m;
    for (int cpu : cpus) cpuMaskAdd(&m, cpu);
    return m;
}

TEST(Cpuid, CoresAreCountedFromTheSiblingLists) {
    // Two cores of two threads (0 with 2, 1 with 3), one core of one thread (4), the newer
    // file name on some processors and the older on others.
    vtrtest::TempDir sys;
    const char* siblings[] = {"0,2\n", "1,3\n", "0,2\n", "1,3\n", "4\n"};
    for (int cpu = 0; cpu < 5; ++cpu) {
        // Odd processors get the older file name and even ones the newer, so both must be read for
        // the full count of 3.
        std::string file = cpu % 2 ? "thread_siblings_list" : "core_cpus_list";
        sys.write("cpu" + std::to_string(cpu) + "/topology/" + file, siblings[cpu]);
    }
    struct Case {
        CpuMask among;
        int cores;
    };
    // Threads that share a sibling list count as one core: 0 and 2 give 1, while 0 and 1 give 2.
    // One processor without topology makes the whole answer 0, even though processor 0 is known.
    const Case cases[] = {
        {maskOf({0, 1, 2, 3, 4}), 3}, {maskOf({0, 2}), 1}, {maskOf({0, 1}), 2},
        {maskOf({4}), 1},             {maskOf({0, 5}), 0},   // no topology for 5
        {CpuMask(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cpuCountCores(c.among, sys.path().c_str()), c.cores);

    CpuMask mine;
    ASSERT_TRUE(cpuGetAffinity(&mine));
    int cores = cpuCountCores(mine);
    // 0 is accepted because a system may not publish its topology; otherwise each core needs at
    // least one processor of the mask, which sets the upper bound.
    EXPECT_GE(cores, 0);
    EXPECT_LE(cores, cpuMaskCount(mine));
}

TEST(Cpuid, IdentificationAndAffinityOnThisMachine) {
#if defined(__x86_64__) || defined(__i386__)
    CpuidRegs vendor;
    ASSERT_TRUE(cpuidRead(0, &vendor));
    EXPECT_GE(vendor.eax, 1u);
    EXPECT_FALSE(cpuidRead(0x7fffffff, &vendor));  // beyond the basic leaves
#endif
    CpuMask mask;
    ASSERT_TRUE(cpuGetAffinity(&mask));
    // Must hold before the search below, which ends only at a set bit.
    ASSERT_GE(cpuMaskCount(mask), 1);
    int first = 0;
    while (!cpuMaskHas(mask, first)) ++first;
    CpuMask one;
    cpuMaskAdd(&one, first);
    ASSERT_TRUE(cpuSetAffinity(one));
    cpuYield();
    CpuMask now;
    ASSERT_TRUE(cpuGetAffinity(&now));
    EXPECT_EQ(cpuMaskCount(now), 1);
    // Puts the original mask back, so that later tests in this process are not left pinned to one
    // processor.
    ASSERT_TRUE(cpuSetAffinity(mask));
    ASSERT_TRUE(cpuGetAffinity(&now));
    EXPECT_EQ(std::memcmp(&now, &mask, sizeof mask), 0);
}

}  // namespace
