// The installed service tables of the entity and character subsystems' neighbours.
#include "entity/entservices.h"

#include "entity/entclientsvc.h"
#include "entity/entlooksvc.h"
#include "entity/enttargetsvc.h"

namespace {

// Keeps one table of function pointers per neighbouring subsystem, so entity code can call upward
// without depending on its owners. Setters overwrite a table, getters hand out a reference to it,
// and entSvcResetAll empties them all. Nothing here locks or checks for null; that is left to the
// callers.
EntCostumeServices g_costume;
EntWorldServices g_world;
EntMovementServices g_movement;
EntAnimationServices g_animation;
EntCharacterServices g_character;
EntGraphicsServices g_graphics;
EntHudServices g_hud;
EntChatServices g_chat;
EntMissionServices g_mission;
EntDevServices g_dev;

}  // namespace

// Assignment replaces the whole table without merging: installing one with a single member filled
// sets the others back to null.
void entSvcSetCostume(const EntCostumeServices& t) { g_costume = t; }
void entSvcSetWorld(const EntWorldServices& t) { g_world = t; }
void entSvcSetMovement(const EntMovementServices& t) { g_movement = t; }
void entSvcSetAnimation(const EntAnimationServices& t) { g_animation = t; }
void entSvcSetCharacter(const EntCharacterServices& t) { g_character = t; }
void entSvcSetGraphics(const EntGraphicsServices& t) { g_graphics = t; }
void entSvcSetHud(const EntHudServices& t) { g_hud = t; }
void entSvcSetChat(const EntChatServices& t) { g_chat = t; }
void entSvcSetMission(const EntMissionServices& t) { g_mission = t; }
void entSvcSetDev(const EntDevServices& t) { g_dev = t; }

void entSvcResetAll() {
    g_costume = {};
    g_world = {};
    g_movement = {};
    g_animation = {};
    g_character = {};
    g_graphics = {};
    g_hud = {};
    g_chat = {};
    g_mission = {};
    g_dev = {};
    // The client, look and target tables are kept elsewhere and need their own resets.
    entSvcResetClient();
    entLookResetAll();
    entSvcResetTarget();
}

// The reference stays valid across installs and resets, and shows whatever table is current at the
// time of the call.
const EntCostumeServices& entSvcCostume() { return g_costume; }
const EntWorldServices& entSvcWorld() { return g_world; }
const EntMovementServices& entSvcMovement() { return g_movement; }
const EntAnimationServices& entSvcAnimation() { return g_animation; }
const EntCharacterServices& entSvcCharacter() { return g_character; }
const EntGraphicsServices& entSvcGraphics() { return g_graphics; }
const EntHudServices& entSvcHud() { return g_hud; }
const EntChatServices& entSvcChat() { return g_chat; }
const EntMissionServices& entSvcMission() { return g_mission; }
const EntDevServices& entSvcDev() { return g_dev; }
