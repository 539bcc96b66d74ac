// The effect engine: creation with input resolution and root nodes, the per-frame update and
// run, soft and hard deletion, parameter changes, world-object effects and the debug commands.
#include "fx/fxengine.h"
#include "graphics/lighting.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "entity/bones.h"
#include "entity/entseq.h"
#include "fx/fxcapes.h"
#include "fx/fxdebris.h"
#include "fx/fxgeo.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/warnlog.h"
#include "platform/settingsstore.h"
#include "system/rand.h"
#include "system/textutil.h"

namespace {

// Creates effects from a definition and keyframes, advances them once per frame and takes them
// down in stages. Each effect is a pooled record in a list, newest first, which callers know by
// handle. fxCreate fits the keyframes to the definition's inputs and hangs a root node on each.
// fxRunEngine updates the live effects and deletes those that report nothing left. Soft deletion
// gives death nodes time to play out, while hard deletion destroys the nodes and frees the record.
// Effects with a caller id are noted in a done list when they end.
constexpr char kDummyFx[] = "GENERIC/dummy.fx";
constexpr size_t kFxPerChunk = 100;
constexpr float kTestFxRaise = 20.f;  // feet: the same limit as the rays'

struct DoneEntry {
    int id;
    uint32_t flags;
};
constexpr size_t kDoneListMax = 256;  // a short list: ids past it are dropped for the frame
std::vector<DoneEntry> g_done;

struct Engine {
    FxObject* head = nullptr;
    int live = 0, peak = 0, created = 0, deleted = 0;
    MemoryPool* pool = nullptr;
    bool initialised = false;
    // Lighting records of deleted effects, held here until fxFreeDeferredLighting frees them.
    std::vector<void*> deferredLighting;
    // 1 deletes each effect after its update, 2 deletes it softly, 0 leaves it. fxRunEngine sets
    // it back after applying it.
    int killMode = 0;
    int killNextFrame = 0;
    uint32_t testFx = 0;
    int runs = 0;
    int timers = 0;
};
Engine g;
FxEngineHooks g_hooks{};

float currentTimeOfDay() { return VTR_CALL_HOOK(g_hooks, timeOfDay); }

SeqInst* seqOf(uint32_t handle) { return handle ? static_cast<SeqInst*>(seqHandleLookup(handle)) : nullptr; }

// Missing data or a scale of zero or less counts as 1, so a sequencer cannot stop an effect's age
// or run it backwards.
float seqAnimScale(SeqInst* seq) {
    const EntSeqData* d = seq ? entSeqData(seq) : nullptr;
    return d && d->animScale > 0 ? d->animScale : 1.f;
}

void unlink(FxObject* fx) {
    if (fx->prev) fx->prev->next = fx->next;
    else if (g.head == fx) g.head = fx->next;
    if (fx->next) fx->next->prev = fx->prev;
    fx->next = fx->prev = nullptr;
}

// Frees a record that never got a handle, or whose handle was released.
void freeRecord(FxObject* fx) {
    unlink(fx);
    std::free(fx->lastFired);
    fx->lastFired = nullptr;
    // The handle is released before the memory, so it cannot resolve to a freed record.
    if (fx->handle) handleFree(fx->handle, fx);
    mpFree(g.pool, fx);
    --g.live;
}

// The graphics node of a keyframe's bone, with the costume-bone and bone-0 fallbacks.
GfxNode* boneNode(const FxKeyframe& key) {
    if (!key.seq || key.bone < 0 || key.bone >= kBoneCount || !key.seq->gfxRoot) return nullptr;
    GfxNode* node = gfxTreeFindNode(key.bone, key.seq->gfxRoot, key.seq->handle);
    if (!node) node = gfxTreeFindNode(0, key.seq->gfxRoot, key.seq->handle);
    return node;
}

// A name that is not a bone but ends in "root", in any letter case, means bone 0. The bone is
// written just when the result is true.
bool isBoneOrRoot(const char* name, int* bone) {
    const int id = boneIdFromName(name);
    if (id >= 0 && id < kBoneCount) {
        *bone = id;
        return true;
    }
    const size_t n = std::strlen(name);
    if (n >= 4 && nocase::equal(name + n - 4, "ROOT")) {
        *bone = 0;
        return true;
    }
    return false;
}

// Rebuilds the keyframes so that there is one per input name, in the definition's order. "T_"
// bones come from the second given key, "C_" and plain bones from the first, and other names use
// up the given keys in turn. Example: inputs Origin, T_Root, Target with keys A and B become A, B
// at bone 0 (when B has a sequencer), and B again, since T_Root does not advance the turn.
void resolveInputs(FxObject* fx) {
    if (fx->params.flags & kFxParamFinalKeyframes) return;
    FxKeyframe given[kFxKeyframes];
    // The results overwrite the same array, so the given keys are read from a copy.
    std::memcpy(given, fx->params.keys, sizeof given);
    const int givenCount = fx->params.keyCount;
    const auto& names = fx->info->derived->inputNames;
    int nextWhole = 0;
    int count = 0;
    for (const char* name : names) {
        if (count >= kFxKeyframes) break;
        FxKeyframe& out = fx->params.keys[count];
        int bone = 0;
        const bool target = nocase::startsWith(name, "T_") && isBoneOrRoot(name + 2, &bone);
        const bool costume = !target && nocase::startsWith(name, "C_") && isBoneOrRoot(name + 2, &bone);
        if (target || costume) {
            const FxKeyframe& from = given[target ? 1 : 0];
            out = from;
            out.flags = 0;
            // With a sequencer the node is cleared, so that createRootNodes looks the bone up;
            // without one the key keeps its own node and matrix.
            if (from.seq) {
                out.node = nullptr;
                out.bone = bone;
                if (costume) out.flags = 1;
            }
        } else if (!nocase::equal(name, "Origin") && !nocase::equal(name, "Target") && isBoneOrRoot(name, &bone)) {
            out = given[0];
            out.flags = 0;
            if (given[0].seq) {
                out.node = nullptr;
                out.bone = bone;
            }
        } else {
            // An input with no key left stands at the identity matrix, so the count still reaches
            // the number of names.
            if (nextWhole < givenCount) out = given[nextWhole];
            else {
                std::memset(&out, 0, sizeof out);
                identityMat4(out.matrix);
            }
            ++nextWhole;
        }
        ++count;
    }
    fx->params.keyCount = count;
}

// The parent is the key's own node, else the bone of its sequencer, else the first key's node. The
// last choice is not open to a key that names a sequencer bone: if that bone has no node, the root
// stands in the world.
void createRootNodes(FxObject* fx) {
    const auto& names = fx->info->derived->inputNames;
    const int n = std::min(int(names.size()), fx->params.keyCount);
    for (int i = 0; i < n; ++i) {
        const FxKeyframe& key = fx->params.keys[i];
        GfxNode* node = key.node;
        if (!node && key.seq && key.bone >= 0 && key.bone < kBoneCount) node = boneNode(key);
        if (!node && !(key.seq && key.bone < kBoneCount) && i > 0 && fx->params.keys[0].node)
            node = fx->params.keys[0].node;
        // Hung under the keyframe's node at its matrix, or standing at the matrix in the world.
        Mat4 world;
        // Filled just when there is a node; otherwise null is passed below and this matrix is not
        // read.
        if (node) gfxTreeFindWorldSpaceMat(node, world);
        fxGeoCreate(fx, nullptr, -1, -1, names[size_t(i)], node, node ? world : nullptr, key.matrix, true);
    }
}

// All tint slots are compared, whatever the count, so a difference in an unused slot is a change
// too.
bool sameTints(const FxParams& a, const FxParams& b) {
    return a.tintCount == b.tintCount && std::memcmp(a.tints, b.tints, sizeof a.tints) == 0;
}

// Compares contents, not pointers. Null equals null but differs from an empty string.
bool sameText(const char* a, const char* b) { return (!a && !b) || (a && b && std::strcmp(a, b) == 0); }

// Field by field: padding and unused keyframes never count as a change.
bool sameParams(const FxParams& a, const FxParams& b) {
    if (a.keyCount != b.keyCount || a.power != b.power || a.killDistance != b.killDistance ||
        a.particlePlacement != b.particlePlacement || a.showWhenTouched != b.showWhenTouched ||
        a.lifespanOverride != b.lifespanOverride || a.spare != b.spare || a.externalWorldGroup != b.externalWorldGroup ||
        a.callerId != b.callerId || a.targetSeqHandle != b.targetSeqHandle || !sameTints(a, b) ||
        a.costumeTint != b.costumeTint || !sameText(a.costumeHarness, b.costumeHarness) || a.flags != b.flags)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!sameText(a.costumeTextures[i], b.costumeTextures[i])) return false;
    }
    for (int i = 0; i < std::clamp(a.keyCount, 0, kFxKeyframes); ++i) {
        const FxKeyframe &x = a.keys[i], &y = b.keys[i];
        if (x.node != y.node || x.seq != y.seq || x.bone != y.bone || x.flags != y.flags ||
            std::memcmp(x.matrix, y.matrix, sizeof x.matrix) != 0)
            return false;
    }
    return true;
}

// Clears three of the four texture slots and leaves slot 2. Both fxCreate and fxChangeParams apply
// it, so that stored and new parameters are compared in the same form.
void dropCostumeTextures(const FxInfo* info, FxParams* p) {
    if (!(info->flags & kFxDontInheritTexFromCostume)) return;
    p->costumeTextures[0] = p->costumeTextures[1] = p->costumeTextures[3] = nullptr;
}

}  // namespace

void fxEngineSetHooks(const FxEngineHooks& hooks) { g_hooks = hooks; }
const FxEngineHooks& fxEngineHooks() { return g_hooks; }

// Uses memmove, so source and destination may be the same matrix.
void fxCopyMat4(const Mat4 src, Mat4 dst) { std::memmove(dst, src, sizeof(Mat4)); }

// 0 stands for "not given" and becomes full power; the rest is clamped, so -3 gives 1 and 12 gives
// 10.
int fxClampPower(int power) { return power == 0 ? 10 : std::clamp(power, 1, 10); }

// Drops the effect list and the deferred lighting without walking them, so a repeated call needs
// both emptied first, as fxEngineResetForTests does. The hooks and the done list lie outside
// Engine and survive.
void fxEngineInitialize() {
    if (g.pool) destroyMemoryPool(g.pool);
    fxGeoDestroyPool();
    g = Engine{};
    fxGeoInitPool();
    g.pool = createMemoryPool("fxEngineInitialize", __FILE__, __LINE__);
    initMemoryPool(g.pool, sizeof(FxObject), kFxPerChunk);
    g.initialised = true;
}

void fxInitFxParams(FxParams* params) {
    if (!params) return;
    std::memset(params, 0, sizeof *params);
    // All-zero matrices would collapse whatever is placed with them, so each key starts as
    // identity.
    for (FxKeyframe& k : params->keys) identityMat4(k.matrix);
    params->power = 10;
}

// Returns 0 when nothing was made. Everything up to the pool allocation can refuse without
// cleanup; after that, each failure has to undo the record that is already linked into the list.
uint32_t fxCreate(const FxParams* given, const char* name) {
    if (!given) return 0;
    if (!g.pool) fxEngineInitialize();
    FxParams params = *given;
    if (g_gameVars.tintfxbytype && params.tintCount <= 0) {
        params.tintCount = 1;
        const uint8_t blue[4] = {0, 0, 5, 255};
        std::memcpy(params.tints[0], blue, 4);
    }
    // Server-fed values: a power outside 1..10 and a tint count outside 0..2 are clamped.
    params.power = fxClampPower(params.power);
    params.tintCount = std::clamp(params.tintCount, 0, 2);
    params.keyCount = std::clamp(params.keyCount, 0, kFxKeyframes);
    // Under nofx each request becomes the dummy effect, whatever name was passed.
    const char* used = g_gameVars.nofx ? kDummyFx : name;
    if (!used || !*used) return 0;
    FxInfo* info = fxGetFxInfo(used);
    if (!info) return 0;
    dropCostumeTextures(info, &params);

    // Refuses an effect that starts too far from the player, or from the camera in the world
    // editor. With no keys, or a first key on a plain node without a sequencer, the test is
    // skipped, and with no reference position the effect is made anyway. Squares are compared: a
    // radius of 50 refuses from just over 2500.
    if (info->performanceRadius != 0) {
        bool pass = params.keyCount == 0 || (params.keys[0].node && !params.keys[0].seq);
        if (!pass) {
            Vec3 origin;
            const FxKeyframe& k = params.keys[0];
            if (k.seq && k.seq->gfxRoot) {
                Mat4 world;
                gfxTreeFindWorldSpaceMat(k.seq->gfxRoot, world);
                copyVec3(origin, world[3]);
            } else {
                copyVec3(origin, k.matrix[3]);
            }
            Vec3 ref;
            bool haveRef = true;
            if (VTR_CALL_HOOK(g_hooks, worldEditorOn)) copyVec3(ref, cam_info.mat[3]);
            else haveRef = VTR_CALL_HOOK(g_hooks, playerPosition, ref);
            if (haveRef && info->performanceRadius * info->performanceRadius < distance3Squared(origin, ref)) return 0;
        }
    }

    auto* fx = static_cast<FxObject*>(mpAlloc(g.pool));
    if (!fx) return 0;
    std::memset(fx, 0, sizeof *fx);
    fx->next = g.head;
    if (g.head) g.head->prev = fx;
    g.head = fx;
    ++g.live;
    fx->handle = handleAlloc(fx);
    if (!fx->handle) {
        // A record without a handle could never be reached or deleted again: undo it.
        freeRecord(fx);
        return 0;
    }
    fx->fxState = kFxAlive;
    fx->info = info;
    const int conditions = eaSize(&info->conditions);
    // One time stamp per condition of the definition; with no conditions the pointer stays null.
    if (conditions) fx->lastFired = static_cast<float*>(std::calloc(size_t(conditions), sizeof(float)));
    fx->params = params;
    resolveInputs(fx);
    fx->lifespan = params.lifespanOverride != 0 ? params.lifespanOverride : float(info->lifeSpan);
    fx->power = params.power;
    fx->callerId = params.callerId;
    fx->externalWorldGroup = params.externalWorldGroup;
    fx->spare = params.spare;
    fx->targetSeq = params.targetSeqHandle;
    // Searches the caller's keys, not the resolved ones, so the first sequencer given becomes the
    // origin even if no input uses it.
    for (int i = 0; i < params.keyCount; ++i) {
        if (params.keys[i].seq) {
            fx->originSeq = params.keys[i].seq->handle;
            break;
        }
    }
    fx->currentMove = -1;
    fx->visibility = 1;
    // "Lighting" 1: a lighting record of the effect's own, lit once where the effect starts.
    if (info->lighting == 1) fx->lighting = std::calloc(1, sizeof(SeqLight));

    const int inputs = int(info->derived->inputNames.size());
    // resolveInputs fills up missing keys, so this is reached when the caller marked its keys
    // final and gave too few, or when the definition has more inputs than kFxKeyframes.
    if (fx->params.keyCount < inputs) {
        gfxWarningf(1, "FX: %s needs %d inputs, got %d", info->name, inputs, fx->params.keyCount);
        fxDeleteHard(fx->handle, true);
        return 0;
    }
    createRootNodes(fx);
    if (!(params.flags & kFxParamUseTints) && params.tintCount > 0) fxInfoComputeHue(info);
    ++g.created;
    if (!fx->nodes) {
        // Hard deletion also puts the caller id on the done list, so a caller that waits for the
        // end hears of a failed creation too.
        fxDeleteHard(fx->handle, true);
        return 0;
    }
    // Both times start equal, so the first update does not see a span of the day before the effect
    // existed.
    fx->timeOfDay = fx->prevTimeOfDay = currentTimeOfDay();
    return fx->handle;
}

FxObject* fxFromHandle(uint32_t handle) { return static_cast<FxObject*>(handle ? handleResolve(handle) : nullptr); }

// Kills the nodes but keeps the record, which goes once a later update finds no live node and
// returns 0.
void fxKillFxGeos(FxObject* fx) {
    if (!fx) return;
    for (FxGeo* n = fx->nodes; n; n = n->next) fxGeoKill(n);
    fx->fxState = kFxAllKilled;
}

// Acts just on a living effect, so repeated calls do not restart the death. Without a death
// condition the nodes are killed at once.
void fxDeleteSoft(uint32_t handle) {
    FxObject* fx = fxFromHandle(handle);
    if (!fx || fx->fxState != kFxAlive) return;
    // Stays set until the next update, where fxCheckConditions sees it before the triggers are
    // cleared.
    fx->triggers = kFxTrigDeath;
    if (!fx->info->derived->hasDeath) fxKillFxGeos(fx);
    else fx->fxState = kFxSoftDeleted;
}

// The notice is sent first, while the caller id is still in the record, and the nodes go before
// the record that lists them. A handle that no longer resolves is ignored, so deleting twice does
// no harm.
void fxDeleteHard(uint32_t handle, bool hard) {
    FxObject* fx = fxFromHandle(handle);
    if (!fx) return;
    if (!fx->endedNoticeSent && fx->callerId) {
        fxDoneListAdd(fx->callerId);
        fx->endedNoticeSent = 1;
    }
    if (fx->lighting) g.deferredLighting.push_back(fx->lighting);
    fx->lighting = nullptr;
    while (fx->nodes) fxGeoDestroy(fx->nodes, hard);
    ++g.deleted;
    freeRecord(fx);
}

int fxDelete(uint32_t handle, bool hard) {
    if (hard) fxDeleteHard(handle, true);
    else fxDeleteSoft(handle);
    return 0;
}

// Takes the head anew each round, because destroying an effect's nodes can remove child effects
// from the list as well.
void fxDeleteAll() {
    while (g.head) fxDeleteHard(g.head->handle, true);
}

// Returns 0 when the effect has nothing left to show and the caller should delete it hard; it does
// not free the record itself. The steps depend on their order: conditions read the triggers, nodes
// are then updated, and the end of life is judged last.
int fxUpdateFx(FxObject* fx) {
    FxInfo* info = fx->info;
    float timeScale = info->animScale;
    SeqInst* origin = seqOf(fx->originSeq);
    if ((info->flags & kFxInheritAnimScale) && origin) timeScale *= seqAnimScale(origin);
    fx->prevAge = fx->age;
    fx->age += frameTimeStep * timeScale;
    const float now = currentTimeOfDay();
    // The clock moves forward, and a drop of more than 12 counts as midnight: 23.9 to 0.1 is
    // accepted, while a slip from 14 to 13.9 is ignored.
    if (now >= fx->timeOfDay || fx->timeOfDay - now > 12) {
        fx->prevTimeOfDay = fx->timeOfDay;
        fx->timeOfDay = now;
    }
    if (fx->visibility == 2) {
        fx->paused = 1;
        if (g_imageCaptureRunning) return 1;
    } else {
        fx->paused = 0;
    }
    // Tells the caller at the first prime hit, ahead of the effect's end; the flag keeps hard
    // deletion from sending the notice again.
    if (!fx->endedNoticeSent && fx->callerId && (fx->triggers & kFxTrigPrimeHit)) {
        fxDoneListAdd(fx->callerId);
        fx->endedNoticeSent = 1;
    }
    fxCheckConditions(fx);
    // Cleared after the conditions have read them. A death trigger set further down by
    // fxDeleteSoft therefore lasts into the next update.
    fx->triggers = 0;
    fx->force = 0;

    int alpha = 255;
    if ((info->flags & kFxInheritAlpha) && origin) {
        const EntSeqData* d = entSeqData(origin);
        if (d) alpha = d->alphaByte;
    }
    // Hides the player's own maintained effects while the camera is close, overriding an inherited
    // alpha, unless the definition opts out.
    const bool ownMaintained = (fx->params.flags & kFxParamMaintained) && (fx->params.flags & kFxParamPlayerOwned);
    if (ownMaintained && !(info->flags & kFxDontSuppress) && g_gameVars.suppressCloseFx &&
        (cam_info.distance <= 0.f || cam_info.distance <= g_gameVars.suppressCloseFxDist))
        alpha = 0;

    // The conditions above have now had their chance to create death nodes. An effect softly
    // deleted further down waits for the next update to get the same chance.
    if (fx->fxState == kFxSoftDeleted) fx->fxState = kFxDying;
    const int live = fxGeoUpdateAll(fx, alpha, timeScale);
    // The bits are merged in by OR elsewhere, so without this wipe old ones would pile up.
    std::memset(fx->state, 0, sizeof fx->state);

    int result;
    if (fx->fxState == kFxAlive) {
        result = 1;
        // A lifespan of 0 sets no limit. The result stays 1 here, so the death can still play.
        if (fx->lifespan != 0 && fx->lifespan < fx->age) fxDeleteSoft(fx->handle);
        else if (fx->params.killDistance != 0 && !g_imageCaptureRunning && !fxIsWithinKillDistance(fx))
            fxDeleteSoft(fx->handle);
    } else {
        result = live > 0 ? 1 : 0;
    }
    // Once no death node remains, the other nodes are killed too, and a later update can return 0.
    if (fx->fxState == kFxDying) {
        bool deathNode = false;
        for (const FxGeo* n = fx->nodes; n; n = n->next) deathNode |= n->deathNode != 0;
        if (!deathNode) fxKillFxGeos(fx);
    }
    // Hidden again after each update, so such an effect shows just while fxManageWorldFx keeps
    // setting visibility back to 1.
    if (fx->params.showWhenTouched == 1) fx->visibility = 2;
    return result;
}

void fxRunEngine() {
    // The "fxkill" variable is the kill mode of this one run; it is used up here.
    if (g_gameVars.fxkill != 0) {
        g.killMode = g_gameVars.fxkill;
        g_gameVars.fxkill = 0;
    }
    FxObject* prev = nullptr;
    // Rebuilds the back links from the forward ones, which unlink and fxDebugSelectNext rely on.
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        fx->prev = prev;
        prev = fx;
    }
    g.peak = std::max(g.peak, g.live);
    // By handle: an update may delete other effects (a node's child), which then are skipped.
    std::vector<uint32_t> order;
    order.reserve(size_t(g.live));
    for (FxObject* fx = g.head; fx; fx = fx->next) order.push_back(fx->handle);
    for (uint32_t handle : order) {
        FxObject* fx = fxFromHandle(handle);
        if (!fx) continue;
        const int result = fxUpdateFx(fx);
        if (result == 0 || g.killMode == 1) fxDeleteHard(handle, false);
        else if (g.killMode == 2) fxDelete(handle, false);
    }
    g.killMode = 0;
    if (g.killNextFrame) {
        g.killMode = 1;
        g.killNextFrame = 0;
    }
    fxDebugDisplay();
    ++g.runs;
}

void fxDebugDisplay() {
    if (!(g_gameVars.fxdebug & 1)) return;
    constexpr int kColumn = 2, kRow = 20;
    xyprintf(kColumn, kRow, "FX Systems: % 4d", fxLiveCount());
    xyprintf(kColumn, kRow + 1, "FX Geos   : % 4d", fxGeoLiveCount());
    xyprintf(kColumn, kRow + 2, "FX Debris : % 4d / % 4d", fxDebrisCount(), fxDebrisLimit());
}

// Treats the last node in the list as the root and moves that one alone.
void fxSetMatrix(uint32_t handle, const Mat4 matrix) {
    FxObject* fx = fxFromHandle(handle);
    if (!fx || !fx->nodes) return;
    FxGeo* root = fx->nodes;
    while (root->next) root = root->next;
    fxCopyMat4(matrix, root->mat);
    // In this block g is the graphics node and hides the engine state of the same name.
    if (GfxNode* g = fxGeoGfxNode(root)) {
        // The matrix is a world one: a root hung under a node keeps it relative to that node.
        Mat4 parent, inverse;
        if (g->parent) gfxTreeFindWorldSpaceMat(g->parent, parent);
        // A parent that cannot be inverted falls back to the world matrix as it stands.
        if (g->parent && invertMat4(parent, inverse)) mulMat4(matrix, inverse, g->mat);
        else fxCopyMat4(matrix, g->mat);
    }
}

// Returns 1 when something changed. Nodes are recoloured and capes updated, and child effects get
// the same values, but no node is moved here even if the keyframes differ; fxSetMatrix does that.
int fxChangeParams(uint32_t handle, const FxParams* params) {
    FxObject* fx = fxFromHandle(handle);
    if (!fx || !params) return 0;
    FxParams next = *params;
    // The same clamping as in fxCreate, needed before the comparison: a given power of 0 would
    // otherwise differ from the stored 10 on each call.
    next.power = fxClampPower(next.power);
    next.tintCount = std::clamp(next.tintCount, 0, 2);
    next.keyCount = std::clamp(next.keyCount, 0, kFxKeyframes);
    dropCostumeTextures(fx->info, &next);
    if (sameParams(next, fx->params)) return 0;
    for (FxGeo* n = fx->nodes; n; n = n->next) {
        if (n->cape) capeUpdateParams(n->cape, &next);
        if (n->tinted || (next.flags & kFxParamUseTints)) {
            std::memcpy(n->primary, next.tints[0], 4);
            std::memcpy(n->secondary, next.tints[1], 4);
        }
        fxGeoRetintParticles(&next, n, fx->info);
        if (n->childFx) fxChangeParams(n->childFx, &next);
    }
    fx->params = next;
    return 1;
}

// The time counts from the current age. At age 5 with lifespan 8, adding 2 leaves 8, while adding
// 6 gives 11.
void fxExtendLifespan(uint32_t handle, float time) {
    FxObject* fx = fxFromHandle(handle);
    if (fx) fx->lifespan = std::max(fx->lifespan, fx->age + time);
}

// Meant to be called repeatedly for a world object, passing back the handle it returned. The same
// effect is moved and shown again; a different name ends the old one softly and starts another.
uint32_t fxManageWorldFx(uint32_t handle, const char* name, const Mat4 matrix, float radius, float extraRadius,
                         const void* worldObject, const uint8_t* costumeTint) {
    FxObject* fx = fxFromHandle(handle);
    if (fx) {
        fx->visibility = 1;
        fxSetMatrix(handle, matrix);
        char normal[kFxNameLookupMax];
        stripPathBeforeFx(name ? name : "", normal, int(sizeof normal));
        if (nocase::equal(normal, fx->info->name)) return handle;
        fxDeleteSoft(handle);
    }
    uint32_t made = 0;
    const float reach = radius + extraRadius;
    // Range limits just the creation. An effect that already runs is ended by its kill distance,
    // which is set to the same reach.
    if (distance3Squared(cam_info.mat[3], matrix[3]) <= reach * reach) {
        FxParams p;
        fxInitFxParams(&p);
        fxCopyMat4(matrix, p.keys[0].matrix);
        p.keyCount = 1;
        p.killDistance = reach;
        p.particlePlacement = 1;
        p.showWhenTouched = 1;
        p.costumeTint = costumeTint;
        made = fxCreate(&p, name);
    }
    if (FxObject* f = fxFromHandle(made)) {
        f->worldObject = worldObject;
        f->worldObjectAge = f->age;
    }
    return made;
}

// Reports how long an effect lasts and how it can end; a live handle takes precedence over the
// name. Just conditions that destroy "All" count, and their trigger picks bit 8, 1 or 4.
void fxGetDuration(const char* name, uint32_t handle, float* duration, int* flags) {
    int outFlags = 0;
    float outDuration = 0;
    const FxObject* live = fxFromHandle(handle);
    const FxInfo* info = live ? live->info : (name ? fxGetFxInfo(name) : nullptr);
    if (info) {
        float candidate = 0;
        for (int c = 0; c < eaSize(&info->conditions); ++c) {
            const FxCondition* cond = info->conditions[c];
            const uint32_t mask = info->derived && size_t(c) < info->derived->conditions.size()
                                      ? info->derived->conditions[size_t(c)].trigger
                                      : 0;
            for (int e = 0; e < eaSize(&cond->events); ++e) {
                const FxEvent* ev = cond->events[e];
                if (ev->type != kFxEventDestroy || !ev->name || !nocase::equal(ev->name, "All")) continue;
                if (mask & (kFxTrigTime | kFxTrigTimeOfDay)) {
                    outFlags |= 8;
                    candidate = cond->time;
                } else if (mask & 0x7d8u) {
                    outFlags |= 1;
                } else {
                    outFlags |= 4;
                }
            }
        }
        outDuration = float(info->lifeSpan);
        // The timed condition overrides the lifespan: lifespan 0 with a condition at 90 gives 90
        // and bit 8. With several timed conditions the last one counts.
        if ((outFlags & 8) && info->lifeSpan >= 0) outDuration = candidate;
    }
    if (outDuration == 0) outFlags |= 2;
    if (duration) *duration = outDuration;
    if (flags) *flags = outFlags;
}

// Note the argument order: the new handle comes first.
void fxReplaceSeqHandle(uint32_t newHandle, uint32_t oldHandle) {
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        if (fx->originSeq == oldHandle) fx->originSeq = newHandle;
    }
}

int fxUpdateStateBitsFromSeq(FxObject* fx) {
    if (!fx || (fx->info->flags & kFxDontInheritBits)) return 0;
    // Points at the field itself, so that a handle whose sequencer is gone can be cleared in place
    // and is not looked up again.
    uint32_t* handle = (fx->info->flags & kFxUseTargetSeq) ? &fx->targetSeq : &fx->originSeq;
    SeqInst* seq = seqOf(*handle);
    if (!seq) {
        *handle = 0;
        std::memset(fx->state, 0, sizeof fx->state);
        return 1;
    }
    for (int i = 0; i < kSeqStateWords; ++i) fx->state[i] |= seq->state[i];
    const EntSeqData* d = entSeqData(seq);
    fx->currentMove = d ? d->curMove : -1;
    return 1;
}

void fxUpdateAllStateBits() {
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        if (fx->originSeq) fxUpdateStateBitsFromSeq(fx);
    }
}

void fxForEachOnSeq(void (*callback)(FxObject* fx), const SeqInst* seq) {
    if (!callback || !seq) return;
    for (FxObject* fx = g.head; fx;) {
        // Read before the callback, which may therefore delete the effect it is given, but not the
        // one after it.
        FxObject* next = fx->next;
        if (fx->originSeq == seq->handle) callback(fx);
        fx = next;
    }
}

void fxUpdateOne(FxObject* fx) {
    if (!fx) return;
    // Kept from before the update, which may delete the effect; deletion by a stale handle then
    // does nothing.
    const uint32_t handle = fx->handle;
    if (!fxUpdateFx(fx) || g.killMode == 1) fxDeleteHard(handle, false);
    else if (g.killMode == 2) fxDeleteSoft(handle);
}

void fxUpdateParticles(FxObject* fx) {
    for (FxGeo* node = fx ? fx->nodes : nullptr; node; node = node->next) fxGeoUpdateAndDrawParticles(node);
}

int fxHasCameraSpaceEvent(const char* name) {
    // Under nofx the named effect would be replaced by the dummy, so its events do not matter.
    if (!name || g_gameVars.nofx) return 0;
    const FxInfo* info = fxGetFxInfo(name);
    if (!info) return 0;
    for (int c = 0; c < eaSize(&info->conditions); ++c) {
        const FxCondition* cond = info->conditions[c];
        for (int e = 0; e < eaSize(&cond->events); ++e) {
            if (cond->events[e]->cameraSpace) return 1;
        }
    }
    return 0;
}

void fxResetLightCache(uint32_t handle) {
    FxObject* fx = fxFromHandle(handle);
    if (!fx) return;
    for (FxGeo* n = fx->nodes; n; n = n->next) fxGeoResetLighting(n);
}

void fxFreeDeferredLighting() {
    // Up to this call, pointers to a deleted effect's lighting stay readable; afterwards none may
    // be used.
    for (void* l : g.deferredLighting) std::free(l);
    g.deferredLighting.clear();
}

void fxEnableTimers(int on) { g.timers = on; }

// The result points into a static string and holds until the next call. Without a user folder it
// is empty, which fxFireTestFx takes as "no file".
const char* fxTestFxPath() {
    static std::string path;
    const std::string folder = settingsUserFolder();
    path = folder.empty() ? std::string() : folder + "/tfx.txt";
    return path.c_str();
}

uint32_t fxFireTestFx() {
    const char* path = fxTestFxPath();
    if (!*path) return 0;
    FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    char line[1001] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return 0;
    // fgets keeps the line ending, which would otherwise become part of the effect name.
    line[std::strcspn(line, "\r\n")] = 0;
    if (g.testFx) fxDelete(g.testFx, false);
    FxParams p;
    fxInitFxParams(&p);
    // Zero remains the position if the hook supplies none.
    Vec3 pos = {0, 0, 0};
    VTR_CALL_HOOK(g_hooks, playerPosition, pos);
    copyVec3(p.keys[0].matrix[3], pos);
    copyVec3(p.keys[1].matrix[3], pos);
    p.keys[1].matrix[3][1] += kTestFxRaise;
    p.keyCount = 2;
    g.testFx = fxCreate(&p, line);
    return g.testFx;
}

// Moves the selection one step towards the head, that is to the next newer effect. From the head
// it goes to nobody, and the call after that starts again at the tail.
void fxDebugSelectNext() {
    bool any = false;
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        if (!fx->debugSelected) continue;
        any = true;
        fx->debugSelected = 0;
        if (fx->prev) fx->prev->debugSelected = 2;  // handed on; settled below
    }
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        if (fx->debugSelected == 2) fx->debugSelected = 1;
    }
    if (!any) {
        FxObject* last = g.head;
        while (last && last->next) last = last->next;
        if (last) last->debugSelected = 1;
    }
}

void fxResetParticleHighWater() {
    for (FxObject* fx = g.head; fx; fx = fx->next) fx->particleHighWater = 0;
}

void fxUsageReport(char* out, int size) {
    if (!out || size <= 0) return;
    std::vector<std::pair<const char*, int>> counts;
    for (FxObject* fx = g.head; fx; fx = fx->next) {
        // Compares name pointers, so effects are counted together when they share one definition
        // record.
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == fx->info->name; });
        if (it == counts.end()) counts.push_back({fx->info->name, 1});
        else ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const int limit = std::min(size, 2000);
    int used = 0;
    out[0] = 0;
    for (size_t i = 0; i < counts.size() && i < 1000; ++i) {
        const int n = std::snprintf(out + used, size_t(limit - used), "%d%s \n", counts[i].second, counts[i].first);
        // The entry that does not fit is cut short but still terminated by snprintf, and the
        // report ends there.
        if (n < 0 || used + n >= limit) break;
        used += n;
    }
}

void fxDoneListAdd(int callerId) {
    // Each entry carries flag 8, so a query finds it with a mask of 8 or 12 but not with 4.
    if (g_done.size() < kDoneListMax) g_done.push_back({callerId, 8});
}

bool fxDoneListHas(int callerId, uint32_t flags) {
    for (const DoneEntry& e : g_done) {
        if (e.id == callerId && (e.flags & flags)) return true;
    }
    return false;
}

void fxDoneListClear() { g_done.clear(); }

int fxLiveCount() { return g.live; }
int fxPeakLiveCount() { return g.peak; }
int fxCreatedCount() { return g.created; }
int fxDeletedCount() { return g.deleted; }
void fxStatsReset() {
    g.created = g.deleted = 0;
    // Running effects still count, so the peak restarts at their number and not at zero.
    g.peak = g.live;
}
FxObject* fxFirst() { return g.head; }
void fxSetKillMode(int mode) {
    g.killMode = mode;
}

void fxEngineResetForTests() {
    // Deletion goes first, because it adds to the done list and the deferred lighting that the
    // next two calls empty.
    fxDeleteAll();
    fxDoneListClear();
    fxFreeDeferredLighting();
    fxEngineInitialize();
}

// Transposes the rotation and turns the negated position by it, which is an inverse just for
// matrices without scale or shear. The result is built aside, so out may be m itself.
void fxInvertRigidMat4(const Mat4 m, Mat4 out) {
    Mat4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    }
    Vec3 p;
    mulVecMat3(r, m[3], p);
    for (int i = 0; i < 3; ++i) r[3][i] = -p[i];
    fxCopyMat4(r, out);
}

int fxRand15() { return qrand(); }

// Both ends can occur: the lowest integer gives -1, and the highest rounds up to 2147483648 as a
// float and gives 1.
float fxRandSigned() { return float(int32_t(qrandU32())) * (1.f / 2147483648.f); }

// Doubles, clamps to 1..10 and rounds: 2.3 gives 4.6 and so 5, 0 gives 1, and 5 or more gives 10.
int fxPowerFromMagnitude(float x) { return int(std::clamp(2 * x, 1.f, 10.f) + 0.5f); }
