// The log module under concurrent producers: every line of eight threads reaches its file
// exactly once and in each thread's order, through ring growth, messages larger than the ring
// and flushes from one of them; and a "once" text from many threads is written once.
#include "system/log.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr int kLinesPerThread = 4000;   // the thread sanitizer is many times slower
#else
constexpr int kLinesPerThread = 20000;
#endif
constexpr int kThreads = 8;
constexpr int kBigEvery = 997;            // now and then a message larger than a fresh ring
constexpr std::size_t kBigBytes = 150000;

// "t<thread> n<number>" at the end of each line, in file order, by thread.
std::map<int, std::vector<int>> sequences(const std::string& text, int* malformed) {
    std::map<int, std::vector<int>> byThread;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        std::size_t at = line.rfind(" t");
        int t = -1, n = -1;
        if (at == std::string::npos || std::sscanf(line.c_str() + at, " t%d n%d", &t, &n) != 2)
            ++*malformed;
        else
            byThread[t].push_back(n);
        start = end + 1;
    }
    return byThread;
}

TEST(LogThreads, EveryLineOfEveryThreadIsWrittenOnceInItsThreadsOrder) {
    vtrtest::TempDir dir;
    logSetDefaultFile("default.log");
    logInit(dir.path().c_str());
    std::string folder = logGetDir();

    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([t] {
            std::string big(kBigBytes, 'b');
            for (int n = 0; n < kLinesPerThread; ++n) {
                if (n % kBigEvery == 0)
                    logNamedPrintf("named", "%s t%d n%d", big.c_str(), t, n);
                else if (n % 2)
                    logNamedPrintf("named", "t%d n%d", t, n);
                else
                    logPrintf(kLogDebug, 0, 0, "t%d n%d", t, n);
                if (t == 0 && n % 5000 == 0) logFlush();
            }
        });
    }
    for (std::thread& p : producers) p.join();
    EXPECT_EQ(logShutdown(), 0);

    int malformed = 0;
    std::map<int, std::vector<int>> named = sequences(vtrtest::readFile(folder + "named.log"), &malformed);
    std::map<int, std::vector<int>> debug = sequences(vtrtest::readFile(folder + "debug.log"), &malformed);
    EXPECT_EQ(malformed, 0);
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> wantNamed, wantDebug;
        for (int n = 0; n < kLinesPerThread; ++n) (n % kBigEvery == 0 || n % 2 ? wantNamed : wantDebug).push_back(n);
        EXPECT_EQ(named[t], wantNamed) << "thread " << t;
        EXPECT_EQ(debug[t], wantDebug) << "thread " << t;
    }
}

TEST(LogThreads, AOnceTextFromManyThreadsIsWrittenOnce) {
    vtrtest::TempDir dir;
    logInit(dir.path().c_str());
    std::string folder = logGetDir();
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([] {
            for (int n = 0; n < 100; ++n) logWrite(kLogCmds, 0, kLogOptionOnce, "said by everyone once\n");
        });
    }
    for (std::thread& p : producers) p.join();
    EXPECT_EQ(logShutdown(), 0);
    std::string text = vtrtest::readFile(folder + "cmds.log");
    EXPECT_EQ(text.find("said by everyone once"), text.rfind("said by everyone once"));
    EXPECT_NE(text.find("said by everyone once"), std::string::npos);
}

}  // namespace
