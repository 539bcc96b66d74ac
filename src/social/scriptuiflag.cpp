// The script panel's detach flag and its three setters.
#include "social/scriptuiflag.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"

namespace {
constexpr int kScriptWindowCommand = 548;
}

// The flag is the shell's game variable, so the console row writes it too; the readers in the
// HUD take any nonzero value as detached.
void scriptUiSetDetached(int detached) { g_gameVars.scriptWindow = detached ? 1 : 0; }
bool scriptUiDetached() { return g_gameVars.scriptWindow != 0; }

void receiveDetachScriptUi(Packet* packet, int) { scriptUiSetDetached(int(pktGetBits(packet, 1))); }

void scriptUiFlagInstall() {
    commSetGameCmdHandler(SERVER_DETACH_SCRIPT_UI, &receiveDetachScriptUi);
    cmdGameSetHandler(kScriptWindowCommand, [](Cmd*, CmdContext*) { scriptUiSetDetached(g_gameVars.scriptWindow); });
}
