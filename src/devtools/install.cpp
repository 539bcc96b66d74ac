// The developer tools' start-up install: the overlay passes into the graphics frame, the debug
// menu into the map link, the interface, the console and the text-on-texture editor, the entity
// debug readers into the entity update, and the debug power's game command.
#include "devtools/install.h"

#include "app/cmddebug.h"
#include "app/subsystems.h"
#include "devtools/debugmenu.h"
#include "devtools/editcolour.h"
#include "devtools/editinstall.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugview.h"
#include "devtools/missioninstall.h"
#include "devtools/perfinfo.h"
#include "devtools/tkinstall.h"
#include "devtools/twmenu.h"
#include "devtools/viewersinstall.h"
#include "entity/entservices.h"
#include "graphics/gfxframe.h"
#include "graphics/groupextras.h"
#include "graphics/groupweld.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "ui/uihooks.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

// Only the trackers already open: the world is not opened for this.
void discardColors(DefTracker* t) {
    groupTrackerDiscardColors(t);
    for (int i = 0; t->entries && i < t->count; ++i) discardColors(&t->entries[i]);
}

// "recalclights" drops every tracker's vertex colours, which the drawing relights as it meets
// them; "recalcwelds" first merges the interiors' small models again, whose pieces the old
// colours no longer match.
void worldRecalc(bool welds) {
    GroupInfo* world = groupWorldInfo();
    if (welds) {
        groupFreeWelds();
        groupWeldInteriors();
    }
    for (int i = 0; world && i < world->refCount; ++i)
        if (DefTracker* ref = world->refs[i]) discardColors(ref);
}

}  // namespace

void devtoolsInstall() {
    GfxUpperHooks& frame = gfxUpperHooks();
    frame.debugOverlay2D = &displayDebugUI;
    frame.debugOverlay3D = &displayDebug3D;

    MapLinkServices link{};
    link.debugMenuLoad = &debugMenuLoad;
    commSetMapServices(link);

    DevCmdServices dev = devCmdServices();
    dev.reloadEntDebugMenus = [] { debugMenuReloadFile(true); };
    dev.worldRecalc = &worldRecalc;
    devCmdSetServices(dev);

    UiDevHooks ui = uiDevHooks();
    ui.debugMenuOpen = [] { return debugMenuState().root != nullptr; };
    ui.debugMenuOwnsMouse = &debugMenuIsActive;
    uiSetDevHooks(ui);

    EntDevServices ent = entSvcDev();
    ent.debugReceiveEntity = &entDebugReceiveEntity;
    ent.debugReceiveButtons = &entDebugReceiveButtons;
    entSvcSetDev(ent);

    commSetGameCmdHandler(SERVER_SETDEBUGPOWER, &entDebugReceivePower);

    editInstall();
    editorToolkitInstall();
    editColourInstall();
    texWordMenuInstall();
    perfStatsInstall();
    missionToolsInstall();
    entDebugDisplaysInstall();
    devViewersInstall();
}

extern "C" const bool vtrSubsystemDevtools = (appRegisterSubsystem("devtools", 30, &devtoolsInstall), true);
