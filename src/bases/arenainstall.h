// The arena's start-up installs into the tables of the subsystems below it: the arena game
// commands, the navigation bar's arena text, the death window's and pet window's arena rules,
// the player menu's and chat's arena questions, the map link's clearing on connection, the
// definitions start-up's map load and the game commands' kiosk request.
#pragma once

// Each table is taken, the arena's members set, and put back; other members stay.
void arenaInstallHooks();
