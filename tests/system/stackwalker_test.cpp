// Call stacks written as text: one frame a line, cut to the buffer, ready without set-up.
#include "system/stackwalker.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

__attribute__((noinline)) void dumpFromHere(char* buf, std::size_t size) {
    stackWalkerDumpToBuffer(buf, size, nullptr);
    asm volatile("");
}

TEST(StackWalker, DumpsTheCallingThread) {
    static char buf[kStackWalkerBufferSize];
    dumpFromHere(buf, sizeof(buf));
    EXPECT_GE(lineCount(buf), 3) << buf;   // at least this function, the test body, main

    char small[24];
    std::memset(small, 'z', sizeof(small));
    dumpFromHere(small, sizeof(small));
    EXPECT_LT(std::strlen(small), sizeof(small));
    stackWalkerDumpToBuffer(nullptr, 10, nullptr);   // ignored

    stackWalkerShutdown();
    dumpFromHere(buf, sizeof(buf));   // made ready again on use
    EXPECT_GE(lineCount(buf), 3);
}

TEST(StackWalker, PrintsOnTheConsole) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        stackWalkerDump();
        return 0;
    });
    EXPECT_GE(lineCount(r.out), 3) << r.out;
}

}  // namespace
