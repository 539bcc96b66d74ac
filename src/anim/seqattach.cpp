// Skeleton attachment and the bone nodes' FX use counts.
#include "anim/seqattach.h"

#include <cstring>
#include <string>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqskel.h"
#include "core/earray.h"
#include "system/error.h"
#include "system/strprintf.h"

namespace {

constexpr int kBoneInfoMaxBones = 15;   // the bone-weight record: count, then up to 15 bone ids
// Latched by fxError and kept until gfxFxErrorClear, so a single poll tells whether a use count
// went wrong since the last clear.
bool g_fxError = false;

// An id outside the set is dropped without a word, so callers may pass a node's id unchecked. Bone
// 37 lands in word 1, bit 5.
void bitSet(uint32_t* bits, int bone) {
    if (bone >= 0 && bone < kSeqBoneSetWords * 32) bits[bone >> 5] |= 1u << (bone & 31);
}

bool modelLoaded(const Model* m) { return m->loadState & kGeoStateLoaded; }

// Takes the first filled entry of the move type's list. Null means no move type or no animation,
// and the bones then run on the base skeleton's tracks alone.
const SeqAnim* currentAnim(const SeqInst* inst) {
    const MoveType* t = inst->anim.type;
    if (!t || !t->anims) return nullptr;
    for (int i = 0; i < eaSize(&t->anims); ++i) {
        if (t->anims[i]) return t->anims[i];
    }
    return nullptr;
}

// Descends through nodes of other owners as well, so a bone of ours hanging below one is still
// marked.
void markBones(GfxNode* first, SeqInst* inst) {
    for (GfxNode* n = first; n; n = n->next) {
        if (n->owner == inst->handle) {
            bitSet(inst->rotBlendPending, n->boneId);
            bitSet(inst->posBlendPending, n->boneId);
        }
        markBones(n->child, inst);
    }
}

// A skeleton without this bone is left as it is.
void hideBone(SeqInst* inst, int bone, bool hide) {
    GfxNode* n = seqFindBoneNode(inst, bone, false);
    if (!n) return;
    if (hide) n->flags |= kGfxNodeHidden;
    else n->flags &= uint16_t(~kGfxNodeHidden);
}

// Foreign nodes hanging below ours count as FX uses of their parent.
void recountFx(GfxNode* first, uint32_t owner) {
    // A foreign node adds one use to the parent it hangs from and is not entered: whatever hangs
    // below it is its owner's affair.
    for (GfxNode* n = first; n; n = n->next) {
        if (n->owner != owner) {
            if (n->parent && n->parent->owner == owner) gfxNodeAddFxUse(n->parent);
            continue;
        }
        recountFx(n->child, owner);
    }
}

// Leaves kGfxUseHasFx alone, because recountFx has just established it and flagAbove still has to
// read it.
void clearUsage(GfxNode* first, uint32_t owner) {
    for (GfxNode* n = first; n; n = n->next) {
        if (n->owner != owner) continue;
        n->usageFlags &= ~(kGfxUseSkinnedBone | kGfxUseCarriesSkin | kGfxUseAbove);
        clearUsage(n->child, owner);
    }
}

void markModels(GfxNode* first, SeqInst* inst) {
    for (GfxNode* n = first; n; n = n->next) {
        if (n->owner != inst->handle) continue;
        // The continue skips the children too, so their usage flags stay cleared while this model
        // loads.
        if (n->model && !modelLoaded(n->model)) continue;   // nothing below a loading model
        if (n->model) {
            n->usageFlags |= kGfxUseCarriesSkin;
            const uint8_t* info = n->model->boneInfo;
            if (info) {
                // The record is plain bytes, so its integers are copied out rather than read
                // through a cast pointer. The count is clamped to 0..15: a stored 20 reads 15 ids,
                // bytes 4 to 63.
                int32_t count;
                std::memcpy(&count, info, 4);
                if (count < 0) count = 0;
                if (count > kBoneInfoMaxBones) count = kBoneInfoMaxBones;
                for (int i = 0; i < count; ++i) {
                    int32_t bone;
                    std::memcpy(&bone, info + 4 + 4 * i, 4);
                    // The skinned bones may sit anywhere in the skeleton, not just at or below the
                    // node with the model, so each is looked up by id.
                    if (GfxNode* b = seqFindBoneNode(inst, bone, false)) b->usageFlags |= kGfxUseSkinnedBone;
                }
            }
        }
        markModels(n->child, inst);
    }
}

// Only a node with a reason of its own, any flag besides kGfxUseAbove, starts marking its
// ancestors. The walk needs the other flags settled, which is why it runs last.
void flagAbove(GfxNode* first, uint32_t owner) {
    for (GfxNode* n = first; n; n = n->next) {
        if (n->owner == owner && (n->usageFlags & ~kGfxUseAbove) && n->parent) seqFlagUp(n->parent, owner);
        flagAbove(n->child, owner);
    }
}

// Binds each node to the animation's track, or to the base skeleton's when the animation has none
// for that bone. The rest matrix comes from the base track in both cases.
void attachWalk(const SkeletonAnimTrack* anim, const SkeletonAnimTrack* base, GfxNode* first, Vec3* basePos,
                const char* baseName) {
    for (GfxNode* n = first; n; n = n->next) {
        const BoneAnimTrack* own = anim ? animFindTrackInSkeleton(anim, n->boneId) : nullptr;
        const BoneAnimTrack* baseTrack = animFindTrackInSkeleton(base, n->boneId);
        if (own) {
            n->flags &= uint16_t(~kGfxNodeBaseSkeletonTrack);
        } else {
            own = baseTrack;
            n->flags |= kGfxNodeBaseSkeletonTrack;
        }
        n->animTrack = own;
        // Without a base track there is no rest pose to build on, so the bone's whole subtree is
        // passed over as well.
        if (!baseTrack) {
            Errorf("Could not find animTrack for bone (%s) in %s", boneNameFromId(n->boneId), baseName ? baseName : "");
            continue;
        }
        animGetBaseRotation(baseTrack, n->mat);
        zeroVec3(n->mat[3]);
        animGetBasePosition(baseTrack, n->mat[3]);
        // The offset is the animation's rest position minus the base's: 3.0 against 2.5 gives 0.5.
        // A bone that fell back to the base track gets zero.
        Vec3 restOwn = {0, 0, 0}, restBase = {0, 0, 0};
        if (own) animGetBasePosition(own, restOwn);
        animGetBasePosition(baseTrack, restBase);
        subVec3(restOwn, restBase, n->restOffset);
        // Sums local offsets down the chain, without rotations: a parent at (0,3,0) and an offset
        // of (0,1,0) give (0,4,0). It relies on parents being visited before their children; a
        // parent outside the bone range counts as the origin.
        if (basePos && n->boneId >= 0 && n->boneId < kBoneCount) {
            const GfxNode* p = n->parent;
            Vec3 parentPos = {0, 0, 0};
            if (p && p->boneId >= 0 && p->boneId < kBoneCount) copyVec3(parentPos, basePos[p->boneId]);
            addVec3(parentPos, n->mat[3], basePos[n->boneId]);
        }
        attachWalk(anim, base, n->child, basePos, baseName);
    }
}

// Once the walk is below a node of the owner, models of other owners count too, so an attached
// effect still loading keeps the answer true.
bool loadingWalk(const GfxNode* first, uint32_t owner, bool inside) {
    for (const GfxNode* n = first; n; n = n->next) {
        const bool ours = inside || n->owner == owner;
        if (ours && n->model && !modelLoaded(n->model)) return true;
        if (loadingWalk(n->child, owner, ours)) return true;
    }
    return false;
}

// The models of the instance's old skeleton, kept while it is rebuilt.
void recordForReuse(const GfxNode* first, uint32_t owner) {
    for (const GfxNode* n = first; n; n = n->next) {
        if (n->owner == owner) seqRecordForReuse(n);
        recordForReuse(n->child, owner);
    }
}

void fxError() {
    Errorf("%s", "FxError");
    g_fxError = true;
}

}  // namespace

void seqAttachBoneTracks(const SkeletonAnimTrack* anim, const SkeletonAnimTrack* base, GfxNode* first,
                         Vec3* basePositions, const char* baseName) {
    if (base) attachWalk(anim, base, first, basePositions, baseName);
}

bool gfxTreeModelsLoading(const GfxNode* first, uint32_t owner) { return loadingWalk(first, owner, false); }

void seqAttachAnimations(SeqInst* inst, bool keepTime) {
    if (!inst || !inst->type || !inst->info) return;
    const Sequencer* seq = inst->info;
    const char* seqName = seq->name ? seq->name : "";
    const char* typeName = inst->type->sequencerType ? inst->type->sequencerType : "";
    const SeqTypeDef* def = seqFindTypeDef(seq, typeName);
    // Both refusals come before the instance is changed, so a failed attachment leaves its old
    // state in place.
    if (!def) {
        FatalErrorf("Couldn't find TypeDef %s in Sequencer %s", typeName, seqName);
        return;
    }
    const std::string requester = std::string("sequencers/") + seqName;
    const SkeletonAnimTrack* base = def->baseSkeleton ? animGetAnimTrack(def->baseSkeleton, kAnimLoadPrivate, requester.c_str()) : nullptr;
    if (!base) {
        FatalErrorf("Animation file %s doesn't exist. Sequencer %s wants it as a base skeleton",
                    def->baseSkeleton ? def->baseSkeleton : "", seqName);
        return;
    }
    inst->anim.baseSkeleton = base;
    // A fresh start rewinds the move and turns the bones animated now into the previous set; with
    // keepTime both carry on.
    if (!keepTime) {
        inst->timeInMove = 0;
        std::memcpy(inst->animatedPrev, inst->animatedNow, sizeof inst->animatedPrev);
        std::memset(inst->animatedNow, 0, sizeof inst->animatedNow);
    }
    std::memset(inst->rotBlendPending, 0, sizeof inst->rotBlendPending);
    std::memset(inst->posBlendPending, 0, sizeof inst->posBlendPending);

    GfxNode* root = inst->gfxRoot;
    // The pointer alone does not prove that the root is still this instance's, so id and owner
    // must match too. Otherwise the tree is left alone, and only the timing, binding and transform
    // steps run.
    const bool ours = root && root->id == inst->gfxRootId && root->owner == inst->handle;
    if (ours) {
        std::memset(inst->bonesInSkeleton, 0, sizeof inst->bonesInSkeleton);
        std::memset(inst->bonesBuilt, 0, sizeof inst->bonesBuilt);
        // A costume change does not load again what the old skeleton already carried.
        seqReuseBegin();
        recordForReuse(root->child, inst->handle);
        // Nodes of other owners are put aside for the rebuild and hung back by gfxTreeRehangNodes.
        // recountFx needs them back in place.
        gfxTreeStashForeignNodes(root, inst->handle);
        root->boneId = kBoneInvalid;
        root->basePos[0] = root->basePos[1] = root->basePos[2] = 0;
        if (base->hierarchy) seqBuildSkeleton(base->hierarchy, base->hierarchy->root, root, inst);
        markBones(root->child, inst);
    }

    // Must precede the track lookup further down. The track is stored in the shared definition,
    // hence the const_cast, and the next instance finds it bound.
    if (seqBindAnimsOnDemand() && inst->anim.move && inst->anim.type) {
        const SeqAnim* a = currentAnim(inst);
        if (a && !a->track) seqBindMoveTypeAnim(seq, inst->anim.move, const_cast<MoveType*>(inst->anim.type));
    }
    seqAllocLastBoneTransforms(inst);
    if (!ours) return;

    const SeqAnim* anim = currentAnim(inst);
    seqAttachBoneTracks(anim ? anim->track : nullptr, base, root->child, inst->basePos, def->baseSkeleton);
    seqAttachModels(root->child, inst);
    seqReuseEnd();
    gfxTreeRefreshAlphaSort(root->child);
    gfxTreeRehangNodes(inst->handle, root);
    const bool hideWeapon = inst->anim.move && (inst->anim.move->flags & kMoveHideWeapon);
    hideBone(inst, kBoneWepL, hideWeapon);
    hideBone(inst, kBoneWepR, hideWeapon);
    inst->modelsLoading = gfxTreeModelsLoading(root->child, inst->handle);

    // The order matters: uses are counted, old reasons cleared, new ones set, and only then are
    // ancestors marked from the result.
    recountFx(root->child, inst->handle);
    clearUsage(root->child, inst->handle);
    markModels(root->child, inst);
    flagAbove(root->child, inst->handle);
}

// A count that reaches 200 is frozen: neither adding nor removing changes it again, and the node
// keeps its FX flag.
void gfxNodeAddFxUse(GfxNode* node) {
    if (!node || node->fxUseCount >= kGfxFxUseSaturated) return;
    const uint8_t was = node->fxUseCount++;
    // The first use raises the flag. Later uses must find it raised; a nonzero count without it is
    // reported and restarts from zero.
    if (was == 0 || was == 255 || (node->usageFlags & kGfxUseHasFx)) {
        node->usageFlags |= kGfxUseHasFx;
        if (node->parent && node->parent->owner == node->owner) seqFlagUp(node->parent, node->owner);
        return;
    }
    fxError();
    node->fxUseCount = 0;
}

void gfxNodeRemoveFxUse(GfxNode* node) {
    if (!node || node->fxUseCount >= kGfxFxUseSaturated) return;
    if (node->fxUseCount == 0) {
        fxError();
        node->fxUseCount = 0;
        return;
    }
    // The FX flag goes first, so the next test sees only the remaining reasons. The ancestors'
    // marks are withdrawn only when none is left.
    if (--node->fxUseCount == 0) {
        node->usageFlags &= ~kGfxUseHasFx;
        if (!(node->usageFlags & ~kGfxUseAbove) && node->parent) seqClearUp(node->parent, node->owner);
    }
}

bool gfxFxErrorRaised() { return g_fxError; }
void gfxFxErrorClear() { g_fxError = false; }
