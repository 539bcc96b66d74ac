// Crash reports made by child processes that really crash, and the report's sections in order.
#include "system/crash.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

namespace {

// Each crash is made in a function the optimiser and the sanitizers leave alone, so that the
// fault itself reaches the handler.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeThroughNull() {
    // The pointer itself is volatile, so the compiler has to load it and can't assume that the
    // store below goes through null.
    volatile int* p = nullptr;
    *p = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int divideByZero() {
    // Volatile for the same reason: the divisor must be read at run time, which keeps the division
    // from being folded away.
    volatile int zero = 0;
    return 10 / zero;
}

volatile bool g_deeper = true;   // always true; hides the endless recursion from the compiler

__attribute__((noinline, no_sanitize("address"))) int recurseForever(int depth) {
    // Takes at least 512 bytes of stack per call, so the stack runs out after fewer levels.
    volatile char frame[512];
    frame[0] = char(depth);
    // Adding frame[0] after the call returns keeps this from being a tail call, which could be
    // turned into a loop that never uses up the stack.
    return g_deeper ? recurseForever(depth + 1) + frame[0] : 0;
}

// Carries the crash function to the lambda in crashChild, which captures nothing; it must be set
// before the child is started.
void (*g_crash)() = nullptr;

// Exit code 99 means that the handler was not installed and 0 that the crash function returned;
// neither can be mistaken for the 128 + signal expected of a real crash.
vtrtest::ProcessResult crashChild(void (*crash)()) {
    g_crash = crash;
    return vtrtest::runChild([]() -> int {
        if (!crashHandlerInstall()) return 99;
        g_crash();
        return 0;
    });
}

// Gives the first occurrence. A missing piece is reported along with the whole text and yields
// npos, and the test carries on.
std::size_t posOf(const std::string& text, const std::string& piece) {
    std::size_t p = text.find(piece);
    EXPECT_NE(p, std::string::npos) << "missing: " << piece << "\nin:\n" << text;
    return p;
}

TEST(CrashReport, FaultsAreReportedAndEndTheProcessBySignal) {
    struct Case {
        void (*crash)();
        int signal;
        const char* firstLine;
    };
    // The null write and the stack overflow both arrive as SIGSEGV, so only the first line tells
    // them apart. The abort code has no name and is printed as hex digits.
    const Case cases[] = {
        {[] { writeThroughNull(); }, SIGSEGV, "Exception caught: EXCEPTION_ACCESS_VIOLATION\n"},
        {[] { std::abort(); }, SIGABRT, "Exception caught: 40000015\n"},
        {[] { std::printf("%d", divideByZero()); }, SIGFPE, "Exception caught: EXCEPTION_INT_DIVIDE_BY_ZERO\n"},
        {[] { std::raise(SIGILL); }, SIGILL, "Exception caught: EXCEPTION_ILLEGAL_INSTRUCTION\n"},
        {[] { std::raise(SIGBUS); }, SIGBUS, "Exception caught: EXCEPTION_IN_PAGE_ERROR\n"},
        {[] { std::printf("%d", recurseForever(0)); }, SIGSEGV, "Exception caught: EXCEPTION_STACK_OVERFLOW\n"},
    };
    for (const Case& c : cases) {
        vtrtest::ProcessResult r = crashChild(c.crash);
        EXPECT_EQ(r.exitCode, 128 + c.signal) << c.firstLine << r.err;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the report begins with the line.
        EXPECT_EQ(r.err.rfind(c.firstLine, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nSVN Revision: UNKNOWN\n"), std::string::npos) << r.err;
    }
}

TEST(CrashReport, ACrashOnAnotherThreadIsReported) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        crashHandlerInstall();
        std::thread worker([] {
            crashHandlerThreadInit();
            writeThroughNull();
        });
        // The fault on the worker ends the whole process, so the return of 0 is reached only if
        // the crash did not happen.
        worker.join();
        return 0;
    });
    EXPECT_EQ(r.exitCode, 128 + SIGSEGV);
    EXPECT_EQ(r.err.rfind("Exception caught: EXCEPTION_ACCESS_VIOLATION\n", 0), 0u) << r.err;
}

TEST(CrashReport, SectionsFollowInOrder) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        crashHandlerInstall();
        // Static, so that the hook below can write to it without capturing anything.
        static char memlog[128];
        crashSetMemlogHook([](const char* line) { std::snprintf(memlog, sizeof(memlog), "%s", line); });
        crashSetHostAddressHook([] { return "10.1.2.3"; });
        // A result of 0 stands for a corrupted heap; the next test returns 1 for an intact one.
        crashSetFreelistCheckHook([] { return 0; });
        crashSetArchiveErrorHook([] { return "pig 3 unreadable"; });
        // The temporary string is gone after this statement, yet its text is expected in the
        // report, cut from 600 characters to kCrashVersionMax. The 150 characters of game progress
        // are cut in the same way.
        crashSetVersion(std::string(600, 'v').c_str());
        crashSetConnectionInfo("Map: N/A\nServer IP: N/A\nClient IP: N/A\nLWC Stage: none");
        crashSetExtraInfo("GL 4.6");
        crashSetGameProgress(std::string(150, 'g').c_str());
        // Set last, directly before the filter, because the report ends with the text for errno
        // and a library call in between might change it.
        errno = ENOENT;
        // Calls the filter directly without a fault, so the child survives, prints to standard
        // output and exits normally while the report goes to standard error.
        int result = crashExceptionFilter(kExceptionAccessViolation, nullptr);
        std::printf("%d|%s", result, memlog);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "0|Exception caught: EXCEPTION_ACCESS_VIOLATION");
    const std::string& t = r.err;
    // Listed in report order. Entries 5 and 6, the process id and the context, are used again
    // below to cut out the call stack, so inserting an entry before them means changing those
    // indices.
    std::size_t p[] = {
        posOf(t, "Exception caught: EXCEPTION_ACCESS_VIOLATION\n"),
        posOf(t, "\nProgram: "),
        posOf(t, "\nIP addr: 10.1.2.3\n"),
        posOf(t, "\nVersion: " + std::string(kCrashVersionMax, 'v') + "\n"),
        posOf(t, "\nSVN Revision: UNKNOWN\nTime: "),
        posOf(t, "\nProcess ID: "),
        posOf(t, "\n\nMap: N/A\nServer IP: N/A\nClient IP: N/A\nLWC Stage: none\n"),
        posOf(t, "\nExtra Info:\nGL 4.6\n"),
        posOf(t, "\nGame Progress:\n" + std::string(kCrashGameProgressMax, 'g') + "\n"),
        posOf(t, "\nHeap is CORRUPTED\n"),
        posOf(t, "\nPigg Error Buffer: pig 3 unreadable\n"),
        posOf(t, "\nLast windows SYSTEM error: No such file or directory\n"),
    };
    EXPECT_EQ(p[0], 0u);
    // Strictly increasing positions prove the order of the sections; finding each piece alone
    // would not.
    for (std::size_t i = 1; i < std::size(p); ++i) EXPECT_LT(p[i - 1], p[i]) << i;
    EXPECT_TRUE(t.size() >= 1 && t.back() == '\n');

    // The program line names this test program, the time reads like asctime on a 12-hour clock.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(t, m, std::regex("\nProgram: ([^\n]*)\n")));
    EXPECT_NE(m[1].str().find("test_system"), std::string::npos);
    // The day takes two columns, padded with a space when below 10, and the hour runs from 01 to
    // 12, so 00 or 13 would not match.
    EXPECT_TRUE(std::regex_search(t, std::regex("\nTime: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                "[ 123][0-9] (0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] (AM|PM)\n")))
        << t;
    EXPECT_TRUE(std::regex_search(t, std::regex("\nProcess ID: [1-9][0-9]*\n\n\n")));
    // The call stack lies between the process id and the context.
    std::size_t stack = t.find("\n\n\n", p[5]) + 3;
    // Looks for a frame address only between the end of the process id section and the start of
    // the context, so a match elsewhere in the report doesn't count.
    EXPECT_NE(t.substr(stack, p[6] - stack).find("[0x"), std::string::npos) << t;
}

TEST(CrashReport, UnsetContextIsLeftOut) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        crashSetFreelistCheckHook([] { return 1; });
        crashSetVersion("1.0");
        // A null pointer withdraws the version set just before, so the whole line disappears and
        // 1.0 is not shown.
        crashSetVersion(nullptr);   // cleared again
        crashSetGameProgress("");
        errno = 0;
        // The filter's result becomes the exit code, checked below as 0. This code has no name, so
        // the report shows its hex digits.
        return crashExceptionFilter(0x12345678, nullptr);
    });
    EXPECT_EQ(r.exitCode, 0);
    const std::string& t = r.err;
    EXPECT_EQ(t.rfind("Exception caught: 12345678\n", 0), 0u) << t;
    // No address hook is set in this child, and the line is then still printed, with a zero
    // address.
    EXPECT_NE(t.find("\nIP addr: 0.0.0.0\n"), std::string::npos);
    EXPECT_EQ(t.find("Version: "), std::string::npos);
    EXPECT_EQ(t.find("Extra Info"), std::string::npos);
    EXPECT_EQ(t.find("Game Progress"), std::string::npos);
    EXPECT_NE(t.find("\nHeap is NOT corrupted\nPigg Error Buffer: \nNo windows SYSTEM error code found.\n"),
              std::string::npos)
        << t;

    // Without a pool checker nothing is claimed about the heap.
    r = vtrtest::runChild([]() -> int { return crashExceptionFilter(kExceptionBreakpoint, nullptr); });
    EXPECT_EQ(r.err.rfind("Exception caught: EXCEPTION_BREAKPOINT\n", 0), 0u);
    EXPECT_EQ(r.err.find("Heap is"), std::string::npos);
}

}  // namespace
