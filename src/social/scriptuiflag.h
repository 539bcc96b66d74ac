// Where the zone event's panel shows: attached under the compass or detached in its own window.
#pragma once

struct Packet;

void scriptUiSetDetached(int detached);
bool scriptUiDetached();
// The map server's detach command (one bit after the command id).
void receiveDetachScriptUi(Packet* packet, int command);
// The game command's handler and the console command's case.
void scriptUiFlagInstall();
