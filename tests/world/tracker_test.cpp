// Trackers: opening and closing, refreshes that keep the editor's state, uids and paths,
// filing in the world grid with lazy expansion, and private collision trackers.
#include "world/tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/geo.h"
#include "anim/model.h"
#include "core/earray.h"
#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "support/world/geowriter.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/maploader.h"
#include "world/group.h"
#include "world/groupwalk.h"
#include "world/worldservices.h"

namespace {

using vtrtest::kitCube;
using vtrtest::kitFinish;
using vtrtest::kitPlace;
using vtrtest::kitRoot;

class TrackerTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
};

// Builds a quarter turn about the vertical axis with a position: rows 0 to 2 hold the turn and row
// 3 the place. The matrix is made an identity first, so no element is left unset.
void yawMat(Mat4 m, float x, float y, float z) {
    identityMat4(m);
    yawMat3(m, kHalfPi);
    setVec3(m[3], x, y, z);
}

// A model the grid takes as able to collide (or not).
Model collidingModel(bool collides) {
    // Both the triangle count and the size of the collision grid are set or cleared together.
    // Tests keep the result on the stack, so a def that points to it must drop the pointer before
    // the test ends.
    Model m{};
    m.triangleCount = collides ? 2 : 0;
    m.gridBlock.unpackedSize = collides ? 64 : 0;
    return m;
}

// A root at the origin placing two colliding crates at x = -50 and 50, with an effect (5), filed
// in the world grid unopened.
DefTracker* filedYard(Model* solid, GroupDef** crate) {
    *crate = kitCube("grpCrate", 2);
    (*crate)->model = solid;
    // The crate points at the caller's model. The caller gets the crate back so that it can set
    // its model to null before that model goes out of scope.
    GroupDef* yard = kitCube("grpYard", 1);
    kitPlace(yard, *crate, -50, 0, 0);
    kitPlace(yard, *crate, 50, 0, 0);
    kitFinish(yard);
    DefTracker* root = kitRoot(yard, 0, 0, 0);
    // The number 5 is just a handle that can be recognised, used to see whether a call clears the
    // root's effect or leaves it.
    root->fx = 5;
    trackerGridAddRef(root);
    return root;
}

bool near(const Vec3 a, float x, float y, float z) {
    return std::fabs(a[0] - x) < 1e-4f && std::fabs(a[1] - y) < 1e-4f && std::fabs(a[2] - z) < 1e-4f;
}

TEST_F(TrackerTest, OpeningComposesMatricesAndClosingCountsDown) {
    GroupDef* child = kitCube("grpRoreduzaro", 1);
    GroupDef* parent = kitCube("grpVeraviri", 8);
    Mat4 turned;
    yawMat(turned, 1, 2, 3);
    // The child's placement carries a quarter turn of its own as well as an offset, so multiplying
    // the matrices in the wrong order gives a different position.
    groupDefAddChild(parent, child, turned);
    groupDefAddChild(parent, nullptr, nullptr);   // an empty placement
    DefTracker* root = kitRoot(parent, 0, 0, 0);
    // The root is given its turn before it is opened, because opening computes the children's
    // matrices from it.
    yawMat(root->mat, 10, 0, 0);

    // The counter is global, so the test compares differences rather than fixed numbers.
    const int before = trackerOpenCount;
    // The empty placement counts as well. It keeps its slot with a null def, so an entry's index
    // still equals the index of its placement.
    ASSERT_EQ(trackerOpen(root), 2);
    EXPECT_EQ(trackerOpenCount, before + 2);
    DefTracker* entries = root->entries;
    EXPECT_EQ(trackerOpen(root), 2);
    EXPECT_EQ(root->entries, entries) << "opening an open tracker changes nothing";

    // The second pass checks that a tracker opened again after a close gives the same children as
    // the first time.
    for (int pass = 0; pass < 2; ++pass) {
        DefTracker* c = &root->entries[0];
        // A child has no id of its own; -1 marks it as something other than a root.
        EXPECT_EQ(c->id, -1);
        EXPECT_EQ(c->parent, root);
        EXPECT_EQ(c->def, child);
        // The placement first, then the parent: two quarter turns make a half turn, and the
        // placement's offset turns with the parent.
        Vec3 want;
        const Vec3 offset = {1, 2, 3};
        // The expected position is the placement's offset run through the root's matrix, which is
        // also where the child's mid must be, as its cube is centred on its origin.
        mulVecMat4(root->mat, offset, want);
        EXPECT_TRUE(near(c->mat[3], want[0], want[1], want[2]));
        EXPECT_TRUE(near(c->mat[0], -1, 0, 0));
        EXPECT_TRUE(near(c->mid, want[0], want[1], want[2]));
        // A cube reaching 1 to each side has its corners at the square root of 1 + 1 + 1 from the
        // middle.
        EXPECT_FLOAT_EQ(c->radius, std::sqrt(3.0f));
        EXPECT_EQ(root->entries[1].def, nullptr);
        EXPECT_EQ(root->entries[1].id, -1);
        // Closing must bring the counter back to where it stood, empty slot included: up by two at
        // opening, down by two here.
        trackerClose(root);
        EXPECT_EQ(root->entries, nullptr);
        EXPECT_EQ(root->count, 0);
        EXPECT_EQ(trackerOpenCount, before);
        trackerOpen(root);
    }
    trackerClose(root);
}

TEST_F(TrackerTest, NoCollIsInheritedByEveryChildBelow) {
    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* mid = kitCube("grpMid", 2);
    GroupDef* top = kitCube("grpTop", 4);
    kitPlace(mid, leaf, 0, 0, 0);
    kitPlace(top, mid, 0, 0, 0);
    top->contentFlags |= kGroupContentNoColl;
    DefTracker* root = kitRoot(top, 0, 0, 0);
    trackerOpen(root);
    // The second level exists only once the first is open, so the trackers are opened from the top
    // down.
    trackerOpen(&root->entries[0]);
    EXPECT_TRUE(root->entries[0].flags & kTrackerNoColl);
    EXPECT_TRUE(root->entries[0].entries[0].flags & kTrackerNoColl);
    // The def's own content flag makes the children carry the tracker flag. The root does not get
    // it, since it inherits from nobody.
    EXPECT_FALSE(root->flags & kTrackerNoColl);
}

TEST_F(TrackerTest, APlacementThatLoopsBackIsDropped) {
    GroupDef* a = kitCube("grpLoopA", 4);
    GroupDef* b = kitCube("grpLoopB", 2);
    kitPlace(a, b, 0, 0, 0);
    kitPlace(b, a, 0, 0, 0);
    // This adds the shortest possible loop, a def placed in itself, beside the longer one through
    // grpLoopA.
    kitPlace(b, b, 1, 0, 0);
    DefTracker* root = kitRoot(a, 0, 0, 0);
    int visited = 0;
    // Nothing was opened beforehand: the walk opens trackers as it goes, and a missed loop would
    // keep it going without end. Returning 1 lets it continue into the children.
    groupForEachTracker(
        groupInfo(),
        [](DefTracker*, void* user) {
            ++*static_cast<int*>(user);
            return 1;
        },
        &visited);
    EXPECT_EQ(visited, 2) << "a, then b; both of b's placements loop";
    // The looping placements keep their slots with a null def, just like empty ones, so the
    // indices of their neighbours do not shift.
    ASSERT_EQ(root->entries[0].count, 2);
    EXPECT_EQ(root->entries[0].entries[0].def, nullptr);
    EXPECT_EQ(root->entries[0].entries[1].def, nullptr);
    EXPECT_TRUE(errors.saw("grpLoopB: placement of grpLoopA loops back to itself"));
}

TEST_F(TrackerTest, UidsNumberEveryInstanceDepthFirst) {
    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* x = kitCube("grpX", 2);
    GroupDef* y = kitCube("grpY", 2);
    GroupDef* r = kitCube("grpR", 8);
    GroupDef* s = kitCube("grpS", 8);
    kitPlace(x, leaf, 0, 0, 0);
    kitPlace(x, leaf, 1, 0, 0);
    kitPlace(r, x, 0, 0, 0);
    kitPlace(r, y, 0, 0, 0);
    kitPlace(s, leaf, 0, 0, 0);
    kitFinish(r);
    kitFinish(s);
    DefTracker* r0 = kitRoot(r, 0, 0, 0);
    // It stands between the two filled roots, so if it took a number, r1 would have 6 instead of
    // 5.
    kitRoot(nullptr, 0, 0, 0);   // an empty reference takes no number
    DefTracker* r1 = kitRoot(s, 0, 0, 0);
    trackerOpen(r0);
    trackerOpen(&r0->entries[0]);
    trackerOpen(r1);
    // Numbers run down into a group before moving to its neighbour. The root is 0, grpX is 1 and
    // its two leaves are 2 and 3, so grpY comes at 4 and the next root at 5.
    const struct {
        const DefTracker* t;
        int uid;
    } cases[] = {{r0, 0}, {&r0->entries[0], 1}, {&r0->entries[0].entries[0], 2}, {&r0->entries[0].entries[1], 3},
                 {&r0->entries[1], 4}, {r1, 5}, {&r1->entries[0], 6}};
    for (const auto& c : cases) EXPECT_EQ(trackerGetUid(c.t), c.uid);
    EXPECT_EQ(trackerGetUid(nullptr), -1);
    // The root id is the id field of the topmost tracker, a separate thing from the uid, which is
    // 5 for this same root.
    EXPECT_EQ(trackerGetRootId(&r1->entries[0]), r1->id);
    EXPECT_EQ(trackerGetRootId(nullptr), -1);
}

TEST_F(TrackerTest, PathsLeadBackToTheirTrackers) {
    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* mid = kitCube("grpMid", 2);
    GroupDef* top = kitCube("grpTop", 4);
    kitPlace(mid, leaf, 0, 0, 0);
    kitPlace(mid, leaf, 1, 0, 0);
    kitPlace(top, leaf, 0, 0, 0);
    kitPlace(top, mid, 0, 0, 0);
    DefTracker* root = kitRoot(top, 0, 0, 0);
    // Read from the root down: placement 1 of grpTop is grpMid, and placement 1 of grpMid is its
    // second leaf.
    const int path[] = {1, 1};
    // The root is still closed here, so following a path opens the trackers it passes through.
    DefTracker* found = trackerFromPath(path, root, 2, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &root->entries[1].entries[1]);
    int back[kTrackerPathMax];
    char* names[kTrackerPathMax];
    // With the last argument true the names are copies made for the caller, who releases each with
    // free, as below. The return value is the number of steps written.
    ASSERT_EQ(trackerGetPath(found, back, names, true), 2);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], 1);
    EXPECT_STREQ(names[0], "grpMid");
    EXPECT_STREQ(names[1], "grpLeaf");
    EXPECT_NE(names[1], leaf->name) << "copied";
    std::free(names[0]);
    std::free(names[1]);
    // A root lies no steps below itself, so length 0 is a valid answer and must not be mixed up
    // with -1 for failure.
    EXPECT_EQ(trackerGetPath(root, back, nullptr, false), 0);

    // The first step is good and the second points one past grpMid's two placements.
    const int outOfRange[] = {1, 2};
    EXPECT_EQ(trackerFromPath(outOfRange, root, 2, nullptr), nullptr);
    // Placement 0 of grpTop is a leaf, so there is nothing to step into afterwards.
    const int throughLeaf[] = {0, 0};
    EXPECT_EQ(trackerFromPath(throughLeaf, root, 2, nullptr), nullptr);
    EXPECT_EQ(trackerFromPath(path, root, -1, nullptr), nullptr);
    DefTracker* empty = kitRoot(nullptr, 0, 0, 0);
    // Length 0 would name the root itself, but a root without a def is refused even then.
    EXPECT_EQ(trackerFromPath(path, empty, 0, nullptr), nullptr);
    EXPECT_EQ(trackerGetPath(nullptr, back, nullptr, false), -1);
}

TEST_F(TrackerTest, PathsDeeperThanASavedStateHoldsAreRefused) {
    // One step more than a stored path can hold. The chain needs depth + 1 defs for that many
    // placements, which is why the first loop runs to depth inclusive.
    const int depth = kTrackerPathMax + 1;
    std::vector<GroupDef*> chain;
    for (int i = 0; i <= depth; ++i) chain.push_back(kitCube("grpLevel" + std::to_string(i), 1));
    for (int i = 0; i < depth; ++i) kitPlace(chain[size_t(i)], chain[size_t(i) + 1], 0, 0, 0);
    DefTracker* root = kitRoot(chain[0], 0, 0, 0);
    std::vector<int> zeros(size_t(depth), 0);
    DefTracker* deepest = trackerFromPath(zeros.data(), root, depth, nullptr);
    ASSERT_NE(deepest, nullptr);
    int path[kTrackerPathMax];
    // The array has exactly kTrackerPathMax places, so a longer path must be refused before
    // anything is written past its end. The parent, one step higher, just fits.
    EXPECT_EQ(trackerGetPath(deepest, path, nullptr, false), -1);
    EXPECT_EQ(trackerGetPath(deepest->parent, path, nullptr, false), kTrackerPathMax);
    // The editor had everything down there open; a forced refresh keeps what it can hold.
    for (DefTracker* t = deepest; t; t = t->parent) t->flags |= kTrackerEditorOpened;
    // The refresh notes what the editor had open by path, rebuilds, and follows the paths again.
    // What has no path of legal length cannot be found afterwards.
    trackerRefresh(root, chain[0], true);
    DefTracker* kept = trackerFromPath(zeros.data(), root, depth - 1, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->flags & kTrackerEditorOpened);
    // This level was saved as opened, so restoring it also opens it and its one child exists. That
    // child has simply lost its editor flag.
    ASSERT_NE(kept->entries, nullptr);
    EXPECT_FALSE(kept->entries[0].flags & kTrackerEditorOpened) << "the level too deep to save is not restored";
}

TEST_F(TrackerTest, RefreshOfAnUnchangedDefMovesChildrenOnly) {
    GroupDef* child = kitCube("grpRoreduzaro", 1);
    GroupDef* parent = kitCube("grpVeraviri", 8);
    kitPlace(parent, child, 2, 0, 0);
    DefTracker* root = kitRoot(parent, 0, 0, 0);
    trackerOpen(root);
    DefTracker* entries = root->entries;
    // The root moves without being closed, so the child's matrix is out of date until the refresh.
    setVec3(root->mat[3], 0, 5, 0);
    EXPECT_EQ(trackerRefresh(root, parent, false), root);
    // With the same def at the same version the entries are kept where they are, and pointers to
    // them stay good. The child's matrix and mid are recomputed: its offset of 2 plus the root's
    // new height of 5.
    EXPECT_EQ(root->entries, entries);
    EXPECT_TRUE(near(root->entries[0].mat[3], 2, 5, 0));
    EXPECT_TRUE(near(root->entries[0].mid, 2, 5, 0));
    // A new version rebuilds; with nothing the editor cares about the tracker stays closed.
    groupDefStamp(parent);
    trackerRefresh(root, parent, false);
    EXPECT_EQ(root->entries, nullptr);
    EXPECT_EQ(root->defVersion, parent->version);
    // A null tracker or a null def gives null back, also when the refresh is forced.
    EXPECT_EQ(trackerRefresh(nullptr, parent, true), nullptr);
    EXPECT_EQ(trackerRefresh(root, nullptr, true), nullptr);
}

std::vector<DefTracker*> g_selected;

TEST_F(TrackerTest, ForcedRefreshKeepsTheEditorsState) {
    g_selected.clear();
    WorldEditorServices editor;
    // The double records the tracker it is asked to select and does not change the selection
    // count, which is why the count is still 0 at the end.
    editor.layerList = [](DefTracker* t, int rootId, int, int) {
        g_selected.push_back(t);
        EXPECT_EQ(rootId, 7);
    };
    worldSvcSetEditor(editor);

    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* box = kitCube("grpBox", 2);
    GroupDef* top = kitCube("grpTop", 8);
    kitPlace(box, leaf, 0, 0, 0);
    kitPlace(box, leaf, 1, 0, 0);  // remembered, inside an opened group
    kitPlace(top, box, 0, 0, 0);   // opened in the editor
    kitPlace(top, leaf, 3, 0, 0);  // hidden
    kitPlace(top, leaf, 5, 0, 0);  // selected and moved
    kitPlace(top, leaf, 9, 0, 0);  // untouched
    DefTracker* root = kitRoot(top, 0, 0, 0);
    // The refresh passes this id to the editor and stores it beside remembered trackers, so it is
    // given a value that stands out.
    root->id = 7;
    setVec3(root->mat[3], 100, 0, 0);
    trackerOpen(root);
    root->flags |= kTrackerEditorOpened;
    DefTracker* opened = &root->entries[0];
    trackerOpen(opened);
    opened->flags |= kTrackerEditorOpened;
    trackerGetEditInfo(&root->entries[1])->editFlags |= kTrackerEditHidden;
    trackerGetEditInfo(&root->entries[1])->drawFlags |= kTrackerDrawHidden;
    DefTracker* moved = &root->entries[2];
    // By its placement this child belongs at 105, 0, 0. The height of 4 exists in the tracker
    // alone and would be lost in a rebuild that went by the def.
    setVec3(moved->mat[3], 105, 4, 0);
    moved->flags |= kTrackerMoved;
    EditTrackerState& edit = editTrackerState();
    edit.selectedCount = 1;
    edit.selected = moved;
    // The selection and the remembered slot are raw pointers to entries, which a rebuild throws
    // away. The refresh has to aim them at the new trackers.
    edit.remembered[0] = &opened->entries[1];

    // From here on, opened and moved point to trackers that were rebuilt and must not be read. The
    // checks fetch each tracker again from root->entries.
    trackerRefresh(root, top, true);

    ASSERT_NE(root->entries, nullptr);
    EXPECT_TRUE(root->flags & kTrackerEditorOpened);
    DefTracker* reopened = &root->entries[0];
    ASSERT_NE(reopened->entries, nullptr);
    EXPECT_TRUE(reopened->flags & kTrackerEditorOpened);
    // The second leaf was never flagged itself. Its path is saved because the editor remembers it,
    // and the slot now points to the matching new tracker.
    EXPECT_EQ(edit.remembered[0], &reopened->entries[1]);
    EXPECT_EQ(edit.rememberedRootId[0], 7);
    EXPECT_FALSE(reopened->entries[1].flags & kTrackerEditorOpened) << "remembered, not opened";

    DefTracker* hidden = &root->entries[1];
    ASSERT_NE(hidden->editInfo, nullptr);
    EXPECT_TRUE(hidden->editInfo->editFlags & kTrackerEditHidden);
    EXPECT_TRUE(hidden->editInfo->drawFlags & kTrackerDrawHidden);
    // Each kind of state comes back by itself: a tracker saved for being hidden does not come back
    // as opened.
    EXPECT_FALSE(hidden->flags & kTrackerEditorOpened);

    DefTracker* movedAgain = &root->entries[2];
    ASSERT_EQ(g_selected.size(), 1u);
    EXPECT_EQ(g_selected[0], movedAgain);
    EXPECT_TRUE(edit.selectionRestored);
    EXPECT_EQ(edit.selectedCount, 0) << "the editor's own call selects again";
    EXPECT_TRUE(movedAgain->flags & kTrackerMoved);
    // The saved matrix is put back over the one computed from the placement, and the new tracker
    // takes its place in the editor's list of moved ones.
    EXPECT_TRUE(near(movedAgain->mat[3], 105, 4, 0));
    ASSERT_EQ(eaSize(&edit.moved), 1);
    EXPECT_EQ(edit.moved[0], movedAgain);

    EXPECT_EQ(root->entries[3].entries, nullptr);
    // The tag is a mark used while the refresh works, and it must not be left behind on the
    // children.
    for (int i = 0; i < root->count; ++i) EXPECT_FALSE(root->entries[i].flags & kTrackerTagged);
}

TEST_F(TrackerTest, ResetEditStateClearsTheOpenSubtree) {
    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* top = kitCube("grpTop", 4);
    kitPlace(top, leaf, 0, 0, 0);
    DefTracker* root = kitRoot(top, 0, 0, 0);
    trackerOpen(root);
    root->flags |= kTrackerEditorOpened | kTrackerEditorFlag2;
    // Bit 1 is set beside the hidden bit to show that the reset takes out the hidden bit alone and
    // leaves the rest of the draw flags.
    trackerGetEditInfo(&root->entries[0])->drawFlags = kTrackerDrawHidden | 1;
    trackerResetEditState(root);
    EXPECT_FALSE(root->flags & (kTrackerEditorOpened | kTrackerEditorFlag2));
    ASSERT_NE(root->editInfo, nullptr) << "made where missing";
    EXPECT_EQ(root->entries[0].editInfo->drawFlags, 1u);
}

std::vector<std::string> g_calls;

TEST_F(TrackerTest, ClosingTellsItsNeighboursAndForgetsTheEditorsPointers) {
    g_calls.clear();
    WorldGraphicsServices gfx;
    gfx.vistrayRemoveTracker = [](DefTracker* t) { g_calls.push_back(std::string("unTray ") + t->def->name); };
    gfx.vistrayDestroyForTracker = [](DefTracker* t) { g_calls.push_back(std::string("destroyTray ") + t->def->name); };
    // Render data is an untyped pointer, so the test stores plain text in it and reads the text
    // back when the entry is released.
    gfx.releaseRenderData = [](void* entry) { g_calls.push_back(static_cast<const char*>(entry)); };
    worldSvcSetGraphics(gfx);
    WorldEffectServices fx;
    fx.deleteSoft = [](int handle) { g_calls.push_back("fx " + std::to_string(handle)); };
    worldSvcSetEffects(fx);

    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* tray = kitCube("grpTray", 4);
    tray->contentFlags |= kGroupContentVisTray;
    kitPlace(tray, leaf, 0, 0, 0);
    DefTracker* root = kitRoot(tray, 0, 0, 0);
    trackerOpen(root);
    root->fx = 42;
    static char data[] = "renderData";
    eaPush(&root->entries[0].renderData, static_cast<void*>(data));
    root->lightGrid = gridCreate(64);
    EditTrackerState& edit = editTrackerState();
    // Three of the editor's fields point or refer to a child that is about to go. Left as they
    // are, they would dangle after the close.
    edit.remembered[0] = &root->entries[0];
    edit.rememberedRootId[0] = 3;
    edit.third = &root->entries[0];
    trackerClose(root);
    // The order is part of the check. The root leaves its tray first, then the child's render data
    // goes back, the root's tray is destroyed and its effect deleted, and the child leaves its
    // tray last, while its def can still be read.
    const std::vector<std::string> want = {"unTray grpTray", "renderData", "destroyTray grpTray", "fx 42",
                                           "unTray grpLeaf"};
    EXPECT_EQ(g_calls, want);
    EXPECT_EQ(root->lightGrid, nullptr);
    EXPECT_EQ(root->fx, 0);
    EXPECT_EQ(edit.remembered[0], nullptr);
    EXPECT_EQ(edit.rememberedRootId[0], 0);
    EXPECT_EQ(edit.third, nullptr);
}

TEST_F(TrackerTest, FilingSkipsWhatCanNeverBeHit) {
    Model solid = collidingModel(true);
    Model soft = collidingModel(false);
    GroupDef* hard = kitCube("grpHard", 1);
    hard->model = &solid;
    GroupDef* ghost = kitCube("grpGhost", 1);
    ghost->model = &soft;
    GroupDef* volume = kitCube("grpVolume", 1);   // a leaf without a model
    volume->contentFlags |= kGroupContentVolume;
    // A def whose content has not been loaded is not filed, although it is otherwise an ordinary
    // cube.
    GroupDef* lazy = kitCube("Veraviri", 1);
    lazy->stateFlags |= kGroupStateNotLoaded;
    const struct {
        GroupDef* def;
        bool filed;
    } cases[] = {{hard, true}, {ghost, false}, {volume, true}, {lazy, false}};
    for (const auto& c : cases) {
        // The tracker lives on the stack, so it must be out of the grid before the loop goes
        // round. Removal is also called for the two that were never filed, and has to accept that.
        DefTracker t{};
        identityMat4(t.mat);
        t.def = c.def;
        trackerGridAdd(&t, c.def, worldGrid(), kTrackerGridOpened);
        EXPECT_EQ(t.gridIdx != nullptr, c.filed) << c.def->name;
        trackerGridRemove(&t, worldGrid());
    }
    // Both models are locals of this test, while the defs live on until the fixture's world is
    // torn down.
    hard->model = ghost->model = nullptr;
}

TEST_F(TrackerTest, ACompactDefIsFiledByItsSphere) {
    GroupDef* def = kitCube("grpWide", 10);   // box -10..10, radius 17.3
    DefTracker t{};
    identityMat4(t.mat);
    t.def = def;
    void* found[4];
    const Vec3 probe = {9, 0, 0};
    trackerGridAdd(&t, def, worldGrid(), kTrackerGridOpened);
    // The probe at 9 lies inside the box from -10 to 10. The radius, 10 times the root of 3, is
    // larger than half an extent, so the box is what counts.
    EXPECT_EQ(gridFindNear(worldGrid(), probe, 0.5f, found, 4), 1);
    trackerGridRemove(&t, worldGrid());
    // With radius 5 the filed cube runs from -5 to 5. The probe at 9 reaches down to 8.5 and
    // misses it, while the one at 4 is inside.
    def->radius = 5;   // a radius under half of every extent files the cube around the mid
    trackerGridAdd(&t, def, worldGrid(), kTrackerGridOpened);
    EXPECT_EQ(gridFindNear(worldGrid(), probe, 0.5f, found, 4), 0);
    const Vec3 inside = {4, 0, 0};
    EXPECT_EQ(gridFindNear(worldGrid(), inside, 0.5f, found, 4), 1);
    trackerGridRemove(&t, worldGrid());
}

TEST_F(TrackerTest, UnopenedRootsOpenWhenAQueryReachesThem) {
    Model solid = collidingModel(true);
    GroupDef* crate = kitCube("grpCrate", 2);
    crate->model = &solid;
    GroupDef* volume = kitCube("grpVolume", 4);
    volume->contentFlags |= kGroupContentVolume;
    kitPlace(volume, crate, 0, 0, 0);
    GroupDef* yard = kitCube("grpYard", 1);
    kitPlace(yard, crate, -50, 0, 0);
    kitPlace(yard, crate, 50, 0, 0);
    kitPlace(yard, volume, 0, 0, 300);
    kitFinish(yard);
    // With the root at x = 1000 the crates stand at 950 and 1050 and the volume at 1000, 0, 300,
    // far enough apart for a query of radius 1 to meet one at a time.
    DefTracker* root = kitRoot(yard, 1000, 0, 0);
    trackerGridAddRef(root);
    ASSERT_NE(root->gridIdx, nullptr);
    // The grid slot holds the tracker's address with a flag in a spare low bit. Code that reads a
    // slot must take the flag off before using it as a pointer.
    EXPECT_EQ(*root->gridIdx->slots[0], reinterpret_cast<uintptr_t>(root) | kGridUnopened);
    EXPECT_EQ(root->entries, nullptr);

    void* found[8];
    const Vec3 east = {1050, 0, 0};
    // The query meets the root's unopened entry, opens the root, files its children in its place
    // and then searches on among them, so a lookup changes both the grid and the trackers.
    ASSERT_EQ(gridFindNear(worldGrid(), east, 1, found, 8), 1);
    EXPECT_EQ(found[0], &root->entries[1]);
    EXPECT_EQ(root->gridIdx, nullptr) << "a def without a model is not filed itself";
    // Expansion goes one level at a time. The crates are filed but stay closed until a query
    // reaches them.
    EXPECT_NE(root->entries[0].gridIdx, nullptr) << "its children are filed unopened";
    EXPECT_EQ(root->entries[0].entries, nullptr);

    // A trigger volume files itself and never its children.
    const Vec3 volumePos = {1000, 0, 300};
    ASSERT_EQ(gridFindNear(worldGrid(), volumePos, 1, found, 8), 1);
    DefTracker* v = &root->entries[2];
    EXPECT_EQ(found[0], v);
    // The volume has been opened, so its crate exists as a tracker, yet the crate has no grid
    // entry and cannot be returned by a query.
    ASSERT_NE(v->entries, nullptr);
    EXPECT_EQ(v->entries[0].gridIdx, nullptr);
    trackerClose(root);
    EXPECT_EQ(gridFindNear(worldGrid(), east, 1, found, 8), 0) << "closing takes the subtree out";
    crate->model = nullptr;
}

TEST_F(TrackerTest, ClosingTheChildrenKeepsTheTrackerWhereTheGridFindsIt) {
    Model solid = collidingModel(true);
    GroupDef* crate = nullptr;
    DefTracker* root = filedYard(&solid, &crate);
    trackerGetEditInfo(root)->editFlags |= kTrackerEditHidden;
    const uintptr_t unopened = reinterpret_cast<uintptr_t>(root) | kGridUnopened;
    // Taken before the first opening, so closing the children must return the counter to this
    // value in both passes.
    const int open = trackerOpenCount;
    void* found[4];
    const Vec3 east = {50, 0, 0};

    // Opened outside the grid (its entry still the unopened one), then expanded by a query.
    for (bool expand : {false, true}) {
        SCOPED_TRACE(expand ? "expanded by the grid" : "opened outside the grid");
        trackerOpen(root);
        if (expand) {
            ASSERT_EQ(gridFindNear(worldGrid(), east, 1, found, 4), 1);
            ASSERT_EQ(root->gridIdx, nullptr);
        }
        // The generation number is how holders of cached results learn that the grid has changed.
        // It must move when filed children are removed, and stays put when the grid never knew
        // them.
        const int generation = worldGrid()->generation;
        trackerCloseChildren(root);
        EXPECT_EQ(root->entries, nullptr);
        EXPECT_EQ(root->count, 0);
        EXPECT_EQ(trackerOpenCount, open);
        ASSERT_NE(root->gridIdx, nullptr);
        // In both cases the root ends as one unopened entry, the state it had before it was first
        // opened.
        EXPECT_EQ(*root->gridIdx->slots[0], unopened);
        EXPECT_EQ(worldGrid()->generation != generation, expand) << "cached results named the children";
        EXPECT_EQ(root->fx, 5) << "the tracker's own effect stays";
        ASSERT_NE(root->editInfo, nullptr);
        EXPECT_TRUE(root->editInfo->editFlags & kTrackerEditHidden);
        EXPECT_EQ(gridFindNear(worldGrid(), east, 1, found, 4), 1) << "a query still opens it";
        EXPECT_EQ(found[0], &root->entries[1]);
        // The query just above has opened the root again, so it is closed once more to start the
        // next pass from the same state.
        trackerCloseChildren(root);
    }
    // Clearing the handle first means the final close finds no effect to delete.
    root->fx = 0;
    trackerClose(root);
    crate->model = nullptr;
}

TEST_F(TrackerTest, RemovingATreeClosesItWithoutTheRestOfClosing) {
    // The lambda captures nothing, so the counter has to be static. It keeps its value between
    // runs of the test in one process and is therefore set to 0 by hand.
    static int softDeletes;
    softDeletes = 0;
    WorldEffectServices fx;
    fx.deleteSoft = [](int) { ++softDeletes; };
    worldSvcSetEffects(fx);
    Model solid = collidingModel(true);
    GroupDef* crate = nullptr;
    DefTracker* root = filedYard(&solid, &crate);
    void* found[4];
    const Vec3 east = {50, 0, 0};
    // This query is what opens the root and files its two crates, so there is a tree to remove.
    // The counter is read after it.
    ASSERT_EQ(gridFindNear(worldGrid(), east, 1, found, 4), 1);
    const int open = trackerOpenCount;
    trackerGridRemoveTree(root, worldGrid());
    EXPECT_EQ(root->entries, nullptr);
    EXPECT_EQ(root->count, 0);
    // Two crates go, so the count falls by two. Removing the tree closes it as well, since closed
    // trackers must not stay in the grid.
    EXPECT_EQ(trackerOpenCount, open - 2);
    EXPECT_EQ(gridFindNear(worldGrid(), east, 1, found, 4), 0);
    EXPECT_EQ(root->fx, 5) << "the effect is the rest of closing";
    EXPECT_EQ(softDeletes, 0);
    crate->model = nullptr;
}

TEST_F(TrackerTest, RenderDataGoesBackThroughTheRenderer) {
    // Static for the same reason as the flag below it: the doubles capture nothing. Both are reset
    // by hand because they outlive the test.
    static std::vector<std::string> released;
    static bool baseCaches;
    released.clear();
    baseCaches = false;
    WorldGraphicsServices gfx;
    gfx.releaseRenderData = [](void* entry) { released.push_back(static_cast<const char*>(entry)); };
    worldSvcSetGraphics(gfx);
    WorldBaseServices bases;
    bases.freeRenderCaches = [] { baseCaches = true; };
    worldSvcSetBases(bases);
    GroupDef* leaf = kitCube("grpLeaf", 1);
    GroupDef* top = kitCube("grpTop", 4);
    kitPlace(top, leaf, 0, 0, 0);
    DefTracker* root = kitRoot(top, 0, 0, 0);
    trackerOpen(root);
    static char rootData[] = "root", childData[] = "child";
    eaPush(&root->renderData, static_cast<void*>(rootData));
    eaPush(&root->entries[0].renderData, static_cast<void*>(childData));
    trackerFreeAllRenderData();
    // A tracker's own data is released before that of its children, and the lists are set to null
    // so that a later close does not release an entry twice.
    EXPECT_EQ(released, (std::vector<std::string>{"root", "child"}));
    EXPECT_EQ(root->renderData, nullptr);
    EXPECT_EQ(root->entries[0].renderData, nullptr);
    EXPECT_TRUE(baseCaches);

    // A reload's world reset does the same.
    released.clear();
    baseCaches = false;
    eaPush(&root->renderData, static_cast<void*>(rootData));
    // Nothing below this call reads root again: after a world reset its trackers must be taken as
    // gone.
    groupResetAll(0);
    EXPECT_EQ(released, (std::vector<std::string>{"root"}));
    EXPECT_TRUE(baseCaches);
}

TEST_F(TrackerTest, RegridFilesEveryRootOnce) {
    Model solid = collidingModel(true);
    GroupDef* def = kitCube("grpVeraviri", 5);
    def->model = &solid;
    DefTracker* a = kitRoot(def, 0, 0, 0);
    DefTracker* b = kitRoot(def, 100, 0, 0);
    kitRoot(nullptr, 0, 0, 0);
    // Just one of the two roots is filed beforehand, so the regrid has to cope both with one
    // already in the grid and with one that is not. The empty root between them and the calls must
    // be passed over.
    trackerGridAddRef(a);
    groupRefsRegrid();
    // The second run checks that filing again replaces the first entries and does not add to them.
    // The queries have room for eight results and must return one.
    groupRefsRegrid();
    void* found[8];
    for (DefTracker* t : {a, b}) {
        EXPECT_EQ(gridFindNear(worldGrid(), t->mat[3], 1, found, 8), 1);
        EXPECT_EQ(found[0], t);
    }
    def->model = nullptr;
}

TEST_F(TrackerTest, CollisionTrackersComeFromTheCollisionModel) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    // The resets come after the change of folder, so the file and geometry layers start out from
    // the test's own directory.
    fileResetForTests();
    geoResetForTests();
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"Veraviri_stone"};
    vtrtest::GeoModelDesc m;
    m.name = "GEO_Collision";
    // Four corners of a flat square from 0 to 10 in x and z. The two triangles share the edge
    // between corners 1 and 2, and both go into the one cell of the collision grid.
    m.verts = {0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10};
    m.tris = {0, 1, 2, 2, 1, 3};
    m.texRuns = {{0, 2}};
    m.min = {0, 0, 0};
    m.max = {10, 1, 10};
    vtrtest::GeoGridCell cell;
    cell.tris = {0, 1};
    m.gridCells = vtrtest::geoWriteCellTree({cell});
    m.grid = {0, 0, 0, 0, 16, 0, 0, 0};
    desc.models.push_back(m);
    dir.write("object_library/Ents/body.geo", vtrtest::geoWriteFile(desc));

    Mat4 at;
    vtrtest::kitMat(at, 200, 0, 0);
    // A file that does not exist gives null and no half-made tracker.
    EXPECT_EQ(groupCreateCollisionTracker("object_library/Ents/missing.geo", nullptr, at), nullptr);
    DefTracker* t = groupCreateCollisionTracker("object_library/Ents/body.geo", nullptr, at);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->def, nullptr);
    // The model is picked by its name in the file, so the name given above has to be the one the
    // function looks for.
    EXPECT_STREQ(t->def->model->name, "GEO_Collision");
    EXPECT_TRUE(t->def->stateFlags & kGroupStateEntCollision);
    // The tracker is filed in the world grid by its creation, without a separate call.
    EXPECT_NE(t->gridIdx, nullptr);
    void* found[4];
    // The tracker stands at x = 200, so this is the middle of the square: 5 along x and 5 along z.
    const Vec3 probe = {205, 0, 5};
    EXPECT_EQ(gridFindNear(worldGrid(), probe, 1, found, 4), 1);
    groupFreeCollisionTracker(t, true);
    EXPECT_EQ(gridFindNear(worldGrid(), probe, 1, found, 4), 0);
    // The loaded geometry is dropped at the end, so that no model from the temporary folder is
    // left for the tests that follow.
    geoResetForTests();
}

}  // namespace
