// The render path and feature decision on faked capability records: overrides, refused cards,
// fragment-program limits, the texture units and the feature words the settings leave on.
#include "renderer/rdrpath.h"
#include "app/cmdgamevars.h"
#include "app/startup.h"
#include "renderer/rdrfeatures.h"
#include "renderer/sysspecs.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcombiners.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtwin.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts the actions taken when a card is refused. reset() clears the counts, so they belong to a
// single decision.
struct Refusals {
    int noDriver = 0, badDriver = 0, quit = 0;
};
Refusals g_refusals;

// Stand in for the real refusal actions: they only count, so rdrDecideRenderPath returns and the
// test can look at the state it left. The table has static storage, so its address stays valid for
// as long as it is installed.
constexpr RdrBadCardActions kRecordedActions = {
    [](const char*) { ++g_refusals.noDriver; },
    [] { ++g_refusals.badDriver; },
    [] { ++g_refusals.quit; },
};

// A card like the software GL of the test machines: every program path, frame-buffer objects,
// float targets, shadow comparison and generous program limits.
RdrCaps fullCard() {
    // Starts from zeros, so each capability not named here is absent. The initialised,
    // vertex-program and VBO bits are left out on purpose: the decision has to set them itself.
    RdrCaps c{};
    c.chip = kRdrChipArbVp | kRdrChipArbFp | kRdrChipGlsl | kRdrChipDx10Class;
    c.rdrCapsFlags = kRdrCapsNonPow2 | kRdrCapsNonPow2Targets | kRdrCapsTexRect | kRdrCapsFbo |
                     kRdrCapsFloatTargets | kRdrCapsShadow | kRdrCapsFboMultisample |
                     kRdrCapsFboBlit;
    // The two counts differ so that the tests can see which of them a limit has changed.
    c.numTexUnits = 16;
    c.numBlendUnits = 11;
    c.maxFpNativeTemporaries = 1024;
    c.maxFpLocalParams = 4096;
    c.maxFpNativeInstructions = 16384;
    c.maxFpEnvParams = 4096;
    return c;
}

// Each decision rewrites the options, capability record and feature words, which are all global.
// The fixture saves the options once, and reset() brings back a known start before each further
// decision in the same test.
class RenderPath : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars_ = g_gameVars;
        savedNoVbos_ = g_noVbos;
        savedNoPBuffers_ = g_noPBuffers;
        savedCreateBins_ = g_createBins;
        reset();
    }
    // The options as the run started, the card as above, nothing decided.
    void reset() {
        // Goes back to the saved options and not to zeros, and then sets the two switches that the
        // tests count on being on. Cases change the options only after this call, or their changes
        // would be lost.
        g_gameVars = savedVars_;
        g_noVbos = g_noPBuffers = g_createBins = 0;
        g_gameVars.useFBOs = 1;
        g_gameVars.enablevbos = 1;
        rdr_caps = fullCard();
        rdrFeaturesAllowed = rdrFeaturesEnabled = 0;
        rdrFeatureEnableMask = rdrFeatureDisableMask = 0;
        g_refusals = Refusals{};
        // Installed again on each reset, so that no decision in this fixture can reach the real
        // refusal actions.
        rdrSetBadCardActionsForTest(&kRecordedActions);
        setVendor(kVendorNvidia);
        setRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
    }
    void TearDown() override {
        // A null table takes the recorded actions out again.
        rdrSetBadCardActionsForTest(nullptr);
        g_gameVars = savedVars_;
        g_noVbos = savedNoVbos_;
        g_noPBuffers = savedNoPBuffers_;
        g_createBins = savedCreateBins_;
        rtCapsReset();
        rdrFeaturesAllowed = rdrFeaturesEnabled = 0;
        setRenderer("");
    }
    static void setVendor(int vendor) { sysSpecs()->videoCardVendorID = vendor; }
    static void setRenderer(const char* name) {
        RtGlStrings strings{};
        // Copies at most one byte less than the field holds. The struct was zeroed, so even a name
        // that is cut short stays terminated.
        std::strncpy(strings.renderer, name, sizeof strings.renderer - 1);
        rtSetGlStringsForTest(strings);
    }
    GameCmdVars savedVars_{};
    int savedNoVbos_ = 0, savedNoPBuffers_ = 0, savedCreateBins_ = 0;
};

// Features that can't stay without bump maps. The test that turns shaders off expects each of
// these bits to be gone from both the allowed and the enabled word.
constexpr uint32_t kBumpDependents = kGfxFeatureWater | kGfxFeatureMultitex |
                                     kGfxFeatureWaterDepth | kGfxFeatureBumpmapsWorld |
                                     kGfxFeatureCubemap | kGfxFeatureShadowmap;
// Needs the assembly option on this card: the first test finds these four bits with it and none of
// them without it.
constexpr uint32_t kPostFeatures =
    kGfxFeatureBloom | kGfxFeatureTonemap | kGfxFeatureDof | kGfxFeatureDesaturate;

TEST_F(RenderPath, TheSoftwareCardGetsEveryFeatureOnlyWithAssemblyPrograms) {
    g_gameVars.useARBassembly = 1;
    rdrDecideRenderPath();
    // The card's own paths come through unchanged, as no option forces or removes one.
    EXPECT_EQ(rdr_caps.chip, kRdrChipArbVp | kRdrChipArbFp | kRdrChipGlsl | kRdrChipDx10Class);
    EXPECT_EQ(rdrFeaturesAllowed & kPostFeatures, kPostFeatures);
    for (uint32_t f :
         {kGfxFeatureWater, kGfxFeatureWaterDepth, kGfxFeatureMultitex, kGfxFeatureMultitexDual,
          kGfxFeatureAmbient, kGfxFeatureCubemap, kGfxFeatureWaterReflections, kGfxFeatureShadowmap,
          kGfxFeatureBumpmaps, kGfxFeatureBumpmapsWorld, kGfxFeatureFpRender})
        EXPECT_TRUE(rdrFeaturesAllowed & f) << rdrFeaturesToString(false);
    // Float targets stay off unless the settings ask for them.
    EXPECT_EQ(rdrFeaturesEnabled, rdrFeaturesAllowed & ~kGfxFeatureFpRender);
    const uint32_t flags = rdr_caps.rdrCapsFlags;
    EXPECT_TRUE(flags & kRdrCapsInitialised);
    EXPECT_TRUE(flags & kRdrCapsVertexPrograms);
    EXPECT_TRUE(flags & kRdrCapsFixedFunctionVp);  // a copy of the vertex-program bit
    EXPECT_FALSE(flags & kRdrCapsFixedFunctionFp);
    EXPECT_TRUE(flags & kRdrCapsVbo);
    EXPECT_TRUE(flags & kRdrCapsPBufferInUse);
    EXPECT_EQ(g_gameVars.cursorcache, 1);
    EXPECT_TRUE(rdrRendererUp());
    EXPECT_EQ(g_refusals.quit, 0);

    // Without the option an ARB-only card has no post-processing.
    reset();
    // Only the post-processing bits depend on the option; water is still allowed on the same card.
    rdrDecideRenderPath();
    EXPECT_EQ(rdrFeaturesAllowed & kPostFeatures, 0u) << rdrFeaturesToString(false);
    EXPECT_TRUE(rdrFeaturesAllowed & kGfxFeatureWater);
}

TEST_F(RenderPath, RefusedCardsAndTheTextureEnvironmentPath) {
    // Each row leads to a refusal for a different reason. Just one of the two driver messages is
    // expected, followed by a single quit. The "GDI Generic 2" row shows that the renderer's whole
    // name is compared and not only its start.
    struct Case {
        const char* what;
        int vendor;
        const char* renderer;
        void (*options)();
        int noDriver, badDriver;
    } cases[] = {
        {"texenv on S3", kVendorS3, "S3 ProSavage", [] { g_gameVars.useTexEnvCombine = 1; }, 0, 1},
        {"no path, no driver", kVendorNvidia, "GDI Generic", [] { g_gameVars.nochip = 1; }, 1, 0},
        {"no path, a name that only starts like no driver", kVendorNvidia, "GDI Generic 2",
         [] { g_gameVars.nochip = 1; }, 0, 1},
        {"vertex programs alone", kVendorNvidia, "Veraviri 9",
         [] {
             // With fragment programs switched off and only vertex programs on the card, nothing
             // is left that can shade pixels, so this counts as a bad driver.
             g_gameVars.noARBfp = 1;
             rdr_caps.chip = kRdrChipArbVp;
         },
         0, 1},
        {"missing essential", kVendorAti, "Veraviri 9",
         [] { rdr_caps.rdrCapsFlags |= kRdrCapsMissingEssential; }, 0, 1},
    };
    for (const Case& c : cases) {
        reset();
        // The order matters: reset() sets its own vendor and renderer, so the row's names come
        // after it, and its options go last because they may also change the card.
        setVendor(c.vendor);
        setRenderer(c.renderer);
        c.options();
        rdrDecideRenderPath();
        EXPECT_EQ(g_refusals.noDriver, c.noDriver) << c.what;
        EXPECT_EQ(g_refusals.badDriver, c.badDriver) << c.what;
        EXPECT_EQ(g_refusals.quit, 1) << c.what;
        // The recorded quit returns, so the decision runs on and must leave no half-chosen path
        // behind.
        EXPECT_EQ(rdr_caps.chip, 0u) << c.what;
        // The decision goes on with no path: only world bump maps are left, and they need bump
        // maps.
        EXPECT_EQ(rdrFeaturesAllowed, 0u) << c.what;
        EXPECT_FALSE(rdr_caps.rdrCapsFlags &
                     (kRdrCapsVertexPrograms | kRdrCapsVbo | kRdrCapsPBufferInUse))
            << c.what;
    }

    // Any other card keeps the texture-environment path, without stencil shadows or features.
    reset();
    // The same option as in the S3 row above, now on another vendor's card, where it is accepted
    // and nothing is refused.
    g_gameVars.useTexEnvCombine = 1;
    rdrDecideRenderPath();
    EXPECT_EQ(g_refusals.quit, 0);
    EXPECT_EQ(rdr_caps.chip, kRdrChipTexEnvCombine);
    EXPECT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsNoStencilShadows);
    EXPECT_FALSE(rdr_caps.rdrCapsFlags & (kRdrCapsPBufferInUse | kRdrCapsPBuffer));
    EXPECT_EQ(rdrFeaturesAllowed, 0u);
    EXPECT_EQ(rdrFeaturesEnabled, 0u);
}

TEST_F(RenderPath, FragmentProgramLimits) {
    // Both limits low: the programs go; one of them low: the standard features go.
    struct Case {
        int temporaries, locals;
        uint32_t chip;
        bool standard;
    } cases[] = {
        {16, 31, kRdrChipTexEnvCombine, false},
        {16, 32, kRdrChipArbVp | kRdrChipArbFp | kRdrChipGlsl | kRdrChipDx10Class, false},
        {17, 31, kRdrChipArbVp | kRdrChipArbFp | kRdrChipGlsl | kRdrChipDx10Class, false},
        {17, 32, kRdrChipArbVp | kRdrChipArbFp | kRdrChipGlsl | kRdrChipDx10Class, true},
    };
    for (const Case& c : cases) {
        reset();
        // Asks for high-quality bump mapping, which is tied to the programs and not to the
        // standard features, so it must also be allowed in the two rows where only one limit
        // fails.
        g_gameVars.useHQ = 1;
        g_gameVars.useARBassembly = 1;
        rdr_caps.maxFpNativeTemporaries = c.temporaries;
        rdr_caps.maxFpLocalParams = c.locals;
        rdrDecideRenderPath();
        const std::string at = std::to_string(c.temporaries) + "," + std::to_string(c.locals);
        EXPECT_EQ(rdr_caps.chip, c.chip) << at;
        EXPECT_EQ((rdrFeaturesAllowed & kGfxFeatureWater) != 0, c.standard) << at;
        EXPECT_EQ((rdrFeaturesAllowed & kGfxFeatureBloom) != 0, c.standard) << at;
        if (c.chip != kRdrChipTexEnvCombine) {
            EXPECT_TRUE(rdrFeaturesAllowed & kGfxFeatureHqBump) << at;
        }
    }

    // 96 instructions: no ultra features, no ambient occlusion, the instruction limit flag.
    reset();
    // 96 is below the 128 that the ultra features need. The 64 environment parameters are enough,
    // which the search for their name in the output confirms below.
    rdr_caps.maxFpNativeInstructions = 96;
    rdr_caps.maxFpEnvParams = 64;
    // Capture covers the decision alone, so the text searched holds nothing from the reset before
    // it.
    testing::internal::CaptureStdout();
    rdrDecideRenderPath();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(rdrFeaturesAllowed & kGfxFeatureCubemap);
    EXPECT_FALSE(rdrFeaturesAllowed & kGfxFeatureAmbient);
    EXPECT_FALSE(rdrFeaturesAllowed & kGfxFeatureShadowmap);
    EXPECT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsLimitFpInstructions);
    // Only the limit that failed may be listed under the heading, with the value found and the
    // value required.
    EXPECT_NE(out.find("Ultra mode features disabled because your video card is not capable:\n"
                       "  max_program_native_instructions = 96 (128 required)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("max_program_env_parameters"), std::string::npos) << out;
    EXPECT_NE(out.find(" Ultra mode Ambient Occlusion is disabled.\n MULTI material degraded.\n"),
              std::string::npos)
        << out;
}

TEST_F(RenderPath, TextureUnitsAndOverrides) {
    // The option can lower the unit count but not raise it: 20 leaves 16 and 11, while 8 cuts both
    // counts to 8. Rows that set the card's count to 0 show the number that comes from the chosen
    // path, and the blend units follow it down to 4 or 3.
    struct Case {
        const char* what;
        void (*options)();
        int units, blendUnits;
        uint32_t chip;
    } cases[] = {
        {"maxtexunits 20", [] { g_gameVars.maxtexunits = 20; }, 16, 11, fullCard().chip},
        {"maxtexunits 8", [] { g_gameVars.maxtexunits = 8; }, 8, 8, fullCard().chip},
        {"NV2X forced, units from the path",
         [] {
             g_gameVars.nV2X = 1;
             rdr_caps.numTexUnits = 0;
         },
         4, 4, kRdrChipArbVp | kRdrChipNv1x | kRdrChipNv2x},
        {"vertex programs and texenv",
         [] {
             // A card offering both loses the vertex programs and is left with the
             // texture-environment path alone.
             rdr_caps.chip = kRdrChipArbVp | kRdrChipTexEnvCombine;
             rdr_caps.numTexUnits = 0;
         },
         3, 3, kRdrChipTexEnvCombine},
        {"R200 forced, no ATI",
         [] {
             // Forcing this path leaves vertex and fragment programs only; the GLSL and DX10-class
             // bits of the full card are gone.
             g_gameVars.r200 = 1;
             g_gameVars.useARBassembly = 1;
             g_gameVars.noATI = 1;
         },
         16, 11, kRdrChipArbVp | kRdrChipArbFp},
    };
    for (const Case& c : cases) {
        reset();
        c.options();
        rdrDecideRenderPath();
        EXPECT_EQ(rdr_caps.numTexUnits, c.units) << c.what;
        EXPECT_EQ(rdr_caps.numBlendUnits, c.blendUnits) << c.what;
        EXPECT_EQ(rdr_caps.chip, c.chip) << c.what;
        EXPECT_EQ(g_refusals.quit, 0) << c.what;
    }
    // A forced path drops the non-power-of-two and float-target bits.
    EXPECT_FALSE(rdr_caps.rdrCapsFlags & (kRdrCapsNonPow2 | kRdrCapsFloatTargets));
}

TEST_F(RenderPath, EnabledFeaturesFollowTheSettings) {
    // The enable mask adds float targets, which would otherwise stay off. The disable mask takes
    // depth of field out of the enabled word only, so it stays allowed and could be turned on
    // later.
    rdrFeatureEnableMask = kGfxFeatureFpRender;
    rdrFeatureDisableMask = kGfxFeatureDof;
    g_gameVars.useARBassembly = 1;
    rdrDecideRenderPath();
    EXPECT_TRUE(rdrFeaturesEnabled & kGfxFeatureFpRender);
    EXPECT_FALSE(rdrFeaturesEnabled & kGfxFeatureDof);
    EXPECT_TRUE(rdrFeaturesAllowed & kGfxFeatureDof);

    reset();
    rdrFeatureEnableMask = kGfxFeatureFpRender;
    g_gameVars.useARBassembly = 1;
    // This option outranks the enable mask: float targets are asked for again and still stay off,
    // together with bloom, tone mapping and desaturation. Depth of field is not part of that group
    // and stays on.
    g_gameVars.nohdr = 1;
    rdrDecideRenderPath();
    EXPECT_EQ(rdrFeaturesEnabled & (kGfxFeatureFpRender | kGfxFeatureBloom | kGfxFeatureTonemap |
                                    kGfxFeatureDesaturate),
              0u);
    EXPECT_TRUE(rdrFeaturesEnabled & kGfxFeatureDof);

    // Without bump maps neither word keeps what depends on them.
    for (void (*options)() :
         {+[] { g_gameVars.nopixshaders = 1; }, +[] { g_gameVars.novertshaders = 1; }}) {
        // The plus signs in the list above turn both lambdas into plain function pointers. Each
        // lambda has a type of its own, so without them the list would have no common element
        // type.
        reset();
        options();
        rdrDecideRenderPath();
        EXPECT_EQ(rdrFeaturesAllowed & (kBumpDependents | kGfxFeatureBumpmaps), 0u)
            << rdrFeaturesToString(false);
        EXPECT_EQ(rdrFeaturesEnabled & (kBumpDependents | kGfxFeatureBumpmaps), 0u);
    }
    // Looks at the last pass, the one with vertex shaders off; the fixed-function bit goes
    // together with the vertex-program bit it copies.
    EXPECT_FALSE(rdr_caps.rdrCapsFlags & (kRdrCapsVertexPrograms | kRdrCapsFixedFunctionVp));

    // Vertex buffers off with any of their switches; frame-buffer objects only with "useFBOs".
    reset();
    // The card still reports frame-buffer objects with blit and multisampling, so their missing
    // bits below come from the option and not from the hardware.
    g_gameVars.enablevbos = 0;
    g_gameVars.useFBOs = 0;
    rdrDecideRenderPath();
    EXPECT_FALSE(rdr_caps.rdrCapsFlags &
                 (kRdrCapsVbo | kRdrCapsFbo | kRdrCapsFboBlit | kRdrCapsFboMultisample));
    EXPECT_FALSE(rdrFeaturesAllowed & (kGfxFeatureAmbient | kGfxFeatureCubemap));
}

TEST_F(RenderPath, CreateBinsAndChipDebugRuns) {
    // A bin-creating run only turns vertex shaders and vertex buffers off and then stops deciding.
    // The chip therefore keeps the card's own bits and the feature words stay 0.
    g_createBins = 1;
    rdrDecideRenderPath();
    EXPECT_EQ(g_gameVars.novertshaders, 1);
    EXPECT_EQ(g_noVbos, 1);
    EXPECT_EQ(rdr_caps.chip, fullCard().chip);  // nothing else decided
    EXPECT_EQ(rdrFeaturesAllowed, 0u);

    reset();
    g_gameVars.useChipDebug = 1;
    rdrDecideRenderPath();
    // The same three bits are expected in both words: this run sets a fixed list, whatever the
    // card could do beyond it, and drops GLSL, vertex buffers and frame-buffer objects.
    const uint32_t debug = kGfxFeatureHqBump | kGfxFeatureBumpmaps | kGfxFeatureBumpmapsWorld;
    EXPECT_EQ(rdrFeaturesAllowed, debug);
    EXPECT_EQ(rdrFeaturesEnabled, debug);
    EXPECT_EQ(rdr_caps.chip, kRdrChipArbVp | kRdrChipArbFp);
    EXPECT_FALSE(rdr_caps.rdrCapsFlags & (kRdrCapsVbo | kRdrCapsFbo));
}


// Forced NVIDIA combiner paths, from the decision to the blend modes' combiner lists: the
// fixed-function step of the shader load builds them, and the blend switch calls them.
TEST_F(RenderPath, CombinerCardsDrawThroughTheirCombinerLists) {
    // The two paths differ in how the world is blended: NV1X has a separate list for it, while
    // NV2X uses the list of the blend mode itself.
    struct Case {
        const char* what;
        void (*options)();
        uint32_t chip;
        const char* dualProgram;  // what mode 2's list compiles
        bool worldList;
    } cases[] = {
        {"NV1X forced", [] { g_gameVars.nV1X = 1; }, kRdrChipArbVp | kRdrChipNv1x, "colorBlendDual.rcp", true},
        {"NV2X forced", [] { g_gameVars.nV2X = 1; }, kRdrChipArbVp | kRdrChipNv1x | kRdrChipNv2x,
         "colorBlendDualNv20.rcp", false},
    };
    // Static so that the reader lambda can use it without a capture. It is emptied for each case
    // before the programs are loaded.
    static std::vector<std::string> read;
    // Reads the shipped programs from the source tree and notes each path asked for, even if the
    // file can't be opened. Reading through rdbuf() leaves the state of "in" alone, so the result
    // tells whether the file was opened.
    shaderSetFileReader([](const char* path, std::string* out) {
        std::ifstream in(std::string(VTR_SOURCE_DIR) + "/data/" + path);
        read.push_back(path);
        std::stringstream s;
        s << in.rdbuf();
        *out = s.str();
        return bool(in);
    });
    // Works on a copy, so the shader hooks are installed here and not in the table the renderer
    // itself uses.
    RtHooks hooks = rtHooks();
    rtShaderInstallHooks(&hooks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.options();
        rdrDecideRenderPath();
        ASSERT_EQ(rdr_caps.chip, c.chip);
        PlatGlRecorder rec;
        // Hands out list names from 1 upwards. OpenGL uses 0 for "no list", and the test relies on
        // that when it checks the world list. The counter is static, so names don't repeat between
        // the two cases.
        rec.backing.GenLists = [](GLsizei) {
            static GLuint next = 1;
            return next++;
        };
        platGlRecordStart(&rec);
        read.clear();
        hooks.shaderInitFixedFunction();
        // One file more on NV1X, for the world list that NV2X doesn't build.
        EXPECT_EQ(read.size(), c.worldList ? 7u : 6u);
        EXPECT_NE(std::find(read.begin(), read.end(), std::string("shaders/") + c.dualProgram), read.end());
        EXPECT_EQ(rtCombinerWorldList() != 0, c.worldList);
        // Forgets the calls that built the lists, so the CallList looked up next can only come
        // from the blend switch.
        rec.clear();
        rtSetBlendMode(kBlendModeColorBlendDual | kBlendFlagDual, false);
        ASSERT_NE(rec.last(kPlatGl_CallList), nullptr);
        // The same blend mode has to call a different list on each path: the world list on NV1X,
        // and the mode's own on NV2X.
        EXPECT_EQ(rec.last(kPlatGl_CallList)->args[0],
                  c.worldList ? rtCombinerWorldList() : rtCombinerList(kBlendModeColorBlendDual));
        // The lists are freed and the draw state reset while the recorder still takes the GL
        // calls. Recording has to stop before the pass ends, because the recorder is a local of
        // the loop.
        rtCombinerProgramsFree();
        rtDrawStateReset();
        platGlRecordStop();
    }
    // Removes the test's reader, so that later tests don't go on reading through it.
    shaderSetFileReader(nullptr);
}

}  // namespace
