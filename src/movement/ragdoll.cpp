// Ragdoll poses: the node tree, the codes in walk order, the history rings and their
// interpolation, and the component reader.
#include "movement/ragdoll.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/estring.h"
#include "core/standin.h"
#include "entity/entdemo.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "entity/entseq.h"
#include "net/packet.h"
#include "net/pktfield.h"

namespace {

// The standard body: hips at the root, chest and head above, arms on the chest, legs on the hips.
constexpr RagdollSkeletonBone kStandardBody[] = {
    {0, -1, {0, 0, 0, 1}}, {2, 0, {0, 0, 0, 1}},  {4, 2, {0, 0, 0, 1}},  {7, 2, {0, 0, 0, 1}},
    {9, 7, {0, 0, 0, 1}},  {8, 2, {0, 0, 0, 1}},  {10, 8, {0, 0, 0, 1}}, {23, 0, {0, 0, 0, 1}},
    {25, 23, {0, 0, 0, 1}}, {24, 0, {0, 0, 0, 1}}, {26, 24, {0, 0, 0, 1}},
};
// Bounds the local arrays below. A longer skeleton is cut to this many bones, not refused.
constexpr int kMaxSkeleton = kSkeletonBoneMax;

// fn may free the node it is given: each link is read before the walk goes below it.
void walk(Ragdoll* node, void (*fn)(Ragdoll*, void*), void* context) {
    for (Ragdoll* c = node->firstChild; c;) {
        Ragdoll* next = c->nextSibling;
        walk(c, fn, context);
        c = next;
    }
    fn(node, context);
}

// Must visit in the same order as walk: codes are packed through this one and unpacked through the
// other, and only their position says which node they belong to.
void walkConst(const Ragdoll* node, void (*fn)(const Ragdoll*, void*), void* context) {
    for (const Ragdoll* c = node->firstChild; c; c = c->nextSibling) walkConst(c, fn, context);
    fn(node, context);
}

// Adds at the end of the sibling list, so children keep skeleton order and the code order follows
// from it. The child's own nextSibling must be null, as it is in a freshly created node.
void appendChild(Ragdoll* parent, Ragdoll* child) {
    child->parent = parent;
    Ragdoll** at = &parent->firstChild;
    while (*at) at = &(*at)->nextSibling;
    *at = child;
}

}  // namespace

// The weights are worked out before out is written, and each component is read before it is
// replaced, so out may be the same array as from or to.
void ragdollSlerp(const Quat from, const Quat to, float t, Quat out) {
    float d = from[0] * to[0] + from[1] * to[1] + from[2] * to[2] + from[3] * to[3];
    // q and -q are the same rotation. A negative dot product means the two lie on opposite sides,
    // so to is negated: d = -0.8 becomes 0.8 with sign -1.
    const float sign = d < 0 ? -1.0f : 1.0f;
    d *= sign;
    float a = 1 - t, b = t;
    // Near d = 1 the sine goes to zero and the division would break down, so the linear weights
    // stay. This also keeps a d rounded above 1 out of acos. For d = 0.5 and t = 0.5, theta is 60
    // degrees and both weights are 0.5 / 0.866 = 0.577.
    if (d < 0.9995f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        a = std::sin((1 - t) * theta) / s;
        b = std::sin(t * theta) / s;
    }
    for (int k = 0; k < 4; ++k) out[k] = a * from[k] + sign * b * to[k];
    quatNormalize(out);
}

namespace {

// Adding the ring size first keeps the remainder from going negative: 0 steps back to 63.
int prevIndex(int i) { return (i + kRagdollHistory - 1) % kRagdollHistory; }
int nextIndex(int i) { return (i + 1) % kRagdollHistory; }

// The sample after the newest empty slot going back from the newest: the oldest kept.
int oldestIndex(const Ragdoll* n) {
    // With slots 1 to 5 filled and 5 the newest, the walk stops at the empty slot 0 and answers 1.
    // In a full ring the 63 steps end on the slot just after the newest, which is the next to be
    // overwritten.
    int i = n->historyIndex;
    for (int k = 0; k < kRagdollHistory - 1; ++k) {
        const int p = prevIndex(i);
        if (n->historyTimes[p] == 0) break;
        i = p;
    }
    return i;
}

}  // namespace


bool ragdollIsBone(int boneId) {
    if (boneId < 0 || boneId > kRagdollMaxBoneId) return false;
    for (int id : kRagdollBoneIds)
        if (id == boneId) return true;
    return false;
}

Ragdoll* ragdollCreate(const RagdollSkeletonBone* bones, int count) {
    Ragdoll* nodes[kMaxSkeleton] = {};
    int ids[kMaxSkeleton];
    int parents[kMaxSkeleton];
    Ragdoll* root = nullptr;
    if (count > kMaxSkeleton) count = kMaxSkeleton;
    for (int i = 0; i < count; ++i) {
        ids[i] = bones[i].boneId;
        parents[i] = bones[i].parentBoneId;
        // A skipped bone keeps its id and parent with a null node, so the search for an ancestor
        // can climb through it.
        if (!ragdollIsBone(ids[i])) continue;
        // Zeroed memory gives null links and history times of 0, which mark every slot empty.
        auto* n = static_cast<Ragdoll*>(std::calloc(1, sizeof(Ragdoll)));
        n->boneId = ids[i];
        std::memcpy(n->rotation, bones[i].rotation, sizeof(Quat));
        // Makes each empty sample the identity, since interpolation copies the newest slot even
        // when nothing has been received.
        for (Quat& q : n->history) q[3] = 1;
        nodes[i] = n;
        // The nearest ragdoll ancestor among the bones listed before this one.
        Ragdoll* parent = nullptr;
        // If bone 4 hangs on 3 and 3 on 2, and 3 is no ragdoll bone, the first pass finds a null
        // node and the second finds bone 2. A parent not listed earlier ends the climb, and guard
        // ends one that runs in a circle.
        for (int p = parents[i], guard = 0; p >= 0 && !parent && guard < count; ++guard) {
            int j = i - 1;
            while (j >= 0 && ids[j] != p) --j;
            if (j < 0) break;
            parent = nodes[j];
            p = parents[j];
        }
        if (parent) {
            appendChild(parent, n);
        } else if (!root) {
            root = n;
        } else {
            appendChild(root, n);  // a second top-level ragdoll bone hangs off the first
        }
        if (root) ++root->boneCount;
    }
    return root;
}

Ragdoll* ragdollCreateForEnt(Entity* e) {
    RagdollSkeletonBone bones[kMaxSkeleton];
    int count = 0;
    if (e && e->seq && VTR_HOOK_INSTALLED(entSvcSeq(), skeletonBones)) {
        EntSeqBoneRotation list[kMaxSkeleton];
        count = entSvcSeq().skeletonBones(e->seq, list, kMaxSkeleton);
        for (int i = 0; i < count; ++i) {
            bones[i].boneId = list[i].boneId;
            bones[i].parentBoneId = list[i].parentBoneId;
            std::memcpy(bones[i].rotation, list[i].rotation, sizeof(Quat));
        }
    }
    // Reached without an entity or sequencer, without the hook, or when the hook answers no bones.
    if (count <= 0) {
        count = int(sizeof kStandardBody / sizeof kStandardBody[0]);
        std::memcpy(bones, kStandardBody, sizeof kStandardBody);
    }
    Ragdoll* root = ragdollCreate(bones, count);
    if (root && e) {
        mat3ToQuat(e->mat, root->rotation);
        root->owner = e;
    }
    return root;
}

// Takes the root only: freeing a subtree would leave its parent's link pointing at freed memory.
// The owner entity is not freed here.
void ragdollDestroy(Ragdoll* root) {
    if (!root) return;
    walk(root, [](Ragdoll* n, void*) { std::free(n); }, nullptr);
}

void ragdollForEach(Ragdoll* root, void (*fn)(Ragdoll* node, void* context), void* context) {
    if (root) walk(root, fn, context);
}

int ragdollPackBoneRotations(const Ragdoll* root, int32_t* codes, int max) {
    if (!root) return 0;
    struct Out {
        int32_t* codes;
        int max, count;
    } out{codes, max, 0};
    walkConst(root, [](const Ragdoll* n, void* c) {
        Out& o = *static_cast<Out*>(c);
        Quat q;
        std::memcpy(q, n->rotation, sizeof q);
        // Only x, y and z are coded, so the sign of w would be lost. Negating all four gives the
        // same rotation with w positive: (0, 0, 0.6, -0.8) is sent as (0, 0, -0.6, 0.8).
        if (q[3] < 0)
            for (float& v : q) v = -v;
        for (int k = 0; k < 3 && o.count < o.max; ++k) o.codes[o.count++] = quantizeSinAngle(kRagdollCodeBits, q[k]);
    }, &out);
    return out.count;
}

void ragdollUnpackBoneRotations(Ragdoll* root, const int32_t* codes, int count, uint32_t time) {
    if (!root) return;
    struct In {
        const int32_t* codes;
        int count, at;
        uint32_t time;
    } in{codes, count, 0, time};
    walk(root, [](Ragdoll* n, void* c) {
        In& s = *static_cast<In*>(c);
        // A node takes three codes or none. With 7 codes the first two nodes are filled, and the
        // rest keep their newest sample and their ring position.
        if (s.at + 3 > s.count) return;
        // Advancing before the write keeps historyIndex on the newest sample; after 64 updates the
        // oldest is overwritten.
        n->historyIndex = uint8_t(nextIndex(n->historyIndex));
        float* q = n->history[n->historyIndex];
        for (int k = 0; k < 3; ++k) q[k] = unquantizeSinAngle(s.codes[s.at++] & ((1 << kRagdollCodeBits) - 1), kRagdollCodeBits);
        quatCalcW(q);
        quatNormalize(q);
        // The time must not be 0, or the new sample would count as empty.
        n->historyTimes[n->historyIndex] = s.time;
    }, &in);
}

void ragdollInterpolate(Ragdoll* root, uint32_t time) {
    if (!root) return;
    walk(root, [](Ragdoll* n, void* c) {
        const uint32_t t = *static_cast<uint32_t*>(c);
        const int newest = n->historyIndex;
        int i = newest;
        for (int k = 0; k < kRagdollHistory; ++k, i = prevIndex(i)) {
            const uint32_t t0 = n->historyTimes[i];
            // Going back from the newest, the first sample that passes is the latest one at or
            // before the wanted time.
            if (t0 == 0 || t0 > t) continue;
            const int later = nextIndex(i);
            const uint32_t t1 = n->historyTimes[later];
            // Samples at 100 and 200 with time 150 blend by 0.5. The newest has no later
            // neighbour, as the next slot holds the oldest or nothing, so it is held instead of
            // extrapolated.
            if (i != newest && t1 > t0) {
                ragdollSlerp(n->history[i], n->history[later], float(t - t0) / float(t1 - t0), n->rotation);
            } else {
                std::memcpy(n->rotation, n->history[i], sizeof(Quat));
            }
            return;
        }
        // No sample is old enough, so the newest is shown as it is.
        std::memcpy(n->rotation, n->history[newest], sizeof(Quat));
    }, &time);
}

// The root's ring speaks for the whole tree. The root comes last in walk order, so an update with
// too few codes does not stamp it.
uint32_t ragdollOldestTime(const Ragdoll* root) {
    return root ? root->historyTimes[oldestIndex(root)] : 0;
}

uint32_t ragdollSecondOldestTime(const Ragdoll* root) {
    if (!root) return 0;
    const int oldest = oldestIndex(root);
    // With fewer than two samples the oldest is also the newest, and the answer is 0.
    return oldest == root->historyIndex ? 0 : root->historyTimes[nextIndex(oldest)];
}

