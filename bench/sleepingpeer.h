// The waiting the ring's two sides do, given to a Boost queue peer: the consumer looks for new
// elements for about 20 microseconds, then announces that it sleeps, looks once more and sleeps
// on an auto-reset event; the producer looks at that announcement after every element it
// publishes (sequentially consistent on both sides, so no wake-up is lost) and signals once.
#pragma once

#include "platform/clock.h"
#include "platform/event.h"

#include <atomic>
#include <cstdint>

namespace benchpeer {

constexpr int64_t kSpinBeforeSleepTicks = 20 * kClockCounterFrequency / 1000000;

// The consumer found its queue empty: spins a while, then sleeps until woken or stopped.
template <class Queue>
void idleWait(Queue& queue, Event* wake, std::atomic<bool>& waiting, const std::atomic<bool>& stop) {
    const int64_t until = clockCounter() + kSpinBeforeSleepTicks;
    bool found = false;
    do {
        __builtin_ia32_pause();
        found = queue.read_available() != 0;
    } while (!found && clockCounter() < until);
    if (found) return;
    eventReset(wake);
    waiting.store(true, std::memory_order_seq_cst);
    if (!queue.read_available() && !stop.load(std::memory_order_seq_cst)) eventWait(wake, kEventWaitForever);
    waiting.store(false, std::memory_order_relaxed);
}

// The producer published: wakes a consumer that announced it sleeps, once.
inline void wakeIfWaiting(Event* wake, std::atomic<bool>& waiting) {
    if (waiting.load(std::memory_order_seq_cst) && waiting.exchange(false, std::memory_order_seq_cst))
        eventSignal(wake);
}

}  // namespace benchpeer
