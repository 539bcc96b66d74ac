// The entity code's members of the shell's entity services: the player's side and health for
// the keyboard lights, its launcher stage, where its logout ends and the wait for it, and the
// table's counts by kind. Main thread only.
#pragma once

// Fills the members (start-up).
void entShellInstall();
