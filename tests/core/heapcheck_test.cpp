// Heap checks: the validation order and its messages, the trace ring, heap dumps, the poison
// check and the small runtime wrappers.
#include "core/heapcheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/memmonitor.h"
#include "core/mempool.h"
#include "platform/fs.h"
#include "platform/threadid.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/crash.h"
#include "system/log.h"

namespace {

TEST(HeapCheck, InitStartsTheMonitorAndRegistersTheThread) {
    memCheckInit();
    memCheckInit();
    EXPECT_TRUE(memMonitorIsActive());
    EXPECT_TRUE(crashThreadRegistered(threadCurrentId()));
}

TEST(HeapCheck, ValidationRunsEveryStepInOrder) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(heapValidateAll(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mpVerifyAllFreelistsQuiet(), 1);

    // A free record that no longer holds its own address breaks its pool's list.
    MemoryPool* pool = createMemoryPool("HeapCheckBroken", __FILE__, __LINE__);
    initMemoryPool(pool, 32, 4);
    void* record = mpAlloc(pool);
    mpFree(pool, record);
    void* saved;
    std::memcpy(&saved, record, sizeof saved);
    std::memset(record, 0x5A, sizeof saved);

    EXPECT_EQ(mpVerifyAllFreelistsQuiet(), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(heapValidateAll(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string pools = "MemPool HeapCheckBroken has corrupt freelist.\n";
    const std::string failed = "Heap validation failed on mpVerifyAllFreelists()";
    size_t poolAt = out.find(pools);
    size_t failedAt = out.find(failed + "\r\n");
    ASSERT_NE(poolAt, std::string::npos) << out;
    ASSERT_NE(failedAt, std::string::npos) << out;
    EXPECT_LT(poolAt, failedAt);
    EXPECT_NE(out.find(failed + "\n", failedAt + failed.size() + 2), std::string::npos) << out;
    // Only the pools failed: the heap steps around them still ran and passed.
    EXPECT_EQ(out.find("heapValidate("), std::string::npos) << out;

    std::memcpy(record, &saved, sizeof saved);
    EXPECT_EQ(mpVerifyAllFreelistsQuiet(), 1);
    mpDestroy(pool);
}

TEST(HeapCheck, TraceRingWrapsAfterThirtySlots) {
    const int start = memTraceLastSlot();
    void* block = memTraceMalloc(24, "alloc.cpp", 12);
    const int first = (start + 1) % kMemTraceSlots;
    EXPECT_EQ(memTraceLastSlot(), first);
    char expected[kMemTraceSlotSize];
    std::snprintf(expected, sizeof expected, "malloc(%016llX:24) @ alloc.cpp:12",
                  (unsigned long long)reinterpret_cast<uintptr_t>(block));
    EXPECT_STREQ(memTraceSlot(first), expected);

    void* grown = memTraceRealloc(block, 48, "alloc.cpp", 13);
    void* zeroed = memTraceCalloc(3, 8, "alloc.cpp", 14);
    EXPECT_NE(std::string(memTraceSlot((first + 2) % kMemTraceSlots)).find("calloc("),
              std::string::npos);
    EXPECT_NE(std::string(memTraceSlot((first + 2) % kMemTraceSlots)).find(":24) @ alloc.cpp:14"),
              std::string::npos);
    memTraceFree(zeroed, "alloc.cpp", 15);
    EXPECT_NE(std::string(memTraceSlot((first + 3) % kMemTraceSlots)).find(":0) @ alloc.cpp:15"),
              std::string::npos);
    // 27 more calls: the 31st overwrites the first one's slot.
    for (int i = 0; i < kMemTraceSlots - 4; ++i) memTraceOp("op", nullptr, 0, "x.cpp", i);
    EXPECT_STREQ(memTraceSlot(first), expected);
    const std::string longName(300, 'f');
    memTraceOp("free", grown, 0, longName.c_str(), 99);
    EXPECT_EQ(memTraceLastSlot(), first);
    EXPECT_EQ(std::strlen(memTraceSlot(first)), size_t(kMemTraceSlotSize - 1));
    std::free(grown);
    EXPECT_EQ(memTraceSlot(-1), nullptr);
    EXPECT_EQ(memTraceSlot(kMemTraceSlots), nullptr);
}

TEST(HeapCheck, DumpsPrintTotalsAndWriteOnlyWhatTheyAreAskedTo) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    const std::string logs = logGetDir();
    // The log module makes its folder once per process; this test runs in a folder of its own.
    std::filesystem::create_directories(logs);
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(logs),
                             std::filesystem::directory_iterator());
    };
    const auto before = files();
    testing::internal::CaptureStdout();
    heapDump(nullptr, kHeapRuntime);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Total: ", 0), 0u) << out;
    EXPECT_NE(out.find(" allocations, "), std::string::npos);
    EXPECT_NE(out.find("\n   Num regions: "), std::string::npos) << out;
    EXPECT_EQ(files(), before);

    testing::internal::CaptureStdout();
    heapDumpAll();
    memCheckClearLog();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(vtrtest::readFile(logs + kHeapDumpCrtFile),
              "DataSize, OverHead,  Address,   Region,    Flags\n");
    EXPECT_TRUE(std::filesystem::exists(logs + kHeapDumpProcessFile));
    EXPECT_TRUE(std::filesystem::exists(logs + kMemCheckLogFile));
    {
        std::FILE* f = std::fopen((logs + kMemCheckLogFile).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("old lines\n", f);
        std::fclose(f);
    }
    memCheckClearLog();
    EXPECT_EQ(vtrtest::readFile(logs + kMemCheckLogFile), "");
    heapCompactAll();
}

TEST(HeapCheck, PoisonedBlocksMustStayPoisoned) {
    auto* block = static_cast<unsigned char*>(std::malloc(40));
    memPoisonBlock(block);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(block[i], kMemPoisonByte);
    memCheckPoisonedBlocks();   // untouched: nothing happens
    // A division fault (which the address sanitizer reports before it ends the process).
    EXPECT_DEATH(
        {
            block[39] = 0;
            memCheckPoisonedBlocks();
        },
        "");
    std::free(block);
}

TEST(HeapCheck, RuntimeWrappers) {
    const struct { int in, out; } cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'`', '`'}, {'{', '{'}, {0xE9, 0xE9}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(charToUpper(c.in), c.out) << c.in;

    char buf[4096];
    ASSERT_NE(fileGetcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), std::filesystem::current_path().string());
    char tiny[2];
    EXPECT_EQ(fileGetcwd(tiny, sizeof tiny), nullptr);

    vtrtest::TempDir dir;
    dir.write("f.txt", "12345");
    FsInfo info{};
    EXPECT_EQ(fileStat(dir.file("f.txt").c_str(), &info), 0);
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(fileStat(dir.file("none").c_str(), &info), -1);
}

}  // namespace
