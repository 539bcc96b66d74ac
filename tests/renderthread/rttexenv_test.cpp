// Texture-environment programs: the expression language, the ".tec" reader on the shipped
// programs and on broken ones, what reaches GL for a program and the draw-time application.
#include "renderthread/rtblend.h"
#include "renderthread/rtshader.h"
#include "renderthread/rttexenv.h"
#include "rtfixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(TexEnvExpression, FunctionsSourcesAndOperands) {
    // One expression and the combiner it must compile to. A bare name reads colour in an rgb
    // combiner and alpha in an alpha combiner; a suffix overrides that, with .a and .w selecting
    // alpha and .rgb and .xyz selecting colour. Upper-case names are accepted as well.
    struct Case {
        const char* text;
        // Whether the text is compiled for the alpha combiner, which changes the operand of a name
        // without a suffix.
        bool alpha;
        GLenum function;
        int operands;
        GLenum sources[3], operandsOf[3];
    } cases[] = {
        {"lerp(texture, previous, primary.a)", false, GL_INTERPOLATE, 3,
         {GL_TEXTURE, GL_PREVIOUS, GL_PRIMARY_COLOR}, {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA}},
        {"texture", false, GL_REPLACE, 1, {GL_TEXTURE}, {GL_SRC_COLOR}},
        {"TEXTURE", true, GL_REPLACE, 1, {GL_TEXTURE}, {GL_SRC_ALPHA}},
        {"previous * constant.rgb", true, GL_MODULATE, 2, {GL_PREVIOUS, GL_CONSTANT}, {GL_SRC_ALPHA, GL_SRC_COLOR}},
        {"ADD(texture.w, primary.xyz)", false, GL_ADD, 2, {GL_TEXTURE, GL_PRIMARY_COLOR}, {GL_SRC_ALPHA, GL_SRC_COLOR}},
        {"texture +- previous", false, GL_ADD_SIGNED, 2, {GL_TEXTURE, GL_PREVIOUS}, {GL_SRC_COLOR, GL_SRC_COLOR}},
        {"texture=-=previous", false, GL_SUBTRACT, 2, {GL_TEXTURE, GL_PREVIOUS}, {GL_SRC_COLOR, GL_SRC_COLOR}},
    };
    for (const Case& c : cases) {
        TexEnvCombiner out;
        std::string error;
        ASSERT_TRUE(texEnvCompileExpression(c.text, c.alpha, &out, &error)) << c.text << ": " << error;
        EXPECT_EQ(out.function, c.function) << c.text;
        ASSERT_EQ(out.operands, c.operands) << c.text;
        // Stops at the operand count, since the table leaves the unused places at zero and says
        // nothing about what the compiler puts there.
        for (int k = 0; k < c.operands; ++k) {
            EXPECT_EQ(out.source[k], c.sources[k]) << c.text << " " << k;
            EXPECT_EQ(out.operand[k], c.operandsOf[k]) << c.text << " " << k;
        }
    }
    // The expected operand count comes from the function: 1 for a plain source, 2 for a product
    // and 3 for lerp. A chained product is therefore an error, as one combiner has no place for a
    // third factor.
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"texture * previous * primary", "Incorrect number of operands : 3, expected 2"},
        {"lerp(texture, previous, primary, constant)", "Too many operands"},
        {".rgb texture", "Got .rgb or .alpha before an operand!"},
        {"texture ^ previous", "Unrecognized token: ^"},
        {"", "Incorrect number of operands : 0, expected 1"},
        {"lerp(texture)", "Incorrect number of operands : 1, expected 3"},
    };
    for (const Bad& b : bad) {
        TexEnvCombiner out;
        std::string error;
        EXPECT_FALSE(texEnvCompileExpression(b.text, false, &out, &error)) << b.text;
        // The whole message is compared, so rewording one in the compiler means changing this
        // table too.
        EXPECT_EQ(error, b.error) << b.text;
    }
}

// Reads a program from the source tree. A file that cannot be opened yields an empty string, which
// callers treat as missing.
std::string readData(const std::string& name) {
    std::ifstream in(std::string(VTR_SOURCE_DIR) + "/data/shaders/texenv/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TexEnvProgramFile, TheShippedProgramsRead) {
    for (const char* name : {"colorBlendDual.tec", "multiplyReg.tec", "addGlow.tec", "alphaDetail.tec", "error.tec"}) {
        const std::string text = readData(name);
        ASSERT_FALSE(text.empty()) << name;
        TexEnvProgram p;
        std::string error;
        EXPECT_TRUE(texEnvParseProgram(text.c_str(), &p, &error)) << name << ": " << error;
    }
    TexEnvProgram p;
    // The error pointer may be null when the caller does not want the message.
    ASSERT_TRUE(texEnvParseProgram(readData("colorBlendDual.tec").c_str(), &p, nullptr));
    // Asserted and not merely expected, because the checks below index both units.
    ASSERT_EQ(p.units.size(), 2u);
    // The base alpha picks between the base and unit 0's constant (the tint), lit four times.
    EXPECT_EQ(p.units[0].texture, 0);
    EXPECT_EQ(p.units[0].rgb.function, GLenum(GL_INTERPOLATE));
    EXPECT_EQ(p.units[0].rgb.source[1], GLenum(GL_CONSTANT));
    EXPECT_EQ(p.units[1].rgb.scale, 4.0f);
    EXPECT_EQ(p.units[1].alpha.function, GLenum(GL_MODULATE));
    ASSERT_TRUE(texEnvParseProgram(readData("error.tec").c_str(), &p, nullptr));
    // This flag is also how the last test of this file recognises the error program.
    EXPECT_EQ(p.flags, kTexEnvConstantAsColor);
    EXPECT_EQ(p.units[0].texture, 0);  // its own index
}

TEST(TexEnvProgramFile, BrokenProgramsSayWhy) {
    struct Case {
        const char* text;
        // Null marks a text that must parse.
        const char* error;
    } cases[] = {
        {"", "A program without units"},
        {"{\n rgb { result texture }\n}\n", "Missing required parameter: result"},
        {"{\n Mode Decal\n}\n", nullptr},  // no combiner needed outside Combine
        {"{\n Mode Sideways\n}\n", "Unrecognized Mode: Sideways"},
        {"{\n rgb { result texture * previous * primary }\n alpha { result texture }\n}\n",
         "Incorrect number of operands : 3, expected 2"},
        {"{\n rgb { result texture\n", "Unexpected end of file in a combiner block"},
        {"Flags NoBlend Shiny\n{ Mode Modulate }\n", "Unrecognized flag: Shiny"},
        {"{ Texture 99 }\n", "Bad Texture: 99"},
        {"{ rgb { Scale two } }\n", "Bad Scale: two"},
        {"Veraviri\n", "Unrecognized keyword: Veraviri"},
    };
    for (const Case& c : cases) {
        TexEnvProgram p;
        std::string error;
        // Success and failure share this line: the parser has to return true exactly when the row
        // has no message.
        EXPECT_EQ(texEnvParseProgram(c.text, &p, &error), c.error == nullptr) << c.text;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.text;
        }
    }
}

class TexEnvGl : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtDrawStateReset();
        // Selects the chip path on which texture-environment programs are loaded and applied.
        rdr_caps.chip = kRdrChipTexEnvCombine;
        shaderSetFileReader([](const char* path, std::string* out) {
            // Keeps the file name and drops the directory, so the shipped programs are found
            // whatever folder the loader asks for.
            const std::string name = std::filesystem::path(path).filename().string();
            *out = readData(name);
            // An empty text is reported as a failed read, the same as a missing file.
            return !out->empty();
        });
    }
    void TearDown() override {
        // The reader and the loaded programs live outside the fixture and would otherwise carry
        // over into the next test.
        shaderSetFileReader(nullptr);
        rtTexEnvProgramsFree();
        rtDrawStateReset();
        RecordingGl::TearDown();
    }
    // The parameter and value of each TexEnvf call in the order sent; the target in argument 0 is
    // left out.
    std::vector<std::pair<double, double>> texEnv() const {
        std::vector<std::pair<double, double>> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_TexEnvf) out.emplace_back(c.args[1], c.args[2]);
        return out;
    }
};

TEST_F(TexEnvGl, TheBlendModeEmitsItsProgramAndTheDrawAppliesItsUnits) {
    rtLoadTexEnvPrograms();
    ASSERT_NE(rtTexEnvProgram(kBlendModeColorBlendDual), nullptr);
    ASSERT_NE(rtTexEnvProgram(kBlendModeBumpColorBlend), nullptr);  // the NV1X-only row
    EXPECT_EQ(rtTexEnvProgram(kBlendModeWater), nullptr);
    // Drops what loading sent, so the list below starts with the blend mode's own calls.
    rec_.clear();
    rtSetBlendMode(blendModeMake(kBlendModeColorBlendDual, 0), false);
    const auto env = texEnv();
    ASSERT_GE(env.size(), 6u);
    // The mode comes first, then the combine function, then its sources and operands, so the
    // positions below are fixed by that order.
    EXPECT_EQ(env[0], (std::pair<double, double>(GL_TEXTURE_ENV_MODE, GL_COMBINE)));
    EXPECT_EQ(env[1], (std::pair<double, double>(GL_COMBINE_RGB, GL_INTERPOLATE)));
    EXPECT_EQ(env[2], (std::pair<double, double>(GL_SOURCE0_RGB, GL_TEXTURE)));
    EXPECT_EQ(env[7], (std::pair<double, double>(GL_OPERAND2_RGB, GL_SRC_ALPHA)));

    // AlphaDetail's third unit draws the texture of slot 0 again.
    const int units = rdr_caps.numTexUnits;
    // A third unit is needed for this program. The old count is saved and put back because the
    // capabilities are shared with other tests.
    rdr_caps.numTexUnits = 3;
    rtSetBlendMode(blendModeMake(kBlendModeAlphaDetail, 0), false);
    // Both textures are bound before the record is cleared, so the single bind of 11 expected
    // below belongs to the third unit.
    rtTexBindUnit(11, 0);
    rtTexBindUnit(22, 1);
    rtTexCoordArray(0, true);
    rec_.clear();
    rtApplyTexEnv();
    rdr_caps.numTexUnits = units;
    std::vector<double> bound;
    for (const PlatGlCall& c : rec_.calls)
        if (c.entry == kPlatGl_BindTexture) bound.push_back(c.args[1]);
    EXPECT_EQ(bound, (std::vector<double>{11}));
    EXPECT_FALSE(rtDrawState().texEnvDirty);
    rec_.clear();
    // With the dirty flag down the second call must reach GL with nothing at all, not even a unit
    // switch.
    rtApplyTexEnv();  // nothing changed
    EXPECT_EQ(rec_.total, 0u);

    // A mode without a program modulates.
    rec_.clear();
    rtSetBlendMode(blendModeMake(kBlendModeWater, 0), false);
    for (const auto& [name, value] : texEnv()) EXPECT_EQ(value, GL_MODULATE);
}

TEST_F(TexEnvGl, ABrokenProgramGivesWayToTheErrorProgram) {
    // Replaces the fixture's reader. One file is broken by the unknown token ^ while the rest,
    // error.tec among them, still come from the source tree.
    shaderSetFileReader([](const char* path, std::string* out) {
        const std::string name = std::filesystem::path(path).filename().string();
        *out = name == "addGlow.tec" ? std::string("{ rgb { result texture ^ } }") : readData(name);
        return true;
    });
    rtLoadTexEnvPrograms();
    // The blend mode still has a program after the failed parse; its flag shows that it is the one
    // from error.tec.
    const TexEnvProgram* glow = rtTexEnvProgram(kBlendModeAddGlow);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->flags, kTexEnvConstantAsColor);
}

}  // namespace
