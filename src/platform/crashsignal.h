// Crash capture: fault signals caught on an alternate stack and named by the exception codes
// the crash report uses, with the signal-safe services the report is built from.
#pragma once

#include <cstddef>
#include <cstdint>

// Exception codes, as the crash report names them.
inline constexpr uint32_t kExceptionGuardPage = 0x80000001;
inline constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kExceptionBreakpoint = 0x80000003;
inline constexpr uint32_t kExceptionSingleStep = 0x80000004;
inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr uint32_t kExceptionInvalidHandle = 0xC0000008;
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kExceptionNoncontinuable = 0xC0000025;
inline constexpr uint32_t kExceptionInvalidDisposition = 0xC0000026;
inline constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kExceptionFltDenormalOperand = 0xC000008D;
inline constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
inline constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
inline constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
inline constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
inline constexpr uint32_t kExceptionFltStackCheck = 0xC0000092;
inline constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
inline constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr uint32_t kExceptionPrivInstruction = 0xC0000096;
inline constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
// abort(): the runtime's fatal application exit, which has no exception name of its own.
inline constexpr uint32_t kExceptionFatalAppExit = 0x40000015;

// What the handler knows about one caught signal (passed on to the stack dump).
struct CrashSignalInfo;

// Called on the crashing thread, on its alternate stack, with the signal's exception code.
// It must be async-signal-safe. Answering 1 ends the process with exit code 1; 0 lets the
// signal's default action follow (the process ends by the signal, with a core when enabled).
using CrashSignalHandler = int (*)(uint32_t code, const CrashSignalInfo* info);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT process-wide, gives the calling thread its
// alternate stack and prepares what the handler needs later (the unwinder is loaded now, so
// that the handler never loads a library). False when the system refused.
bool crashSignalInstall(CrashSignalHandler handler);
// Gives the calling thread an alternate signal stack of its own, released when the thread
// ends, so that a stack overflow on it can still be reported.
bool crashSignalThreadInit();

// The exception code of a signal, from its number and si_code; stackFault marks a SIGSEGV
// whose address lies at the end of the thread's stack.
uint32_t crashSignalCode(int signo, int siCode, bool stackFault);

// Signal-safe pieces of the report. Each writes a NUL-terminated text and answers its length.
// The call stack of the crashing thread from the faulting frame on, one frame a line.
std::size_t crashSignalStackDump(const CrashSignalInfo* info, char* buf, std::size_t size);
// The program's path; 0 when it cannot be read.
std::size_t crashSignalProgramPath(char* buf, std::size_t size);
uint32_t crashSignalProcessId();
// Now as local wall-clock seconds counted like Unix seconds (the zone offset is the one at
// install time, as the zone data cannot be read inside a handler).
int64_t crashSignalLocalNow();
// Writes the text to standard error.
void crashSignalWriteStderr(const char* text, std::size_t len);
