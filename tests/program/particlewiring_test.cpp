// Effect nodes make, stop and end their particle systems through the program's installs, the
// frame's particle pass runs them, and the engine's passes compact the particle heap. Nodes in
// the graphics tree feed their systems each frame and retint them, and systems drawn as a
// graphics node are sorted by that node.
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "../graphics/queuerecorder.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/model.h"

#include "anim/seqinst.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "entity/clientload.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "fx/partheap.h"
#include "fx/partinfo.h"
#include "fx/particle.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/imagecapture.h"
#include "renderer/rdrparticles.h"
#include "widgets/uipicturebrowser.h"
#include "app/window.h"
#include "entity/entity.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

// The effect and particle engines with the definitions of the current folder's "data".
void startEffects() {
    fileResetForTests();
    fileDataDirInit();
    svcFx().initHandles();
    svcFx().engineInitialize();  // the effect engine and the particle engine
    entSvcLoad().fxLoadInfos();
    entSvcLoad().fxLoadBehaviors();
    svcFx().preloadParticles();
}
void stopEffects() {
    fxDeleteAll();
    partEngineShutdown();
    partFreeSystemInfos();
    fxInfoFreeAll();
    fxHandlesClear();
    fileResetForTests();
}

TEST(ParticleWiring, EffectNodesRunTheirSystemsThroughTheInstalls) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/fx/world/glow.fx",
              "FxInfo\nCondition\nOn Time\nEvent\nEName G\nGeom Parent\nPart :glow.part\nEnd\nEnd\nEnd\n");
    dir.write("data/fx/world/glow.part", "System\nNewPerFrame 2\nFadeOutBy 30\nStartSize 1\nEnd\n");
    startEffects();
    ASSERT_NE(partGetSystemInfo("world/glow.part"), nullptr);
    ASSERT_NE(devCmdServices().fxResetParticleCounts, nullptr);

    const Vec3 at = {1, 2, 3};
    SeqFxParams sp{};
    sp.name = "world/glow.fx";
    sp.position = &at;
    sp.power = 10;
    const SeqInstServices& seq = seqInstServices();
    const float savedStep = frameTimeStep;
    frameTimeStep = 1;
    const int savedBudget = g_gameVars.maxparticles;
    g_gameVars.maxparticles = 1000;
    const int soft = seq.fxCreate(&sp);
    const int hard = seq.fxCreate(&sp);
    ASSERT_NE(soft, 0);
    gfxFrameSteps().fxRunEngine();
    ASSERT_EQ(partLiveCount(), 2);
    FxGeo* node = fxGeoFind(fxFromHandle(uint32_t(soft)), "G");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->particleCount, 1);
    auto* system = static_cast<ParticleSystem*>(node->particles[0]);
    EXPECT_TRUE(fxGeoHooks().partValid(system, node->particleIds[0]));
    EXPECT_EQ(system->owner, node->handle);

    // The frame's pass simulates both and counts their particles.
    ASSERT_NE(gfxFrameSteps().partDrawAllSystems, nullptr);
    gfxFrameSteps().partDrawAllSystems();
    gfxFrameSteps().partDrawAllSystems();
    EXPECT_EQ(partGlobalParticleCount(), 4);
    ASSERT_NE(gfxFrameSteps().particlesUpdate, nullptr);
    gfxFrameSteps().particlesUpdate();
    EXPECT_EQ(partGlobalParticleCount(), 8);

    // A hard delete ends the node's system at once; a soft one stops it emitting.
    seq.fxDelete(hard, true);
    EXPECT_EQ(partLiveCount(), 1);
    seq.fxDelete(soft, false);
    gfxFrameSteps().fxRunEngine();
    EXPECT_TRUE(system->dying);
    for (int i = 0; i < 40 && partLiveCount() > 0; ++i) gfxFrameSteps().partDrawAllSystems();
    EXPECT_EQ(partLiveCount(), 0);

    // Every 17th engine pass compacts the heap: what is left lies together.
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    ASSERT_TRUE(vhAlloc(32, &a) && vhAlloc(32, &b) && vhAlloc(32, &c));
    vhFree(&b);
    const int freeBefore = vhStats().freeChunks;
    for (int i = 0; i < 17; ++i) gfxFrameSteps().fxRunEngine();
    EXPECT_LT(vhStats().freeChunks, freeBefore);
    EXPECT_TRUE(vhCheck());
    vhFree(&a);
    vhFree(&c);

    frameTimeStep = savedStep;
    g_gameVars.maxparticles = savedBudget;
    stopEffects();
}

// The engines and the definitions under a scratch folder, an anchor node in the character
// tree at (10, 0, 0) for the effects to hang at.
class ParticleNodeWiring : public ::testing::Test {
protected:
    void SetUp() override {
        appInstallProgram();
        cwd_.emplace(dir_.path());
        dir_.write("data/fx/world/feed.fx",
                   "FxInfo\nCondition\nOn Time\nEvent\nEName M\nUpdate All\nEnd\n"
                   "Event\nEName G\nGeom Parent\nUpdate All\nPMagnet M\nPOther M\n"
                   "Part :world.part\nPart :local.part\nEnd\nEnd\nEnd\n");
        dir_.write("data/fx/world/world.part",
                   "System\nNewPerFrame 1\nFadeOutBy 30\nStartColor 200 0 0\nPrimaryTint 100\n"
                   "BeColor1 0 0 200\nByTime1 10\nSecondaryTint1 100\nEnd\n");
        dir_.write("data/fx/world/local.part",
                   "System\nNewPerFrame 1\nFadeOutBy 30\nWorldOrLocalPosition 1\nStartColor 255 0 0\n"
                   "Flags IgnoreFxTint\nEnd\n");
        dir_.write("data/fx/world/red.fx",
                   "FxInfo\nCondition\nOn Time\nEvent\nEName G\nGeom Parent\nUpdate All\n"
                   "Part :red.part\nEnd\nEnd\nEnd\n");
        dir_.write("data/fx/world/red.part", "System\nNewPerFrame 1\nFadeOutBy 30\nStartColor 255 0 0\nEnd\n");
        startEffects();
        gfxTreeInitCharacterAndFxTree();
        GfxTree* t = gfxTreeCharacters();
        anchor = gfxTreeAllocNode(t->pool);
        gfxTreeInsertNode(anchor, &t->root, &t->tail, nullptr);
        identityMat4(anchor->mat);
        setVec3(anchor->mat[3], 10, 0, 0);
        savedStep_ = frameTimeStep;
        frameTimeStep = 1;
        savedBudget_ = g_gameVars.maxparticles;
        g_gameVars.maxparticles = 1000;
    }
    void TearDown() override {
        frameTimeStep = savedStep_;
        g_gameVars.maxparticles = savedBudget_;
        stopEffects();
    }
    uint32_t makeAtAnchor(const char* name, int tints = 0, const uint8_t primary[3] = nullptr) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        p.keys[0].node = anchor;
        p.power = 10;
        p.tintCount = tints;
        if (tints > 0) std::memcpy(p.tints[0], primary, 3);
        if (tints > 1) std::memcpy(p.tints[1], kBlue, 3);
        return fxCreate(&p, name);
    }
    static ParticleSystem* system(FxGeo* node, int i) {
        auto* s = static_cast<ParticleSystem*>(node->particles[i]);
        return partSystemValid(s, node->particleIds[i]) ? s : nullptr;
    }
    static constexpr uint8_t kGreen[3] = {0, 255, 0};
    static constexpr uint8_t kBlue[3] = {0, 0, 255};
    vtrtest::TempDir dir_;
    std::optional<vtrtest::ScopedCwd> cwd_;
    GfxNode* anchor = nullptr;
    float savedStep_ = 0;
    int savedBudget_ = 0;
};

TEST_F(ParticleNodeWiring, NodesFeedTheirSystemsTheirMatrixTargetsAndHiddenFlag) {
    const uint32_t h = makeAtAnchor("world/feed.fx");
    gfxFrameSteps().fxRunEngine();
    FxGeo* g = fxGeoFind(fxFromHandle(h), "G");
    FxGeo* m = fxGeoFind(fxFromHandle(h), "M");
    ASSERT_TRUE(g && m && fxGeoGfxNode(g) && fxGeoGfxNode(m));
    ASSERT_EQ(g->particleCount, 2);
    ParticleSystem* world = system(g, 0);
    ParticleSystem* local = system(g, 1);
    ASSERT_TRUE(world && local);
    EXPECT_FLOAT_EQ(world->emitterMat[3][0], 10);

    // The anchor moves and the magnet node stands 5 above it: the emitters follow, the world
    // system sees the target where it is, the local one relative to its emitter.
    anchor->mat[3][0] = 30;
    setVec3(m->gfx->mat[3], 0, 5, 0);
    gfxFrameSteps().fxRunEngine();
    for (ParticleSystem* s : {world, local}) {
        EXPECT_FLOAT_EQ(s->emitterMat[3][0], 30);
        EXPECT_EQ(s->hidden, 0);
        EXPECT_EQ(s->effectAlpha, 255);
    }
    EXPECT_FLOAT_EQ(world->magnetPos[0], 30);
    EXPECT_FLOAT_EQ(world->magnetPos[1], 5);
    EXPECT_FLOAT_EQ(world->otherPos[1], 5);
    EXPECT_FLOAT_EQ(local->magnetPos[0], 0);
    EXPECT_FLOAT_EQ(local->magnetPos[1], 5);

    // Hiding anything above the node hides its systems; showing it again shows them.
    anchor->flags |= kGfxNodeHidden;
    gfxFrameSteps().fxRunEngine();
    EXPECT_EQ(world->hidden, 1);
    anchor->flags &= uint16_t(~kGfxNodeHidden);
    gfxFrameSteps().fxRunEngine();
    EXPECT_EQ(world->hidden, 0);

    // A system that ended is forgotten by its node, and its record is never fed again.
    partKillSystem(world);
    gfxFrameSteps().fxRunEngine();
    EXPECT_EQ(g->particles[0], nullptr);
    EXPECT_NE(g->particles[1], nullptr);
}

TEST_F(ParticleNodeWiring, TwoTintsRebuildTheColourPathOneShiftsTheHue) {
    const uint32_t h = makeAtAnchor("world/feed.fx", 2, kGreen);
    gfxFrameSteps().fxRunEngine();
    FxGeo* g = fxGeoFind(fxFromHandle(h), "G");
    ASSERT_TRUE(g && system(g, 0) && system(g, 1));
    const ParticleSystem* s = system(g, 0);
    ASSERT_EQ(s->colorTableLength, 11);
    EXPECT_EQ(std::vector<uint8_t>(s->colorTable, s->colorTable + 3), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(std::vector<uint8_t>(s->colorTable + 30, s->colorTable + 33), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(s->info->colorTable[0], 200) << "the definition keeps its own table";

    // One tint moves a red definition (dominant hue 0) to the tint's hue, saturation and
    // value; a grey tint leaves a grey. Changed parameters retint the live systems.
    const uint32_t red = makeAtAnchor("world/red.fx");
    gfxFrameSteps().fxRunEngine();
    FxGeo* r = fxGeoFind(fxFromHandle(red), "G");
    ASSERT_TRUE(r && system(r, 0));
    struct Case {
        std::array<uint8_t, 3> tint, expected;
    };
    const Case cases[] = {
        {{0, 255, 0}, {0, 255, 0}},
        {{0, 0, 255}, {0, 0, 255}},
        {{0, 102, 0}, {0, 117, 0}},  // value 0.4 becomes 0.46
        {{255, 255, 255}, {255, 255, 255}},
        {{128, 128, 128}, {141, 141, 141}},
    };
    for (const Case& c : cases) {
        FxParams p = fxFromHandle(red)->params;
        p.tintCount = 1;
        std::memcpy(p.tints[0], c.tint.data(), 3);
        ASSERT_EQ(fxChangeParams(red, &p), 1);
        const ParticleSystem* t = system(r, 0);
        EXPECT_EQ(std::vector<uint8_t>(t->colorTable, t->colorTable + 3),
                  std::vector<uint8_t>(c.expected.begin(), c.expected.end()))
            << int(c.tint[0]) << " " << int(c.tint[1]) << " " << int(c.tint[2]);
    }
    // "IgnoreFxTint" keeps the definition's colours under one tint.
    FxParams p = fxFromHandle(h)->params;
    p.tintCount = 1;
    std::memcpy(p.tints[0], kBlue, 3);
    ASSERT_EQ(fxChangeParams(h, &p), 1);
    const ParticleSystem* kept = system(g, 1);
    EXPECT_EQ(std::vector<uint8_t>(kept->colorTable, kept->colorTable + 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(s->colorTable, s->colorTable + 3), (std::vector<uint8_t>{0, 0, 200}))
        << "the other system's red of value 200 turns blue";
}

// A system drawn as a graphics node sorts by that node's view depth and is not simulated.
TEST_F(ParticleNodeWiring, SystemsOnAGraphicsNodeSortByItsViewDepth) {
    ASSERT_NE(partHooks().nodeViewDepthSquared, nullptr);
    ASSERT_NE(partHooks().drawNode, nullptr);
    const uint32_t h = makeAtAnchor("world/red.fx");
    gfxFrameSteps().fxRunEngine();
    FxGeo* g = fxGeoFind(fxFromHandle(h), "G");
    ASSERT_TRUE(g && system(g, 0));
    ParticleSystem* s = system(g, 0);
    Model shape{};
    shape.name = "Veraviri";
    GfxNode* node = gfxTreeAllocNode(gfxTreeCharacters()->pool);
    gfxTreeInsertNode(node, &gfxTreeCharacters()->root, &gfxTreeCharacters()->tail, nullptr);
    identityMat4(node->mat);
    setVec3(node->mat[3], 0, 0, -7);
    Mat4 view;
    std::memcpy(view, cam_info.viewMat, sizeof view);
    identityMat4(cam_info.viewMat);
    cam_info.viewMat[3][2] = -3;  // the view is 3 further along z

    s->gfxNode = node;
    float depth = 0;
    EXPECT_FALSE(partHooks().nodeViewDepthSquared(node, &depth)) << "nothing to draw without a model";
    node->model = &shape;
    partSortByDistance(partLiveList());
    EXPECT_FLOAT_EQ(s->sortDistance, 100);
    const int before = s->count;
    gfxFrameSteps().partDrawAllSystems();  // the model is not loaded: nothing is queued
    EXPECT_EQ(s->count, before);
    EXPECT_TRUE(partSystemValid(s, s->id));

    s->gfxNode = nullptr;
    node->model = nullptr;
    gfxTreeDelete(node);
    std::memcpy(cam_info.viewMat, view, sizeof view);
}

// A definition's dominant hue comes from the colour paths of the particle systems it names.
TEST(ParticleWiring, ADefinitionsHueComesFromItsParticleSystems) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/fx/world/sea.fx", "FxInfo\nCondition\nOn Time\nEvent\nPart :sea.part\nEnd\nEnd\nEnd\n");
    dir.write("data/fx/world/sea.part",
              "System\nNewPerFrame 2\nAlpha 255\nFadeOutBy 30\nStartColor 0 0 255\nStartSize 1\nEnd\n");
    startEffects();
    FxInfo* fx = fxGetFxInfo("world/sea.fx");
    ASSERT_NE(fx, nullptr);
    fxInfoComputeHue(fx);
    EXPECT_TRUE(fx->derived->hueDone);
    EXPECT_EQ(fx->derived->hue, 240) << "pure blue";
    stopEffects();
}

// A capture of a figure that carries effects draws the particles of the figure's effects into the
// picture: each of their systems runs one update while the particle drawing is set up.
TEST(ParticleWiring, ACaptureOfAFigureWithEffectsRunsItsParticles) {
    appInstallProgram();
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    dir.write("data/fx/world/glow.fx",
              "FxInfo\nCondition\nOn Time\nEvent\nEName G\nGeom Parent\nPart :glow.part\nEnd\nEnd\nEnd\n");
    dir.write("data/fx/world/glow.part", "System\nNewPerFrame 2\nFadeOutBy 30\nStartSize 1\nEnd\n");
    startEffects();
    const float savedStep = frameTimeStep, savedUnscaled = frameTimeStepUnscaled;
    const int savedBudget = g_gameVars.maxparticles;
    g_gameVars.maxparticles = 1000;
    frameTimeStep = 1;

    EntType type{};
    GfxNode root{};
    identityMat4(root.mat);
    SeqInst seq{};
    seq.handle = 4242;
    seq.type = &type;
    seq.gfxRoot = &root;
    Entity e{};
    e.seq = &seq;
    seq.entity = &e;
    FxParams params{};
    fxInitFxParams(&params);
    params.keys[0].node = &root;
    params.keys[0].seq = &seq;
    params.keyCount = 1;
    const uint32_t handle = fxCreate(&params, "world/glow.fx");
    ASSERT_NE(handle, 0u);
    gfxFrameSteps().fxRunEngine();
    FxGeo* node = fxGeoFind(fxFromHandle(handle), "G");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->particleCount, 1);
    auto* system = static_cast<ParticleSystem*>(node->particles[0]);

    gfxtest::queueRecorderStop();  // no render queue: requests go nowhere
    windowSetForcedSize(1024, 768);
    const ImageCaptureHooks saved = imageCaptureHooks();
    ImageCaptureHooks h = saved;
    h.readPixels = [](float, float, int w, int height, uint8_t* out) { std::memset(out, 255, size_t(w) * height * 4); };
    imageCaptureSetHooks(h);
    PictureBrowserPreview preview;
    preview.entity = &e;
    seq.fx[0] = int(handle);  // the figure carries the effect
    const int before = system->count;
    const float age = system->age;
    pictureBrowserCaptureSeam().capture(&preview, nullptr, "mmShot_glow");
    EXPECT_GT(system->age, age) << "the system ran in the capture";
    EXPECT_GT(system->count, before) << "and emitted";
    EXPECT_FALSE(rdrParticlesSetUp()) << "the drawing state is put back";
    imageCaptureSetHooks(saved);
    windowClearForcedSize();
    seq.fx[0] = 0;
    fxDelete(handle, true);
    frameTimeStep = savedStep;
    frameTimeStepUnscaled = savedUnscaled;
    g_gameVars.maxparticles = savedBudget;
    stopEffects();
}

}  // namespace
