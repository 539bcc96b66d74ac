// Character skeleton nodes: building, models per bone and level of detail, reuse, usage walks.
#include "anim/seqskel.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "system/strprintf.h"

namespace {

// Turns a skeleton hierarchy into a tree of graphics nodes for one character instance and gives
// each node a model. seqBuildSkeleton makes the nodes, and seqAttachModels later walks them and
// asks seqModelForBone for the mesh of each bone, using the costume's choice first and the type's
// own graphics file second. A rebuild can be bracketed with seqReuseBegin and seqReuseEnd: models
// recorded between them are found again by seqModelWithReuse while background loading is on. The
// usage walks at the end rely on the owner handle that building puts in each node.
constexpr const char* kLodSuffixes[kSeqMaxLod + 1] = {"", "_LOD1", "_LOD2", "_LOD3", "_LOD4"};
constexpr int kBareLod = 2;
// Small pieces that are not drawn from this level of detail on.
constexpr int kBareBones[] = {48, 34, 67, 66, 45, 44, 3};   // BACK BELT BROACH COLLAR EMBLEM EYES NECK

struct ReuseRecord {
    std::string fileName;
    std::string modelName;
    Model* model;
};
// Filled by seqRecordForReuse and read by seqModelWithReuse. The records borrow their Model
// pointers, so the list must be emptied with seqReuseEnd before those models can go away.
std::vector<ReuseRecord> g_reuse;
bool g_rebuilding = false;
bool g_reportCustom = false;
std::atomic<const SeqSkelServices*> g_services{nullptr};

const SeqSkelServices* services() { return g_services.load(std::memory_order_acquire); }

bool empty(const char* text) { return !text || !*text; }

// Word bone / 32, bit bone % 32: bone 34 is bit 2 of word 1. Ids outside the bone range are
// ignored, so damaged data cannot write past the array.
void setBoneBit(uint32_t* bits, int bone) {
    if (bone >= 0 && bone < kBoneCount) bits[bone >> 5] |= 1u << (bone & 31);
}

bool bareAtLod(int bone) {
    for (int b : kBareBones) {
        if (b == bone) return true;
    }
    return false;
}

Model* tryModel(const char* file, const std::string& name) {
    if (empty(file) || name.empty()) return nullptr;
    return seqModelWithReuse(file, name.c_str());
}

void reportMissingCustom(const SeqInst* inst, const char* model, const char* file) {
    consolePrintf(" ");
    consolePrintf(" ## ERROR! ## ");
    consolePrintf(" %s asked for bad custom geometry: ", inst->type && inst->type->name ? inst->type->name : "");
    consolePrintf(" %s at %s", model, file ? file : "");
    consolePrintf(" ");
}

// Siblings are handled by the loop and children by recursion, so the call depth follows the depth
// of the skeleton and not its width. The seen list is shared by the whole recursion, which also
// stops loops that run through a parent.
void buildChain(const SkeletonHierarchy* h, int index, GfxNode* parent, SeqInst* inst, std::vector<bool>& seen) {
    GfxTree* tree = gfxTreeCharacters();
    // The order of the tests matters: the entry lookup turns down an index outside the hierarchy
    // before seen, which has entryCount slots, is indexed with it.
    SkeletonHierarchyEntry e;
    // A damaged hierarchy may loop: every entry is built at most once.
    while (index >= 0 && animHierarchyEntry(h, index, &e) && !seen[size_t(index)]) {
        seen[size_t(index)] = true;
        GfxNode* node = gfxTreeAllocNode(tree->pool);
        gfxTreeInsertNode(node, &tree->root, &tree->tail, parent);
        const int bone = e.boneId;
        node->boneId = bone;
        node->seqData = inst;
        // seqFlagUp and seqClearUp climb only while this handle matches, which keeps them inside
        // one character when its root hangs under another one's node.
        node->owner = inst->handle;
        node->flags = kGfxNodeSkeletonA | kGfxNodeSkeletonB;
        if (inst->type && inst->type->lightAsDoorOutside) node->flags |= kGfxNodeLightAsDoor;
        // A node with a bone id out of range still joins the tree, so its children are kept, but
        // it gets no position, colours or textures.
        if (bone >= 0 && bone < kBoneCount) {
            const SeqBoneLook& look = inst->bones[bone];
            copyVec3(node->basePos, inst->basePos[bone]);
            std::memcpy(node->rgb1, look.rgb1, sizeof node->rgb1);
            std::memcpy(node->rgb2, look.rgb2, sizeof node->rgb2);
            if (look.customTex1 || look.customTex2) {
                node->customTex1 = look.customTex1;
                node->customTex2 = look.customTex2;
                node->flags |= kGfxNodeCustomTex;
            }
            node->animData = look.animData;
        }
        setBoneBit(inst->bonesInSkeleton, bone);
        setBoneBit(inst->bonesBuilt, bone);
        buildChain(h, e.firstChild, node, inst, seen);
        index = e.nextSibling;
    }
}

}  // namespace

void seqSkelSetServices(const SeqSkelServices* s) { g_services.store(s, std::memory_order_release); }
const SeqSkelServices* seqSkelServices() { return g_services.load(std::memory_order_acquire); }
void seqSetReportCustomGeometry(bool on) { g_reportCustom = on; }


void seqBuildSkeleton(const SkeletonHierarchy* hierarchy, int start, GfxNode* parent, SeqInst* inst) {
    if (!hierarchy || !inst || hierarchy->entryCount <= 0) return;
    std::vector<bool> seen(size_t(hierarchy->entryCount), false);
    buildChain(hierarchy, start, parent, inst, seen);
}

Model* seqModelWithReuse(const char* fileName, const char* modelName) {
    if (geoBackgroundLoadSwitch) {
        // The first record of the same file settles the search: an exact name gives its model,
        // otherwise the file already loaded behind that record is asked for the wanted name, and
        // its answer is returned even when it is none.
        for (const ReuseRecord& r : g_reuse) {
            if (!nocase::equal(r.fileName.c_str(), fileName)) continue;
            if (nocase::equal(r.modelName.c_str(), modelName)) return r.model;
            if (r.model && r.model->owner) return geoFindModel(r.model->owner, modelName);
        }
    }
    return modelFind(fileName, modelName, kGeoLoadBackground, kGeoUseSkeleton);
}

// Works down from the instance's level of detail to 0 and returns the first model found. For a
// costume model X at level 2 the order is X_LOD2, the stock GEO_ name with _LOD2, X_LOD1, plain X,
// the stock name with _LOD1, then X and the stock name without suffix.
Model* seqModelForBone(int bone, const SeqInst* inst) {
    if (!inst || bone < 0 || bone >= kBoneCount) return nullptr;
    const int lod = inst->lodLevel < 0 ? 0 : inst->lodLevel > kSeqMaxLod ? kSeqMaxLod : inst->lodLevel;
    if (lod >= kBareLod && bareAtLod(bone)) return nullptr;
    const SeqBoneLook& look = inst->bones[bone];
    // "NONE" hides the bone. The test must come before the search, or the stock geometry would be
    // drawn in its place.
    if (look.modelName && nocase::equal(look.modelName, "NONE")) return nullptr;
    const char* graphics = inst->type ? inst->type->graphics : nullptr;
    for (int level = lod; level >= 0; --level) {
        Model* found = nullptr;
        if (!empty(look.modelName)) {
            found = tryModel(look.geoFile, std::string(look.modelName) + kLodSuffixes[level]);
            if (!found && level == 1) found = tryModel(look.geoFile, look.modelName);
            // Reported at level 0 alone, because a missing lower-detail variant is normal and
            // falls through to the next level.
            if (!found && level == 0 && g_reportCustom) reportMissingCustom(inst, look.modelName, look.geoFile);
        }
        if (!found && !empty(graphics)) {
            std::string name = std::string("GEO_") + boneNameFromId(bone) + kLodSuffixes[level];
            found = modelFind(graphics, name.c_str(), kGeoLoadBackground, kGeoUseSkeleton);
        }
        if (found) return found;
    }
    return nullptr;
}

void seqAttachModels(GfxNode* first, SeqInst* inst) {
    const SeqSkelServices* s = services();
    for (GfxNode* n = first; n; n = n->next) {
        Model* model = seqModelForBone(n->boneId, inst);
        if (model) {
            n->model = model;
            if (model->trick) {
                // The node gets its own copy of the trick, so later changes to the node's trick
                // leave the model's untouched.
                gfxTreeAllocTrickNode(n);
                *n->trickNode = *model->trick;
                n->trickFromModel = 1;
            }
            if (inst->type) model->radius = inst->type->visSphereRadius;
            if (s && VTR_HOOK_INSTALLED(*s, blendMode)) n->blendMode = s->blendMode(n, model);
            if (s && VTR_HOOK_INSTALLED(*s, needsAlpha) && s->needsAlpha(model)) inst->flags |= kSeqInstHasAlphaParts;
        }
        seqAttachModels(n->child, inst);
    }
}

void seqReuseBegin() {
    g_reuse.clear();
    g_rebuilding = true;
}

void seqReuseEnd() {
    g_reuse.clear();
    g_rebuilding = false;
}

void seqRecordForReuse(const GfxNode* node) {
    if (!g_rebuilding || int(g_reuse.size()) >= kSeqReuseMax || !node || !node->model) return;
    const Model* m = node->model;
    // The name is cut by nameLength and not by a terminator; a length of zero or less is stored as
    // an empty name.
    g_reuse.push_back({m->fileName ? m->fileName : "", m->name ? std::string(m->name, size_t(m->nameLength > 0 ? m->nameLength : 0)) : "",
                       node->model});
}

const SeqMove* seqFindReadyMove(const SeqInst* inst) {
    if (!inst || !inst->info || !inst->info->moves) return nullptr;
    for (int i = 0; i < eaSize(&inst->info->moves); ++i) {
        const char* name = inst->info->moves[i]->name;
        if (!name) continue;
        // Tries every position of the name, so READY may stand in the middle, as in
        // "COMBAT_READY_A". The first matching move in list order wins.
        for (const char* p = name; *p; ++p) {
            if (nocase::startsWith(p, "READY")) return inst->info->moves[i];
        }
    }
    return nullptr;
}

void seqFlagUp(GfxNode* node, uint32_t owner) {
    for (GfxNode* n = node; n && n->owner == owner; n = n->parent) n->usageFlags |= kGfxUseAbove;
}

void seqClearUp(GfxNode* node, uint32_t owner) {
    for (GfxNode* n = node; n && n->owner == owner; n = n->parent) {
        for (GfxNode* c = n->child; c; c = c->next) {
            // A child still in use means this node and those above it must keep their bit. The bit
            // of a lower node is cleared before its parent is looked at, so a finished branch no
            // longer holds the parent.
            if (c->usageFlags) return;
        }
        n->usageFlags &= ~kGfxUseAbove;
    }
}
