// The program sets without a context: which variants exist, their defines, the features a
// failed build removes, and render commands 81 and 82.
#include "platform/media/cglayer.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/shaderfixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using rttest::fakeGl;
using rttest::ShaderTest;

// Seventeen feature bits, 0 to 16. Tests mask single bits out of it and compare against it, so a
// feature that vanishes unexpectedly shows up as a difference.
constexpr uint32_t kAll = 0x1ffff;

// Each test starts with every feature allowed and enabled, vertex programs reported in the caps,
// and a small valid source for each listed program, so a test only has to overwrite the file or
// clear the bit it is about.
class ShaderSets : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        // The settings hold a pointer to ready_, so a test can withdraw readiness later by writing
        // the member, without calling rtSetSettings again.
        rtSettings_.rendererState = &ready_;
        rtSetSettings(rtSettings_);
        // The current hooks are copied, extended by the shader module and set again, so whatever
        // was installed before stays unless the module replaces it.
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        rtSetHooks(hooks);
        rtFeaturesAllowed() = rtFeaturesEnabled() = kAll;
        rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
        // Every program of both trees builds unless a test writes it otherwise.
        const char* fp = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
        const char* vp = "!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n";
        for (const char* name : {"multiplyReg", "colorBlendDual", "addGlow", "alphaDetail", "bumpmapMultiply",
                                 "bumpmapColorblendDual", "water", "multi9", "sunflare", "modulate"}) {
            // The two trees name their files differently: addGlow becomes shaders/arb/addGlow.fp
            // in one and shaders/cgfx/addGlowfp.cg in the other.
            write(std::string("shaders/arb/") + name + ".fp", fp);
            write(std::string("shaders/cgfx/") + name + "fp.cg", fp);
        }
        write("shaders/arb/error.fp", fp);
        write("shaders/cgfx/errorfp.cg", fp);
        write("shaders/arb/error.vp", vp);
        write("shaders/cgfx/errorvp.cg", vp);
    }
    // Sends one command with a four-byte payload through a queue of its own. Threading is off and
    // the queue is gone on return, so callers check the effects straight away.
    void command(int id, int32_t value) {
        rdrCreateQueue(1 << 12);
        rdrSetThreaded(false);
        rdrQueue(id, &value, sizeof value);
        rdrDestroyQueue();
    }
    RtSettings rtSettings_{};
    uint32_t ready_ = 1;
};

// The variant is a bit mask: 0x1 is high quality, 0x2 shadow map, 0x8 cube map and 0x10 single
// material. A row expects false when the variant carries a bit its mode does not use, or when a
// feature it depends on is not allowed. Mode 8 shows the finer case: without
// kRtFeatureMultitexDual variant 0 goes, while the single-material 0x10 stays.
TEST_F(ShaderSets, TheVariantFilter) {
    struct Case {
        int mode, variant;
        uint32_t allowed;
        int shaderMode;
        bool needed;
    } cases[] = {
        {0, 0, kAll, 0, false},  // Modulate is fixed-function in the assembly path
        {0, 0, kAll, 1, true},
        {1, 0x10, kAll, 0, false},  // single-material and building bits are multi9's
        {8, 0x10, kAll, 0, true},
        {8, 0, kAll & ~kRtFeatureMultitexDual, 0, false},
        {8, 0x10, kAll & ~kRtFeatureMultitexDual, 0, true},
        {8, 0x11, kAll & ~kRtFeatureMultitexHqBump, 0, false},
        {8, 0, kAll & ~kRtFeatureMultitex, 0, false},
        {7, 0, kAll & ~kRtFeatureWater, 0, false},
        {7, 0x4, kAll, 0, false},
        {7, 0x2, kAll, 0, true},
        {3, 0x1, kAll & ~kRtFeatureHqBump, 0, false},
        {3, 0x2, kAll & ~kRtFeatureShadowmap, 0, false},
        {3, 0x8, kAll & ~kRtFeatureCubemap, 0, false},
        {3, 0xf, kAll, 0, true},
    };
    for (const Case& c : cases) {
        // Both inputs are set again for each row, so no row depends on the one before it.
        rtFeaturesAllowed() = c.allowed;
        rtSetShaderModeValue(c.shaderMode);
        EXPECT_EQ(shaderVariantNeeded(c.mode, c.variant), c.needed) << c.mode << "/" << c.variant;
    }
}

TEST_F(ShaderSets, VariantDefines) {
    // Static because the options keep its address, which has to stay valid after the test body
    // ends.
    static const int32_t kHighQuality = 3;
    rtShaderOptions().shadowMapFiltering = &kHighQuality;
    rdr_caps.rdrCapsFlags |= kRdrCapsLimitFpInstructions;
    // 0x13 is 0x10 + 0x2 + 0x1, which gives the three BIT_ defines, lowest bit first. The
    // filtering value 3 and the instruction-limit cap then add one define each. The joined string
    // also fixes their order.
    shaderVariantDefines(8, 0x13);
    std::string all;
    for (int i = 0; i < shaderDefineCount(); ++i) all += std::string(shaderDefineAt(i)) + " ";
    EXPECT_EQ(all, "BIT_HIGH_QUALITY BIT_SHADOWMAP BIT_SINGLE_MATERIAL SHADOWMAP_RUNTIME_PCF_4x4 "
                   "LIMIT_FRAGMENT_INSTRUCTIONS ");
}

TEST_F(ShaderSets, AFailingMultiTextureVariantRemovesFeaturesAtTheFirstBuildOnly) {
    // multi9 fails only for its single-material variants.
    write("shaders/arb/multi9.fp", "!!ARBfp1.0\n#ifdef BIT_SINGLE_MATERIAL\nSYNTAX_ERROR\n#endif\nEND\n");
    testing::internal::CaptureStdout();
    shaderInitFragmentPrograms();
    testing::internal::GetCapturedStdout();
    const uint32_t multi = kRtFeatureMultitex | kRtFeatureMultitexDual | kRtFeatureMultitexHqBump;
    // The two checks work as a pair: the first proves all three multitexture bits are gone, the
    // second that no other bit went with them.
    EXPECT_EQ(rtFeaturesAllowed() & multi, 0u);
    EXPECT_EQ(rtFeaturesAllowed() | multi, kAll);
    EXPECT_EQ(rtFeaturesEnabled(), rtFeaturesAllowed());

    // A later build that fails elsewhere drops nothing more.
    write("shaders/arb/addGlow.fp", "!!ARBfp1.0\nSYNTAX_ERROR\nEND\n");
    uint32_t before = rtFeaturesAllowed();
    testing::internal::CaptureStdout();
    // The set is deleted first so that the next call builds again. This is the second build
    // without rtShaderSetsReset, so even an addGlow that fails in every variant costs no feature.
    shaderSetsDelete();
    shaderInitFragmentPrograms();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shader Compilation failure in shaders/arb/addGlow.fp"), std::string::npos);
    EXPECT_EQ(rtFeaturesAllowed(), before);
}

TEST_F(ShaderSets, FailedVariantsRemoveTheFeatureOfTheirNewBit) {
    struct Case {
        const char* failing;  // the define whose variants fail in addGlow
        uint32_t removed;
    } cases[] = {
        {"BIT_HIGH_QUALITY", kRtFeatureHqBump},
        {"BIT_SHADOWMAP", kRtFeatureShadowmap},
        {"BIT_CUBEMAP", kRtFeatureCubemap},
    };
    for (const Case& c : cases) {
        // Makes the next build count as a first one. Without it, the second and third rows would
        // remove nothing, because only a first build takes features away.
        rtShaderSetsReset();
        rtFeaturesAllowed() = rtFeaturesEnabled() = kAll;
        write("shaders/arb/addGlow.fp", std::string("!!ARBfp1.0\n#ifdef ") + c.failing + "\nSYNTAX_ERROR\n#endif\nEND\n");
        testing::internal::CaptureStdout();
        shaderInitFragmentPrograms();
        testing::internal::GetCapturedStdout();
        // The comparison is exact. A variant with both the high-quality and shadow-map bits also
        // contains the failing define, yet only the feature tied to that define may go.
        EXPECT_EQ(rtFeaturesAllowed(), kAll & ~c.removed) << c.failing;
    }
}

TEST_F(ShaderSets, SlotsAndTheirPrograms) {
    testing::internal::CaptureStdout();
    shaderInitFragmentPrograms();
    shaderInitVertexPrograms();
    testing::internal::GetCapturedStdout();
    const RtShaderSlots& slots = rtShaderSlots();
    EXPECT_EQ(slots.fragment[0], 0u);  // Modulate has no program in the assembly path
    // The argument packs the mode in the low half and the variant from bit 16 up. The table index
    // is mode x 64 + variant, here 3 x 64 + 1 = 193.
    uint32_t addGlowHq = shaderFragmentSlot(3 | (0x1 << 16));
    ASSERT_NE(addGlowHq, 0u);
    EXPECT_EQ(addGlowHq, slots.fragment[3 * 64 + 1]);
    EXPECT_EQ(shaderFragmentSlot(12), 0u);  // no such blend mode
    // The assembly table has no slots 5, 10 and 18; those that exist were loaded.
    for (int s : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15})
        EXPECT_TRUE(fakeGl().texts.count(slots.vertex[s])) << s;
    // count looks a name up without inserting it, whereas indexing the map would create the entry
    // being tested for.
    for (int s : {5, 10, 18}) EXPECT_FALSE(fakeGl().texts.count(slots.vertex[s])) << s;
    // Deleting gives every name back.
    uint64_t deleted = rec_.count(kPlatGl_DeleteProgramsARB);
    shaderSetsDelete();
    EXPECT_EQ(rec_.count(kPlatGl_DeleteProgramsARB), deleted + 4);
    EXPECT_FALSE(rtShaderSlots().fragmentMade);
}

// The game's lit and skinned vertex programs of both trees hand the eye-space position on to
// the shadow lookup only where shadow maps may draw (other cards may lack the coordinate set).
TEST_F(ShaderSets, OnlyCardsThatMayDrawShadowMapsHandTheEyePositionOn) {
    // Switches from the fixture's small sources to the game's own shader data.
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    // A line the preprocessors kept: not commented out, not a directive.
    auto writes = [](const std::string& text, const char* what) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            // A last line without a newline runs to the end of the text; pos then passes the size
            // and the loop stops.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(pos, end - pos);
            if (!line.empty() && line[0] != '#' && line.find(what) != std::string::npos) return true;
            pos = end + 1;
        }
        return false;
    };
    for (int mode : {0, 1}) {
        for (bool allowed : {false, true}) {
            SCOPED_TRACE(std::string(mode ? "Cg tree" : "assembly tree") + (allowed ? ", shadow maps" : ""));
            // Forces a fresh build, so the programs of the previous mode and feature set are not
            // examined again.
            rtShaderSetsReset();
            rtSetShaderModeValue(mode);
            rtFeaturesAllowed() = allowed ? kRtFeatureShadowmap : 0;
            testing::internal::CaptureStdout();
            shaderInitVertexPrograms();
            testing::internal::GetCapturedStdout();
            for (int slot : {4, 8}) {  // lit, skinned
                const uint32_t name = rtShaderSlots().vertex[slot];
                // A slot's value means different things per path: in Cg mode it indexes the Cg
                // slots, which hold the compiled text, and in assembly mode it is the GL program
                // name under which the fake stored the source.
                const std::string text = mode ? std::string(cgGetProgramString(cgSlot(int(name))->program, kCgCompiledProgram))
                                              : fakeGl().texts[name];
                // An empty text contains no output line and would pass the disallowed case without
                // proving anything.
                ASSERT_FALSE(text.empty()) << slot;
                EXPECT_EQ(writes(text, "result.texcoord[7]"), allowed) << slot << "\n" << text;
            }
        }
    }
}

TEST_F(ShaderSets, WithoutFragmentProgramsTheCgModeTakesTheLegacyTableAndNoHighQuality) {
    rtSetShaderModeValue(1);
    rdr_caps.chip = kRdrChipArbVp;
    // The ordinary master is written too, so the legacy one is taken by choice and not because the
    // other file is absent.
    for (const char* name : {"vp_master_", "vp_master_legacy_", "shadowmap_skin_"})
        write(std::string("shaders/cgfx/") + name + "vp.cg", "!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n");
    testing::internal::CaptureStdout();
    shaderInitVertexPrograms();
    testing::internal::GetCapturedStdout();
    const RtShaderSlots& slots = rtShaderSlots();
    for (int s : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12}) {
        ASSERT_NE(cgSlot(int(slots.vertex[s]))->program, nullptr) << s;
        EXPECT_STREQ(cgSlot(int(slots.vertex[s]))->name, "vp_master_legacy_vp.cg");
        EXPECT_EQ(cgSlot(int(slots.vertexHq[s]))->program, nullptr) << s;
    }
    // Slots 13 to 15, filled in the assembly path, stay empty here.
    for (int s : {5, 10, 13, 14, 15, 18}) EXPECT_EQ(cgSlot(int(slots.vertex[s]))->program, nullptr) << s;
}

TEST_F(ShaderSets, TheNormalMapTestReloadsWhenItTurnsOnOrOff) {
    // The new value counts as on when it is not zero, the stored one only when it is positive. So
    // 5 to 7 reloads nothing, and 0 to -1 reloads.
    struct Step {
        int32_t value;
        bool reloads;
    } steps[] = {{0, false}, {5, true}, {7, false}, {0, true}, {-1, true}, {0, false}, {-1, true}, {3, true}};
    // A stored negative value counts as off: -1 then 0 reloads nothing, -1 then 3 reloads.
    for (const Step& s : steps) {
        int loads = fakeGl().loads;
        testing::internal::CaptureStdout();
        command(RDRCMD_SET_NORMAL_MAP_TEST, s.value);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fakeGl().loads != loads, s.reloads) << "value " << s.value;
        // The value is stored even when nothing reloads.
        EXPECT_EQ(rtNormalMapTestValue(), s.value);
    }
    // Before the renderer is ready the command does nothing at all.
    ready_ = 0;
    command(RDRCMD_SET_NORMAL_MAP_TEST, 9);
    // Still the 3 left by the last step: the 9 was not even stored.
    EXPECT_EQ(rtNormalMapTestValue(), 3);
}

TEST_F(ShaderSets, TheShaderModeCommandRebuildsForItsPath) {
    testing::internal::CaptureStdout();
    command(RDRCMD_SET_SHADER_MODE, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rtShaderMode(), 1);
    EXPECT_TRUE(rtShaderSlots().fragmentMade);
    // Unlike the assembly path, where slot 0 stays 0, the Cg path has a real program for Modulate.
    CgProgramSlot* modulate = cgSlot(int(rtShaderSlots().fragment[0]));
    ASSERT_NE(modulate, nullptr);
    EXPECT_NE(modulate->program, nullptr);
    // Modes without a profile here build nothing but error programs and lose what they needed.
    testing::internal::CaptureStdout();
    command(RDRCMD_SET_SHADER_MODE, 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shader Compilation failure"), std::string::npos);
    // The failed builds do not send the mode back to an earlier one.
    EXPECT_EQ(rtShaderMode(), 4);
}

}  // namespace
