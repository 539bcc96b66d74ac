// The server connections install their shell services when the program starts.
#include "app/subsystems.h"
#include "protocol/protocolservices.h"

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemProtocol =
    (appRegisterSubsystem("protocol", 7, &protocolInstallServices), true);
