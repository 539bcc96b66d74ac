// The world editor's start-up install (called from the developer tools' registrar).
#pragma once

// The editor's outside world (clock, addresses, questions, the debug menu).
void editInstallEnvironment();
// The lower tables' members the world editor owns.
void editInstall();
