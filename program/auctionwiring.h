// The auction house window's reach into the front end and the HUD.
#pragma once

// Installs the field clearing at the return to the login screen, the event-queue check of the
// remote auction commands and the tray drag the window takes drops from.
void auctionWiringInstall();
