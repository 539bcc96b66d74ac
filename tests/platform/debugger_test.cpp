// The debugger check, with a child process that is really traced.
#include "platform/debugger.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <sys/ptrace.h>

namespace {

TEST(PlatformDebugger, TracerIsSeen) {
    EXPECT_FALSE(debuggerAttached());
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 2;   // tracing not allowed here
        return debuggerAttached() ? 1 : 0;
    });
    if (r.exitCode == 2) GTEST_SKIP() << "ptrace is not permitted";
    EXPECT_EQ(r.exitCode, 1);
}

}  // namespace
