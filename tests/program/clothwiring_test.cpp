// The cloth's installs, reached through the subsystems that call them: the start-up's load of
// the wind and collision files, the sequencers' wind lookup, the entity pass's gusts and reload
// flag, and the graphics tree's refresh and free of a cloth node.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "anim/gfxtree.h"
#include "anim/seqdef.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "costume/costumemenu.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/file.h"
#include "fx/cloth.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "fx/fxcapes.h"
#include "fx/fxdebris.h"
#include "graphics/gfxsettings.h"
#include "physics/nwwrapper.h"
#include "program.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rtqueue.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

std::string sample(const char* name) {
    std::ifstream in(std::string(VTR_TEST_DATA_DIR) + "/cloth/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ClothWiring : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        game.write("data/cloth/WindInfo.txt", sample("WindInfo.txt"));
        game.write("data/cloth/ColInfo.txt", sample("ColInfo.txt"));
        fileResetForTests();
        fileDataDirInit();
        saved_ = g_gameVars;
        globals_ = clothWindGlobals();
    }
    void TearDown() override {
        clothInfoFreeAll();
        clothWindGlobals() = globals_;
        g_gameVars = saved_;
        fileResetForTests();
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
    GameCmdVars saved_{};
    ClothWindGlobals globals_{};
};

TEST_F(ClothWiring, StartUpLoadsTheClothFilesAndTheSequencersFindTheirWinds) {
    ASSERT_NE(svcFx().loadClothInfo, nullptr);
    svcFx().loadClothInfo();
    ASSERT_NE(seqServices()->findWind, nullptr);
    EXPECT_EQ(seqServices()->findWind("BACKRUN"), clothFindWindInfo("BACKRUN"));
    EXPECT_NE(clothFindWindInfo("BACKRUN"), nullptr);
    EXPECT_EQ(seqServices()->findWind("Veraviri_Unknown"), nullptr);
    EXPECT_NE(clothFindColInfoLod("male", 0), nullptr);
}

TEST_F(ClothWiring, TheEntityPassDrivesTheGustsAndLowersTheReloadFlag) {
    ASSERT_NE(enterGame(server), nullptr);
    g_gameVars.clothWindMax = 20;
    clothWindGlobals().collisionReload = 1;
    clothWindGlobals().gusts[0] = ClothGust{};
    entClientProcess();
    EXPECT_FLOAT_EQ(clothWindGlobals().windSpeed, 1.0f);
    EXPECT_EQ(clothWindGlobals().collisionReload, 0);
    const ClothGust& g = clothWindGlobals().gusts[0];
    EXPECT_TRUE(g.s != 0 || g.g != 0);
}

TEST_F(ClothWiring, TheGraphicsTreeRefreshesAndFreesACapeNode) {
    // An inline queue of its own for the free behind the draws, gone again afterwards: later
    // tests would otherwise run their render commands on a driver nobody opened.
    const bool ownQueue = !rdrQueueExists();
    if (ownQueue) {
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
    }
    gfxTreeInitCharacterAndFxTree();
    uint32_t id = 0;
    GfxNode* node = clothNodeCreateTest(&id, kClothNodeCape);
    ASSERT_NE(node, nullptr);
    // Textures with an alpha channel on the mesh: the tree's trick refresh re-derives the flag.
    TexBind bind{};
    BasicTexture alpha{};
    alpha.flags = kTexAlpha;
    auto* set = static_cast<ClothLodSet*>(node->clothObject);
    ClothMesh* mesh = set->objects[0]->meshes[0];
    ASSERT_NE(mesh, nullptr);
    mesh->textures[0] = mesh->textures[2] = &bind;
    mesh->textures[1] = mesh->textures[3] = &alpha;
    node->flags = 0;
    gfxTreeRefreshTricks(node);
    EXPECT_TRUE(node->flags & 0x10);

    const int live = *clothLiveSets();
    gfxTreeDelete(node);  // command 86 frees the set and its node state behind the draws
    rdrQueueFlush();
    EXPECT_EQ(*clothLiveSets(), live - 1);
    if (ownQueue) rdrDestroyQueue();
}

TEST_F(ClothWiring, StartUpLoadsTheCapesWithTheirWinds) {
    game.write("data/fx/capes/veraviri.cape", "Cape\nWind BACKRUN\nEnd\n");
    fileResetForTests();
    fileDataDirInit();
    svcFx().loadClothInfo();
    ASSERT_NE(entSvcLoad().fxLoadCapes, nullptr);
    entSvcLoad().fxLoadCapes();
    const Cape* cape = capeGetInfo("capes/veraviri.cape");
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->windInfo, clothFindWindInfo("BACKRUN"));
    fxCapesFreeAll();
}

TEST_F(ClothWiring, CapesRebuildAfterCostumeDataReloads) {
    ASSERT_NE(costumeMenuEditorHooks().dataReloaded, nullptr);
    const uint32_t before = fxCapeGeneration();
    costumeMenuEditorHooks().dataReloaded();
    EXPECT_EQ(fxCapeGeneration(), before + 1);
}

TEST_F(ClothWiring, ThePhysicsQualitySetsTheDebrisLimit) {
    const int before = nwPhysicsQuality();
    // As the graphics settings hand it on when they are applied.
    ASSERT_NE(gfxSettingsHooks().physicsQuality, nullptr);
    gfxSettingsHooks().physicsQuality(2);
    EXPECT_EQ(nwPhysicsQuality(), 2);
    EXPECT_EQ(fxDebrisLimit(), 350);
    nwSetPhysicsQuality(3);
    EXPECT_EQ(fxDebrisLimit(), 500);
    nwSetPhysicsQuality(4);
    EXPECT_EQ(fxDebrisLimit(), 750);
    nwSetPhysicsQuality(0);
    EXPECT_EQ(fxDebrisLimit(), 0);
    nwSetPhysicsQuality(before);
}

}  // namespace
