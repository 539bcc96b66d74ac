// Threads of the operating system: starting, joining and naming them, and sleeping.
#include "platform/thread.h"

#include "platform/threadid.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>

// Shared by the creator (until threadClose) and the thread (until its body returns), so that
// either may be the last to let go.
struct ThreadObject {
    pthread_t pthread{};
    ThreadBody body = nullptr;
    void* arg = nullptr;
    std::atomic<int> refs{2};
    std::atomic<bool> ended{false};
    bool joined = false;   // only the creator's side touches it

    // The new thread reports its id here before threadStart returns.
    std::mutex startLock;
    std::condition_variable started;
    bool idKnown = false;
    uint32_t id = 0;
};

namespace {

void release(ThreadObject* t) {
    if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete t;
}

void* trampoline(void* p) {
    auto* t = static_cast<ThreadObject*>(p);
    {
        std::lock_guard<std::mutex> lock(t->startLock);
        t->id = threadCurrentId();
        t->idKnown = true;
    }
    t->started.notify_one();
    t->body(t->arg);
    t->ended.store(true, std::memory_order_release);
    release(t);
    return nullptr;
}

}  // namespace

ThreadHandle threadStart(ThreadBody body, void* arg, uint32_t* idOut) {
    if (!body) return nullptr;
    auto* t = new ThreadObject;
    t->body = body;
    t->arg = arg;
    if (pthread_create(&t->pthread, nullptr, trampoline, t) != 0) {
        delete t;
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(t->startLock);
    t->started.wait(lock, [t] { return t->idKnown; });
    if (idOut) *idOut = t->id;
    return t;
}

void threadJoin(ThreadHandle t) {
    if (!t || t->joined) return;
    pthread_join(t->pthread, nullptr);
    t->joined = true;
}

bool threadHasEnded(ThreadHandle t) { return t && t->ended.load(std::memory_order_acquire); }

void threadClose(ThreadHandle t) {
    if (!t) return;
    if (!t->joined) pthread_detach(t->pthread);
    release(t);
}

int64_t threadCpuNanoseconds(ThreadHandle t) {
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    if (t) {
        if (t->joined || pthread_getcpuclockid(t->pthread, &clock) != 0) return -1;
    }
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return -1;
    return int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void threadSetSystemName(const char* name) {
    char cut[kThreadSystemNameMax + 1] = {};
    if (name) std::strncpy(cut, name, kThreadSystemNameMax);
    pthread_setname_np(pthread_self(), cut);
}

void threadGetSystemName(char* buf, std::size_t size) {
    if (!buf || size == 0) return;
    char name[kThreadSystemNameMax + 1] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0) name[0] = '\0';
    std::size_t n = std::strlen(name);
    if (n >= size) n = size - 1;
    std::memcpy(buf, name, n);
    buf[n] = '\0';
}

void threadSleepMs(uint32_t ms) {
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // A relative sleep hands back what is left when a signal cuts it short.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
}
