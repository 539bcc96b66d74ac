// What the entity debug displays read of an entity's sequencer: its type's facts, its per-bone
// collision capsules, its root and first bone, and its skeleton.
#include <cmath>

#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "core/earray.h"
#include "devtools/entdebugview.h"
#include "entity/entity.h"
#include "renderer/debugprim.h"

namespace {

constexpr uint32_t kBoneFrom = 0xffffff00u, kBoneTo = 0xffffffffu;

// Siblings are walked by the loop and children by recursion. parentBone is the nearest bone above,
// so nodes without a bone id are passed through and the line joins bone to bone across them.
void skeleton(const SeqInst* seq, const GfxNode* node, const GfxNode* parentBone) {
    for (; node; node = node->next) {
        // A node of another owner is left out together with everything below it.
        if (node->owner != seq->handle) continue;
        // Each sibling starts again from the parent's bone; carrying the last one over would join
        // siblings to each other.
        const GfxNode* bone = parentBone;
        if (node->boneId >= 0) {
            if (parentBone) {
                Mat4 a, b;
                gfxTreeFindWorldSpaceMat(parentBone, a);
                gfxTreeFindWorldSpaceMat(node, b);
                drawLine3DWidth(a[3], b[3], kBoneFrom, kBoneTo, 1);
            }
            bone = node;
        }
        skeleton(seq, node->child, bone);
    }
}

}  // namespace

// False means there is no sequencer. A sequencer without a type still gives true, with the detail
// level set and the rest at its defaults, and null names become empty strings.
bool entDebugTypeFacts(const Entity* e, EntDebugTypeFacts* out) {
    *out = EntDebugTypeFacts{};
    const SeqInst* seq = e ? e->seq : nullptr;
    if (!seq) return false;
    out->lod = seq->lodLevel;
    const EntType* type = seq->type;
    if (!type) return true;
    out->name = type->name ? type->name : "";
    out->file = type->fileName ? type->fileName : "";
    for (int i = 0; i < 3; ++i) out->distances[i] = type->lodDist[i];
    out->distances[3] = type->fadeOutFinish;
    return true;
}

bool entDebugPerBoneCollision(const Entity* e) {
    return e && e->seq && e->seq->type && e->seq->type->collisionType == kCollBoneCapsules;
}

// Both points are set only on true. When no direct child of the root has a bone id the result is
// false, although root has been written by then.
bool entDebugRootAndBone(const Entity* e, Vec3 root, Vec3 bone) {
    if (!e || !e->seq || !e->seq->gfxRoot) return false;
    Mat4 m;
    gfxTreeFindWorldSpaceMat(e->seq->gfxRoot, m);
    copyVec3(root, m[3]);
    for (const GfxNode* c = e->seq->gfxRoot->child; c; c = c->next) {
        if (c->boneId < 0) continue;
        gfxTreeFindWorldSpaceMat(c, m);
        copyVec3(bone, m[3]);
        return true;
    }
    return false;
}

void entDebugBoneCapsules(const Entity* e, uint32_t colour) {
    const SeqInst* seq = e ? e->seq : nullptr;
    if (!seq || !seq->type || !seq->type->boneCapsules) return;
    BoneCapsule** caps = seq->type->boneCapsules;
    for (int i = 0; i < eaSize(&caps); ++i) {
        const BoneCapsule* bc = caps[i];
        Vec3 pos, dir;
        float length;
        // A bone without a segment or without length has no usable direction for the matrix below,
        // so it is skipped.
        if (!bc || !seqGetBoneSegment(seq, bc->bone, pos, dir, &length) || length <= 0) continue;
        // A matrix whose y runs along the bone.
        Vec3 side = {1, 0, 0};
        // The helper axis must not run along the bone: for a bone along x, its cross product with
        // (1, 0, 0) would be zero and could not be normalised.
        if (std::fabs(dir[0]) > 0.9f) setVec3(side, 0, 0, 1);
        Mat4 m;
        crossVec3(dir, side, m[2]);
        normalVec3(m[2]);
        // Both factors have unit length and stand at right angles, so this axis needs no
        // normalising, given that dir is itself a unit vector.
        crossVec3(m[2], dir, m[0]);
        copyVec3(m[1], dir);
        copyVec3(m[3], pos);
        entDebugCapsule(m, length, bc->radius, colour);
    }
}

void entDebugSkeleton(const Entity* e) {
    if (e && e->seq && e->seq->gfxRoot) skeleton(e->seq, e->seq->gfxRoot, nullptr);
}
