// Cross-process named counters: one value behind every handle of a name, and peeks that follow
// the changes made through other handles.
#include "platform/namedcounter.h"

#include "support/child.h"
#include "support/lockfolder.h"

#include "platform/namedmutex.h"
#include "platform/safename.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

TEST(NamedCounter, AllHandlesShareOneCountAndPeeksFollowChangesMadeElsewhere) {
    (void)vtrtest::kLockRuntimeIsolated;
    NamedCounter* a = namedCounterOpen("counter test", 5);
    ASSERT_NE(a, nullptr);
    NamedCounter* b = namedCounterOpen("counter test", 99);   // exists: the initial is ignored
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(namedCounterRead(b), 5);
    EXPECT_EQ(namedCounterPeek(b), 5);
    EXPECT_EQ(namedCounterAdd(a, 3), 8);
    EXPECT_EQ(namedCounterPeek(b), 8);
    EXPECT_EQ(namedCounterAdd(b, 1), 9);
    EXPECT_EQ(namedCounterPeek(a), 9);
    EXPECT_EQ(namedCounterRead(a), 9);
    vtrtest::ProcessResult child = vtrtest::runChild([] {
        NamedCounter* c = namedCounterOpen("counter test", 0);
        return c && namedCounterAdd(c, 10) == 19 ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(namedCounterPeek(a), 19);
    namedCounterClose(a);
    namedCounterClose(b);
    EXPECT_EQ(namedCounterPeek(nullptr), -1);
}

// Any process of the user may write a counter's file: a negative count made the counter
// unopenable, and the largest one overflowed on the next add.
TEST(NamedCounter, AnyCountAFileHoldsOpensAndWraps) {
    struct Case {
        std::string bytes;
        int64_t read;   // what the counter reads
    };
    const Case cases[] = {
        {std::string("\xf5\xff\xff\xff\xff\xff\xff\xfe", 8), int64_t(0xfefffffffffffff5ull)},
        {std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8), INT64_MAX},
        {std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8), -1},
        {std::string("\x01\x02\x03", 3), 7},   // short: not written yet, so the initial count
    };
    char folder[4096];
    ASSERT_NE(*namedMutexFolder(folder, sizeof folder), '\0');
    const std::string path = std::string(folder) + "/" + safeNameFor("wrap") + ".count";
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        NamedCounter* counter = namedCounterOpen("wrap", 7);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(namedCounterRead(counter), c.read);
        EXPECT_EQ(namedCounterPeek(counter), c.read);
        EXPECT_EQ(uint64_t(namedCounterAdd(counter, 1)), uint64_t(c.read) + 1);
        namedCounterClose(counter);
    }
}

}  // namespace
