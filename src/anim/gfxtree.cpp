// Graphics trees: pools, ids, links, deletion, lookup, world matrices, node tricks, skeleton
// rebuilds and trick refresh.
#include "anim/gfxtree.h"

#include <atomic>
#include <cstring>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "core/mempool.h"
#include "core/standin.h"
#include "system/error.h"

namespace {

// Maintains the node trees for characters with their effects and for the sky. Nodes come from each
// tree's pool and are joined by parent, child and sibling links, which insertion and unlinking
// keep consistent with the tree's root and tail. Deletion frees children before their parent. A
// skeleton rebuild takes two calls around the caller's own work: gfxTreeStashForeignNodes parks
// other owners' nodes in g_stash, and gfxTreeRehangNodes hangs them on the new bones. Drawing and
// effect code is reached through an optional service table.
GfxTree g_characters{};
GfxTree g_sky{};
MemoryPool* g_trickPool = nullptr;
uint32_t g_nextId = 1;
// Release on store and acquire on load let a thread that sees the pointer also see the table's
// contents. The table is not copied, so it must stay alive while installed.
std::atomic<const GfxTreeServices*> g_services{nullptr};

// The bone-node table of a skeleton rebuild: per bone, the chain of stashed nodes.
GfxNode* g_stash[kBoneCount];
// Counts occupied slots, not nodes: three nodes stashed under one bone count as one.
int g_stashUsed = 0;

const GfxTreeServices* services() { return g_services.load(std::memory_order_acquire); }

// The parent link of a node freed without its children (filled with 0xFA).
GfxNode* freedPointer() {
    // Filled bytewise, so it matches the parent field of a node wiped by gfxTreeFreeNode at any
    // pointer width. Walks up the tree stop on this value instead of following it.
    uintptr_t v;
    std::memset(&v, kGfxFreedByte, sizeof v);
    return reinterpret_cast<GfxNode*>(v);
}

// Created on first use and shared by the nodes of every tree, so it is not recreated along with a
// tree's node pool.
MemoryPool* trickPool() {
    if (!g_trickPool) {
        g_trickPool = createMemoryPool("TrickNode", __FILE__, __LINE__);
        initMemoryPool(g_trickPool, sizeof(TrickNode), kGfxTrickNodeChunk);
    }
    return g_trickPool;
}

void freeTrickNode(GfxNode* node) {
    if (node->trickNode) mpFree(trickPool(), node->trickNode);
    node->trickNode = nullptr;
}

void recreatePool(GfxTree* tree, const char* name, int chunk) {
    if (tree->pool) destroyMemoryPool(tree->pool);
    tree->pool = createMemoryPool(name, __FILE__, __LINE__);
    initMemoryPool(tree->pool, sizeof(GfxNode), size_t(chunk));
    // Both would otherwise point into the destroyed pool.
    tree->root = tree->tail = nullptr;
}

// If the node heads a chain, its next sibling takes over the slot, so no slot is left pointing at
// a node about to be freed.
void forgetStashed(GfxNode* node) {
    for (int i = 0; i < kBoneCount; ++i) {
        if (g_stash[i] == node) g_stash[i] = node->next;
    }
}

void clearStash() {
    std::memset(g_stash, 0, sizeof g_stash);
    g_stashUsed = 0;
}

// Appends node (alone) to the chain of a slot.
void stashNode(GfxNode* node, int bone) {
    // A bone id outside the table shares slot 0.
    if (bone < 0 || bone >= kBoneCount) bone = 0;
    if (!g_stash[bone]) {
        g_stash[bone] = node;
        ++g_stashUsed;
        return;
    }
    GfxNode* head = g_stash[bone];
    // Goes in directly behind the head, so stashing A, B, C under one bone gives the chain A, C,
    // B. The node must already be unlinked, as its old links are overwritten.
    node->next = head->next;
    if (head->next) head->next->prev = node;
    node->prev = head;
    head->next = node;
}

// Looks for nodes of other owners below the skeleton. Such a node moves to the stash with its
// whole subtree; only nodes of the given owner are searched further.
void stashWalk(GfxNode* first, uint32_t owner) {
    GfxNode* n = first;
    while (n) {
        // Read before unlinking, which clears n->next.
        GfxNode* next = n->next;
        if (n->owner != owner) {
            GfxNode* parent = n->parent;
            // The slot is the parent's bone, not the node's own, and must be read while the parent
            // link still exists.
            int bone = parent ? parent->boneId : kBoneDefault;
            GfxTree* tree = gfxTreeCharacters();
            gfxTreeUnlinkNode(n, &tree->root, &tree->tail);
            stashNode(n, bone);
        } else {
            stashWalk(n->child, owner);
        }
        n = next;
    }
}

void rehangWalk(GfxNode* first, uint32_t owner) {
    for (GfxNode* n = first; n; n = n->next) {
        // Children go first, so the walk does not enter the chain that is hung under n below.
        rehangWalk(n->child, owner);
        if (n->owner != owner || n->boneId < 0 || n->boneId >= kBoneCount || !g_stash[n->boneId]) continue;
        GfxNode* chain = g_stash[n->boneId];
        // Emptying the slot means that if two nodes carry the same bone id, the first one reached
        // takes the whole chain.
        g_stash[n->boneId] = nullptr;
        --g_stashUsed;
        GfxTree* tree = gfxTreeCharacters();
        gfxTreeInsertNode(chain, &tree->root, &tree->tail, n);
    }
}

}  // namespace

GfxTree* gfxTreeCharacters() { return &g_characters; }
GfxTree* gfxTreeSky() { return &g_sky; }

void gfxTreeSetServices(const GfxTreeServices* s) { g_services.store(s, std::memory_order_release); }
const GfxTreeServices* gfxTreeServices() { return g_services.load(std::memory_order_acquire); }

namespace {
uint32_t g_characterGeneration = 0;
}  // namespace

uint32_t gfxTreeCharacterGeneration() { return g_characterGeneration; }

void gfxTreeInitCharacterAndFxTree() {
    ++g_characterGeneration;
    // Stashed nodes live in the pool that is destroyed next, so the slots must be emptied with it.
    clearStash();
    recreatePool(&g_characters, "gfxTreeInitCharacterAndFxTree", kGfxCharPoolChunk);
    // Comes after the pool is recreated, when no character node is left to refer to this geometry.
    geoFreeAll(kGeoUseCharacters);
    const GfxTreeServices* s = services();
    if (s && VTR_HOOK_INSTALLED(*s, resetDrawCounters)) s->resetDrawCounters();
    if (s && VTR_HOOK_INSTALLED(*s, rebuildSkyObjects)) s->rebuildSkyObjects();
    if (s && VTR_HOOK_INSTALLED(*s, preloadFxGeometry)) s->preloadFxGeometry();
}

void gfxTreeInitSkyTree() {
    recreatePool(&g_sky, "gfxTreeInitSkyTree", kGfxSkyPoolChunk);
    g_sky.dirty = 0;
}

GfxNode* gfxTreeAllocNode(MemoryPool* pool) {
    GfxNode* node = static_cast<GfxNode*>(mpAlloc(pool));
    std::memset(node, 0, sizeof *node);
    node->alpha = 255;
    // No live node has id 0, -1 or the fill pattern of freed nodes.
    uint32_t id = g_nextId;
    // At the wrap, 0xFFFFFFFF gives id 1; a counter at 0xFAFAFAFA gives 0xFAFAFAFB.
    if (id == 0xFFFFFFFFu || id == 0) id = 1;
    if (id == kGfxFreedId) id = kGfxFreedId + 1;
    node->id = id;
    g_nextId = id + 1;
    return node;
}

void gfxTreeSetNextIdForTests(uint32_t id) { g_nextId = id; }

// Takes a whole sibling chain, whose first node must not be linked anywhere else. Under a parent,
// root and tail are neither read nor changed; at the top level both must be valid, and an empty
// tree has a null *tail.
void gfxTreeInsertNode(GfxNode* node, GfxNode** root, GfxNode** tail, GfxNode* parent) {
    if (!node) return;
    GfxNode* last = node;
    for (GfxNode* n = node; n; n = n->next) {
        n->parent = parent;
        last = n;
    }
    if (parent) {
        // Finds the last child by walking the list, since a parent stores no tail; the cost grows
        // with its number of children.
        GfxNode* end = parent->child;
        while (end && end->next) end = end->next;
        node->prev = end;
        if (end) end->next = node;
        else parent->child = node;
        return;
    }
    node->prev = *tail;
    if (*tail) (*tail)->next = node;
    else *root = node;
    *tail = last;
}

void gfxTreeUnlinkNode(GfxNode* node, GfxNode** root, GfxNode** tail) {
    if (!node) return;
    // A node without prev is either its parent's first child or the first at the top level, and
    // the pointer that leads to it differs accordingly.
    if (node->prev) {
        node->prev->next = node->next;
    } else if (node->parent) {
        node->parent->child = node->next;
    } else if (root && *root == node) {
        *root = node->next;
    }
    if (node->next) node->next->prev = node->prev;
    else if (!node->parent && tail && *tail == node) *tail = node->prev;
    // The child link stays, so the node takes its subtree along and can be inserted again
    // elsewhere.
    node->parent = node->prev = node->next = nullptr;
}

// Does not unlink: the caller must already have taken the node out of its siblings and parent, or
// be freeing those as well.
void gfxTreeFreeNode(GfxNode* node, MemoryPool* pool) {
    if (!node) return;
    const GfxTreeServices* s = services();
    freeTrickNode(node);
    if (node->splat && s && VTR_HOOK_INSTALLED(*s, freeSplat)) s->freeSplat(node->splat);
    // Gets the node itself, so it has to run before the fill wipes the fields.
    if (s && VTR_HOOK_INSTALLED(*s, freeMiniTrackers)) s->freeMiniTrackers(node);
    if (node->clothObject && s && VTR_HOOK_INSTALLED(*s, freeClothObject)) s->freeClothObject(node->clothObject);
    forgetStashed(node);
    for (GfxNode* c = node->child; c; c = c->next) c->parent = nullptr;
    std::memset(static_cast<void*>(node), kGfxFreedByte, sizeof *node);
    mpFree(pool, node);
}

void gfxTreeDeleteNodeList(GfxNode* first, MemoryPool* pool) {
    GfxNode* n = first;
    while (n) {
        GfxNode* next = n->next;
        gfxTreeDeleteNodeList(n->child, pool);
        // The children are already back in the pool; without this, gfxTreeFreeNode would walk them
        // to clear their parent links.
        n->child = nullptr;
        gfxTreeFreeNode(n, pool);
        n = next;
    }
}

void gfxTreeDelete(GfxNode* node) {
    if (!node) return;
    // Works on the character tree's root, tail and pool, so a sky node must not be passed here.
    gfxTreeUnlinkNode(node, &g_characters.root, &g_characters.tail);
    gfxTreeDeleteNodeList(node->child, g_characters.pool);
    node->child = nullptr;
    gfxTreeFreeNode(node, g_characters.pool);
}

GfxNode* gfxTreeFindNode(int boneId, GfxNode* first, uint32_t owner) {
    for (GfxNode* n = first; n; n = n->next) {
        // Skips the node's whole subtree too, so a matching node below another owner's node is not
        // found.
        if (n->owner != owner) continue;
        if (n->boneId == boneId) return n;
        if (GfxNode* found = gfxTreeFindNode(boneId, n->child, owner)) return found;
    }
    return nullptr;
}

bool gfxTreeParentGeoScale(const GfxNode* node, Vec3 out) {
    setVec3(out, 1, 1, 1);
    if (!node || !(node->flags & kGfxNodeParentGeoScale)) return false;
    // The bone it hangs from, through the effect nodes between.
    const GfxNode* freed = freedPointer();
    for (const GfxNode* a = node->parent; a && a != freed; a = a->parent) {
        // Passes over ancestors without sequencer data and also keeps the boneScales index in
        // range.
        if (!a->seqData || a->boneId < 0 || a->boneId >= kBoneCount) continue;
        const auto* inst = static_cast<const SeqInst*>(a->seqData);
        copyVec3(out, inst->boneScales[a->boneId]);
        return true;
    }
    return false;
}

void gfxTreeDrawnLocalMat(const GfxNode* node, Mat4 out) {
    for (int i = 0; i < 4; ++i) copyVec3(out[i], node->mat[i]);
    Vec3 scale;
    if (!gfxTreeParentGeoScale(node, scale)) return;
    // Scales the three axis rows and leaves the position in row 3 alone: a scale of 2, 1, 1
    // doubles just the first axis.
    for (int i = 0; i < 3; ++i) scaleVec3(out[i], scale[i], out[i]);
}

void gfxTreeFindWorldSpaceMat(const GfxNode* node, Mat4 out) {
    Mat4 result, local;
    gfxTreeDrawnLocalMat(node, result);
    const GfxNode* freed = freedPointer();
    // Applies each ancestor's drawn matrix in turn, nearest first, up to the top of the tree or a
    // wiped parent link.
    for (const GfxNode* a = node->parent; a && a != freed; a = a->parent) {
        gfxTreeDrawnLocalMat(a, local);
        mulMat4(result, local, result);
    }
    // The output is written only at the end, so it may be the node's own matrix.
    for (int i = 0; i < 4; ++i) copyVec3(out[i], result[i]);
}

TrickNode* gfxTreeAllocTrickNode(GfxNode* node) {
    if (!node->trickNode) {
        node->trickNode = static_cast<TrickNode*>(mpAlloc(trickPool()));
        std::memset(node->trickNode, 0, sizeof *node->trickNode);
        std::memset(node->trickNode->tintColor0, 255, sizeof node->trickNode->tintColor0);
        // Marks the options as the node's own, so a trick refresh does not overwrite them with the
        // model's.
        node->trickFromModel = 0;
    }
    return node->trickNode;
}

void gfxTreeStashForeignNodes(GfxNode* root, uint32_t owner) {
    // Drops whatever an earlier stash still held, so each stash call needs its re-hang before the
    // next one.
    clearStash();
    if (!root) return;
    stashWalk(root->child, owner);
    // Has to follow the walk: nodes of other owners have left the tree by now and escape the
    // deletion.
    gfxTreeDeleteNodeList(root->child, g_characters.pool);
    root->child = nullptr;
}

int gfxTreeRehangNodes(uint32_t owner, GfxNode* root) {
    if (root) rehangWalk(root->child, owner);
    if (!g_stashUsed) return 1;
    for (int bone = 0; bone < kBoneCount; ++bone) {
        GfxNode* n = g_stash[bone];
        if (!n) continue;
        // The chain belongs to this loop from here on, so freeing its nodes finds no slot to
        // update.
        g_stash[bone] = nullptr;
        while (n) {
            GfxNode* next = n->next;
            n->prev = n->next = nullptr;
            gfxTreeDeleteNodeList(n->child, g_characters.pool);
            n->child = nullptr;
            gfxTreeFreeNode(n, g_characters.pool);
            n = next;
        }
        // Reported once per bone, however many nodes its chain held.
        Errorf("GFXTREE: %s Bone missing from model! FX will die", boneNameFromId(bone));
    }
    g_stashUsed = 0;
    return 0;
}

namespace {

void refreshTricks(GfxNode* first) {
    const GfxTreeServices* s = services();
    for (GfxNode* n = first; n; n = n->next) {
        TrickNode* modelTrick = n->model ? n->model->trick : nullptr;
        // A copy follows its model: it is taken again while the model has a trick. Once that is
        // gone, only the bits that came from the trick info are removed: flags1 of 0x5 with info
        // bits 0x4 leaves 0x1 and keeps the node's options, while info bits 0x5 leave nothing, and
        // the options are freed if flags2 is empty too.
        if (n->trickFromModel) {
            if (modelTrick && n->trickNode) {
                *n->trickNode = *modelTrick;
            } else if (n->trickNode && n->trickNode->info) {
                const TrickNode& t = n->trickNode->info->node;
                n->trickNode->flags1 &= ~t.flags1;
                n->trickNode->flags2 &= ~t.flags2;
                n->trickNode->info = nullptr;
                if (!n->trickNode->flags1 && !n->trickNode->flags2) freeTrickNode(n);
                n->trickFromModel = 0;
            } else {
                n->trickFromModel = 0;
            }
            if (n->trickNode && n->trickNode->info) {
                n->trickNode->flags1 |= n->trickNode->info->node.flags1;
                n->trickNode->flags2 |= n->trickNode->info->node.flags2;
            }
        } else if (!n->trickNode && modelTrick) {
            gfxTreeAllocTrickNode(n);
            *n->trickNode = *modelTrick;
            // Must come after the allocation, which resets the mark to 0.
            n->trickFromModel = 1;
        }
        if (n->clothObject && s && VTR_HOOK_INSTALLED(*s, refreshClothObject)) s->refreshClothObject(n->clothObject);
        refreshTricks(n->child);
    }
}

}  // namespace

void gfxTreeRefreshTricks(GfxNode* first) {
    refreshTricks(first);
    // Runs after all tricks are updated, and once for the whole list, as the service covers the
    // subtrees itself.
    gfxTreeRefreshAlphaSort(first);
}

void gfxTreeRefreshAlphaSort(GfxNode* first) {
    const GfxTreeServices* s = services();
    if (s && VTR_HOOK_INSTALLED(*s, setAlphaSortFlags) && first) s->setAlphaSortFlags(first);
}
