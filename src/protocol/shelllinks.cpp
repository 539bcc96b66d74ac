// What the shell's pop-up help and key-mapping page send, and the map server's pop-up help
// commands that reach them.
#include "protocol/shelllinks.h"

#include "app/keymap.h"
#include "app/pophelp.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playersettings.h"

void protocolInstallShellLinks() {
    PopHelpServices pop = popHelpServices();
    pop.sendState = &commSendPopHelpState;
    pop.sendLatest = &commSendPopHelpLatest;
    popHelpSetServices(pop);

    KeymapServices keymap = keymapServices();
    keymap.sendKeyProfile = &uiNet_sendKeyprofile;
    keymap.sendKeyBindClear = &uiNet_sendKeybindClear;
    keymapSetServices(keymap);

    GameCmdServices game = commGameCmdServices();
    game.popHelpTrigger = [](const char* tag) { popHelpTrigger(tag); };
    game.popHelpActivate = [](uint32_t entry) { popHelpActivate(int(entry)); };  // above 1,023: ignored
    commSetGameCmdServices(game);
    commSetGameCmdHandler(SERVER_SEND_POP_HELP_RESET, [](Packet*, int) { receivePopHelpReset(); });
}
