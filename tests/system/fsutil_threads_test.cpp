// Directory searches from several threads at once: each sees its own whole listing.
#include "system/fsutil.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Four threads run 40 searches each over the same files, so many searches overlap, and a listing
// that mixed with another would miss files or count extra ones.
TEST(FsFindThreads, ConcurrentSearchesStaySeparate) {
    vtrtest::TempDir dir;
    constexpr int kFiles = 20;
    for (int i = 0; i < kFiles; ++i) dir.write("f" + std::to_string(i) + ".txt", "x");
    dir.write("other.dat", "");
    // The upper-case extension must still match the lower-case names, while other.dat stays out,
    // so a whole listing is 20 files.
    std::string pattern = dir.path() + "/*.TXT";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 40; ++round) {
                FindFileData data;
                int slot = 0;
                int seen = 0;
                if (findFirstFileSafe(pattern.c_str(), &slot, &data)) {
                    do ++seen;
                    while (findNextFileSafe(slot, &data));
                    findCloseSafe(slot);
                    // Closing a slot a second time must not disturb the searches the other threads
                    // have running.
                    findCloseSafe(slot);
                }
                if (seen != kFiles) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
