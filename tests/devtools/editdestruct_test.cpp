// The destructible-object health controls: timed repair and destroy of the "Health" property up
// to its ends, stop, the speed prompt and its menu labels, and the controller window's per-frame
// change, through the editor frame's step.
#include "devtools/editcolour.h"
#include "devtools/editdestruct.h"
#include "devtools/editmenus.h"
#include "devtools/tkmenu.h"
#include "devtools/tkpanel.h"
#include "toolfixture.h"
#include "world/groupprops.h"

#include <string>

namespace {

using tooltest::script;

class DestructTest : public tooltest::ToolTest {
protected:
    DefTracker* root = nullptr;
    GroupDef* def = nullptr;

    void SetUp() override {
        ToolTest::SetUp();
        editDestructResetForTests();
        editorUIResetForTests();
        editColourInstall();
        root = edittest::openRoot("grpVeraviri", 2);
        def = root->entries[0].def;
        groupDefSetProperty(def, "Health", "90");
        editSelectTracker(&root->entries[0], 0, kEditSelAdd, 0);
    }
    void TearDown() override {
        editUpdateSlots() = EditUpdateSlots{};
        editDestructResetForTests();
        editorUIResetForTests();
        ToolTest::TearDown();
    }
    std::string health() const {
        const char* v = groupDefFindPropertyValue(def, "Health");
        return v ? v : "";
    }
    // One editor frame at the time given.
    void frameAt(uint32_t ms) {
        edittest::recorded().now = ms;
        editUpdate();
    }
};

TEST_F(DestructTest, RepairRunsToAHundredAndStopsOnlyOncePast) {
    editDestructState().repairSpeed = 50;
    editState().repair = 1;
    frameAt(1000);  // takes the time only
    EXPECT_EQ(health(), "90");
    EXPECT_EQ(editState().repair, 0);
    frameAt(1100);
    EXPECT_EQ(health(), "95.000000+");
    frameAt(1200);  // exactly 100: still running
    EXPECT_EQ(health(), "100.000000+");
    EXPECT_EQ(editDestructState().healthRate, 50);
    frameAt(1300);
    EXPECT_EQ(health(), "100.000000+");
    EXPECT_EQ(editDestructState().healthRate, 0);
    frameAt(2000);
    EXPECT_EQ(health(), "100.000000+");
}

TEST_F(DestructTest, DestroyPassingZeroStoresZeroAndAMinus) {
    editDestructState().repairSpeed = 100;
    editState().destroy = 1;
    frameAt(1000);
    frameAt(1500);
    EXPECT_EQ(health(), "40.000000-");
    frameAt(2000);
    EXPECT_EQ(health(), "0.000000-");
    EXPECT_EQ(editDestructState().healthRate, 0);
}

TEST_F(DestructTest, DestroyWithNothingSelectedChangesThePreviousTargetAndStopHaltsIt) {
    editDestructState().repairSpeed = 10;
    editState().repair = 1;
    frameAt(1000);
    editWaitForServer(1);
    ASSERT_EQ(editSel().count, 0);
    editState().destroy = 1;
    frameAt(2000);
    EXPECT_EQ(health(), "80.000000-");
    editState().stop = 1;
    frameAt(3000);
    EXPECT_EQ(health(), "70.000000-");  // the change of that frame, then the stop
    frameAt(4000);
    EXPECT_EQ(health(), "70.000000-");
}

TEST_F(DestructTest, ATargetWithoutHealthIsLeftAlone) {
    GroupDef* other = root->entries[1].def;
    editWaitForServer(1);
    editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    editDestructState().repairSpeed = 10;
    editState().repair = 1;
    frameAt(1000);
    frameAt(2000);
    EXPECT_EQ(groupDefFindProperty(other, "Health"), nullptr);
    EXPECT_EQ(health(), "90");
}

TEST_F(DestructTest, TheTargetIsFoundAgainAfterItsParentClosed) {
    editDestructState().repairSpeed = 10;
    editState().repair = 1;
    frameAt(1000);
    editWaitForServer(1);
    trackerCloseChildren(root);  // the tracker the change started on is freed
    trackerOpen(root);
    frameAt(2000);
    EXPECT_EQ(health(), "100.000000+");  // 90 + 10: the same def through the new tracker
}

TEST_F(DestructTest, TheSpeedPromptSetsTheSpeedAndBothMenuLabels) {
    Menu* m = editCommandMenuCreate();
    ASSERT_NE(m, nullptr);
    script().answers = {"12.5"};
    editState().speed = 1;
    frameAt(1000);
    ASSERT_EQ(script().prompts.size(), 1u);
    EXPECT_EQ(script().prompts[0], kEditSpeedPrompt);
    EXPECT_EQ(editDestructState().repairSpeed, 12.5);
    EXPECT_EQ(editState().speed, 0);
    EXPECT_NE(menuFindByName(m->root, "speed 12.500000%/s"), nullptr);
    EditMenuRow* row = editMenuFindRow(editMainMenuRows(), "Speed");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(editMenuItemText(row), "Speed 12.500000%/s");
    // A cancelled prompt keeps the speed.
    editState().speed = 1;
    frameAt(1100);
    EXPECT_EQ(editDestructState().repairSpeed, 12.5);
}

TEST_F(DestructTest, TheControllerChangesTheHealthEveryFrameOnceItHasATarget) {
    EditDestructState& d = editDestructState();
    editState().controller = 1;
    frameAt(1000);
    ASSERT_GT(d.controllerWindow, 0);
    EXPECT_EQ(d.controllerSpeed, 0);
    EXPECT_EQ(editState().controller, 1);
    // Running without a target: the rest of the editor's frame is skipped.
    editControllerStartStop();
    editState().undo = 1;
    frameAt(1010);
    EXPECT_EQ(editState().undo, 1);
    editControllerSetTarget();
    d.controllerHealth = 50;
    d.controllerSpeed = -25;
    frameAt(1020);
    EXPECT_EQ(health(), "49.750000-");
    EXPECT_EQ(editState().undo, 0);
    editServerReplied();  // the undo's wait
    d.controllerSpeed = 100;
    frameAt(1030);
    EXPECT_EQ(health(), "50.750000+");
    // Done closes the window at its next draw; the close clears the request.
    editControllerDone();
    editControllerClosed();
    EXPECT_EQ(editState().controller, 0);
    EXPECT_EQ(d.controllerWindow, 0);
    EXPECT_TRUE(d.controllerRunning);  // closing does not stop it
}

TEST_F(DestructTest, SetDestroyableObjectNeedsExactlyOneSelected) {
    EditDestructState& d = editDestructState();
    editSelectTracker(&root->entries[1], 0, kEditSelAdd, 0);
    ASSERT_EQ(editSel().count, 2);
    editControllerSetTarget();
    EXPECT_EQ(d.controllerTarget.rootId, -1);
}

}  // namespace
