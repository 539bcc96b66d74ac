// The entity's sequencer table over the sequencer instances.
#include "anim/entseqadapter.h"
#include "core/standin.h"

#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "anim/animlist.h"
#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdebug.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "anim/seqpose.h"
#include "anim/seqstate.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entmotion.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "system/quat.h"
#include "world/group.h"

namespace {

using StateWords = std::array<uint32_t, kSeqStateWords>;

// What the entity code reads and writes of one instance, kept beside it.
struct Record {
    // data.type points at the type member beside it and a move's requiredStates points into
    // required, so a filled Record must stay at one address and not be copied or moved.
    EntSeqData data{};
    EntSeqType type{};
    std::vector<EntSeqMove> moves;
    // Backing store for the requiredStates pointers in moves. A move that requires nothing leaves
    // its words zero and its pointer at the default.
    std::vector<StateWords> required;  // one per move
};

// Holding records by unique_ptr keeps their addresses fixed when the map rehashes, which matters
// because dataOf hands out raw pointers into them. An instance without an entry here is one the
// adapter does not drive, and most calls below then do nothing.
std::unordered_map<const SeqInst*, std::unique_ptr<Record>> g_records;

// Accepts null and instances made elsewhere, answering null for both, so callers need a single
// check.
Record* recordOf(const SeqInst* inst) {
    auto it = inst ? g_records.find(inst) : g_records.end();
    return it == g_records.end() ? nullptr : it->second.get();
}

// Folds an empty string into null, so that readers have one test for "not set".
const char* named(const char* s) { return s && *s ? s : nullptr; }

// Starts from a blank view, so a reload leaves nothing of the previous type behind. A null type
// yields the defaults.
void fillType(EntSeqType& v, const EntType* t) {
    v = EntSeqType{};
    if (!t) return;
    v.name = t->name;
    v.flags = uint32_t(t->flags);
    v.placement = t->placement;
    v.collisionType = t->collisionType;
    std::memcpy(v.constantState, t->constantState, sizeof v.constantState);
    v.ticksToFadeAwayAfterDeath = float(t->ticksToFadeAwayAfterDeath);
    copyVec3(v.geomScale, t->geomScale);
    v.legScaleRatio = t->legScaleRatio;
    v.cameraHeight = t->cameraHeight;
    v.boneScaleFat = named(t->boneScaleFat);
    v.boneScaleSkinny = named(t->boneScaleSkinny);
    v.randomBoneScale = t->randomBoneScale != 0;
    v.rejectContinuingFx = t->rejectContinuingFx;
    copyVec3(v.capsuleSize, t->capsuleSize);
    copyVec3(v.capsuleOffset, t->capsuleOffset);
    v.bounciness = t->bounciness;
    v.bigMonster = t->bigMonster != 0;
    v.pushable = t->pushable != 0;
    v.noStrafe = t->noStrafe != 0;
    v.notSelectable = t->notSelectable != 0;
    v.selection = t->selection;
    v.graphics = t->graphics;
    v.sequencer = t->sequencer;
    v.fadeOutStart = t->fadeOutStart;
    v.fadeOutFinish = t->fadeOutFinish;
    v.maxAlpha = float(t->maxAlpha);
    v.reverseFadeOutDist = t->reverseFadeOutDist;
    v.visSphereRadius = t->visSphereRadius;
    v.shadowType = t->shadowType;
    v.shadowTexture = t->shadowTexture;
    v.shadowQuality = t->shadowQuality;
    copyVec3(v.shadowSize, t->shadowSize);
    copyVec3(v.shadowOffset, t->shadowOffset);
    v.minimumAmbient = t->minimumAmbient;
}

// Takes the first non-null entry, since the array may have gaps. A null type or a missing array
// ends the loop at once and gives null.
const SeqAnim* typeAnim(const MoveType* type) {
    for (int i = 0; type && type->anims && i < eaSize(&type->anims); ++i)
        if (type->anims[i]) return type->anims[i];
    return nullptr;
}

// The moves as the entity code sees them, with the move types of the instance's type name.
void fillMoves(Record& r, const SeqInst* inst) {
    // Clearing first makes the resize below build fresh elements, so a refill after a reload
    // carries nothing over from the old moves.
    r.moves.clear();
    r.required.clear();
    const Sequencer* seq = inst->info;
    // A missing sequencer or move array counts as zero moves, which leaves both vectors empty
    // rather than failing.
    const int n = seq && seq->moves ? eaSize(&seq->moves) : 0;
    r.moves.resize(size_t(n));
    // Both vectors get their full size before the loop, because requiredStates is set to an
    // address inside required; growing it later would leave those pointers dangling.
    r.required.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const SeqMove* m = seq->moves[i];
        EntSeqMove& v = r.moves[size_t(i)];
        v = EntSeqMove{};
        // Zero is a valid move index, so unused related slots are marked with -1.
        for (int32_t& rel : v.related) rel = -1;
        // A null move keeps its blank slot instead of being dropped, so that index i here stays
        // index i in the sequencer.
        if (!m) continue;
        const MoveType* type = seqGetMoveType(seq, m, inst->typeName);
        // If the lookup by the instance's type name finds nothing, the move's first type stands
        // in, so rate and pitch values still come from the move's own data. With no types at all,
        // type stays null and those values keep their defaults.
        if (!type && m->types && eaSize(&m->types)) type = m->types[0];
        v.name = m->name;
        v.flags = m->flags;
        v.moveRate = m->moveRate;
        v.typeMoveRate = type ? type->moveRate : 0;
        // related has room for four indices, so further next entries are left out. With nextCount
        // 2, slots 0 and 1 are filled and slots 2 and 3 stay -1.
        for (int k = 0; k < m->nextCount && k < 4; ++k) v.related[k] = m->next[k];
        if (m->requiresCount > 0) {
            StateWords& words = r.required[size_t(i)];
            words.fill(0);
            // The list of required state numbers becomes a bit set of the same shape as the
            // entity's state words. The count is capped at kSeqMaxRequires so that the read stays
            // inside requiresList.
            seqSetStatesFromList(words.data(), m->requiresList, m->requiresCount < kSeqMaxRequires ? m->requiresCount : kSeqMaxRequires);
            v.requiredStates = words.data();
        }
        v.hide = (m->flags & kMoveHide) != 0;
        v.pitchToTarget = (m->flags & kMovePitchToTarget) != 0;
        if (type) {
            v.pitchAngle = type->pitchAngle;
            v.pitchRate = type->pitchRate;
            v.pitchStart = type->pitchStart;
            v.pitchEnd = type->pitchEnd;
            v.smoothSprint = type->smoothSprint;
        }
        // The move's length is taken from its first animation; a move without one reports a last
        // frame of 0.
        const SeqAnim* anim = typeAnim(type);
        v.lastFrame = anim ? float(anim->lastFrame) : 0.0f;
    }
}

// Fills the record from a freshly loaded instance; what the entity code set (costume bones,
// geometry scale it asked for) starts from the instance's own values.
void fillRecord(Record& r, SeqInst* inst, uint32_t seed) {
    // The type and move views come first, then the data that refers to them. This runs once per
    // instance, from load; reload refreshes the views on its own, so values the entity code has
    // set since then survive.
    fillType(r.type, inst->type);
    fillMoves(r, inst);
    EntSeqData& d = r.data;
    d.type = &r.type;
    // Kept so that reload and the health effects work from the same seed the instance was created
    // with.
    d.randomSeed = seed;
    d.animScale = seqGetAnimScale(inst);
    d.moveScale = 1;
    copyVec3(d.geomScale, inst->geomScale);
    d.invGeomScaleY = inst->sizeFactor;
    // An instance that has no move yet reports index 0, which looks the same as really being in
    // move 0.
    d.curMove = inst->anim.move ? inst->anim.move->index : 0;
    // Both frames start equal, so the first comparison of previous and current frame shows no
    // movement.
    d.animFrame = d.prevAnimFrame = inst->anim.frame;
    identityMat4(d.rootMat);
    identityMat4(d.prevRootMat);
    d.legScale = inst->legScale;
}

// The sequencer's answers back into the record after a step.
void syncOut(Record& r, const SeqInst* inst) {
    EntSeqData& d = r.data;
    d.curMove = inst->anim.move ? inst->anim.move->index : 0;
    // The old frame must be saved before the next line overwrites it. If the record holds 4 and
    // the instance has stepped to 5.5, the record ends with previous 4 and current 5.5.
    d.prevAnimFrame = d.animFrame;
    d.animFrame = inst->anim.frame;
    d.animScale = seqGetAnimScale(inst);
}

// The root goes where the entity code placed it, and the body keeps the scale it set.
void placeRoot(Record& r, SeqInst* inst) {
    // The root pointer is used only while the node still carries the id the instance remembers; a
    // node with another id is no longer this instance's root, and writing to it would move
    // something else.
    if (inst->gfxRoot && inst->gfxRoot->id == inst->gfxRootId) copyMat4(inst->gfxRoot->mat, r.data.rootMat);
    copyVec3(inst->geomScale, r.data.geomScale);
    // A zero factor is replaced by 1, so an unset scale leaves the size as it is.
    inst->sizeFactor = r.data.invGeomScaleY != 0 ? r.data.invGeomScaleY : 1.0f;
}

// The frame's states go to the sequencer, which chooses on them; the entity code builds the
// set afresh every frame (constant, surface, sticky and requested states), so it starts empty
// again once chosen on.
void syncStates(Record& r, SeqInst* inst) {
    // The order matters: the instance's old states are cleared, the record's are merged in, and
    // only then is the record's set wiped. Wiping earlier would hand the sequencer an empty set.
    // The entity code has to fill the set again before the next call that chooses a move.
    placeRoot(r, inst);
    seqClearAllStates(inst->state);
    seqOrState(inst->state, r.data.state);
    std::memset(r.data.state, 0, sizeof r.data.state);
}

// The pointer stays good across reload, which reuses the record, and dies with freeInst.
EntSeqData* dataOf(SeqInst* inst) {
    Record* r = recordOf(inst);
    return r ? &r->data : nullptr;
}

int moveCount(const SeqInst* inst) {
    Record* r = recordOf(inst);
    return r ? int(r->moves.size()) : 0;
}

// An index out of range gives null. The pointer must not be kept across a reload or a player type
// change, because both rebuild the vector it points into.
const EntSeqMove* moveOf(const SeqInst* inst, int index) {
    Record* r = recordOf(inst);
    return r && index >= 0 && index < int(r->moves.size()) ? &r->moves[size_t(index)] : nullptr;
}

SeqInst* load(const char* typeName, uint32_t seed, Entity* e) {
    // Only types in the loaded table are accepted. Unlike entTypeFind, this check does not read a
    // type file from disk, so an unknown name simply gives null.
    if (!typeName || !entTypeIsLoaded(typeName)) return nullptr;
    SeqInst* inst = seqCreateInst(nullptr, typeName, seed, e);
    if (!inst) return nullptr;
    // The record is made only once the instance exists, so a failed creation leaves no entry
    // behind.
    auto r = std::make_unique<Record>();
    fillRecord(*r, inst, seed);
    g_records[inst] = std::move(r);
    return inst;
}

void freeInst(SeqInst* inst) {
    if (!inst) return;
    // The record goes first, while the instance pointer is still a live key; leaving it would let
    // a later instance at the same address inherit it. Erasing is harmless when there is no
    // record, and the instance is freed either way.
    g_records.erase(inst);
    seqFreeInst(inst);
}

void reload(SeqInst* inst) {
    Record* r = recordOf(inst);
    if (!r) return;
    // The instance is rebuilt in place with its original seed and entity. Its type and moves may
    // differ afterwards, so the views are filled again before syncOut copies the new move and
    // frame.
    seqReloadInst(inst, r->data.randomSeed, inst->entity);
    fillType(r->type, inst->type);
    fillMoves(*r, inst);
    syncOut(*r, inst);
}

bool selectMove(SeqInst* inst, float time) {
    Record* r = recordOf(inst);
    if (!r) return false;
    // Every choosing call has this shape: states and root placement go in, the sequencer picks,
    // and the result comes back into the record. The return value tells whether the sequencer gave
    // a move; syncOut runs in both cases.
    syncStates(*r, inst);
    const bool set = seqSelectMove(inst, time) != nullptr;
    syncOut(*r, inst);
    return set;
}

bool setMoveImmediate(SeqInst* inst, int move, float time, bool newMove) {
    Record* r = recordOf(inst);
    if (!r) return false;
    syncStates(*r, inst);
    // Works like selectMove, except that the caller names the move and says whether it counts as
    // new.
    const bool set = seqSetMoveImmediate(move, inst, time, newMove) != nullptr;
    syncOut(*r, inst);
    return set;
}

void advanceMove(SeqInst* inst, float frames) {
    Record* r = recordOf(inst);
    if (!r) return;
    // The step is scaled by the animation scale again: frames are meant as they stand.
    const float scale = seqGetAnimScale(inst);
    // With a scale of 2 and 3 frames asked for, 1.5 is passed and the step's own scaling brings it
    // back to 3. A zero scale skips the division. Passing the record's current move with newMove
    // false carries that move on, and the entity's states are neither handed over nor cleared
    // here.
    seqSetMoveImmediate(r->data.curMove, inst, scale != 0 ? frames / scale : frames, false);
    syncOut(*r, inst);
}

void queueTriggeredMoves(SeqInst* inst, const TriggeredMove* moves, int count) {
    if (!inst || !moves || count < 1) return;
    // The queue is a fixed array on the stack, so requests beyond its size are dropped from the
    // end of the list.
    if (count > kSeqTriggerQueueMax) count = kSeqTriggerQueueMax;
    SeqTriggerRequest queue[kSeqTriggerQueueMax];
    for (int i = 0; i < count; ++i) queue[i] = {moves[i].move, float(moves[i].delay), 0};
    seqQueueTriggeredMoves(inst, queue, &count);
}

bool fxGone(int fx) {
    // Without an installed fxExists hook, every effect counts as gone.
    const auto exists = VTR_HOOK_MEMBER(seqInstServices(), fxExists);
    return !exists || !exists(fx);
}

int nextTriggeredMove(SeqInst* inst) { return seqUpdateTriggeredMoves(inst, TIMESTEP, &fxGone); }

// Whether the move's interrupt names take in the current move.
bool mayInterrupt(const SeqInst* inst, int move, int current) {
    const Sequencer* seq = inst ? inst->info : nullptr;
    const int n = seq && seq->moves ? eaSize(&seq->moves) : 0;
    // A move that does not exist may not interrupt, while a current index that does not exist
    // leaves nothing to protect, so the move is allowed. The order of these two tests decides the
    // case where both are invalid: the answer is false.
    if (move < 0 || move >= n || !seq->moves[move]) return false;
    if (current < 0 || current >= n || !seq->moves[current]) return true;
    const SeqMove* m = seq->moves[move];
    const SeqMove* c = seq->moves[current];
    // The test runs one way: the current move's identity bits against the new move's interrupt
    // bits. With 0x4 in the current move and 0x6 in the new one, the overlap is 0x4 and the
    // interrupt is allowed.
    for (int w = 0; w < kSeqIrqWords; ++w)
        if (c->idBits[w] & m->irqBits[w]) return true;
    return false;
}

void updateHealthFx(SeqInst* inst, float fraction) {
    Record* r = recordOf(inst);
    if (r) seqManageHealthFx(inst, fraction, r->data.randomSeed);
}

void manageVolumeFx(const Vec3 pos, SeqInst* inst, const Vec3 prevPos) {
    Vec3 vel;
    // The velocity is the plain difference between the two positions, not divided by time. Going
    // from height 10 to 9 gives -1 on that axis.
    subVec3(pos, prevPos, vel);
    seqUpdateWaterFx(vel, inst, pos, prevPos);
}

bool modelFindOf(const char* geoPath, const char* modelName) {
    return geoPath && modelName && modelFind(geoPath, modelName, kGeoLoadNow, kGeoUseCharacters) != nullptr;
}

void applyBoneScale(SeqInst* inst, const char* fat, const char* skinny, float amount) {
    if (!inst) return;
    const char* requester = inst->type && inst->type->fileName ? inst->type->fileName : "";
    // A null or empty name clears the table, so a scale set earlier does not linger. Both tables
    // are in place before seqSetBoneScale is called with the amount.
    inst->fatTable = fat && *fat ? animGetAnimTrack(fat, kAnimLoadPrivate, requester) : nullptr;
    inst->skinnyTable = skinny && *skinny ? animGetAnimTrack(skinny, kAnimLoadPrivate, requester) : nullptr;
    seqSetBoneScale(inst, amount);
}

void forEachSeq(void (*fn)(SeqInst*, void*), void* context) {
    // The callback may not free sequencers, but collect first all the same.
    std::vector<SeqInst*> all;
    all.reserve(g_records.size());
    // Keys are const only so that const instances can be looked up; the instances themselves are
    // mutable. The order is the map's own and should not be relied on.
    for (auto& [inst, r] : g_records) all.push_back(const_cast<SeqInst*>(inst));
    // Looking each record up again skips an instance freed since the list was made. Instances
    // created during the walk are not visited.
    for (SeqInst* s : all)
        if (recordOf(s)) fn(s, context);
}

const void* libraryPiece(SeqInst* inst, Entity* e, bool create) {
    if (!inst) return nullptr;
    // The piece is built only when the caller asks for it and none is held yet; later calls return
    // the one kept on the instance. Creation may still leave it null.
    if (!inst->libraryPiece && create) seqCreateLibraryPieces(inst, e);
    return inst->libraryPiece;
}

void forgetLibraryPiece(SeqInst* inst) {
    // Only the instance's pointer is dropped; the piece itself is not freed here.
    if (inst) inst->libraryPiece = nullptr;
}

bool bonePos(const SeqInst* inst, int bone, Vec3 out) {
    const GfxNode* node = seqFindBoneNode(inst, bone, false);
    if (!node) return false;
    Mat4 m;
    gfxTreeFindWorldSpaceMat(node, m);
    // Row 3 of the matrix holds the translation. When the bone has no node, out is left untouched
    // and the answer is false.
    copyVec3(out, m[3]);
    return true;
}

void setBoneY(SeqInst* inst, int bone, float y) {
    // This writes the node's own matrix, so the height is relative to the parent node, unlike the
    // world position that bonePos returns.
    if (GfxNode* node = seqFindBoneNode(inst, bone, false)) node->mat[3][1] = y;
}

// The instance's own skeleton nodes, depth first: effects hung on bones belong to others.
void listBones(const GfxNode* node, uint32_t owner, int parentBone, EntSeqBoneRotation* out, int max, int* n) {
    for (; node; node = node->next) {
        // Skipping a node of another owner also skips everything below it, since the recursion is
        // never reached for it.
        if (node->owner != owner) continue;
        int bone = parentBone;
        // A node without a valid bone id is not listed but is still walked through, and its
        // children inherit the nearest listed bone as parent: chest, plain node, arm gives the arm
        // the chest as parent. The max test keeps writes inside out.
        if (node->boneId >= 0 && node->boneId < kBoneCount && *n < max) {
            EntSeqBoneRotation& b = out[(*n)++];
            b.boneId = node->boneId;
            b.parentBoneId = parentBone;
            mat3ToQuat(node->mat, b.rotation);
            bone = node->boneId;
        }
        listBones(node->child, owner, bone, out, max, n);
    }
}

int skeletonBones(const SeqInst* inst, EntSeqBoneRotation* out, int max) {
    if (!inst || !inst->gfxRoot) return 0;
    int n = 0;
    // The walk starts at the root's children, so the root itself is not listed and the topmost
    // bones get parent -1. The result is the number written, at most max.
    listBones(inst->gfxRoot->child, inst->handle, -1, out, max, &n);
    return n;
}

void setBoneRotation(SeqInst* inst, int bone, const float rotation[4], bool clearOffset) {
    GfxNode* node = seqFindBoneNode(inst, bone, false);
    if (!node) return;
    Mat3 m;
    quatToMat3(rotation, m);
    // Only the three rotation rows are replaced, along with whatever scale they held. The offset
    // in row 3 stays unless the caller asks for it to be cleared.
    for (int r = 0; r < 3; ++r) copyVec3(node->mat[r], m[r]);
    if (clearOffset) zeroVec3(node->mat[3]);
}

void animate(SeqInst* inst) {
    Record* r = recordOf(inst);
    if (!r) return;
    // The root goes where the entity code placed it before the bones are posed below it.
    placeRoot(*r, inst);
    seqAnimate(inst);
}

void finishFrame(SeqInst* inst) {
    if (recordOf(inst)) seqFixRegistration(inst);
}

void setHidden(SeqInst* inst, Entity*, bool hidden) {
    if (!inst || !inst->gfxRoot || inst->gfxRoot->id != inst->gfxRootId) return;
    // The hidden bit is changed without touching the node's other flags. The cast in the other
    // branch is there because ~ widens its operand to int.
    if (hidden) inst->gfxRoot->flags |= kGfxNodeHidden;
    else inst->gfxRoot->flags &= uint16_t(~kGfxNodeHidden);
}

// The kept part effects go to the new body while the old one's graphics still hang together;
// then the old body goes.
void seqReplace(Entity*, SeqInst* old, SeqInst* next) {
    // This must come before the free below, which takes the old body away. Without a new body
    // nothing is moved, but the old one still goes.
    if (next && old && old->gfxRoot && old->gfxRoot->id == old->gfxRootId) seqMoveKeptCostumeFx(old, next);
    if (recordOf(old)) freeInst(old);
}

const char* namedOrNull(const char* text) { return text && *text ? text : nullptr; }

// The looks the costume left on the entity's bones (geometry, textures, colours) become the
// instance's, which the skeleton build and the model choice read.
void applyLooks(SeqInst* inst) {
    const Record* r = recordOf(inst);
    if (!r) return;
    // Bounded by both array sizes, so neither the record's bones nor the instance's look slots are
    // overrun if the two counts differ.
    for (int bone = 0; bone < kBoneCount && bone < kSeqBoneSlots; ++bone) {
        const EntSeqBone& from = r->data.bones[bone];
        SeqBoneLook& to = inst->bones[bone];
        to.geoFile = named(from.geoPath);
        to.modelName = from.modelName;
        std::memcpy(to.rgb1, from.colors[0], sizeof to.rgb1);
        std::memcpy(to.rgb2, from.colors[1], sizeof to.rgb2);
        to.customTex1 = from.tex1;
        to.customTex2 = from.tex2;
    }
}

}  // namespace

void entSeqAdapterInstall() {
    // This table is built from nothing and set whole, whereas the service tables further down are
    // fetched, changed and set again, so hooks installed there by others are kept.
    EntSeqServices s;
    s.data = &dataOf;
    s.moveCount = &moveCount;
    s.move = &moveOf;
    s.typeLoaded = [](const char* name) { return name && entTypeIsLoaded(name); };
    s.load = &load;
    s.reload = &reload;
    s.attachAnimations = [](SeqInst* inst) {
        // The looks have to be on the instance before the attach, which builds from them.
        applyLooks(inst);
        seqAttachAnimations(inst, true);
    };
    s.modelsLoading = [](const SeqInst* inst) { return inst && inst->modelsLoading != 0; };
    s.selectMove = &selectMove;
    s.setMoveImmediate = &setMoveImmediate;
    s.queueTriggeredMoves = &queueTriggeredMoves;
    s.nextTriggeredMove = &nextTriggeredMove;
    s.mayInterrupt = &mayInterrupt;
    s.advanceMove = &advanceMove;
    s.fireAnimFx = [](SeqInst* inst, bool newMove, Entity* e) { seqProcessMoveFx(inst, newMove, e); };
    s.updateHealthFx = &updateHealthFx;
    s.manageVolumeFx = &manageVolumeFx;
    s.modelFind = &modelFindOf;
    s.applyBoneScale = &applyBoneScale;
    s.forEachSeq = &forEachSeq;
    s.isDebugSelected = [](const SeqInst* inst) { return inst && seqIsDebugSelected(inst); };
    s.nodeId = [](const SeqInst* inst) { return inst ? int(inst->gfxRootId) : 0; };
    s.libraryPiece = &libraryPiece;
    s.forgetLibraryPiece = &forgetLibraryPiece;
    // The bounding sphere of the world library piece the sequencer wears.
    s.librarySphere = [](const SeqInst* inst, Vec3 centre, float* radius) {
        // libraryPiece is kept as an untyped pointer; the cast relies on it being a GroupDef, as
        // findGroupDef below supplies. Without a piece, the centre and radius are left unwritten.
        const auto* piece = inst ? static_cast<const GroupDef*>(inst->libraryPiece) : nullptr;
        if (!piece) return false;
        copyVec3(centre, piece->mid);
        *radius = piece->radius;
        return true;
    };
    s.bonePos = &bonePos;
    s.setBoneY = &setBoneY;
    s.skeletonBones = &skeletonBones;
    s.setBoneRotation = &setBoneRotation;
    s.animate = &animate;
    s.finishFrame = &finishFrame;
    s.setHidden = &setHidden;
    entSvcSetSeq(s);

    EntAnimationServices anim = entSvcAnimation();
    anim.seqReplace = &seqReplace;
    anim.applyCostumeScales = &seqApplyCostumeScales;
    anim.addCostumeFx = &addCostumeFx;
    anim.delCostumeFx = &seqDelCostumeFx;
    // Made like every other entity sequencer, with the record the entity code reads.
    anim.newCostumeSeq = [](const char* typeName, Entity* e) { return load(typeName, e->typeSeed, e); };
    anim.setAnimList = [](Entity* e, const char* name) {
        if (e) entSetAnimList(&e->animLists, name);
    };
    anim.entTypeShapeRanges = [](const char* typeName, float out[6]) {
        // entTypeFind may read the type's file from disk when it is not in the table, so this can
        // cost more than a lookup. On failure out stays unwritten.
        const EntType* type = typeName ? entTypeFind(typeName) : nullptr;
        if (!type) return false;
        const float ranges[6] = {type->shoulderScaleRange, type->chestScaleRange, type->waistScaleRange,
                                 type->hipScaleRange,      type->legScaleMin,     type->legScaleMax};
        std::memcpy(out, ranges, sizeof ranges);
        return true;
    };
    anim.entTypeSkeleton = [](const char* typeName) -> const char* {
        const EntType* type = typeName ? entTypeFind(typeName) : nullptr;
        const Sequencer* seq = type && type->sequencer ? seqFindSeqInfo(type->sequencer) : nullptr;
        if (!seq) return nullptr;
        // The type definition named by sequencerType is preferred; when it is missing or unknown,
        // the sequencer's first definition supplies the skeleton. A sequencer without definitions
        // gives null.
        const SeqTypeDef* def = type->sequencerType ? seqFindTypeDef(seq, type->sequencerType) : nullptr;
        if (!def && eaSize(&seq->typeDefs)) def = seq->typeDefs[0];
        return def ? def->baseSkeleton : nullptr;
    };
    entSvcSetAnimation(anim);

    // The entity records the sequencers read.
    SeqInstServices inst = seqInstServices();
    // The null test keeps a missing entity from matching a player pointer that is itself null.
    inst.isControlled = [](const Entity* e) { return e && e == entPlayerPtr(); };
    inst.entityLibraryPiece = [](const Entity* e) -> const char* { return e ? e->dynLib : nullptr; };
    inst.freeEntityCollision = [](Entity* e) { entFreeCollision(e); };
    inst.entityHealth = [](const Entity* e, float* fraction) {
        // An entity without a character has no health to report, so the answer is false and
        // fraction is not written. With a character but no healthFraction hook, full health is
        // reported.
        if (!e || !e->pchar) return false;
        const EntCharacterServices& characters = entSvcCharacter();
        *fraction = VTR_HOOK_INSTALLED(characters, healthFraction) ? characters.healthFraction(e) : 1.0f;
        return true;
    };
    inst.entitySeed = [](const Entity* e) { return e ? e->typeSeed : 0u; };
    inst.entityIsPlayer = [](const Entity* e) { return entKind(e) == kEntKindPlayer; };
    inst.entityRoreduzaro = [](const Entity* e) { return e && e->pl ? int(e->pl->roreduzaroProgress) : 0; };
    inst.entityVillain = [](const Entity* e) { return e && e->pl && e->pl->playerType == 1; };
    inst.entityAnimList = [](const Entity* e) { return e ? namedOrNull(e->animLists.animList) : nullptr; };
    inst.entityAiAnimList = [](const Entity* e) { return e ? namedOrNull(e->animLists.aiAnimList) : nullptr; };
    // The world's library pieces.
    inst.findGroupDef = [](const char* name) -> const void* { return name ? groupDefFindWithLoad(name) : nullptr; };
    inst.groupDefFlags = [](const void* def) { return def ? static_cast<const GroupDef*>(def)->contentFlags : 0u; };
    // A dynamic piece the world must see: its keepers redo their lists as after a world update.
    inst.worldRefresh = &groupWorldChanged;
    // The preview's camera entity stands in for the player on the costume screens.
    inst.cameraInst = []() -> SeqInst* {
        const EntMovementServices& movement = entSvcMovement();
        Entity* cam = VTR_CALL_HOOK(movement, camEnt);
        return cam ? cam->seq : nullptr;
    };
    seqSetInstServices(&inst);

    // What the entity update's appearance components ask of the sequencers.
    EntLookAnimServices look = entLookAnim();
    look.seqForEntType = [](const char* typeName, uint32_t seed, Entity* e) { return load(typeName, seed, e); };
    look.seqSetPlayerType = [](SeqInst* seq, int playerType, bool roreduzaro, bool isPlayer) {
        // When the call reports a change, the move views are rebuilt, because they depend on the
        // instance's type name and sequencer. Move pointers fetched before this are then stale.
        if (seqSetPlayerType(seq, playerType, roreduzaro, isPlayer))
            if (Record* r = recordOf(seq)) fillMoves(*r, seq);
    };
    look.seqName = [](const SeqInst* seq) -> const char* { return seq && seq->info ? seq->info->name : nullptr; };
    entLookSetAnim(look);
}

// freeInst erases the entry it is given, so taking the first one each time empties the map without
// holding an iterator across the erase.
void entSeqAdapterResetForTests() {
    while (!g_records.empty()) freeInst(const_cast<SeqInst*>(g_records.begin()->first));
}
