// String utilities on several threads at once: every thread converts into its own buffers.
#include "core/stringutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(StringUtilThreads, TemporaryBuffersArePerThread) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            // Different lengths per thread, some beyond the first 512 units, so buffers regrow.
            std::string text(size_t(100 + t * 250), char('a' + t));
            std::u16string want(text.begin(), text.end());
            const unsigned char bytes[3] = {static_cast<unsigned char>(t), 0xAB, 0};
            std::string hex = std::string("0") + char('0' + t) + "ab00";
            for (int i = 0; i < kRounds; ++i) {
                if (std::u16string(utf8ToWideTemp(text.c_str())) != want) ++mismatches;
                if (hex != bytesToHexStr(3, bytes)) ++mismatches;
                std::this_thread::yield();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
