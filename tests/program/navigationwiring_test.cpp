// Waypoints, the script widgets and the event queue in the running client: the map server's
// commands through the game-command loop into the HUD's handlers and its installs in the game
// commands' table, the typed queue commands through the command handler, the map reset and the
// interface's question whether an event is about to start, out to the loopback map server as
// client commands 10 and 186 to 190.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/cmdparse.h"
#include "entity/initclient.h"
#include "hud/eventqueue.h"
#include "hud/waypoints.h"
#include "program.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/scriptui.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uitooltip.h"

namespace {

using namespace clienttest;

class NavigationWiring : public Program {
protected:
    maptest::MapServer server;

    // In the game, as a player of that access level.
    void enter(uint32_t accessLevel = 0) {
        me = enterGame(server, {.accessLevel = accessLevel});
        ASSERT_NE(me, nullptr);
        received();
    }
    void TearDown() override {
        waypointsResetForTests();
        eventQueueResetForTests();
        scriptUiClearAll();
        leave();
        Program::TearDown();
    }
    // The HUD's client commands the server got since the last call.
    std::vector<maptest::ClientCommand> received() {
        for (int i = 0; i < 8; ++i) Program::frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id == CLIENTINP_REQUEST_WAYPOINT || (c.id >= 186 && c.id <= 191)) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    // SERVER_SCRIPT_UI adding text widget 4 with its strings.
    static void textWidget(Packet* p, std::initializer_list<const char*> strings) {
        pktSendBitsPack(p, 1, SERVER_SCRIPT_UI);
        pktSendBitsPack(p, 1, 4);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 8);
        pktSendBits(p, 1, 0);
        pktSendBitsPack(p, 1, uint32_t(strings.size()));
        for (const char* s : strings) pktSendString(p, s);
    }
    Entity* me = nullptr;
    size_t seen = 0;
};

TEST_F(NavigationWiring, ServerWaypointsAreConfirmedAndResentThroughTheGameCommands) {
    enter();
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SET_WAYPOINT);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 12);
        pktSendBits(p, 1, 1);  // make current
        for (int i = 0; i < 3; ++i) pktSendBits(p, 1, 0);  // flag bit 2, no icon, no overlay
        pktSendBits(p, 1, 1);
        pktSendString(p, "Veraviri_Beacon");
        pktSendBits(p, 1, 0);  // no map
        pktSendBits(p, 1, 0);  // no angle
        for (float v : {4.0f, 0.0f, 8.0f}) pktSendF32(p, v);
    }));
    ASSERT_STREQ(compassDestination().name, "Veraviri_Beacon");
    std::vector<maptest::ClientCommand> sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_REQUEST_WAYPOINT);
    const uint32_t request = sent[0].values[3];

    // The answer moves the destination (through the game commands' table, which the HUD filled).
    ASSERT_TRUE(receive([request](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_UPDATE_WAYPOINT);
        pktSendBitsPack(p, 1, request);
        for (float v : {5.0f, 1.0f, 9.0f}) pktSendF32(p, v);
        pktSendBitsPack(p, 1, SERVER_RESEND_WAYPOINT_REQUEST);
    }));
    EXPECT_EQ(compassDestination().location[3][2], 9);
    EXPECT_TRUE(compassDestination().flags & kWaypointFlagConfirmed) << "the resend keeps it shown";
    sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values[3], request + 1);

    // A map reset frees the mission waypoints and the script widgets.
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_MISSION_WAYPOINT);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 3);
        pktSendBitsAuto(p, 0);
        for (float v : {1.0f, 0.0f, 1.0f}) pktSendF32(p, v);
        pktSendBits(p, 1, 0);
    }));
    ASSERT_TRUE(receive([](Packet* p) { textWidget(p, {"Veraviri"}); }));
    int count = 0;
    missionWaypoints(&count);
    EXPECT_EQ(count, 1);
    scriptUiWidgets(&count);
    EXPECT_EQ(count, 1);
    ASSERT_NE(gameStartServices().hudResetMap, nullptr);
    scriptUiSetChanged(false);
    initClientResetMapState();
    missionWaypoints(&count);
    EXPECT_EQ(count, 0);
    scriptUiWidgets(&count);
    EXPECT_EQ(count, 0) << "the zone script's panel belongs to the map left";
    EXPECT_TRUE(scriptUiChanged());
}

TEST_F(NavigationWiring, TypedQueueCommandsReachTheServerAndAnAcceptedEventHoldsTheInterface) {
    enter(9);  // the position list is a developer's command
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_EVENT_LIST);
        pktSendF32(p, 60);
        pktSendBitsAuto(p, 2);
        for (const char* name : {"Arvi", "Brel"}) {
            pktSendBits(p, 1, 1);
            pktSendString(p, name);
            pktSendBitsAuto(p, 0);
            pktSendF32(p, 30);
            pktSendBits(p, 1, 1);
            pktSendBits(p, 1, 0);
        }
    }));
    cmdParseDefault("lfg_request_event_list");
    cmdParseDefault("lfg_queue_for_events \"2 -1\"");
    std::vector<maptest::ClientCommand> sent = received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, CLIENTINP_REQUEST_EVENT_LIST);
    EXPECT_EQ(sent[1].id, CLIENTINP_QUEUE_FOR_EVENTS);
    EXPECT_EQ(sent[1].values, (std::vector<uint32_t>{0, 0, 1, 0})) << "every event, last first";

    ASSERT_NE(uiHudHooks().eventQueueWaiting, nullptr);
    EXPECT_FALSE(uiHudHooks().eventQueueWaiting());
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_EVENT_READY);
        pktSendString(p, "Arvi");
        pktSendBits(p, 1, 0);
        pktSendBitsAuto(p, 2);
        pktSendBits(p, 32, 4242);
    }));
    turnstileAnswerReady("accept");
    EXPECT_TRUE(uiHudHooks().eventQueueWaiting());
    cmdParseDefault("lfg_event_response yes");  // answered already: nothing more
    sent = received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, CLIENTINP_EVENT_READY_ACK);
    EXPECT_EQ(sent[1].values, (std::vector<uint32_t>{1, 4242}));
    cmdParseDefault("lfg_remove_from_queue");
    EXPECT_FALSE(uiHudHooks().eventQueueWaiting());
    sent = received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, CLIENTINP_REMOVE_FROM_QUEUE);
}

TEST_F(NavigationWiring, AWidgetsTooltipGoesWithTheWidget) {
    enter();
    ASSERT_TRUE(receive([](Packet* p) { textWidget(p, {"Veraviri", "", "Veraviri_Tip"}); }));
    ScriptUiWidget* w = scriptUiFind(4);
    ASSERT_NE(w, nullptr);
    ToolTip* tip = toolTipCreate();
    const float area[4] = {0, 0, 10, 10};
    setToolTipEx(tip, area, "Veraviri_Tip", nullptr, kToolTipGameMenu, 0, 0, 0);
    addToolTip(tip);
    w->tooltip = tip;
    const int before = toolTipCount();
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SCRIPT_UI);
        pktSendBitsPack(p, 1, 4);
        pktSendBits(p, 1, 0);
    }));
    EXPECT_EQ(scriptUiFind(4), nullptr);
    EXPECT_EQ(toolTipCount(), before - 1) << "the HUD's free took it off the shown tooltips";
}

}  // namespace
