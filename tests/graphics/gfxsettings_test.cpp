// Graphics settings: presets by quality, the upgrade of old records, the shader-detail table,
// the clamp to the card, application, and the round trip through the settings store.
#include "app/cmddebug.h"
#include "graphics/gfxsettings.h"

#include "app/cmdgamevars.h"
#include "app/displaymode.h"
#include "app/services.h"
#include "app/startup.h"
#include "protocol/gamesettings.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrpath.h"
#include "support/errorcapture.h"
#include "support/settingsfolder.h"
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <cstring>

namespace {

// The low 17 bits, so it also covers 0x10000, the extra bit the shader-detail test adds to a row's
// word.
constexpr uint32_t kAllFeatures = 0x1ffff;

// Fixture that starts each test from reset settings on a capable card with every feature. A clamp
// or preset then changes only what the test itself lowers in gfxMachine(). The machine record, the
// live settings and the game variables are globals shared by all the tests here, so a test that
// depends on one of them sets it first.
class GfxSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        parserInstallHooks();
        gfxSettingsReset();
        gameSettingsResetForTests();
        // The service table is copied, three entries are pointed at the real settings code, and
        // the table is set back. The other entries stay as they were.
        GraphicsServices gfx = svcGraphics();
        gfx.getSavedSettings = &gfxGetSavedSettings;
        gfx.settingsUpgrade = &gfxSettingsUpgrade;
        gfx.safeModeSettings = &gfxSettingsSafeMode;
        svcSetGraphics(gfx);
        GfxMachine& m = gfxMachine();
        m.capsKnown = true;
        m.cardClass = kCardCapable;
        m.features = kAllFeatures;
        m.physicalMemoryMb = 4096;
        m.shadows = m.shadowMaps = m.cubemaps = m.anisotropy = true;
        m.maxAnisotropy = 16;
        m.maxMultisample = 8;
        m.maxTextureSize = 8192;
        m.highWater = true;
        g_screen = kScreenRequestDefault;
    }
    void TearDown() override {
        gfxSettingsReset();
        gameSettingsResetForTests();
        g_safeMode = 0;
        g_noVbos = 0;
        svcResetAll();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the resets at both
    // ends run while the scoped folder is still in place.
    vtrtest::ScopedSettingsFolder folder;
};

TEST_F(GfxSettingsTest, QualityPicksThePreset) {
    // The pair 0.6 and 0.625 pins a boundary: the first is still the recommended preset, the
    // second already the high one.
    const struct {
        float quality;
        int index;
        int shaderDetail;  // what the preset leaves after its clamp
        int shadowMode;
    } cases[] = {
        {0.1f, kPresetMinimum, 4, 0},  {0.124f, kPresetMinimum, 4, 0}, {0.3f, kPresetLow, 5, 1},
        {0.6f, kPresetRecommended, 3, 1}, {0.625f, kPresetHigh, 3, 2}, {1.0f, kPresetUltra, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(gfxQualityPresetIndex(c.quality), c.index);
        GfxSettings s{};
        gfxSettingsForQuality(&s, c.quality);
        EXPECT_EQ(s.shaderDetail, c.shaderDetail);
        EXPECT_EQ(s.shadowMode, c.shadowMode);
        EXPECT_EQ(s.version, kGfxSettingsVersion);
    }
    // Out of range: no preset, and the record stays as it is.
    GfxSettings s{};
    // 77 is a marker that none of the presets above leaves, so any write to the record would show.
    s.shaderDetail = 77;
    // NaN compares false with every bound, and converting NaN, an infinity or 1e30 to int is
    // undefined in C++. The range therefore has to be decided on the float, before any index is
    // made from it.
    for (float q : {1.2f, -0.5f, std::nanf(""), HUGE_VALF, -HUGE_VALF, 1e30f, -1e30f}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(gfxQualityPresetIndex(q), -1);
        gfxSettingsForQuality(&s, q);
    }
    EXPECT_EQ(s.shaderDetail, 77);
}

// The options code's presets, as the front end installs them: the record of what they were asked.
int g_ambientAsked = -1;
// The hook lambdas capture nothing, so they report through these globals. -1 means the hook has
// not run.
int g_shadowModeSeen = -1;

TEST_F(GfxSettingsTest, PresetsFollowTheMachine) {
    GfxSettingsHooks hooks = gfxSettingsHooks();
    hooks.ambientPreset = [](GfxSettings*, int preset) { g_ambientAsked = preset; };
    // The hook reads the mode out of the record it is given, so the preset must have written
    // shadowMode before it calls the hook.
    hooks.shadowPreset = [](GfxSettings* s) { g_shadowModeSeen = s->shadowMode; };
    gfxSettingsSetHooks(hooks);
    // highAmbient matters only at the top here: quality 1.0 asks for ambient preset 5 with it and
    // 1 without, while 0.75 asks for 1 even with it. The shadow mode does not depend on it.
    struct Case {
        float quality;
        bool highAmbient;
        int ambient, shadowMode;
    } const cases[] = {
        {1.0f, true, 5, 4}, {1.0f, false, 1, 4}, {0.75f, true, 1, 2}, {0.5f, true, 0, 1}, {0.0f, true, 0, 0},
    };
    for (const Case& c : cases) {
        gfxMachine().highAmbient = c.highAmbient;
        // Cleared for each case, so a hook that is not called shows as -1 and not as the previous
        // case's answer.
        g_ambientAsked = g_shadowModeSeen = -1;
        GfxSettings s{};
        gfxSettingsForQuality(&s, c.quality);
        EXPECT_EQ(g_ambientAsked, c.ambient) << c.quality << " " << c.highAmbient;
        EXPECT_EQ(g_shadowModeSeen, c.shadowMode) << c.quality << " " << c.highAmbient;
    }
    // Empty hooks go in before the memory cases, so the presets below no longer reach the
    // recorders.
    gfxSettingsSetHooks(GfxSettingsHooks{});
    gfxMachine().highAmbient = false;

    // A weak card with little memory: smaller textures, no vertex buffers, fewer particles.
    gfxMachine().cardClass = kCardWeakest;
    gfxMachine().physicalMemoryMb = 512;
    GfxSettings rec{};
    gfxSettingsForQuality(&rec, 0.5f);
    EXPECT_EQ(rec.mipLevel, 2);
    EXPECT_EQ(rec.characterMipLevel, 2);
    EXPECT_EQ(rec.maxParticles, 5000);
    EXPECT_EQ(rec.enableVBOs, 0);
    EXPECT_EQ(rec.texAniso, 1);
    GfxSettings low{};
    gfxSettingsForQuality(&low, 0.25f);
    // The low preset's world detail is scaled by 0.8 on this card: 0.51 x 0.8 = 0.408.
    EXPECT_FLOAT_EQ(low.worldDetailLevel, 0.51f * 0.8f);
    EXPECT_EQ(low.maxParticles, 5000);

    // A capable card with plenty of memory: full-size world textures.
    gfxMachine().cardClass = kCardCapable;
    gfxMachine().physicalMemoryMb = 2048;
    gfxMachine().videoMemoryMb = 64;
    gfxSettingsForQuality(&rec, 0.5f);
    EXPECT_EQ(rec.mipLevel, 2) << "64 MB of video memory needs a reduction of 2";
    // With 0 MB recorded the reduction is not applied. The same record is filled again, so the
    // preset must overwrite the 2 from the call before with -1.
    gfxMachine().videoMemoryMb = 0;
    gfxSettingsForQuality(&rec, 0.5f);
    EXPECT_EQ(rec.mipLevel, -1);
}

TEST_F(GfxSettingsTest, OldRecordsAreUpgraded) {
    // Takes the record by value, so each call upgrades a fresh copy and the callers can reuse v0
    // and v2 with a few fields changed.
    auto upgraded = [](GfxSettings s) {
        gfxSettingsUpgrade(&s);
        return s;
    };
    GfxSettings v0{};
    v0.version = 0;
    // Each old quality lands on the quarter step below it: 0.4 becomes 0.25 and 0.9 becomes 0.75.
    const struct {
        float in, out;
    } qualities[] = {{0.1f, 0}, {0.4f, 0.25f}, {0.6f, 0.5f}, {0.9f, 0.75f}};
    for (const auto& q : qualities) {
        v0.graphicsQuality = q.in;
        EXPECT_FLOAT_EQ(upgraded(v0).graphicsQuality, q.out) << q.in;
    }

    // In a version 3 record the new mode depends on the old mode and the shader together: mode 2
    // becomes 4 with shader 3 but 3 with shader 2, and modes 0 and 1 both become 2 with shader 1.
    // The version 4 row has the same mode 1 and shader 0 as the first row and must come through
    // unchanged, so the conversion stops before version 4.
    const struct {
        int version, mode, shader;
        int wantMode, wantShader, wantDistance;
    } shadows[] = {
        {3, 1, 0, 2, 1, 1}, {3, 2, 3, 4, 3, 2}, {3, 2, 2, 3, 2, 1}, {3, 0, 0, 2, 1, 1}, {4, 1, 0, 1, 0, 0},
    };
    for (const auto& c : shadows) {
        GfxSettings s{};
        s.version = c.version;
        s.shadowMode = c.mode;
        s.shadowMapShader = c.shader;
        const GfxSettings u = upgraded(s);
        SCOPED_TRACE(testing::Message() << "v" << c.version << " mode " << c.mode << " shader " << c.shader);
        EXPECT_EQ(u.shadowMode, c.wantMode);
        EXPECT_EQ(u.shadowMapShader, c.wantShader);
        EXPECT_EQ(u.shadowMapDistance, c.wantDistance);
        EXPECT_EQ(u.version, kGfxSettingsVersion);
    }

    // From version 2 the cubemap mode is renumbered (3 becomes 5) and the character reduction goes
    // up one step (1 becomes 2). The world reduction is already at its top level, 3, and stays
    // there.
    GfxSettings v2{};
    v2.version = 2;
    v2.antiAliasing = 4;
    v2.cubemapMode = 3;
    v2.mipLevel = 3;
    v2.characterMipLevel = 1;
    const GfxSettings u2 = upgraded(v2);
    EXPECT_EQ(u2.antiAliasing, 4) << "only records before version 2 lose it";
    EXPECT_EQ(u2.cubemapMode, 5);
    EXPECT_EQ(u2.mipLevel, 3);
    EXPECT_EQ(u2.characterMipLevel, 2);
    // One version earlier the anti-aliasing is lost as well. Cubemap mode 2 becomes 3, and a
    // reduction of -1 is kept, not stepped up to 0.
    v2.version = 1;
    v2.cubemapMode = 2;
    v2.mipLevel = -1;
    EXPECT_EQ(upgraded(v2).antiAliasing, 0);
    EXPECT_EQ(upgraded(v2).cubemapMode, 3);
    EXPECT_EQ(upgraded(v2).mipLevel, -1);
    // Stored levels are any int: the largest one steps to the top level as any above it does.
    v2.mipLevel = v2.characterMipLevel = INT32_MAX;
    // A plain plus one on INT32_MAX would be signed overflow, which is undefined, so the limit has
    // to apply before the step. The world level tops out at 3 and the character level at 4.
    EXPECT_EQ(upgraded(v2).mipLevel, 3);
    EXPECT_EQ(upgraded(v2).characterMipLevel, 4);

    // A version 5 record is past the shadow conversion, so mode 1 stays 1 where version 3 would
    // turn it into 2.
    GfxSettings v5{};
    v5.version = 5;
    v5.shadowMode = 1;
    EXPECT_EQ(upgraded(v5).shadowMode, 1);
}

TEST_F(GfxSettingsTest, ShaderDetailTable) {
    // Rows run from least to most, which is the order 4, 5, 0, 1, 2, 3 and not numeric order. Each
    // row keeps the bits of the one before: 1056 is 0x420, 3361 is 0xd21, 3433 is 0xd69 and 3449
    // is 0xd79. Levels 2 and 3 enable the same features.
    const struct {
        int level;
        uint32_t enabled;
    } rows[] = {{4, 0}, {5, 1056}, {0, 3361}, {1, 3433}, {2, 3449}, {3, 3449}};
    for (const auto& r : rows) {
        uint32_t off = 0, on = 0;
        gfxShaderDetailToFeatures(r.level, &off, &on);
        EXPECT_EQ(on, r.enabled) << r.level;
        // The two words split the mask between them: a bit of the mask that a level does not
        // enable is listed as disabled, never left out.
        EXPECT_EQ(off, kShaderDetailMask & ~r.enabled) << r.level;
    }
    {
        vtrtest::ErrorCapture errors;
        // Both words start at 1, so the check shows that an unknown level still writes them:
        // nothing enabled, the whole mask disabled.
        uint32_t off = 1, on = 1;
        gfxShaderDetailToFeatures(9, &off, &on);
        EXPECT_TRUE(errors.saw("Invalid shader detail specified"));
        EXPECT_EQ(on, 0u);
        EXPECT_EQ(off, kShaderDetailMask);
    }
    // Equal rows answer the first; other words the first row from level 4 that holds them.
    EXPECT_EQ(gfxFeaturesToShaderDetail(3449), 2);
    EXPECT_EQ(gfxFeaturesToShaderDetail(3449 | 0x10000), 2);
    // Bit 0x8 is missing from rows 4 (0), 5 (0x420) and 0 (0xd21) and first appears in row 1
    // (0xd69). Bit 0x400 is already in row 5, so the next word answers 5.
    EXPECT_EQ(gfxFeaturesToShaderDetail(0x8), 1);
    EXPECT_EQ(gfxFeaturesToShaderDetail(0x400), 5);

    bool wrapped = false;
    // The walk goes 4, 5, 0, 1, 2 and back to 4. Level 3 is left out, since it would repeat level
    // 2, and the flag is written on both outcomes.
    EXPECT_EQ(gfxShaderDetailNext(2, &wrapped), 4);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(gfxShaderDetailNext(4, &wrapped), 5);
    EXPECT_FALSE(wrapped);
    int level = 4;
    // Twelve steps go more than twice round the five levels, and the null pointer shows that the
    // wrap flag is optional.
    for (int i = 0; i < 12; ++i) {
        level = gfxShaderDetailNext(level, nullptr);
        EXPECT_NE(level, 3);
    }

    // Only the steps that change what this card does.
    gfxMachine().features = 1056;  // bump maps and nothing else
    EXPECT_EQ(gfxShaderDetailNextUseful(4), 5);
    EXPECT_EQ(gfxShaderDetailNextUseful(5), 4) << "0, 1 and 2 add nothing this card has";
    EXPECT_EQ(gfxShaderDetailMaxUseful(), 5);
    gfxMachine().features = kAllFeatures;
    // With every feature present the answer is 2, not 3, because level 3 enables nothing that
    // level 2 does not.
    EXPECT_EQ(gfxShaderDetailMaxUseful(), 2);
    // A card with none of the features: no step changes anything, and the walk from the skipped
    // level 3 (a stored setting the clamp itself makes) ends after one turn instead of circling.
    gfxMachine().features = 0;
    for (int start : {4, 5, 0, 1, 2, 3}) EXPECT_EQ(gfxShaderDetailNextUseful(start), start) << start;
    EXPECT_EQ(gfxShaderDetailMaxUseful(), 4);
}

TEST_F(GfxSettingsTest, TheClampFollowsTheCard) {
    GfxSettings s{};
    // Several values exceed the card set up by the fixture: 16 samples against a limit of 8 and
    // anisotropy 32 against 16. Water mode 4 is allowed here and must survive, which the weaker
    // card below contrasts with.
    s.cubemapMode = 6;
    s.shaderDetail = 4;
    s.antiAliasing = 16;
    s.texAniso = 32;
    s.texLodBias = 5;
    s.useWater = 4;
    gfxSettingsClampToCaps(&s);
    EXPECT_EQ(s.cubemapMode, 1);
    EXPECT_EQ(s.shaderDetail, 3);
    EXPECT_EQ(s.antiAliasing, 8);
    EXPECT_EQ(s.texAniso, 16);
    EXPECT_EQ(s.texLodBias, 2);
    EXPECT_EQ(s.useWater, 4);

    GfxMachine& m = gfxMachine();
    // Shadow maps go but plain shadows stay, so mode 4 falls to 1 and not to 0. With only the two
    // water features left, water mode 4 falls to 2, and shader detail 4 is kept where the full
    // card raised it to 3.
    m.cubemaps = m.anisotropy = m.shadowMaps = false;
    m.features = kGfxFeatureWater | kGfxFeatureWaterDepth;
    s = GfxSettings{};
    s.cubemapMode = 6;
    s.shadowMode = 4;
    s.useWater = 4;
    s.ambientStrength = 2;
    s.texAniso = 8;
    s.shaderDetail = 4;
    gfxSettingsClampToCaps(&s);
    EXPECT_EQ(s.cubemapMode, 0);
    EXPECT_EQ(s.shadowMode, 1);
    EXPECT_EQ(s.useWater, 2);
    EXPECT_EQ(s.ambientStrength, 0);
    EXPECT_EQ(s.texAniso, 1);
    EXPECT_EQ(s.shaderDetail, 4);
    // The record already clamped is clamped again: without any shadows, mode 1 now drops to 0 too.
    m.shadows = false;
    gfxSettingsClampToCaps(&s);
    EXPECT_EQ(s.shadowMode, 0);
}

TEST_F(GfxSettingsTest, ApplyingSetsTheLiveValues) {
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    s.fullScreen = 0;
    s.shadowMode = 3;
    s.shadowMapShader = 2;
    s.shadowMapSize = 2;
    s.shadowMapDistance = 1;
    s.cubemapMode = 2;
    s.useWater = 4;
    s.useBloom = 2;
    s.maxParticleFill = 2.5f;
    // Half of 2048 is 1024, which caps the shadow map that size setting 2 asks for.
    gfxMachine().maxTextureSize = 2048;
    gfxApplySettings(&s, false, false);
    EXPECT_EQ(g_gameVars.shadowvol, 2);
    EXPECT_EQ(g_gameVars.numShadowCascades, 3);
    EXPECT_EQ(gfxLiveSettings().shadowMapSize, 1024) << "never above half the largest texture";
    EXPECT_EQ(g_gameVars.cubemapUpdate3Faces, 1);
    EXPECT_EQ(g_gameVars.reflectionEnable, 3);
    EXPECT_FLOAT_EQ(gfxLiveSettings().reflectionDistance, 500.0f);
    EXPECT_FLOAT_EQ(g_gameVars.bloomScale, 4.0f);
    // The setting counts in millions: 2.5 becomes 2500000.
    EXPECT_EQ(gfxLiveSettings().particleFill, 2500000);
    // Only these three bits are compared, so other features in the enable mask do not affect the
    // result.
    EXPECT_EQ(rdrFeatureEnableMask & (kGfxFeatureShadowmap | kGfxFeatureCubemap | kGfxFeatureBloom),
              kGfxFeatureShadowmap | kGfxFeatureCubemap | kGfxFeatureBloom);

    // What the live state reads back is what was applied.
    GfxSettings back;
    gfxGetSettings(&back);
    EXPECT_EQ(back.shadowMode, 3);
    // Reads back 1 although 2 was applied, because the value is worked out from the live size,
    // which was capped at 1024.
    EXPECT_EQ(back.shadowMapSize, 1);
    EXPECT_EQ(back.shadowMapDistance, 1);
    EXPECT_EQ(back.cubemapMode, 2);
    EXPECT_EQ(back.useWater, 4);
    EXPECT_EQ(back.useBloom, 2);
    EXPECT_FLOAT_EQ(back.maxParticleFill, 2.5f);

    // The same record now asks for less, so what the first call switched on has to be undone: the
    // shadow-map bit must turn up in the disable mask, and reflections go back to 0.
    s.shadowMode = 1;
    s.cubemapMode = 0;
    s.useWater = 2;
    gfxApplySettings(&s, true, false);
    EXPECT_EQ(g_gameVars.shadowvol, 0);
    EXPECT_EQ(g_gameVars.reflectionEnable, 0);
    EXPECT_EQ(rdrFeatureDisableMask & kGfxFeatureShadowmap, kGfxFeatureShadowmap);
}

// "shaderDetail" takes effect at once, and the live record's masks follow the renderer's.
TEST_F(GfxSettingsTest, AShaderDetailLevelAppliesItsFeatures) {
    // The lambda captures nothing and can use these because they are static. Statics outlive the
    // test body, so they are cleared by hand in case the test is repeated in one process.
    static uint32_t s_off, s_on;
    static int s_calls;
    s_off = s_on = 0;
    s_calls = 0;
    const DevCmdServices saved = devCmdServices();
    DevCmdServices dev = saved;
    dev.applyFeatureChanges = [](uint32_t off, uint32_t on) {
        s_off = off;
        s_on = on;
        ++s_calls;
    };
    devCmdSetServices(dev);
    // The expected words come from the table function itself, so this test checks how they are
    // passed on, while the table's numbers are checked elsewhere.
    uint32_t disabled = 0, enabled = 0;
    gfxShaderDetailToFeatures(1, &disabled, &enabled);
    gfxApplyShaderDetail(1);
    // The saved services go back before the checks, so the recorder is out of place by then
    // whatever the checks find.
    devCmdSetServices(saved);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_off, disabled);
    EXPECT_EQ(s_on, enabled);
    EXPECT_EQ(rdrFeatureDisableMask, disabled);
    EXPECT_EQ(rdrFeatureEnableMask, enabled);
    EXPECT_EQ(gfxLiveSettings().featuresDisabled, disabled);
    EXPECT_EQ(gfxLiveSettings().featuresEnabled, enabled);
}

// The applied physics quality reaches the physics system (which sets the debris limit from it);
// a preview leaves it.
TEST_F(GfxSettingsTest, ThePhysicsQualityInForceReachesThePhysics) {
    static int told = -1;
    told = -1;
    const GfxSettingsHooks saved = gfxSettingsHooks();
    GfxSettingsHooks hooks = saved;
    hooks.physicsQuality = [](int level) { told = level; };
    gfxSettingsSetHooks(hooks);
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    s.physicsQuality = 3;
    gfxApplySettings(&s, false, false);
    EXPECT_EQ(told, 3);
    // The preview asks for a different level than the one in force, so a call to the hook would
    // turn told from 3 into 1.
    GfxSettings preview = s;
    preview.physicsQuality = 1;
    gfxApplySettings(&preview, true, true);
    EXPECT_EQ(told, 3);
    gfxSettingsSetHooks(saved);
}

TEST_F(GfxSettingsTest, APreviewNeverReplacesTheSavedRecord) {
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    gfxApplySettings(&s, false, false);
    // A copy of the applied record with two values changed. One is shown by a preview and the
    // other is held back, and neither may reach the saved record.
    GfxSettings preview = s;
    preview.worldDetailLevel = 0.7f;
    preview.mipLevel = 3;
    gfxApplySettings(&preview, true, true);
    EXPECT_FLOAT_EQ(gameSettingsRecord()->worldDetailLevel, s.worldDetailLevel);
    EXPECT_EQ(gameSettingsRecord()->mipLevel, s.mipLevel);
    EXPECT_EQ(g_gameVars.reduceMip, s.mipLevel) << "a preview leaves the texture reduction";
    EXPECT_FLOAT_EQ(g_gameVars.visScale, 0.7f) << "but shows the rest";
}

// Every saved value comes back from the store as it was applied.
TEST_F(GfxSettingsTest, TheStoreRoundTripsEveryKey) {
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    s.fullScreen = 0;
    s.screenX = 1280;
    s.screenY = 720;
    s.refreshRate = 75;
    s.screenXPos = 12;
    s.screenYPos = 34;
    s.mipLevel = 2;
    s.characterMipLevel = 3;
    s.texLodBias = 1;
    s.texAniso = 8;
    s.worldDetailLevel = 1.25f;
    s.entityDetailLevel = 0.75f;
    s.shadowMode = 3;
    s.shadowMapShader = 2;
    s.shadowMapSize = 2;
    s.shadowMapDistance = 1;
    s.cubemapMode = 4;
    s.buildingPlanarReflections = 1;
    s.physicsQuality = 3;
    s.showAdvanced = 1;
    s.graphicsQuality = 0.8f;
    s.maxParticles = 12345;
    s.maxParticleFill = 7.5f;
    s.suppressCloseFx = 1;
    s.enableVBOs = 1;
    s.useRenderScale = 1;
    s.renderScaleX = s.renderScaleY = 0.75f;
    s.shaderDetail = 3;
    s.useWater = 3;
    s.useBloom = 2;
    s.useDesaturate = 0;
    s.bloomMagnitude = 1.5f;
    s.useDOF = 1;
    s.dofMagnitude = 2.5f;
    s.ambientShowAdvanced = 1;
    s.ambientOptionScale = 0.4f;
    s.ambientStrength = 2;
    s.ambientResolution = 1;
    s.ambientBlur = 3;
    s.antiAliasing = 4;
    s.useVSync = 0;
    s.fancyMouseCursor = 1;
    s.gamma = 1.3f;
    s.fxSoundVolume = 0.25f;
    s.musicSoundVolume = 0.5f;
    s.voiceoverSoundVolume = 0.125f;
    gfxApplySettings(&s, false, false);
    // The comparison is made with the record as applied, not with s, because applying can adjust
    // values to the card. It is a copy because the reset below acts on the record the pointer
    // leads to.
    const GfxSettings applied = *gameSettingsRecord();

    // The settings in memory are dropped and the folder reloaded before loading, so the values
    // compared have to come from what was stored.
    gameSettingsResetForTests();
    folder.reload();
    GfxSettings loaded;
    gfxGetDefaultSettings(&loaded);
    // Stops the test on failure, since comparing the fields of a record that was not loaded would
    // only add noise.
    ASSERT_EQ(gameSettingsLoad(&loaded), 1);
// The # operator turns the field into its name, so a failure says which key differs. The second
// macro is for floats and allows a few units in the last place, where the first asks for equality.
#define SAME(field) EXPECT_EQ(loaded.field, applied.field) << #field
#define SAMEF(field) EXPECT_FLOAT_EQ(loaded.field, applied.field) << #field
    SAME(version); SAME(screenX); SAME(screenY); SAME(refreshRate); SAME(screenXPos); SAME(screenYPos);
    SAME(fullScreen); SAME(mipLevel); SAME(characterMipLevel); SAME(texLodBias); SAME(texAniso);
    SAMEF(worldDetailLevel); SAMEF(entityDetailLevel); SAME(shadowMode); SAME(shadowMapShader);
    SAME(shadowMapSize); SAME(shadowMapDistance); SAME(cubemapMode); SAME(buildingPlanarReflections);
    SAME(physicsQuality); SAME(showAdvanced); SAMEF(graphicsQuality); SAME(maxParticles);
    SAMEF(maxParticleFill); SAME(suppressCloseFx); SAME(enableVBOs); SAME(useRenderScale);
    SAMEF(renderScaleX); SAMEF(renderScaleY); SAME(shaderDetail); SAME(useWater); SAME(useBloom);
    SAME(useDesaturate); SAMEF(bloomMagnitude); SAME(useDOF); SAMEF(dofMagnitude);
    SAME(ambientShowAdvanced); SAMEF(ambientOptionScale); SAME(ambientStrength); SAME(ambientResolution);
    SAME(ambientBlur); SAME(antiAliasing); SAME(useVSync); SAME(fancyMouseCursor); SAMEF(gamma);
    SAMEF(fxSoundVolume); SAMEF(musicSoundVolume); SAMEF(voiceoverSoundVolume);
#undef SAME
#undef SAMEF
}

TEST_F(GfxSettingsTest, SafeModeIsTheMinimumPresetInASmallFullScreen) {
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    // Set so the check can tell that safe mode clears it.
    s.maximized = 1;
    gfxSettingsSafeMode(&s);
    EXPECT_EQ(s.shaderDetail, 4);
    EXPECT_EQ(s.screenX, 800);
    EXPECT_EQ(s.screenY, 600);
    EXPECT_EQ(s.refreshRate, 60);
    EXPECT_EQ(s.fullScreen, 1);
    EXPECT_EQ(s.maximized, 0);
    EXPECT_EQ(s.enableVBOs, 0);
    EXPECT_FLOAT_EQ(s.graphicsQuality, 0.0f);
}

TEST_F(GfxSettingsTest, SavedDefaultsKeepAStrongerReduction) {
    GfxSettings s;
    gfxGetDefaultSettings(&s);
    // Kept to show below that the saved 3 is the player's own value and not simply the default.
    const int defaultMip = s.mipLevel;
    s.mipLevel = 3;
    // No reduction is weaker than the default for characters, so saving the defaults raises it to
    // 1, while the world's 3 is stronger and stays. The world detail of 1.7 is not kept either and
    // goes back to 1.0.
    s.characterMipLevel = 0;
    s.worldDetailLevel = 1.7f;
    // The values have to be applied first: saving the defaults takes no record and works from the
    // settings in force.
    gfxApplySettings(&s, false, false);
    gfxSaveDefaultSettings();
    EXPECT_EQ(gameSettingsRecord()->mipLevel, 3);
    EXPECT_NE(defaultMip, 3);
    EXPECT_EQ(gameSettingsRecord()->characterMipLevel, 1);
    EXPECT_FLOAT_EQ(gameSettingsRecord()->worldDetailLevel, 1.0f);
}

}  // namespace
