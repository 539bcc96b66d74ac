// The zone map, its fog and the map select window in the running client: the map server's
// commands 29, 30, 78-81, 198 and 199 through the game-command loop into the HUD, the fog
// updated by the interface's frame step and reported to the loopback map server on mission maps,
// the world's set-up call, the definitions' loader and the map reset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/window.h"
#include "entity/initclient.h"
#include "frontend/useroptions.h"
#include "hud/mapfog.h"
#include "hud/mapselect.h"
#include "hud/mapwindow.h"
#include "hud/zonemap.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "protocol/scenecmds.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "world/worldreceive.h"

namespace {

using namespace clienttest;

class ZoneMapWiring : public Program {
protected:
    maptest::MapServer server;

    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("vtr_zonemapwiring_" + std::to_string(::getpid()));
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        Program::SetUp();
        mapFogResetForTests();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        AutomapView& v = automapView();
        setVec3(v.boundsMin, -256, 0, -256);
        setVec3(v.boundsMax, 256, 50, 256);
        v.worldWidth = v.worldDepth = 512;
        v.mapKind = kMapKindOutdoor;
    }
    void TearDown() override {
        mapFogResetForTests();
        zoneMapResetForTests();
        mapSelectResetForTests();
        leave();
        Program::TearDown();
        ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    // The interface's fog step (as its frame calls it) and the network frames that send the reports.
    std::vector<maptest::ClientCommand> cellReports() {
        uiHudHooks().mapFogUpdate();
        for (int i = 0; i < 8; ++i) Program::frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id == CLIENTINP_VISITED_MAP_CELL) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    Entity* me = nullptr;
    size_t seen = 0;
    std::filesystem::path home;
};

TEST_F(ZoneMapWiring, TheServersCellsReachTheFogAndTheRecordIsSaved) {
    ASSERT_NE(uiHudHooks().mapFogUpdate, nullptr);
    ASSERT_NE(svcHud().loadMapDefs, nullptr);
    ASSERT_NE(worldReceiveServices().automapSetup, nullptr);
    worldReceiveServices().automapSetup();
    EXPECT_TRUE(automapTakeSetupFlag());
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_VISITED_MAP_CELLS);
        pktSendBitsPack(p, 1, 42);
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 1);  // all visited
    }));
    EXPECT_EQ(automapFogGrid().width, 8);
    EXPECT_TRUE(automapFogCellRevealed(7, 7));
    for (int i = 0; i < 3; ++i) Program::frame(server);
    automapFogFlush();
    EXPECT_TRUE(std::filesystem::exists(home / "vtr" / "VisitedMaps" /
                                        ("Player" + std::to_string(me->dbId) + "Map42.vm")));
}

TEST_F(ZoneMapWiring, MissionMapRevealsAreReportedByTheFrameStep) {
    worldMapState().mapType = 1;
    automapSetupForMap();
    ASSERT_GT(automapFogGrid().width, 0);
    const std::vector<maptest::ClientCommand> sent = cellReports();
    EXPECT_EQ(automapFogGrid().width, 32);
    EXPECT_TRUE(automapFogCellRevealed(16, 16)) << me->mat[3][0] << " " << me->mat[3][2];
    EXPECT_FALSE(sent.empty()) << "walking in the middle of the map reveals cells";
    worldMapState().mapType = 0;
}

TEST_F(ZoneMapWiring, MarkersArriveAndTheMapResetClearsThem) {
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_CRITTERLOCATIONS);
        pktSendBitsAuto(p, 0);
        pktSendBitsAuto(p, 1);
        for (float v : {1.0f, 2.0f, 3.0f}) pktSendF32(p, v);
    }));
    int count = 0;
    locationMarkers(&count);
    EXPECT_EQ(count, 1);
    initClientResetMapState();
    locationMarkers(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(ZoneMapWiring, TheMapSelectListOpensTheWindow) {
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_MAP_XFER_LIST_INIT);
        for (int i = 0; i < 3; ++i) pktSendBits(p, 1, 0);
        pktSendString(p, "Veraviri Line");
    }));
    EXPECT_NE(windowGetMode(kWdwMapSelect), kWdwClosed);
    EXPECT_NE(mapSelectText().find("Veraviri Line"), std::string::npos);
    ASSERT_TRUE(receive([](Packet* p) { pktSendBitsPack(p, 1, SERVER_MAP_XFER_LIST_CLOSE); }));
    EXPECT_EQ(windowGetMode(kWdwMapSelect), kWdwShrinking);
}

}  // namespace

// The game's start is when the player's options are known: a character of an old map-option
// revision has its legend bits brought up to date and the revision raised, so the next start
// leaves them as the player sets them. The layout step puts the windows back where their
// definitions have them, in place of the server's copy; the tray sits on the screen's bottom
// edge, not below it.
class MapOptionRevision : public Program {
protected:
    maptest::MapServer server;
    void SetUp() override {
        Program::SetUp();
        windowSetForcedSize(1024, 768);
    }
    void TearDown() override {
        leave();
        windowClearForcedSize();
        Program::TearDown();
    }
};

TEST_F(MapOptionRevision, TheGamesStartBringsAnOldRevisionsMapBitsUpToDateAndKeepsTheTrayOnScreen) {
    optionSet(kOptionIdMapOptionRevision, 0, false);
    optionSet(kOptionIdMapOptions, 0, false);
    optionSet(kOptionIdMapOptions2, 0, false);
    ASSERT_NE(enterGame(server), nullptr);
    EXPECT_EQ(optionGet(kOptionIdMapOptionRevision), kMapOptionRevisionCurrent);
    // Bit 10 was clear: every kind but the names, then the first revision's moves (bits 0 and 30
    // off, 29 and 31 on) and the second's (the second word's bits 1 to 3).
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions)), 0xBFFFFEFEu);
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions2)), 0xEu);
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    ASSERT_EQ(sh, 768);
    EXPECT_EQ(windowState(kWdwTray)->base.y, sh) << "the tray's bottom edge on the screen's";
    EXPECT_EQ(windowState(kWdwTray)->base.x, sw) << "and in its corner";
}

TEST_F(MapOptionRevision, ACurrentRevisionLeavesTheLayoutAsThePlayerSetIt) {
    optionSet(kOptionIdMapOptionRevision, kMapOptionRevisionCurrent, false);
    optionSet(kOptionIdMapOptions, 0x5, false);
    ASSERT_NE(enterGame(server), nullptr);
    EXPECT_EQ(uint32_t(optionGet(kOptionIdMapOptions)), 0x5u);
    // The server's copy of the layout (seated on an 800 x 600 screen) stays.
    EXPECT_EQ(windowState(kWdwTray)->base.y, 600);
}
