// World physics shapes and actor spores (see groupnovodex.h).
#include "world/groupnovodex.h"
#include "core/standin.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/stashtable.h"
#include "file/conprint.h"
#include "system/quat.h"
#include "anim/ctri.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/groupbounds.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// One growing client of the spore grid: the entity it last followed and the head of its own singly
// linked list of grown spores. Slots share the spores, so one spore can be grown in both slots at
// once, each with its own actor.
struct GrowSlot {
    const void* entity;
    NxGrownSpore* grown;
};

// State shared by everything below and kept between calls. The spores array owns the spores; the
// grid, the near set and the grown lists only point at them, so a spore's address must not change
// while it lives.
struct SporeState {
    Grid* grid = nullptr;
    NxActorSpore** spores = nullptr;   // EArray of every spore
    StashTable nearSet = nullptr;
    // Allocated once at full size, because gridFindNear is handed the raw buffer together with
    // kSporeQueryMax as its limit.
    std::vector<void*> results = std::vector<void*>(kSporeQueryMax);
    GrowSlot slots[kSporeGrowSlots] = {};
    MemoryPool* sporePool = nullptr;
    MemoryPool* grownPool = nullptr;
    // Counted when a spore is seeded. It needs no decrement in freeSpore, since expand frees only
    // spores whose def has no shape.
    int withShape = 0;
    // What the near set was last filled with: emptying it key by key costs far less than
    // clearing its 8,192 slots every step.
    std::vector<void*> lastNear;
};

SporeState& state() {
    static SporeState s;
    return s;
}

MemoryPool* sporePool() {
    SporeState& s = state();
    if (!s.sporePool) {
        s.sporePool = createMemoryPool("NxActorSpore", __FILE__, __LINE__);
        initMemoryPool(s.sporePool, sizeof(NxActorSpore), kSporePoolChunk);
    }
    return s.sporePool;
}

MemoryPool* grownPool() {
    SporeState& s = state();
    if (!s.grownPool) {
        s.grownPool = createMemoryPool("NxGrownSpore", __FILE__, __LINE__);
        initMemoryPool(s.grownPool, sizeof(NxGrownSpore), kGrownSporePoolChunk);
    }
    return s.grownPool;
}

// ---- Shapes ----

// The model's positions and triangles: the decoded arrays when the renderer holds them, else
// unpacked from the model's data.
bool modelArrays(Model* model, std::vector<float>& verts, std::vector<int32_t>& tris) {
    // Three floats per vertex and three indices per triangle. Both vectors are sized before the
    // branches, since the copies and geoUnpack write into existing storage.
    verts.assign(size_t(model->vertexCount) * 3, 0);
    tris.assign(size_t(model->triangleCount) * 3, 0);
    if (model->unpack.verts)
        std::copy(&model->unpack.verts[0][0], &model->unpack.verts[0][0] + verts.size(), verts.begin());
    else if (!geoUnpack(model->name, &model->verts, verts.data(), 3, model->vertexCount, kGeoUnpackFloat,
                        model->fileName))
        return false;
    if (model->unpack.tris)
        std::copy(model->unpack.tris, model->unpack.tris + tris.size(), tris.begin());
    else if (!geoUnpack(model->name, &model->tris, tris.data(), 3, model->triangleCount, kGeoUnpackInt32,
                        model->fileName))
        return false;
    return true;
}

// Cooks the shape of a def and then of its children, returning how many were made. The seen set
// stops a def placed many times from being walked again. A def that already has a shape returns 0
// at once and its children are not visited through it.
int shapeOfDef(GroupDef* def, std::unordered_set<GroupDef*>& seen) {
    if (!def || def->physicsShape || !seen.insert(def).second) return 0;
    int count = 0;
    Model* model = def->model;
    const WorldPhysicsServices& physics = worldSvcPhysics();
    if (model && (model->ctriAnyFlags & kCtriPhysicsFlag) && VTR_HOOK_INSTALLED(physics, cookTriangleMesh)) {
        // The per-triangle flags read below exist only once the collision triangles are built;
        // ctris can still be null afterwards, which leaves physical at 0 and skips the cooking.
        modelCreateCtris(model);
        int physical = 0;
        for (int i = 0; model->ctris && i < model->triangleCount; ++i)
            if (model->ctris[i].flags & kCtriPhysicsFlag) ++physical;
        std::vector<float> verts;
        std::vector<int32_t> tris;
        if (physical > 0 && modelArrays(model, verts, tris)) {
            if (VTR_HOOK_INSTALLED(worldSvcGraphics(), loadUpdate))
                worldSvcGraphics().loadUpdate("Novodex shapes", int64_t(physical) * kPhysicsBytesPerTriangle);
            std::vector<uint32_t> used;
            // When the flag is common to all triangles the per-triangle test is skipped.
            const bool all = model->ctriAllFlags & kCtriPhysicsFlag;
            // Only indices are filtered, never vertices, so they still point into the full vertex
            // array. With 10 triangles of which 4 are physical, used ends with 12 indices and the
            // cooker is told 4 triangles.
            used.reserve(size_t(all ? model->triangleCount : physical) * 3);
            for (int i = 0; i < model->triangleCount; ++i) {
                if (!all && !(model->ctris[i].flags & kCtriPhysicsFlag)) continue;
                for (int k = 0; k < 3; ++k) used.push_back(uint32_t(tris[size_t(i) * 3 + k]));
            }
            def->physicsShape = physics.cookTriangleMesh(reinterpret_cast<const Vec3*>(verts.data()),
                                                         model->vertexCount, used.data(), int(used.size() / 3));
            if (def->physicsShape) count = 1;
        }
    }
    for (int i = 0; i < def->count; ++i) count += shapeOfDef(def->entries[i].def, seen);
    return count;
}

// Goes on into the children whether or not this def had a shape, because a plain group can hold
// shaped defs. The hook receives only the def, so the pointer is cleared after the call.
int freeShapesOf(GroupDef* def, std::unordered_set<GroupDef*>& seen) {
    if (!def || !seen.insert(def).second) return 0;
    int count = 0;
    if (def->physicsShape) {
        VTR_CALL_HOOK(worldSvcPhysics(), releaseDefShape, def);
        def->physicsShape = nullptr;
        count = 1;
    }
    for (int i = 0; i < def->count; ++i) count += freeShapesOf(def->entries[i].def, seen);
    return count;
}

// ---- Spores ----

void seed(GroupDef* def, const Mat4 mat) {
    // A def marked as having no collision gets no spore, and as children are seeded only by
    // expanding their parent's spore, its whole subtree stays out of the grid.
    SporeState& s = state();
    if (!def || (def->contentFlags & kGroupContentNoColl)) return;
    if (def->physicsShape) ++s.withShape;
    NxActorSpore* spore = static_cast<NxActorSpore*>(mpAlloc(sporePool()));
    copyVec3(spore->position, mat[3]);
    Quat q;
    mat3ToQuat(mat, q);
    // q and -q are the same rotation, so the sign is chosen to make w non-negative and w need not
    // be stored. For (0, 0, 0.6, -0.8) the stored part is (0, 0, -0.6), and groupSporeMat gets w
    // back as sqrt(1 - 0.36) = 0.8.
    if (q[3] < 0)
        for (float& c : q) c = -c;
    for (int k = 0; k < 3; ++k) spore->rotation[k] = q[k];
    spore->def = def;
    spore->expanded = 0;
    spore->entries = nullptr;
    Vec3 max, min;
    trackerGetBounds(mat, max, min, def);
    // The grid files the spore by its world box and keeps its cell links in spore->entries, which
    // freeSpore needs to take it out again.
    gridAdd(max, min, s.grid, spore, kGridTypeObject, &spore->entries);
    eaPush(&s.spores, spore);
}

// The memory goes back last, since both removals before it still use the spore.
void freeSpore(NxActorSpore* spore) {
    SporeState& s = state();
    if (spore->entries) gridRemoveObject(s.grid, &spore->entries);
    eaFindAndRemoveFast(&s.spores, spore);
    mpFree(sporePool(), spore);
}

// Opens one level: each child def gets a spore of its own at its world pose, and grandchildren
// wait until that child is expanded. A spore without a shape has then done its work and is freed,
// so the caller must not touch the pointer afterwards.
void expand(NxActorSpore* spore) {
    Mat4 mat;
    groupSporeMat(spore, mat);
    GroupDef* def = spore->def;
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& ent = def->entries[i];
        if (!ent.def) continue;
        Mat4 child;
        // A child without a matrix sits exactly at its parent's pose.
        if (ent.mat)
            mulMat4Swapped(mat, *ent.mat, child);
        else {
            copyMat3(child, mat);
            copyVec3(child[3], mat[3]);
        }
        seed(ent.def, child);
    }
    spore->expanded = 1;
    if (!def->physicsShape) freeSpore(spore);
}

// The grid answers by cells, which reach past the sphere: a spore is near when its world box is.
bool withinReach(const NxActorSpore* spore, const Vec3 pos) {
    Mat4 mat;
    groupSporeMat(spore, mat);
    Vec3 max, min;
    trackerGetBounds(mat, max, min, spore->def);
    // Squared distance from the point to the nearest point of the box; an axis on which the point
    // lies inside adds 0. Gaps of 60 in x and 45 in z give 3600 + 2025 = 5625, exactly 75 squared,
    // and still count as near.
    float d2 = 0;
    for (int k = 0; k < 3; ++k) {
        const float c = pos[k] < min[k] ? min[k] - pos[k] : pos[k] > max[k] ? pos[k] - max[k] : 0;
        d2 += c * c;
    }
    return d2 <= kSporeReach * kSporeReach;
}

// Reads the def through the spore, so grown spores must be released while their spores still
// exist. The decrement pairs with the increment made when the spore was grown.
void releaseGrown(NxGrownSpore* grown) {
    if (grown->spore && grown->spore->def) --grown->spore->def->physicsGrown;
    VTR_CALL_HOOK(worldSvcPhysics(), queueActorRelease, grown->actor);
    mpFree(grownPool(), grown);
}

}  // namespace

void groupSporeMat(const NxActorSpore* spore, Mat4 out) {
    const float x = spore->rotation[0], y = spore->rotation[1], z = spore->rotation[2];
    // Rounding can push the sum of squares slightly past 1; the test below then uses w = 0 instead
    // of the root of a negative number.
    const float ww = 1 - x * x - y * y - z * z;
    const Quat q = {x, y, z, ww > 0 ? std::sqrt(ww) : 0};
    quatToMat3(q, out);
    copyVec3(out[3], spore->position);
}

int groupLoadPhysicsShapes() {
    conPrintf("loading novodex shapes...");
    GroupInfo* info = groupInfo();
    // One set for all roots, so a def shared between them is handled once.
    std::unordered_set<GroupDef*> seen;
    int count = 0;
    for (int i = 0; i < info->refCount; ++i)
        if (info->refs[i]) count += shapeOfDef(info->refs[i]->def, seen);
    VTR_CALL_HOOK(worldSvcPhysics(), freeCookingBuffer);
    conPrintf("done: %d shapes created.\n", count);
    return count;
}

void groupFreePhysicsShapes() {
    conPrintf("freeing all novodex shapes...");
    GroupInfo* info = groupInfo();
    std::unordered_set<GroupDef*> seen;
    int count = 0;
    for (int i = 0; i < info->refCount; ++i)
        if (info->refs[i]) count += freeShapesOf(info->refs[i]->def, seen);
    conPrintf("done: freed %d shapes.\n", count);
}

// Seeds the root trackers only; deeper levels appear when something comes near. Shapes have to be
// loaded first, because seed counts and expand keeps spores by whether their def has one.
void initActorSporeGrid() {
    SporeState& s = state();
    conPrintf("initActorSporeGrid...");
    if (!s.grid) s.grid = gridCreate(kSporeGridChunk);
    GroupInfo* info = groupInfo();
    for (int i = 0; i < info->refCount; ++i) {
        DefTracker* ref = info->refs[i];
        if (ref && ref->def) seed(ref->def, ref->mat);
    }
    conPrintf("done.\n");
}

// The grid goes as a whole, so spores are returned to the pool directly instead of through
// freeSpore. Grown spores are not handled here: groupReleaseGrownSpores has to run for the slots
// beforehand.
void deinitActorSporeGrid() {
    SporeState& s = state();
    conPrintf("deiniting actor spore grid...");
    s.withShape = 0;
    if (s.grid) {
        gridClear(s.grid);
        gridFree(s.grid);
        s.grid = nullptr;
    }
    const int freed = eaSize(&s.spores);
    for (int i = 0; i < freed; ++i) mpFree(sporePool(), s.spores[i]);
    eaDestroy(&s.spores);
    conPrintf("done (%d).\n", freed);
}

void groupUpdateActorSpores(int slot) {
    SporeState& s = state();
    if (slot < 0 || slot >= kSporeGrowSlots) return;
    GrowSlot& g = s.slots[slot];
    Vec3 pos;
    g.entity = VTR_CALL_HOOK(worldSvcPhysics(), controlledEntity, pos);
    if (!g.entity || !s.grid) return;
    if (!s.nearSet) s.nearSet = stashTableCreateAddress(kSporeQueryMax, __FILE__, __LINE__);

    // The grid may report an object twice: the near list holds each spore once.
    std::vector<NxActorSpore*> nearList;
    // Repeats until a pass finds nothing left to expand, since each pass opens one level. For a
    // group holding a house holding a wall, three passes expand them in turn and the fourth ends
    // the loop. The near list is rebuilt each time because expand may have freed spores in it.
    for (;;) {
        const int n = gridFindNear(s.grid, pos, kSporeReach, s.results.data(), kSporeQueryMax);
        void* unused = nullptr;
        // These addresses may belong to freed spores; they serve purely as keys and are never
        // followed. Keys the matching step below already took out are just not found.
        for (void* key : s.lastNear) stashRemovePointer(s.nearSet, key, &unused);
        s.lastNear.clear();
        nearList.clear();
        for (int i = 0; i < n; ++i) {
            NxActorSpore* spore = static_cast<NxActorSpore*>(s.results[i]);
            if (withinReach(spore, pos) && stashAddPointer(s.nearSet, spore, spore, false)) {
                nearList.push_back(spore);
                s.lastNear.push_back(spore);
            }
        }
        bool expanded = false;
        for (NxActorSpore* spore : nearList) {
            if (spore->expanded) continue;
            expand(spore);
            expanded = true;
        }
        if (!expanded) break;
    }

    // Matches the slot's list against the near set. A spore found there is already grown, so its
    // key is removed and the record kept; one not found is out of reach and is unlinked and
    // released. What remains in the set is what must be grown now.
    NxGrownSpore** link = &g.grown;
    while (NxGrownSpore* grown = *link) {
        void* found = nullptr;
        if (stashRemovePointer(s.nearSet, grown->spore, &found)) {
            link = &grown->next;
            continue;
        }
        *link = grown->next;
        releaseGrown(grown);
    }
    for (NxActorSpore* spore : nearList) {
        void* found = nullptr;
        // The shape is tested again because groupFreePhysicsShapes may have cleared it after the
        // spore was expanded.
        if (!stashFindPointer(s.nearSet, spore, &found) || !spore->def->physicsShape) continue;
        NxGrownSpore* grown = static_cast<NxGrownSpore*>(mpAlloc(grownPool()));
        grown->spore = spore;
        Mat4 mat;
        groupSporeMat(spore, mat);
        grown->actor = VTR_HOOK_INSTALLED(worldSvcPhysics(), uploadShape)
                           ? worldSvcPhysics().uploadShape(mat, spore->def, spore->def->physicsShape)
                           : nullptr;
        grown->next = g.grown;
        g.grown = grown;
        ++spore->def->physicsGrown;
    }
}

void groupReleaseGrownSpores(int slot) {
    if (slot < 0 || slot >= kSporeGrowSlots) return;
    GrowSlot& g = state().slots[slot];
    // The head moves on before the record is freed, as its next pointer is gone afterwards.
    while (NxGrownSpore* grown = g.grown) {
        g.grown = grown->next;
        releaseGrown(grown);
    }
    g.entity = nullptr;
}

int groupActorSporeCount() { return state().withShape; }
int groupActorSporeTotal() { return eaSize(&state().spores); }

int groupGrownSporeCount(int slot) {
    if (slot < 0 || slot >= kSporeGrowSlots) return 0;
    int n = 0;
    for (const NxGrownSpore* g = state().slots[slot].grown; g; g = g->next) ++n;
    return n;
}
