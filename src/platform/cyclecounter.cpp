// The processor's cycle counter and its nominal clock, for profiling.
#include "platform/cyclecounter.h"

#include <time.h>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCpuinfoPath = "/proc/cpuinfo";
constexpr const char* kMHzKey = "cpu MHz";

}  // namespace

uint64_t cycleCounterRead() {
#if defined(__x86_64__)
    return __rdtsc();
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
#endif
}

uint32_t cpuReportedMHz(const char* cpuinfoPath) {
    std::FILE* f = std::fopen(cpuinfoPath ? cpuinfoPath : kCpuinfoPath, "re");
    if (!f) return 0;
    char line[512];
    uint32_t mhz = 0;
    const size_t keyLength = std::strlen(kMHzKey);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, kMHzKey, keyLength) != 0) continue;
        const char* colon = std::strchr(line + keyLength, ':');
        if (!colon) continue;
        char* end = nullptr;
        double value = std::strtod(colon + 1, &end);
        if (end != colon + 1 && value > 0 && value < 4294967295.0) mhz = uint32_t(value + 0.5);
        break;
    }
    std::fclose(f);
    return mhz;
}
