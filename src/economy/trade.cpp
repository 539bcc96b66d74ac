// The trade record and every change of my offer: limits, checks, refusals and the whole-state
// sends; the server's update of the partner's side; the start and the two ends of a trade.
#include "economy/trade.h"
#include "core/standin.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/services.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/recipedef.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Optional callbacks set from outside. Each use must cope with a hook that is not installed:
// boostTradeable then falls back to the power's own flag.
TradeHooks g_hooks;

// The yes of the combined-enhancement question acts on the enhancement it named or not at all.
struct PendingEnhancement {
    // The slot alone is not enough, as its contents may change while the question is open. The
    // other fields are compared with the slot when the answer comes. A slot of -1 means no
    // question is waiting.
    int slot = -1;
    const Boost* boost = nullptr;
    const BasePower* base = nullptr;
    int level = 0;
    int combines = 0;
};
PendingEnhancement g_pending;

Character* characterOf(Entity* e) { return e ? charEntCharacter(e) : nullptr; }

// Refusals are shown only if the chat service has its hook; without it the text is dropped and the
// caller carries on.
void refuse(const std::string& text) {
    if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(text.c_str(), kTradeChatType);
}
void refuseKey(const char* key) { refuse(localizedPrintf(key)); }

// Packed lists: the later entries move down over the removed one.
template <typename T>
void removeAt(T* list, int* count, int index) {
    // Needs an index below a count of at least 1. Removing index 1 of A, B, C moves C down, lowers
    // the count to 2 and resets the freed third place, so no old data stays behind the end.
    for (int i = index; i + 1 < *count; ++i) list[i] = list[i + 1];
    --*count;
    list[*count] = T{};
}

// An entry is identified by the pair first and second. Enhancements, salvage and recipes need only
// one number and store 0 as second, so their callers must pass 0 too.
int findEntry(const TradeOfferItem* list, int count, int first, int second) {
    for (int i = 0; i < count; ++i)
        if (list[i].first == first && list[i].second == second) return i;
    return -1;
}

// Removes every matching entry, sending after each removal.
void removeMatching(TradeOfferItem* list, int* count, int first, int second) {
    // Searches again after each removal because the later entries have moved. When nothing
    // matches, nothing is sent.
    for (int i = findEntry(list, *count, first, second); i >= 0; i = findEntry(list, *count, first, second)) {
        removeAt(list, count, i);
        tradeSend();
    }
}

// Sums of amounts are made in 64 bits and brought back here, so a huge amount ends at the limit of
// int instead of wrapping around.
int clampAmount(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

const GenericInvItem* salvageSlot(const Character* c, int slot) {
    if (!c || slot < 0 || slot >= eaSize(&c->salvageInv)) return nullptr;
    const GenericInvItem* item = c->salvageInv[slot];
    return item && item->item ? item : nullptr;
}

// Ids index the table directly and start at 1. The table may hold null for an id, so callers must
// check the result.
const DetailRecipe* recipeById(int id) {
    if (id <= 0 || id >= eaSize(&g_RecipeDict.ppById)) return nullptr;
    return reinterpret_cast<const DetailRecipe*>(g_RecipeDict.ppById[id]);
}

// The amount of the last inventory entry holding the recipe; 0 when none.
int recipeHeld(const Character* c, const DetailRecipe* r) {
    if (!c || !r) return 0;
    for (int i = eaSize(&c->recipeInv) - 1; i >= 0; --i)
        if (c->recipeInv[i] && c->recipeInv[i]->item == r) return c->recipeInv[i]->amount;
    return 0;
}

// Checks the set, its place and the power's definition in turn, so a caller that gets a pointer
// can read pDefinition without another test.
const Power* ownedPower(const Character* c, int set, int power) {
    if (!c || set < 0 || set >= eaSize(&c->powerSets) || !c->powerSets[set]) return nullptr;
    const PowerSet* s = c->powerSets[set];
    if (power < 0 || power >= eaSize(&s->ppPowerList)) return nullptr;
    const Power* p = s->ppPowerList[power];
    return p && p->pDefinition ? p : nullptr;
}

// The caller must already have checked that b and its base power are set. The hook also gets the
// level, which the fallback ignores.
bool boostTradeable(const Boost* b) {
    if (VTR_HOOK_INSTALLED(g_hooks, boostTradeable)) return g_hooks.boostTradeable(b->ppowBase, b->iLevel);
    return b->ppowBase->bBoostTradeable != 0;
}

void combinedConfirmed(void*) {
    // The pending question is copied and cleared first, so one question can add at most one
    // enhancement, whatever the checks below decide.
    const PendingEnhancement p = g_pending;
    g_pending = PendingEnhancement{};
    const Character* c = characterOf(econPlayer());
    if (!c || p.slot < 0 || p.slot >= kCharacterBoostSlots) return;
    // b may be null if the slot was emptied, but p.boost is not null once the slot number is
    // valid. The pointer comparison therefore fails first and the fields are not read through
    // null.
    const Boost* b = c->boosts[p.slot];
    // The record may be a new one at the same address: the enhancement itself must match.
    if (b != p.boost || b->ppowBase != p.base || b->iLevel != p.level || b->iNumCombines != p.combines) return;
    tradeAddEnhancement(p.slot);
}

}  // namespace

TradeState& tradeState() {
    static TradeState s{};
    return s;
}

void tradeSetHooks(const TradeHooks& hooks) { g_hooks = hooks; }
const TradeHooks& tradeHooks() { return g_hooks; }

// ---- Start and end

void tradeBegin(int partnerId) {
    // Starts from an empty record, so neither side's offers nor an acceptance carry over from an
    // earlier trade.
    tradeState() = TradeState{};
    tradeState().partnerId = partnerId;
    windowSetMode(kTradeWindow, kWdwGrowing);
}

bool tradeWindowOpenOrOpening() {
    const int mode = windowGetMode(kTradeWindow);
    return mode == kWdwGrowing || mode == kWdwOpen;
}

void tradeCloseWindow() {
    // Does nothing when the window is already shrinking or closed, so both ends of a trade may
    // call it without sending the window's state again.
    if (!tradeWindowOpenOrOpening()) return;
    windowSetMode(kTradeWindow, kWdwShrinking);
    windowSendState(kTradeWindow);
}

void tradeFinished() {
    tradeCloseWindow();
    tradeState() = TradeState{};
}

void tradeCancelled(const char* text) {
    // Closes the window, reports the reason and only then empties the record. A null or empty text
    // ends the trade without a message.
    tradeCloseWindow();
    if (text && *text) refuse(text);
    tradeState() = TradeState{};
}

// ---- Enhancements

void tradeOfferEnhancement(Entity* e, int slot) {
    TradeState& t = tradeState();
    Character* c = characterOf(e);
    if (!c || slot < 0 || slot >= kCharacterBoostSlots) return;
    // An enhancement already on offer is turned away before the question, so the player is not
    // asked about it twice.
    if (findEntry(t.myEnhancements, t.myEnhancementCount, slot, 0) >= 0) return;
    const Boost* b = c->boosts[slot];
    if (!b || !b->ppowBase) return;
    if (!boostTradeable(b)) return refuseKey("CannotTradeEnhancement");
    if (b->iNumCombines > 0) {
        // Nothing is added yet. The contents of the slot are noted and the offer waits for
        // combinedConfirmed; an enhancement without combines skips the question and is added at
        // once.
        g_pending = PendingEnhancement{slot, b, b->ppowBase, b->iLevel, b->iNumCombines};
        dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyTradeCombinedEnhancement"), nullptr,
                  &combinedConfirmed, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
        return;
    }
    tradeAddEnhancement(slot);
}

// The inventory's enhancement keeps its combines: the trade row alone shows it uncombined.
void tradeAddEnhancement(int slot) {
    TradeState& t = tradeState();
    // Both limits are tested here as well, because the yes may come long after the offer was
    // checked and the list may have changed by then. A full list is ignored without a message.
    if (t.myEnhancementCount >= kTradeMaxEnhancements) return;
    if (findEntry(t.myEnhancements, t.myEnhancementCount, slot, 0) >= 0) return;
    t.myEnhancements[t.myEnhancementCount++] = TradeOfferItem{slot, 0, 0};
    tradeSend();
}

void tradeRemoveEnhancement(int slot) {
    TradeState& t = tradeState();
    removeMatching(t.myEnhancements, &t.myEnhancementCount, slot, 0);
}

// ---- Inspirations

void tradeAddInspiration(int column, int row, Entity* e) {
    TradeState& t = tradeState();
    const Character* c = characterOf(e);
    // The position is checked against the character's grid and against the array's fixed size,
    // since the second bounds the index computed below.
    if (!c || column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows ||
        column >= kInspirationColsMax || row >= kInspirationRowsMax)
        return;
    if (tradeIsInspirationOffered(column, row)) return;
    const BasePower* p = c->inspirations[column * kInspirationRowsMax + row];
    if (!p) return;
    if (!p->bBoostTradeable) return refuseKey("CannotTradeInspiration");
    if (t.myInspirationCount >= kTradeMaxInspirations) return;
    t.myInspirations[t.myInspirationCount++] = TradeOfferItem{column, row, 0};
    tradeSend();
}

bool tradeIsInspirationOffered(int column, int row) {
    const TradeState& t = tradeState();
    return findEntry(t.myInspirations, t.myInspirationCount, column, row) >= 0;
}

void tradeRemoveInspiration(int column, int row) {
    TradeState& t = tradeState();
    removeMatching(t.myInspirations, &t.myInspirationCount, column, row);
}

// ---- Salvage

void tradeAddSalvage(Entity* e, int slot, int amount) {
    TradeState& t = tradeState();
    const Character* c = characterOf(e);
    const GenericInvItem* held = salvageSlot(c, slot);
    const int index = findEntry(t.mySalvage, t.mySalvageCount, slot, 0);
    if (index >= 0) {
        if (!held) return;
        // An amount of 0 means the whole stack; any other amount is added to what is already
        // offered. With 10 held and 4 offered, adding 3 gives 7, and adding 9 gives 13, which is
        // cut to 10.
        const int64_t wanted = amount == 0 ? held->amount : int64_t(t.mySalvage[index].amount) + amount;
        const int next = clampAmount(std::min<int64_t>(wanted, held->amount));
        // The negative amount asks whether the character could give up that many. The whole new
        // total is tested, not just the part being added.
        if (!character_CanAddSalvage(c, static_cast<const Salvage*>(held->item), -next)) return;
        t.mySalvage[index].amount = next;
        tradeSend();
        return;
    }
    if (!held || held->amount <= 0) return;
    const Salvage* s = static_cast<const Salvage*>(held->item);
    // Tested only for a new entry, since an existing one has already passed it.
    if (s->flags & kSalvageFlag_NoTrade) return refuseKey("CannotTradeSalvage");
    const int offered = amount == 0 ? held->amount : std::min(amount, held->amount);
    if (offered <= 0 || t.mySalvageCount >= kTradeMaxSalvage || !character_CanAddSalvage(c, s, -offered)) return;
    t.mySalvage[t.mySalvageCount++] = TradeOfferItem{slot, 0, offered};
    tradeSend();
}

void tradeReduceSalvage(int slot, int amount) {
    TradeState& t = tradeState();
    for (int i = 0; i < t.mySalvageCount;) {
        TradeOfferItem& entry = t.mySalvage[i];
        if (entry.first != slot) {
            ++i;
            continue;
        }
        // An amount of 0 takes the entry off. From 7 offered, reducing by 3 leaves 4, and reducing
        // by 9 gives -2, which removes the entry too.
        const int left = amount == 0 ? 0 : clampAmount(int64_t(entry.amount) - amount);
        // After a removal i stays put, because the next entry has moved into this place; only a
        // kept entry moves i on.
        if (left <= 0) removeAt(t.mySalvage, &t.mySalvageCount, i);
        else entry.amount = left, ++i;
        tradeSend();
    }
}

// Brings the offer down to what the slot still holds and does not raise it: 5 offered with 3 left
// becomes 3, while 5 offered with 8 held stays 5. An empty slot removes the entry. Nothing is sent
// unless the offer changes.
void tradeSalvageChanged(Entity* e, int slot) {
    TradeState& t = tradeState();
    const int index = findEntry(t.mySalvage, t.mySalvageCount, slot, 0);
    if (index < 0) return;
    const Character* c = characterOf(e);
    const GenericInvItem* item = c && slot >= 0 && slot < eaSize(&c->salvageInv) ? c->salvageInv[slot] : nullptr;
    const int held = item && item->item ? item->amount : 0;
    if (held <= 0) return tradeReduceSalvage(slot, 0);
    if (t.mySalvage[index].amount > held) {
        t.mySalvage[index].amount = held;
        tradeSend();
    }
}

// ---- Recipes

void tradeAddRecipe(Entity* e, int recipeId, int amount) {
    // Same steps as for salvage, but the entry is keyed by recipe id and not by inventory slot, so
    // it survives a change in the inventory's order. An unknown id gives a null recipe and a held
    // amount of 0, and neither branch then changes the offer.
    TradeState& t = tradeState();
    const Character* c = characterOf(e);
    const DetailRecipe* r = recipeById(recipeId);
    const int held = recipeHeld(c, r);
    const int index = findEntry(t.myRecipes, t.myRecipeCount, recipeId, 0);
    if (index >= 0) {
        const int64_t wanted = amount == 0 ? held : int64_t(t.myRecipes[index].amount) + amount;
        const int next = clampAmount(std::min<int64_t>(wanted, held));
        if (!r || !character_CanAddRecipe(c, r, -next)) return;
        t.myRecipes[index].amount = next;
        tradeSend();
        return;
    }
    if (!r || held <= 0) return;
    if (r->flags & kRecipeFlag_NoTrade) return refuseKey("CannotTradeRecipe");
    const int offered = amount == 0 ? held : std::min(amount, held);
    if (offered <= 0 || t.myRecipeCount >= kTradeMaxRecipes || !character_CanAddRecipe(c, r, -offered)) return;
    t.myRecipes[t.myRecipeCount++] = TradeOfferItem{recipeId, 0, offered};
    tradeSend();
}

void tradeRemoveRecipe(int recipeId) {
    TradeState& t = tradeState();
    removeMatching(t.myRecipes, &t.myRecipeCount, recipeId, 0);
}

// The recipe counterpart of tradeSalvageChanged: the offer can only shrink or go.
void tradeRecipeChanged(int recipeId, Entity* e) {
    TradeState& t = tradeState();
    const int index = findEntry(t.myRecipes, t.myRecipeCount, recipeId, 0);
    if (index < 0) return;
    const int held = recipeHeld(characterOf(e), recipeById(recipeId));
    if (held <= 0) return tradeRemoveRecipe(recipeId);
    if (t.myRecipes[index].amount > held) {
        t.myRecipes[index].amount = held;
        tradeSend();
    }
}

// ---- Powers

void tradeAddPower(Entity* e, int set, int power) {
    TradeState& t = tradeState();
    const Power* p = ownedPower(characterOf(e), set, power);
    if (!p) return;
    if (!p->pDefinition->bTradeable) {
        const char* name = p->pDefinition->pchDisplayName;
        // The translated name is kept in its own string, so the second localizedPrintf does not
        // depend on the pointer the first returned.
        const std::string shown = name ? localizedPrintf(name) : "";
        return refuse(localizedPrintf("PowerNotTradeable", shown.c_str()));
    }
    if (findEntry(t.myPowers, t.myPowerCount, set, power) >= 0) return;
    // Runs before the limit is tested, so a pending placement is cleared even when the list is
    // full and the power is not added.
    VTR_CALL_HOOK(g_hooks, clearPendingPlacement);
    if (t.myPowerCount >= kTradeMaxPowers) return;
    t.myPowers[t.myPowerCount++] = TradeOfferItem{set, power, 0};
    tradeSend();
}

void tradeRemovePower(int set, int power) {
    TradeState& t = tradeState();
    removeMatching(t.myPowers, &t.myPowerCount, set, power);
}

bool tradeIsPowerOffered(const Power* power) {
    if (!power || !power->pOwnerSet) return false;
    const TradeState& t = tradeState();
    // The set's and the power's own indices must be the same pair that tradeAddPower was given;
    // the entry is found only by these two numbers.
    return findEntry(t.myPowers, t.myPowerCount, power->pOwnerSet->iIndex, power->iIndex) >= 0;
}

void tradeSetAccepted(bool accepted) {
    tradeState().myAccepted = accepted ? 1 : 0;
    tradeSend();
}

// ---- Influence

int64_t tradeParseInfluence(const char* text) {
    // Returns -1 when there is no digit at all, which callers can tell apart from a typed 0.
    // Leading text is skipped, commas are ignored and any other character ends the number: "1,250"
    // gives 1250 and "12x3" gives 12.
    if (!text) return -1;
    const char* p = text;
    while (*p && (*p < '0' || *p > '9')) ++p;
    if (!*p) return -1;
    int64_t value = 0;
    constexpr int64_t kHeld = int64_t(INT_MAX) + 1;  // anything past the field's range
    for (; *p; ++p) {
        if (*p == ',') continue;
        if (*p < '0' || *p > '9') break;
        // Capping after each digit keeps the next multiplication far inside 64 bits however long
        // the text is. The cap is one above INT_MAX, so a number that is too large stays distinct
        // from the largest int.
        value = std::min<int64_t>(value * 10 + (*p - '0'), kHeld);
    }
    return value;
}

void tradeInfluenceTyped(const char* text) {
    // Clearing the field counts as 0, while text without digits gives -1 and leaves the offer as
    // it was. The range is tested on the 64-bit value, before it is narrowed to int.
    const int64_t value = text && *text ? tradeParseInfluence(text) : 0;
    if (value < 0 || value > kTradeInfluenceMax) return;
    TradeState& t = tradeState();
    if (t.myInfluence == int(value)) return;
    t.myInfluence = int(value);
    tradeSend();
}

// Lowers the offer when the player's influence has dropped below it. Without a character, or with
// negative influence, the limit is 0.
void tradeInfluenceClamp(const Character* c) {
    TradeState& t = tradeState();
    const int held = c ? std::max(0, c->influence) : 0;
    if (t.myInfluence <= held) return;
    t.myInfluence = held;
    tradeSend();
}

// ---- Wire

void tradeSendState(Packet* packet, const TradeState* s) {
    // The order of the fields is the format: there are no names or markers, so the receiver must
    // read in the same sequence. The counts go first, since they tell it how many entries follow
    // in each list.
    auto pack = [packet](int v) { pktSendBitsPack(packet, 1, uint32_t(v)); };
    pack(s->partnerId);
    pack(s->myAccepted);
    pack(s->myInfluence);
    pack(s->myEnhancementCount);
    pack(s->myInspirationCount);
    pack(s->mySalvageCount);
    pack(s->myPowerCount);
    pack(s->myRecipeCount);
    for (int i = 0; i < s->myEnhancementCount; ++i) pack(s->myEnhancements[i].first);
    for (int i = 0; i < s->myInspirationCount; ++i) pack(s->myInspirations[i].first), pack(s->myInspirations[i].second);
    for (int i = 0; i < s->mySalvageCount; ++i) {
        pack(s->mySalvage[i].first);
        // Salvage entries take three values on the wire; the middle one is sent as 0.
        pack(0);
        pack(s->mySalvage[i].amount);
    }
    // Recipes go before powers, against the order of the counts.
    for (int i = 0; i < s->myRecipeCount; ++i) pack(s->myRecipes[i].first), pack(s->myRecipes[i].amount);
    for (int i = 0; i < s->myPowerCount; ++i) pack(s->myPowers[i].first), pack(s->myPowers[i].second);
}

// Every change sends the whole record and not the difference, so a message does not depend on the
// ones before it. The functions above must therefore finish changing the state before they call
// this.
void tradeSend() {
    uiNet_sendTradeUpdate([](Packet* p, const void* d) { tradeSendState(p, static_cast<const TradeState*>(d)); },
                          &tradeState());
}

bool tradeReceiveUpdate(Packet* packet) {
    if (!packet) return false;
    Entity* e = econPlayer();
    // Read into a copy: a refused update leaves the trade as it was.
    static TradeState next;
    // Starting from the current trade keeps my own lists and the partner's id, which this message
    // does not replace.
    next = tradeState();
    auto pack = [packet](int width) { return int(pktGetBitsPack(packet, width)); };
    pack(1);  // the server's own value
    next.myAccepted = pack(1);
    next.partnerAccepted = pack(1);
    next.myInfluence = pack(1);
    next.partnerInfluence = pack(1);
    // The counts come in this order, powers before recipes, and each is read before the next
    // because declarators are evaluated in turn. They stay unsigned, so a negative value on the
    // wire turns up as a huge count and fails the limits below.
    const uint32_t ne = pktGetBitsPack(packet, 1), ni = pktGetBitsPack(packet, 1), ns = pktGetBitsPack(packet, 1),
                   np = pktGetBitsPack(packet, 1), nr = pktGetBitsPack(packet, 1);
    // This must come before the loops, which use the counts as bounds for fixed-size arrays.
    if (packet->stream.errorFlags || ne > uint32_t(kTradeMaxEnhancements) || ni > uint32_t(kTradeMaxInspirations) ||
        ns > uint32_t(kTradeMaxSalvage) || np > uint32_t(kTradeMaxPowers) || nr > uint32_t(kTradeMaxRecipes))
        return false;
    next.partnerEnhancementCount = int(ne);
    next.partnerInspirationCount = int(ni);
    next.partnerSalvageCount = int(ns);
    next.partnerPowerCount = int(np);
    next.partnerRecipeCount = int(nr);
    // The copy still holds the previous offer, so the partner's arrays are emptied first. Going
    // from three items to one would otherwise leave two old ones behind the end.
    std::fill(std::begin(next.partnerEnhancements), std::end(next.partnerEnhancements), Boost{});
    std::fill(std::begin(next.partnerInspirations), std::end(next.partnerInspirations), nullptr);
    std::fill(std::begin(next.partnerSalvage), std::end(next.partnerSalvage), TradeSalvageEntry{});
    std::fill(std::begin(next.partnerRecipes), std::end(next.partnerRecipes), TradeRecipeEntry{});
    std::fill(std::begin(next.partnerPowers), std::end(next.partnerPowers), Power{});
    for (uint32_t i = 0; i < ne; ++i) {
        next.partnerEnhancements[i].ppowBase = basePower_Receive(packet, e);
        next.partnerEnhancements[i].iLevel = pack(5);
    }
    for (uint32_t i = 0; i < ni; ++i) next.partnerInspirations[i] = basePower_Receive(packet, e);
    for (uint32_t i = 0; i < ns; ++i) {
        const uint32_t index = pktGetBitsPack(packet, 4);
        // An index outside the salvage table leaves a null salvage but keeps the entry and its
        // amount, so the reading stays in step with the packet.
        next.partnerSalvage[i].salvage =
            index < uint32_t(eaSize(&g_SalvageDefs.ppSalvage)) ? g_SalvageDefs.ppSalvage[index] : nullptr;
        next.partnerSalvage[i].amount = pack(1);
    }
    for (uint32_t i = 0; i < nr; ++i) {
        const int id = pack(6);
        const DetailRecipe* r = recipeById(id);
        // The table's entry must carry the same id as the one received; otherwise the row has no
        // recipe.
        next.partnerRecipes[i].recipe = r && r->id == id ? r : nullptr;
        next.partnerRecipes[i].amount = pack(1);
    }
    for (uint32_t i = 0; i < np; ++i) {
        Power& p = next.partnerPowers[i];
        const int id = int(pktGetBitsAuto(packet));
        p.iChargesLeft = pack(1);
        p.fUsageLeft = pktGetF32(packet);
        p.fInGameAge = pktGetF32(packet);
        p.iCreatedAt = int(pktGetBits(packet, 32));
        // Leaves before the id is looked up, so a value read from a broken packet is not reported
        // to the server as an unknown power.
        if (packet->stream.errorFlags) break;
        // 0 names no power; any other id the table lacks is reported and told to the server.
        p.pDefinition = id ? powerdict_GetBasePowerByCRC(&g_PowerDictionary, id, true) : nullptr;
        if (!p.pDefinition) charnet_ReportUnknownPower(e, id);
    }
    if (packet->stream.errorFlags) return false;
    // The only place where the received data reaches the live trade. An error in any of the lists
    // returns before this, and half an update is not shown.
    tradeState() = next;
    return true;
}

void tradeResetForTests() {
    // Clears the trade and the waiting question; installed hooks stay as they are.
    tradeState() = TradeState{};
    g_pending = PendingEnhancement{};
}
