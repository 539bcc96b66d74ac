// Render path and feature detection, limits, the default state, shader folders and reloads,
// and the small frame commands, against faked drivers.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"

#include <cstdlib>
#include <filesystem>

namespace {

using rttest::RecordingGl;

// The faked drivers are lambdas without captures, so what they answer has to come from variables
// with static storage. These keep their value from one test to the next until they are set again.
const char* g_vendor = "";
int g_units = 16;

class Caps : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        // Every string query other than the vendor gets "2.1", the version included.
        rec_.backing.GetString = [](GLenum which) -> const GLubyte* {
            return reinterpret_cast<const GLubyte*>(which == GL_VENDOR ? g_vendor : "2.1");
        };
        // Limits other than the texture image units all read 4, which keeps them defined without a
        // case for each.
        rec_.backing.GetIntegerv = [](GLenum what, GLint* out) {
            *out = what == GL_MAX_TEXTURE_IMAGE_UNITS_ARB ? g_units : 4;
        };
        // Essentials present unless a row says otherwise.
        rec_.backing.ActiveTextureARB = [](GLenum) {};
        // These two entry points do nothing. They exist so that detection finds the multitexture
        // functions as well as the extension name.
        rec_.backing.ClientActiveTextureARB = [](GLenum) {};
    }
};

TEST_F(Caps, RenderPathsOfFakedDrivers) {
    // Each row is one driver: its vendor string, its extensions, the exact set of chip bits
    // expected and whether the GeForce FX message is printed. The first row lists
    // GL_ARB_fragment_program and still expects no kRdrChipArbFp, which is what the message is
    // about.
    struct Row {
        const char* vendor;
        std::set<std::string> extensions;
        uint32_t chip;
        bool message;
    } rows[] = {
        // A GeForce FX: register combiners and vertex program 2, no vertex program 3.
        {"NVIDIA Corporation",
         {"GL_NV_register_combiners", "GL_NV_vertex_program", "GL_NV_vertex_program2", "GL_ARB_vertex_program",
          "GL_ARB_fragment_program", "GL_ARB_shading_language_100", "GL_ARB_shader_objects", "GL_ARB_fragment_shader",
          "GL_ARB_vertex_shader"},
         kRdrChipNv1x | kRdrChipNv3x | kRdrChipArbVp, true},
        {"ATI Technologies Inc.", {"GL_ATI_fragment_shader", "GL_ARB_depth_texture"}, kRdrChipR200 | kRdrChipR300, false},
        {"Mesa/X.org", {"GL_ARB_texture_env_combine"}, kRdrChipTexEnvCombine, false},
        {"Mesa/X.org", {"GL_ARB_vertex_program", "GL_ARB_fragment_program", "GL_EXT_texture_compression_rgtc"},
         kRdrChipArbVp | kRdrChipArbFp | kRdrChipDx10Class, false},
    };
    for (const Row& row : rows) {
        g_vendor = row.vendor;
        rttest::extensions() = row.extensions;
        // The two extensions whose absence would count as a missing essential are added to every
        // row, so the last check of the loop holds and the rows list just what selects the path.
        rttest::extensions().insert({"GL_ARB_multitexture", "GL_ARB_texture_compression"});
        testing::internal::CaptureStdout();
        rtDetectGLCaps();
        std::string out = testing::internal::GetCapturedStdout();
        // The whole mask is compared, so a bit too many fails as well as a missing one.
        EXPECT_EQ(rdr_caps.chip, row.chip) << row.vendor;
        // Comparing the two truth values also catches a message printed for a driver that should
        // not get it.
        EXPECT_EQ(out.find("Disabling ARBFP on GeForce FX") != std::string::npos, row.message) << out;
        EXPECT_EQ(rdr_caps.rdrCapsFlags & kRdrCapsMissingEssential, 0u);
    }
}

TEST_F(Caps, MissingEssentialsAreReportedAndForcedSwitchesSet) {
    // Both switches start at 0 and detection sets them through the pointers in the settings, so
    // they have to live until rtDetectGLCaps has returned.
    int novbos = 0, noPBuffers = 0;
    RtSettings s{};
    s.novbos = &novbos;
    s.noPBuffers = &noPBuffers;
    rtSetSettings(s);
    testing::internal::CaptureStdout();
    rtDetectGLCaps();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Your card or driver doesn't support ARB_multitexture\n"), std::string::npos);
    EXPECT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsMissingEssential);
    EXPECT_EQ(novbos, 1);
    EXPECT_EQ(noPBuffers, 1);
}

TEST_F(Caps, WindowSystemBitsStayClearAndFloatTargetsNeedBothExtensions) {
    // The float texture extension alone must not switch float targets on. The second detection
    // adds the colour buffer extension and nothing else, so the change of the flag comes from that
    // one.
    rttest::extensions() = {"GL_ARB_texture_float"};
    rtDetectGLCaps();
    EXPECT_EQ(rdr_caps.rdrCapsFlags & (kRdrCapsPBuffer | kRdrCapsRenderTexture | kRdrCapsPBufferMultisample), 0u);
    EXPECT_EQ(rdr_caps.rdrCapsFlags & kRdrCapsFloatTargets, 0u);
    rttest::extensions().insert("GL_ARB_color_buffer_float");
    rtDetectGLCaps();
    EXPECT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsFloatTargets);
}

TEST_F(Caps, TextureUnitLimits) {
    // The columns are the units the driver reports, the expected texture units and the expected
    // blend units. Texture units stop at 16 and blend units at 11: a report of 32 gives 16 and 11,
    // while 8 is below both limits and passes unchanged.
    const int rows[][3] = {{32, 16, 11}, {8, 8, 8}, {16, 16, 11}};
    for (const auto& row : rows) {
        g_units = row[0];
        rtDetectGLCaps();
        EXPECT_EQ(rdr_caps.numTexUnits, row[1]);
        EXPECT_EQ(rdr_caps.numBlendUnits, row[2]);
    }
    // The reported number is a global and would otherwise stay at the last row's value for later
    // tests.
    g_units = 16;
}

TEST_F(Caps, FragmentProgramLimitsAreReadOnlyOnTheFragmentProgramPath) {
    // Holds the target of the latest limit query, 0 when there was none. It is static because the
    // fake has no captures, and it is set to 0 separately because a static is initialised just
    // once, even if the test is repeated.
    static GLenum asked = 0;
    asked = 0;
    // Each limit answers with the low byte of its own name, so a mixed-up field shows.
    rec_.backing.GetProgramivARB = [](GLenum target, GLenum what, GLint* out) {
        asked = target;
        *out = GLint(what & 0xff);
    };
    struct Row {
        std::set<std::string> extensions;
        bool read;
    } rows[] = {{{"GL_ARB_vertex_program", "GL_ARB_fragment_program"}, true}, {{"GL_ARB_vertex_program"}, false}};
    g_vendor = "Mesa/X.org";
    // The order of the rows matters: the second follows detection on the fragment program path, so
    // its zeros show that old limits are cleared and not left over.
    for (const Row& row : rows) {
        rttest::extensions() = row.extensions;
        rttest::extensions().insert({"GL_ARB_multitexture", "GL_ARB_texture_compression"});
        rtDetectGLCaps();
        // GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB is 0x88B4, so its field should read 0xB4 = 180, and
        // the one for the env parameters, 0x88B5, should read 181. Two swapped fields would
        // differ. Without fragment programs each limit is 0.
        auto expect = [&row](GLenum name) { return row.read ? int(name & 0xff) : 0; };
        EXPECT_EQ(rdr_caps.maxFpLocalParams, expect(GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB));
        EXPECT_EQ(rdr_caps.maxFpEnvParams, expect(GL_MAX_PROGRAM_ENV_PARAMETERS_ARB));
        EXPECT_EQ(rdr_caps.maxFpNativeAttribs, expect(GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB));
        EXPECT_EQ(rdr_caps.maxFpNativeInstructions, expect(GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB));
        EXPECT_EQ(rdr_caps.maxFpNativeTemporaries, expect(GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB));
        // Shows that the limits were asked of the fragment program target and, for the second row,
        // that no query was made.
        EXPECT_EQ(asked, row.read ? GLenum(GL_FRAGMENT_PROGRAM_ARB) : 0u);
        asked = 0;
    }
}

TEST_F(Caps, ReloadingEveryShaderWaitsForTheRenderersStart) {
    // A static can be used in a lambda without a capture. The assignment after it resets the count
    // when the test runs more than once in a process.
    static int deleted = 0;
    deleted = 0;
    RtHooks hooks;
    hooks.shaderSetsDelete = [] { ++deleted; };
    rtSetHooks(hooks);
    static uint32_t state = 0;
    state = 0;
    RtSettings s{};
    // The settings hold a pointer, so the change of state further down is seen without setting
    // them again.
    s.rendererState = &state;
    rtSetSettings(s);
    rdrCreateQueue(1024);
    rdrSetThreaded(false);
    // With threading off the command has run by the time the call returns, so the count can be
    // checked at once.
    rdrQueue4(RDRCMD_RELOAD_SHADERS, 0);
    EXPECT_EQ(deleted, 0);
    // From here the renderer counts as started, and the same command deletes the shader sets once.
    // The reload refused earlier is not made up for, or the count would be 2.
    state = 1;
    rdrQueue4(RDRCMD_RELOAD_SHADERS, 0);
    EXPECT_EQ(deleted, 1);
}

TEST_F(Caps, ShaderPathsRelativeToTheExecutable) {
    struct Row {
        const char* path;
        const char* folder;
    } rows[] = {{"../shaders", "/g/shaders/"},
                {"./shaders", "/g/bin/shaders/"},
                {"..\\..\\data\\shaders\\", "/data/shaders/"},
                {"/abs/shaders", "/abs/shaders/"}};
    // Relative paths start from the folder of the executable, /g/bin: "../shaders" climbs to
    // /g/shaders/ and "./shaders" stays in /g/bin/shaders/. Backslashes are taken as separators,
    // so "..\..\data\shaders\" climbs twice to /data/shaders/. An absolute path ignores the
    // executable. The result ends in exactly one slash, whether or not the input had one.
    rtSetExecutablePath("/g/bin/game");
    for (const Row& row : rows) {
        rtSetShaderPath(row.path);
        EXPECT_STREQ(rtShaderFolder(), row.folder) << row.path;
    }
}

TEST_F(Caps, TheCacheFolderIsPrivateUnderXdgCache) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("rtcaps-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // A folder left by an earlier run could already hold vtr with other permissions, so the base
    // is removed before the test and again after it.
    fs::remove_all(base);
    setenv("XDG_CACHE_HOME", base.c_str(), 1);
    // A null path selects the cache folder, which is created below XDG_CACHE_HOME. The variable
    // has to be set before this call.
    rtSetShaderPath(nullptr);
    EXPECT_EQ(std::string(rtShaderFolder()), (base / "vtr").string() + "/");
    // The mask keeps the permission bits of owner, group and others. What remains must equal
    // owner_all, that is mode 0700.
    EXPECT_EQ(fs::status(base / "vtr").permissions() & fs::perms::all, fs::perms::owner_all);
    // The environment belongs to the process, so the variable is removed for the tests that
    // follow.
    unsetenv("XDG_CACHE_HOME");
    fs::remove_all(base);
}

TEST_F(Caps, ReloadsTakeOnlyTheirKindOfFile) {
    static int rebuilt = 0, deleted = 0;
    static int mode = 0;
    rebuilt = deleted = 0;
    RtHooks hooks;
    hooks.shaderCacheRebuild = [] { ++rebuilt; };
    hooks.shaderSetsDelete = [] { ++deleted; };
    hooks.shaderMode = [] { return mode; };
    rtSetHooks(hooks);
    // The hook reads mode at each call, so changing the variable is enough to change the shader
    // mode.
    mode = 1;
    // In mode 1 an .fp file is not of the kind in use, and the reload leaves the shader sets
    // alone.
    rtReloadShaderFile("shaders/arb/multi9.fp");
    EXPECT_EQ(deleted, 0);
    testing::internal::CaptureStdout();
    // A shared .cgh file leads to one rebuild of the shader cache and one deletion of the sets.
    rtReloadShaderFile("shaders/cgfx/common.cgh");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(deleted, 1);
    // The extension has to stand at the end of the name: with .bak after it the file is ignored
    // and the count stays at 1.
    rtReloadShaderFile("shaders/cgfx/common.cgh.bak");
    EXPECT_EQ(deleted, 1);
    mode = 0;
}

TEST_F(Caps, DefaultStateGoesThroughTheCache) {
    rdr_caps.numTexUnits = 8;
    rtDefaultGLState();
    EXPECT_EQ(calls(kPlatGl_BlendFunc), 1u);
    EXPECT_EQ(rec_.last(kPlatGl_BlendFunc)->args[0], GL_SRC_ALPHA);
    // Argument 3 of glFrustum is the top edge. The recorder keeps arguments as doubles, so the
    // value is compared exactly.
    EXPECT_EQ(rec_.last(kPlatGl_Frustum)->args[3], 2.7042250633239746);
    EXPECT_EQ(calls(kPlatGl_Color4ub), 1u);
    // The cached projection stays the identity.
    EXPECT_EQ(wcwProjection()[0], 1.0f);
    // Just the recording is cleared, not the cached state, so the second call finds blend function
    // and colour already set and sends neither.
    rec_.clear();
    rtDefaultGLState();
    EXPECT_EQ(calls(kPlatGl_BlendFunc) + calls(kPlatGl_Color4ub), 0u);  // a second time: cached
}

class FrameCmd : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdrCreateQueue(1024);
        rdrSetThreaded(false);
    }
};

TEST_F(FrameCmd, ClearFlags) {
    // Setting the clear colour to black is a separate request from clearing: glClear is still
    // called, but with an empty mask.
    rdrQueue4(RDRCMD_CLEAR, kRtClearSetBlack);
    EXPECT_EQ(calls(kPlatGl_ClearColor), 1u);
    EXPECT_EQ(rec_.last(kPlatGl_Clear)->args[0], 0.0);
    rdrQueue4(RDRCMD_CLEAR, 0x12);
    EXPECT_EQ(rec_.last(kPlatGl_ClearDepth)->args[0], 0.0);
    // The mask equals the depth bit alone, so this value clears no colour, and the depth it clears
    // to is 0.
    EXPECT_EQ(rec_.last(kPlatGl_Clear)->args[0], GL_DEPTH_BUFFER_BIT);
}

TEST_F(FrameCmd, FogStartBeyondAMillionSwitchesFogOff) {
    // A start of 2000000 is past the limit and switches fog off. Exactly 1000000 still leaves it
    // on, so the comparison is strict.
    RtFogCmd fog{2000000.0f, 2000100.0f, 0, 0, 0, 0};
    rdrQueue(RDRCMD_SET_FOG, &fog, sizeof fog);
    EXPECT_EQ(wcwCurrentFog()->enabled, 0);
    fog.start = 1000000.0f;
    rdrQueue(RDRCMD_SET_FOG, &fog, sizeof fog);
    EXPECT_EQ(wcwCurrentFog()->enabled, 1);
}

TEST_F(FrameCmd, ViewportScissorClipPlanesAndColourMask) {
    RtViewportCmd v{0, 0, 64, 32, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &v, sizeof v);
    // The last field of the viewport command is 0 here, and the scissor test ends up disabled.
    EXPECT_EQ(rec_.last(kPlatGl_Disable)->args[0], GL_SCISSOR_TEST);
    EXPECT_EQ(rtState().viewportWidth, 64);
    RtClipPlanesCmd planes{9, {{0, 1, 0, 0}}};
    rdrQueue(RDRCMD_SET_CLIP_PLANES, &planes, sizeof planes);
    // The command asks for 9 planes, yet the count that reaches the cache is 1.
    EXPECT_EQ(wcwClipPlaneCount(), 1);
    // The argument works the opposite way to glColorMask: 1 stops colour writes and sets bit 0x100
    // of the lighting flags, 0 lets colours through again.
    rdrQueue4(RDRCMD_COLOR_MASK, 1);
    EXPECT_EQ(rec_.last(kPlatGl_ColorMask)->args[0], 0.0);
    EXPECT_TRUE(rtState().lightingFlags & 0x100);
    rdrQueue4(RDRCMD_COLOR_MASK, 0);
    EXPECT_EQ(rec_.last(kPlatGl_ColorMask)->args[0], 1.0);
}

TEST_F(FrameCmd, ThreeDLinesDrawWithoutFogTowardsTheCameraAndAskForFogAgain) {
    // Both starting states are tried because the cached fog state changes which GL calls are made:
    // when fog is already off, no glDisable is sent.
    for (int fogBefore : {1, 0}) {
        WCW_EnableFog(fogBefore);
        rec_.clear();
        // The camera stands at the origin: one end is on it, the other 5 units in front.
        RtDebugPrimitive line{0, 0, 0, 0, 0, -5, 0, 0, 0, 0xffffffff, 0xff00ff00, 0, 0, 2};
        rdrQueue(RDRCMD_DRAW_LINE_3D, &line, sizeof line);
        std::vector<int> order;
        std::vector<std::vector<double>> vertices;
        for (const PlatGlCall& c : rec_.calls) {
            // Enable and disable calls for anything but fog are left out, so the order shows where
            // the line's drawing lies between the fog changes.
            if ((c.entry == kPlatGl_Enable || c.entry == kPlatGl_Disable) && c.args[0] == GL_FOG) order.push_back(c.entry);
            if (c.entry == kPlatGl_Begin || c.entry == kPlatGl_End) order.push_back(c.entry);
            if (c.entry == kPlatGl_Vertex3f) vertices.push_back({c.args[0], c.args[1], c.args[2]});
        }
        // With fog on before, the sequence is disable, begin, end, enable; with fog off, the first
        // step is missing. The enable comes last in both cases.
        std::vector<int> expected = {kPlatGl_Begin, kPlatGl_End, kPlatGl_Enable};
        if (fogBefore) expected.insert(expected.begin(), kPlatGl_Disable);
        EXPECT_EQ(order, expected) << "fog before " << fogBefore;
        EXPECT_EQ(wcwCurrentFog()->enabled, 1);
        EXPECT_EQ(wcwCurrentFog()->depth, 0);
        ASSERT_EQ(vertices.size(), 2u);
        EXPECT_EQ(vertices[0], (std::vector<double>{0, 0, 0}));  // on the camera: moved by zero
        // The point moves one hundredth of the way to the camera: -5 * 0.99 = -4.95. The tolerance
        // allows for the rounding of the float arithmetic.
        EXPECT_NEAR(vertices[1][2], -4.95, 1e-6);
        EXPECT_EQ(rec_.last(kPlatGl_LineWidth)->args[0], 2.0);
    }
}

// A multisampled target's level holds (x + width) x (y + height) pixels: it is read into
// scratch memory and only the rectangle reaches the caller's buffer.
TEST_F(FrameCmd, AMultisampledReadBackFillsOnlyTheRectangle) {
    // Carries the width of the level from the TexImage2D fake to the GetTexImage fake, which needs
    // it to place its rows.
    static int levelWidth = 0;
    rec_.backing.TexImage2D = [](GLenum, GLint, GLint, GLsizei w, GLsizei, GLint, GLenum, GLenum, const void*) {
        levelWidth = w;
    };
    rec_.backing.GetTexImage = [](GLenum, GLint, GLenum, GLenum, void* out) {
        auto* px = static_cast<uint32_t*>(out);
        // Six rows are filled, the 4 + 2 that the command below needs. Each pixel encodes its
        // position as y * 100 + x, so the output tells where it was read.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < levelWidth; ++x) px[y * levelWidth + x] = uint32_t(y * 100 + x);
    };
    RtReadTarget target{4, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr};
    rtSetReadTarget(&target);
    std::vector<uint32_t> out(3 * 2 + 1, 0xdeadbeef);  // one guard word past the rectangle
    // The rectangle starts at x = 2, y = 4 and is 3 wide and 2 high, so the level is 5 pixels
    // wide. The first pixel copied is 4 * 100 + 2 = 402 and the second row starts at 502.
    RtReadFrameBufferCmd c{2, 4, 3, 2, out.data(), kRtReadRgba};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &c, sizeof c);
    // The read target is a local variable known to the renderer by its address, so it is taken
    // back before it goes out of scope.
    rtSetReadTarget(nullptr);
    EXPECT_EQ(out, (std::vector<uint32_t>{402, 403, 404, 502, 503, 504, 0xdeadbeef}));
}

}  // namespace
