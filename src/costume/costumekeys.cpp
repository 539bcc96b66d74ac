// Costume keys: two string tables of copied keys, made on first use, and the keys message.
#include "costume/costumekeys.h"

#include <string>
#include <vector>

#include "app/mainloop.h"
#include "core/earray.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "entity/entservices.h"
#include "costume/costumemenu.h"
#include "entity/entity.h"
#include "net/packet.h"

namespace {

constexpr int kKeyTableSlots = 20;
// Both handles start null, and only ensureTable fills them. Lookups, removals and clears take a
// null table as one without keys, so they need not create it.
StashTable g_keys[kCostumeKeyTables];

StashTable* tableOf(int selector) {
    // Any nonzero selector means the second table, so a selector of 7 still indexes g_keys[1].
    return &g_keys[selector ? 1 : 0];
}

StashTable ensureTable(int selector) {
    StashTable* table = tableOf(selector);
    if (!*table)
        *table = stashTableCreateWithStringKeys(kKeyTableSlots, kStashCreateCopyKeys, __FILE__,
                                                __LINE__);
    return *table;
}

void forEachKey(const BasePowerSet* set, void (*fn)(const char*, int), int selector) {
    const EntCharacterServices& chars = entSvcCharacter();
    const char* const* keys = set && VTR_HOOK_INSTALLED(chars, powerSetCostumeKeys) ? chars.powerSetCostumeKeys(set) : nullptr;
    for (int i = 0; i < eaSize(&keys); ++i)
        if (keys[i]) fn(keys[i], selector);
}

// The caller's fn decides whether the walk grants or withdraws keys, so adding and removing cover
// the same sets. Both the count and the access hook must be installed, or nothing is walked.
void forEachPowerSet(const Entity* e, void (*fn)(const char*, int), int selector) {
    if (!e || !e->pchar) return;
    const EntCharacterServices& chars = entSvcCharacter();
    if (!VTR_HOOK_INSTALLED(chars, powerSetCount) || !VTR_HOOK_INSTALLED(chars, powerSetAt)) return;
    const int count = chars.powerSetCount(e);
    for (int i = 0; i < count; ++i)
        forEachKey(chars.powerSetAt(e, i), fn, selector);
}

}  // namespace

void costume_AddKey(const char* key, int selector) {
    // The stored value only marks presence. The table copies the key, which costume_ReceiveKeys
    // depends on: its strings die when it returns.
    if (key) stashAddInt(ensureTable(selector), key, kStashKeyPresentValue, false);
}

void costume_RemoveKey(const char* key, int selector) {
    // No count of grants is kept, so a key that two power sets share is gone after one removal.
    if (key && *tableOf(selector)) stashRemove(*tableOf(selector), key);
}

void costume_ClearKeys(int selector) {
    if (*tableOf(selector)) stashTableClear(*tableOf(selector));
}

bool costume_HasUnlockedKey(const char* key, int selector) {
    // A null key asks for nothing and so counts as unlocked; while g_editNpc is set, every key
    // does.
    if (g_editNpc || !key) return true;
    StashTable table = *tableOf(selector);
    int value = 0;
    return table && stashFindInt(table, key, &value);
}

// All keys of the list are required, and null entries are skipped. With only "A" held, {"A", null}
// is unlocked but {"A", "B"} is not; a list without keys is unlocked.
bool costume_IsKeyUnlocked(const char* const* keys, int selector) {
    if (g_editNpc) return true;
    for (int i = 0; i < eaSize(&keys); ++i) {
        if (!keys[i]) continue;
        if (!costume_HasUnlockedKey(keys[i], selector)) return false;
    }
    return true;
}

bool costume_IsKeyLocked(const char* const* keys, int selector) {
    return !costume_IsKeyUnlocked(keys, selector);
}

int costume_KeySelector() {
    // A missing hook, zero or a negative mode all choose table 0.
    return VTR_HOOK_INSTALLED(entSvcMovement(), altMode) && entSvcMovement().altMode() > 0 ? 1 : 0;
}

void costume_AddKeysFromPower(const Entity* e, const BasePowerSet* set, int selector) {
    if (e && e->pchar) forEachKey(set, &costume_AddKey, selector);
}

void costume_RemoveKeysFromPower(const Entity* e, const BasePowerSet* set, int selector) {
    if (e && e->pchar) forEachKey(set, &costume_RemoveKey, selector);
}

void costume_AddKeysFromPowers(const Entity* e, int selector) {
    forEachPowerSet(e, &costume_AddKey, selector);
}

void costume_RemoveKeysFromPowers(const Entity* e, int selector) {
    forEachPowerSet(e, &costume_RemoveKey, selector);
}

namespace {

// One list of the message: a 32-bit count, then per entry a presence bit and an indexed key.
// Every entry takes at least one bit, so a count beyond what is left ends the read early.
bool readKeyList(Packet* packet, std::vector<std::string>* keys) {
    const uint32_t count = pktGetBits(packet, 32);
    // An empty list may end the packet, but a nonzero count with nothing behind it is a cut-off
    // message.
    if (pktEnd(packet) && count) return false;
    StashTable names = costumeMenuTables().partNames;
    for (uint32_t i = 0; i < count; ++i) {
        if (pktEnd(packet)) return false;
        // A 0 bit stands for a null entry of the sender: it uses up one of the count but adds no
        // key.
        if (!pktGetBits(packet, 1)) continue;
        const char* key = pktGetIndexedString(packet, names);
        if (key) keys->emplace_back(key);
    }
    return true;
}

}  // namespace

bool costume_ReceiveKeys(Entity* e, Packet* packet) {
    std::vector<std::string> player, alternate;
    // Both lists are read in full before a table is touched, so a message that ends early leaves
    // the current keys as they were.
    if (!readKeyList(packet, &player) || !readKeyList(packet, &alternate)) return false;
    // Without a player record the keys are dropped, yet the message has been consumed and counts
    // as read.
    if (!e || !e->pl) return true;
    costume_ClearKeys(0);
    ensureTable(0);
    for (const std::string& key : player)
        costume_AddKey(key.c_str(), 0);
    for (const std::string& key : alternate)
        costume_AddKey(key.c_str(), 1);
    return true;
}

void costume_SendKeys(Packet* packet, const char* const* player, const char* const* alternate) {
    StashTable names = costumeMenuTables().partNames;
    // The order, player then alternate, and the partNames table used for indexing must match what
    // costume_ReceiveKeys reads.
    for (const char* const* list : {player, alternate}) {
        pktSendBits(packet, 32, uint32_t(eaSize(&list)));
        for (int i = 0; i < eaSize(&list); ++i) {
            // Null entries are sent as a lone 0 bit because the count includes them: {"A", null}
            // goes out as 2, then 1 and "A", then 0.
            pktSendBits(packet, 1, list[i] ? 1 : 0);
            if (list[i]) pktSendIndexedString(packet, list[i], names);
        }
    }
}

void costume_ResetKeysForTests() {
    for (StashTable& table : g_keys) {
        if (table) stashTableDestroy(table);
        // Nulling the handle lets the next ensureTable make a new table instead of returning the
        // destroyed one.
        table = nullptr;
    }
}
