// The editor's status block and selection information, read from the text they print: grid and
// axis texts, the blinking modes, LOD distances, the default parent, the selection list of 50
// with its count, totals kept until the selection changes, beacon distances and yaw, a stale
// selection, and the auto-LOD trick text.
#include "devtools/editstatus.h"

#include <algorithm>

#include "anim/lodinfo.h"
#include "anim/model.h"
#include "core/earray.h"
#include "toolfixture.h"

namespace {

// The sink lambda captures nothing, so it needs a place it can reach without a capture. This one
// vector serves every test, which is why SetUp, draw and info empty it.
std::vector<EditStatusText>& printed() {
    static std::vector<EditStatusText> p;
    return p;
}

class EditStatusTest : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        editStatusResetForTests();
        printed().clear();
        editStatusSetSink([](const EditStatusText& t) { printed().push_back(t); });
    }
    void TearDown() override {
        editStatusResetForTests();
        ToolTest::TearDown();
    }
    // Exact float comparison works here because the tests ask for whole-number positions, which
    // floats hold exactly. The first match wins. The pointer goes into printed(), so it must not
    // be kept across the next draw or info, which clear that vector.
    static const EditStatusText* at(float x, float y) {
        for (const EditStatusText& t : printed())
            if (t.x == x && t.y == y) return &t;
        return nullptr;
    }
    static std::string textAt(float x, float y) {
        const EditStatusText* t = at(x, y);
        return t ? t->text : std::string("<none>");
    }
    // A second pass prints at the same positions, and at() returns the first match. Without the
    // clear, a test would read the texts of an earlier pass.
    void draw() {
        printed().clear();
        editStatusDraw();
    }
    void info() {
        printed().clear();
        editSelectionInfo();
    }
    // Each call adds to the selection, so the order of the calls is the order in which the beacons
    // are measured.
    DefTracker* beacon(const char* name, float x, float z) {
        GroupDef* d = vtrtest::kitCube(name, 1);
        d->contentFlags |= kGroupContentBeacon;
        DefTracker* t = vtrtest::kitRoot(d, x, 0, z);
        editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
        return t;
    }
};

TEST_F(EditStatusTest, GridAndAxisTexts) {
    EditState& s = editState();
    // Each grid index doubles the step: 0.5, 1, 2, 4. The same plane reads differently by mode:
    // plane 2 gives "Axis YX" when moving but "Axis Z", the one axis left over, when rotating. The
    // single flag narrows plane 0 from XZ to X.
    const struct {
        int grid, posrot, plane, single;
        const char* gridText;
        const char* axis;
    } cases[] = {{0, 0, 0, 0, "Grid 0.5", "Axis XZ"}, {3, 0, 0, 1, "Grid 4", "Axis X"},
                 {1, 1, 1, 0, "Grid 1", "Axis X"},    {2, 0, 2, 0, "Grid 2", "Axis YX"},
                 {2, 1, 2, 0, "Grid 2", "Axis Z"}};
    for (const auto& c : cases) {
        s.gridIndex = c.grid;
        s.posrot = c.posrot;
        s.plane = c.plane;
        s.singleaxis = c.single;
        draw();
        EXPECT_EQ(textAt(8600, 8656), c.gridText);
        EXPECT_EQ(textAt(8600, 8664), c.axis);
        EXPECT_EQ(textAt(8600, 8648), c.posrot ? "MoveRot" : "MovePos");
    }
    // The other variables keep the values of the last row, so only the plane differs from a case
    // that did print an axis.
    s.plane = 3;
    draw();
    EXPECT_EQ(at(8600, 8664), nullptr) << "no axis for another plane";
}

TEST_F(EditStatusTest, ModesBlinkAndObjectAxesTurnTheGridCyan) {
    EditState& s = editState();
    s.noerrcheck = 1;
    s.editorig = 1;
    s.useObjectAxes = 1;
    std::vector<int> reds;
    for (int f = 0; f < 8; ++f) {
        draw();
        // The text has to be printed in every frame, since at() is dereferenced unchecked; only
        // its colour blinks. A green part of 0 counts as red.
        reds.push_back(at(8672, 8632)->rgb[1] == 0);
    }
    // Counting the red frames instead of comparing their sequence leaves open at which point of
    // the blink the loop starts.
    EXPECT_EQ(std::count(reds.begin(), reds.end(), 1), 4) << "red 4 of every 8 frames";
    EXPECT_EQ(textAt(8600, 8640), "EditOrig");
    EXPECT_EQ(at(8600, 8656)->rgb[0], 0);
    EXPECT_EQ(at(8600, 8656)->rgb[2], 255);
    s.editorig = 0;
    draw();
    EXPECT_EQ(textAt(8600, 8640), "EditCopy");
}

TEST_F(EditStatusTest, OneSelectedPieceShowsItsLodDistancesAndTheDefaultParentItsPath) {
    GroupDef* leaf = vtrtest::kitCube("Veraviri_leaf", 1);
    leaf->lodNear = 10;
    leaf->lodFar = 250;
    DefTracker* t = vtrtest::kitRoot(leaf, 0, 0, 0);
    editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
    // This root is opened but not selected, so the selection remains the single leaf and its LOD
    // distances are still shown.
    DefTracker* root = edittest::openRoot("Veraviri_block", 2);
    // The target is the second child, so its path has two levels: the root on row 62 and the child
    // on row 63.
    editGroupTargets().groupUnder = &root->entries[1];
    draw();
    EXPECT_EQ(textAt(8600, 8608), "Near  10.0");
    EXPECT_EQ(textAt(8696, 8608), "Far   250.0");
    EXPECT_EQ(textAt(1, 61), "Default parent:");
    EXPECT_EQ(textAt(1, 62), "Veraviri_block");
    EXPECT_EQ(textAt(2, 63), "Veraviri_block_1") << "one column further in";
    // The targets are global. Clearing them keeps a pointer to this test's tracker from reaching
    // the next test.
    editGroupTargets() = EditGroupTargets{};
}

TEST_F(EditStatusTest, SixtySelectedListFiftyAndCountSixty) {
    editState().polycount = 1;
    for (int i = 0; i < 60; ++i) {
        DefTracker* t = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_" + std::to_string(i), 1), float(i * 3), 0, 0);
        editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
    }
    // The flag asks for new totals; info() has to clear it again, which the last check confirms.
    editState().selectionChanged = true;
    info();
    // The count line is found by its text, and the rows of the list are then measured from it, so
    // the test does not depend on where the block begins.
    auto count = std::find_if(printed().begin(), printed().end(),
                              [](const EditStatusText& t) { return t.text.find(" groups (") != std::string::npos; });
    ASSERT_NE(count, printed().end());
    EXPECT_EQ(count->text, "60 groups (0 tris, 0 objects, 60 total groups)");
    const float base = count->y;
    int names = 0;
    for (const EditStatusText& t : printed())
        if (t.cell && t.x == 1 && t.y > base && t.text.find("/Veraviri_") == 0) ++names;
    EXPECT_EQ(names, 50);
    EXPECT_EQ(textAt(1, base + 1), "/Veraviri_0");
    EXPECT_FALSE(editState().selectionChanged) << "the totals are kept until the next change";
}

TEST_F(EditStatusTest, TotalsAreRecomputedOnlyWhenTheSelectionChanges) {
    editState().polycount = 1;
    DefTracker* root = edittest::openRoot("Veraviri_block", 3);
    editSelectTracker(root, trackerGetRootId(root), kEditSelAdd, 0);
    editState().selectionChanged = true;
    editSelectionInfo();
    // The root and its three children make 4.
    EXPECT_EQ(editSelectionTotals().groups, 4);
    // The def changes but the flag stays clear, so the totals must remain 4. Once the flag is set
    // they become 9 + 1 = 10, the subtree and the root itself.
    root->def->subtreeCount = 9;
    editSelectionInfo();
    EXPECT_EQ(editSelectionTotals().groups, 4);
    editState().selectionChanged = true;
    editSelectionInfo();
    EXPECT_EQ(editSelectionTotals().groups, 10);
}

TEST_F(EditStatusTest, ThreeBeaconsMeasureTheirPathAndTheAngle) {
    beacon("Veraviri_b0", 0, 0);
    beacon("Veraviri_b1", 10, 0);
    beacon("Veraviri_b2", 0, 10);
    float d = 0, h = 0, yaw = 0;
    ASSERT_TRUE(editBeaconMeasure(&d, &h, &yaw));
    // The first leg is 10 along x. The second runs from (10, 0) to (0, 10), which is sqrt(10² +
    // 10²) = 14.14, so the path is 24.14 long.
    EXPECT_NEAR(d, 10 + std::sqrt(200.0f), 1e-3);
    // All three beacons stand at height 0, so the horizontal distance equals the full one.
    EXPECT_NEAR(h, d, 1e-3);
    // Seen from the first beacon the other two lie at right angles. The corner at the middle
    // beacon is only 45 degrees, so 90 is not the angle there.
    EXPECT_NEAR(yaw, 90, 1e-3);
    info();
    // Only the start of the line is compared; whatever follows the yaw is left open.
    EXPECT_EQ(textAt(1, 44).rfind("beacon connection distance: 24.14ft, 24.14ft horiz, yaw: 90.00deg", 0), 0u);
}

TEST_F(EditStatusTest, AStaleSelectionIsEmptiedInsteadOfDrawn) {
    DefTracker* t = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_gone", 1), 0, 0, 0);
    editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
    // The tracker itself still exists; only the root id stored with the entry no longer fits it.
    editSel().entries[0].rootId = 99;
    info();
    EXPECT_EQ(editSel().count, 0);
    EXPECT_TRUE(printed().empty());
}

TEST_F(EditStatusTest, TheAutoLodTrickTextOfTheSelectedModel) {
    static Model m{};
    m.name = "Veraviri_spire";
    LODInfo* info = lodinfoCreate();
    AutoLOD* l = autoLodCreate();
    l->lodFar = 120;
    l->allowedError = 25;
    l->lodFlags = kLodErrorTriCount;
    eaPush(&info->lods, l);
    m.lodInfo = info;
    GroupDef* d = vtrtest::kitCube("Veraviri_spire", 1);
    d->model = &m;
    DefTracker* t = vtrtest::kitRoot(d, 0, 0, 0);
    std::string text;
    editAutoLodTrickText(&text);
    EXPECT_TRUE(text.empty()) << "nothing selected";
    editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
    editAutoLodTrickText(&text);
    EXPECT_EQ(text.rfind("Trick Veraviri_spire\n\tAutoLOD\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tLodFar 120\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ErrorTriCount"), std::string::npos) << text;
    // Without this check a text shorter than 9 characters would make size() - 9 wrap around, and
    // substr would throw.
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(text.size() - 9), "\tEnd\nEnd\n") << text;
    // The def lets go of the model and the model of its LOD info before the info is destroyed, so
    // nothing is left pointing at freed memory.
    d->model = nullptr;
    m.lodInfo = nullptr;
    lodinfoDestroy(info);
}

}  // namespace
