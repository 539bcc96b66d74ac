// The process list (the own process and a child appear while they run, and not after) and the
// own memory figures.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool listed(uint32_t id) {
    std::vector<uint32_t> ids;
    EXPECT_TRUE(processListIds(&ids));
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(Process, TheListHoldsRunningProcesses) {
    EXPECT_EQ(processCurrentId(), uint32_t(getpid()));
    EXPECT_TRUE(listed(processCurrentId()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(listed(uint32_t(child)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(listed(uint32_t(child)));
}

TEST(Process, MemoryUseFollowsWhatIsTouched) {
    ProcessMemoryUse before;
    ASSERT_TRUE(processMemoryUse(&before));
    EXPECT_GT(before.resident, 0u);
    EXPECT_GE(before.peakResident, before.resident);
    EXPECT_GE(before.addressSpace, before.resident);
    EXPECT_GE(before.peakAddressSpace, before.addressSpace);

    constexpr std::size_t kBlock = 64u << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    std::memset(block.get(), 1, kBlock);
    ProcessMemoryUse after;
    ASSERT_TRUE(processMemoryUse(&after));
    EXPECT_GE(after.resident, before.resident + kBlock / 2);
    EXPECT_GE(after.peakResident, after.resident);
    EXPECT_GE(after.addressSpace, before.addressSpace + kBlock / 2);
    EXPECT_EQ(block[kBlock - 1], 1);
}

TEST(Process, PriorityReachesEveryThreadAndComesBack) {
    int niceAtStart = getpriority(PRIO_PROCESS, 0);
    std::atomic<pid_t> worker{0};
    std::atomic<bool> stop{false};
    std::thread other([&] {
        worker = gettid();
        while (!stop) sched_yield();
    });
    while (!worker) sched_yield();

    // Below normal, and back: a lowered process that could not come back would stay slow
    // after its window once lost the focus.
    EXPECT_TRUE(processSetPriority(ProcessPriority::BelowNormal));
    EXPECT_EQ(processPriority(), ProcessPriority::BelowNormal);
    EXPECT_EQ(sched_getscheduler(0), SCHED_BATCH);
    EXPECT_EQ(sched_getscheduler(worker), SCHED_BATCH);
    EXPECT_TRUE(processSetPriority(ProcessPriority::Normal));
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_EQ(sched_getscheduler(worker), SCHED_OTHER);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(worker.load())), niceAtStart);

    // Above normal may be refused without privileges; normal afterwards is where it started.
    EXPECT_TRUE(processSetPriority(ProcessPriority::AboveNormal));
    EXPECT_LE(getpriority(PRIO_PROCESS, 0), niceAtStart);
    EXPECT_TRUE(processSetPriority(ProcessPriority::Normal));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceAtStart);
    EXPECT_EQ(processPriority(), ProcessPriority::Normal);
    stop = true;
    other.join();
}

}  // namespace
