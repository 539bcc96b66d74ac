// The program's installs, in the order it makes them: the shell's own services first, then the
// subsystems registered above it, then the command tables' services.
#include "app/subsystems.h"

#include "app/clienterror.h"
#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "app/cmdgame.h"
#include "app/demo.h"
#include "app/entry.h"
#include "app/keybind.h"
#include "app/keymap.h"
#include "app/launcher.h"
#include "app/mainloop.h"
#include "app/pophelp.h"
#include "app/serverdebug.h"
#include "core/standin.h"
#include "app/steam.h"
#include "app/winmsg.h"
#include "textparser/textparser.h"

void appInstallProgram() {
    // From here on, a stand-in the program calls says what is missing.
    standInReportsStart();
    winMsgInstallDialogs();
    // The frame loop; the demo commands and playback's and the recorder's steps of the frame;
    // the launcher's pipe for "-lwc"; the default key profiles.
    mainLoopInstall();
    demoInstall();
    lwcInstall();
    steamInstallMessageHooks();
    keybindSetDefaultsLoader(&keybindLoadProfileSet);
    clientErrorInstallHandlers();
    parserInstallHooks();
    appInstallSubsystems();
    // Start-up runs these again around cmdGameInit; each only sets what it sets.
    cmdControlInstall();
    cmdGameInstallShellServices();
    popHelpInstall();
    cmdDebugInstall();
    keymapInstall();
    clientInstallShellMembers();
}
