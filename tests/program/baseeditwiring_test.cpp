// The base editor through the program's installs: the server's mode command switches it on for
// the frame loop, the camera, the interface and the player's commands; the developer base
// commands send requests that raise the world editor's wait; the world's editor grid, the drag
// states, targeting inside rooms, the world clicks' item questions and the info window's item
// page answer from the held base; a base update finds the selection again by id.
#include <gtest/gtest.h>

#include <cstring>

#include "app/cmddebug.h"
#include "app/services.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/basekit.h"
#include "core/earray.h"
#include "devtools/editstate.h"
#include "economy/infowin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "program.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uiworldclick.h"
#include "world/minimap.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

using namespace clienttest;

class BaseEditWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        baseClear(&g_base);
        g_base.roomBlockSize = 32;
        room = basekit::addRoom(&g_base, 1, 2, 2, 0, 0);
        g_base.lastId = 1;
        commNewInputPacket();
    }
    void TearDown() override {
        commGameCmdServices().baseEditSetMode(0);
        baseEditState().roomId = 0;
        baseClear(&g_base);
        commFreeInputPacket();
        editServerReplied();
        Program::TearDown();
    }
    BaseRoom* room = nullptr;
};

TEST_F(BaseEditWiring, TheServersModeReachesTheLoopTheInterfaceAndThePlayersCommands) {
    EXPECT_FALSE(svcBases().editMode());
    commGameCmdServices().baseEditSetMode(1);
    EXPECT_TRUE(svcBases().editMode());
    EXPECT_EQ(uiBaseHooks().editMode(), 1);
    EXPECT_EQ(commPlayerCmdServices().baseEditingMode(), 1);
    MapBaseGrid grid{};
    ASSERT_TRUE(worldSvcBases().editorGrid(&grid));
    EXPECT_EQ(grid.maxX, 1);
    baseRoomDragStart(2, 2, nullptr);
    EXPECT_EQ(uiBaseHooks().dragState(kBaseDragRoom), 1);
    EXPECT_EQ(uiBaseHooks().dragState(kBaseDragDoor), 0);
    uiBaseHooks().setEditMode(0);
    EXPECT_FALSE(svcBases().editMode());
    EXPECT_EQ(uiBaseHooks().dragState(kBaseDragRoom), 0);
    EXPECT_FALSE(worldSvcBases().editorGrid(&grid));
    worldSvcBases().freeRenderCaches();
}

TEST_F(BaseEditWiring, DeveloperBaseCommandsSendAndRaiseTheEditorsWait) {
    ASSERT_FALSE(editState().waitingForServer);
    baseEditSetCurrentRoom(room, nullptr);
    const int values[3] = {0, 0, 0};
    const float colour[3] = {1, 0.5f, 5};
    devCmdServices().baseCommand(429, values, colour);
    EXPECT_TRUE(editState().waitingForServer);
    Packet* in = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(in, 1), uint32_t(CLIENTINP_BASE_EDIT));
    EXPECT_EQ(pktGetBitsPack(in, 1), 7u);
    EXPECT_EQ(pktGetBitsPack(in, 1), 1u);
    EXPECT_EQ(pktGetBitsPack(in, 1), 0u);
    EXPECT_EQ(pktGetBits(in, 32), 63u | (31u << 8) | (255u << 16));
    pktFree(in);
    // The world update's end clears it.
    worldReceiveServices().editorWaiting(false);
    EXPECT_FALSE(editState().waitingForServer);
    devCmdServices().baseListRecipes();
}

TEST_F(BaseEditWiring, ItemsAnswerTargetingClicksAndTheInfoWindow) {
    Detail desk{};
    desk.pchName = const_cast<char*>("Desk_Veraviri");
    desk.pchDisplayName = const_cast<char*>("Desk_Veraviri");
    desk.eFunction = kDetailFunc_Workshop;
    RoomDetail* item = basekit::addItem(room, &desk, 16, 0, 16);
    item->id = 2;
    item->permissions = 3;
    Entity* e = entCreate();
    ASSERT_NE(e, nullptr);
    item->e = e;
    e->mat[3][0] = 16;
    e->mat[3][2] = 16;
    EXPECT_TRUE(entSvcTarget().inBaseRoom(e));
    EXPECT_TRUE(worldClickHooks().onInteractiveItem(e));
    BaseItem out{};
    ASSERT_TRUE(worldClickHooks().baseItem(2, &out));
    EXPECT_EQ(out.function, int(kDetailFunc_Workshop));
    EXPECT_EQ(out.storageFlags, 3);
    EXPECT_FALSE(worldClickHooks().baseItem(9, &out));
    EXPECT_EQ(worldClickHooks().objectIdentifier(nullptr), 0);
    EXPECT_TRUE(infoHooks().showBaseDetailAt(e));
    e->mat[3][0] = 900;
    EXPECT_FALSE(entSvcTarget().inBaseRoom(e));
    item->e = nullptr;
    entFree(e);
}

TEST_F(BaseEditWiring, ABaseUpdateFindsTheSelectionAgainById) {
    RoomTemplate studio{};
    studio.pchName = const_cast<char*>("Studio_3x3");
    studio.iWidth = studio.iLength = 2;
    room->info = &studio;
    commGameCmdServices().baseEditSetMode(2);
    baseEditSetCurrentRoom(room, nullptr);
    baseEditState().itemId = 44;
    baseEditState().itemRoomId = 1;
    vtrtest::ErrorCapture errors;   // no scene files here
    worldReceiveServices().baseFinish();
    EXPECT_EQ(baseEditState().roomId, 1);
    EXPECT_EQ(baseEditState().itemId, 0);
    room->id = 5;   // the server renumbered the room away
    worldReceiveServices().baseFinish();
    EXPECT_EQ(baseEditState().roomId, 0);
    baseClear(&g_base);
    worldReceiveServices().baseClear();
}

}  // namespace
