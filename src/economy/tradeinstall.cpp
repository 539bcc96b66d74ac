// The trade and the store at start-up: their windows' draw functions, the server's trade and
// store commands, the inventories' and the grid's reports of items leaving an offer, the shell's
// cancel when the game view is left, and the store record's start-up steps.
#include "app/services.h"
#include "character/charnet.h"
#include "character/genericinv.h"
#include "economy/econdraw.h"
#include "economy/store.h"
#include "economy/trade.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

void tradeStoreInstall() {
    windowSetDrawFunction(kTradeWindow, &tradeWindow);
    windowSetDrawFunction(kStoreWindow, &storeWindow);
    GameCmdServices game = commGameCmdServices();
    game.tradeInit = &tradeBegin;
    // The command's text reaches chat through the protocol's handler.
    game.tradeCancelled = [] { tradeCancelled(nullptr); };
    game.tradeClose = &tradeFinished;
    game.storeOpen = &storeOpen;
    game.storeClose = &storeClose;
    commSetGameCmdServices(game);
    // A refused update leaves its bits unread: the rest of the packet cannot be trusted.
    commSetGameCmdHandler(SERVER_TRADE_UPDATE, [](Packet* packet, int) {
        if (!tradeReceiveUpdate(packet)) gcmdStopReading(packet, "the trade update");
    });
    GenericInvServices inv = genericinv_Services();
    inv.tradeClampSalvage = &tradeSalvageChanged;
    inv.tradeClampRecipe = &tradeRecipeChanged;
    genericinv_SetServices(inv);
    CharNetServices grid = charNetServices();
    grid.tradeInspirationRemoved = &tradeRemoveInspiration;
    charNetSetServices(grid);
    UiEconomyHooks ui = uiEconomyHooks();
    ui.sendTradeCancel = &uiNet_sendTradeCancel;
    uiSetEconomyHooks(ui);
    EconomyServices e = svcEconomy();
    e.clearStoreCache = &storeClearCache;
    e.setItemDataLoaded = &storeSetItemDataLoaded;
    svcSetEconomy(e);
}
