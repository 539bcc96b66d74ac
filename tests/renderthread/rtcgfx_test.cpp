// Effects without a context: the effect format, technique choice, reloads and passes.
#include "platform/media/cgeffect.h"
#include "platform/media/cglayer.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/shaderfixture.h"

#include <gtest/gtest.h>

namespace {

using rttest::ShaderTest;

const char* kFp = "!!ARBfp1.0\nPARAM scale = program.local[2];\nMUL result.color, fragment.color, scale;\nEND\n";
const char* kVp = "!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n";

class Effects : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        rtSetShaderModeValue(1);
        write("shaders/cgfx/effects/tintfp.cg", kFp);
        write("shaders/cgfx/effects/plainvp.cg", kVp);
        write("shaders/cgfx/effects/brokenfp.cg", "!!ARBfp1.0\n#error not for this card\nEND\n");
    }
    void TearDown() override {
        cgfxDestroyAll();
        ShaderTest::TearDown();
    }
    int init(const char* name) {
        testing::internal::CaptureStdout();
        int r = cgfxInitEffect(cgfxGetEffect(name));
        output_ = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string output_;
};

TEST_F(Effects, NamesComeFromTheirPaths) {
    EXPECT_EQ(cgfxEffectName("shaders/cgfx/filter.cgfx"), "filter");
    EXPECT_EQ(cgfxEffectName("shaders/cgfx\\ssao.cgfx"), "ssao");
    EXPECT_EQ(cgfxEffectName("other/x.cgfx"), "other/x");
    EXPECT_EQ(cgfxEffectName(std::string(300, 'a').c_str()), "");
}

TEST_F(Effects, TheFirstTechniqueWhoseProgramsCompileIsChosen) {
    write("shaders/cgfx/glow.cgfx",
          "// two ways to draw\nparameter scale local 2;\n"
          "technique best { pass a { FragmentProgram = \"effects/brokenfp.cg\"; } }\n"
          "technique good {\n  pass one { VertexProgram = \"effects/plainvp.cg\"; FragmentProgram = \"effects/tintfp.cg\" \"-DX\";\n"
          "    BlendEnable = true; BlendFunc = (SrcAlpha, OneMinusSrcAlpha); DepthMask = false;\n"
          "    ColorMask = (true, true, true, false); DepthFunc = LEqual; }\n"
          "  pass two { FragmentProgram = \"effects/tintfp.cg\"; }\n}\n");
    ASSERT_EQ(init("glow"), 0) << output_;
    EXPECT_NE(output_.find("Compiled CgFX Shader 'glow'"), std::string::npos) << output_;
    EXPECT_NE(output_.find("Error compiling CgFX Shader glow_best_a_main"), std::string::npos) << output_;
    CgfxEffect* record = cgfxGetEffect("glow");
    ASSERT_NE(record->technique, nullptr);
    EXPECT_STREQ(cgGetTechniqueName(record->technique), "good");
    EXPECT_EQ(cgGetEffectParameterCount(record->effect), 1);
    CgPass* two = cgfxFindPass(record->technique, "two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(cgfxFindPass(record->technique, "three"), nullptr);

    // A pass runs inside the attribute set, with its states and the effect's parameters.
    const float scale[4] = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(cgSetEffectParameter4fv(record->effect, "scale", scale));
    EXPECT_FALSE(cgSetEffectParameter4fv(record->effect, "none", scale));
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
    EXPECT_EQ(rec_.last(kPlatGl_ProgramLocalParameter4fvARB)->args[1], 2.0);
    cgfxEndPass(record->technique, nullptr);
    EXPECT_EQ(cgfxAttribDepth(), 0);
    EXPECT_EQ(rec_.count(kPlatGl_PopAttrib), 1u);
}

TEST_F(Effects, NoUsableTechniqueAndBrokenFiles) {
    write("shaders/cgfx/none.cgfx", "technique only { pass a { FragmentProgram = \"effects/brokenfp.cg\"; } }\n");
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
        {"parameter k global 1;", "local slots"},
        {"shader x;", "technique or parameter expected"},
    };
    CgContext* context = rtCgContext();
    for (const Case& c : cases) {
        EXPECT_EQ(cgCreateEffect(context, c.text, nullptr), nullptr) << c.text;
        EXPECT_NE(std::string(cgGetLastListing(context)).find(c.message), std::string::npos)
            << c.text << " -> " << cgGetLastListing(context);
        rtCgTakeError();
    }
}

int g_reinitialised = 0;

TEST_F(Effects, AReloadRecompilesAndRunsItsListener) {
    write("shaders/cgfx/ssao.cgfx", "technique t { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n");
    ASSERT_EQ(init("ssao"), 0);
    cgfxSetReloadListener("ssao", [] { ++g_reinitialised; });
    write("shaders/cgfx/ssao.cgfx",
          "technique first { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n"
          "technique second { pass p { FragmentProgram = \"effects/tintfp.cg\"; } }\n");
    testing::internal::CaptureStdout();
    cgfxReloadEffect("shaders/cgfx/ssao.cgfx");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_reinitialised, 1);
    ASSERT_NE(cgfxGetEffect("ssao")->technique, nullptr);
    EXPECT_STREQ(cgGetTechniqueName(cgfxGetEffect("ssao")->technique), "first");
    EXPECT_NE(cgGetNamedTechnique(cgfxGetEffect("ssao")->effect, "second"), nullptr);
}

}  // namespace
