// Auto-reset events: one waiter is released by each signal, and the signal is then used up.
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

struct Event {
    std::mutex lock;
    std::condition_variable cv;
    bool signalled = false;
};

Event* eventCreate() { return new Event; }

void eventDestroy(Event* event) { delete event; }

void eventSignal(Event* event) {
    {
        std::lock_guard<std::mutex> guard(event->lock);
        event->signalled = true;
    }
    event->cv.notify_one();
}

void eventReset(Event* event) {
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = false;
}

bool eventWait(Event* event, int timeoutMs) {
    std::unique_lock<std::mutex> guard(event->lock);
    auto isSignalled = [event] { return event->signalled; };
    if (timeoutMs < 0) event->cv.wait(guard, isSignalled);
    else if (!event->cv.wait_for(guard, std::chrono::milliseconds(timeoutMs), isSignalled)) return false;
    event->signalled = false;
    return true;
}
