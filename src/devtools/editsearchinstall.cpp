// The search and tabulation, the status display, source labels and the map server's debug
// points, the LOD editor with its wait window and the cut-scene camera designer, installed into
// the editor frame's steps and into the lower tables that reach them: the frame loop's
// "search_visible" step, the beacon debug item, the 3-D frame's debug points, the game command
// SERVER_DEBUG_LOCATION, the per-map reset, the demo's picked entity, the world's cut-scene
// cameras and the camera's cut-scene step.
#include "devtools/editsearchinstall.h"

#include <string>

#include "app/services.h"
#include "devtools/cutscenecam.h"
#include "devtools/debugpoints.h"
#include "devtools/editcmd.h"
#include "devtools/editsearch.h"
#include "devtools/editstate.h"
#include "devtools/editstatus.h"
#include "devtools/entdebug.h"
#include "devtools/lodeditor.h"
#include "entity/initclient.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "system/sysinfo.h"
#include "world/worldreceive.h"

namespace {

void (*g_selectionRequests)(DefTracker*) = nullptr;

// Step 18 of the frame: the picking part's requests, then "search".
void selectionRequests(DefTracker* underMouse) {
    if (g_selectionRequests) g_selectionRequests(underMouse);
    if (editState().search) editSearchOpen();
}

}  // namespace

void editSearchInstall() {
    EditUpdateSlots& slots = editUpdateSlots();
    if (slots.selectionRequests != &selectionRequests) g_selectionRequests = slots.selectionRequests;
    slots.selectionRequests = &selectionRequests;
    slots.status = [] {
        editStatusDraw();
        editSelectionInfo();
    };
    slots.pleaseWait = &waitWindowServer;

    EditCmdHooks& cmd = editCmdHooks();
    cmd.lodEditorOpen = &lodEditorOpen;
    cmd.copyAutoLodParams = [] {
        std::string text;
        editAutoLodTrickText(&text);
        winCopyToClipboard(text.c_str());
    };

    DevToolsServices tools = svcDevTools();
    tools.searchResults = &editSearchResults;
    tools.markTrackerAt = &debugMarkTrackerAt;
    svcSetDevTools(tools);

    gfxUpperHooks().debugPointsDraw = &debugPointsDraw;
    commSetGameCmdHandler(SERVER_DEBUG_LOCATION, [](Packet* packet, int) { debugPointsReceive(packet); });

    GameStartServices start = gameStartServices();
    start.debugPointsClear = &debugPointsClear;
    gameStartSetServices(start);

    DemoServices demo = svcDemo();
    demo.setDebugCameraEntity = &cutSceneSetTarget;
    svcSetDemo(demo);

    WorldReceiveServices receive = worldReceiveServices();
    receive.editorNextCutSceneNumber = &cutSceneCameraNumber;
    receive.editorCutSceneCamerasChanged = &cutSceneCamerasFromWorld;
    worldSetReceiveServices(receive);

    CameraHooks cam = camHooks();
    cam.entityCutSceneApply = &cutSceneCameraApply;
    camSetHooks(cam);

    entDebugSteps().debugCameraEditor = &displayDebugCameraEditor;
}
