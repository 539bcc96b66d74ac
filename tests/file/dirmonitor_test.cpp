// Directory monitor: notices handed out one at a time with their flags, and overflows.
#include "file/dirmonitor.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The same folder record comes back for each notice, so name and flags are copied out before the
// next call can change them.
struct Handed {
    std::string name;
    bool removal, addition;
};

// Drains the monitor until it has no notice left. It adds to *overflows without clearing it, so
// the caller sets the start value and can carry a count over. With a null expected folder the
// notices' folder goes unchecked, but an overflow would still fail the comparison.
std::vector<Handed> handOut(DirMonFolder* expected, int* overflows) {
    std::vector<Handed> out;
    for (;;) {
        DirMonFolder* overflow = nullptr;
        DirMonFolder* f = dirMonCheckDirs(&overflow);
        // Tested before the loop can end, because an overflow may arrive with a null folder. The
        // burst test depends on this: breaking first would lose its count.
        if (overflow) {
            EXPECT_EQ(overflow, expected);
            ++*overflows;
        }
        if (!f) break;
        if (expected) {
            EXPECT_EQ(f, expected);
        }
        out.push_back({f->name, f->removal, f->addition});
    }
    return out;
}

struct DirMonitor : ::testing::Test {
    vtrtest::TempDir dir;
    DirMonFolder* folder = nullptr;

    void watch() {
        ASSERT_EQ(dirMonAddDirectory(dir.path().c_str(), std::malloc(8)), 1);
        EXPECT_TRUE(dirMonIsWatching());
        // The first notice names its folder record.
        dir.write("probe", "p");
        folder = dirMonCheckDirs(nullptr);
        ASSERT_NE(folder, nullptr);
        EXPECT_STREQ(folder->path, dir.path().c_str());
        int none = 0;
        // One write may give several notices. The rest of the probe's are drained here so that a
        // test's got[0] belongs to its own change.
        handOut(folder, &none);
    }
    void TearDown() override {
        dirMonRemoveFolder(dir.path().c_str());
        dirMonSetBufferSize(kDirMonDefaultBufferSize);
    }
};

TEST_F(DirMonitor, RenameIsRemovalThenAdditionAndSubfoldersAreRelative) {
    // Written before watch(), so that creating it is not among the notices counted below.
    dir.write("sub/a.txt", "1");
    watch();
    ASSERT_EQ(std::rename(dir.file("sub/a.txt").c_str(), dir.file("sub/b.txt").c_str()), 0);
    dir.write("sub/a.txt", "changed later");
    int overflows = 0;
    std::vector<Handed> got = handOut(folder, &overflows);
    EXPECT_EQ(overflows, 0);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].name, "sub/a.txt");
    EXPECT_TRUE(got[0].removal);
    EXPECT_FALSE(got[0].addition);
    EXPECT_EQ(got[1].name, "sub/b.txt");
    EXPECT_TRUE(got[1].addition);
    EXPECT_FALSE(got[1].removal);
    // A change of contents is neither.
    bool sawModified = false;
    for (std::size_t i = 2; i < got.size(); ++i)
        sawModified = sawModified || (got[i].name == "sub/a.txt" && !got[i].removal && !got[i].addition);
    EXPECT_TRUE(sawModified);
}

TEST_F(DirMonitor, ABurstBeyondTheRoomIsOneOverflowAndNoNotices) {
    dirMonSetBufferSize(256);
    watch();
    // The names alone come to 10 * 6 + 30 * 7 = 270 characters, more than the 256 set above.
    for (int i = 0; i < 40; ++i) dir.write("burst" + std::to_string(i), "x");
    int overflows = 0;
    EXPECT_TRUE(handOut(folder, &overflows).empty());
    EXPECT_EQ(overflows, 1);
    // The next batch is handed out again.
    dir.write("after", "y");
    std::vector<Handed> got = handOut(folder, &overflows);
    EXPECT_EQ(overflows, 1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].name, "after");
}

TEST_F(DirMonitor, RemovedFoldersAreFoundWithoutRegardToCaseAndGoQuiet) {
    watch();
    std::string upper = dir.path();
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    dirMonRemoveFolder(upper.c_str());
    dir.write("later", "z");
    int overflows = 0;
    EXPECT_TRUE(handOut(nullptr, &overflows).empty());
    EXPECT_EQ(dirMonAddDirectory(dir.file("missing").c_str(), std::malloc(8)), 0);
    // The call returns the previous wait time, so the second one both proves the 5 was kept and
    // puts 0 back.
    EXPECT_EQ(dirMonSetWaitTime(5), 0);
    EXPECT_EQ(dirMonSetWaitTime(0), 5);
}

}  // namespace
