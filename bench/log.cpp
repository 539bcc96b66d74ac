// The cost of a log call with eight threads logging at once: this module's categorized and
// named lines beside spdlog's asynchronous logger writing to a file, each call timed on its
// own. "Paced" calls come in bursts the writer keeps up with; "flat out" calls never pause, so
// that the queue fills and a call also pays for waiting on the writer.
#include "platform/clock.h"
#include "system/log.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 200000;
constexpr int kBurst = 256;                          // paced: calls between pauses
constexpr auto kPause = std::chrono::microseconds(500);
constexpr std::size_t kSpdlogQueueItems = 65536;     // as many slots as the log ring grows to

std::string benchFolder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / "vtr-bench-log";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

// Per-thread percentiles of the call times, averaged over the threads.
void report(benchmark::State& state, std::vector<int64_t>& ns) {
    if (ns.empty()) return;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) { return double(ns[std::size_t(q * double(ns.size() - 1))]); };
    state.counters["p50_ns"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
    state.counters["p99_ns"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
    state.counters["p999_ns"] = benchmark::Counter(at(0.999), benchmark::Counter::kAvgThreads);
}

template <class Call>
void timedCalls(benchmark::State& state, bool paced, Call call) {
    std::vector<int64_t> ns;
    ns.reserve(kCallsPerThread);
    int t = int(state.thread_index());
    int i = 0;
    for (auto _ : state) {
        if (paced && i % kBurst == 0) std::this_thread::sleep_for(kPause);
        int64_t start = clockCounter();
        call(t, i);
        ns.push_back(clockCounter() - start);
        ++i;
    }
    report(state, ns);
}

void logSetUp(benchmark::State& state) {
    if (state.thread_index() == 0) logInit(benchFolder().c_str());
}
void logTearDown(benchmark::State& state) {
    if (state.thread_index() == 0) logShutdown();
}

void BM_LogPrintf(benchmark::State& state) {
    logSetUp(state);
    timedCalls(state, state.range(0) != 0,
               [](int t, int i) { logPrintf(kLogDebug, 0, 0, "thread %d call %d: %s", t, i, "player moved"); });
    logTearDown(state);
}

void BM_LogNamedPrintf(benchmark::State& state) {
    logSetUp(state);
    timedCalls(state, state.range(0) != 0,
               [](int t, int i) { logNamedPrintf("bench.log", "thread %d call %d: %s", t, i, "player moved"); });
    logTearDown(state);
}

std::shared_ptr<spdlog::logger> g_spdlog;

void BM_SpdlogAsync(benchmark::State& state) {
    if (state.thread_index() == 0) {
        spdlog::init_thread_pool(kSpdlogQueueItems, 1);
        g_spdlog = spdlog::basic_logger_mt<spdlog::async_factory>("bench", benchFolder() + "spdlog.log", true);
    }
    timedCalls(state, state.range(0) != 0,
               [](int t, int i) { g_spdlog->info("thread {} call {}: {}", t, i, "player moved"); });
    if (state.thread_index() == 0) {
        g_spdlog.reset();
        spdlog::drop_all();
        spdlog::shutdown();
    }
}

// Argument 1: paced; 0: flat out. The median of five runs, as a shared machine is noisy.
void configure(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->Threads(kThreads)->Iterations(kCallsPerThread)->UseRealTime();
    b->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_LogPrintf)->Apply(configure);
BENCHMARK(BM_LogNamedPrintf)->Apply(configure);
BENCHMARK(BM_SpdlogAsync)->Apply(configure);

}  // namespace
BENCHMARK_MAIN();
