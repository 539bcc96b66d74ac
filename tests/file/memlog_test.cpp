// Memory log ring and the shell's console lines.
#include "file/conprint.h"
#include "file/memlog.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Writes numbered or overlong lines and compares what the ring, the dump and the line printer hold
// afterwards. Output that goes to the real console is produced in a child process, whose captured
// text is compared. The callbacks below record into globals, as they are plain functions.
std::vector<std::string> g_lines;
void keepLine(const char* line) { g_lines.emplace_back(line); }

int g_echoCalls = 0;
// The tenfold count makes a result of 10 show that memlogPrintf passed on the echo's return value
// from its first call.
int countingEcho(const char*, ...) { return ++g_echoCalls * 10; }

TEST(MemLog, RingKeepsTheLast256LinesAndDumpsOldestFirst) {
    auto log = std::make_unique<MemLog>();
    for (int i = 0; i < 257; ++i) memlogPrintf(log.get(), "line %d", i);
    EXPECT_STREQ(log->lines[0], "line 256");
    EXPECT_STREQ(log->lines[1], "line 1");
    EXPECT_TRUE(log->wrapped.load());

    // The default log, dumped from a child so that its output can be read.
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        for (int i = 0; i < 257; ++i) memlogPrintf(nullptr, "line %d", i);
        memlogDump();
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("Dumping memlog...\nline 1\nline 2\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("line 255\nline 256\nDone.\n"), std::string::npos);
    EXPECT_EQ(r.out.find("line 0\n"), std::string::npos);

    r = vtrtest::runChild([] {
        memlogPrintf(nullptr, "only");
        memlogDump();
        return 0;
    });
    EXPECT_EQ(r.out, "Dumping memlog...\nonly\nDone.\n");
}

TEST(MemLog, LinesAreCutEchoedAndMayCarryTheThreadId) {
    auto log = std::make_unique<MemLog>();
    EXPECT_EQ(memlogPrintf(log.get(), "%s", std::string(400, 'x').c_str()), 0);
    // A slot holds 255 characters and the terminator; the rest is dropped.
    EXPECT_EQ(std::string(log->lines[0]), std::string(255, 'x'));

    log->echo.store(&countingEcho);
    EXPECT_EQ(memlogPrintf(log.get(), "echoed"), 10);
    memlogShowThreadIds(log.get());
    memlogPrintf(log.get(), "with id %d", 7);
    EXPECT_TRUE(std::regex_match(log->lines[2], std::regex(R"(\[ *\d+\]: with id 7)"))) << log->lines[2];

    memlogClear(log.get());
    EXPECT_EQ(log->count.load(), 0u);
    EXPECT_STREQ(log->lines[0], "");
    EXPECT_EQ(log->echo.load(), nullptr);
}

TEST(ConPrintf, HandsOutOneLineAtATime) {
    g_lines.clear();
    conSetLinePrinter(&keepLine);
    // The result counts the characters of the formatted text, newlines included: "a 1", two
    // newlines, "b", a newline and "c" make 8.
    EXPECT_EQ(conPrintf("a %d\n\nb\nc", 1), 8);
    conSetLinePrinter(nullptr);
    EXPECT_EQ(g_lines, (std::vector<std::string>{"a 1", "", "b", "c"}));

    vtrtest::ProcessResult r = vtrtest::runChild([] {
        memlogEchoToConsole();
        memlogPrintf(nullptr, "to the console");
        conPrintf("two\nlines\n");
        return 0;
    });
    EXPECT_EQ(r.out, "to the console\ntwo\nlines\n");
}

}  // namespace
