// The transform tool: steps and snapping, dragging in the working plane, turning in snapped
// steps, nudges, radius editing, the gizmo and its ghosts, the paste it sends, quick placement
// and the toolbar.
#include "devtools/edittransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "anim/gfxtree.h"
#include "anim/model.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/minitracker.h"
#include "net/packet.h"
#include "net/pktfield.h"
#include "renderer/modelsetup.h"
#include "renderer/rendertree.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "toolfixture.h"
#include "world/grid.h"
#include "world/texswap.h"
#include "world/worldservices.h"

namespace {

using tooltest::script;
using tooltest::ToolTest;

// The usual course of a test is to place kit pieces, select them, let editTransform(nullptr) build
// the gizmo and ghosts, and then feed editTransformUpdate one frame at a time through the scripted
// pointer.
class Transform : public ToolTest {
protected:
    DefTracker* piece(const char* name, float x, float z) {
        GroupDef* def = vtrtest::kitCube(name, 1);
        return vtrtest::kitRoot(def, x, 0, z);
    }
    // A drag frame: the left button held with the mouse at screen (x, y) = world (x, z).
    bool dragTo(float x, float z, int dy = 0) {
        // The pointer takes whole numbers, cut toward zero, while the ray below keeps the
        // fraction. The expected positions come from the ray.
        script().pointer.x = int(x);
        script().pointer.y = int(z);
        script().pointer.dy = dy;
        script().pointer.leftHeld = true;
        Vec3 a, b;
        tooltest::downRay(x, z, kEditPickLength, a, b);
        // The update returns false while it holds the mouse, so the negation makes true mean that
        // the drag was taken.
        return !editTransformUpdate(a, b, false);
    }
};

TEST_F(Transform, StepsAndSnapsCutTowardZeroOrRoundWithHalvesTowardZero) {
    const struct {
        int index;
        // In these rows the step is 0.5 doubled once per index, so index 5 gives 0.5 x 32 = 16.
        float step;
    } steps[] = {{0, 0.5f}, {1, 1}, {2, 2}, {5, 16}, {8, 128}};
    for (const auto& s : steps) EXPECT_FLOAT_EQ(editGridStepAt(s.index), s.step) << s.index;
    const struct {
        // Cutting drops the fraction toward zero: -3.7 at step 1 gives -3, not -4. Rounding sends
        // exact halves toward zero: 3 at step 2 is 1.5 steps and becomes 1 step, so 2, while 3.3
        // is 1.65 steps and becomes 4.
        float value, step, cut, round;
    } cases[] = {{3.7f, 1, 3, 4}, {-3.7f, 1, -3, -4}, {3.3f, 2, 2, 4}, {0.9f, 2, 0, 0}, {1, 2, 0, 0}, {-1, 2, 0, 0}, {3, 2, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(editSnapCut(c.value, c.step), c.cut) << c.value << " / " << c.step;
        EXPECT_FLOAT_EQ(editSnapRound(c.value, c.step), c.round) << c.value << " / " << c.step;
    }
}

TEST_F(Transform, RadiusStepsAreOnePercentAtLeastAHundredth) {
    const struct {
        // The step is 1% of the radius but no less than 0.01: 0.5 would lose 0.005 and loses 0.01
        // instead. It is taken once and multiplied by dy, not compounded: 10 with dy 3 gives 10 -
        // 3 x 0.1 = 9.7, where compounding would give about 9.703. A result under zero is held at
        // 0, as 0.005 - 0.01 shows.
        float value, dy, after;
    } cases[] = {{0.5f, 1, 0.49f}, {100, 1, 99}, {100, -2, 102}, {0.005f, 1, 0}, {10, 3, 9.7f}};
    for (const auto& c : cases) EXPECT_NEAR(editRadiusStep(c.value, c.dy), c.after, 1e-5f) << c.value;
}

TEST_F(Transform, DraggingCutsThePivotToTheGridInTheWorkingPlane) {
    DefTracker* t = piece("Veraviri_crate", 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    ASSERT_TRUE(editGizmoExists());
    EXPECT_EQ(editGhostCount(), 1);
    editState().gridIndex = 1;   // 1 foot
    const struct {
        float x, z;
        float wantX, wantZ;
    } cases[] = {{3.7f, 0, 3, 0}, {-3.7f, 0, -3, 0}, {5.2f, -2.9f, 5, -2}};
    // The button stays held through the rows, so they form one drag, yet each position is
    // absolute: -3.7 gives -3 whatever the row before left.
    for (const auto& c : cases) {
        EXPECT_TRUE(dragTo(c.x, c.z));
        EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][0], c.wantX);
        EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][2], c.wantZ);
        EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][1], 0) << "the working plane holds the height";
    }
    EXPECT_TRUE(editTransformDragging());
    // No snapping: the hit point unchanged.
    editState().nosnap = 1;
    dragTo(3.7f, 1.25f);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][0], 3.7f);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][2], 1.25f);
    // One axis only: along z for plane 0.
    editState().nosnap = 0;
    // x keeps the unsnapped 3.7 of the drag before, since only z is written; z is cut from 6.5 to
    // 6.
    editState().singleaxis = 1;
    dragTo(9.5f, 6.5f);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][0], 3.7f);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][2], 6);
    // Released: left alone.
    script().pointer.leftHeld = false;
    Vec3 a, b;
    tooltest::downRay(0, 0, kEditPickLength, a, b);
    EXPECT_TRUE(editTransformUpdate(a, b, false));
    EXPECT_FALSE(editTransformDragging());
}

TEST_F(Transform, TurnsAreCutToWholeRotationSteps) {
    DefTracker* t = piece("Veraviri_crate", 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    editState().posrot = 1;
    editState().rotIndex = 5;   // 11.25 degrees
    dragTo(0, 0, 20);           // 20 degrees of raw yaw
    Vec3 raw, snapped;
    // The raw angle is kept apart from the snapped one: 20 / 11.25 is about 1.78, cut to 1 step,
    // so the gizmo turns 11.25 degrees while the raw value stays at 20.
    editTransformAngles(raw, snapped);
    EXPECT_NEAR(raw[1] * 180 / kPi, 20, 1e-4f);
    EXPECT_NEAR(snapped[1] * 180 / kPi, 11.25f, 1e-4f);
    Vec3 pyr;
    getMat3PYR(editGizmoPivot()->mat, pyr);
    EXPECT_NEAR(pyr[1] * 180 / kPi, 11.25f, 1e-3f);
    EXPECT_FALSE(lines().empty()) << "the rotation handles are drawn";
}

TEST_F(Transform, NudgesMoveOneGridStepAlongTheFrame) {
    DefTracker* t = piece("Veraviri_crate", 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    editState().gridIndex = 2;   // 2 feet
    const struct {
        int plane;
        int32_t EditState::*nudge;
        int axis;
        float by;
    } cases[] = {{0, &EditState::nudgeRight, 0, 2},  {0, &EditState::nudgeLeft, 0, -2}, {0, &EditState::nudgeUp, 2, 2},
                 {1, &EditState::nudgeRight, 0, 2}, {1, &EditState::nudgeUp, 1, 2}};
    // Plane 1 exchanges the pairs: right moves along the frame's third axis (x), up along its
    // first (y).
    for (const auto& c : cases) {
        // Nudges add up on the one gizmo, so the move is measured against the position just before
        // each case.
        Vec3 before;
        copyVec3(before, editGizmoPivot()->mat[3]);
        editState().plane = c.plane;
        editState().*c.nudge = 1;
        // The left button is up, so a change in position can come only from the nudge and not from
        // a drag.
        script().pointer.leftHeld = false;
        Vec3 a, b;
        tooltest::downRay(0, 0, kEditPickLength, a, b);
        editTransformUpdate(a, b, false);
        EXPECT_EQ(editState().*c.nudge, 0) << "cleared";
        EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][c.axis] - before[c.axis], c.by) << c.plane;
    }
}

TEST_F(Transform, RadiusEditingShrinksWithTheMouseAndDrawsItsSphere) {
    GroupDef* lamp = vtrtest::kitCube("Veraviri_lamp", 1);
    lamp->contentFlags |= kGroupContentOmni;
    lamp->lightRadius = 100;
    DefTracker* t = vtrtest::kitRoot(lamp, 0, 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editState().lightsize = 1;
    dragTo(0, 0, 1);
    EXPECT_FLOAT_EQ(lamp->lightRadius, 99);
    EXPECT_FALSE(lines().empty());
    EXPECT_EQ(lines()[0].c0, editRgba(255, 255, 0)) << "yellow";
    lamp->stateFlags |= kGroupStateSoundExclude;
    // Emptied so that lines()[0] is the first line of the next frame. That frame has dy 0, so it
    // draws without a mouse movement to shrink the radius.
    lines().clear();
    dragTo(0, 0, 0);
    EXPECT_EQ(lines()[0].c0, editRgba(255, 0, 0)) << "red for one item with the flag";
}

TEST_F(Transform, PastingSendsEachItemMovedByTheGizmo) {
    DefTracker* a = piece("Veraviri_a", 10, 0);
    DefTracker* b = piece("Veraviri_b", 20, 0);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    editSelectTracker(b, 1, kEditSelAdd, 0);
    // The copy and paste fields are requests that editClipboardStep() acts on. Copy builds the
    // gizmo with one ghost per selected item; paste sends the items and removes the gizmo.
    editState().copy = 1;
    editClipboardStep();
    ASSERT_TRUE(editGizmoExists());
    EXPECT_EQ(editGhostCount(), 2);
    ASSERT_NE(editGhostGrid(), nullptr);
    editState().gridIndex = 1;
    dragTo(15, 0);   // the pivot (at the first item) moves 5 along x
    editState().paste = 1;
    editClipboardStep();
    EXPECT_FALSE(editGizmoExists()) << "paste removes the gizmo";
    ASSERT_EQ(names().size(), 1u);
    std::string name;
    Packet* p = message(0, &name);
    EXPECT_EQ(name, "paste");
    // The reads have to follow the order of writing, so fields the test does not check must still
    // be read to reach the ones it does.
    packed(p);                     // editorig
    ASSERT_EQ(packed(p), 2);       // count
    packed(p);                     // cut
    // Both items get the pivot's move from 10 to 15, each from its own place: 10 + 5 = 15 and 20 +
    // 5 = 25. They come in selection order.
    for (float want : {15.f, 25.f}) {
        packed(p);                 // the parent's root id
        pktGetBitsPack(p, 1);      // its reference depth (-1: none)
        packed(p);                 // the item's root id
        // Depth 0 names the root itself, so the def identity follows at once with no child indices
        // between.
        const int depth = int(pktGetBitsPack(p, 1));
        EXPECT_EQ(depth, 0);
        packed(p);                 // the def identity: file
        packed(p);                 // and slot
        Mat4 m;
        pktGetMat4(p, m);
        EXPECT_NEAR(m[3][0], want, 1e-4f);
    }
}

TEST_F(Transform, PlacingWithMoreThanOneSelectedIsRefused) {
    DefTracker* a = piece("Veraviri_a", 0, 0);
    DefTracker* b = piece("Veraviri_b", 4, 0);
    editSelectTracker(a, 0, kEditSelAdd, 0);
    editSelectTracker(b, 1, kEditSelAdd, 0);
    editPlacementSet(a->def, nullptr);
    editTransform(nullptr);
    EXPECT_FALSE(editGizmoExists());
    EXPECT_EQ(editPlacementDef(), nullptr) << "the placement is dropped";
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], kEditOneItemOnly);
}

TEST_F(Transform, BakingFoldsThePivotTurnIntoTheOffset) {
    DefTracker* t = piece("Veraviri_crate", 6, 2);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    const Vec3 yaw = {0, kHalfPi, 0};
    createMat3PYR(editGizmoPivot()->mat, yaw);
    Mat4 before, after;
    editGizmoTransform(before);
    editTransformBake();
    editGizmoTransform(after);
    // Rows 0 to 2 are the turn and row 3 the position. The combined transform has to come out the
    // same, while the pivot alone goes back to no rotation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[r][c], before[r][c], 1e-4f) << r << "," << c;
    Mat3 identity;
    identityMat3(identity);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(editGizmoPivot()->mat[r][c], identity[r][c]);
}

TEST_F(Transform, ToolbarFieldsShowTwoDecimalsAndApplyInEitherMode) {
    char text[32];
    const struct {
        // Tiny negatives have to show as "0.00": a plain two-decimal print of -0.000009 would give
        // "-0.00".
        float value;
        const char* shown;
    } cases[] = {{1.234f, "1.23"}, {0.000001f, "0.00"}, {-0.000009f, "0.00"}, {-2.5f, "-2.50"}};
    for (const auto& c : cases) {
        editToolbarFormat(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
    }
    EXPECT_FLOAT_EQ(editToolbarParse("7.5", 1), 7.5f);
    EXPECT_FLOAT_EQ(editToolbarParse("seven", 1), 1) << "unreadable text keeps the old value";
    DefTracker* t = piece("Veraviri_crate", 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    EditToolbar& tb = editToolbar();
    // The mode decides how the apply call reads the same six fields, so it is set first: 0 moves
    // the pivot to the fields' position, 1 adds them to the current one.
    tb.mode = 0;
    const char* absolute[6] = {"4", "5", "6", "0", "90", "0"};
    for (int i = 0; i < 6; ++i) std::snprintf(tb.text[i], sizeof tb.text[i], "%s", absolute[i]);
    editToolbarApply();
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][0], 4);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][2], 6);
    tb.mode = 1;
    // x goes from 4 to 4 + 1 = 5. It is read from the gizmo's combined transform here, not from
    // the pivot alone.
    const char* offset[6] = {"1", "0", "0", "0", "0", "0"};
    for (int i = 0; i < 6; ++i) std::snprintf(tb.text[i], sizeof tb.text[i], "%s", offset[i]);
    editToolbarApply();
    Mat4 m;
    editGizmoTransform(m);
    EXPECT_NEAR(m[3][0], 5, 1e-4f) << "offset mode adds";
}

TEST_F(Transform, ContentsOfTheSelectionsBoundsAreSelected) {
    // The hall is large enough to hold the chair at (3, 3) but not the piece at x = 50. Contents
    // are added to the selection, so the hall stays selected and the chair follows as entry 1.
    GroupDef* big = vtrtest::kitCube("Veraviri_hall", 10);
    DefTracker* hall = vtrtest::kitRoot(big, 0, 0, 0);
    DefTracker* inside = piece("Veraviri_chair", 3, 3);
    piece("Veraviri_far", 50, 0);
    editSelectTracker(hall, 0, kEditSelAdd, 0);
    editSelectContents();
    ASSERT_EQ(editSel().count, 2);
    EXPECT_EQ(editSel().entries[1].tracker, inside);
}

}  // namespace

namespace {

// What the group drawing handed the render tree for one model piece.
struct Drawn {
    int index;
    // The pointer alone is kept, so shown() must be called while the binds it points at still
    // exist. The tint bytes, by contrast, are copied.
    TexBind** binds;
    bool tinted;
    // Two RGB colours back to back, filled in only when tinted is true and zero otherwise.
    uint8_t tint[6];
};
std::vector<Drawn>& drawn() {
    static std::vector<Drawn> d;
    return d;
}

// Rows of one textured house under blocks that swap its texture, drawn through the group
// drawing with the texture-swap records installed as the program installs them.
class GhostDraw : public Transform {
protected:
    void SetUp() override {
        // The base set-up comes first, and the shared globals are saved before any of them is
        // changed. TearDown puts them back before the base is torn down.
        Transform::SetUp();
        savedVars_ = g_gameVars;
        savedState_ = gfx_state;
        savedCam_ = cam_info;
        savedSteps_ = gfxFrameSteps();
        savedGraphics_ = worldSvcGraphics();
        savedTextures_ = worldSvcTextures();
        savedDev_ = devCmdServices();
        groupDrawReset();
        miniTrackerReset();
        gfxMiniTrackerInstall();
        drawn().clear();
        // Each model piece is noted instead of being queued for rendering. The parameters sit in
        // one shared record, so what the test needs is copied out before the clear.
        groupDrawHooks().addModel = [] {
            const RenderTreeAddParams& p = rdrAddParams();
            Drawn d{p.drawIndex, p.binds, p.colors && (p.flags & kAddTwoTints), {}};
            if (d.tinted) std::memcpy(d.tint, p.colors, sizeof d.tint);
            drawn().push_back(d);
            rendertreeClearAddParams();
        };
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 100000.0f, false);
        g_gameVars.lodScale = 1.0f;
        g_gameVars.nearz = 1.0f;
        identityMat4(camera_);
        gfxCameraToViewMat(cam_info.viewMat, camera_, nullptr);
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
        for (const char* name : {"veraviri_brick", "veraviri_slate", "veraviri_moss"}) {
            // std::map does not move its elements, so pointers handed out by tex() stay valid as
            // more names are added.
            BasicTexture& t = textures_[name];
            t.name = name;
        }
        own_.name = "veraviri_bind";
        own_.layers[0] = tex("veraviri_brick");
        model_.render = &render_;
        model_.loadState = kGeoStateLoaded;
        model_.texCount = 1;
        house_ = def("Veraviri_house");
        house_->model = &model_;
    }
    void TearDown() override {
        miniTrackerReset();
        groupDrawReset();
        devCmdSetServices(savedDev_);
        worldSvcSetTextures(savedTextures_);
        worldSvcSetGraphics(savedGraphics_);
        gfxFrameSteps() = savedSteps_;
        cam_info = savedCam_;
        gfx_state = savedState_;
        g_gameVars = savedVars_;
        Transform::TearDown();
    }
    BasicTexture* tex(const char* name) { return &textures_[name]; }
    static GroupDef* def(const char* name) {
        GroupDef* d = vtrtest::kitCube(name, 1);
        // The rows stand 50 to 70 away, far inside the 5000 and 10000 set here, so distance
        // neither fades nor hides them.
        d->visDist = 10000;
        d->lodScale = 1;
        d->lodFar = 5000;
        d->lodFarFade = 1000;
        return d;
    }
    // A block holding the house, swapping brick for `to` when given, placed as a root.
    DefTracker* row(const char* name, float z, const char* to) {
        GroupDef* block = def(name);
        if (to) {
            // calloc leaves the fields not set here at zero. The block's texSwaps array takes the
            // record with its duplicated names, and row() keeps no pointer to it.
            auto* s = static_cast<TexSwap*>(std::calloc(1, sizeof(TexSwap)));
            s->source = strdup("veraviri_brick");
            s->dest = strdup(to);
            s->sourceTex = tex("veraviri_brick");
            s->destTex = tex(to);
            eaPush(reinterpret_cast<void***>(&block->texSwaps), s);
        }
        // The house is placed before kitFinish completes the block. Block and house count as one
        // instance each, which is why each row uses up two numbers.
        vtrtest::kitPlace(block, house_, 0, 0, 0);
        vtrtest::kitFinish(block);
        return vtrtest::kitRoot(block, 0, 0, z);
    }
    // The layer-0 texture each drawn index showed (none: the house's own binds).
    static std::map<int, const BasicTexture*> shown() {
        std::map<int, const BasicTexture*> out;
        // If one index is drawn twice, the later entry wins. Null binds mean that the piece was
        // drawn without a swap.
        for (const Drawn& d : drawn()) out[d.index] = d.binds ? d.binds[0]->layers[0] : nullptr;
        return out;
    }

    Mat4 camera_;
    GroupDef* house_ = nullptr;

private:
    std::map<std::string, BasicTexture> textures_;
    TexBind own_{};
    TexBind* ownList_[1] = {&own_};
    uint32_t blends_[1] = {0};
    ModelRender render_{ownList_, blends_, 1, 0};
    Model model_{};
    GameCmdVars savedVars_{};
    GfxState savedState_{};
    CameraInfo savedCam_{};
    GfxFrameSteps savedSteps_{};
    WorldGraphicsServices savedGraphics_{};
    WorldTextureServices savedTextures_{};
    DevCmdServices savedDev_{};
};

// Each ghost numbers its instances apart from the others and from the world, so it shows its
// own swap (and tint), while the world's records, drawn by the world walk, stay as they were
// through the ghosts' draw and the frame's end.
TEST_F(GhostDraw, GhostsShowTheirOwnSwapsAndLeaveTheWorldsRecords) {
    row("Veraviri_plain_row", -50, nullptr);                  // instances 0, 1: no record
    DefTracker* moss = row("Veraviri_moss_row", -60, "veraviri_moss");    // 2, 3
    DefTracker* slate = row("Veraviri_slate_row", -70, "veraviri_slate"); // 4, 5
    moss->def->stateFlags |= kGroupStateTint;
    const uint8_t tint[2][4] = {{200, 40, 10, 255}, {5, 90, 250, 255}};
    std::memcpy(moss->def->color, tint, sizeof tint);
    // Runs once all three rows exist, since it makes the records for them. The houses of the moss
    // and slate rows get theirs at 3 and 5; the plain house at 1 gets none.
    groupDrawApplyTexSwaps();
    MiniTracker* worldMoss = miniTrackerFind(3, false);
    MiniTracker* worldSlate = miniTrackerFind(5, false);
    ASSERT_TRUE(worldMoss && worldSlate);
    ASSERT_EQ(miniTrackerFind(1, false), nullptr);
    const std::map<int, const BasicTexture*> world = {
        {1, nullptr}, {3, tex("veraviri_moss")}, {5, tex("veraviri_slate")}};
    groupDrawWorld(camera_, cam_info.viewMat);
    ASSERT_EQ(shown(), world);

    editSelectTracker(moss, moss->id, kEditSelAdd, 0);
    editSelectTracker(slate, slate->id, kEditSelAdd, 0);
    editTransform(nullptr);
    ASSERT_EQ(editGhostCount(), 2);
    drawn().clear();
    editTransformDrawGhosts();
    // The moss ghost from instance 0, its house at 1; the slate ghost from 2, its house at 3.
    const std::map<int, const BasicTexture*> ghosts = {{1, tex("veraviri_moss")}, {3, tex("veraviri_slate")}};
    EXPECT_EQ(shown(), ghosts);
    for (const Drawn& d : drawn()) {
        if (d.index != 1) continue;
        ASSERT_TRUE(d.tinted);
        // The two RGBA colours with their alpha bytes dropped.
        const uint8_t want[6] = {200, 40, 10, 5, 90, 250};
        EXPECT_EQ(std::memcmp(d.tint, want, sizeof want), 0);
    }
    EXPECT_FALSE(errors.saw("UIDs gone bad!"));
    // The world's set is current again at once: the rest of the frame draws with it.
    EXPECT_EQ(miniTrackerFind(1, false), nullptr);
    // The pointers themselves are compared. Ghost numbers 1 and 3 overlap the world's, where 1 has
    // no record and 3 shows moss rather than slate, so a ghost record left in the world's set
    // would show up here.
    EXPECT_EQ(miniTrackerFind(3, false), worldMoss);
    EXPECT_EQ(miniTrackerFind(5, false), worldSlate);

    gfxDrawFinishFrame(false, 1);
    EXPECT_EQ(miniTrackerFind(1, false), nullptr);
    EXPECT_EQ(miniTrackerFind(3, false), worldMoss);
    EXPECT_EQ(miniTrackerFind(5, false), worldSlate);
    drawn().clear();
    groupDrawWorld(camera_, cam_info.viewMat);
    EXPECT_EQ(shown(), world);
    // A second frame with ghosts builds the same again.
    drawn().clear();
    editTransformDrawGhosts();
    EXPECT_EQ(shown(), ghosts);
    gfxDrawFinishFrame(false, 1);
}

}  // namespace
