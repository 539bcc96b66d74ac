// The editor's guide shapes on the driver: the snapping grid, the ruler, the rotation circle
// with its spokes and a wire sphere, seen from above and in front, matched against their
// picture.
#include "devtools/editgizmo.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "graphics/camera.h"
#include "renderer/debugprim.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"
#include "support/world/worldkit.h"
#include "world/tracker.h"

#include <gtest/gtest.h>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// The eye above and in front of the origin, looking at it: world to view space by hand (the
// render thread's debug view matrix is the identity).
const Vec3 kEye = {0, 24, 30};
Vec3 g_right, g_up, g_forward;

void toView(const Vec3 p, Vec3 out) {
    Vec3 d;
    subVec3(p, kEye, d);
    setVec3(out, dotVec3(d, g_right), dotVec3(d, g_up), -dotVec3(d, g_forward));
}

// The shapes' lines in view space, through the editor's own line call (and its colour form).
void viewLine(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1, float width) {
    Vec3 va, vb;
    toView(a, va);
    toView(b, vb);
    editSetLineSink(nullptr);
    editLine(va, vb, c0, c1, width);
    editSetLineSink(&viewLine);
}

class GizmoPicture : public vtrtest::GlFixture {
protected:
    vtrtest::WorldScope world;
    void SetUp() override {
        GlFixture::SetUp();
        editResetForTests();
        editGizmoResetForTests();
        const Vec3 origin = {0, 0, 0}, worldUp = {0, 1, 0};
        subVec3(origin, kEye, g_forward);
        normalVec3(g_forward);
        crossVec3(g_forward, worldUp, g_right);
        normalVec3(g_right);
        crossVec3(g_right, g_forward, g_up);
        copyVec3(cam_info.mat[3], kEye);
        editSetLineSink(&viewLine);
    }
    void TearDown() override {
        editGizmoResetForTests();
        editResetForTests();
        GlFixture::TearDown();
    }
};

TEST_F(GizmoPicture, GridRulerCircleAndSphere) {
    VTR_SKIP_WITHOUT_GL();
    vtrtest::beginViewScene(kGlWindowWidth, kGlWindowHeight, RtClearColorCmd{0.05f, 0.05f, 0.1f},
                            kRtClearColor | kRtClearDepth);
    editState().gridIndex = 1;   // one-foot cells
    Mat4 frame;
    identityMat4(frame);
    editGridSet(frame, true, true, false);
    editGridDraw();
    const Vec3 at = {0, 0.5f, 0};
    editDrawRuler(at, nullptr);
    // A 20-foot piece selected: its circle about the up axis, spokes every 45 degrees.
    GroupDef* piece = vtrtest::kitCube("Veraviri_plinth", 10 / 1.7320508f);
    DefTracker* t = vtrtest::kitRoot(piece, 0, 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editState().rotIndex = 7;
    Mat3 axes;
    identityMat3(axes);
    editDrawRotationCircle(at, axes, 1);
    Mat4 sphere;
    identityMat4(sphere);
    setVec3(sphere[3], -8, 3, -4);
    editDrawSphere(0x40C0FF, sphere, 3, 12);
    debugPrimFlush();
    std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    swap();
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_gizmo_grid_ruler", rgba, kGlWindowWidth, kGlWindowHeight));
}

}  // namespace
