// The per-kind records of an entity, the friend list and the entity strings.
#include "entity/entplayer.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/keybind.h"
#include "character/character.h"
#include "character/charstats.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entparts.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "entity/grouprecords.h"
#include "entity/supergroup.h"
#include "net/packet.h"
#include "textparser/structnet.h"

namespace {

constexpr int kPlayerPoolChunk = 4;
constexpr int kFriendPoolChunk = 4;
constexpr int kStringsPoolChunk = 4;

// Creates the pool on first use. The slot is a reference to one of the globals below, so later
// calls return the same pool and ignore the size and chunk passed in.
MemoryPool* makePool(MemoryPool*& slot, const char* name, size_t size, int chunk) {
    if (!slot) {
        slot = createMemoryPool(name, __FILE__, __LINE__);
        initMemoryPool(slot, size, size_t(chunk));
    }
    return slot;
}

MemoryPool* g_playerPool;
MemoryPool* g_friendPool;
MemoryPool* g_stringsPool;

MemoryPool* playerPool() { return makePool(g_playerPool, "EntPlayer", sizeof(EntPlayer), kPlayerPoolChunk); }
MemoryPool* friendPool() { return makePool(g_friendPool, "Friend", sizeof(Friend), kFriendPoolChunk); }
MemoryPool* stringsPool() {
    return makePool(g_stringsPool, "EntStrings", sizeof(EntStrings), kStringsPoolChunk);
}

// The costume is sized by the installed body part count, or 0 when no hook supplies one.
Costume* newCostume() {
    const EntCostumeServices& c = entSvcCostume();
    return VTR_CALL_HOOK(c, create, VTR_HOOK_INSTALLED(c, bodyPartCount) ? c.bodyPartCount() : 0);
}

// Takes the pointer by reference and clears it in every case, so a second call on the same slot
// does nothing.
void destroyCostume(Costume*& costume) {
    if (costume && VTR_HOOK_INSTALLED(entSvcCostume(), destroy)) entSvcCostume().destroy(costume);
    costume = nullptr;
}

void destroyPowerCust(PowerCustList*& list) {
    if (list && VTR_HOOK_INSTALLED(entParts(), powerCustListDestroy)) entParts().powerCustListDestroy(list);
    list = nullptr;
}

// The receive ids of a table that is no longer installed hold no nested arrays of its rows that
// could be walked: only the array itself is freed then.
void freeRecvIds(const ParseTableRow* table, ParseRecvSlot** ids) {
    if (!*ids) return;
    if (table) {
        ParserFreeRecvIds(table, ids);
    } else {
        std::free(*ids);
        *ids = nullptr;
    }
}

// Releases what the player record owns, then the record itself. Pointers in the entity that merely
// borrow from the record, such as the costume in use, are cleared before their targets go. An
// entity without a player record is left alone.
void freePlayerData(Entity* e) {
    EntPlayer* pl = e->pl;
    if (!pl) return;
    // The full update fills both lists with reward tokens.
    for (void*** list : {&pl->rewardList1, &pl->rewardList2}) {
        const auto destroy = VTR_HOOK_MEMBER(entLookRules(), rewardTokenDestroy);
        for (int i = 0; destroy && i < eaSize(list); ++i) destroy(static_cast<RewardToken*>((*list)[i]));
        eaDestroy(list);
    }
    // Plain free matches the calloc in entPlayerKeyBinds, which creates this store on demand.
    std::free(pl->keyBinds);
    pl->keyBinds = nullptr;
    // The costume in use may be one of the slots: it goes with them.
    if (!e->ownedCostume) e->costume = nullptr;
    for (Costume*& costume : pl->costumes) destroyCostume(costume);
    // Any list other than the entity's own is taken to be one of the record's slots, so the
    // borrowed pointer is dropped before the loop destroys them. The entity's own list is left for
    // entFreePlayerVars.
    if (e->powerCust != e->ownedPowerCust) e->powerCust = nullptr;
    for (PowerCustList*& list : pl->powerCustLists) destroyPowerCust(list);
    destroyCostume(pl->sgCostume);
    destroyCostume(pl->pendingCostume);
    std::free(pl->targetList);
    if (pl->tray && VTR_HOOK_INSTALLED(entParts(), trayDestroy)) entParts().trayDestroy(pl->tray);
    dooranim_Free(pl->doorAnim);
    // Only the controlled player's departure clears the HUD's pending tray state; freeing another
    // player must not disturb it.
    if (e == entPlayerPtr() && VTR_HOOK_INSTALLED(entSvcHud(), trayPendingClear)) entSvcHud().trayPendingClear();
    // The record goes back to its pool last, because every step above still reads through pl.
    mpFree(playerPool(), pl);
    e->pl = nullptr;
}

}  // namespace

// Size counts the terminator, so at most size - 1 bytes are copied: "abcdef" into a field of 5
// becomes "abcd". Null text gives an empty string, a size of 0 or less writes nothing, and memmove
// allows text to overlap the field.
void entCopyField(char* field, int size, const char* text) {
    if (size <= 0) return;
    if (!text) text = "";
    const size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memmove(field, text, n);
    field[n] = '\0';
}

// Any one of the four records is enough. After entFreePlayerVars all four are null, so this then
// answers false.
bool entHasPlayerVars(const Entity* e) { return e->pl || e->pchar || e->powerInfo || e->strings; }

bool entHoldsRewardToken(const Entity* e, const char* name) { return rewardtoken_Find(e, name) != nullptr; }

// Builds the records that the entity's kind calls for. Several pointers are overwritten without
// being released, so an entity that still holds records must go through entFreePlayerVars first.
void entInitPlayerVars(int kind, Entity* e) {
    e->name[0] = '\0';
    e->strings = nullptr;
    e->ownedCostume = nullptr;
    e->ownedPowerCust = nullptr;
    e->npcCostumeParts = nullptr;
    e->ownedAppearance = nullptr;
    const EntPartHooks& parts = entParts();
    if (kind == kEntKindPlayer) {
        EntPlayer* pl = static_cast<EntPlayer*>(mpAlloc(playerPool()));
        e->pl = pl;
        if (!pl->tray && VTR_HOOK_INSTALLED(parts, trayCreate)) pl->tray = parts.trayCreate();
        // Existing statistics are kept; only a missing record is created. The task force below
        // follows the same rule.
        if (!e->sgStats) e->sgStats = sgroupStats_Create();
        for (Costume*& costume : pl->costumes) costume = newCostume();
        for (PowerCustList*& list : pl->powerCustLists)
            list = VTR_CALL_HOOK(parts, powerCustListCreate);
        pl->sgCostume = newCostume();
        // The entity starts in costume slot 0 and power customization list 0. These are borrowed
        // from the player record, not owned, which is what freePlayerData relies on when it clears
        // them.
        entSetCostume(e, pl->costumes[0]);
        e->powerCust = pl->powerCustLists[0];
        // The pool supplies raw memory and placement new constructs the object in it, so it must
        // be released by an explicit destructor call followed by mpFree, never by delete.
        e->friends = new (mpAlloc(friendPool())) Friend{};
        e->strings = entStrings_Alloc();
        entStrings_Clear(e->strings);
        eaCreateWithCapacity(&pl->rewardList1, 1);
        eaCreateWithCapacity(&pl->rewardList2, 1);
        if (!e->taskforce && VTR_HOOK_INSTALLED(parts, taskforceCreate)) e->taskforce = parts.taskforceCreate();
    }
    // Players, characters and critters get a character and a power record list; the other kinds
    // get neither.
    if (kind == kEntKindPlayer || kind == kEntKindCharacter || kind == kEntKindCritter) {
        e->pchar = character_Alloc();
        eaCreateWithCapacity(&e->powerRecords, 1);
    }
    if (VTR_HOOK_INSTALLED(parts, powerInfoCreate)) e->powerInfo = parts.powerInfoCreate();
}

// Undoes entInitPlayerVars and also releases records attached later, such as groups and network
// buffers. Pointers are set to null once released, so the entity does not keep stale ones and can
// be initialised again.
void entFreePlayerVars(Entity* e) {
    const EntPartHooks& parts = entParts();
    if (e->pchar) {
        character_Destroy(e->pchar);
        character_Free(e->pchar);
        e->pchar = nullptr;
    }
    freePlayerData(e);
    destroyCostume(e->ownedCostume);
    if (e->ownedPowerCust) {
        // The active list may be the entity's own, so the alias is cleared before the list behind
        // it is destroyed.
        if (e->powerCust == e->ownedPowerCust) e->powerCust = nullptr;
        destroyPowerCust(e->ownedPowerCust);
    }
    if (e->npcCostumeParts && VTR_HOOK_INSTALLED(entLookCostume(), npcPartsFree)) entLookCostume().npcPartsFree(e->npcCostumeParts);
    e->npcCostumeParts = nullptr;
    e->ownedAppearance = nullptr;
    if (e->friends) {
        e->friends->~Friend();
        mpFree(friendPool(), e->friends);
        e->friends = nullptr;
    }
    entStrings_Free(e->strings);
    e->strings = nullptr;
    sgroupStats_Free(e->sgStats);
    e->sgStats = nullptr;
    sgStatsListFree(&e->sgMemberList);
    if (e->teamup && VTR_HOOK_INSTALLED(parts, teamupDestroy)) parts.teamupDestroy(e->teamup);
    e->teamup = nullptr;
    if (e->taskforce && VTR_HOOK_INSTALLED(parts, taskforceDestroy)) parts.taskforceDestroy(e->taskforce);
    e->taskforce = nullptr;
    if (e->supergroup && VTR_HOOK_INSTALLED(parts, supergroupDestroy)) parts.supergroupDestroy(e->supergroup);
    e->supergroup = nullptr;
    if (e->league && VTR_HOOK_INSTALLED(parts, leagueDestroy)) parts.leagueDestroy(e->league);
    e->league = nullptr;
    levelingPact_Free(e->levelingPact);
    e->levelingPact = nullptr;
    e->levelingPactId = 0;
    // The notification comes after the group records are gone but while the entity itself, its
    // names and its effect buffers still exist.
    VTR_CALL_HOOK(parts, worldEntityFreed, e);
    std::free(e->netFx);
    e->netFx = nullptr;
    std::free(e->ragdollBones);
    e->ragdollBones = nullptr;
    // The counts are reset along with the array, so no later code takes the null buffer to hold
    // entries.
    e->netFxCount = e->netFxMax = 0;
    entTextFree(e->displayName);
    e->displayName = nullptr;
    entTextFree(e->classDisplayName);
    e->classDisplayName = nullptr;
    if (e->powerInfo && VTR_HOOK_INSTALLED(parts, powerInfoDestroy)) parts.powerInfoDestroy(e->powerInfo);
    e->powerInfo = nullptr;
    eaDestroy(&e->powerRecords);
    // The receive slots are released with the tables that describe their layout, since nested
    // slots can be found only through those rows.
    freeRecvIds(ParseCharacterFullStats, &e->fullPktIds);
    freeRecvIds(ParseCharacterStats, &e->statsPktIds);
    entTextFree(e->rankName);
    e->rankName = nullptr;
}

// ---- Entity strings

EntStrings* entStrings_Alloc() { return static_cast<EntStrings*>(mpAlloc(stringsPool())); }

// Writing the first terminator is enough to make both texts empty; the remaining bytes are left as
// they were.
void entStrings_Clear(EntStrings* strings) {
    strings->description[0] = '\0';
    strings->battleCry[0] = '\0';
}

void entStrings_Free(EntStrings* strings) {
    if (strings) mpFree(stringsPool(), strings);
}

// The battle cry goes first and the description second. entStrings_Receive reads them in the same
// order, so the two must change together.
void entStrings_Send(Packet* packet, const EntStrings* strings) {
    pktSendString(packet, strings->battleCry);
    pktSendString(packet, strings->description);
}

void entStrings_Receive(EntStrings* strings, Packet* packet) {
    char battleCry[kEntBattleCrySize];
    // The text is held in a local copy until both reads have been checked, so a failed packet
    // cannot replace one field and leave the other old.
    entCopyField(battleCry, kEntBattleCrySize, pktGetString(packet));
    const char* description = pktGetString(packet);
    // A short read keeps the texts there were.
    if (packet->stream.errorFlags) return;
    // Both copies cut the text to the field's size, so a longer string from the network cannot run
    // past it.
    entCopyField(strings->battleCry, kEntBattleCrySize, battleCry);
    entCopyField(strings->description, kEntDescriptionSize, description);
    // Player-written text is shown as plain text: no tags of the formatted-text language.
    entStripAngleBrackets(strings->description);
}

// The store is created zero-filled on the first request and stays with the player record until
// freePlayerData frees it. The result is null for a null record or when the allocation fails; in
// the latter case the next call tries again.
KeyBindStore* entPlayerKeyBinds(EntPlayer* pl) {
    if (!pl) return nullptr;
    if (!pl->keyBinds) pl->keyBinds = static_cast<KeyBindStore*>(std::calloc(1, sizeof(KeyBindStore)));
    return pl->keyBinds;
}
