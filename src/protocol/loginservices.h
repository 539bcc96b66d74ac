// The shell's connection and front-end members that the login, the character-server link, the
// settings record and the auto-resume file fill in.
#pragma once

// Installs them (main thread, at start-up); the members other owners installed stay.
void loginInstallServices();
