// The respecification record, its opening, the working character, the pile of the player's
// enhancements, the build message and the server's answer.
#include "economy/respec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <strings.h>

#include "app/mainloop.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlevel.h"
#include "character/charnet.h"
#include "character/classes.h"
#include "character/origins.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/infowin.h"
#include "economy/levelspec.h"
#include "economy/storedata.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "system/loadprogress.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

// Keeps the single respec record and carries it from opening to the server's answer. respecInit
// sets up a working character from the player's class, origin and experience, and the steps buy
// powers into it. respecBuildPile copies the player's enhancements into a pile, each copy
// remembering which of the player's powers it came from. respecFinish sends the build through
// respecWriteBuild and raises the pending flag; respecReceiveResult acts only while that flag is
// up. The remembered origins point into the player's live powers, so those powers must stay in
// place until the message is written.
RespecState g_respec;
RespecFlags g_flags;

const RespecPatron kPatrons[kRespecPatronCount] = {
    {"SorrowveilNameString", "VeilsEmbracePatron", "SorrowveilPatronChoice"},
    {"DustwindNameString", "HeatHazePatron", "DustwindPatronChoice"},
    {"CaptainRemoraNameString", "DeepCurrentPatron", "CaptainRemoraPatronChoice"},
    {"IronhornNameString", "TheGoringPatron", "IronhornPatronChoice"},
};
// Refilled by respecFindPatron, so respecPatronText returns an empty string until that has run.
std::string g_patronText[kRespecPatronCount];

Character* playerCharacter() { return econCharacter(); }

// Each pointer is nulled as soon as its enhancement is destroyed, so a second call, or the
// character_Destroy that follows in respecClear, finds no stale pointer. The slot arrays keep
// their length; only their contents go.
void destroyBoostsOf(Character* c) {
    if (!c) return;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        PowerSet* ps = c->powerSets[i];
        for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p) {
            Power* power = ps->ppPowerList[p];
            for (int s = 0; power && s < eaSize(&power->ppSlots); ++s) {
                boost_Destroy(power->ppSlots[s]);
                power->ppSlots[s] = nullptr;
            }
            if (power) power->bSlotsCurrent = 0;
        }
    }
    for (Boost*& b : c->boosts) {
        boost_Destroy(b);
        b = nullptr;
    }
}

template <typename List>
int indexByName(const List& list, const char* name) {
    for (int i = 0; name && i < eaSize(&list); ++i)
        if (list[i] && list[i]->pchName && strcasecmp(list[i]->pchName, name) == 0) return i;
    return -1;
}

// For these two classes respecInit does not buy the secondary set's first power by itself; the
// player picks it in the power step.
bool restrictedClass(const CharacterClass* cls) {
    return class_MatchesName(cls, "VeraviriSoldier") || class_MatchesName(cls, "VeraviriWidow");
}

// The set of a category the working character gets for the player's set: added unless it has
// it, with its level bought.
PowerSet* takeSet(Character* w, const BasePowerSet* def) {
    if (PowerSet* have = character_FindPowerSet(w, def)) return have;
    PowerSet* ps = character_AddPowerSet(def, w);
    // A forced level of 0 or more wins over the current level. During respecInit the working
    // character is at level 0, so an unforced set counts as taken at 0.
    if (ps) ps->iLevelTaken = def->iForceLevelBought >= 0 ? def->iForceLevelBought : w->level;
    return ps;
}

// The index is the slot or inventory position the enhancement had on the player, and origin is the
// player's power, or null for one from the inventory. sendOrigin later sends both, which tells the
// server which of the player's enhancements is meant. The caller owns the copy and must expect
// null.
Boost* pileCopy(const Boost* b, int index, Power* origin) {
    Boost* copy = boost_Create(b->ppowBase, index, nullptr, b->iLevel, b->iNumCombines, b->afVars, kBoostVarCount,
                               b->aComponents, kBoostComponentCount);
    if (copy) copy->ppowOriginal = origin;
    return copy;
}

// Writes the old position, then one bit, then the old power if there was one. A copy from slot 2
// of power 3 in set 4 goes out as 2, 0, 3, 4; one from inventory position 5 goes out as 5, 1 and
// nothing more, because the set bit tells the reader that no power follows.
void sendOrigin(Packet* packet, const Boost* b) {
    pktSendBitsPack(packet, 32, uint32_t(b->idx));
    const Power* origin = b->ppowOriginal;
    if (origin) {
        pktSendBitsPack(packet, 1, 0);
        pktSendBitsPack(packet, 32, uint32_t(origin->iIndex));
        pktSendBitsPack(packet, 32, uint32_t(origin->pOwnerSet ? origin->pOwnerSet->iIndex : 0));
    } else {
        pktSendBitsPack(packet, 1, 1);
    }
}

// The build's powers in address order, for the slot entries' look-up.
std::vector<const Power*> buildPowers(const Character* c) {
    std::vector<const Power*> out;
    for (int i = 0; c && i < eaSize(&c->powerSets); ++i) {
        const PowerSet* ps = c->powerSets[i];
        for (int k = 0; ps && k < eaSize(&ps->ppPowerList); ++k)
            if (ps->ppPowerList[k]) out.push_back(ps->ppPowerList[k]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Adapts respecWriteBuild to the untyped callback that uiNet_sendSendRespec takes; data must be
// the working character.
void writeBuild(Packet* packet, const void* data) { respecWriteBuild(packet, static_cast<const Character*>(data)); }

void okDialog(const char* key) {
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf(key), nullptr, nullptr, nullptr, nullptr, 0, nullptr,
              nullptr, 0, 0, 0, nullptr);
}

}  // namespace

RespecState& respec() { return g_respec; }
RespecFlags& respecFlags() { return g_flags; }

// An index outside the table is pulled to the nearest row, so a patronRaw of -1 reads row 0.
const RespecPatron& respecPatron(int index) { return kPatrons[std::clamp(index, 0, kRespecPatronCount - 1)]; }
const char* respecPatronText(int index) { return g_patronText[std::clamp(index, 0, kRespecPatronCount - 1)].c_str(); }

void respecFreeWorkingBoosts() { destroyBoostsOf(g_respec.workingCharacter); }

void respecFreePile() {
    for (Boost* b : g_respec.pile) boost_Destroy(b);
    g_respec.pile.clear();
}

// The vectors hold plain pointers, so their targets are deleted here before the record is
// overwritten; assigning a fresh record alone would leak them. The fresh record also has no step
// and is not initialised, so the next time the menu runs it starts again with respecInit.
void respecClear(bool sendCancel) {
    RespecState& r = g_respec;
    respecFreeWorkingBoosts();
    respecFreePile();
    for (RespecPowerChoice* choice : r.chosenPowers) delete choice;
    delete r.pick;
    if (r.workingCharacter) {
        character_Destroy(r.workingCharacter);
        character_Free(r.workingCharacter);
    }
    // The working entity only read the player's record: nothing of it is freed here.
    r = RespecState{};
    info_Clear();
    dialogClearQueue(0);
    if (sendCancel) uiNet_sendRespecCancel();
    g_flags.pending = false;
}

bool respecTooLowCheck() {
    const Character* c = playerCharacter();
    // Level is an index from 0, so 0 and 1 are refused and 2 passes. Without a character nothing
    // is sent and the answer is false.
    if (!c || c->level >= kRespecTooLowLevel) return false;
    uiNet_sendRespecCancel();
    okDialog("TooLowForRespec");
    return true;
}

void respecOpened(bool levelUp) {
    g_flags.pending = false;
    g_flags.levelUp = levelUp;
}

int respecFindPatron() {
    // The top bit of the badge's state word marks it as owned; the other bits are ignored here.
    constexpr uint32_t kOwned = 1u << 31;
    const Entity* me = econPlayer();
    const auto word = VTR_HOOK_MEMBER(entSvcMovement(), badgeWord);
    int found = -1;
    // The loop runs on after a match because it also refreshes every patron's text; only the badge
    // look-up stops, which keeps the first owned row as the result.
    for (int i = 0; i < kRespecPatronCount; ++i) {
        g_patronText[i] = localizedPrintf(kPatrons[i].displayKey);
        uint32_t state = 0;
        if (found < 0 && me && word && word(me, kPatrons[i].badge, &state) && (state & kOwned)) found = i;
    }
    return found;
}

void respecInit() {
    RespecState& r = g_respec;
    Entity* me = econPlayer();
    Character* player = playerCharacter();
    // Returning here leaves the record uninitialised, so the power step tries again on its next
    // frame.
    if (!me || !player) return;
    r.patronRaw = respecFindPatron();
    // With no patron badge owned, patronRaw is -1 while patron keeps its former value, 0 in a
    // fresh record, and that is what respecFinish sends.
    if (r.patronRaw >= 0) r.patron = r.patronRaw;
    if (!r.workingCharacter) {
        r.workingCharacter = character_Alloc();
        r.workingEntity.slot = 0;
        r.workingEntity.pl = me->pl;
        r.workingEntity.pchar = r.workingCharacter;
    }
    Character* w = r.workingCharacter;
    const CharacterClass* cls = player->characterClass;
    r.originIndex = indexByName(g_CharacterOrigins.ppOrigins, player->origin ? player->origin->pchName : nullptr);
    r.classIndex = indexByName(g_CharacterClasses.ppClasses, cls ? cls->pchName : nullptr);
    character_Create(w, &r.workingEntity, player->origin, cls);
    character_GrantAutoIssuePowers(w);
    w->experience = player->experience;
    w->experienceDebt = player->experienceDebt;
    w->experienceRest = player->experienceRest;
    w->boostInventorySize = player->boostInventorySize;
    // A level-up respec builds one level further: a player at index 9 gets target 10, an ordinary
    // respec stays at 9.
    r.targetLevel = player->level + (g_flags.levelUp ? 1 : 0);
    w->level = 0;
    // The level is held twice, in level and in the current build's entry, and every place that
    // changes one changes the other.
    w->buildLevels[w->currentBuild] = 0;
    r.firstPowerChosen = false;
    const PowerCategory* primary = cls ? cls->pcat[0] : nullptr;
    const PowerCategory* secondary = cls ? cls->pcat[1] : nullptr;
    bool primaryDone = false, secondaryDone = false;
    // Set 0 is passed over. Only the first set found under each of the class's two categories is
    // taken; later sets, such as pools, have to be chosen again by the player.
    for (int i = 1; i < eaSize(&player->powerSets); ++i) {
        const BasePowerSet* def = player->powerSets[i] ? player->powerSets[i]->pDefinition : nullptr;
        if (!def) continue;
        if (!primaryDone && primary && def->pcatParent == primary) {
            primaryDone = true;
            takeSet(w, def);
        } else if (!secondaryDone && secondary && def->pcatParent == secondary) {
            secondaryDone = true;
            PowerSet* ps = takeSet(w, def);
            const BasePower* first = eaSize(&def->ppPowers) > 0 ? def->ppPowers[0] : nullptr;
            if (ps && first && !restrictedClass(cls)) {
                const Power* own = character_OwnsPower(player, first);
                bool granted = false;
                // The purchase carries the unique id of the player's own copy of the power, or 0
                // if the player does not own it.
                character_BuyPowerEx(w, ps, first, &granted, own ? own->idUnique : 0, player);
                // Recorded as a choice that added the whole set, so respecUndoLastPower would
                // remove the set and not just the power. It is also the entry that lets the power
                // step recognise when an ordinary class has gone back to the very beginning.
                r.chosenPowers.push_back(new RespecPowerChoice{nullptr, def, first});
                r.firstPowerChosen = true;
            }
        }
    }
    // -1 means nothing chosen, while 0 is a valid index, so the record's zero defaults would read
    // as a choice.
    for (int k = 0; k < 4; ++k) r.chosenSet[k] = r.chosenPower[k] = -1;
    r.initialised = true;
}

// Appends to whatever the pile holds, so calling it on a filled pile would list each enhancement
// twice; respecFreePile empties it first.
void respecBuildPile() {
    RespecState& r = g_respec;
    const Character* player = playerCharacter();
    for (int i = 0; player && i < eaSize(&player->powerSets); ++i) {
        const PowerSet* ps = player->powerSets[i];
        for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p) {
            Power* power = ps->ppPowerList[p];
            for (int s = 0; power && s < eaSize(&power->ppSlots); ++s)
                if (const Boost* b = power->ppSlots[s]) r.pile.push_back(pileCopy(b, s, power));
        }
    }
    for (int k = 0; player && k < kCharacterBoostSlots; ++k)
        if (const Boost* b = player->boosts[k]) r.pile.push_back(pileCopy(b, k, nullptr));
    // pileCopy returns null when a copy could not be made. Such entries are dropped here because
    // respecWriteBuild reads every pile entry without a check.
    r.pile.erase(std::remove(r.pile.begin(), r.pile.end(), nullptr), r.pile.end());
    respecFreeWorkingBoosts();
}

int64_t respecPileValue() {
    int64_t total = 0;
    // Looked up at level plus combines: an enhancement of level 20 with two combines is priced as
    // 22. One without a store item adds nothing.
    for (const Boost* b : g_respec.pile)
        if (const StoreItem* item = b ? item_FindByPowerLevel(b->iLevel + b->iNumCombines, b->ppowBase) : nullptr)
            total += item->sell;
    return total;
}

// The order is the message's layout: bought powers, powers given slots, filled slots, inventory
// positions, pile. The reader has only the counts and flags to go by, so a field added, dropped or
// moved here shifts everything after it.
void respecWriteBuild(Packet* packet, const Character* c) {
    const RespecState& r = g_respec;
    // Each count is that of the entries written after it, so the reader never runs past them.
    const size_t bought = size_t(std::max(0, character_CountBoughtPowers(c)));
    // The smaller of the two counts is used: with 12 powers bought but 11 choices recorded, 11 is
    // written and 11 entries follow.
    const size_t powers = std::min(bought, r.chosenPowers.size());
    pktSendBitsPack(packet, 32, uint32_t(powers));
    for (size_t i = 0; i < powers; ++i) {
        const BasePower* def = r.chosenPowers[i]->power;
        basePower_Send(packet, def);
        verbosePrintf("Sent power %s to server\n", def && def->pchName ? def->pchName : "");
    }
    verbosePrintf("Sent %d powers to server\n", int(powers));
    // slotPowers may hold a power that has since left the build, so each pointer is first compared
    // with the powers really owned. The search compares addresses only; a pointer is followed once
    // it has been found.
    const std::vector<const Power*> owned = buildPowers(c);
    std::vector<const Power*> slotted;
    for (const Power* p : r.slotPowers)
        if (std::binary_search(owned.begin(), owned.end(), p)) slotted.push_back(p);
    pktSendBitsPack(packet, 32, uint32_t(slotted.size()));
    for (const Power* p : slotted) {
        basePower_Send(packet, p->pDefinition);
        verbosePrintf("Sent boost slot for power %s\n",
                      p->pDefinition && p->pDefinition->pchName ? p->pDefinition->pchName : "");
    }
    // Counted in a pass of its own because the number goes out before the entries. The test here
    // and the one in the writing loop must accept the same slots, or the count no longer matches.
    int filled = 0;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* ps = c->powerSets[i];
        for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p) {
            const Power* power = ps->ppPowerList[p];
            for (int s = 0; power && s < eaSize(&power->ppSlots); ++s)
                filled += power->ppSlots[s] && power->ppSlots[s]->ppowBase ? 1 : 0;
        }
    }
    pktSendBitsPack(packet, 32, uint32_t(filled));
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* ps = c->powerSets[i];
        for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p) {
            const Power* power = ps->ppPowerList[p];
            for (int s = 0; power && s < eaSize(&power->ppSlots); ++s) {
                const Boost* b = power->ppSlots[s];
                if (!b || !b->ppowBase) continue;
                basePower_Send(packet, power->pDefinition);
                pktSendBitsPack(packet, 32, uint32_t(s));
                sendOrigin(packet, b);
            }
        }
    }
    // Inventory positions carry no count: every position writes one bit, held or not, so its place
    // in the order identifies it.
    for (const Boost* b : c->boosts) {
        const bool held = b && b->ppowBase;
        pktSendBitsPack(packet, 1, held ? 1 : 0);
        if (held) sendOrigin(packet, b);
    }
    pktSendBitsPack(packet, 32, uint32_t(r.pile.size()));
    for (const Boost* b : r.pile) sendOrigin(packet, b);
}

void respecFinish() {
    RespecState& r = g_respec;
    Entity* me = econPlayer();
    Character* player = playerCharacter();
    Character* w = r.workingCharacter;
    // Nothing is sent and pending stays down unless the player and the working character both
    // exist.
    if (!me || !player || !w) return;
    // The player's powers are set to inactive with no recharge left in the current build, by set
    // and power position.
    if (PowerInfo* info = me->powerInfo) {
        for (int i = 0; i < eaSize(&player->powerSets); ++i) {
            const PowerSet* ps = player->powerSets[i];
            for (int p = 0; ps && p < eaSize(&ps->ppPowerList); ++p) {
                if (!ps->ppPowerList[p]) continue;
                powerInfo_SetActive(info, player->currentBuild, i, p, 0);
                powerInfo_SetRecharge(info, player->currentBuild, i, p, 0);
            }
        }
    }
    // Must come before the send, since the message is written from this character.
    character_LevelFinalize(w, true);
    const char* cls = w->characterClass && w->characterClass->pchName ? w->characterClass->pchName : "";
    const char* origin = w->origin && w->origin->pchName ? w->origin->pchName : "";
    uiNet_sendSendRespec(cls, origin, r.patron, &writeBuild, w);
    // The player's own inventory stays until the server agrees; a refusal leaves it whole.
    respecFreeWorkingBoosts();
    // From here respecMenu runs no step until the answer arrives, so the build cannot be changed
    // or sent twice.
    g_flags.pending = true;
}

void respecReceiveResult(Packet* packet, int) {
    // Read before the pending test, so the bit is taken from the packet even when the answer is
    // ignored.
    const bool success = pktGetBits(packet, 1) != 0;
    if (!g_flags.pending) return;
    g_flags.pending = false;
    // The record is given up whichever way the answer fell; after a refusal the player has to
    // start over.
    respecClear(true);
    start_menu(MENU_GAME);
    if (!success) {
        okDialog("RespecFailed");
        return;
    }
    if (Character* player = playerCharacter()) {
        // Only on success: the inventory's enhancements were all accounted for in the message, as
        // placed, kept or left in the pile. Each pointer is nulled so that no position refers to a
        // destroyed one.
        for (Boost*& b : player->boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        character_RebuildDefaultTrays(player);
    }
}

void respecResetForTests() {
    respecClear(false);
    respecSlotsResetForTests();
    g_flags = RespecFlags{};
    for (std::string& s : g_patronText) s.clear();
}
