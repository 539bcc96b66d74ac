// Fences for a handshake in which one side passes often and the other seldom (a queue's producer
// publishing commands, its worker going to sleep): the frequent side pays next to nothing, the
// seldom side makes every running thread of the process pass a full barrier.
#pragma once

#include <atomic>

namespace fence_detail {
// Set once the kernel runs process-wide barriers for us; never cleared.
extern std::atomic<bool> g_heavyWorks;
extern std::atomic<unsigned> g_fenceWord;
}  // namespace fence_detail

// A full fence on either side of a handshake, as a change of one word that every full fence
// shares (which the thread sanitizer understands): read-modify-writes of a word are totally
// ordered, so the later of two sees everything stored before the earlier one. Pairs with
// another fenceFull, a fenceLight or a fenceHeavy.
inline void fenceFull() { fence_detail::g_fenceWord.fetch_add(0, std::memory_order_acq_rel); }

// The frequent side. Between a fenceLight on one thread and a fenceHeavy on another, memory is
// ordered as by two sequentially consistent fences: a store before one of them is seen by a load
// after the other, in at least one direction.
inline void fenceLight() {
    if (fence_detail::g_heavyWorks.load(std::memory_order_relaxed))
        std::atomic_signal_fence(std::memory_order_seq_cst);   // the compiler keeps the order
    else
        fenceFull();
}

// The seldom side: some microseconds, as it interrupts the processors that run this process's
// other threads. A full fence where the kernel cannot do it (and then fenceLight is one too).
void fenceHeavy();
