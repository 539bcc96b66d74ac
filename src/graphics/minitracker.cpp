/*
 * Finds which texture bindings of a placed model differ from its own once the texture swaps and
 * replacements around it are applied, and keeps the result for drawing. A walk over the world's
 * references numbers every def instance, carries the inherited replacements down, and calls back
 * to build a tracker where something changed. Trackers and the binding copies they point at belong
 * to the current set, either the world's or a preview's pushed above it, and are looked up by the
 * same instance number. Graphics-tree nodes keep trackers of their own outside the sets. Builds,
 * lookups and clears act on whichever set is current, so pushing and popping decide what they
 * touch.
 */
#include "graphics/minitracker.h"

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "file/conprint.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderthread/rtblend.h"
#include "system/error.h"
#include "world/group.h"
#include "world/groupwalk.h"
#include "world/maploader.h"
#include "world/scene.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// One link in a chain of enclosing swap lists. Links refer to each other by index + 1 and not by
// pointer, because the vector holding them may move its storage as it grows during a walk.
struct SwapScope {
    uint32_t parent;   // index + 1, 0 none
    // Borrowed from the def; clearing the scopes frees none of it.
    TexSwap** swaps;   // the def's EArray
};

// Owns its trackers and binding copies through the two vectors. The maps only point into them, and
// several instance numbers may share one tracker, so freeing goes through the vectors and never
// through the maps.
struct MiniTrackerSet {
    std::unordered_map<int, MiniTracker*> uids, weldedUids;
    // For each swapped binding, the copy made last. An earlier copy with other layers or another
    // blend drops out of here but stays in copies until the set is cleared.
    std::unordered_map<const TexBind*, TexBind*> bindCache;
    // Keyed by the model, or by the def when the build was given no model; holds the tracker built
    // last for that key.
    std::unordered_map<const void*, MiniTracker*> modelCache;
    std::vector<MiniTracker*> trackers;
    std::vector<TexBind*> copies;
    int size = 8192;
    bool preview = false;
    MiniTrackerSet* below = nullptr;   // of a preview: the set current when it was pushed
};

struct Module {
    std::vector<SwapScope> scopes;
    // The first entry is the world's set; previews follow in the order they were pushed, including
    // popped ones that are not yet deleted.
    std::vector<MiniTrackerSet*> sets;
    MiniTrackerSet* current = nullptr;
    MemoryPool* trackerPool = nullptr;
    MemoryPool* bindPool = nullptr;
    MiniTrackerStats stats{};
    // Mark shared by all levels of one walk; 0 while no walk is running.
    uint32_t walkMark = 0;
    // Graphics-tree nodes: each node's tracker and the copies it owns, with the node's id (a
    // recreated tree drops its nodes without freeing them one by one, and a new node may take an
    // old one's place).
    struct NodeTracker {
        MiniTracker* tracker;
        std::vector<TexBind*> copies;
        // Compared with the node's present id on lookup, since the map key is only an address.
        uint32_t nodeId;
    };
    std::unordered_map<const GfxNode*, NodeTracker> nodes;
};

// Never destroyed: a popped preview waiting for the frame's end is held only by the list of
// sets, which must outlive the exit-time destructors.
Module& md() {
    static Module* m = new Module();
    return *m;
}

// Literals, so a copy's name needs no freeing. They also show in the model dump which groups were
// swapped.
const char* const kSwappedName = "<MiniTrackerSwapped>";
const char* const kSwappedNodeName = "<MiniTrackerSwappedNode>";

// One FNV-1a step for each byte, xor and then multiply. Passing the previous result as h chains
// several pieces of data into one hash.
uint32_t fnv(uint32_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

int groupCount(const Model* m) {
    return m && m->render ? m->render->count : 0;
}

// Compares texture pointers, not names.
bool sameLayers(const TexBind* bind, BasicTexture* const* layers) {
    return std::equal(layers, layers + kTexLayerCount, bind->layers);
}

// A group is unchanged when the swaps leave its own binding, blend mode and every layer.
bool groupChanged(Model* piece, int group, const TexBind* own, const TexBind* swapped, BasicTexture* const* layers,
                  uint32_t blend) {
    // Another binding counts as a change even if it has the same layers. A group with no binding
    // before or after is unchanged.
    if (swapped != own) return true;
    return own && (blend != modelGroupBlend(piece, group) || !sameLayers(own, layers));
}

MiniTracker* newTracker(MiniTrackerSet* set) {
    Module& m = md();
    auto* t = static_cast<MiniTracker*>(mpAlloc(m.trackerPool));
    *t = MiniTracker{};
    set->trackers.push_back(t);
    return t;
}

// Frees the per-piece arrays but not the bindings in them, which belong to the model or to the
// set's or node's list of copies.
void freeTracker(MiniTracker* t) {
    for (TexBind**& b : t->binds) {
        std::free(b);
        b = nullptr;
    }
    mpFree(md().trackerPool, t);
}

// A bind of the pool that draws like source, named so, with the given layers and blend.
TexBind* newBindCopy(TexBind* source, const char* name, BasicTexture* const* layers, uint32_t blend) {
    auto* copy = static_cast<TexBind*>(mpAlloc(md().bindPool));
    *copy = *source;
    // The structure copy above took everything from the source, so the fields that must differ are
    // set after it.
    copy->name = name;
    copy->blend = blend;
    std::copy(layers, layers + kTexLayerCount, copy->layers);
    copy->clone = nullptr;
    copy->source = source;
    return copy;
}

TexBind* copyBind(MiniTrackerSet* set, TexBind* source, BasicTexture* const* layers, uint32_t blend) {
    TexBind* copy = newBindCopy(source, kSwappedName, layers, blend);
    set->copies.push_back(copy);
    ++md().stats.copies;
    return copy;
}

// The mini-tracker callback of the world's and the previews' builds.
int buildCallback(GroupDef* def, DefTracker*, const Mat4, GroupTreeWalker* record) {
    // A def without a model gets no tracker but still uses up its instance number. The answer of 1
    // lets the walk go on into the children.
    if (def->model) groupMiniTrackerBuild(nullptr, def, record, record->instance, false);
    return 1;
}

// Numbers instances in depth-first order: a child's number is one past its parent's plus the full
// subtrees of the siblings before it. With the parent at 10 and a first child whose subtreeCount
// is 2, the children get 11 and 14.
void walkChildren(GroupDef* def, const Mat4 world, DefTracker* tracker, GroupTreeWalker* copy) {
    // The tracker's entries are paired with the def's by index, so they are used only when the
    // counts agree; otherwise the children are walked without trackers.
    const bool open = tracker && tracker->entries && tracker->count == def->count;
    int current = copy->instance + 1;
    Module& m = md();
    // The outermost level begins the mark and clears it at the end; nested levels reuse it, so
    // that groupWalkEnter sees the whole path as one walk.
    const uint32_t walk = m.walkMark ? m.walkMark : groupWalkBegin();
    const bool outer = m.walkMark == 0;
    m.walkMark = walk;
    for (int i = 0; i < def->count; ++i) {
        GroupEnt& ent = def->entries[i];
        if (!ent.def) continue;
        uint32_t saved = 0;
        if (groupWalkEnter(ent.def, def, walk, &saved)) {
            // Each child starts from a fresh copy, so the tint, replacements and swap scope set in
            // one branch do not leak into its siblings.
            GroupTreeWalker child = *copy;
            child.instance = current;
            groupTreeWalk(ent.def, *ent.mat, world, open ? &tracker->entries[i] : nullptr, &child);
            groupWalkLeave(ent.def, saved);
        }
        // Advances even when groupWalkEnter refused the def, so later siblings keep their numbers.
        // An entry without a def takes no number.
        current += 1 + ent.def->subtreeCount;
    }
    if (outer) m.walkMark = 0;
}

}  // namespace

// ---- Walks ----

void groupTreeWalk(GroupDef* def, const Mat4 local, const Mat4 parent, DefTracker* tracker, GroupTreeWalker* record) {
    // Visits one def and then its subtree. The caller's record is only read, and what this def
    // adds goes into a copy handed to the callback and the children.
    if (!def) return;
    GroupTreeWalker copy = *record;
    // Must come before the def's model, swaps and entries are read below.
    if (def->stateFlags & kGroupStateNotLoaded) groupDefEnsureLoaded(def);
    const TrickNode* trick = def->model ? def->model->trick : nullptr;
    copy.editorOnly = trick && (trick->flags1 & (kTrickNoDraw | kTrickEditorVisible)) ? 1 : 0;
    Mat4 world;
    // Without world matrices the children still need a matrix argument, so they get the identity,
    // while the callback is given null.
    if (copy.flags & kWalkWorldMatrices) mulMat4(local, parent, world);
    else identityMat4(world);
    if (copy.flags & (kWalkBindHash | kWalkTexSwaps)) {
        Module& m = md();
        if (eaSize(&def->texSwaps) > 0) {
            m.scopes.push_back({copy.swapScope, def->texSwaps});
            // The size after the push is the new scope's index + 1. Scopes are not popped on the
            // way up: if a parent pushed scope 1 and its first child scope 2, a second child
            // becomes scope 3 with parent 1, and a lookup from there goes 3, 1 and never meets 2.
            copy.swapScope = uint32_t(m.scopes.size());
            ++m.stats.swapsApplied;
        }
        // A def's own tint or replacement takes the place of the one inherited from above; without
        // the flag the inherited one stays.
        if (def->stateFlags & kGroupStateTint) copy.tint = &def->color[0][0];
        if (def->stateFlags & kGroupStateReplaceTex0) copy.replaceTex1 = def->compositeTex;
        if (def->stateFlags & kGroupStateReplaceTex1) copy.replaceTex2 = def->baseTex;
    }
    if ((copy.flags & kWalkBindHash) && def->model) {
        uint32_t h = 2166136261u;
        if (copy.tint) {
            h = fnv(h, copy.tint, 8);
        } else {
            // Stands in for a missing tint with the same number of bytes, 4 + 4 for the 8 of a
            // real one.
            const int32_t none = -1;
            const uint8_t white[4] = {255, 255, 255, 255};
            h = fnv(h, &none, 4);
            h = fnv(h, white, 4);
        }
        // Hashes the names of the textures left after swapping, so the value does not depend on
        // where the textures lie in memory.
        for (int g = 0; g < groupCount(def->model); ++g) {
            BasicTexture* layers[kTexLayerCount] = {};
            uint32_t blend = 0;
            modelTexBindSwapped(&copy, def->model, g, layers, &blend);
            for (BasicTexture* t : layers)
                if (t && t->name) h = fnv(h, t->name, std::strlen(t->name));
        }
        copy.bindHash = h;
    }
    // A callback answering 0 prunes the subtree. The numbers of the siblings that follow are not
    // affected, as they come from subtreeCount.
    if (copy.callback && !copy.callback(def, tracker, (copy.flags & kWalkWorldMatrices) ? world : nullptr, &copy)) return;
    walkChildren(def, world, tracker, &copy);
}

// Walks every placed reference, numbering from 0 whatever the record held. Two references with
// subtreeCount 4 and 0 get 0 and 5, and the record comes back with 6, the first unused number.
void groupTreeWalkRefs(GroupTreeWalker* record, const Mat4 mat) {
    const GroupInfo* info = groupInfo();
    int instance = 0;
    for (int i = 0; info && i < info->refCount; ++i) {
        DefTracker* ref = info->refs[i];
        if (!ref || !ref->def) continue;
        GroupTreeWalker copy = *record;
        copy.instance = instance;
        groupTreeWalk(ref->def, ref->mat, mat, ref, &copy);
        instance += 1 + ref->def->subtreeCount;
    }
    record->instance = instance;
    // The scope indexes live only in the walk's record copies, which are gone by now. A callback
    // must not start a walk that ends like this, since it would empty the scopes the outer walk
    // still refers to.
    md().scopes.clear();
}

// Walks a single def outside the world's references, starting at the record's instance and leaving
// it at the next unused number.
void groupTreeWalkDef(GroupTreeWalker* record, GroupDef* def) {
    if (!def) return;
    Mat4 identity;
    identityMat4(identity);
    GroupTreeWalker copy = *record;
    copy.flags &= ~kWalkWorldMatrices;
    groupTreeWalk(def, identity, identity, nullptr, &copy);
    record->instance += 1 + def->subtreeCount;
    md().scopes.clear();
}

void groupTreeWalkAll(int (*callback)(GroupDef*, DefTracker*, const Mat4, GroupTreeWalker*)) {
    GroupTreeWalker record{};
    record.callback = callback;
    record.flags = kWalkWorldMatrices;
    Mat4 identity;
    identityMat4(identity);
    groupTreeWalkRefs(&record, identity);
}

// Works out how one group draws under the record's state: first the model's binding, then the
// replacements, then the swap scopes. The blend is read from the model's own group and no
// replacement or swap alters it. A group without a binding gives null, empty layers and blend 0.
TexBind* modelTexBindSwapped(const GroupTreeWalker* record, Model* model, int group, BasicTexture** layers,
                             uint32_t* blend) {
    TexBind* const* binds = modelGroupBinds(model);
    TexBind* bind = binds && group >= 0 && group < groupCount(model) ? binds[group] : nullptr;
    std::fill(layers, layers + kTexLayerCount, nullptr);
    *blend = bind ? modelGroupBlend(model, group) : 0;
    if (!bind) return nullptr;
    // Replaced before the layers are copied, so they come from the replacement, and before the
    // scopes are searched, so a composite swap is matched against the replacement.
    if (record->replaceTex1) bind = record->replaceTex1;
    std::copy(bind->layers, bind->layers + kTexLayerCount, layers);
    if (record->replaceTex2) layers[0] = record->replaceTex2;
    // Innermost scope first; the first swap that matches a layer (or the binding) wins.
    bool bindDone = false;
    // Stops swaps from chaining: with A to B followed by B to C, a layer holding A becomes B and
    // stays B.
    bool layerDone[kTexLayerCount] = {};
    const std::vector<SwapScope>& scopes = md().scopes;
    for (uint32_t s = record->swapScope; s && s <= scopes.size(); s = scopes[s - 1].parent) {
        TexSwap** swaps = scopes[s - 1].swaps;
        for (int i = 0; i < eaSize(&swaps); ++i) {
            const TexSwap* sw = swaps[i];
            if (!sw || !sw->sourceTex || !sw->destTex) continue;
            if (sw->composite) {
                // A composite swap changes the whole binding, at most once, and takes all layers
                // from the new one.
                if (!bindDone && sw->sourceTex == bind) {
                    bind = static_cast<TexBind*>(sw->destTex);
                    std::copy(bind->layers, bind->layers + kTexLayerCount, layers);
                    bindDone = true;
                }
                continue;
            }
            for (int k = 0; k < kTexLayerCount; ++k)
                if (!layerDone[k] && layers[k] && layers[k] == sw->sourceTex) {
                    layers[k] = static_cast<BasicTexture*>(sw->destTex);
                    layerDone[k] = true;
                }
        }
    }
    return bind;
}

// ---- Sets ----

void miniTrackerSetInit() {
    Module& m = md();
    if (!m.trackerPool) {
        m.trackerPool = createMemoryPool("MiniTracker", __FILE__, __LINE__);
        initMemoryPool(m.trackerPool, sizeof(MiniTracker), 256);
    }
    if (!m.bindPool) {
        m.bindPool = createMemoryPool("MiniTrackerTexBinds", __FILE__, __LINE__);
        initMemoryPool(m.bindPool, sizeof(TexBind), 256);
    }
    if (!m.current) {
        if (m.sets.empty()) m.sets.push_back(new MiniTrackerSet());
        m.current = m.sets[0];
    }
}

// Files a tracker under an instance number, making one when none is given. The number must be new
// to its table; otherwise the first tracker is kept and returned, and one made here stays with the
// set until it is cleared.
MiniTracker* createMiniTracker(MiniTracker* tracker, int instance, bool welded) {
    miniTrackerSetInit();
    MiniTrackerSet* set = md().current;
    auto& table = welded ? set->weldedUids : set->uids;
    if (!tracker) tracker = newTracker(set);
    const auto [it, added] = table.emplace(instance + 1, tracker);
    if (!added) {
        Errorf("UIDs gone bad!");
        return it->second;
    }
    return tracker;
}

// Builds or shares the tracker of one instance in two passes. The first finds out whether anything
// differs and whether the key's last tracker fits; the second runs only when a new tracker is
// needed. An instance where nothing differs gets no entry at all.
void groupMiniTrackerBuild(Model* model, GroupDef* def, GroupTreeWalker* record, int instance, bool welded) {
    miniTrackerSetInit();
    Module& m = md();
    MiniTrackerSet* set = m.current;
    Model* pieces[kMiniTrackerPieces] = {};
    int count = 0;
    if (model) {
        pieces[count++] = model;
    } else if (def && eaSize(&def->lodModels) > 0) {
        for (int i = 0; i < eaSize(&def->lodModels) && count < kMiniTrackerPieces; ++i) pieces[count++] = def->lodModels[i];
    } else if (def && def->model) {
        pieces[count++] = def->model;
    }
    const void* key = model ? static_cast<const void*>(model) : def;
    const auto cached = set->modelCache.find(key);
    MiniTracker* candidate = cached == set->modelCache.end() ? nullptr : cached->second;
    if (candidate) ++m.stats.cacheHits;
    struct Swapped {
        TexBind* bind;
        BasicTexture* layers[kTexLayerCount];
        uint32_t blend;
        bool changed;
    };
    std::vector<Swapped> results;
    bool different = false;
    // Without a candidate the first difference settles the matter and the loops stop. With one,
    // every group must be compared before it may be shared.
    for (int p = 0; p < count && (!different || candidate); ++p) {
        TexBind* const* own = modelGroupBinds(pieces[p]);
        for (int g = 0; g < groupCount(pieces[p]) && (!different || candidate); ++g) {
            Swapped s{};
            s.bind = modelTexBindSwapped(record, pieces[p], g, s.layers, &s.blend);
            const TexBind* mine = own ? own[g] : nullptr;
            s.changed = groupChanged(pieces[p], g, mine, s.bind, s.layers, s.blend);
            different = different || s.changed;
            if (candidate) {
                const TexBind* theirs = candidate->binds[p] && g < candidate->counts[p] ? candidate->binds[p][g] : mine;
                // A changed group must have a copy with the same blend and layers in the
                // candidate; an unchanged group must have the model's own binding there.
                const bool match = s.changed ? theirs && theirs != mine && theirs->blend == s.blend && sameLayers(theirs, s.layers)
                                             : theirs == mine;
                if (!match) candidate = nullptr;
            }
        }
    }
    if (!different) {
        ++m.stats.same;
        return;
    }
    ++m.stats.different;
    if (candidate) {
        // The same tracker is filed under a further number, so it must not be altered for one
        // instance alone.
        createMiniTracker(candidate, instance, welded);
        return;
    }
    MiniTracker* t = createMiniTracker(nullptr, instance, welded);
    for (int p = 0; p < count; ++p) {
        TexBind* const* own = modelGroupBinds(pieces[p]);
        const int groups = groupCount(pieces[p]);
        for (int g = 0; g < groups; ++g) {
            Swapped s{};
            s.bind = modelTexBindSwapped(record, pieces[p], g, s.layers, &s.blend);
            if (!groupChanged(pieces[p], g, own ? own[g] : nullptr, s.bind, s.layers, s.blend) || !s.bind) continue;
            if (!t->binds[p]) {
                t->binds[p] = static_cast<TexBind**>(std::calloc(size_t(groups), sizeof(TexBind*)));
                t->counts[p] = groups;
                // Starts from the model's bindings so that unchanged groups can be read from the
                // same array. A piece with no changed group keeps a null array.
                for (int k = 0; k < groups; ++k) t->binds[p][k] = own ? own[k] : nullptr;
            }
            TexBind*& last = set->bindCache[s.bind];
            if (last && last->blend == s.blend && sameLayers(last, s.layers)) {
                ++m.stats.cacheHits;
            } else {
                last = copyBind(set, s.bind, s.layers, s.blend);
            }
            t->binds[p][g] = last;
        }
    }
    set->modelCache[key] = t;
}

// Empties the current set only; the set itself and the pools remain for the next build.
void miniTrackerSetClear() {
    Module& m = md();
    MiniTrackerSet* set = m.current;
    if (!set) return;
    for (TexBind* b : set->copies) mpFree(m.bindPool, b);
    set->copies.clear();
    for (MiniTracker* t : set->trackers) freeTracker(t);
    set->trackers.clear();
    set->uids.clear();
    set->weldedUids.clear();
    set->bindCache.clear();
    set->modelCache.clear();
    // Node trackers belong to no set. They go with the world's records, and clearing a preview
    // must leave them alone.
    if (set->preview) return;
    while (!m.nodes.empty()) gfxNodeMiniTrackerFree(const_cast<GfxNode*>(m.nodes.begin()->first));
}

void groupDrawApplyTexSwaps() {
    conPrintf("Applying texture swaps...\n");
    Module& m = md();
    if (m.current) miniTrackerSetClear();
    miniTrackerSetInit();
    m.stats = MiniTrackerStats{};
    GroupTreeWalker record{};
    record.callback = &buildCallback;
    record.flags = kWalkTexSwaps;
    Mat4 identity;
    identityMat4(identity);
    const int swaps = m.stats.swapsApplied;
    groupTreeWalkRefs(&record, identity);
    m.stats.instancesWalked = record.instance;
    m.stats.swapsApplied -= swaps;
    // Clearing the world's set dropped the node trackers as well, so they are rebuilt here. They
    // are not part of the two counts printed below.
    gfxTreeMiniTrackersBuild(gfxTreeCharacters()->root);
    conPrintf("%d different, %d same\n", m.stats.different, m.stats.same);
}

// Adds one def's trackers to the current set without clearing it, so the numbers from
// firstInstance on must be unused. Starting at 100 with subtreeCount 3 it returns 104; a null def
// returns firstInstance.
int groupMiniTrackersUpdate(GroupDef* def, int firstInstance) {
    miniTrackerSetInit();
    Module& m = md();
    m.stats.different = m.stats.same = 0;
    GroupTreeWalker record{};
    record.callback = &buildCallback;
    record.flags = kWalkTexSwaps;
    record.instance = firstInstance;
    groupTreeWalkDef(&record, def);
    return record.instance;
}

// A preview has its own tables, so its instance numbers may repeat the world's.
void miniTrackerSetPush() {
    miniTrackerSetInit();
    Module& m = md();
    auto* set = new MiniTrackerSet();
    set->size = 8;
    set->preview = true;
    set->below = m.current;
    m.sets.push_back(set);
    m.current = set;
}

// Only changes which set is current. The preview's records stay allocated, so bindings already
// handed out remain valid until miniTrackerSetWorld.
void miniTrackerSetPop() {
    Module& m = md();
    if (m.current && m.current->preview) m.current = m.current->below;
}

void miniTrackerSetWorld() {
    Module& m = md();
    // A preview set is done with once the world is current again: its records go back to the
    // pools with it.
    while (m.sets.size() > 1) {
        // Clearing works on the current set, so each preview is made current before it is deleted.
        m.current = m.sets.back();
        miniTrackerSetClear();
        delete m.sets.back();
        m.sets.pop_back();
    }
    m.current = m.sets.empty() ? nullptr : m.sets[0];
}

MiniTracker* miniTrackerFind(int instance, bool welded) {
    const MiniTrackerSet* set = md().current;
    if (!set) return nullptr;
    const auto& table = welded ? set->weldedUids : set->uids;
    const auto it = table.find(instance + 1);
    return it == table.end() ? nullptr : it->second;
}

TexBind** miniTrackerPieceBinds(int instance, int piece, const Model* model) {
    const MiniTracker* t = piece >= 0 && piece < kMiniTrackerPieces ? miniTrackerFind(instance, false) : nullptr;
    // The caller may index the result by any group of the model, so an array shorter than the
    // model's group count is refused.
    if (!t || !t->binds[piece] || t->counts[piece] < groupCount(model)) return nullptr;
    return t->binds[piece];
}

// ---- Graphics-tree nodes ----

bool gfxNodeMiniTrackerBuild(GfxNode* node) {
    // Comes first, so a rebuild replaces the old tracker, and an entry left by an earlier node at
    // this address is dropped even when no new one is made.
    gfxNodeMiniTrackerFree(node);
    if (!node || !node->model || !(node->flags & kGfxNodeCustomTex) || !node->customTex1) return false;
    miniTrackerSetInit();
    Module& m = md();
    Model* model = node->model;
    const int groups = groupCount(model);
    TexBind* const* own = modelGroupBinds(model);
    // The node's override stands where a def's ReplaceTex entries would.
    GroupTreeWalker record{};
    // The record has no swap scope, so only the node's two overrides apply and the def swaps of
    // the world play no part.
    record.replaceTex1 = static_cast<TexBind*>(const_cast<void*>(node->customTex1));
    record.replaceTex2 = static_cast<BasicTexture*>(const_cast<void*>(node->customTex2));
    Module::NodeTracker made{nullptr, {}, node->id};
    for (int g = 0; g < groups; ++g) {
        BasicTexture* layers[kTexLayerCount];
        uint32_t blend = 0;
        TexBind* swapped = modelTexBindSwapped(&record, model, g, layers, &blend);
        const TexBind* mine = own ? own[g] : nullptr;
        // A node keeps its model's binding wherever the override leaves its blend and layers.
        if (!swapped || (mine && blend == modelGroupBlend(model, g) && sameLayers(mine, layers))) continue;
        if (!made.tracker) {
            made.tracker = static_cast<MiniTracker*>(mpAlloc(m.trackerPool));
            *made.tracker = MiniTracker{};
            made.tracker->binds[0] = static_cast<TexBind**>(std::calloc(size_t(groups), sizeof(TexBind*)));
            made.tracker->counts[0] = groups;
            for (int k = 0; k < groups; ++k) made.tracker->binds[0][k] = own ? own[k] : nullptr;
        }
        // Copies are made per group and owned by the node, not shared through a set's cache, so
        // they can be freed with it.
        TexBind* copy = newBindCopy(swapped, kSwappedNodeName, layers, blend);
        made.copies.push_back(copy);
        made.tracker->binds[0][g] = copy;
    }
    if (!made.tracker) return false;
    m.nodes.emplace(node, std::move(made));
    return true;
}

// Looks the node up by address alone, without comparing ids, and does nothing for a node that has
// no entry.
void gfxNodeMiniTrackerFree(GfxNode* node) {
    Module& m = md();
    const auto it = m.nodes.find(node);
    if (it == m.nodes.end()) return;
    for (TexBind* copy : it->second.copies) mpFree(m.bindPool, copy);
    freeTracker(it->second.tracker);
    m.nodes.erase(it);
}

// Siblings are taken in a loop and children by recursion, so the call depth follows the depth of
// the tree and not its width.
void gfxTreeMiniTrackersBuild(GfxNode* first) {
    for (GfxNode* n = first; n; n = n->next) {
        gfxNodeMiniTrackerBuild(n);
        gfxTreeMiniTrackersBuild(n->child);
    }
}

TexBind** gfxNodeMiniTrackerBinds(const GfxNode* node) {
    const auto it = md().nodes.find(node);
    // An entry whose id differs belongs to an earlier node at the same address and is ignored. The
    // count check covers a node whose model now has more groups than the tracker was built for.
    if (it == md().nodes.end() || it->second.nodeId != node->id || !node->model ||
        it->second.tracker->counts[0] < groupCount(node->model))
        return nullptr;
    return it->second.tracker->binds[0];
}

int gfxNodeMiniTrackerCount() {
    return int(md().nodes.size());
}

// Finds only trackers built with the model itself as the key, not those built through a def, and
// lists the first piece alone. Gives an empty string when there is none.
std::string miniTrackerDumpModel(const Model* model) {
    std::string out;
    const MiniTrackerSet* set = md().current;
    if (!set || !model) return out;
    const auto it = set->modelCache.find(model);
    const MiniTracker* t = it == set->modelCache.end() ? nullptr : it->second;
    if (!t || !t->binds[0]) return out;
    TexBind* const* own = modelGroupBinds(model);
    char line[512];
    for (int g = 0; g < t->counts[0]; ++g) {
        const TexBind* b = t->binds[0][g];
        const TexBind* was = own && g < groupCount(model) ? own[g] : nullptr;
        if (!b) continue;
        std::snprintf(line, sizeof line, "%02d: %s: ", g, b->name ? b->name : "");
        out += line;
        if (!was || was->blend == b->blend) {
            std::snprintf(line, sizeof line, "BlendMode %s ", rtBlendModeName(b->blend));
        } else {
            const std::string from = rtBlendModeName(was->blend);
            std::snprintf(line, sizeof line, "BlendMode different:%s->%s ", from.c_str(), rtBlendModeName(b->blend));
        }
        out += line;
        out += "\n";
        for (int k = 0; was && k < kTexLayerCount; ++k)
            if (was->layers[k] != b->layers[k]) {
                std::snprintf(line, sizeof line, "  %s->%s\n", was->layers[k] && was->layers[k]->name ? was->layers[k]->name : "",
                              b->layers[k] && b->layers[k]->name ? b->layers[k]->name : "");
                out += line;
            }
        std::snprintf(line, sizeof line, "  Alphasort: %d\n", texBindHasAlpha(b, b->blend) ? 1 : 0);
        out += line;
    }
    return out;
}

MiniTrackerStats miniTrackerStats() {
    MiniTrackerStats s = md().stats;
    // Counted on request from the current set, while the other figures are running totals.
    s.trackers = md().current ? int(md().current->trackers.size()) : 0;
    return s;
}

void miniTrackerReset() {
    Module& m = md();
    for (MiniTrackerSet* set : m.sets) {
        m.current = set;
        miniTrackerSetClear();
        delete set;
    }
    m.sets.clear();
    m.current = nullptr;
    m.scopes.clear();
    while (!m.nodes.empty()) gfxNodeMiniTrackerFree(const_cast<GfxNode*>(m.nodes.begin()->first));
    m.stats = MiniTrackerStats{};
}

namespace {

// The def's parameter set is the world's (its strings live with the def); the texture keeps a
// copy of its own, freed with it.
TexBind* defWordsTexture(const DefTexWordParams* def, int useFlags, int) {
    // Both the layout name and the strings are duplicated, because the def's own may not be freed
    // with the texture.
    TexWordParams* params = texWordParamsAlloc();
    params->layoutName = strdup(def && def->layoutName ? def->layoutName : "");
    for (int i = 0; def && i < eaSize(&def->parameters); ++i)
        eaPush(&params->parameters, strdup(def->parameters[i] ? def->parameters[i] : ""));
    return texWordsGetTexture(params, kTexLoadInBackground, uint32_t(useFlags));
}

// The binding was made for its layout's texture alone, so it goes with it.
bool defWordsFree(TexBind* bind) {
    // The layer is read before the binding is destroyed. When the texture is refused, the binding
    // is left untouched and the answer is false.
    if (!bind || !texWordsFreeTexture(bind->layers[0])) return false;
    destroyTexBind(bind);
    return true;
}

std::vector<TexSwapEntry> swapEntries(SceneSwap* const* list) {
    std::vector<TexSwapEntry> out;
    for (int i = 0; i < eaSize(&list); ++i) {
        const SceneSwap* w = list[i];
        if (!w || !w->source || !w->dest) continue;
        TexSwapEntry e{};
        // The entry's name fields have a fixed size; a longer name is cut to fit and still
        // terminated.
        std::snprintf(e.source, sizeof e.source, "%s", w->source);
        std::snprintf(e.dest, sizeof e.dest, "%s", w->dest);
        out.push_back(e);
    }
    return out;
}

// The scene just loaded hands its swap lists to the texture library, which applies them.
void applySceneSwaps() {
    const SceneSettings* scene = sceneSettings();
    // Without a scene both lists are empty, and the library is still called with counts of 0.
    const std::vector<TexSwapEntry> tex = swapEntries(scene ? scene->texSwaps : nullptr);
    const std::vector<TexSwapEntry> material = swapEntries(scene ? scene->materialSwaps : nullptr);
    texSetSceneSwaps(tex.data(), int(tex.size()), material.data(), int(material.size()));
    texApplySwaps();
}

}  // namespace

void gfxMiniTrackerInstall() {
    groupDrawHooks().pieceBinds = &miniTrackerPieceBinds;
    // Each table is copied, changed and set back, so members installed earlier by others are kept.
    WorldGraphicsServices world = worldSvcGraphics();
    world.applyWorldTexSwaps = &groupDrawApplyTexSwaps;
    worldSvcSetGraphics(world);
    // The world keeps the swaps' textures as the library hands them out.
    WorldTextureServices textures = worldSvcTextures();
    textures.find = &texFind;
    textures.findComposite = &texFindComposite;
    textures.flags = [](const BasicTexture* t) { return t ? t->flags : 0u; };
    textures.bindTarget = [](const BasicTexture* t) { return t ? t->target : 0u; };
    textures.bindBase = [](const TexBind* b) { return b ? b->layers[kLayerBase1] : nullptr; };
    textures.loadByName = [](const char* name, int use, int) {
        return texLoadByName(name, kTexLoadInBackground, uint32_t(use));
    };
    textures.bindLoadLayers = [](TexBind* b, int use, int) { texBindLoadLayers(b, kTexLoadInBackground, uint32_t(use)); };
    textures.whiteBind = &texWhiteBind;
    textures.applySwaps = &applySceneSwaps;
    textures.wordsGetTexture = &defWordsTexture;
    textures.wordsFreeTexture = &defWordsFree;
    worldSvcSetTextures(textures);

    DevCmdServices dev = devCmdServices();
    dev.rebuildMiniTrackers = &groupDrawApplyTexSwaps;
    devCmdSetServices(dev);

    // A preview set its caller left current goes at the frame's end, as the world set returns.
    gfxFrameSteps().miniTrackersCleanup = &miniTrackerSetWorld;

    // A node's tracker goes with the node.
    static GfxTreeServices tree;
    // The table is handed over by pointer, hence the static, and starts from the services already
    // in force so that only one member changes.
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.freeMiniTrackers = &gfxNodeMiniTrackerFree;
    gfxTreeSetServices(&tree);
}
