// The handlers of the map server's game commands for text, dialogs, offers, combat lines,
// script widgets, groups, contacts, prompts, levels, travel, floaters, sound, map, cutscenes,
// the client state, window colours and the economy windows, installed into the game-command
// loop together.
#pragma once

// Installs every handler of these commands; the program runs it at start-up.
void gameCmdsInstall();

// The handlers' state back to a fresh process (tests).
void gameCmdsResetForTests();
