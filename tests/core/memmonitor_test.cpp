// Memory monitor: account figures, the static-name cache, the totals that leave the pools'
// accounts out, the module and pool report lines, and rolling averages on an injected clock.
#include "core/memmonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/estring.h"
#include "core/mempool.h"
#include "core/sharedmem.h"
#include "shmtestutil.h"
#include "system/log.h"
#include "system/sysinfo.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/timing.h"

namespace {

class MemMonitor : public ::testing::Test {
protected:
    void SetUp() override { memMonitorInit(); }
};

// Reports only the accounts of the report test.
bool testAccounts(const MemMonitorModule* m) { return std::strncmp(m->name, "T_rep", 5) == 0; }

std::vector<std::string> lines(const char* text) {
    std::vector<std::string> out;
    std::string s = text ? text : "";
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(s.substr(start, nl - start));
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

std::string report(int width, MemMonitorFilterFunc filter = testAccounts) {
    char* text = nullptr;
    memMonitorReport(nullptr, width, filter, memMonitorAppendToString, &text);
    std::string out = text ? text : "";
    estrDestroy(&text);
    return out;
}

TEST_F(MemMonitor, OperationsMoveTheirGroupsAndTheLiveFigures) {
    MemMonitorModule* m = memMonitorFindModule("T_ops", false);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "T_ops");
    memMonitorUpdateStats(m, kMemMonitorAlloc, 100);
    memMonitorUpdateStats(m, kMemMonitorFree, 100);
    EXPECT_EQ(m->live.count, 0);
    EXPECT_EQ(m->live.bytes, 0);
    EXPECT_EQ(m->allocs.count, 1);
    EXPECT_EQ(m->frees.count, 1);
    EXPECT_EQ(m->all.count, 2);
    EXPECT_EQ(m->all.bytes, 200);

    memMonitorUpdateStats(m, kMemMonitorAlloc, 40);
    memMonitorUpdateStats(m, kMemMonitorResize, -15);
    memMonitorUpdateStats(m, 9, 1000);   // unknown: counted as traffic only
    EXPECT_EQ(m->live.count, 1);
    EXPECT_EQ(m->live.bytes, 25);
    EXPECT_EQ(m->resizes.bytes, -15);
    EXPECT_EQ(m->all.count, 5);
    EXPECT_EQ(m->all.bytes, 200 + 40 - 15 + 1000);
    EXPECT_EQ(memMonitorFindModule("T_ops", false), m);
    EXPECT_NE(memMonitorFindModule("t_ops", false), m);   // account names keep their case
}

TEST_F(MemMonitor, StaticNamesAreRememberedByTheirPointer) {
    // A static name is trusted to keep naming one account: a lookup by the same pointer
    // answers from the cache without looking at the text.
    static char name[] = "T_cacheA";
    MemMonitorModule* a = memMonitorFindModule(name, true);
    std::memcpy(name, "T_cacheB", sizeof name);
    EXPECT_EQ(memMonitorFindModule(name, true), a);
    // The same text at another address is looked up.
    static const char other[] = "T_cacheB";
    MemMonitorModule* b = memMonitorFindModule(other, true);
    EXPECT_NE(b, a);
    EXPECT_STREQ(b->name, "T_cacheB");
    EXPECT_EQ(memMonitorFindModule(name, true), a);   // still one of the two cached
    // Passing names never enter the cache by their own pointer.
    char passing[] = "T_cacheC";
    MemMonitorModule* c = memMonitorFindModule(passing, false);
    std::memcpy(passing, "T_cacheD", sizeof passing);
    EXPECT_NE(memMonitorFindModule(passing, false), c);
}

TEST_F(MemMonitor, TotalsLeaveOutThePoolsOwnAccounts) {
    uint64_t before = memMonitorTotalBytes();
    int64_t liveBefore = memMonitorLiveTotalBytes();
    memMonitorTrackAndUpdate(false, "T_total", kMemMonitorAlloc, 3000);
    memMonitorTrackAndUpdate(false, "T_total-MP", kMemMonitorAlloc, 5000000);
    EXPECT_EQ(memMonitorTotalBytes(), before + 3000);
    // The running total counts everything, and holds more than 32 bits.
    const int64_t huge = int64_t(3) << 31;
    memMonitorTrackAndUpdate(false, "T_huge", kMemMonitorAlloc, huge);
    EXPECT_EQ(memMonitorLiveTotalBytes(), liveBefore + 3000 + 5000000 + huge);
    EXPECT_EQ(memMonitorTotalBytes(), before + 3000 + uint64_t(huge));
    memMonitorTrackAndUpdate(false, "T_huge", kMemMonitorFree, huge);
    memMonitorTrackAndUpdate(false, "T_total-MP", kMemMonitorFree, 5000000);
    memMonitorTrackAndUpdate(false, "T_total", kMemMonitorFree, 3000);
    EXPECT_EQ(memMonitorLiveTotalBytes(), liveBefore);

    // The pools' chunks are booked under their names with the suffix.
    MemoryPool* pool = createMemoryPool("T_MonitoredPool", __FILE__, __LINE__);
    initMemoryPool(pool, 64, 10);
    void* record = mpAlloc(pool);
    MemMonitorModule* chunks = memMonitorFindModule("T_MonitoredPool-MP", false);
    EXPECT_EQ(chunks->live.count, 1);
    EXPECT_GE(chunks->live.bytes, 640);
    mpFree(pool, record);
    mpFreeAllocatedMemory(pool);
    EXPECT_EQ(chunks->live.count, 0);
    EXPECT_EQ(chunks->live.bytes, 0);
}

TEST_F(MemMonitor, ModuleReportLines) {
    memMonitorTrackAndUpdate(false, "T_rep_bytes", kMemMonitorAlloc, 999);
    memMonitorTrackAndUpdate(false, "T_rep_mb", kMemMonitorAlloc, 2621440);
    memMonitorTrackAndUpdate(false, "T_rep_mb", kMemMonitorAlloc, 0);
    memMonitorTrackAndUpdate(false, "T_rep_pool-MP", kMemMonitorAlloc, 1024000 * 3);
    memMonitorTrackAndUpdate(false, "T_rep_a_name_that_is_too_long_for_it", kMemMonitorAlloc, 1000);

    int modules = 0;
    static int* counter;
    counter = &modules;
    std::vector<std::string> out = lines(report(80).c_str());
    report(80, [](const MemMonitorModule*) { ++*counter; return false; });

    // Ascending live bytes; width 80 leaves 19 characters for a name, 16 of a long one's end.
    std::vector<std::string> expected = {
        "Module name:         T_rep_bytes  tot:    999 byte  cnt:       1  trfc:       1",
        "Module name: ..._too_long_for_it  tot:   0.98 KB    cnt:       1  trfc:       1",
        "Module name:            T_rep_mb  tot:   2.50 MB    cnt:       2  trfc:       2",
        "Module name:       T_rep_pool-MP  tot:   2.93 MB    cnt:       1  trfc:       1",
    };
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4), expected);

    // The summary counts every account, and accounts for all but the pools' own.
    ASSERT_GE(out.size(), 5u);
    std::vector<std::string> tail(out.end() - 5, out.end());
    EXPECT_EQ(tail[0], "");
    EXPECT_EQ(tail[1], "Collected stats for " + std::to_string(modules) + " files");
    EXPECT_EQ(tail[2].rfind("Accounted for ", 0), 0u);
    EXPECT_NE(tail[3].find(" (excluding shared)"), std::string::npos);
    // Five live blocks of the test's accounts were printed, at 48 bytes each.
    EXPECT_EQ(tail[4], "Total active allocation count: 5 with overhead 240.00 byte");
}

TEST_F(MemMonitor, StringReportListsOnlyLargeAccounts) {
    memMonitorTrackAndUpdate(false, "T_str_small", kMemMonitorAlloc, 1048575);
    memMonitorTrackAndUpdate(false, "T_str_large", kMemMonitorAlloc, 1048576);
    std::string text = memMonitorReportToString();
    EXPECT_EQ(text.find("T_str_small"), std::string::npos);
    EXPECT_NE(text.find("Module name:         T_str_large  tot:   1.00 MB "), std::string::npos)
        << text;
    EXPECT_NE(text.find("Collected stats for"), std::string::npos);
}

TEST_F(MemMonitor, PoolReport) {
    struct Width { int console; int column; };
    const Width widths[] = {{0, 8}, {95, 8}, {96, 8}, {100, 12}, {127, 39}, {128, 40}, {300, 40}};
    for (const Width& w : widths) EXPECT_EQ(memMonitorPoolFileColumn(w.console), w.column);

    MemoryPool* pool = createMemoryPool("T_ReportedPool", "/some/where/reportpool.cpp", 77);
    initMemoryPool(pool, 40, 10);
    void* records[3];
    for (void*& r : records) r = mpAlloc(pool);

    char* text = nullptr;
    memMonitorReportPoolsForWidth(100, memMonitorAppendToString, &text);
    std::vector<std::string> out = lines(text);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1],
              "--- MEMORY POOLS: -------Name-        File--Allocated--StructSize----Memory----"
              "----Unused----Used--");
    std::string row;
    for (const std::string& l : out)
        if (l.rfind("T_ReportedPool", 0) == 0) row = l;
    // "reportpool.cpp:77  " is cut to its last 10 characters behind "..".
    EXPECT_EQ(row, "T_ReportedPool                :..l.cpp:77            3        40          400"
                   "          280   30.0%");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[out.size() - 1], std::string(78, '-'));
    EXPECT_EQ(out[out.size() - 2].rfind("Total Unused: ", 0), 0u);
    EXPECT_EQ(out[out.size() - 3].rfind("Total Used:   ", 0), 0u);
    estrDestroy(&text);
    for (void* r : records) mpFree(pool, r);
    mpFreeAllocatedMemory(pool);
}

TEST_F(MemMonitor, StartupSizeIsBookedOnce) {
    MemMonitorModule* startup = memMonitorFindModule(kMemMonitorStartupAccount, false);
    if (getProcessMemoryUsage()) {
        EXPECT_EQ(startup->allocs.count, 1);
        EXPECT_GT(startup->live.bytes, 0);
    }
    memMonitorInit();
    EXPECT_LE(startup->allocs.count, 1);
}

TEST(MemMonitorShared, BlocksAreBookedUnderTheirNamesAndLeftOutOfTheOwnTotal) {
    shmtest::SharedScope scope;
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        memMonitorInit();
        SharedMemoryHandle* h = nullptr;
        CHILD_CHECK(sharedMemoryAcquire(&h, "T_shm_block") == SMAR_FirstCaller);
        sharedMemoryAlloc(h, 5000);
        sharedMemoryUnlock(h);
        MemMonitorModule* block = memMonitorFindModule("T_shm_block", false);
        CHILD_CHECK(memMonitorIsShared(block));
        CHILD_CHECK(block->live.count == 1);
        CHILD_CHECK(block->live.bytes >= 5000);
        CHILD_CHECK(memMonitorSharedBytes() >= int64_t(block->live.bytes));
        // The manager block is shared too: the two together are all that is shared.
        MemMonitorModule* manager = memMonitorFindModule(kSharedMemoryManagerName, false);
        CHILD_CHECK(memMonitorIsShared(manager));
        CHILD_CHECK(memMonitorSharedBytes() == int64_t(block->live.bytes + manager->live.bytes));
        sharedMemoryDestroy(h);
        CHILD_CHECK(block->live.count == 0);
        CHILD_CHECK(block->live.bytes == 0);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(MemMonitor, DumpGoesToADatedLogFile) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // The log module makes its folder once per process; this test runs in a folder of its own.
    std::filesystem::create_directories(logGetDir());
    memMonitorTrackAndUpdate(false, "T_dumped", kMemMonitorAlloc, 4096);
    memMonitorDumpToLog();
    std::string dump;
    for (const auto& entry : std::filesystem::directory_iterator(logGetDir()))
        if (entry.path().filename().string().rfind("MemoryDump ", 0) == 0)
            dump = vtrtest::readFile(entry.path().string());
    EXPECT_NE(dump.find("--- MEMORY POOLS: "), std::string::npos) << dump;
    EXPECT_NE(dump.find("T_dumped  tot:   4.00 KB "), std::string::npos) << dump;
    EXPECT_NE(dump.find("Collected stats for "), std::string::npos);
}

int64_t g_fakeTicks = 0;
int64_t fakeCounter() { return g_fakeTicks; }
uint32_t fakeMillis() { return 0; }
int64_t fakeTime() { return kFileTime2000; }

TEST(RollingAverages, MoveNinetyPercentPerTimeConstant) {
    TimerClock clock{&fakeCounter, 1000, &fakeMillis, &fakeTime, &fakeTime};
    timerSetClock(&clock);
    const double seconds[] = {10, 100};
    RollingAverageSet* set = rollingAverageSetCreate(seconds, 2);
    double value = 0;
    const double* averages = rollingAverageAdd(&value, set);
    ASSERT_NE(averages, nullptr);
    value = 100;
    g_fakeTicks += 10000;   // 10 s
    rollingAverageSetUpdate(set);
    EXPECT_NEAR(averages[0], 90, 1e-9);
    EXPECT_NEAR(averages[1], 100 * (1 - std::pow(0.1, 0.1)), 1e-9);
    g_fakeTicks += 10000;
    rollingAverageSetUpdate(set);
    EXPECT_NEAR(averages[0], 99, 1e-9);
    rollingAverageSetUpdate(set);   // no time passed: nothing moves
    EXPECT_NEAR(averages[0], 99, 1e-9);
    rollingAverageSetDestroy(set);
    timerSetClock(nullptr);
}

}  // namespace
