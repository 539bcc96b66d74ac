// Inventory, enhancements and economy at start-up: the inventory and info windows' draw functions (the
// info window's portraits from the graphics frame's headshots) and the characters' hook that frees an
// enhancement's display record with its Boost, formatted text's recipe and enhancement images, the
// store data and auction catalogue built with the game data, and the server's auction counts and
// histories; the auction house window (113) and its console check; the enhancement (35),
// inspiration (12), converter (126), badge (36) and costume slot (34) windows; the enhancement
// icons every window draws through the hook; the salvage (53) and personal storage (83)
// windows with the server's open and use-now questions and the storage object's position; the
// recipe (81), incarnate (108), concept (54) and invention (56) windows; the enhancement
// management screen (menu 12) and the server's combine answers; the level-up power choice (menu 9)
// and slot placement (menu 11) screens; the respecification (menu 16) with the server's open
// and answer and the map link's reset; the trade (19) and store (27) windows; the opened
// pack's cards (125) and the reward choice (37).
#include "app/services.h"
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/standin.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/badgewin.h"
#include "economy/cardpack.h"
#include "economy/conceptinv.h"
#include "economy/costumeselect.h"
#include "economy/econhooks.h"
#include "economy/econdraw.h"
#include "economy/enhcombine.h"
#include "economy/enhconvert.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "economy/enhwindow.h"
#include "economy/incarnatewin.h"
#include "economy/infowin.h"
#include "economy/insptray.h"
#include "economy/inventwin.h"
#include "economy/invtypes.h"
#include "economy/levelpower.h"
#include "economy/levelspec.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "economy/recipewin.h"
#include "economy/respec.h"
#include "economy/rewardchoice.h"
#include "economy/salvagewin.h"
#include "economy/storedata.h"
#include "economy/storedsalvage.h"
#include "economy/trade.h"
#include "economy/uienhancement.h"
#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "font/smf.h"
#include "graphics/portraits.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"
#include "widgets/uiworldclick.h"

namespace {

// Formatted text's "rec:" images and enhancement-kind "pow:" images.
const DetailRecipe* recipeNamed(const char* name) {
    return name && VTR_HOOK_INSTALLED(economyHooks(), recipeFind) ? economyHooks().recipeFind(name) : nullptr;
}

void drawTextRecipe(const char* name, float x, float y, float z, float scale, uint32_t) {
    if (const DetailRecipe* recipe = recipeNamed(name))
        drawRecipeIcon(true, recipe, recipe->level, x, y, z, scale, 0, false);
}

// The text names the power with an optional level after a last dot; the record lives for the
// draw alone, so it shows no tooltip.
void drawTextEnhancement(const char* text, float x, float y, float z, float scale, uint32_t colour) {
    int level = 0;
    const BasePower* def = powerdict_GetBasePowerByString(text, &level);
    if (!def || !def->pchFullName) return;
    uiEnhancement* record = uiEnhancementCreate(def->pchFullName, level);
    uiEnhancementSetColor(record, colour);
    uiEnhancementDraw(record, x, y, z, scale, scale, kToolTipGameMenu, 0, false, false, 0);
    uiEnhancementFree(&record);
}

// The salvage windows learn of inventory changes through the inventories' flags.
int salvageWindowDraw() {
    GenericInvFlags& flags = genericinv_Flags();
    if (flags.salvageChanged) salvageWindowSetDirty();
    flags.salvageChanged = false;
    return salvageWindow();
}

int storedSalvageWindowDraw() {
    GenericInvFlags& flags = genericinv_Flags();
    if (flags.storageChanged) personalStorageSetDirty();
    flags.storageChanged = false;
    return personalStorageWindow();
}

bool playerHoldsSalvage(const char* name) {
    const Character* c = econCharacter();
    const GenericInvItem* item = c && name ? character_FindInventoryItemByName(c, kInventoryType_Salvage, name) : nullptr;
    return item && item->amount > 0;
}

void economyInstall() {
    windowSetDrawFunction(kWindowInventory, &inventoryWindow);
    windowSetDrawFunction(kWindowRecipeInv, &recipeInventoryWindow);
    windowSetDrawFunction(kWindowInventEmpty, &inventEmptyWindow);
    windowSetDrawFunction(kInfoWindow, &infoWindow);
    windowSetDrawFunction(kAuctionWindow, &auctionWindow);
    windowSetDrawFunction(kCostumeSelectWindow, &costumeSelectWindow);
    windowSetDrawFunction(kEnhWindow, &enhancementWindow);
    windowSetDrawFunction(kInspTrayWindow, &inspirationWindow);
    windowSetDrawFunction(kEnhConverterWindow, &convertEnhancementWindow);
    windowSetDrawFunction(kBadgeWindow, &badgeWindow);
    windowSetDrawFunction(kSalvageWindow, &salvageWindowDraw);
    windowSetDrawFunction(kStoredSalvageWindow, &storedSalvageWindowDraw);
    EconomyHooks hooks = economyHooks();
    hooks.drawEnhancement = &drawEnhancement;
    hooks.couponInUse = &recipeUseCoupon;
    hooks.awayFromStation = &recipeAwayFromStation;
    economySetHooks(hooks);
    GameCmdServices game = commGameCmdServices();
    game.salvageUseStatus = &salvageImmediateUseStatus;
    game.salvageFind = [](const char* name) -> const void* { return salvageFindByName(name); };
    game.salvageOpenConfirm = [](const void* s) { salvageOpenConfirm(static_cast<const Salvage*>(s)); };
    game.combineResult = [](int which, int success) { combineSpecReceiveResult(which, success); };
    game.preparePowerSelection = &levelPowerPrepare;
    game.respecTooLow = &respecTooLowCheck;
    game.respecOpened = &respecOpened;
    // A badge earned: the badge window draws every row again.
    game.badgeDisplayRefresh = [] { badgeWindowState()->redrawAll = true; };
    commSetGameCmdServices(game);
    MapLinkServices link = commMapServices();
    link.respecClear = [] { respecClear(false); };
    commSetMapServices(link);
    // Every menu switch drops the slot placements; the slot screen then counts its slots again
    // when it is next drawn, so a switch never leaves placements lost but still counted.
    UiEconomyHooks menus = uiEconomyHooks();
    menus.levelSpecClearSlotChoices = [] {
        levelSpecClearSlotChoices();
        levelSpecPrepare();
    };
    uiSetEconomyHooks(menus);
    WorldClickHooks click = worldClickHooks();
    click.rememberStorage = &personalStorageRemember;
    worldClickSetHooks(click);
    WindowHooks windows = windowHooks();
    windows.hasSalvage = &playerHoldsSalvage;
    windows.inspirationKeepAnchor = &inspWindowKeepAnchor;
    windowSetHooks(windows);
    menuSetHandler(MENU_COMBINE_SPEC, &combineSpecMenu);
    menuSetHandler(MENU_LEVEL_POWER, &levelPowerMenu);
    menuSetHandler(MENU_LEVEL_SPEC, &levelSpecMenu);
    menuSetHandler(MENU_RESPEC, &respecMenu);
    windowSetDrawFunction(kRecipeWindow, &recipesWindow);
    windowSetDrawFunction(kIncarnateWindow, &incarnateWindow);
    windowSetDrawFunction(kWindowConceptInv, &conceptInventoryWindow);
    windowSetDrawFunction(kWindowInvent, &inventWindow);
    // A recipe or salvage slot changed: the recipe window rebuilds, the incarnate tree lays out.
    GenericInvServices inv = genericinv_Services();
    inv.incarnateTreeChanged = [] {
        recipeWindowRefresh();
        incarnateTreeStale();
    };
    genericinv_SetServices(inv);

    CharNetServices grid = charNetServices();
    grid.inspirationsRefresh = &inspTrayRefresh;
    grid.inspirationChanged = &inspTrayChanged;
    charNetSetServices(grid);
    EntPlayerFullServices full = entPlayerFullServices();
    full.inspirationRows = &inspWindowSetRows;
    entPlayerFullSetServices(full);
    PlayerCmdServices p = commPlayerCmdServices();
    p.remoteAuctionUnavailable = &auctionRemoteUnavailable;
    p.personalStorageOpen = [] { personalStorageOpen(false, nullptr); };
    // The inspiration commands: by row and column, or found by name; slots outside the grid and
    // names it lacks do nothing.
    p.inspExec = [](int row, int column) { inspUseSlot(econCharacter(), column, row); };
    p.inspExecName = [](const char* name) {
        int column = 0, row = 0;
        if (inspFindByName(econCharacter(), name, &column, &row)) inspUseSlot(econCharacter(), column, row);
    };
    p.inspDelete = [](const char* name) {
        int column = 0, row = 0;
        if (inspFindByName(econCharacter(), name, &column, &row)) inspDelete(column, row);
    };
    p.inspCombine = &inspCombine;
    commSetPlayerCmdServices(p);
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
    SmfImageHooks smf = smfImageHooks();
    smf.recipeExists = [](const char* name) { return recipeNamed(name) != nullptr; };
    smf.drawRecipe = &drawTextRecipe;
    smf.drawEnhancement = &drawTextEnhancement;
    smfSetImageHooks(smf);
    commSetGameCmdHandler(SERVER_AUCTION_HISTORY, &auctionReceiveHistory);
    commSetGameCmdHandler(SERVER_VALIDATE_RESPEC, &respecReceiveResult);
    commSetGameCmdHandler(SERVER_COSTUME_CHANGE_EMOTE_LIST, &costumeSelectReceiveNames);
    commSetGameCmdHandler(SERVER_CONVERT_ENHANCEMENT_RESULT, &enhConverterReceiveResult);
    commSetGameCmdHandler(SERVER_AUCTION_ITEMSTATUS, &auctionReceiveItemStatus);
    commSetGameCmdHandler(SERVER_AUCTION_BATCH_ITEMSTATUS, &auctionReceiveBatchItemStatus);
    commSetGameCmdHandler(SERVER_AUCTION_LIST_ITEMSTATUS, &auctionReceiveListItemStatus);
    tradeStoreInstall();
    // The opened pack's cards (window 125, the card file at start-up) and the reward choice (37).
    cardPackInstall();
    rewardChoiceInstall();
}

}  // namespace

extern "C" const bool vtrSubsystemEconomy = (appRegisterSubsystem("economy", 25, &economyInstall), true);
