// Bases at start-up: the base definitions load with the character definitions; the object
// library files its "_base_" pieces here; a world update clears the held base and asks whether
// it has rooms; the rent notice reads the rent period; demos record and read the held base
// through its ".base" table; the binary image goes through the same table; the base editor
// installs its own (baseeditinstall.cpp), the developers' inventory lists theirs. The arena's game
// side installs its own (game commands, the kiosk request, the map link's clearing, its maps).
#include "app/services.h"
#include "app/subsystems.h"
#include "bases/arenainstall.h"
#include "bases/base.h"
#include "bases/basedefs.h"
#include "bases/baseedit.h"
#include "bases/basereceive.h"
#include "bases/devlists.h"
#include "bases/baseupkeep.h"
#include "bases/recipeinstall.h"
#include "character/loaddef.h"
#include "core/earray.h"
#include "protocol/gamecmdservices.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

void basesInstall() {
    parserBinSetBaseLayoutTable(ParseBase);
    arenaInstallHooks();
    recipeInstallHooks();
    devListsInstall();

    LoadDefHooks load = loaddef_Hooks();
    load.baseDataLoad = [] { baseLoadDefs(); };
    loaddef_SetHooks(load);

    WorldBaseServices world = worldSvcBases();
    world.registerPiece = &basePieceLibraryAdd;
    world.finishPieces = &basePieceLibraryFinish;
    worldSvcSetBases(world);

    WorldReceiveServices receive = worldReceiveServices();
    receive.baseClear = [] {
        baseExtraBasesDestroy();
        baseClear(&g_base);
    };
    receive.baseHasRooms = [] { return eaSize(&g_base.rooms) > 0; };
    worldSetReceiveServices(receive);

    GameCmdServices game = commGameCmdServices();
    game.baseRentPeriod = [] { return g_BaseUpkeep.iRentPeriodSeconds > 0 ? uint32_t(g_BaseUpkeep.iRentPeriodSeconds) : 0u; };
    commSetGameCmdServices(game);

    DemoServices demo = svcDemo();
    demo.baseTable = [] { return static_cast<const ParseTableRow*>(ParseBaseFile); };
    demo.baseRecord = [] { return eaSize(&g_base.rooms) ? static_cast<const void*>(&g_base) : nullptr; };
    demo.baseNumber = [] { return g_base.supergroupId; };
    demo.baseForRead = [] {
        baseClear(&g_base);
        StructInitFields(0, &g_base, ParseBase);
        return static_cast<void*>(&g_base);
    };
    demo.baseSetUp = &baseDemoSetUp;
    svcSetDemo(demo);

    baseReceiveInstall();
    baseEditInstall();
}

}  // namespace

extern "C" const bool vtrSubsystemBases = (appRegisterSubsystem("bases", 29, &basesInstall), true);
