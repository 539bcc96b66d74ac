// The entities in demos: the lines the entity update writes while a demo is recorded (names,
// removals, positions, moves, hit points, costumes, effects), and the entity side of the
// shell's demo services that the recorder reads and playback drives (ids, moves, effects, hit
// points, the entities playback makes, places and frees). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Entity;
struct NetFx;

// ---- Recording: each writes only while a demo is recorded.

bool entDemoRecording();
void entDemoRecordCreate(Entity* e);      // "NEW" with its name
void entDemoRecordDelete(int serverId);   // "DEL": the entity of that id went
void entDemoRecordHp(Entity* e);
// The move by its index in the entity's sequencer, and the number written beside it.
void entDemoRecordMove(Entity* e, int move, int number);
void entDemoRecordPlace(Entity* e);  // "POS" and "PYR" from what the server sent
void entDemoRecordCostume(Entity* e);
void entDemoRecordNetFx(Entity* e, const NetFx* fx);
void entDemoRecordSky(float weight, int sky1, int sky2);
// "EntRagdoll": the bone count, the two clocks and the n x 3 codes as one word of 8 hexadecimal
// digits each, as playback reads them.
std::string entDemoRagdollLine(int n, uint32_t absTime, uint32_t interpTime, const int32_t* codes);
void entDemoRecordRagdoll(Entity* e, int n, uint32_t absTime, uint32_t interpTime, const int32_t* codes);

// ---- The shell's state the entity code reads.

int entGameState();        // the frame loop's game state
bool entInGameMenu();      // the game view is the current menu
bool entLocalMapServer();  // connected to a map server on this machine
bool entDemoDriven(const Entity* e);  // made and moved by demo playback

// Fills the entity members of the shell's demo services (start-up).
void entDemoInstall();
