// The collision grid: where boxes are filed, what the cube accepts, near queries against brute
// force, point queries, clearing, the memory report and the two query caches.
#include "world/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/mempool.h"
#include "file/conprint.h"
#include "support/testutil.h"
#include "world/collinfo.h"
#include "world/gridcache.h"

namespace {

// One match found by collect: the side and the low corner of the cell whose slot held the value. A
// cell that held the value in two slots would give two of these.
struct Held {
    float side;
    Vec3 corner;
};

// Walks the tree from the given cell and compares raw slot values. A slot carries its type in bit
// 0, so the caller must pass the value exactly as stored, bit included. The value 0 must not be
// asked for, since it marks an empty slot and would match each of those.
void collect(const GridCell* cell, const Vec3 corner, float side, uintptr_t value, std::vector<Held>& out) {
    for (const GridEntBlock* b = cell->entries; b; b = b->next)
        for (uintptr_t v : b->slots)
            if (v == value) out.push_back({side, {corner[0], corner[1], corner[2]}});
    if (!cell->children) return;
    const float h = side / 2;
    for (int i = 0; i < 8; ++i) {
        if (!cell->children[i]) continue;
        // The child index is three bits, and they don't run in axis order: bit 0 moves x, bit 2
        // moves y and bit 1 moves z. Child 5 (binary 101) is the upper half in x and y and the
        // lower half in z. A wrong mapping here would give corners that belong to other cells.
        const Vec3 c = {corner[0] + ((i & 1) ? h : 0), corner[1] + ((i & 4) ? h : 0), corner[2] + ((i & 2) ? h : 0)};
        collect(cell->children[i], c, h, value, out);
    }
}

// Every cell that holds the stored value, with its side and corner.
std::vector<Held> cellsHolding(const Grid* grid, uintptr_t value) {
    std::vector<Held> out;
    // A grid without a root cell, as one is after gridClear, gives an empty list. Tests that loop
    // over the result therefore check that something was found, or they would pass on nothing.
    if (grid->cells) collect(grid->cells, grid->origin, grid->size, value, out);
    return out;
}

class GridTest : public ::testing::Test {
protected:
    GridTest() : grid(gridCreate(0)) {}
    ~GridTest() override { gridFree(grid); }
    // Takes the low corner first and then the high one, while gridAdd wants max before min. Both
    // are Vec3, so the compiler would not notice a swap. The result is 1 for a box that was filed
    // and 0 for one that was refused.
    int add(float x0, float y0, float z0, float x1, float y1, float z1, void* object, int type,
            GridIdxList** list = nullptr) {
        const Vec3 min = {x0, y0, z0};
        const Vec3 max = {x1, y1, z1};
        return gridAdd(max, min, grid, object, type, list);
    }
    Grid* grid;
    // Used for their addresses alone; the contents don't matter. The alignment of long long keeps
    // bit 0 of each address clear, which gridAdd demands of an object.
    long long objects[64] = {};
};

// The cube starts at -32768 and 65536 halved six times is 1024, so cell edges fall on multiples of
// 1024 and this box is exactly one cell of that side.
TEST_F(GridTest, ABoxCoveringACellStaysInThatCell) {
    ASSERT_EQ(add(0, 0, 0, 1024, 1024, 1024, &objects[0], kGridTypeObject), 1);
    EXPECT_FLOAT_EQ(grid->origin[0], -32768);
    EXPECT_FLOAT_EQ(grid->size, 65536);
    EXPECT_EQ(grid->levels, 16);
    bool coveredCell = false;
    for (const Held& h : cellsHolding(grid, uintptr_t(&objects[0]))) {
        // Neighbours that touch the box's faces may hold it as well, so cells are filtered by
        // their corner. The range is half open: a neighbour starting at 1024 is left out, and so
        // is one starting at -1024. A cell of side 2048 with its corner at 0 would pass the filter
        // and then fail the check of the side.
        const bool inside = h.corner[0] >= 0 && h.corner[0] < 1024 && h.corner[1] >= 0 && h.corner[1] < 1024 &&
                            h.corner[2] >= 0 && h.corner[2] < 1024;
        if (!inside) continue;
        EXPECT_FLOAT_EQ(h.side, 1024) << "never in the covered cell's children";
        coveredCell = true;
    }
    EXPECT_TRUE(coveredCell);
}

TEST_F(GridTest, TheTypeSetsTheSideOfTheCellsUsed) {
    const struct {
        int type;
        float size;
        float side;
        // The part of the stored value that comes from the type. It is or-ed to the address before
        // the search, because a tracker's slot holds the address with bit 0 set and the plain
        // address would not be found.
        uintptr_t typeBit;
    } cases[] = {
        {kGridTypeObject, 10, 8, 0},     // a 10-unit crate: m = 16, cells of side 8
        {kGridTypeObject, 40, 16, 0},    // half of 40 is 20: side 16
        {kGridTypeTracker, 10, 16, 1},   // m itself, the type kept
        {kGridTypeWhole, 10, 16, 0},
        {kGridTypeLarge, 10, 64, 0},     // at least 128, halved
        {kGridTypeSmall, 10, 8, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row files an object of its own, so the cells found for one row can't be mixed up
        // with those of an earlier row in the same grid.
        void* object = &objects[n++];
        ASSERT_EQ(add(1, 1, 1, 1 + c.size, 1 + c.size, 1 + c.size, object, c.type), 1);
        const std::vector<Held> held = cellsHolding(grid, uintptr_t(object) | c.typeBit);
        ASSERT_FALSE(held.empty()) << c.type;
        for (const Held& h : held) EXPECT_FLOAT_EQ(h.side, c.side) << "type " << c.type;
    }
}

// The bounds are closed on both sides. Near 32768 neighbouring floats are 1/256 apart, so
// nextafter gives about -32768.0039 for the low face: the smallest step outside that a float can
// hold, and it must already be refused.
TEST_F(GridTest, TouchingTheCubesFacesIsInsidePokingOutIsNot) {
    EXPECT_EQ(add(-32768, -32768, -32768, 32768, 32768, 32768, &objects[0], kGridTypeObject), 1);
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vec3 min = {-100, -100, -100};
            Vec3 max = {100, 100, 100};
            if (side == 0)
                min[axis] = std::nextafter(-32768.0f, -40000.0f);
            else
                max[axis] = std::nextafter(32768.0f, 40000.0f);
            EXPECT_EQ(gridAdd(max, min, grid, &objects[1], kGridTypeObject, nullptr), 0) << axis << side;
            Vec3 touchMin = {-100, -100, -100};
            Vec3 touchMax = {100, 100, 100};
            if (side == 0)
                touchMin[axis] = -32768;
            else
                touchMax[axis] = 32768;
            // The same object is filed again for each of the six faces and gridAdd returns 1 each
            // time, so an object that is already in the grid is not turned away.
            EXPECT_EQ(gridAdd(touchMax, touchMin, grid, &objects[2], kGridTypeObject, nullptr), 1) << axis << side;
        }
    }
    // A NaN fails every ordered comparison. A bounds check that asks whether the box lies outside
    // would let it in, so the check has to ask whether the box lies inside.
    EXPECT_EQ(add(NAN, 0, 0, 1, 1, 1, &objects[3], kGridTypeObject), 0);
    EXPECT_EQ(add(0, 0, 0, 1, INFINITY, 1, &objects[3], kGridTypeObject), 0);
    EXPECT_EQ(add(0, 0, 0, 1, 1, 1, nullptr, kGridTypeObject), 0) << "0 marks an empty slot";
    EXPECT_EQ(add(0, 0, 0, 1, 1, 1, reinterpret_cast<char*>(&objects[3]) + 1, kGridTypeObject), 0)
        << "bit 0 is the type";
}

// Random boxes, removals and near queries, against testing every live box by hand.
void bruteForceRound(Grid* grid, bool ids, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-3000, 3000), size(0.25f, 400), radius(0, 250);
    struct Box {
        Vec3 min, max;
        GridIdxList* list = nullptr;
        bool live = false;
    };
    std::vector<Box> boxes(400);
    std::vector<long long> storage(boxes.size());
    auto objectOf = [&](size_t i) -> void* {
        // Box 0 becomes 2, box 1 becomes 4 and so on. Adding one keeps the value from being 0, the
        // mark of an empty slot, and doubling keeps bit 0 free for the type. indexOf undoes this:
        // 4 / 2 - 1 is box 1.
        return ids ? reinterpret_cast<void*>(uintptr_t(2 * (i + 1))) : static_cast<void*>(&storage[i]);
    };
    auto indexOf = [&](void* object) -> size_t {
        return ids ? size_t(reinterpret_cast<uintptr_t>(object) / 2 - 1)
                   : size_t(static_cast<long long*>(object) - storage.data());
    };
    // Eight more places than there are boxes, so an answer without repeats can't be cut off by the
    // capacity and a missing box is a real miss.
    std::vector<void*> found(boxes.size() + 8);
    for (int round = 0; round < 6; ++round) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            Box& b = boxes[i];
            if (b.live && rng() % 3 == 0) {
                gridRemoveObject(grid, &b.list);
                b.live = false;
            } else if (!b.live && rng() % 2 == 0) {
                for (int a = 0; a < 3; ++a) {
                    b.min[a] = pos(rng);
                    // The scale is drawn for each axis anew, and three times in four it is a
                    // tenth. Edges run from 0.025 to 400 units, which yields flat and long boxes
                    // besides cubes.
                    b.max[a] = b.min[a] + size(rng) * ((rng() % 4) ? 0.1f : 1.0f);
                }
                constexpr int kTypes[] = {kGridTypeObject, kGridTypeWhole, kGridTypeLarge, kGridTypeSmall};
                const int type = kTypes[rng() % 4];
                ASSERT_EQ(gridAdd(b.max, b.min, grid, objectOf(i), type, &b.list), 1);
                b.live = true;
            }
        }
        for (int q = 0; q < 60; ++q) {
            const Vec3 p = {pos(rng), pos(rng) * 0.2f, pos(rng)};
            const float r = radius(rng);
            const int n = gridFindNear(grid, p, r, found.data(), int(found.size()));
            std::set<size_t> reported;
            for (int k = 0; k < n; ++k) {
                const size_t i = indexOf(found[size_t(k)]);
                // Must come before the lookup: a pointer that is none of ours gives an index past
                // the end, and the next line would read outside the vector.
                ASSERT_LT(i, boxes.size());
                EXPECT_TRUE(boxes[i].live) << "a removed object came back";
                const bool first = reported.insert(i).second;
                if (ids) {
                    EXPECT_TRUE(first) << "ids are reported once";
                }
            }
            // The check goes one way. Each live box whose distance is at most the radius must be
            // reported, equality included, but a reported box that does not touch the sphere is
            // accepted as long as it is live.
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!boxes[i].live || distanceSqToBox(p, boxes[i].min, boxes[i].max) > r * r) continue;
                EXPECT_TRUE(reported.count(i)) << "box " << i << " touches the sphere";
            }
        }
    }
    // Boxes that are not live pass through here too, with a null list, so removal has to accept
    // one. The addresses filed in the grid belong to a vector that ends with this function.
    for (Box& b : boxes) gridRemoveObject(grid, &b.list);
}

TEST_F(GridTest, NearQueriesFindEveryTouchingBoxAndNoRemovedOne) {
    // An ASSERT that fails in the helper returns from the helper and not from this test, so the
    // clear and the second round still run. The clear then also drops whatever a broken-off round
    // left behind.
    bruteForceRound(grid, false, 17);
    gridClear(grid);
    bruteForceRound(grid, true, 23);
}

// Counts the entry blocks of a cell and of all cells below it. The cell must not be null, so the
// grid needs its root before this is called.
int blockCount(const GridCell* cell) {
    int n = 0;
    for (const GridEntBlock* b = cell->entries; b; b = b->next) ++n;
    if (cell->children)
        for (int i = 0; i < 8; ++i)
            if (cell->children[i]) n += blockCount(cell->children[i]);
    return n;
}

TEST_F(GridTest, NearQueriesStopAtTheCapacityAndReuseEmptiedSlots) {
    GridIdxList* lists[20] = {};
    for (int i = 0; i < 20; ++i) ASSERT_EQ(add(0, 0, 0, 4, 4, 4, &objects[i], kGridTypeObject, &lists[i]), 1);
    void* found[8];
    const Vec3 p = {2, 2, 2};
    // Twenty boxes touch the sphere, but the buffer holds eight. The return value is the number
    // written, not the number that would have matched.
    EXPECT_EQ(gridFindNear(grid, p, 1, found, 8), 8);
    const int blocks = blockCount(grid->cells);
    for (int i = 0; i < 20; ++i) gridRemoveObject(grid, &lists[i]);
    EXPECT_EQ(lists[0], nullptr);
    EXPECT_EQ(gridFindNear(grid, p, 1, found, 8), 0);
    // These boxes have the size and place of the first twenty but other objects. They need as many
    // slots in the same cells, so a higher block count would mean that emptied slots were passed
    // over.
    for (int i = 30; i < 50; ++i) ASSERT_EQ(add(0, 0, 0, 4, 4, 4, &objects[i], kGridTypeObject), 1);
    EXPECT_EQ(blockCount(grid->cells), blocks) << "emptied slots take the newcomers";
    int callbacks = 0;
    gridFindNearCallback(
        grid, p, 1, [](void*, void* user) { ++*static_cast<int*>(user); }, &callbacks);
    // The callback form has no capacity, so all twenty arrive where the array form stopped at
    // eight.
    EXPECT_EQ(callbacks, 20);
}

TEST_F(GridTest, FindCellCollectsThePathDownToTheDeepestCell) {
    ASSERT_EQ(add(-30000, -30000, -30000, 30000, 30000, 30000, &objects[0], kGridTypeObject), 1);
    ASSERT_EQ(add(100, 100, 100, 110, 110, 110, &objects[1], kGridTypeObject), 1);
    ASSERT_EQ(add(-500, -500, -500, -490, -490, -490, &objects[2], kGridTypeObject), 1);
    // gridFindCell is given no capacity, so the array has to have the full kGridFindCellMax
    // places. The count starts at -1 to show that the call writes it.
    void* found[kGridFindCellMax];
    int count = -1;
    const Vec3 p = {105, 105, 105};
    GridCell* cell = gridFindCell(p, found, grid, &count);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->children, nullptr) << "the deepest cell";
    ASSERT_EQ(count, 2);
    // The order follows the way down the tree: the 60000-unit box sits in a higher cell and comes
    // before the 10-unit one. The box near -500 is not on the path to the point.
    EXPECT_EQ(found[0], &objects[0]);
    EXPECT_EQ(found[1], &objects[1]);
    const Vec3 outside = {40000, 0, 0};
    EXPECT_EQ(gridFindCell(outside, found, grid, &count), nullptr);
    EXPECT_EQ(count, 0);
    const Vec3 nan = {NAN, 0, 0};
    EXPECT_EQ(gridFindCell(nan, found, grid, &count), nullptr);
}

TEST_F(GridTest, ClearingKeepsCountingGenerationsAndStartsAfresh) {
    GridIdxList* list = nullptr;
    ASSERT_EQ(add(0, 0, 0, 10, 10, 10, &objects[0], kGridTypeObject, &list), 1);
    const int generation = grid->generation;
    gridClear(grid);
    // The generation goes on counting instead of starting over. The query caches compare
    // generations, so after a restart at 0 an answer stored for the old contents could match the
    // new grid.
    EXPECT_EQ(grid->generation, generation + 1);
    EXPECT_EQ(grid->cells, nullptr);
    EXPECT_EQ(grid->entPool, nullptr);
    void* found[4];
    const Vec3 p = {5, 5, 5};
    EXPECT_EQ(gridFindNear(grid, p, 1, found, 4), 0);
    ASSERT_EQ(add(0, 0, 0, 10, 10, 10, &objects[1], kGridTypeObject), 1);
    ASSERT_NE(grid->cells, nullptr);
    EXPECT_EQ(gridFindNear(grid, p, 1, found, 4), 1);
    EXPECT_EQ(found[0], &objects[1]);
}

TEST_F(GridTest, NodePoolsAreNamedAndSizedByTheChunk) {
    Grid* small = gridCreate(64);
    const Vec3 min = {0, 0, 0}, max = {10, 10, 10};
    GridIdxList* list = nullptr;
    ASSERT_EQ(gridAdd(max, min, small, &objects[0], kGridTypeObject, &list), 1);
    const struct {
        MemoryPool* pool;
        const char* name;
        size_t perChunk;
    } cases[] = {{small->entPool, "gridAllocEntries", 64},
                 {small->childPool, "gridAllocChildPtrs", 32},
                 {small->cellPool, "gridAllocCell", 64},
                 {small->idxPool, "gridAllocIdxList", 64}};
    for (const auto& c : cases) {
        ASSERT_NE(c.pool, nullptr) << c.name;
        EXPECT_STREQ(mpGetName(c.pool), c.name);
        // Allocated memory divided by the record size gives the records per chunk as long as the
        // pool has a single chunk. A second chunk would double the figure, which is why one small
        // box is filed and no more.
        EXPECT_EQ(mpGetAllocatedChunkMemory(c.pool) / mpStructSize(c.pool), c.perChunk)
            << c.name;
    }
    gridClear(small);
    EXPECT_EQ(small->chunk, 64) << "a light grid keeps its small chunks";
    gridFree(small);
}

// The line printer is a plain function pointer and its lambda can't capture, so it reaches the
// test's vector through this global. The printer is taken off again before that vector goes out of
// scope.
std::vector<std::string>* g_console;

TEST_F(GridTest, MemoryReportEmptiesItsFileInTheStateFolder) {
    vtrtest::TempDir dir;
    const char* old = std::getenv("XDG_STATE_HOME");
    // Copied before setenv runs, because the text getenv returned may be overwritten or moved by
    // it. Afterwards the old pointer serves only to tell a variable that was unset from one that
    // was set to an empty text.
    const std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    dir.write("vtr/memlog.txt", "older text");
    for (int i = 0; i < 9; ++i) add(float(i), 0, 0, float(i) + 4, 4, 4, &objects[i], kGridTypeObject);
    std::vector<std::string> lines;
    g_console = &lines;
    conSetLinePrinter([](const char* line) { g_console->push_back(line); });
    gridMemStats(grid);
    conSetLinePrinter(nullptr);
    EXPECT_EQ(std::string(gridMemLogPath()), dir.path() + "/vtr/memlog.txt");
    EXPECT_EQ(vtrtest::readFile(dir.path() + "/vtr/memlog.txt"), "");
    if (old)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    // The printed lines are joined so that the search below can span the heading and the row under
    // it. That row names the cell sides, halving from 65536 down to 64.
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("Grid depth allocs\n 65536 32768 16384 8192 4096 2048 1024 512  256  128  64  \n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Grid entry counts"), std::string::npos);
    EXPECT_NE(all.find("Grid entblock counts"), std::string::npos);
    EXPECT_NE(all.find("total used      : "), std::string::npos);
    EXPECT_NE(all.find("total alloced   : "), std::string::npos);
}

// ---- The caches ----

class GridCacheTest : public ::testing::Test {
protected:
    // The caches belong to the process and not to a grid, so entries and the suspended state would
    // pass from one test to the next. Both ends of the fixture clear and resume, which also covers
    // a test that stops while suspended.
    GridCacheTest() {
        gridCacheInit();
        gridCacheClear();
        gridCacheSuspend(false);
    }
    ~GridCacheTest() override {
        gridCacheClear();
        gridCacheSuspend(false);
    }
};

GridResultKey keyOf(float x, float r, uint32_t flags, int mode) {
    GridResultKey k{};
    setVec3(k.start, x, 10, 0);
    setVec3(k.end, x, 0, 0);
    k.radius = r;
    k.flags = flags;
    k.probeMode = mode;
    return k;
}

// The key has to match exactly. The near misses each change one field: x by 0.0001, the radius, a
// single flag bit, the probe mode. The generation is passed apart from the key and compared with
// the one in the stored result.
TEST_F(GridCacheTest, ResultsHitOnTheSameKeyAndGenerationOnly) {
    CollInfo stored{};
    stored.dist = 25;
    stored.generation = 3;
    const GridResultKey key = keyOf(5, 0, 0x801, 0);
    gridCacheStoreResult(&key, &stored);
    CollInfo out{};
    ASSERT_TRUE(gridCacheFindResult(&key, 3, &out));
    EXPECT_FLOAT_EQ(out.dist, 25);
    EXPECT_FALSE(gridCacheFindResult(&key, 4, &out)) << "an older generation is stale";
    for (const GridResultKey& other : {keyOf(5.0001f, 0, 0x801, 0), keyOf(5, 1, 0x801, 0), keyOf(5, 0, 0x803, 0),
                                       keyOf(5, 0, 0x801, 3)})
        EXPECT_FALSE(gridCacheFindResult(&other, 3, &out));
    // gridCacheSuspend returns the state that was in force before the call: false here, and true
    // when it is lifted further down.
    EXPECT_FALSE(gridCacheSuspend(true));
    EXPECT_FALSE(gridCacheFindResult(&key, 3, &out)) << "not read while suspended";
    CollInfo newer = stored;
    newer.dist = 9;
    gridCacheStoreResult(&key, &newer);
    EXPECT_TRUE(gridCacheSuspend(false));
    ASSERT_TRUE(gridCacheFindResult(&key, 3, &out));
    EXPECT_FLOAT_EQ(out.dist, 25) << "not written while suspended";
    gridCacheClear();
    EXPECT_FALSE(gridCacheFindResult(&key, 3, &out));
}

TEST(GridColumn, ShortVerticalProbesQualifyAndWidenToTheirColumn) {
    const struct {
        Vec3 start, end;
        float radius;
        bool qualifies;
    } cases[] = {
        {{3, 10, 4}, {3, 4, 4}, 1, true},
        {{3, 10, 4}, {3, 3.9f, 4}, 1, false},   // 6.1 apart
        {{3, 10, 4}, {3.5f, 8, 4}, 0, false},
        {{3, 10, 4}, {3, 8, 4}, 1.5f, false},
        {{3, 0, 4}, {3, 1, 4}, 0, true},        // upward volume probes too
    };
    for (const auto& c : cases) EXPECT_EQ(gridColumnQualifies(c.start, c.end, c.radius), c.qualifies);

    // In the first row z of -4.7 ends at -4, cut toward zero and not down to -5. In the second row
    // the columns are 8 units wide: 13.7 goes to 8 and -4.7 goes to -8, not to 0. The height range
    // and the radius grow too, so that the column covers later probes nearby.
    const struct {
        Vec3 start, end;
        float radius;
        Vec3 wantStart, wantEnd;
        float wantRadius;
    } widen[] = {
        {{3.7f, 10, -4.7f}, {3.7f, 8, -4.7f}, 0.5f, {3, 11, -4}, {3, 3, -4}, 2},
        {{13.7f, 10, -4.7f}, {13.7f, 8, -4.7f}, 0, {8, 12, -8}, {8, 6, -8}, 8},
    };
    for (const auto& w : widen) {
        Vec3 s, e;
        copyVec3(s, w.start);
        copyVec3(e, w.end);
        float r = w.radius;
        gridColumnWiden(s, e, &r);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(s[a], w.wantStart[a]);
            EXPECT_FLOAT_EQ(e[a], w.wantEnd[a]);
        }
        EXPECT_FLOAT_EQ(r, w.wantRadius);
    }
}

TEST_F(GridCacheTest, ColumnsHoldTheirCandidatesForProbesInsideThem) {
    DefTracker* trackers[kGridColumnTrackers + 1];
    // Made-up pointers, distinct and not null. They can stand in for trackers because the column
    // cache hands them back without looking inside.
    for (int i = 0; i <= kGridColumnTrackers; ++i) trackers[i] = reinterpret_cast<DefTracker*>(uintptr_t(16 * (i + 1)));
    const Vec3 start = {3.7f, 10, -4.2f};
    // The column runs from 11 down to 3 and x and z pick its place: 3.7 and -4.2 fall in the same
    // unit column as 3.2 and -4.9, but 4.2 is the next one.
    gridColumnStore(start, 11, 3, 0, 5, trackers, 2);
    DefTracker* const* list = nullptr;
    int count = 0;
    const Vec3 end = {3.7f, 8, -4.2f};
    ASSERT_TRUE(gridColumnFind(start, end, 0, 5, &list, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[1], trackers[1]);
    const struct {
        Vec3 start, end;
        uint32_t flags;
        int generation;
        bool hit;
    } cases[] = {
        {{3.2f, 10.5f, -4.9f}, {3.2f, 5, -4.9f}, 0, 5, true},   // same whole-unit column
        {{3.2f, 11.5f, -4.9f}, {3.2f, 5, -4.9f}, 0, 5, false},  // starts above its top
        {{3.2f, 10, -4.9f}, {3.2f, 2, -4.9f}, 0, 5, false},     // ends below its bottom
        {{4.2f, 10, -4.9f}, {4.2f, 5, -4.9f}, 0, 5, false},
        {{3.2f, 10, -4.9f}, {3.2f, 5, -4.9f}, kGridColumnVolumeKind, 5, false},
        {{3.2f, 10, -4.9f}, {3.2f, 5, -4.9f}, 0, 6, false},
    };
    for (const auto& c : cases) EXPECT_EQ(gridColumnFind(c.start, c.end, c.flags, c.generation, &list, &count), c.hit);

    // Volume probes share 8-unit columns.
    gridColumnStore(start, 12, 6, kGridColumnVolumeKind, 5, trackers, 1);
    // With 8-unit columns x of 0.5 and 3.7 both fall at 0, and z of -7.5 and -4.2 both at -8. The
    // extra flag 0x1 does not stop the match, so the kind of probe counts here and not the whole
    // flag word.
    const Vec3 volStart = {0.5f, 7, -7.5f}, volEnd = {0.5f, 8, -7.5f};
    EXPECT_TRUE(gridColumnFind(volStart, volEnd, kGridColumnVolumeKind | 0x1, 5, &list, &count));
    EXPECT_EQ(count, 1);

    const int skipped = gridColumnSkipped();
    const Vec3 other = {100, 10, 100};
    // One tracker more than a column can hold. The list is not cut short, since a probe would then
    // miss candidates without knowing it; the column is left out and counted. A list of exactly
    // the limit still goes in.
    gridColumnStore(other, 11, 3, 0, 5, trackers, kGridColumnTrackers + 1);
    EXPECT_EQ(gridColumnSkipped(), skipped + 1);
    EXPECT_FALSE(gridColumnFind(other, other, 0, 5, &list, &count));
    gridColumnStore(other, 11, 3, 0, 5, trackers, kGridColumnTrackers);
    EXPECT_TRUE(gridColumnFind(other, other, 0, 5, &list, &count));

    // Suspension works differently in the two caches: the result cache drops what is stored
    // meanwhile, the column cache refuses to answer but still takes new columns.
    gridCacheSuspend(true);
    EXPECT_FALSE(gridColumnFind(other, other, 0, 5, &list, &count)) << "not read while suspended";
    const Vec3 third = {-300, 10, 300};
    gridColumnStore(third, 11, 3, 0, 5, trackers, 3);
    gridCacheSuspend(false);
    EXPECT_TRUE(gridColumnFind(third, third, 0, 5, &list, &count)) << "still written while suspended";
}

}  // namespace
