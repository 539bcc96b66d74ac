// The collision grid: filing, removal, near and point queries, clearing and the memory report.
#include "world/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/mempool.h"
#include "file/conprint.h"
#include "platform/fs.h"
#include "world/tracker.h"

namespace {

// Objects are filed in a sparse octree by their boxes and found again by walking down from the
// root. gridAdd descends until a cell is small enough for the box or lies wholly inside it, stores
// the value there and notes the slot's address in the owner's index list, which lets
// gridRemoveObject empty the slots without a search. Queries take a fresh serial, pass their cells
// through scanEntries and hand new objects to a sink; that scan may itself change the tree by
// expanding a tracker. The duplicate marks and the edit count are shared by all grids without a
// lock.
constexpr int kGridPoolChunk = 16;
constexpr float kMinExtent = 16;
constexpr float kLargeFloor = 128;
constexpr float kSmallFloor = 8;
constexpr int kDedupeSlots = 128;
constexpr int kStatsColumns = 100;
constexpr int kStatsSideLevels = 11;
constexpr char kMemLogName[] = "memlog.txt";

// Child-mask halves: the children in the lower x, z and y halves.
constexpr uint8_t kLowerX = 0x55;
// Child indexes 0, 1, 4 and 5 have the z bit (value 2) clear, which gives 0x33; the other two
// masks follow the same way from bits 1 and 4.
constexpr uint8_t kLowerZ = 0x33;
constexpr uint8_t kLowerY = 0x0F;

MemoryPool* g_gridPool;
uint32_t g_gridEdits;
Grid g_worldGrid = [] {
    Grid g{};
    g.chunk = kGridDefaultChunk;
    return g;
}();

// Each query reports an object once. Small even ids are checked exactly; pointers go through
// a two-way table indexed by bits 3..9 that forgets under pressure. The serial is process-wide
// so that queries of different grids never take each other's marks for their own.
struct DedupePair {
    uintptr_t value;
    uint32_t serial;
};
DedupePair g_dedupe[kDedupeSlots][2];
bool g_dedupeFlip;
std::vector<uint32_t> g_idStamps;
uint32_t g_serial;

uint32_t nextSerial() {
    // Serial 0 is never handed out, because it is what a cleared mark holds.
    if (++g_serial == 0) {
        // After a wrap old marks could match again: forget them all.
        std::memset(g_dedupe, 0, sizeof g_dedupe);
        std::fill(g_idStamps.begin(), g_idStamps.end(), 0u);
        g_serial = 1;
    }
    return g_serial;
}

// Asking also marks: the first call for a value under a serial returns false, and the next one
// true.
bool alreadySeen(uintptr_t value, uint32_t serial) {
    if (value <= kGridIdMax) {
        // Ids are even, so halving gives each its own stamp: id 10 uses stamp 5.
        const size_t index = value / 2;
        if (index >= g_idStamps.size()) g_idStamps.resize(std::max(index + 1, g_idStamps.size() * 2), 0u);
        if (g_idStamps[index] == serial) return true;
        g_idStamps[index] = serial;
        return false;
    }
    // Pointers whose distance is a multiple of 1024 bytes share a row: 0x10000 and 0x10400 both
    // land in row 0.
    DedupePair* slot = g_dedupe[(value >> 3) & (kDedupeSlots - 1)];
    if ((slot[0].value == value && slot[0].serial == serial) || (slot[1].value == value && slot[1].serial == serial))
        return true;
    DedupePair& way = slot[g_dedupeFlip ? 1 : 0];
    g_dedupeFlip = !g_dedupeFlip;
    way.value = value;
    way.serial = serial;
    return false;
}

int chunkOf(const Grid* grid) { return grid->chunk > 0 ? grid->chunk : kGridDefaultChunk; }

// Made on first use, and made again after gridClear has set the grid's pool pointers to none. A
// count below 1 becomes 1, which a child pool needs when the grid's chunk is 1 and half of it is
// 0.
MemoryPool* pool(MemoryPool*& slot, const char* name, size_t recordSize, int perChunk) {
    if (!slot) {
        slot = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(slot, recordSize, size_t(perChunk > 0 ? perChunk : 1));
    }
    return slot;
}

// store and insert read the new cell's entries and children without setting them first, so they
// rely on the pool handing out zeroed records. The block allocators below rely on the same.
GridCell* newCell(Grid* grid) {
    return static_cast<GridCell*>(mpAlloc(pool(grid->cellPool, "gridAllocCell", sizeof(GridCell), chunkOf(grid))));
}

GridEntBlock* newEntBlock(Grid* grid) {
    return static_cast<GridEntBlock*>(
        mpAlloc(pool(grid->entPool, "gridAllocEntries", sizeof(GridEntBlock), chunkOf(grid))));
}

GridCell** newChildBlock(Grid* grid) {
    return static_cast<GridCell**>(
        mpAlloc(pool(grid->childPool, "gridAllocChildPtrs", sizeof(GridCell*) * 8, chunkOf(grid) / 2)));
}

GridIdxList* newIdxBlock(Grid* grid) {
    return static_cast<GridIdxList*>(
        mpAlloc(pool(grid->idxPool, "gridAllocIdxList", sizeof(GridIdxList), chunkOf(grid))));
}

// What stays the same through one descent. min is in world coordinates, target is the cell side at
// which to stop, and list is null when the caller keeps no index list.
struct Insert {
    Grid* grid;
    Vec3 min;
    Vec3 extent;
    float target;
    uintptr_t value;
    GridIdxList** list;
};

// Takes the first empty slot of the cell's whole chain, so holes left by removals are used again.
// Blocks stay in place until gridClear, which is what keeps the slot addresses in the index lists
// valid.
void store(Insert& in, GridCell* cell) {
    uintptr_t* slot = nullptr;
    for (GridEntBlock* b = cell->entries; b && !slot; b = b->next)
        for (uintptr_t& s : b->slots)
            if (!s) {
                slot = &s;
                break;
            }
    if (!slot) {
        GridEntBlock* b = newEntBlock(in.grid);
        b->next = cell->entries;
        cell->entries = b;
        slot = &b->slots[0];
    }
    *slot = in.value;
    if (!in.list) return;
    // New index blocks go in front, so only the front one can have room.
    GridIdxList* front = *in.list;
    int free = -1;
    for (int i = 0; front && i < kGridSlotsPerBlock; ++i)
        if (!front->slots[i]) {
            free = i;
            break;
        }
    // Either there is no index block yet or the front one is full.
    if (free < 0) {
        GridIdxList* b = newIdxBlock(in.grid);
        b->next = front;
        *in.list = front = b;
        free = 0;
    }
    front->slots[free] = slot;
}

// Files the value under this cell, whose low corner and side are given. A large box ends up in
// several cells, with one slot in each.
void insert(Insert& in, GridCell* cell, const Vec3 corner, float side) {
    Vec3 d, D;
    bool covers = true;
    for (int a = 0; a < 3; ++a) {
        d[a] = in.min[a] - corner[a];
        D[a] = d[a] + in.extent[a];
        covers = covers && d[a] <= 0 && D[a] >= side;
    }
    // A box that covers the cell stops here even if the cell is still large, since dividing it
    // would only fill all eight children. Otherwise the size decides: with m = 100 an object's
    // target is 50, so it passes side 64 and stops at 32. gridAdd's targets are at least 8, which
    // ends the descent at most 13 levels below the root.
    if (covers || in.target >= side) {
        store(in, cell);
        return;
    }
    const float h = side * 0.5f;
    int lo[3], hi[3];
    // Touching the middle plane counts as reaching the upper half. With side 64 and d = 10, an
    // extent of 20 ends at 30 and stays in the lower half, while 22 ends at 32 and goes into both.
    for (int a = 0; a < 3; ++a) {
        lo[a] = d[a] >= h ? 1 : 0;
        hi[a] = D[a] >= h ? 1 : 0;
    }
    if (!cell->children) cell->children = newChildBlock(in.grid);
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) {
                // The loops run x, y, z but the index orders its bits x, z, y: upper x, lower y
                // and upper z give 1 + 2 = 3. The masks, visitNear and gridFindCell depend on this
                // order.
                const int index = i | (k << 1) | (j << 2);
                if (!cell->children[index]) {
                    cell->children[index] = newCell(in.grid);
                    cell->childMask |= uint8_t(1u << index);
                }
                const Vec3 c = {corner[0] + float(i) * h, corner[1] + float(j) * h, corner[2] + float(k) * h};
                insert(in, cell->children[index], c, h);
            }
}

// Reports each new object of a cell; an unopened tracker is expanded first and the cell scanned
// again from its first block.
template <class Sink>
void scanEntries(Grid* grid, GridCell* cell, uint32_t serial, Sink& sink) {
restart:
    for (GridEntBlock* b = cell->entries; b; b = b->next) {
        for (uintptr_t& slot : b->slots) {
            const uintptr_t v = slot;
            // Removal leaves holes, so an empty slot does not end the block.
            if (!v) continue;
            if (v & kGridUnopened) {
                auto* t = reinterpret_cast<DefTracker*>(v & ~kGridUnopened);
                trackerGridRemove(t, grid);
                trackerGridExpand(t, grid);
                // A slot its tracker no longer lists must not be expanded for ever.
                if (slot == v) slot = 0;
                ++g_gridEdits;
                ++grid->edits;
                // Expansion can file new objects in this very cell and put a block in front of the
                // chain, so going on from here could miss them. The serial's marks keep the second
                // pass from repeating what was already reported.
                goto restart;
            }
            if (alreadySeen(v, serial)) continue;
            sink(reinterpret_cast<void*>(v));
        }
    }
}

// p is relative to the grid's low corner, as are the cell centres it is compared with: in a grid
// from -32768, a position of 0 becomes 32768.
struct Near {
    Grid* grid;
    Vec3 p;
    float r;
    uint32_t serial;
};

template <class Sink>
void visitNear(Near& q, GridCell* cell, const Vec3 centre, float a, Sink& sink) {
    // a is half the cell's side. The test is made axis by axis, against the cube around the
    // sphere, and the objects' own boxes are not tested, so a caller gets candidates rather than
    // exact hits.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(q.p[i] - centre[i]) > q.r + a) return;
    scanEntries(q.grid, cell, q.serial, sink);
    if (!cell->children) return;
    uint8_t mask = 0xFF;
    const float dx = q.p[0] - centre[0], dy = q.p[1] - centre[1], dz = q.p[2] - centre[2];
    // When the sphere lies wholly on one side of a middle plane, the four children beyond it are
    // dropped: dx = 5 with r = 3 leaves the upper x half, dx = 2 leaves both.
    if (dx > q.r) mask &= uint8_t(~kLowerX);
    else if (dx < -q.r) mask &= kLowerX;
    if (dz > q.r) mask &= uint8_t(~kLowerZ);
    else if (dz < -q.r) mask &= kLowerZ;
    if (dy > q.r) mask &= uint8_t(~kLowerY);
    else if (dy < -q.r) mask &= kLowerY;
    mask &= cell->childMask;
    const float half = a * 0.5f;
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i)) || !cell->children[i]) continue;
        const Vec3 c = {centre[0] + ((i & 1) ? half : -half), centre[1] + ((i & 4) ? half : -half),
                        centre[2] + ((i & 2) ? half : -half)};
        visitNear(q, cell->children[i], c, half, sink);
    }
}

template <class Sink>
void findNear(Grid* grid, const Vec3 pos, float radius, Sink& sink) {
    // The negated comparison turns away a radius that is not a number as well as a negative one.
    // Such a query reports nothing.
    if (!grid || !grid->cells || !(radius >= 0) || !std::isfinite(radius)) return;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(pos[i])) return;
    ++grid->queryStamp;
    Near q{grid, {pos[0] - grid->origin[0], pos[1] - grid->origin[1], pos[2] - grid->origin[2]}, radius, nextSerial()};
    const float a = grid->size * 0.5f;
    const Vec3 centre = {a, a, a};
    visitNear(q, grid->cells, centre, a, sink);
}

// Objects beyond the capacity are dropped but the walk goes on, so trackers are still expanded and
// count never tells how many were left out.
struct ArraySink {
    void** out;
    int capacity;
    int count;
    void operator()(void* object) {
        if (count < capacity) out[count++] = object;
    }
};

struct Stats {
    long long depthEntries[kStatsColumns] = {};
    long long cellsByCount[kStatsColumns] = {};
    long long blocksByFill[kGridSlotsPerBlock + 1] = {};
    long long cells = 0, used = 0, blocks = 0;
};

void gatherStats(const GridCell* cell, int depth, Stats& s) {
    ++s.cells;
    int inCell = 0;
    for (const GridEntBlock* b = cell->entries; b; b = b->next) {
        int filled = 0;
        for (uintptr_t v : b->slots) filled += v != 0;
        ++s.blocks;
        ++s.blocksByFill[filled];
        inCell += filled;
    }
    s.used += inCell;
    if (depth < kStatsColumns) s.depthEntries[depth] += inCell;
    // The last column gathers every cell with 99 or more entries.
    ++s.cellsByCount[inCell < kStatsColumns - 1 ? inCell : kStatsColumns - 1];
    if (!cell->children) return;
    for (int i = 0; i < 8; ++i)
        if (cell->children[i]) gatherStats(cell->children[i], depth + 1, s);
}

template <class T>
std::string row(const T* values, int n) {
    std::string line;
    char cell[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(cell, sizeof cell, "% -5lld", static_cast<long long>(values[i]));
        line += cell;
    }
    return line;
}

}  // namespace

Grid* worldGrid() { return &g_worldGrid; }

uint32_t gridEditCount() { return g_gridEdits; }

// The grid has no cells until its first gridAdd. A chunk of 0 or less is kept as given and read as
// the default by chunkOf.
Grid* gridCreate(int chunk) {
    if (!g_gridPool) {
        g_gridPool = createMemoryPool("Grid", __FILE__, __LINE__);
        initMemoryPool(g_gridPool, sizeof(Grid), kGridPoolChunk);
    }
    auto* grid = static_cast<Grid*>(mpAlloc(g_gridPool));
    grid->chunk = chunk;
    return grid;
}

void gridFree(Grid* grid) {
    // The world grid is a static object and must not go back to the pool.
    if (!grid || grid == &g_worldGrid) return;
    gridClear(grid);
    mpFree(g_gridPool, grid);
}

int gridAdd(const Vec3 max, const Vec3 min, Grid* grid, void* object, int type, GridIdxList** idxList) {
    const auto value = reinterpret_cast<uintptr_t>(object);
    // Zero marks an empty slot and bit 0 marks an unopened tracker, so neither can be part of an
    // object's value.
    if (!grid || !value || (value & kGridUnopened)) return 0;
    Vec3 extent;
    // An inverted axis counts as having no extent.
    for (int a = 0; a < 3; ++a) extent[a] = max[a] - min[a] > 0 ? max[a] - min[a] : 0;
    if (!grid->cells) {
        setVec3(grid->origin, kGridOrigin, kGridOrigin, kGridOrigin);
        grid->cells = newCell(grid);
        grid->size = kGridSize;
        grid->levels = kGridLevels;
    }
    for (int a = 0; a < 3; ++a) {
        // Written so that a box that is not a number fails too.
        if (!(extent[a] <= grid->size && min[a] >= grid->origin[a] && max[a] <= grid->origin[a] + grid->size))
            return 0;
    }
    float m = std::max(extent[0], std::max(extent[1], extent[2]));
    if (m < kMinExtent) m = kMinExtent;
    float target;
    uintptr_t typeBit = 0;
    switch (type) {
        case kGridTypeObject: target = m * 0.5f; break;
        case kGridTypeWhole: target = m; break;
        case kGridTypeLarge: target = std::max(m, kLargeFloor) * 0.5f; break;
        case kGridTypeSmall: target = std::max(m, kSmallFloor) * 0.5f; break;
        default:
            target = m;
            // An odd type such as kGridTypeTracker sets bit 0 of the stored value.
            typeBit = uintptr_t(type) & kGridUnopened;
            break;
    }
    ++g_gridEdits;
    ++grid->edits;
    Insert in{grid, {min[0], min[1], min[2]}, {extent[0], extent[1], extent[2]}, target, value | typeBit, idxList};
    // The caller's pointer must be none or a live list of this grid. A live list is extended, and
    // one gridRemoveObject then removes both filings.
    if (idxList && !*idxList) *idxList = newIdxBlock(grid);
    insert(in, grid->cells, grid->origin, grid->size);
    return 1;
}

// The list must come from this grid and from after its last gridClear, because the slots are
// written through stored addresses and the blocks go back to this grid's pool. Cells stay, even
// when they end up empty.
void gridRemoveObject(Grid* grid, GridIdxList** idxList) {
    if (!idxList) return;
    ++g_gridEdits;
    if (grid) ++grid->edits;
    GridIdxList* b = *idxList;
    while (b) {
        // Read before the block is wiped and freed.
        GridIdxList* next = b->next;
        for (uintptr_t* slot : b->slots)
            if (slot) *slot = 0;
        std::memset(b, 0, sizeof *b);
        if (grid && grid->idxPool) mpFree(grid->idxPool, b);
        b = next;
    }
    *idxList = nullptr;
}

void gridClear(Grid* grid) {
    if (!grid) return;
    ++g_gridEdits;
    mpDestroy(grid->entPool);
    mpDestroy(grid->childPool);
    mpDestroy(grid->cellPool);
    mpDestroy(grid->idxPool);
    // The generation must survive the wipe, since caches compare it to reject what they stored
    // before. The grid's own edits restart at 0, so across a clearing only the generation or
    // gridEditCount shows the change.
    const int generation = grid->generation;
    const int chunk = grid->chunk;
    std::memset(grid, 0, sizeof *grid);
    grid->generation = generation + 1;
    // The chunk size the owner chose stays (a light grid keeps its small chunks).
    grid->chunk = chunk;
}

int gridFindNear(Grid* grid, const Vec3 pos, float radius, void** out, int capacity) {
    ArraySink sink{out, out ? capacity : 0, 0};
    findNear(grid, pos, radius, sink);
    return sink.count;
}

// The callback runs in the middle of the walk, so it must not clear the grid. A query it makes
// itself overwrites marks, and the outer walk can then report those objects again.
void gridFindNearCallback(Grid* grid, const Vec3 pos, float radius, void (*callback)(void* object, void* user),
                          void* user) {
    if (!callback) return;
    auto sink = [&](void* object) { callback(object, user); };
    findNear(grid, pos, radius, sink);
}

GridCell* gridFindCell(const Vec3 pos, void** out, Grid* grid, int* count) {
    if (count) *count = 0;
    if (!grid || !grid->cells) return nullptr;
    int coord[3];
    for (int a = 0; a < 3; ++a) {
        const double rel = double(pos[a]) - double(grid->origin[a]);
        // Checked before the conversion so that the value fits an int; a position that is not a
        // number fails too. Less than one unit below the origin is accepted, as -0.5 truncates to
        // 0.
        if (!(rel > -1.0 && rel < double(1u << grid->levels))) return nullptr;
        coord[a] = int(rel);   // toward zero
        if (coord[a] < 0 || (unsigned(coord[a]) >> grid->levels)) return nullptr;
    }
    ++grid->queryStamp;
    ArraySink sink{out, out ? kGridFindCellMax : 0, 0};
    const uint32_t serial = nextSerial();
    GridCell* cell = grid->cells;
    // Each bit of the coordinate, from the highest down, picks a half: in a 16-level grid 40000
    // has bit 15 set and goes to the upper half of the root. This needs a side of 2 to the power
    // of levels.
    for (int n = grid->levels - 1;; --n) {
        scanEntries(grid, cell, serial, sink);
        if (n < 0 || !cell->children) break;
        const int index = ((coord[0] >> n) & 1) | (((coord[2] >> n) & 1) << 1) | (((coord[1] >> n) & 1) << 2);
        GridCell* child = cell->children[index];
        if (!child) break;
        cell = child;
    }
    if (count) *count = sink.count;
    return cell;
}

// The returned text lives in a static string and holds until the next call.
const char* gridMemLogPath() {
    static std::string path;
    char folder[4096];
    if (!fsStateDir(folder, sizeof folder)) return nullptr;
    path = std::string(folder) + "/" + kMemLogName;
    return path.c_str();
}

void gridMemStats(Grid* grid) {
    // Opening for writing empties the file, even when no grid is given.
    if (const char* path = gridMemLogPath())
        if (FILE* f = std::fopen(path, "w")) std::fclose(f);
    if (!grid) return;
    Stats s;
    if (grid->cells) gatherStats(grid->cells, 0, s);
    int sides[kStatsSideLevels];
    int side = int(grid->size);
    // For a side of 65536 the headings run from 65536 down to 64, one for each depth from 0 to 10.
    for (int i = 0; i < kStatsSideLevels; ++i, side /= 2) sides[i] = side;
    conPrintf("\nGrid depth allocs\n");
    conPrintf("%s\n", row(sides, kStatsSideLevels).c_str());
    conPrintf("%s\n", row(s.depthEntries, kStatsColumns).c_str());
    conPrintf("\n\nGrid entry counts\n");
    conPrintf("%s\n", row(s.cellsByCount, kStatsColumns).c_str());
    conPrintf("\n\nGrid entblock counts\n");
    conPrintf("%s\n", row(s.blocksByFill, kGridSlotsPerBlock + 1).c_str());
    conPrintf("average per cell: %f\n", s.cells ? double(s.used) / double(s.cells) : 0.0);
    conPrintf("total used      : %f\n", double(s.used));
    conPrintf("total alloced   : %d\n", int(s.blocks * kGridSlotsPerBlock));
}
