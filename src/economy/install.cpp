// Inventory, enhancements and economy at start-up: the inventory and info windows' draw functions and the
// characters' hook that frees an enhancement's display record with its Boost, and the store data
// loaded with the game data.
#include "app/services.h"
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "economy/infowin.h"
#include "economy/invtypes.h"
#include "economy/storedata.h"
#include "economy/uienhancement.h"
#include "ui/uiwindows.h"

namespace {

void economyInstall() {
    windowSetDrawFunction(kWindowInventory, &inventoryWindow);
    windowSetDrawFunction(kWindowRecipeInv, &recipeInventoryWindow);
    windowSetDrawFunction(kWindowInventEmpty, &inventEmptyWindow);
    windowSetDrawFunction(kInfoWindow, &infoWindow);
    CharServices c = charServices();
    c.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;
    charSetServices(c);
    EconomyServices e = svcEconomy();
    e.loadStores = &load_Stores;
    svcSetEconomy(e);
}

}  // namespace

extern "C" const bool vtrSubsystemEconomy = (appRegisterSubsystem("economy", 25, &economyInstall), true);
