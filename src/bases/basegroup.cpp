// A base as world groups: rooms copied at a 16-foot grain, their floors, ceilings, walls, trims,
// joints, doorways, lights and items placed as children of generated groups.
#include "bases/basegroup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseextents.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "file/conprint.h"
#include "graphics/groupextras.h"
#include "graphics/lighting.h"
#include "system/error.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

constexpr int kRoomList = kBasePieceSlots;   // the room group's own list
constexpr int kBaseMaxGrain = 8;             // blocks of up to 128 feet
constexpr int64_t kBaseMaxSubBlocks = 1 << 16;   // a room of 4096 x 4096 feet
// Covered means an item's box overlaps that strip of wall, so addTrim leaves it bare. Trim means a
// trim piece stands there. Joined means a neighbouring trim's joint already meets this piece, so
// addTrimEndCaps adds no right end.
constexpr int kCellFlagCovered = 1;
constexpr int kCellFlagTrim = 2;
constexpr int kCellFlagJoined = 4;

// Side i: the neighbour (dx, dz) and the turn of the side's pieces.
constexpr int kSideDx[4] = {0, -1, 0, 1};
constexpr int kSideDz[4] = {-1, 0, 1, 0};
// Entries must stay multiples of 90 in side order, because addTrim turns an angle back into its
// side as angle / 90 and addTrimJoints steps to neighbouring sides by adding 90 or 270.
constexpr float kSideAngle[4] = {0, 90, 180, 270};

// What the trim passes remember about one side of one sub-block at one level; height is the trim's
// height in whole feet and means nothing until the trim flag is set.
struct SideCell {
    uint8_t flags;
    int8_t height;
};

// One build at a time: the piece lists, the editor-only switch and the side cells.
struct Scratch {
    // Indexed by piece kind, then by kind + kPieceKindCount for editor-only pieces, with the
    // room's own list last. A deque keeps earlier entries in place as it grows, so a pointer
    // returned by addPiece stays good while more pieces are added.
    std::deque<BasePieceEntry> lists[kBasePieceSlots + 1];
    bool editorOnly = false;
    std::vector<SideCell> cells;
    int width = 0, height = 0;
    Vec3 offset = {0, 0, 0};
    bool hasOffset = false;
};
Scratch g_build;

// Eight cells per sub-block: four sides, each with level 0 (floor) and 1 (ceiling). With width 10,
// x 3, z 2, side 1, level 1 the index is ((2 * 10 + 3) * 4 + 1) * 2 + 1 = 187. Positions outside
// the room give null, which callers rely on for doorways and neighbours past the edge.
SideCell* cell(int x, int z, int side, int level) {
    if (x < 0 || z < 0 || x >= g_build.width || z >= g_build.height) return nullptr;
    side &= 3;
    return &g_build.cells[((size_t(z) * size_t(g_build.width) + size_t(x)) * 4 + size_t(side)) * 2 + size_t(level)];
}

// The lowest byte goes first: 0x04030201 becomes 1, 2, 3, 4.
void setColor(uint8_t out[4], int32_t value) {
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

bool startsNoCase(const char* text, const char* prefix) { return text && nocase::startsWith(text, prefix); }
bool endsNoCase(const char* text, const char* suffix) { return text && nocase::endsWith(text, suffix); }

// ---- Commit ----

void commitList(GroupDef* def, std::deque<BasePieceEntry>& list) {
    // Without a group to receive them the pieces are dropped, so the next room does not inherit
    // them.
    if (!def) {
        list.clear();
        return;
    }
    while (def->count > 0) groupDefRemoveChild(def, def->count - 1);
    // The list replaces all former children. Bounds and flags are recalculated after this loop
    // because they must reflect the new set.
    for (const BasePieceEntry& e : list) groupDefAddChild(def, e.def, e.mat);
    list.clear();
    groupSetBounds(def);
    groupDefRecalcFlags(def);
    groupDefStamp(def);
}

// ---- Room copy at 16-foot grain ----

// The copy shares the room's swaps, lights and items; it owns its blocks and doors.
struct RoomCopy {
    // Starts as a shallow copy of the real room. Its block and door arrays hold pointers into the
    // two vectors below, so the destructor releases just the pointer arrays and the vectors free
    // the elements.
    BaseRoom room{};
    std::vector<BaseBlock> blocks;
    std::vector<BaseDoor> doors;
    ~RoomCopy() {
        eaDestroy(&room.blocks);
        eaDestroy(&room.doors);
    }
};

}  // namespace

// The offset stays in force until the next call, and null clears it. Pieces are not shifted by it:
// baseBuildWorldGroups adds it to the position of the base's tracker.
void baseSetBuildOffset(const float* offset) {
    g_build.hasOffset = offset != nullptr;
    if (offset) copyVec3(g_build.offset, offset);
    else zeroVec3(g_build.offset);
}

void basePlacePiece(Mat4 out, int x, float y, int z, float angle, float e, float f) {
    const Vec3 pyr = {0, angle * kPi / 180.0f, 0};
    createMat3PYR(out, pyr);
    // Start at the centre of the sub-block; e and f then shift the piece in sub-blocks along its
    // own turned x and z axes. For x 2, z 3, angle 0, e 0, f -0.5 the centre (40, 56) moves to
    // (40, 48), the middle of the edge toward -z. The same f with another side's angle reaches
    // that side's edge.
    out[3][0] = float(x * kBaseSubBlock + kBaseSubBlock / 2);
    out[3][1] = y;
    out[3][2] = float(z * kBaseSubBlock + kBaseSubBlock / 2);
    for (int i = 0; i < 3; ++i) out[3][i] += e * kBaseSubBlock * out[0][i] + f * kBaseSubBlock * out[2][i];
}

// Picks a piece's group by style, name, variant and height. A null result with kind set means the
// piece is known but no group was found; kind -1 means the name itself is unknown. A null room
// uses the default style.
GroupDef* baseFindPieceDef(const BaseRoom* room, const char* name, const char* variant, int height, int* kind) {
    if (kind) *kind = -1;
    if (!name) return nullptr;
    char baseName[kBaseStringSize * 2];
    if (variant && variant[0]) std::snprintf(baseName, sizeof baseName, "%s_%s", name, variant);
    else std::snprintf(baseName, sizeof baseName, "%s", name);
    // Ceilings and upper walls below 32 feet are looked up one step higher: 0 becomes 16 and 16
    // becomes 32, while 32 and 48 stay. This changes the names tried below, not where the piece is
    // placed.
    if ((startsNoCase(baseName, "Ceiling") || startsNoCase(baseName, "Wall_Upper")) && height < 32) height += 16;
    int k = -1;
    // A variant with no kind of its own falls back to the kind of the plain name. The kind must be
    // settled first, since the room's style swap is stored per kind.
    if (!basePieceIndexForName(baseName, height, &k) && !basePieceIndexForName(name, height, &k)) return nullptr;
    if (kind) *kind = k;
    const char* style = kBaseDefaultStyle;
    if (room)
        if (const DecorSwap* swap = roomFindDecorSwap(room, k); swap && swap->geo[0]) style = swap->geo;
    char a[kBaseStringSize * 4], b[kBaseStringSize * 4];
    std::snprintf(a, sizeof a, "_base_%s_%s", style, baseName);
    std::snprintf(b, sizeof b, "_base_%s_%s", kBaseDefaultStyle, baseName);
    // Tried in order: the room's style with height, without height, the style string itself as a
    // group name, then the default style with and without height. Wall, Lower, 16 in style X
    // begins with _base_X_Wall_Lower_16, then _base_X_Wall_Lower, then X.
    char candidates[5][kBaseStringSize * 5];
    std::snprintf(candidates[0], sizeof candidates[0], "%s_%d", a, height);
    std::snprintf(candidates[1], sizeof candidates[1], "%s", a);
    std::snprintf(candidates[2], sizeof candidates[2], "%s", style);
    std::snprintf(candidates[3], sizeof candidates[3], "%s_%d", b, height);
    std::snprintf(candidates[4], sizeof candidates[4], "%s", b);
    for (const char* c : candidates)
        if (GroupDef* def = groupDefFindWithLoad(c)) return def;
    Errorf("Could not find any of these defs: %s, %s, %s, %s or %s", candidates[0], candidates[1], candidates[2],
           candidates[3], candidates[4]);
    return nullptr;
}

namespace {

// Here y serves both as the lookup height and as the position. Callers that need the two to differ
// overwrite mat[3][1] in the returned entry. An unknown kind returns null and adds nothing; a
// known kind whose group is not found still adds an entry, with a null def.
BasePieceEntry* addPiece(const BaseRoom* room, const char* name, const char* variant, int x, float y, int z,
                         float angle, float e, float f) {
    int kind = -1;
    GroupDef* def = baseFindPieceDef(room, name, variant, int(y), &kind);
    if (kind < 0) return nullptr;
    BasePieceEntry& entry = g_build.lists[kind + (g_build.editorOnly ? kPieceKindCount : 0)].emplace_back();
    entry.def = def;
    basePlacePiece(entry.mat, x, y, z, angle, e, f);
    return &entry;
}

void heightsAt(const BaseRoom* room, int x, int z, float h[2]) { roomHeightsAt(x, z, room, h); }

// The neighbour's heights as a wall sees them: a doorway's, else solid outside or without a block.
bool neighbourHeights(const BaseRoom* room, int x, int z, float h[2]) {
    // Doorways are asked first, so an opening outside the room's blocks is not taken for solid
    // wall. The caller may read h after a true result alone.
    if (roomDoorHeights(x, z, room, h)) return true;
    const BaseBlock* b = roomGetBlock(room, x, z);
    if (!b) return false;
    h[0] = b->height[0];
    h[1] = b->height[1];
    return true;
}

// Places one straight trim and records it in the side grid, which the joint and end cap passes
// read later. Doorway sub-blocks, positions outside the grid and sides covered by an item get
// none.
void addTrim(const BaseRoom* room, int x, int z, float angle, int level, float height) {
    float door[2];
    if (roomDoorHeights(x, z, room, door)) return;
    const int side = int(angle / 90) & 3;
    SideCell* c = cell(x, z, side, level);
    if (!c || (c->flags & kCellFlagCovered)) return;
    c->flags |= kCellFlagTrim;
    // The joint pass compares this stored height and places its joints and caps at it, so it must
    // match the height the trim is placed at.
    c->height = int8_t(height);
    addPiece(room, level ? "TrimHi" : "TrimLow", "Str", x, height, z, angle, 0, -0.5f);
}

// Builds the walls between a sub-block and its four neighbours. With only in 0..3 a single side is
// built and trims are left out; -1 builds all sides with trims.
void addBlockWalls(const BaseRoom* room, int x, int z, float floor, float ceiling, int only) {
    for (int i = 0; i < 4; ++i) {
        if (only >= 0 && only <= 3 && i != only) continue;
        const int nx = x + kSideDx[i], nz = z + kSideDz[i];
        float n[2];
        // The order of the test matters: n is read after neighbourHeights has filled it. A
        // neighbour whose ceiling is at or below 0 counts as solid.
        const bool solid = !neighbourHeights(room, nx, nz, n) || n[1] <= 0;
        bool lower = false, upper = false;
        if (solid) {
            // Each pair is the lookup height and the height the piece is placed at. Three stacked
            // pieces at 0, 16 and 32 fill a solid side from 0 to 48.
            static const float kHeights[3][2] = {{16, 0}, {32, 16}, {48, 32}};
            for (const auto& h : kHeights) {
                if (BasePieceEntry* e = addPiece(room, "Wall", nullptr, x, h[0], z, kSideAngle[i], 0, -0.5f))
                    e->mat[3][1] = h[1];
            }
            lower = upper = true;
        } else {
            // A step up in the floor or down in the ceiling needs a partial wall. From a 0 to 48
            // sub-block, a neighbour with 16 to 32 gets a lower wall looked up at 16 and placed at
            // 0, and an upper wall placed at 32.
            if (n[0] > floor) {
                if (BasePieceEntry* e = addPiece(room, "Wall", "Lower", x, n[0], z, kSideAngle[i], 0, -0.5f))
                    e->mat[3][1] = 0;
                lower = true;
            }
            if (n[1] < ceiling) {
                addPiece(room, "Wall", "Upper", x, n[1], z, kSideAngle[i], 0, -0.5f);
                upper = true;
            }
        }
        if (only >= 0 && only <= 3) continue;
        // Trims follow this sub-block's own floor and ceiling, not the neighbour's, and appear
        // just where a wall was called for at that level.
        if (lower) addTrim(room, x, z, kSideAngle[i], 0, floor);
        if (upper) addTrim(room, x, z, kSideAngle[i], 1, ceiling);
    }
}

// Adds floor, ceiling and walls of one sub-block of the copied room. Doorway positions may lie
// outside the room, where there is no block and so no replaced marks to honour.
void addBlockPieces(const BaseRoom* room, int x, int z, bool doorway) {
    float h[2];
    heightsAt(room, x, z, h);
    const BaseBlock* block = roomGetBlock(room, x, z);
    const int flags = block ? block->runtime : 0;
    // A closed sub-block gets a floor piece at 48 and a ceiling piece at 0, looked up by heights 0
    // and 48. It builds no inner walls of its own; open neighbours build the walls that face it.
    if (h[1] <= h[0]) {
        if (BasePieceEntry* e = addPiece(room, "Floor", nullptr, x, 0, z, 0, 0, 0)) e->mat[3][1] = 48;
        if (BasePieceEntry* e = addPiece(room, "Ceiling", nullptr, x, 48, z, 0, 0, 0)) e->mat[3][1] = 0;
    } else {
        // flagDetailCoverage set these marks where an item takes the place of the floor or
        // ceiling; adding the piece as well would put two surfaces in one spot.
        if (!(flags & kBlockFloorReplaced)) addPiece(room, "Floor", nullptr, x, h[0], z, 0, 0, 0);
        if (!(flags & kBlockCeilingReplaced)) addPiece(room, "Ceiling", nullptr, x, h[1], z, 0, 0, 0);
        addBlockWalls(room, x, z, h[0], h[1], -1);
    }
    // The outward faces: the outside sub-block's walls on the same side, which face back toward
    // this one.
    g_build.editorOnly = true;
    // Listed in the order of kSideDx and kSideDz: -z, -x, +z, +x. A doorway counts as an edge on
    // all four sides.
    const bool edge[4] = {doorway || z == 0, doorway || x == 0, doorway || z == room->size[1] - 1,
                          doorway || x == room->size[0] - 1};
    for (int i = 0; i < 4; ++i)
        if (edge[i]) addBlockWalls(room, x + kSideDx[i], z + kSideDz[i], 0, 48, i);
    // The switch is shared by the whole build, so leaving it on would send later pieces to the
    // editor-only lists.
    g_build.editorOnly = false;
}

// Finishes the +x end, in the piece's own axes, of each recorded trim. It needs the trims of the
// whole room in the grid, so it runs as a separate pass after the blocks.
void addTrimJoints(const BaseRoom* room, int x, int z) {
    for (int i = 0; i < 4; ++i) {
        for (int level = 0; level < 2; ++level) {
            const SideCell* c = cell(x, z, i, level);
            if (!c || !(c->flags & kCellFlagTrim)) continue;
            const int angle = int(kSideAngle[i]);
            const int dx = kSideDx[i], dz = kSideDz[i];
            const char* joint = "Str_EndL";
            // For side 0 (toward -z) at (x, z), next is side 0 of (x + 1, z), a straight run;
            // inner is side 3 of the same sub-block, an inside corner; outer is side 1 of (x + 1,
            // z - 1), an outside corner. The other sides are the same pattern turned.
            SideCell* next = cell(x - dz, z + dx, i, level);
            SideCell* inner = cell(x, z, ((angle + 270) % 360) / 90, level);
            SideCell* outer = cell(x + dx - dz, z + dx + dz, ((angle + 90) % 360) / 90, level);
            // A straight joint needs equal heights. A run that changes height goes on to the
            // corner tests and, if neither matches, keeps the left end piece.
            if (next && (next->flags & kCellFlagTrim) && next->height == c->height) {
                next->flags |= kCellFlagJoined;
                joint = "Str_con";
            } else if (inner && (inner->flags & kCellFlagTrim)) {
                inner->flags |= kCellFlagJoined;
                joint = "90in";
            } else if (outer && (outer->flags & kCellFlagTrim)) {
                outer->flags |= kCellFlagJoined;
                joint = "90out";
            }
            addPiece(room, level ? "TrimHi" : "TrimLow", joint, x, c->height, z, kSideAngle[i], 0.5f, -0.5f);
        }
    }
}

// Caps the opposite end of trims that no joint reached. This must wait until all joints are done:
// side 1's next trim lies at z - 1, so a later sub-block can still mark an earlier one as joined.
void addTrimEndCaps(const BaseRoom* room, int x, int z) {
    for (int i = 0; i < 4; ++i)
        for (int level = 0; level < 2; ++level) {
            const SideCell* c = cell(x, z, i, level);
            if (c && (c->flags & kCellFlagTrim) && !(c->flags & kCellFlagJoined))
                addPiece(room, level ? "TrimHi" : "TrimLow", "Str_EndR", x, c->height, z, kSideAngle[i], -0.5f, -0.5f);
        }
}

// Strictly overlapping boxes on all three axes.
bool overlaps(const Vec3 amin, const Vec3 amax, const Vec3 bmin, const Vec3 bmax) {
    for (int k = 0; k < 3; ++k)
        if (!(amin[k] < bmax[k] && amax[k] > bmin[k])) return false;
    return true;
}

// Sizes and clears the side grid for this room, then marks what its items cover or replace. It
// must run before any block pieces are added, since they read both kinds of mark. The room passed
// in is the copy, so the marks vanish with it.
void flagDetailCoverage(BaseRoom* room) {
    g_build.width = room->size[0];
    g_build.height = room->size[1];
    g_build.cells.assign(size_t(std::max(0, g_build.width)) * size_t(std::max(0, g_build.height)) * 8, SideCell{});
    for (int d = 0; d < eaSize(&room->details); ++d) {
        RoomDetail* item = room->details[d];
        if (!item || !item->info) continue;
        Vec3 min, max;
        if (!detailGetExtents(item, item->info, min, max)) continue;
        int replaces = -1;   // the level an item replaces: 0 floor, 1 ceiling
        // A replacer whose position is exactly level with the top of its box replaces the floor;
        // any other replacer replaces the ceiling.
        if (item->info->iReplacer) replaces = item->mat[3][1] == max[1] ? 0 : 1;
        const int x0 = std::max(0, int(std::floor(min[0] / kBaseSubBlock)));
        const int z0 = std::max(0, int(std::floor(min[2] / kBaseSubBlock)));
        // The 0.01 keeps a box that ends on a boundary out of the next sub-block: a max of 32
        // gives index 1, not 2. Clamping to the room also guarantees that the cell lookup below is
        // never null.
        const int x1 = std::min(room->size[0] - 1, int(std::floor((max[0] - 0.01f) / kBaseSubBlock)));
        const int z1 = std::min(room->size[1] - 1, int(std::floor((max[2] - 0.01f) / kBaseSubBlock)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                BaseBlock* block = roomGetBlock(room, x, z);
                if (!block) continue;
                for (int level = 0; level < 2; ++level) {
                    if (replaces == level) block->runtime |= level ? kBlockCeilingReplaced : kBlockFloorReplaced;
                    // The strip tested for trims is the lowest 4 feet above the floor or the top 8
                    // feet below the ceiling, 2 feet deep along each side. An item that merely
                    // touches the strip does not cover it.
                    const float lo = level ? block->height[1] - 8 : block->height[0];
                    const float hi = level ? block->height[1] : block->height[0] + 4;
                    const float sx = float(x * kBaseSubBlock), sz = float(z * kBaseSubBlock);
                    const float s = kBaseSubBlock, t = 2;
                    // The strips must keep the side order -z, -x, +z, +x, because the index i is
                    // used directly as the side of the cell.
                    const float slabs[4][4] = {// min x, min z, max x, max z
                                               {sx, sz, sx + s, sz + t},
                                               {sx, sz, sx + t, sz + s},
                                               {sx, sz + s - t, sx + s, sz + s},
                                               {sx + s - t, sz, sx + s, sz + s}};
                    for (int i = 0; i < 4; ++i) {
                        const Vec3 smin = {slabs[i][0], lo, slabs[i][1]}, smax = {slabs[i][2], hi, slabs[i][3]};
                        if (overlaps(min, max, smin, smax)) cell(x, z, i, level)->flags |= kCellFlagCovered;
                    }
                }
            }
    }
}

// Drops the group's old swaps first, so a count of 0 clears them. sources and dests are parallel
// arrays; a swap is kept if both of its textures were found and destroyed otherwise.
void replaceTexSwaps(GroupDef* def, const char* const* sources, const char* const* dests, int count) {
    groupDefFreeTexSwaps(def);
    for (int i = 0; i < count; ++i) {
        TexSwap* swap = createTexSwap(sources[i], dests[i], 0);
        if (!swap) continue;
        if (swap->sourceTex && swap->destTex) eaPush(&def->texSwaps, swap);
        else destroyTexSwap(swap);
    }
}

void addDetailPieces(RoomDetail* item, const BaseRoom* room) {
    const Detail* info = item->info;
    if (!info) return;
    auto add = [&](GroupDef* def, float y, bool setY) {
        BasePieceEntry& e = g_build.lists[kRoomList].emplace_back();
        e.def = def;
        std::memcpy(e.mat, item->mat, sizeof(Mat4));
        if (setY) e.mat[3][1] = y;
    };
    // This group is added before the level test, so an item with a nonzero iLevel still gets it
    // although its normal group is left out.
    if (info->pchGroupNameBaseEdit && info->pchGroupNameBaseEdit[0])
        if (GroupDef* def = groupDefFindWithLoad(info->pchGroupNameBaseEdit)) add(def, 0, false);
    if (info->iLevel != 0) return;
    GroupDef* def = info->pchGroupName ? groupDefFindWithLoad(info->pchGroupName) : nullptr;
    if (!def) return;
    add(def, 0, false);
    int bx, bz;
    // Pillars also get a foot at the floor and a top at the ceiling of the sub-block they stand
    // in. They keep the item's x, z and turn; a part whose group does not load is skipped.
    if (endsNoCase(info->pchGroupName, "pillar") && roomBlockIndexAtPos(room, item->mat[3], &bx, &bz) >= 0) {
        float h[2];
        heightsAt(room, bx, bz, h);
        char name[kBaseStringSize * 2];
        std::snprintf(name, sizeof name, "%s_%s", info->pchGroupName, "Base");
        if (GroupDef* part = groupDefFindWithLoad(name)) add(part, h[0], true);
        std::snprintf(name, sizeof name, "%s_%s", info->pchGroupName, "Capital");
        if (GroupDef* part = groupDefFindWithLoad(name)) add(part, h[1], true);
    }
    // Both tints must be nonzero, or the group's colours are left as they are. Room pieces differ:
    // there one nonzero tint is enough.
    if (item->tints[0] && item->tints[1]) {
        setColor(def->color[0], item->tints[0]);
        setColor(def->color[1], item->tints[1]);
        def->stateFlags |= kGroupStateTint;
    }
    std::vector<const char*> sources, dests;
    for (int i = 0; i < eaSize(&item->swaps); ++i)
        if (const DetailSwap* s = item->swaps[i]; s && s->geo[0] && s->tex[0]) {
            sources.push_back(s->geo);
            dests.push_back(s->tex);
        }
    // Called even when the item has no usable swaps, so that swaps from an earlier build are
    // removed.
    replaceTexSwaps(def, sources.data(), dests.data(), int(sources.size()));
}

// The first texture of a group's model, or none.
const char* modelFirstTexture(const GroupDef* def) {
    const Model* m = def ? def->model : nullptr;
    if (!m || !m->owner || !m->texIdx || m->texCount <= 0) return nullptr;
    const int id = m->texIdx[0].id;
    // An index past the end of the owner's name table yields none instead of reading beyond it.
    return id < m->owner->texNameCount ? m->owner->texNames[id] : nullptr;
}

// A decor swap names a piece kind and a new texture but not the texture to replace. That one is
// taken from the model of the piece the room's style gives for the kind, looked up at height 0;
// kinds without such a model are skipped.
void applyDecorTexSwaps(const BaseRoom* room, GroupDef* roomDef) {
    std::vector<const char*> sources, dests;
    for (int i = 0; i < eaSize(&room->swaps); ++i) {
        const DecorSwap* s = room->swaps[i];
        // The type indexes kBasePieceNames below, so values out of range must be rejected here.
        if (!s || !s->tex[0] || s->type < 0 || s->type >= kPieceKindCount) continue;
        int kind;
        if (const char* tex = modelFirstTexture(baseFindPieceDef(room, kBasePieceNames[s->type], nullptr, 0, &kind))) {
            sources.push_back(tex);
            dests.push_back(s->tex);
        }
    }
    replaceTexSwaps(roomDef, sources.data(), dests.data(), int(sources.size()));
}

GroupDef* namedDef(const char* name) {
    GroupDef* def = groupDefNew(nullptr);
    groupDefSetName(name, def);
    groupDefStamp(def);
    return def;
}

// The room at 16-foot grain: sub-block (x, z) takes block (x / k, z / k).
void subdivide(const BaseRoom* room, RoomCopy* copy) {
    // A room of 6 x 4 blocks of 32 feet gives k = 2 and becomes 12 x 8 sub-blocks. Block sizes
    // under 16 feet count as 1, and those over 128 feet as 8.
    const int k = std::clamp(room->blockSize / kBaseSubBlock, 1, kBaseMaxGrain);
    BaseRoom& r = copy->room;
    r = *room;
    // A received room that promises more blocks than it holds is built without any: its sizes
    // would otherwise drive the allocations.
    const bool whole = room->size[0] > 0 && room->size[1] > 0 &&
                       int64_t(room->size[0]) * room->size[1] <= eaSize(&room->blocks) &&
                       int64_t(room->size[0]) * room->size[1] * k * k <= kBaseMaxSubBlocks;
    r.size[0] = whole ? room->size[0] * k : 0;
    r.size[1] = whole ? room->size[1] * k : 0;
    r.blockSize = kBaseSubBlock;
    copy->blocks.assign(size_t(std::max(0, r.size[0])) * size_t(std::max(0, r.size[1])), BaseBlock{});
    for (int z = 0; z < r.size[1]; ++z)
        for (int x = 0; x < r.size[0]; ++x) {
            BaseBlock& b = copy->blocks[size_t(z) * size_t(r.size[0]) + size_t(x)];
            if (const BaseBlock* src = roomGetBlock(room, x / k, z / k)) b = *src;
            else {
                // A missing block becomes closed instead of keeping the zero heights of a new one.
                b.height[0] = kBlockClosedFloor;
                b.height[1] = kBlockClosedCeiling;
            }
        }
    for (int i = 0; whole && i < eaSize(&room->doors); ++i) {
        BaseDoor d = *room->doors[i];
        // Scaling a door at -1 by k would put it several sub-blocks outside, so it is clamped back
        // to just beyond the edge: with k = 2, -1 becomes -2 and then -1. On the far side 6 of 6
        // becomes 12 of 12 and needs no clamping.
        d.pos[0] = std::clamp(d.pos[0] * k, -1, r.size[0]);
        d.pos[1] = std::clamp(d.pos[1] * k, -1, r.size[1]);
        copy->doors.push_back(d);
    }
    // The shallow copy still points at the real room's arrays; without this reset the pushes below
    // would append to them.
    r.blocks = nullptr;
    r.doors = nullptr;
    // Pointers are taken once both vectors have their final size, since growing a vector moves its
    // elements.
    for (BaseBlock& b : copy->blocks) eaPush(&r.blocks, &b);
    for (BaseDoor& d : copy->doors) eaPush(&r.doors, &d);
}

// Geometry is read from the 16-foot copy, while the groups are kept on the real room so that later
// builds reuse them. Pieces first gather in the lists of g_build; the commits near the end turn
// each list into a group's children.
void buildRoom(BaseRoom* room, int baseIndex) {
    RoomCopy copy;
    subdivide(room, &copy);
    BaseRoom* r = &copy.room;

    flagDetailCoverage(r);
    for (auto& list : g_build.lists) list.clear();
    for (int s = 0; s < kBasePieceSlots; ++s) {
        // Slots from kPieceKindCount on hold the editor-only twin of the same kinds, so both share
        // one swap and its tints.
        const int kind = s % kPieceKindCount;
        if (!room->pieceDefs[s]) {
            char name[kBaseStringSize * 2];
            std::snprintf(name, sizeof name, "grproom_%d_%d_%s%s", baseIndex, room->id, kBasePieceNames[kind],
                          s >= kPieceKindCount ? "_editoronly" : "");
            room->pieceDefs[s] = namedDef(name);
        }
        GroupDef* def = room->pieceDefs[s];
        groupDefStamp(def);
        // The piece groups go into the room's list before anything else and in slot order.
        // relinkRoom depends on this: child s of the room group is taken to be piece slot s.
        BasePieceEntry& e = g_build.lists[kRoomList].emplace_back();
        e.def = def;
        identityMat4(e.mat);
        const DecorSwap* swap = roomFindDecorSwap(room, kind);
        if (swap && (swap->tints[0] || swap->tints[1])) {
            setColor(def->color[0], swap->tints[0]);
            setColor(def->color[1], swap->tints[1]);
        } else {
            // Without tints the colours are reset to neutral grey, which also wipes tints left
            // from an earlier build.
            for (auto& c : def->color) {
                c[0] = c[1] = c[2] = 128;
                c[3] = 255;
            }
        }
        def->stateFlags |= kGroupStateTint;
    }
    // Three full passes in a fixed order: trims are recorded, then joined, then capped. Merging
    // them would let joints and caps decide on neighbours not yet visited.
    for (int z = 0; z < r->size[1]; ++z)
        for (int x = 0; x < r->size[0]; ++x) addBlockPieces(r, x, z, false);
    for (int z = 0; z < r->size[1]; ++z)
        for (int x = 0; x < r->size[0]; ++x) addTrimJoints(r, x, z);
    for (int z = 0; z < r->size[1]; ++z)
        for (int x = 0; x < r->size[0]; ++x) addTrimEndCaps(r, x, z);

    const int lights = std::min(kRoomLightCount, eaSize(&room->lights));
    for (int j = 0; j < lights; ++j) {
        if (!room->lightDefs[j]) {
            GroupDef* omni = groupDefFindWithLoad("omnilight");
            if (!omni) continue;
            // Each room light gets its own duplicate, so that colouring it does not recolour the
            // shared omnilight group. The duplicates are kept in lightDefs and reused by later
            // builds.
            room->lightDefs[j] = groupDefDuplicate(omni);
            room->lightDefs[j]->lightRadius = kBaseLightRadius;
        }
        GroupDef* def = room->lightDefs[j];
        groupDefStamp(def);
        const int32_t color = room->lights[j] ? room->lights[j]->color : 0;
        for (int i = 0; i < 3; ++i) def->color[0][i] = uint8_t(uint32_t(color) >> (8 * i));
    }
    // One set of lights for every 2 x 2 sub-blocks. The shift of 0.75 sub-block puts the first at
    // 8 + 12 = 20 feet on both axes; a room of 12 x 8 sub-blocks gets 6 * 4 = 24 positions per
    // light.
    for (int x = 0; x < r->size[0]; x += 2)
        for (int z = 0; z < r->size[1]; z += 2)
            for (int j = 0; j < lights; ++j) {
                if (!room->lightDefs[j]) continue;
                BasePieceEntry& e = g_build.lists[kRoomList].emplace_back();
                e.def = room->lightDefs[j];
                basePlacePiece(e.mat, x, kBaseLightHeights[j], z, 0, 0.75f, 0.75f);
            }
    for (int d = 0; d < eaSize(&room->details); ++d)
        if (room->details[d]) addDetailPieces(room->details[d], r);
    for (const BaseDoor& door : copy.doors) {
        if (door.height[1] == 0) continue;
        addBlockPieces(r, door.pos[0], door.pos[1], true);
        // A doorway is two sub-blocks wide and runs along the wall it is in. A door at (5, -1)
        // also fills (6, -1); one at (-1, 3) also fills (-1, 4).
        if (door.pos[1] < 0 || door.pos[1] >= r->size[1]) addBlockPieces(r, door.pos[0] + 1, door.pos[1], true);
        else addBlockPieces(r, door.pos[0], door.pos[1] + 1, true);
    }
    // The replacers' marks stay on the copy; the room's own blocks keep no build state.
    for (int s = 0; s < kBasePieceSlots; ++s) commitList(room->pieceDefs[s], g_build.lists[s]);
    commitList(room->def, g_build.lists[kRoomList]);
    applyDecorTexSwaps(room, room->def);
    for (int i = 0; i < 3; ++i) {
        room->def->color[0][i] = 10;
        room->def->color[1][i] = 100;
    }
    room->def->contentFlags |= kGroupContentAmbient;
}

// Recovers the room's group pointers from the tree, relying on the child order buildRoom sets up.
// Slots beyond the child count become null, and buildRoom creates new groups for those. Light
// groups are not recovered here.
void relinkRoom(BaseRoom* room, GroupDef* roomDef) {
    room->def = roomDef;
    for (int s = 0; s < kBasePieceSlots; ++s)
        room->pieceDefs[s] = s < roomDef->count ? roomDef->entries[s].def : nullptr;
}

// Reuses an existing child entry, so index must be below the parent's count; baseBuildWorldGroups
// sizes the child list beforehand.
void placeChild(GroupDef* parent, int index, GroupDef* child, const Vec3 pos) {
    GroupEnt& e = parent->entries[index];
    e.def = child;
    identityMat3(*e.mat);
    copyVec3((*e.mat)[3], pos);
}

}  // namespace

// Brings the base's group tree up to date: it sizes the child list, builds new or changed rooms,
// places the plot's ground and sound, then refreshes bounds, tracker and lighting. Children are
// ordered as rooms, ground mounts, then one sound sphere. A null base does nothing.
void baseBuildWorldGroups(Base* base, int baseIndex) {
    if (!base) return;
    GroupDef* baseDef = static_cast<GroupDef*>(base->def);
    if (!baseDef) {
        GroupInfo* g = groupInfo();
        if (!g->fileCount) groupFileNew();
        g->files[0]->base = base;
        char name[64];
        std::snprintf(name, sizeof name, "grpbase_%d", baseIndex);
        baseDef = namedDef(name);
        base->def = baseDef;
    }
    basePreloadGroundMounts();

    const int rooms = eaSize(&base->rooms);
    int mounts = 0;
    // One ground mount per 4 x 4 plot blocks, plus one entry for the sound sphere: a 16 x 12 plot
    // needs 4 * 3 + 1 = 13. A base without a plot has none.
    if (base->plot) mounts = std::max(0, base->plotWidth / 4) * std::max(0, base->plotHeight / 4) + 1;
    const int n = rooms + mounts;
    if (baseDef->count != n || base->roomModTimeCount != n) {
        const int old = std::min(baseDef->count, base->roomModTimeCount);
        while (baseDef->count > n) groupDefRemoveChild(baseDef, baseDef->count - 1);
        while (baseDef->count < n) groupDefAddChild(baseDef, nullptr, nullptr);
        // The size is at least one entry so that realloc is never asked for zero bytes.
        base->roomModTimes = static_cast<int32_t*>(std::realloc(base->roomModTimes, sizeof(int32_t) * size_t(std::max(n, 1))));
        // When the list shrinks, entries may now belong to other rooms, so all stored times are
        // reset. When it grows, just the new entries are.
        if (n < old) std::fill(base->roomModTimes, base->roomModTimes + n, 0);
        else std::fill(base->roomModTimes + old, base->roomModTimes + n, 0);
        base->roomModTimeCount = n;
        groupDefStamp(baseDef);
    }

    for (int i = 0; i < rooms; ++i) {
        BaseRoom* room = base->rooms[i];
        GroupEnt& child = baseDef->entries[i];
        // After rooms are added, a room's index can fall on an entry that held a ground mount or
        // the sound sphere. Those groups are shared, so the room gets a new group instead of
        // building into them.
        if (!child.def || child.def == base->groundMountDef || child.def == base->soundSphereDef) {
            char name[64];
            std::snprintf(name, sizeof name, "grproom_%d_%d", baseIndex, room->id);
            child.def = namedDef(name);
            identityMat4(*child.mat);
            room->def = child.def;
            // Old piece and light pointers are dropped so that buildRoom creates groups under this
            // room's new name and does not reuse ones from elsewhere.
            std::fill(std::begin(room->pieceDefs), std::end(room->pieceDefs), nullptr);
            std::fill(std::begin(room->lightDefs), std::end(room->lightDefs), nullptr);
            buildRoom(room, baseIndex);
        } else if (base->roomModTimes[i] != room->modTime) {
            relinkRoom(room, child.def);
            buildRoom(room, baseIndex);
        } else {
            relinkRoom(room, child.def);
        }
        // The position is copied on each call, so a room whose position changed is moved even if
        // its pieces are not rebuilt.
        copyVec3((*child.mat)[3], room->pos);
        base->roomModTimes[i] = room->modTime;
    }

    if (base->plot) {
        if (!base->groundMountDef && base->plot->pchGroupName)
            base->groundMountDef = groupDefFindWithLoad(base->plot->pchGroupName);
        const float s = float(base->roomBlockSize);
        int next = rooms;
        for (int i = 0; i < base->plotWidth / 4; ++i)
            for (int j = 0; j < base->plotHeight / 4; ++j) {
                // Steps are 4 room blocks, and x uses i + 1 while z uses j: with 32-foot blocks, i
                // 0 and j 1 lie 128 feet from plotPos on both axes. The mount sits a quarter foot
                // below the plot.
                const Vec3 pos = {base->plotPos[0] + s * float((i + 1) * 4), base->plotPos[1] - 0.25f,
                                  base->plotPos[2] + s * float(j * 4)};
                placeChild(baseDef, next++, base->groundMountDef, pos);
            }
        if (!base->soundSphereDef) base->soundSphereDef = groupDefFindWithLoad("Omni/soundsphere");
        if (GroupDef* sphere = base->soundSphereDef) {
            groupSetString(&sphere->soundName, "WarehouseAmb2_loop");
            sphere->soundVolume = 70;
            sphere->soundRadius = 5000;
            sphere->soundRamp = 5000;
            sphere->stateFlags |= kGroupStateSound;
        }
        const Vec3 pos = {base->plotPos[0] + float(base->plotWidth * base->roomBlockSize / 2), base->plotPos[1],
                          base->plotPos[2] + float(base->plotHeight * base->roomBlockSize / 2)};
        // After the loops next is rooms + mounts - 1, the last child, which was reserved for the
        // sphere.
        placeChild(baseDef, next, base->soundSphereDef, pos);
    }
    groupSetBounds(baseDef);
    groupDefRecalcFlags(baseDef);

    DefTracker* tracker = static_cast<DefTracker*>(base->ref);
    // The tracker is made on the first build and kept, so later builds change the group under it
    // without placing the base anew.
    if (!tracker) {
        tracker = groupRefNew();
        tracker->def = baseDef;
        identityMat4(tracker->mat);
        groupRefStamp(tracker);
        base->ref = tracker;
    }
    if (g_build.hasOffset) addVec3(tracker->mat[3], g_build.offset, tracker->mat[3]);
    // Each build advances the grid's generation. When the counter wraps to 0, old numbers could
    // come round again, so the cache is emptied.
    if (Grid* grid = worldGrid(); grid && ++grid->generation == 0) gridCacheClear();
    baseEntsResetLighting();
    conPrintf("light recalcs: %d\n", groupRelightTakeCount());
}

// Makes entities forget where they were last lit, so that they pick up the rebuilt room lights
// even when they have not moved. Slot 0 is skipped, as are slots not in use.
void baseEntsResetLighting() {
    for (int slot = 1; slot < entitiesMax && slot < kEntTableSize; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e) continue;
        EntSeqData* d = entSeqData(e->seq);
        if (!d) continue;
        for (float& v : d->lastLightPos) v = kBaseLightStale;
        // The light record's position is what entity lighting compares: far off, it is lit again.
        for (float& v : lightOfSeq(e->seq->handle)->lastPos) v = kBaseLightStale;
        // The hook is optional; when it is set, the light cache of each effect slot is reset
        // except the water volume's.
        if (const auto reset = VTR_HOOK_MEMBER(entSvcFx(), resetLightCache)) {
            for (int i = 0; i < kSeqFxSlotCount; ++i)
                if (i != kSeqFxWaterVolume) reset(e->seq->fx[i]);
        }
    }
}

// Gives zero for a null base or one that has no tracker yet.
void baseWorldOffset(const Base* base, Vec3 out) {
    const auto* tracker = static_cast<const DefTracker*>(base ? base->ref : nullptr);
    if (tracker) copyVec3(out, tracker->mat[3]);
    else zeroVec3(out);
}

// Drops the pointers without freeing the groups or the tracker they refer to; just the mod time
// array is freed here. The next build then starts from nothing, creating a new base group, rooms
// and tracker.
void baseForgetWorldGroups(Base* base) {
    if (!base) return;
    base->def = nullptr;
    base->ref = nullptr;
    base->groundMountDef = base->soundSphereDef = nullptr;
    std::free(base->roomModTimes);
    base->roomModTimes = nullptr;
    base->roomModTimeCount = 0;
    for (int i = 0; i < eaSize(&base->rooms); ++i) {
        BaseRoom* room = base->rooms[i];
        room->def = nullptr;
        std::fill(std::begin(room->pieceDefs), std::end(room->pieceDefs), nullptr);
        std::fill(std::begin(room->lightDefs), std::end(room->lightDefs), nullptr);
    }
}
