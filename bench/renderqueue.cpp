// The render command ring beside Boost's single-producer single-consumer queue: 16- and 200-byte
// commands a second from the main thread to a render thread whose dispatcher draws nothing, and
// the time a flush takes to see one command run. Boost's consumer waits as the render thread
// does (a short spin, then an event), and its producer flushes as the ring flushes.
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "renderthread/rtqueue.h"

#include "sleepingpeer.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr int kBatch = 1 << 16;
constexpr int kNoCase = 11;  // an id without a case: dispatched, nothing drawn

template <std::size_t N>
struct Command {
    int id;
    std::array<unsigned char, N> payload;
};

void BM_RenderRing(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0));
    rdrSetThreaded(true);
    rdrStartWorker();
    unsigned char payload[200];
    std::memset(payload, 7, sizeof payload);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) rdrQueue(kNoCase, payload, bytes);
        rdrQueueFlush();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    rdrDestroyQueue();
}
BENCHMARK(BM_RenderRing)->Arg(16)->Arg(200)->UseRealTime();

// Boost's queue waiting as the ring waits on both sides (sleepingpeer.h). A producer that finds
// the queue full, or waits for the consumer to finish, wakes it and sleeps a millisecond between
// looks, as a flush does.

template <std::size_t N, std::size_t Capacity>
struct SleepingSpsc {
    using Cmd = Command<N>;
    boost::lockfree::spsc_queue<Cmd, boost::lockfree::capacity<Capacity>> queue;
    std::atomic<bool> stop{false}, waiting{false};
    std::atomic<uint64_t> done{0};
    Event* wake = eventCreate();
    std::thread consumer;
    uint64_t sent = 0;

    SleepingSpsc() {
        consumer = std::thread([this] {
            Cmd c;
            uint64_t sink = 0, count = 0;
            while (!stop.load(std::memory_order_acquire)) {
                if (queue.pop(c)) {
                    sink += c.payload[0];
                    done.store(++count, std::memory_order_release);
                    continue;
                }
                benchpeer::idleWait(queue, wake, waiting, stop);
            }
            benchmark::DoNotOptimize(sink);
        });
    }
    ~SleepingSpsc() {
        stop.store(true, std::memory_order_seq_cst);
        eventSignal(wake);
        consumer.join();
        eventDestroy(wake);
    }
    void publish(const Cmd& c) {
        while (!queue.push(c)) {
            eventSignal(wake);
            threadSleepMs(1);
        }
        ++sent;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        benchpeer::wakeIfWaiting(wake, waiting);
    }
    // As a flush: returns once every command published has run.
    void flush() {
        while (done.load(std::memory_order_acquire) < sent) {
            eventSignal(wake);
            threadSleepMs(1);
        }
    }
};

template <std::size_t N>
void spscRound(benchmark::State& state) {
    auto* q = new SleepingSpsc<N, (1 << 16)>();
    Command<N> c{kNoCase, {}};
    c.payload.fill(7);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) q->publish(c);
        q->flush();
    }
    const bool all = q->done.load() == q->sent;
    delete q;
    if (!all) state.SkipWithError("not every command ran");
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_BoostSpsc(benchmark::State& state) {
    if (state.range(0) == 16) spscRound<16>(state);
    else spscRound<200>(state);
}
BENCHMARK(BM_BoostSpsc)->Arg(16)->Arg(200)->UseRealTime();

// One command, then a flush that returns once the render thread has run it.
void BM_RenderRingFlushLatency(benchmark::State& state) {
    rdrSetThreaded(true);
    rdrStartWorker();
    for (auto _ : state) {
        rdrQueueCmd(kNoCase);
        rdrQueueFlush();
    }
    rdrDestroyQueue();
}
BENCHMARK(BM_RenderRingFlushLatency)->UseRealTime();

void BM_BoostSpscRoundTrip(benchmark::State& state) {
    auto* q = new SleepingSpsc<16, 1024>();
    Command<16> c{kNoCase, {}};
    for (auto _ : state) {
        q->publish(c);
        q->flush();
    }
    delete q;
}
BENCHMARK(BM_BoostSpscRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
