// Start-up wiring of the entity subsystem: what the map link and the shell call.
#pragma once

// Installs the entity reader into the map link's services and the entity members of the
// shell's services. Once, on the main thread, before the first map connection.
void entInstall();

// The appearance components, the rare block, power customisation and supergroups; entInstall
// runs it.
void entLookInstall();

// Teams, target relations, picking, trays and power commands; entInstall runs it.
void entTargetInstall();
// The client data load, game start and map moves, and doors; entInstall runs it.
void entGameStartInstall();
// What the map server's game commands ask of the player entity and its records (its groups,
// friends, reward tokens, side); entInstall runs it.
void entGameCmdInstall();
