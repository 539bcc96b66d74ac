// Pig archives under loader threads: entries of one archive read through the file layer while
// the main thread sweeps idle buffers and adds an archive, the process-wide archive read lock,
// and the name index built by the first of many lookups at once.
#include "file/pig.h"

#include "file/file.h"
#include "file/gamefolder.h"
#include "support/pigwriter.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using vtrtest::PigFixtureEntry;
using PigThreads = vtrtest::GameFolder;

// The count is also the target of the start barrier and of the finished-loader check, so each loop
// over it must start exactly this many threads.
constexpr int kLoaders = 4;

std::string textOf(std::size_t n, const char* word) {
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += std::string(word) + " " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
    s.resize(n);
    return s;
}

// Stored and packed entries, with and without header data. All are non-empty, which readOnce needs
// because it takes offsets modulo the data size.
std::vector<PigFixtureEntry> entries() {
    return {
        {"bin/stored.txt", textOf(20000, "stored"), false, -1},
        {"bin/big.txt", textOf(150000, "big"), true, -1},      // kept by the one-entry unpack cache
        {"bin/small.txt", textOf(6000, "small"), true, -1},
        {"geo/model.geo", textOf(5000, "model"), false, 100},
        {"geo/packed.anm", textOf(7000, "anim"), true, 64},
    };
}

// Atomic because the main thread moves it on while loader threads are inside the file layer.
std::atomic<int64_t> g_ms{0};
int64_t testCounter() { return g_ms.load(); }

// The clock of the idle sweep, moved on by the test.
struct TestClock {
    TimerClock clock{testCounter, 1000, nullptr, nullptr, nullptr};
    TestClock() { timerSetClock(&clock); }
    // The timer is given a pointer to the member, so it must let go of it before the member is
    // destroyed. The destructor body runs first and sees to that.
    ~TestClock() { timerSetClock(nullptr); }
};

// Drops a carriage return only when a line feed follows directly: "a\r\nb\r" becomes "a\nb\r".
// This is what the text looks like after x_fgets has read it.
std::string withoutReturns(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// One way of reading an entry; true when it read what the entry holds.
bool readOnce(const PigFixtureEntry& e, int way, uint32_t seed) {
    FileWrapper* f = fileOpen(e.name.c_str(), way == 2 ? "rbR" : "rb");
    if (!f) return false;
    bool ok = true;
    std::string got;
    switch (way) {
    case 0:   // whole
        got.resize(e.data.size());
        // With an element size of 1 the result of x_fread is a byte count, so a short read fails
        // here even before the bytes are compared.
        ok = x_fread(got.data(), 1, got.size(), f) == got.size() && got == e.data;
        break;
    case 1:   // ranges, the handle's buffer built and perhaps swept between them
    case 2:   // the same with random access
        for (int i = 0; i < 4 && ok; ++i) {
            // The offset depends only on seed and i, so a failure can be repeated. Unsigned
            // wrap-around does no harm, and the modulo keeps the offset inside the entry: seed 1
            // and i 0 in a 6000-byte entry give 7919 % 6000 = 1919.
            std::size_t at = (seed * 7919u + unsigned(i) * 104729u) % e.data.size();
            // Restored to 100 bytes on each pass, since a read near the end of the entry shrinks
            // it.
            got.assign(100, '\0');
            x_fseek(f, int64_t(at), SEEK_SET);
            got.resize(x_fread(got.data(), 1, got.size(), f));
            // substr stops at the end just as the read does: at 4950 of 5000 bytes both sides hold
            // 50 bytes.
            ok = got == e.data.substr(at, 100);
        }
        break;
    case 3: {   // lines
        char line[64];
        while (x_fgets(line, sizeof line, f)) got += line;
        ok = got == withoutReturns(e.data);
        break;
    }
    default: {   // bytes
        // The length is tested before x_getc is called, so exactly 300 bytes are taken. Bytes
        // arrive raw, carriage returns included, unlike the line case.
        for (int c; got.size() < 300 && (c = x_getc(f)) >= 0;) got += char(c);
        ok = got == e.data.substr(0, 300);
        break;
    }
    }
    // The cases break instead of returning, so a failed comparison still closes the handle.
    x_fclose(f);
    return ok;
}

// Loaders count wrong reads in an atomic and the main thread checks the total after joining. The
// sweeps run until the last loader is done, so buffers keep vanishing under open handles for the
// whole run.
TEST_F(PigThreads, LoadersReadOneArchiveWhileTheMainThreadSweepsAndAddsArchives) {
    const std::vector<PigFixtureEntry> list = entries();
    put("piggs/a.pigg", vtrtest::buildPig(list));
    // Declared before the threads and therefore destroyed after they are joined, so no loader can
    // meet a clock that is gone.
    TestClock clock;
    start();
    std::atomic<int> wrong{0}, done{0};
    std::vector<std::thread> loaders;
    for (int t = 0; t < kLoaders; ++t) {
        loaders.emplace_back([&, t] {
            // Thread t begins at entry t, so the threads are mostly on different entries. The way
            // of reading moves on by one each round, so in 12 rounds each thread reads each entry
            // at least twice in each of the five ways.
            for (int round = 0; round < 12; ++round)
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (!readOnce(list[(i + std::size_t(t)) % list.size()], (round + t) % 5, uint32_t(round * 31 + t)))
                        wrong.fetch_add(1);
            done.fetch_add(1);
        });
    }
    // Written only after start() and with the loaders running, so it can enter the set only
    // through the reload below.
    put("piggs/b.pigg", vtrtest::buildPig({{"late/added.txt", "arrived while loading", false, -1}}));
    bool added = false;
    while (done.load() < kLoaders) {
        // Every buffer not touched since the last sweep goes, a thousand sweeps a second.
        g_ms += 301 * 1000;
        fileCacheFreeIdleNow();
        // The reload gives the number of archives added. Once it has reported the new one it is
        // not asked again.
        if (!added) added = fileReloadArchives() == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& t : loaders) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(read("late/added.txt"), "arrived while loading");
}

// Each thread holds a handle on a different entry, so a lock kept per handle or per entry would
// not protect the counter.
TEST_F(PigThreads, TheArchiveReadLockIsOneForTheWholeProcess) {
    const std::vector<PigFixtureEntry> list = entries();
    put("piggs/a.pigg", vtrtest::buildPig(list));
    start();
    constexpr int kTurns = 50;
    // Deliberately a plain int: nothing but the archive lock orders the threads' accesses.
    int unguarded = 0;   // changed only while the archive read lock is held
    std::vector<std::thread> threads;
    for (int t = 0; t < kLoaders; ++t) {
        threads.emplace_back([&, t] {
            FileWrapper* f = fileOpen(list[std::size_t(t) % list.size()].name.c_str(), "rb");
            // A fatal assertion in a lambda leaves only that thread's function. The final count
            // would then fall short as well.
            ASSERT_NE(f, nullptr);
            char bytes[16];
            for (int i = 0; i < kTurns; ++i) {
                fileLockArchive(f);
                // The value is read before the seek and read, and written back after them. If two
                // threads were inside together, one increment would be lost and the total would
                // miss 4 * 50 = 200.
                int seen = unguarded;
                // Reads take the same lock again on this thread.
                x_fseek(f, i * 97, SEEK_SET);
                // The last offset is 49 * 97 = 4753, and 16 bytes from there end at 4769, inside
                // the shortest entry used (5000 bytes), so every read must be full.
                EXPECT_EQ(x_fread(bytes, 1, sizeof bytes, f), sizeof bytes);
                unguarded = seen + 1;
                fileUnlockArchive(f);
            }
            x_fclose(f);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(unguarded, kLoaders * kTurns);
}

// Even numbers go to the first archive and odd ones to the second, in rising order. Name i is
// therefore entry i / 2 of archive i % 2: 7 is entry 3 of b.pigg.
TEST_F(PigThreads, ManyFirstLookupsBuildOneNameIndex) {
    constexpr int kNames = 400;
    std::vector<PigFixtureEntry> first, second;
    for (int i = 0; i < kNames; ++i) {
        std::string name = "names/n" + std::to_string(i) + ".txt";
        (i % 2 ? second : first).push_back({name, std::to_string(i), false, -1});
    }
    put("piggs/a.pigg", vtrtest::buildPig(first));
    put("piggs/b.pigg", vtrtest::buildPig(second));
    start();
    std::atomic<int> ready{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kLoaders; ++t) {
        threads.emplace_back([&, t] {
            // Each thread waits until all have arrived, so that the first lookups fall as close
            // together as possible.
            ready.fetch_add(1);
            while (ready.load() < kLoaders) std::this_thread::yield();
            for (int k = 0; k < kNames; ++k) {
                // 7 shares no factor with 400, so each thread visits every name once, and t * 101
                // gives each a different starting point (0, 101, 202, 303).
                int i = (k * 7 + t * 101) % kNames;
                // The spelling never matches the stored one exactly, so a hit also needs a lookup
                // that ignores case.
                std::string name = (t % 2 ? "NAMES/N" : "names/n") + std::to_string(i) + ".TXT";
                PigFileDescriptor d{};
                if (!PigSetGetFileInfo(name.c_str(), &d, -1, -1) || d.index != i / 2 ||
                    PigSetGetPigFile(i % 2) != d.parent)
                    wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// One thread enters through the data folders and the other through the pig set. Whichever wins,
// both must end with the same single archive.
TEST_F(PigThreads, StartUpFromTwoThreadsAtOnceLoadsTheArchivesOnce) {
    put("piggs/a.pigg", vtrtest::buildPig({{"a.txt", "from the archive", false, -1}}));
    put("data/loose.txt", "loose");
    for (int round = 0; round < 20; ++round) {
        // Each round begins again from an unstarted layer. The mode is set after the reset and
        // before either thread runs.
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        std::atomic<int> ready{0};
        auto together = [&ready] {
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();
        };
        std::thread layer([&] {
            together();
            fileDataDirInit();
        });
        std::thread archives([&] {
            together();
            EXPECT_EQ(PigSetGetNumPigs(), 1);
        });
        layer.join();
        archives.join();
        ASSERT_EQ(read("a.txt"), "from the archive") << round;
        EXPECT_EQ(read("loose.txt"), "loose");
    }
}

}  // namespace
