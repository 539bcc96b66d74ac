// Picking and visibility: the lasso's volume and its groups, select all, hiding others, the
// pivot refusal, the view target and ground snap without a carried selection.
#include "devtools/editpick.h"

#include <cmath>
#include <string>

#include "toolfixture.h"
#include "world/grid.h"

namespace {

using tooltest::script;
using tooltest::ToolTest;

// Sets scripted pointer input and request fields in editState(), runs the editor's selection steps
// by hand and checks what is selected, hidden, frozen or open afterwards. Under the fixture's
// downward view the pointer's x and y match the world's x and z, so the rectangles below can be
// compared directly with the places of the pieces. The lasso opens groups in order to test their
// children, so several tests also check that it leaves the trackers and the world grid as it found
// them. Request fields are set to 1 and are expected back at 0 once their step has run.
class Pick : public ToolTest {
protected:
    // A lasso drawn from (x1, y1) to (x2, y2) on the downward view, released.
    void lasso(int x1, int y1, int x2, int y2) {
        // Both fields must be set before the first update, and a finished lasso leaves them
        // cleared, so every call sets them anew.
        editState().lassoAdd = 1;
        editState().lassoActive = true;
        script().pointer.leftHeld = true;
        script().pointer.x = x1, script().pointer.y = y1;
        // The first update with the button held takes the starting corner. Moving the pointer
        // before it would lose (x1, y1).
        editLassoUpdate();
        script().pointer.x = x2, script().pointer.y = y2;
        editLassoUpdate();
        script().pointer.leftHeld = false;
        // The selection is made by this update, the first that sees the button released.
        editLassoUpdate();
    }
};

// The rectangle is 10 high but has no width, so it encloses no volume. The lasso still has to end,
// or it would stay active with the button up.
TEST_F(Pick, AZeroWidthLassoSelectsNothingAndEnds) {
    vtrtest::kitRoot(vtrtest::kitCube("Veraviri_crate", 1), 3, 0, 3);
    lasso(0, 0, 0, 10);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_FALSE(editState().lassoActive);
    EXPECT_EQ(editState().lassoAdd, 0);
    EXPECT_FALSE(lines().empty()) << "the rectangle was drawn while held";
}

TEST_F(Pick, TheLassoVolumeHoldsWhatLiesUnderTheRectangle) {
    EditLassoVolume v;
    // A volume that is refused leaves nothing to test against, so v is not used until the next
    // call has filled it.
    ASSERT_FALSE(editLassoVolume(5, 5, 5, 9, &v));
    ASSERT_TRUE(editLassoVolume(0, 0, 10, 10, &v));
    const struct {
        Vec3 p;
        bool inside;
    } cases[] = {{{5, 0, 5}, true}, {{5, -50, 5}, true}, {{11, 0, 5}, false}, {{5, 0, -1}, false}, {{5, 120, 5}, false}};
    // The rectangle bounds x and z to 0..10. Height matters in one direction: y = -50 is under the
    // view and inside, while y = 120 is rejected although x and z fit.
    for (const auto& c : cases)
        EXPECT_EQ(editLassoContains(v, c.p), c.inside) << c.p[0] << "," << c.p[1] << "," << c.p[2];
}

TEST_F(Pick, ALassoAroundPartOfAGroupSelectsOnlyItsChildrenInside) {
    // grp_row: children at x = 0, 2, 4 (z = 0) around the root at x = 0.
    DefTracker* row = edittest::openRoot("grp_row", 3);
    // Closed first, so the lasso has to open the row itself to reach its children.
    trackerClose(row);
    // x from -1 to 3 takes in the children at 0 and 2 and leaves out the one at 4, so two children
    // are selected and not the row.
    lasso(-1, -1, 3, 1);
    ASSERT_EQ(editSel().count, 2);
    EXPECT_EQ(editSel().entries[0].tracker->parent, row);
    // Removing from the end keeps the indexes still to be visited valid.
    for (int i = editSel().count - 1; i >= 0; --i) editSelRemoveAt(i);
    lasso(-2, -2, 6, 2);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, row) << "all of it: the group";
}

TEST_F(Pick, ALassoClosesAgainTheGroupsItOpenedAndSelectedNothingOf) {
    // grp_row at x = 20: children at 20, 22, 24, filed in the world grid unopened.
    DefTracker* row = edittest::openRoot("grp_row", 3, 20);
    trackerClose(row);
    // Files the closed row in the grid, so that the checks below can tell whether opening and
    // closing it changed its slot.
    trackerGridAddRef(row);
    // The count of open trackers is shared by the whole world, so the test compares it with this
    // starting value and not with a fixed number.
    const int open = trackerOpenCount;
    lasso(-2, -2, 6, 2);   // away from the row
    EXPECT_EQ(editSel().count, 0);
    EXPECT_EQ(row->entries, nullptr) << "opened to be tested, closed again";
    EXPECT_EQ(trackerOpenCount, open);
    ASSERT_NE(row->gridIdx, nullptr) << "still filed where the grid finds it";
    // The slot holds the tracker's address with a mark in its low bits that says the group is
    // filed unopened. Both must be there again after the lasso has closed the row.
    EXPECT_EQ(*row->gridIdx->slots[0], reinterpret_cast<uintptr_t>(row) | kGridUnopened);

    // Around all of it while frozen: nothing selected, and the row keeps its own state.
    editSetFrozen(row, true);
    // The row's children stand at 20, 22 and 24, so x from 18 to 26 holds them all and being
    // frozen is the one reason for an empty selection.
    lasso(18, -2, 26, 2);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_EQ(row->entries, nullptr);
    EXPECT_TRUE(editIsFrozen(row));
    EXPECT_NE(row->gridIdx, nullptr);

    // Unfrozen: the group is selected and the children made for the test go again.
    editSetFrozen(row, false);
    lasso(18, -2, 26, 2);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, row);
    EXPECT_EQ(row->entries, nullptr);
    EXPECT_EQ(trackerOpenCount, open);
}

TEST_F(Pick, AGroupTheLassoOpenedAndFoundAllInsideIsClosedAgain) {
    // grp_yard: grp_row (children at 0, 2, 4) and a crate at 10.
    GroupDef* row = vtrtest::kitCube("grp_row", 8);
    for (int i = 0; i < 3; ++i) vtrtest::kitPlace(row, vtrtest::kitCube("grp_row_" + std::to_string(i), 1), float(2 * i), 0, 0);
    vtrtest::kitFinish(row);
    GroupDef* yard = vtrtest::kitCube("grp_yard", 16);
    vtrtest::kitPlace(yard, row, 0, 0, 0);
    vtrtest::kitPlace(yard, vtrtest::kitCube("Veraviri_crate", 1), 10, 0, 0);
    vtrtest::kitFinish(yard);
    DefTracker* root = vtrtest::kitRoot(yard, 0, 0, 0);
    // x from -1 to 5 holds all three children of the row but not the crate at 10. The row is
    // therefore taken as a whole, and the yard around it is not.
    lasso(-1, -1, 5, 1);
    ASSERT_EQ(editSel().count, 1);
    ASSERT_NE(root->entries, nullptr) << "part of the yard: it stays open";
    EXPECT_EQ(editSel().entries[0].tracker, &root->entries[0]);
    EXPECT_EQ(root->entries[0].entries, nullptr) << "the row, all inside, is selected closed";
}

TEST_F(Pick, AClickTogglesThePieceOnlyWithTheKeyboardAndOverTheWindow) {
    DefTracker* crate = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_crate", 1), 0, 0, 0);
    const struct {
        bool focused, inWindow;
        // The cases build on one another: the first two are ignored, the third selects the crate,
        // and the fourth, with the same input, takes it out again.
        int count;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}, {true, true, 0}};
    for (const auto& c : cases) {
        script().pointer.focused = c.focused;
        script().pointer.inWindow = c.inWindow;
        editState().sel = 1;
        editSelectionRequestsStep(crate);
        EXPECT_EQ(editState().sel, 0);
        EXPECT_EQ(editSel().count, c.count) << c.focused << c.inWindow;
    }
    EXPECT_EQ(editLastClicked(), crate);
}

TEST_F(Pick, SelectAllTogglesBetweenNothingAndEveryRoot) {
    DefTracker* a = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_a", 1), 0, 0, 0);
    vtrtest::kitRoot(vtrtest::kitCube("Veraviri_b", 1), 4, 0, 0);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    // One of the two roots is selected, and any selection at all makes the request clear it. The
    // second request finds nothing selected and takes both roots.
    editState().selectall = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_EQ(editSel().count, 0);
    editState().selectall = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_EQ(editSel().count, 2);
}

TEST_F(Pick, HideOthersKeepsTheSelectedPieceAndItsAncestorsVisible) {
    DefTracker* outer = edittest::openRoot("grp_outer", 3);
    DefTracker* other = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_other", 1), 20, 0, 0);
    outer->flags |= kTrackerEditorOpened;
    DefTracker* picked = &outer->entries[1];
    editSelectTracker(picked, 0, kEditSelAdd, 0);
    editState().hideothers = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_FALSE(editIsHidden(picked));
    // The parent must stay visible because a hidden group would hide the picked child with it. The
    // siblings and the other root have no such tie.
    EXPECT_FALSE(editIsHidden(outer));
    EXPECT_TRUE(editIsHidden(&outer->entries[0]));
    EXPECT_TRUE(editIsHidden(&outer->entries[2]));
    EXPECT_TRUE(editIsHidden(other));
    editState().unhide = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_FALSE(editIsHidden(other));
    EXPECT_FALSE(editIsHidden(&outer->entries[0]));
}

TEST_F(Pick, FreezeTakesThePiecesOutOfTheSelectionAndKeepsThemOut) {
    DefTracker* a = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_a", 1), 0, 0, 0);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    editState().freeze = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_TRUE(editIsFrozen(a));
    // Freezing has just emptied the selection, so this shows that a later pick is refused as well.
    editSelectTracker(a, 0, kEditSelAdd, 0);
    EXPECT_EQ(editSel().count, 0) << "frozen pieces are not selected";
    editState().unfreeze = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_FALSE(editIsFrozen(a));
}

TEST_F(Pick, PivotViewAndGroundSnapPreconditions) {
    DefTracker* a = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_a", 1), 0, 0, 0);
    DefTracker* b = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_b", 1), 6, 0, 8);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    editSelectTracker(b, 1, kEditSelAdd, 0);
    // Two pieces are selected, and the pivot needs exactly one. The same request succeeds at the
    // end, after one has been removed.
    editState().setpivot = 1;
    editSelectionRequestsStep(nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Only works on first selection");
    editState().setview = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_FLOAT_EQ(editViewTarget().target[0], 3);
    EXPECT_FLOAT_EQ(editViewTarget().target[2], 4);
    // The pieces at (0, 0, 0) and (6, 0, 8) reach 1 to each side, so their common box measures 8
    // by 2 by 10. Its centre is (3, 0, 4), and the radius is its full diagonal, about 12.96.
    EXPECT_NEAR(editViewTarget().radius, std::sqrt(8.f * 8 + 2 * 2 + 10 * 10), 1e-4f);
    editState().groundsnap = 1;
    editState().slopesnap = 1;
    editSelectionRequestsStep(nullptr);
    EXPECT_EQ(editState().groundsnap, 0);
    EXPECT_EQ(editState().slopesnap, 0);
    EXPECT_FALSE(editGizmoExists()) << "nothing carried: nothing moves";
    editSelRemoveAt(1);
    editState().setpivot = 1;
    editSelectionRequestsStep(nullptr);
    ASSERT_EQ(editSel().count, 1);
    EXPECT_TRUE(editSel().entries[0].isPivot);
}

}  // namespace
