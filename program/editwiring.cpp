// Start-up wiring of the world editor to the front end: quitting to the login screen leaves
// edit mode without moving the player.
#include "app/subsystems.h"
#include "devtools/editstate.h"
#include "frontend/quit.h"

namespace {

void editWiringInstall() {
    QuitResetHooks q = quitResetHooks();
    q.editorLeave = [] { editConfirmNoLocalServer(0, 0); };
    quitSetResetHooks(q);
}

}  // namespace

extern "C" const bool vtrSubsystemEditWiring = (appRegisterSubsystem("edit wiring", 30, &editWiringInstall), true);
