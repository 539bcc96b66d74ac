// World tree walks: pruning, post-order visits, the vis-tray bit, matrices and nesting counts,
// hooks and state snapshots, the def and tracker walks, collection, and defs placed inside
// themselves.
#include "world/groupwalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/earray.h"
#include "support/errorcapture.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitPlace;
using vtrtest::kitRoot;

class WalkTest : public ::testing::Test {
protected:
    // Two roots: grpA holds grpB (holding grpLeaf twice) and grpTray (holding grpLeaf); grpC
    // holds grpLeaf.
    WalkTest() {
        leaf = kitCube("grpLeaf", 1);
        b = kitCube("grpB", 2);
        tray = kitCube("grpTray", 2);
        a = kitCube("grpA", 4);
        c = kitCube("grpC", 4);
        tray->contentFlags |= kGroupContentVisTray;
        b->contentFlags |= kGroupContentNoColl;
        // Every placement is shifted along x, so the summed x tells where a visit took place: the
        // second leaf under grpB is at 100 + 10 + 2 = 112.
        kitPlace(b, leaf, 1, 0, 0);
        kitPlace(b, leaf, 2, 0, 0);
        kitPlace(tray, leaf, 0, 0, 0);
        kitPlace(a, b, 10, 0, 0);
        kitPlace(a, tray, 20, 0, 0);
        kitPlace(c, leaf, 0, 0, 0);
        kitRoot(a, 100, 0, 0);
        kitRoot(c, 200, 0, 0);
    }
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
    GroupDef *leaf, *b, *tray, *a, *c;
};

// Holds values copied at the time of the visit, because the walk goes on to change the traverser
// it passes in.
struct Visit {
    std::string name;
    bool inTray;
    int noColl;
    float x;
};
// The visitor takes no user pointer, so it records into globals. Each test that uses it clears the
// list first, and a test that changes g_result or g_pruneAt puts it back for the next one.
std::vector<Visit> g_visits;
int g_result = 1;
const char* g_pruneAt = nullptr;

// Answers 0 at the def named by g_pruneAt and g_result elsewhere. The x comes from row 3 of the
// matrix, which holds the translation.
int record(GroupDefTraverser* t) {
    g_visits.push_back({t->def->name, (t->flags & kTravInVisTray) != 0, t->noCollCount, t->mat[3][0]});
    return g_pruneAt && t->def->name == std::string(g_pruneAt) ? 0 : g_result;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Visit& v : g_visits) out.push_back(v.name);
    return out;
}

TEST_F(WalkTest, PreOrderWithMatricesTrayBitAndNoCollCount) {
    g_visits.clear();
    g_pruneAt = nullptr;
    GroupDefTraverser t{};
    groupTreeTraverse(&t, groupInfo(), record);
    const std::vector<std::string> want = {"grpA", "grpB", "grpLeaf", "grpLeaf", "grpTray", "grpLeaf", "grpC", "grpLeaf"};
    EXPECT_EQ(names(), want);
    EXPECT_EQ(groupTreeVisitCount, 8);
    const float xs[] = {100, 110, 111, 112, 120, 120, 200, 200};
    const bool trays[] = {false, false, false, false, true, true, false, false};
    const int noColl[] = {0, 0, 1, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < g_visits.size(); ++i) {
        EXPECT_FLOAT_EQ(g_visits[i].x, xs[i]) << i;
        EXPECT_EQ(g_visits[i].inTray, trays[i]) << i;
        // The count covers the NoColl defs above a node and not the node itself: grpB has 0, its
        // leaves have 1. The tray bit differs in that it is already set on the tray.
        EXPECT_EQ(g_visits[i].noColl, noColl[i]) << i;
    }
    // The bit must be taken back on leaving a tray, otherwise grpC and its leaf would count as
    // inside one.
    EXPECT_EQ(t.flags & kTravInVisTray, 0);
}

TEST_F(WalkTest, AZeroResultPrunesOnlyThatSubtree) {
    g_visits.clear();
    g_pruneAt = "grpA";
    GroupDefTraverser t{};
    groupTreeTraverse(&t, groupInfo(), record);
    g_pruneAt = nullptr;
    // The five nodes below grpA are skipped, 8 - 5 = 3, and the walk goes on with the next root.
    EXPECT_EQ(names(), (std::vector<std::string>{"grpA", "grpC", "grpLeaf"}));
}

TEST_F(WalkTest, PostOrderSeesChildrenFirstAndPrunesNothing) {
    g_visits.clear();
    // Every visit answers 0. In post-order the children have been walked by then, so the answer
    // has nothing left to prune and all eight nodes appear.
    g_result = 0;
    GroupDefTraverser t{};
    t.flags = kTravPostOrder;
    groupTreeTraverse(&t, groupInfo(), record);
    g_result = 1;
    const std::vector<std::string> want = {"grpLeaf", "grpLeaf", "grpB", "grpLeaf", "grpTray", "grpA", "grpLeaf", "grpC"};
    EXPECT_EQ(names(), want);
    // Entry 2 is grpB at 100 + 10; the visit just before it was a leaf at 112.
    EXPECT_FLOAT_EQ(g_visits[2].x, 110) << "the parent's own matrix comes back after its children";
    EXPECT_TRUE(g_visits[4].inTray);
}

// A user state of one int; the state hooks snapshot it around every subtree.
std::vector<std::string> g_hookCalls;
int g_state;

TEST_F(WalkTest, HooksWrapEachNodeAndStateComesBackAfterChildren) {
    g_hookCalls.clear();
    g_state = 0;
    GroupDefTraverser t{};
    // One flag turns on the enter and leave calls, the other the saving and restoring of the
    // state.
    t.flags = kTravEnterHooks | kTravStateHooks;
    t.enter = [](void*, GroupDefTraverser* tr) { g_hookCalls.push_back(std::string("+") + tr->def->name); };
    t.leave = [](void*, GroupDefTraverser* tr) { g_hookCalls.push_back(std::string("-") + tr->def->name); };
    // The walk restores into this very object, so the visitor can go on using g_state directly.
    // The snapshots come from stateCreate and are filled by stateCopy, whose source is the first
    // argument.
    t.state = &g_state;
    t.stateCreate = []() -> void* { return new int(0); };
    t.stateCopy = [](const void* from, void* to) { *static_cast<int*>(to) = *static_cast<const int*>(from); };
    t.stateFree = [](void* s) { delete static_cast<int*>(s); };
    groupTreeTraverse(&t, groupInfo(), [](GroupDefTraverser* tr) {
        // Every visit sees the state its parent left, never a sibling's change.
        g_hookCalls.push_back(std::string(tr->def->name) + "=" + std::to_string(g_state));
        // The change reaches the children but not the siblings. grpA sees 0 and leaves 10, grpB
        // sees 10 and leaves 20, both its leaves see 20, and grpTray sees 10 again.
        g_state += 10;
        return 1;
    });
    const std::vector<std::string> want = {
        "+grpA",    "grpA=0",    "+grpB",   "grpB=10", "+grpLeaf", "grpLeaf=20", "-grpLeaf", "+grpLeaf",
        "grpLeaf=20", "-grpLeaf", "-grpB",  "+grpTray", "grpTray=10", "+grpLeaf", "grpLeaf=20", "-grpLeaf",
        "-grpTray", "-grpA",     "+grpC",   "grpC=0",  "+grpLeaf", "grpLeaf=10", "-grpLeaf", "-grpC"};
    EXPECT_EQ(g_hookCalls, want);
    // The roots are wrapped as well, so the walk ends with the state it began with.
    EXPECT_EQ(g_state, 0);
}

TEST_F(WalkTest, DefWalkAndTrackerWalkPruneOnZero) {
    struct Seen {
        std::vector<std::string> defs;
    } seen;
    groupTreeTraverseDefs(
        groupInfo(),
        [](GroupDef* d, const Mat4 m, void* user) {
            auto* s = static_cast<Seen*>(user);
            s->defs.push_back(std::string(d->name) + "@" + std::to_string(int(m[3][0])));
            // Answering 0 at grpB leaves out its two leaves, so six of the eight nodes are listed.
            return d->name == std::string("grpB") ? 0 : 1;
        },
        &seen);
    const std::vector<std::string> want = {"grpA@100", "grpB@110", "grpTray@120", "grpLeaf@120", "grpC@200", "grpLeaf@200"};
    EXPECT_EQ(seen.defs, want);

    std::vector<DefTracker*> visited;
    groupForEachTracker(
        groupInfo(),
        [](DefTracker* t, void* user) {
            static_cast<std::vector<DefTracker*>*>(user)->push_back(t);
            // Just grpA answers 1, so its two children are visited but not opened, and the walk
            // still moves on to grpC.
            return t->def->name == std::string("grpA") ? 1 : 0;
        },
        &visited);
    ASSERT_EQ(visited.size(), 4u) << "grpA, its two children, grpC";
    DefTracker* rootA = groupInfo()->refs[0];
    EXPECT_NE(rootA->entries, nullptr) << "opened as it descended";
    EXPECT_EQ(rootA->entries[0].entries, nullptr) << "grpB answered 0";
    // Child trackers come into being on descent, so null entries mark a tracker that the walk did
    // not open.
    EXPECT_EQ(groupInfo()->refs[1]->entries, nullptr);
}

TEST_F(WalkTest, CollectKeepsCopiesAndPrunes) {
    GroupDefTraverser** list = groupTreeCollect(
        groupInfo(),
        [](GroupDefTraverser* t, void*) {
            const std::string name = t->def->name;
            // Pruning drops the subtree and does not keep the node itself, while 0 goes on into
            // the children without keeping the node.
            if (name == "grpTray") return kCollectPrune;
            return name == "grpLeaf" ? kCollectKeep : 0;
        },
        nullptr);
    ASSERT_EQ(eaSize(&list), 3) << "two under grpB, one under grpC; grpTray's is pruned";
    // Each kept entry has the matrix of its own visit; pointers to one shared traverser would show
    // the same x three times.
    EXPECT_FLOAT_EQ(list[0]->mat[3][0], 111);
    EXPECT_FLOAT_EQ(list[1]->mat[3][0], 112);
    EXPECT_FLOAT_EQ(list[2]->mat[3][0], 200);
    EXPECT_EQ(list[0]->def, leaf);
    // Takes the address of the list so that it can null the caller's pointer after freeing.
    groupTreeCollectFree(&list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(WalkTest, ADefPlacedInsideItselfIsSkippedWithAnError) {
    // Every leaf now holds a grpB, so the loop can be entered from either def: grpB through its
    // leaves, or a leaf through its grpB.
    kitPlace(leaf, b, 0, 0, 0);   // grpB -> grpLeaf -> grpB
    g_visits.clear();
    g_pruneAt = nullptr;
    GroupDefTraverser t{};
    groupTreeTraverse(&t, groupInfo(), record);
    // Under grpB each grpLeaf's grpB loops; under grpTray and grpC the grpLeaf enters grpB,
    // whose grpLeaf placements then loop.
    const std::vector<std::string> want = {"grpA", "grpB",    "grpLeaf", "grpLeaf", "grpTray",
                                           "grpLeaf", "grpB", "grpC",    "grpLeaf", "grpB"};
    EXPECT_EQ(names(), want);
    // The message names the def that holds the placement first and the placed def second.
    EXPECT_TRUE(errors.saw("grpLeaf: placement of grpB loops back to itself and is skipped"));
    int count = 0;
    groupTreeTraverseDefs(
        groupInfo(),
        [](GroupDef*, const Mat4, void* user) {
            ++*static_cast<int*>(user);
            return 1;
        },
        &count);
    // The walk over defs has to stop at the same loops: the eight nodes from before plus one grpB
    // under the leaves of grpTray and grpC.
    EXPECT_EQ(count, 10);
    // Nothing stays marked for later walks.
    for (GroupDef* d : {leaf, b, tray, a, c}) EXPECT_EQ(d->walkMark, 0u) << d->name;
}

}  // namespace
