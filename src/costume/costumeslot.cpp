// Costume slot changes: blocked changes, the slot range and the 30-second wait.
#include "costume/costumeslot.h"

#include "app/services.h"
#include "core/language/msgformat.h"
#include "costume/costume.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "system/timing.h"

namespace {

// Refuses or allows a switch of costume slot, sending a chat message when the change is blocked or
// the wait is still running. Both public calls go through checkChange and record the time on
// success; one also switches the slot and gender locally.
void notify(const char* text) {
    svcChat().systemMessage(text, kCostumeChatType);
}

// Steps 1 to 4 of a change: 0 refused (with its message), 1 allowed, 2 already current.
int checkChange(const Entity* e, int slot) {
    const EntPlayer* pl = e ? e->pl : nullptr;
    if (!pl) return 0;
    if (pl->costumeChangeBlocked) {
        notify(localizedPrintf("CostumeCannotChange"));
        return 0;
    }
    // Choosing the current slot succeeds without restarting the wait.
    if (slot == pl->curCostume) return 2;
    if (slot < 0 || slot >= kCostumeSlotMax || slot >= pl->numCostumes) return 0;
    // A lastCostumeChange of 0 means no wait. With a change at 1000 and the clock at 1012, left is
    // 1000 + 30 - 1012 = 18.
    if (e->accessLevel < kCostumeNoWaitAccessLevel && pl->lastCostumeChange) {
        const int left = int(pl->lastCostumeChange + kCostumeChangeWaitSeconds - timerCpuSeconds());
        if (left > 0) {
            notify(localizedPrintf("CostumeWait", left));
            return 0;
        }
    }
    return 1;
}

}  // namespace

int costume_ChangeSlot(Entity* e, int slot) {
    const int allowed = checkChange(e, slot);
    if (allowed != 1) return allowed ? 1 : 0;
    EntPlayer* pl = e->pl;
    pl->lastCostumeChange = timerCpuSeconds();
    pl->curCostume = pl->curCostumeShown = slot;
    const Costume* costume = pl->costumes[slot];
    // Body types 1 and 3 are the female ones; an empty slot counts as male.
    const bool female = costume && (costume->bodyType == 1 || costume->bodyType == 3);
    e->gender = e->nameGender = female ? kGenderFemale : kGenderMale;
    return 1;
}

int costume_CheckSlotChange(Entity* e, int slot) {
    const int allowed = checkChange(e, slot);
    if (allowed != 1) return allowed ? 1 : 0;
    e->pl->lastCostumeChange = timerCpuSeconds();
    return 1;
}
