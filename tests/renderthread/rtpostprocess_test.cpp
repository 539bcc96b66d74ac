// The post-processing chain without a context: which passes and targets a frame's effects run,
// their parameters, the thumbnails, the adaptation's ping-pong, the depth-of-field table's
// rebuilds and the two composites, through the recorded GL calls.
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtpostprocess.h"
#include "renderthread/rtshader.h"
#include "rtfixture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// The recorded GL table takes plain function pointers, so the lambda behind it can capture nothing
// and its values live in a function-local static. A later write to an index replaces the earlier
// one. Since frame() empties the map, count(i) says whether the last frame set parameter i at all.
std::map<unsigned, std::array<float, 4>>& locals() {
    static std::map<unsigned, std::array<float, 4>> values;
    return values;
}

// Static for the same reason as locals(), but frame() does not clear it: only SetUp does, so
// labels from several commands in one test would pile up.
std::vector<std::array<int, 3>>& labels() {
    static std::vector<std::array<int, 3>> rows;  // column, row, first letter
    return rows;
}

class Post : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtPostprocessReset();
        rtPbufferReset();
        locals().clear();
        labels().clear();
        // Framebuffer and renderbuffer names are generated through the same signature as texture
        // names, a count and an array, so the fixture's texture generator serves for all three.
        rec_.backing.GenFramebuffersEXT = rec_.backing.GenTextures;
        rec_.backing.GenRenderbuffersEXT = rec_.backing.GenTextures;
        rec_.backing.CheckFramebufferStatusEXT = [](GLenum) { return GLenum(GL_FRAMEBUFFER_COMPLETE_EXT); };
        rec_.backing.ProgramLocalParameter4fvARB = [](GLenum, GLuint index, const GLfloat* v) {
            locals()[index] = {v[0], v[1], v[2], v[3]};
        };
        rdr_caps.rdrCapsFlags |= kRdrCapsFbo | kRdrCapsNonPow2 | kRdrCapsFloatTargets;
        // The settings hold pointers to the fixture's own members. A test changes thumbnails_ or
        // timeStep_ directly and the next frame sees it, without another rtSetSettings.
        settings_.hdrthumb = &thumbnails_;
        settings_.frameTimeStep = &timeStep_;
        rtSetSettings(settings_);
        // The current hooks are copied, one is replaced and the set is installed again, so the
        // other hooks stay as they were.
        RtHooks hooks = rtHooks();
        hooks.debugText = [](int column, int row, const char* text) {
            labels().push_back({column, row, text[0]});
        };
        rtSetHooks(hooks);
        rtState().renderWidth = 640;
        rtState().renderHeight = 480;
        rtState().defaultTexture = 1;
        rtFeaturesEnabled() = kRtFeatureBloom | kRtFeatureDof | kRtFeatureDesaturate;
        // The odd width makes the rounding visible when the scene is shrunk: 1001 / 2 is not
        // whole, while 600 / 2 is.
        scene_ = makeScene(1001, 600);
        block_ = RtLightingBlock{};
        // These two values are what the tests count on: luminance 4 leads to the tone-map key 0.7,
        // and a bloom scale of 2 to targets half the scene's size.
        block_.luminance = 4;
        block_.bloomScale = 2;
        rec_.clear();
    }
    void TearDown() override {
        rtPostprocessReset();
        // The scene is deleted before the buffer module's state is reset, and the base fixture is
        // taken down last, the reverse of SetUp.
        rtPbufferDelete(&scene_);
        rtPbufferReset();
        RecordingGl::TearDown();
    }
    static PBuffer makeScene(int width, int height) {
        PBuffer t{};
        PBufferRequest r{&t, width, height, kPbFbo | kPbColorTexture | kPbDepthTexture | kPbRenderTexture | kPbAlpha,
                         1, 1, 0, 24, 0, 0, 0};
        rtPbufferInit(&r);
        return t;
    }
    // Runs one frame with the current block_. The lighting command gets a copy, so block_ keeps
    // what the test put in it. The records are cleared after that command, so they hold only what
    // the dispatched command did. The payload is the address of a pointer to the scene, not the
    // scene itself.
    void frame(int command = RDRCMD_POSTPROCESS) {
        RtLightingBlock b = block_;
        rtSetLightingCmd(&b);
        rec_.clear();
        locals().clear();
        PBuffer* p = &scene_;
        rtDispatchCommand(command, &p);
    }
    std::vector<std::string> thumbnailNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < rtThumbnailCount(); ++i) names.push_back(rtThumbnailName(i));
        return names;
    }
    // The entry points and arguments of every call, for comparing two runs (addresses, which
    // point at each run's own copies, left out).
    std::vector<std::vector<double>> trace() const {
        std::vector<std::vector<double>> out;
        for (const PlatGlCall& c : rec_.calls) {
            std::vector<double> row{double(c.entry)};
            // The limit is 2 to the power of 32: every 32-bit argument is kept as it is, and a
            // larger value counts as an address and becomes -1. The slot stays in the row, so the
            // arguments after it keep their positions.
            for (int i = 0; i < c.argc; ++i) row.push_back(c.args[i] > 4294967296.0 ? -1 : c.args[i]);
            out.push_back(row);
        }
        return out;
    }

    RtSettings settings_{};
    int32_t thumbnails_ = 0;
    float timeStep_ = 1;
    PBuffer scene_{};
    RtLightingBlock block_{};
};

// All three feature bits are on from SetUp, but no value gives them work, so the chain must issue
// the very calls of the plain scaled draw. The same reset comes before each run so that both
// traces start from the same point.
TEST_F(Post, WithNothingToDoTheChainIsTheScaledScene) {
    block_.bloomWeight = block_.tonemapWeight = 0;  // "BLOOM" is on, but nothing to bloom
    block_.desaturation = 0.0005f;                   // below the threshold
    wcwResetAll();
    frame();
    const auto chain = trace();
    // A width of 0 means the glow target was never created.
    EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, 0);
    wcwResetAll();
    frame(RDRCMD_RENDER_SCALED);
    EXPECT_EQ(trace(), chain);
}

TEST_F(Post, EachEffectRunsItsPassesWithItsParameters) {
    struct Case {
        const char* what;
        float bloom, tonemap, farBlur, desaturation;
        bool luminance, blur, dof, desaturate;
    };
    const Case cases[] = {
        {"bloom", 0.5f, 0, 0, 0, true, true, false, false},
        {"tone mapping alone", 0, 0.3f, 0, 0, true, true, false, false},
        {"depth of field", 0, 0, 0.8f, 0, false, true, true, false},
        {"desaturation -0.002", 0, 0, 0, -0.002f, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Each row starts without targets or adaptation left over from the row before.
        rtPostprocessReset();
        block_.bloomWeight = c.bloom;
        block_.tonemapWeight = c.tonemap;
        // The focus distance is set in every row, but alone it turns nothing on: the rows with a
        // far blur of 0 expect no depth-of-field parameters.
        block_.dofFocusDistance = 50;
        block_.dofFarBlur = c.farBlur;
        block_.desaturation = c.desaturation;
        frame();
        // The shrunk targets are expected in every row, also for desaturation, which runs no blur
        // pass.
        EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, 501) << c.what << ": 1001 / 2 rounded up";
        EXPECT_EQ(rtPostTarget(kRtPostGlowA).height, 300) << c.what;
        EXPECT_EQ(locals().count(3) == 1, c.luminance) << c.what << ": the adaptation's time step";
        EXPECT_EQ(locals().count(1) == 1, c.luminance) << c.what << ": the tone-map key";
        EXPECT_EQ(locals().count(0) == 1, c.blur) << c.what << ": shrink and blur steps";
        EXPECT_EQ(locals().count(4) == 1 && locals().count(5) == 1, c.dof) << c.what;
        EXPECT_EQ(locals().count(6) == 1, c.desaturate) << c.what;
        if (c.luminance) {
            EXPECT_FLOAT_EQ(locals()[1][0], 0.7f) << "exposure 4 gives the highest key";
            EXPECT_FLOAT_EQ(locals()[1][1], c.tonemap);
            EXPECT_FLOAT_EQ(locals()[1][2], c.bloom);
        }
        if (c.dof) {
            // A far distance of 0 is replaced by four times the focus distance: 4 * 50 = 200.
            EXPECT_FLOAT_EQ(locals()[4][1], 200) << "far 0 and focus 50: the table ends at 200";
        }
        if (c.desaturate) {
            EXPECT_FLOAT_EQ(locals()[6][0], c.desaturation);
        }
    }
}

TEST_F(Post, TargetsFollowTheSceneAndTheFloatingPointChoices) {
    block_.bloomWeight = 1;
    rtFeaturesEnabled() |= kRtFeatureFpRender;
    frame();
    const PBuffer& glowA = rtPostTarget(kRtPostGlowA);
    EXPECT_TRUE(glowA.flags & kPbFbo);
    EXPECT_TRUE(glowA.state & kPbStateFloat) << "FPRENDER makes the glow targets floating point";
    EXPECT_FALSE(rtPostTarget(kRtPostBlurred).state & kPbStateFloat) << "never the blurred one";
    EXPECT_TRUE(rtPostTarget(kRtPostLuminance2).state & kPbStateFloat);
    EXPECT_FALSE(rtPostTarget(kRtPostLuminance4).state & kPbStateFloat);
    EXPECT_EQ(rtPostTarget(kRtPostLuminance64).width, 64);
    EXPECT_EQ(rtPostTarget(kRtPostAdaptedB).width, 2);
    // The count is taken after the first frame, so a second frame with the same scene and scale
    // must leave it unchanged.
    const int made = rtPbufferCreations();
    frame();
    EXPECT_EQ(rtPbufferCreations(), made) << "the same scene keeps its targets";
    block_.bloomScale = 4;
    frame();
    // 1001 / 4 = 250.25, rounded up to 251. The luminance and adapted images do not depend on the
    // bloom scale and are kept, so three creations are added.
    EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, 251) << "blur size 4 shrinks by 4";
    EXPECT_EQ(rtPbufferCreations(), made + 3) << "the shrunk size changed: only glow A, B and blurred";
}

TEST_F(Post, TheEyeAdaptsFromOneImageIntoTheOtherEachFrame) {
    block_.bloomWeight = 1;
    timeStep_ = 45;
    frame();
    EXPECT_EQ(rtPostPreviousAdapted(), kRtPostAdaptedB);
    // The step of 45 is above the cap, so the parameter holds 30. The second frame then has to
    // swap the images back.
    EXPECT_FLOAT_EQ(locals()[3][0], 30) << "a time step above a second counts as one";
    frame();
    EXPECT_EQ(rtPostPreviousAdapted(), kRtPostAdaptedA);
}

// The blur passes push "blending off"; left on the 16-level stack every frame, later pushes
// (the composites' additive blending among them) would be dropped once it is full.
TEST_F(Post, FramesLeaveTheBlendStackAsTheyFoundIt) {
    block_.bloomWeight = 1;
    // Twenty frames are more than the stack's 16 levels, so even one push left behind per frame
    // would fill it before the composite below runs.
    for (int i = 0; i < 20; ++i) frame();
    RtCompositeCmd c{};
    c.a = c.b = RtCompositeBlock{7, 0, 0, 8, 8, 8, 8};
    rec_.clear();
    rtDispatchCommand(RDRCMD_POSTPROCESS_DRAW_LAYER, &c);
    bool added = false;
    for (const PlatGlCall& call : rec_.calls)
        added |= call.entry == kPlatGl_BlendFunc && call.args[0] == GL_ONE && call.args[1] == GL_ONE;
    EXPECT_TRUE(added);
}

TEST_F(Post, TheDepthOfFieldTableIsRebuiltOnlyPastItsThresholds) {
    block_.dofFocusDistance = 50;
    block_.dofFarDistance = 300;
    block_.dofFarBlur = 0.8f;
    frame();
    // frame() clears the record first, so each count here is for a single frame.
    EXPECT_EQ(calls(kPlatGl_TexImage1D), 1u);
    EXPECT_NE(rtPostDofTexture(), 0u);
    block_.dofFarDistance = 319;
    frame();
    EXPECT_EQ(calls(kPlatGl_TexImage1D), 0u) << "19 is within the far distance's threshold";
    // The frame at 319 rebuilt nothing, so the table still stands for 300 and 340 is compared with
    // that.
    block_.dofFarDistance = 340;
    frame();
    EXPECT_EQ(calls(kPlatGl_TexImage1D), 1u) << "21 beyond the last build";
}

TEST_F(Post, ThumbnailsComeInPassOrderAndTheirCommandDrawsAndDropsThem) {
    thumbnails_ = 1;
    block_.bloomWeight = 1;
    block_.dofFocusDistance = 50;
    block_.dofFarBlur = 0.8f;
    frame();
    const std::vector<std::string> want = {"Color",      "Depth",      "shrink",     "sampleLog1", "sampleLog2",
                                           "sampleLog3", "sampleLog4", "lightAdapt", "doBlur1"};
    EXPECT_EQ(thumbnailNames(), want);
    // A second frame must give the same nine names, not eighteen.
    frame();
    EXPECT_EQ(thumbnailNames(), want) << "the last frame's are dropped first";
    rec_.clear();
    rtDispatchCommand(RDRCMD_HDR_THUMBNAILS, nullptr);
    EXPECT_EQ(rtThumbnailCount(), 0);
    // One texture is deleted for each thumbnail, so none outlives the command that draws them.
    EXPECT_EQ(calls(kPlatGl_DeleteTextures), want.size());
    ASSERT_EQ(labels().size(), want.size());
    // Side by side 136 pixels apart, labelled just above them.
    EXPECT_EQ(labels()[0], (std::array<int, 3>{1, 42, 'C'}));
    // The third thumbnail lies 2 * 136 = 272 pixels to the right of the first. Text columns are 8
    // pixels wide, so its label starts 34 columns further on, at 35.
    EXPECT_EQ(labels()[2], (std::array<int, 3>{35, 42, 's'}));
    thumbnails_ = 0;
    frame();
    EXPECT_EQ(rtThumbnailCount(), 0);
}

// The quads' corners: vertex positions and unit-0 coordinates, in drawing order.
struct Corner {
    double x, y, s, t;
};
// GL keeps the current texture coordinate until it is set again, so the last unit-0 pair is
// carried to each vertex that follows. Coordinates for other units are passed over.
std::vector<Corner> corners(const PlatGlRecorder& rec) {
    std::vector<Corner> out;
    double s = 0, t = 0;
    for (const PlatGlCall& c : rec.calls) {
        if (c.entry == kPlatGl_MultiTexCoord2fARB && c.args[0] == GL_TEXTURE0_ARB) {
            s = c.args[1];
            t = c.args[2];
        } else if (c.entry == kPlatGl_Vertex2f) {
            out.push_back({c.args[0], c.args[1], s, t});
        }
    }
    return out;
}

TEST_F(Post, CompositesAddTheSecondTextureOrMultiplyItOverTheFirst) {
    RtCompositeCmd c{};
    // The fields are texture, x, y, width, height and the texture's full width and height.
    c.a = RtCompositeBlock{7, 10, 20, 64, 32, 128, 64};
    c.b = RtCompositeBlock{8, 0, 0, 32, 32, 64, 64};
    rtDispatchCommand(RDRCMD_POSTPROCESS_DRAW_LAYER, &c);
    bool added = false;
    for (const PlatGlCall& call : rec_.calls)
        added |= call.entry == kPlatGl_BlendFunc && call.args[0] == GL_ONE && call.args[1] == GL_ONE;
    EXPECT_TRUE(added);
    std::vector<Corner> q = corners(rec_);
    ASSERT_EQ(q.size(), 8u);
    // Corner 2 is opposite the first: 10 + 64 = 74 and 20 + 32 = 52. Its coordinates are the
    // block's size over the texture's, 64 / 128 and 32 / 64. Corners 4 to 7 belong to the second
    // block.
    EXPECT_EQ(q[2].x, 74);
    EXPECT_EQ(q[2].y, 52);
    EXPECT_EQ(q[2].s, 0.5);
    EXPECT_EQ(q[2].t, 0.5);
    EXPECT_EQ(q[6].s, 0.5) << "B over its own part of its texture";

    rec_.clear();
    rtDispatchCommand(RDRCMD_POSTPROCESS_DRAW_LAYER_2, &c);
    q = corners(rec_);
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[0].x, 0) << "A at the origin";
    // Here the block's position moves into the texture instead of the screen: s starts at 10 / 128
    // and t ends at (20 + 32) / 64.
    EXPECT_EQ(q[0].s, 10.0 / 128);
    EXPECT_EQ(q[2].x, 64);
    EXPECT_EQ(q[2].t, 52.0 / 64);
    // The second block multiplies: GL_DST_COLOR, GL_ZERO, set before its quad.
    std::size_t multiply = 0, secondQuad = 0, vertices = 0;
    for (std::size_t i = 0; i < rec_.calls.size(); ++i) {
        const PlatGlCall& call = rec_.calls[i];
        if (call.entry == kPlatGl_BlendFunc && call.args[0] == GL_DST_COLOR && call.args[1] == GL_ZERO) multiply = i;
        // The count goes up only on vertex calls, because && stops before it otherwise. The fifth
        // vertex is the first corner of the second quad.
        if (call.entry == kPlatGl_Vertex2f && ++vertices == 5) secondQuad = i;
    }
    // Index 0 also stands for "not found", so this check must hold before the order below means
    // anything.
    EXPECT_GT(multiply, 0u);
    EXPECT_LT(multiply, secondQuad);
}

}  // namespace
