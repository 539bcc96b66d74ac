// Static lighting of entity models from the world's light grids, and the world's relink after
// the scene file changed.
#include "graphics/lightentity.h"

#include <cstdlib>
#include <vector>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "entity/bones.h"
#include "entity/entappear.h"
#include "entity/entgfx.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "graphics/camera.h"
#include "graphics/lighting.h"
#include "graphics/sky.h"
#include "graphics/vistray.h"
#include "renderer/modelcache.h"
#include "world/gridcache.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

bool g_relinkRequested = false;

bool ownFlaggedNode(const GfxNode* n, const SeqInst* seq) {
    return n->owner == seq->handle && n->boneId >= 0 && n->boneId < kBoneCount && n->model &&
           (n->model->flags & kModelStaticLighting);
}

// The sequencer's own flagged nodes below first, by bone id (a later node of a bone wins).
void collect(GfxNode* first, const SeqInst* seq, GfxNode* byBone[kBoneCount], int* count) {
    for (GfxNode* n = first; n; n = n->next) {
        if (ownFlaggedNode(n, seq)) {
            if (!byBone[n->boneId]) ++*count;
            byBone[n->boneId] = n;
        }
        if (n->child) collect(n->child, seq, byBone, count);
    }
}

void releaseSlot(SeqInst* seq, int bone) {
    seqReleaseVertexColors(seq->boneBuffers[bone]);
    seq->boneBuffers[bone] = nullptr;
}

void entityPosition(const SeqInst* seq, Vec3 out) {
    if (seq->entity) {
        copyVec3(out, seq->entity->mat[3]);
        return;
    }
    Mat4 m;
    gfxTreeFindWorldSpaceMat(seq->gfxRoot, m);
    copyVec3(out, m[3]);
}

// The cache is keyed by the grid's generation: a wrap to 0 could meet an old key.
void advanceGeneration(Grid* grid) {
    if (++grid->generation == 0) gridCacheClear();
}

}  // namespace

void seqReleaseVertexColors(void* slot) {
    vboFreeColorBuffer(reinterpret_cast<uintptr_t>(slot));
}

int seqFindLights(SeqInst* seq, DefTracker* volume) {
    if (!seq || !seq->gfxRoot || !seq->gfxRoot->child) return 1;
    GfxNode* byBone[kBoneCount] = {};
    int count = 0;
    collect(seq->gfxRoot->child, seq, byBone, &count);
    if (!count) return 1;
    DefTracker* grid = volume;
    if (!grid) {
        Vec3 pos;
        entityPosition(seq, pos);
        grid = lightFindGroup(pos);
    }
    if (!grid || !grid->lightGrid) return 0;
    for (int bone = 0; bone < kBoneCount; ++bone) {
        GfxNode* n = byBone[bone];
        if (!n) continue;
        const int vertices = n->model->vertexCount;
        auto* colors = static_cast<uint8_t*>(std::calloc(size_t(vertices > 0 ? vertices : 0) + 1, 4));
        Mat4 mat;
        gfxTreeFindWorldSpaceMat(n, mat);
        if (!lightGatherOmni(grid, n->model, mat, colors, 1)) {
            std::free(colors);
            continue;
        }
        // A buffer name while buffer objects are on (the array is copied), else the array.
        const uintptr_t slot = vboCreateColorBuffer(colors, vertices);
        if (slot != reinterpret_cast<uintptr_t>(colors)) std::free(colors);
        // The old colours are released behind the draws already queued with them.
        releaseSlot(seq, bone);
        seq->boneBuffers[bone] = reinterpret_cast<void*>(slot);
        n->vertexColors = reinterpret_cast<const uint8_t*>(slot);
    }
    return 1;
}

void seqClearNodeLighting(SeqInst* seq) {
    if (!seq) return;
    if (seq->gfxRoot && seq->gfxRoot->child) {
        GfxNode* byBone[kBoneCount] = {};
        int count = 0;
        collect(seq->gfxRoot->child, seq, byBone, &count);
        for (GfxNode* n : byBone)
            if (n) n->vertexColors = nullptr;
    }
    for (int bone = 0; bone < kBoneCount; ++bone) releaseSlot(seq, bone);
    seq->worldLit = 0;
}

int seqLookupStaticLights(SeqInst* seq) {
    const int state = seqFindLights(seq, nullptr) ? 1 : 2;
    if (EntSeqData* data = entSeqData(seq)) data->staticLightState = state;
    return state;
}

void lightWorldEntity(DefTracker* tracker) {
    if (!tracker) return;
    Entity* e = entFindAtPos(tracker->mat[3]);
    SeqInst* seq = e ? e->seq : nullptr;
    if (!seq || seq->worldLit) return;
    if (seqFindLights(seq, tracker)) seq->worldLit = 1;
}

void lightRequestRelink() {
    g_relinkRequested = true;
}

bool lightRelinkRequested() {
    return g_relinkRequested;
}

void lightRelinkWorld() {
    if (!g_relinkRequested) return;
    g_relinkRequested = false;
    if (Grid* grid = worldGrid()) {
        gridCacheClear();
        advanceGeneration(grid);
        advanceGeneration(grid);
    }
    GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refMax; ++i) {
        DefTracker* t = g->refs[i];
        if (!t) continue;
        trackerClose(t);
        // Dynamic objects come back with the dynamic list below.
        if (t->def && !(t->def->contentFlags & kGroupContentDynamic)) trackerGridAddRef(t);
    }
    entResetAllGraphics();
    vistrayDetailAll(false);
    skySetVolumeFade(0, 0, 0, -1);
    cam_info.volume = nullptr;
    // The change counter, the drawing code's cached trackers, the vis trays, the library
    // trackers and the dynamic list (the entities' world links cleared first).
    groupWorldChanged();
    // Closing dropped the light grids; they are built at load, so they are built again here.
    lightBuildWorldGrids(g);
}
