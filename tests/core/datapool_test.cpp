// Data pools: items added back to back, the item arrays built strictly from the buffer, and the
// case-insensitive name index.
#include "core/datapool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

}  // namespace
