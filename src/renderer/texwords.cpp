// The texture-words thread.
#include "renderer/texwords.h"

#include "platform/callqueue.h"
#include "system/thread.h"

#include <atomic>
#include <cstdint>

namespace {

struct Worker {
    CallQueue* queue = nullptr;
    ThreadHandle thread = nullptr;
    uint32_t id = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> pending{0};
};

// Lives for the process: the thread may still wait on it while statics are destroyed.
Worker& worker() {
    static Worker* w = new Worker;
    return *w;
}

void body(void* arg) {
    auto* w = static_cast<Worker*>(arg);
    while (!w->stop.load(std::memory_order_acquire)) callQueueWait(w->queue, kCallQueueWaitForever);
}

struct Posted {
    void (*call)(void*);
    void* arg;
};

void runPosted(void* arg) {
    auto* p = static_cast<Posted*>(arg);
    p->call(p->arg);
    worker().pending.fetch_sub(1, std::memory_order_acq_rel);
    delete p;
}

}  // namespace

bool texWordsInit() {
    Worker& w = worker();
    if (w.thread) return true;
    w.stop.store(false, std::memory_order_release);
    if (!w.queue) w.queue = callQueueCreate();
    w.thread = createThreadNamed(body, &w, &w.id, __FILE__, __LINE__);
    if (!w.thread) w.id = 0;
    return w.thread != nullptr;
}

bool texWordsThreadRunning() { return worker().thread != nullptr; }

bool texWordsPost(void (*call)(void* arg), void* arg) {
    Worker& w = worker();
    if (!w.thread || !call) return false;
    w.pending.fetch_add(1, std::memory_order_acq_rel);
    callQueuePost(w.queue, &runPosted, new Posted{call, arg});
    return true;
}

int texWordsPendingCount() { return worker().pending.load(std::memory_order_acquire); }

unsigned texWordsThreadId() { return worker().thread ? worker().id : 0; }

void texWordsStopForTests() {
    Worker& w = worker();
    if (!w.thread) return;
    // Runs after every call queued before it; the wait then returns and sees the flag.
    callQueuePost(w.queue, [](void* arg) { static_cast<Worker*>(arg)->stop.store(true, std::memory_order_release); },
                  &w);
    threadJoin(w.thread);
    threadClose(w.thread);
    w.thread = nullptr;
    w.id = 0;
}
