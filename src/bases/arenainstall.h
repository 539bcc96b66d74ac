// The arena's start-up installs into the tables of the subsystems it builds on: the arena game
// commands, the game commands' kiosk request and event question, the map link's clearing on
// connection, the definitions start-up's map load and the world click's gift rule. The tables of
// the HUD and of chat, which the arena does not build on, are filled by the program's wiring
// (program/arenawiring.h).
#pragma once

// Each table is taken, the arena's members set, and put back; other members stay.
void arenaInstallHooks();
