// The two caches that make repeated world collision queries cheap: results of whole queries, and
// the candidate trackers of short vertical probes by column. Both drop what an older generation
// of the world grid stored.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct CollInfo;
struct DefTracker;

inline constexpr int kGridCacheBits = 12;
inline constexpr int kGridCacheEntries = 1 << kGridCacheBits;
inline constexpr uint32_t kGridCacheSeed = 0xA74D94E3u;
inline constexpr int kGridColumnTrackers = 57;
inline constexpr uint32_t kGridColumnVolumeKind = 0x1000;   // the query flag that sets the kind

// What a query's result is cached under: nine 32-bit words, compared byte for byte.
struct GridResultKey {
    Vec3 start;
    Vec3 end;
    float radius;
    uint32_t flags;
    int32_t probeMode;
};

void gridCacheInit();
void gridCacheClear();
// While on, results are neither read nor written and columns are not read (they are still
// written). Returns the previous setting.
bool gridCacheSuspend(bool on);

// A stored result for the key made at the generation; true and copied into out on a hit.
bool gridCacheFindResult(const GridResultKey* key, int generation, CollInfo* out);
// Overwrites the key's slot; the result's generation field tells when it was made.
void gridCacheStoreResult(const GridResultKey* key, const CollInfo* result);

// Whether a probe is short and vertical enough for the column cache: radius at most 1, start and
// end sharing x and z, heights at most 6 apart.
bool gridColumnQualifies(const Vec3 start, const Vec3 end, float radius);
// Widens a qualifying probe to the whole column it lies in (radius nonzero: whole units, start
// up 1, end down 5, radius 2; radius 0: 8-unit columns, start up 2, end down 2, radius 8).
void gridColumnWiden(Vec3 start, Vec3 end, float* radius);
// The stored candidates of the probe's column: true on a hit (list and count set to the stored
// ones, valid until the next store).
bool gridColumnFind(const Vec3 start, const Vec3 end, uint32_t flags, int generation, DefTracker* const** list,
                    int* count);
// Starts loading the column entry a probe from start would look up (no effect on the caches).
void gridColumnPrefetch(const Vec3 start, uint32_t flags);
// Stores the candidates gathered for the widened probe under the column of the query's own
// start, with the widened start and end heights as the column's top and bottom; skipped, and
// counted, when there are more than 57.
void gridColumnStore(const Vec3 start, float top, float bottom, uint32_t flags, int generation,
                     DefTracker* const* list, int count);
int gridColumnSkipped();
