// The string cache and the indexed name list used from several threads at once.
#include "core/stringcache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kNames = 1500;

// An odd value turns the ASCII lower case letters into capitals, an even one leaves the text
// alone: variant(3, 1) gives "THREADS/SHARED/NAME_3/FILE.TGA".
std::string variant(int name, unsigned which) {
    std::string s = "Threads/Shared/Name_" + std::to_string(name) + "/File.tga";
    for (char& c : s)
        if (which & 1 && c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

TEST(StringCacheThreads, EveryThreadGetsTheOneCopyOfEachName) {
    // Sized in full before the threads start. Each thread writes only to its own row, so the
    // results need no lock.
    std::vector<std::vector<const char*>> got(kThreads, std::vector<const char*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got] {
            std::vector<int> order(kNames);
            for (int i = 0; i < kNames; ++i)
                order[i] = i;
            // The seed is the thread number, so the threads meet the names in different orders and
            // first adds collide at varying points.
            std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(t)));
            for (int i : order) {
                // The sum flips parity between neighbouring threads, so the same name is added at
                // once in both spellings.
                std::string text = variant(i, unsigned(t + i));
                got[t][i] = stringCacheAdd(text.c_str());
                // A name of this thread alone, to make the table grow under the others.
                stringCacheAdd(
                    ("Threads/Own/" + std::to_string(t) + "/" + std::to_string(i)).c_str());
            }
        });
    }
    // The rows may be read only after all writers have ended.
    for (auto& th : threads)
        th.join();
    std::set<const char*> distinct;
    for (int i = 0; i < kNames; ++i) {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(got[t][i], got[0][i]) << i;
        distinct.insert(got[0][i]);
        EXPECT_EQ(stringCacheFind(variant(i, 0).c_str()), got[0][i]);
    }
    EXPECT_EQ(distinct.size(), size_t(kNames));
}

TEST(StringCacheThreads, IndexedNamesGetOneIndexEach) {
    // The list keeps the callers' pointers for the life of the process.
    static const std::vector<std::string>& names = *[] {
        // Never deleted, so the registered pointers outlive the test. The vector is filled
        // completely before any c_str() is taken, because growing it could move the strings.
        auto* v = new std::vector<std::string>;
        for (int i = 0; i < kNames; ++i)
            v->push_back("Index/Name" + std::to_string(i));
        return v;
    }();
    int base = stringIndexCount();
    std::vector<std::thread> threads;
    std::vector<std::vector<const char*>> got(kThreads, std::vector<const char*>(kNames));
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &got] {
            for (int k = 0; k < kNames; ++k) {
                // 7 shares no factor with 1500, so each thread visits every name exactly once. The
                // offset spreads the starts: thread 1 begins at 131, then takes 138.
                int i = (k * 7 + t * 131) % kNames;
                got[t][i] = stringIndexAdd(names[i].c_str());
                // A name must be findable as soon as its add returns, even while other threads are
                // still adding.
                EXPECT_GT(stringIndexFind(names[i].c_str()), 0);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(stringIndexCount(), base + kNames);
    std::set<int> indices;
    for (int i = 0; i < kNames; ++i) {
        EXPECT_EQ(got[0][i], names[i].c_str());
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(got[t][i], got[0][i]);
        int index = stringIndexFind(names[i].c_str());
        EXPECT_EQ(stringIndexGet(index), names[i].c_str());
        indices.insert(index);
    }
    // 1500 distinct numbers with the lowest at base + 1 and the highest at base + 1500 leave no
    // room for a gap or a duplicate.
    EXPECT_EQ(indices.size(), size_t(kNames));
    EXPECT_EQ(*indices.begin(), base + 1);
    EXPECT_EQ(*indices.rbegin(), base + kNames);
}

}  // namespace
