// The selection toggle: the layer rule, frozen trackers, colours shared by siblings, the pivot,
// the 12,000 limit, and the order the selection is sent in.
#include "devtools/editsel.h"

#include "editfixture.h"
#include "world/groupprops.h"
#include "world/worldservices.h"

namespace {

using edittest::EditTest;
using edittest::openRoot;

// Packs the three colour bytes with c[0] highest, so the bytes 80, 00, FF give 0x8000FF. A tracker
// without edit info, or with the highlight flag clear, gives 0. Black would give the same, so 0 is
// read as "no highlight" in these tests.
uint32_t highlightOf(const DefTracker* t) {
    if (!t->editInfo || !(t->editInfo->editFlags & kTrackerEditHighlight)) return 0;
    const uint8_t* c = t->editInfo->highlight;
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

class EditSelTest : public EditTest {};

TEST_F(EditSelTest, ModesAddToggleAndAChildReplacesItsGroup) {
    DefTracker* root = openRoot("grpVeraviri", 2);
    DefTracker* child = &root->entries[0];
    editSelectTracker(root, 0, kEditSelAdd, 0);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(highlightOf(root), kEditSelTopColour) << "a top-level tracker shows yellow";
    EXPECT_TRUE(root->flags & kTrackerEditorSelected);
    editSelectTracker(root, 0, kEditSelAdd, 0);
    EXPECT_EQ(editSel().count, 1) << "mode 0 on a selected tracker changes nothing";

    // The root is opened: a child pick drops the group first (opened-group step) or through the
    // ancestor rule; either way only the child stays.
    editSelectTracker(child, 0, kEditSelToggleKeepOpen, 0);
    // Dropping an entry has to undo three things together: its place in the list, the selected
    // flag on the tracker and the highlight. A group that kept the flag or the colour would look
    // selected with no entry behind it.
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, child);
    EXPECT_FALSE(root->flags & kTrackerEditorSelected);
    EXPECT_EQ(highlightOf(root), 0u);

    editSelectTracker(child, 0, kEditSelToggle, 0);
    EXPECT_EQ(editSel().count, 0) << "mode 1 removes a selected tracker";
    EXPECT_EQ(editTrackerState().selectedCount, 0) << "the world's copy follows";
}

TEST_F(EditSelTest, SiblingsShareAColourAndOthersTakeTheFirstFree) {
    DefTracker* a = openRoot("grpA", 3);
    DefTracker* b = openRoot("grpB", 1, 50);
    // The first child takes slot 0. The third child has the same parent and reuses slot 0. The
    // child of the second root has another parent, and slot 0 is taken, so it gets slot 1.
    editSelectTracker(&a->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(&a->entries[2], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(&b->entries[0], 1, kEditSelToggleKeepOpen, 0);
    ASSERT_EQ(editSel().count, 3);
    EXPECT_EQ(editSel().entries[0].colorSlot, 0);
    EXPECT_EQ(editSel().entries[1].colorSlot, 0) << "siblings share";
    EXPECT_EQ(editSel().entries[2].colorSlot, 1) << "another parent: the first slot not used";
    EXPECT_EQ(highlightOf(&a->entries[2]), kEditSelColourTable[0]);
    // The colour of slot 1 is written out here and not read from the table, so a changed table
    // entry shows up as a failure.
    EXPECT_EQ(highlightOf(&b->entries[0]), 0x8000FFu);
}

TEST_F(EditSelTest, ALayerGroupIsSelectedAlone) {
    DefTracker* other = openRoot("grpOther", 3);
    GroupDef* layerDef = vtrtest::kitCube("grpLayerRoreduzaro", 4);
    // The "Layer" property is what makes the selection treat this group as a layer. The other root
    // has no such property and follows the ordinary rules.
    groupDefSetProperty(layerDef, "Layer", "1");
    DefTracker* layer = vtrtest::kitRoot(layerDef, 100, 0, 0);
    for (int i = 0; i < 3; ++i) editSelectTracker(&other->entries[i], 0, kEditSelToggleKeepOpen, 0);
    ASSERT_EQ(editSel().count, 3);
    // The last argument asks for the layer to be made active. The pick therefore does two things:
    // it drops the three ordinary entries, leaving a count of 1, and it raises the setactivelayer
    // request.
    editSelectTracker(layer, 1, kEditSelAdd, 1);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, layer);
    EXPECT_EQ(editState().setactivelayer, 1) << "a new layer pick with make-active";
    editSelectTracker(&other->entries[1], 0, kEditSelToggleKeepOpen, 0);
    ASSERT_EQ(editSel().count, 1) << "an ordinary pick removes the layer group";
    EXPECT_EQ(editSel().entries[0].tracker, &other->entries[1]);
}

TEST_F(EditSelTest, FrozenTrackersAndWhatIsInsideThemAreNotSelected) {
    DefTracker* root = openRoot("grpFrozen", 2);
    // The root alone is frozen, yet the pick of its second child is refused as well, so the check
    // has to look at a tracker's parents and not just at the tracker itself.
    editSetFrozen(root, true);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(root, 0, kEditSelAdd, 0);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_FALSE(root->flags & kTrackerMoved) << "frozen is an editor bit, not the world's moved flag";
    // The moved flag is set by hand before the freeze is lifted. If selection looked at the moved
    // flag, the pick below would be refused even though nothing is frozen any more.
    root->flags |= kTrackerMoved;
    editSetFrozen(root, false);
    editSelectTracker(root, 0, kEditSelAdd, 0);
    EXPECT_EQ(editSel().count, 1) << "a moved tracker is not frozen";
}

TEST_F(EditSelTest, TintEditingLeavesPicksUntintedAndThePivotIsRedOnlyWhileItIsThePivot) {
    DefTracker* root = openRoot("grpPivot", 2);
    // With tint editing on, the pick still enters the selection but gets no highlight, which would
    // hide the tint being edited.
    editState().tintcolor1 = 1;
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    EXPECT_EQ(highlightOf(&root->entries[0]), 0u);
    editState().tintcolor1 = 0;
    // The tracker is already selected, so the pivot pick changes the existing entry: the count
    // stays 1, isPivot is set and the pivot colour appears.
    editSelectTrackerAsPivot(&root->entries[0], 0);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_TRUE(editSel().entries[0].isPivot);
    EXPECT_EQ(highlightOf(&root->entries[0]), kEditSelPivotColour);
    // Toggling the pivot removes it. The sibling picked next starts a fresh entry that is not a
    // pivot and takes the first table colour, so nothing of the pivot state passes on to it.
    editSelectTracker(&root->entries[0], 0, kEditSelToggleKeepOpen, 0);
    editSelectTracker(&root->entries[1], 0, kEditSelToggleKeepOpen, 0);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_FALSE(editSel().entries[0].isPivot);
    EXPECT_EQ(highlightOf(&root->entries[1]), kEditSelColourTable[0]);
}

TEST_F(EditSelTest, The12001stPickIsIgnored) {
    // 12,001 children of one root: siblings, one colour, one scan each.
    GroupDef* parent = vtrtest::kitCube("grpMany", 8);
    GroupDef* child = vtrtest::kitCube("grpManyChild", 1);
    // Counting up to and including kEditSelMax makes one child more than the selection can hold,
    // so the pick at index kEditSelMax is the one to be refused.
    for (int i = 0; i <= kEditSelMax; ++i) vtrtest::kitPlace(parent, child, 0, 0, 0);
    DefTracker* root = vtrtest::kitRoot(parent, 0, 0, 0);
    trackerOpen(root);
    for (int i = 0; i <= kEditSelMax; ++i) editSelectTracker(&root->entries[i], 0, kEditSelToggleKeepOpen, 0);
    EXPECT_EQ(editSel().count, kEditSelMax);
    EXPECT_FALSE(root->entries[kEditSelMax].flags & kTrackerEditorSelected);
    // The last accepted pick sits at index 11,999. The refused one has no index and gets -1, and
    // its flag must stay clear too, or the tracker would claim to be selected with no entry for
    // it.
    EXPECT_EQ(editSelectionIndex(&root->entries[kEditSelMax - 1]), kEditSelMax - 1);
    EXPECT_EQ(editSelectionIndex(&root->entries[kEditSelMax]), -1);
}

// Paths as child indexes below one root; the expected order or "unsorted".
struct SortCase {
    const char* title;
    std::vector<std::vector<int>> paths;
    // 1 when the list was sorted, 0 when the sort stopped and left the picks in the order they
    // were made.
    int result;
    std::vector<int> order;   // positions of the picks after the call
};

TEST_F(EditSelTest, SortOrder) {
    // Paths are compared index by index, and the larger index comes first where they differ. In
    // the second case the first indexes are 0, 2 and 1, so the picks come out as 2, 1, 0, which
    // are positions 1, 2, 0. In the third case {1} is the parent of {1, 2}: the paths run out
    // before they differ, there is no order between them, and the result is 0. Two equal paths end
    // the same way.
    const SortCase cases[] = {
        {"1-3 before 1-2", {{1, 2}, {1, 3}}, 1, {1, 0}},
        {"larger first at the first difference", {{0, 1}, {2}, {1, 5}}, 1, {1, 2, 0}},
        {"1 with 1-2 stops the sort", {{1, 2}, {1}}, 0, {0, 1}},
        {"the same tracker twice stops it", {{0}, {0}}, 0, {0, 1}},
    };
    GroupDef* leaf = vtrtest::kitCube("grpLeaf", 1);
    GroupDef* mid = vtrtest::kitCube("grpMid", 2);
    // Six leaves under each middle group and four middle groups under the top are enough for the
    // paths above: {1, 5} needs a sixth leaf and {2} a third middle group.
    for (int i = 0; i < 6; ++i) vtrtest::kitPlace(mid, leaf, 0, 0, 0);
    GroupDef* top = vtrtest::kitCube("grpTop", 4);
    for (int i = 0; i < 4; ++i) vtrtest::kitPlace(top, mid, 0, 0, 0);
    DefTracker* root = vtrtest::kitRoot(top, 0, 0, 0);
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.title);
        editResetForTests();
        std::vector<DefTracker*> picked;
        for (const auto& path : c.paths) {
            // The path is walked down from the root, so {1, 5} means child 1 of the root and then
            // child 5 of that one.
            DefTracker* t = trackerFromPath(path.data(), root, int(path.size()), nullptr);
            ASSERT_NE(t, nullptr);
            picked.push_back(t);
            // Entered directly: the toggle would resolve nesting itself.
            EditSelEntry& e = editSel().entries[editSel().count++];
            e = EditSelEntry{};
            e.tracker = t;
            e.rootId = 0;
        }
        EXPECT_EQ(editSortSelection(), c.result);
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(editSel().entries[i].tracker, picked[size_t(c.order[i])]) << i;
        // The entries were written straight into the list, so they are taken out the same way, by
        // setting the count back, and the next case starts from an empty selection.
        editSel().count = 0;
    }
}

}  // namespace
