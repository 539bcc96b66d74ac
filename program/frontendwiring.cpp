// Start-up wiring of the front end and the HUD to the subsystems beside them: what the tear-down
// back to the login screen resets in sound and chat, what the pet commands ask of chat, and the
// NPC definitions' names the plates fall back on, and the entity's and the map's facts that
// colour their names; the options the economy windows set.
#include "app/cmdcontrol.h"
#include "app/subsystems.h"
#include "costume/npcdef.h"
#include "economy/econhooks.h"
#include "entity/entity.h"
#include "frontend/useroptions.h"
#include "frontend/quit.h"
#include "hud/hudhooks.h"
#include "hud/pets.h"
#include "hud/plates.h"
#include "program/powerinfowiring.h"
#include "social/chatroute.h"
#include "social/groupwindow.h"
#include "social/titles.h"
#include "social/chatmodel.h"
#include "sound/sndambient.h"
#include "sound/sound.h"

namespace {

void frontendWiringInstall() {
    QuitResetHooks hooks = quitResetHooks();
    // The login scene replaces the world: the ambient walk starts over on the sound thread.
    hooks.sceneChangedForSound = &sndAmbientWorldChanged;
    hooks.soundStopAll = &sndStopAll;
    hooks.chatReset = &chatReset;
    hooks.groupEditReset = &groupEditReset;
    quitSetResetHooks(hooks);

    // Pet renames are checked like every other name the player types.
    HudHooks hud = hudHooks();
    hud.nameValidate = &nameValidateLimited;
    hudSetHooks(hud);
    // Chat keeps pet speech from the player's own pets.
    ChatRouteHooks route = chatRouteHooks();
    route.isPet = [](int serverId) {
        for (int i = 0; i < petListCount(); ++i)
            if (petListEntry(i)->serverId == serverId) return true;
        return false;
    };
    chatSetRouteHooks(route);
    powerInfoWiringInstall();
    // The economy windows' filters and prompts are user options the server keeps.
    EconomyHooks econ = economyHooks();
    econ.optionSet = [](int id, int value) { optionSet(id, value, true); };
    economySetHooks(econ);

    // Plates and the target window name a nameless NPC by its definition.
    PlateHooks plates = plateHooks();
    plates.npcDisplayName = [](int npcIndex) {
        const NPCDef* def = npcDefFromIndex(npcIndex);
        return def ? def->displayName : nullptr;
    };
    // A foe critter the server marked with its third vision value is named in yellow tones.
    plates.foeInYellow = [](const Entity* e) { return e && e->allyExtra != 0; };
    plates.pvpMap = [] { return g_serverTimeValues.pvpmap != 0; };
    plateSetHooks(plates);
}

}  // namespace

extern "C" const bool vtrSubsystemFrontendWiring =
    (appRegisterSubsystem("frontend wiring", 24, &frontendWiringInstall), true);
