// Model set-up from bindings, draw requests of rigid instances, and the installed hooks as the
// geometry code calls them.
#include "modelkit.h"
#include "texlibfixture.h"

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/modelreduce.h"
#include "anim/trick.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrinstall.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ModelDrawTest : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        writeTex("kit", "Veraviri_stone", 4, 4);
        writeTex("kit", "Veraviri_glass", 4, 4, 0, 1);
        ASSERT_GT(texLoadHeaders(), 0);
        geoResetForTests();
        rtDrawStateReset();
        rtModelStats() = RtModelStats{};
    }
    void TearDown() override {
        freeHand();
        geoResetForTests();
        TexLibFixture::TearDown();
    }
    TexBind* bind(const char* name, uint32_t blend) {
        TexBind* b = texBindCreate(name, "kit");
        b->blend = blend;
        b->layers[0] = texWhite();
        b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1;
        return b;
    }
    // A hand-made model of n groups of one triangle each, with plain arrays.
    Model* handModel(const char* name, int groups) {
        auto* m = static_cast<Model*>(calloc(1, sizeof(Model)));
        m->name = name;
        m->vertexCount = 3;
        m->triangleCount = groups;
        m->texCount = groups;
        runs_.assign(std::size_t(groups), TexId{0, 1});
        for (int g = 0; g < groups; ++g) runs_[std::size_t(g)].id = uint16_t(g);
        m->texIdx = runs_.data();
        m->unpack.tris = static_cast<int32_t*>(calloc(std::size_t(3 * groups), 4));
        for (int t = 0; t < groups; ++t)
            for (int k = 0; k < 3; ++k) m->unpack.tris[3 * t + k] = k;
        m->unpack.verts = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.norms = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.sts = static_cast<Vec2*>(calloc(3, sizeof(Vec2)));
        own_.push_back(m);
        hand_.push_back(m);
        return m;
    }
    void freeHand() {
        for (Model* m : hand_) {
            modelFreeVbo(m->vbo);
            m->vbo = nullptr;
            modelFreeRenderSetup(m);
            modelFreeTrickNode(m);
            modelFreeUnpacked(m);
            free(m);
        }
        hand_.clear();
        own_.clear();
    }

    std::vector<Model*> own_, hand_;
    std::vector<TexId> runs_;
};

TEST_F(ModelDrawTest, NamesAndBindingsGiveTheModelsFlagsAndBlends) {
    TexBind* glass = texFindComposite("Veraviri_glass");
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->layers[0], nullptr);
    EXPECT_TRUE(glass->layers[0]->flags & kTexAlpha) << glass->layers[0]->flags << " " << glass->blend;
    struct Case {
        const char* name;
        const char* texture;
        uint32_t blend;       // the model's blend mode
        bool doubleSided;
        uint32_t set, clear;  // flags that must be set, must be clear
    };
    const Case cases[] = {
        {"GEO_Head_EYES", "Veraviri_glass", 2, true, 0, kModelFlagAlpha},
        {"GEO_Chest", "Veraviri_glass", 2, false, 0, kModelFlagAlpha},
        {"Veraviri_eyes", "Veraviri_glass", 1, false, kModelFlagAlpha, 0},
        {"Veraviri_wall", "Veraviri_stone", 1, false, 0, kModelFlagAlpha | kModelFlagAllInvisible},
        {"Veraviri_gate", "Veraviri_portal.tga", 1, false, kModelFlagAllInvisible, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model* m = handModel(c.name, 1);
        const char* names[] = {c.texture};
        TexBind** binds = modelResolveTexBinds(names, 1, 0);
        modelSetTexBinds(m, binds, 1);
        free(binds);
        EXPECT_EQ(modelBlendWord(m) & 0xffff, c.blend);
        EXPECT_EQ(m->trick && (m->trick->flags1 & kTrickDoubleSided), c.doubleSided);
        EXPECT_EQ(m->flags & c.set, c.set);
        EXPECT_EQ(m->flags & c.clear, 0u);
        freeHand();
    }
}

TEST_F(ModelDrawTest, ATextureIndexPastTheNamesTakesTheFirstBinding) {
    Model* m = handModel("Crate", 1);
    runs_[0].id = 300;
    TexBind* binds[20];
    for (TexBind*& b : binds) b = texInvisibleBind();
    binds[0] = bind("first", 1);
    modelSetTexBinds(m, binds, 20);
    EXPECT_EQ(modelGroupBinds(m)[0], binds[0]);
    const char* none[] = {nullptr};
    TexBind** fallback = modelResolveTexBinds(none, 0, 0);
    EXPECT_EQ(fallback[0], texWhiteBind());
    free(fallback);
}

TEST_F(ModelDrawTest, EveryGroupOfAnInstanceDrawsWithTheFirstGroupsBlendMode) {
    Model* m = handModel("Veraviri_tower", 3);
    TexBind* binds[3] = {bind("a", 5), bind("b", 1), bind("c", 2)};
    modelSetTexBinds(m, binds, 3);
    ModelInstance inst{};
    inst.model = m;
    inst.binds = binds;
    inst.alpha = 255;
    inst.brightness = 1;
    rdrFeaturesEnabled = kGfxFeatureBumpmaps;
    rtDrawStateReset();
    modelDrawInstance(&inst, 0, -1);
    EXPECT_EQ(rtDrawState().modeUses[5], 3u);
    EXPECT_EQ(rtDrawState().modeUses[1] + rtDrawState().modeUses[2], 0u);
    EXPECT_EQ(binds[1]->blend, 1u) << "the bindings get their own modes back";
    EXPECT_EQ(modelGroupBlend(m, 2) & 0xffff, 2u);
}

TEST_F(ModelDrawTest, AColourOnlyInstanceIsOneRecordWithoutTextures) {
    Model* m = handModel("Veraviri_ghost", 2);
    TexBind* binds[2] = {bind("a", 0), bind("b", 0)};
    modelSetTexBinds(m, binds, 2);
    ModelInstance inst{};
    inst.model = m;
    inst.binds = binds;
    inst.flags = kInstColorOnly;
    inst.alpha = 255;
    inst.brightness = 1;
    rec_.clear();
    modelDrawInstance(&inst, 0, -1);
    EXPECT_EQ(rtModelStats().lastPath, kRtPathColorOnly);
    EXPECT_EQ(rtModelStats().textureBinds, 0);
    EXPECT_EQ(rec_.count(kPlatGl_DrawElements), 2u);
}

TEST_F(ModelDrawTest, GroupEntriesFollowOverridesAndSwapScopes) {
    Model* m = handModel("Veraviri_banner", 1);
    TexBind* own = bind("own", 1);
    own->source = own;
    own->layers[1] = texGrey();
    own->swappable[1] = 1;
    TexBind* swapTarget = bind("target", 1);
    swapTarget->source = swapTarget;
    swapTarget->layers[0] = texBlack();
    modelSetTexBinds(m, &own, 1);
    BasicTexture* layers[11];
    RtTexEntry entry{};

    texGroupEntry(nullptr, false, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[0], texWhite());
    EXPECT_EQ(layers[1], texGrey());

    const TexOverride replace{nullptr, texBlack()};
    texGroupEntry(&replace, false, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[1], texBlack()) << "a swappable layer takes the replacement";
    texGroupEntry(&replace, true, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[1], texGrey()) << "replaceable-only: the grey texture is not replaceable";

    // Scope 2's parent is scope 1: a binding swap there, a texture swap here.
    const TexScopeSwap bindSwap{1, own, swapTarget};
    const TexScopeSwap texSwap{0, texBlack(), texGrey()};
    const TexSwapScope scopes[3] = {{nullptr, 0, 0}, {&bindSwap, 1, 0}, {&texSwap, 1, 1}};
    TexBind* chosen = texGroupEntry(nullptr, false, scopes, 2, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(chosen, swapTarget);
    EXPECT_EQ(layers[0], texGrey()) << "the target's black base, then swapped to grey";
}

TEST_F(ModelDrawTest, WorldDrawsWithoutWorldBumpsTurnBumpBindsFlat) {
    const struct {
        uint32_t model, bind;
        bool world;
        uint32_t features;
        uint32_t expect;
    } cases[] = {
        {1, 5, true, 0, 1},
        {1, 6, true, 0, 2},
        {1, 5, false, 0, 5},
        {7, 1, false, kGfxFeatureBumpmapsWorld, 7},
        {3, 1, false, kGfxFeatureBumpmapsWorld, 3},
        {3, 2, false, kGfxFeatureBumpmapsWorld, 2},
    };
    for (const auto& c : cases) {
        rdrFeaturesEnabled = c.features;
        EXPECT_EQ(texGroupBlendMode(c.model, c.bind, c.world), c.expect) << c.model << " " << c.bind;
    }
}

// Through the geometry code: the installed hooks set models up on load and free what the
// renderer made when the file goes.
TEST_F(ModelDrawTest, TheInstalledHooksServeTheGeometryCode) {
    rendererModelInstall();
    const GeoRendererHooks* hooks = geoRendererHooks();
    ASSERT_NE(hooks->resolveTexBinds, nullptr);
    vtrtest::GeoFileDesc desc;
    desc.texNames = {"Veraviri_stone", "Veraviri_glass"};
    desc.models = {modelkit::cube("Veraviri_box", 1, 1)};
    std::filesystem::create_directories("object_library");
    std::ofstream("object_library/box.geo", std::ios::binary) << vtrtest::geoWriteFile(desc);
    GeoLoadData* gld = geoLoad("object_library/box.geo", kGeoLoadNow, kGeoUseTexBinds);
    ASSERT_NE(gld, nullptr);
    Model* m = gld->header.models[0];
    ASSERT_NE(m->render, nullptr);
    EXPECT_TRUE(m->flags & kModelFlagAlpha) << "group 0 uses the glass texture";
    modelUnpackAll(m);
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    const int live = vboLiveCount();
    trickServices()->freeModelCaches();
    EXPECT_EQ(m->vbo, nullptr);
    EXPECT_EQ(m->unpack.verts, nullptr);
    EXPECT_EQ(vboLiveCount(), live - 1);
    EXPECT_NE(m->render, nullptr);

    // A reduced copy's arrays belong to its reduction: the hook leaves them to it.
    Model copy{};
    copy.lodParent = m;
    copy.unpack.verts = static_cast<Vec3*>(malloc(sizeof(Vec3)));
    hooks->freeUnpacked(&copy);
    EXPECT_NE(copy.unpack.verts, nullptr);
    modelFreeReducedArrays(&copy);
    EXPECT_EQ(copy.unpack.verts, nullptr);

    geoFreeAll(~0);  // the set-up goes with the file (the leak check sees it)
}

}  // namespace
