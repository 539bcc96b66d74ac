// Inventory, enhancements and economy at start-up: the inventory and info windows' draw functions (the
// info window's portraits from the graphics frame's headshots) and the
// characters' hook that frees an enhancement's display record with its Boost, the store data and
// auction catalogue built with the game data, and the server's auction counts and histories.
#include "app/services.h"
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "economy/auctioncat.h"
#include "economy/infowin.h"
#include "economy/invtypes.h"
#include "economy/storedata.h"
#include "economy/uienhancement.h"
#include "entity/entity.h"
#include "graphics/portraits.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "ui/uiwindows.h"

namespace {

void economyInstall() {
    windowSetDrawFunction(kWindowInventory, &inventoryWindow);
    windowSetDrawFunction(kWindowRecipeInv, &recipeInventoryWindow);
    windowSetDrawFunction(kWindowInventEmpty, &inventEmptyWindow);
    windowSetDrawFunction(kInfoWindow, &infoWindow);
    // An entity's portrait is the side's cached headshot of its costume.
    InfoHooks info = infoHooks();
    info.portrait = [](Entity* e) { return e && e->costume ? seqGetHeadshotImage(e->costume, 0) : nullptr; };
    infoSetHooks(info);
    CharServices c = charServices();
    c.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;
    charSetServices(c);
    EconomyServices e = svcEconomy();
    e.loadStores = &load_Stores;
    e.auctionInitCatalog = &auctionInitCatalog;
    svcSetEconomy(e);
    commSetGameCmdHandler(SERVER_AUCTION_HISTORY, &auctionReceiveHistory);
    commSetGameCmdHandler(SERVER_AUCTION_ITEMSTATUS, &auctionReceiveItemStatus);
    commSetGameCmdHandler(SERVER_AUCTION_BATCH_ITEMSTATUS, &auctionReceiveBatchItemStatus);
    commSetGameCmdHandler(SERVER_AUCTION_LIST_ITEMSTATUS, &auctionReceiveListItemStatus);
}

}  // namespace

extern "C" const bool vtrSubsystemEconomy = (appRegisterSubsystem("economy", 25, &economyInstall), true);
