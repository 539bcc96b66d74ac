// Threads of one client using the shared heap at once: the heap's lock keeps them apart as it
// keeps processes apart, and every reference they take is given back. The client is a forked
// child, as in the other shared-memory tests, so that this program's own state stays untouched
// for the tests after it.
#include "core/sharedheap.h"

#include "shmtestutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define VTR_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VTR_TEST_TSAN 1
#endif
#endif

namespace {

// The thread sanitizer lets programs map only where it keeps no memory of its own.
#ifdef VTR_TEST_TSAN
constexpr uintptr_t kHeapAddress = 0x007000000000;
#else
constexpr uintptr_t kHeapAddress = kSharedMemoryDefaultAddress;
#endif

int threadsAcquireAndRelease() {
    sharedMemorySetDesiredAddress(kHeapAddress);
    constexpr int kThreads = 4;
    constexpr int kRounds = 150;
    constexpr int kNames = 6;
    std::atomic<int> made{0}, attached{0}, wrong{0}, unavailable{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                std::string name = "block" + std::to_string((round + t) % kNames);
                SharedHeapBlock* block = nullptr;
                int result = sharedHeapAcquireEx(&block, name.c_str(), __FILE__, __LINE__);
                if (result == kSharedHeapFirstCaller) {
                    if (!sharedHeapAllocMemory(block, 64)) {
                        ++wrong;
                        sharedHeapUnlock();
                        continue;
                    }
                    std::strcpy(static_cast<char*>(block->data), name.c_str());
                    sharedHeapUnlock();
                    ++made;
                } else if (result == kSharedHeapAttached) {
                    if (std::strcmp(static_cast<const char*>(block->data), name.c_str()) != 0)
                        ++wrong;
                    ++attached;
                } else {
                    ++unavailable;
                    continue;
                }
                sharedHeapLock("release", __FILE__, __LINE__);
                sharedHeapReleaseMemory(block);
                sharedHeapUnlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    CHILD_CHECK(unavailable.load() == 0);
    CHILD_CHECK(wrong.load() == 0);
    CHILD_CHECK(made + attached == kThreads * kRounds);
    CHILD_CHECK(made.load() >= kNames);
    // Every reference went back, so every name is gone.
    for (int i = 0; i < kNames; ++i) {
        SharedHeapBlock* block = nullptr;
        std::string name = "block" + std::to_string(i);
        CHILD_CHECK(sharedHeapAcquireEx(&block, name.c_str(), __FILE__, __LINE__) ==
                    kSharedHeapFirstCaller);
        sharedHeapUnlock();
    }
    CHILD_CHECK(!sharedHeapIsLocked());
    return 0;
}

TEST(SharedHeapThreads, ThreadsAcquireAndReleaseTheSameNamesSafely) {
    shmtest::SharedScope scope;
    vtrtest::ProcessResult r = vtrtest::runChild(threadsAcquireAndRelease);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
