// The operating-system layer under the clocks and crash reports: clocks and calendars, thread
// ids, error texts, the debugger check and the names of fault signals.
#include "platform/clock.h"
#include "platform/crashsignal.h"
#include "platform/debugger.h"
#include "platform/oserror.h"
#include "platform/threadid.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

// The two counter reads enclose the millisecond read. The millisecond value has 32 bits and wraps
// after about 49.7 days, so the counter is reduced modulo 2^32 before they are compared.
TEST(PlatformClock, CountersAndWallTime) {
    int64_t a = clockCounter();
    uint32_t ms = clockMilliseconds();
    int64_t b = clockCounter();
    EXPECT_LE(a, b);
    // Both run on the same monotonic clock.
    EXPECT_NEAR(double(ms), double(b / (kClockCounterFrequency / 1000) % (int64_t(1) << 32)), 5.0);

    int64_t unixNow = int64_t(std::time(nullptr));
    // The file time counts from another epoch in finer units, so the epoch is taken off before the
    // division to seconds. Two seconds of slack cover the separate reads and the rounding.
    int64_t fromFileTime = (clockUtcFileTime() - kFileTimeUnixEpoch) / kFileTimeUnitsPerSecond;
    EXPECT_NEAR(double(fromFileTime), double(unixNow), 2.0);
}

TEST(PlatformClock, LocalTimeFollowsTheZone) {
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. After this, old
    // only tells whether the variable was set.
    std::string saved = old ? old : "";
    // In POSIX notation EST5 is five hours west of UTC with no daylight saving, so the offset is
    // -5 hours on every date.
    setenv("TZ", "EST5", 1);
    tzset();
    int64_t utc = clockUtcFileTime();
    int64_t local = clockLocalFileTime();
    EXPECT_NEAR(double(local - utc) / double(kFileTimeUnitsPerSecond), -5 * 3600.0, 2.0);
    EXPECT_EQ(clockLocalZoneOffset(0), -5 * 3600);

    std::tm tm{};
    ASSERT_TRUE(clockToLocalCalendar(946684800, &tm));   // 2000-01-01 00:00 UTC
    // Midnight UTC less five hours is 19:00 on 31 December 1999, and tm_year counts from 1900.
    EXPECT_EQ(tm.tm_year, 99);
    EXPECT_EQ(tm.tm_hour, 19);
    EXPECT_EQ(clockFromLocalCalendar(&tm), 946684800);
    ASSERT_TRUE(clockToUtcCalendar(946684800, &tm));
    EXPECT_EQ(tm.tm_hour, 0);
    tm.tm_mday = 32;   // normalised into February
    // 32 January is 31 days after the 1st. The call also rewrites the struct, to day 1 of month 1,
    // which is February since tm_mon starts at 0.
    EXPECT_EQ(clockFromUtcCalendar(&tm), 946684800 + 31 * 86400);
    EXPECT_EQ(tm.tm_mon, 1);
    EXPECT_EQ(tm.tm_mday, 1);

    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(PlatformThreads, IdsAndLiveness) {
    uint32_t self = threadCurrentId();
    EXPECT_NE(self, 0u);
    EXPECT_TRUE(threadIdRunning(self));
    EXPECT_FALSE(threadIdRunning(0));
    uint32_t other = 0;
    std::thread t([&] { other = threadCurrentId(); });
    t.join();
    EXPECT_NE(other, self);
    // The system may still list the id for a moment after join() returns, so the test polls, for
    // five seconds at most.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (threadIdRunning(other) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_FALSE(threadIdRunning(other));
}

TEST(PlatformErrors, ErrorTexts) {
    char buf[64];
    EXPECT_TRUE(osErrorText(ENOENT, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "No such file or directory");
    // Five bytes hold four characters and the terminator. A shortened text still counts as
    // success, while an unknown number gives false and an empty string.
    EXPECT_TRUE(osErrorText(ENOENT, buf, 5));
    EXPECT_STREQ(buf, "No s");
    EXPECT_FALSE(osErrorText(123456, buf, sizeof(buf)));
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(osErrorTextStatic(123456), nullptr);
    errno = EPERM;
    EXPECT_EQ(osLastError(), EPERM);
}

TEST(PlatformDebugger, TracerIsSeen) {
    // This fails when the test itself is run under a debugger.
    EXPECT_FALSE(debuggerAttached());
    // PTRACE_TRACEME makes the parent the tracer of the calling process, so it is done in a child
    // to leave the test process untraced. The exit code carries the answer: 1 seen, 0 not seen, 2
    // tracing refused, which skips the test.
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 2;   // tracing not allowed here
        return debuggerAttached() ? 1 : 0;
    });
    if (r.exitCode == 2) GTEST_SKIP() << "ptrace is not permitted";
    EXPECT_EQ(r.exitCode, 1);
}

TEST(PlatformCrashSignal, SignalsNameTheirExceptions) {
    // The stack flag is separate because the signal alone cannot tell: SIGSEGV with SEGV_MAPERR is
    // an access violation or a stack overflow depending on it.
    struct Case { int signo, code; bool stack; uint32_t exception; };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, kExceptionAccessViolation},
        {SIGSEGV, SEGV_ACCERR, false, kExceptionAccessViolation},
        {SIGSEGV, SEGV_MAPERR, true, kExceptionStackOverflow},
        {SIGBUS, BUS_ADRALN, false, kExceptionDatatypeMisalignment},
        {SIGBUS, BUS_ADRERR, false, kExceptionInPageError},
        {SIGFPE, FPE_INTDIV, false, kExceptionIntDivideByZero},
        {SIGFPE, FPE_INTOVF, false, kExceptionIntOverflow},
        {SIGFPE, FPE_FLTDIV, false, kExceptionFltDivideByZero},
        {SIGFPE, FPE_FLTOVF, false, kExceptionFltOverflow},
        {SIGFPE, FPE_FLTUND, false, kExceptionFltUnderflow},
        {SIGFPE, FPE_FLTRES, false, kExceptionFltInexactResult},
        {SIGFPE, FPE_FLTINV, false, kExceptionFltInvalidOperation},
        {SIGFPE, FPE_FLTSUB, false, kExceptionArrayBoundsExceeded},
        {SIGILL, ILL_ILLOPC, false, kExceptionIllegalInstruction},
        {SIGILL, ILL_PRVOPC, false, kExceptionPrivInstruction},
        {SIGABRT, SI_TKILL, false, kExceptionFatalAppExit},
    };
    for (const Case& c : cases) EXPECT_EQ(crashSignalCode(c.signo, c.code, c.stack), c.exception) << c.signo << "/" << c.code;
}

}  // namespace
