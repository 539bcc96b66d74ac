// The cycle counter and the processor clock the system reports.
#include "platform/cyclecounter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/testutil.h"

namespace {

// Checks that successive counter readings never decrease, then that the reported clock is parsed
// from cpuinfo text. Equal neighbouring readings are allowed.
TEST(CycleCounter, NeverRunsBackwardsOnOneThread) {
    uint64_t last = cycleCounterRead();
    for (int i = 0; i < 1000; ++i) {
        uint64_t now = cycleCounterRead();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(CycleCounter, ReportedClockComesFromTheFirstProcessor) {
    vtrtest::TempDir dir;
    struct Case { const char* text; uint32_t mhz; };
    // The first processor's value is rounded to the nearest whole number, so 2994.374 gives 2994
    // and 799.5 gives 800; text without a usable number gives 0.
    const Case cases[] = {
        {"processor\t: 0\nmodel name\t: Some CPU\ncpu MHz\t\t: 2994.374\n\nprocessor\t: 1\n"
         "cpu MHz\t\t: 1200.000\n",
         2994},
        {"cpu MHz\t\t: 799.5\n", 800},
        {"processor\t: 0\nBogoMIPS\t: 50.00\n", 0},   // systems that do not report one
        {"cpu MHz\t\t: unknown\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        // Each case replaces the same file, so it must be written before the call.
        dir.write("cpuinfo", c.text);
        EXPECT_EQ(cpuReportedMHz(dir.file("cpuinfo").c_str()), c.mhz) << c.text;
    }
    EXPECT_EQ(cpuReportedMHz(dir.file("missing").c_str()), 0u);
}

}  // namespace
