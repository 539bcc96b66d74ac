// Crash reports: the exception filter that writes the report text, the context the application
// keeps up to date for it, and the registry of threads for crash dumps.
#include "system/crash.h"

#include "platform/debugger.h"
#include "platform/oserror.h"
#include "platform/threadid.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Everything the filter touches is static and preallocated: it runs inside a signal handler,
// where the heap may be the thing that broke.

struct ExceptionName {
    uint32_t code;
    const char* name;
};
constexpr ExceptionName kExceptionNames[] = {
    {kExceptionAccessViolation, "EXCEPTION_ACCESS_VIOLATION"},
    {kExceptionDatatypeMisalignment, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {kExceptionBreakpoint, "EXCEPTION_BREAKPOINT"},
    {kExceptionSingleStep, "EXCEPTION_SINGLE_STEP"},
    {kExceptionArrayBoundsExceeded, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {kExceptionFltDenormalOperand, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {kExceptionFltDivideByZero, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {kExceptionFltInexactResult, "EXCEPTION_FLT_INEXACT_RESULT"},
    {kExceptionFltInvalidOperation, "EXCEPTION_FLT_INVALID_OPERATION"},
    {kExceptionFltOverflow, "EXCEPTION_FLT_OVERFLOW"},
    {kExceptionFltStackCheck, "EXCEPTION_FLT_STACK_CHECK"},
    {kExceptionFltUnderflow, "EXCEPTION_FLT_UNDERFLOW"},
    {kExceptionIntDivideByZero, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {kExceptionIntOverflow, "EXCEPTION_INT_OVERFLOW"},
    {kExceptionPrivInstruction, "EXCEPTION_PRIV_INSTRUCTION"},
    {kExceptionInPageError, "EXCEPTION_IN_PAGE_ERROR"},
    {kExceptionIllegalInstruction, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {kExceptionNoncontinuable, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {kExceptionStackOverflow, "EXCEPTION_STACK_OVERFLOW"},
    {kExceptionInvalidDisposition, "EXCEPTION_INVALID_DISPOSITION"},
    {kExceptionGuardPage, "EXCEPTION_GUARD_PAGE"},
    {kExceptionInvalidHandle, "EXCEPTION_INVALID_HANDLE"},
};

constexpr const char kDays[] = "SunMonTueWedThuFriSat";
constexpr const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr const char kUnknownProgram[] = "<program name unknown>";
constexpr const char kNoHostAddress[] = "0.0.0.0";
constexpr int kProgramPathTail = kCrashProgramPathShown - 3;
constexpr int kProgramPathMax = 4096;

char g_report[kCrashReportSize];
char g_stackText[kCrashStackTextSize];
char g_programPath[kProgramPathMax];
char g_errorText[kCrashErrorTextMax + 2];
char g_memlogLine[128];

// Appends pieces to a fixed buffer, cutting at its end.
struct TextWriter {
    char* buf;
    std::size_t cap;
    std::size_t len = 0;

    TextWriter(char* b, std::size_t c) : buf(b), cap(c) { buf[0] = '\0'; }

    TextWriter& put(const char* s, std::size_t n) {
        if (len + 1 >= cap) return *this;
        if (n > cap - 1 - len) n = cap - 1 - len;
        std::memcpy(buf + len, s, n);
        len += n;
        buf[len] = '\0';
        return *this;
    }
    TextWriter& put(const char* s) { return s ? put(s, std::strlen(s)) : *this; }
    TextWriter& putDec(int64_t v) {
        char digits[24];
        int n = 0;
        uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        do digits[n++] = char('0' + u % 10);
        while (u /= 10);
        if (v < 0) digits[n++] = '-';
        while (n) put(&digits[--n], 1);
        return *this;
    }
    TextWriter& putHex(uint32_t v) {
        char digits[8];
        int n = 0;
        do digits[n++] = "0123456789abcdef"[v & 0xF];
        while (v >>= 4);
        while (n) put(&digits[--n], 1);
        return *this;
    }
    TextWriter& put2(int v) {
        char d[2] = {char('0' + v / 10 % 10), char('0' + v % 10)};
        return put(d, 2);
    }
};

// ---- crash context

// A context value: a heap copy swapped in whole, so that the filter reads either the old or
// the new text. The old copy is freed after the swap; only a crash on another thread in the
// instant between the swap and the free could still be reading it.
struct ContextText {
    std::atomic<char*> text{nullptr};

    void set(const char* value, std::size_t maxLen) {
        char* copy = nullptr;
        if (value) {
            std::size_t n = std::strlen(value);
            if (n > maxLen) n = maxLen;
            copy = new char[n + 1];
            std::memcpy(copy, value, n);
            copy[n] = '\0';
        }
        delete[] text.exchange(copy, std::memory_order_acq_rel);
    }
    const char* get() const { return text.load(std::memory_order_acquire); }
};

constexpr std::size_t kNoLimit = SIZE_MAX - 1;
ContextText g_version, g_connection, g_extraInfo, g_gameProgress;
// Kept for a crash-report library, which takes them with the report; none exists here.
ContextText g_rendererInfoFile, g_launcherLog, g_commandLine, g_accountName, g_playerName, g_mapServer, g_serverTime;

std::atomic<void (*)(const char*)> g_memlogHook{nullptr};
std::atomic<const char* (*)()> g_hostAddressHook{nullptr};
std::atomic<int (*)()> g_freelistCheckHook{nullptr};
std::atomic<const char* (*)()> g_archiveErrorHook{nullptr};

// ---- crash lock

// Held by the thread whose report is being made; crashes of other threads wait their turn.
// It cannot be a mutex: the waiters are signal handlers.
std::atomic<uint32_t> g_crashOwner{0};

// False when the calling thread already holds it: a fault inside the report itself.
bool crashLockEnter(uint32_t self) {
    for (;;) {
        uint32_t expected = 0;
        if (g_crashOwner.compare_exchange_weak(expected, self, std::memory_order_acquire)) return true;
        if (expected == self) return false;
        std::this_thread::yield();
    }
}

void crashLockLeave() { g_crashOwner.store(0, std::memory_order_release); }

// ---- thread registry

struct ThreadRecord {
    std::atomic<void*> handle{nullptr};
    std::atomic<uint32_t> id{0};
};
ThreadRecord g_threads[kCrashMaxThreads];
std::atomic<int> g_threadCount{0};
std::atomic<uint32_t> g_walkerIds[kCrashMaxThreads];
std::atomic<int> g_walkerCount{0};
std::atomic<bool> g_registryDisabled{false};
std::mutex g_registryLock;

// ---- report pieces

std::size_t boundedLength(const char* s, std::size_t max) {
    std::size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

const char* exceptionName(uint32_t code) {
    for (const ExceptionName& e : kExceptionNames)
        if (e.code == code) return e.name;
    return nullptr;
}

void putExceptionName(TextWriter& w, uint32_t code) {
    if (const char* name = exceptionName(code)) w.put(name);
    else w.putHex(code);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2));
}

// The C library's asctime layout ("Sun Dec 20 05:27:49 2009") on a 12-hour clock, with the
// year replaced by AM or PM: "Sun Dec 20 05:27:49 PM", 22 characters.
void putTime(TextWriter& w, int64_t localSeconds) {
    int64_t days = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
    int64_t secs = localSeconds - days * 86400;
    int year, month, day;
    civilFromDays(days, &year, &month, &day);
    int weekday = int(((days % 7) + 11) % 7);   // 1970-01-01 was a Thursday
    int hour = int(secs / 3600), minute = int(secs / 60 % 60), second = int(secs % 60);
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    w.put(kDays + weekday * 3, 3).put(" ").put(kMonths + (month - 1) * 3, 3);
    if (day < 10) w.put("  ").putDec(day);
    else w.put(" ").putDec(day);
    w.put(" ").put2(hour12).put(":").put2(minute).put(":").put2(second).put(" ").put(hour < 12 ? "AM" : "PM");
}

void putProgram(TextWriter& w) {
    std::size_t n = crashSignalProgramPath(g_programPath, sizeof(g_programPath));
    if (n == 0) w.put(kUnknownProgram);
    else if (n > std::size_t(kCrashProgramPathShown)) w.put("...").put(g_programPath + n - kProgramPathTail);
    else w.put(g_programPath, n);
}

void putContext(TextWriter& w) {
    if (const char* conn = g_connection.get()) w.put("\n").put(conn).put("\n");
    if (const char* extra = g_extraInfo.get()) w.put("\nExtra Info:\n").put(extra).put("\n");
    const char* progress = g_gameProgress.get();
    if (progress && *progress) w.put("\nGame Progress:\n").put(progress).put("\n");
    if (auto check = g_freelistCheckHook.load(std::memory_order_acquire))
        w.put(check() ? "Heap is NOT corrupted\n" : "Heap is CORRUPTED\n");
    auto archive = g_archiveErrorHook.load(std::memory_order_acquire);
    w.put("Pigg Error Buffer: ").put(archive ? archive() : "").put("\n");
}

void buildReport(uint32_t code, const CrashSignalInfo* exception, bool haveError) {
    TextWriter w(g_report, sizeof(g_report));
    w.put("Exception caught: ");
    putExceptionName(w, code);
    w.put("\n");
    if (auto memlog = g_memlogHook.load(std::memory_order_acquire)) {
        TextWriter line(g_memlogLine, sizeof(g_memlogLine));
        line.put("Exception caught: ");
        putExceptionName(line, code);
        memlog(g_memlogLine);
    }
    w.put("Program: ");
    putProgram(w);
    w.put("\n");
    auto host = g_hostAddressHook.load(std::memory_order_acquire);
    const char* address = host ? host() : nullptr;
    w.put("IP addr: ").put(address ? address : kNoHostAddress).put("\n");
    const char* version = g_version.get();
    if (version && *version) w.put("Version: ").put(version).put("\n");
    w.put("SVN Revision: ").put("UNKNOWN").put("\n");
    w.put("Time: ");
    putTime(w, crashSignalLocalNow());
    w.put("\n");
    w.put("Process ID: ").putDec(crashSignalProcessId()).put("\n").put("\n\n");
    crashSignalStackDump(exception, g_stackText, sizeof(g_stackText));
    w.put(g_stackText);
    putContext(w);
    if (haveError) w.put("Last windows SYSTEM error: ").put(g_errorText);
    else w.put("No windows SYSTEM error code found.\n");
}

int crashSignalEntry(uint32_t code, const CrashSignalInfo* info) { return crashExceptionFilter(code, info); }

}  // namespace

// ---- filter

int crashExceptionFilter(uint32_t exceptionCode, const CrashSignalInfo* exception) {
    // The last system error first, before anything here can change it.
    int lastError = osLastError();
    uint32_t self = threadCurrentId();
    if (!crashLockEnter(self)) return 0;
    bool haveError = lastError != 0;
    if (haveError) {
        TextWriter e(g_errorText, sizeof(g_errorText));
        // The system's text is cut at 1,000 characters; its line end is ours.
        if (const char* text = osErrorTextStatic(lastError)) e.put(text, boundedLength(text, kCrashErrorTextMax)).put("\n");
        else e.put("Error code: ").putDec(lastError).put("\n");
    }
    buildReport(exceptionCode, exception, haveError);
    crashSignalWriteStderr(g_report, std::strlen(g_report));
    // No crash-report library exists here to take the report over, so none was made and the
    // answer is 0: the system's own handling follows. Under a debugger 0 is also what lets the
    // debugger see the fault.
    const int libraryResult = 0;
    crashLockLeave();
    return debuggerAttached() ? 0 : libraryResult;
}

bool crashHandlerInstall() { return crashSignalInstall(&crashSignalEntry); }

bool crashHandlerThreadInit() { return crashSignalThreadInit(); }

// ---- thread registry

void crashRegisterThread(void* handle, uint32_t threadId) {
    if (g_registryDisabled.load(std::memory_order_relaxed) || crashThreadRegistered(threadId)) return;
    int index = g_threadCount.load(std::memory_order_relaxed);
    while (index < kCrashMaxThreads) {
        if (g_threadCount.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel)) {
            g_threads[index].handle.store(handle, std::memory_order_relaxed);
            g_threads[index].id.store(threadId, std::memory_order_release);
            return;
        }
    }
    // Full: take over the record of a thread that has ended, if there is one.
    std::lock_guard<std::mutex> lock(g_registryLock);
    for (ThreadRecord& r : g_threads) {
        if (!threadIdRunning(r.id.load(std::memory_order_acquire))) {
            r.handle.store(handle, std::memory_order_relaxed);
            r.id.store(threadId, std::memory_order_release);
            return;
        }
    }
}

void crashRegisterThreadId(uint32_t threadId) {
    if (g_registryDisabled.load(std::memory_order_relaxed)) return;
    int count = g_walkerCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (g_walkerIds[i].load(std::memory_order_relaxed) == threadId) return;
    int index = count;
    while (index < kCrashMaxThreads) {
        if (g_walkerCount.compare_exchange_weak(index, index + 1, std::memory_order_acq_rel)) {
            g_walkerIds[index].store(threadId, std::memory_order_release);
            return;
        }
    }
}

void crashDisableThreadRegistry(bool disabled) { g_registryDisabled.store(disabled, std::memory_order_relaxed); }

// The crash lock and the registry lock are static and exist from the start.
void crashInitLocks() {}

bool crashThreadRegistered(uint32_t threadId) {
    int count = g_threadCount.load(std::memory_order_acquire);
    if (count > kCrashMaxThreads) count = kCrashMaxThreads;
    for (int i = 0; i < count; ++i)
        if (g_threads[i].id.load(std::memory_order_acquire) == threadId) return true;
    return false;
}

// ---- crash context

void crashSetVersion(const char* text) { g_version.set(text, kCrashVersionMax); }
void crashSetConnectionInfo(const char* text) { g_connection.set(text, kNoLimit); }
void crashSetExtraInfo(const char* text) { g_extraInfo.set(text, kNoLimit); }
void crashSetGameProgress(const char* text) { g_gameProgress.set(text, kCrashGameProgressMax); }
void crashSetRendererInfoFile(const char* path) { g_rendererInfoFile.set(path, kNoLimit); }
void crashSetLauncherLog(const char* path) { g_launcherLog.set(path, kNoLimit); }
void crashSetCommandLine(const char* text) { g_commandLine.set(text, kNoLimit); }
const char* crashCommandLine() { return g_commandLine.get(); }
void crashSetAccountName(const char* text) { g_accountName.set(text, kNoLimit); }
void crashSetPlayerName(const char* text) { g_playerName.set(text, kNoLimit); }
void crashSetMapServer(const char* text) { g_mapServer.set(text, kNoLimit); }

void crashSetServerTime(uint32_t serverSeconds) {
    char text[16];
    std::snprintf(text, sizeof(text), "%u", serverSeconds);
    g_serverTime.set(text, kNoLimit);
}

// ---- hooks

void crashSetMemlogHook(void (*memlogLine)(const char*)) { g_memlogHook.store(memlogLine, std::memory_order_release); }

void crashSetHostAddressHook(const char* (*hostAddress)()) {
    g_hostAddressHook.store(hostAddress, std::memory_order_release);
}

void crashSetFreelistCheckHook(int (*verifyAllFreelists)()) {
    g_freelistCheckHook.store(verifyAllFreelists, std::memory_order_release);
}

void crashSetArchiveErrorHook(const char* (*lastArchiveError)()) {
    g_archiveErrorHook.store(lastArchiveError, std::memory_order_release);
}
