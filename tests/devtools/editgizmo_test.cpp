// The editor's guide shapes: circle segments and spokes, the ruler's lines and colours, the
// snapping grid's span and colours, wire spheres, the lasso rectangle and the ground grid.
#include "devtools/editgizmo.h"

#include <cmath>

#include "graphics/camera.h"
#include "toolfixture.h"

namespace {

using tooltest::ToolTest;

// Most tests here set editor state, call a draw function and read the recorded lines back by
// index, so the order of drawing is checked along with counts and colours. The size, colour and
// cell helpers are tested directly too, and the circle test reuses the segment helper to find
// where the diameter line lies. Recorded lines pile up until lines().clear(), so a second draw in
// the same test needs a clear first. The snapping grid works in two steps, a request and then a
// draw that uses it up.
class Gizmo : public ToolTest {};

TEST_F(Gizmo, CircleSegmentsFollowTheSizeWithinTheirBounds) {
    // The middle case gives 20 units to a segment: 4000 / 20 = 200. The same ratio would give 5
    // for size 100 and 2000 for 40000, so those land on the floor of 25 and the ceiling of 1000.
    const struct {
        float size;
        int segments;
    } cases[] = {{100, 25}, {4000, 200}, {40000, 1000}, {0, 25}, {1e9f, 1000}};
    for (const auto& c : cases) EXPECT_EQ(editCircleSegments(c.size), c.segments) << c.size;
}

TEST_F(Gizmo, SpokesAreWhiteAtRightAnglesGreenAtFortyFiveElseRed) {
    editState().rotIndex = 6;   // 22.5 degrees
    ASSERT_FLOAT_EQ(editRotStep(), 22.5f);
    // 90 and 180 are multiples of 45 as well, yet white is expected, so the right-angle rule must
    // win over the 45-degree one.
    const struct {
        double degrees;
        uint32_t colour;
    } cases[] = {{0, 0xFFFFFFFFu}, {22.5, kEditCircleColour}, {45, kEditSpoke45Colour}, {67.5, kEditCircleColour},
                 {90, 0xFFFFFFFFu}, {135, kEditSpoke45Colour}, {180, 0xFFFFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(editSpokeColour(c.degrees), c.colour) << c.degrees;
}

TEST_F(Gizmo, TheRotationCircleOfASelectionDrawsItsSegmentsDiameterAndSpokes) {
    // One 4,000-foot-wide piece: the diagonal of its box is the size.
    GroupDef* big = vtrtest::kitCube("Veraviri_big", 1000);
    DefTracker* t = vtrtest::kitRoot(big, 0, 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    // The edge is 2000, so the diagonal is 2000 times the square root of 3, about 3464, and the
    // circle's radius about 1732.
    const float size = editSelectionSize();
    EXPECT_NEAR(size, std::sqrt(3.f) * 2000, 0.5f);
    editState().rotIndex = 8;   // 90: spokes at 0, 90, 180
    Mat3 axes;
    identityMat3(axes);
    const Vec3 at = {0, 0, 0};
    editDrawRotationCircle(at, axes, 1);
    const int segments = editCircleSegments(size);
    // The circle's segments come first, then the diameter at index segments, then the three
    // spokes. The indexed reads below rely on this order and on the assert having proved the
    // count.
    ASSERT_EQ(int(lines().size()), segments + 1 + 3);
    for (int i = 0; i < segments; ++i) EXPECT_EQ(lines()[size_t(i)].c0, kEditCircleColour);
    EXPECT_EQ(lines()[size_t(segments)].c0, kEditDiameterColour);
    // The circle lies in the x-z plane for the y axis, radius half the size.
    EXPECT_NEAR(std::hypot(lines()[0].a[0], lines()[0].a[2]), size / 2, 1.f);
    lines().clear();
    editState().nosnap = 1;
    editDrawRotationCircle(at, axes, 1);
    EXPECT_EQ(int(lines().size()), segments + 1) << "no spokes without snapping";
    // Nothing selected and nothing pending: nothing drawn.
    editSelRemoveAt(0);
    lines().clear();
    editDrawRotationCircle(at, axes, 1);
    EXPECT_TRUE(lines().empty());
}

TEST_F(Gizmo, TheRulerDrawsEachAxisInItsOwnChannel) {
    // The camera sits straight along z from the ruler, so the pull toward it shows in z alone.
    cam_info.mat[3][0] = 0, cam_info.mat[3][1] = 0, cam_info.mat[3][2] = -10;
    const Vec3 p = {0, 0, 0};
    editDrawRuler(p, nullptr);
    // Per axis: 2 halves, 4 arrow strokes, 39 ticks and 40 half strokes.
    ASSERT_EQ(lines().size(), size_t(3 * (2 + 4 + 39 + 40)));
    EXPECT_EQ(lines()[0].c0, editRgba(128, 128, 255)) << "x: blue, others at 128 on the positive half";
    EXPECT_EQ(lines()[1].c0, editRgba(0, 0, 255)) << "x negative: others at 0";
    // Each axis takes 85 lines, so y starts at index 85 and z at 170.
    const size_t perAxis = 2 + 4 + 39 + 40;
    EXPECT_EQ(lines()[perAxis].c0, editRgba(128, 255, 128)) << "y: green";
    EXPECT_EQ(lines()[2 * perAxis].c0, editRgba(255, 128, 128)) << "z: red";
    // Pulled 0.1 toward the camera.
    EXPECT_NEAR(lines()[0].a[2], -0.1f, 1e-5f);
    // The remembered point is the one passed in, without the pull: its z stays 0 although the
    // lines start at -0.1.
    Vec3 last;
    editRulerLastPoint(last);
    EXPECT_EQ(last[2], 0.f);
}

TEST_F(Gizmo, TheSnappingGridSpansOneHundredTwentyEightCellsEachWay) {
    // The cells fit 0.5 times 2 to the power of the index: index 3 gives 0.5 * 8 = 4, and a grid
    // reaching 512 to each side.
    const struct {
        int gridIndex;
        float cell;
    } cases[] = {{0, 0.5f}, {1, 1}, {3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gridIndex);
        lines().clear();
        editState().gridIndex = c.gridIndex;
        EXPECT_FLOAT_EQ(editGridCell(), c.cell);
        Mat4 frame;
        identityMat4(frame);
        editGridSet(frame, true, true, false);
        editGridDraw();
        ASSERT_EQ(lines().size(), size_t(2 * kEditGridLines));
        EXPECT_FLOAT_EQ(lines()[0].a[2], -128 * c.cell);
        EXPECT_FLOAT_EQ(lines()[0].a[0], -128 * c.cell);
        EXPECT_FLOAT_EQ(lines()[0].b[0], 128 * c.cell);
        // 128 also divides by 16 and 4, and 16 by 4, so these four reads check that the rarer
        // colour wins. The first family fills the front of the list, which is why the index is the
        // line's own number.
        EXPECT_EQ(lines()[128].c0, 0xFFFFFFFFu) << "the middle line";
        EXPECT_EQ(lines()[16].c0, kEditGrid16Colour);
        EXPECT_EQ(lines()[4].c0, kEditGrid4Colour);
        EXPECT_EQ(lines()[1].c0, kEditGridPlainColour);
        lines().clear();
        editGridDraw();
        EXPECT_TRUE(lines().empty()) << "drawn once per request";
    }
    Mat4 frame;
    identityMat4(frame);
    // The recorder is still empty from the loop's last check, so the count belongs to this draw
    // alone. The last flag turns the plain lines to the highlight colour.
    editGridSet(frame, false, true, true);
    editGridDraw();
    ASSERT_EQ(lines().size(), size_t(kEditGridLines)) << "a locked family is left out";
    EXPECT_EQ(lines()[1].c0, kEditGridHighlightColour);
}

TEST_F(Gizmo, SpheresLassoAndGroundGridCountTheirLines) {
    Mat4 m;
    identityMat4(m);
    editDrawSphere(0x00FF00, m, 2, 10);
    // 11 rings of 10 segments, 10 joins between neighbouring rings.
    ASSERT_EQ(lines().size(), size_t(11 * 10 + 10 * 10));
    EXPECT_EQ(lines()[0].c0, editRgba(0, 255, 0)) << "opaque when the top byte is 0";
    lines().clear();
    const Vec3 c = {1, 2, 3};
    editDrawBoundsSphere(c, 5);
    // The bounds sphere uses 20 divisions where the call above passed 10: 21 rings of 20 segments
    // and 20 joins of 20, 820 lines.
    EXPECT_EQ(lines().size(), size_t(21 * 20 + 20 * 20));
    EXPECT_EQ(lines()[0].c0, kEditBoundsColour);
    lines().clear();
    editDrawLassoRect(0, 0, 10, 20);
    ASSERT_EQ(lines().size(), 4u);
    EXPECT_EQ(lines()[0].c0, kEditLassoColour);
    EXPECT_FLOAT_EQ(lines()[0].a[1], 100 - kEditLassoDepth);
    lines().clear();
    editDrawGroundGrid();
    // The two directions alternate here, unlike in the snapping grid, so line i of the first
    // direction is at index 2 * i.
    ASSERT_EQ(lines().size(), size_t(2 * kEditGridLines));
    EXPECT_FLOAT_EQ(lines()[0].a[0], -4096);
    // Line i lies at -4,096 + 128 i, i up to 256.
    EXPECT_FLOAT_EQ(lines()[2 * 256].a[2], -4096 + 128 * 256);
    EXPECT_FLOAT_EQ(lines()[2 * 256].b[0], 4096);
}

}  // namespace
