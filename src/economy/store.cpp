// The NPC store's record, prices and actions: which stores are open, what each of my items
// fetches and what each store item costs, and the sell and buy commands with the selection
// walking on after each.
#include "economy/store.h"

#include <algorithm>
#include <string>

#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/auctionhouse.h"
#include "economy/econdraw.h"
#include "economy/recipedef.h"
#include "economy/storedata.h"
#include "protocol/clientcmds.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// Raised by storeSetItemDataLoaded. storeClearCache leaves it alone; in this code only the test
// reset lowers it again.
bool g_itemDataLoaded = false;

// The open stores as the store data's list form; valid while the open record is unchanged.
struct OpenList {
    // Borrowed pointers into the strings of the open record: they dangle once storeOpen or
    // storeClearCache changes it, so each call builds its own OpenList and keeps none.
    std::vector<const char*> names;
    // Points into the buffer of names above. A move keeps that buffer, but a copy would leave this
    // on the source's one.
    StoreList list{0, nullptr};
};
OpenList openList() {
    OpenList o;
    for (const std::string& n : storeOpenState().names) o.names.push_back(n.c_str());
    // Taken after the last push_back, since growing the vector may move its buffer.
    o.list = StoreList{int(o.names.size()), o.names.data()};
    return o;
}

// The first open store whose buy table has the item sets the markup, and storePrice rounds up: a
// base of 25 at 0.5 gives 13. -1 covers a null key (no store record for the item), no open store
// and an item none of them buys.
int64_t buyPrice(const StoreItem* key) {
    if (!key || !storeIsOpen()) return -1;
    const OpenList o = openList();
    float markup = 0;
    const StoreItem* item = storeList_GetBuyMarkup(&o.list, key, &markup);
    return item ? storePrice(item->buy, markup) : -1;
}

// The same lookup as buyPrice without the price, used as the gate before a sell command is sent.
// Null when no open store takes the item.
const StoreItem* buyer(const StoreItem* key) {
    if (!key || !storeIsOpen()) return nullptr;
    const OpenList o = openList();
    float markup = 0;
    return storeList_GetBuyMarkup(&o.list, key, &markup);
}

// The held amount of a selected salvage or recipe; 0 when it is gone.
int heldOf(const Character* c, int type, const void* definition) {
    return c && definition ? character_InventoryCount(c, type, definition) : 0;
}

// A slot counts only when its boost also has a base power. The range check comes first, so any
// index may be passed in.
bool filledBoost(const Character* c, int slot) {
    return slot >= 0 && slot < kCharacterBoostSlots && c->boosts[slot] && c->boosts[slot]->ppowBase;
}

const BasePower* inspirationAt(const Character* c, int column, int row) {
    // Checked against the character's own grid and the fixed maxima alike: the array has a stride
    // of kInspirationRowsMax however few rows the character has, so column 2, row 1 is entry 2 *
    // kInspirationRowsMax + 1.
    if (column < 0 || row < 0 || column >= c->inspirationCols || row >= c->inspirationRows ||
        column >= kInspirationColsMax || row >= kInspirationRowsMax)
        return nullptr;
    return c->inspirations[column * kInspirationRowsMax + row];
}

// The inspirations in list order: column by column, each from its highest row down.
std::vector<std::pair<int, int>> inspirationOrder(const Character* c) {
    // Two full columns of three rows give (0,2) (0,1) (0,0) (1,2) (1,1) (1,0); empty cells are
    // left out.
    std::vector<std::pair<int, int>> cells;
    for (int col = 0; col < c->inspirationCols && col < kInspirationColsMax; ++col)
        for (int row = std::min(c->inspirationRows, kInspirationRowsMax) - 1; row >= 0; --row)
            if (inspirationAt(c, col, row)) cells.push_back({col, row});
    return cells;
}

// The next entry of the inventory (forward, then back from before it) that names a definition.
const void* nextEntry(const Character* c, int type, const void* current) {
    GenericInvItem* const* list = type == kInventoryType_Salvage ? c->salvageInv : c->recipeInv;
    const int n = eaSize(&list);
    // Stays -1 when the current definition is no longer listed; the forward walk then starts at
    // the first entry and the backward one does not run.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] && list[i]->item == current) at = i;
    // Of A, B, C the successor of B is C, and that of C is B. Entries with no amount left are
    // passed over, and a lone entry has no successor.
    for (int i = at + 1; i < n; ++i)
        if (list[i] && list[i]->item && list[i]->amount > 0) return list[i]->item;
    for (int i = at - 1; i >= 0; --i)
        if (list[i] && list[i]->item && list[i]->amount > 0) return list[i]->item;
    return nullptr;
}

// Runs once a sell command has been sent. Nothing here takes the sold item out of the inventory,
// so the searches have to step past the current row themselves.
void moveSelection(const Character* c, int all) {
    StoreSelection& s = storeSelection();
    if (!s.selected || s.side != kStoreSideMine || !c) return;
    if (s.kind == kStoreKindEnhancement) {
        int next = -1;
        // Later slots first, then the nearest earlier one: with 1, 4 and 7 filled, selling 4
        // selects 7 and selling 7 selects 4.
        for (int i = s.index + 1; i < kCharacterBoostSlots && next < 0; ++i)
            if (filledBoost(c, i)) next = i;
        for (int i = s.index - 1; i >= 0 && next < 0; --i)
            if (filledBoost(c, i)) next = i;
        if (next < 0) {
            // Blanks the row but carries reopenContact over, because that flag was set by
            // storeOpen for the window and not for the row.
            s = StoreSelection{.reopenContact = s.reopenContact};
            return;
        }
        s.index = s.index2 = next;
        s.price = storeEnhancementSellPrice(next);
        s.affordable = s.price >= 0;
        return;
    }
    if (s.kind == kStoreKindInspiration) {
        const auto cells = inspirationOrder(c);
        // Unlike the enhancements there is no walk back: after the last cell in list order, or
        // when the cell is no longer filled, the selection is cleared.
        auto it = std::find(cells.begin(), cells.end(), std::make_pair(s.index, s.index2));
        if (it != cells.end()) ++it;
        if (it == cells.end()) {
            s = StoreSelection{.reopenContact = s.reopenContact};
            return;
        }
        s.index = it->first;
        s.index2 = it->second;
        s.price = storeInspirationSellPrice(inspirationAt(c, s.index, s.index2));
        s.affordable = s.price >= 0;
        return;
    }
    if (s.kind != kStoreKindItem) return;
    const int type = s.salvage ? kInventoryType_Salvage : kInventoryType_Recipe;
    const void* def = s.salvage ? static_cast<const void*>(s.salvage) : s.recipe;
    // The count still includes the unit being sold: with 2 held the row stays, with 1 it moves on.
    if (!all && heldOf(c, type, def) > 1) return;
    const void* next = nextEntry(c, type, def);
    if (s.salvage) {
        // A null successor passes through here, since the price functions answer 0 for null; the
        // selection is cleared below.
        s.salvage = static_cast<const Salvage*>(next);
        s.price = storeSalvageSellPrice(s.salvage);
    } else {
        s.recipe = static_cast<const DetailRecipe*>(next);
        s.price = storeRecipeSellPrice(s.recipe);
    }
    // For salvage and recipes a price of 0 means unsellable, hence the strict test; the other
    // kinds use -1 for that and accept 0.
    if (!next) s = StoreSelection{.reopenContact = s.reopenContact};
    else s.affordable = s.price > 0;
}

void sellSalvage(const Character* c, const Salvage* salvage, int all) {
    // Counted at the moment of sending, so a sale of all covers what is held now, even when a
    // question was answered in between.
    const int held = heldOf(c, kInventoryType_Salvage, salvage);
    if (held <= 0) return;
    uiNet_sendStoreBuySalvage(salvage->id, all ? held : 1);
}

// The useful-salvage question sells the salvage it named, if it is still held.
void usefulConfirmed(void*) {
    StoreSelection& s = storeSelection();
    const Salvage* salvage = s.pendingSalvage;
    const int all = s.pendingAll;
    // Cleared before anything else, so one answer leads to at most one sale.
    s.pendingSalvage = nullptr;
    const Character* c = econCharacter();
    if (!salvage || !c) return;
    sellSalvage(c, salvage, all);
    // The player may have picked another row while the question was open; only a selection still
    // on the sold salvage walks on.
    if (s.selected && s.salvage == salvage) moveSelection(c, all);
}

// The check box below holds this address, so it has to outlive storeSell, which returns while the
// question is still open.
uint8_t g_hideUseful = 0;
DialogCheckBox g_usefulBox{"HideUsefulSalvagePrompt", &g_hideUseful, "HideUsefulSalvagePrompt"};
// The text of the last question, kept because dialogRemove is given it to take that question down.
std::string g_usefulText;

// Falls back to the key itself when there is no translation; a null or empty key gives empty text.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

}  // namespace

StoreOpen& storeOpenState() {
    static StoreOpen o;
    return o;
}

StoreSelection& storeSelection() {
    static StoreSelection s;
    return s;
}

// Null names are skipped. Only npcId decides whether a store counts as open, not the number of
// names.
void storeOpen(int npcId, int count, const char* const* names) {
    StoreOpen& o = storeOpenState();
    o.npcId = npcId;
    o.names.clear();
    for (int i = 0; i < count && names; ++i)
        if (names[i]) o.names.emplace_back(names[i]);
    windowSetMode(kStoreWindow, kWdwGrowing);
    StoreSelection& s = storeSelection();
    // Only a fully open contact window is shrunk and marked for reopening; in any other mode it is
    // left as it is.
    s.reopenContact = windowGetMode(kStoreContactWindow) == kWdwOpen;
    if (s.reopenContact) windowSetMode(kStoreContactWindow, kWdwShrinking);
}

void storeClose() {
    // Zeroed before the window's mode is looked at, so pricing and selling stop even if the window
    // is already closing. The early return then keeps the state from being sent again.
    storeOpenState().npcId = 0;
    const int mode = windowGetMode(kStoreWindow);
    if (mode == kWdwShrinking || mode == kWdwClosed || mode == kWdwModeNone) return;
    windowSetMode(kStoreWindow, kWdwShrinking);
    windowSendState(kStoreWindow);
}

bool storeIsOpen() { return storeOpenState().npcId != 0; }

void storeClearCache() { storeOpenState() = StoreOpen{}; }
void storeSetItemDataLoaded() { g_itemDataLoaded = true; }
bool storeItemDataLoaded() { return g_itemDataLoaded; }

// ---- Prices

int64_t storeBoostSellPrice(const Boost* b) {
    // The store record is found by power and level together, so the same power at another level
    // may fetch a different price or none.
    return b && b->ppowBase ? buyPrice(item_FindByPowerLevel(b->iLevel, b->ppowBase)) : -1;
}

int64_t storeEnhancementSellPrice(int slot) {
    const Character* c = econCharacter();
    return c && filledBoost(c, slot) ? storeBoostSellPrice(c->boosts[slot]) : -1;
}

int64_t storeInspirationSellPrice(const BasePower* power) {
    // Inspirations are looked up at level 0.
    return power ? buyPrice(item_FindByPowerLevel(0, power)) : -1;
}

int64_t storeRecipeSellPrice(const DetailRecipe* r) {
    if (!r || !storeIsOpen()) return 0;
    const OpenList o = openList();
    // Cut off, not rounded up as in buyPrice: 25 at 0.5 gives 12. The markup is that of the first
    // open store alone.
    return int64_t(double(r->sellToVendor) * double(storeList_GetRecipeMarkup(&o.list)));
}

int64_t storeSalvageSellPrice(const Salvage* s) {
    if (!s || !storeIsOpen()) return 0;
    const OpenList o = openList();
    return int64_t(double(s->sellAmount) * double(storeList_GetSalvageMarkup(&o.list)));
}

int64_t storeItemPrice(const StoreItem* item, float markup) { return item ? storePrice(item->sell, markup) : -1; }

// An item sold by two open stores is listed twice, each time with that store's markup.
std::vector<StoreOffer> storeOffers() {
    std::vector<StoreOffer> out;
    if (!storeIsOpen()) return out;
    const OpenList o = openList();
    // The iterator keeps a pointer to o.list, so o has to live until the iterator is destroyed.
    StoreListIter* iter = storeListIter_Create(&o.list);
    float markup = 0;
    for (const StoreItem* item = storeListIter_First(iter, &markup); item; item = storeListIter_Next(iter, &markup))
        out.push_back(StoreOffer{item, markup});
    storeListIter_Destroy(iter);
    return out;
}

// ---- Selling and buying

void storeSell(int all) {
    StoreSelection& s = storeSelection();
    const Character* c = econCharacter();
    if (!s.selected || !c) return;
    if (s.side == kStoreSideStore) {
        // Buying sends just the name and leaves the selection in place, so the same item can be
        // bought again.
        if (s.storeItem && s.storeItem->name) uiNet_sendStoreSellItem(s.storeItem->name);
        return;
    }
    switch (s.kind) {
    case kStoreKindEnhancement:
        // Checked again here because the slot may have changed since the row was selected.
        if (!filledBoost(c, s.index) || !buyer(item_FindByPowerLevel(c->boosts[s.index]->iLevel, c->boosts[s.index]->ppowBase)))
            return;
        uiNet_sendStoreBuyItem(kStoreKindEnhancement, 0, 0, s.index);
        break;
    case kStoreKindInspiration: {
        const BasePower* p = inspirationAt(c, s.index, s.index2);
        if (!p || !buyer(item_FindByPowerLevel(0, p))) return;
        uiNet_sendStoreBuyItem(kStoreItemInspiration, s.index, s.index2, 0);
        break;
    }
    case kStoreKindItem:
        if (s.salvage) {
            const DetailRecipe** recipes = nullptr;
            Character* own = econCharacter();
            // The option is tested first: with the prompt hidden the recipes are not looked up and
            // the list stays null.
            const bool useful = !econOption(kOptionHideUsefulSalvagePrompt) &&
                                character_SalvageUsedByRecipe(own, s.salvage, &recipes);
            if (useful) {
                // An earlier question is withdrawn first, because both would share the one
                // pendingSalvage.
                if (!g_usefulText.empty()) dialogRemove(g_usefulText.c_str(), &usefulConfirmed, nullptr);
                std::string text = tr("SellUsefulSalvage") + "<br><br>" + tr("SalvageDropUseful") + "<br>";
                for (int i = 0; i < eaSize(&recipes); ++i)
                    if (recipes[i]) text += tr(recipes[i]->pchDisplayName) + "<br>";
                eaDestroy(&recipes);
                g_usefulText = text;
                s.pendingSalvage = s.salvage;
                s.pendingAll = all;
                dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text.c_str(), nullptr, &usefulConfirmed, nullptr,
                          nullptr, 0, nullptr, &g_usefulBox, 1, 0, 0, nullptr);
                // The row stays while its question is open.
                return;
            }
            eaDestroy(&recipes);
            sellSalvage(c, s.salvage, all);
        } else if (s.recipe) {
            const int held = heldOf(c, kInventoryType_Recipe, s.recipe);
            if (held <= 0) return;
            uiNet_sendStoreBuyRecipe(s.recipe->id, all ? held : 1);
        }
        break;
    // Nothing was sent for other kinds, so the selection must not walk on.
    default: return;
    }
    moveSelection(c, all);
}

// Sells a slot that need not be selected: it is written into the selection as if picked, then
// storeSell sends the command and walks on. The checks come first, so a slot no store buys leaves
// the selection untouched.
void storeSellEnhancement(int slot) {
    const Character* c = econCharacter();
    if (!c || !filledBoost(c, slot)) return;
    const StoreItem* item = buyer(item_FindByPowerLevel(c->boosts[slot]->iLevel, c->boosts[slot]->ppowBase));
    if (!item) return;
    StoreSelection& s = storeSelection();
    s.selected = 1;
    s.side = kStoreSideMine;
    s.kind = kStoreKindEnhancement;
    s.index = s.index2 = slot;
    s.storeItem = item;
    s.price = storeEnhancementSellPrice(slot);
    s.affordable = true;
    storeSell(0);
}

void storeResetForTests() {
    storeOpenState() = StoreOpen{};
    storeSelection() = StoreSelection{};
    g_usefulText.clear();
    g_hideUseful = 0;
    g_itemDataLoaded = false;
}
