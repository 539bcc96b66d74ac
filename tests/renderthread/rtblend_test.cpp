// The blend-mode layer on the recording GL table: the blend word, the draw types, the trick
// material state with its undo, and render command 77.
#include "renderthread/rtblend.h"
#include "renderthread/rtstats.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtshader.h"
#include "rtfixture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using rttest::RecordingGl;

// The tables hold the combine rule by example. Where both words share a mode the flags are
// intersected, so 8 with 0x3 and 8 with 0x5 give 8 with 0x1. Modes 0 and 1 yield to the other
// word, which keeps its flags. Where two other modes meet, the winner brings its own flags: 2 with
// 0x1 against 8 with 0x2 gives 8 with 0x2, whichever side the 8 is on.
TEST(BlendWord, CombineAndNames) {
    struct Case {
        // Whether the bump feature is on. It turns 2 with 5 into 6, while 3 with 5 stays 3 even
        // so.
        uint32_t a, b;
        bool bump;
        uint32_t out;
    } cases[] = {
        {blendModeMake(8, 0x3), blendModeMake(8, 0x5), false, blendModeMake(8, 0x1)},
        {2, 5, true, 6},
        {5, 2, false, 6},  // mode 5 is bump whatever the features say
        {3, 5, true, 3},
        {0, blendModeMake(4, 0x10), false, blendModeMake(4, 0x10)},
        {blendModeMake(2, 0x1), 0, false, blendModeMake(2, 0x1)},
        {blendModeMake(4, 0x1), 1, false, blendModeMake(4, 0x1)},
        {1, blendModeMake(4, 0x1), false, blendModeMake(4, 0x1)},
        {blendModeMake(2, 0x1), blendModeMake(8, 0x2), false, blendModeMake(8, 0x2)},
        {blendModeMake(8, 0x2), 2, false, blendModeMake(8, 0x2)},
        {blendModeMake(6, 0x1), 4, false, 6},  // no flags after the bump rule
        {2, 4, false, 2},
        {4, 9, false, 9},
        {blendModeMake(7, 0x1), 4, false, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendModeCombineWith(c.a, c.b, c.bump), c.out) << std::hex << c.a << " + " << c.b;

    // Flags add suffixes to a known mode's name. An unknown mode gives the bare fallback: mode 12
    // with flag 0x1 gets no suffix.
    struct Name {
        uint32_t word;
        const char* text;
    } names[] = {
        {blendModeMake(2, 0x11), "ColorBlendDual SM HQ"},
        {0, "Modulate"},
        {9, "SunFlare"},
        {blendModeMake(8, 0x7e), "MultiTexture SM Bldg CUBE PR SHADOW"},
        {blendModeMake(3, 0x4000), "AddGlow OTM"},
        {10, "UnknownBlend"},
        {blendModeMake(12, 0x1), "UnknownBlend"},
    };
    for (const Name& n : names) EXPECT_STREQ(rtBlendModeName(n.word), n.text);
}

// Draws skip a switch that repeats the last one, so state left by an earlier test could hide the
// very calls a test looks for. Hence the draw state is reset on both sides of each test.
class BlendLayer : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtDrawStateReset();
    }
    void TearDown() override {
        // Both resets come before the base fixture's own teardown, mirroring the set-up, where the
        // base goes first and the draw state follows.
        rtDrawStateReset();
        // Render command 77 moved the debug primitives' view; later tests expect the origin.
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        rtSetDebugViewMatrix(kIdentity);
        RecordingGl::TearDown();
    }
    // Collects the first two arguments of each recorded call to one entry, in call order. The
    // first is narrowed to int so that a GL enum can be compared directly.
    std::vector<std::pair<int, double>> callsOf(int entry) const {
        std::vector<std::pair<int, double>> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == entry) out.emplace_back(int(c.args[0]), c.args[1]);
        return out;
    }
};

TEST_F(BlendLayer, AdditiveWithoutDepthWritesPushesOnePairAndRestoresTheStencil) {
    // Neither flag used here touches the object's matrix, so the test passes a null draw. The
    // return value 1 means the object is to be drawn; the night light test below gets 0.
    RtTrick trick{1, kRtTrickAdditive | kRtTrickNoZWrite, 0, nullptr};
    ASSERT_EQ(rtTrickStateSet(&trick, nullptr, 0, false), 1);
    const PlatGlCall* blend = rec_.last(kPlatGl_BlendFunc);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->args[0], GL_SRC_ALPHA);
    EXPECT_EQ(blend->args[1], GL_ONE);
    // Two flags are set on the trick, but the additive one alone supplies a blend pair. A second
    // BlendFunc would mean an extra pair was pushed, which the single pop in the undo would not
    // balance.
    EXPECT_EQ(calls(kPlatGl_BlendFunc), 1u);
    EXPECT_EQ(rec_.last(kPlatGl_DepthMask)->args[0], GL_FALSE);
    const PlatGlCall* op = rec_.last(kPlatGl_StencilOp);
    ASSERT_NE(op, nullptr);
    // The third StencilOp argument is the action taken when both the stencil and depth tests pass.
    // With depth writes off the stencil is kept as well; the undo brings back GL_REPLACE.
    EXPECT_EQ(op->args[2], GL_KEEP);

    rtTrickStateReset(&trick, false);
    EXPECT_EQ(rec_.last(kPlatGl_DepthMask)->args[0], GL_TRUE);
    // Looked up again because the undo records newer calls; the earlier pointer describes the
    // state during the trick.
    op = rec_.last(kPlatGl_StencilOp);
    EXPECT_EQ(op->args[0], GL_KEEP);
    EXPECT_EQ(op->args[1], GL_KEEP);
    EXPECT_EQ(op->args[2], GL_REPLACE);
    // The popped pair is the one before the trick: blending back to what it was.
    EXPECT_NE(rec_.last(kPlatGl_BlendFunc)->args[1], GL_ONE);
}

// The new depth is the old one less the near distance: 10 - 3 = 7 and 5 - 1 = 4. Depth 2 less 3
// would land behind the eye, so it stops at 1.2. An object already at depth 1 is nearer than that
// and stays where it is, rather than being pushed away.
TEST_F(BlendLayer, CameraFaceMovesTowardsTheEyeNoNearerThanTheLimit) {
    struct Case {
        float depth, nearDistance, movedTo;
    } cases[] = {{2.0f, 3.0f, 1.2f}, {1.0f, 3.0f, 1.0f}, {10.0f, 3.0f, 7.0f}, {10.0f, 0.0f, 7.0f}, {5.0f, 1.0f, 4.0f}};
    for (const Case& c : cases) {
        RtTrickDef def{};
        def.cameraFaceNear = c.nearDistance;
        RtTrick trick{1, kRtTrickCameraFace, 0, &def};
        RtTrickDraw draw{};
        // Three rows of axes, then the position. The eye looks down negative z, so the depth is
        // stored negated in element 11. The axes start turned away from the eye, so the checks on
        // the diagonal below show that they were replaced.
        const float m[12] = {0, 0, 1, 0, 1, 0, -1, 0, 0, 0.5f, 0.25f, -c.depth};
        std::memcpy(draw.matrix, m, sizeof m);
        rtTrickStateSet(&trick, &draw, 0, false);
        EXPECT_NEAR(-draw.matrix[11], c.movedTo, 1e-5f) << c.depth;
        // Along the line of sight: x and y scale with z.
        EXPECT_NEAR(draw.matrix[9] / draw.matrix[11], 0.5f / -c.depth, 1e-5f);
        EXPECT_EQ(draw.matrix[0], -1.0f);
        EXPECT_EQ(draw.matrix[4], 1.0f);
        EXPECT_EQ(draw.matrix[8], 1.0f);
        // A near distance of 0 stands for the default of 3, and that default is written back into
        // the definition. The definition is therefore modified by the call and cannot be constant
        // data.
        if (c.nearDistance == 0.0f) {
            EXPECT_EQ(def.cameraFaceNear, 3.0f);
        }
        rtTrickStateReset(&trick, false);
    }
}

// The alpha test's reference is the colour's alpha less 0.4, held at 0 from below. Alpha 51 is
// 0.2, which would give -0.2 and so becomes 0; alpha 255 gives 0.6 and also turns blending off,
// since the colour is fully opaque.
TEST_F(BlendLayer, AlphaCutoutFollowsTheColourAlpha) {
    struct Case {
        GLubyte alpha;
        float reference;
        bool blendOff;
    } cases[] = {{128, 128 / 255.0f - 0.4f, false}, {255, 0.6f, true}, {51, 0.0f, false}};
    for (const Case& c : cases) {
        // Without the clear, the Disable lookup below could find a call from an earlier case.
        rec_.clear();
        WCW_Color4ub(255, 255, 255, c.alpha);
        // Blending starts on, so that switching it off for the opaque case is a real change of
        // state.
        WCW_EnableBlend();
        RtTrick trick{1, kRtTrickAlphaCutout, 0, nullptr};
        rtTrickStateSet(&trick, nullptr, 0, false);
        const PlatGlCall* alpha = rec_.last(kPlatGl_AlphaFunc);
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->args[0], GL_GREATER);
        EXPECT_NEAR(alpha->args[1], c.reference, 1e-6) << int(c.alpha);
        // The count is tested first because last() has no call to return when nothing was
        // disabled. The short circuit keeps the dereference from running then.
        EXPECT_EQ(calls(kPlatGl_Disable) > 0 && rec_.last(kPlatGl_Disable)->args[0] == GL_BLEND, c.blendOff);
        rtTrickStateReset(&trick, false);
        EXPECT_EQ(rec_.last(kPlatGl_AlphaFunc)->args[1], 0.0);
    }
    // Half alpha: 0.5 - 0.4.
    WCW_Color4ub(255, 255, 255, 127);
    RtTrick trick{1, kRtTrickAlphaCutout, 0, nullptr};
    rtTrickStateSet(&trick, nullptr, 0, false);
    EXPECT_NEAR(rec_.last(kPlatGl_AlphaFunc)->args[1], 0.1, 0.005);
    rtTrickStateReset(&trick, false);
}

TEST_F(BlendLayer, NightLightsStencilAndTimeOfDay) {
    RtTrick night{1, kRtTrickNightLight, 0, nullptr};
    // The night light is refused, with 0, while the night byte is 0. With the add-glow mode
    // current the same trick is accepted, although the byte has not changed.
    EXPECT_EQ(rtTrickStateSet(&night, nullptr, 0, false), 0);  // night byte 0
    rtSetBlendMode(blendModeMake(kBlendModeAddGlow, 0), true);
    EXPECT_EQ(rtTrickStateSet(&night, nullptr, 0, false), 1);

    // The value u is byte 1 of the flags, or byte 0 when byte 1 is 255. The less test uses (254 -
    // u) / 16, so u = 0 gives 254 / 16 = 15; the greater-or-equal test uses (u + 1) / 16. Integer
    // division truncates towards zero, which is why -1 / 16 ends as 0 and not -1.
    struct Stencil {
        uint32_t render, flags;
        GLenum function;
        int reference;
    } stencils[] = {
        {kRtTrickRenderStencilLess, 0xff00, GL_LESS, 15},      // byte 1 is 255: byte 0 (0) is used
        {kRtTrickRenderStencilLess, 0x0fff, GL_LESS, 14},      // u = 15: 239 / 16
        {kRtTrickRenderStencilLess, 0xffff, GL_LESS, 0},       // u = 255: -1 / 16 rounds to 0
        {kRtTrickRenderStencilGequal, 0x2000, GL_GEQUAL, 2},  // u = 32: 33 / 16
    };
    for (const Stencil& s : stencils) {
        RtTrick trick{1, 0, s.render, nullptr};
        RtTrickDraw draw{};
        draw.flags = s.flags;
        rtTrickStateSet(&trick, &draw, 0, false);
        const PlatGlCall* f = rec_.last(kPlatGl_StencilFunc);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->args[0], s.function) << std::hex << s.flags;
        EXPECT_EQ(int(f->args[1]), s.reference) << std::hex << s.flags;
        rtTrickStateReset(&trick, false);
    }
}

TEST_F(BlendLayer, DrawTypesSwitchOnlyOnChange) {
    rtSetBlendState(16, 0);
    // The running total of recorded calls. If it is unchanged after the repeat, that request
    // reached GL with nothing at all.
    const uint64_t after = rec_.total;
    rtSetBlendState(16, 0);
    EXPECT_EQ(rec_.total, after);  // nothing changed
    // Calls count each request, changes just the real switches: two requests for type 16 make one
    // change.
    EXPECT_EQ(rtFrameStats().drawCalls[16], 2u);
    EXPECT_EQ(rtFrameStats().drawChanges[16], 1u);
    // The force bit makes the same type count as a change again. It is a request to this call and
    // not part of the state, so it is missing from the returned flags.
    EXPECT_EQ(rtSetBlendState(16, kRtDrawForce | kRtDrawHighQuality), kRtDrawHighQuality);
    EXPECT_EQ(rtFrameStats().drawChanges[16], 2u);
    // Normalize only for the lit fixed-function types.
    rtSetBlendState(4, 0);
    EXPECT_TRUE(rtDrawState().normalize);
    rtSetBlendState(8, 0);
    EXPECT_FALSE(rtDrawState().normalize);
    // The order list takes one entry per change: 16, 16 again by force, 4, then 8. The skipped
    // repeat left no entry, which puts type 4 at index 2.
    EXPECT_EQ(rtFrameStats().drawOrderCount, 4);
    EXPECT_EQ(rtFrameStats().drawOrder[2], 4);
    // Unknown types change nothing but the return.
    EXPECT_EQ(rtSetBlendState(18, 0), 0);
    EXPECT_EQ(rtDrawState().drawType, 8);
}

// Blend modes are counted like draw types, and a swap hands the frame's counts over.
TEST_F(BlendLayer, BlendModeSwitchesAreCountedInOrderUntilTheSwap) {
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    const uint32_t glow = blendModeMake(kBlendModeAddGlow, 0), multiply = blendModeMake(kBlendModeMultiply, 0);
    rtSetBlendMode(glow, false);
    rtSetBlendMode(glow, false);
    // Marking a stage stores the current length of the blend order list. One change has happened
    // by now, so the world stage's entry is 1, the index of the first mode switched to within it.
    rtFrameStatsMark(kRtStageWorld);
    rtSetBlendMode(multiply, false);
    rtSetBlendMode(glow, true);
    const RtFrameStats& s = rtFrameStats();
    // Add-glow is requested three times but switched to twice, since the second request repeats
    // the first. The order is glow, multiply, glow.
    EXPECT_EQ(s.blendCalls[kBlendModeAddGlow], 3u);
    EXPECT_EQ(s.blendChanges[kBlendModeAddGlow], 2u);
    EXPECT_EQ(s.blendChanges[kBlendModeMultiply], 1u);
    ASSERT_EQ(s.blendOrderCount, 3);
    EXPECT_EQ(s.blendOrder[1], kBlendModeMultiply);
    EXPECT_EQ(s.stageBlend[kRtStageWorld], 1);
    EXPECT_EQ(s.stageBlend[kRtStageDepth], -1) << "not reached";
    rtFrameStatsPublish();
    EXPECT_EQ(rtFrameStatsLast().blendCalls[kBlendModeAddGlow], 3u);
    // After the publish the live counters start from zero. The top stage is already marked at 0,
    // as a new frame begins in it with an empty order list.
    EXPECT_EQ(rtFrameStats().blendCalls[kBlendModeAddGlow], 0u);
    EXPECT_EQ(rtFrameStats().stageBlend[kRtStageTop], 0);
}

// The lighting command turns the programs off behind the draws' caches: the first draw after it
// binds its mode and draw type again even when they equal the last ones.
TEST_F(BlendLayer, LightingCommandForgetsTheLastModeAndDrawType) {
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    const uint32_t dual = blendModeMake(kBlendModeColorBlendDual, 0);
    rtSetBlendMode(dual, false);
    rtSetBlendState(8, 0);
    RtLightingBlock block{};
    rtSetLightingCmd(&block);
    // Cleared after the command, so that the enables counted below come from the two repeated
    // requests alone.
    rec_.clear();
    rtSetBlendMode(dual, false);
    rtSetBlendState(8, 0);
    EXPECT_EQ(rtDrawState().blendMode, dual);
    EXPECT_EQ(rtDrawState().drawType, 8);
    int fragment = 0, vertex = 0;
    for (const auto& [cap, unused] : callsOf(kPlatGl_Enable)) {
        // Each comparison adds 1 on a match. Expecting exactly 1 catches a program left off as
        // well as one enabled twice.
        fragment += cap == GL_FRAGMENT_PROGRAM_ARB;
        vertex += cap == GL_VERTEX_PROGRAM_ARB;
    }
    EXPECT_EQ(fragment, 1) << "the mode's fragment program is on again";
    EXPECT_EQ(vertex, 1) << "the draw type's vertex program is on again";
}

TEST_F(BlendLayer, LightingCommandKeepsItsProjectionAndSetsTheFrameState) {
    RtLightingBlock block{};
    // Three rows of axes, then the position (1, 2, 3). In GL's 16-element layout the position
    // lands in elements 12 to 14, which is where it is checked.
    const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    std::memcpy(block.viewMatrix, view, sizeof view);
    block.fogColor[0] = 0.5f;
    block.fogStart = 10;
    block.fogEnd = 20;
    block.bits = kRtLightShadowMapView;
    block.viewType = 3;
    block.texWhite = 77;
    block.anisotropy = 4;
    rtSetLightingCmd(&block);
    // Colour writes off in a shadow-map view.
    const PlatGlCall* mask = rec_.last(kPlatGl_ColorMask);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->args[0], GL_FALSE);
    EXPECT_EQ(rtState().lightingFlags, kRtLightShadowMapView);
    EXPECT_EQ(rtState().passType, 3);
    EXPECT_EQ(rtState().maxAnisotropy, 4);
    EXPECT_EQ(rtLighting().texWhite, 77u);
    EXPECT_FLOAT_EQ(wcwModelView()[12], 1.0f);
    EXPECT_FLOAT_EQ(wcwModelView()[14], 3.0f);

    // The render thread's own projection bytes survive a new block.
    const_cast<RtLightingBlock&>(rtLighting()).zero2[5] = 9.0f;
    // The second block differs in two ways: without the shadow-map bit colour writes must come
    // back on, and its own 1 in the projection bytes must lose to the 9 already held.
    block.bits = 0;
    block.zero2[5] = 1.0f;
    rtSetLightingCmd(&block);
    EXPECT_EQ(rtLighting().zero2[5], 9.0f);
    EXPECT_EQ(rec_.last(kPlatGl_ColorMask)->args[0], GL_TRUE);
}

TEST_F(BlendLayer, LightingCommandHandsTheViewToTheFragmentPrograms) {
    // The parameter stores must exist before the names are looked up and their storage is read.
    wcwInitParamStores();
    const ShaderParam* planar = wcwFindParam("g_PlanarReflectionTransformFP");
    const ShaderParam* distortion = wcwFindParam("g_DistortionParamsFP");
    const ShaderParam* shadow = wcwFindParam("g_ShadowParamsFP");
    ASSERT_TRUE(planar && distortion && shadow);
    RtPlanarReflectionSettings& r = rtPlanarReflectionSettings();
    const RtPlanarReflectionSettings savedSettings = r;
    r.distortMix = 0.25f;
    r.normalFadeBegin = 100;
    r.normalFadeRange = 50;
    r.baseMapStrength = 0.75f;
    // These settings and the feature mask are globals handed out by reference, so both are saved
    // here and put back at the end of the test.
    const uint32_t savedAllowed = rtFeaturesAllowed();

    // The planar transform needs the cubemap feature, whichever of the two chips is set. The
    // distortion needs the ARB fragment chip and view type 1, but not that feature. The no-shadow
    // value needs the shadow-map feature, shader mode 1 and shadow mode 1.
    struct Case {
        uint32_t chip, allowed;
        int shaderMode, viewType, shadowMode;
        bool planar, distortion, noShadow;
    } cases[] = {
        {kRdrChipArbFp, kRtFeatureCubemap, 0, 1, 0, true, true, false},
        {kRdrChipArbFp, 0, 0, 1, 0, false, true, false},
        {kRdrChipArbFp, kRtFeatureCubemap, 0, 0, 0, true, false, false},  // not a reflection view
        {kRdrChipR200, kRtFeatureCubemap, 0, 1, 0, true, false, false},
        {kRdrChipArbFp, kRtFeatureShadowmap, 1, 0, 1, false, false, true},
        {kRdrChipArbFp, kRtFeatureShadowmap, 1, 0, 2, false, false, false},  // a shadowed view
        {kRdrChipArbFp, kRtFeatureShadowmap, 0, 0, 0, false, false, false},  // no effect layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chip " << std::hex << c.chip << " allowed " << c.allowed << std::dec
                                        << " view " << c.viewType << " shadow " << c.shadowMode);
        rdr_caps.chip = c.chip;
        rtFeaturesAllowed() = c.allowed;
        rtSetShaderModeValue(c.shaderMode);
        // Zeroed for each case, so a value written by the case before cannot pass for one written
        // now. Where 0 is expected, it means the command left the parameter alone.
        for (const ShaderParam* row : {planar, distortion, shadow})
            std::memset(wcwParamStorage(row), 0, sizeof(float) * 4);
        RtLightingBlock block{};
        block.frameWidth = 800;
        block.frameHeight = 400;
        block.viewType = c.viewType;
        block.shadowMode = c.shadowMode;
        rtSetLightingCmd(&block);
        // The frame size goes in as reciprocals: 800 by 400 gives 1/800 and 1/400.
        const float* p = wcwParamStorage(planar);
        EXPECT_FLOAT_EQ(p[0], c.planar ? 1.0f / 800 : 0.0f);
        EXPECT_FLOAT_EQ(p[1], c.planar ? 1.0f / 400 : 0.0f);
        const float* d = wcwParamStorage(distortion);
        EXPECT_FLOAT_EQ(d[0], c.distortion ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(d[1], c.distortion ? 100.0f : 0.0f);
        // The fade's end is handed over, not its length: begin 100 plus range 50 makes 150.
        EXPECT_FLOAT_EQ(d[2], c.distortion ? 150.0f : 0.0f);
        EXPECT_FLOAT_EQ(d[3], c.distortion ? 0.75f : 0.0f);
        EXPECT_FLOAT_EQ(wcwParamStorage(shadow)[0], c.noShadow ? 1.0f : 0.0f);
    }
    // A block without a frame size does not divide by zero.
    rdr_caps.chip = kRdrChipArbFp;
    // With the cubemap feature allowed the planar transform is computed for this block too, so the
    // zero size really reaches the reciprocal.
    rtFeaturesAllowed() = kRtFeatureCubemap;
    rtSetShaderModeValue(0);
    RtLightingBlock empty{};
    rtSetLightingCmd(&empty);
    EXPECT_FLOAT_EQ(wcwParamStorage(planar)[0], 0.0f);
    r = savedSettings;
    rtFeaturesAllowed() = savedAllowed;
}

TEST_F(BlendLayer, TheArtistsDepthTestAlternatesByFrame) {
    // The settings hold pointers to these locals, so changing a local changes what the next
    // lighting command reads, with no new call to set the settings.
    int32_t artist = 1, edit = 0, wire = 0;
    RtSettings settings = rtSettings();
    settings.iamanartist = &artist;
    settings.editMode = &edit;
    settings.wireframe = &wire;
    rtSetSettings(settings);
    struct Case {
        int32_t artist, edit, wire;
        uint32_t frame;
        GLenum func;  // 0: left alone
    } cases[] = {
        {1, 0, 0, 7, GL_LEQUAL}, {1, 0, 0, 8, GL_LESS}, {0, 0, 0, 7, 0}, {1, 1, 0, 7, 0}, {1, 0, 1, 7, 0},
    };
    // With the artist flag on and both other modes off, odd frame 7 gets GL_LEQUAL and even frame
    // 8 gets GL_LESS. Edit mode or wireframe suppresses the call altogether.
    for (const Case& c : cases) {
        artist = c.artist;
        edit = c.edit;
        wire = c.wire;
        rtState().frameNumber = c.frame;
        rec_.clear();
        RtLightingBlock block{};
        rtSetLightingCmd(&block);
        const PlatGlCall* depth = rec_.last(kPlatGl_DepthFunc);
        if (c.func == 0) {
            EXPECT_EQ(depth, nullptr) << c.artist << c.edit << c.wire;
        } else {
            ASSERT_NE(depth, nullptr);
            EXPECT_EQ(GLenum(depth->args[0]), c.func) << "frame " << c.frame;
        }
    }
    // Drops the pointers to the locals before they go out of scope; a later lighting command would
    // otherwise read dead stack memory.
    rtSetSettings(RtSettings{});
}

// The fake animation: each key turns by its index about the animation's y axis and moves by
// the key's position; the last sample's arguments are kept.
struct SampleCall {
    const void* track;
    int key;
    float fraction;
    bool interpolate;
};
// The sampler is a plain function pointer and cannot capture anything, so its recorded arguments
// and its position input live in globals.
SampleCall g_sample{};
float g_samplePosition[3] = {};
void fakeSample(const void* track, int key, float fraction, bool interpolate, float q[4], float pos[3]) {
    g_sample = {track, key, fraction, interpolate};
    // A quaternion holds half the turn's angle. Key 2 gives pi / 4 here, hence a turn of pi / 2.
    const float half = float(key) * 3.14159265f / 8;  // a quarter turn per two keys
    q[0] = 0;
    q[1] = std::sin(half);
    q[2] = 0;
    q[3] = std::cos(half);
    for (int i = 0; i < 3; ++i) pos[i] = g_samplePosition[i];
}

// The texture coordinate a loaded texture matrix gives for (s, t).
std::array<float, 2> applyTexMatrix(int unit, float s, float t) {
    // The matrix is stored by columns. Elements 8 and 9 are left out because the third texture
    // coordinate is taken as 0.
    const float* m = wcwTextureMatrix(unit);
    return {m[0] * s + m[4] * t + m[12], m[1] * s + m[5] * t + m[13]};
}

TEST_F(BlendLayer, TextureAnimationSamplesItsTracksAndTurnsAboutTheCentre) {
    // Both tracks hold the same value; it is their addresses that tell them apart when the
    // sample's track is checked.
    static const int kTrack0 = 0, kTrack1 = 0;
    RtTrickDef def{};
    def.texAnim.tracks[0] = {&kTrack0, 5};
    def.texAnim.speed = 0.5f;
    def.texAnim.scale = 2.0f;
    def.texAnim.sample = &fakeSample;
    RtTrick trick{1, 0, kRtTrickRenderTexAnim, &def};

    // Animation time is the frame time times the speed of 0.5, wrapped over the spans between
    // keys. Five keys make 4 spans, so time 6.5 wraps to 2.5: key 2 and fraction 0.5. Time 8 wraps
    // exactly to 0, which is key 0 again and not the last key.
    struct Case {
        uint32_t frameTime;
        int key;
        float fraction;
    } cases[] = {
        {6, 3, 0.0f},   // t 3
        {13, 2, 0.5f},  // t 6.5: the 4 spans wrap once
        {16, 0, 0.0f},  // t 8
    };
    g_samplePosition[0] = g_samplePosition[1] = g_samplePosition[2] = 0;
    for (const Case& c : cases) {
        RtLightingBlock block{};
        block.frameTime = c.frameTime;
        rtSetLightingCmd(&block);
        ASSERT_EQ(rtTrickStateSet(&trick, nullptr, 0, false), 1);
        EXPECT_EQ(g_sample.track, &kTrack0);
        EXPECT_EQ(g_sample.key, c.key) << "frame time " << c.frameTime;
        EXPECT_FLOAT_EQ(g_sample.fraction, c.fraction);
        EXPECT_TRUE(g_sample.interpolate);
        // Whatever the turn, the texture's centre stays put.
        const auto centre = applyTexMatrix(0, 0.5f, 0.5f);
        EXPECT_NEAR(centre[0], 0.5f, 1e-5);
        EXPECT_NEAR(centre[1], 0.5f, 1e-5);
        rtTrickStateReset(&trick, false);
        // The undo puts the unit's matrix back, so a texture drawn afterwards is not shifted.
        EXPECT_FLOAT_EQ(wcwTextureMatrix(0)[12], 0.0f);
    }

    // Key 2 is a quarter turn about the animation's y axis: about the texture's normal here.
    RtLightingBlock block{};
    block.frameTime = 4;  // t 2
    rtSetLightingCmd(&block);
    rtTrickStateSet(&trick, nullptr, 0, false);
    // This point lies half a texture from the centre along s. After a quarter turn it must lie
    // half a texture away along t; the absolute values leave the direction of the turn open.
    const auto corner = applyTexMatrix(0, 1.0f, 0.5f);
    EXPECT_NEAR(std::fabs(corner[0] - 0.5f), 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(corner[1] - 0.5f), 0.5f, 1e-5);
    rtTrickStateReset(&trick, false);

    // Position moves (x and z, by the scale); y grows by 1 + 0.1 |s| or shrinks by its inverse.
    struct Move {
        float pos[3];
        float origin[2];
        float span;  // the image of (1, 0) minus that of (0, 0), along s
    } moves[] = {
        {{0.1f, 0.0f, 0.2f}, {-0.2f, -0.4f}, 1.0f},
        {{0.0f, 0.5f, 0.0f}, {0.0f, 0.0f}, 1.1f},  // the growth follows the turn's offset
        {{0.0f, -0.5f, 0.0f}, {0.0f, 0.0f}, 1.0f / 1.1f},
    };
    // Time 0 picks key 0, which does not turn, so the matrix shows the position's effect alone.
    // For x 0.1 and z 0.2 the scale of 2 gives shifts of -0.2 in s and -0.4 in t; y 0.5 scales to
    // 1, a growth of 1.1.
    block.frameTime = 0;
    rtSetLightingCmd(&block);
    for (const Move& m : moves) {
        std::memcpy(g_samplePosition, m.pos, sizeof m.pos);
        rtTrickStateSet(&trick, nullptr, 0, false);
        const auto o = applyTexMatrix(0, 0, 0);
        EXPECT_NEAR(o[0], m.origin[0], 1e-5);
        EXPECT_NEAR(o[1], m.origin[1], 1e-5);
        // Subtracting the image of the origin cancels the shift and leaves the growth along s.
        EXPECT_NEAR(applyTexMatrix(0, 1, 0)[0] - o[0], m.span, 1e-5);
        rtTrickStateReset(&trick, false);
    }

    // The node's own time with flag 4, no interpolation with flag 1, unit 1's track, one key.
    g_samplePosition[0] = g_samplePosition[1] = g_samplePosition[2] = 0;
    const float own = 5.0f;  // t 2.5
    trick.nodeTime = &own;
    def.texAnim.flags = kRtTexAnimOwnTime | kRtTexAnimNoInterpolation;
    def.texAnim.tracks[1] = {&kTrack1, 1};
    // The frame's own time would give 50, wrapped to 2: key 2 as well, but fraction 0. The
    // fraction of 0.5 is what proves that the node's time was used.
    block.frameTime = 100;
    rtSetLightingCmd(&block);
    rtTrickStateSet(&trick, nullptr, 0, false);
    EXPECT_EQ(g_sample.key, 2);
    EXPECT_FLOAT_EQ(g_sample.fraction, 0.5f);
    EXPECT_FALSE(g_sample.interpolate);
    // A track with one key has no span to move through. Unit 1 must end up with the identity,
    // whose ones sit at indices 0, 5, 10 and 15.
    const float* unit1 = wcwTextureMatrix(1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(unit1[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    rtTrickStateReset(&trick, false);
}

}  // namespace

// An engine matrix places a point as p x M (rows are the images of the axes); GL's modelview
// must place it at the same spot, which a turn that is not its own transpose shows.
TEST_F(BlendLayer, ModelViewPlacesPointsAsTheEngineMatrixDoes) {
    // An angle with a non-zero sine is needed: a transposed matrix flips the sine's sign. For the
    // point below, y is 2c - 3s - 2, about -1.33; transposed it would be 2c + 3s - 2, about 1.01.
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    // A turn about x (y goes to (0, c, s)), then a move.
    const float m[12] = {1, 0, 0, 0, c, s, 0, -s, c, 5, -2, -20};
    WCW_LoadModelView34(m);
    const float* gl = wcwModelView();
    const float p[3] = {1, 2, 3};
    for (int k = 0; k < 3; ++k) {
        // The engine multiplies a row vector by the matrix, GL a matrix by a column vector. The
        // two transposes cancel, so each engine row becomes one GL column with a fourth element
        // added.
        const float engine = p[0] * m[k] + p[1] * m[3 + k] + p[2] * m[6 + k] + m[9 + k];
        const float viaGl = gl[k] * p[0] + gl[4 + k] * p[1] + gl[8 + k] * p[2] + gl[12 + k];
        EXPECT_NEAR(viaGl, engine, 1e-5f) << "coordinate " << k;
    }
    // The added elements are 0 for the axes and 1 for the position, which leaves a point's w at 1.
    EXPECT_FLOAT_EQ(gl[15], 1.0f);
    EXPECT_FLOAT_EQ(gl[3] + gl[7] + gl[11], 0.0f);
}
