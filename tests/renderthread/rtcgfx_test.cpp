// Effects without a context: the effect format, technique choice, reloads and passes.
#include "platform/media/cgeffect.h"
#include "platform/media/cglayer.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/shaderfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using rttest::ShaderTest;

// The program reads its scale from local parameter 2, which is why the effect in the technique
// test declares scale in local slot 2.
const char* kFp = "!!ARBfp1.0\nPARAM scale = program.local[2];\nMUL result.color, fragment.color, scale;\nEND\n";
const char* kVp = "!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n";

class Effects : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        rtSetShaderModeValue(1);
        write("shaders/cgfx/effects/tintfp.cg", kFp);
        write("shaders/cgfx/effects/plainvp.cg", kVp);
        // The #error line makes this program fail to compile, which gives the tests a technique
        // that can't be used.
        write("shaders/cgfx/effects/brokenfp.cg", "!!ARBfp1.0\n#error not for this card\nEND\n");
    }
    void TearDown() override {
        // The effects go before the base fixture is taken down.
        cgfxDestroyAll();
        ShaderTest::TearDown();
    }
    // Loads and compiles a named effect and keeps the printed text in output_ for the caller's
    // checks. As the tests below show, 0 means a technique was chosen, 1 that none was usable and
    // 5 that the file is absent.
    int init(const char* name) {
        testing::internal::CaptureStdout();
        int r = cgfxInitEffect(cgfxGetEffect(name));
        output_ = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string output_;
};

TEST_F(Effects, NamesComeFromTheirPaths) {
    // The shader folder and the extension are cut off, with either kind of slash after the folder.
    // A path outside that folder keeps its own folder in the name, and a name that is too long,
    // here 300 characters, becomes empty.
    EXPECT_EQ(cgfxEffectName("shaders/cgfx/filter.cgfx"), "filter");
    EXPECT_EQ(cgfxEffectName("shaders/cgfx\\ssao.cgfx"), "ssao");
    EXPECT_EQ(cgfxEffectName("other/x.cgfx"), "other/x");
    EXPECT_EQ(cgfxEffectName(std::string(300, 'a').c_str()), "");
}

TEST_F(Effects, TheFirstTechniqueWhoseProgramsCompileIsChosen) {
    // The technique named best comes first in the file but uses the broken program, so the choice
    // falls through to good. The order in the file is the order of preference.
    write("shaders/cgfx/glow.cgfx",
          "// two ways to draw\nparameter scale local 2;\n"
          "technique best { pass a { FragmentProgram = \"effects/brokenfp.cg\"; } }\n"
          "technique good {\n  pass one { VertexProgram = \"effects/plainvp.cg\"; FragmentProgram = \"effects/tintfp.cg\" \"-DX\";\n"
          "    BlendEnable = true; BlendFunc = (SrcAlpha, OneMinusSrcAlpha); DepthMask = false;\n"
          "    ColorMask = (true, true, true, false); DepthFunc = LEqual; }\n"
          "  pass two { FragmentProgram = \"effects/tintfp.cg\"; }\n}\n");
    ASSERT_EQ(init("glow"), 0) << output_;
    EXPECT_NE(output_.find("Compiled CgFX Shader 'glow'"), std::string::npos) << output_;
    // The message joins effect, technique, pass and entry point. The failure is still reported
    // although a later technique succeeds.
    EXPECT_NE(output_.find("Error compiling CgFX Shader glow_best_a_main"), std::string::npos) << output_;
    CgfxEffect* record = cgfxGetEffect("glow");
    ASSERT_NE(record->technique, nullptr);
    EXPECT_STREQ(cgGetTechniqueName(record->technique), "good");
    EXPECT_EQ(cgGetEffectParameterCount(record->effect), 1);
    CgPass* two = cgfxFindPass(record->technique, "two");
    ASSERT_NE(two, nullptr);
    // Asking for a pass that the technique does not have gives null.
    EXPECT_EQ(cgfxFindPass(record->technique, "three"), nullptr);

    // A pass runs inside the attribute set, with its states and the effect's parameters.
    const float scale[4] = {0.5f, 0.5f, 0.5f, 1};
    // Setting a declared parameter reports true and an unknown name false, so a misspelt name does
    // not go unnoticed.
    EXPECT_TRUE(cgSetEffectParameter4fv(record->effect, "scale", scale));
    EXPECT_FALSE(cgSetEffectParameter4fv(record->effect, "none", scale));
    // The parameter was set before the pass, so its upload has to come from cgfxBeginPass and not
    // from the setter.
    rec_.clear();
    EXPECT_EQ(cgfxBeginPass(nullptr, record->technique), 0);
    EXPECT_EQ(cgfxAttribDepth(), 1);
    ASSERT_NE(rec_.last(kPlatGl_PushAttrib), nullptr);
    EXPECT_EQ(rec_.last(kPlatGl_PushAttrib)->args[0], double(0x465C8));
    ASSERT_NE(rec_.last(kPlatGl_BlendFunc), nullptr);
    EXPECT_EQ(rec_.last(kPlatGl_BlendFunc)->args[0], double(GL_SRC_ALPHA));
    EXPECT_EQ(rec_.last(kPlatGl_BlendFunc)->args[1], double(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(rec_.last(kPlatGl_DepthFunc)->args[0], double(GL_LEQUAL));
    ASSERT_NE(rec_.last(kPlatGl_ProgramLocalParameter4fvARB), nullptr);
    // Argument 1 is the slot, here the 2 of the declaration.
    EXPECT_EQ(rec_.last(kPlatGl_ProgramLocalParameter4fvARB)->args[1], 2.0);
    // Each begun pass has to be ended: the depth returns to 0 and one pop matches the one push,
    // which brings back the states the pass had changed.
    cgfxEndPass(record->technique, nullptr);
    EXPECT_EQ(cgfxAttribDepth(), 0);
    EXPECT_EQ(rec_.count(kPlatGl_PopAttrib), 1u);
}

TEST_F(Effects, NoUsableTechniqueAndBrokenFiles) {
    write("shaders/cgfx/none.cgfx", "technique only { pass a { FragmentProgram = \"effects/brokenfp.cg\"; } }\n");
    // The file parses, but its single technique can't compile. That differs from an absent file:
    // the effect exists and its technique stays null.
    EXPECT_EQ(init("none"), 1);
    EXPECT_EQ(cgfxGetEffect("none")->technique, nullptr);
    EXPECT_EQ(init("absent"), 5);
    EXPECT_NE(output_.find("Error Compiling CgFX Shader 'absent'"), std::string::npos) << output_;

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "no technique"},
        {"technique t { }", "has no pass"},
        {"technique t { pass p { Blend = true; } }", "unknown render state Blend"},
        {"technique t { pass p { BlendEnable = maybe; } }", "true or false expected"},
        {"technique t { pass p { BlendFunc = (One, Two); } }", "unknown value Two"},
        {"technique t { pass p { FragmentProgram = \"a.cg\"; FragmentProgram = \"b.cg\"; } }", "given twice"},
        {"technique t { pass p { FragmentProgram = \"a.cg; } }", "unterminated string"},
        {"technique t {\n pass p {\n DepthMask = true\n }\n}", "effect(4) : error: ';' expected"},
        {"parameter k global 1;", "local slots or samplers"},
        {"parameter m local 0 rows 0; technique t { pass p { } }", "rows must be 1 to 256"},
        {"parameter m local 0 rows 257; technique t { pass p { } }", "rows must be 1 to 256"},
        {"parameter m local 0 cols 4;", "';' expected"},
        {"parameter s sampler 32;", "sampler units are 0 to 31"},
        {"parameter s sampler 1; parameter s local 2;", "parameter s given twice"},
        {"shader x;", "technique or parameter expected"},
    };
    CgContext* context = rtCgContext();
    for (const Case& c : cases) {
        // A rejected text yields no effect at all, and the reason is read from the context's
        // listing.
        EXPECT_EQ(cgCreateEffect(context, c.text, nullptr), nullptr) << c.text;
        EXPECT_NE(std::string(cgGetLastListing(context)).find(c.message), std::string::npos)
            << c.text << " -> " << cgGetLastListing(context);
        // The error is taken after each case so that it does not carry over into the next one.
        rtCgTakeError();
    }
}

TEST_F(Effects, MatricesSpanRowsAndSamplersBindTheirUnits) {
    CgContext* context = rtCgContext();
    CgEffect* effect = cgCreateEffect(context,
                                      "parameter mvp local 4 rows 4; parameter kernel local 8 rows 3;\n"
                                      "parameter step local 1; parameter depthTex sampler 3;\n"
                                      "technique t { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n",
                                      nullptr);
    ASSERT_NE(effect, nullptr) << cgGetLastListing(context);
    CgEffectParameter* mvp = cgGetNamedEffectParameter(effect, "mvp");
    CgEffectParameter* depth = cgGetNamedEffectParameter(effect, "depthTex");
    ASSERT_TRUE(mvp && depth);
    EXPECT_EQ(cgGetEffectParameterRows(mvp), 4);
    EXPECT_EQ(cgGetEffectParameterSlot(mvp), 4);
    EXPECT_TRUE(cgIsEffectSampler(depth));
    EXPECT_EQ(cgGetEffectParameterSlot(depth), 3);
    EXPECT_EQ(cgGetNamedEffectParameter(effect, "none"), nullptr);

    // GL order: column-major. Untransposed rows are the matrix's rows.
    float m[16];
    // Each element holds its own index. In column-major order row 1 therefore consists of elements
    // 1, 5, 9 and 13.
    for (int i = 0; i < 16; ++i) m[i] = float(i);
    const float kernel[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_TRUE(cgSetEffectMatrixParameter(effect, "mvp", m, false));
    EXPECT_TRUE(cgSetEffectParameterRows(effect, "kernel", kernel, 3, 3));
    // The array holds nine floats and four rows of three would need twelve, so the call has to be
    // refused before any value is read.
    EXPECT_FALSE(cgSetEffectParameterRows(effect, "kernel", kernel, 4, 3));  // more rows than declared
    EXPECT_FALSE(cgSetEffectParameterRows(effect, "depthTex", kernel, 1, 4));
    // The two kinds do not mix: a sampler takes no rows, and a parameter with a local slot takes
    // no texture.
    EXPECT_FALSE(cgSetEffectSampler(effect, "step", 7, 0));
    EXPECT_TRUE(cgSetEffectSampler(effect, "depthTex", 7, GL_TEXTURE_RECTANGLE_ARB));

    rec_.clear();
    cgSetPassState(cgGetFirstPass(cgGetFirstTechnique(effect)));
    // The matrix takes the slots 4 to 7 and the kernel 8 to 10, which makes seven. The slot of
    // step, 1, is missing because a parameter without a value is not uploaded.
    std::map<int, int> locals;  // slot -> times loaded
    std::vector<PlatGlCall> order;
    for (const PlatGlCall& call : rec_.calls) {
        if (call.entry == kPlatGl_ProgramLocalParameter4fvARB) ++locals[int(call.args[1])];
        if (call.entry == kPlatGl_ActiveTextureARB || call.entry == kPlatGl_BindTexture) order.push_back(call);
    }
    EXPECT_EQ(locals.size(), 7u);  // 4 matrix rows and 3 kernel rows; step was never set
    EXPECT_EQ(locals.count(1), 0u);
    ASSERT_TRUE(locals.count(5) && locals.count(10));
    cgResetPassState(cgGetFirstPass(cgGetFirstTechnique(effect)));
    // Rows are stored four floats apart, so row 1 starts at 4. The pointer is read again after the
    // matrix is set a second time, which relies on the values staying in the same storage.
    const float* row1 = cgGetEffectParameterValues(mvp) + 4;
    EXPECT_EQ(std::vector<float>(row1, row1 + 4), (std::vector<float>{1, 5, 9, 13}));
    const float* k2 = cgGetEffectParameterValues(cgGetNamedEffectParameter(effect, "kernel")) + 8;
    // Rows of three columns are padded with 0 to a full vector.
    EXPECT_EQ(std::vector<float>(k2, k2 + 4), (std::vector<float>{7, 8, 9, 0}));
    // Transposed, row 1 is the second column of the GL matrix, the elements 4 to 7.
    EXPECT_TRUE(cgSetEffectMatrixParameter(effect, "mvp", m, true));
    EXPECT_EQ(std::vector<float>(row1, row1 + 4), (std::vector<float>{4, 5, 6, 7}));
    // Unit 0 has to be active again at the end, or a later bind would go to unit 3.
    ASSERT_EQ(order.size(), 3u);  // unit 3, its texture, back to unit 0
    EXPECT_EQ(order[0].args[0], double(GL_TEXTURE3));
    EXPECT_EQ(order[1].args[0], double(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(order[1].args[1], 7.0);
    EXPECT_EQ(order[2].args[0], double(GL_TEXTURE0));
    cgDestroyEffect(effect);
}

int g_reinitialised = 0;

TEST_F(Effects, AReloadRecompilesAndRunsItsListener) {
    write("shaders/cgfx/ssao.cgfx", "technique t { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n");
    ASSERT_EQ(init("ssao"), 0);
    // The listener is set after the first compile, so the count of 1 comes from the reload alone.
    cgfxSetReloadListener("ssao", [] { ++g_reinitialised; });
    write("shaders/cgfx/ssao.cgfx",
          "technique first { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n"
          "technique second { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n");
    testing::internal::CaptureStdout();
    cgfxReloadEffect("shaders/cgfx/ssao.cgfx");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_reinitialised, 1);
    ASSERT_NE(cgfxGetEffect("ssao")->technique, nullptr);
    // The choice is made anew from the changed file. Finding the technique "second" as well shows
    // that the new text was loaded and not the old effect kept.
    EXPECT_STREQ(cgGetTechniqueName(cgfxGetEffect("ssao")->technique), "first");
    EXPECT_NE(cgGetNamedTechnique(cgfxGetEffect("ssao")->effect, "second"), nullptr);
}

// A changed filter effect file is recompiled through the render thread's shader reload, and the
// next blur runs the recompiled effect, not the one the reload destroyed.
TEST_F(Effects, TheNextBlurAfterAReloadDrawsTheRecompiledFilter) {
    const char* kFilter = "technique blurFast2d { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n";
    write("shaders/cgfx/filter.cgfx", kFilter);
    // Starting from the hooks already in place keeps those that rtShaderInstallHooks does not set.
    RtHooks hooks = rtHooks();
    rtShaderInstallHooks(&hooks);
    rtSetHooks(hooks);
    PBuffer target{};
    target.width = target.height = 64;
    target.colorTextures[0] = 40;
    target.secondColorTextures[0] = 41;
    target.flags = kPbFbo | kPbSecondColor;
    pbufferMakeCurrent(&target);
    *rtReflectionMenuVars().blurFilter = kRtFilterBlurFast2d;
    *rtReflectionMenuVars().blurImplementation = 0;
    RtFilterTargetCmd cmd{&target, 0, 0, 0, 0};
    testing::internal::CaptureStdout();
    // The first blur makes the filter use the effect. Without it the reload would have nothing
    // stale to replace.
    rtFilterTargetCmd(&cmd);
    // A comment line changes the file while the technique stays the same, so both blurs should
    // draw alike.
    write("shaders/cgfx/filter.cgfx", std::string("// changed\n") + kFilter);
    rtReloadShaderFile("shaders/cgfx/filter.cgfx");
    // Everything recorded up to here belongs to the first blur and the reload; the count below is
    // for the second blur alone.
    rec_.clear();
    rtFilterTargetCmd(&cmd);
    testing::internal::GetCapturedStdout();
    int quads = 0;
    // The comparison adds 1 for each glBegin, that is one for each quad drawn.
    for (const PlatGlCall& call : rec_.calls) quads += call.entry == kPlatGl_Begin;
    EXPECT_EQ(quads, 2) << "both in-place passes draw with the recompiled technique";
    rtFilterReset();
    rtReflectionMenuReset();
    // The target is a local variable, so the filter state is reset and the target deleted before
    // it goes out of scope.
    rtPbufferDelete(&target);
}

}  // namespace
