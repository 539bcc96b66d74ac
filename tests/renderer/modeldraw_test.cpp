// Model set-up from bindings, draw requests of rigid instances, and the installed hooks as the
// geometry code calls them.
#include "modelkit.h"
#include "graphics/queuerecorder.h"
#include "texlibfixture.h"

#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/geoloader.h"
#include "anim/modelreduce.h"
#include "anim/trick.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderer/modelsetup.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtstats.h"
#include "renderthread/rtmodel.h"
#include "renderthread/rtvbo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace {

// Checks how bindings become a model's blend words and flags, and what a draw of such a model
// sends on. Most models are built by hand with plain arrays, so a test controls the groups, names
// and textures exactly; one test goes through the geometry loader and the installed hooks instead.
// The order is the same throughout: make the model, make its bindings, call modelSetTexBinds, then
// draw. Rigid draws are judged by the render thread's statistics and the recorded GL calls, while
// the skinned ones are caught in the queue by the derived fixture further down. Hand-made models
// are freed before the geometry code and the texture library are reset.
class ModelDrawTest : public textest::TexLibFixture {
protected:
    void SetUp() override {
        TexLibFixture::SetUp();
        writeTex("kit", "Veraviri_stone", 4, 4);
        writeTex("kit", "Veraviri_glass", 4, 4, 0, 1);
        // The headers are read from the files just written, so both writeTex calls have to come
        // first.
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
    // The base layer is the plain white texture, so a model set up with this binding takes its
    // blend mode from the argument and no alpha from a texture.
    TexBind* bind(const char* name, uint32_t blend) {
        TexBind* b = texBindCreate(name, "kit");
        b->blend = blend;
        b->layers[0] = texWhite();
        b->scale[0][0] = b->scale[0][1] = b->scale[1][0] = b->scale[1][1] = 1;
        return b;
    }
    // A hand-made model of n groups of one triangle each, with plain arrays.
    Model* handModel(const char* name, int groups) {
        // Zeroed memory: fields not set here, such as vbo, render, trick and boneInfo, start as
        // null, and freeHand relies on that for models that were never drawn.
        auto* m = static_cast<Model*>(calloc(1, sizeof(Model)));
        m->name = name;
        m->vertexCount = 3;
        m->triangleCount = groups;
        m->texCount = groups;
        // The model's texIdx points into this fixture vector. Another call refills it, so keep one
        // hand-made model in use at a time.
        runs_.assign(std::size_t(groups), TexId{0, 1});
        // Group g uses binding g and has one triangle, so a test passes as many bindings as
        // groups.
        for (int g = 0; g < groups; ++g) runs_[std::size_t(g)].id = uint16_t(g);
        m->texIdx = runs_.data();
        m->unpack.tris = static_cast<int32_t*>(calloc(std::size_t(3 * groups), 4));
        // All triangles share vertices 0, 1 and 2, which lie at the origin: enough for counting
        // draws and reading requests, not for checking geometry.
        for (int t = 0; t < groups; ++t)
            for (int k = 0; k < 3; ++k) m->unpack.tris[3 * t + k] = k;
        // The arrays come from calloc because modelFreeUnpacked releases them; memory from new
        // must not be put here.
        m->unpack.verts = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.norms = static_cast<Vec3*>(calloc(3, sizeof(Vec3)));
        m->unpack.sts = static_cast<Vec2*>(calloc(3, sizeof(Vec2)));
        own_.push_back(m);
        hand_.push_back(m);
        return m;
    }
    // Frees what hangs on the model before the model itself. The lists are emptied at the end, so
    // a test may call this in a loop and TearDown may call it again without a double free.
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

    // Both lists hold the same pointers; freeing goes through hand_ alone.
    std::vector<Model*> own_, hand_;
    std::vector<TexId> runs_;
};

TEST_F(ModelDrawTest, NamesAndBindingsGiveTheModelsFlagsAndBlends) {
    TexBind* glass = texFindComposite("Veraviri_glass");
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->layers[0], nullptr);
    // The cases with the glass texture depend on this alpha flag, so it is checked first and its
    // value printed on failure.
    EXPECT_TRUE(glass->layers[0]->flags & kTexAlpha) << glass->layers[0]->flags << " " << glass->blend;
    struct Case {
        const char* name;
        const char* texture;
        uint32_t blend;       // the model's blend mode
        bool doubleSided;
        uint32_t set, clear;  // flags that must be set, must be clear
    };
    // The same glass texture gives two results by model name: the two GEO_ names get blend mode 2
    // and no alpha flag, while Veraviri_eyes gets mode 1 and the flag. Double-sided is expected
    // for GEO_Head_EYES alone; Veraviri_eyes shows that the word "eyes" is not enough.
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
        // The caller owns the returned array. It can be freed right after modelSetTexBinds, so the
        // model must not keep a pointer to it.
        TexBind** binds = modelResolveTexBinds(names, 1, 0);
        modelSetTexBinds(m, binds, 1);
        free(binds);
        // The mode is in the low 16 bits of the blend word; the mask drops the rest.
        EXPECT_EQ(modelBlendWord(m) & 0xffff, c.blend);
        // A model without special properties may have no trick node, so the pointer is tested
        // before its flags.
        EXPECT_EQ(m->trick && (m->trick->flags1 & kTrickDoubleSided), c.doubleSided);
        EXPECT_EQ(m->flags & c.set, c.set);
        EXPECT_EQ(m->flags & c.clear, 0u);
        // Freed in each round, since the next handModel refills the run table this model points
        // into.
        freeHand();
    }
}

TEST_F(ModelDrawTest, ATextureIndexPastTheNamesTakesTheFirstBinding) {
    Model* m = handModel("Crate", 1);
    runs_[0].id = 300;
    TexBind* binds[20];
    // The other 19 bindings are the invisible one, so choosing any but the first for index 300
    // would show.
    for (TexBind*& b : binds) b = texInvisibleBind();
    binds[0] = bind("first", 1);
    modelSetTexBinds(m, binds, 20);
    EXPECT_EQ(modelGroupBinds(m)[0], binds[0]);
    const char* none[] = {nullptr};
    // With no names at all the result still has one entry, the white binding, so that group 0 has
    // something to draw with.
    TexBind** fallback = modelResolveTexBinds(none, 0, 0);
    EXPECT_EQ(fallback[0], texWhiteBind());
    free(fallback);
}

TEST_F(ModelDrawTest, EveryGroupOfAnInstanceDrawsWithTheFirstGroupsBlendMode) {
    Model* m = handModel("Veraviri_tower", 3);
    // Three different modes, so the counts below tell which binding a group was drawn with.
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
    // The first binding's mode 5 is used for all three groups. Modes 1 and 2 would each be counted
    // once if the groups kept their own.
    EXPECT_EQ(rtFrameStats().blendCalls[5], 3u);
    EXPECT_EQ(rtFrameStats().blendCalls[1] + rtFrameStats().blendCalls[2], 0u);
    EXPECT_EQ(binds[1]->blend, 1u) << "the bindings get their own modes back";
    // The mode is borrowed for the draw: neither the binding nor the stored blend word of group 2
    // may stay changed, or a later draw would use the wrong mode.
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
    // Drops the calls made during set-up, so the counts belong to the draw alone.
    rec_.clear();
    modelDrawInstance(&inst, 0, -1);
    EXPECT_EQ(rtModelStats().lastPath, kRtPathColorOnly);
    EXPECT_EQ(rtModelStats().textureBinds, 0);
    // One record still means one DrawElements call per group, here 2.
    EXPECT_EQ(rec_.count(kPlatGl_DrawElements), 2u);
}

TEST_F(ModelDrawTest, GroupEntriesFollowOverridesAndSwapScopes) {
    Model* m = handModel("Veraviri_banner", 1);
    TexBind* own = bind("own", 1);
    own->source = own;
    own->layers[1] = texGrey();
    // Marks layer 1 as open to overrides. The override below carries a replacement in its second
    // slot, which belongs to this layer.
    own->swappable[1] = 1;
    TexBind* swapTarget = bind("target", 1);
    swapTarget->source = swapTarget;
    swapTarget->layers[0] = texBlack();
    modelSetTexBinds(m, &own, 1);
    BasicTexture* layers[11];
    RtTexEntry entry{};

    // The plain case first: with no override and no swap scope the layers are those of the
    // binding, which gives the later calls something to differ from.
    texGroupEntry(nullptr, false, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[0], texWhite());
    EXPECT_EQ(layers[1], texGrey());

    const TexOverride replace{nullptr, texBlack()};
    texGroupEntry(&replace, false, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[1], texBlack()) << "a swappable layer takes the replacement";
    // The third way in: with the second argument true, the layer's mark is not enough and the
    // texture itself has to be replaceable.
    texGroupEntry(&replace, true, nullptr, 0, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(layers[1], texGrey()) << "replaceable-only: the grey texture is not replaceable";

    // Scope 2's parent is scope 1: a binding swap there, a texture swap here.
    const TexScopeSwap bindSwap{1, own, swapTarget};
    const TexScopeSwap texSwap{0, texBlack(), texGrey()};
    // A scope holds its swaps, their number and its parent's index. Starting at 2, the parent's
    // binding swap has to act before the texture swap: own becomes target with a black base, then
    // black becomes grey. In the other order the white base would not match and the result would
    // be black.
    const TexSwapScope scopes[3] = {{nullptr, 0, 0}, {&bindSwap, 1, 0}, {&texSwap, 1, 1}};
    TexBind* chosen = texGroupEntry(nullptr, false, scopes, 2, m, 0, false, layers, &entry, nullptr);
    EXPECT_EQ(chosen, swapTarget);
    EXPECT_EQ(layers[0], texGrey()) << "the target's black base, then swapped to grey";
}

TEST_F(ModelDrawTest, WorldDrawsWithoutWorldBumpsTurnBumpBindsFlat) {
    // In a world draw without the world bump feature, mode 5 falls back to 1 and 6 to 2; outside
    // the world 5 stays. The last three rows pair two modes: the model's 7 or 3 wins over a
    // binding of 1, but a binding of 2 wins over the model's 3.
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
    // Has to run before geoLoad, which calls the hooks while loading.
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
    // Nothing here called modelSetTexBinds, so a filled render pointer proves that the load hook
    // did.
    ASSERT_NE(m->render, nullptr);
    EXPECT_TRUE(m->flags & kModelFlagAlpha) << "group 0 uses the glass texture";
    modelUnpackAll(m);
    modelCacheSetupVbo(m, kVboNeedMemory, 1);
    // Taken after the record is built, so the drop of exactly one below is this model's record.
    const int live = vboLiveCount();
    trickServices()->freeModelCaches();
    EXPECT_EQ(m->vbo, nullptr);
    EXPECT_EQ(m->unpack.verts, nullptr);
    EXPECT_EQ(vboLiveCount(), live - 1);
    // Clearing the caches drops what can be made again, the record and the unpacked arrays, but
    // keeps the binding set-up, which is made on load.
    EXPECT_NE(m->render, nullptr);

    // A reduced copy's arrays belong to its reduction: the hook leaves them to it.
    Model copy{};
    // A parent pointer is what makes this model a reduced copy. The hook must leave its array
    // alone, and modelFreeReducedArrays then frees it; doing both would free it twice.
    copy.lodParent = m;
    copy.unpack.verts = static_cast<Vec3*>(malloc(sizeof(Vec3)));
    hooks->freeUnpacked(&copy);
    EXPECT_NE(copy.unpack.verts, nullptr);
    modelFreeReducedArrays(&copy);
    EXPECT_EQ(copy.unpack.verts, nullptr);

    geoFreeAll(~0);  // the set-up goes with the file (the leak check sees it)
}

}  // namespace

// ---- Skinned draw requests, read back from the queue as they were queued ----

class BonedDrawTest : public ModelDrawTest {
protected:
    // The scene light and view facts are globals reached by reference, so they are copied here,
    // before a test writes to them.
    void SetUp() override {
        ModelDrawTest::SetUp();
        gfxtest::queueRecorderStart();
        savedLight_ = rdrSceneLight();
        savedFacts_ = rdrViewFacts();
    }
    // Puts the globals back and creates an unthreaded queue again before the base class frees the
    // models.
    void TearDown() override {
        gfxtest::queueRecorderStop();
        rdrSceneLight() = savedLight_;
        rdrViewFacts() = savedFacts_;
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        ModelDrawTest::TearDown();
    }
    // The payloads of the queued skinned draws.
    std::vector<std::vector<uint8_t>> bonedDraws() {
        std::vector<std::vector<uint8_t>> out;
        // Taking empties the recorder, so a second call returns just the draws queued since the
        // first. Other commands are skipped, and the bytes are copied so that they outlive the
        // callback.
        gfxtest::queueRecorderTake([&](int id, const void* payload, std::size_t size) {
            if (id != RDRCMD_DRAW_BONED_MODEL || !payload) return;
            const auto* p = static_cast<const uint8_t*>(payload);
            out.emplace_back(p, p + size);
        });
        return out;
    }
    RdrSceneLight savedLight_;
    RdrViewFacts savedFacts_;
};

TEST_F(BonedDrawTest, TheRequestCarriesTheBonesEntriesAndLightOfTheNode) {
    Model* m = handModel("GEO_Veraviri_arm", 2);
    // The bone-weight record: two bones, 5 and 7.
    static uint8_t info[kBoneInfoMinBytes] = {};
    // The record starts with the number of bones, followed by the bone numbers themselves.
    const int32_t words[3] = {2, 5, 7};
    std::memcpy(info, words, sizeof words);
    m->boneInfo = info;
    // Set by hand, because no loader ran to derive it from the bone record.
    m->flags |= kModelFlagBoned;
    TexBind* binds[2] = {bind("a", 1), bind("b", 2)};
    modelSetTexBinds(m, binds, 2);
    // Bone 5 turned a quarter about z and moved; bone 7 only moved.
    static float bones[kBoneCount][12] = {};
    // Nine floats of rotation, then the translation in floats 9 to 11.
    const float turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
    const float moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -5};
    std::memcpy(bones[5], turned, sizeof turned);
    std::memcpy(bones[7], moved, sizeof moved);
    GfxNode node{};
    node.model = m;
    node.alpha = 200;
    node.flags = kGfxNodeSkeletonB;
    const uint8_t rgb1[4] = {10, 20, 30, 0}, rgb2[4] = {40, 50, 60, 0};
    std::memcpy(node.rgb1, rgb1, 4);
    std::memcpy(node.rgb2, rgb2, 4);
    rdrSceneLight().playerAmbient[0] = 0.1f;
    rdrSceneLight().playerDiffuse[0] = 0.2f;
    const float sun[4] = {0, 0, 1, 0};
    std::memcpy(rdrSceneLight().directionView, sun, sizeof sun);
    // The third member is the base offset b that is folded into the bone translations.
    const BonedNodeDraw draw{&node, bones, {1, 0, 0}, nullptr, nullptr};
    // Differs from the modes 1 and 2 of the bindings, so the entry check shows which of them was
    // used.
    const uint32_t blend = blendModeMake(kBlendModeColorBlendDual, 0);

    struct Case {
        int group;
        int entries;
    };
    // Group -1 asks for the whole model, with an entry for each of its 2 groups; group 1 asks for
    // that one and gets a single entry.
    for (const Case c : {Case{-1, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.group);
        modelDrawBoned(&draw, blend, c.group);
        auto draws = bonedDraws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_GE(draws[0].size(), rtBonedRecordSize(2, c.entries, false));
        auto* d = reinterpret_cast<RtBonedDrawRecord*>(draws[0].data());
        EXPECT_EQ(d->vbo, m->vbo);
        EXPECT_EQ(d->model, m);
        EXPECT_EQ(d->alpha, 200);
        EXPECT_EQ(d->nodeFlags, kGfxNodeSkeletonB);
        EXPECT_EQ(d->tint1[2], 30);
        EXPECT_EQ(d->tint2[0], 40);
        EXPECT_EQ(d->group, c.group);
        EXPECT_EQ(d->hasTrick, m->trick ? 1 : 0) << "the model's trick travels with it";
        // The scene's player set was filled above, and these values show that it is the one sent.
        EXPECT_FLOAT_EQ(d->ambient[0], 0.1f);
        EXPECT_FLOAT_EQ(d->diffuse[0], 0.2f);
        EXPECT_FLOAT_EQ(d->lightDir[2], 1);
        ASSERT_EQ(d->boneCount, 2);
        // Rotations as animated; translations R b + T with the base offset b = (1, 0, 0).
        const float* b = rtBonedBones(d);
        // Bone 5: b = (1, 0, 0) picks the first three floats (0, 1, 0), plus (1, 2, 3) gives (1,
        // 3, 3). Using the transposed rotation would give (1, 1, 3). Bone 7: (1, 0, 0) + (0, 0,
        // -5) = (1, 0, -5).
        const float want[24] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 3, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, -5};
        for (int i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(b[i], want[i]) << i;
        const RtTexEntry* e = rtBonedEntries(d);
        for (int i = 0; i < c.entries; ++i) {
            EXPECT_EQ(e[i].blend, blend) << "every entry takes the draw's blend word";
            // A texture may stand for another one; the entry then holds the id of the actual
            // texture.
            EXPECT_EQ(e[i].layers[0], uint32_t(texWhite()->actual ? texWhite()->actual->id : texWhite()->id));
        }
    }
}

TEST_F(BonedDrawTest, ANodesOwnTrickAndARigidPartTravelWithTheRequest) {
    // No bone-weight record: the part follows the bone its name gives.
    Model* m = handModel("GEO_Head_Veraviri", 1);
    TexBind* binds[1] = {bind("a", 1)};
    modelSetTexBinds(m, binds, 1);
    static float bones[kBoneCount][12] = {};
    // With no rotation and a zero base offset the translation arrives unchanged, so the 4 read
    // below identifies bone 4's matrix.
    const float placed[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    std::memcpy(bones[4], placed, sizeof placed);
    // The node's own trick node. It lives on the stack, so the request has to carry its contents
    // rather than a pointer.
    TrickNode own{};
    own.flags1 = kRtTrickAdditive;
    std::memset(own.tintColor0, 255, 4);
    std::memset(own.tintColor1, 255, 4);
    GfxNode node{};
    node.model = m;
    node.flags = kGfxNodeCustomTex;
    node.trickNode = &own;
    const BonedNodeDraw draw{&node, bones, {0, 0, 0}, nullptr, nullptr};
    modelDrawBoned(&draw, blendModeMake(kBlendModeMultiply, 0), 0);
    auto draws = bonedDraws();
    ASSERT_EQ(draws.size(), 1u);
    auto* d = reinterpret_cast<RtBonedDrawRecord*>(draws[0].data());
    // Without a bone record the list has a single matrix, that of the bone named by the model.
    ASSERT_EQ(d->boneCount, 1);
    EXPECT_FLOAT_EQ(rtBonedBones(d)[9], 4) << "bone 4 (HEAD)";
    ASSERT_EQ(d->hasTrick, 1);
    EXPECT_TRUE(rtBonedTrick(d, 1)->trick.objectFlags & kRtTrickAdditive);

    const RigidBoneInfo* head = rigidBoneInfoGet("GEO_Head_Veraviri");
    EXPECT_TRUE(head->valid);
    EXPECT_EQ(head->boneId, 4);
    EXPECT_EQ(rigidBoneInfoGet("GEO_Veraviri")->boneId, 0) << "no bone name: bone 0";
    // A request below the minimum is raised to kRigidBoneVertices, and a larger one is met as
    // asked.
    EXPECT_EQ(rigidBoneInfoFit(100), kRigidBoneVertices);
    EXPECT_EQ(rigidBoneInfoFit(1000), 1000);
    // Fetched again, because making room for 1000 vertices may have moved the arrays.
    head = rigidBoneInfoGet("GEO_Head");
    // Checks vertex 999, the last of the 1000. Its id is 0, the place in the one-matrix list, and
    // not bone number 4.
    EXPECT_FLOAT_EQ(head->weights[2 * 999], 1);
    EXPECT_FLOAT_EQ(head->weights[2 * 999 + 1], 0);
    EXPECT_EQ(head->ids[2 * 999], 0);
}

TEST_F(BonedDrawTest, TheNodesLightComesFromItsSequencerOrTheScene) {
    RdrSceneLight& s = rdrSceneLight();
    // Different values for the scene's two light sets, 0.3 and 0.1, so a result tells which set
    // was used.
    const float first[4] = {0.3f, 0.3f, 0.3f, 1}, second[4] = {0.1f, 0.1f, 0.1f, 1};
    std::memcpy(s.ambient, first, sizeof first);
    std::memcpy(s.diffuse, first, sizeof first);
    std::memcpy(s.playerAmbient, second, sizeof second);
    std::memcpy(s.playerDiffuse, second, sizeof second);
    const float sun[4] = {0, 1, 0, 0};
    std::memcpy(s.directionView, sun, sizeof sun);
    // A view turned a quarter about y: world x is view -z.
    const float view[12] = {0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0, 0};
    std::memcpy(rdrViewFacts().viewMatrix, view, sizeof view);

    // This direction is given in world space and has to be turned into the view: (1, 0, 0) comes
    // out as (0, 0, -1). The scene's direction is already in view space and passes unchanged.
    NodeLight own;
    own.flags = kNodeLightOwn;
    own.ambient[0] = 0.05f;
    own.diffuse[0] = 0.15f;
    own.direction[0] = 1;
    NodeLight adjusted;
    // 2 x 0.25 = 0.5, which is below the minimum of 0.6, so the minimum wins. Diffuse stays at the
    // scene's 0.1.
    adjusted.ambientOverride = 2;
    adjusted.ambientMin[0] = adjusted.ambientMin[1] = adjusted.ambientMin[2] = 0.6f;
    // Scales the player set: ambient 0.1 x 2 = 0.2 and diffuse 0.1 x 0.5 = 0.05.
    NodeLight scaled;
    scaled.flags = 0x4;
    scaled.ambientScale[0] = scaled.ambientScale[1] = scaled.ambientScale[2] = 2;
    scaled.diffuseFactor = 0.5f;
    struct Case {
        const char* what;
        int lightingMode;
        uint16_t nodeFlags;
        const NodeLight* light;
        float ambient, diffuse, direction[3];
    } cases[] = {
        {"own light in lighting mode 1", 1, 0, &own, 0.05f, 0.15f, {0, 0, -1}},
        {"own light ignored in mode 0", 0, 0, &own, 0.1f, 0.1f, {0, 1, 0}},
        {"first set for door-lit nodes", 0, kGfxNodeLightAsDoor, nullptr, 0.3f, 0.3f, {0, 1, 0}},
        {"override x 0.25, raised to the minimum", 0, 0, &adjusted, 0.6f, 0.1f, {0, 1, 0}},
        {"ambient scale and diffuse factor", 3, 0, &scaled, 0.2f, 0.05f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rdrViewFacts().lightingMode = c.lightingMode;
        GfxNode node{};
        node.flags = c.nodeFlags;
        // The light calculation needs no bones, so the matrix pointer may be null here.
        const BonedNodeDraw draw{&node, nullptr, {0, 0, 0}, c.light, nullptr};
        float dir[4], ambient[4], diffuse[4];
        gfxNodeComputeLight(&draw, dir, ambient, diffuse);
        EXPECT_FLOAT_EQ(ambient[0], c.ambient);
        EXPECT_FLOAT_EQ(diffuse[0], c.diffuse);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(dir[k], c.direction[k], 1e-6) << k;
        // A fourth component of 0 marks a direction, not a position.
        EXPECT_EQ(dir[3], 0);
    }
    // No direction: straight up, and no diffuse light.
    std::memset(s.directionView, 0, sizeof s.directionView);
    rdrViewFacts().lightingMode = 0;
    GfxNode node{};
    const BonedNodeDraw draw{&node, nullptr, {0, 0, 0}, nullptr, nullptr};
    float dir[4], ambient[4], diffuse[4];
    gfxNodeComputeLight(&draw, dir, ambient, diffuse);
    EXPECT_EQ(dir[1], 1);
    // The player set still holds 0.1 of diffuse light; without a direction it is dropped.
    EXPECT_EQ(diffuse[0], 0);
}
