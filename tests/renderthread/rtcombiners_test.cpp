// The blend modes' combiner display lists on faked NVIDIA and plain cards: which program each
// list compiles, the blend-mode switch calling them, and the trick state's final-combiner
// changes (fog of additive passes, the glow) against the recording GL table.
#include "renderthread/rtblend.h"
#include "renderthread/rtcombiners.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtshader.h"
#include "rtfixture.h"
#include "softcombiners.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Names in the order they were asked for, repeats included. It is a function-local static because
// the reader passed to the shader code is a plain function with no fixture to reach into; SetUp
// empties it before each test.
std::vector<std::string>& filesRead() {
    static std::vector<std::string> names;
    return names;
}
// Program texts by bare file name that are handed over instead of the file on disk. SetUp clears
// the map, so one test's broken program cannot leak into the next.
std::map<std::string, std::string>& replaced() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// Only the last path component is kept, so a request for shaders/alphaDetail.rcp is served from
// the source tree's data/shaders directory. The name is recorded before anything is opened, which
// means a read that fails still shows up in filesRead(). On failure *out is left untouched.
bool readShipped(const char* path, std::string* out) {
    const std::string name = std::filesystem::path(path).filename().string();
    filesRead().push_back(name);
    if (auto it = replaced().find(name); it != replaced().end()) {
        *out = it->second;
        return true;
    }
    std::ifstream in(std::string(VTR_SOURCE_DIR) + "/data/shaders/" + name);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Fixture that lets the real shipped programs compile into display lists on the recording GL
// table. A test picks its card by setting rdr_caps.chip before it calls rtLoadCombinerPrograms(),
// then inspects the recorded calls list by list.
class CombinerLists : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtDrawStateReset();
        filesRead().clear();
        replaced().clear();
        // Hands out consecutive ranges: a request for 3 names that gets 100 makes the next one
        // start at 103. The counter lives across tests, so list names do not repeat within a run,
        // and it starts above 0 because lists() uses 0 for "no list open".
        rec_.backing.GenLists = [](GLsizei n) {
            static GLuint next = 100;
            const GLuint first = next;
            next += GLuint(n);
            return first;
        };
        shaderSetFileReader(&readShipped);
    }
    // Runs in the reverse order of SetUp: the programs are freed while the recording table is
    // still installed, and the base fixture is torn down last.
    void TearDown() override {
        rtCombinerProgramsFree();
        shaderSetFileReader(nullptr);
        rtDrawStateReset();
        RecordingGl::TearDown();
    }
    // The calls between each NewList and its EndList, by list name.
    std::map<GLuint, std::vector<PlatGlCall>> lists() const {
        // Replays the recorded calls as a small state machine, with open holding the name of the
        // list being compiled. Calls made outside a list are dropped, so state set directly is not
        // mistaken for list contents.
        std::map<GLuint, std::vector<PlatGlCall>> out;
        GLuint open = 0;
        for (const PlatGlCall& c : rec_.calls) {
            if (c.entry == kPlatGl_NewList) {
                open = GLuint(c.args[0]);
                // Creates the entry even if nothing follows, so that a list compiled empty still
                // counts in size() and is found by at().
                out[open];
            } else if (c.entry == kPlatGl_EndList) {
                open = 0;
            } else if (open) {
                out[open].push_back(c);
            }
        }
        return out;
    }
    // Compares only the entry point and its first argument. Exact comparison of doubles is fine
    // here because the arguments are GL enums, which a double holds without rounding.
    static bool has(const std::vector<PlatGlCall>& calls, int entry, double arg0) {
        for (const PlatGlCall& c : calls)
            if (c.entry == entry && c.args[0] == arg0) return true;
        return false;
    }
};

// Pins down the file chosen for each of modes 1 to 6 and the order of loading. An NV1X-only card
// reuses the programs of modes 1 and 2 for modes 5 and 6, and reads a seventh file for the world
// list, which is why it builds 11 lists instead of 10.
TEST_F(CombinerLists, EachCardCompilesItsRowsPrograms) {
    struct Case {
        const char* card;
        uint32_t chip;
        std::vector<std::string> files;  // in mode order, then the world list's
        bool world;
    } cases[] = {
        {"NV1X only: modes 5 and 6 draw without bumps",
         kRdrChipNv1x,
         {"multiplyReg.rcp", "colorBlendDual.rcp", "addGlow.rcp", "alphaDetail.rcp", "multiplyReg.rcp",
          "colorBlendDual.rcp", "colorBlendDualNv1xWorld.rcp"},
         true},
        {"NV2X",
         kRdrChipNv1x | kRdrChipNv2x | kRdrChipArbVp,
         {"multiplyReg.rcp", "colorBlendDualNv20.rcp", "addGlow.rcp", "alphaDetail.rcp", "bumpmapVertDiffuse.rcp",
          "colorBlendDualBump.rcp"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        rdr_caps.chip = c.chip;
        rec_.clear();
        // The load is repeated for each card within one test, so both logs must start empty or the
        // first card's files and calls would be counted for the second.
        filesRead().clear();
        rtLoadCombinerPrograms();
        EXPECT_EQ(filesRead(), c.files);
        EXPECT_EQ(rtCombinerWorldList() != 0, c.world);
        const auto built = lists();
        ASSERT_EQ(built.size(), c.world ? 11u : 10u);
        for (int mode = 0; mode < kBlendModeCount; ++mode) {
            const auto& calls = built.at(rtCombinerList(mode));
            // Setting the number of general combiners is taken as the mark of a compiled program.
            // A list without it must switch the register combiners off, otherwise the program of
            // the previously drawn mode would stay in force.
            const bool program = has(calls, kPlatGl_CombinerParameteriNV, GL_NUM_GENERAL_COMBINERS_NV);
            EXPECT_EQ(program, mode >= 1 && mode <= 6) << mode;
            EXPECT_EQ(has(calls, program ? kPlatGl_Enable : kPlatGl_Disable, GL_REGISTER_COMBINERS_NV), true) << mode;
            // Per-stage constants only for the bump colour blend's own program.
            EXPECT_EQ(has(calls, kPlatGl_Enable, GL_PER_STAGE_CONSTANTS_NV),
                      mode == 6 && (c.chip & kRdrChipNv2x) != 0)
                << mode;
        }
        // A rebuild deletes every list first.
        rec_.clear();
        // Nothing was freed by hand here, so the load itself has to drop the old lists. One delete
        // and one new list per name shows that repeated loads neither leak nor skip a list.
        rtLoadCombinerPrograms();
        EXPECT_EQ(calls(kPlatGl_DeleteLists), c.world ? 11u : 10u);
        EXPECT_EQ(calls(kPlatGl_NewList), c.world ? 11u : 10u);
    }
}

TEST_F(CombinerLists, ARejectedProgramGivesWayToTheErrorProgram) {
    rdr_caps.chip = kRdrChipNv1x | kRdrChipNv2x;
    replaced()["addGlow.rcp"] = "!!RC1.0\n{ rgb { spare0 = tex0 * ; } }\n";
    // Capture has to begin before the load, since the parser prints its message while the lists
    // are being built.
    testing::internal::CaptureStdout();
    rtLoadCombinerPrograms();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Nvparse err: line 2:"), std::string::npos) << printed;
    // error.rcp is read straight after the rejected file, and the remaining modes still load in
    // their usual order: one bad program costs only its own mode.
    const std::vector<std::string> expected = {"multiplyReg.rcp", "colorBlendDualNv20.rcp", "addGlow.rcp", "error.rcp",
                                               "alphaDetail.rcp", "bumpmapVertDiffuse.rcp", "colorBlendDualBump.rcp"};
    EXPECT_EQ(filesRead(), expected);
    // The glow list holds the error program: its magenta constant.
    const auto built = lists();
    const auto& glow = built.at(rtCombinerList(kBlendModeAddGlow));
    EXPECT_TRUE(has(glow, kPlatGl_CombinerParameterfvNV, GL_CONSTANT_COLOR0_NV));
}

TEST_F(CombinerLists, AMissingProgramIsFatal) {
    // The threadsafe style starts the test binary afresh for the dying child and runs this test
    // again from its beginning, so the chip and the file reader set below are in place in the
    // child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rdr_caps.chip = kRdrChipNv1x;
    replaced().clear();
    // Only the one file is refused; the others go through readShipped. The load therefore gets
    // past modes 1 to 3 before it fails, and the message must name the file that was missing, not
    // the first one.
    shaderSetFileReader([](const char* path, std::string* out) {
        return std::strstr(path, "alphaDetail") ? false : readShipped(path, out);
    });
    EXPECT_DEATH(rtLoadCombinerPrograms(), "Error loading shaders/alphaDetail.rcp");
}

// With no chip bits set there is no program to read, so each list may hold nothing but texture
// unit selection, a GL_MODULATE environment and the blend toggle. The final else branch makes any
// other call in a list a failure.
TEST_F(CombinerLists, ACardWithoutCombinersModulatesAndSwitchesBlending) {
    rdr_caps.chip = 0;
    rtLoadCombinerPrograms();
    EXPECT_TRUE(filesRead().empty());
    const auto built = lists();
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        const auto& calls = built.at(rtCombinerList(mode));
        for (const PlatGlCall& c : calls) {
            if (c.entry == kPlatGl_TexEnvf) EXPECT_EQ(c.args[2], GL_MODULATE);
            else if (c.entry == kPlatGl_Enable || c.entry == kPlatGl_Disable) EXPECT_EQ(c.args[0], GL_BLEND);
            else EXPECT_EQ(c.entry, kPlatGl_ActiveTextureARB) << mode;
        }
        // Modes 2 and 3 draw opaque, so their lists must turn blending off; the others turn it on.
        const bool off = mode == kBlendModeColorBlendDual || mode == kBlendModeAddGlow;
        EXPECT_TRUE(has(calls, off ? kPlatGl_Disable : kPlatGl_Enable, GL_BLEND)) << mode;
    }
}

// The dual flag changes the list only for mode 2, where it selects the world list. Mode 3 with the
// same flag still calls its ordinary list.
TEST_F(CombinerLists, TheBlendSwitchCallsTheModesListAndTheWorldList) {
    rdr_caps.chip = kRdrChipNv1x;
    rtLoadCombinerPrograms();
    struct Case {
        uint32_t word;
        GLuint list;
    } cases[] = {
        {blendModeMake(kBlendModeMultiply, 0), rtCombinerList(1)},
        {blendModeMake(kBlendModeColorBlendDual, 0), rtCombinerList(2)},
        {kBlendModeColorBlendDual | kBlendFlagDual, rtCombinerWorldList()},
        {kBlendModeAddGlow | kBlendFlagDual, rtCombinerList(3)},
    };
    for (const Case& c : cases) {
        rec_.clear();
        rtSetBlendMode(c.word, false);
        ASSERT_NE(rec_.last(kPlatGl_CallList), nullptr) << std::hex << c.word;
        EXPECT_EQ(rec_.last(kPlatGl_CallList)->args[0], c.list) << std::hex << c.word;
        rec_.clear();
        // The switch remembers the last word it applied. Repeating it must cost no GL call, which
        // is also why code that alters the combiners behind its back has to invalidate that word.
        rtSetBlendMode(c.word, false);  // unchanged: nothing
        EXPECT_EQ(calls(kPlatGl_CallList), 0u);
    }
    // An NV2X card has no world list: world geometry uses mode 2's.
    rdr_caps.chip = kRdrChipNv1x | kRdrChipNv2x;
    // Reloading for the new chip drops the world list. The word set next differs from the last one
    // applied (mode 3 with the dual flag), so the switch cannot skip it as unchanged.
    rtLoadCombinerPrograms();
    rtSetBlendMode(kBlendModeColorBlendDual | kBlendFlagDual, true);
    EXPECT_EQ(rec_.last(kPlatGl_CallList)->args[0], rtCombinerList(2));
}

// The trick state on combiner cards: fog lives in the final combiner.
TEST_F(CombinerLists, AdditiveAndSubtractivePassesDropTheFinalCombinersFog) {
    struct Case {
        const char* what;
        uint32_t chip, objectFlags, blendWord;
        GLenum variable;  // 0: fog pushed instead
    } cases[] = {
        {"additive", kRdrChipNv1x | kRdrChipNv2x, kRtTrickAdditive, 2, GL_VARIABLE_C_NV},
        {"additive world, NV1X only", kRdrChipNv1x, kRtTrickAdditive, 2 | kBlendFlagDual, GL_VARIABLE_D_NV},
        {"additive world, NV2X", kRdrChipNv1x | kRdrChipNv2x, kRtTrickAdditive, 2 | kBlendFlagDual,
         GL_VARIABLE_C_NV},
        {"subtractive world", kRdrChipNv1x, kRtTrickSubtractive, 2 | kBlendFlagDual, GL_VARIABLE_C_NV},
        {"fragment programs", kRdrChipNv1x | kRdrChipNv2x | kRdrChipArbFp, kRtTrickAdditive, 2, 0},
        {"texture environment", kRdrChipTexEnvCombine, kRtTrickAdditive, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtDrawStateReset();
        rdr_caps.chip = c.chip;
        // Stored by hand instead of through rtSetBlendMode, so that no list is called and the only
        // final combiner input recorded is the one the trick state sets.
        rtDrawState().blendMode = c.blendWord;
        rec_.clear();
        RtTrick trick{1, c.objectFlags, 0, nullptr};
        rtTrickStateSet(&trick, nullptr, c.blendWord, false);
        const PlatGlCall* fin = rec_.last(kPlatGl_FinalCombinerInputNV);
        if (!c.variable) {
            // Without a final combiner change the mode's list is still valid, so the reset must
            // keep the blend word; invalidating it would only cause a needless list call.
            EXPECT_EQ(fin, nullptr);
            rtTrickStateReset(&trick, false);
            EXPECT_EQ(rtDrawState().blendMode, c.blendWord);
            continue;
        }
        ASSERT_NE(fin, nullptr);
        EXPECT_EQ(calls(kPlatGl_FinalCombinerInputNV), 1u);
        // The four arguments are the variable, its input, the mapping and the component. GL_ZERO
        // under the unsigned identity mapping gives exactly 0, where an expanding or inverting
        // mapping would not.
        const std::vector<double> args(fin->args, fin->args + 4);
        EXPECT_EQ(args, (std::vector<double>{double(c.variable), GL_ZERO, GL_UNSIGNED_IDENTITY_NV, GL_RGB}));
        // The reset makes the next switch call the mode's list again, which restores the fog.
        rtTrickStateReset(&trick, false);
        // No real blend word has this value, so the next rtSetBlendMode cannot match it and be
        // skipped.
        EXPECT_EQ(rtDrawState().blendMode, 0xffffffffu);
    }
}

// On combiner cards the glow is all or nothing and sits in variable D: night 100 feeds in the
// second texture, 99 feeds in zero, and the full glow flag ignores the night. With fragment
// programs the same flags give a graded amount instead.
TEST_F(CombinerLists, TheGlowFollowsTheNight) {
    // Sends a block that is zero apart from the night byte through the real lighting command, so
    // the trick state picks the value up the way it does in a frame.
    auto light = [](uint8_t night) {
        RtLightingBlock block{};
        block.nightByte = night;
        rtSetLightingCmd(&block);
    };
    rdr_caps.chip = kRdrChipNv1x;
    struct Case {
        uint8_t night;
        uint32_t renderFlags;
        GLenum input;
    } nv[] = {
        {100, kRtTrickRenderGlow, GL_TEXTURE1_ARB},
        {99, kRtTrickRenderGlow, GL_ZERO},
        {0, kRtTrickRenderGlow | kRtTrickRenderFullGlow, GL_TEXTURE1_ARB},
    };
    for (const Case& c : nv) {
        light(c.night);
        rec_.clear();
        RtTrick trick{1, 0, c.renderFlags, nullptr};
        rtTrickStateSet(&trick, nullptr, kBlendModeAddGlow, false);
        const PlatGlCall* fin = rec_.last(kPlatGl_FinalCombinerInputNV);
        ASSERT_NE(fin, nullptr) << int(c.night);
        EXPECT_EQ(fin->args[0], GL_VARIABLE_D_NV);
        EXPECT_EQ(fin->args[1], c.input) << int(c.night);
        // Set only now, so that the check below sees the reset replace a valid word and not one
        // that was already invalid.
        rtDrawState().blendMode = kBlendModeAddGlow;
        rtTrickStateReset(&trick, false);
        EXPECT_EQ(rtDrawState().blendMode, 0xffffffffu);
    }
    // Only AddGlow materials glow.
    rec_.clear();
    RtTrick glowing{1, 0, kRtTrickRenderGlow, nullptr};
    rtTrickStateSet(&glowing, nullptr, kBlendModeMultiply, false);
    EXPECT_EQ(calls(kPlatGl_FinalCombinerInputNV), 0u);

    // With fragment programs the glow is program parameter 91: (amount, flicker, 0, 0).
    rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
    // Without further flags the amount follows night / 255 but stops at one half: 51 gives 0.2,
    // and 255 gives 0.5 instead of 1. Full glow gives 1 even at night 0. With bit 0x100000 the
    // amount is 0 at night 0 and already 1 at night 3.
    struct Arb {
        uint8_t night;
        uint32_t renderFlags;
        float x;
    } arb[] = {
        {51, kRtTrickRenderGlow, 0.2f},
        {255, kRtTrickRenderGlow, 0.5f},
        {0, kRtTrickRenderGlow | kRtTrickRenderFullGlow, 1.0f},
        {0, kRtTrickRenderGlow | 0x100000, 0.0f},
        {3, kRtTrickRenderGlow | 0x100000, 1.0f},
    };
    for (const Arb& c : arb) {
        light(c.night);
        RtTrick trick{1, 0, c.renderFlags, nullptr};
        RtTrickDraw draw{};
        draw.drawParam = 0x12345678u;
        rtTrickStateSet(&trick, &draw, kBlendModeAddGlow, false);
        // Read from the parameter's own storage instead of the GL log, so the check does not
        // depend on when the value is uploaded.
        const float* value = wcwParamStorage(&ShaderParamTable[91]);
        EXPECT_NEAR(value[0], c.x, 1e-6f) << int(c.night);
        EXPECT_GE(value[1], 0.0f);
        EXPECT_LT(value[1], 1.0f);
        // The phase is a whole number of 128ths, below 1. Multiplying by a power of two is exact
        // in floating point, so plain equality with the floor is a sound test.
        EXPECT_EQ(value[1] * 128.0f, std::floor(value[1] * 128.0f));
        rtTrickStateReset(&trick, false);
    }
    // The flicker is the object's own: another draw parameter, another phase (for these two).
    float phases[2];
    // The lighting is the same for both rounds and only drawParam differs, so a difference in the
    // second component can come from nothing else.
    for (int i = 0; i < 2; ++i) {
        RtTrick trick{1, 0, kRtTrickRenderGlow, nullptr};
        RtTrickDraw draw{};
        draw.drawParam = i ? 2u : 1u;
        rtTrickStateSet(&trick, &draw, kBlendModeAddGlow, false);
        phases[i] = wcwParamStorage(&ShaderParamTable[91])[1];
    }
    EXPECT_NE(phases[0], phases[1]);
}

}  // namespace

// The blend modes' lists on a combiner card in software: the draw's colours reach the programs
// as the constant colours (the tints of ColorBlendDual, the colour AddGlow blends towards, every
// mode's alpha), and modes 1 to 4 give the picture of every other program path. NV1X-only cards,
// a stage short for ColorBlendDual, light its tinted part once.
class CombinerTints : public CombinerLists {
protected:
    // The base SetUp comes first because the software combiners are installed into the backing
    // table it prepares. The lists are then both recorded and carried out.
    void SetUp() override {
        CombinerLists::SetUp();
        rttest::SoftCombiners::get().install(&rec_.backing);
    }
    // One fragment of the inputs through the list the blend switch called last.
    rttest::Rgba shade(const rttest::R200Inputs& in, const rttest::Rgba& fog = {0, 0, 0, 1}) {
        // Only textures, vertex colours and fog are passed in. The tints c3 and c4 are left out on
        // purpose: they have to arrive through the GL calls, or the result will not match. A fog
        // alpha of 1 means no fog and 0 means full fog.
        rttest::CombinerFragment f;
        f.tex[0] = in.t0;
        f.tex[1] = in.t1;
        f.col0 = in.prim;
        f.col1 = in.sec;
        f.fog = fog;
        // A list that left the register combiners off would otherwise be shaded with state the
        // card ignores, and might match by chance.
        EXPECT_TRUE(rttest::SoftCombiners::get().enabled);
        return rttest::SoftCombiners::get().shade(f);
    }
    static void expectNear(const rttest::Rgba& got, const rttest::Rgba& want, const std::string& what) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[std::size_t(c)], want[std::size_t(c)], 1e-4f) << what << " channel " << c;
    }
};

TEST_F(CombinerTints, TheModesListsReadTheDrawsColoursAsTheFormulasDo) {
    // The inputs of the blend-path GL test, with a secondary colour for AddGlow.
    const rttest::R200Inputs in{{128 / 255.f, 64 / 255.f, 192 / 255.f, 128 / 255.f},
                                {128 / 255.f, 255 / 255.f, 64 / 255.f, 204 / 255.f},
                                {64 / 255.f, 64 / 255.f, 128 / 255.f, 1},
                                {16 / 255.f, 32 / 255.f, 0, 0},
                                {51 / 255.f, 102 / 255.f, 153 / 255.f, 128 / 255.f},
                                {1, 0, 128 / 255.f, 1}};
    // ColorBlendDual on NV1X only: lit base x (1 - (1 - base alpha)(1 - tint)).
    rttest::Rgba litOnce{};
    for (int c = 0; c < 3; ++c) {
        // The second texture weighs the two tints channel by channel: where it is 1 the result is
        // c3, where it is 0 it is c4. With a tint of 0.6 and a base alpha of 0.5, the factor on
        // the lit base is 1 - 0.5 * 0.4 = 0.8.
        const float tint = in.t1[c] * in.c3[c] + (1 - in.t1[c]) * in.c4[c];
        litOnce[c] = std::min(1.0f, 4 * in.prim[c] * in.t0[c]) * (1 - (1 - in.t0[3]) * (1 - tint));
    }
    // Alpha does not go through the tint mix: it is the first colour's alpha times the second
    // texture's.
    litOnce[3] = in.c3[3] * in.t1[3];
    const struct {
        const char* name;
        uint32_t chip;
    } cards[] = {{"NV2X", kRdrChipNv1x | kRdrChipNv2x | kRdrChipArbVp}, {"NV1X only", kRdrChipNv1x}};
    for (const auto& card : cards) {
        rdr_caps.chip = card.chip;
        WCW_ResetState();
        rtDrawStateReset();
        rtLoadCombinerPrograms();
        for (int mode = 1; mode <= 4; ++mode) {
            const std::string what = std::string(card.name) + " mode " + std::to_string(mode);
            SCOPED_TRACE(what);
            const rttest::Rgba want = mode == kBlendModeColorBlendDual && card.chip == kRdrChipNv1x
                                          ? litOnce
                                          : rttest::r200Reference(mode, in);
            // As a model draw: the blend mode, then the two colours.
            rtSetBlendMode(blendModeMake(uint32_t(mode), 0), false);
            // Texture unit 0 carries the first tint and unit 1 the second. They are set after the
            // blend switch, as a model draw does, so the list must not need them when it is
            // called.
            WCW_TexEnvColor(0, in.c3.data());
            WCW_TexEnvColor(1, in.c4.data());
            const rttest::Rgba drawn = shade(in);
            expectNear(drawn, want, what);
            // Full fog shows the fog colour (AddGlow adds its glow after it).
            const rttest::Rgba fogged = shade(in, {0.2f, 0.4f, 0.6f, 0});
            // Element 3 is filled from want on both sides, so this compares only red, green and
            // blue; fog replaces the colour and says nothing here about alpha.
            if (mode != kBlendModeAddGlow)
                expectNear({fogged[0], fogged[1], fogged[2], want[3]}, {0.2f, 0.4f, 0.6f, want[3]}, what + " fogged");
            // The bump list loads its own constants; the next draw with the same colours still
            // gets them.
            rtSetBlendMode(blendModeMake(kBlendModeBumpMultiply, 0), false);
            rtSetBlendMode(blendModeMake(uint32_t(mode), 0), false);
            WCW_TexEnvColor(0, in.c3.data());
            WCW_TexEnvColor(1, in.c4.data());
            expectNear(shade(in), want, what + " after the bump list");
        }
        // Other colours, another picture: the tints are read, not the textures.
        rtSetBlendMode(blendModeMake(kBlendModeColorBlendDual, 0), false);
        // Shaded with the colours that the last round of the loop left on both units.
        const rttest::Rgba before = shade(in);
        // With equal tints the mix is 0.5 whatever the second texture holds, and alpha becomes 0.5
        // times that texture's alpha. A list that ignored the new colours would fail both checks
        // below.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        WCW_TexEnvColor(0, grey);
        WCW_TexEnvColor(1, grey);
        EXPECT_GT(std::abs(shade(in)[0] - before[0]), 0.01f) << card.name;
        EXPECT_NEAR(shade(in)[3], 0.5f * in.t1[3], 1e-4f) << card.name;
    }
}
