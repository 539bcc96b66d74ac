// Fault signals named by the exception codes of the crash report.
#include "platform/crashsignal.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

// Feeds a table of signal numbers and signal codes to the mapping and compares the exception code
// that comes back. No signal is raised, so the cases run in the test process itself.
TEST(PlatformCrashSignal, SignalsNameTheirExceptions) {
    // The signal number alone does not decide the result: SIGFPE splits by its code, and SIGSEGV
    // with SEGV_MAPERR is an access violation or, with the stack flag set, a stack overflow.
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
    // The signal and code are printed on failure to identify the row, though the two SEGV_MAPERR
    // rows print alike.
    for (const Case& c : cases) EXPECT_EQ(crashSignalCode(c.signo, c.code, c.stack), c.exception) << c.signo << "/" << c.code;
}

}  // namespace
