// Cross-process named counters: one value behind every handle of a name, and peeks that follow
// the changes made through other handles.
#include "platform/namedcounter.h"

#include "support/child.h"
#include "support/lockfolder.h"

#include <gtest/gtest.h>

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

}  // namespace
