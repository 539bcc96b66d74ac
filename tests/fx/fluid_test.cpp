// Fluid definitions through the real loader: defaults, names, the cache, the derived layers and
// colour path, the missing-name warning and the fallback file under "nofx".
#include "fx/fluid.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fxdata.h"
#include "graphics/warnlog.h"

namespace {

// Writes small definition files into a test data directory, loads them with the real loader and
// compares the fluids it looks up with values worked out by hand. SetUp leaves three files holding
// four blocks. Each test then calls load, which sets up the data directory again before loading,
// and reads records through fluidGet, whose first call for a fluid also fills in its derived
// fields.
class FxFluids : public fxtest::FxData {
protected:
    void SetUp() override {
        FxData::SetUp();
        put("data/fx/fluids/null.fluid", "Fluid\nEnd\n");
        // Two blocks in one file: both count towards the total of four, but the lookup by file
        // name gives the first, with maxParticles 250.
        put("data/fx/fluids/Veraviri.fluid",
            "Fluid\nmaxParticles 250\nviscosity 2.5\nTextureName veraviri_drop\nAnimFrames1 6\nAnimFrames2 40\n"
            "StartColor 10 20 30\nBeColor1 50 60 70\nByTime1 4\nEnd\n"
            "Fluid\nrate 7\nEnd\n");
        put("data/fx/other/abandoned.fluid", "Fluid\nalpha 12\nEnd\n");
    }
    void TearDown() override {
        fxFluidsFreeAll();
        FxData::TearDown();
    }
    bool load(bool keepCache = false) {
        // A cache left by an earlier load could answer in place of the text, so it goes unless the
        // test wants it.
        if (!keepCache) std::filesystem::remove(dir.file("data/bin/fluids.bin"));
        fileResetForTests();
        fileDataDirInit();
        return fxLoadFluids();
    }
};

TEST_F(FxFluids, DefaultsNamesAndTheCache) {
    for (bool cached : {false, true}) {
        ASSERT_TRUE(load(cached)) << cached;
        EXPECT_TRUE(std::filesystem::exists(dir.file("data/bin/fluids.bin")));
        EXPECT_EQ(fluidCount(), 4) << cached;
        const Fluid* f = fluidGet("FX/Other/Abandoned.fluid");
        ASSERT_NE(f, nullptr);
        EXPECT_STRCASEEQ(f->name, "other/abandoned.fluid");
        EXPECT_EQ(f->maxParticles, 100);
        EXPECT_FLOAT_EQ(f->restParticlesPerMeter, 50);
        EXPECT_FLOAT_EQ(f->restDensity, 1000);
        EXPECT_FLOAT_EQ(f->stiffness, 20);
        EXPECT_FLOAT_EQ(f->viscosity, 6);
        EXPECT_FLOAT_EQ(f->dimensionX, 1);
        EXPECT_FLOAT_EQ(f->dimensionY, 1);
        EXPECT_FLOAT_EQ(f->rate, 20);
        EXPECT_EQ(f->alpha, 12);
        const Fluid* v = fluidGet("fluids/veraviri.fluid");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->maxParticles, 250);
        EXPECT_FLOAT_EQ(v->viscosity, 2.5f);
        EXPECT_EQ(v->alpha, 255);
        // Emptying the list makes the second pass fill it again, this time with the first pass's
        // fluids.bin on disk.
        fxFluidsFreeAll();
    }
}

TEST_F(FxFluids, TheFirstLookupDerivesGridsAndColours) {
    ASSERT_TRUE(load());
    const Fluid* v = fluidGet("fluids/Veraviri.fluid");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->initialized);
    // 6 frames: the 8-frame grid of 4 columns; past 32 the 32-frame grid.
    EXPECT_EQ(v->layers[0].columns, 4);
    // Four columns for 8 frames make two rows, so a frame spans 1/4 of the width and 1/2 of the
    // height.
    EXPECT_FLOAT_EQ(v->layers[0].uScale, 0.25f);
    EXPECT_FLOAT_EQ(v->layers[0].vScale, 0.5f);
    EXPECT_EQ(v->layers[1].columns, 8);
    ASSERT_GE(v->colorTableLength, 5);
    EXPECT_EQ(v->colorTable[0], 10);
    // Entries are three bytes: the colour due at time 4 is entry 4, its blue byte at 4 * 3 + 2 =
    // 14.
    EXPECT_EQ(v->colorTable[4 * 3 + 2], 70);
    // Without colours a fluid is white.
    const Fluid* plain = fluidGet("fluids/null.fluid");
    ASSERT_NE(plain, nullptr);
    ASSERT_GE(plain->colorTableLength, 1);
    EXPECT_EQ(plain->colorTable[0], 255);
    EXPECT_EQ(plain->colorTable[2], 255);
    EXPECT_EQ(plain->layers[0].columns, 1);
}

TEST_F(FxFluids, AMissingNameWarnsAndNofxLoadsOnlyTheFallback) {
    ASSERT_TRUE(load());
    gfxWarningsClear();
    EXPECT_EQ(fluidGet("fluids/nothing.fluid"), nullptr);
    EXPECT_NE(std::string(gfxWarningText()).find("INFO: Failed to get fluid"), std::string::npos) << gfxWarningText();
    g_gameVars.nofx = 1;
    // load() deletes fluids.bin first, so its absence below shows that a nofx load writes no
    // cache.
    ASSERT_TRUE(load());
    EXPECT_EQ(fluidCount(), 1);
    EXPECT_NE(fluidGet("fluids/null.fluid"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/bin/fluids.bin")));
}

TEST_F(FxFluids, AReloadParsesIntoTheReloadedList) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(fluidReloadFile("fx/other/abandoned.fluid"));
    EXPECT_EQ(fluidReloadedCount(), 1);
}

}  // namespace
