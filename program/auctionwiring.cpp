// Start-up wiring of the auction house window to the front end and the HUD: its text fields
// emptied with the rest of the game's state on the way back to the login screen, the event
// queue that keeps the remote auction commands away, and the tray drag dropped on the window.
#include "program/auctionwiring.h"

#include "app/subsystems.h"

#include "economy/auctionhouse.h"
#include "economy/econhooks.h"
#include "frontend/quit.h"
#include "hud/eventqueue.h"
#include "hud/traywindow.h"

void auctionWiringInstall() {
    QuitResetHooks q = quitResetHooks();
    q.auctionFieldsClear = &auctionClearFields;
    quitSetResetHooks(q);
    EconomyHooks e = economyHooks();
    e.eventQueueState = [] {
        const EventQueueState& s = eventQueue();
        return s.queued || s.waitingToStart || s.readyInProgress ? 1 : 0;
    };
    e.trayDragged = []() -> const TrayObj* { return trayDrag().dragging ? &trayDrag().obj : nullptr; };
    e.trayDragEnd = &trayObjClearDrag;
    economySetHooks(e);
}

extern "C" const bool vtrSubsystemAuctionWiring =
    (appRegisterSubsystem("auction wiring", 25, &auctionWiringInstall), true);
