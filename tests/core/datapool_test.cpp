// Data pools: items added back to back, the item arrays built strictly from the buffer, the
// case-insensitive name index, and pools shared between clients (forked children) or read
// privately while shared memory is off.
#include "core/datapool.h"

#include "file/file.h"
#include "shmtestutil.h"
#include "support/scopedcwd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pool {
    DataPool pool;
    Pool() { dataPoolInit(&pool); }
    ~Pool() { dataPoolDestroy(&pool); }
    int add(const std::string& s) {
        return dataPoolAdd(&pool, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    }
};

TEST(DataPool, ItemsAddedBackToBackAreIndexedAndFound) {
    Pool p;
    EXPECT_EQ(p.add("textures/Rock.tga"), 0);
    EXPECT_EQ(p.add("sound/boom.ogg"), 1);
    EXPECT_EQ(p.pool.byteSize, 4 + 18 + 4 + 15);
    EXPECT_EQ(dataPoolGetItem(&p.pool, 0), nullptr);  // arrays not built yet
    ASSERT_EQ(dataPoolBuildIndex(&p.pool), 0);
    uint32_t length = 0;
    EXPECT_STREQ(reinterpret_cast<const char*>(dataPoolGetItemAndLength(&p.pool, 1, &length)), "sound/boom.ogg");
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(dataPoolFindIndex(&p.pool, "TEXTURES/rock.TGA"), 0);
    EXPECT_EQ(dataPoolFindIndex(&p.pool, "sound/boom.ogg"), 1);
    EXPECT_EQ(dataPoolFindIndex(&p.pool, "missing"), -1);
    for (int index : {-1, 2, 1000}) {
        EXPECT_EQ(dataPoolGetItem(&p.pool, index), nullptr) << index;
        EXPECT_EQ(dataPoolGetItemAndLength(&p.pool, index, &length), nullptr) << index;
        EXPECT_EQ(length, 0u);
    }
}

TEST(DataPool, BuildIndexRefusesItemsOutsideTheBuffer) {
    struct Case {
        const char* what;
        int32_t count;
        uint32_t secondLength;   // the second item's length word
        int expected;
    } cases[] = {
        {"both inside", 2, 3, 0},
        {"second runs past the end", 2, 4, -1},
        {"count beyond the items", 3, 3, -1},
        {"count impossible for the size", 100, 3, -1},
        {"negative count", -1, 3, -1},
    };
    for (const Case& c : cases) {
        Pool p;
        p.add("ab");
        dataPoolAdd(&p.pool, "xyz", 3);
        std::memcpy(p.pool.data + 7, &c.secondLength, 4);
        p.pool.count = c.count;
        EXPECT_EQ(dataPoolBuildIndex(&p.pool), c.expected) << c.what;
    }
    Pool empty;
    EXPECT_EQ(dataPoolBuildIndex(&empty.pool), 0);
    EXPECT_EQ(dataPoolFindIndex(&empty.pool, "x"), -1);
    EXPECT_EQ(dataPoolFileSize(&empty.pool), 12);
}

// ---- Pools shared between clients ----

using shmtest::printedAddress;
using shmtest::SharedScope;
using vtrtest::Child;
using vtrtest::ProcessResult;
using vtrtest::runChild;

const std::vector<std::string> kNames = {"texts/English/menu.ms", "bin/powers.bin", "Geo/Rock.geo"};
const std::vector<std::string> kOther = {"after/the/first.pool"};

// A file holding a pool of each list, one after the other, in the scratch folder that is the
// working directory.
struct PoolFile {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
    PoolFile(const std::vector<std::string>& first = kNames, const std::vector<std::string>& second = kOther) {
        FileWrapper* f = x_fopen("./pools.bin", "wb");
        for (const auto* list : {&first, &second}) {
            Pool p;
            p.pool.id = 0x6789;
            for (const std::string& name : *list) p.add(name);
            dataPoolWrite(&p.pool, f);
        }
        x_fclose(f);
    }
};

// Inside a child: the pool holds exactly these names, each found without regard to case.
bool holds(DataPool* pool, const std::vector<std::string>& names) {
    if (pool->count != int32_t(names.size())) return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* item = reinterpret_cast<const char*>(dataPoolGetItem(pool, int(i)));
        if (!item || names[i] != item) return false;
        std::string upper = names[i];
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (dataPoolFindIndex(pool, upper.c_str()) != int(i)) return false;
    }
    return true;
}

// Inside a child: reads the first pool shared under name and the second from the file after
// it, which finds its start only when the first read left the file exactly past its pool.
int readBoth(const char* name, DataPool* first, bool expectShared) {
    FileWrapper* f = x_fopen("./pools.bin", "rb");
    CHILD_CHECK(f);
    int got = dataPoolReadShared(name, f, first);
    CHILD_CHECK(got == first->byteSize + 12);
    CHILD_CHECK(x_ftell(f) == got);
    CHILD_CHECK(sharedMemoryIsAddress(first->data) == expectShared);
    CHILD_CHECK(sharedMemoryIsAddress(first->items) == expectShared);
    Pool second;
    CHILD_CHECK(dataPoolRead(f, &second.pool) > 0);
    CHILD_CHECK(holds(&second.pool, kOther));
    x_fclose(f);
    std::printf("data=%zx\n", std::size_t(uintptr_t(first->data)));
    return 0;
}

TEST(DataPoolShared, WhileSharedMemoryIsOffEveryClientReadsTheFile) {
    PoolFile file;
    ProcessResult r = runChild([] {
        dataPoolSetSharedDebug(true);
        Pool p;
        if (int failed = readBoth("DP_NAMES", &p.pool, false)) return failed;
        CHILD_CHECK(holds(&p.pool, kNames));
        CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
        return 0;
    });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("Data pool"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Acquired"), std::string::npos) << r.out;
}

TEST(DataPoolShared, ASecondClientAttachesThePublishedPoolAndSkipsItInTheFile) {
    SharedScope scope;
    PoolFile file;
    Child first([] {
        dataPoolSetSharedDebug(true);
        Pool p;
        if (int failed = readBoth("DP_NAMES", &p.pool, true)) return failed;
        CHILD_CHECK(holds(&p.pool, kNames));
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;   // the pool goes with its owner: nothing shared is freed
    });
    ASSERT_TRUE(first.waitForErr("published"));
    ProcessResult second = runChild([] {
        dataPoolSetSharedDebug(true);
        Pool p;
        if (int failed = readBoth("DP_NAMES", &p.pool, true)) return failed;
        CHILD_CHECK(holds(&p.pool, kNames));
        CHILD_CHECK(dataPoolFindIndex(&p.pool, "absent") == -1);
        // Read again into the same pool: the attached copy is let go, never freed.
        if (int failed = readBoth("DP_NAMES", &p.pool, true)) return failed;
        dataPoolDestroy(&p.pool);
        CHILD_CHECK(p.pool.count == 0 && !p.pool.data && !p.pool.items);
        return 0;
    });
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(printedAddress(one.out, "data"), 0u);
    EXPECT_EQ(printedAddress(second.out, "data"), printedAddress(one.out, "data"));
    EXPECT_NE(one.out.find("Data pool DP_NAMES not in shared memory, creating...\n"), std::string::npos) << one.out;
    EXPECT_NE(second.out.find("Acquired data pool DP_NAMES from shared memory\n"), std::string::npos) << second.out;
}

TEST(DataPoolShared, ACopyThatDoesNotCheckOutIsLeftAlone) {
    SharedScope scope;
    // Each block is published whole, then another client scribbles on it.
    struct Damage {
        const char* name;
        void (*apply)(DataPool* header);
    };
    static const Damage damages[] = {
        {"DP_COUNT", [](DataPool* h) { ++h->count; }},
        {"DP_DATA", [](DataPool* h) { h->data += 8; }},
        {"DP_ITEM", [](DataPool* h) { ++h->items[1]; }},
        {"DP_LENGTH", [](DataPool* h) { std::memcpy(h->data, "\xff\xff\x00\x00", 4); }},
        {"DP_END", [](DataPool* h) { h->data[h->byteSize] = 'x'; }},
    };
    PoolFile file;
    Child publisher([] {
        for (const Damage& d : damages) {
            Pool p;
            FileWrapper* f = x_fopen("./pools.bin", "rb");
            CHILD_CHECK(dataPoolReadShared(d.name, f, &p.pool) > 0 && sharedMemoryIsAddress(p.pool.data));
            x_fclose(f);
        }
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(publisher.waitForErr("published"));
    ProcessResult scribbler = runChild([] {
        for (const Damage& d : damages) {
            SharedMemoryHandle* h = nullptr;
            CHILD_CHECK(sharedMemoryAcquire(&h, d.name) == SMAR_DataAcquired);
            d.apply(static_cast<DataPool*>(h->base));
        }
        return 0;
    });
    ASSERT_EQ(scribbler.exitCode, 0) << scribbler.err;
    ProcessResult reader = runChild([] {
        for (const Damage& d : damages) {
            Pool p;
            if (int failed = readBoth(d.name, &p.pool, false)) return failed;
            CHILD_CHECK(holds(&p.pool, kNames));
        }
        return 0;
    });
    EXPECT_EQ(reader.exitCode, 0) << reader.err;

    // A file whose pool is not the published one (the archive was replaced meanwhile) is read.
    PoolFile replaced({"one/name/only"});
    ProcessResult stale = runChild([] {
        Pool p;
        FileWrapper* f = x_fopen("./pools.bin", "rb");
        CHILD_CHECK(dataPoolReadShared("DP_COUNT", f, &p.pool) > 0);
        CHILD_CHECK(!sharedMemoryIsAddress(p.pool.data) && holds(&p.pool, {"one/name/only"}));
        x_fclose(f);
        return 0;
    });
    EXPECT_EQ(stale.exitCode, 0) << stale.err;
    ASSERT_EQ(publisher.finish().exitCode, 0);
}

}  // namespace
