// The result and column caches of world collision queries.
#include "world/gridcache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "system/hash.h"
#include "world/collinfo.h"

namespace {

// Two hash tables remember world collision queries: one keeps whole results under an exact key,
// the other keeps the trackers met along short vertical columns, so that nearby lines can share a
// list. Each key has a single slot, and a store simply replaces what was there. Entries carry the
// generation they were made under, and a look-up with another generation misses. Until
// gridCacheInit has made the tables, look-ups miss and stores do nothing.
constexpr float kColumnMaxRadius = 1;
constexpr float kColumnMaxHeight = 6;
constexpr int32_t kCoordLimit = 1 << 30;

struct ResultEntry {
    GridResultKey key;
    CollInfo info;
    // Without this mark a zeroed entry would match an all-zero key at generation 0.
    bool used;
};

// top and bottom are the heights the list was gathered between. gridColumnPrefetch counts on the
// key being at the front and count at the back.
struct ColumnEntry {
    uint32_t kind;
    int generation;
    int32_t x;
    float top;
    int32_t z;
    float bottom;
    DefTracker* trackers[kGridColumnTrackers];
    int count;
    bool used;
};

ResultEntry* g_results;
ColumnEntry* g_columns;
// Makes both look-ups miss and stops result stores; column stores go on.
bool g_suspended;
int g_skipped;

// The mask reaches every slot only if the number of entries is a power of two.
uint32_t slotOf(const uint32_t* words, size_t count) {
    return hashJenkinsWords(kGridCacheSeed, words, count) & (kGridCacheEntries - 1);
}

// A coordinate truncated toward zero, and optionally rounded down to a multiple of 8.
int32_t columnCoord(float v, bool by8) {
    float t = std::trunc(v);
    // The negated test also sends a value that is not a number to the lower limit, so the
    // conversion below stays in range.
    if (!(t > -float(kCoordLimit))) t = -float(kCoordLimit);
    if (!(t < float(kCoordLimit))) t = float(kCoordLimit);
    int32_t i = int32_t(t);
    // Clearing the low three bits rounds down for negative values too: 13 becomes 8, and -3
    // becomes -8.
    if (by8) i &= ~7;
    return i;
}

// A query looks its slots up, then stores into the same ones: the last key of each cache keeps
// its slot, so that the hash is made once.
struct LastColumn {
    int32_t x, z;
    uint32_t kind, slot;
    bool valid;
} g_lastColumn;
struct LastResult {
    GridResultKey key;
    uint32_t slot;
    bool valid;
} g_lastResult;

uint32_t columnSlot(int32_t x, int32_t z, uint32_t kind) {
    LastColumn& l = g_lastColumn;
    if (l.valid && l.x == x && l.z == z && l.kind == kind) return l.slot;
    const uint32_t words[3] = {uint32_t(x), uint32_t(z), kind};
    l = LastColumn{x, z, kind, slotOf(words, 3), true};
    return l.slot;
}

uint32_t resultSlot(const GridResultKey* key) {
    LastResult& l = g_lastResult;
    if (l.valid && std::memcmp(&l.key, key, sizeof *key) == 0) return l.slot;
    static_assert(sizeof(GridResultKey) == 9 * sizeof(uint32_t), "the key is nine words");
    uint32_t words[9];
    std::memcpy(words, key, sizeof words);
    l.key = *key;
    l.slot = slotOf(words, 9);
    l.valid = true;
    return l.slot;
}

}  // namespace

void gridCacheInit() {
    // A table that could not be allocated stays null, and a later call tries again.
    if (!g_results) g_results = static_cast<ResultEntry*>(std::calloc(kGridCacheEntries, sizeof(ResultEntry)));
    if (!g_columns) g_columns = static_cast<ColumnEntry*>(std::calloc(kGridCacheEntries, sizeof(ColumnEntry)));
}

// The remembered last slots need no reset, since they depend on the key alone.
void gridCacheClear() {
    if (g_results) std::memset(static_cast<void*>(g_results), 0, kGridCacheEntries * sizeof(ResultEntry));
    if (g_columns) std::memset(static_cast<void*>(g_columns), 0, kGridCacheEntries * sizeof(ColumnEntry));
}

// Returns the former state, so that nested users can put it back.
bool gridCacheSuspend(bool on) {
    const bool was = g_suspended;
    g_suspended = on;
    return was;
}

bool gridCacheFindResult(const GridResultKey* key, int generation, CollInfo* out) {
    if (!g_results || g_suspended || !key) return false;
    const ResultEntry& e = g_results[resultSlot(key)];
    // A miss is stored into the same entry when the query ends: its lines load meanwhile.
    for (size_t at = 64; at < sizeof e; at += 64) __builtin_prefetch(reinterpret_cast<const char*>(&e) + at, 1);
    // Another key may own the slot, so the whole key is compared. The generation comes from the
    // stored result itself.
    if (!e.used || std::memcmp(&e.key, key, sizeof *key) != 0 || e.info.generation != generation) return false;
    if (out) *out = e.info;
    return true;
}

void gridCacheStoreResult(const GridResultKey* key, const CollInfo* result) {
    if (!g_results || g_suspended || !key || !result) return;
    ResultEntry& e = g_results[resultSlot(key)];
    e.key = *key;
    e.info = *result;
    e.used = true;
}

// x and z must be exactly equal; the slightest slant disqualifies the line.
bool gridColumnQualifies(const Vec3 start, const Vec3 end, float radius) {
    return radius <= kColumnMaxRadius && start[0] == end[0] && start[2] == end[2] &&
           std::fabs(start[1] - end[1]) <= kColumnMaxHeight;
}

// Treats start as the upper end. A line at x = 13.5 from height 10 to 5 becomes, with radius 0, x
// = 8 from 12 to 3 with radius 8; with radius 0.5 it becomes x = 13 from 11 to 0 with radius 2.
void gridColumnWiden(Vec3 start, Vec3 end, float* radius) {
    const bool by8 = *radius == 0;
    const float x = float(columnCoord(start[0], by8));
    const float z = float(columnCoord(start[2], by8));
    start[0] = end[0] = x;
    start[2] = end[2] = z;
    if (by8) {
        start[1] += 2;
        end[1] -= 2;
        *radius = 8;
    } else {
        start[1] += 1;
        end[1] -= 5;
        *radius = 2;
    }
}

// The list handed out is the entry's own array, not a copy: a later store into the same slot or a
// clearing changes it. Rounding follows the kind bits here but the radius in gridColumnWiden, so
// the two must agree.
bool gridColumnFind(const Vec3 start, const Vec3 end, uint32_t flags, int generation, DefTracker* const** list,
                    int* count) {
    if (!g_columns || g_suspended) return false;
    const uint32_t kind = flags & kGridColumnVolumeKind;
    const int32_t x = columnCoord(start[0], kind != 0);
    const int32_t z = columnCoord(start[2], kind != 0);
    const ColumnEntry& e = g_columns[columnSlot(x, z, kind)];
    // The stored column must contain the one asked for: one from 12 down to 3 serves a line from
    // 11 to 4, but not one from 11 to 2.
    if (!e.used || e.x != x || e.z != z || e.kind != kind || !(e.top >= start[1]) || !(e.bottom <= end[1]) ||
        e.generation != generation)
        return false;
    if (list) *list = e.trackers;
    if (count) *count = e.count;
    return true;
}

// Also leaves the slot in g_lastColumn, so a look-up of the same column that follows needs no
// hash.
void gridColumnPrefetch(const Vec3 start, uint32_t flags) {
    if (!g_columns) return;
    const uint32_t kind = flags & kGridColumnVolumeKind;
    const ColumnEntry& e = g_columns[columnSlot(columnCoord(start[0], kind != 0), columnCoord(start[2], kind != 0), kind)];
    // The look-up reads the key at the front and the count and mark at the back.
    __builtin_prefetch(&e, 1);
    __builtin_prefetch(&e.count, 1);
}

void gridColumnStore(const Vec3 start, float top, float bottom, uint32_t flags, int generation,
                     DefTracker* const* list, int count) {
    if (!g_columns || count < 0) return;
    // A list that does not fit is counted, not cut short, because a partial one would hide
    // trackers. The slot keeps its former entry.
    if (count > kGridColumnTrackers) {
        ++g_skipped;
        return;
    }
    const uint32_t kind = flags & kGridColumnVolumeKind;
    const int32_t x = columnCoord(start[0], kind != 0);
    const int32_t z = columnCoord(start[2], kind != 0);
    ColumnEntry& e = g_columns[columnSlot(x, z, kind)];
    e.kind = kind;
    e.generation = generation;
    e.x = x;
    e.z = z;
    e.top = top;
    e.bottom = bottom;
    // An empty list is worth storing too: it records that the column holds no trackers.
    if (count) std::memcpy(e.trackers, list, sizeof(DefTracker*) * size_t(count));
    e.count = count;
    e.used = true;
}

int gridColumnSkipped() { return g_skipped; }
