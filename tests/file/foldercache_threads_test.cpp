// Loader threads resolve and read game files while the main thread applies change notices and
// the render thread adds a data folder.
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "file/gamefolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using vtrtest::GameFolder;
using FolderCacheThreads = GameFolder;

// These files stay on disk for the whole test, so a failed lookup of one is an error; the churn
// files come and go.
constexpr int kStable = 40;
constexpr int kChurn = 10;
constexpr int kRounds = 25;

// Atomic because both loaders reset and count in it at the same time. The total is therefore
// meaningless and goes unchecked; the walk itself is what matters.
std::atomic<int> g_scanned{0};
int countFile(const char*, FileScanData* data) {
    if (!(data->attributes & 0x10)) g_scanned.fetch_add(1);
    return kFileScanDescend;
}

TEST_F(FolderCacheThreads, LoadersQueryWhileTheMainThreadAppliesChanges) {
    for (int i = 0; i < kStable; ++i) put("data/stable/s" + std::to_string(i) + ".txt", "stable " + std::to_string(i));
    // A second copy of s0.txt. Whether or not the render thread has added its folder yet, some
    // copy exists, so adding it is no excuse for a miss.
    put("extra/stable/s0.txt", "extra");
    start();
    // Leaves the applying of notices to the main thread, so the loaders' queries run against a
    // tree that another thread is changing.
    FolderCacheSetUpdates(false);

    std::atomic<bool> stop{false};
    std::atomic<int> missing{0}, reads{0};
    // Captures by reference, so the threads must be joined before these locals go out of scope.
    auto loader = [&] {
        while (!stop.load()) {
            for (int i = 0; i < kStable; ++i) {
                std::string path = "stable/s" + std::to_string(i) + ".txt";
                if (!fileExists(path.c_str())) missing.fetch_add(1);
                int length = 0;
                void* bytes = fileAlloc(path.c_str(), &length);
                if (bytes) reads.fetch_add(1);
                else missing.fetch_add(1);
                // The caller owns the block; freeing null after a failed read does nothing.
                std::free(bytes);
            }
            for (int i = 0; i < kChurn; ++i) {
                char buf[kFilePathSize];
                // The result is ignored, since a churn file may rightly be there or not at this
                // moment.
                fileLocateRead(("churn/c" + std::to_string(i) + ".txt").c_str(), buf, sizeof buf);
            }
            g_scanned.store(0);
            fileScanAllDataDirs("stable", &countFile);
        }
    };
    std::vector<std::thread> loaders;
    for (int t = 0; t < 2; ++t) loaders.emplace_back(loader);
    std::thread render([] { fileAddDataDir("./extra"); });

    // Every round applies one pass after writing the ten files and another after removing them, so
    // nodes are added and removed 25 times.
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kChurn; ++i) put("data/churn/c" + std::to_string(i) + ".txt", std::to_string(round));
        FolderCacheProcessChanges();
        for (int i = 0; i < kChurn; ++i) std::remove(dir.file("data/churn/c" + std::to_string(i) + ".txt").c_str());
        FolderCacheProcessChanges();
    }
    render.join();
    // Set after the render thread has finished, so the loaders keep querying while the folder is
    // added.
    stop.store(true);
    for (std::thread& t : loaders) t.join();

    EXPECT_EQ(missing.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(fileExists("churn/c0.txt"), 0);
    // Read after all joins, when the added folder must hide the copy in data.
    EXPECT_EQ(read("stable/s0.txt"), "extra");
}

}  // namespace
