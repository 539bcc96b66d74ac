// The compass and the event queue window drawn on the driver, each in its frame. The compass:
// its tick strip with the heading centred, a confirmed destination straight ahead (a green icon in the middle) and a
// key door behind the player (a half-sized icon at the band's right end). The
// queue window: the trial tab's any-event and category rows over two events, the second chosen,
// its check boxes and the join button.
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
#include "hud/compass.h"
#include "hud/eventqueue.h"
#include "hud/eventqueuewindow.h"
#include "hud/waypoints.h"
#include "movement/player.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/scriptui.h"
#include "support/packetcopy.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "world/worldreceive.h"

namespace {

using namespace uitest;

constexpr char kMap[] = "maps/Veraviri_Plaza.txt";

class NavigationGl : public uigl::GlUi<ArtFixture> {
protected:
    static NavigationGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        frameArt();
        // The compass's round frame and the queue window's.
        for (int radius : {22, 10}) {
            char frames[10][64];
            frameTextureNames(kFrameModeNormal, 3, radius, frames);
            for (int i = 0; i < 8; ++i) art(frames[i], radius / 2, radius / 2);
            art(frames[8], 3, radius / 2);
            art(frames[9], radius / 2, 3);
        }
        art("compass_ticks.tga", 256, 24);
        art("compass_facing_top.tga", 12, 10);
        art("compass_facing_bottom.tga", 12, 9);
        art("Veraviri_Goal.tga", 24, 24);
        art("map_enticon_mission_a.tga", 24, 24);
        art("map_enticon_mission_b.tga", 24, 24);
        art("Context_checkbox_empty.tga", 14, 14);
        art("Context_checkbox_filled.tga", 14, 14);
        uiArtSetLookup(&paintedArt);

        entResetForTests();
        entInstall();
        optionsResetForTests();
        optionsInit();
        waypointsResetForTests();
        compassResetForTests();
        eventQueueResetForTests();
        eventQueueWindowsResetForTests();
        me = hudTestOwnPlayer(100);
        playerSetEnt(me);
        std::snprintf(worldMapState().mapFile, sizeof worldMapState().mapFile, "%s", kMap);
        mouseSetFrameForTests(nullptr, 0, 5, 5);
    }
    void TearDown() override {
        if (ready()) {
            waypointsResetForTests();
            compassResetForTests();
            eventQueueWindowsResetForTests();
            eventQueueResetForTests();
            scriptUiClearAll();
            worldMapState().mapFile[0] = 0;
            playerSetEnt(nullptr);
            entResetForTests();
            optionsResetForTests();
            toolTipsResetForTests();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: the destination green, the mission icons yellow, the ticks grey, the rest white.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "Veraviri_Goal.tga") current->paint(tex, 0x20e040ffu);
        else if (n.find("map_enticon_mission") == 0) current->paint(tex, 0xffffffffu);
        else if (n == "compass_ticks.tga") current->paint(tex, 0x909090ffu);
        else if (n == "Context_checkbox_filled.tga") current->paint(tex, 0x40a0ffffu);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }
    static void open(int id, float x, float y, float w, float h) {
        windowSetMode(id, kWdwOpen);
        WindowState* s = windowState(id);
        s->base.scale = 1;
        s->base.colour = 0x4060a0ffu;
        s->base.backColour = 0x102040ffu;
        s->saved = s->ownColour = 1;
        windowSetDims(id, x, y, w, h);
    }
    Entity* me = nullptr;
};
NavigationGl* NavigationGl::current = nullptr;

TEST_F(NavigationGl, TheCompassStripWithADestinationAheadAndAKeyDoorBehind) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    open(kWdwCompass, 372, 20, kCompassWidth, kCompassHeight);
    Waypoint ahead{};
    ahead.kind = kWaypointPicked;  // drawn at once, never sent
    ahead.icon = paintedArt("Veraviri_Goal.tga");
    std::snprintf(ahead.mapName, sizeof ahead.mapName, "%s", kMap);
    ahead.location[3][2] = 50;
    compassSetDestination(&compassDestination(), ahead);
    Waypoint* door = nullptr;
    {
        // A key door behind the player, confirmed as the server's message leaves it.
        Packet* sent = pktCreate(__FILE__, __LINE__);
        pktSendBitsPack(sent, 1, 1);
        pktSendBitsPack(sent, 1, 4);
        pktSendBits(sent, 1, 1);
        for (float v : {0.0f, 0.0f, -40.0f}) pktSendF32(sent, v);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        compassReceiveWaypointList(p, SERVER_MISSION_KEYDOOR);
        pktFree(p);
        int count = 0;
        door = keydoorWaypoints(&count)[0];
    }
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->active);
    ++g_frame.frameCount;
    spriteListReset();
    compassWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    // The destination ahead sits in the middle of the strip.
    const int mid = int(372 + kCompassWidth / 2);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, mid, 20 + 13), 0x20e040)) << std::hex << uigl::pixelAt(rgba, mid, 33);
    EXPECT_TRUE(vtrtest::matchesGolden("hud_compass", rgba, uigl::kWidth, uigl::kHeight));
    commFreeInputPacket();
}

TEST_F(NavigationGl, TheQueueWindowWithRowsCheckBoxesAndTheJoinButton) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    EventQueueState& q = eventQueue();
    for (int i = 0; i < 2; ++i) {
        TurnstileEvent e;
        e.name = i ? "Brel" : "Arvi";
        e.listIndex = i + 1;
        e.category = 0;
        e.available = true;
        e.waitTime = i ? 4000.0f : 30.0f;
        q.events.push_back(e);
    }
    q.anyRow.available = true;
    q.categoryRows[0].available = true;
    q.events[1].selected = 1;
    q.queueOptions = 1;
    q.nextListRequest = UINT32_MAX - 100;  // no request this frame
    ++q.listSerial;
    open(kWdwEventQueue, 312, 200, 400, 300);
    windowSetMode(kWdwEventDialog, kWdwClosed);
    ++g_frame.frameCount;
    spriteListReset();
    turnstileWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    // The second event's box is filled (row 4 of the list: any, category, then two events).
    const int boxX = 312 + 3 + 4 + 7, boxY = 200 + 23 + 3 * 22 + 3 + 7;
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, boxX, boxY), 0x40a0ff)) << std::hex << uigl::pixelAt(rgba, boxX, boxY);
    EXPECT_TRUE(vtrtest::matchesGolden("hud_event_queue_window", rgba, uigl::kWidth, uigl::kHeight));
    commFreeInputPacket();
}

}  // namespace
