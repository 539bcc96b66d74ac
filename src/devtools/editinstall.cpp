// The world editor's start-up install: the frame loop's editor step, the map link's answers,
// the console's "edit", the world's tracker closing and update receive, the questions the
// camera and the loading screen ask whether the editor is on, what the editor toolkit's lists
// and panels ask of it, and the open-file dialog and file-change processing its commands use
// (the view's, the effects' and the costume definitions' members are the program's wiring:
// program/editwiring.cpp).
#include "devtools/editinstall.h"

#include <arpa/inet.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/cmddebug.h"
#include "app/input.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/winmsg.h"
#include "devtools/debugmenu.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "devtools/editsearchinstall.h"
#include "devtools/editstate.h"
#include "devtools/editmenusinstall.h"
#include "devtools/editpromptinstall.h"
#include "devtools/edittoolsinstall.h"
#include "devtools/tklist.h"
#include "file/foldercache.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/loadscreen.h"
#include "net/sock.h"
#include "protocol/clientcomm.h"
#include "protocol/mapservices.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

bool serverIsLocal() {
    const MapServerAddress* a = commMapServerAddress();
    if (!a) return true;
    if (a->ip == htonl(INADDR_LOOPBACK)) return true;
    return a->ip == getLocalIp();
}

}  // namespace

void editInstallEnvironment() {
    EditEnvironment& env = editEnvironment();
    env.serverIsLocal = &serverIsLocal;
    env.popupsAllowed = [] { return g_noPopup == 0; };
    env.yesNo = &winMsgYesNo;
    env.debugMenuOpen = [] { return debugMenuState().root != nullptr; };
    env.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    env.rightClicked = [](int* x, int* y) {
        if (!inpEdge(INP_RCLICK)) return false;
        inpMousePosOfFrame(x, y);
        return true;
    };
    env.debugText = [](int x, int y, const char* text) { debugTextAdd(text, float(x), float(y)); };
    // Control and Shift change what a click selects and how a drag moves.
    env.modifierHeld = [](int which) { return inpLevel(which == 0 ? INP_CONTROL : INP_SHIFT) != 0; };
    // Looking, panning and zooming hold the mouse to the window.
    env.mouseCapture = &inpMouseCapture;
}

void editInstall() {
    editInstallEnvironment();
    editToolsInstall();
    editMenusInstall();
    editSearchInstall();
    editPromptInstall();

    // "load" and "import" show the open-file dialog on the dialog path; the choice becomes the
    // next dialog's start (no map is loaded by them).
    editUpdateSlots().openFileDialog = [](const char* path, const char* filter) {
        char chosen[kFileDialogPathMax + 1];
        std::snprintf(chosen, sizeof chosen, "%s", path ? path : "");
        for (char& c : chosen)
            if (c == '\\') c = '/';
        const std::string pairs = std::string("Maps") + '\0' + (filter && *filter ? filter : "*") + '\0' + '\0';
        if (!winFileDialog(chosen, pairs.c_str(), false)) return;
        EditState& s = editState();
        std::snprintf(s.dialogPath, sizeof s.dialogPath, "%s", chosen);
        for (char& c : s.dialogPath)
            if (c == '/') c = '\\';
    };
    // Pending file-change notices, processed at once so that a definition just written loads.
    editCmdHooks().reloadDefinitions = [] {
        if (FolderCacheUpdatesOn()) FolderCacheProcessChanges();
        FolderCacheDoCallbacks();
    };

    DevToolsServices tools = svcDevTools();
    tools.editorActive = &editIsEditing;
    tools.editUpdate = &editUpdate;
    svcSetDevTools(tools);

    MapLinkServices link{};
    link.editServerReplied = &editServerReplied;
    commSetMapServices(link);

    DevCmdServices dev = devCmdServices();
    dev.editAllowed = [] { return g_gameVars.canEdit != 0; };
    dev.enterEditor = [] { editConfirmNoLocalServer(1, 0); };
    devCmdSetServices(dev);

    WorldEditorServices world = worldSvcEditor();
    world.onTrackerClose = &editOnTrackerClose;
    worldSvcSetEditor(world);

    WorldReceiveServices receive = worldReceiveServices();
    // A world update empties the selection; a finished map load ends the wait.
    receive.editorWaiting = [](bool on) {
        if (on)
            editWaitForServer(1);
        else
            editServerReplied();
    };
    receive.editorMarkUnsaved = [] { editState().unsavedChanges = true; };
    worldSetReceiveServices(receive);

    CameraHooks cam = camHooks();
    cam.editorActive = &editIsEditing;
    camSetHooks(cam);

    LoadScreenUiHooks load = loadScreenUiHooks();
    load.editorRunning = &editIsEditing;
    loadScreenSetUiHooks(load);

    // The lists and panels: drawn while editing; a list under the mouse takes the select click
    // from the world pick; a panel under the mouse keeps it from the 3-D view.
    EditToolkitHooks toolkit = editToolkitHooks();
    toolkit.editorOn = &editIsEditing;
    toolkit.takeEditorClick = [] { editState().sel = 0; };
    toolkit.viewMouseOff = [] { editState().panelHasMouse = true; };
    toolkit.showAll = [] { return editState().showall != 0; };
    toolkit.clearActiveLayer = &editClearActiveLayer;
    toolkit.lookHeld = [] { return editState().look != 0; };
    toolkit.cameraDragging = [] {
        const EditState& s = editState();
        return s.look != 0 || s.pan != 0 || s.zoom != 0;
    };
    editToolkitSetHooks(toolkit);
}
