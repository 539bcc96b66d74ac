// The worker ring beside Boost's single-producer single-consumer queue: commands moved per
// second from one thread to another, and the time from queueing a command to an idle, sleeping
// consumer running it.
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "system/workerthread.h"

#include "sleepingpeer.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kBatch = 1 << 20;            // commands per timed round
constexpr int kDoneCmd = kWtCmdFirstUser;  // the last command of a round
constexpr int kWorkCmd = kWtCmdFirstUser + 1;

std::atomic<bool> g_done{false};
uint64_t g_sink = 0;   // the worker's own
std::atomic<int64_t> g_ranAt{0};

void dispatch(void*, int id, void* payload) {
    if (id == kWorkCmd) {
        if (payload) g_sink += *static_cast<const uint8_t*>(payload);
        else ++g_sink;
    } else if (id == kDoneCmd) {
        g_done.store(true, std::memory_order_release);
    } else {
        g_ranAt.store(clockCounter(), std::memory_order_release);
    }
}

// Times the producer found the ring full and waited.
int64_t g_waits = 0;
void countWait() { ++g_waits; }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Payload bytes 0: one 16-byte slot a command; 16 (the whole payload array): two slots.
void BM_RingThroughput(benchmark::State& state) {
    const std::size_t payloadBytes = std::size_t(state.range(0));
    WorkerThread* wt = wtCreate(dispatch, nullptr, countWait);
    wtSetThreaded(wt, true);
    wtStartThread(wt);
    g_waits = 0;
    uint8_t payload[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (auto _ : state) {
        g_done.store(false, std::memory_order_relaxed);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            void* p = wtAllocCmd(wt, kWorkCmd, payloadBytes);
            // A copy of known size, as Boost's side copies its element (and as callers fill
            // their commands): a length known only at run time would cost a library call.
            if (payloadBytes) std::memcpy(p, payload, sizeof payload);
            wtSendCmd(wt);
        }
        wtQueueCmd(kDoneCmd, wt, nullptr, 0);
        while (!g_done.load(std::memory_order_acquire)) {
        }
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["waits"] = benchmark::Counter(double(g_waits), benchmark::Counter::kAvgIterations);
    wtDestroy(wt);
}
BENCHMARK(BM_RingThroughput)->Arg(0)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

// The elements of Boost's queue: an id and the rest of 16 or 32 bytes.
template <int Bytes>
struct Element {
    int32_t id;
    uint8_t payload[Bytes - 4];
};

// The same traffic through Boost's queue: a 16-byte element (an id and 12 bytes) and a 32-byte
// one (an id and 28 bytes), waiting as the ring waits on both sides (sleepingpeer.h). A producer
// that finds the queue full wakes the consumer and sleeps a millisecond.

template <int Bytes>
void BM_BoostSpscThroughput(benchmark::State& state) {
    using Cmd = Element<Bytes>;
    boost::lockfree::spsc_queue<Cmd> queue(kWtCommandSlots);
    std::atomic<bool> stop{false};
    std::atomic<bool> waiting{false};
    Event* wake = eventCreate();
    std::thread consumer([&] {
        uint64_t sink = 0;
        Cmd cmd;
        while (!stop.load(std::memory_order_acquire)) {
            if (queue.pop(cmd)) {
                if (cmd.id == kWorkCmd) sink += cmd.payload[0];
                else g_done.store(true, std::memory_order_release);
                continue;
            }
            benchpeer::idleWait(queue, wake, waiting, stop);
        }
        benchmark::DoNotOptimize(sink);
    });
    auto publish = [&](const Cmd& cmd) {
        while (!queue.push(cmd)) {
            eventSignal(wake);
            threadSleepMs(1);
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);
        benchpeer::wakeIfWaiting(wake, waiting);
    };
    Cmd work{};
    work.id = kWorkCmd;
    std::memset(work.payload, 7, sizeof(work.payload));
    Cmd done{};
    done.id = kDoneCmd;
    for (auto _ : state) {
        g_done.store(false, std::memory_order_relaxed);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) publish(work);
        publish(done);
        while (!g_done.load(std::memory_order_acquire)) {
        }
        state.SetIterationTime(secondsSince(start));
    }
    stop.store(true, std::memory_order_seq_cst);
    eventSignal(wake);
    consumer.join();
    eventDestroy(wake);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}
BENCHMARK_TEMPLATE(BM_BoostSpscThroughput, 16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BoostSpscThroughput, 32)->UseManualTime()->Unit(benchmark::kMillisecond);

// Wake-up latency: each command finds the consumer asleep.
constexpr auto kIdle = std::chrono::microseconds(300);   // long enough for the consumer to sleep

void BM_RingWakeLatency(benchmark::State& state) {
    WorkerThread* wt = wtCreate(dispatch, nullptr, nullptr);
    wtSetThreaded(wt, true);
    wtStartThread(wt);
    const int latencyCmd = kWtCmdFirstUser + 2;
    for (auto _ : state) {
        std::this_thread::sleep_for(kIdle);
        g_ranAt.store(0, std::memory_order_relaxed);
        int64_t sent = clockCounter();
        wtQueueCmd(latencyCmd, wt, nullptr, 0);
        int64_t ran;
        while ((ran = g_ranAt.load(std::memory_order_acquire)) == 0) {
        }
        state.SetIterationTime(double(ran - sent) / double(kClockCounterFrequency));
    }
    wtDestroy(wt);
}
BENCHMARK(BM_RingWakeLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Boost's queue with the usual sleeping consumer: a condition variable and a waiting flag.
void BM_BoostSpscWakeLatency(benchmark::State& state) {
    boost::lockfree::spsc_queue<int64_t> queue(1024);
    std::mutex lock;
    std::condition_variable cv;
    bool signalled = false;
    std::atomic<bool> waiting{false};
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        int64_t sent;
        while (!stop.load()) {
            while (queue.pop(sent)) g_ranAt.store(clockCounter(), std::memory_order_release);
            waiting.store(true, std::memory_order_seq_cst);
            if (queue.read_available() || stop.load()) {
                waiting.store(false);
                continue;
            }
            std::unique_lock<std::mutex> guard(lock);
            cv.wait(guard, [&] { return signalled; });
            signalled = false;
            waiting.store(false);
        }
    });
    auto wake = [&] {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (waiting.load(std::memory_order_seq_cst)) {
            std::lock_guard<std::mutex> guard(lock);
            signalled = true;
            cv.notify_one();
        }
    };
    for (auto _ : state) {
        std::this_thread::sleep_for(kIdle);
        g_ranAt.store(0, std::memory_order_relaxed);
        int64_t sent = clockCounter();
        queue.push(sent);
        wake();
        int64_t ran;
        while ((ran = g_ranAt.load(std::memory_order_acquire)) == 0) {
        }
        state.SetIterationTime(double(ran - sent) / double(kClockCounterFrequency));
    }
    stop.store(true);
    {
        std::lock_guard<std::mutex> guard(lock);
        signalled = true;
        cv.notify_one();
    }
    consumer.join();
}
BENCHMARK(BM_BoostSpscWakeLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
BENCHMARK_MAIN();
