// Ambient occlusion's commands without a context: the buffers render command 94 makes (sizes,
// formats, when it makes them again, what a failed search leaves), the passes of command 95 with
// the game's "ssao" effect, the depth dumps, and the feature demonstration.
#include "platform/media/cgeffect.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtssao.h"
#include "renderthread/rttweak.h"
#include "shaderfixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Texture names handed out by the fake GenTextures and not yet deleted. The set sits behind a
// function so that the lambdas in SetUp, which capture nothing, can reach it.
std::set<GLuint>& liveTextures() {
    static std::set<GLuint> names;
    return names;
}

// What the fake CheckFramebufferStatusEXT answers. A test assigns through the returned reference
// to make each candidate combination fail, and SetUp puts the complete status back.
GLenum& fboStatus() {
    static GLenum status = GL_FRAMEBUFFER_COMPLETE_EXT;
    return status;
}

class Ssao : public rttest::ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // The occlusion and tweak modules keep their state outside the fixture, so what an earlier
        // test left has to go before the new settings are handed over.
        rtSsaoReset();
        tweakReset();
        liveTextures().clear();
        fboStatus() = GL_FRAMEBUFFER_COMPLETE_EXT;
        rec_.backing.GenTextures = [](GLsizei n, GLuint* out) {
            // The counter is static and is not rewound between tests, so a name from an earlier
            // test cannot be mistaken for one made in this test.
            static GLuint next = 1000;
            for (GLsizei i = 0; i < n; ++i) liveTextures().insert(out[i] = next++);
        };
        rec_.backing.DeleteTextures = [](GLsizei n, const GLuint* names) {
            for (GLsizei i = 0; i < n; ++i) liveTextures().erase(names[i]);
        };
        // Frame buffers and renderbuffers borrow the query generator, which has the same shape: a
        // count and an array to fill with names.
        rec_.backing.GenFramebuffersEXT = rec_.backing.GenQueriesARB;
        rec_.backing.GenRenderbuffersEXT = rec_.backing.GenQueriesARB;
        rec_.backing.CheckFramebufferStatusEXT = [](GLenum) { return fboStatus(); };
        // The cases use sizes such as 640 x 300 and 800 x 600, which are not powers of two, and
        // draw into frame buffer objects.
        rdr_caps.rdrCapsFlags |= kRdrCapsFbo | kRdrCapsNonPow2;
        // The settings hold pointers to the fixture's members, so a test can change a value
        // between commands and can also see what the render code writes back, such as the strength
        // after a failed search.
        settings_.ambientStrength = &strengthSetting_;
        settings_.newFeatureToggle = &toggle_;
        settings_.forceCubeFace = &cubeFace_;
        settings_.frameTime = &frameTime_;
        settings_.renderdump = &renderdump_;
        rtSetSettings(settings_);
        // Bloom is allowed as well, so that the failure test can tell clearing the ambient bit
        // from clearing the whole mask.
        rtFeaturesAllowed() = kRtFeatureAmbient | kRtFeatureBloom;
        rtState().renderWidth = 1024;
        rtState().renderHeight = 768;
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");  // the game's "ssao" effect
    }
    void TearDown() override {
        // The buffers are freed before the module forgets them, and both happen before the base
        // class takes its own setup down.
        rtSsaoFree();
        rtSsaoReset();
        tweakReset();
        cgfxDestroyAll();
        ShaderTest::TearDown();
    }
    // Sends the settings command with post power 1. The int arguments are narrowed to single
    // bytes, so they have to stay within 0 to 255.
    void setup(int width, int height, int strength, int fs, int fb, int fd, int blur = 0) {
        RtSsaoSettingsCmd s{width, height, 1.0f, uint8_t(strength), uint8_t(fs), uint8_t(fb), uint8_t(fd),
                            uint8_t(blur), {}};
        rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION, &s);
    }
    // The colour textures attached to the occlusion's frame buffer, in order.
    std::vector<GLuint> colourAttachments() const {
        // Reads the recorded calls since the last clear, where argument 1 is the attachment point
        // and argument 3 the texture. Repeats are kept, so the length of the result counts the
        // passes and not the distinct textures.
        std::vector<GLuint> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_FramebufferTexture2DEXT && c.args[1] == GL_COLOR_ATTACHMENT0_EXT)
                out.push_back(GLuint(c.args[3]));
        return out;
    }
    // The sizes given to new textures of the internal format (the 1 x 1 black and white left out).
    std::set<std::pair<int, int>> sizesOf(GLint format) const {
        // Arguments 2, 3 and 4 of TexImage2D are the internal format, width and height. Being a
        // set, it holds one entry for several images of equal size.
        std::set<std::pair<int, int>> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_TexImage2D && c.args[2] == format && c.args[3] > 1)
                out.insert({int(c.args[3]), int(c.args[4])});
        return out;
    }

    RtSettings settings_{};
    int strengthSetting_ = 3;
    // The cube face starts at 5, not 0, so that the demonstration holding it at 0 and giving it
    // back later are two visible changes.
    int32_t toggle_ = 0, cubeFace_ = 5, renderdump_ = 0;
    // Frame time in thirtieths of a second: 15 is half a second, which moves a wipe by 25.
    float frameTime_ = 15;
};

// The draw command follows although no buffers exist, so this also covers drawing before anything
// was made.
TEST_F(Ssao, AFirstCommandWithStrengthZeroMakesNothing) {
    setup(1024, 768, 0, 2, 2, 4);
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    EXPECT_EQ(calls(kPlatGl_GenTextures), 0u);
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), 0u);
    EXPECT_FALSE(rtSsaoFacts().made);
}

TEST_F(Ssao, TheBuffersFollowTheScreenTheFactorsAndTheStrength) {
    // The first line of members is what the command carries, the rest is what the buffer facts
    // must report for it.
    struct Case {
        int width, height, strength, fs, fb, fd;
        int ssaoWidth, ssaoHeight, depthFactor, reducedWidth;
        GLint color;
        int samples;
    };
    // The first two rows ask for the same factors. At 1024 x 768 the occlusion image is halved to
    // 512 x 384 and the depth factor ends as 2, giving a reduced width of 1024 / 2 = 512. At 640 x
    // 300 with strength 1 everything stays at full size.
    const Case cases[] = {
        {1024, 768, 2, 2, 2, 4, 512, 384, 2, 512, GL_LUMINANCE8, 32},
        {640, 300, 1, 2, 2, 4, 640, 300, 1, 640, GL_LUMINANCE8, 16},
        {1024, 768, 4, 2, 2, 4, 512, 384, 2, 512, GL_RGB8, 64},  // fake irradiance: colour formats only
    };
    for (const Case& c : cases) {
        // Buffers and facts are dropped before each row, otherwise a row could pass on what the
        // row before it made.
        rtSsaoFree();
        rtSsaoReset();
        rec_.clear();
        // The search reports the combination it settled on by printing, so standard output is part
        // of what is checked.
        testing::internal::CaptureStdout();
        setup(c.width, c.height, c.strength, c.fs, c.fb, c.fd);
        const std::string out = testing::internal::GetCapturedStdout();
        const SsaoBufferFacts f = rtSsaoFacts();
        ASSERT_TRUE(f.made) << c.width << " " << out;
        EXPECT_EQ(f.sizes.ssaoWidth, c.ssaoWidth) << c.width;
        EXPECT_EQ(f.sizes.ssaoHeight, c.ssaoHeight) << c.width;
        EXPECT_EQ(f.sizes.depthFactor, c.depthFactor) << c.width;
        EXPECT_EQ(f.colorFormat, uint32_t(c.color)) << c.width;
        EXPECT_EQ(f.depthFormat, uint32_t(GL_DEPTH_COMPONENT16)) << c.width;
        EXPECT_EQ(f.sampleCount, c.samples);
        // The kernel is a flat list of x, y, z: 16 samples are 48 floats, 32 are 96 and 64 are
        // 192.
        EXPECT_EQ(rtSsaoKernel().size(), std::size_t(c.samples) * 3);
        EXPECT_EQ(sizesOf(c.color), (std::set<std::pair<int, int>>{{c.ssaoWidth, c.ssaoHeight}}))
            << "occlusion, blurred and intermediate at the occlusion size here";
        if (c.depthFactor > 1) {
            EXPECT_EQ(f.sizes.reducedWidth, c.reducedWidth);
            EXPECT_EQ(f.reducedDepthFormat, uint32_t(GL_DEPTH_COMPONENT24));
            // The message prints the GL enums in hexadecimal: 0x8051 is GL_RGB8 and 0x81a6 is
            // GL_DEPTH_COMPONENT24, the depth format checked just above.
            EXPECT_NE(out.find("Found a valid rendertarget combination for the reduced buffers (color: 0x8051 / "
                               "depth: 0x81a6)"),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(out.find("reduced buffers"), std::string::npos) << "no reduction: no reduced buffers";
        }
        if (c.strength == 4) {
            for (GLint single : {GL_LUMINANCE8, GL_INTENSITY8, GL_LUMINANCE16})
                EXPECT_TRUE(sizesOf(single).empty()) << "strength 4 tries no single-channel format";
        }
        EXPECT_TRUE(f.effectLoaded) << out;
    }
}

TEST_F(Ssao, OnlyAChangeOfWhatTheBuffersWereMadeForMakesThemAgain) {
    setup(1024, 768, 2, 2, 2, 4);
    // The record is not cleared in this test, so later counts are compared with this one: equal
    // means the buffers were kept, greater means they were made again.
    const uint64_t made = calls(kPlatGl_GenFramebuffersEXT);
    RtSsaoSettingsCmd s{1024, 768, 3.0f, 2, 2, 2, 4, 5, {}};
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION, &s);  // another post power and blur type
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), made);
    setup(1024, 768, 3, 2, 2, 4);  // more samples: a new kernel, the same buffers
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), made);
    EXPECT_EQ(rtSsaoKernel().size(), 64u * 3);
    setup(1280, 1024, 3, 2, 2, 4);
    EXPECT_GT(calls(kPlatGl_GenFramebuffersEXT), made);
    // Strength 0 frees everything and gives the scene its fog back.
    setup(0, 0, 0, 2, 2, 4);
    EXPECT_FALSE(rtSsaoFacts().made);
    std::set<GLuint> left = liveTextures();
    EXPECT_EQ(left.size(), 1u) << "only the random vectors stay with the effect";
    EXPECT_EQ(wcwCurrentFog()->forcedOff, 0);
}

TEST_F(Ssao, NoCompleteCombinationSwitchesAmbientOcclusionOffForGood) {
    fboStatus() = GL_FRAMEBUFFER_UNSUPPORTED_EXT;
    // With texture rectangles on offer the search gets a second round after the first fails, which
    // is why both messages are expected before the final one.
    rdr_caps.rdrCapsFlags |= kRdrCapsTexRect;
    testing::internal::CaptureStdout();
    setup(1024, 768, 2, 2, 2, 4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not find a valid rendertarget combination for the ssao buffers\n"), std::string::npos);
    EXPECT_NE(out.find("initFbos failed, trying ARB_texture_rectangle\n"), std::string::npos);
    EXPECT_NE(out.find("initFbos failed, disabling SSAO\n"), std::string::npos);
    // The failure is written through the settings pointer and takes the ambient bit out of the
    // allowed features, leaving bloom alone.
    EXPECT_EQ(strengthSetting_, 0);
    EXPECT_EQ(rtFeaturesAllowed(), uint32_t(kRtFeatureBloom));
    EXPECT_FALSE(rtSsaoFacts().made);
    EXPECT_EQ(rtSsaoFacts().strength, 0);
    EXPECT_TRUE(liveTextures().empty()) << "no candidate is left behind";
    rec_.clear();
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    EXPECT_EQ(calls(kPlatGl_FramebufferTexture2DEXT), 0u) << "nothing is drawn";
}

TEST_F(Ssao, TheBlurRunsOnceOrThroughTheIntermediateImage) {
    struct Case {
        int blur, fd;
        // A pass shows up as one colour attachment. Blur 1 adds one pass and blur 2 or 6 adds two,
        // so the last row counts 1 reduction + 1 occlusion + 2 blur = 4.
        int attachments;  // reduction, occlusion, blur passes
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}, {6, 1, 3}, {2, 2, 4}};
    for (const Case& c : cases) {
        setup(800, 600, 2, 1, 1, c.fd, c.blur);
        // Making the buffers can attach textures too; clearing here leaves the draw's own
        // attachments to be counted.
        rec_.clear();
        rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
        const std::vector<GLuint> drawn = colourAttachments();
        EXPECT_EQ(int(drawn.size()), c.attachments) << "blur " << c.blur << " reduction " << c.fd;
        // The composite reads the blurred image only after a blur ran.
        EXPECT_GT(calls(kPlatGl_Begin), 0u);
    }
}

TEST_F(Ssao, RenderdumpWritesBothDepthImagesIntoTheDataFolder) {
    rtSsaoSetDumpFolder(dir_.c_str());
    setup(640, 480, 1, 1, 1, 2);
    // Raised after the buffers exist; the draw sees it through the settings pointer.
    renderdump_ = 1;
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    namespace fs = std::filesystem;
    const fs::path screen = fs::path(dir_) / "ssao_screen_depth.tiff";
    const fs::path reduced = fs::path(dir_) / "ssao_reduced_depth.tiff";
    ASSERT_TRUE(fs::exists(screen));
    ASSERT_TRUE(fs::exists(reduced));
    // Four bytes a pixel set the lower bounds, 1,228,800 for the screen and 307,200 for the halved
    // image, with room for the file's own header. The upper bound on the second file shows that it
    // was not written at screen size.
    EXPECT_GE(fs::file_size(screen), 640u * 480u * 4u);
    EXPECT_GE(fs::file_size(reduced), 320u * 240u * 4u);
    EXPECT_LT(fs::file_size(reduced), 640u * 480u * 4u);
}

TEST_F(Ssao, TheDemonstrationWipesAndHoldsTheCubeFaceWhileTheyMove) {
    // No settings command came first, so the Demo menu has to appear from the draw alone, without
    // any occlusion buffers.
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    TweakMenu* root = tweakRoot();
    ASSERT_NE(root, nullptr);
    bool found = false;
    for (const TweakItem& item : root->items) {
        if (std::strcmp(item.name, "Demo") != 0) continue;
        found = true;
        const TweakMenu* demo = static_cast<const TweakMenu*>(item.value);
        ASSERT_EQ(demo->items.size(), 3u);
        EXPECT_STREQ(demo->items[2].name, "New Features - All");
        EXPECT_EQ(demo->items[2].count, 2);
    }
    EXPECT_TRUE(found);
    // "All" was On: the toggle turns both sides Off and both wipes start toward 100.
    toggle_ = 3;
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    // Back at 0, the toggle request has been used up and does not fire again on the next draw.
    EXPECT_EQ(toggle_, 0);
    EXPECT_EQ(rtSsaoDemoChoices()[0], 0);
    EXPECT_EQ(rtSsaoDemoChoices()[1], 0);
    EXPECT_EQ(rtSsaoDemo().target[0][0], 100);
    EXPECT_EQ(rtSsaoDemo().target[1][0], 100);
    rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);  // 15 thirtieths: 25 a step
    EXPECT_FLOAT_EQ(rtSsaoDemo().current[0][0], 25);
    EXPECT_EQ(cubeFace_, 0) << "held while the wipes move";
    // The wipes go 25, 50, 75, 100 and then stand still. The fourth draw of this loop is the one
    // that finds them stopped and releases the cube face.
    for (int i = 0; i < 4; ++i) rtDispatchCommand(RDRCMD_AMBIENT_OCCLUSION_DRAW, nullptr);
    EXPECT_FLOAT_EQ(rtSsaoDemo().current[1][0], 100);
    EXPECT_EQ(cubeFace_, 5) << "given back once they stop";
}

// The generator written out (state x 214013 + 2531011, the high 15 bits), the unit vectors drawn
// in the ball, pushed apart 100 times and given lengths 0.05 .. 1 over a period of 8.
std::vector<float> referenceKernel(int count) {
    // The seed. The first step gives 35 x 214013 + 2531011 = 10021466, whose high bits are 152.
    uint32_t state = 35;
    auto uniform = [&state] {
        state = state * 214013u + 2531011u;
        // Maps 0 to 32767 onto -1 to 1: the first draw of 152 becomes about -0.9907.
        return float((state >> 16) & 0x7fff) * 2.0f / 32767.0f - 1.0f;
    };
    std::vector<std::array<float, 3>> p(static_cast<std::size_t>(count));
    for (auto& v : p) {
        float l2;
        // A point outside the unit ball is thrown away, but its three draws stay spent, so the
        // acceptance test decides which numbers all later points get. Length zero is refused
        // because the next step divides by it.
        do {
            for (float& c : v) c = uniform();
            l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        } while (!(l2 > 0 && l2 <= 1));
        const float l = std::sqrt(l2);
        for (float& c : v) c /= l;
    }
    // Points move in place: a later point is pushed by the earlier ones where they already stand
    // in this round. Updating from a copy would give another table.
    for (int it = 0; it < 100; ++it)
        for (auto& a : p) {
            for (const auto& b : p) {
                // A point is not pushed by itself or by one at the same position, where the
                // squared distance is zero.
                if (&a == &b || (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])) continue;
                const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
                const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // The push is half the inverse distance: two points 2 apart move the current one
                // by 0.25.
                for (int k = 0; k < 3; ++k) a[k] += 0.5f * d[k] / dd;
            }
            const float l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            if (l > 0)
                for (float& c : a) c /= l;
        }
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        // Index 0 gives 0.05, index 3 about 0.457 and index 7 gives 1; index 8 starts again at
        // 0.05.
        const float length = 0.05f + 0.95f * float(i % 8) / 7.0f;
        for (float c : p[std::size_t(i)]) out.push_back(c * length);
    }
    return out;
}

TEST_F(Ssao, TheKernelIsTheTableOfTheLibraryGenerator) {
    for (int count : {16, 32}) {
        const std::vector<float> want = referenceKernel(count);
        const std::vector<float> have = rtSsaoMakeSampleKernel(count);
        ASSERT_EQ(have.size(), want.size());
        // A hundred rounds of float arithmetic pile up rounding differences, so the comparison
        // allows 1e-4 instead of asking for equal bits.
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(have[i], want[i], 1e-4f) << count << " " << i;
    }
}

}  // namespace
