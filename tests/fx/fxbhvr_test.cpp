// Behaviours through the real loader: the values derived on first use, lookup and its misses,
// the cache, "nofx", reloading one file, overrides; and the colour paths.
#include "fx/fxbhvr.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/earray.h"
#include "fxdata.h"

namespace {

using fxtest::warned;

// Checks behaviour records from text file to finished values, and the colour path arithmetic on
// its own. The fixture's tests write files with behaviour(), call load() once all of them are in
// place, and then read records through fxGetBhvr, which derives the remaining values on first use.
// Files written after a load are reached only by reloading them by name. The FxColorPath tests at
// the end need no files or loader and work on paths and stops built in memory.
class FxBhvr : public fxtest::FxData {
protected:
    void TearDown() override {
        fxBhvrFreeAll();
        FxData::TearDown();
    }
    // "fx/behaviors/<name>.bhvr" holding one block with the text; everything loaded again.
    void behaviour(const std::string& name, const std::string& text) {
        // The text is joined straight to "End", so its last line needs its own newline or the
        // closing word would run into the last value.
        put("data/fx/behaviors/" + name + ".bhvr", "Behavior\n" + text + "End\n");
    }
    bool load(bool keepCache = false) {
        // Without this the loader could take the records from the cache of an earlier load and
        // miss newly written text.
        if (!keepCache) std::filesystem::remove(dir.file("data/bin/behaviors.bin"));
        reload(keepCache);
        return fxLoadBehaviors();
    }
};

TEST_F(FxBhvr, FirstUseDerivations) {
    struct Case {
        const char* text;
        Vec3 scale, endScale, scaleTime, scaleRate;
    };
    // The rate on each axis is (endScale - scale) / (scaleTime - 1): the second case gives (3 - 1)
    // / (11 - 1) = 0.2. Time 1 would divide by zero, which is why that axis is left alone. A scale
    // of 0 becomes 1, and an end scale of 0 takes the start scale. A scale time written as 0 stays
    // 0, so the last axis gives 0 / -1, a negative zero.
    const Case cases[] = {
        {"Scale 2 0 3\n", {2, 1, 3}, {2, 1, 3}, {1, 1, 1}, {0, 0, 0}},
        {"Scale 1 1 1\nEndScale 3 3 3\nScaleTime 11 11 11\n", {1, 1, 1}, {3, 3, 3}, {11, 11, 11}, {0.2f, 0.2f, 0.2f}},
        // An axis with scale time 1 keeps the written rate.
        {"EndScale 2 0 0\nScaleTime 1 5 0\nScaleRate 7 7 7\n", {1, 1, 1}, {2, 1, 1}, {1, 5, 0}, {7, 0, -0.f}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) behaviour("s" + std::to_string(i), cases[i].text);
    ASSERT_TRUE(load());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const Behavior* b = fxGetBhvr(("behaviors/s" + std::to_string(i) + ".bhvr").c_str());
        ASSERT_NE(b, nullptr);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(b->scale[a], cases[i].scale[a]);
            EXPECT_FLOAT_EQ(b->endScale[a], cases[i].endScale[a]);
            EXPECT_FLOAT_EQ(b->scaleTime[a], cases[i].scaleTime[a]);
            EXPECT_NEAR(b->scaleRate[a], cases[i].scaleRate[a], 1e-6);
        }
    }
}

TEST_F(FxBhvr, DefaultsAndFades) {
    // Zeros and a too short fade on purpose: alpha 0 comes out as 255, animScale 0 as 1 and the
    // fade length 0.5 as 1. Shake and Blur come without radius or falloff, so the values checked
    // for those are the filled-in ones.
    behaviour("plain", "Alpha 0\nFadeInLength 0.5\nShake 3\nBlur 2\nPyrRotate 180 0 90\nAnimScale 0\n");
    behaviour("dark", "StartColor 0 0 0\nBeColor1 255 0 0\n");
    behaviour("fade", "Alpha 200\nFadeInLength 20\nFadeOutLength 40\nStartColor 0 0 0\nBeColor1 255 0 0\nByTime1 10\n");
    ASSERT_TRUE(load());
    const Behavior* b = fxGetBhvr("behaviors/plain.bhvr");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->alpha, 255);
    EXPECT_FLOAT_EQ(b->fadeInLength, 1);
    EXPECT_FLOAT_EQ(b->fadeOutLength, 1);
    EXPECT_FLOAT_EQ(b->shakeRadius, 50);
    EXPECT_FLOAT_EQ(b->shakeFallOff, 0.01f);
    EXPECT_FLOAT_EQ(b->blurRadius, 50);
    EXPECT_FLOAT_EQ(b->blurFallOff, 0.03f);
    // Angles are written in degrees and held in radians, so 180 becomes pi and 90 becomes pi / 2.
    EXPECT_NEAR(b->pyrRotate[0], 3.14159265f, 1e-5);
    EXPECT_NEAR(b->pyrRotate[2], 3.14159265f / 2, 1e-5);
    EXPECT_FLOAT_EQ(b->animScale, 1);
    EXPECT_FLOAT_EQ(b->physGravity, 1);
    EXPECT_FLOAT_EQ(b->physDensity, 1);
    EXPECT_FLOAT_EQ(b->physForceCentripetal, 2);
    // No colours at all: white.
    EXPECT_EQ(b->path.stops[0].rgb[0], 255);
    EXPECT_EQ(b->path.stops[0].rgb[2], 255);

    // Black with a coloured first stop at time 0 stays black.
    ASSERT_NE(fxGetBhvr("behaviors/dark.bhvr"), nullptr);
    EXPECT_EQ(fxGetBhvr("behaviors/dark.bhvr")->path.stops[0].rgb[0], 0);
    const Behavior* f = fxGetBhvr("behaviors/fade.bhvr");
    ASSERT_NE(f, nullptr);
    // A fade rate is alpha divided by the fade length: 200 / 20 = 10 here and 200 / 40 = 5 for the
    // way out.
    EXPECT_FLOAT_EQ(f->fadeInRate, 10);
    EXPECT_FLOAT_EQ(f->fadeOutRate, 5);
    // A black start before a first colour at a later time is white too.
    EXPECT_EQ(f->path.stops[0].rgb[0], 255);
}

TEST_F(FxBhvr, NamedValuesAndAliases) {
    behaviour("named", "SplatFlags ADDITIVE SUBTRACTIVE\nSplatFalloffType BOTH\nPhysDebris LargeIfHardware\n"
                       "PhysForceType CCWSwirl\nPhysJointDOFs RotateX TranslateZ\nRgb2 1 2 3\nRgb1Time 12\nRgb4Time 3\n"
                       "StAnim 1 2 nowhere FRAMESNAP\n");
    ASSERT_TRUE(load());
    const Behavior* b = fxGetBhvr("behaviors/named.bhvr");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->splatFlags, kFxSplatAdditive | kFxSplatSubtractive);
    EXPECT_EQ(b->splatFalloffType, 1);  // "BOTH" is the value of "UP"
    EXPECT_EQ(b->physDebris, kFxPhysDebrisLargeIfHardware);
    EXPECT_EQ(b->physForceType, 7);
    // The joint names combine as bits: RotateX is 1 and TranslateZ is 32.
    EXPECT_EQ(b->physJointDofs, 1 | 32);
    EXPECT_EQ(b->colors.stops[2].rgb[1], 2);
    // The numbers in the keywords do not match the stop index: Rgb2 and Rgb1Time both fill stop 2,
    // while Rgb4Time sets the time of stop 0.
    EXPECT_EQ(b->colors.stops[2].time, 12);
    EXPECT_EQ(b->colors.stops[0].time, 3);
    // A texture animation that is not there is dropped with a warning.
    EXPECT_EQ(eaSize(&b->stAnims), 0);
    EXPECT_TRUE(warned("Bad stanim in fxbhvr BEHAVIORS/NAMED.BHVR"));
}

TEST_F(FxBhvr, LookupNormalisesAndReportsMisses) {
    behaviour("Spin", "Spin 1 2 3\n");
    ASSERT_TRUE(load());
    // Case and everything up to and including "fx/" are ignored, so a full path, a path from "fx/"
    // and a bare one all reach the same record.
    EXPECT_NE(fxGetBhvr("c:/game/data/FX/Behaviors/SPIN.bhvr"), nullptr);
    EXPECT_EQ(fxGetBhvr("fx/behaviors/spin.bhvr"), fxGetBhvr("behaviors/spin.bhvr"));
    EXPECT_EQ(fxGetBhvr("behaviors/none.bhvr"), nullptr);
    EXPECT_TRUE(warned("INFO: Failed to get bhvr BEHAVIORS/NONE.BHVR"));
}

TEST_F(FxBhvr, CacheAndNofx) {
    behaviour("null", "Alpha 9\n");
    behaviour("cached", "Gravity 4\nBeColor1 10 20 30\nByTime1 5\n");
    ASSERT_TRUE(load());
    EXPECT_EQ(fxBhvrCount(), 2);
    ASSERT_TRUE(std::filesystem::exists(dir.file("data/bin/behaviors.bin")));
    // The text goes; the cache still gives the same records.
    std::filesystem::remove(dir.file("data/fx/behaviors/cached.bhvr"));
    ASSERT_TRUE(load(true));
    const Behavior* b = fxGetBhvr("behaviors/cached.bhvr");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->gravity, 4);
    EXPECT_EQ(b->colors.stops[1].rgb[2], 30);

    g_gameVars.nofx = 1;
    // The cache holding both records is still on disk, so a count of 1 shows that nofx does not
    // take its records from there.
    ASSERT_TRUE(load(true));
    EXPECT_EQ(fxBhvrCount(), 1);
    ASSERT_NE(fxGetBhvr("behaviors/null.bhvr"), nullptr);
    // The 9 comes from null.bhvr, so the fallback is really read from its file.
    EXPECT_EQ(fxGetBhvr("behaviors/null.bhvr")->alpha, 9);
    // The setting is global and would otherwise carry over into later loads.
    g_gameVars.nofx = 0;
}

TEST_F(FxBhvr, ReloadedFileIsAFreshRecord) {
    behaviour("r", "Drag 2\n");
    ASSERT_TRUE(load());
    Behavior* fresh = fxBhvrReloadFile("fx/behaviors/r.bhvr");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->name, "BEHAVIORS/R.BHVR");
    // The reload does not replace the loaded record: lookups still give the old one, and pointers
    // to it stay as they were.
    EXPECT_NE(fresh, fxGetBhvr("behaviors/r.bhvr"));
    EXPECT_EQ(fxBhvrReloadFile("fx/behaviors/missing.bhvr"), nullptr);
}

TEST_F(FxBhvr, OverrideChangesOnlyTheCopy) {
    behaviour("base", "Alpha 200\nFadeInLength 20\nGravity 3\n");
    ASSERT_TRUE(load());
    Behavior* file = fxGetBhvr("behaviors/base.bhvr");
    ASSERT_NE(file, nullptr);
    // An override record as an event's "BhvrOverride" block parses it.
    put("data/fx/behaviors/over.bhvr", "Behavior\nAlpha 100\nEnd\n");
    // This file was written after the load, so it is parsed by name here and is not in the loaded
    // list.
    Behavior* over = fxBhvrReloadFile("fx/behaviors/over.bhvr");
    ASSERT_NE(over, nullptr);
    // The record did not come through fxGetBhvr, so its derived values are worked out by hand
    // here.
    ASSERT_TRUE(fxInitBhvr(over));
    Behavior* copy = fxBhvrMakeOverride(file, over);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->alpha, 100);
    EXPECT_FLOAT_EQ(copy->gravity, 3);
    // Only what the override's text sets is taken over. Its own fade length, filled in by the
    // derivation, does not replace the file's 20.
    EXPECT_FLOAT_EQ(copy->fadeInLength, 20);
    // Still 200 / 20; the new alpha of 100 would have given 5.
    EXPECT_FLOAT_EQ(copy->fadeInRate, 10);  // derived values stay the file's
    EXPECT_STREQ(copy->name, "BEHAVIORS/BASE.BHVR");
    EXPECT_EQ(file->alpha, 200);
    // The copy is separate from the loaded list, so the caller has to free it.
    fxBhvrFreeCopy(copy);
}

FxColorPath path3() {
    // Zeroing makes stop 0 black at time 0. The path then runs to red at 10 and white at 20.
    FxColorPath p{};
    p.stops[1] = {{255, 0, 0}, 10, 0, 0};
    p.stops[2] = {{255, 255, 255}, 20, 0, 0};
    return p;
}

TEST(FxColorPath, ColourAtATime) {
    const FxColorPath p = path3();
    struct Case {
        float t;
        uint8_t rgb[3];
    };
    // Channels blend linearly and drop the fraction: halfway to red is 255 * 5 / 10 = 127.5,
    // giving 127. Times before the first stop or after the last hold that stop's colour.
    const Case cases[] = {
        {-3, {0, 0, 0}}, {0, {0, 0, 0}}, {5, {127, 0, 0}}, {15, {255, 127, 127}}, {20, {255, 255, 255}}, {25, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        uint8_t out[4];
        fxColorPathAt(&p, nullptr, c.t, out);
        SCOPED_TRACE(c.t);
        EXPECT_EQ(out[0], c.rgb[0]);
        EXPECT_EQ(out[1], c.rgb[1]);
        EXPECT_EQ(out[2], c.rgb[2]);
        EXPECT_EQ(out[3], 255);
    }
    // A stop whose time does not rise ends the path.
    FxColorPath cut = p;
    // Stop 2 now has the same time as stop 1, so the path ends at red. Green stays 0 at time 30,
    // where white would give 255.
    cut.stops[2].time = 10;
    EXPECT_EQ(fxColorPathStopsInUse(&cut), 2);
    uint8_t out[4];
    fxColorPathAt(&cut, nullptr, 30, out);
    EXPECT_EQ(out[1], 0);
}

TEST(FxColorPath, TintWeights) {
    const uint8_t tints[2][3] = {{0, 0, 200}, {100, 100, 100}};
    struct Case {
        float primary, secondary;
        float rgb[3];
    };
    // Weights are percentages and the base colour gets what they leave: with 25 and 0, red is 0.75
    // * 255 = 191.25 and blue 0.25 * 200 = 50. At 50 and 50 nothing of the base remains.
    const Case cases[] = {
        {0, 0, {255, 0, 0}},
        {100, 0, {0, 0, 200}},
        {50, 50, {50, 50, 150}},
        {200, 0, {0, 0, 200}},  // weights clamp, the base weight with them
        {25, 0, {191.25f, 0, 50}},
    };
    for (const Case& c : cases) {
        const FxColorStop stop{{255, 0, 0}, 0, c.primary, c.secondary};
        float out[3];
        fxColorStopWithTints(tints, &stop, out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.rgb[i], 0.01) << c.primary << "/" << c.secondary;
    }
    float out[3];
    const FxColorStop stop{{255, 0, 0}, 0, 100, 0};
    // Without tints the weight of 100 has no effect and the base colour comes out unchanged.
    fxColorStopWithTints(nullptr, &stop, out);
    EXPECT_FLOAT_EQ(out[0], 255);
}

TEST(FxColorPath, Table) {
    const FxColorPath p = path3();
    const std::vector<uint8_t> t = fxColorPathTable(&p, nullptr, false);
    // One entry of three bytes for each whole time from 0 to 20, both ends included.
    ASSERT_EQ(t.size(), 21u * 3);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[5 * 3], 127);
    EXPECT_EQ(t[10 * 3], 255);
    EXPECT_EQ(t[11 * 3 + 1], 0);  // the second segment starts from its first stop
    // Entry 11 is step 0 of the second segment, so entry 20 is only step 9 of 10: 255 * 9 / 10 =
    // 229.5, cut to 229. The table ends just short of full white.
    EXPECT_EQ(t[20 * 3 + 1], 229);
    const std::vector<uint8_t> inv = fxColorPathTable(&p, nullptr, true);
    // Inverting takes each channel from 255, so black starts at 255 and the full red of entry 10
    // becomes 0.
    EXPECT_EQ(inv[0], 255);
    EXPECT_EQ(inv[10 * 3], 0);
    FxColorPath single{};
    // A path with only its first stop still gives one entry, so the table is not empty.
    EXPECT_EQ(fxColorPathTable(&single, nullptr, false).size(), 3u);
}

}  // namespace
