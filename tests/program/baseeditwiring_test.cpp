// The base editor through the program's installs: the server's mode command switches it on for
// the frame loop, the camera, the interface and the player's commands; the developer base
// commands send requests that raise the world editor's wait; the world's editor grid, the drag
// states, targeting inside rooms, the world clicks' item questions and the info window's item
// page answer from the held base; a base update finds the selection again by id; the preview
// of a dragged item reaches the screen in the frame that drew it; the editing camera turns with
// the player's turn keys and mouse look; while editing, the base editor's own keys run its
// command table at the mouse, and the wheel moves the camera in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../bases/editenvkit.h"
#include "../graphics/queuerecorder.h"
#include "anim/model.h"
#include "app/renderqueue.h"

#include "app/cmddebug.h"
#include "app/cmdparse.h"
#include "app/input.h"
#include "app/keybind.h"
#include "movement/player.h"
#include "app/services.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/basekit.h"
#include "core/earray.h"
#include "devtools/editstate.h"
#include "economy/infowin.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "program.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtmodel.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "ui/uihooks.h"
#include "widgets/uiworldclick.h"
#include "world/group.h"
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
    EXPECT_TRUE(entSvcTarget().onPassiveBaseItem(e));
    EXPECT_TRUE(worldClickHooks().onInteractiveItem(e));
    BaseItem out{};
    ASSERT_TRUE(worldClickHooks().baseItem(2, &out));
    EXPECT_EQ(out.function, int(kDetailFunc_Workshop));
    EXPECT_EQ(out.storageFlags, 3);
    EXPECT_FALSE(worldClickHooks().baseItem(9, &out));
    EXPECT_EQ(worldClickHooks().objectIdentifier(nullptr), 0);
    EXPECT_TRUE(infoHooks().showBaseDetailAt(e));
    // Tab targeting's base filter: a turret's entity is not a passive item's, nor one at no item.
    desk.eFunction = kDetailFunc_Turret;
    EXPECT_FALSE(entSvcTarget().onPassiveBaseItem(e));
    desk.eFunction = kDetailFunc_Workshop;
    item->e = nullptr;
    EXPECT_FALSE(entSvcTarget().onPassiveBaseItem(e));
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

// The editing camera follows the player's own controls through the frame loop's base-edit step:
// the console's turn keys turn it, and while mouse look is held the mouse's movement of the
// frame (from the second such frame on) turns and tilts it.
int g_motion[2];  // the mouse movement the next input frame reads
int readMotion(PlatMouseEvent* out, int max) {
    if (max < 1 || (!g_motion[0] && !g_motion[1])) return 0;
    out[0] = PlatMouseEvent{PlatMouseEventKind::Motion, g_motion[0], g_motion[1], 0, false, 0, 0};
    g_motion[0] = g_motion[1] = 0;
    return 1;
}

TEST_F(BaseEditWiring, TheEditingCameraTurnsWithTheTurnKeysAndLooksWithTheMouse) {
    static InputDevices devices = kDevices;
    devices.readMouse = &readMotion;
    inpShutdown();
    inpSetDevices(&devices);
    ASSERT_EQ(inpInit(), 0);
    maptest::MapServer server;
    ASSERT_NE(enterGame(server), nullptr);
    TIMESTEP = 1;
    commGameCmdServices().baseEditSetMode(2);
    ASSERT_TRUE(svcBases().editMode());
    const BaseEditState& s = baseEditState();
    // One shell frame of input and base editing, the mouse moved by (dx, dy).
    auto frame = [](int dx, int dy) {
        g_motion[0] = dx;
        g_motion[1] = dy;
        inpUpdate();
        svcBases().editDragUpdate();
    };
    frame(0, 0);
    const struct {
        const char* command;
        int dx, dy;
        int yawSign, pitchSign;  // how yaw and pitch change over the frame
    } cases[] = {
        {"turnleft 1", 0, 0, -1, 0},
        {"turnright 1", 0, 0, 1, 0},
        {"canlook 1", 40, 30, 1, 1},
        {"nop", 40, 30, 0, 0},  // without mouse look the movement is the interface's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        cmdParse(c.command, 0, 0);
        frame(0, 0);  // mouse look takes hold in its first frame
        const float yaw = s.yaw, pitch = s.pitch;
        frame(c.dx, c.dy);
        auto sign = [](float d) { return d > 1e-6f ? 1 : d < -1e-6f ? -1 : 0; };
        EXPECT_EQ(sign(s.yaw - yaw), c.yawSign);
        EXPECT_EQ(sign(s.pitch - pitch), c.pitchSign);
        for (const char* off : {"turnleft 0", "turnright 0", "canlook 0"}) cmdParse(off, 0, 0);
    }
    leave();
    inpShutdown();
    inpSetDevices(&kDevices);
    ASSERT_EQ(inpInit(), 0);
}

// The shell's frame draws the dragged item's ghost and its footprint beside the world's own
// crate, in the frame that drew them and the next; once the drag ends, and with the editor off,
// it draws the world's crate alone.
struct DrawnModels {
    const Model* crate = nullptr;
    const Model* indicator = nullptr;
    std::vector<float> crateAtX;  // view-space x of each draw of the crate
    int indicators = 0;
};
DrawnModels& drawnModels() {
    static DrawnModels d;
    return d;
}

// A model the render tree takes: loaded, one texture group, a box from min to max.
struct BoxModel {
    BasicTexture texture{};
    TexBind bind{};
    TexBind* binds[1] = {&bind};
    uint32_t blends[1] = {0};
    ModelRender render{binds, blends, 1, 0};
    Model model{};
    BoxModel(const char* name, const Vec3 min, const Vec3 max) {
        texture.name = "veraviri_stone";
        bind.name = "veraviri_bind";
        bind.layers[0] = &texture;
        model.name = name;
        model.render = &render;
        model.loadState = kGeoStateLoaded;
        model.texCount = 1;
        copyVec3(model.min, min);
        copyVec3(model.max, max);
        model.radius = 16;
    }
    GroupDef* def(const char* name) {
        GroupDef* d = vtrtest::kitDef(name, model.min, model.max);
        d->model = &model;
        d->visDist = 10000;
        d->lodScale = 1;
        d->lodFar = 5000;
        d->lodFarFade = 1000;
        vtrtest::kitFinish(d);
        return d;
    }
};

TEST_F(BaseEditWiring, TheDraggedItemsPreviewIsDrawnInItsFrame) {
    groupResetWorld();  // the program's world tables stay installed
    detailBoundsClear();
    const FrameValues savedFrame = g_frame;
    const CameraInfo savedCam = cam_info;
    const float savedFov = gfxFrameCamera().fov;
    const Vec3 crateMin = {-8, 0, -8}, crateMax = {8, 8, 8};
    const Vec3 groundMin = {-16, 0, -16}, groundMax = {16, 0.5f, 16};
    BoxModel crateModel("Veraviri_crate", crateMin, crateMax);
    BoxModel groundModel("Veraviri_ground", groundMin, groundMax);
    GroupDef* crateDef = crateModel.def("Crate_Veraviri");
    groundModel.def("_Bases_ground_generic_32");
    vtrtest::kitRoot(crateDef, 16, 0, 16);  // the world's own crate in the room

    DetailAllowed furniture{};
    furniture.pchCategory = const_cast<char*>("Furniture");
    RoomTemplate studio{};
    studio.pchName = const_cast<char*>("Studio_3x3");
    eaPush(&studio.ppDetailAllowed, &furniture);
    room->info = &studio;
    Detail crate{};
    crate.pchGroupName = const_cast<char*>("Crate_Veraviri");
    crate.pchCategory = const_cast<char*>("Furniture");
    crate.eSurface = kSurfaceFloor;
    basekit::straightDownMouse([](const Vec3 start, const Vec3, int, BaseWorldHit* hit) {
        basekit::floorHit(start, 0, hit);
        return true;
    });

    // Level with the room, 200 ft back along z, facing it.
    g_frame.gameState = kGameModePlay;
    identityMat4(cam_info.mat);
    cam_info.mat[3][0] = 32;
    cam_info.mat[3][1] = 20;
    cam_info.mat[3][2] = 200;
    Mat4 inverse;
    gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
    gfxSetViewMat(cam_info.mat);
    gfxFrameCamera().fov = 60;
    DrawnModels& d = drawnModels();
    d.crate = &crateModel.model;
    d.indicator = &groundModel.model;
    auto frame = [] {
        DrawnModels& d = drawnModels();
        d.crateAtX.clear();
        d.indicators = 0;
        gfxtest::queueRecorderStart();
        svcGraphics().updateFrame();
        gfxtest::queueRecorderTake([](int id, const unsigned char* payload, std::size_t size) {
            if ((id != RDRCMD_DRAW_MODEL && id != RDRCMD_DRAW_MODEL_ALPHA) || size < sizeof(RtDrawRecord)) return;
            RtDrawRecord r;
            std::memcpy(&r, payload, sizeof r);
            DrawnModels& d = drawnModels();
            if (r.model == d.crate) d.crateAtX.push_back(r.matrix[9]);
            if (r.model == d.indicator) ++d.indicators;
        });
        gfxtest::queueRecorderStop();
        renderQueueFrameDone();
    };
    auto viewX = [](float x, float y, float z) {
        const Vec3 at = {x, y, z};
        Vec3 seen;
        mulVecMat4(cam_info.viewMat, at, seen);
        return seen[0];
    };
    const std::vector<float> worldCrate = {viewX(16, 0, 16)};

    frame();
    EXPECT_EQ(d.crateAtX, worldCrate) << "the editor off: the world's crate alone";
    EXPECT_EQ(d.indicators, 0);

    commGameCmdServices().baseEditSetMode(1);
    baseEditLookUpIndicators(&g_base);  // as the editor's first frame in a base does
    RoomDetail* fresh = roomDetailCreate(&crate);
    baseItemDragStart(fresh, room);
    Vec3 grab;
    ASSERT_TRUE(baseItemDragUpdate(grab, 48, 40)) << baseEditState().message;
    ASSERT_TRUE(baseEditState().itemValid);
    const float ghostX = viewX(baseEditState().validMat[3][0], 0, baseEditState().validMat[3][2]);
    ASSERT_NE(ghostX, worldCrate[0]);
    std::vector<float> both = {worldCrate[0], ghostX};
    std::sort(both.begin(), both.end());
    for (const char* which : {"the drag's first frame", "the next one"}) {
        frame();
        std::sort(d.crateAtX.begin(), d.crateAtX.end());
        EXPECT_EQ(d.crateAtX, both) << which << ": the world's crate and the ghost";
        EXPECT_GE(d.indicators, 1) << which << ": the ghost's footprint";
    }

    baseClearAllDrags();
    frame();
    EXPECT_EQ(d.crateAtX, worldCrate) << "the drag over";
    EXPECT_EQ(d.indicators, 0);

    baseItemDragStart(fresh, room);
    ASSERT_TRUE(baseItemDragUpdate(grab, 48, 40));
    commGameCmdServices().baseEditSetMode(0);
    frame();
    EXPECT_EQ(d.crateAtX, worldCrate) << "the editor left";
    EXPECT_EQ(d.indicators, 0);

    roomDetailDestroy(fresh);
    d = DrawnModels{};
    room->info = nullptr;
    eaDestroy(&studio.ppDetailAllowed);
    baseEditResetForTests();
    baseEditInstall();  // the reset emptied what the program installed in the editor's surroundings
    detailBoundsClear();
    groupResetWorld();
    gfxPassesReset();
    gfxFrameCamera().fov = savedFov;
    cam_info = savedCam;
    g_frame = savedFrame;
}

// While base editing, the editor's key profile is on top of the stack: its keys run the rows of
// the base-edit table through the real input layer, and the profile leaves with the editing.
TEST_F(BaseEditWiring, TheBaseEditKeysRunTheCommandTable) {
    maptest::MapServer server;
    ASSERT_NE(enterGame(server), nullptr);
    TIMESTEP = 1;
    commGameCmdServices().baseEditSetMode(1);
    BaseEditState& s = baseEditState();
    auto frame = [] {
        inpUpdate();
        svcBases().editDragUpdate();
    };
    auto tap = [&](const char* keyName, bool shift = false) {
        const uint32_t now = cmdControlClockMs();
        if (shift) Keyboard::get().press(INP_LSHIFT, now);
        Keyboard::get().press(keyNameToCode(keyName), now);
        Keyboard::get().release(keyNameToCode(keyName), now);
        if (shift) Keyboard::get().release(INP_LSHIFT, now);
        frame();
    };
    frame();
    ASSERT_NE(keybindTopProfile(), nullptr);
    EXPECT_STREQ(keybindTopProfile()->name, "Base Edit Commands");
    frame();
    int count = 0;
    KeyBindProfile* const* stack = keybindStack(&count);
    EXPECT_EQ(std::count(stack, stack + count, keybindTopProfile()), 1) << "pushed once, not every frame";

    // "r" and Shift+"r" turn a new room's drag a quarter each; "esc" ends every drag.
    baseRoomDragStart(2, 2, nullptr);
    const int rotation = s.rotation;
    tap("r");
    EXPECT_EQ(s.rotation, (rotation + 3) % 4);
    tap("r", true);
    EXPECT_EQ(s.rotation, (rotation + 2) % 4);
    tap("esc");
    EXPECT_EQ(s.drag[kBaseDragRoom], kDragIdle);

    // The left button held is the editor's mouse drag (not in mode 2, which places nothing).
    Keyboard::get().press(INP_LBUTTON, cmdControlClockMs());
    frame();
    EXPECT_TRUE(s.buttonHeld);
    Keyboard::get().release(INP_LBUTTON, cmdControlClockMs());
    frame();
    EXPECT_FALSE(s.buttonHeld);

    // The wheel moves the camera in, 20 feet a notch.
    const float distance = s.distance;
    Mouse::get().events.push_back({PlatMouseEventKind::Wheel, 0, 0, 0, false, 240, cmdControlClockMs()});
    frame();
    EXPECT_FLOAT_EQ(s.distance, distance - 40);

    // Leaving base editing takes the profile off the stack.
    commGameCmdServices().baseEditSetMode(0);
    stack = keybindStack(&count);
    for (int i = 0; i < count; ++i) EXPECT_STRNE(stack[i]->name, "Base Edit Commands");
    leave();
}

}  // namespace
