// What the HUD and the game's start read of the subsystems below them, through the program's
// installs: the client state's base-transport flag in the death window's choice, the third
// vision value and the map's PvP switch in the name colours, the map pictures being binned in
// the zone map's set-up, and the chosen character's side in the interface skin.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/initclient.h"
#include "file/file.h"
#include "frontend/login.h"
#include "graphics/imagecapture.h"
#include "hud/deathwindow.h"
#include "hud/plates.h"
#include "hud/zonemap.h"
#include "program.h"
#include "bases/arenaclient.h"
#include "protocol/dbclient.h"
#include "protocol/mapcmds.h"
#include "protocol/scenecmds.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace {

using namespace clienttest;

class HudFacts : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        sceneCmdsResetForTests();
    }
    void TearDown() override {
        arenaClientResetForTests();
        sceneCmdsResetForTests();
        leave();
        entClientFreeAll();
        Program::TearDown();
    }
    maptest::MapServer server;
    static bool clientState(int state, int flag) {
        return receive([&](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_SET_CLIENT_STATE);
            pktSendBitsPack(p, 1, uint32_t(state));
            pktSendBitsPack(p, 1, uint32_t(flag));
        });
    }
};

TEST_F(HudFacts, TheDeathWindowOffersTheBaseOnlyWhileTheServerAllowsIt) {
    EXPECT_EQ(deathWindowChoice(), DeathChoice::Hospital);
    ASSERT_TRUE(clientState(3, 1));
    EXPECT_EQ(deathWindowChoice(), DeathChoice::BaseOrHospital);
    ASSERT_TRUE(clientState(3, 0));
    EXPECT_EQ(deathWindowChoice(), DeathChoice::Hospital) << "the next state's flag replaces it";
}

// The arena's event timer puts the player in an event: a defeat there waits for a resurrection or
// the next respawn, whatever else the map offers; connecting to the next map ends the event and
// gives the transport back.
TEST_F(HudFacts, InAnArenaEventTheDeathWindowWaitsInsteadOfOfferingTransport) {
    ASSERT_TRUE(clientState(3, 1));
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_ARENA_COMPASS_STRING);
        pktSendString(p, "Veraviri Cup");
        for (uint32_t v : {600u, 0u, 120u}) pktSendBitsAuto(p, v);
    }));
    EXPECT_EQ(deathWindowChoice(), DeathChoice::Arena);
    ASSERT_NE(enterGame(server), nullptr);
    EXPECT_NE(deathWindowChoice(), DeathChoice::Arena);
}

TEST_F(HudFacts, NameColoursFollowTheThirdVisionValueAndTheMapsPvpSwitch) {
    ASSERT_NE(enterGame(server), nullptr);  // the names are coloured as this player sees them
    Entity* critter = entCreate();
    ASSERT_NE(critter, nullptr);
    entTypes[critter->slot].kind = kEntKindCritter;
    EXPECT_EQ(entNameColor(true, critter, false, false), 0xFFFF00FFu) << "a plain foe";
    critter->allyExtra = 3;
    EXPECT_EQ(entNameColor(true, critter, false, false), 0xFFFF8BFFu) << "a foe in yellow tones";

    Entity* rival = makePlayerEntity();  // another player on the map
    ASSERT_NE(rival, nullptr);
    ASSERT_NE(rival->pchar, nullptr);
    rival->pchar->pvpActive = 1;
    const int32_t saved = g_serverTimeValues.pvpmap;
    g_serverTimeValues.pvpmap = 0;
    EXPECT_EQ(entNameColor(true, rival, false, false), 0xFFFF00FFu);
    g_serverTimeValues.pvpmap = 1;
    EXPECT_EQ(entNameColor(true, rival, false, false), 0xBBBB66FFu) << "PvP colours on a PvP map";
    g_serverTimeValues.pvpmap = saved;
}

std::vector<bool> g_special;

TEST_F(HudFacts, BinnedMapPicturesAreSetUpAsSpecialPreparation) {
    const AutomapWorldHooks savedWorld = automapWorldHooks();
    AutomapWorldHooks world = savedWorld;
    world.mapKind = [](bool, bool special) {
        g_special.push_back(special);
        return kMapKindMission;
    };
    automapSetWorldHooks(world);
    const ImageCaptureHooks savedCapture = imageCaptureHooks();
    ImageCaptureHooks capture = savedCapture;
    // The map arrives as a loaded map does: the zone map is set up for it.
    capture.loadMap = [](const char*) { automapSetupForMap(); };
    capture.buildMinimap = [](const char*) {};
    g_special.clear();
    {
        vtrtest::TempDir dir;
        vtrtest::ScopedCwd cwd(dir.path());
        fileResetForTests();
        dir.write("data/maps/Veraviri/Veraviri_03.txt", "");
        imageCaptureSetHooks(capture);
        devCmdServices().batchMapImages("maps");
        imageCaptureSetHooks(savedCapture);
        fileResetForTests();
    }
    automapSetupForMap();
    automapSetWorldHooks(savedWorld);
    EXPECT_EQ(g_special, (std::vector<bool>{true, false})) << "only while the pictures are binned";
}

TEST_F(HudFacts, TheChosenCharactersSideBecomesTheInterfaceSkin) {
    dbPlayerListFree();
    struct Pick {
        int side, area, skin;
    };
    // A villain, one on the way to the third city, then a hero again.
    for (const Pick& pick : {Pick{1, 0, 1}, Pick{0, 1, 2}, Pick{0, 0, 0}}) {
        auto* slot = static_cast<DbSlot*>(std::calloc(1, sizeof(DbSlot)));
        std::snprintf(slot->name, sizeof slot->name, "%s", "Veraviri");
        std::snprintf(slot->className, sizeof slot->className, "%s", "Class_Tovar");
        std::snprintf(slot->originName, sizeof slot->originName, "%s", "Origin_Zarn");
        slot->side = pick.side;
        slot->startArea = pick.area;
        eaPush(&dbState()->list.slots, slot);
        dbState()->list.selectedSlot = eaSize(&dbState()->list.slots) - 1;
        EXPECT_FALSE(initClientChoosePlayer(0)) << "no character server here";
        EXPECT_EQ(uiSkin(), pick.skin) << pick.side << " " << pick.area;
    }
    dbPlayerListFree();
}

}  // namespace
