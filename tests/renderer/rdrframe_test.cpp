// The normal-map test switch: its names and digits, and what reaches the render thread.
#include "file/conprint.h"
#include "renderer/rdrframe.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshadersets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NormalMapTest, NamesAndDigitsSelectTheirModesWithoutCase) {
    // The whole string has to match a name or a single digit from 0 to 6. That is why "06", "view"
    // and "off " with its trailing space give -1, as do an empty and a null name.
    struct Case {
        const char* name;
        int mode;
    } cases[] = {
        {"off", 0}, {"OFF", 0}, {"0", 0}, {"use bumpmap1", 1}, {"Use DXT5nm-Multiply1", 2}, {"3", 3},
        {"view bumpmap1", 4}, {"5", 5}, {"show test_materials", 6}, {"6", 6},
        {"7", -1}, {"06", -1}, {"", -1}, {"view", -1}, {"off ", -1}, {nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(rdrNormalMapTestMode(c.name), c.mode) << (c.name ? c.name : "(null)");
}

// Printed lines, kept in a function static because the printer below is a lambda without captures.
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

// A ready renderer over an inline queue: what is sent runs at once.
void readyInlineQueue() {
    rtResetHooks();
    // Static because the settings keep its address, which is read after this function has
    // returned.
    static uint32_t ready = 1;
    RtSettings settings{};
    settings.rendererState = &ready;
    rtSetSettings(settings);
    rdrCreateQueue(1 << 12);
    // Unthreaded, a sent command has run by the time the call returns, so tests can read the
    // render-thread state on the next line without waiting.
    rdrSetThreaded(false);
}

TEST(NormalMapTest, AnUnknownModeIsReportedAndNothingIsSent) {
    readyInlineQueue();
    conSetLinePrinter([](const char* line) { lines().emplace_back(line); });
    rdrSetNormalMapTest("upside down");
    // The unknown name stops before the queue: the value is still 0, and the only trace is the one
    // printed line.
    EXPECT_EQ(rtNormalMapTestValue(), 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("Invalid normal map test mode: 'upside down'"), std::string::npos) << lines()[0];
    // A known one reaches the render thread as its number.
    rdrSetNormalMapTest("View BumpMap1");
    EXPECT_EQ(rtNormalMapTestValue(), 4);
    rdrSetNormalMapTest("0");
    EXPECT_EQ(rtNormalMapTestValue(), 0);
    // The printer and the queue are global, so both are taken down before the next test sets up
    // its own.
    conSetLinePrinter(nullptr);
    rdrDestroyQueue();
    rtResetHooks();
}

}  // namespace

// ---- Frame state ----
#include "app/cmdgamevars.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtstate.h"

#include <cmath>
#include <cstring>

namespace {

// Reads by byte offset and not by field name, so a moved field makes the test fail. The copy
// through memcpy avoids aliasing and alignment trouble.
float floatAt(const RtLightingBlock& block, std::size_t offset) {
    float v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof v);
    return v;
}

int32_t intAt(const RtLightingBlock& block, std::size_t offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&block) + offset, sizeof v);
    return v;
}

// Saves the options, scene light and enabled features, and starts each test from default view
// facts and default lighting. Tests can therefore write straight into these globals.
class FrameState : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars_ = g_gameVars;
        savedLight_ = rdrSceneLight();
        savedFeatures_ = rdrFeaturesEnabled;
        rdrViewFacts() = RdrViewFacts{};
        lightingResetDefaults();
    }
    void TearDown() override {
        g_gameVars = savedVars_;
        rdrSceneLight() = savedLight_;
        rdrViewFacts() = RdrViewFacts{};
        rdrFeaturesEnabled = savedFeatures_;
    }
    RtLightingBlock build() {
        // An unrotated camera at (10, 20, 30), with its inverse as the view. Their translations
        // differ in sign, which shows up a swap of the two matrices.
        const float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
        const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -10, -20, -30};
        RtLightingBlock block;
        // A field the builder skips would read back as 0xcdcdcdcd, which none of the expected
        // values equal, not even the zeros.
        std::memset(&block, 0xcd, sizeof block);  // every byte must be written
        rdrBuildLightingBlock(camera, view, &block);
        return block;
    }
    GameCmdVars savedVars_{};
    RdrSceneLight savedLight_{};
    uint32_t savedFeatures_ = 0;
};

TEST_F(FrameState, ProjectionBuilders) {
    rdrFrustumMatrix(-1, 3, -2, 2, 1, 9);
    // The pointer is taken once and read again after each builder, so the builders must go on
    // writing to the same storage.
    const float* m = rdrProjectionMatrix();
    // Column order, as OpenGL takes it. With sides -1 and 3 and near 1, m[0] is 2*1/4 = 0.5 and
    // the off-centre term m[8] is (3-1)/4 = 0.5. With far 9, m[10] is -(9+1)/8 = -1.25 and m[14]
    // is -2*9*1/8 = -2.25.
    const float frustum[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0, -1.25f, -1, 0, 0, -2.25f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], frustum[i]) << i;
    rdrSetOrthoMatrix(0, 4, 0, 2, -1, 1);
    // The scales are 2/4, 2/2 and -2/2. The box starts at 0 in x and y, so both translations are
    // -1; z runs from -1 to 1 and needs none.
    const float ortho[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], ortho[i]) << i;
    // 90 degrees: h = near; mirroring swaps the sides, which flips the scale's sign.
    rdrPerspectiveMatrix(90, 2, 1, 100, false, false);
    // Half of 90 degrees has tangent 1, so the half height is 1 and the half width at aspect 2 is
    // 2: the scales are 1/2 and 1/1.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    rdrPerspectiveMatrix(90, 2, 1, 100, true, true);
    EXPECT_FLOAT_EQ(m[0], -0.5f);
    EXPECT_FLOAT_EQ(m[5], -1.0f);
    rdrOrthoViewMatrix(200, 100, 10);  // (-20, 20, -10, 10, 10, 50000)
    // 200 by 100 at scale 10 is 40 units by 20, hence 2/40 and 2/20.
    EXPECT_FLOAT_EQ(m[0], 0.05f);
    EXPECT_FLOAT_EQ(m[5], 0.1f);
    EXPECT_FLOAT_EQ(m[14], -50010.0f / 49990.0f);
    float basis[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Negates elements 0, 3 and 6, the x part of each of the three vectors.
    mat3MirrorX(basis);
    const float mirrored[9] = {-1, 2, 3, -4, 5, 6, -7, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(basis[i], mirrored[i]);
}

TEST_F(FrameState, FrameSettingsAreClampedStoredBackAndSent) {
    readyInlineQueue();
    // The buffer count is held to 1 through 4, so 0 becomes 1 and 9 becomes 4. A limit of 7 is cut
    // to 6, and the clear value passes as it is.
    struct Case {
        int clear, fbos, limit;
        int fbosStored, limitStored;
    } cases[] = {{1, 0, 7, 1, 6}, {0, 9, 2, 4, 2}, {2, 3, 6, 3, 6}};
    for (const Case& c : cases) {
        g_gameVars.sliClear = c.clear;
        g_gameVars.sliFBOs = c.fbos;
        g_gameVars.sliLimit = c.limit;
        rdrSendFrameSettings();
        EXPECT_EQ(g_gameVars.sliFBOs, c.fbosStored);
        EXPECT_EQ(g_gameVars.sliLimit, c.limitStored);
        // The packed word is built from the clamped values: the first row gives 1 | 1 << 8 | 6 <<
        // 16 = 0x060101.
        EXPECT_EQ(rtState().frameSettings, uint32_t(c.clear | c.fbosStored << 8 | c.limitStored << 16));
        EXPECT_EQ(rtSliLimit(), c.limitStored);
    }
    rdrDestroyQueue();
    rtResetHooks();
}

TEST_F(FrameState, LightingBlockFieldsAtTheirOffsets) {
    RdrSceneLight& s = rdrSceneLight();
    // The fraction matters: the same value is checked as a float at 488, cut to the byte 102 at
    // 509, and scaled into the water factor at 640.
    s.night = 102.6f;
    s.flags = 1;
    s.desaturation = 0.5f;
    s.dofFocusDistance = 40;
    s.dofNearValue = 0.5f;
    RdrViewFacts& f = rdrViewFacts();
    f.serverDesaturation = 0.5f;
    f.fogStart = 100;
    f.fogEnd = 900;
    f.viewType = 1;
    f.frameTime = 0x12345;
    GameCmdVars& v = g_gameVars;
    v.nearz = 0.5f;
    v.farz = 5000;
    v.wireframe = 1;
    v.shadowvol = 5;
    v.bloomWeight = 2;
    v.dofWeight = 1;
    v.waterReflectionNightReduction = 1.0f;
    v.dofFocus = 0;  // 0: the sky's value
    v.dofNearDist = 7;
    rdrFeaturesEnabled = kGfxFeatureBloom;
    const RtLightingBlock b = build();
    // The defaults, where the layout puts them.
    EXPECT_FLOAT_EQ(floatAt(b, 0), 0.15f);   // ambient
    EXPECT_FLOAT_EQ(floatAt(b, 12), 1.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 16), 0.19f);  // diffuse
    EXPECT_EQ(floatAt(b, 32), 0.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 96), 1.0f);   // light direction
    EXPECT_FLOAT_EQ(floatAt(b, 188), 10000.0f);
    // Each matrix is twelve floats, 48 bytes, with the translation in the last three. The view
    // starts at 216, so its x translation is at byte 36 from there; the camera follows at 264, and
    // byte 44 is its z.
    EXPECT_FLOAT_EQ(floatAt(b, 216 + 36), -10.0f);  // view translation
    EXPECT_FLOAT_EQ(floatAt(b, 264 + 44), 30.0f);   // camera translation
    EXPECT_FLOAT_EQ(floatAt(b, 312), 0.5f);
    EXPECT_FLOAT_EQ(floatAt(b, 316), 5000.0f);
    for (std::size_t o = 320; o < 448; o += 4) EXPECT_EQ(intAt(b, o), 0) << o;
    EXPECT_FLOAT_EQ(floatAt(b, 448), 1.0f);
    // Wireframe sits in the lowest bits and the shadow volume option is shifted up by 3, so the
    // word is 1 + 40 + 512 = 553.
    EXPECT_EQ(intAt(b, 456), 1 | 5 << 3 | 0x200);
    EXPECT_EQ(intAt(b, 480), 0x2345);  // wraps at 65536
    EXPECT_FLOAT_EQ(floatAt(b, 488), 102.6f);
    EXPECT_EQ(floatAt(b, 492), 0.0f);    // no tone mapping: 0 whatever the weight
    EXPECT_FLOAT_EQ(floatAt(b, 496), 2.0f);
    // The sky and the server each ask for 0.5, and the result is below their sum: 1 - (1 - 0.5) *
    // (1 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ(floatAt(b, 504), 0.75f);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&b);
    EXPECT_EQ(bytes[509], 102);
    // These bytes hold no value of their own but must still be cleared; the OR is zero only if all
    // five are.
    EXPECT_EQ(bytes[477] | bytes[478] | bytes[479] | bytes[510] | bytes[511], 0);
    EXPECT_FLOAT_EQ(floatAt(b, 556), 100.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 560), 900.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 564), 40.0f);  // the sky's focus distance
    EXPECT_FLOAT_EQ(floatAt(b, 572), 7.0f);   // the option's near distance
    EXPECT_FLOAT_EQ(floatAt(b, 576), 0.5f);
    EXPECT_EQ(intAt(b, 588), 0);
    EXPECT_EQ(intAt(b, 592), 1);
    // With the reduction at 1, reflections fade in step with the night value: 1 - 102.6/255 is
    // about 0.6.
    EXPECT_FLOAT_EQ(floatAt(b, 640), 1.0f - 102.6f / 255.0f);
}

TEST_F(FrameState, LightingBlockClampsAndChoices) {
    // The level is held between 1 and the card's maximum, so 0 and -3 both send 1, and 16 on a
    // card with 8 sends 8.
    struct Aniso {
        int texAniso, maxAniso, sent;
    } anisos[] = {{0, 8, 1}, {-3, 8, 1}, {4, 8, 4}, {16, 8, 8}};
    for (const Aniso& a : anisos) {
        g_gameVars.texAniso = a.texAniso;
        g_gameVars.maxAniso = a.maxAniso;
        EXPECT_EQ(intAt(build(), 532), a.sent) << a.texAniso;
    }
    // "camera_blur" raises every blur to at least its own value.
    g_gameVars.cameraBlur = 0.3f;
    g_gameVars.dofWeight = 1;
    rdrSceneLight().dofFarValue = 0.8f;
    RtLightingBlock b = build();
    // The first two blurs have no strength of their own and rise to 0.3. The far blur is already
    // 0.8 and keeps it, so the larger value wins and the two are not added.
    EXPECT_FLOAT_EQ(floatAt(b, 568), 0.3f);
    EXPECT_FLOAT_EQ(floatAt(b, 576), 0.3f);
    EXPECT_FLOAT_EQ(floatAt(b, 584), 0.8f);
    // Other views send no debug words, no wireframe and no shadow mode; indoors the water keeps
    // its reflections at night.
    g_gameVars.wireframe = 1;
    g_gameVars.shadowMode = 1;
    g_gameVars.normals = 0x100;
    rdrViewFacts().mainView = false;
    rdrViewFacts().cameraIndoors = true;
    // Outdoors, full night with a full reduction would give 1 - 255/255 = 0, so the 1.0 expected
    // at 640 can only come from the indoor flag.
    rdrSceneLight().night = 255;
    g_gameVars.waterReflectionNightReduction = 1;
    b = build();
    EXPECT_EQ(intAt(b, 452), 0);
    // 0x47 covers the low three bits and bit 0x40. The last check of this test finds 0x40 set
    // again once the main view is back.
    EXPECT_EQ(intAt(b, 456) & 0x47, 0);
    EXPECT_EQ(intAt(b, 600), 0);
    EXPECT_FLOAT_EQ(floatAt(b, 640), 1.0f);
    // Shadow mode 2 and up only while shadow maps are drawn and the scene allows them.
    rdrViewFacts().mainView = true;
    g_gameVars.shadowMode = 3;
    // Mode 3 is asked for throughout. It is sent only in the middle step, when the maps are active
    // and the scene has not yet turned them off.
    EXPECT_EQ(intAt(build(), 600), 0);
    rdrViewFacts().shadowMapsActive = true;
    EXPECT_EQ(intAt(build(), 600), 3);
    rdrViewFacts().sceneShadowMapsOff = true;
    EXPECT_EQ(intAt(build(), 600), 0);
    EXPECT_EQ(intAt(build(), 456) & 0x40, 0x40);  // gfxdebug bit 8 in the main view
}

TEST(ScreenshotBmp, HeaderAndPaddedRows) {
    // A row is three bytes a pixel rounded up to a multiple of four: width 1 takes 3 and is stored
    // in 4, width 5 takes 15 and is stored in 16, and width 4 needs no padding.
    struct Case {
        int width, height;
        uint32_t stride;
    } cases[] = {{1, 2, 4}, {2, 1, 8}, {4, 1, 12}, {5, 3, 16}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb(std::size_t(c.width * c.height * 3));
        // Counting from 1 makes each of the first pixel's channels differ and keeps the pixels of
        // these small images from being zero, so they can't be mistaken for padding.
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i + 1);
        const std::vector<uint8_t> bmp = rdrBmpEncode(c.width, c.height, rgb.data());
        // Header fields are put together from single bytes, low byte first, since some start at
        // addresses that are not a multiple of four.
        auto u32 = [&](std::size_t o) { return uint32_t(bmp[o] | bmp[o + 1] << 8 | bmp[o + 2] << 16 | bmp[o + 3] << 24); };
        auto u16 = [&](std::size_t o) { return uint32_t(bmp[o] | bmp[o + 1] << 8); };
        ASSERT_EQ(bmp.size(), 54 + c.stride * uint32_t(c.height)) << c.width;
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(u32(2), bmp.size());
        EXPECT_EQ(u32(6), 0u);
        EXPECT_EQ(u32(10), 54u);
        EXPECT_EQ(u32(14), 40u);
        EXPECT_EQ(u32(18), uint32_t(c.width));
        EXPECT_EQ(u32(22), uint32_t(c.height));
        EXPECT_EQ(u16(26), 1u);
        EXPECT_EQ(u16(28), 24u);
        EXPECT_EQ(u32(30), 0u);
        EXPECT_EQ(u32(34), c.stride * uint32_t(c.height));
        EXPECT_EQ(u32(38), 2835u);
        EXPECT_EQ(u32(42), 2835u);
        EXPECT_EQ(u32(46) | u32(50), 0u);
        // First pixel as B, G, R; the row's padding is zero.
        EXPECT_EQ(bmp[54], 3);
        EXPECT_EQ(bmp[55], 2);
        EXPECT_EQ(bmp[56], 1);
        for (uint32_t p = uint32_t(c.width) * 3; p < c.stride; ++p) EXPECT_EQ(bmp[54 + p], 0) << p;
    }
    // An empty size must return before the pixels are read, as the pointer here is null.
    EXPECT_TRUE(rdrBmpEncode(0, 4, nullptr).empty());
}

}  // namespace
