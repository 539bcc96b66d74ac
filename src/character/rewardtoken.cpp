// Reward slots (their ids, names and wire form) and reward tokens.
#include "character/rewardtoken.h"

#include "character/charlinks.h"
#include "character/itemdict.h"
#include "character/proficiency.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stringcache.h"
#include "net/packet.h"
#include "system/timing.h"

namespace {

// The position in this list is the type's number, and its length, 10, sets what
// rewardslot_TypeValid accepts: 0 to 9. A new type needs its name here, in enum order, or slots of
// that type are rejected.
constexpr const char* kTypeNames[] = {
    "kRewardItemType_Power",       "kRewardItemType_Salvage",
    "kRewardItemType_Concept",     "kRewardItemType_Proficiency",
    "kRewardItemType_DetailRecipe", "kRewardItemType_Detail",
    "kRewardItemType_Token",       "kRewardItemType_RewardTable",
    "kRewardItemType_RewardTokenCount", "kRewardItemType_IncarnatePoints",
};
constexpr int kListedTypes = int(sizeof kTypeNames / sizeof kTypeNames[0]);

MemoryPool* makePool(const char* name, size_t size) {
    MemoryPool* p = createMemoryPool(name, __FILE__, __LINE__);
    initMemoryPool(p, size, kRewardPoolChunk);
    return p;
}

MemoryPool* slotPool() {
    static MemoryPool* s_pool = makePool("RewardSlot", sizeof(RewardSlot));
    return s_pool;
}

MemoryPool* tokenPool() {
    static MemoryPool* s_pool = makePool("RewardToken", sizeof(RewardToken));
    return s_pool;
}

const char* cachedName(const char* name) {
    // The static runs stringCacheInit once, before the first name is added; the comma expression
    // only gives it a value to hold. Tokens point at the cached text, so rewardtoken_Destroy has
    // no name to free.
    static const bool ready = (stringCacheInit(kStringCacheDefaultSize), true);
    (void)ready;
    return stringCacheAdd(name);
}

// The id array of the items a reward type names by id.
ItemDefHeader* const* idArrayOf(int type) {
    // The cases here and in dictOf must match: this one turns ids into names and dictOf serves the
    // way back, so a type in only one would not survive being sent and received. Other types get a
    // null array, which counts as empty.
    switch (type) {
    case kRewardItemType_Salvage:
        return itemDict_IdArray(kInventoryType_Salvage);
    case kRewardItemType_Proficiency:
        return g_ProficiencyDict.index.ppById;
    case kRewardItemType_DetailRecipe:
        return itemDict_IdArray(kInventoryType_Recipe);
    default:
        return nullptr;
    }
}

const ItemDict* dictOf(int type) {
    switch (type) {
    case kRewardItemType_Salvage:
        return &g_SalvageDict;
    case kRewardItemType_Proficiency:
        return &g_ProficiencyDict.index;
    case kRewardItemType_DetailRecipe:
        return &g_RecipeDict;
    default:
        return nullptr;
    }
}

}  // namespace

// ---- Reward slots ----

RewardSlot* rewardslot_Create(int type, const char* name) {
    auto* slot = static_cast<RewardSlot*>(mpAlloc(slotPool()));
    if (slot) *slot = RewardSlot{type, name};
    return slot;
}

void rewardslot_Destroy(RewardSlot* slot) {
    if (slot) mpFree(slotPool(), slot);
}

RewardSlot* rewardslot_Init(RewardSlot* slot, int type, const char* name) {
    // An invalid type changes nothing, so a null slot stays null. With a valid type a null slot is
    // allocated, and the caller has to keep the returned pointer.
    if (!rewardslot_TypeValid(type)) return slot;
    if (!slot) return rewardslot_Create(type, name);
    slot->type = type;
    slot->name = name;
    return slot;
}

bool rewardslot_TypeValid(int type) {
    return type >= 0 && type < kListedTypes;
}

bool rewardslot_IsValid(const RewardSlot* slot) {
    return slot && slot->name && rewardslot_TypeValid(slot->type);
}

int rewardslot_CountValid(const RewardSlot* slots, int count) {
    // Counting stops at the first slot that is not valid: valid, valid, nameless, valid gives 2.
    int n = 0;
    while (slots && n < count && rewardslot_IsValid(&slots[n])) ++n;
    return n;
}

int rewardslot_GetItemId(const char* name, int type) {
    const ItemDefHeader* def = itemDict_Find(dictOf(type), name);
    return def ? def->id : 0;
}

const char* rewardslot_GetItemName(int type, int id) {
    ItemDefHeader* const* byId = idArrayOf(type);
    // The id is used directly as the array position, and 0 stands for no item, matching what
    // rewardslot_GetItemId returns on a miss.
    if (id <= 0 || id >= eaSize(&byId) || !byId[id]) return nullptr;
    return byId[id]->name;
}

const char* rewardslot_TypeName(int type) {
    return rewardslot_TypeValid(type) ? kTypeNames[type] : "<invalid rewarditemtype>";
}

void rewardslot_Send(const RewardSlot* slot, Packet* packet) {
    if (!packet) return;
    // A null slot still writes both fields, as 0 and 0, so the reader stays aligned. It arrives as
    // type 0 without a name, which rewardslot_IsValid rejects.
    const int type = slot ? slot->type : 0;
    const int id = slot ? rewardslot_GetItemId(slot->name, slot->type) : 0;
    pktSendBitsPack(packet, kRewardSlotPackWidth, uint32_t(type));
    pktSendBitsPack(packet, kRewardSlotPackWidth, uint32_t(id));
}

RewardSlot* rewardslot_Receive(RewardSlot* slot, Packet* packet) {
    if (!packet) return slot;
    // Both fields are read before the type is judged, so a bad type cannot leave the id unread in
    // the packet. The name comes from this side's id arrays; an unknown id gives a null name.
    const int type = int(pktGetBitsPack(packet, kRewardSlotPackWidth));
    const int id = int(pktGetBitsPack(packet, kRewardSlotPackWidth));
    return rewardslot_Init(slot, type, rewardslot_GetItemName(type, id));
}

// ---- Reward tokens ----

RewardToken* rewardtoken_Create() {
    auto* token = static_cast<RewardToken*>(mpAlloc(tokenPool()));
    if (token) *token = RewardToken{};
    return token;
}

RewardToken* rewardtoken_Copy(const RewardToken* token) {
    if (!token) return nullptr;
    RewardToken* copy = rewardtoken_Create();
    if (copy) *copy = RewardToken{cachedName(token->reward), token->val, token->timer};
    return copy;
}

void rewardtoken_Destroy(RewardToken* token) {
    if (token) mpFree(tokenPool(), token);
}

bool rewardtoken_NameIs(const RewardToken* token, const char* name) {
    return token && token->reward && name && nocase::equal(token->reward, name);
}

int rewardtoken_FindIndex(RewardToken* const* list, const char* name) {
    if (!list || !name) return -1;
    for (int i = 0; i < eaSize(&list); ++i) {
        if (rewardtoken_NameIs(list[i], name)) return i;
    }
    return -1;
}

int rewardtoken_Award(RewardToken*** list, const char* name, int value) {
    if (!list || !name) return -1;
    const int32_t now = int32_t(timerServerSecondsSince2000());
    const int found = rewardtoken_FindIndex(*list, name);
    // A token already held is refreshed in place, so awarding a name twice keeps one entry.
    if (found >= 0) {
        (*list)[found]->timer = now;
        return found;
    }
    RewardToken* token = rewardtoken_Create();
    if (!token) return -1;
    *token = RewardToken{cachedName(name), value, now};
    return eaPush(list, token);
}

int rewardtoken_AwardTo(int value, const char* name, RewardToken*** list) {
    return rewardtoken_Award(list, name, value);
}

bool rewardtoken_Remove(const char* name, RewardToken*** list) {
    if (!list) return false;
    const int found = rewardtoken_FindIndex(*list, name);
    if (found < 0) return false;
    // The pointer is saved first, since after the removal the list no longer holds it. Positions
    // returned earlier by rewardtoken_FindIndex or rewardtoken_Award may then be out of date.
    RewardToken* token = (*list)[found];
    eaRemove(list, found);
    rewardtoken_Destroy(token);
    return true;
}

RewardToken* rewardtoken_Find(const Entity* e, const char* name) {
    if (!e || !name) return nullptr;
    CharPlayerFacts player;
    if (charPlayerFacts(e, &player)) {
        // The player's own lists are tried first, in order, so a token held there hides one of the
        // same name in the supergroup. A non-player entity goes straight to the supergroup list.
        // The result still belongs to its list.
        for (RewardToken* const* list : player.tokenLists) {
            const int i = rewardtoken_FindIndex(list, name);
            if (i >= 0) return list[i];
        }
    }
    const CharEntityFacts facts = charEntFacts(e);
    const int i = rewardtoken_FindIndex(facts.supergroupTokens, name);
    return i >= 0 ? facts.supergroupTokens[i] : nullptr;
}
