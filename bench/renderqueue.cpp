// The render command ring beside Boost's single-producer single-consumer queue: 16- and 200-byte
// commands a second from the main thread to a render thread whose dispatcher draws nothing, and
// the time a flush takes to see one command run.
#include "renderthread/rtqueue.h"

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

template <std::size_t N>
void spscRound(benchmark::State& state) {
    using Cmd = Command<N>;
    auto* queue = new boost::lockfree::spsc_queue<Cmd, boost::lockfree::capacity<(1 << 16)>>();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    std::thread consumer([&] {
        Cmd c;
        uint64_t sink = 0, count = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            while (queue->pop(c)) {
                sink += c.payload[0];
                done.store(++count, std::memory_order_release);
            }
        }
        benchmark::DoNotOptimize(sink);
    });
    Cmd c{kNoCase, {}};
    c.payload.fill(7);
    uint64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            while (!queue->push(c)) {
            }
        }
        sent += kBatch;
        while (done.load(std::memory_order_acquire) < sent) {
        }
    }
    stop.store(true);
    consumer.join();
    delete queue;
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
    auto* queue = new boost::lockfree::spsc_queue<Command<16>, boost::lockfree::capacity<1024>>();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> done{0};
    std::thread consumer([&] {
        Command<16> c;
        uint64_t count = 0;
        while (!stop.load(std::memory_order_relaxed))
            while (queue->pop(c)) done.store(++count, std::memory_order_release);
    });
    uint64_t sent = 0;
    Command<16> c{kNoCase, {}};
    for (auto _ : state) {
        queue->push(c);
        ++sent;
        while (done.load(std::memory_order_acquire) < sent) {
        }
    }
    stop.store(true);
    consumer.join();
    delete queue;
}
BENCHMARK(BM_BoostSpscRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
