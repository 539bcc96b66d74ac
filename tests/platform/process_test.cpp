// The process list: the own process and a child appear while they run, and not after.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

}  // namespace
