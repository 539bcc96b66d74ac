// What the base editor draws besides the base: coloured preview boxes and ghost items that say
// whether a drag is legal, the highlight of a picked decor kind, walls and trims faded out of the
// camera's way, the supergroup emblem on logo pieces, and the delete warnings and item texts.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/baseextents.h"
#include "bases/storage.h"
#include "core/arrayold.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "graphics/groupdraw.h"
#include "protocol/groups.h"
#include "renderer/texlib.h"
#include "widgets/uidialog.h"
#include "world/group.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

// The fade length and the factor 850 in baseCutAwayAlpha belong together: 0.3 times 850 is 255, so
// changing one alone makes the fade start below full alpha or end with a jump.
constexpr double kCutAwaySeconds = 0.3;
constexpr char kIndicatorGround[] = "_Bases_ground_generic_%d";
constexpr char kIndicatorPillar[] = "_Bases_pillar_generic_32";
constexpr char kDefaultBoxDef[] = "_Bases_ground_mount_%i";
// The item text's named parameters, parsed once (the declaration closed).
constexpr char kInfoParams[] =
    "{Control, %d}, {Energy, %d}, {Lifetime, %d}, {RepairChance, %d}, {FunctionParam, %s}, {FunctionPercent, %d}";

// t1 and t2 are written into the definition's two colours while it is drawn, and the fourth byte
// of t1 also sets the alpha of the whole draw.
struct IndicatorRow {
    const char* name;
    uint8_t t1[4], t2[4];
};
// Indexed by BaseIndicator, so the rows must stay in the order of that enum. The ground names take
// the block size through %d; the pillar name has no conversion and ignores it.
constexpr IndicatorRow kIndicatorRows[kIndicatorCount] = {
    {kIndicatorGround, {45, 0, 18, 255}, {128, 0, 40, 255}},
    {kIndicatorGround, {0, 18, 45, 255}, {0, 90, 180, 255}},
    {kIndicatorGround, {18, 18, 0, 255}, {128, 128, 0, 255}},
    {kIndicatorGround, {0, 30, 0, 255}, {0, 128, 0, 255}},
    {kIndicatorPillar, {45, 0, 18, 255}, {128, 0, 40, 255}},
    {kIndicatorPillar, {0, 18, 45, 255}, {0, 90, 180, 255}},
};

struct Substitute {
    const GroupDef* def;
    Vec3 pos;
    int life;
};
Substitute g_substitutes[kBaseSubstitutes];

// The room group last seen by baseDrawPieceHook and the id read from its name, so that runs of
// pieces from one room parse the name once. The key is a bare pointer, so it must be cleared when
// definitions are freed.
const GroupDef* g_lastRoomDef = nullptr;
int g_lastRoomId = 0;

int blockSize() { return g_base.roomBlockSize > 0 ? g_base.roomBlockSize : kBaseSnap; }

// The draw of one definition outside the world's tracker tree; tests record these.
void (*g_drawHook)(const GroupDef* def, const Mat4 mat, const uint8_t* tint1, const uint8_t* tint2,
                   float alpha) = nullptr;

// Draws a definition with temporary colours. The definition is shared by everything that uses it,
// so its colours and state flags are saved first and put back after the draw. Without both tints
// it draws in its own colours; without tint1 it is also fully opaque.
void drawDef(GroupDef* def, const Mat4 mat, const uint8_t* tint1, const uint8_t* tint2) {
    if (!def) return;
    const float alpha = tint1 ? std::max(float(tint1[3]) / 255.f, 0.00001f) : 1.f;
    if (g_drawHook) {
        g_drawHook(def, mat, tint1, tint2, alpha);
        return;
    }
    uint8_t saved[2][4];
    std::memcpy(saved, def->color, sizeof saved);
    const uint32_t savedFlags = def->stateFlags;
    if (tint1 && tint2) {
        std::memcpy(def->color[0], tint1, 4);
        std::memcpy(def->color[1], tint2, 4);
        def->stateFlags |= kGroupStateTint;
    }
    Mat4 modelView;
    mulMat4(mat, cam_info.viewMat, modelView);
    const uint8_t a = uint8_t(std::clamp(alpha * 255.f, 0.f, 255.f));
    groupDrawDefMat(nullptr, &a, def, modelView, nullptr, 1.f, nullptr, -1);
    std::memcpy(def->color, saved, sizeof saved);
    def->stateFlags = savedFlags;
}

// The box used when an indicator's own definition was not found. It is looked up by the current
// block size at each call and may itself be missing, in which case drawScaled draws nothing.
GroupDef* defaultBoxDef() {
    char name[64];
    std::snprintf(name, sizeof name, kDefaultBoxDef, blockSize());
    return groupDefFind(name);
}

// The indicator's definition scaled so that its bounds fill size, at mat.
void drawScaled(const BaseIndicatorDef& ind, const Mat4 mat, const Vec3 size) {
    GroupDef* def = ind.def ? ind.def : defaultBoxDef();
    if (!def) return;
    Mat4 m;
    std::memcpy(m, mat, sizeof m);
    // Each local axis is scaled on its own: a definition 32 wide asked to fill 64 gets a factor of
    // 2. An axis with no thickness keeps its scale, which avoids dividing by zero. The translation
    // row is left alone.
    for (int i = 0; i < 3; ++i) {
        const float extent = def->max[i] - def->min[i];
        const float s = extent > 1e-6f ? size[i] / extent : 1.f;
        scaleVec3(m[i], s, m[i]);
    }
    drawDef(def, m, ind.tint1, ind.tint2);
}

void drawBox(const Vec3 mn, const Vec3 mx, int indicator) {
    Mat4 m;
    Vec3 size;
    baseBoxPlacement(mn, mx, m, size);
    drawScaled(baseEditState().indicators[indicator], m, size);
}

// Draws the bounds the item would have at mat, which need not be where it stands; the matrix goes
// into a local copy so that the item itself is not moved. A negative volumeIndicator leaves out
// the second box.
void drawFootprint(RoomDetail* item, const BaseRoom* room, const Mat4 mat, int indicator, int volumeIndicator) {
    if (!item || !item->info || !room) return;
    RoomDetail copy = *item;
    std::memcpy(copy.mat, mat, sizeof(Mat4));
    Vec3 mn, mx;
    if (!detailGetExtents(&copy, item->info, mn, mx)) return;
    // The extents are relative to the room, so the room's position is added. The extra 0.01 on
    // each side keeps the box's faces out of the exact planes of the item's bounds.
    for (int i = 0; i < 3; ++i) {
        mn[i] += room->pos[i] - 0.01f;
        mx[i] += room->pos[i] + 0.01f;
    }
    drawBox(mn, mx, indicator);
    // mn and mx are reused here: the fine extents overwrite the already shifted ones, so the room
    // offset has to be added again.
    if (volumeIndicator >= 0 && item->info->bHasVolumeTrigger && detailGetExtentsFine(item->info, &copy, mn, mx)) {
        for (int i = 0; i < 3; ++i) {
            mn[i] += room->pos[i] - 0.01f;
            mx[i] += room->pos[i] + 0.01f;
        }
        drawBox(mn, mx, volumeIndicator);
    }
}

// roomMat is the item's matrix relative to the room; only its translation needs the room's
// position, as rooms add no rotation here.
void drawItemGroups(const RoomDetail* item, const BaseRoom* room, const Mat4 roomMat) {
    if (!item->info || !room) return;
    Mat4 world;
    std::memcpy(world, roomMat, sizeof world);
    addVec3(world[3], room->pos, world[3]);
    GroupDef* def = groupDefFind(item->info->pchGroupName);
    if (def) {
        baseApplyEmblemTint(def);
        drawDef(def, world, nullptr, nullptr);
    }
    if (item->info->bMounted && item->info->pchGroupNameMount)
        if (GroupDef* mount = groupDefFind(item->info->pchGroupNameMount)) drawDef(mount, world, nullptr, nullptr);
}

// Shows links in one direction only: an attached item highlights its parent, which is searched for
// in the whole base, and an unattached one highlights the items attached to it in its own room.
void drawLinked(RoomDetail* item, BaseRoom* room) {
    if (item->auxAttachedId) {
        BaseRoom* parentRoom = nullptr;
        if (RoomDetail* parent = baseFindDetailById(&g_base, item->auxAttachedId, &parentRoom))
            drawFootprint(parent, parentRoom, parent->mat, kIndicatorHighlight, kIndicatorSecondary);
        return;
    }
    RoomDetail** aux = auxItemsOf(item, room);
    for (int i = 0; i < eaSize(&aux); ++i) drawFootprint(aux[i], room, aux[i]->mat, kIndicatorHighlight, kIndicatorSecondary);
    // Frees only the array of pointers; the items in it still belong to the room.
    eaDestroy(&aux);
}

const char* stylePart(const char* name) {
    // "_base_<style>_<rest>": the rest from the underscore after the style.
    if (!name || std::strncmp(name, "_base_", 6) != 0) return nullptr;
    // For "_base_x_y" this gives "_y", which the decor highlight appends to "_base_select". A name
    // with no underscore after the style gives null.
    return std::strchr(name + 6, '_');
}

}  // namespace

void baseEditSetDrawHookForTests(void (*hook)(const GroupDef*, const Mat4, const uint8_t*, const uint8_t*, float)) {
    g_drawHook = hook;
}

// Fills the indicator table from the current block size, so it has to run again when that size
// changes or the definitions are reloaded. A name that is not found leaves def null, and
// drawScaled then falls back to the default box.
void baseEditLookUpIndicators(const Base* base) {
    BaseEditState& s = baseEditState();
    for (int i = 0; i < kIndicatorCount; ++i) {
        BaseIndicatorDef& ind = s.indicators[i];
        std::snprintf(ind.name, sizeof ind.name, kIndicatorRows[i].name, blockSize());
        ind.def = groupDefFind(ind.name);
        std::memcpy(ind.tint1, kIndicatorRows[i].t1, 4);
        std::memcpy(ind.tint2, kIndicatorRows[i].t2, 4);
    }
    s.indicatorsFor = base;
}

// A slot lasts for one baseEditDrawFrame, so a preview must be queued again each frame. A second
// call for the same slot in a frame replaces the first, and a slot out of range is ignored.
void baseEditQueuePreview(int slot, const Mat4 mat, const Vec3 size, int indicator) {
    if (slot < 0 || slot >= kBasePreviewSlots) return;
    BasePreviewSlot& p = baseEditState().preview[slot];
    std::memcpy(p.mat, mat, sizeof(Mat4));
    copyVec3(p.size, size);
    p.indicator = indicator;
}

void baseBlockSurfaceMatrix(const BaseRoom* room, const int block[2], int surface, Mat4 out) {
    identityMat4(out);
    if (!room) return;
    const int b = room->blockSize > 0 ? room->blockSize : kBaseSnap;
    float h[2] = {0, 48};
    roomHeightsAt(block[0], block[1], room, h);
    // The middle of the block: with blocks of 32, block 2 lies 2 * 32 + 16 = 80 from the room's
    // corner.
    out[3][0] = room->pos[0] + float(b * block[0] + b / 2);
    out[3][1] = room->pos[1] + h[surface ? 1 : 0];
    out[3][2] = room->pos[2] + float(b * block[1] + b / 2);
    // The half turn makes a model built to stand on a floor hang from the ceiling.
    if (surface) rollMat3World(out, float(M_PI));
}

void baseEditDrawFrame() {
    BaseEditState& s = baseEditState();
    const double now = baseEditEnv().seconds();
    // baseDrawPieceHook raises cutFlag during the world walk, so this must run after it. A level
    // that cut nothing this frame has its timer moved to now, so the next fade starts from full
    // alpha; a level still cutting keeps its old start.
    for (int level = 0; level < 2; ++level) {
        if (!s.cutFlag[level]) s.cutTimer[level] = now;
        s.cutFlag[level] = false;
    }
    for (Substitute& sub : g_substitutes)
        if (sub.life > 0) --sub.life;

    for (BasePreviewSlot& p : s.preview) {
        if (p.indicator < 0 || p.indicator >= kIndicatorCount) continue;
        const BaseIndicatorDef& ind = s.indicators[p.indicator];
        // This path has no default box: an indicator without a definition draws nothing when its
        // size is 0.
        if (p.size[0] == 0) drawDef(ind.def, p.mat, ind.tint1, ind.tint2);
        else drawScaled(ind, p.mat, p.size);
        p.indicator = -1;
    }

    // Marks the closed blocks of the room being moved, those whose ceiling is not above their
    // floor, where they would land at the dragged corner and rotation.
    if (s.drag[kBaseDragRoomMove]) {
        const BaseRoom* room = baseFindRoomById(&g_base, s.movingRoomId);
        const float b = float(blockSize());
        for (int z = 0; room && z < room->size[1]; ++z)
            for (int x = 0; x < room->size[0]; ++x) {
                const BaseBlock* blk = roomGetBlock(room, x, z);
                if (!blk || blk->height[1] > blk->height[0]) continue;
                const int w = room->size[0], h = room->size[1];
                int tx = x, tz = z;
                // Maps a block into the turned footprint. In a room 3 by 2, block (2, 0) goes to
                // (1, 2) after one quarter turn, to (0, 1) after two and to (0, 0) after three.
                // The mask also keeps negative rotations within 0..3.
                switch (s.rotation & 3) {
                    case 1: tx = h - 1 - z, tz = x; break;
                    case 2: tx = w - 1 - x, tz = h - 1 - z; break;
                    case 3: tx = z, tz = w - 1 - x; break;
                    default: break;
                }
                const Vec3 mn = {s.roomCorner[0] + float(tx) * b, 0, s.roomCorner[2] + float(tz) * b};
                const Vec3 mx = {mn[0] + b, 49, mn[2] + b};
                drawBox(mn, mx, kIndicatorHighlight);
            }
    }

    BaseRoom* target = baseFindRoomById(&g_base, s.targetRoomId);
    if (s.drag[kBaseDragItem] && s.dragItem && target) {
        // An illegal item is shown at dragMat, where the drag holds it; a legal one at validMat,
        // the spot that was accepted, so the two can differ.
        if (!s.itemValid) {
            drawFootprint(s.dragItem, target, s.dragMat, kIndicatorInvalid, -1);
            drawItemGroups(s.dragItem, target, s.dragMat);
        } else {
            drawFootprint(s.dragItem, target, s.validMat, kIndicatorValid, kIndicatorSecondary);
            drawItemGroups(s.dragItem, target, s.validMat);
        }
        for (int i = 0; i < s.collisionCount; ++i) {
            if (s.collisions[i] == s.dragItem->id) continue;
            if (RoomDetail* other = roomFindDetailById(target, s.collisions[i]))
                drawFootprint(other, target, other->mat, kIndicatorInvalid, kIndicatorSecondary);
        }
        if (s.itemValid) {
            // The links the item would make at its spot, worked out on copies of the room's items.
            std::vector<RoomDetail> copies;
            copies.reserve(size_t(eaSize(&target->details)) + 1);
            // Leaves out the stored version of the dragged item, since the dragged copy is added
            // below and would otherwise appear twice. An item with id 0 is new and replaces
            // nothing, so everything is copied.
            for (int i = 0; i < eaSize(&target->details); ++i)
                if (target->details[i] && (target->details[i]->id != s.dragItem->id || !s.dragItem->id))
                    copies.push_back(*target->details[i]);
            copies.push_back(*s.dragItem);
            // moved and the pointers collected in list refer to elements of copies, so nothing may
            // be added to copies after this point: a reallocation would leave them dangling.
            RoomDetail& moved = copies.back();
            std::memcpy(moved.mat, s.validMat, sizeof(Mat4));
            if (!moved.id) moved.id = -1;   // a new item: its links are told apart by a stand-in id
            RoomDetail** list = nullptr;
            for (RoomDetail& c : copies) {
                // Old links are dropped so that the attachments are worked out afresh with the
                // dragged item at its new spot.
                c.auxAttachedId = 0;
                eaPush(&list, &c);
            }
            // A shallow copy whose item list is swapped for the temporary one; the real room keeps
            // its own array and its items' links.
            BaseRoom copy = *target;
            copy.details = list;
            baseAutoAttachAux(&copy, list);
            RoomDetail** aux = auxItemsOf(&moved, &copy);
            for (int i = 0; i < eaSize(&aux); ++i)
                drawFootprint(aux[i], target, aux[i]->mat, kIndicatorHighlight, kIndicatorSecondary);
            // The parent is looked up in the real room by id, so the box shows the item that is
            // actually there.
            if (moved.auxAttachedId)
                if (RoomDetail* parent = roomFindDetailById(target, moved.auxAttachedId))
                    drawFootprint(parent, target, parent->mat, kIndicatorHighlight, kIndicatorSecondary);
            eaDestroy(&aux);
            eaDestroy(&list);
        }
    } else if (!s.drag[kBaseDragRoom] && !s.drag[kBaseDragRoomMove] && !s.drag[kBaseDragDoor] &&
               !s.drag[kBaseDragBlockHeight] && !s.drag[kBaseDragPlot]) {
        // The selected item is marked only while no other drag runs. This branch is also reached
        // during an item drag that has no dragged item or no target room.
        if (RoomDetail* item = baseEditCurrentItem()) {
            BaseRoom* room = baseFindRoomById(&g_base, s.itemRoomId);
            drawFootprint(item, room, item->mat, kIndicatorValid, -1);
            drawLinked(item, room);
        }
    }
    // The blockers are kept as ids, so one that has left the room is simply skipped.
    if (s.drag[kBaseDragBlockHeight])
        if (BaseRoom* room = baseEditCurrentRoom())
            for (int i = 0; i < s.blockerCount; ++i)
                if (RoomDetail* item = roomFindDetailById(room, s.blockers[i]))
                    drawFootprint(item, room, item->mat, kIndicatorInvalid, -1);
}

// ---- Piece hook ----

int baseCutAwayLevel(const char* name, float cameraHeight) {
    if (!name) return -1;
    // The comparisons are strict: at heights from 0 to 48 inclusive nothing is cut away. Below
    // that range the low pieces go (level 0), above it the high ones (level 1). Case in the names
    // does not matter.
    if (cameraHeight < 0 && (strcasestr(name, "trimlow") || strcasestr(name, "wall_lower"))) return 0;
    if (cameraHeight > 48 && (strcasestr(name, "trimhi") || strcasestr(name, "wall_upper"))) return 1;
    return -1;
}

int baseCutAwayAlpha(int level, double now) {
    if (level < 0 || level > 1) return 255;
    // Time since the last frame in which this level cut nothing. After 0.1 seconds the alpha is
    // about 0.2 * 850 = 170, and from 0.3 seconds on it is 0, which the piece hook takes as not
    // drawn.
    const double elapsed = now - baseEditState().cutTimer[level];
    if (elapsed >= kCutAwaySeconds) return 0;
    return std::clamp(int((kCutAwaySeconds - elapsed) * 850), 0, 255);
}

int baseDecorHighlightAlpha(double t) {
    if (t < 0 || t >= 1) return -1;
    // Rises for 0.2 seconds and falls for 0.8: about 127 at t = 0.1, 255 at 0.2 and about 127
    // again at 0.6. The two slopes meet at 255, so the factors depend on the 0.2 and 0.8.
    const double a = t < 0.2 ? 255 - (0.2 - t) * 1275 : (0.8 - (t - 0.2)) * 318.75;
    return std::clamp(int(a), 0, 255);
}

int baseRoomIdFromGroupName(const char* name) {
    // "grproom_<base>_<id>": the id follows the second underscore, whatever the base's digits.
    if (!name || std::strncmp(name, "grproom_", 8) != 0) return 0;
    const char* second = std::strchr(name + 8, '_');
    // Text without leading digits also gives 0, so 0 cannot serve as a real room id.
    return second ? std::atoi(second + 1) : 0;
}

bool baseTrimEndName(const char* name, bool right, char* out, int size) {
    // Only the first "90in" is replaced and its case must match: "trim_90in_a" becomes
    // "trim_Str_EndL_a" for the left end. When it is absent, out is left untouched.
    const char* at = name ? std::strstr(name, "90in") : nullptr;
    if (!at) return false;
    std::snprintf(out, size_t(size), "%.*s%s%s", int(at - name), name, right ? "Str_EndR" : "Str_EndL", at + 4);
    return true;
}

void baseEmblemTextureName(const char* emblem, char* out, int size) {
    // A leading "!" marks a full texture name: "!star" gives "star_tint", while "star" gives
    // "emblem_star_tint".
    if (emblem && emblem[0] == '!') std::snprintf(out, size_t(size), "%s_tint", emblem + 1);
    else std::snprintf(out, size_t(size), "emblem_%s_tint", emblem ? emblem : "");
}

// Unlike the tints in drawDef, these colours and the texture swap stay on the shared definition.
// It returns false, with the definition unchanged, outside edit mode, in a base without rooms or
// for a player without a supergroup.
bool baseApplyEmblemTint(GroupDef* def) {
    if (!def || !baseEditModeOn() || eaSize(&g_base.rooms) == 0) return false;
    Entity* player = entPlayerPtr();
    const Supergroup* sg = player ? player->supergroup : nullptr;
    if (!sg || !player->supergroupId) return false;
    // The packed colour is unpacked from its lowest byte: 0x11223344 gives 0x44, 0x33, 0x22, 0x11.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i) def->color[c][i] = uint8_t(sg->colours[c] >> (8 * i));
    // Dragged items come through here on every frame, so without this the definition would gain
    // another swap with each draw.
    groupDefFreeTexSwaps(def);
    char tex[160];
    baseEmblemTextureName(sg->emblem, tex, sizeof tex);
    if (TexSwap* swap = createTexSwap("emblem_biohazard_tint", tex, 0)) {
        // The definition takes over the swap only when both textures were found; otherwise it has
        // no owner and is destroyed here.
        if (swap->sourceTex && swap->destTex) eaPush(&def->texSwaps, swap);
        else destroyTexSwap(swap);
    }
    return true;
}

bool baseDrawPieceHook(const GroupDef* piece, const Mat4 pieceMat, DefTracker* tracker, float cameraHeight,
                       int* alpha) {
    *alpha = 255;
    if (!piece) return true;
    const char* name = piece->name;
    BaseEditState& s = baseEditState();

    const GroupDef* roomDef = nullptr;
    // Climbs from the piece to its nearest room group. A piece outside any room ends with no room,
    // and the trim and decor steps below then do nothing.
    for (const DefTracker* t = tracker; t; t = t->parent)
        if (t->def && t->def->name && std::strncmp(t->def->name, "grproom_", 8) == 0) {
            roomDef = t->def;
            break;
        }
    if (roomDef != g_lastRoomDef) {
        g_lastRoomDef = roomDef;
        g_lastRoomId = roomDef ? baseRoomIdFromGroupName(roomDef->name) : 0;
    }
    // Only the id is cached; the room is looked up for each piece, so a room that has been removed
    // or replaced leaves no stale pointer.
    const BaseRoom* room = g_lastRoomId ? baseFindRoomById(&g_base, g_lastRoomId) : nullptr;

    const int level = baseCutAwayLevel(name, cameraHeight);
    if (level >= 0) {
        // Must be set before the return below. A fully faded piece still counts as cut; otherwise
        // baseEditDrawFrame would restart the timer and the piece would flash back.
        s.cutFlag[level] = true;
        *alpha = baseCutAwayAlpha(level, baseEditEnv().seconds());
        if (*alpha == 0) return false;
    }

    if (name && strcasestr(name, "trim") && room) {
        const float b = float(blockSize());
        const float* cam = cam_info.mat[3];
        const float* p = pieceMat[3];
        const float rx0 = room->pos[0], rx1 = rx0 + float(room->size[0]) * b;
        const float rz0 = room->pos[2], rz1 = rz0 + float(room->size[1]) * b;
        int side = -1;
        // Finds the wall line the trim lies on, within 2 units, and only if the camera is beyond
        // that wall. For a room from x = 0 to 128, a trim at 127 seen from x = 150 gives side 1.
        // At a corner the x walls are tested first.
        if (std::fabs(p[0] - rx0) <= 2 && cam[0] < rx0) side = 0;
        else if (std::fabs(p[0] - rx1) <= 2 && cam[0] > rx1) side = 1;
        else if (std::fabs(p[2] - rz0) <= 2 && cam[2] < rz0) side = 2;
        else if (std::fabs(p[2] - rz1) <= 2 && cam[2] > rz1) side = 3;
        if (side >= 0) {
            char sub[256];
            const bool right = side & 1;
            if (baseTrimEndName(name, right, sub, sizeof sub))
                if (GroupDef* def = groupDefFind(sub)) {
                    Substitute* use = nullptr;
                    // A live entry for the same piece and place is reused first, and only then a
                    // free slot. With all slots taken by other pieces the end piece is not drawn
                    // this frame.
                    for (Substitute& e : g_substitutes)
                        if (e.life > 0 && e.def == def && nearSameVec3(e.pos, p)) use = &e;
                    for (Substitute& e : g_substitutes)
                        if (!use && e.life == 0) use = &e;
                    if (use) {
                        use->def = def;
                        copyVec3(use->pos, p);
                        use->life = 2;
                        Mat4 m;
                        std::memcpy(m, pieceMat, sizeof m);
                        if (right) yawMat3World(m, float(-M_PI / 2));
                        drawDef(def, m, nullptr, nullptr);
                    }
                }
            // The trim itself is hidden even when it has no end piece or no slot was left for one.
            return false;
        }
    }

    if (s.decorKind >= 0 && s.decorKind < kPieceKindCount && room && room->id == s.roomId && name &&
        std::strstr(name, kBasePieceNames[s.decorKind]) && std::strncmp(name, "_base_", 6) == 0) {
        // The highlight is an extra draw over the piece, which is still drawn normally.
        // "_base_x_y" is overlaid with "_base_select_y", and a negative alpha means the highlight
        // time is over.
        const double t = baseEditEnv().seconds() - s.selectionTimerStart;
        const int a = baseDecorHighlightAlpha(t);
        const char* rest = stylePart(name);
        if (a >= 0 && rest) {
            char select[256];
            std::snprintf(select, sizeof select, "_base_select%s", rest);
            if (GroupDef* def = groupDefFind(select)) {
                const uint8_t tint[4] = {255, 255, 255, uint8_t(a)};
                drawDef(def, pieceMat, tint, tint);
            }
        }
    }
    return true;
}

void baseEditFreeSubstitutes() {
    for (Substitute& e : g_substitutes) e = Substitute{};
    // A later definition could be given the same address and would then match the old room id.
    g_lastRoomDef = nullptr;
    g_lastRoomId = 0;
    // The indicators' defs went with the world: looked up again for the next base.
    BaseEditState& s = baseEditState();
    s.indicatorsFor = nullptr;
    for (BaseIndicatorDef& ind : s.indicators) ind.def = nullptr;
}

// ---- Delete ----

namespace {
void deleteAccepted(void*) { baseEditDeleteAccepted(); }
bool holdsStoredItems(const RoomDetail* item) {
    return eaSize(&item->storedSalvage) > 0 || eaSize(&item->storedInspiration) > 0 ||
           eaSize(&item->storedEnhancement) > 0;
}
}  // namespace

// Decides whether a delete is refused, asked about or done at once. An item whose category is
// "Entrance" is ignored without a message.
void baseEditConfirmDelete(RoomDetail* item, BaseRoom* room) {
    BaseEditState& s = baseEditState();
    if (!item || !room || !item->info) return;
    if (item->info->pchCategory && strcasecmp(item->info->pchCategory, "Entrance") == 0) return;
    // While a question is open, a second request would overwrite the ids that the answer is going
    // to use.
    if (s.deleteQueued) return;
    // An item that still holds salvage, inspirations or enhancements gets a notice only; the
    // delete ids are not touched.
    if (holdsStoredItems(item)) {
        const char* text = localizedPrintf("CantDeleteStoredItemsName", item->info->pchDisplayName ? item->info->pchDisplayName : "");
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, text, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
                  0, nullptr);
        return;
    }
    // Ids are kept, not pointers, because the base can be updated while the dialog waits for an
    // answer.
    s.deleteItemId = item->id;
    s.deleteRoomId = room->id;
    // The first match wins: an obsolete item with a creator shows the obsolete warning. With no
    // match the delete goes ahead without a question.
    const char* warning = item->info->bObsolete ? "ObsoleteItemDeleteWarning"
                          : item->creator[0]    ? "PersonalItemDeleteWarning"
                          : item->info->bWarnDelete ? "GenericItemDeleteWarning"
                                                    : nullptr;
    if (!warning) {
        baseEditDeleteAccepted();
        return;
    }
    // Either answer has to lower this flag, or no later delete could start: yes does it in
    // baseEditDeleteAccepted, no in the lambda below.
    s.deleteQueued = true;
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf(warning), nullptr, &deleteAccepted, nullptr,
              [](void*) { baseEditState().deleteQueued = false; }, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void baseEditDeleteAccepted() {
    BaseEditState& s = baseEditState();
    // Lowered before the checks, so that an answer arriving after the mode has changed does not
    // block later deletes.
    s.deleteQueued = false;
    if (s.mode != 1 || (!s.deleteItemId && !s.deleteRoomId)) return;
    const int id = s.deleteItemId;
    // The test on id keeps a new item, whose id is 0, from counting as the one being deleted.
    const bool dragged = s.dragItem && s.dragItem->id == id && id;
    if (dragged) baseClearAllDrags();
    if (s.itemId == id && id) s.itemId = s.itemRoomId = 0;
    // The request takes no arguments, so the delete ids are cleared only after it. With no item id
    // nothing is sent; only the drag and the selection are dropped.
    if (id) baseSendDetailDelete();
    else {
        baseClearAllDrags();
        s.itemId = s.itemRoomId = 0;
    }
    s.deleteItemId = s.deleteRoomId = 0;
}

// ---- Item text ----

namespace {
ArrayOld* infoParams() {
    static ArrayOld* const params = msParseParamTypes(kInfoParams);
    return params;
}
// The arguments after key are matched by position to kInfoParams, so their number, order and types
// must agree with it.
int formatInfo(char* buffer, int size, const char* key, ...) {
    va_list args;
    va_start(args, key);
    const int n = msPrintfInternal(localizedGetMainStore(), buffer, size, key, infoParams(), nullptr, 0, 0, args);
    va_end(args);
    return n;
}
}  // namespace

const char* detailInfoText(const Detail* def, bool longText) {
    // One buffer serves every call, so the returned text holds only until the next one.
    static char text[2048];
    if (!def || !def->pchDisplayHelp || !def->pchDisplayShortHelp) return nullptr;
    const char* param = eaSize(&def->ppchFunctionParams) > 0 && def->ppchFunctionParams[0] ? def->ppchFunctionParams[0] : "";
    // The first function parameter is read as a fraction: "0.25" gives 25. An empty one gives 0.
    const int percent = param[0] ? baseTruncToInt(float(std::atof(param) * 100.0)) : 0;
    formatInfo(text, sizeof text, longText ? def->pchDisplayHelp : def->pchDisplayShortHelp,
               def->iControlProduce + def->iControlConsume, def->iEnergyProduce + def->iEnergyConsume, def->iLifetime,
               baseTruncToInt(def->fRepairChance * 100.f), param, percent);
    return text;
}
