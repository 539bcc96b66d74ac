// The test fixtures' children: each leads a process group of its own, and whatever it started
// is ended with it, so that a helper left behind holding the output pipes cannot keep a test
// (and ctest) waiting for their end.
#include "support/child.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Far longer than any of these runs may take: a grandchild that lived this long held the test.
constexpr int kHelperSeconds = 120;
constexpr auto kPrompt = std::chrono::seconds(60);

// Whether a process is gone (or only a zombie its new parent has yet to reap).
bool gone(int pid) {
    if (pid <= 0) return false;
    const std::string stat = vtrtest::readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

bool goneSoon(int pid) {
    const auto deadline = Clock::now() + kPrompt;
    while (!gone(pid) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return gone(pid);
}

// The shell's line "helper <pid>", as a number.
int helperPid(const std::string& out) {
    const size_t at = out.find("helper ");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 7);
}

const std::string kLeavesHelper =
    "sleep " + std::to_string(kHelperSeconds) + " & echo helper $!";

TEST(ChildGroup, AProgramThatLeavesAHelperHoldingItsPipesEndsTheRunWithIt) {
    const auto start = Clock::now();
    const vtrtest::ProcessResult r = vtrtest::runProcess({"sh", "-c", kLeavesHelper});
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(r.exitCode, 0);
    const int helper = helperPid(r.out);
    ASSERT_GT(helper, 0) << r.out;
    EXPECT_TRUE(goneSoon(helper));
}

TEST(ChildGroup, AWatchThatKillsTheProgramEndsWhatItStarted) {
    const auto start = Clock::now();
    int helper = 0;
    const vtrtest::ProcessResult r =
        vtrtest::runProcess({"sh", "-c", kLeavesHelper + "; wait"}, {}, {}, [&](const vtrtest::ProcessResult& sofar) {
            helper = helperPid(sofar.out);
            return sofar.out.find('\n') != std::string::npos ? SIGKILL : 0;
        });
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    ASSERT_GT(helper, 0) << r.out;
    EXPECT_TRUE(goneSoon(helper));
}

TEST(ChildGroup, AWatchThatThrowsStillEndsTheProgramAndItsHelper) {
    int helper = 0;
    EXPECT_THROW(vtrtest::runProcess({"sh", "-c", kLeavesHelper + "; wait"}, {}, {},
                                     [&](const vtrtest::ProcessResult& sofar) -> int {
                                         helper = helperPid(sofar.out);
                                         if (sofar.out.find('\n') != std::string::npos)
                                             throw std::runtime_error("the test gave up");
                                         return 0;
                                     }),
                 std::runtime_error);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(goneSoon(helper));
}

// A forked child whose grandchild inherits the pipes: the fixture's finish does not wait for
// the grandchild, nor does the fixture's end when the test leaves it running.
TEST(ChildGroup, AForkedChildsGrandchildDoesNotHoldTheFixture) {
    const auto start = Clock::now();
    const vtrtest::ProcessResult r = vtrtest::runChild([] {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            sleep(kHelperSeconds);
            _exit(0);
        }
        std::printf("helper %d\n", int(grandchild));
        return 3;
    });
    EXPECT_LT(Clock::now() - start, kPrompt);
    EXPECT_EQ(r.exitCode, 3);
    const int helper = helperPid(r.out);
    ASSERT_GT(helper, 0) << r.out;
    EXPECT_TRUE(goneSoon(helper));

    // A test that stops early leaves the fixture with the child still running.
    int grandchild = 0;
    {
        vtrtest::Child running([] {
            if (fork() == 0) {
                std::fprintf(stderr, "helper %d\n", int(getpid()));
                sleep(kHelperSeconds);
                _exit(0);
            }
            sleep(kHelperSeconds);
            return 0;
        });
        ASSERT_TRUE(running.waitForErr("\n"));
        ASSERT_TRUE(running.running());
        grandchild = helperPid(running.errSoFar());
    }
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(goneSoon(grandchild));
    EXPECT_LT(Clock::now() - start, kPrompt);
}

}  // namespace
