// The entity code's members of the shell's entity services.
#include "entity/entshell.h"

#include <algorithm>

#include "app/services.h"
#include "character/character.h"
#include "core/stringutil.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/randomchar.h"

namespace {

// Maps an entity kind to its row in the live and fading counts. Several kinds share the NPC row,
// and -1 marks a kind that countKinds leaves out, so a new kind stays uncounted until it gets a
// case here.
int countRow(int kind) {
    switch (kind) {
        case kEntKindPlayer: return kEntCountPlayers;
        case kEntKindCritter: return kEntCountCritters;
        case 1:
        case kEntKindCharacter:
        case kEntKindByTypeName: return kEntCountNpcs;
        case kEntKindNoCollide6: return kEntCountCars;
        case kEntKindNoCollide8: return kEntCountDoors;
        default: return -1;
    }
}

}  // namespace

void entShellInstall() {
    // Works on a copy of the current table and puts the whole back at the end, so members set by
    // other owners survive.
    EntityServices shell = svcEntities();
    shell.playerLights = [](PlayerLightsInfo* out) {
        const Entity* e = entPlayerPtr();
        // A false answer leaves *out as the caller had it; the struct is reset only once the
        // player record is known to exist.
        if (!e || !e->pl) return false;
        *out = PlayerLightsInfo{};
        out->sideClass = e->pl->roreduzaroProgress;
        out->sideFlag = e->pl->playerType != 0;
        out->subSide = e->pl->playerSubtype;
        // Without a character the side fields still go out, while hasCharacter and the hit points
        // keep their defaults.
        if (const Character* c = e->pchar) {
            out->hasCharacter = true;
            out->hitPoints = c->attrCur.fHitPoints;
            out->maxHitPoints = c->attrMax.fHitPoints;
        }
        return true;
    };
    shell.playerLauncherStage = [](LauncherPlayerIds* out) {
        const Entity* e = entOwnPlayer();
        if (!e || !e->pl) return false;
        out->dbId = e->dbId;
        out->uniqueId = uint32_t(e->uniqueId);
        out->stage = e->pl->launcherStage;
        return true;
    };
    shell.setPlayerLauncherStage = [](int stage) {
        // Only the low three bits are kept, so the stage stays within 0 to 7: 9 is stored as 1.
        if (Entity* e = entOwnPlayer(); e && e->pl) e->pl->launcherStage = stage & 7;
    };
    shell.quitTarget = [] {
        const Entity* e = entOwnPlayer();
        return e && e->pl ? e->pl->logoutMode : 0;
    };
    shell.setQuitTarget = [](int target) {
        if (Entity* e = entOwnPlayer(); e && e->pl) e->pl->logoutMode = target;
    };
    shell.logoutWait = [](LogoutWait* out) {
        const Entity* e = entPlayerPtr();
        if (!e) return false;
        out->timer = int(e->logoutTimer);
        out->kind = e->pl ? e->pl->logoutMode : 0;
        // The server's kick time is the disconnect the leaving-mission countdown names.
        out->disconnectAt = dooranim_KickTime();
        return true;
    };
    shell.setLogoutTimer = [](int timer) {
        Entity* e = entPlayerPtr();
        if (!e) return;
        e->logoutTimer = float(std::max(timer, 0));
        // Zero or less ends the wait: the timer is stored as 0 and the flag cleared. A positive
        // value leaves the flag as it is.
        if (timer <= 0) e->entFlags &= ~kEntFlagLoggingOut;
    };
    // The logout wait shows the server's disconnect countdown in place of its own text.
    shell.leavingMissionCountdown = [](int seconds) {
        // The seconds only gate the drawing and are not passed on; a negative value draws nothing.
        if (seconds >= 0) dooranim_DrawKickTimer(true);
    };
    shell.countKinds = [](EntityCounts* out) {
        *out = EntityCounts{};
        for (int slot = 1; slot < entitiesMax; ++slot) {
            const Entity* e = entities[slot];
            if (!entSlotInUse(slot) || !e) continue;
            const int row = countRow(entKind(e));
            if (row < 0) continue;
            // An entity adds to one of the two tables, so a fading one is not in the live count.
            if (e->fadeState == kEntFadeOut) ++out->fading[row];
            else ++out->live[row];
        }
    };
    shell.createRandomCharacter = [] { initClientCreateRandomCharacter(0); };
    // The showcase: every live entity not kept visible is hidden while the player's copy shows.
    shell.showAll = [] {
        // Clears the mark in the whole table, whoever set it; no earlier hidden state is
        // remembered.
        for (EntSlotType& slot : entTypes) slot.slotFlags &= ~kEntSlotHidden;
    };
    shell.hideAllBut = [](Entity* shown) {
        for (int slot = 1; slot < entitiesMax; ++slot) {
            const Entity* e = entities[slot];
            if (entSlotInUse(slot) && e && !e->localPreview) entTypes[slot].slotFlags |= kEntSlotHidden;
        }
        // Has to follow the loop, which marks the shown entity as well unless it is a local
        // preview.
        if (shown && entSlotInUse(shown->slot)) entTypes[shown->slot].slotFlags &= ~kEntSlotHidden;
    };
    // The copy starts in the controlled entity's pose; the shell places it afterwards.
    shell.keepMatrix = [](Entity* showcase, Entity* from) {
        if (showcase && from) copyMat4(showcase->mat, from->mat);
    };
    svcSetEntities(shell);
}
