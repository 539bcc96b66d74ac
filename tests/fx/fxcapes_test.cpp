// Capes through the real loaders: ".cape" files and their cache, names, second keyword names,
// winds, flags, models and harnesses with their messages, the costume's overrides, the scale,
// and a cape node built on written cape and harness models.
#include "fx/fxcapes.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "chartree.h"

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "fx/cloth.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "fx/fxengine.h"
#include "fxdata.h"
#include "renderthread/rtqueue.h"
#include "support/world/geowriter.h"

namespace {

std::string sample(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/cloth/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 3 x 4 cape hanging in the x-y plane, its top row pinned (weight 255: no mass), and a harness
// of three points on that row.
std::string capeGeo() {
    vtrtest::GeoFileDesc file;
    file.texNames = {"white"};
    vtrtest::GeoModelDesc cape;
    cape.name = "GEO_Veraviri_Cape";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            cape.verts.insert(cape.verts.end(), {float(c - 1), float(-r), 0});
            cape.norms.insert(cape.norms.end(), {0, 0, 1});
            cape.sts.insert(cape.sts.end(), {float(c) / 2, float(r) / 3});
            cape.weights.push_back(r == 0 ? 255 : 0);
            cape.matidxs.insert(cape.matidxs.end(), {0, 0});
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            const int i = r * 3 + c;
            cape.tris.insert(cape.tris.end(), {i, i + 1, i + 3, i + 1, i + 4, i + 3});
        }
    cape.texRuns = {{0, 12}};
    vtrtest::GeoModelDesc harness;
    harness.name = "GEO_Veraviri_Harness";
    harness.verts = {-1, 0, 0, 0, 0, 0, 1, 0, 0};
    harness.norms = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    harness.tris = {0, 1, 2};
    harness.texRuns = {{0, 1}};
    file.models = {cape, harness};
    return vtrtest::geoWriteFile(file);
}

class FxCapes : public fxtest::FxData {
protected:
    void SetUp() override {
        FxData::SetUp();
        put("data/cloth/WindInfo.txt", sample("WindInfo.txt"));
        put("data/cloth/ColInfo.txt", sample("ColInfo.txt"));
        put("data/player_library/capes/veraviri.geo", capeGeo());
        put("data/fx/capes/Veraviri.cape",
            "Cape\nGeoName GEO_Veraviri_Cape\nGeoFile capes/veraviri.geo\nHarnessName GEO_Veraviri_Harness\n"
            "HarnessFile capes/veraviri.geo\nColor1 10 20 30\nColor2 40 50 60\nInnerColor1 70 80 90\n"
            "Color4 1 2 3\nTex1 cape_a\nTex2 cape_b\nInnerTex1 cape_c\nInnerTex2 cape_d\nStiffness 0.5\n"
            "Scale 2\nScaleXY 0 3\nLODBias 4\nWind BACKRUN\nEnd\n");
        put("data/fx/capes/banner.cape", "Cape\nIsFlag\nGeoName GEO_None\nGeoFile capes/none.geo\nEnd\n");
        put("data/fx/capes/Abandoned.cape", "Cape\nHarnessName GEO_None\nHarnessFile capes/veraviri.geo\nEnd\n");
        fileResetForTests();
        fileDataDirInit();
        clothLoadInfo();
    }
    void TearDown() override {
        fxtest::dropCharacterTree();
        fxCapesFreeAll();
        clothInfoFreeAll();
        FxData::TearDown();
    }
    bool load(bool keepCache = false) {
        if (!keepCache) std::filesystem::remove(dir.file("data/bin/capes.bin"));
        fileResetForTests();
        fileDataDirInit();
        errors.clear();
        return fxLoadCapes();
    }
};

TEST_F(FxCapes, LoadNamesSortsAndFinishesTheDefinitions) {
    ASSERT_TRUE(load());
    EXPECT_EQ(fxCapeCount(), 3);
    const Cape* c = capeGetInfo("fx/capes/VERAVIRI.cape");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(strcasecmp(c->name, "capes/veraviri.cape"), 0) << c->name;
    EXPECT_EQ(capeGetInfo("capes/veraviri.cape"), c);
    EXPECT_EQ(capeGetInfo("capes/none.cape"), nullptr);
    EXPECT_EQ(capeGetInfo(nullptr), nullptr);
    // InnerColor1 and InnerTex1/2 are the third and fourth entries.
    EXPECT_EQ(c->colors[2][0], 70);
    EXPECT_EQ(c->colors[3][2], 3);
    EXPECT_STREQ(c->textures[2], "cape_c");
    EXPECT_STREQ(c->textures[3], "cape_d");
    EXPECT_FLOAT_EQ(c->lodBias, 4.f);
    EXPECT_EQ(c->windInfo, clothFindWindInfo("BACKRUN"));
    // A flag without "PointYScale" is built with 1.
    const Cape* flag = capeGetInfo("capes/banner.cape");
    ASSERT_NE(flag, nullptr);
    EXPECT_FLOAT_EQ(flag->pointYScale, 1.f);

    // The cache holds the same definitions.
    ASSERT_TRUE(std::filesystem::exists(dir.file("data/bin/capes.bin")));
    std::filesystem::remove(dir.file("data/fx/capes/Veraviri.cape"));
    ASSERT_TRUE(load(true));
    ASSERT_NE(capeGetInfo("capes/veraviri.cape"), nullptr);
    EXPECT_STREQ(capeGetInfo("capes/veraviri.cape")->textures[0], "cape_a");
}

TEST_F(FxCapes, AnUnknownWindIsReported) {
    put("data/fx/capes/Breezy.cape", "Cape\nWind Veraviri_Squall\nEnd\n");
    EXPECT_FALSE(load());
    EXPECT_TRUE(errors.saw("Error finding WindInfo Veraviri_Squall"));
}

TEST_F(FxCapes, ScaleFromTheBodyAndTheFile) {
    ASSERT_TRUE(load());
    const Vec3 one = {1, 1, 1};
    Vec3 s;
    capeScale(capeGetInfo("capes/veraviri.cape"), one, s);
    EXPECT_FLOAT_EQ(s[0], 2.f);
    EXPECT_FLOAT_EQ(s[1], 4.5f);
    EXPECT_FLOAT_EQ(s[2], 2.f);
    capeScale(capeGetInfo("capes/banner.cape"), one, s);
    EXPECT_FLOAT_EQ(s[1], 0.75f);
}

TEST_F(FxCapes, MissingFilesModelsAndHarnessesAreReported) {
    ASSERT_TRUE(load());
    struct Case {
        const char* cape;
        const char* harness;
        const char* message;
    };
    const Case cases[] = {
        {"capes/gone.cape", nullptr, "Could not find cape file FX/capes/gone.cape"},
        {"capes/banner.cape", nullptr, "Could not find cape geometry 'capes/none.geo/GEO_None'"},
        {"capes/abandoned.cape", nullptr, "Could not find cape harness 'capes/veraviri.geo/GEO_None'"},
        {"capes/abandoned.cape", "Veraviri_Costume",
         "Could not find cape harness 'capes/veraviri.geo/GEO_None' or 'Veraviri_Costume'"},
        {"capes/abandoned.cape", "none", "Could not find cape harness 'capes/veraviri.geo/GEO_None'"},
    };
    for (const Case& k : cases) {
        errors.clear();
        FxParams params;
        fxInitFxParams(&params);
        params.costumeHarness = k.harness;
        FxCapeInst* inst = capeInstCreate();
        capeInit(k.cape, inst, nullptr, &params);
        EXPECT_TRUE(errors.saw(k.message)) << k.cape << " " << (k.harness ? k.harness : "");
        EXPECT_EQ(inst->node, nullptr);
        capeInstFree(inst);
    }
    EXPECT_EQ(capeInstCount(), 0);
}

TEST_F(FxCapes, ACapeNodeOnTheBodyWithTheCostumesLook) {
    ASSERT_TRUE(load());
    gfxTreeInitCharacterAndFxTree();
    clothInstall();
    clothNodeInstall();
    rdrSetThreaded(false);
    rdrCreateQueue(4096);
    FxParams params;
    fxInitFxParams(&params);
    params.tintCount = 2;
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    std::memcpy(params.tints[0], red, 4);
    std::memcpy(params.tints[1], blue, 4);
    params.costumeTextures[0] = "Veraviri_Weave";
    params.costumeTextures[1] = "NONE";
    params.costumeHarness = "NONE";
    FxCapeInst* inst = capeInstCreate();
    capeInit("capes/veraviri.cape", inst, nullptr, &params);
    EXPECT_EQ(errors.count(), 0u) << (errors.count() ? errors.texts()[0] : "");
    ASSERT_NE(inst->capeModel, nullptr);
    ASSERT_NE(inst->harnessModel, nullptr);
    ASSERT_NE(inst->node, nullptr);
    EXPECT_EQ(inst->kind, kCapeKindCape);
    EXPECT_EQ(inst->node->flags, 198);
    // Two tint colours, then the file's third and fourth.
    EXPECT_EQ(inst->colors[0][0], 255);
    EXPECT_EQ(inst->colors[1][2], 255);
    EXPECT_EQ(inst->colors[2][0], 70);
    EXPECT_EQ(inst->colors[3][3], 255);
    EXPECT_STREQ(inst->textures[0], "Veraviri_Weave");
    EXPECT_STREQ(inst->textures[1], "cape_b");
    // The cloth: a 3 x 4 grid hung from three hooks, scaled (2, 4.5, 2) from a body of 1.
    auto* set = static_cast<ClothLodSet*>(inst->node->clothObject);
    Cloth* c = set->objects[0]->cloth;
    EXPECT_EQ(c->width * c->height, 12);
    EXPECT_EQ(c->attachmentCount, 3);
    EXPECT_FLOAT_EQ(c->colRad, 0.2f * 4.5f);
    EXPECT_STREQ(clothNodeState(set)->colType, "none");
    const int live = *clothLiveSets();
    capeInstFree(inst);
    EXPECT_EQ(*clothLiveSets(), live - 1);
    rdrDestroyQueue();
}

}  // namespace
