// Call queues: other threads queue function calls to one thread, which runs them in the order
// queued whenever it waits on its queue (the thread's alertable wait).
#include "platform/callqueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

struct CallQueue {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<std::pair<QueuedCall, void*>> calls;
};

CallQueue* callQueueCreate() { return new CallQueue; }

void callQueueDestroy(CallQueue* queue) { delete queue; }

void callQueuePost(CallQueue* queue, QueuedCall call, void* arg) {
    if (!queue || !call) return;
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->calls.emplace_back(call, arg);
    }
    queue->cv.notify_one();
}

int callQueueWait(CallQueue* queue, int timeoutMs) {
    std::unique_lock<std::mutex> guard(queue->lock);
    auto queued = [queue] { return !queue->calls.empty(); };
    if (timeoutMs < 0) queue->cv.wait(guard, queued);
    else if (!queue->cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), queued)) return 0;
    int ran = 0;
    while (!queue->calls.empty()) {
        auto [call, arg] = queue->calls.front();
        queue->calls.pop_front();
        // Unlocked while it runs: a call may queue further calls.
        guard.unlock();
        call(arg);
        ++ran;
        guard.lock();
    }
    return ran;
}
