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
#include "clothbody.h"

#include "anim/gfxtree.h"
#include "anim/seqinst.h"
#include "fx/cloth.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fxdata.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/lighting.h"
#include "renderthread/rtcloth.h"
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
    EXPECT_EQ(inst->node->flags, 198 & ~kGfxNodeHidden) << "the fixed flags, drawn";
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

// ---- Capes worn through effect events ----

// Capes on effect nodes: a "Cape" event on a wearer's skeleton (a ClothBody whose handle the
// sequencer table knows), and a flag event standing at a position.
class FxCapeNodes : public FxCapes {
protected:
    void SetUp() override {
        FxCapes::SetUp();
        put("data/fx/capes/pennant.cape",
            "Cape\nIsFlag\nGeoName GEO_Veraviri_Cape\nGeoFile capes/veraviri.geo\nHarnessName GEO_Veraviri_Harness\n"
            "HarnessFile capes/veraviri.geo\nEnd\n");
        put("data/fx/t/caped.fx", "FxInfo\nCondition\nOn Time\nEvent\nEName E\nCape capes/veraviri.cape\nEnd\nEnd\nEnd\n");
        put("data/fx/t/flagged.fx", "FxInfo\nCondition\nOn Time\nEvent\nEName E\nInherit Position\nCape capes/pennant.cape\nEnd\nEnd\nEnd\n");
        reload();
        ASSERT_TRUE(load());
        fxEngineResetForTests();
        savedStep_ = frameTimeStep;
        frameTimeStep = 1;
        cam_info = CameraInfo{};
        identityMat4(cam_info.viewMat);
        gfxTreeInitCharacterAndFxTree();
        clothInstall();
        clothNodeInstall();
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        savedEnv_ = clothNodeEnv();
        frame_ = 100;
        clothNodeEnv().frameNumber = [] { return frame_; };
        setVec3(body_.seq->geomScale, 1, 1, 1);
        handle_ = seqHandleAssign(body_.seq.get());
        body_.seq->handle = body_.root.owner = body_.hips.owner = body_.chest.owner = handle_;
    }
    void TearDown() override {
        fxEngineResetForTests();
        seqHandleInvalidate(handle_);
        clothNodeEnv() = savedEnv_;
        frameTimeStep = savedStep_;
        rdrDestroyQueue();
        FxCapes::TearDown();
    }
    // One engine pass, one frame on.
    void run() {
        fxRunEngine();
        ++frame_;
    }
    uint32_t wear(const char* fx, const FxParams* given = nullptr) {
        FxParams p;
        fxInitFxParams(&p);
        if (given) p = *given;
        p.keyCount = 1;
        if (!given) {
            p.keys[0].seq = body_.seq.get();
            p.keys[0].bone = 0;
        }
        return fxCreate(&p, fx);
    }
    static FxCapeInst* capeOf(uint32_t fx) {
        FxObject* o = fxFromHandle(fx);
        FxGeo* e = o ? fxGeoFind(o, "E") : nullptr;
        return e ? e->cape : nullptr;
    }
    static ClothLodSet* setOf(const FxCapeInst* c) { return static_cast<ClothLodSet*>(c->node->clothObject); }

    static inline int frame_ = 0;
    fxtest::ClothBody body_{10};
    uint32_t handle_ = 0;
    float savedStep_ = 0;
    ClothNodeEnv savedEnv_{};
};

TEST_F(FxCapeNodes, AnEventsCapeHangsFromItsWearersSkinnedHarness) {
    const uint32_t fx = wear("t/caped.fx");
    ASSERT_NE(fx, 0u);
    run();
    FxCapeInst* cape = capeOf(fx);
    ASSERT_NE(cape, nullptr);
    ASSERT_TRUE(capeNodeValid(cape));
    EXPECT_EQ(capeInstCount(), 1);
    // Drawn: the fixed flags without "do not draw".
    EXPECT_EQ(cape->node->flags & ~0x10, 198 & ~kGfxNodeHidden);
    // The harness follows HIPS (its one bone slot), 3 above the root, relative to the root at 10.
    ClothLodSet* set = setOf(cape);
    ASSERT_NE(set->hooks, nullptr);
    EXPECT_FLOAT_EQ(set->hooks[0][0], -1);
    EXPECT_FLOAT_EQ(set->hooks[0][1], 3);
    EXPECT_FLOAT_EQ(set->hooks[2][0], 1);
    EXPECT_FLOAT_EQ(ClothLodSetCurrent(set)->origin[1], 10);
    EXPECT_EQ(clothNodeState(set)->warmup, -1);
    // The file's colours on the two sides' meshes: outer 1 and 2, inner 3 and 4.
    const RtClothMesh* view = clothMeshDrawView(set->objects[0]->meshes[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->colors[0][0][0], 10);
    EXPECT_EQ(view->colors[0][1][2], 60);
    EXPECT_EQ(view->colors[1][0][1], 80);
    EXPECT_EQ(view->colors[1][1][2], 3);
    // The wearer's lighting record is the cloth node's, as it is the effect node's ("Lighting" 0).
    EXPECT_EQ(cape->node->light, lightOfSeq(handle_));
    EXPECT_EQ(fxGeoGfxNode(fxGeoFind(fxFromHandle(fx), "E"))->light, lightOfSeq(handle_));

    // The wearer walks on: the cloth's origin goes with it, the hooks stay on the body.
    setVec3(body_.root.mat[3], 4, 10, 0);
    run();
    EXPECT_FLOAT_EQ(ClothLodSetCurrent(set)->origin[0], 4);
    EXPECT_FLOAT_EQ(set->hooks[0][1], 3);

    // A hidden wearer resets its cape, which is then kept from the draws until it settles.
    body_.root.flags |= kGfxNodeHidden;
    run();
    EXPECT_EQ(clothNodeState(set)->warmup, 0);
    body_.root.flags &= uint16_t(~kGfxNodeHidden);
    run();
    EXPECT_EQ(clothNodeState(set)->warmup, -1);

    // New parameters recolour the cape.
    FxParams tinted = fxFromHandle(fx)->params;
    tinted.tintCount = 1;
    const uint8_t gold[4] = {250, 200, 20, 255};
    std::memcpy(tinted.tints[0], gold, 4);
    EXPECT_EQ(fxChangeParams(fx, &tinted), 1);
    EXPECT_EQ(view->colors[0][0][1], 200);
    EXPECT_EQ(view->colors[0][1][2], 60) << "the second colour is still the file's";

    // Cape data loaded again: the cape is rebuilt from its file, on a new node.
    const uint32_t oldId = cape->nodeId;
    GfxNode* oldNode = cape->node;
    fxCapesReloaded();
    run();
    EXPECT_TRUE(capeNodeValid(cape));
    EXPECT_NE(cape->nodeId, oldId);
    EXPECT_NE(oldNode->id, oldId) << "the old node was freed";
    EXPECT_EQ(cape->generation, fxCapeGeneration());

    // The effect's end frees the cape and its cloth (behind the draws, through command 86).
    const int live = *clothLiveSets();
    fxDelete(fx, true);
    rdrQueueFlush();
    EXPECT_EQ(capeInstCount(), 0);
    EXPECT_EQ(*clothLiveSets(), live - 1);
}

TEST_F(FxCapeNodes, AFlagStandsAtItsNodeAndACapeNeedsAWearer) {
    FxParams at;
    fxInitFxParams(&at);
    identityMat4(at.keys[0].matrix);
    setVec3(at.keys[0].matrix[3], 20, 0, 0);
    const uint32_t flag = wear("t/flagged.fx", &at);
    const uint32_t cape = wear("t/caped.fx", &at);
    run();
    FxCapeInst* f = capeOf(flag);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(capeNodeValid(f));
    EXPECT_EQ(f->kind, kCapeKindFlag);
    // The harness as the model holds it, placed at the node; the flag's node stands there too.
    ClothLodSet* set = setOf(f);
    ASSERT_NE(set->hooks, nullptr);
    EXPECT_FLOAT_EQ(set->hooks[0][0], 19);
    EXPECT_FLOAT_EQ(set->hooks[2][0], 21);
    EXPECT_FLOAT_EQ(f->node->mat[3][0], 20);
    EXPECT_EQ(clothNodeState(set)->warmup, -1);
    // A cape with nobody to wear it is made but never moved.
    FxCapeInst* c = capeOf(cape);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(capeNodeValid(c));
    EXPECT_EQ(setOf(c)->hooks, nullptr);
    EXPECT_EQ(clothNodeState(setOf(c))->warmup, 0);
}

}  // namespace
