// The shader trees on the driver: every assembly program of the game builds, and a program the
// driver refuses is reported with the driver's line and column and replaced.
#include "platform/media/cgeffect.h"
#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Loads shader programs on the test's own thread and checks what the driver made of them. Loader
// messages go to stdout, so tests capture it around a load, then look at the slots or draw and
// read pixels back.
class ShaderGl : public vtrtest::GlFixture {
protected:
    ShaderGl() { threaded_ = false; }  // this thread owns the context and loads programs itself
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        // The settings keep the address of ready_, so the member must outlive their use.
        settings_.rendererState = &ready_;
        rtSetSettings(settings_);
        // Works on a copy of the installed hooks and puts it back, so the hooks that the shader
        // code does not replace stay as they were.
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        rtSetHooks(hooks);
        rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
        rtFeaturesAllowed() = rtFeaturesEnabled() = 0x1ffff;
    }
    // The shader state is dropped before the base class takes down what the programs were built
    // in.
    void TearDown() override {
        rtShaderSetsReset();
        rtShaderReset();
        GlFixture::TearDown();
    }
    RtSettings settings_{};
    uint32_t ready_ = 1;
};

TEST_F(ShaderGl, EveryAssemblyProgramOfTheGameBuilds) {
    VTR_SKIP_WITHOUT_GL();
    // Program names such as shaders/arb/bad.fp are appended to this path, so it has to end in a
    // slash.
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    testing::internal::CaptureStdout();
    // Mode 0 is the assembly tree and mode 1 the Cg tree. Switching the mode loads the tree's
    // programs, hence the capture around it.
    rdrQueue4(RDRCMD_SET_SHADER_MODE, 0);
    rdrQueueFlush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
    // The mask still has all 17 bits that SetUp() gave it, so loading took no feature away. The
    // slot checks below show that programs were made, which a missing error message alone would
    // not.
    EXPECT_EQ(rtFeaturesAllowed(), 0x1ffffu);
    EXPECT_TRUE(rtShaderSlots().fragmentMade);
    EXPECT_NE(rtShaderSlots().vertex[8], 0u);
}

TEST_F(ShaderGl, TheDriversRefusalIsShownAtItsLineAndColumn) {
    VTR_SKIP_WITHOUT_GL();
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directories.
    const fs::path root = fs::temp_directory_path() / ("vtr-shader-gl-" + std::to_string(getpid()));
    fs::create_directories(root / "shaders/arb");
    // The third line uses an undeclared name, which the driver must refuse. The stream is a
    // temporary, so the file is closed and complete at the end of this statement, before it is
    // loaded.
    std::ofstream(root / "shaders/arb/bad.fp") << "!!ARBfp1.0\nTEMP a;\nMOV a, nothing;\nEND\n";
    // The shader path is about to point at the temporary tree, so the program that replaces a
    // refused one has to be there as well.
    fs::copy_file(VTR_SOURCE_DIR "/data/shaders/arb/error.fp", root / "shaders/arb/error.fp");
    rtSetShaderPath((root.string() + "/").c_str());
    uint32_t name = 0;
    rtGenProgramName(0, &name);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadProgramARB(kShaderKindFragment, "shaders/arb/bad.fp", GL_FRAGMENT_PROGRAM_ARB, name));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shader Compilation failure in shaders/arb/bad.fp"), std::string::npos) << out;
    // The line is fixed by the source above, but the column is left open because drivers may point
    // at different places in the same statement.
    EXPECT_NE(out.find("line 3, column "), std::string::npos) << out;
    EXPECT_NE(out.find("MOV a, nothing;\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ^\r\n"), std::string::npos) << out;
    // The checks above are EXPECTs and do not leave the test, so a failed one still gets its
    // directory removed.
    fs::remove_all(root);
}

// The lit draw type's vertex program in both trees does GL's lighting: a face turned from the
// light keeps the ambient and its alpha (the alpha test must not drop it), and normals are turned
// into view space, where the light is, before they meet it.
TEST_F(ShaderGl, TheLitVertexProgramLightsLikeTheFixedPipeline) {
    VTR_SKIP_WITHOUT_GL();
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    const PlatGlApi& gl = platGl();
    // Two quads facing the viewer, turned a quarter about the view axis: the model's x becomes
    // view-space up, so the upper quad's normal (1, 0, 0) points at the light and the lower
    // quad's (-1, 0, 0) away from it. A model-space dot product would light neither.
    const float positions[] = {0.1f,  -0.9f, 0, 0.9f,  -0.9f, 0, 0.9f,  0.9f, 0, 0.1f,  0.9f, 0,
                               -0.9f, -0.9f, 0, -0.1f, -0.9f, 0, -0.1f, 0.9f, 0, -0.9f, 0.9f, 0};
    float normals[24] = {};
    // The first four vertices, the quad at positive x, get the normal (1, 0, 0) and the last four
    // (-1, 0, 0).
    for (int v = 0; v < 8; ++v) normals[3 * v] = v < 4 ? 1.0f : -1.0f;
    // Stored by columns: x goes to y and y to -x. The quad at x 0.1 to 0.9 thus lands at y 0.1 to
    // 0.9, the upper half of the window.
    const float quarterTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The fourth component of the light's position is 0, which makes it a direction: the light
    // comes from straight up and has no distance.
    const float up[4] = {0, 1, 0, 0}, ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "Cg tree" : "assembly tree");
        testing::internal::CaptureStdout();
        rdrQueue4(RDRCMD_SET_SHADER_MODE, mode);
        rdrQueueFlush();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
        // Makes sure the requested tree is really in use; otherwise the second round could pass by
        // testing the first tree again.
        ASSERT_EQ(rtShaderMode(), mode);
        gl.Viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
        // Blue marks a missing quad. Both expected colours have no blue, so a face dropped by the
        // alpha test would read 255 there and fail.
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(identity);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(identity);
        // GL transforms a light's position by the modelview matrix current at this call. It must
        // be set under the identity, before the quarter turn is loaded, or the light would turn
        // with the model.
        gl.Lightfv(GL_LIGHT0, GL_POSITION, up);
        gl.Lightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        gl.LoadMatrixf(quarterTurn);
        gl.Enable(GL_ALPHA_TEST);
        // Discards fragments with alpha 0, so a vertex program that lost the alpha on the unlit
        // face would leave the clear colour.
        gl.AlphaFunc(GL_GREATER, 0);
        gl.Color4ub(255, 128, 0, 255);
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.VertexPointer(3, GL_FLOAT, 0, positions);
        gl.NormalPointer(GL_FLOAT, 0, normals);
        WCW_EnableVertexProgram();
        WCW_BindVertexProgram(rtShaderSlots().vertex[4]);
        gl.DrawArrays(GL_QUADS, 0, 8);
        WCW_DisableVertexProgram();
        WCW_BindVertexProgram(0);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.Disable(GL_ALPHA_TEST);
        gl.LoadMatrixf(identity);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        // Three quarters of the height is 0.5 in clip space and one quarter is -0.5, the middles
        // of the upper and lower quad.
        const std::vector<uint8_t> lit = readRgba(vtrtest::kGlWindowWidth / 2, 3 * vtrtest::kGlWindowHeight / 4, 1, 1);
        const std::vector<uint8_t> unlit = readRgba(vtrtest::kGlWindowWidth / 2, vtrtest::kGlWindowHeight / 4, 1, 1);
        // Towards the light: colour x (ambient + diffuse); away: colour x ambient.
        EXPECT_NEAR(lit[0], 178, 2);
        EXPECT_NEAR(lit[1], 90, 2);
        EXPECT_NEAR(lit[2], 0, 2);
        EXPECT_NEAR(unlit[0], 51, 2);
        EXPECT_NEAR(unlit[1], 26, 2);
        EXPECT_NEAR(unlit[2], 0, 2);
        // Drops this tree's programs, so the next round builds its own.
        rtShaderSetsReset();
    }
}

// The full-screen effects with the options their users compile them with: every technique's
// programs build on the driver and every parameter those users set exists.
TEST_F(ShaderGl, TheFilterAndAmbientOcclusionEffectsBuildEveryTechnique) {
    VTR_SKIP_WITHOUT_GL();
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    struct Case {
        const char* effect;
        std::vector<const char*> options;
        std::vector<const char*> techniques;
        std::vector<const char*> parameters;
    };
    const std::vector<const char*> ssaoTechniques = {
        "color2d", "depth2d", "colorDepth2d", "colorDepthAverage2d", "colorDepthMin2d", "colorDepthMax2d",
        "colorFog2d", "colorBlendFog2d", "blurFast2d", "gaussian1d", "gaussianDepth1d", "bilateral1d",
        "bilateralDepth1d", "trilateral1d", "ssaoLow", "ssaoMedium", "ssaoHigh", "ssaoUltra"};
    // Both the plain and the NPOT names are demanded under either value of USE_TEX_RECT, so code
    // that sets them need not know which variant was compiled.
    const std::vector<const char*> ssaoParameters = {
        "ModelViewProj", "screenstep", "depthTex", "depthTexNPOT", "colorTex", "colorTexNPOT", "color2Tex",
        "color2TexNPOT", "reducedDepthTex", "reducedDepthTexNPOT", "reducedColorTex", "reducedColorTexNPOT",
        "ssaoSize", "randomVectorSize", "randomVectors", "nearFar", "nearFarLimit", "pixelDepthSpread",
        "preWeight", "postWeight", "sampleCount", "sampleVectors", "sigma", "newFeature", "fogColor",
        "fogParam", "depthInvMatrix"};
    const char* profile = "MaxInstructions=2048,NumInstructionSlots=4096,NumMathInstructionSlots=4096,"
                          "MaxLocalParams=1024,NumTemps=512";
    const Case cases[] = {
        {"filter",
         {"-strict"},
         {"blurFast2d", "blurAlphaFast2d", "gaussian1d", "bilateral1d", "gaussianDepth1d", "bilateralDepth1d",
          "trilateral1d"},
         {"ModelViewProj", "sigma", "screenstep", "colorTex", "colorTexNPOT", "color2Tex", "color2TexNPOT"}},
        {"ssao", {"-strict", "-profileopts", profile, "-fastmath", "-DUSE_TEX_RECT=0"}, ssaoTechniques, ssaoParameters},
        {"ssao", {"-strict", "-profileopts", profile, "-fastmath", "-DUSE_TEX_RECT=1"}, ssaoTechniques, ssaoParameters},
    };
    for (const Case& c : cases) {
        std::vector<const char*> options = c.options;
        // The loader takes no count, so the list has to end in a null pointer. That is why the
        // failure message below uses size() - 2: with five options and the null it is index 4, the
        // USE_TEX_RECT setting.
        options.push_back(nullptr);
        testing::internal::CaptureStdout();
        int loaded = cgfxLoadEffect(c.effect, options.data());
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loaded, 0) << c.effect << "\n" << out;
        CgEffect* effect = cgfxGetEffect(c.effect)->effect;
        ASSERT_NE(effect, nullptr);
        int count = 0;
        for (CgTechnique* t = cgGetFirstTechnique(effect); t; t = cgGetNextTechnique(t)) ++count;
        // The count together with the lookups by name catches both directions: a listed technique
        // that is missing and an extra one that nobody listed.
        EXPECT_EQ(count, int(c.techniques.size())) << c.effect;
        for (const char* name : c.techniques) {
            CgTechnique* technique = cgGetNamedTechnique(effect, name);
            ASSERT_NE(technique, nullptr) << c.effect << " " << name;
            EXPECT_TRUE(cgValidateTechnique(technique))
                << c.effect << " " << name << " " << options[options.size() - 2] << "\n"
                << cgGetLastListing(rtCgContext()) << cgGLProgramErrorString();
            // Reading the Cg error also clears it, so a failure here is not blamed on the next
            // technique.
            cgGetError();
        }
        EXPECT_EQ(cgGetEffectParameterCount(effect), int(c.parameters.size())) << c.effect;
        for (const char* name : c.parameters)
            EXPECT_NE(cgGetNamedEffectParameter(effect, name), nullptr) << c.effect << " " << name;
    }
    cgfxDestroyAll();
}

// Draws one technique's first pass over a 4 x 4 viewport and reads a pixel back.
class EffectDraw : public ShaderGl {
protected:
    // Makes a 4 x 4 texture of a single colour and records its name for TearDown() to delete, so
    // callers need not keep it. The nearest filters make it complete without mipmaps.
    GLuint uniformTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const PlatGlApi& gl = platGl();
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {r, g, b, a});
        GLuint name = 0;
        gl.GenTextures(1, &name);
        gl.BindTexture(GL_TEXTURE_2D, name);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textures_.push_back(name);
        return name;
    }
    // The caller sets the effect's samplers and parameters beforehand; this adds the matrix, draws
    // a quad over the whole viewport and returns red, green and blue.
    std::vector<uint8_t> draw(CgEffect* effect, const char* technique) {
        const PlatGlApi& gl = platGl();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        cgSetEffectMatrixParameter(effect, "ModelViewProj", identity, true);
        gl.Viewport(0, 0, 4, 4);
        gl.ClearColor(0, 0, 0, 0);
        // The quad at z = 0 gets window depth 0.5, behind this clear value. A pass that left a
        // less-than depth test on would draw nothing and the pixel would stay black.
        gl.ClearDepth(0.25);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        CgPass* pass = cgGetFirstPass(cgGetNamedTechnique(effect, technique));
        // Saves the GL state around the pass, so what one technique changes does not leak into the
        // next, even where cgResetPassState does not restore it.
        gl.PushAttrib(GL_ALL_ATTRIB_BITS);
        cgSetPassState(pass);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, 0); gl.Vertex3f(-1, -1, 0);
        gl.TexCoord2f(0, 1); gl.Vertex3f(-1, 1, 0);
        gl.TexCoord2f(1, 1); gl.Vertex3f(1, 1, 0);
        gl.TexCoord2f(1, 0); gl.Vertex3f(1, -1, 0);
        gl.End();
        cgResetPassState(pass);
        gl.PopAttrib();
        std::vector<uint8_t> pixel = readRgba(1, 1, 1, 1);
        pixel.resize(3);
        return pixel;
    }
    // Textures and effects go first, while the fixture's window is still there, and the base class
    // follows.
    void TearDown() override {
        if (window_ && !textures_.empty()) platGl().DeleteTextures(GLsizei(textures_.size()), textures_.data());
        cgfxDestroyAll();
        ShaderGl::TearDown();
    }
    // The effect returned stays with the effect registry and is released by cgfxDestroyAll() in
    // TearDown(), so callers must not destroy it.
    CgEffect* load(const char* name, const char* const* options) {
        testing::internal::CaptureStdout();
        int loaded = cgfxLoadEffect(name, options);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, 0) << out;
        return cgfxGetEffect(name)->effect;
    }
    std::vector<GLuint> textures_;
};

// Every blur keeps a flat image flat: its weights add up to one, whatever the sigma.
TEST_F(EffectDraw, BlursKeepAFlatImage) {
    VTR_SKIP_WITHOUT_GL();
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    const char* options[] = {"-strict", nullptr};
    CgEffect* effect = load("filter", options);
    ASSERT_NE(effect, nullptr);
    const float sigma[4] = {2.0f, 1.0f, 0.0003f, 0};
    // One texel to the side in a texture 4 wide: 1 / 4 = 0.25, with no step in y.
    const float step[4] = {0.25f, 0, 0, 0};
    cgSetEffectParameter4fv(effect, "sigma", sigma);
    cgSetEffectParameter4fv(effect, "screenstep", step);
    cgSetEffectSampler(effect, "colorTex", uniformTexture(200, 100, 50, 255), 0);
    // The second texture is flat as well, so neighbouring samples do not differ in it either.
    cgSetEffectSampler(effect, "color2Tex", uniformTexture(128, 128, 128, 255), 0);
    for (const char* technique : {"blurFast2d", "blurAlphaFast2d", "gaussian1d", "bilateral1d", "gaussianDepth1d",
                                  "bilateralDepth1d", "trilateral1d"}) {
        std::vector<uint8_t> pixel = draw(effect, technique);
        // Weights that added up to 0.9 would turn 200 into 180, far outside the tolerance of 2.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], (std::array<int, 3>{200, 100, 50})[i], 2) << technique << " " << i;
    }
}

// The composite multiplies the occlusion into the frame except past the wipe, and fogs by the
// eye distance it takes from the depth.
TEST_F(EffectDraw, TheCompositeDarkensWipesAndFogs) {
    VTR_SKIP_WITHOUT_GL();
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    const char* options[] = {"-strict", "-fastmath", "-DUSE_TEX_RECT=0", nullptr};
    CgEffect* effect = load("ssao", options);
    ASSERT_NE(effect, nullptr);
    cgSetEffectSampler(effect, "colorTex", uniformTexture(128, 128, 128, 255), 0);  // occlusion one half
    cgSetEffectSampler(effect, "color2Tex", uniformTexture(200, 100, 50, 255), 0);  // the frame
    cgSetEffectSampler(effect, "depthTex", uniformTexture(255, 255, 255, 255), 0);  // the far plane
    // The matrix negates z and keeps w at 1, so depth 1 becomes z = -1, one unit in front of the
    // eye.
    const float flip[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};  // window depth 1 -> distance 1
    cgSetEffectMatrixParameter(effect, "depthInvMatrix", flip, false);
    const float green[4] = {0, 1, 0, 1};
    cgSetEffectParameter4fv(effect, "fogColor", green);
    // With occlusion 128 / 255 the frame's 200, 100 and 50 become about 100, 50 and 25. A wipe of
    // 1000 lies far beyond the 4 pixel viewport, so the pixel read is left of it and keeps the
    // frame's colour.
    struct Case {
        float wipe;
        float fogOn;
        std::array<int, 3> rgb;
    } cases[] = {
        {0, 0, {100, 50, 25}},     // darkened by half
        {1000, 0, {200, 100, 50}},  // left of the wipe: untouched
        {0, 1, {0, 255, 0}},       // fog ends at distance 1: all fog
    };
    for (const Case& c : cases) {
        const float wipe[4] = {c.wipe, 0, 0, 0};
        // The fourth component switches the fog. The first two cases have the same distances with
        // it at 0 and must show no green tint.
        const float fog[4] = {0, 1, 1, c.fogOn};
        cgSetEffectParameter4fv(effect, "newFeature", wipe);
        cgSetEffectParameter4fv(effect, "fogParam", fog);
        std::vector<uint8_t> pixel = draw(effect, "colorBlendFog2d");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], c.rgb[i], 2) << c.wipe << " " << c.fogOn << " " << i;
    }
}

}  // namespace
