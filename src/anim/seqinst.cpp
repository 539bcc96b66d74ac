// Sequencer instances: pool, handles, loading, release, the body's FX, body shape, collision
// accessors and triggered moves.
#include "anim/seqinst.h"
#include "core/standin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdef.h"
#include "anim/seqmove.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "entity/entclientsvc.h"
#include "entity/entservices.h"
#include "system/error.h"
#include "system/rand.h"
#include "system/strprintf.h"

namespace {

constexpr char kWorldGroupFx[] = "HardCoded/WorldGroup/WorldGroup.fx";
// seqLoadInst asks for a world refresh when a dynamic library piece's group has both of these
// bits; one alone is not enough.
constexpr uint32_t kGroupFlagA = 0x40000, kGroupFlagB = 0x400000;

// Replaced as a whole by seqSetInstServices. A hook may be empty, so calls go through the hook
// macros or follow an installed test.
SeqInstServices g_svc{};
MemoryPool* g_pool = nullptr;
MemoryPool* g_lastBonesPool = nullptr;
// Counts loaded instances, not allocated ones: seqLoadInst raises it, and seqFreeInst lowers it
// only when a type was set.
int g_live = 0;
std::set<std::string> g_reloaded;   // sequencers already reloaded once, for the program's life

// The handle table: serial > 0 while the slot is live, negated once freed.
struct HandleSlot {
    int32_t serial;
    void* object;
};
std::vector<HandleSlot> g_handles;
// Indices of freed slots, taken from the back, so the slot freed last is the first to be used
// again.
std::vector<uint32_t> g_freeHandles;
// A handle is the serial above a 16-bit slot index: serial 3 in slot 5 gives 0x30005. Serials
// start at 1, so no live handle is 0 and 0 can mean "none".
constexpr uint32_t kHandleIndexBits = 16;
constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;

// What a costume part's FX was made with, to tell whether a new costume changes it.
struct CostumeFxRecord {
    // Own copies of the strings, so the comparison still works after the caller's costume part is
    // gone.
    std::string name, tex1, tex2, harness;
    std::vector<uint32_t> colors;
    // A running FX is updated in place only while this flag stays the same; otherwise addCostumeFx
    // makes the FX anew.
    bool tex2Flag1 = false;
};
// Kept beside the pooled record, by handle (the record itself is zeroed memory).
std::vector<std::vector<CostumeFxRecord>> g_costumeRecords;

// Grows the table on demand. Growth moves the entries, so a reference obtained earlier for another
// instance may dangle after this call.
std::vector<CostumeFxRecord>& costumeRecords(const SeqInst* inst) {
    const size_t i = inst->handle & kHandleIndexMask;
    if (g_costumeRecords.size() <= i) g_costumeRecords.resize(i + 1);
    return g_costumeRecords[i];
}

bool fxLive(int h) { return h && VTR_CALL_HOOK(g_svc, fxExists, h); }

// The type's sequencer type, with the side's prefix for a player's "male", "fem" or "huge" body.
void setMoveTypeName(SeqInst* inst, bool player, bool roreduzaro, bool villain) {
    // A player's "male" becomes "L_male" with both roreduzaro and villain, "P_male" with
    // roreduzaro alone, "V_male" with villain alone, and stays "male" with neither. Other bodies
    // and non-players keep the bare name, and a missing type gives an empty one.
    const char* base = inst->type && inst->type->sequencerType ? inst->type->sequencerType : "";
    const char* prefix = "";
    if (player && (nocase::equal(base, "male") || nocase::equal(base, "fem") || nocase::equal(base, "huge")))
        prefix = roreduzaro ? (villain ? "L_" : "P_") : villain ? "V_" : "";
    std::snprintf(inst->typeName, sizeof inst->typeName, "%s%.49s", prefix, base);
}
// The handle is zeroed even when no delete hook is installed, so killing the same slot twice does
// nothing the second time.
void fxKill(int* h, bool hard) {
    if (*h && VTR_HOOK_INSTALLED(g_svc, fxDelete)) g_svc.fxDelete(*h, hard);
    *h = 0;
}
int fxMake(const SeqFxParams& p) { return VTR_CALL_HOOK(g_svc, fxCreate, &p); }
// Asked after a failed creation: with FX switched off a zero handle is expected and is not
// reported as an error.
bool fxSwitchedOff() { return VTR_CALL_HOOK(g_svc, fxOff); }
bool emptyOrNone(const char* s) { return !s || !*s || nocase::equal(s, "none"); }

// Starts from zeroed parameters, so callers set only what differs. The name is stored as a
// pointer, and its string must live until fxMake has returned.
SeqFxParams bodyFx(SeqInst* inst, const char* name) {
    SeqFxParams p{};
    p.name = name;
    p.inst = inst;
    return p;
}

// Zeroes the handles but keeps the array and its size, so slots still match their entries. Freeing
// the array is up to the caller.
void killArray(int** arr, bool hard) {
    for (int i = 0; *arr && i < eaSize(arr); ++i) fxKill(&(*arr)[i], hard);
}

// Results longer than 511 characters are cut. All three strings are passed every time, and a
// format with fewer placeholders ignores the rest.
std::string strPrintf(const char* format, const char* a, const char* b = "", const char* c = "") {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

// Range test of a health FX entry: [min, max), or f = max at 1 or at 0.
bool inHealthRange(const HealthFx* h, float f) {
    // The half-open test keeps neighbouring ranges apart: with [0, 0.5) and [0.5, 1], a health of
    // 0.5 belongs to the second alone. The extra case lets full health match a range ending at 1,
    // and zero health match [0, 0], which would otherwise be empty.
    const float lo = h->range[0], hi = h->range[1];
    return (lo <= f && f < hi) || (f == hi && (hi == 1.0f || hi == 0.0f));
}

const char* pickBySeed(char** names, uint32_t seed) {
    // The same seed gives the same choice for the same list: seed 7 with three names takes index
    // 1. A null or empty list gives null, which callers treat as nothing to make.
    const int n = names ? eaSize(&names) : 0;
    return n ? names[seed % uint32_t(n)] : nullptr;
}

// Wears a group definition through the world-group FX.
int wearGroup(SeqInst* inst, const void* def) {
    SeqFxParams p = bodyFx(inst, kWorldGroupFx);
    p.worldGroup = def;
    p.staticLighting = inst->type && inst->type->staticLighting;
    int h = fxMake(p);
    if (!h) Errorf("Couldn't create hardcoded worldGroup fx. Old data?");
    return h;
}

const void* findLibraryPiece(const SeqInst* inst, const char* name) {
    const void* def = VTR_CALL_HOOK(g_svc, findGroupDef, name);
    if (!def)
        Errorf("The library piece %s is not loaded or doesn't exist, but the enttype %s wants to make it.", name,
               inst->type && inst->type->name ? inst->type->name : "");
    return def;
}

// Per-bone entry of a bone-scale table: the first position key of the bone's track.
bool tableEntry(const SkeletonAnimTrack* table, int bone, Vec3 out) {
    const BoneAnimTrack* t = table ? animFindTrackInSkeleton(table, bone) : nullptr;
    // On failure the output stays unwritten, so callers must test the result and leave the bone at
    // scale 1.
    if (!t || !t->posCount) return false;
    animGetBasePosition(t, out);
    return true;
}

// Scales one bone with a separate input per axis, so a single bone can take one axis from the
// skinny table and another from the fat one.
void scaleFromTable(SeqInst* inst, int bone, const Vec3 inputs) {
    for (int c = 0; c < 3; ++c) {
        float v = inputs[c] < -1 ? -1 : inputs[c] > 1 ? 1 : inputs[c];
        const SkeletonAnimTrack* table = v < 0 ? inst->skinnyTable : v > 0 ? inst->fatTable : nullptr;
        Vec3 e;
        // Blends from 1 towards the table entry by the input's size: an entry of 1.4 at input 0.5
        // gives 1 + 0.4 * 0.5 = 1.2. Input 0, a missing table or a bone without a track gives 1.
        inst->boneScales[bone][c] = tableEntry(table, bone, e) ? 1 + (e[c] - 1) * std::fabs(v) : 1.0f;
    }
}

// In the costume screens, shape changes meant for the controlled entity go to the camera's
// instance instead. Callers must work on the returned instance from then on; without a camera
// instance it is the one passed in.
SeqInst* previewTarget(SeqInst* inst) {
    if (VTR_CALL_HOOK(g_svc, inCostumeScreens) && VTR_HOOK_INSTALLED(g_svc, isControlled) && inst->entity &&
        g_svc.isControlled(inst->entity) && VTR_HOOK_INSTALLED(g_svc, cameraInst)) {
        if (SeqInst* cam = g_svc.cameraInst()) return cam;
    }
    return inst;
}

void worldPos(const GfxNode* node, Vec3 out) {
    Mat4 m;
    gfxTreeFindWorldSpaceMat(node, m);
    copyVec3(out, m[3]);
}

// Closest points of two segments p + s d1 (s in [0,1]) and q + t d2.
float segSegDistance(const Vec3 p, const Vec3 d1, const Vec3 q, const Vec3 d2, Vec3 onSecond) {
    Vec3 r;
    subVec3(p, q, r);
    const float a = dotVec3(d1, d1), e = dotVec3(d2, d2), f = dotVec3(d2, r);
    float s = 0, t = 0;
    // Segments shorter than about 1e-6 count as points, which avoids dividing by their squared
    // length. With two points, s and t both stay 0.
    if (a <= 1e-12f && e <= 1e-12f) {
    } else if (a <= 1e-12f) {
        t = std::fmin(std::fmax(f / e, 0.0f), 1.0f);
    } else {
        const float c = dotVec3(d1, r);
        if (e <= 1e-12f) {
            s = std::fmin(std::fmax(-c / a, 0.0f), 1.0f);
        } else {
            const float b = dotVec3(d1, d2), denom = a * e - b * b;
            // The denominator is zero for parallel segments. Any s would then do as a start, so 0
            // is taken and t is worked out from it.
            s = denom != 0 ? std::fmin(std::fmax((b * f - c * e) / denom, 0.0f), 1.0f) : 0.0f;
            // The t that suits s may lie beyond the second segment; it is then clamped and s is
            // solved again for that end. With p at the origin, d1 = (2,0,0), q = (3,1,0) and d2 =
            // (0,2,0), s clamps from 1.5 to 1, t comes to -0.5 and becomes 0, s stays 1, and the
            // distance is the square root of 2.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::fmin(std::fmax(-c / a, 0.0f), 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::fmin(std::fmax((b - c) / a, 0.0f), 1.0f);
            }
        }
    }
    Vec3 c1, c2, d;
    scaleAddVec3(p, s, d1, c1);
    scaleAddVec3(q, t, d2, c2);
    copyVec3(onSecond, c2);
    subVec3(c1, c2, d);
    return lengthVec3(d);
}

}  // namespace

// Null takes all hooks out again.
void seqSetInstServices(const SeqInstServices* s) { g_svc = s ? *s : SeqInstServices{}; }
const SeqInstServices& seqInstServices() { return g_svc; }

// ---- Handles ----

uint32_t seqHandleAssign(void* object) {
    uint32_t index;
    if (!g_freeHandles.empty()) {
        index = g_freeHandles.back();
        g_freeHandles.pop_back();
    } else {
        // Stops at 65535 slots, so the highest index is 0xFFFE and still fits the handle's 16
        // index bits.
        if (g_handles.size() >= kHandleIndexMask) return 0;
        g_handles.push_back({0, nullptr});
        index = uint32_t(g_handles.size() - 1);
    }
    HandleSlot& slot = g_handles[index];
    // A new slot goes from 0 to 1; a freed one holding -3 goes to 4, so handles to its former
    // object no longer match.
    int32_t serial = slot.serial < 0 ? -slot.serial + 1 : slot.serial + 1;
    // Keeps the serial within 15 bits and skips 0, which would make a handle look like "none" or a
    // dead slot.
    if (serial > 0x7FFF) serial = 1;
    slot.serial = serial;
    slot.object = object;
    return (uint32_t(serial) << kHandleIndexBits) | index;
}

void* seqHandleLookup(uint32_t handle) {
    const uint32_t index = handle & kHandleIndexMask;
    if (index >= g_handles.size()) return nullptr;
    const HandleSlot& slot = g_handles[index];
    // Handle 0 fails here even though it names slot 0, because a live serial is at least 1. A
    // freed slot fails on its negative serial.
    return slot.serial > 0 && uint32_t(slot.serial) == handle >> kHandleIndexBits ? slot.object : nullptr;
}

void seqHandleInvalidate(uint32_t handle) {
    const uint32_t index = handle & kHandleIndexMask;
    // A handle that is stale or already invalidated is ignored. Otherwise its index could enter
    // the free list twice and be given to two objects.
    if (!seqHandleLookup(handle)) return;
    g_handles[index].serial = -g_handles[index].serial;
    g_handles[index].object = nullptr;
    g_freeHandles.push_back(index);
}

// ---- Random draws ----

int seqRandStep(uint32_t* state) { return qrandState15(state); }

// Advances the caller's state by one step and reads it as a signed number over 2^31, giving a
// value from -1 to 1. State 0 becomes 2531011, which yields about 0.0012. The same start state
// repeats the same draws.
float seqRandSigned(uint32_t* state) {
    *state = *state * 214013u + 2531011u;
    return float(int32_t(*state)) * (1.0f / 2147483648.0f);
}

// ---- Instances ----

void seqInitSeqMemPool() {
    // seqAllocInst calls this every time, so an existing pool must be left alone.
    if (g_pool) return;
    g_pool = createMemoryPool("seqInitSeqMemPool", __FILE__, __LINE__);
    initMemoryPool(g_pool, sizeof(SeqInst), kSeqInstPoolChunk);
}

// Makes an instance with its root node and handle but no type. It is not counted as live and
// cannot be animated until seqLoadInst has run on it.
SeqInst* seqAllocInst(GfxNode* parent) {
    seqInitSeqMemPool();
    memPoolLockGlobal();
    SeqInst* inst = static_cast<SeqInst*>(mpAlloc(g_pool));
    memPoolUnlockGlobal();
    // The later steps and the release code rely on null arrays and zero FX handles meaning
    // "nothing here".
    std::memset(inst, 0, sizeof *inst);
    inst->tieCounter = uint8_t(randCrt());
    GfxTree* tree = gfxTreeCharacters();
    GfxNode* root = gfxTreeAllocNode(tree->pool);
    gfxTreeInsertNode(root, &tree->root, &tree->tail, parent);
    identityMat4(root->mat);
    inst->gfxRoot = root;
    // Kept beside the pointer so that seqFreeInst can tell whether the node is still the same one
    // before deleting it.
    inst->gfxRootId = root->id;
    inst->handle = seqHandleAssign(inst);
    // Bone searches compare a node's owner with this handle to tell the body's own nodes from
    // others hanging in the same tree.
    root->owner = inst->handle;
    inst->cycleSeed = kSeqCycleSeedStart;
    for (uint32_t& w : inst->rendererWords) w = 255;
    std::memset(inst->boneColors, 255, sizeof inst->boneColors);
    inst->sizeFactor = 1;
    // Means no health pass has run yet: continuing FX then start, but one-shot FX do not.
    inst->lastHealth = -1;
    // The cleared memory would otherwise leave every bone at scale 0.
    seqResetBoneScales(inst);
    return inst;
}

void seqAllocLastBoneTransforms(SeqInst* inst) {
    // Made on first demand; a repeated call keeps the existing transforms.
    if (!inst || inst->lastBones) return;
    if (!g_lastBonesPool) {
        g_lastBonesPool = createMemoryPool("LastBoneTransforms", __FILE__, __LINE__);
        initMemoryPool(g_lastBonesPool, sizeof(LastBoneTransforms), kLastBoneTransformsChunk);
    }
    inst->lastBones = static_cast<LastBoneTransforms*>(mpAlloc(g_lastBonesPool));
    std::memset(inst->lastBones, 0, sizeof *inst->lastBones);
    // Turns the zeroed quaternions into identity rotations.
    for (Quat& q : inst->lastBones->rot) q[3] = 1;
}

SeqInstStats& seqInstStats() {
    static SeqInstStats stats{};
    return stats;
}

// Fills an allocated instance from its entity type; seqReloadInst uses it again on a live one. The
// type comes first because the move type name, sizes, sequencer, bone tables and FX are all read
// from it.
void seqLoadInst(SeqInst* inst, const char* typeName, bool rebindWinds, uint32_t seed, Entity* e) {
    if (!inst) return;
    ++seqInstStats().loadCalls;
    inst->entity = e;
    const EntType* type = typeName ? entTypeFind(typeName) : nullptr;
    // An unknown or null type name is reported and replaced by "male". Without even that type the
    // program cannot go on.
    if (!type) {
        Errorf("SEQ: !!!Bad ent_type!! %s  Using MALE instead", typeName ? typeName : "");
        type = entTypeFind("male");
        if (!type) FatalErrorf("Error loading the entType file %s.  The sequencer %s doesn't exist or can't be loaded.", "male", "");
    }
    inst->type = type;

    // The name by which move types are chosen, with the side's prefix for player bodies.
    const bool player = e && VTR_CALL_HOOK(g_svc, entityIsPlayer, e);
    const int progress = e && VTR_HOOK_INSTALLED(g_svc, entityRoreduzaro) ? g_svc.entityRoreduzaro(e) : 0;
    const bool villain = e && VTR_CALL_HOOK(g_svc, entityVillain, e);
    setMoveTypeName(inst, player, progress == 1 || progress == 2, villain);

    const int healthCount = type->healthFx ? eaSize(&type->healthFx) : 0;
    // This frees the handle arrays, not the FX behind them. On a reload seqFreeGfx must already
    // have killed those, or their handles would be lost.
    eaiDestroy(&inst->healthFx);
    eaiDestroy(&inst->healthPieceFx);
    if (healthCount) {
        eaiSetSize(&inst->healthFx, healthCount);
        eaiSetSize(&inst->healthPieceFx, healthCount);
    }

    // A zero on any axis of the maximum means the type has no size range, and its plain scale is
    // used.
    const bool fixed = type->geomScaleMax[0] == 0 || type->geomScaleMax[1] == 0 || type->geomScaleMax[2] == 0;
    if (fixed) {
        copyVec3(inst->geomScale, type->geomScale);
    } else {
        uint32_t s = seed;
        // One draw serves all three axes, so they move together within their ranges. With scale 1,
        // maximum 1.2 and a draw of 0.5, the axis gets 1.1. The draw works on a copy, leaving the
        // seed as it was for the bone scales.
        const float r = std::fabs(seqRandSigned(&s));
        for (int c = 0; c < 3; ++c) inst->geomScale[c] = type->geomScale[c] + r * (type->geomScaleMax[c] - type->geomScale[c]);
    }
    // The inverse of the second axis: a scale of 2 gives 0.5. Zero is replaced by 1 to avoid the
    // division.
    inst->sizeFactor = inst->geomScale[1] != 0 ? 1 / inst->geomScale[1] : 1.0f;

    inst->info = seqFindSeqInfo(type->sequencer ? type->sequencer : "");
    // Move 0 is set a few steps below, so a sequencer without moves cannot be used.
    if (!inst->info || !inst->info->moves || !eaSize(&inst->info->moves))
        FatalErrorf("Error loading the entType file %s.  The sequencer %s doesn't exist or can't be loaded.",
                    type->fileName ? type->fileName : type->name, type->sequencer ? type->sequencer : "");

    // Forgets the health from before a reload, so the next health pass starts the entries in range
    // again.
    inst->lastHealth = -1;
    copyVec3(inst->baseGeomScale, inst->geomScale);
    if (rebindWinds) seqBindWinds();

    seqClearAllStates(inst->state);
    inst->anim.prevFrame = 0;
    seqSetMoveImmediate(0, inst, 0, true);

    // Needs the type, and must follow the choice of seed; it also sets the first body shape from
    // the tables it loads.
    seqLoadBoneScaleTables(inst, seed);
    inst->rendererFactors[0] = inst->rendererFactors[1] = 1;
    seqAttachAnimations(inst, false);

    // Runs from the last entry to the first, skipping empty names. Only created FX are stored, so
    // positions in typeFx need not match those in the type's list.
    for (int i = type->fx ? eaSize(&type->fx) - 1 : -1; i >= 0; --i) {
        const char* name = type->fx[i];
        if (!name || !*name) continue;
        const int h = seqCreateTypeFx(inst, name, e);
        if (h) eaiPush(&inst->typeFx, h);
        else if (!fxSwitchedOff()) Errorf("Failed to make %s ", name);
    }

    ++g_live;
    seqCreateLibraryPieces(inst, e);
    // Has to follow seqCreateLibraryPieces, which sets libraryPiece.
    if ((type->flags & kEntTypeUseDynamicLibraryPiece) && inst->libraryPiece && VTR_HOOK_INSTALLED(g_svc, groupDefFlags)) {
        const uint32_t f = g_svc.groupDefFlags(inst->libraryPiece);
        if ((f & kGroupFlagA) && (f & kGroupFlagB) && VTR_HOOK_INSTALLED(g_svc, worldRefresh)) g_svc.worldRefresh();
    }
}

SeqInst* seqCreateInst(GfxNode* parent, const char* typeName, uint32_t seed, Entity* e) {
    SeqInst* inst = seqAllocInst(parent);
    // Winds are not bound again for a new instance; that is left to the first reload of a
    // sequencer.
    seqLoadInst(inst, typeName, false, seed, e);
    return inst;
}

int seqCreateTypeFx(SeqInst* inst, const char* name, Entity* e) {
    SeqFxParams p = bodyFx(inst, name);
    p.playerFx = e && VTR_CALL_HOOK(g_svc, isControlled, e);
    return fxMake(p);
}

// Kills the body's FX but leaves the instance usable, so a reload can fill it again. Costume FX
// either stay or are killed hard, whatever the hard argument says.
void seqFreeGfx(SeqInst* inst, bool keepCostumeFx, bool hard) {
    if (!inst) return;
    killArray(&inst->typeFx, hard);
    eaiDestroy(&inst->typeFx);
    if (!keepCostumeFx) seqDelCostumeFx(inst, 0);
    for (int i = 0; i < kSeqConstantFxSlots; ++i) fxKill(&inst->fx[i], hard);
    // These slots hold FX handles. The water volume slot holds a state number instead and must not
    // be passed to fxKill.
    fxKill(&inst->fx[kSeqFxLibraryPiece], hard);
    fxKill(&inst->fx[kSeqFxRipple], hard);
    fxKill(&inst->fx[kSeqFxOnClick], hard);
    killArray(&inst->healthFx, hard);
    killArray(&inst->healthPieceFx, hard);
    // The id shows whether the pointer still means the node this instance made; a node that was
    // freed and reused is left alone.
    if (inst->extraNode && inst->extraNode->id == inst->extraNodeId) gfxTreeDelete(inst->extraNode);
    inst->extraNode = nullptr;
}

// Releases everything the instance owns and returns null, so a caller can clear its pointer in the
// same statement. Null is accepted.
SeqInst* seqFreeInst(SeqInst* inst) {
    if (!inst) return nullptr;
    ++seqInstStats().freeCalls;
    if (inst->lastBones) mpFree(g_lastBonesPool, inst->lastBones);
    inst->lastBones = nullptr;
    seqFreeGfx(inst, false, true);
    for (void*& b : inst->boneBuffers) {
        // Bone buffers go back through the renderer's hook when it is installed, and otherwise to
        // the entity code's own release.
        if (b && VTR_HOOK_INSTALLED(g_svc, releaseVertexColors)) g_svc.releaseVertexColors(b);
        else entFreeDrawBuffer(b);
        b = nullptr;
    }
    // Records are found by handle index, so they must go before the instance is zeroed, and before
    // another instance gets the slot and would inherit them.
    costumeRecords(inst).clear();
    // From here on lookups of the handle give null, before the memory behind it returns to the
    // pool.
    seqHandleInvalidate(inst->handle);
    eaiDestroy(&inst->healthFx);
    eaiDestroy(&inst->healthPieceFx);
    killArray(&inst->costumeFx, true);
    eaiDestroy(&inst->costumeFx);
    if (inst->gfxRoot && inst->gfxRoot->id == inst->gfxRootId) gfxTreeDelete(inst->gfxRoot);
    // An instance that was allocated but never loaded was never counted.
    if (inst->type) --g_live;
    std::memset(inst, 0, sizeof *inst);
    memPoolLockGlobal();
    mpFree(g_pool, inst);
    memPoolUnlockGlobal();
    return nullptr;
}

int seqReloadInst(SeqInst* inst, uint32_t seed, Entity* e) {
    if (!inst || !inst->type) return 1;
    const EntType* type = inst->type;
    const std::string seqName = inst->info && inst->info->name ? inst->info->name : "";
    // True the first time this sequencer name is reloaded. Winds are bound again just then, not
    // for each further instance sharing the sequencer.
    const bool first = g_reloaded.insert(seqName).second;
    consolePrintf("...reloading %s ", type->name ? type->name : "");
    // Costume FX stay alive across the reload, and their records with them, so the next
    // addCostumeFx can still compare.
    seqFreeGfx(inst, true, false);
    // seqLoadInst will count the instance again, so it is taken off first.
    if (inst->type) --g_live;
    seqLoadInst(inst, type->name, first, seed, e);
    return 1;
}

int seqLiveInstCount() { return g_live; }

// ---- Costume FX ----

const char* seqCapeHarnessName(const char* geometry, const char* cape, const char* const* links, int count,
                               bool (*exists)(const char* cape, const char* name)) {
    // Without a cape there is nothing to hang, and a geometry starting with "geo_" is already a
    // full model name; both are returned unchanged.
    if (!cape || (geometry && nocase::startsWith(geometry, "geo_"))) return geometry;
    const bool bare = emptyOrNone(geometry);
    std::string name;
    // Tries the links in order and stops at the first harness that exists. Link "Tight" with
    // geometry "Large" gives "Geo_CapeHarness_Tight_Large", and with no geometry
    // "Geo_CapeHarness_Tight". When none exists, the last name tried is kept.
    for (int i = 0; i < count; ++i) {
        name = bare ? strPrintf("Geo_CapeHarness_%s", links[i]) : strPrintf("Geo_CapeHarness_%s_%s", links[i], geometry);
        if (exists && exists(cape, name.c_str())) break;
    }
    // The cached copy outlives the local string. With no links at all the geometry comes back as
    // it was.
    return name.empty() ? geometry : stringCacheAdd(name.c_str());
}

// Hands over the costume FX that the costume service wants kept, with their records, so they
// continue on the new instance instead of starting again. Returns how many moved.
int seqMoveKeptCostumeFx(SeqInst* from, SeqInst* to) {
    bool (*kept)(int part) = VTR_HOOK_MEMBER(entSvcCostume(), partFxKept);
    if (!from || !to || from == to || !kept) return 0;
    costumeRecords(from);
    costumeRecords(to);  // both entries exist before either is held: the table may grow
    std::vector<CostumeFxRecord>& had = costumeRecords(from);
    std::vector<CostumeFxRecord>& has = costumeRecords(to);
    int moved = 0;
    for (int part = 0; part < eaSize(&from->costumeFx); ++part) {
        int& slot = from->costumeFx[part];
        if (!slot || !kept(part)) continue;
        if (eaSize(&to->costumeFx) <= part) eaiSetSize(&to->costumeFx, part + 1);
        if (int(has.size()) <= part) has.resize(size_t(part) + 1);
        // Whatever the target wore in that part is killed first, or its handle would be lost.
        fxKill(&to->costumeFx[part], true);
        to->costumeFx[part] = slot;
        has[size_t(part)] = size_t(part) < had.size() ? had[size_t(part)] : CostumeFxRecord{};
        // Emptied so that freeing the old instance does not kill the FX that now belongs to the
        // new one.
        slot = 0;
        ++moved;
    }
    // The slots only hold handles; the FX system must also be told which instance its FX now
    // follow.
    if (moved && VTR_HOOK_INSTALLED(g_svc, fxMoveToSeq)) g_svc.fxMoveToSeq(from->handle, to->handle);
    return moved;
}

// Works out the prefixed move type name again and tells whether it changed. An instance without a
// type gives false.
bool seqSetPlayerType(SeqInst* inst, int playerType, bool roreduzaro, bool isPlayer) {
    if (!inst || !inst->type) return false;
    char before[sizeof inst->typeName];
    std::memcpy(before, inst->typeName, sizeof before);
    setMoveTypeName(inst, isPlayer, roreduzaro, playerType == 1);
    return std::strcmp(before, inst->typeName) != 0;
}

// Brings one costume part's FX in line with the part. Returns 1 only when a new FX was created;
// unchanged, updated, removed, hidden and failed parts all give 0.
int addCostumeFx(SeqInst* inst, const SeqCostumePartFx* part, int index, bool hidden, Entity* e) {
    if (!inst) {
        Errorf("addCostumeFx called on garbage entity");
        return 0;
    }
    if (!part || index < 0) return 0;
    if (eaSize(&inst->costumeFx) <= index) eaiSetSize(&inst->costumeFx, index + 1);
    std::vector<CostumeFxRecord>& records = costumeRecords(inst);
    if (int(records.size()) <= index) records.resize(size_t(index) + 1);
    // An empty name or "none" takes the part's FX off.
    const bool removal = emptyOrNone(part->fxName);

    // A part whose FX makes a cape hangs it on the harness model its chest links to.
    const char* cape = !removal && VTR_HOOK_INSTALLED(g_svc, fxCapeName) ? g_svc.fxCapeName(part->fxName) : nullptr;
    const char* const* links = nullptr;
    const int linkCount = cape && VTR_HOOK_INSTALLED(g_svc, chestGeoLinks) ? g_svc.chestGeoLinks(e, &links) : 0;
    const char* harness = seqCapeHarnessName(part->geometry, cape, links, linkCount, g_svc.capeHarnessExists);

    CostumeFxRecord want;
    want.name = part->fxName ? part->fxName : "";
    want.tex1 = part->texture1 ? part->texture1 : "";
    want.tex2 = part->texture2 ? part->texture2 : "";
    want.harness = harness ? harness : "";
    want.tex2Flag1 = part->texture2Flag1;
    for (int i = 0; i < part->colorCount && part->colors; ++i) {
        uint32_t c;
        // Each colour's four bytes are packed into one number, so whole colour lists compare with
        // a single ==.
        std::memcpy(&c, part->colors[i], 4);
        want.colors.push_back(c);
    }

    SeqFxParams p = bodyFx(inst, part->fxName);
    p.colorCount = part->colorCount;
    p.colors = part->colors;
    p.texture1 = part->texture1;
    p.texture2 = part->texture2;
    p.geometry = harness;
    p.playerFx = e && VTR_CALL_HOOK(g_svc, isControlled, e);

    // These references hold because both arrays were grown above; nothing below may resize them.
    int& slot = inst->costumeFx[index];
    CostumeFxRecord& have = records[size_t(index)];
    // A live FX of the same name and harness is left running if colours and textures match. If
    // those alone differ, it is updated in place. A new name or harness falls through and replaces
    // it.
    if (!removal && !hidden && fxLive(slot) && nocase::equal(have.name.c_str(), want.name.c_str())) {
        if (have.harness == want.harness) {
            if (have.colors == want.colors && have.tex1 == want.tex1 && have.tex2 == want.tex2) return 0;
            if (have.tex2Flag1 == want.tex2Flag1 && VTR_HOOK_INSTALLED(g_svc, fxUpdateParams)) {
                g_svc.fxUpdateParams(slot, &p);
                have = want;
                return 0;
            }
        }
    }
    fxKill(&slot, true);
    // Cleared together with the slot, so a removed, hidden or failed part leaves no record
    // claiming that an FX is there.
    have = CostumeFxRecord{};
    if (removal || hidden) return 0;
    slot = fxMake(p);
    if (!slot) {
        if (!fxSwitchedOff()) Errorf("Failed to make %s ", part->fxName);
        return 0;
    }
    have = want;
    return 1;
}

// Kills the parts from the given index on and shortens both the handles and their records to
// match. A negative index counts as 0, which clears them all.
void seqDelCostumeFx(SeqInst* inst, int from) {
    if (!inst || !inst->costumeFx) return;
    if (from < 0) from = 0;
    for (int i = eaSize(&inst->costumeFx) - 1; i >= from; --i) fxKill(&inst->costumeFx[i], true);
    if (eaSize(&inst->costumeFx) > from) eaiSetSize(&inst->costumeFx, from);
    std::vector<CostumeFxRecord>& records = costumeRecords(inst);
    if (int(records.size()) > from) records.resize(size_t(from));
}

// ---- Health FX and library pieces ----

void seqManageHealthFx(SeqInst* inst, float f, uint32_t seed) {
    if (!inst || !inst->type) return;
    // Set anew on each pass from the entries now in range, so it lifts when health leaves a range
    // that had turned collision off.
    inst->healthNoCollision = 0;
    HealthFx** list = inst->type->healthFx;
    const int n = list ? eaSize(&list) : 0;
    // The arrays run parallel to the type's list and only grow here, which keeps handles already
    // running.
    if (eaSize(&inst->healthFx) < n) eaiSetSize(&inst->healthFx, n);
    if (eaSize(&inst->healthPieceFx) < n) eaiSetSize(&inst->healthPieceFx, n);
    for (int i = 0; i < n; ++i) {
        const HealthFx* h = list[i];
        if (!inHealthRange(h, f)) {
            fxKill(&inst->healthFx[i], false);
            fxKill(&inst->healthPieceFx[i], false);
            continue;
        }
        if (h->flags & kHealthFxNoCollision) inst->healthNoCollision = 1;
        // FX start on entering a range. With ranges [0, 0.5) and [0.5, 1], going from 0.8 to 0.4
        // ends the second entry's FX and starts the first's; going on to 0.3 starts nothing.
        if (inHealthRange(h, inst->lastHealth)) continue;   // already inside: nothing starts again
        // On the first pass after loading the body did not just change, so the one-shot FX is
        // skipped and the continuing one still starts.
        if (inst->lastHealth != -1) {
            if (const char* name = pickBySeed(h->oneShotFx, seed)) fxMake(bodyFx(inst, name));
        }
        if (const char* name = pickBySeed(h->continuingFx, seed)) {
            fxKill(&inst->healthFx[i], false);
            inst->healthFx[i] = fxMake(bodyFx(inst, name));
        }
        if (const char* name = pickBySeed(h->libraryPieces, seed)) {
            if (const void* def = findLibraryPiece(inst, name)) {
                fxKill(&inst->healthPieceFx[i], false);
                inst->healthPieceFx[i] = wearGroup(inst, def);
            }
        }
    }
    // Must come after the loop, as every entry compares against the previous value.
    inst->lastHealth = f;
}

void seqUpdateHealthFx(Entity* e, SeqInst* inst) {
    if (!inst || !inst->type || !inst->type->healthFx || !eaSize(&inst->type->healthFx) || fxSwitchedOff()) return;
    float f = 1;
    // An entity whose health cannot be read is treated as being at full health, and anything a
    // failed call wrote is overwritten.
    if (!VTR_HOOK_INSTALLED(g_svc, entityHealth) || !g_svc.entityHealth(e, &f)) f = 1;
    seqManageHealthFx(inst, f, VTR_CALL_HOOK(g_svc, entitySeed, e));
}

const char* seqFindHealthLibraryPiece(const SeqInst* inst, uint32_t seed) {
    if (!inst || !inst->type || !inst->type->healthFx) return nullptr;
    const HealthFx* found = nullptr;
    for (int i = 0; i < eaSize(&inst->type->healthFx); ++i) {
        const HealthFx* h = inst->type->healthFx[i];
        // Looks for an entry reaching full health that lists library pieces; when several do, the
        // last one wins.
        if (h->range[1] > 0.99999f && h->libraryPieces && eaSize(&h->libraryPieces)) found = h;
    }
    return found ? pickBySeed(found->libraryPieces, seed) : nullptr;
}

void seqCreateLibraryPieces(SeqInst* inst, Entity* e) {
    if (!inst || !inst->type) return;
    // The piece's name comes from the entity itself for dynamic types, and otherwise from the
    // full-health entry of the type.
    const bool dynamic = inst->type->flags & kEntTypeUseDynamicLibraryPiece;
    const char* name = dynamic ? (VTR_HOOK_INSTALLED(g_svc, entityLibraryPiece) && e ? g_svc.entityLibraryPiece(e) : nullptr)
                               : seqFindHealthLibraryPiece(inst, VTR_HOOK_INSTALLED(g_svc, entitySeed) && e ? g_svc.entitySeed(e) : 0);
    if (!name || !*name) return;
    const void* def = findLibraryPiece(inst, name);
    if (!def) return;
    // Only the dynamic piece is worn here. A health piece is just noted in libraryPiece, since
    // seqManageHealthFx wears it while its range applies.
    if (dynamic) {
        fxKill(&inst->fx[kSeqFxLibraryPiece], true);
        inst->fx[kSeqFxLibraryPiece] = wearGroup(inst, def);
    }
    inst->libraryPiece = def;
    if (e && VTR_HOOK_INSTALLED(g_svc, freeEntityCollision)) g_svc.freeEntityCollision(e);
}

// ---- Water ----

namespace {
struct WaterVolume {
    int state;
    const char* folder;
};
// The order is a priority: seqUpdateWaterFx takes the first volume whose state is set.
constexpr WaterVolume kVolumes[] = {
    {kStateInWater, "water"}, {kStateInLava, "lava"}, {kStateInSewerWater, "sewerwater"}, {kStateInRedWater, "redwater"},
};
// The effect's name serves as both folder and file: lava with "Ripple" gives
// "Volumes/lava/Ripple/Ripple.fx". A state not in the table gives an empty name.
std::string volumeFx(int state, const char* what) {
    for (const WaterVolume& v : kVolumes) {
        if (v.state == state) return strPrintf("Volumes/%s/%s/%s.fx", v.folder, what, what);
    }
    return {};
}
// Deep-splash noted, by handle index (the slot table holds only handles and the volume).
std::vector<uint8_t> g_deepDone;
// Needs no clearing when a handle slot is reused: a new instance starts outside any volume, and
// entering one resets the mark.
uint8_t& deepDone(const SeqInst* inst) {
    const size_t i = inst->handle & kHandleIndexMask;
    if (g_deepDone.size() <= i) g_deepDone.resize(i + 1);
    return g_deepDone[i];
}
int splash(SeqInst* inst, int state, const char* what, const Vec3 pos, const Vec3 vel, float power, bool follow) {
    const std::string name = volumeFx(state, what);
    SeqFxParams p = bodyFx(inst, name.c_str());
    Vec3 at;
    copyVec3(at, pos);
    // One-time splashes are placed ahead of the body by twice its horizontal velocity: at x = 10
    // moving 1 along x, the splash lands at 12. Height is untouched, and the ripple starts at the
    // body's own position.
    if (!follow) {
        at[0] += 2 * vel[0];
        at[2] += 2 * vel[2];
    }
    p.position = &at;
    p.power = power;
    return fxMake(p);
}
}  // namespace

void seqUpdateWaterFx(const Vec3 vel, SeqInst* inst, const Vec3 pos, const Vec3 prevPos) {
    if (!inst || !inst->type) return;
    int volume = 0;
    for (const WaterVolume& v : kVolumes) {
        if (seqGetState(inst->state, v.state)) {
            volume = v.state;
            break;
        }
    }
    const int flags = inst->type->flags;
    const bool noShallow = flags & kEntTypeNoShallowSplash;
    // Needs every bit of the deep-splash mask to be set, not just one of them.
    const bool noDeep = (flags & kEntTypeNoDeepSplash) == kEntTypeNoDeepSplash;
    const int old = inst->fx[kSeqFxWaterVolume];
    // Covers entering, leaving and passing straight from one volume to another. The slot keeps the
    // volume's state number, with 0 for none.
    if (volume != old) {
        fxKill(&inst->fx[kSeqFxRipple], false);
        if (old && !noShallow) {
            SeqFxParams p = bodyFx(inst, nullptr);
            const std::string name = volumeFx(old, "ExitDrops");
            p.name = name.c_str();
            Vec3 at;
            // The drops appear where the body was before it left the volume, not where it is now.
            copyVec3(at, prevPos);
            p.position = &at;
            fxMake(p);
        }
        inst->fx[kSeqFxWaterVolume] = volume;
        deepDone(inst) = 0;
        if (volume && !noShallow) {
            inst->fx[kSeqFxRipple] = splash(inst, volume, "Ripple", pos, vel, 0, true);
            // The splash is as strong as the downward speed: a vertical velocity of -3 gives 3,
            // and rising gives 0.
            splash(inst, volume, "ShallowSplash", pos, vel, vel[1] < 0 ? -vel[1] : 0, false);
        }
    }
    // Types without a shallow splash but with a deep one show the ripple only while deep.
    if (volume && noShallow && !noDeep) {
        const bool deep = seqGetState(inst->state, kStateInDeep);
        if (!deep) fxKill(&inst->fx[kSeqFxRipple], false);
        else if (!inst->fx[kSeqFxRipple]) inst->fx[kSeqFxRipple] = splash(inst, volume, "Ripple", pos, vel, 0, true);
    }
    // Fires once per stay in a volume. Wading out to the shallows and back does not repeat it, and
    // a change of volume resets the mark.
    if (volume && seqGetState(inst->state, kStateInDeep) && !deepDone(inst)) {
        deepDone(inst) = 1;
        if (!noDeep) splash(inst, volume, "DeepSplash", pos, vel, std::fabs(vel[1]), false);
    }
    if (inst->fx[kSeqFxRipple]) {
        if (fxLive(inst->fx[kSeqFxRipple])) {
            VTR_CALL_HOOK(g_svc, fxMove, inst->fx[kSeqFxRipple], pos);
        } else {
            // The ripple has ended by itself, so its handle is dropped rather than moved.
            inst->fx[kSeqFxRipple] = 0;
        }
    }
}

void seqSetOnClickFx(SeqInst* inst, Entity* e) {
    if (!inst || !inst->type) return;
    // The old FX goes even when the type has none to replace it.
    fxKill(&inst->fx[kSeqFxOnClick], false);
    if (inst->type->onClickFx && *inst->type->onClickFx) inst->fx[kSeqFxOnClick] = seqCreateTypeFx(inst, inst->type->onClickFx, e);
}

// ---- Body shape ----

void seqResetBoneScales(SeqInst* inst) {
    for (Vec3& s : inst->boneScales) setVec3(s, 1, 1, 1);
}

void seqLoadBoneScaleTables(SeqInst* inst, uint32_t seed) {
    if (!inst || !inst->type) return;
    const char* requester = inst->type->fileName ? inst->type->fileName : "";
    inst->fatTable = inst->type->boneScaleFat && *inst->type->boneScaleFat
                         ? animGetAnimTrack(inst->type->boneScaleFat, kAnimLoadPrivate, requester) : nullptr;
    inst->skinnyTable = inst->type->boneScaleSkinny && *inst->type->boneScaleSkinny
                            ? animGetAnimTrack(inst->type->boneScaleSkinny, kAnimLoadPrivate, requester) : nullptr;
    uint32_t s = seed;
    // Runs after both tables are set, because the sign of the value picks between them. Types
    // without random scaling get 0, which leaves each bone at 1.
    seqSetBoneScale(inst, inst->type->randomBoneScale ? seqRandSigned(&s) : 0.0f);
}

// Applies one value to the whole body: negative uses the skinny table, positive the fat one. At
// -0.5, an entry of 0.8 gives 1 - 0.2 * 0.5 = 0.9. Bones without an entry keep the 1 set by the
// reset.
void seqSetBoneScale(SeqInst* inst, float v) {
    if (!inst) return;
    inst = previewTarget(inst);
    inst->boneScaleValue = v;
    seqResetBoneScales(inst);
    const SkeletonAnimTrack* table = v < 0 ? inst->skinnyTable : v > 0 ? inst->fatTable : nullptr;
    if (!table) return;
    for (int b = 0; b < kBoneCount; ++b) {
        Vec3 e;
        if (!tableEntry(table, b, e)) continue;
        for (int c = 0; c < 3; ++c) inst->boneScales[b][c] = 1 + (e[c] - 1) * std::fabs(v);
    }
}

void seqApplyCostumeScales(SeqInst* inst, const SeqCostumeScales* cs) {
    if (!inst || !cs) return;
    inst = previewTarget(inst);
    inst->boneScaleValue = cs->boneScale;
    inst->shoulderScale = cs->shoulderScale;
    inst->hipScale = cs->hipScale;
    inst->legScale = cs->legScale;
    inst->armScale = cs->armScale;
    for (int c = 0; c < 3; ++c) {
        const float h = cs->headScales[c];
        // The type gives separate limits for growing and shrinking: an input of -0.5 with a
        // minimum factor of 0.2 gives -0.1, so the sign of the input carries through.
        const float k = inst->type ? (h > 0 ? inst->type->headScaleMax[c] : inst->type->headScaleMin[c]) : 1.0f;
        inst->headScale[c] = h * k;
    }
    // Keeps just the skinny side of the body scale; a fat body gives 0.
    inst->skinnyAmount = cs->boneScale <= 0 ? cs->boneScale : 0;
    for (int b = 0; b < kBoneCount; ++b) {
        Vec3 in;
        const float* face = nullptr;
        switch (b) {
            case kBoneBrow: face = cs->browScales; break;
            case kBoneCheeks: face = cs->cheekScales; break;
            case kBoneChin: face = cs->chinScales; break;
            case kBoneCranium: face = cs->craniumScales; break;
            case kBoneJaw: face = cs->jawScales; break;
            case kBoneNose: face = cs->noseScales; break;
            default: break;
        }
        // Picks each bone's input: face bones have three values of their own, and bones not named
        // here take the general body scale. The head gets 0, hence scale 1, because its size is
        // carried by headScale.
        if (face) copyVec3(in, face);
        else if (b == kBoneWaist) setVec3(in, cs->waistScale, cs->waistScale, cs->waistScale);
        else if (b == kBoneHead) zeroVec3(in);
        else if (b == kBoneBosomR || b == kBoneBosomL) {
            // For body type 1 the chest slider acts on these two bones and the chest bone follows
            // the body scale. For other types it acts on the chest bone, and these two stay at 1.
            const float v = cs->bodyType == 1 ? cs->chestScale : 0.0f;
            setVec3(in, v, v, v);
        } else if (b == kBoneChest && cs->bodyType != 1) setVec3(in, cs->chestScale, cs->chestScale, cs->chestScale);
        else setVec3(in, cs->boneScale, cs->boneScale, cs->boneScale);
        scaleFromTable(inst, b, in);
    }
    inst->boneScalesChanged = 1;
}

// ---- Collision ----

GfxNode* gfxTreeFindNodeEx(int bone, uint32_t owner, GfxNode* first, bool exclude) {
    // Goes depth first: a node is tested, then its children, then its next sibling. With exclude
    // set, it looks for a matching bone that some other owner holds.
    for (GfxNode* n = first; n; n = n->next) {
        if (n->boneId == bone && (exclude ? n->owner != owner : n->owner == owner)) return n;
        if (GfxNode* found = gfxTreeFindNodeEx(bone, owner, n->child, exclude)) return found;
    }
    return nullptr;
}

GfxNode* seqFindBoneNode(const SeqInst* inst, int bone, bool exclude) {
    if (!inst || !inst->gfxRoot) return nullptr;
    // The search starts below the root, so the root node itself is never the answer.
    return gfxTreeFindNodeEx(bone, inst->handle, inst->gfxRoot->child, exclude);
}

bool seqGetBoneSegment(const SeqInst* inst, int bone, Vec3 pos, Vec3 dir, float* length) {
    // Outputs are cleared first, so they hold defined values when the bone is missing.
    zeroVec3(pos);
    zeroVec3(dir);
    *length = 0;
    const GfxNode* node = seqFindBoneNode(inst, bone, false);
    // The segment runs to the node's first child, so a bone without children has none.
    if (!node || !node->child) return false;
    Vec3 end, d;
    worldPos(node, pos);
    worldPos(node->child, end);
    subVec3(end, pos, d);
    *length = lengthVec3(d);
    // A child at the same place still counts as a segment, with length 0 and a zero direction.
    if (*length > 0) scaleVec3(d, 1 / *length, dir);
    return true;
}

// Finds the smallest gap between a swept sphere and the type's bone capsules. Returns -1 when no
// capsule could be measured, and then leaves nearest unwritten.
float seqBoneCapsuleDistance(const Vec3 point, const Vec3 dir, float length, float radius, const SeqInst* inst,
                             Vec3 nearest) {
    if (!inst || !inst->type || !inst->type->boneCapsules) return -1;
    float best = -1;
    Vec3 line;
    scaleVec3(dir, length, line);
    for (int i = 0; i < eaSize(&inst->type->boneCapsules); ++i) {
        const BoneCapsule* cap = inst->type->boneCapsules[i];
        if (!cap || cap->radius == 0) continue;
        Vec3 pos, bdir, seg, onBone;
        float len;
        if (!seqGetBoneSegment(inst, cap->bone, pos, bdir, &len)) continue;
        scaleVec3(bdir, len, seg);
        // Both radii come off the distance between the axes: 5 apart with radii 1 and 1.5 leaves
        // 2.5. Overlap counts as 0.
        float d = segSegDistance(point, line, pos, seg, onBone) - radius - cap->radius;
        if (d < 0) d = 0;
        if (best < 0 || d < best) {
            best = d;
            // The surface point: from the bone's axis towards the line by the capsule radius.
            Vec3 onLine, toward;
            // Called again with the segments swapped to get the point on the line, since the
            // function reports only the point on its second segment.
            segSegDistance(pos, seg, point, line, onLine);
            subVec3(onLine, onBone, toward);
            // When the axes touch there is no direction to step in, so the point on the bone's
            // axis is used.
            const float tl = lengthVec3(toward);
            if (tl > 0) scaleAddVec3(onBone, cap->radius / tl, toward, nearest);
            else copyVec3(nearest, onBone);
        }
    }
    return best;
}

// ---- Triggered moves ----

void seqQueueTriggeredMoves(SeqInst* inst, SeqTriggerRequest* queue, int* count) {
    // A count outside 1 to kSeqTriggerQueueMax leaves both the queue and the count untouched.
    if (!inst || !count || *count < 1 || *count > kSeqTriggerQueueMax) return;
    for (int i = 0; i < *count; ++i) {
        for (SeqTriggeredMove& slot : inst->triggered) {
            // Each request takes the first free slot. When all are in use the request is dropped,
            // as the count is cleared either way.
            if (slot.active) continue;
            slot = SeqTriggeredMove{1, queue[i].move, queue[i].delay, 0, queue[i].fx};
            break;
        }
    }
    *count = 0;
}

// Advances every waiting move and returns the one that fires, or -1. At most one fires per call.
int seqUpdateTriggeredMoves(SeqInst* inst, float timeStep, bool (*destroyed)(int fx)) {
    if (!inst) return -1;
    int fired = -1;
    for (SeqTriggeredMove& slot : inst->triggered) {
        if (!slot.active) continue;
        slot.elapsed += timeStep;
        // A slot tied to an FX waits for that FX to be destroyed and ignores its delay; others
        // fire once their elapsed time reaches it.
        const bool fires = slot.fx ? destroyed && destroyed(slot.fx) : slot.delay != 0 && slot.elapsed >= slot.delay;
        // When two are due at once, the earlier slot goes first. The other stays active and is
        // tested again on the next call.
        if (fires && fired < 0) {
            fired = slot.move;
            slot = SeqTriggeredMove{};
        }
    }
    return fired;
}

// Drops all instances at once without freeing them singly, so no instance pointer or handle may be
// kept across it. Handle serials start again from 1, and the installed services stay.
void seqInstResetForTests() {
    if (g_pool) destroyMemoryPool(g_pool);
    if (g_lastBonesPool) destroyMemoryPool(g_lastBonesPool);
    g_pool = g_lastBonesPool = nullptr;
    g_live = 0;
    g_reloaded.clear();
    g_handles.clear();
    g_freeHandles.clear();
    g_costumeRecords.clear();
    g_deepDone.clear();
}
