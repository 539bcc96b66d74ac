// The server connections install their shell services and their game-command handlers when
// the program starts.
#include "app/subsystems.h"
#include "protocol/gamecmds.h"
#include "protocol/protocolservices.h"
#include "protocol/shelllinks.h"

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemProtocol =
    (appRegisterSubsystem("protocol", 7, &protocolInstallServices),
     appRegisterSubsystem("protocol handlers", 7, &gameCmdsInstall),
     appRegisterSubsystem("protocol shell links", 7, &protocolInstallShellLinks), true);
