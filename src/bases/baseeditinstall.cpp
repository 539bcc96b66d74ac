// The base editor's members of the lower tables and its view of the input layer and the windows:
// the frame loop's editor step and mode, the server's mode command, the developer base commands,
// the camera's and the interface's mode questions, the world's render caches and editor grid,
// the world clicks' item questions, the info window's item page, the targeting of entities
// inside base rooms, and the world walk's preview drawing and per-piece hook.
#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/basereceive.h"
#include "core/earray.h"
#include "economy/infowin.h"
#include "app/cmdgamevars.h"
#include "graphics/camera.h"
#include "graphics/groupdraw.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uiworldclick.h"
#include "world/minimap.h"
#include "world/worldservices.h"


namespace {

bool showDetailAt(Entity* e) {
    const RoomDetail* item = baseItemOfEntity(e);
    if (!item || !item->info) return false;
    info_Clear();
    infoSetHeader(nullptr, item->info->pchDisplayName, item->info->pchDisplayName, nullptr);
    if (const char* text = detailInfoText(item->info, true)) info_AddPage("InfoString", text, true);
    return true;
}

bool itemById(int id, BaseItem* out) {
    const RoomDetail* item = id ? baseFindDetailById(&g_base, id, nullptr) : nullptr;
    if (!item) return false;
    out->id = item->id;
    out->function = item->info ? item->info->eFunction : 0;
    out->storageFlags = item->permissions & 3;
    out->interactive = baseEntityAtUsableItem(item->e);
    return true;
}

}  // namespace

void baseEditInstall() {
    // The editing camera and the clicks in the 3-D view read the interface's windows under the
    // mouse and the input layer's mouse movement, turn keys and mouse-look key.
    BaseEditEnv& env = baseEditEnv();
    env.mouseOverWindow = &windowMouseOverAny;
    env.mouseDelta = &inpMouseDelta;
    env.turnKey = [](int which) {
        const ControlSettings& keys = g_controlState.settings;
        return (which == 0 ? keys.turnleft : keys.turnright) != 0;
    };
    env.lookHeld = [] { return g_canLook != 0; };

    BaseServices bases = svcBases();
    bases.editMode = &baseEditModeOn;
    bases.editDragUpdate = &baseEditDragUpdate;
    svcSetBases(bases);

    GameCmdServices game = commGameCmdServices();
    game.baseEditSetMode = &baseEditSetMode;
    commSetGameCmdServices(game);

    DevCmdServices dev = devCmdServices();
    dev.baseCommand = &baseDevCommand;
    dev.baseListRecipes = &baseListRecipes;
    devCmdSetServices(dev);

    PlayerCmdServices player = commPlayerCmdServices();
    player.baseEditingMode = [] { return baseEditState().mode; };
    commSetPlayerCmdServices(player);

    InfoHooks info = infoHooks();
    info.showBaseDetailAt = &showDetailAt;
    infoSetHooks(info);

    EntTargetServices target = entSvcTarget();
    target.onPassiveBaseItem = &baseEntityTargetable;
    entSvcSetTarget(target);

    WorldBaseServices world = worldSvcBases();
    world.freeRenderCaches = &baseEditFreeSubstitutes;
    world.editorGrid = [](MapBaseGrid* out) { return baseEditModeOn() && baseBlockGrid(out); };
    worldSvcSetBases(world);

    WorldClickHooks clicks = worldClickHooks();
    clicks.baseItem = &itemById;
    clicks.onInteractiveItem = [](Entity* e) { return baseEntityAtUsableItem(e); };
    clicks.objectIdentifier = [](const void* tracker) { return baseItemIdAt(static_cast<const DefTracker*>(tracker)); };
    worldClickSetHooks(clicks);

    // The previews are models: the world walk draws them into the list the main view then draws.
    groupDrawHooks().baseEditOverlay = [] {
        if (baseEditModeOn()) baseEditDrawFrame();
    };
    groupDrawHooks().basePiece = [](const GroupDef* def, const Mat4 modelView, DefTracker* tracker, int* alpha) {
        *alpha = 255;
        if (!baseEditModeOn() && !g_gameVars.randombase) return true;
        Mat4 world;
        mulMat4(modelView, cam_info.mat, world);
        return baseDrawPieceHook(def, world, tracker, cam_info.mat[3][1], alpha);
    };

    UiBaseHooks ui = uiBaseHooks();
    ui.editMode = [] { return baseEditState().mode; };
    ui.dragState = [](int index) {
        return index >= 0 && index < kUiBaseDragStates && baseEditState().drag[index] != kDragIdle ? 1 : 0;
    };
    ui.sendEditMode = [](int on) { baseSendEditMode(on); };
    ui.setEditMode = &baseEditSetMode;
    uiSetBaseHooks(ui);
}
