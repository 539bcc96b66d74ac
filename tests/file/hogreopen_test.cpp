// Hog archives reopened after ordinary changes: adds that both grow the lists and fill the name
// list's journal, and a randomised run of adds, updates, replacements and deletes that reopens
// the archive after every change and compares every entry byte for byte.
#include "file/hog.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "file/hogchanges.h"
#include "file/hogfixture.h"

namespace {

using vtrtest::HogScratch;

// One add grew the file list (moving the files at the start of the data area) and filled the
// name list's journal; the name list rewritten by that add was placed over the added file's data,
// and the archive no longer opened.
TEST(HogReopen, AddsThatGrowTheListsAndRewriteTheNameListKeepTheArchiveOpenable) {
    struct Case {
        int folderLength;
        int adds;
    };
    for (Case c : {Case{28, 65}, Case{12, 97}}) {
        SCOPED_TRACE(c.folderLength);
        HogScratch scratch;
        bool created = false;
        HogFile* hog = hogFileReadOrCreate(scratch.path().c_str(), &created);
        ASSERT_TRUE(created);
        std::string content(100, 'c');
        for (int i = 0; i < c.adds; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/f%04d.txt", std::string(c.folderLength, 'x').c_str(), i);
            ASSERT_EQ(hogFileModifyAdd(hog, name, vtrtest::hogCopyBytes(content), 100, 5, nullptr, 0, 0, nullptr), 0);
            ASSERT_EQ(hogFileWaitForPendingMods(hog), 0);
        }
        hogFileDestroy(hog);
        HogOpenError error{};
        HogFile* back = vtrtest::hogOpen(scratch.path(), &error);
        ASSERT_NE(back, nullptr) << error.message;
        EXPECT_EQ(hogFileGetNumUsedFiles(back), c.adds + 1);
        hogFileDestroy(back);
    }
}

class SeededDraw : public vtrtest::HogDraw {
public:
    explicit SeededDraw(uint32_t seed) : rng_(seed) {}
    uint32_t below(uint32_t n) override { return static_cast<uint32_t>(rng_() % n); }

private:
    std::mt19937 rng_;
};

TEST(HogReopen, ARandomisedRunOfChangesReopensAsWrittenAfterEveryChange) {
    // Each new archive grows its lists several times on the way to its size.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        HogScratch scratch;
        vtrtest::HogChangeRun run(scratch.path(), 80);
        SeededDraw draw(seed);
        for (int i = 0; i < 200; ++i) {
            std::string wrong = run.step(draw);
            ASSERT_EQ(wrong, "");
        }
    }
}

}  // namespace
