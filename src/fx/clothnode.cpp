// Cloth on graphics-tree nodes: building cape nodes, the per-frame update, textures and release.
#include "fx/clothnode.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/stringcache.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "fx/cloth.h"
#include "fx/particle.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "renderer/clothdraw.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcloth.h"
#include "renderthread/rtqueue.h"

namespace {

// Up to this distance the wearer's own cloth keeps level 0; beyond it the level grows over the
// next 150 units, of which kLodPerUnit is the reciprocal.
constexpr float kLodNear = 20.f;
constexpr float kLodPerUnit = 0.006666667f;
constexpr float kPausedRatio = 11.f;
constexpr int kSmoothSamples = 30;
constexpr uint16_t kNodeHasAlpha = 0x10;
constexpr uint32_t kTrickNoAlphaSort = 0x10;
constexpr int kRootBone = 2;

int g_updatedThisFrame = 0;
ClothNodeUpdateStats g_stats{};

// Brings an angle difference into -pi to pi. A turn from 3.1 to -3.1 is -6.2 before wrapping and
// about 0.08 after it, so motionOf sees a small turn instead of nearly a full one.
float wrapPi(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

void copyMat4(Mat4 dst, const Mat4 src) {
    copyMat3(dst, src);
    copyVec3(dst[3], src[3]);
}

ClothLodSet* setOf(const GfxNode* node) { return node ? static_cast<ClothLodSet*>(node->clothObject) : nullptr; }

// The levels share one hook array, so the largest count among them decides how much is copied.
// Callers of clothNodeUpdate must supply at least this many hooks, and as many normals if they
// pass any.
int hookCountOf(const ClothLodSet* set) {
    int n = 0;
    for (int i = 0; i < set->count; ++i) n = std::max(n, set->objects[i]->cloth->hookCount);
    return n;
}

// The set keeps its own copy of this frame's hooks (freed with the set).
void remember(Vec3** slot, const Vec3* from, int n) {
    if (!from || n <= 0) {
        std::free(*slot);
        *slot = nullptr;
        return;
    }
    // The block is allocated once and reused, so n must not grow over the life of the set.
    if (!*slot) *slot = static_cast<Vec3*>(std::calloc(std::size_t(n), sizeof(Vec3)));
    if (*slot) std::memcpy(*slot, from, sizeof(Vec3) * std::size_t(n));
}

// A negative bone means the root node. False means no matrix was written, and the caller falls
// back to its own.
bool worldMatOf(const SeqInst* seq, int bone, Mat4 out) {
    if (!seq || !seq->gfxRoot) return false;
    GfxNode* node = bone < 0 ? seq->gfxRoot : gfxTreeFindNode(bone, seq->gfxRoot, seq->handle);
    if (!node) return false;
    gfxTreeFindWorldSpaceMat(node, out);
    return true;
}

void bodyScaleOf(const SeqInst* seq, Vec3 out) {
    if (seq) {
        out[0] = seq->geomScale[0];
        out[1] = 0.75f * seq->geomScale[1];
        out[2] = seq->geomScale[2];
    } else {
        out[0] = 1;
        out[1] = 0.75f;
        out[2] = 1;
    }
}

bool defaultIsOwn(const SeqInst* wearer) {
    if (!wearer) return false;
    const Entity* player = entPlayerPtr();
    if (player && player->seq == wearer) return true;
    const Entity* cam = VTR_CALL_HOOK(entSvcMovement(), camEnt);
    return cam && cam->seq == wearer;
}

SeqInst* defaultPlayerSeq() {
    const Entity* player = entPlayerPtr();
    return player ? player->seq : nullptr;
}

const ClothWindInfo* defaultSeqWind(const SeqInst* wearer) {
    const SeqMove* move = wearer ? wearer->anim.move : nullptr;
    return move ? static_cast<const ClothWindInfo*>(move->windInfo) : nullptr;
}

int defaultFrameNumber() { return gfxFrameNumber(); }
float defaultStep() { return frameTimeStep; }
float defaultStepUnscaled() { return frameTimeStepUnscaled; }

// Movement of the cloth's root and wearer since the cloth's last step.
void motionOf(const Cloth* n, const Mat4 root, const Mat4 wearer, float dt, ClothWindMotion* m) {
    // rootMatrix and prevEntityMatrix must still hold the previous step's values, so this runs
    // before ClothMoveRoot and before clothNodeUpdate stores the new wearer matrix. normalVec3
    // turns the offset into a direction and returns its length, which gives the speed. dt must not
    // be zero.
    subVec3(root[3], n->rootMatrix[3], m->rootDir);
    m->rootSpeed = normalVec3(m->rootDir) / dt;
    subVec3(wearer[3], n->prevEntityMatrix[3], m->wearerDir);
    m->wearerSpeed = normalVec3(m->wearerDir) / dt;
    Vec3 now, before;
    getMat3PYR(root, now);
    getMat3PYR(n->rootMatrix, before);
    for (int i = 0; i < 3; ++i) m->angularVelocity[i] = wrapPi(now[i] - before[i]) / dt;
}

// Each level gets its own collision shapes up front, because the level in use can change with
// distance from one update to the next.
void setupAllLevels(ClothLodSet* set, ClothNodeState* st, const Vec3 scale, const char* type) {
    for (int level = 0; level < set->count; ++level) clothNodeSetupCollisions(set, &st->body, level, scale, type);
}

// The four textures and options onto every mesh, and the node's blend mode and alpha flag.
void bindTextures(GfxNode* node, TexBind* first, BasicTexture* second, TexBind* third, BasicTexture* fourth,
                  int options) {
    ClothLodSet* set = setOf(node);
    if (!first || !second || !third || !fourth) return;  // no texture library
    for (int i = 0; set && i < set->count; ++i)
        for (ClothMesh* mesh : set->objects[i]->meshes) {
            if (!mesh) continue;
            void* textures[4] = {first, second, third, fourth};
            for (int k = 0; k < 4; ++k) {
                mesh->textures[k] = textures[k];
                mesh->textureOptions[k] = options;
            }
        }
    const uint32_t blend = blendModeCombine(2, blendModeCombine(first->blend, third->blend));
    node->blendMode = uint8_t(blend);
    // The flag is cleared before the trick check, so a node whose trick turns alpha sorting off
    // leaves here without it.
    node->flags &= uint16_t(~kNodeHasAlpha);
    if (node->trickNode && (node->trickNode->flags1 & kTrickNoAlphaSort)) return;
    // With blend mode 8 the composite binds decide about alpha; in other modes the flags of the
    // two plain textures do.
    const bool alpha = (blend & 0xFF) == 8 ? texBindHasAlpha(first, blend) || texBindHasAlpha(third, blend)
                                           : (second->flags & kTexAlpha) || (fourth->flags & kTexAlpha);
    if (alpha) node->flags |= kNodeHasAlpha;
}

// A missing or unknown name yields the white texture, so after this call a mesh slot has something
// to bind. plainOr does the same for single textures.
TexBind* compositeOr(const char* name) {
    TexBind* b = name && name[0] ? texFindComposite(name) : nullptr;
    if (!b) return texWhiteBind();
    texBindLoadLayers(b, 1, 0);
    return b;
}

BasicTexture* plainOr(const char* name) {
    BasicTexture* t = name && name[0] ? texFind(name) : nullptr;
    if (!t) return texWhite();
    texLoad(t, 1, 0, 0);
    return t;
}

// Per-vertex masses: the second weight of each vertex's pair (1 - first / 255), 1 when the model
// has no weights.
std::vector<float> massesOf(Model* m) {
    const std::size_t n = std::size_t(std::max(m->vertexCount, 0));
    std::vector<float> masses(n, 1.f);
    std::vector<uint8_t> bytes(n);
    const PackedBlock& b = m->weights;
    // The block must hold at least one byte per vertex. A packed size of 0 means the bytes are
    // stored raw; otherwise they are unpacked first. If either check fails, the masses stay at 1.
    bool ok = b.data && std::size_t(b.unpackedSize) >= n;
    if (ok && b.packedSize)
        ok = geoUncompress(m->fileName, m->name, bytes.data(), n, b.data, std::size_t(b.packedSize));
    else if (ok)
        std::memcpy(bytes.data(), b.data, n);
    if (ok)
        for (std::size_t i = 0; i < n; ++i) masses[i] = 1.f - float(bytes[i]) / 255.f;
    return masses;
}

// The defaults read the running game; clothNodeEnv returns a reference, so single entries can be
// replaced.
ClothNodeEnv g_env = {&defaultIsOwn, &defaultPlayerSeq, &defaultSeqWind, &defaultFrameNumber, &defaultStep,
                      &defaultStepUnscaled};

}  // namespace

ClothNodeEnv& clothNodeEnv() { return g_env; }

ClothNodeState* clothNodeState(const ClothLodSet* set) {
    return set ? static_cast<ClothNodeState*>(set->nodeState) : nullptr;
}

// Zero in a parameter selects the default, so an exact zero stiffness or drag cannot be requested.
// Returns a set with its node state attached but not yet on a node, or null after releasing what
// was built. The state must exist before clothNodeAttach, which refuses a set without one.
ClothLodSet* clothNodeBuildSet(const ClothCapeShape& cape, int harnessCount, const Vec3* harness,
                               const ClothNodeParams& p) {
    const float stiffness = p.stiffness != 0 ? p.stiffness : 0.9f;
    const float drag = p.drag != 0 ? p.drag : 0.1f;
    const float bottom = p.bottomXScale != 0 ? p.bottomXScale : 0.8f;
    const float factor = p.colRadFactor != 0 ? p.colRadFactor : 0.2f;
    ClothLodSet* set = ClothLodSetCreate();
    if (!set) return nullptr;
    ClothObj* obj = ClothObjCreate(1, 0);
    if (!obj || ClothLodSetAppend(set, obj) < 0) {
        ClothObjDestroy(obj);
        ClothLodSetDestroy(set);
        return nullptr;
    }
    Cloth* c = obj->cloth;
    // The order is fixed by what each step reads: the grid comes first, the harness is attached to
    // it, and the reduced levels are derived from the result. The chain stops at the first
    // failure.
    if (ClothBuildGridFromTriList(cape.triCount, c, cape.vertexCount, cape.positions, cape.texCoords, cape.masses,
                                  stiffness, cape.tris, p.scale) != 0 ||
        ClothBuildAttachHarness(c, harnessCount, harness) != 0 || ClothBuildReducedLevels(set, bottom, stiffness) < 0) {
        ClothLodSetDestroy(set);
        return nullptr;
    }
    for (int i = 0; i < set->count; ++i) {
        ClothSetColRad(set->objects[i]->cloth, factor * p.scale[1]);
        ClothSetGravity(set->objects[i]->cloth, clothSettings().gravity);
    }
    ClothLodSetSetDrag(set, drag);
    auto* st = static_cast<ClothNodeState*>(std::calloc(1, sizeof(ClothNodeState)));
    if (!st) {
        ClothLodSetDestroy(set);
        return nullptr;
    }
    st->type = p.type;
    st->colType = stringCacheAddOrNull(p.colType);
    set->nodeState = st;
    for (int i = 0; i < set->count; ++i) ClothObjBuildMeshes(set->objects[i]);
    return set;
}

// Takes over the set: if no node can be allocated, state and set are destroyed and the caller must
// not use them again. A set without node state is returned untouched, with null as the result.
GfxNode* clothNodeAttach(ClothLodSet* set, uint32_t* outId, Model* capeModel, const ClothNodeParams& p) {
    ClothNodeState* st = clothNodeState(set);
    if (!set || !st) return nullptr;
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* node = tree->pool ? gfxTreeAllocNode(tree->pool) : nullptr;
    if (!node) {
        std::free(st);
        set->nodeState = nullptr;
        ClothLodSetDestroy(set);
        return nullptr;
    }
    gfxTreeInsertNode(node, &tree->root, &tree->tail, nullptr);
    if (outId) *outId = node->id;
    st->node = node;
    // The id is kept beside the pointer so that a node reused for something else can be told apart
    // later; the refresh service in clothNodeInstall checks both.
    st->nodeId = node->id;
    node->clothObject = set;
    if (capeModel && capeModel->trick) {
        *gfxTreeAllocTrickNode(node) = *capeModel->trick;
        node->trickFromModel = 1;
    } else if (p.trickName && p.trickName[0]) {
        if (const TrickInfo* t = trickFromObjectName(p.trickName, nullptr)) *gfxTreeAllocTrickNode(node) = t->node;
    }
    // Textures come after the trick node because bindTextures reads its flags when it decides on
    // alpha.
    clothNodeLoadTextures(p.textures, node, p.textureOptions);
    if (p.type == kClothNodeCape) {
        // A cape uses the scale from its parameters, a flag the local player's body scale. A tail
        // gets no shapes here; clothNodeCreateTest sets them up itself.
        setupAllLevels(set, st, p.scale, p.colType);
    } else if (p.type == kClothNodeFlag) {
        if (SeqInst* player = VTR_CALL_HOOK(g_env, playerSeq)) {
            Vec3 scale;
            bodyScaleOf(player, scale);
            setupAllLevels(set, st, scale, "flag");
        }
    }
    Cloth* current = ClothLodSetCurrent(set);
    // Starts at the finest sub-level the cloth allows, on both the cloth and the set.
    const int sub = std::max(0, current->minSubLod);
    ClothSetSubLod(current, sub);
    ClothLodSetSetSubLod(sub, set);
    node->model = capeModel;
    return node;
}

GfxNode* clothNodeCreateCape(uint32_t* outId, Model* capeModel, Model* harnessModel, const ClothNodeParams& p) {
    if (!capeModel || !harnessModel) return nullptr;
    // The cloth keeps copies: arrays unpacked only for the build are freed after it.
    const bool capeHad = capeModel->unpack.verts != nullptr, harnessHad = harnessModel->unpack.verts != nullptr;
    modelUnpackAll(capeModel);
    modelUnpackVerts(harnessModel);
    ClothLodSet* set = nullptr;
    if (capeModel->unpack.verts && capeModel->unpack.tris && harnessModel->unpack.verts) {
        const std::vector<float> masses = massesOf(capeModel);
        const ClothCapeShape shape = {capeModel->triangleCount, capeModel->vertexCount, capeModel->unpack.tris,
                                      capeModel->unpack.verts,  capeModel->unpack.sts,  masses.data()};
        set = clothNodeBuildSet(shape, harnessModel->vertexCount, harnessModel->unpack.verts, p);
    }
    if (!capeHad) modelFreeUnpacked(capeModel);
    // When both arguments are the same model the first call has already released its arrays, so
    // the second is skipped.
    if (!harnessHad && harnessModel != capeModel) modelFreeUnpacked(harnessModel);
    return set ? clothNodeAttach(set, outId, capeModel, p) : nullptr;
}

const char* clothNodeTestDefinition(int type) {
    // The texts are built on first use and kept for the whole run, so the returned pointers stay
    // valid. The three cape levels cover the same size: 8 steps of 0.25, 4 of 0.5 and 2 of 1.
    static const std::string cape = [] {
        std::string t =
            "LOD 0 0 2\nWidth 9\nHeight 9\nXScale 2.5\nCircle 1\nColRad 0.20\nGrid 0.25 -0.25 0\nConstrain 2 .7\n";
        for (int i = 0; i < 9; ++i) t += "Attach " + std::to_string(i) + " " + std::to_string(i) + " 0\n";
        t += "LOD 1 2 3\nWidth 5\nHeight 5\nXScale 2.5\nCircle 1\nColRad 0.20\nGrid 0.5 -0.5 0\nConstrain 2 .7\n";
        // All cape levels share the nine hooks of level 0: this one takes hooks 0, 2, 4, 6 and 8,
        // the next one 0, 4 and 8.
        for (int i = 0; i < 5; ++i) t += "Attach " + std::to_string(2 * i) + " " + std::to_string(i) + " 0\n";
        t += "LOD 2 3 3\nWidth 3\nHeight 3\nXScale 2.5\nCircle 1\nColRad 0.20\nGrid 1 -1 0\nConstrain 2 .7\n";
        for (int i = 0; i < 3; ++i) t += "Attach " + std::to_string(4 * i) + " " + std::to_string(i) + " 0\n";
        return t;
    }();
    static const std::string flag = [] {
        std::string t = "LOD 0 0 3\nWidth 9\nHeight 9\nDiagonal 3\nGrid 0.25 0 0.25\nConstrain 2 .7\n";
        for (int i = 0; i < 9; ++i) t += "Attach " + std::to_string(i) + " 0 " + std::to_string(i) + "\n";
        return t;
    }();
    static const std::string tail = [] {
        std::string t = "LOD 0 0 3\nWidth 3\nHeight 8\nIterate 4\nGrid 0.2 -0.2 0\n";
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 3; ++x)
                t += "Set " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(0.2 * (x - 1)) + " " +
                     std::to_string(-1.0 - 0.2 * y) + " -0.2\n";
        t += "Constrain 3 -1 -1\n";
        // Six hooks hold the tail's top two rows of three, at the positions that
        // clothNodeUpdateLegacy computes for them.
        for (int i = 0; i < 6; ++i) t += "Attach " + std::to_string(i) + " " + std::to_string(i % 3) + " " + std::to_string(i / 3) + "\n";
        return t;
    }();
    switch (type) {
        case kClothNodeCape: return cape.c_str();
        case kClothNodeFlag: return flag.c_str();
        case kClothNodeTail: return tail.c_str();
        default: return nullptr;
    }
}

GfxNode* clothNodeCreateTest(uint32_t* outId, int type) {
    const char* text = clothNodeTestDefinition(type);
    if (!text) return nullptr;
    ClothLodSet* set = ClothLodSetCreate();
    if (!set || ClothParseDefinition(set, text) != 0) {
        ClothLodSetDestroy(set);
        return nullptr;
    }
    // The flag definition has a single level, so setting the current cloth covers the whole set.
    if (type == kClothNodeFlag) ClothLodSetCurrent(set)->flags |= kClothDiagonalRipple;
    auto* st = static_cast<ClothNodeState*>(std::calloc(1, sizeof(ClothNodeState)));
    if (!st) {
        ClothLodSetDestroy(set);
        return nullptr;
    }
    st->type = type;
    st->colType = stringCacheAddOrNull(type == kClothNodeFlag ? "flag" : "male");
    set->nodeState = st;
    for (int i = 0; i < set->count; ++i) ClothObjBuildMeshes(set->objects[i]);
    ClothNodeParams p{};
    p.type = type;
    p.colType = st->colType;
    p.scale[0] = p.scale[1] = p.scale[2] = 1;
    Model* hips = modelFind("player_library/G_Object.geo", "GEO_HIPS", kGeoLoadNow, 0);
    GfxNode* node = clothNodeAttach(set, outId, hips, p);
    // The node check matters for st as well: clothNodeAttach frees it on failure.
    if (node && type == kClothNodeTail) setupAllLevels(set, st, p.scale, "male");
    return node;
}

// With three levels, a distance of 95 gives 1 + int(2 * 75 / 150) = 2, and just past 20 it gives
// 1. Cloth of other wearers goes one level coarser. A non-zero clothLOD setting overrides all of
// this. The result is a request that may exceed the last level; callers use the index
// clothNodeSelectLod returns.
int clothNodeLodLevel(const ClothLodSet* set, float distance, bool own) {
    int level = 0;
    if (distance > kLodNear) level = 1 + int(float(ClothLodSetLevelCount(set) - 1) * (distance - kLodNear) * kLodPerUnit);
    if (!own) ++level;
    if (g_gameVars.clothLOD) level = g_gameVars.clothLOD;
    return level;
}

int clothNodeSelectLod(ClothLodSet* set, float distance, bool own) {
    if (!set || set->count <= 0) return 0;
    ClothLodSetSelectLevel(set, clothNodeLodLevel(set, distance, own));
    return set->current;
}

// One update for a node: store hooks, find the matrices, settle the time step, then per pass
// choose a level, apply wind, move the root and run the substeps. More than one pass runs after a
// reset or while warming up. It writes the hook normals for drawing but not the particle
// positions, since ClothCopyToRender is called with bit 2 alone. Returns 0 in all cases.
int clothNodeUpdate(SeqInst* wearer, GfxNode* node, const Mat4 fallback, float cameraDistance, const Vec3* hooks,
                    const Vec3* normals, const Vec3 origin, const ClothWindInfo* explicitWind) {
    ClothLodSet* set = setOf(node);
    ClothNodeState* st = clothNodeState(set);
    if (!set || !st || set->count <= 0) return 0;
    const int hookCount = hookCountOf(set);
    remember(&set->hooks, hooks, hookCount);
    remember(&set->hookNormals, normals, hookCount);
    const bool own = VTR_CALL_HOOK(g_env, isOwn, wearer);
    clothSettings().debug = g_gameVars.clothDebug;  // any bit also turns the build listings on
    if (wearer && wearer->gfxRoot) {
        node->alpha = wearer->gfxRoot->alpha;
        node->light = lightOfSeq(wearer->handle);
    }

    ClothWindGlobals& g = clothWindGlobals();
    if (g.collisionReload) {
        // Writing 1 marks the request as seen. Other cloths updated this frame still find it
        // non-zero, and clothFrameFlagReset clears it at the next frame start. A value other than
        // 1 survives that reset until an update has picked it up.
        g.collisionReload = 1;
        if (st->type == kClothNodeCape || st->type == kClothNodeFlag) {
            SeqInst* scaleFrom = wearer ? wearer : st->type == kClothNodeFlag && VTR_HOOK_INSTALLED(g_env, playerSeq) ? g_env.playerSeq() : nullptr;
            Vec3 scale;
            bodyScaleOf(scaleFrom, scale);
            setupAllLevels(set, st, scale, st->colType);
        }
    }

    Mat4 w, j;
    if (!worldMatOf(wearer, -1, w)) copyMat4(w, fallback);
    // Both matrices are made relative to origin, the frame in which the cloth is simulated. w is
    // the wearer's root, j the attachment bone; a flag uses the root for both.
    subVec3(w[3], origin, w[3]);
    const bool flag = st->type == kClothNodeFlag;
    if (!worldMatOf(wearer, flag ? -1 : kRootBone, j)) copyMat4(j, fallback);
    subVec3(j[3], origin, j[3]);

    const float t = VTR_CALL_HOOK(g_env, frameStep);
    const float r = VTR_CALL_HOOK(g_env, frameStepUnscaled);
    // A frame step of 1 becomes 1/30. When the unscaled step is 11 or more times the scaled one,
    // as with t = 0.05 and r = 1, the cloth gets no time at all.
    float dt = r < kPausedRatio * t ? t / 30.f : 0.f;
    if (r == t) {
        // At normal speed the step is smoothed. The first 30 samples form a plain mean, so the
        // second one counts for half; after that each new step weighs 1/30. Scaled time bypasses
        // the average and leaves it unchanged.
        if (st->samples < kSmoothSamples) {
            const int n = ++st->samples;
            st->avgFrameTime = st->avgFrameTime * float(n - 1) / float(n) + dt / float(n);
        } else {
            st->avgFrameTime = st->avgFrameTime * 0.96666664f + dt / 30.f;
        }
        dt = st->avgFrameTime;
    }

    SeqInst* bodySeq = wearer ? wearer : VTR_HOOK_INSTALLED(g_env, playerSeq) ? g_env.playerSeq() : nullptr;
    Cloth* n = nullptr;
    g_stats = ClothNodeUpdateStats{};
    // A reset runs at most four passes (one reset and three warm-up passes), even when the frame
    // number gives no evidence of continuity.
    for (int pass = 0; pass < 1 + kClothWarmupPasses; ++pass) {
        const int frame = VTR_CALL_HOOK(g_env, frameNumber);
        bool reset = false;
        // Continuity needs two non-zero frame numbers no more than kClothNodeResetFrames apart. A
        // warmup of -1 means settled, and an ordinary frame then leaves the loop after one pass.
        // After a reset the later passes see the same frame number, count warmup up to the limit
        // and end at -1.
        if (frame != 0 && st->lastFrame != 0 && frame - st->lastFrame <= kClothNodeResetFrames) {
            if (st->warmup != -1 && ++st->warmup >= kClothWarmupPasses) st->warmup = -1;
        } else {
            st->warmup = 0;
            reset = true;
        }
        st->lastFrame = frame;
        const int level = clothNodeSelectLod(set, cameraDistance, own);
        n = set->objects[level]->cloth;
        // A reset adopts the given origin and sets dt to 0. dt is declared outside the loop, so
        // the warm-up passes that follow in this call also run without time.
        if (reset) {
            copyVec3(n->origin, origin);
            dt = 0;
        }
        ++g_updatedThisFrame;
        // The low byte carries the debug bits, which clothDrawSource reads back for the draw; the
        // higher flags are kept.
        n->flags = (n->flags & ~0xFFu) | (uint32_t(g_gameVars.clothDebug) & 0xFFu);
        ClothShiftOrigin(n, origin);

        int result = 1;
        // motionOf divides by dt, so wind is left out when no time passes and result keeps its
        // default of 1.
        if (dt != 0) {
            if (flag) {
                result = clothWindApply(n, explicitWind ? explicitWind : clothWindRole(kWindFlag), j, w, nullptr);
            } else {
                ClothWindMotion m;
                motionOf(n, j, w, dt, &m);
                const ClothWindInfo* entry = explicitWind          ? explicitWind
                                             : st->type == kClothNodeTail ? clothWindRole(kWindTail)
                                             : VTR_HOOK_INSTALLED(g_env, seqWind)              ? g_env.seqWind(wearer)
                                                                          : nullptr;
                result = clothWindApply(n, entry, j, w, &m);
            }
        }
        // Results 2 and 3 from the wind step reach the collision update as two separate flags,
        // while the root move receives 0 in their place.
        const int teleported = ClothMoveRoot(j, n, dt, result == 2 || result == 3 ? 0 : result);
        clothNodeUpdateCollisions(st->type, &st->body, st->colType, level, n, w, bodySeq, result == 2, result == 3);
        int steps = 1;
        // Own cloth aims at 60 substeps a second, others at 30, with at least one: dt = 0.07 gives
        // 4 and 2. After a teleport a single step covers everything.
        if (!teleported) steps = std::max(1, int(dt * (own ? 60.f : 30.f)));
        const float dtSub = dt / float(steps);
        g_stats.dt[pass] = dt;
        g_stats.substeps[pass] = steps;
        g_stats.teleported[pass] = teleported;
        g_stats.passes = pass + 1;
        for (int k = 0; k < steps; ++k) {
            // The fraction is a share of the way still left. Four substeps pass 1/4, 1/3, 1/2 and
            // 1, which makes equal moves and puts the attachments at their targets in the last
            // one. Collision shapes are applied once, after the first of these moves.
            ClothUpdateAttachments(n, set->hooks, 1.f / float(steps - k), teleported);
            if (k == 0) clothNodeApplyCollisions(st->type, n, level);
            ClothUpdate(ClothLodSetCurrent(set), dtSub);
        }
        if (st->warmup == -1) break;
    }
    // Kept for the next call, where motionOf measures the wearer's movement against it.
    copyMat4(n->prevEntityMatrix, w);
    ClothCopyToRender(n, set->hookNormals, 2);
    n->teleported = 0;
    // The frame's level is what the draw takes.
    ClothLodSetChooseRenderMesh(set);
    return 0;
}

// Derives the hooks from fixed local points instead of taking them from the caller. The points
// suit the sets from clothNodeTestDefinition, with nine, nine and six hooks; a set with more would
// not fit the array. They are placed by the same bone that clothNodeUpdate uses, with an origin of
// zero.
int clothNodeUpdateLegacy(SeqInst* wearer, GfxNode* node, const Mat4 fallback, float cameraDistance) {
    const ClothNodeState* st = clothNodeState(setOf(node));
    if (!st || st->type < kClothNodeCape || st->type > kClothNodeTail) return 0;
    Vec3 local[9];
    int count = 0;
    if (st->type == kClothNodeCape) {
        for (int i = 0; i < 9; ++i) {
            local[i][0] = -0.75f + 0.1875f * float(i);
            local[i][1] = 0.5f;
            local[i][2] = -0.5f;
        }
        count = 9;
    } else if (st->type == kClothNodeFlag) {
        for (int i = 0; i < 9; ++i) {
            local[i][0] = 0;
            local[i][1] = 2.0f + 0.25f * float(i);
            local[i][2] = 0;
        }
        count = 9;
    } else {
        for (int i = 0; i < 6; ++i) {
            local[i][0] = -0.2f + 0.2f * float(i % 3);
            local[i][1] = i < 3 ? -1.0f : -1.2f;
            local[i][2] = -0.2f;
        }
        count = 6;
    }
    Mat4 root;
    if (!worldMatOf(wearer, st->type == kClothNodeFlag ? -1 : kRootBone, root)) copyMat4(root, fallback);
    Vec3 hooks[9];
    for (int i = 0; i < count; ++i) mulVecMat4(root, local[i], hooks[i]);
    const Vec3 zero = {0, 0, 0};
    return clothNodeUpdate(wearer, node, fallback, cameraDistance, hooks, nullptr, zero, nullptr);
}

// Leaves the particles as they are. The next update runs passes until warmup is back at -1, and
// until then clothDrawSource does not offer the cloth for drawing.
void clothNodeReset(GfxNode* node) {
    if (ClothNodeState* st = clothNodeState(setOf(node))) st->warmup = 0;
}

void clothNodeFree(ClothLodSet* set) {
    if (!set) return;
    if (ClothNodeState* st = clothNodeState(set)) {
        auto* system = static_cast<ParticleSystem*>(st->particles);
        // The id is checked along with the pointer, because the particle system may have ended
        // already and its slot may hold another one.
        if (system && partSystemValid(system, int(st->particlesId))) partKillSystem(system);
        st->particles = nullptr;
    }
    // The command carries the pointer itself, and the set is freed on the render thread, behind
    // draws already queued. The caller must not use it after this.
    rdrQueue(RDRCMD_FREE_CLOTH, &set, sizeof set);
}

void clothNodeLoadTextures(const char* const names[4], GfxNode* node, int options) {
    if (!node || !node->clothObject) return;
    const char* none[4] = {};
    if (!names) names = none;
    bindTextures(node, compositeOr(names[0]), plainOr(names[1]), compositeOr(names[2]), plainOr(names[3]), options);
}

// The colours live in the draw views, not in the meshes, and creating a view here keeps them for
// later draws. Missing meshes are skipped.
void clothNodeSetColors(GfxNode* node, const uint8_t sides[2][2][3]) {
    ClothLodSet* set = setOf(node);
    for (int i = 0; set && i < set->count; ++i)
        for (ClothMesh* mesh : set->objects[i]->meshes)
            if (RtClothMesh* view = clothMeshDrawView(mesh)) std::memcpy(view->colors, sides, sizeof view->colors);
}

// Binds the same four textures again, so that blend mode and alpha flag are worked out anew after
// a texture changed. The first mesh of the first level stands for all, as bindTextures gives them
// the same set. Nothing happens unless all four are present.
void clothNodeRefreshTextures(GfxNode* node) {
    ClothLodSet* set = setOf(node);
    const ClothMesh* mesh = set && set->count > 0 ? set->objects[0]->meshes[0] : nullptr;
    if (!mesh || !mesh->textures[0] || !mesh->textures[1] || !mesh->textures[2] || !mesh->textures[3]) return;
    bindTextures(node, static_cast<TexBind*>(mesh->textures[0]), static_cast<BasicTexture*>(mesh->textures[1]),
                 static_cast<TexBind*>(mesh->textures[2]), static_cast<BasicTexture*>(mesh->textures[3]),
                 mesh->textureOptions[0]);
}

void clothFrameFlagReset() {
    int& flag = clothWindGlobals().collisionReload;
    if (flag == 1) flag = 0;
}

// Call once per frame before any cloth node is updated, so that a reload request seen last frame
// ends before this frame's nodes look at it.
void clothFrameStart() {
    g_updatedThisFrame = 0;
    clothWindUpdate();
    clothFrameFlagReset();
}


const ClothNodeUpdateStats& clothNodeLastUpdate() { return g_stats; }

namespace {

// What the renderer's cloth draw request reads of a node's cloth at its current level, and
// what the render thread's debug draw shows beside it.
bool clothDrawSource(void* object, RdrClothSource* out) {
    auto* set = static_cast<ClothLodSet*>(object);
    Cloth* c = set && set->count > 0 ? ClothLodSetCurrent(set) : nullptr;
    // renderMesh is set by ClothLodSetChooseRenderMesh at the end of an update, so a cloth that
    // was never updated is refused here.
    if (!c || !c->renderMesh || !c->current || !c->render.positions) return false;
    // A node still warming up after a reset is simulated but not drawn.
    if (const ClothNodeState* st = clothNodeState(set); st && st->warmup != -1) return false;
    RtClothMesh* view = clothMeshDrawView(c->renderMesh);
    if (!view) return false;
    const ClothRenderData& r = c->render;
    out->grid = {c->width,
                 c->height,
                 c->count,
                 r.positions[0],
                 r.normals ? r.normals[0] : nullptr,
                 r.texCoords ? r.texCoords[0] : nullptr,
                 r.tangents ? r.tangents[0] : nullptr,
                 r.binormals ? r.binormals[0] : nullptr,
                 nullptr,
                 view,
                 c->renderSubLod};
    out->particles = &c->current[0][0];
    out->extraVectors = nullptr;
    copyVec3(out->origin, c->origin);
    // This is the cloth's live render data, not a copy, so it must stay valid while the request is
    // being read.
    out->renderData = &c->render;
    out->debugBits = c->flags & 0xFFu;  // the "clothDebug" bits the node update gave it
    out->sides[0] = static_cast<TexBind*>(c->renderMesh->textures[0]);
    out->sides[1] = static_cast<TexBind*>(c->renderMesh->textures[2]);
    return true;
}

bool clothDebugView(void* object, RtClothDebugView* out) {
    auto* set = static_cast<ClothLodSet*>(object);
    Cloth* c = set && set->count > 0 ? ClothLodSetCurrent(set) : nullptr;
    if (!c) return false;
    out->invMass = c->invMass;
    out->directions[0] = c->render.normals ? c->render.normals[0] : nullptr;
    out->directions[1] = c->render.tangents ? c->render.tangents[0] : nullptr;
    out->shapeCount = 0;
    for (int i = 0; i < c->collidableCount && out->shapeCount < kRtClothDebugShapesMax; ++i) {
        ClothCollidable* shape = &c->collidables[i];
        // Shape meshes are built on first display and kept with the collidable. A shape without a
        // usable view takes no slot in the output, so shapeCount can be smaller than the number of
        // collidables.
        if (!shape->debugMesh) ClothCollidableBuildMesh(shape);
        RtClothMesh* mesh = shape->debugMesh ? clothMeshDrawView(shape->debugMesh) : nullptr;
        if (!mesh) continue;
        RtClothDebugShape& d = out->shapes[out->shapeCount++];
        d.mesh = mesh;
        Mat4 m;
        ClothCollidableDrawMatrix(shape, m);
        std::memcpy(d.matrix, m, sizeof d.matrix);
    }
    out->harnessCount = 0;
    // Nothing is listed before the first hooks have been stored. Without hook normals the
    // directions are zero.
    for (int i = 0; set->hooks && i < c->hookCount && i < kRtClothHarnessPoints; ++i) {
        copyVec3(out->harness[i], set->hooks[i]);
        if (set->hookNormals) copyVec3(out->harnessDirections[i], set->hookNormals[i]);
        else zeroVec3(out->harnessDirections[i]);
        ++out->harnessCount;
    }
    return true;
}

}  // namespace

void clothNodeInstall() {
    // Static because the tree is handed its address and keeps using it. Copying the current
    // services first leaves the entries not set here as they were.
    static GfxTreeServices tree;
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.freeClothObject = [](void* set) { clothNodeFree(static_cast<ClothLodSet*>(set)); };
    tree.refreshClothObject = [](void* object) {
        const ClothNodeState* st = clothNodeState(static_cast<ClothLodSet*>(object));
        // The state may outlive its node. Id and cloth pointer must both still match, or a node
        // reused for something else would have its blend mode changed.
        if (st && st->node && st->node->id == st->nodeId && st->node->clothObject == object) clothNodeRefreshTextures(st->node);
    };
    gfxTreeSetServices(&tree);
    // The node state goes with the set on the render thread, after the last draw that read it.
    rtClothHooks().drawBlock = [](void* object) -> void* {
        auto* set = static_cast<ClothLodSet*>(object);
        void* block = set->nodeState;
        // Clearing the slot hands the block over to the caller exactly once; later calls for this
        // set return null.
        set->nodeState = nullptr;
        return block;
    };
    rtClothHooks().debugView = &clothDebugView;
    rdrClothServices().source = &clothDrawSource;
}
