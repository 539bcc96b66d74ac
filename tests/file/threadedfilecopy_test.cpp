// Threaded file copy on the caller's thread: copies and reads with their completions and
// progress, failures (missing or folder sources, destinations that cannot be written, a full
// disk), the in-flight budget and its admission rule, the rings, and the copy rate.
#include "file/threadedfilecopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/randombytes.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/timing.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

struct Finished {
    int calls = 0;
    int success = -1;
    int bytes = -1;
    std::string data;   // what a read-only request delivered
    bool take = false;  // keep the data instead of letting the pump free it
    std::vector<std::pair<int, int>> progress;
};

void onProgress(TFCRequest* r, int done, int total) {
    static_cast<Finished*>(r->userData)->progress.emplace_back(done, total);
}

void onDone(TFCRequest* r, int success, int bytes) {
    auto* f = static_cast<Finished*>(r->userData);
    ++f->calls;
    f->success = success;
    f->bytes = bytes;
    if (r->data) f->data.assign(reinterpret_cast<char*>(r->data), static_cast<size_t>(r->dataSize));
    if (f->take) {
        std::free(r->data);
        r->data = nullptr;
    }
}

// Runs one request synchronously and delivers it.
Finished copyNow(const std::string& from, const std::string& to, uint32_t flags = 0, bool take = false) {
    Finished f;
    f.take = take;
    tfcInit(0);
    tfcQueueCopy(tfcRequestCreate(from.c_str(), to.c_str(), flags, onProgress, onDone, &f));
    EXPECT_EQ(f.calls, 0) << "completions wait for the pump";
    tfcPump(nullptr);
    EXPECT_EQ(f.calls, 1);
    EXPECT_EQ(tfcPendingCount(), 0);
    return f;
}

struct Folder {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
};

TEST(TfcCopy, FilesCopyAndReadWithTheirByteCounts) {
    Folder at;
    std::string big = vtrtest::randomBytes(150000, 1);
    at.dir.write("src/big.bin", big);
    at.dir.write("src/empty.bin", "");

    Finished copied = copyNow("./src/big.bin", "./out/deep/big.bin");
    EXPECT_EQ(copied.success, 1);
    EXPECT_EQ(copied.bytes, 150000);
    EXPECT_EQ(vtrtest::readFile("out/deep/big.bin"), big);
    std::vector<std::pair<int, int>> pieces{{0, 150000}, {65536, 150000}, {131072, 150000}, {150000, 150000}};
    EXPECT_EQ(copied.progress, pieces);

    Finished empty = copyNow("./src/empty.bin", "./out/empty.bin");
    EXPECT_EQ(empty.success, 1);
    EXPECT_EQ(empty.bytes, 0);
    EXPECT_TRUE(std::filesystem::exists("out/empty.bin"));
    EXPECT_EQ(std::filesystem::file_size("out/empty.bin"), 0u);

    Finished read = copyNow("./src/big.bin", "./never/written.bin", kTfcReadOnly);
    EXPECT_EQ(read.success, 1);
    EXPECT_EQ(read.data, big);
    EXPECT_FALSE(std::filesystem::exists("never"));
    EXPECT_EQ(tfcInFlight(), 0u) << "the pump releases what the read held";
}

TEST(TfcCopy, AReadOnlyDestinationIsMadeWritableAndReplaced) {
    Folder at;
    at.dir.write("new.txt", "new contents");
    at.dir.write("old.txt", "old");
    std::filesystem::permissions("old.txt", std::filesystem::perms::owner_read);
    Finished f = copyNow("./new.txt", "./old.txt");
    EXPECT_EQ(f.success, 1);
    EXPECT_EQ(vtrtest::readFile("old.txt"), "new contents");
    EXPECT_NE(std::filesystem::status("old.txt").permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

TEST(TfcCopy, AProgramThatCannotBeOpenedIsMovedToItsBakName) {
    Folder at;
    at.dir.write("tool.exe", "new program");
    // A folder in the program's place cannot be opened for writing, as a running program
    // could not be.
    std::filesystem::create_directories("bin/Tool.EXE");
    Finished f = copyNow("./tool.exe", "./bin/Tool.EXE");
    EXPECT_EQ(f.success, 1);
    EXPECT_EQ(vtrtest::readFile("bin/Tool.EXE"), "new program");
    EXPECT_TRUE(std::filesystem::is_directory("bin/Tool.EXE.bak"));
}

TEST(TfcCopy, FailuresReportZeroAndOneAndReleaseTheirMemory) {
    Folder at;
    at.dir.write("a.bin", vtrtest::randomBytes(70000, 2));
    std::filesystem::create_directories("folder.bin");
    std::filesystem::create_directories("dest/taken.txt");
    // Writes to /dev/full fail as on a full disk.
    std::filesystem::create_symlink("/dev/full", "full.bin");
    struct Case {
        const char* from;
        const char* to;
        bool progressed;   // reached the read before failing
    } cases[] = {
        {"./missing.bin", "./out1.bin", false},
        {"./folder.bin", "./out2.bin", false},
        {"./a.bin", "./dest/taken.txt", true},   // a destination that cannot be opened
        {"./a.bin", "./full.bin", true},          // a write that fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        Finished f = copyNow(c.from, c.to);
        EXPECT_EQ(f.success, 0);
        EXPECT_EQ(f.bytes, 1);
        EXPECT_TRUE(f.data.empty());
        EXPECT_EQ(!f.progress.empty(), c.progressed);
        EXPECT_EQ(tfcInFlight(), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists("out1.bin") || std::filesystem::exists("out2.bin"));
}

TEST(TfcCopy, ACompletionMayKeepTheData) {
    Folder at;
    at.dir.write("a.bin", "kept bytes");
    Finished f = copyNow("./a.bin", "", kTfcReadOnly, true);
    EXPECT_EQ(f.data, "kept bytes");
    EXPECT_EQ(tfcInFlight(), 0u);
}

TEST(TfcBudget, CopiesStartUnderTheAlwaysLevelOrWhenTheyFitUnderTheCeiling) {
    struct Case {
        uint64_t inFlight, bytes;
        bool starts;
    } cases[] = {
        {0, 2000 * kMiB, true},      {300 * kMiB, 100 * kMiB, true}, {300 * kMiB, 200 * kMiB, false},
        {250 * kMiB, 200 * kMiB, true}, {225 * kMiB, 500 * kMiB, true}, {225 * kMiB + 1, 500 * kMiB, false},
        {450 * kMiB, 0, true},       {450 * kMiB + 1, 0, false},     {449 * kMiB, kMiB, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tfcMemoryAdmits(c.inFlight, c.bytes), c.starts) << c.inFlight / kMiB << " + " << c.bytes;
    tfcAddInFlight(300 * kMiB);
    tfcAddInFlight(5);
    tfcSubInFlight(300 * kMiB);
    EXPECT_EQ(tfcInFlight(), 5u);
    tfcSubInFlight(5);
}

TEST(TfcRing, HoldsOneLessThanItsSlotsInOrderAcrossTheWrap) {
    TFCRing* ring = tfcRingCreate(4);
    TFCItem item{};
    EXPECT_EQ(tfcRingPeek(ring), nullptr);
    EXPECT_FALSE(tfcRingPop(ring, &item));
    int next = 0, expected = 0;
    for (int round = 0; round < 5; ++round) {
        while (tfcRingCount(ring) < 3) {
            TFCItem in{kTfcItemRequest, nullptr, next++, 0};
            tfcRingPush(ring, &in);
        }
        EXPECT_EQ(tfcRingPeek(ring)->first, expected);
        EXPECT_EQ(tfcRingCount(ring), 3);
        ASSERT_TRUE(tfcRingPop(ring, &item));
        EXPECT_EQ(item.first, expected++);
        ASSERT_TRUE(tfcRingPop(ring, &item));
        EXPECT_EQ(item.first, expected++);
    }
    tfcRingDestroy(ring);
}

int64_t g_ticks = 0;
int64_t testCounter() { return g_ticks; }

TEST(TfcRate, BytesPerSecondOverWindowsLongerThanThreeSeconds) {
    Folder at;
    TimerClock clock{testCounter, 1000, nullptr, nullptr, nullptr};
    timerSetClock(&clock);
    // The window is the process's, and earlier tests may have left one open, timed on another
    // clock: from far past any start it may have, it closes; an empty one after it leaves the
    // rate at 0, as at the first query of a run.
    g_ticks = int64_t(1) << 60;
    tfcGetCopyRate();
    g_ticks += 3001;
    ASSERT_EQ(tfcGetCopyRate(), 0);
    at.dir.write("a.bin", vtrtest::randomBytes(10000, 3));
    EXPECT_EQ(tfcGetCopyRate(), 0);
    copyNow("./a.bin", "./b.bin");
    g_ticks += 3000;
    EXPECT_EQ(tfcGetCopyRate(), 0) << "a window of exactly three seconds is still open";
    g_ticks += 1000;
    EXPECT_EQ(tfcGetCopyRate(), 2500);
    g_ticks += 3500;
    EXPECT_EQ(tfcGetCopyRate(), 0);
    timerSetClock(nullptr);
}

}  // namespace
