// Feature changes: what is only remembered, what bump mapping takes with it, what reloads the
// materials, and the VBO switch with the caches it frees.
#include "texlibfixture.h"

#include "app/cmdgamevars.h"
#include "renderer/rdrfeaturechange.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rtcaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names of the hooks in the order they ran. It has namespace scope so that the hook lambdas can
// reach it without a capture.
std::vector<std::string> g_calls;

// Puts recording hooks in place of the real reloads and saves the options and capability flags
// that the change code writes to. Each test then starts with an initialised card that has vertex
// programs and vertex buffers.
class FeatureChangeTest : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        g_calls.clear();
        rdrSetFeatureChangeHooks({[] { g_calls.push_back("tricks"); }, [] { g_calls.push_back("geometry"); },
                                  [] { g_calls.push_back("entities"); }});
        savedVars_ = g_gameVars;
        savedCaps_ = rdr_caps.rdrCapsFlags;
        rdr_caps.rdrCapsFlags = kRdrCapsInitialised | kRdrCapsVertexPrograms | kRdrCapsVbo;
        g_gameVars.enablevbos = 1;
        g_gameVars.novertshaders = 0;
        rdrFeaturesAllowed = 0x1ffff;
    }
    // Undoes SetUp in reverse, with the base fixture last, so no hook of this test is left when
    // the library fixture goes.
    void TearDown() override {
        rdrResetFeatureChangeHooks();
        g_gameVars = savedVars_;
        rdr_caps.rdrCapsFlags = savedCaps_;
        TexLibFixture::TearDown();
    }
    GameCmdVars savedVars_{};
    uint32_t savedCaps_ = 0;
};

TEST_F(FeatureChangeTest, ARequestBeforeTheCardIsKnownIsOnlyRemembered) {
    // Without the initialised bit both calls return 0 and change nothing. The second request takes
    // depth of field out of the pending "on" word and puts it into "off", so the later request
    // wins and a bit is never in both.
    rdr_caps.rdrCapsFlags = 0;
    EXPECT_EQ(rdrApplyFeatureChanges(0, kGfxFeatureBloom | kGfxFeatureDof, false), 0u);
    EXPECT_EQ(rdrApplyFeatureChanges(kGfxFeatureDof, 0, false), 0u);
    EXPECT_EQ(rdrFeaturesEnabled, 0u);
    uint32_t off = 0, on = 0;
    rdrTakePendingFeatureChanges(&off, &on);
    EXPECT_EQ(on, kGfxFeatureBloom);
    EXPECT_EQ(off, kGfxFeatureDof);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(FeatureChangeTest, ChangesAndWhatTheyTakeWithThem) {
    struct Case {
        const char* what;
        uint32_t before, disable, enable;
        bool keep;
        uint32_t after;
        std::vector<std::string> calls;
    };
    // Bump mapping with the features that fall with it, plus bloom, which does not depend on it
    // and has to survive in the first row.
    const uint32_t rich = kGfxFeatureBumpmaps | kGfxFeatureWater | kGfxFeatureMultitex | kGfxFeatureWaterDepth |
                          kGfxFeatureCubemap | kGfxFeatureShadowmap | kGfxFeatureBloom;
    const Case cases[] = {
        {"bump mapping off takes its dependants", rich, kGfxFeatureBumpmaps, 0, false, kGfxFeatureBloom, {"tricks"}},
        {"bloom alone only flushes", rich, 0, kGfxFeatureTonemap, false, rich | kGfxFeatureTonemap, {}},
        {"kept materials ignore the material bits", rich, kGfxFeatureBumpmaps, 0, true, rich, {}},
        {"materials on reload tricks", 0, 0, kGfxFeatureBumpmaps | kGfxFeatureMultitex, false,
         kGfxFeatureBumpmaps | kGfxFeatureMultitex, {"tricks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls.clear();
        rdrFeaturesEnabled = c.before;
        // Set again for each case, because switching a feature off also lowers its option.
        g_gameVars.useWater = 3;
        g_gameVars.useCubemap = 2;
        g_gameVars.shadowMode = 3;
        // The result holds the bits that really changed. In the first row that is the whole of
        // "rich" except bloom; in the kept-materials row it is 0, although bump mapping was asked
        // to go off.
        EXPECT_EQ(rdrApplyFeatureChanges(c.disable, c.enable, c.keep), c.before ^ c.after);
        EXPECT_EQ(rdrFeaturesEnabled, c.after);
        EXPECT_EQ(g_calls, c.calls);
        const bool water = c.after & kGfxFeatureWater, cube = c.after & kGfxFeatureCubemap,
                   shadows = c.after & kGfxFeatureShadowmap;
        EXPECT_EQ(g_gameVars.useWater, water ? 3 : 0);
        EXPECT_EQ(g_gameVars.useCubemap, cube ? 2 : 0);
        // Shadows fall back to mode 1 and not to 0, unlike water and cube maps.
        EXPECT_EQ(g_gameVars.shadowMode, shadows ? 3 : 1);
    }
}

TEST_F(FeatureChangeTest, TheVboSwitchFreesWhatWasBuiltForTheOtherMode) {
    // Vertex buffers wanted off: without a trick reload every geometry goes.
    g_gameVars.enablevbos = 0;
    // No feature is asked for, yet the call still compares the option with the VBO flag. The
    // geometry goes before the entities, and the comparison keeps that order.
    rdrApplyFeatureChanges(0, 0, false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"geometry", "entities"}));
    EXPECT_EQ(rdr_caps.rdrCapsFlags & kRdrCapsVbo, 0u);

    // Back on together with a material change: the tricks' reload frees the model caches.
    g_calls.clear();
    g_gameVars.enablevbos = 1;
    rdrFeaturesEnabled = 0;
    // The flag was cleared by the call above, so this one switches modes and reloads materials at
    // once. The geometry and entity hooks must not run as well.
    rdrApplyFeatureChanges(0, kGfxFeatureBumpmaps, false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"tricks"}));
    EXPECT_NE(rdr_caps.rdrCapsFlags & kRdrCapsVbo, 0u);

    // Without vertex programs buffers stay off.
    g_calls.clear();
    rdr_caps.rdrCapsFlags &= ~kRdrCapsVertexPrograms;
    rdrApplyFeatureChanges(0, 0, false);
    EXPECT_EQ(rdr_caps.rdrCapsFlags & kRdrCapsVbo, 0u);
    // The option was 1 up to here; it is written back so that it agrees with the card.
    EXPECT_EQ(g_gameVars.enablevbos, 0);
}

}  // namespace
