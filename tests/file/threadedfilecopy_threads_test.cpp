// Threaded file copy with workers: requests spread over the slots in order and overflow past
// five each, copies wait for the memory budget and for the disk-write lock, and many copies on
// several workers all arrive intact.
#include "file/threadedfilecopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "support/child.h"
#include "support/randombytes.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Workers read the gate while the test's thread sets it, hence the atomic. It starts open, so only
// a test that closes it holds copies back.
std::atomic<bool> g_gateOpen{true};
std::atomic<int> g_started{0};
std::atomic<int> g_readDone{0};

// A five-byte file reports (0, 5) and then (5, 5): the first call counts the copy as started and
// parks its worker while the gate is shut, the last counts the read as finished. Parking here
// keeps the request unfinished, so it still counts in its slot.
void gatedProgress(TFCRequest*, int done, int total) {
    if (done == 0) {
        g_started.fetch_add(1);
        while (!g_gateOpen.load()) threadSleepMs(1);
    }
    if (done == total) g_readDone.fetch_add(1);
}

// Requests carry a bare pointer to this as userData, so a test must drain its requests before its
// local Results goes out of scope.
struct Results {
    int ok = 0, failed = 0;
};
void countDone(TFCRequest* r, int success, int) {
    auto* results = static_cast<Results*>(r->userData);
    (success ? results->ok : results->failed)++;
}

// Copied out of the callback's array, so the counts can be checked after the pump has returned.
std::vector<int> g_lastCounts;
int g_lastPending = -1;
void recordStats(int pending, int n, const int* counts) {
    g_lastPending = pending;
    g_lastCounts.assign(counts, counts + n);
}

struct Folder {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
};

// Gives up after 10000 sleeps of 1 ms without reporting a failure; the expectations that follow
// have to notice.
void waitFor(const std::atomic<int>& counter, int value) {
    for (int i = 0; i < 10000 && counter.load() < value; ++i) threadSleepMs(1);
}

// Workers, once started, live until the process ends, and the slots' counts name every one:
// in a process of its own, where no test started a fourth worker before.
TEST(TfcWorkers, RequestsGoToTheLeastLoadedSlotThenOverflowPastFive) {
    vtrtest::ProcessResult r = vtrtest::runTestInFreshProcess(
        "TfcWorkersFresh.RequestsGoToTheLeastLoadedSlotThenOverflowPastFive");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Exit code 0 alone proves little: googletest also exits with 0 when the filter matches no
    // test or the test is skipped, but then it reports 0 passed tests.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(TfcWorkersFresh, RequestsGoToTheLeastLoadedSlotThenOverflowPastFive) {
    if (!vtrtest::inFreshProcess()) GTEST_SKIP() << "run by the test above in a process of its own";
    Folder at;
    at.dir.write("a.bin", "bytes");
    tfcInit(3);
    // Shut before the first request is queued; otherwise a worker could finish one and lower a
    // count while the loop still checks them.
    g_gateOpen = false;
    Results results;
    std::vector<int> expectedSlot;
    for (int i = 0; i < 20; ++i) {
        tfcQueueCopy(tfcRequestCreate("./a.bin", ("./out/" + std::to_string(i)).c_str(), 0, gatedProgress,
                                      countDone, &results));
        // Request 7 goes to slot 7 % 3 = 1 and is its third, 7 / 3 + 1. Requests 15 to 19 find
        // five in every slot and overflow.
        if (i < 15) {
            int slot = i % 3, expected = i / 3 + 1;
            EXPECT_EQ(tfcWorkerQueueCount(slot), expected) << "request " << i;
        }
    }
    waitFor(g_started, 3);   // each worker holds its first request, which still counts
    tfcPump(recordStats);
    // Three worker slots and the overflow make four counts, which add up to the 20 pending.
    EXPECT_EQ(g_lastCounts, (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(g_lastPending, 20);
    EXPECT_EQ(tfcPendingCount(), 20);
    EXPECT_EQ(results.ok, 0);

    // Must come before tfcWaitAll, which would otherwise wait for workers that are parked at the
    // gate.
    g_gateOpen = true;
    tfcWaitAll(nullptr);
    EXPECT_EQ(results.ok, 20);
    EXPECT_EQ(results.failed, 0);
    EXPECT_EQ(tfcPendingCount(), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(vtrtest::readFile("out/" + std::to_string(i)), "bytes");
    EXPECT_EQ(tfcInFlight(), 0u);
}

TEST(TfcWorkers, ACopyWaitsUntilTheBudgetHasRoom) {
    Folder at;
    at.dir.write("a.bin", vtrtest::randomBytes(1000, 1));
    tfcInit(1);
    // Charged before the request is queued, since an idle worker could pick it up at once.
    tfcAddInFlight(460 * kMiB);   // above the ceiling: nothing may start
    Results results;
    // The counter is shared by the tests of this process, so an earlier one may have raised it.
    g_started = 0;
    tfcQueueCopy(tfcRequestCreate("./a.bin", "./b.bin", 0, gatedProgress, countDone, &results));
    threadSleepMs(300);
    tfcPump(nullptr);
    EXPECT_EQ(g_started.load(), 0);
    EXPECT_EQ(results.ok, 0);
    tfcSubInFlight(460 * kMiB);
    tfcWaitAll(nullptr);
    EXPECT_EQ(results.ok, 1);
    EXPECT_EQ(tfcInFlight(), 0u);
}

TEST(TfcWorkers, TheDestinationIsWrittenUnderTheDiskWriteLock) {
    Folder at;
    at.dir.write("a.bin", vtrtest::randomBytes(1000, 2));
    tfcInit(1);
    Results results;
    g_readDone = 0;
    // Held from before the queueing, so the copy can finish its read but cannot get to its write.
    tfcDiskWriteLock();
    tfcQueueCopy(tfcRequestCreate("./a.bin", "./b.bin", 0, gatedProgress, countDone, &results));
    waitFor(g_readDone, 1);
    threadSleepMs(100);
    tfcPump(nullptr);
    EXPECT_EQ(results.ok, 0) << "the write waits for the lock";
    tfcDiskWriteUnlock();
    tfcWaitAll(nullptr);
    EXPECT_EQ(results.ok, 1);
    EXPECT_EQ(vtrtest::readFile("b.bin"), vtrtest::randomBytes(1000, 2));
}

TEST(TfcWorkers, ManyCopiesOnSeveralWorkersAllArriveIntact) {
    Folder at;
    constexpr int kFiles = 120;
    std::vector<std::string> contents;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes run from 0 to 119 * 997 = 118643 bytes. File 0 is empty, and from file 66 (65802
        // bytes) on they exceed one 65536-byte piece.
        contents.push_back(vtrtest::randomBytes(static_cast<size_t>(i * 997 % 200000), static_cast<uint32_t>(i)));
        at.dir.write("in/" + std::to_string(i), contents.back());
    }
    tfcInit(4);
    Results results;
    for (int i = 0; i < kFiles; ++i) {
        std::string from = "./in/" + std::to_string(i), to = "./out/" + std::to_string(i);
        tfcQueueCopy(tfcRequestCreate(from.c_str(), to.c_str(), 0, nullptr, countDone, &results));
        // Delivers completions while later requests are still being queued, so both happen side by
        // side.
        if (i % 10 == 0) tfcPump(nullptr);
    }
    tfcWaitAll(nullptr);
    EXPECT_EQ(results.ok, kFiles);
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(vtrtest::readFile("out/" + std::to_string(i)), contents[i]) << i;
    EXPECT_EQ(tfcInFlight(), 0u);
}

}  // namespace
