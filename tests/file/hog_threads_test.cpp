// Hog archives from several threads: readers of settled files and of files just added read the
// right bytes while writers on other threads add, rewrite and delete, and the queue stays
// within its throttle; everything is on disk once the queue has drained.
#include "file/hog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "file/hogfixture.h"

namespace {

using vtrtest::HogScratch;
using vtrtest::HogFixtureFile;
using vtrtest::HogState;

// The text repeats the name and version until it holds at least 700 bytes, so a read that returns
// another file, an older version or a cut-off copy compares unequal. For "w0/0.bin" at version 1
// the unit is 11 bytes, and 64 of them give 704.
std::string contentOf(const std::string& name, int version) {
    std::string s;
    while (s.size() < 700) s += name + "#" + std::to_string(version) + ";";
    return s;
}

// A name that is not found yields "<missing>", which no contentOf text equals, so callers count it
// as a mismatch. The extracted buffer belongs to this function, which frees it after copying.
std::string readAll(HogFile* hog, const char* name) {
    int index = hogFileFind(hog, name);
    if (index < 0) return "<missing>";
    uint32_t size = 0;
    uint8_t* data = hogFileExtract(hog, index, &size);
    std::string s(reinterpret_cast<char*>(data), size);
    std::free(data);
    return s;
}

TEST(HogThreads, ReadersSeeWholeFilesWhileWritersChangeOthers) {
    HogScratch scratch;
    std::vector<HogFixtureFile> files;
    for (int i = 0; i < 8; ++i) {
        std::string name = "settled/" + std::to_string(i) + ".txt";
        files.push_back({name, contentOf(name, 0), 1, i % 2 == 0});
    }
    ASSERT_TRUE(vtrtest::hogMake(scratch.path(), files));
    HogFile* hog = vtrtest::hogOpen(scratch.path());
    ASSERT_NE(hog, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            for (int i = 0; !stop.load(); ++i) {
                // The vector stays unchanged while the threads run, so it is shared without a
                // lock. Adding r starts each reader on a different file.
                const HogFixtureFile& file = files[(i + r) % files.size()];
                if (readAll(hog, file.name.c_str()) != file.content) ++wrong;
                ++reads;
            }
        });
    }
    constexpr int kWriters = 2, kFiles = 70;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kFiles; ++i) {
                // The w prefix keeps the writers' names apart, so no other thread updates or
                // deletes this file between a find and the call that uses its index.
                std::string name = "w" + std::to_string(w) + "/" + std::to_string(i) + ".bin";
                std::string data = contentOf(name, 1);
                hogFileModifyAdd(hog, name.c_str(), vtrtest::hogCopyBytes(data), static_cast<uint32_t>(data.size()), 2,
                                 nullptr, 0, 0, nullptr);
                if (hogFileQueuedMods(hog) > kHogMaxQueuedMods + 8) ++wrong;   // the throttle holds the queue
                // A file just added reads back at once: the reader waits for its queued write.
                if (i % 7 == 0 && readAll(hog, name.c_str()) != data) ++wrong;
                if (i % 5 == 0) {
                    std::string again = contentOf(name, 2);
                    hogFileModifyUpdate(hog, hogFileFind(hog, name.c_str()), vtrtest::hogCopyBytes(again),
                                        static_cast<uint32_t>(again.size()), 3, true);
                    if (readAll(hog, name.c_str()) != again) ++wrong;
                }
                // This comes last in the pass because the checks above need the file present. File
                // 0 goes through add, read, update and delete.
                if (i % 9 == 0) hogFileModifyDelete(hog, hogFileFind(hog, name.c_str()));
            }
        });
    }
    // Writers are joined before stop is set, so the readers keep running for as long as anything
    // is being written.
    for (std::thread& t : writers) t.join();
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(hogFileWaitForPendingMods(hog), 0);
    HogState live = vtrtest::hogStateOf(hog);
    hogFileDestroy(hog);

    HogFile* again = vtrtest::hogOpen(scratch.path());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(vtrtest::hogStateOf(again), live);
    // Rounds up, since i = 0 is deleted too: (70 + 8) / 9 = 8 per writer, for i = 0, 9, ... 63.
    // That leaves 8 + 140 - 16 = 132 files.
    size_t deleted = kWriters * ((kFiles + 8) / 9);
    EXPECT_EQ(live.size(), files.size() + kWriters * kFiles - deleted);
    hogFileDestroy(again);
}

}  // namespace
