// The passes of a view: their order, the underwater and alpha clip planes, stencil shadows,
// particles, and the main off-screen buffer's size and flags.
#include "framefixture.h"

#include "app/idleframe.h"
#include "graphics/sky.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderthread/rtframe.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "world/scene.h"

namespace {

using gfxtest::Frame;
using gfxtest::log;

// A main view with the opaque, alpha and water passes switched on. Its hooks are set after
// Frame::SetUp, which installs the plain recorders and would overwrite them.
class Passes : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        viewportInit(&view_, "water", 640, 480);
        view_.kind = kViewportKindMain;
        view_.fov = 60;
        view_.drawOpaque = view_.drawAlpha = view_.drawWater = view_.playerView = true;
        // The render tree saw water while the opaque pass sorted.
        gfxFrameSteps().sortModels = [](bool, bool) { gfx_state.flags |= kGfxWaterThisFrame; };
        // The plane count is written into the event name because it changes during the view: the
        // planes are added and removed around the passes, and afterwards only the final count
        // could be read.
        gfxFrameSteps().drawSortedModels = [](int pass, Viewport* vp, int, bool) {
            gfxtest::event(("pass " + std::to_string(pass) + " planes " + std::to_string(vp->clipPlaneCount)).c_str());
        };
    }
    Viewport view_{};
};

TEST_F(Passes, UnderwaterThenAlphaWithTheWaterPlaneAndBothPlanesRemoved) {
    gfxRenderViewport(&view_);
    EXPECT_GE(at("step pass 0 planes 0"), 0);
    // The underwater pass runs with one added plane. That plane must be gone before the alpha pass
    // adds its own, or pass 2 would report two.
    EXPECT_GT(at("step pass 1 planes 1"), at("step pass 0 planes 0"));
    EXPECT_GT(at("step pass 2 planes 1"), at("step pass 1 planes 1"));
    EXPECT_EQ(view_.clipPlaneCount, 0);
    EXPECT_EQ(gfx_state.current, nullptr);
}

TEST_F(Passes, AViewWithSixClipPlanesDrawsNoUnderwaterPass) {
    // All six places are taken, so there is no room for the water plane.
    view_.clipPlaneCount = kViewportMaxClipPlanes;
    gfxRenderViewport(&view_);
    // Both names are checked: the pass must neither run without its plane nor run with a seventh.
    // A negative position means that the event is not in the log.
    EXPECT_LT(at("step pass 1 planes 6"), 0);
    EXPECT_LT(at("step pass 1 planes 7"), 0);
    EXPECT_GE(at("step pass 2 planes 6"), 0) << "the alpha pass runs without the water plane";
    // The alpha pass added no plane here, so it must not remove one either; the caller's six stay.
    EXPECT_EQ(view_.clipPlaneCount, kViewportMaxClipPlanes);
}

TEST_F(Passes, StencilShadowsAndParticlesFollowTheirSwitches) {
    struct Case {
        bool stencil;
        int waterDebug;
        bool shadows, particles;
    } cases[] = {{true, 0, true, true}, {false, 0, false, true}, {true, 1, true, false}, {true, 8, true, true}};
    // A waterDebug of 1 stops the particles while 8 leaves them on, so not every nonzero value
    // does. Command 62 comes and goes with the particle step.
    for (const Case& c : cases) {
        log().events.clear();
        view_.drawStencilShadows = c.stencil;
        view_.drawParticles = true;
        g_gameVars.waterDebug = c.waterDebug;
        gfxRenderViewport(&view_);
        EXPECT_EQ(at("step pass 3 planes 0") >= 0, c.shadows) << c.stencil << " " << c.waterDebug;
        EXPECT_EQ(has("step partDrawAllSystems"), c.particles) << c.waterDebug;
        EXPECT_EQ(has("cmd 62"), c.particles);
        // The per-view statistics switch goes out before the particles.
        EXPECT_GE(at("cmd 109"), 0);
    }
}

TEST_F(Passes, TheOffscreenBufferSize) {
    gfx_state.flags |= kGfxRenderScale;
    struct Case {
        int use;
        float x, y;
        int windowWidth;
        int width, height;
    } cases[] = {
        {1, 0.5f, 0.5f, 640, 320, 240},   // halved
        {1, 2.0f, 1.5f, 640, 640, 720},   // factors must be below 2
        {1, 0.5f, 1.0f, 31, 16, 480},     // never below 16
        {2, 10, 800, 640, 640, 800},      // sizes below 16 are ignored
        {2, 3000, 300, 640, 640, 300},    // and so are sizes of four widths or more
        {0, 0.5f, 0.5f, 640, 320, 240},   // the factor mode is any value but 2
    };
    // Each axis is judged alone: a factor of 2.0 is refused and leaves the width at 640, while 1.5
    // still makes the height 720. Half of 31 is 15.5, raised to 16. In mode 2 the values are
    // sizes: 3000 is over 4 x 640 = 2560, so the window's width stays.
    for (const Case& c : cases) {
        g_gameVars.useRenderScale = c.use;
        g_gameVars.renderScaleX = c.x;
        g_gameVars.renderScaleY = c.y;
        GfxMainBuffer b;
        gfxMainBufferWanted(c.windowWidth, 480, &b);
        EXPECT_EQ(b.width, c.width) << c.use << " " << c.x;
        EXPECT_EQ(b.height, c.height) << c.use << " " << c.y;
    }
    // The last case leaves factors of 0.5 in place, so a width of 640 shows that the flag alone
    // switches the scaling on.
    gfx_state.flags &= ~kGfxRenderScale;
    GfxMainBuffer plain;
    gfxMainBufferWanted(640, 480, &plain);
    EXPECT_EQ(plain.width, 640) << "without render scale the window's size";
}

TEST_F(Passes, TheOffscreenBufferFlags) {
    // The capability word is a global that the fixture does not save, so the test keeps it and
    // puts it back after the loop.
    const uint32_t savedCaps = rdr_caps.rdrCapsFlags;
    struct Case {
        uint32_t caps, features;
        int water, mrts;
        int flags, colorTargets;
    } cases[] = {
        {0x800, 0, 0, 0, 0x51, 1},
        {0x800, kGfxFeatureDof, 0, 0, 0x71, 1},
        {0x800, 0, 2, 0, 0x71, 1},
        {0x2800, 0, 0, 0, 0x59, 1},
        {0x800, kGfxFeatureFpRender, 0, 0, 0x53, 1},
        {0x800, kGfxFeatureDof, 0, 1, 0x51, 2},
        {0, 0, 0, 0, 0xd1, 1},
    };
    // Against the first row, depth of field or a useWater of 2 adds 0x20, capability 0x2000 adds
    // 0x08, the floating-point feature adds 0x02, and a missing 0x800 adds 0x80. With useMRTs on,
    // depth of field asks for a second colour target instead of 0x20.
    for (const Case& c : cases) {
        rdr_caps.rdrCapsFlags = c.caps;
        rdrFeaturesEnabled = c.features;
        g_gameVars.useWater = c.water;
        g_gameVars.useMRTs = c.mrts;
        GfxMainBuffer b;
        gfxMainBufferWanted(640, 480, &b);
        EXPECT_EQ(b.flags, c.flags) << std::hex << c.caps << " " << c.features;
        EXPECT_EQ(b.colorTargets, c.colorTargets);
    }
    rdr_caps.rdrCapsFlags = savedCaps;
    rdrFeaturesEnabled = 0;
}

TEST_F(Passes, TheBufferIsMadeOnceWhileNothingChanges) {
    gfx_state.flags |= kGfxPostprocessing;
    viewportInit(&view_, "main", 640, 480);
    // Three setups with equal settings must make the buffer once, in the first call; the other two
    // find that it still fits.
    for (int i = 0; i < 3; ++i) gfxDrawSetupDrawing(&view_);
    int made = 0;
    for (const std::string& e : log().events) made += e == "step mainBufferInit";
    EXPECT_EQ(made, 1);
    g_gameVars.antialiasing = 4;
    gfxDrawSetupDrawing(&view_);
    // The log is not cleared in between, so the count starts again from zero and covers all four
    // setups: one buffer from the loop and one for the new sample count.
    made = 0;
    for (const std::string& e : log().events) made += e == "step mainBufferInit";
    EXPECT_EQ(made, 2) << "a new sample count makes it again";
    EXPECT_TRUE(gfx_state.flags & kGfxRenderToPBuffer);
    gfx_state.flags = 0;
}

// The clear colour goes with every view's lighting block: the shell's plain colour until a sky
// sets the background, then the sky's.
TEST_F(Passes, TheMainViewKeepsTheShellsColourUntilASkyLightsIt) {
    const auto clearColour = [] {
        // No real colour is negative, so -1 shows that no clear colour was found.
        RtClearColorCmd colour{-1, -1, -1};
        int lighting = 0;
        for (const gfxtest::Command& c : log().commands) {
            if (c.id == RDRCMD_SET_LIGHTING) ++lighting;
            // A count of 1 means after the first lighting command and before the second, so
            // colours sent with later lighting blocks are ignored.
            if (c.id == RDRCMD_SET_CLEAR_COLOR && lighting == 1) std::memcpy(&colour, c.payload.data(), sizeof colour);
        }
        return colour;
    };
    gfxFrameSteps().drawSky = nullptr;
    gfxUpdateFrame(0, 0);
    EXPECT_LT(at("cmd 77"), at("cmd 10"));
    EXPECT_LT(at("cmd 10"), at("cmd 4")) << "the plain colour, then the clear";
    const RtClearColorCmd plain = clearColour();
    EXPECT_FLOAT_EQ(plain.red, kIdleFrameRed);
    EXPECT_FLOAT_EQ(plain.green, kIdleFrameGreen);
    EXPECT_FLOAT_EQ(plain.blue, kIdleFrameBlue);

    log().events.clear();
    log().commands.clear();
    // This hook only records its call, so the new clear colour must come from the sky applied by
    // skyUpdate and not from the drawing step.
    gfxFrameSteps().drawSky = [] { gfxtest::event("drawSky"); };
    // A sky applied once owns the clear colour from then on.
    auto* file = new SkyFile{};
    // Colour components are read on a scale of 256: 25.6 / 256 = 0.1 and 76.8 / 256 = 0.3.
    skyReadText(file, "suntime\nBackGroundColor 25.6 51.2 76.8\nEnd\n");
    skyGlobals().skies.push_back(file);
    skyUpdate(false);
    gfxUpdateFrame(0, 0);
    EXPECT_GE(at("step drawSky"), 0);
    const RtClearColorCmd sky = clearColour();
    EXPECT_NEAR(sky.red, 0.1f, 1e-5f) << "the sky owns the clear colour";
    EXPECT_NEAR(sky.blue, 0.3f, 1e-5f);
    // The sky and the view facts are globals outside the fixture's teardown; left as they are,
    // this sky would also light the views of later tests.
    skyResetForTests();
    RdrViewFacts& facts = rdrViewFacts();
    facts = RdrViewFacts{};
}

}  // namespace

namespace {

// The scene's stipple fade and ambient-occlusion weight reach the renderer with the view.
TEST_F(Passes, TheViewFactsCarryTheScenesStippleAndOcclusionWeight) {
    SceneSettings* scene = sceneSettings();
    ASSERT_NE(scene, nullptr);
    // The scene settings are shared by the whole program, so a full copy is kept and written back
    // at the end. The null check before it stops the test ahead of this dereference.
    const SceneSettings saved = *scene;
    scene->stippleFadeMode = 2;
    scene->ambientOcclusionWeight = 0.25f;
    gfxFillViewFacts(&view_);
    EXPECT_EQ(rdrViewFacts().stippleFadeMode, 2);
    EXPECT_FLOAT_EQ(rdrViewFacts().ambientOcclusionWeight, 0.25f);
    *scene = saved;
}

}  // namespace
