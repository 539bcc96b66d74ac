// Item extents, fit queries, height-change blockers and the reachability grid of base rooms.
#include "bases/baseextents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "anim/model.h"
#include "anim/trick.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "world/group.h"
#include "world/maploader.h"

namespace {

// Larger than any real coordinate, so the first corner added to an empty box replaces both limits.
constexpr float kBig = 8e8f;
// Any one of these flags makes a group's model count as a volume.
constexpr uint32_t kVolumeStateFlags = kGroupStateVolumeTrigger | kGroupStateWaterVolume | kGroupStateLavaVolume |
                                       kGroupStateSewerWaterVolume | kGroupStateRedWaterVolume |
                                       kGroupStateDoorVolume | kGroupStateSpecialVolume;

// Separates "not looked up yet" from "looked up and nothing found", so a failed lookup is
// remembered as well.
struct BoundsEntry {
    bool made = false;
    bool found = false;
    DetailBounds bounds{};
};
std::vector<BoundsEntry>& boundsCache() {
    static std::vector<BoundsEntry> s_cache;
    return s_cache;
}

// An inverted box, with min above max. It must receive at least one corner before it can be used
// as a real box.
void emptyBox(DetailBox* b) {
    for (int a = 0; a < 3; ++a) {
        b->min[a] = kBig;
        b->max[a] = -kBig;
    }
}

// Takes all eight corners, since after a turn any of them can be the extreme one. The bits of c
// choose the side on each axis: 5 means max x, min y and max z.
void addCorners(DetailBox* box, const Mat4 m, const Vec3 min, const Vec3 max) {
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner = {(c & 1) ? max[0] : min[0], (c & 2) ? max[1] : min[1], (c & 4) ? max[2] : min[2]};
        Vec3 p;
        mulVecMat4(m, corner, p);
        for (int a = 0; a < 3; ++a) {
            box->min[a] = std::min(box->min[a], p[a]);
            box->max[a] = std::max(box->max[a], p[a]);
        }
    }
}

// A null name counts as empty. The length test keeps the comparison from starting before the name
// does.
bool endsWithParticle(const char* name) {
    const size_t n = name ? std::strlen(name) : 0;
    return n >= 10 && std::strcmp(name + n - 10, "__PARTICLE") == 0;
}

// Returns whether any model went into the main box, here or in a child. Base-edit models and
// volumes do not count. The depth limit ends the walk if groups contain each other.
bool walk(GroupDef* def, const Mat4 m, DetailBounds* out, int depth) {
    if (!def || depth > 64) return false;
    // The model and the entries are read just below, so the group has to be loaded first.
    if (def->stateFlags & kGroupStateNotLoaded) groupDefEnsureLoaded(def);
    bool added = false;
    if (const Model* model = def->model; model && !endsWithParticle(model->name)) {
        const uint32_t trick = model->trick ? model->trick->flags1 : 0;
        // Base-edit geometry goes to the fine box alone, editor-only geometry goes to neither, and
        // everything else makes up the main box.
        if (trick & kTrickBaseEditVisible) {
            addCorners(&out->fine, m, model->min, model->max);
            out->hasFine = true;
        } else if (!(trick & kTrickEditorVisible)) {
            addCorners(&out->main, m, model->min, model->max);
            added = true;
        }
        // Tested apart from the choice above, so a model that is left out of the main box can
        // still be a volume.
        if ((def->stateFlags & kVolumeStateFlags) || (def->contentFlags & kGroupContentVolume)) {
            DetailBox v;
            emptyBox(&v);
            addCorners(&v, m, model->min, model->max);
            for (int a = 0; a < 3; ++a) {
                // The slack keeps small modelling errors from adding a whole unit: a max of 16.03
                // gives ceil(15.98) = 16 and a min of -0.03 gives floor(0.02) = 0.
                v.min[a] = std::floor(v.min[a] + 0.05f);
                v.max[a] = std::ceil(v.max[a] - 0.05f);
            }
            out->volumes.push_back(v);
        }
    }
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& e = def->entries[i];
        if (!e.def || !e.mat) continue;
        Mat4 child;
        mulMat4(*e.mat, m, child);
        // The call stands on the left of the || so that children are still walked after something
        // has been added.
        added = walk(e.def, child, out, depth + 1) || added;
    }
    return added;
}


}  // namespace

void detailBoundsClear() { boundsCache().clear(); }

bool groupGetExtents(GroupDef* def, DetailBounds* out) {
    emptyBox(&out->main);
    emptyBox(&out->fine);
    out->hasFine = false;
    out->volumes.clear();
    Mat4 id;
    identityMat4(id);
    const bool any = walk(def, id, out, 0);
    // Zeroes replace the inverted boxes, so a caller who ignores the result does not work with
    // huge numbers. Volumes found on the way are kept.
    if (!any) {
        std::memset(&out->main, 0, sizeof out->main);
        std::memset(&out->fine, 0, sizeof out->fine);
        out->hasFine = false;
    }
    return any;
}

const DetailBounds* detailGetBounds(const Detail* def) {
    if (!def || def->index < 0) return nullptr;
    auto& cache = boundsCache();
    // The index is used directly as the position, so the list grows as far as the highest index
    // asked for.
    if (cache.size() <= size_t(def->index)) cache.resize(size_t(def->index) + 1);
    BoundsEntry& entry = cache[size_t(def->index)];
    if (entry.made) return entry.found ? &entry.bounds : nullptr;
    // Set before the lookup, so a missing group is not searched for again on each call.
    entry.made = true;
    GroupDef* group = def->pchGroupName ? groupDefFindWithLoad(def->pchGroupName) : nullptr;
    if (!group) return nullptr;
    entry.found = groupGetExtents(group, &entry.bounds);
    // A mounted item covers its mount as well, but just the mount's main box is merged; its fine
    // box and volumes are left out.
    if (entry.found && def->bMounted && def->pchGroupNameMount) {
        if (GroupDef* mount = groupDefFindWithLoad(def->pchGroupNameMount)) {
            DetailBounds extra;
            if (groupGetExtents(mount, &extra))
                for (int a = 0; a < 3; ++a) {
                    entry.bounds.main.min[a] = std::min(entry.bounds.main.min[a], extra.main.min[a]);
                    entry.bounds.main.max[a] = std::max(entry.bounds.main.max[a], extra.main.max[a]);
                }
        }
    }
    // An upper limit for how far the item extends from its origin however it is turned: the
    // distance to the farthest possible corner plus a margin for rounding. With limits of 4, 3 and
    // 12 that is 13 + 2 = 15. Pillars get 16 more because detailGetExtents shifts them onto a
    // coarser grid.
    if (entry.found) {
        float r = 0;
        for (int a = 0; a < 3; ++a) {
            const float m = std::max(std::fabs(entry.bounds.main.min[a]), std::fabs(entry.bounds.main.max[a]));
            r += m * m;
        }
        entry.bounds.reach = std::sqrt(r) + 2 + (detailIsPillar(def) ? 16.f : 0.f);
    }
    return entry.found ? &entry.bounds : nullptr;
}

// Sets the side face nearest the origin to 0, so the box starts exactly at the wall. Height is not
// considered, and a tie goes to the later face. With x from -8 to 8 and z from -0.3 to 4, min z
// becomes 0.
void flattenWall(Vec3 min, Vec3 max) {
    float* v[4] = {&min[0], &max[0], &min[2], &max[2]};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (std::fabs(*v[i]) <= std::fabs(*v[best])) best = i;
    *v[best] = 0;
}

namespace {
// Turns two opposite corners and sorts them again, which gives the exact box as long as the item
// stands at quarter turns. Position is not included.
void rotatedBox(const RoomDetail* item, const DetailBox& box, Vec3 min, Vec3 max) {
    Vec3 a, b;
    mulVecMat3(item->mat, box.min, a);
    mulVecMat3(item->mat, box.max, b);
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(a[i], b[i]);
        max[i] = std::max(a[i], b[i]);
    }
}
}  // namespace

// Computes the item's whole-unit box in the room and also snaps the item itself, as pos points
// into its matrix. Calling it a second time finds the position already snapped.
bool detailGetExtents(RoomDetail* item, const Detail* def, Vec3 min, Vec3 max) {
    const DetailBounds* bounds = detailGetBounds(def);
    if (!item || !bounds) return false;
    float* pos = item->mat[3];
    // Values very close to a whole number are rounded first. Otherwise the floor below would take
    // 7.98 down to 7 instead of 8.
    for (int a = 0; a < 3; ++a)
        if (std::fabs(pos[a] - std::round(pos[a])) < 0.1f) pos[a] = std::round(pos[a]);
    Vec3 bmin, bmax;
    rotatedBox(item, bounds->main, bmin, bmax);
    const int surface = def->eSurface;
    // Puts the anchored face at the origin: 0.001 and -0.001 both become 0 in the rounding further
    // down. Parts of the model that poke through the floor or ceiling are ignored.
    if (surface == kSurfaceFloor) bmin[1] = 0.001f;
    else if (surface == kSurfaceCeiling) bmax[1] = -0.001f;
    else if (surface == kSurfaceWall) flattenWall(bmin, bmax);
    // A ceiling item is rounded up towards its surface, everything else down.
    for (int a = 0; a < 3; ++a) pos[a] = (a == 1 && surface == kSurfaceCeiling) ? std::ceil(pos[a]) : std::floor(pos[a]);
    // A pillar stands in the middle of a cell of 16 and starts at height 0. At x 20 it moves to
    // floor(1.25) * 16 + 8 = 24.
    if (detailIsPillar(def)) {
        pos[1] = 0;
        pos[0] = std::floor(pos[0] / 16) * 16 + 8;
        pos[2] = std::floor(pos[2] / 16) * 16 + 8;
    }
    // An item of this kind is centred on the block it is in, wherever in that block it was placed.
    if (def->iReplacer) {
        const int b = g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap;
        pos[0] = std::floor(pos[0] / float(b)) * float(b) + float(b / 2);
        pos[2] = std::floor(pos[2] / float(b)) * float(b) + float(b / 2);
    }
    for (int a = 0; a < 3; ++a) {
        // The slack absorbs rounding from the turn, so a max of 3.005 stays 3 and does not become
        // 4.
        bmin[a] = std::floor(bmin[a] + 0.01f);
        bmax[a] = std::ceil(bmax[a] - 0.01f);
        // A face without thickness still gets one unit, since overlaps() cannot see an empty
        // range.
        if (bmin[a] == bmax[a]) bmax[a] += 1;
        min[a] = pos[a] + bmin[a];
        max[a] = pos[a] + bmax[a];
    }
    return true;
}

// Works in tenths of a unit and leaves out the surface, pillar and block snapping of
// detailGetExtents. The item and its definition come in the opposite order here.
bool detailGetExtentsFine(const Detail* def, RoomDetail* item, Vec3 min, Vec3 max) {
    const DetailBounds* bounds = detailGetBounds(def);
    if (!item || !bounds) return false;
    // Without base-edit geometry the main box is the fine one.
    Vec3 bmin, bmax;
    rotatedBox(item, bounds->hasFine ? bounds->fine : bounds->main, bmin, bmax);
    float* pos = item->mat[3];
    for (int a = 0; a < 3; ++a) {
        // This moves the item too, down to the next tenth: 1.23 becomes 1.2.
        pos[a] = std::floor(pos[a] * 10) * 0.1f;
        bmin[a] = std::floor((bmin[a] + 0.01f) * 10) * 0.1f;
        bmax[a] = std::ceil((bmax[a] - 0.01f) * 10) * 0.1f;
        min[a] = pos[a] + bmin[a];
        max[a] = pos[a] + bmax[a];
    }
    return true;
}

// Turns a point's x and z into block indexes. Without clamp a point outside the room returns
// false, and by then range[0] may already have been written. With clamp each limit must be at
// least 1.
bool blockRangeFromCoords(int range[2], const int limits[2], int blockSize, const Vec3 point, bool shrink, bool clamp) {
    const float v[2] = {point[0], point[2]};
    for (int i = 0; i < 2; ++i) {
        // Shrink is for the upper end of a box: with blocks of 32, an edge at 64 gives 63.99 / 32,
        // so block 1, where the plain division would give block 2, which the box just touches.
        int b = baseTruncToInt(std::floor((shrink ? v[i] - 0.01f : v[i]) / float(blockSize)));
        if (b < 0 || b >= limits[i]) {
            if (!clamp) return false;
            b = std::clamp(b, 0, limits[i] - 1);
        }
        range[i] = b;
    }
    return true;
}

// The box must lie within the room, and each block it covers must be open over its full height,
// with the floor at or below its bottom and the ceiling at or above its top.
bool roomBoxOverBlocks(const BaseRoom* room, const Vec3 min, const Vec3 max) {
    const float b = float(room->blockSize);
    const int x0 = baseTruncToInt(std::floor(min[0] / b)), z0 = baseTruncToInt(std::floor(min[2] / b));
    // Taking off 0.01 keeps a box that ends on a grid line out of the next block, which could lie
    // outside the room.
    const int x1 = baseTruncToInt(std::floor((max[0] - 0.01f) / b)), z1 = baseTruncToInt(std::floor((max[2] - 0.01f) / b));
    if (x0 < 0 || z0 < 0 || x1 >= room->size[0] || z1 >= room->size[1]) return false;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const BaseBlock* block = roomGetBlock(room, x, z);
            if (!block || block->height[0] > min[1] || block->height[1] < max[1]) return false;
        }
    return true;
}

bool roomBoxOnSurface(const BaseRoom* room, const Vec3 min, const Vec3 max, int surface) {
    const float b = float(room->blockSize);
    const int x0 = baseTruncToInt(std::floor((min[0] + 0.01f) / b)), z0 = baseTruncToInt(std::floor((min[2] + 0.01f) / b));
    const int x1 = baseTruncToInt(std::floor((max[0] - 0.01f) / b)), z1 = baseTruncToInt(std::floor((max[2] - 0.01f) / b));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            float h[2];
            roomHeightsAt(x, z, room, h);
            // The heights must match exactly, so the box should come from the whole-unit snapping
            // of detailGetExtents.
            if (surface == kSurfaceFloor && min[1] != h[0]) return false;
            if (surface == kSurfaceCeiling && max[1] != h[1]) return false;
            // For a wall, the block has to be solid over the item's height, so any opening between
            // floor and ceiling that overlaps it is a refusal.
            if (surface == kSurfaceWall && h[0] < max[1] && h[1] > min[1]) return false;
        }
    return true;
}

namespace {
// The comparison is strict, so boxes that just share a face do not overlap.
bool overlaps(float amin, float amax, float bmin, float bmax) { return amin < bmax && bmin < amax; }

// Returns how many items matched, which can be more than limit; just the first limit of them are
// stored. With a null out it simply counts. Getting the extents snaps the items it examines.
int collect(const BaseRoom* room, const Vec3 min, const Vec3 max, RoomDetail** out, int limit, bool touching) {
    int found = 0;
    for (int i = 0; i < eaSize(&room->details); ++i) {
        RoomDetail* item = room->details[i];
        if (!item->info) continue;
        // Items that cannot come near the box are passed over before their exact extents.
        const DetailBounds* bounds = detailGetBounds(item->info);
        if (!bounds) continue;
        // An item centred on its block may shift sideways when its extents are taken, so the quick
        // test allows one block more.
        const float reach = bounds->reach + (item->info->iReplacer ? float(std::max(g_base.roomBlockSize, kBaseSnap)) : 0.f);
        const float* p = item->mat[3];
        if (p[0] + reach < min[0] || p[0] - reach > max[0] || p[2] + reach < min[2] || p[2] - reach > max[2]) continue;
        Vec3 imin, imax;
        if (!detailGetExtents(item, item->info, imin, imax)) continue;
        bool hit = true;
        for (int a = 0; a < 3 && hit; ++a) {
            // A flat side of the box has no thickness to overlap, so there the item's origin must
            // lie exactly on the plane. The origin is read after detailGetExtents has snapped it.
            if (touching && min[a] == max[a]) hit = item->mat[3][a] == min[a];
            else hit = overlaps(imin[a], imax[a], min[a], max[a]);
        }
        if (!hit) continue;
        if (out && found < limit) out[found] = item;
        ++found;
    }
    return found;
}
}  // namespace

// Finds items whose boxes share space with this one. A flat box finds nothing in its plane's own
// direction unless an item reaches through it.
int roomDetailsIntersecting(const Vec3 min, const BaseRoom* room, const Vec3 max, RoomDetail** out, int limit) {
    return collect(room, min, max, out, limit, false);
}

// Like roomDetailsIntersecting, but a flat box finds the items anchored on its plane.
int roomDetailsTouching(const BaseRoom* room, const Vec3 min, const Vec3 max, RoomDetail** out, int limit) {
    return collect(room, min, max, out, limit, true);
}

namespace {
// A volume box of an item in room coordinates, corners ordered, its min on whole units.
DetailBox volumeInRoom(const RoomDetail* item, const DetailBox& v) {
    // The item's position is included, and the corners are sorted because a turn can swap them.
    DetailBox out;
    Vec3 a, b;
    mulVecMat4(item->mat, v.min, a);
    mulVecMat4(item->mat, v.max, b);
    for (int i = 0; i < 3; ++i) {
        out.min[i] = std::floor(std::min(a[i], b[i]) + 0.05f);
        out.max[i] = std::max(a[i], b[i]);
    }
    return out;
}
}  // namespace

// Counts volume boxes, not items, so one item with two matching volumes counts twice. The id is
// reported when there is exactly one hit and is 0 otherwise.
int roomVolumeHits(const BaseRoom* room, int skippedId, const Vec3 min, const Vec3 max, int* id) {
    int hits = 0, hitId = 0;
    for (int i = 0; i < eaSize(&room->details); ++i) {
        const RoomDetail* item = room->details[i];
        if (item->id == skippedId) continue;
        const DetailBounds* bounds = detailGetBounds(item->info);
        if (!bounds) continue;
        for (const DetailBox& v : bounds->volumes) {
            const DetailBox box = volumeInRoom(item, v);
            bool hit = true;
            // A volume that is flat on an axis matches when it lies exactly on the tested box's
            // lower side.
            for (int a = 0; a < 3 && hit; ++a)
                hit = box.min[a] != box.max[a] ? overlaps(box.min[a], box.max[a], min[a], max[a]) : box.min[a] == min[a];
            if (!hit) continue;
            ++hits;
            hitId = item->id;
        }
    }
    if (id) *id = hits == 1 ? hitId : 0;
    return hits;
}

// Collects the items touched by any of this item's volumes, without the item itself and without
// repeats. The count returned may be above limit, so callers must not read that many entries from
// out.
int detailTouchingItems(RoomDetail* item, const BaseRoom* room, RoomDetail** out, int limit) {
    constexpr int kMax = 100;
    RoomDetail* found[kMax];
    int count = 0;
    const DetailBounds* bounds = item ? detailGetBounds(item->info) : nullptr;
    if (!bounds) return 0;
    for (const DetailBox& v : bounds->volumes) {
        const DetailBox box = volumeInRoom(item, v);
        RoomDetail* touching[kMax];
        // The search reports all matches even when the array is full, so the count is held to what
        // was stored.
        const int n = std::min(kMax, roomDetailsTouching(room, box.min, box.max, touching, kMax));
        for (int i = 0; i < n && count < kMax; ++i) {
            if (touching[i] == item || std::find(found, found + count, touching[i]) != found + count) continue;
            found[count++] = touching[i];
        }
    }
    for (int i = 0; out && i < count && i < limit; ++i) out[i] = found[i];
    return count;
}

// Finds the items in the way of a block's new heights. With a limit above 0 the list has no
// pillars or repeats and the result is capped at limit. With limit 0 the raw count is returned,
// which includes both.
int roomHeightChangeBlockers(int x, int z, const BaseRoom* room, const float newHeights[2], RoomDetail** out,
                             int limit) {
    constexpr int kMax = 100;
    RoomDetail* found[kMax];
    int count = 0;
    const float b = float(room->blockSize);
    const float x0 = float(x) * b, x1 = float(x + 1) * b, z0 = float(z) * b, z1 = float(z + 1) * b;
    float current[2];
    roomHeightsAt(x, z, room, current);
    auto add = [&](const Vec3 min, const Vec3 max, bool touching) {
        if (count >= kMax) return;
        RoomDetail* got[kMax];
        const int n = std::min(kMax, touching ? roomDetailsTouching(room, min, max, got, kMax)
                                              : roomDetailsIntersecting(min, room, max, got, kMax));
        for (int i = 0; i < n && count < kMax; ++i) found[count++] = got[i];
    };
    for (int k = 0; k < 2; ++k) {
        // A surface that stays where it is disturbs nothing.
        if (newHeights[k] == current[k]) continue;
        // The band the surface sweeps through. Raising a floor from 0 to 8 checks the space from 0
        // to 8 above the block.
        const float lo = std::min(newHeights[k], current[k]), hi = std::max(newHeights[k], current[k]);
        const Vec3 boxMin = {x0, lo, z0}, boxMax = {x1, hi, z1};
        add(boxMin, boxMax, false);
        // Items anchored on the old surface would lose their support, even if the surface moves
        // away from them.
        const Vec3 planeMin = {x0, current[k], z0}, planeMax = {x1, current[k], z1};
        add(planeMin, planeMax, true);
        // The block's four side planes over the same height catch items that are anchored on the
        // walls there.
        const Vec3 sides[4][2] = {{{x0, lo, z0}, {x0, hi, z1}}, {{x1, lo, z0}, {x1, hi, z1}},
                                  {{x0, lo, z0}, {x1, hi, z0}}, {{x0, lo, z1}, {x1, hi, z1}}};
        for (const auto& side : sides) add(side[0], side[1], true);
    }
    if (limit == 0) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        RoomDetail* item = found[i];
        // Pillars do not hold up a height change.
        if (detailIsPillar(item->info)) continue;
        bool repeat = false;
        // The list is compacted in place. This works because kept is never ahead of i.
        for (int j = 0; j < kept && !repeat; ++j) repeat = found[j] == item;
        if (!repeat) found[kept++] = item;
    }
    const int stored = std::min(kept, limit);
    for (int i = 0; out && i < stored; ++i) out[i] = found[i];
    return stored;
}

// ---- Reachability ----

namespace {

// The one grid shared by the fill and the reach tests. Blocks, items, clearance and flood fill
// must be applied in that order before detailReachable can be asked, and the next room overwrites
// it all.
ReachGrid g_work;
// A room's grid with all but one item stamped in and the clearance worked out. While that item is
// being dragged, just the item has to be added to a copy. It holds as long as room, modTime and
// item stay the same.
struct CachedRoomGrid {
    ReachGrid grid;
    int roomId = 0, modTime = 0, itemId = 0;
    bool valid = false;
};
CachedRoomGrid g_cached;

struct PlacementKey {
    // Whole units, with the yaw scaled by 256, so very small movements share an answer.
    int16_t x, y, z, yaw;
    int32_t itemId, roomId, modTime;
    const Detail* def;   // new items all have id 0: the definition tells them apart
    bool operator==(const PlacementKey&) const = default;
};
// used tells an empty slot from one whose key happens to be all zeroes.
struct PlacementEntry {
    PlacementKey key;
    bool used;
    uint8_t result;
    uint8_t error;
};
std::unique_ptr<PlacementEntry[]> g_placement;
PlacementCacheStats g_stats{};

// Heights are kept in one signed byte, so large values stop at -128 or 127. The v == v test fails
// for a NaN, which becomes 0, as converting it would be undefined.
int8_t cellHeight(float v) {
    return v == v ? int8_t(std::clamp(std::floor(v), -128.0f, 127.0f)) : int8_t(0);
}

// A step of up to 2 above the block's own floor can be walked, and 16 units of headroom are
// needed. On a block floor of 0, an item top of 2 passes and one of 3 blocks the cell.
bool passable(const ReachCell& c) {
    return !(c.flags & kCellBlocked) && c.floor <= c.blockFloor + 2 && c.ceiling >= c.floor + 16;
}

// Writes one item into the grid by changing cell heights. Whether the cells are blocked is decided
// later by gridSetClearance, so that has to follow.
void stampOne(ReachGrid* grid, RoomDetail* item) {
    Vec3 min, max;
    if (!item->info || item->info->bDoNotBlock || !detailGetExtents(item, item->info, min, max)) return;
    const int surface = item->info->eSurface;
    // Only the cells inside the grid: an item's box may reach past the room.
    const int x0 = int(std::clamp(std::floor(min[0]), 0.0f, float(grid->width)));
    const int z0 = int(std::clamp(std::floor(min[2]), 0.0f, float(grid->height)));
    const int x1 = int(std::clamp(std::ceil(max[0]), 0.0f, float(grid->width)));
    const int z1 = int(std::clamp(std::ceil(max[2]), 0.0f, float(grid->height)));
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x) {
            ReachCell* c = grid->at(x, z);
            if (!c || float(x) >= max[0] || float(z) >= max[2]) continue;
            // A floor item lifts the floor to its top and a ceiling item lowers the ceiling to its
            // bottom. A wall item does both, which leaves the floor above the ceiling and so no
            // room to pass.
            if (surface == kSurfaceFloor || surface == kSurfaceWall) c->floor = cellHeight(max[1]);
            if (surface == kSurfaceCeiling || surface == kSurfaceWall) c->ceiling = cellHeight(min[1]);
        }
    }
}

// Finds where the doorway's 8 cells start along one axis. With blocks of 32, block 1 gives 32 + 16
// - 4 = 44, the middle of 32 to 64. A doorway outside the room is moved to the first or last cell
// and marked as clamped: block -1 gives -20, which becomes 0.
void doorCell(const BaseRoom* room, const BaseDoor* door, int size, int axis, int* start, bool* clamped) {
    const int64_t at = int64_t(room->blockSize) * door->pos[axis] + room->blockSize / 2 - 4;
    int v = int(std::clamp<int64_t>(at, -1, int64_t(size) + 1));
    *clamped = false;
    if (v < 1) {
        v = 0;
        *clamped = true;
    } else if (v > size - 1) {
        v = size - 1;
        *clamped = true;
    }
    *start = v;
}

}  // namespace

ReachGrid& reachGrid() { return g_work; }

void gridFromBlocks(ReachGrid* grid, const BaseRoom* room) {
    // Worked out in 64 bits, so a very large size cannot overflow before it is compared with the
    // limit.
    const int64_t w = int64_t(room->size[0]) * room->blockSize, h = int64_t(room->size[1]) * room->blockSize;
    // A room no plot could hold gets no grid (nothing in it is reached).
    const bool fits = w > 0 && h > 0 && w * h <= kReachGridMaxCells;
    grid->width = fits ? int(w) : 0;
    grid->height = fits ? int(h) : 0;
    if (!fits) return;
    const size_t n = size_t(grid->width) * size_t(grid->height);
    // The storage just grows, so its length can be more than width times height and must not be
    // used as the grid's size.
    if (grid->cells.size() < n) grid->cells.resize(n);
    std::memset(grid->cells.data(), 0, n * sizeof(ReachCell));
    for (int bz = 0; bz < room->size[1]; ++bz) {
        for (int bx = 0; bx < room->size[0]; ++bx) {
            const BaseBlock* block = roomGetBlock(room, bx, bz);
            // A missing block counts as closed. The block's own floor is stored a second time in
            // each cell, so passable() can measure the step after items have raised the floor.
            const int8_t floor = cellHeight(block ? block->height[0] : kBlockClosedFloor);
            const int8_t ceiling = cellHeight(block ? block->height[1] : kBlockClosedCeiling);
            for (int z = bz * room->blockSize; z < (bz + 1) * room->blockSize; ++z)
                for (int x = bx * room->blockSize; x < (bx + 1) * room->blockSize; ++x)
                    *grid->at(x, z) = ReachCell{floor, ceiling, floor, 0};
        }
    }
}

void gridStampItems(ReachGrid* grid, const BaseRoom* room, RoomDetail* const* items, int count, int skippedId) {
    // Without doors the first item is where the walk starts.
    for (int i = eaSize(&room->doors) ? 0 : 1; i < count; ++i)
        if (items[i] && items[i]->id != skippedId) stampOne(grid, items[i]);
}

// Marks each cell from which an 8 by 8 square of passable cells extends towards higher x and z.
// The first pass finds rows of 8, the second finds 8 such rows in a column. kCellBlocked is not
// cleared here, so between calls on the same grid cells may become blocked but not free.
void gridSetClearance(ReachGrid* grid, int x0, int z0, int x1, int z1, bool full) {
    // A cell's marks depend on the 7 cells after it, so a change also affects cells up to 8 before
    // the region. x1 and z1 are exclusive.
    const int xa = std::max(x0 - 8, 0), xb = std::min(x1, grid->width) - 1;
    const int za = std::max(z0 - 8, 0), zb = std::min(z1, grid->height) - 1;
    for (int z = za; z <= zb; ++z) {
        int run = 0;
        // In a partial update the cells beyond the region are not counted. Until something blocked
        // turns up, a short run here may continue outside, so existing marks are trusted.
        bool edge = !full && xb < grid->width - 1;
        for (int x = xb; x >= xa; --x) {
            ReachCell& c = *grid->at(x, z);
            if (!passable(c)) {
                // The run ends here, so cells to the left must count 8 afresh and can no longer
                // rely on marks from beyond the region.
                c.flags = uint8_t((c.flags | kCellBlocked | kCellNoStart) & ~kCellRun);
                run = 0;
                edge = false;
                continue;
            }
            if (edge && (c.flags & kCellRun)) {
                run = 8;   // the run from outside the region reaches here
                edge = false;
                continue;
            }
            // Walking from right to left makes run the number of free cells from here onwards, so
            // the mark lands on the left end of each stretch of 8.
            ++run;
            if (run > 7) c.flags |= kCellRun;
            else if (!edge) c.flags &= uint8_t(~kCellRun);
        }
    }
    // Needs the finished row marks, so it cannot be merged into the loop above.
    for (int x = xa; x <= xb; ++x) {
        int run = 0;
        bool edge = !full && zb < grid->height - 1;
        for (int z = zb; z >= za; --z) {
            ReachCell& c = *grid->at(x, z);
            if (!(c.flags & kCellRun)) {
                c.flags &= uint8_t(~kCellSquare);
                run = 0;
                edge = false;
                continue;
            }
            if (edge && (c.flags & kCellSquare)) {
                run = 8;
                edge = false;
                continue;
            }
            ++run;
            if (run > 7) c.flags |= kCellSquare;
            else if (!edge) c.flags &= uint8_t(~kCellSquare);
        }
    }
}

// The fill marks just the low corner of each free square. This spreads those marks over the cells
// the squares cover, first along z and then along x. Note the parameter order, with z1 first.
void gridExpandReached(int z1, int x0, int z0, int x1) {
    ReachGrid* grid = &g_work;
    // Starts 8 cells earlier so that squares beginning outside the region but reaching into it are
    // included.
    const int xa = std::max(x0 - 8, 0), xb = std::min(x1, grid->width) - 1;
    const int za = std::max(z0 - 8, 0), zb = std::min(z1, grid->height) - 1;
    for (int x = xa; x <= xb; ++x) {
        int count = 0;
        for (int z = za; z <= zb; ++z) {
            ReachCell& c = *grid->at(x, z);
            // Each reached corner restarts the count, so overlapping squares join into one strip.
            if ((c.flags & kCellReached) && (c.flags & kCellSquare)) count = 8;
            if (count > 0) {
                c.flags |= kCellReached | kCellExpandedZ;
                --count;
            }
        }
    }
    for (int z = za; z <= zb; ++z) {
        int count = 0;
        for (int x = xa; x <= xb; ++x) {
            ReachCell& c = *grid->at(x, z);
            // Cells filled by the first pass need not be corners themselves. Their kCellExpandedZ
            // mark lets them spread along x, which completes the 8 by 8 square.
            if ((c.flags & kCellReached) && (c.flags & (kCellSquare | kCellExpandedZ))) count = 8;
            if (count > 0) {
                c.flags |= kCellReached;
                --count;
            }
        }
    }
}

// Marks the positions a walker 8 cells wide can get to from x, z, one horizontal span at a time.
// Nothing is marked if the start lies outside the grid or may not be started from.
void gridFloodFill(int x, int z) {
    ReachGrid* grid = &g_work;
    const ReachCell* start = grid->at(x, z);
    if (!start || (start->flags & kCellNoStart)) return;
    // The last position where 8 cells still fit: in a grid 96 wide that is 88.
    const int maxX = grid->width - 8, maxZ = grid->height - 8;
    auto fillable = [&](int cx, int cz) {
        if (cx < 0 || cz < 0 || cx > maxX || cz > maxZ) return false;
        const ReachCell& c = *grid->at(cx, cz);
        return (c.flags & kCellSquare) && !(c.flags & kCellReached);
    };
    struct Span {
        int x, z;
    };
    std::vector<Span> stack;
    stack.reserve(256);
    stack.push_back({x, z});
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        // An earlier span may have filled this cell since it was pushed.
        if (!fillable(s.x, s.z)) continue;
        int left = s.x;
        while (fillable(left - 1, s.z)) --left;
        int right = s.x;
        while (fillable(right + 1, s.z)) ++right;
        // Marked before the neighbouring rows are searched, so that those spans do not come back
        // to this one.
        for (int cx = left; cx <= right; ++cx) grid->at(cx, s.z)->flags |= kCellReached;
        for (int dz : {-1, 1}) {
            bool inSpan = false;
            for (int cx = left; cx <= right; ++cx) {
                // One seed for each stretch of fillable cells is enough, since its span grows to
                // both sides when it is taken up.
                const bool f = fillable(cx, s.z + dz);
                if (f && !inSpan && int(stack.size()) < kFloodSpanMax) stack.push_back({cx, s.z + dz});
                inSpan = f;
            }
        }
    }
}

// Needs the flood fill to have run on g_work, and then demands that each cell of the doorway is
// reached.
bool doorReachable(const BaseRoom* room, int index) {
    if (index < 0 || index >= eaSize(&room->doors)) return false;
    const BaseDoor* door = room->doors[index];
    int x, z;
    bool cx, cz;
    doorCell(room, door, g_work.width, 0, &x, &cx);
    doorCell(room, door, g_work.height, 1, &z, &cz);
    // A doorway outside the room is tested on the single row of cells along the wall, 8 wide and 1
    // deep. A clamped axis gives the 1.
    const int nx = cx ? 1 : 8, nz = cz ? 1 : 8;
    gridExpandReached(z + nz, x, z, x + nx);
    for (int dz = 0; dz < nz; ++dz)
        for (int dx = 0; dx < nx; ++dx) {
            const ReachCell* c = g_work.at(x + dx, z + dz);
            if (!c || !(c->flags & kCellReached)) return false;
        }
    return true;
}

// Starts the fill at the first doorway and then tests them all. The marks stay in g_work, so this
// has to run before roomItemsReachable.
bool roomDoorsReachable(const BaseRoom* room) {
    int x = 0, z = 0;
    if (eaSize(&room->doors)) {
        bool clamped;
        doorCell(room, room->doors[0], g_work.width, 0, &x, &clamped);
        doorCell(room, room->doors[0], g_work.height, 1, &z, &clamped);
        // Moves the start back so that a full square fits: in a grid 96 wide a doorway at 95
        // starts from 88. The outer max covers grids smaller than 8.
        x = std::clamp(x, 0, std::max(0, g_work.width - 8));
        z = std::clamp(z, 0, std::max(0, g_work.height - 8));
    } else if (eaSize(&room->details)) {
        // Without doorways the walk starts where the first item stands, which is why
        // gridStampItems leaves that item out.
        x = baseTruncToInt(room->details[0]->mat[3][0]);
        z = baseTruncToInt(room->details[0]->mat[3][2]);
    }
    gridFloodFill(x, z);
    for (int i = 0; i < eaSize(&room->doors); ++i)
        if (!doorReachable(room, i)) return false;
    return true;
}

// Tests whether enough of the ring of cells around the item is reached. Items that need no access,
// or have no bounds, count as reachable.
bool detailReachable(RoomDetail* item) {
    if (!item || !item->info || !item->info->bMustBeReachable) return true;
    Vec3 min, max;
    if (!detailGetExtents(item, item->info, min, max)) return true;
    // Held to the grid and its ring: nothing beyond it is ever reached.
    auto hold = [](float v, int size) { return std::clamp(baseTruncToInt(v), -2, size + 2); };
    const int x0 = hold(min[0], g_work.width), x1 = hold(max[0], g_work.width);
    const int z0 = hold(min[2], g_work.height), z1 = hold(max[2], g_work.height);
    // One cell wider on each side, because the ring lies just outside the item's box.
    gridExpandReached(z1 + 1, x0 - 1, z0 - 1, x1 + 1);
    // The reached cells must form an unbroken run as long as the item's longer side, 8 at most. An
    // item of 3 by 12 needs 8 and one of 3 by 5 needs 5, which its short sides cannot provide.
    const int n = std::min(8, std::max(x1 - x0, z1 - z0));
    auto reached = [](int x, int z) {
        const ReachCell* c = g_work.at(x, z);
        return c && (c->flags & kCellReached);
    };
    // The rows before and after the item along z; the columns along x follow.
    for (int row : {z0 - 1, z1}) {
        int run = 0;
        for (int x = x0; x < x1; ++x) {
            run = reached(x, row) ? run + 1 : 0;
            if (run >= n) return true;
        }
    }
    for (int col : {x0 - 1, x1}) {
        int run = 0;
        for (int z = z0; z < z1; ++z) {
            run = reached(col, z) ? run + 1 : 0;
            if (run >= n) return true;
        }
    }
    return false;
}

// The given item is tested first, as a new one is not in the room's list yet. A stored item with
// the same id is skipped, because it would still be at its old place.
bool roomItemsReachable(RoomDetail* item, const BaseRoom* room) {
    if (item && !detailReachable(item)) return false;
    for (int i = 0; i < eaSize(&room->details); ++i) {
        RoomDetail* other = room->details[i];
        if (item && other->id == item->id) continue;
        if (!detailReachable(other)) return false;
    }
    return true;
}

// Each room overwrites g_work, so afterwards the grid shows the last room alone.
void baseComputeReachability(Base* base) {
    for (int r = 0; r < eaSize(&base->rooms); ++r) {
        const BaseRoom* room = base->rooms[r];
        gridFromBlocks(&g_work, room);
        gridStampItems(&g_work, room, room->details, eaSize(&room->details), 0);
        gridSetClearance(&g_work, 0, 0, g_work.width, g_work.height, true);
        roomDoorsReachable(room);
    }
}

// Tells whether the room still works with the item placed here, returning 1 or 0. error gets 0 for
// fine, 7 when a doorway cannot be reached and 8 when an item cannot. Two caches serve it: the
// room's grid without the item, and earlier answers by placement.
int detailPlacementReachable(const BaseRoom* room, RoomDetail* item, int* error) {
    ++g_stats.calls;
    // Anything that changes the room has to change its modTime, or the old grid and old answers
    // stay in use.
    if (!g_cached.valid || g_cached.roomId != room->id || g_cached.modTime != room->modTime ||
        g_cached.itemId != item->id) {
        gridFromBlocks(&g_cached.grid, room);
        gridStampItems(&g_cached.grid, room, room->details, eaSize(&room->details), item->id);
        gridSetClearance(&g_cached.grid, 0, 0, g_cached.grid.width, g_cached.grid.height, true);
        g_cached.roomId = room->id;
        g_cached.modTime = room->modTime;
        g_cached.itemId = item->id;
        g_cached.valid = true;
    }
    if (!g_placement) g_placement = std::make_unique<PlacementEntry[]>(kPlacementCacheSize);
    Vec3 pyr;
    getMat3PYR(item->mat, pyr);
    const int x = baseTruncToInt(item->mat[3][0]), z = baseTruncToInt(item->mat[3][2]);
    // Made from the position as passed in, before stampOne snaps the item.
    const PlacementKey key{int16_t(x), int16_t(baseTruncToInt(item->mat[3][1])), int16_t(z),
                           int16_t(baseTruncToInt(pyr[1] * 256)),
                           item->id, room->id, room->modTime, item->info};
    // Each cell maps to one slot and a newer placement simply replaces the one there. The
    // conversion to unsigned keeps the slot in range for negative positions, and comparing the
    // full key separates placements that share it.
    const unsigned slot = unsigned(int64_t(x) + int64_t(z) * g_cached.grid.width) % unsigned(kPlacementCacheSize);
    PlacementEntry& entry = g_placement[slot];
    if (entry.used && entry.key == key) {
        if (error) *error = entry.error;
        return entry.result;
    }
    ++g_stats.recomputed;
    entry = PlacementEntry{key, true, 0, 0};
    const size_t n = size_t(g_cached.grid.width) * size_t(g_cached.grid.height);
    g_work.width = g_cached.grid.width;
    g_work.height = g_cached.grid.height;
    if (g_work.cells.size() < n) g_work.cells.resize(n);
    // The fill and the item are applied to a copy, so the cached grid stays clean for the next
    // placement.
    if (n) std::memcpy(g_work.cells.data(), g_cached.grid.cells.data(), n * sizeof(ReachCell));
    stampOne(&g_work, item);
    Vec3 min, max;
    // One item changes little, so the clearance is worked out again just around it, with full set
    // to false to use the cached marks beyond.
    if (item->info && detailGetExtents(item, item->info, min, max))
        gridSetClearance(&g_work, std::clamp(baseTruncToInt(min[0]), -8, g_work.width),
                         std::clamp(baseTruncToInt(min[2]), -8, g_work.height),
                         std::clamp(baseTruncToInt(max[0]), 0, g_work.width),
                         std::clamp(baseTruncToInt(max[2]), 0, g_work.height), false);
    uint8_t err = 0;
    // Has to come before the item test, as it runs the flood fill that test reads. When both fail,
    // 8 replaces 7.
    if (!roomDoorsReachable(room)) err = 7;
    if (!roomItemsReachable(item, room)) err = 8;
    entry.error = err;
    entry.result = err == 0;
    if (error) *error = err;
    return entry.result;
}

// Draws one quoted line per row: X is blocked, o not reached, and a dot or comma reached, the dot
// where a walk may not start. The last line counts the reached cells that are not blocked.
std::string gridDumpText(const ReachGrid& grid) {
    std::string out = "\n\n\n";
    int reached = 0;
    for (int z = 0; z < grid.height; ++z) {
        out += '"';
        for (int x = 0; x < grid.width; ++x) {
            const ReachCell& c = grid.cells[size_t(x + z * grid.width)];
            if (c.flags & kCellBlocked) out += 'X';
            else if (!(c.flags & kCellReached)) out += 'o';
            else out += (c.flags & kCellNoStart) ? '.' : ',';
            if ((c.flags & kCellReached) && !(c.flags & kCellBlocked)) ++reached;
        }
        out += "\"\n";
    }
    char count[32];
    std::snprintf(count, sizeof count, "%d\n", reached);
    return out + count;
}

void gridDump(const ReachGrid& grid) { std::fputs(gridDumpText(grid).c_str(), stdout); }

PlacementCacheStats placementCacheStats() { return g_stats; }

// Drops the answers, the counters and the cached room grid together. Keeping that grid could give
// new answers based on a stale room.
void placementCacheClear() {
    g_placement.reset();
    g_stats = {};
    g_cached.valid = false;
}
