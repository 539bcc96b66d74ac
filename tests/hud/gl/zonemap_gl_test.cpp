// The map window drawn on the driver: a flat zone image, a gate landmark and the player, with
// the fog of war dark over the part of the map not yet walked.
#include "../../ui/gl/uigl.h"
#include "../ownplayer.h"

#include <cstdio>
#include <string>

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "frontend/useroptions.h"
#include "hud/mapfog.h"
#include "hud/maprender.h"
#include "hud/mapwindow.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "movement/player.h"
#include "protocol/clientcomm.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "world/worldreceive.h"

namespace {

using namespace uitest;

constexpr char kMap[] = "maps/Veraviri_Plaza.txt";

class ZoneMapGl : public uigl::GlUi<ArtFixture> {
protected:
    static ZoneMapGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        art("map_Veraviri_Plaza", 256, 256);
        art("map_enticon_gate_entrysafe", 16, 16);
        art("map_enticon_gate_wallsafe", 16, 16);
        art("map_enticon_you_b", 12, 12);
        uiArtSetLookup(&paintedArt);
        entResetForTests();
        entInstall();
        optionsResetForTests();
        optionsInit();
        mapOptionsReset();  // every legend kind ticked but the names
        zoneMapResetForTests();
        mapFogResetForTests();
        mapWindowResetForTests();
        me = hudTestOwnPlayer(100);
        playerSetEnt(me);
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", kMap);
        mouseSetFrameForTests(nullptr, 0, 5, 5);
    }
    void TearDown() override {
        if (ready()) {
            zoneMapResetForTests();
            mapFogResetForTests();
            mapWindowResetForTests();
            mapRenderResetForTests();
            worldMapState().mapFile[0] = 0;
            worldMapState().mapType = 0;
            playerSetEnt(nullptr);
            entResetForTests();
            optionsResetForTests();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: the zone image green, the gate orange, the player's marker white.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "map_Veraviri_Plaza") current->paint(tex, 0x3c8c50ffu);
        else if (n.find("map_enticon_gate") == 0) current->paint(tex, 0xf0a020ffu);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }
    // The map window open at (312, 184), 400 wide, in its own blue colours.
    static void openWindow(float height) {
        windowSetMode(kWdwMap, kWdwOpen);
        WindowState* s = windowState(kWdwMap);
        s->base.scale = 1;
        s->base.colour = 0x4060a0ffu;
        s->base.backColour = 0x102040ffu;
        s->saved = s->ownColour = 1;
        windowSetDims(kWdwMap, 312, 184, 400, height);
    }
    Entity* me = nullptr;
};
ZoneMapGl* ZoneMapGl::current = nullptr;

TEST_F(ZoneMapGl, TheZoneMapWithALandmarkThePlayerAndFog) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    AutomapView& v = automapView();
    setVec3(v.boundsMin, 0, 0, 0);
    setVec3(v.boundsMax, 1024, 50, 1024);
    v.worldWidth = v.worldDepth = 1024;
    v.mapKind = kMapKindOutdoor;
    automapSetupForMap();
    // The player in the map's middle has walked the top-right quarter (high x is the left).
    const Vec3 at = {512, 0, 512};
    entSetPos(me, at);
    for (float x = 0; x <= 512; x += 64)
        for (float z = 0; z <= 512; z += 64) {
            const Vec3 p = {x, 0, z};
            automapFogReveal(p, false);
        }
    Mat4 gate;
    identityMat4(gate);
    setVec3(gate[3], 200, 0, 200);
    struct Gate {
        static const char* get(const void*, const char* name) {
            return std::string(name) == "GotoMap" ? "Veraviri_Gate" : nullptr;
        }
    };
    automapIconFromWorldDef({true, false, &Gate::get, nullptr, "maps/veraviri.txt"}, gate);
    openWindow(400);
    ++g_frame.frameCount;
    spriteListReset();
    mapWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    // Walked: the zone's green shows at the image's top right; unwalked, the fog darkens it.
    const uint32_t walked = uigl::pixelAt(rgba, 312 + 16 + 330, 184 + 16 + 30);
    const uint32_t foggy = uigl::pixelAt(rgba, 312 + 16 + 30, 184 + 16 + 330);
    EXPECT_TRUE(uigl::nearRgb(walked, 0x3c8c50)) << std::hex << walked;
    EXPECT_FALSE(uigl::nearRgb(foggy, 0x3c8c50)) << std::hex << foggy;
    // The gate at x = z = 200 (a fifth in from the right and the top edge).
    const uint32_t gateColour = uigl::pixelAt(rgba, 328 + 368 * 824 / 1024, 200 + 368 * 200 / 1024);
    EXPECT_TRUE(uigl::nearRgb(gateColour, 0xf0a020)) << std::hex << gateColour;
    EXPECT_TRUE(vtrtest::matchesGolden("hud_zone_map_fog", rgba, uigl::kWidth, uigl::kHeight));
    commFreeInputPacket();
}

// A supergroup base drawn from its rooms: a 4 x 3 room with one empty block, a door past its east
// side and one past its south side, and a 2 x 2 room beside it.
TEST_F(ZoneMapGl, ABaseDrawnFromItsRooms) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    static const float hall[] = {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 5, 5, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10};
    static const int hallDoors[] = {-1, 1, 2, 3};
    static const float vault[] = {0, 10, 0, 10, 0, 10, 0, 10};
    static const MapBaseRoom rooms[] = {{32, 32, 4, 3, hall, hallDoors, 2}, {192, 64, 2, 2, vault, nullptr, 0}};
    static const MapBase base{0, 0, rooms, 2};
    MapRenderHooks hooks;
    hooks.bases = [](const MapBase** list, int* count, float* blockSize) {
        *list = &base;
        *count = 1;
        *blockSize = 32;
        return true;
    };
    mapRenderSetHooks(hooks);
    worldMapState().mapType = 1;  // a base is a map of its own
    AutomapView& v = automapView();
    setVec3(v.boundsMin, 0, 0, 0);
    setVec3(v.boundsMax, 288, 10, 192);
    v.worldWidth = 288;
    v.worldDepth = 192;
    v.mapKind = kMapKindBase;
    automapSetupForMap();
    openWindow(300);
    ++g_frame.frameCount;
    spriteListReset();
    mapWindow();
    mapWindow();  // the set-up frame chose the base view; this one fits it
    EXPECT_EQ(automapViewDrawn(), kMapKindBase);
    spriteListReset();
    mapWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    EXPECT_TRUE(vtrtest::matchesGolden("hud_zone_map_base", rgba, uigl::kWidth, uigl::kHeight));
    commFreeInputPacket();
}

}  // namespace
