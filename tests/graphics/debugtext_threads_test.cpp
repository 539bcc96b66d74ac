// Debug text from several threads: every add takes the debug-text lock.
#include "framefixture.h"

#include <thread>

namespace {

using gfxtest::Frame;

class DebugTextThreads : public Frame {};

TEST_F(DebugTextThreads, EveryAddTakesTheLockSoThreadsMayPrint) {
    // The plain add and the coloured one both go through the lock: strings from four threads and
    // a state change on the main thread never tear an entry.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                if (t % 2) {
                    debugTextAdd("plain", float(i), 0);
                } else {
                    debugTextAddEx("ex", float(i), 0, 1, 2, 3);
                }
            }
        });
    for (int i = 0; i < 500; ++i) debugTextSetColor(9, 9, 9, 9);
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(debugTextCount(), 2000);
    for (int i = 0; i < debugTextCount(); ++i) {
        const DebugTextEntry& e = debugTextEntries()[i];
        const char* text = debugTextBuffer() + e.textOffset;
        ASSERT_TRUE(std::strcmp(text, "plain") == 0 || std::strcmp(text, "ex") == 0) << i;
        if (std::strcmp(text, "ex") == 0) {
            EXPECT_EQ(e.rgba[0], 1) << i;
        }
    }
}

}  // namespace
