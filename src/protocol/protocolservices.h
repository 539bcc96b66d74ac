// The shell's connection and front-end members that the protocol's links fill in: the map link,
// the login, the character-server link, the settings record and the auto-resume file.
#pragma once

// Installs them (main thread, at start-up); the members other owners installed stay. The
// subsystem's registrar (install.cpp) hands it to start-up.
void protocolInstallServices();
