// The register-combiner reader: what reaches GL for a program, the programs it refuses and why,
// and the programs the renderer ships.
#include "platform/media/nvparse.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds register-combiner text to nvparseParse and nvparseCompile. Parsing fills an NvRcProgram or
// an error string and is checked without GL; compiling goes on to issue GL calls, which the
// NvparseGl fixture records and its tests compare argument by argument. Recording starts before
// each fixture test and stops after it, and the recorder's backing lets a test answer a GL query
// itself. The last test parses programs read from the source tree under the stage limits of the
// cards that load them.
class NvparseGl : public ::testing::Test {
protected:
    void SetUp() override { platGlRecordStart(&rec_); }
    void TearDown() override { platGlRecordStop(); }
    // Filters the record by entry point and keeps the order of the calls, which is what lets the
    // tests index the result. The pointers lead into rec_.calls and are not copies, so fetch them
    // after the compile has finished.
    std::vector<const PlatGlCall*> callsOf(int entry) const {
        std::vector<const PlatGlCall*> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == entry) out.push_back(&c);
        return out;
    }
    // SetUp hands out its address, so it must live until TearDown stops the recording; as a member
    // of the fixture it does, and each test gets a fresh one.
    PlatGlRecorder rec_;
};

TEST_F(NvparseGl, AProgramBecomesCombinerCalls) {
    // The first stage fills both portions: rgb uses two products and a mux, alpha a single
    // product. The second stage has only a dot product in rgb and no alpha block, which brings out
    // the defaults for everything left unwritten.
    const char* text =
        "!!RC1.0\n"
        "// a comment\n"
        "const0 = (0.5, 0.25, -1, 1);\n"
        "{\n"
        "  const1 = (1, 0, 0, 1);\n"
        "  rgb {\n"
        "    discard = tex1 * unsigned(tex0.a);\n"
        "    discard = -expand(tex0) * unsigned_invert(tex0.a);\n"
        "    spare0 = mux();\n"
        "    bias_by_negative_one_half_scale_by_two();\n"
        "  }\n"
        "  alpha { spare1 = half_bias(col0.b) * col1; }\n"
        "}\n"
        "{ rgb { spare0 = expand(tex2) . col0; } }\n"
        "final_product = spare1 * col0;\n"
        "clamp_color_sum();\n"
        "out.rgb = lerp(fog.a, color_sum, fog) + final_product;\n"
        "out.alpha = unsigned_invert(spare1);\n";
    ASSERT_TRUE(nvparseCompile(text)) << (nvparseErrors().empty() ? "" : nvparseErrors()[0]);
    EXPECT_TRUE(nvparseErrors().empty());

    // const0 stands outside the stages and goes out through the call for the whole program. const1
    // stands inside the first stage and goes out through the per-stage call, with combiner 0 as
    // its first argument.
    const auto constants = callsOf(kPlatGl_CombinerParameterfvNV);
    ASSERT_EQ(constants.size(), 1u);
    EXPECT_EQ(constants[0]->args[0], GL_CONSTANT_COLOR0_NV);
    const auto stageConstants = callsOf(kPlatGl_CombinerStageParameterfvNV);
    ASSERT_EQ(stageConstants.size(), 1u);
    EXPECT_EQ(stageConstants[0]->args[0], GL_COMBINER0_NV);
    EXPECT_EQ(stageConstants[0]->args[1], GL_CONSTANT_COLOR1_NV);

    // The number of stages is taken from the brace blocks, here two, and is sent before the
    // colour-sum clamp, which clamp_color_sum() turns on.
    const auto parameters = callsOf(kPlatGl_CombinerParameteriNV);
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]->args[0], GL_NUM_GENERAL_COMBINERS_NV);
    EXPECT_EQ(parameters[0]->args[1], 2);
    EXPECT_EQ(parameters[1]->args[0], GL_COLOR_SUM_CLAMP_NV);
    EXPECT_EQ(parameters[1]->args[1], GL_TRUE);

    // Two stages x two portions x four variables; unused variables read zero.
    const auto inputs = callsOf(kPlatGl_CombinerInputNV);
    ASSERT_EQ(inputs.size(), 16u);
    // index is the position in the recorded calls: stage * 8 + portion * 4 + variable, with rgb
    // before alpha. Entry 13 is 1 * 8 + 1 * 4 + 1, so stage 1, alpha, variable B, which the
    // program never wrote.
    struct In {
        int index;
        double stage, portion, variable, reg, mapping, usage;
    } expectedInputs[] = {
        {0, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE1_ARB, GL_SIGNED_IDENTITY_NV, GL_RGB},
        {1, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_B_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA},
        {2, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_C_NV, GL_TEXTURE0_ARB, GL_EXPAND_NEGATE_NV, GL_RGB},
        {3, GL_COMBINER0_NV, GL_RGB, GL_VARIABLE_D_NV, GL_TEXTURE0_ARB, GL_UNSIGNED_INVERT_NV, GL_ALPHA},
        {4, GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_A_NV, GL_PRIMARY_COLOR_NV, GL_HALF_BIAS_NORMAL_NV, GL_BLUE},
        {5, GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_SECONDARY_COLOR_NV, GL_SIGNED_IDENTITY_NV, GL_ALPHA},
        {6, GL_COMBINER0_NV, GL_ALPHA, GL_VARIABLE_C_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA},
        {8, GL_COMBINER1_NV, GL_RGB, GL_VARIABLE_A_NV, GL_TEXTURE2_ARB, GL_EXPAND_NORMAL_NV, GL_RGB},
        {13, GL_COMBINER1_NV, GL_ALPHA, GL_VARIABLE_B_NV, GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA},
    };
    // An operand without a suffix reads the channel of its portion, so col1 in the alpha block has
    // usage GL_ALPHA, while col0.b asks for blue. The minus sign has no call of its own:
    // -expand(tex0) becomes the single mapping GL_EXPAND_NEGATE_NV.
    for (const In& e : expectedInputs) {
        // The recorder keeps the arguments as doubles, which hold GL enums exactly, so comparing
        // them with == is sound.
        const double* a = inputs[std::size_t(e.index)]->args;
        EXPECT_EQ(a[0], e.stage) << e.index;
        EXPECT_EQ(a[1], e.portion) << e.index;
        EXPECT_EQ(a[2], e.variable) << e.index;
        EXPECT_EQ(a[3], e.reg) << e.index;
        EXPECT_EQ(a[4], e.mapping) << e.index;
        EXPECT_EQ(a[5], e.usage) << e.index;
    }

    const auto outputs = callsOf(kPlatGl_CombinerOutputNV);
    ASSERT_EQ(outputs.size(), 4u);
    // In call order: stage, portion, targets of AB, CD and their sum, scale, bias, the dot-product
    // flags of AB and CD, and the mux flag. Both products are discarded and only the combined
    // result goes to spare0; the last 1 selects mux over sum. The one long-named statement sets
    // both the scale and the bias.
    const std::vector<double> rgb0(outputs[0]->args, outputs[0]->args + 10);
    EXPECT_EQ(rgb0, (std::vector<double>{GL_COMBINER0_NV, GL_RGB, GL_DISCARD_NV, GL_DISCARD_NV, GL_SPARE0_NV,
                                         GL_SCALE_BY_TWO_NV, GL_BIAS_BY_NEGATIVE_ONE_HALF_NV, 0, 0, 1}));
    EXPECT_EQ(outputs[1]->args[2], GL_SPARE1_NV);       // alpha's product
    EXPECT_EQ(outputs[2]->args[7], GL_TRUE);            // stage 1's dot product
    EXPECT_EQ(outputs[3]->args[2], GL_DISCARD_NV);      // stage 1 wrote no alpha

    const auto final = callsOf(kPlatGl_FinalCombinerInputNV);
    ASSERT_EQ(final.size(), 7u);
    // The rows are the variables A to G. lerp(fog.a, color_sum, fog) fills A, B and C, and the
    // added final_product fills D as GL_E_TIMES_F_NV. E and F are the factors of final_product,
    // spare1 and col0, and G is out.alpha.
    struct Fin {
        double reg, mapping, usage;
    } expectedFinal[] = {
        {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA},
        {GL_SPARE0_PLUS_SECONDARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
        {GL_FOG, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
        {GL_E_TIMES_F_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
        {GL_SPARE1_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
        {GL_PRIMARY_COLOR_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB},
        {GL_SPARE1_NV, GL_UNSIGNED_INVERT_NV, GL_ALPHA},
    };
    for (int v = 0; v < 7; ++v) {
        // GL numbers the seven variables consecutively, so A + v names each one in turn.
        EXPECT_EQ(final[std::size_t(v)]->args[0], GL_VARIABLE_A_NV + v);
        EXPECT_EQ(final[std::size_t(v)]->args[1], expectedFinal[v].reg) << v;
        EXPECT_EQ(final[std::size_t(v)]->args[2], expectedFinal[v].mapping) << v;
        EXPECT_EQ(final[std::size_t(v)]->args[3], expectedFinal[v].usage) << v;
    }
}

TEST(Nvparse, TheFinalCombinerForms) {
    // out = A*B + (1-A)*C + D
    struct Case {
        const char* rgb;
        GLenum a, b, c, d;
    } cases[] = {
        {"", GL_ZERO, GL_ZERO, GL_ZERO, GL_SPARE0_NV},  // none given: spare0 as it is
        {"out.rgb = tex0;", GL_ZERO, GL_ZERO, GL_ZERO, GL_TEXTURE0_ARB},
        {"out.rgb = tex0 + tex1;", GL_ZERO, GL_ZERO, GL_TEXTURE0_ARB, GL_TEXTURE1_ARB},
        {"out.rgb = tex0 * col0;", GL_TEXTURE0_ARB, GL_PRIMARY_COLOR_NV, GL_ZERO, GL_ZERO},
        {"out.rgb = tex0 * col0 + fog;", GL_TEXTURE0_ARB, GL_PRIMARY_COLOR_NV, GL_ZERO, GL_FOG},
        {"out.rgb = lerp(tex0.a, tex1, col1);", GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_SECONDARY_COLOR_NV, GL_ZERO},
    };
    // A lone term goes to D with A, B and C zero. A sum also keeps A at zero, so (1 - 0) * C
    // passes the first term through and D adds the second. A product takes A and B with C zero,
    // which leaves D free for a further term such as fog. lerp uses A as the weight between B and
    // C.
    for (const Case& c : cases) {
        NvRcProgram p;
        std::string error;
        const std::string text = std::string("!!RC1.0\n{ rgb { spare0 = tex0; } }\n") + c.rgb;
        ASSERT_TRUE(nvparseParse(text.c_str(), &p, &error)) << c.rgb << ": " << error;
        EXPECT_EQ(p.final.var[0].reg, c.a) << c.rgb;
        EXPECT_EQ(p.final.var[1].reg, c.b) << c.rgb;
        EXPECT_EQ(p.final.var[2].reg, c.c) << c.rgb;
        EXPECT_EQ(p.final.var[3].reg, c.d) << c.rgb;
        // Variable 6 is G, the source of the final alpha. No case writes out.alpha, so it falls
        // back to the alpha of spare0, whatever form the colour takes.
        EXPECT_EQ(p.final.var[6].reg, GLenum(GL_SPARE0_NV)) << c.rgb;
        EXPECT_EQ(p.final.var[6].usage, GLenum(GL_ALPHA)) << c.rgb;
    }
}

TEST(Nvparse, BrokenProgramsSayWhereAndWhy) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: not a register-combiner program (expected !!RC1.0)"},
        {"!!VP1.0\nMOV o[HPOS], v[OPOS];\nEND", "line 1: unsupported program kind !!VP1.0"},
        {"!!ARBfp1.0\nEND", "line 1: unsupported program kind !!ARBfp1.0"},
        {"!!TS1.0\nnop();", "line 1: unsupported program kind !!TS1.0"},
        {"!!RC1.01\n", "not a register-combiner program"},
        {"!!RC1.0\n{ rgb { spare0 = tex9 * col0; } }", "line 2: unknown register 'tex9'"},
        {"!!RC1.0\n{ rgb { zero = tex0 * col0; } }", "register 'zero' cannot be written"},
        {"!!RC1.0\n{ rgb { spare0 = discard * col0; } }", "register 'discard' cannot be read"},
        {"!!RC1.0\n{ rgb { spare0 = tex0 * col0 } }", "expected ';', got '}'"},
        {"!!RC1.0\n{ rgb { spare0 = tex0 * col0;", "unexpected end of program in a combiner"},
        {"!!RC1.0\n{ alpha { spare0 = tex0 . col0; } }", "a dot product in an alpha combiner"},
        {"!!RC1.0\n{ rgb { spare0 = tex0.b; } }", "'.b' is read only in a general alpha combiner"},
        {"!!RC1.0\n{ alpha { spare0 = tex0.rgb; } }", "'.rgb' read in an alpha combiner"},
        {"!!RC1.0\n{ rgb { spare0 = fog.a; } }", "the fog factor is read only in the final combiner"},
        {"!!RC1.0\n{ rgb { spare0 = squash(tex0); } }", "unknown mapping 'squash'"},
        {"!!RC1.0\n{ rgb { spare0 = -unsigned(tex0); } }", "mapping 'unsigned' cannot be negated"},
        {"!!RC1.0\n{ rgb { spare0 = tex0 * col0; spare1 = tex1 * col1; discard = tex2 * col0; } }",
         "more than two products in one combiner"},
        {"!!RC1.0\n{ rgb { spare0 = tex0 * col0; spare0 = tex1 * col1; } }", "one register written twice"},
        {"!!RC1.0\n{ rgb { discard = tex0 . col0; discard = tex1 * col1; spare0 = sum(); } }",
         "a sum or mux of a dot product"},
        {"!!RC1.0\n{ rgb { spare0 = sum(); spare1 = mux(); } }", "a second sum or mux in one combiner"},
        {"!!RC1.0\n{ rgb { spare0 = tex0; scale_by_two(); scale_by_four(); } }", "a second scale or bias"},
        {"!!RC1.0\n{ rgb { spare0 = tex0; squeeze(); } }", "unknown statement 'squeeze'"},
        {"!!RC1.0\n{ rgb { spare0 = tex0; } rgb { spare1 = tex0; } }", "rgb given twice in one stage"},
        {"!!RC1.0\nconst0 = (1, 2, 3);", "expected ',', got ')'"},
        {"!!RC1.0\nconst0 = (1, 2, 3, 4);\nconst0 = (1, 2, 3, 4);", "line 3: constant const0 set twice"},
        {"!!RC1.0\n{ rgb { spare0 = final_product; } }", "'final_product' is only an input of the final"},
        {"!!RC1.0\nout.rgb = expand(tex0);", "mapping 'expand' is not allowed in the final combiner"},
        {"!!RC1.0\nout.rgb = -tex0;", "a final combiner input cannot be negated"},
        {"!!RC1.0\nout.alpha = tex0.rgb;", "'.rgb' read in an alpha combiner"},
        {"!!RC1.0\nout.rgb = tex0;\nout.rgb = tex1;", "line 3: out.rgb given twice"},
        {"!!RC1.0\nout.rgb = tex0;\n{ rgb { spare0 = tex0; } }", "a general combiner stage after the final"},
        {"!!RC1.0\nfinal_product = color_sum * tex0;", "'color_sum' is only an input of the final combiner's"},
        {"!!RC1.0\n@", "unexpected '@'"},
    };
    for (const Case& c : cases) {
        NvRcProgram p;
        std::string error;
        EXPECT_FALSE(nvparseParse(c.text, &p, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n  got: " << error;
    }
    // The stage bound is the driver's.
    const std::string three = "!!RC1.0\n{ rgb { spare0 = tex0; } }\n{ rgb { spare0 = tex0; } }\n{ rgb { spare0 = tex0; } }";
    NvRcProgram p;
    std::string error;
    // The last argument is the stage limit. The same three stages pass at 8 and fail at 2, so the
    // text itself is sound and only the limit decides.
    EXPECT_TRUE(nvparseParse(three.c_str(), &p, &error, 8));
    EXPECT_FALSE(nvparseParse(three.c_str(), &p, &error, 2));
    EXPECT_NE(error.find("more than 2 general combiner stages"), std::string::npos) << error;
}

TEST_F(NvparseGl, AFailedProgramIsReportedAndEmitsNothing) {
    // A failed compile prints its error, and the printed text is compared with the kept one.
    // Googletest allows one stdout capture at a time, so each has to be ended by GetCapturedStdout
    // before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(nvparseCompile("!!RC1.0\n{ rgb { spare0 = tex0 * ; } }"));
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(nvparseErrors().size(), 1u);
    EXPECT_EQ(printed, "Nvparse err: " + nvparseErrors()[0] + "\n");
    EXPECT_NE(nvparseErrors()[0].find("line 2"), std::string::npos);
    // Only the stage-count query reached GL: nothing was put in the caller's list.
    EXPECT_EQ(rec_.total, rec_.count(kPlatGl_GetIntegerv));

    // A later success clears the kept errors; a driver with two stages bounds the next program.
    EXPECT_TRUE(nvparseCompile("!!RC1.0\nout.rgb = tex0;"));
    EXPECT_TRUE(nvparseErrors().empty());
    // Installed only now, so the compile above ran without this limit. It answers the combiner
    // query alone and leaves the output of other queries as it was.
    rec_.backing.GetIntegerv = [](GLenum name, GLint* out) {
        if (name == GL_MAX_GENERAL_COMBINERS_NV) *out = 2;
    };
    testing::internal::CaptureStdout();
    // Three stages, one more than the driver has just reported.
    EXPECT_FALSE(nvparseCompile("!!RC1.0\n{}{}{}"));
    testing::internal::GetCapturedStdout();
}

// A file that cannot be opened gives an empty string and no error. A caller that parses the result
// still notices, because an empty text is refused as not being a register-combiner program.
std::string readShader(const char* name) {
    std::ifstream in(std::string(VTR_SOURCE_DIR) + "/data/shaders/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Nvparse, TheShippedProgramsRead) {
    // The programs an NV1X card (two general stages) may load, and those only NV2X cards load.
    const char* nv1x[] = {"colorBlendDual.rcp", "multiplyReg.rcp", "addGlow.rcp", "alphaDetail.rcp",
                          "bumpmapVertDiffuse.rcp", "colorBlendDualNv1xWorld.rcp", "error.rcp"};
    const char* nv2x[] = {"colorBlendDualNv20.rcp", "colorBlendDualBump.rcp"};
    for (const char* name : nv1x) {
        const std::string text = readShader(name);
        ASSERT_FALSE(text.empty()) << name;
        NvRcProgram p;
        std::string error;
        // Parsed with a limit of 2, so a third general stage added to one of these files fails
        // here and not first on such a card.
        EXPECT_TRUE(nvparseParse(text.c_str(), &p, &error, 2)) << name << ": " << error;
    }
    for (const char* name : nv2x) {
        const std::string text = readShader(name);
        NvRcProgram p;
        std::string error;
        EXPECT_TRUE(nvparseParse(text.c_str(), &p, &error, 8)) << name << ": " << error;
    }
    // The glow reaches the final combiner through D, the fog through C (what the trick state
    // switches); the world program adds its fog through D.
    NvRcProgram glow, world;
    // The error pointer may be null. No message is lost by that, since the three files read from
    // here on were already parsed above with their errors shown.
    ASSERT_TRUE(nvparseParse(readShader("addGlow.rcp").c_str(), &glow, nullptr));
    EXPECT_EQ(glow.final.var[3].reg, GLenum(GL_TEXTURE1_ARB));
    EXPECT_EQ(glow.final.var[2].reg, GLenum(GL_FOG));
    ASSERT_TRUE(nvparseParse(readShader("colorBlendDualNv1xWorld.rcp").c_str(), &world, nullptr));
    // The fog arrives as the product of E and F, so this program spends those two inputs on it as
    // well as D.
    EXPECT_EQ(world.final.var[3].reg, GLenum(GL_E_TIMES_F_NV));
    NvRcProgram bump;
    ASSERT_TRUE(nvparseParse(readShader("colorBlendDualBump.rcp").c_str(), &bump, nullptr));
    // given tells a constant set in the text from one left out. The third stage sets its own, so
    // this program needs at least three general stages and belongs in the list parsed with a limit
    // of 8.
    EXPECT_TRUE(bump.stages[0].constant[0].given);
    EXPECT_TRUE(bump.stages[2].constant[0].given);
}

}  // namespace
