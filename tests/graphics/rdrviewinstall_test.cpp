/*
 * Runs the frame steps that gfxRdrViewInstall wires up and checks what they leave behind:
 * viewports in the global list and commands in the recorded queue. A test sets feature bits and
 * game variables, runs a step, renders the listed views and then reads the log back, so the order
 * of these calls matters. Settings, hooks, the viewport list and the cube map and reflection state
 * are shared by the whole process; the fixture resets or restores them around a test.
 */
#include "framefixture.h"
#include "graphics/rdrviewinstall.h"
#include "renderer/cubemapviews.h"
#include "renderer/rdrfeatures.h"
#include "renderer/reflectionviews.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcommands.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using gfxtest::Frame;

// The callbacks that recordOnly sets capture nothing, so they reach the names through this
// function. The list outlives a test, which is why SetUp clears it.
std::vector<std::string>& drawn() {
    static std::vector<std::string> names;
    return names;
}

class RdrViewWiring : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        viewportListReset();
        gfxRdrViewReset();
        cubemapReset();
        reflectionReset();
        drawn().clear();
        savedAllowed_ = rdrFeaturesAllowed;
        savedEnabled_ = rdrFeaturesEnabled;
        // Both hook tables are copied before the install below; copied after it, they would make
        // TearDown put back this test's wiring instead of what stood before.
        hooks_ = rdrViewHooks();
        debug_ = reflectionDebugHooks();
        gfxRdrViewInstall();
        // Nothing runs the recorded queue: the name pool is filled here, or taking a name waits.
        rtGenTexNames(nullptr);
    }
    void TearDown() override {
        cubemapReset();
        reflectionReset();
        gfxRdrViewReset();
        viewportListReset();
        rdrViewHooks() = hooks_;
        reflectionDebugHooks() = debug_;
        rdrFeaturesAllowed = savedAllowed_;
        rdrFeaturesEnabled = savedEnabled_;
        // Reset here as well, because a failed ASSERT leaves the cube map test before it sets mode
        // 0 again.
        cubemapSettings() = CubemapSettings{};
        Frame::TearDown();
    }
    // The listed views drawn by name only, so that the test sees the callbacks around them.
    static void recordOnly() {
        // Replaces the callbacks of the views listed at this moment, so it has to follow the step
        // that makes them.
        for (int i = 0; i < viewportCount(); ++i)
            viewportAt(i)->render = [](Viewport* v) { drawn().push_back(v->name); };
    }
    // The face records queued by command id, in order.
    static std::vector<const RtCubeFace*> faces(int id) {
        std::vector<const RtCubeFace*> out;
        for (const gfxtest::Command& c : gfxtest::log().commands) {
            if (c.id != id || c.payload.size() < sizeof(RtCubeFace*)) continue;
            const RtCubeFace* f;
            // The payload holds the record's address, copied out bytewise so that its alignment
            // does not matter. Tests can compare the pointer with a face in the state, but what
            // they read through it is the face as it is now, not as it was when queued.
            std::memcpy(&f, c.payload.data(), sizeof f);
            out.push_back(f);
        }
        return out;
    }

private:
    uint32_t savedAllowed_ = 0, savedEnabled_ = 0;
    RdrViewHooks hooks_;
    ReflectionDebugHooks debug_;
};

TEST_F(RdrViewWiring, CubeMapFrameMakesSixFaceViewsDrawnOneAFrame) {
    rdrFeaturesAllowed = rdrFeaturesEnabled = kGfxFeatureCubemap;
    cubemapSettings().mode = 1;
    g_frame.frameCount = 12;  // face 0 is due
    gfxFrameSteps().cubemapUpdate();

    ASSERT_TRUE(cubemapState().initialised);
    ASSERT_EQ(viewportCount(), 6);
    const CubemapState& s = cubemapState();
    for (int i = 0; i < 6; ++i) {
        Viewport* vp = gfxRdrViewViewport(&s.faces[i]);
        ASSERT_NE(vp, nullptr);
        EXPECT_EQ(std::string(vp->name), s.faces[i].name);
        EXPECT_EQ(vp->kind, kViewportKindCubemap);
        EXPECT_EQ(vp->width, 256);
        // Every face draws into face 0's target, the one the draws sample.
        EXPECT_EQ(vp->target, &s.faces[0].face.target) << i;
        // The values are consecutive: face 5 expects 0x8515 + 5 = 0x851A.
        EXPECT_EQ(vp->textureTarget, 0x8515u + uint32_t(i));
    }
    EXPECT_TRUE(viewportTargetFlags(gfxRdrViewViewport(&s.faces[0])) & kPbCubeMap);

    recordOnly();
    viewportRenderAll();
    ASSERT_EQ(drawn(), std::vector<std::string>{"cubemap_face_0_x_pos"});
    ASSERT_EQ(faces(RDRCMD_CUBEMAP_BEGIN_FACE).size(), 1u);
    EXPECT_EQ(faces(RDRCMD_CUBEMAP_BEGIN_FACE)[0], &s.faces[0].face);
    EXPECT_EQ(faces(RDRCMD_CUBEMAP_END_FACE).size(), 1u);
    // The face's camera reached its viewport.
    const Viewport* vp = gfxRdrViewViewport(&s.faces[0]);
    // The rotation is nine floats in row order, so k = 5 is compared with cameraMatrix[1][2]. The
    // translation row is not checked.
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(vp->cameraMatrix[k / 3][k % 3], s.faces[0].rotation[k]);

    drawn().clear();
    // Nothing but the frame count changes between the two renders, so the face is chosen while
    // rendering, without another cubemapUpdate: 12, a multiple of six, drew face 0 and 13 draws
    // face 1.
    ++g_frame.frameCount;
    viewportRenderAll();
    EXPECT_EQ(drawn(), std::vector<std::string>{"cubemap_face_1_x_neg"});

    // Mode 0 frees the faces and empties the list.
    cubemapSettings().mode = 0;
    gfxFrameSteps().cubemapUpdate();
    EXPECT_EQ(viewportCount(), 0);
    EXPECT_EQ(gfxRdrViewViewport(&s.faces[0]), nullptr);
}

TEST_F(RdrViewWiring, WaterPlaneMakesAMirroredReflectionViewThatIsFiltered) {
    rdrFeaturesAllowed = rdrFeaturesEnabled = kGfxFeatureWater | kGfxFeatureWaterReflections;
    g_gameVars.useWater = 3;
    g_gameVars.reflectionEnable = 1;
    GfxFrameCamera& cam = gfxFrameCamera();
    identityMat4(cam.cameraMatrix);
    cam.cameraMatrix[3][1] = 10;
    // The candidate is filled in once and serves one frame; the last check relies on the second
    // update finding none.
    ReflectionCandidates& c = reflectionCandidates();
    c.waterScore = 1;
    const float plane[4] = {0, 1, 0, -2};  // y = 2
    std::memcpy(c.waterPlane, plane, sizeof plane);
    gfxFrameSteps().updateReflections();

    const ReflectionState& s = reflectionState();
    ASSERT_TRUE(s.waterActive);
    ASSERT_EQ(viewportCount(), 1);
    Viewport* vp = viewportAt(0);
    EXPECT_EQ(vp, gfxRdrViewViewport(&s.water));
    EXPECT_STREQ(vp->name, "water reflection");
    EXPECT_EQ(vp->kind, kViewportKindWaterReflection);
    EXPECT_EQ(vp->width, 512);
    EXPECT_EQ(vp->target, &s.water.face.target);

    // Drawn with the mirrored camera and the plane as its clip plane, between the face commands
    // (the mirror turns the winding round), then blurred.
    recordOnly();
    viewportRenderAll();
    EXPECT_EQ(drawn(), std::vector<std::string>{"water reflection"});
    // The mirrored height is 2 * 2 - 10 = -6, and the camera's y axis turns over with it.
    EXPECT_FLOAT_EQ(vp->cameraMatrix[3][1], -6);  // 10 mirrored in y = 2
    EXPECT_FLOAT_EQ(vp->cameraMatrix[1][1], -1);
    ASSERT_EQ(vp->clipPlaneCount, 1);
    EXPECT_TRUE(vp->clipPlaneEnabled[0]);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(vp->clipPlanes[0][k], plane[k]);
    ASSERT_EQ(faces(RDRCMD_CUBEMAP_BEGIN_FACE).size(), 1u);
    const RtCubeFace* f = faces(RDRCMD_CUBEMAP_BEGIN_FACE)[0];
    EXPECT_EQ(f, &s.water.face);
    EXPECT_NE(f->mirror[0], f->mirror[1]);
    const std::vector<int> order = ids();
    const auto pos = [&](int id) {
        // A command that was not queued gives -1. The begin command is known to be there, so a
        // missing end or filter command makes one of the comparisons below fail.
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == id) return int(i);
        return -1;
    };
    EXPECT_LT(pos(RDRCMD_CUBEMAP_BEGIN_FACE), pos(RDRCMD_CUBEMAP_END_FACE));
    EXPECT_LT(pos(RDRCMD_CUBEMAP_END_FACE), pos(RDRCMD_FILTER_TARGET));

    // No candidate next frame: the view leaves the list.
    gfxFrameSteps().updateReflections();
    EXPECT_EQ(viewportCount(), 0);
}

TEST_F(RdrViewWiring, WaterPassSendsGrabRingsAndFrameGrabSteps) {
    rdrFeaturesAllowed = rdrFeaturesEnabled = kGfxFeatureWater;
    g_gameVars.useWater = 2;
    Viewport water{};
    viewportInitToDefault(&water);
    water.drawWater = true;
    Viewport dry = water;
    dry.drawWater = false;
    // The two views differ in drawWater alone, so the single grab counted below comes from that
    // flag.
    for (Viewport* vp : {&dry, &water}) {
        gfx_state.current = vp;
        gfxFrameSteps().drawReflectionQuads(true);
    }
    // The pointer would otherwise outlive the local viewports.
    gfx_state.current = nullptr;
    // Only the view that draws water: the grab (92), then the water record (91).
    EXPECT_EQ(count(RDRCMD_GRAB_SCREEN), 1);
    EXPECT_EQ(count(RDRCMD_SET_GRAB_RECORD), 1);
    EXPECT_EQ(reflectionState().grab.copyWidth, 1024);
    EXPECT_EQ(reflectionState().grab.copyHeight, 768);

    gfxFrameSteps().frameGrab();
    // The log is not cleared between steps: one grab from the water pass and one from this step
    // make 2.
    EXPECT_EQ(count(RDRCMD_GRAB_SCREEN), 2);
    gfxFrameSteps().frameGrabShow(2.0f);
    EXPECT_EQ(count(RDRCMD_DRAW_GRAB), 1);
    EXPECT_TRUE(reflectionState().frameGrab.flags & kGrabNoBlend);
}

TEST_F(RdrViewWiring, ReflectionDebugGoesToTheDebugTextAndThe2DStage) {
    g_gameVars.waterReflectionDebug = 2;
    rdrFeaturesAllowed = rdrFeaturesEnabled = kGfxFeatureWater;
    g_gameVars.useWater = 1;
    gfxFrameSteps().drawReflectionQuads(true);  // a colour ring to show
    gfxFrameSteps().updateReflections();
    ASSERT_GE(debugTextCount(), 1);
    // An entry stores an offset into one shared text buffer, not a pointer; the ASSERT above
    // guards the read of entry 0.
    const std::string line = debugTextBuffer() + debugTextEntries()[0].textOffset;
    EXPECT_EQ(line.rfind("waterReflectionScore: ", 0), 0u) << line;
    // The refraction texture waits for the 2-D stage, then goes out once.
    EXPECT_EQ(count(RDRCMD_DRAW_TEXTURED_QUADS), 0);
    gfxRdrViewDebugFlush();
    EXPECT_EQ(count(RDRCMD_DRAW_TEXTURED_QUADS), 1);
    // A second flush with no new update must add nothing, which shows that the first one used up
    // the waiting quad.
    gfxRdrViewDebugFlush();
    EXPECT_EQ(count(RDRCMD_DRAW_TEXTURED_QUADS), 1);
}

}  // namespace
