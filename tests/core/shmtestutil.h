// Helpers of the shared-memory tests: every test runs its clients in forked children, so that
// each starts with this process's untouched shared-memory state, as a new client would.
#pragma once

#include "core/sharedmem.h"
#include "support/child.h"
#include "support/shmscope.h"
#include "system/sysinfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace shmtest {

// Inside a child: reports the failed condition and ends the child with code 1.
#define CHILD_CHECK(cond)                                                                 \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            return 1;                                                                     \
        }                                                                                 \
    } while (0)

inline void noSleep(uint32_t) {}

// A scope of the test's own with shared memory allowed at its usual address; mapping retries
// do not wait.
class SharedScope : public vtrtest::ScopedSharedMemory {
public:
    SharedScope() {
        sharedMemorySetAllowed(true);
        sharedMemorySetDesiredAddress(kSharedMemoryDefaultAddress);
        sysinfoSetRetrySleep(noSleep);
    }
    ~SharedScope() {
        sharedMemorySetAllowed(false);
        sysinfoSetRetrySleep(nullptr);
    }
};

// One line of sharedMemoryPrintUsage.
struct UsageLine {
    uintptr_t address;
    long long size;
    int refs;
    std::string name;
};

inline std::vector<UsageLine> parseUsage(const std::string& out) {
    std::vector<UsageLine> lines;
    std::size_t at = 0;
    while ((at = out.find("  0x", at)) != std::string::npos) {
        unsigned long long address = 0;
        long long size = 0;
        int refs = 0;
        char name[256] = {};
        if (std::sscanf(out.c_str() + at, "  0x%llx:%lld bytes, %d refs, \"%255[^\"]\"", &address,
                        &size, &refs, name) == 4)
            lines.push_back({uintptr_t(address), size, refs, name});
        ++at;
    }
    return lines;
}

inline const UsageLine* findUsage(const std::vector<UsageLine>& lines, const std::string& name) {
    for (const UsageLine& l : lines)
        if (l.name == name) return &l;
    return nullptr;
}

// The value printed after "key=" as a hexadecimal address, 0 when absent.
inline uintptr_t printedAddress(const std::string& out, const std::string& key) {
    std::size_t at = out.find(key + "=");
    if (at == std::string::npos) return 0;
    return uintptr_t(std::strtoull(out.c_str() + at + key.size() + 1, nullptr, 16));
}

// Waits for a line on standard input, or its end: the parent's signal to go on. (A child forked
// later holds the write end of the pipe too, so the end alone may never come.)
inline void waitForParent() {
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace shmtest
