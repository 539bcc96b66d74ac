// World tree walks and the in-progress marks of recursive def walks.
#include "world/groupwalk.h"

#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "system/error.h"
#include "world/group.h"
#include "world/tracker.h"

// Walks the world tree depth first from the root references, passing defs or trackers to a
// callback. The def walks stamp their serial on the defs they are inside and put the earlier mark
// back on leaving, so a def can be visited under many parents but not inside itself. The cursor
// walk shares one cursor among its nodes, so each node restores what its children changed.
// Collection is built on that walk, while the tracker walk depends on trackerOpen to end.
int groupTreeVisitCount;

namespace {

uint32_t g_walkSerial;

// State hooks need both create and copy; stateFree may be null, and then snapshots are not
// released.
bool stateHooks(const GroupDefTraverser* t) { return (t->flags & kTravStateHooks) && t->stateCreate && t->stateCopy; }

void* snapshot(GroupDefTraverser* t) {
    void* s = t->stateCreate();
    t->stateCopy(t->state, s);
    return s;
}

void freeSnapshot(GroupDefTraverser* t, void* s) {
    if (s && t->stateFree) t->stateFree(s);
}

// Order at a node: enter hook, state snapshot, callback, children, restore, leave hook. With
// kTravPostOrder the callback moves behind the restore. The leave hook runs even when the callback
// prunes.
void nodeStep(GroupDefTraverser* t, int (*callback)(GroupDefTraverser*), uint32_t walk) {
    // Kept in locals because the children overwrite the shared cursor.
    GroupEnt* const ent = t->ent;
    GroupDef* const def = t->def;
    const int counter = t->noCollCount;
    const uint8_t visTrayBit = t->flags & kTravInVisTray;
    Mat4 mat;
    std::memcpy(mat, t->mat, sizeof mat);
    ++groupTreeVisitCount;

    if ((t->flags & kTravEnterHooks) && t->enter) t->enter(t->user, t);
    const bool hooks = stateHooks(t);
    // s0 is the state before the callback and s1 the state after it. Each child starts from s1, so
    // siblings do not see each other's changes, and s0 comes back once the subtree is done.
    void* s0 = hooks ? snapshot(t) : nullptr;
    // Set before the callback, so a vis-tray def counts as inside its own tray. The NoColl count
    // rises after the callback, so it covers ancestors only.
    if (def->contentFlags & kGroupContentVisTray) t->flags |= kTravInVisTray;

    const bool postOrder = (t->flags & kTravPostOrder) != 0;
    if (postOrder || callback(t)) {
        if (def->contentFlags & kGroupContentNoColl) ++t->noCollCount;
        void* s1 = hooks ? snapshot(t) : nullptr;
        for (int i = 0; i < def->count; ++i) {
            GroupEnt* child = &def->entries[i];
            if (!child->def) continue;
            uint32_t saved;
            if (!groupWalkEnter(child->def, def, walk, &saved)) continue;
            // Multiplies from the local mat, since t->mat still holds the previous child's result.
            // An entry without a matrix sits exactly where its parent does.
            if (child->mat)
                mulMat4Swapped(mat, *child->mat, t->mat);
            else
                std::memcpy(t->mat, mat, sizeof mat);
            t->def = child->def;
            t->ent = child;
            nodeStep(t, callback, walk);
            groupWalkLeave(child->def, saved);
            if (hooks) t->stateCopy(s1, t->state);
        }
        // Must come before the post-order callback, which would otherwise see the last child
        // instead of this def.
        t->noCollCount = counter;
        t->def = def;
        std::memcpy(t->mat, mat, sizeof mat);
        t->ent = ent;
        if (hooks) t->stateCopy(s0, t->state);
        if (postOrder) {
            callback(t);
            if (hooks) t->stateCopy(s0, t->state);
        }
        freeSnapshot(t, s1);
    }
    freeSnapshot(t, s0);
    if ((t->flags & kTravEnterHooks) && t->leave) t->leave(t->user, t);
    // Puts back only the vis-tray bit: a tray def entered with flags 0x2 runs with 0x3 and leaves
    // with 0x2. Other flag bits the callback changed stay changed.
    t->flags = uint8_t((t->flags & ~kTravInVisTray) | visTrayBit);
}

// Each level has its own matrix, so nothing needs restoring. The result tells whether the callback
// let the walk descend, and the callers here ignore it.
int defStep(GroupDef* def, const Mat4 mat, int (*callback)(GroupDef*, const Mat4, void*), void* user, uint32_t walk) {
    if (!callback(def, mat, user)) return 0;
    for (int i = 0; i < def->count; ++i) {
        GroupEnt* child = &def->entries[i];
        if (!child->def) continue;
        uint32_t saved;
        if (!groupWalkEnter(child->def, def, walk, &saved)) continue;
        Mat4 m;
        if (child->mat)
            mulMat4Swapped(mat, *child->mat, m);
        else
            std::memcpy(m, mat, sizeof m);
        defStep(child->def, m, callback, user, walk);
        groupWalkLeave(child->def, saved);
    }
    return 1;
}

// The callback runs before trackerOpen, so a pruned tracker is not opened by this walk.
void trackerStep(DefTracker* t, int (*callback)(DefTracker*, void*), void* user) {
    if (!callback(t, user)) return;
    // trackerOpen leaves a placement that loops back empty, so this descent ends.
    trackerOpen(t);
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].def) trackerStep(&t->entries[i], callback, user);
}

struct Collect {
    int (*callback)(GroupDefTraverser*, void*);
    void* user;
    GroupDefTraverser** list;
};
// The traversal callback receives just the cursor, so collectStep finds the current request here.
Collect* g_collect;

// Keep and prune are independent bits: 0 descends, 1 keeps the node and descends, 2 skips the
// subtree, and 3 keeps the node but skips what is below it.
int collectStep(GroupDefTraverser* t) {
    Collect* c = g_collect;
    const int r = c->callback(t, c->user);
    if (r & kCollectKeep) {
        auto* copy = static_cast<GroupDefTraverser*>(std::malloc(sizeof(GroupDefTraverser)));
        *copy = *t;
        // The cursor's state changes as the walk goes on, so the kept copy takes a snapshot of its
        // own.
        if (stateHooks(t)) copy->state = snapshot(t);
        eaPush(&c->list, copy);
    }
    return (r & kCollectPrune) ? 0 : 1;
}

}  // namespace

uint32_t groupWalkBegin() {
    // Skips 0 when the counter wraps, so a mark of 0 never matches a running walk.
    if (++g_walkSerial == 0) g_walkSerial = 1;
    return g_walkSerial;
}

bool groupWalkEnter(GroupDef* child, const GroupDef* parent, uint32_t walk, uint32_t* saved) {
    if (child->walkMark == walk) {
        Errorf("%s: placement of %s loops back to itself and is skipped", parent && parent->name ? parent->name : "",
               child->name ? child->name : "");
        return false;
    }
    *saved = child->walkMark;
    child->walkMark = walk;
    return true;
}

// Restoring rather than clearing lets walks nest: if walk 8 starts inside walk 7 and enters a def
// marked 7, leaving puts 7 back and the outer walk still knows it is inside.
void groupWalkLeave(GroupDef* def, uint32_t saved) { def->walkMark = saved; }

// The caller sets up flags, hooks, user and state; def, matrix, entry and NoColl count are reset
// for each root. The visit count is zeroed even when an argument is null.
void groupTreeTraverse(GroupDefTraverser* trav, GroupInfo* info, int (*callback)(GroupDefTraverser*)) {
    groupTreeVisitCount = 0;
    if (!trav || !info || !callback) return;
    const uint32_t walk = groupWalkBegin();
    for (int i = 0; i < info->refCount; ++i) {
        DefTracker* ref = info->refs[i];
        if (!ref || !ref->def) continue;
        std::memcpy(trav->mat, ref->mat, sizeof(Mat4));
        trav->def = ref->def;
        trav->flags &= uint8_t(~kTravInVisTray);
        trav->ent = nullptr;
        trav->noCollCount = 0;
        uint32_t saved;
        if (!groupWalkEnter(ref->def, nullptr, walk, &saved)) continue;
        nodeStep(trav, callback, walk);
        groupWalkLeave(ref->def, saved);
    }
}

void groupTreeTraverseDefs(GroupInfo* info, int (*callback)(GroupDef*, const Mat4, void*), void* user) {
    if (!info || !callback) return;
    const uint32_t walk = groupWalkBegin();
    for (int i = 0; i < info->refCount; ++i) {
        DefTracker* ref = info->refs[i];
        if (!ref || !ref->def) continue;
        uint32_t saved;
        if (!groupWalkEnter(ref->def, nullptr, walk, &saved)) continue;
        defStep(ref->def, ref->mat, callback, user, walk);
        groupWalkLeave(ref->def, saved);
    }
}

void groupForEachTracker(GroupInfo* info, int (*callback)(DefTracker*, void*), void* user) {
    if (!info || !callback) return;
    for (int i = 0; i < info->refCount; ++i) {
        DefTracker* ref = info->refs[i];
        if (ref && ref->def) trackerStep(ref, callback, user);
    }
}

GroupDefTraverser** groupTreeCollect(GroupInfo* info, int (*callback)(GroupDefTraverser*, void*), void* user) {
    Collect c{callback, user, nullptr};
    if (!callback) return nullptr;
    // Saved so that a callback may itself collect; the outer request is current again afterwards.
    // The result is null when nothing was kept.
    Collect* outer = g_collect;
    g_collect = &c;
    GroupDefTraverser trav{};
    groupTreeTraverse(&trav, info, collectStep);
    g_collect = outer;
    return c.list;
}

void groupTreeCollectFree(GroupDefTraverser*** list) {
    if (!list) return;
    for (int i = 0; i < eaSize(list); ++i) {
        GroupDefTraverser* t = (*list)[i];
        // Tests the copy's own flags and hooks, which is the same condition that gave it a
        // snapshot.
        if (stateHooks(t)) freeSnapshot(t, t->state);
        std::free(t);
    }
    eaDestroy(list);
}
