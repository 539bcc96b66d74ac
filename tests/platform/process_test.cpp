// The process list (the own process and a child appear while they run, and not after) and the
// own memory figures.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
