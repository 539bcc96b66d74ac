// The printf engine against the C library's snprintf and {fmt}: path joins, integers, EString building.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/estring.h"
#include "system/strprintf.h"

namespace {

constexpr int kPathSize = 260;
// The building loops stop at the first length that reaches this, so the finished text runs over by
// less than one line.
constexpr int kBuildTarget = 64 * 1024;
const char* const kFolder = "texts/English";
const char* const kFile = "menuMessages.ms";

void PathJoin_Engine(benchmark::State& state) {
    char out[kPathSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(bufPrintf(out, sizeof(out), "%s/%s", kFolder, kFile));
        // Makes the compiler treat the buffer as read, so the writes into it must really happen;
        // DoNotOptimize alone covers only the returned value.
        benchmark::ClobberMemory();
    }
}

void PathJoin_Snprintf(benchmark::State& state) {
    char out[kPathSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof(out), "%s/%s", kFolder, kFile));
        benchmark::ClobberMemory();
    }
}

void PathJoin_Fmt(benchmark::State& state) {
    char out[kPathSize];
    for (auto _ : state) {
        // format_to_n writes no terminator, so one byte is held back for it. r.out points just
        // past the last character written and stays inside the buffer even if the text is cut,
        // while r.size is the full, uncut length.
        auto r = fmt::format_to_n(out, sizeof(out) - 1, "{}/{}", kFolder, kFile);
        *r.out = '\0';
        benchmark::DoNotOptimize(r.size);
        benchmark::ClobberMemory();
    }
}

// The hand-written join the engine is measured against in its own module.
void PathJoin_ByHand(benchmark::State& state) {
    char out[kPathSize];
    for (auto _ : state) {
        size_t a = std::strlen(kFolder), b = std::strlen(kFile);
        std::memcpy(out, kFolder, a);
        out[a] = '/';
        // Copies b + 1 bytes to take the terminator along. Nothing checks the size: the two names
        // need 13 + 1 + 15 + 1 = 30 bytes of the buffer.
        std::memcpy(out + a + 1, kFile, b + 1);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void Int_Engine(benchmark::State& state) {
    // The longest int, -2147483648, takes 11 characters and a terminator, so no result is cut.
    char out[32];
    int i = -123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bufPrintf(out, sizeof(out), "%d", i));
        i += 7919;
    }
}

void Int_Snprintf(benchmark::State& state) {
    char out[32];
    int i = -123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof(out), "%d", i));
        i += 7919;
    }
}

void Int_Fmt(benchmark::State& state) {
    char out[32];
    int i = -123456;
    for (auto _ : state) {
        auto r = fmt::format_to_n(out, sizeof(out) - 1, "{}", i);
        *r.out = '\0';
        benchmark::DoNotOptimize(r.size);
        i += 7919;
    }
}

// A handed-off format: the engine's cost on top of the C library.
void Mixed_Engine(benchmark::State& state) {
    char out[128];
    // The width pads 42 to five characters, which makes the whole text 27 characters long.
    for (auto _ : state) benchmark::DoNotOptimize(bufPrintf(out, sizeof(out), "%s: %5d %.2f", kFile, 42, 1.25));
}

void Mixed_Snprintf(benchmark::State& state) {
    char out[128];
    for (auto _ : state) benchmark::DoNotOptimize(std::snprintf(out, sizeof(out), "%s: %5d %.2f", kFile, 42, 1.25));
}

void Build64K_EString(benchmark::State& state) {
    for (auto _ : state) {
        // Every pass starts from a null EString and destroys it at the end, so allocation, growth
        // and release are all timed.
        char* s = nullptr;
        for (int i = 0; estrLength(&s) < kBuildTarget; ++i) estrConcatf(&s, "%s %d\n", kFile, i);
        benchmark::DoNotOptimize(s);
        estrDestroy(&s);
    }
}

void Build64K_Snprintf(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        char line[64];
        for (int i = 0; int(s.size()) < kBuildTarget; ++i) {
            // The longest line is 21 characters, so nothing is cut and n is exactly what lies in
            // the buffer. The loop writes 3,174 lines and ends at 65,544 characters.
            int n = std::snprintf(line, sizeof(line), "%s %d\n", kFile, i);
            s.append(line, size_t(n));
        }
        benchmark::DoNotOptimize(s.data());
    }
}

void Build64K_Fmt(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        // Appends straight to the string, without the line buffer and second copy of the snprintf
        // version.
        for (int i = 0; int(s.size()) < kBuildTarget; ++i) fmt::format_to(std::back_inserter(s), "{} {}\n", kFile, i);
        benchmark::DoNotOptimize(s.data());
    }
}

}  // namespace

BENCHMARK(PathJoin_Engine);
BENCHMARK(PathJoin_Snprintf);
BENCHMARK(PathJoin_Fmt);
BENCHMARK(PathJoin_ByHand);
BENCHMARK(Int_Engine);
BENCHMARK(Int_Snprintf);
BENCHMARK(Int_Fmt);
BENCHMARK(Mixed_Engine);
BENCHMARK(Mixed_Snprintf);
BENCHMARK(Build64K_EString);
BENCHMARK(Build64K_Snprintf);
BENCHMARK(Build64K_Fmt);

BENCHMARK_MAIN();
