// Crash capture: fault signals caught on an alternate stack and named by the exception codes
// the crash report uses, with the signal-safe services the report is built from.
#include "platform/crashsignal.h"

#include "platform/clock.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

struct CrashSignalInfo {
    int signo;
    const siginfo_t* siginfo;
    const ucontext_t* context;
};

namespace {

constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAltStackSize = 128 * 1024;
constexpr int kMaxFrames = 128;
// A fault this close below or above the stack's low end is taken for a stack overflow.
constexpr uintptr_t kStackFaultMargin = 64 * 1024;

std::atomic<CrashSignalHandler> g_handler{nullptr};
// The stack dump goes through this pipe: backtrace_symbols_fd writes to a descriptor without
// allocating, and the handler reads the lines back into the report.
int g_stackPipe[2] = {-1, -1};
std::atomic<int64_t> g_zoneOffset{0};

// The calling thread's stack bounds and alternate stack. Plain data, so that the handler can
// read it without running a thread-local initialiser; the guard below releases the stack.
struct ThreadStack {
    uintptr_t low;
    uintptr_t high;
    void* altStack;
};
constinit thread_local ThreadStack t_stack{};

struct AltStackGuard {
    bool armed = false;
    ~AltStackGuard() {
        if (!armed || !t_stack.altStack) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(t_stack.altStack, kAltStackSize);
        t_stack.altStack = nullptr;
    }
};
thread_local AltStackGuard t_altStackGuard;

void refreshZoneOffset() {
    g_zoneOffset.store(clockLocalZoneOffset(int64_t(time(nullptr))), std::memory_order_relaxed);
}

bool setUpThreadStack() {
    if (t_stack.altStack) return true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
            t_stack.low = uintptr_t(addr);
            t_stack.high = uintptr_t(addr) + size;
        }
        pthread_attr_destroy(&attr);
    }
    void* mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(mem, kAltStackSize);
        return false;
    }
    t_stack.altStack = mem;
    t_altStackGuard.armed = true;  // its destructor releases the stack at thread exit
    return true;
}

bool isStackFault(const siginfo_t* info) {
    if (!info || !t_stack.low) return false;
    uintptr_t addr = uintptr_t(info->si_addr);
    return addr + kStackFaultMargin >= t_stack.low && addr < t_stack.low + kStackFaultMargin;
}

// The instruction the signal interrupted, to find the faulting frame in the backtrace.
uintptr_t faultingAddress(const ucontext_t* uc) {
    if (!uc) return 0;
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

void drainPipe() {
    char scratch[512];
    while (read(g_stackPipe[0], scratch, sizeof(scratch)) > 0) {
    }
}

std::size_t appendHex(char* buf, std::size_t len, std::size_t size, uintptr_t value) {
    char digits[2 + sizeof(uintptr_t) * 2 + 1];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value);
    digits[n++] = 'x';
    digits[n++] = '0';
    while (n > 0 && len + 1 < size) buf[len++] = digits[--n];
    if (len + 1 < size) buf[len++] = '\n';
    buf[len] = '\0';
    return len;
}

void onCrashSignal(int signo, siginfo_t* info, void* uc) {
    // The report reads the interrupted code's errno, as the last system error.
    int savedErrno = errno;
    CrashSignalInfo crash{signo, info, static_cast<const ucontext_t*>(uc)};
    uint32_t code = crashSignalCode(signo, info ? info->si_code : 0, signo == SIGSEGV && isStackFault(info));
    CrashSignalHandler handler = g_handler.load(std::memory_order_acquire);
    int result = handler ? handler(code, &crash) : 0;
    if (result == 1) _exit(1);
    // Default action: the signal is blocked while we run, so raising it now delivers it with
    // the default disposition as soon as the handler returns.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signo, &dfl, nullptr);
    errno = savedErrno;
    raise(signo);
}

}  // namespace

bool crashSignalInstall(CrashSignalHandler handler) {
    // backtrace loads the unwinder on its first call; do that here, never in the handler.
    void* warm[4];
    backtrace(warm, 4);
    if (g_stackPipe[0] < 0 && pipe2(g_stackPipe, O_NONBLOCK | O_CLOEXEC) != 0) g_stackPipe[0] = g_stackPipe[1] = -1;
    refreshZoneOffset();
    g_handler.store(handler, std::memory_order_release);
    bool ok = setUpThreadStack();
    struct sigaction sa{};
    sa.sa_sigaction = &onCrashSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // A second fault while the report is made ends the process at once instead of recursing.
    for (int s : kCaughtSignals) sigaddset(&sa.sa_mask, s);
    for (int s : kCaughtSignals)
        if (sigaction(s, &sa, nullptr) != 0) ok = false;
    return ok;
}

bool crashSignalThreadInit() {
    refreshZoneOffset();
    return setUpThreadStack();
}

uint32_t crashSignalCode(int signo, int siCode, bool stackFault) {
    switch (signo) {
    case SIGSEGV:
        return stackFault ? kExceptionStackOverflow : kExceptionAccessViolation;
    case SIGBUS:
        // A misaligned access, or a mapped file page that cannot be read in.
        return siCode == BUS_ADRALN ? kExceptionDatatypeMisalignment : kExceptionInPageError;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return kExceptionIntDivideByZero;
        case FPE_INTOVF: return kExceptionIntOverflow;
        case FPE_FLTDIV: return kExceptionFltDivideByZero;
        case FPE_FLTOVF: return kExceptionFltOverflow;
        case FPE_FLTUND: return kExceptionFltUnderflow;
        case FPE_FLTRES: return kExceptionFltInexactResult;
        case FPE_FLTSUB: return kExceptionArrayBoundsExceeded;
        default: return kExceptionFltInvalidOperation;
        }
    case SIGILL:
        return (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) ? kExceptionPrivInstruction
                                                              : kExceptionIllegalInstruction;
    case SIGABRT:
        return kExceptionFatalAppExit;
    default:
        return uint32_t(signo);
    }
}

std::size_t crashSignalStackDump(const CrashSignalInfo* info, char* buf, std::size_t size) {
    if (!size) return 0;
    buf[0] = '\0';
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    // Skip the handler's own frames: start at the instruction the signal interrupted.
    int first = 0;
    if (uintptr_t ip = faultingAddress(info ? info->context : nullptr)) {
        for (int i = 0; i < count; ++i)
            if (uintptr_t(frames[i]) == ip) {
                first = i;
                break;
            }
    }
    std::size_t len = 0;
    if (g_stackPipe[0] < 0) {
        for (int i = first; i < count; ++i) len = appendHex(buf, len, size, uintptr_t(frames[i]));
        return len;
    }
    drainPipe();
    backtrace_symbols_fd(frames + first, count - first, g_stackPipe[1]);
    while (len + 1 < size) {
        ssize_t n = read(g_stackPipe[0], buf + len, size - 1 - len);
        if (n <= 0) break;
        len += std::size_t(n);
    }
    buf[len] = '\0';
    drainPipe();
    return len;
}

std::size_t crashSignalProgramPath(char* buf, std::size_t size) {
    if (!size) return 0;
    ssize_t n = readlink("/proc/self/exe", buf, size - 1);
    if (n <= 0) n = 0;
    buf[n] = '\0';
    return std::size_t(n);
}

uint32_t crashSignalProcessId() { return uint32_t(getpid()); }

int64_t crashSignalLocalNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) + g_zoneOffset.load(std::memory_order_relaxed);
}

void crashSignalWriteStderr(const char* text, std::size_t len) {
    while (len > 0) {
        ssize_t n = write(STDERR_FILENO, text, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        len -= std::size_t(n);
    }
}
