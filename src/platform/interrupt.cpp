// Interrupts from the terminal or the system (Ctrl-C, a closed terminal, a request to end):
// the program gets to run its own handlers first, in ordinary thread context, and the
// interrupt then takes its usual course.
//
// A signal handler may do almost nothing, so it only writes the signal's number into a pipe;
// a watcher thread reads it, runs the handlers (which may print, lock and wait) and then
// raises the signal again under its earlier disposition.
#include "platform/interrupt.h"

#include "platform/thread.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

std::atomic<InterruptHandler> g_handlers[kInterruptHandlersMax];
std::atomic<int> g_handlerCount{0};

std::mutex g_installLock;
bool g_installed = false;   // under g_installLock
// Written before the handler goes in, read by it afterwards.
struct sigaction g_previous[kSignalCount];
int g_pipe[2] = {-1, -1};
// The process that owns the watcher: a forked child inherits the handler but not the thread.
std::atomic<pid_t> g_owner{0};
std::atomic<bool> g_handling{false};

int signalIndex(int signo) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signo) return i;
    return -1;
}

void putBackEarlier(int signo) {
    int i = signalIndex(signo);
    if (i >= 0) sigaction(signo, &g_previous[i], nullptr);
}

void onSignal(int signo) {
    int savedErrno = errno;
    if (getpid() != g_owner.load(std::memory_order_relaxed) || g_handling.exchange(true)) {
        // Nobody is there to run the handlers, or they are running already: the signal takes
        // its usual course as soon as this handler returns.
        putBackEarlier(signo);
        raise(signo);
    } else {
        unsigned char number = static_cast<unsigned char>(signo);
        if (write(g_pipe[1], &number, 1) != 1) {
            putBackEarlier(signo);
            raise(signo);
        }
    }
    errno = savedErrno;
}

void takeSignal(int signo) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, nullptr);
}

void watch(void*) {
    for (;;) {
        unsigned char number = 0;
        ssize_t n = read(g_pipe[0], &number, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        int count = g_handlerCount.load(std::memory_order_acquire);
        for (int i = count - 1; i >= 0; --i)
            if (InterruptHandler handler = g_handlers[i].load(std::memory_order_acquire)) handler();
        int signo = number;
        putBackEarlier(signo);
        raise(signo);
        // Still here: the earlier disposition did not end the process. Keep watching.
        takeSignal(signo);
        g_handling.store(false);
    }
}

bool install() {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    g_owner.store(getpid(), std::memory_order_relaxed);
    ThreadHandle watcher = threadStart(watch, nullptr, nullptr);
    if (!watcher) {
        close(g_pipe[0]);
        close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    threadClose(watcher);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction previous {};
        sigaction(kSignals[i], nullptr, &previous);
        // A signal the process was told to ignore (a program started with nohup) stays ignored.
        g_previous[i] = previous;
        if (previous.sa_handler != SIG_IGN) takeSignal(kSignals[i]);
    }
    return true;
}

}  // namespace

bool interruptAddHandler(InterruptHandler handler) {
    if (!handler) return false;
    std::lock_guard<std::mutex> lock(g_installLock);
    int count = g_handlerCount.load(std::memory_order_relaxed);
    if (count >= kInterruptHandlersMax) return false;
    if (!g_installed) {
        if (!install()) return false;
        g_installed = true;
    }
    g_handlers[count].store(handler, std::memory_order_release);
    g_handlerCount.store(count + 1, std::memory_order_release);
    return true;
}
