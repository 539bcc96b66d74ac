// The per-pixel material parameters: scroll offsets, the gloss curve, the multi-layer layer
// rule, the glow and its phase, as the multi-layer draw hands them to the programs.
#include "rtfixture.h"

#include "renderthread/rtmaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The same speed goes in for both axes, so both outputs must match one wanted value. Type 1 folds
// speed times time into 0 to 1: 0.75 x 2 = 1.5 comes back as 0.5, and -0.25 x 2 = -0.5 loses its
// sign. Type 0 subtracts the nearest integer, so its result can be negative: 0.25 x 11 = 2.75 lies
// nearest to 3 and gives -0.25.
TEST(RtMaterial, ScrollOffsets) {
    const struct {
        const char* what;
        int type;
        float speed, t, want;
    } cases[] = {
        {"PingPong folds 1.5 to 0.5", 1, 0.75f, 2, 0.5f},
        {"PingPong 3.0 minus 2", 1, 0.75f, 4, 1.0f},
        {"PingPong of a negative speed", 1, -0.25f, 2, 0.5f},
        {"Normal keeps the fraction", 0, 0.25f, 9, 0.25f},
        {"Normal takes the nearest integer", 0, 0.25f, 11, -0.25f},
        {"Normal speed 0", 0, 0, 11, 0},
        {"PingPong speed 0", 1, 0, 11, 0},
        {"Oval speed 0", 2, 0, 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float out[2];
        rtScrollOffset(c.type, c.speed, c.speed, c.t, out);
        EXPECT_FLOAT_EQ(out[0], c.want);
        EXPECT_FLOAT_EQ(out[1], c.want);
    }
    // Oval: (vs cos 0.1t, vt sin 0.1t), each minus its nearest integer.
    float oval[2];
    // Time 10 makes the angle 1 radian. The first axis is 1.7 x 0.5403 = 0.9185, whose nearest
    // integer is 1, hence the subtraction; the second is 0.4 x 0.8415 = 0.3366, whose nearest
    // integer is 0, so nothing comes off.
    rtScrollOffset(2, 1.7f, 0.4f, 10, oval);
    EXPECT_NEAR(oval[0], 1.7 * std::cos(1.0) - 1, 1e-5);
    EXPECT_NEAR(oval[1], 0.4 * std::sin(1.0), 1e-5);
}

// The three colours sum to 0.2, 0.33 and 0.5, and the curve rises with them from 0.3 to 1.0. The
// first colour is also the diffuse light of the fixture below, which is why 0.3 turns up again in
// its gloss values.
TEST(RtMaterial, GlossCurve) {
    const struct {
        float rgb[3], want;
    } cases[] = {{{0.1f, 0.05f, 0.05f}, 0.3f}, {{0.11f, 0.11f, 0.11f}, 0.65f}, {{0.2f, 0.2f, 0.1f}, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(rtAmbientBrightnessCurve(c.rgb), c.want, 1e-5);
}

// Glow values are bytes over 255, so 51 is 0.2 and 102 is 0.4. A base glow holds even with both
// night arguments at 0. With only a minimum of 255 the glow is a switch between 127 and 128; with
// a minimum and a maximum it is the night value clamped between them, so 10 / 255 = 0.04 rises to
// 0.2 and 200 / 255 = 0.78 falls to 0.4.
TEST(RtMaterial, Glow) {
    RtMaterialParams m{};
    m.baseAddGlow = 51;
    EXPECT_FLOAT_EQ(rtMaterialGlow(&m, 0, 0), 0.2f);
    EXPECT_FLOAT_EQ(rtMaterialGlow(nullptr, 255, 255), 0.9f) << "no record: the night, at most 0.9";
    EXPECT_FLOAT_EQ(rtMaterialGlow(nullptr, 51, 51), 0.2f);
    RtMaterialParams full{};
    full.minAddGlow = 255;
    EXPECT_FLOAT_EQ(rtMaterialGlow(&full, 128, 128), 1.0f) << "full glow past half the night";
    EXPECT_FLOAT_EQ(rtMaterialGlow(&full, 127, 127), 0.0f);
    RtMaterialParams ranged{};
    ranged.minAddGlow = 51;
    ranged.maxAddGlow = 102;
    EXPECT_FLOAT_EQ(rtMaterialGlow(&ranged, 10, 10), 0.2f) << "at least the minimum";
    EXPECT_FLOAT_EQ(rtMaterialGlow(&ranged, 200, 200), 0.4f) << "at most the maximum";
}

// Only the low four bits of the serial count, divided by 128: 19 & 15 = 3 gives the same phase as
// serial 3, although the two records lie at different addresses. The largest phase is thus 15 /
// 128, and a null record has phase 0.
TEST(RtMaterial, TheGlowPhaseComesFromTheRecordNotItsAddress) {
    RtMaterialParams a{}, b{};
    a.serial = 3;
    b.serial = 19;  // the same low four bits
    EXPECT_FLOAT_EQ(rtMaterialGlowPhase(&a), 3.0f / 128);
    EXPECT_FLOAT_EQ(rtMaterialGlowPhase(&b), rtMaterialGlowPhase(&a));
    a.serial = 15;
    EXPECT_FLOAT_EQ(rtMaterialGlowPhase(&a), 15.0f / 128);
    EXPECT_FLOAT_EQ(rtMaterialGlowPhase(nullptr), 0);
}

// The multi-layer parameters on the recording GL, read from a record through the reader hook.
class RtMultiParams : public rttest::RecordingGl {
protected:
    // The base set-up resets the capabilities, so the chip bits have to be set after it. The
    // numbers chosen here feed the expected values of the tests: speed 0.25 at frame time 11 is
    // 2.75 for the scroll, and scene scale 2 doubles the gloss.
    void SetUp() override {
        RecordingGl::SetUp();
        rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
        // The reader copies a whole RtMaterialParams out of the opaque material pointer, so an
        // entry with a material must point to a full record of that type.
        rtSetMaterialParamsReader([](const void* material, RtMaterialParams* out) {
            std::memcpy(out, material, sizeof *out);
            return true;
        });
        for (int l = 0; l < kRtScrollLayers; ++l) {
            record_.scale[l][0] = record_.scale[l][1] = 2;
            record_.scroll[l][0] = record_.scroll[l][1] = 0.25f;
        }
        record_.scrollType[0] = 1;
        record_.baseAddGlow = 51;
        record_.serial = 5;
        entry_.material = &record_;
        entry_.gloss1 = 1;
        entry_.gloss2 = 0.5f;
        RtLightingBlock block{};
        block.scale = 2;
        block.frameTime = 11;
        rtSetLightingCmd(&block);
    }
    void TearDown() override {
        rtSetMaterialParamsReader(nullptr);
        RecordingGl::TearDown();
    }
    // The light is the same for each call, so a difference between two results comes from the
    // blend word or the texture entry alone. The diffuse sum of 0.2 fixes the gloss curve at 0.3.
    void set(uint32_t blend, const RtTexEntry* e) {
        const float diffuse[4] = {0.1f, 0.05f, 0.05f, 1}, ambient[4] = {0.1f, 0.1f, 0.1f, 1}, dir[4] = {0, 1, 0, 0};
        rtSetMultiParams(diffuse, e, ambient, dir, blend, false, true, false, 1);
    }
    RtMaterialParams record_{};
    RtTexEntry entry_{};
};

// Bit l of the mask stands for layer l: the building rule leaves 0x242 and the single material
// rule 0x20f. The full case runs first and fills each slot with scale 2, so a skipped slot passes
// later only if it was written back to 1.
TEST_F(RtMultiParams, TheLayerRuleChoosesTheComputedSlots) {
    const struct {
        const char* what;
        uint32_t flags, filled;
    } cases[] = {
        {"every layer", 0, 0x3ff},
        {"a building: layers 1, 6 and 9", kBlendFlagBldg, (1u << 1) | (1u << 6) | (1u << 9)},
        {"a single material skips layers 4 to 8", kBlendFlagSM, 0x3ff & ~0x1f0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set(kBlendModeMultiTexture | c.flags, &entry_);
        const RtMultiParamsSeen& seen = rtMultiParamsSeen();
        EXPECT_EQ(seen.filledLayers, c.filled);
        for (int l = 0; l < kRtScrollLayers; ++l) {
            const bool filled = (c.filled >> l) & 1;
            EXPECT_FLOAT_EQ(seen.scrollScale[l][2], filled ? 2.0f : 1.0f) << "layer " << l;
        }
    }
    // Layer 0 pings and pongs, the others scroll normally: 0.25 at t = 11 gives -0.25.
    set(blendModeMake(kBlendModeMultiTexture, 0), &entry_);
    EXPECT_FLOAT_EQ(rtMultiParamsSeen().scrollScale[1][0], -0.25f);
    // Layer 0 has scroll type 1, so the same 2.75 is folded by taking off 2 and gives 0.75 instead
    // of -0.25.
    EXPECT_FLOAT_EQ(rtMultiParamsSeen().scrollScale[0][0], 0.75f);
}

TEST_F(RtMultiParams, GlossGlowAndDefaultsWithoutARecord) {
    set(blendModeMake(kBlendModeMultiTexture, 0), &entry_);
    // This is a reference, not a copy: after the second set() below, the same name shows the
    // values of the bare entry.
    const RtMultiParamsSeen& seen = rtMultiParamsSeen();
    // Gloss (1, 0.5) x scene scale 2 x curve 0.3 (the diffuse sums to 0.2).
    EXPECT_FLOAT_EQ(seen.gloss[0], 0.6f);
    EXPECT_FLOAT_EQ(seen.gloss[1], 0.3f);
    // The glow is the record's base of 51 / 255, and the phase next to it is serial 5 over 128.
    EXPECT_FLOAT_EQ(seen.misc[0], 0.2f);
    EXPECT_FLOAT_EQ(seen.misc[1], 5.0f / 128);
    RtTexEntry bare{};
    set(blendModeMake(kBlendModeMultiTexture, 0), &bare);
    // An entry without a material falls back to offset 0, scale 1 and phase 0, so nothing of the
    // earlier record's 0.25 speed or scale 2 stays in the parameters.
    EXPECT_FLOAT_EQ(seen.scrollScale[3][0], 0);
    EXPECT_FLOAT_EQ(seen.scrollScale[3][2], 1);
    EXPECT_FLOAT_EQ(seen.misc[1], 0);
}

}  // namespace

namespace {

// Without fragment programs the light goes to the fixed-function constants of the card's
// combiner kind; with them, to program parameters only.
TEST_F(RtMultiParams, CardsWithoutFragmentProgramsGetTheLightAsCombinerOrShaderConstants) {
    const float diffuse[4] = {0.1f, 0.05f, 0.05f, 1}, ambient[4] = {0.1f, 0.1f, 0.1f, 1}, dir[4] = {0, 1, 0, 0};
    const struct {
        uint32_t chip;
        uint64_t stage, global, ati;
    } cases[] = {{kRdrChipArbVp | kRdrChipArbFp, 0, 0, 0},
                 {kRdrChipNv2x, 5, 2, 0},
                 {kRdrChipR200, 0, 0, 5},
                 {kRdrChipTexEnvCombine, 0, 0, 0}};
    // Each count is for one call, since the recorder is cleared before it, and the single-layer
    // and multi-layer setters must agree on it. A card with plain texture combining gets none of
    // the three kinds of constant.
    for (const auto& c : cases) {
        rdr_caps.chip = c.chip;
        for (bool multi : {false, true}) {
            rec_.clear();
            if (multi)
                set(blendModeMake(kBlendModeMultiTexture, 0), &entry_);
            else
                rtSetBumpLightParams(diffuse, ambient, &entry_, dir, blendModeMake(kBlendModeBumpColorBlend, 0),
                                     false, false, 1);
            EXPECT_EQ(calls(kPlatGl_CombinerStageParameterfvNV), c.stage) << std::hex << c.chip << multi;
            EXPECT_EQ(calls(kPlatGl_CombinerParameterfvNV), c.global) << std::hex << c.chip << multi;
            EXPECT_EQ(calls(kPlatGl_SetFragmentShaderConstantATI), c.ati) << std::hex << c.chip << multi;
        }
    }
    // The ATI constants leave 3 and 4 to the two texture-environment colours: gloss, ambient and
    // diffuse in 0 to 2, the specular colours in 5 and 6, the second last.
    rdr_caps.chip = kRdrChipR200;
    rec_.clear();
    rtSetBumpLightParams(diffuse, ambient, &entry_, dir, blendModeMake(kBlendModeBumpColorBlend, 0), false, false, 1);
    const PlatGlCall* last = rec_.last(kPlatGl_SetFragmentShaderConstantATI);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->args[0], double(GL_CON_6_ATI));
}

}  // namespace
