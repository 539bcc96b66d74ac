// Start-up of the zone map, its fog and the map select window: their server commands, their
// console commands and what the world, the frame loop and the server handlers call of them.

#include "hud/mapfog.h"
#include "hud/mapselect.h"
#include "hud/mapwindow.h"
#include "hud/waypoints.h"
#include "hud/zonemap.h"
#include "app/cmddebug.h"
#include "app/services.h"
#include "entity/initclient.h"
#include "protocol/gamecmdservices.h"
#include "ui/uihooks.h"
#include "world/maploader.h"
#include "world/worldreceive.h"

namespace {

// The map left behind: its waypoints, markers and landmarks.
void resetMap() {
    compassFreeMissionWaypoints();
    automapRemoveLocationMarkers(-1);
    automapClearStaticIcons();
}

}  // namespace

void zoneMapNavigationInstall() {
    zoneMapInstall();
    mapSelectInstall();
    mapWindowInstall();
    GameCmdServices g = commGameCmdServices();
    g.staticMapFog = &automapFogApplyStatic;
    g.visitedMapApply = &automapFogApplyRecord;
    g.visitedMapSave = &automapFogSave;
    commSetGameCmdServices(g);
    WorldReceiveServices w = worldReceiveServices();
    w.automapSetup = &automapSetupForMap;
    w.automapRemoveIcons = [] { automapRemoveLocationMarkers(-1); };
    worldSetReceiveServices(w);
    // Map pictures being binned are prepared like a map under test.
    AutomapWorldHooks world = automapWorldHooks();
    world.preparingMapImages = &groupMapImagesBinning;
    automapSetWorldHooks(world);
    UiHudHooks ui = uiHudHooks();
    ui.mapFogUpdate = &automapFogUpdate;
    uiSetHudHooks(ui);
    HudServices h = svcHud();
    h.loadMapDefs = &automap_loadMapDefs;
    svcSetHud(h);
    GameStartServices start = gameStartServices();
    start.hudResetMap = &resetMap;
    start.optionsKnown = &mapOptionRevisionUpgrade;
    gameStartSetServices(start);
    DevCmdServices dev = devCmdServices();
    dev.mapReload = &automapRebuildStaticIcons;
    dev.mapResetSeparation = &automapResetSeps;
    devCmdSetServices(dev);
}
