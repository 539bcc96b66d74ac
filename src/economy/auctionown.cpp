// The bottom of the auction window: the player's holdings mirrored from the character's auction
// inventory, with posting, claims, taking items back and the drops that store new items.
#include <algorithm>
#include "core/standin.h"
#include <climits>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/services.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/defsets.h"
#include "character/invnet.h"
#include "character/powerdefs.h"
#include "character/powerdisplay.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/auctionhouse.h"
#include "economy/auctionui.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "system/error.h"
#include "ui/sprite.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "protocol/economycmds.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

namespace {

// Mirrors the character's auction inventory into auctionOwn().entries and lets the player price,
// post, claim and take back holdings. When drawn, auctionOwnPanel refreshes the list, draws tabs
// and rows, notes the row and button pressed, and acts after the loop, because claiming or taking
// can erase entries. Drops arrive through auctionDropOnWindow, which sends the item and appends a
// local entry. Since the list is rebuilt so often, the edited holding is remembered by id and
// status, not by pointer. Dialogs and the slider answer later, so what they act on waits in the
// static Widgets.
constexpr int kRecipesKept = 256;
constexpr int kChatTypeError = 15;
constexpr uint32_t kRowBack = 0x333333CCu, kRowHover = 0x555555CCu, kEditingBack = 0x666655CCu;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu;

// What a confirmed dialog or slider acts on: the holding's id and price, or the dropped item.
struct Pending {
    int id = 0;
    std::string item;
    // Where the dropped item comes from: the salvage slot, or for a recipe the id it was looked up
    // by.
    int position = 0;
    // Catalogue index, -1 when the id is not in the catalogue or has not been looked up yet.
    int index = -1;
    // The most the slider offers. While the useful-salvage question is open it holds the full
    // amount held, which openSlider then cuts down.
    int max = 0;
    int kind = 0;
    const void* definition = nullptr;
};

// Static through w(), so the addresses of drop, the check boxes and their bytes stay valid after
// the function that opened a dialog or slider has returned.
struct Widgets {
    // Created on the panel's first draw. Code that can run earlier has to test it for null.
    UIEdit* price = nullptr;
    std::string shownPrice;  // the field's text as last read: a change from code is pushed into it
    uint8_t hideFee = 0, hideSalvage = 0;
    DialogCheckBox feeBox{"HideFeeWarning", nullptr, "HideFeeWarning"};
    DialogCheckBox salvageBox{"HideUsefulSalvagePrompt", nullptr, "HideUsefulSalvagePrompt"};
    Pending post;
    Pending drop;
};
Widgets& w() {
    static Widgets s;
    return s;
}

void report(const char* key) {
    if (const auto chat = VTR_HOOK_MEMBER(svcChat(), systemMessage)) chat(localizedPrintf(key), kChatTypeError);
}

int option(int id) {
    // Without the hook an option reads as 0, so the warnings it would hide are shown.
    const auto get = VTR_HOOK_MEMBER(uiFrontendHooks(), optionGet);
    return get ? get(id) : 0;
}

// Clears the stored text and the field together. If one kept the old price, it could reappear for
// the next holding edited.
void endEditing() {
    AuctionOwn& o = auctionOwn();
    o.editing = false;
    o.priceText.clear();
    if (w().price) uiEditClear(w().price);
}

void postConfirmed(void*) {
    // The price then in the field goes to the holding the dialog was asked for.
    uiNet_sendAuctionChangeitemstatus(w().post.id, auctionDigitsValue(auctionOwn().priceText));
    // Has to follow the send, because it empties priceText, from which the price is read.
    endEditing();
}

// An entry stays while it holds items or influence: with storedCount 0 and storedInf 500 it is
// kept. Erasing shifts later entries down and invalidates references to them.
void removeIfEmpty(size_t i) {
    AuctionOwn& o = auctionOwn();
    if (i < o.entries.size() && !o.entries[i].storedCount && !o.entries[i].storedInf) o.entries.erase(o.entries.begin() + long(i));
}

void sliderConfirmed(int amount, void*) { auctionDropAmountChosen(amount); }

// Reads the pending drop directly and ignores the data pointer. Any kind but salvage or recipe, or
// a missing definition, ends in the error message.
void sliderIcon(void*, float x, float y, float z, float scale, uint32_t) {
    const Pending& p = w().drop;
    if (p.kind == kAuctionKindSalvage && p.definition) {
        if (AtlasTex* icon = economyArt(static_cast<const Salvage*>(p.definition)->pchIcon))
            displaySpriteClipped(icon, x, y, z, scale, scale, kWhite);
    } else if (p.kind == kAuctionKindRecipe && p.definition) {
        const auto* r = static_cast<const DetailRecipe*>(p.definition);
        drawRecipeIcon(true, r, r->level, x - 8 * scale, y - 5 * scale, z, scale, 0, false);
    } else {
        Errorf("Unsupported type in amountSliderDrawCallback: %s", p.item.c_str());
    }
}

void openSlider(const std::string& id, int position, int held, int kind, const void* definition) {
    Widgets& g = w();
    const AuctionCatalogItem* item = auctionItemById(id.c_str());
    // salvageConfirmed passes in g.drop's own string as id. The temporary copies it completely
    // before g.drop is overwritten, so the fields must not be assigned one by one with item
    // cleared first. Holding 25 gives a maximum of 10, holding 4 gives 4.
    g.drop = Pending{0, id, position, item ? item->index : -1, std::min(held, kAuctionDropAmountMax), kind, definition};
    // Nothing held means no slider, though the drop stays recorded with a maximum of 0 or less,
    // which auctionDropAmountChosen refuses.
    if (g.drop.max > 0) amountPromptOpen(&g.drop, &sliderConfirmed, g.drop.max, &sliderIcon, 0);
}

// The Yes answer to the useful-salvage question. p.max is still the full amount held here, and
// openSlider limits it and looks up the catalogue index.
void salvageConfirmed(void*) {
    const Pending& p = w().drop;
    openSlider(p.item, p.position, p.max, p.kind, p.definition);
}

// Stores a single item without a slider, for inspirations and enhancements. The local entry takes
// the position as its id and opens for pricing at once. It lasts until auctionOwnRefresh next
// rebuilds the list from a present inventory.
void addStored(const std::string& id, int position) {
    const AuctionCatalogItem* item = auctionItemById(id.c_str());
    uiNet_sendAuctionAdditem(id.c_str(), position, 1, 0, kAuctionStatusStored, item ? item->index : -1);
    auctionOwnAddEntry(id.c_str(), position, kAuctionStatusStored, 0, 1, 0, 0, 0, 0, true);
}

void rowText(float x, float y, float z, float scale, uint32_t colour, const char* text) {
    fontColor(colour, colour);
    // The text goes in as an argument of "%s", so a percent sign in a name is printed and not read
    // as a format.
    printTextWithFlags(kPrintRaw, x, y, z, scale, scale, "%s", text);
}

}  // namespace

int auctionDropSliderMax() { return w().drop.max; }

// With a maximum of 10, amounts 0 and 11 are both ignored. Before any drop the maximum is 0, so
// every amount is refused.
void auctionDropAmountChosen(int amount) {
    const Pending& p = w().drop;
    if (amount <= 0 || amount > p.max || p.item.empty()) return;
    uiNet_sendAuctionAdditem(p.item.c_str(), p.position, amount, 0, kAuctionStatusStored, p.index);
    auctionOwnAddEntry(p.item.c_str(), p.position, kAuctionStatusStored, 0, amount, 0, 0, 0, 0, true);
}

AuctionOwn& auctionOwn() {
    static AuctionOwn s;
    return s;
}

int64_t auctionFeeForAmount(int64_t amount) {
    // fSellFeePercent multiplies the amount directly, so 0.05 means five percent. The cast drops
    // the fraction: 1010 * 0.05 = 50.5 becomes 50. The minimum fee then applies, even to an amount
    // of 0.
    const int64_t fee = int64_t(double(amount) * double(g_AuctionConfig.fSellFeePercent));
    return std::max<int64_t>(g_AuctionConfig.iMinFee, fee);
}

void auctionOwnRefresh(const Character* c) {
    AuctionOwn& o = auctionOwn();
    const double now = auctionNow();
    // Asks on the first call and again once 30 seconds have passed, whether or not a character is
    // given.
    if (!o.inventoryAsked || now - o.inventoryLast >= kAuctionInventoryWait) {
        uiNet_sendAuctionReqInvupdate();
        o.inventoryAsked = true;
        o.inventoryLast = now;
    }
    // Without a present inventory the old list stays, including entries added locally by a drop.
    // Past this point it is rebuilt from nothing, so pointers into entries do not survive the
    // call.
    if (!c || !c->aucInv || !c->aucInv->present) return;
    o.entries.clear();
    for (int i = 0; i < eaSize(&c->aucInv->items); ++i) {
        const AucInvItem* a = c->aucInv->items[i];
        if (!a) continue;
        // The inventory names items by catalogue position. One outside the catalogue gives null,
        // and that holding is left out.
        const AuctionCatalogItem* item =
            a->item >= 0 && size_t(a->item) < auctionCatalog().size() ? &auctionCatalog()[size_t(a->item)] : nullptr;
        if (!item) continue;
        // makeEditing is false, so the rebuild leaves the chosen tab, the typed price and the
        // keyboard focus alone.
        auctionOwnAddEntry(item->id.c_str(), a->id, a->status, a->cancelledCount, a->storedCount, a->storedInf,
                           a->otherCount, a->price, a->mergedBid, false);
    }
}

// Appends a holding with its catalogue data copied in; an id the catalogue does not know adds
// nothing. The append may move the entries, so pointers from auctionOwnEditing have to be fetched
// again afterwards. With makeEditing the new holding also becomes the edited one.
void auctionOwnAddEntry(const char* itemId, int id, int status, int cancelled, int stored, int storedInf, int other,
                        int price, int mergedBid, bool makeEditing) {
    const AuctionCatalogItem* item = auctionItemById(itemId);
    if (!item) return;
    AuctionOwn& o = auctionOwn();
    AuctionOwnEntry e;
    e.item = item->id;
    e.nameKey = item->nameKey;
    e.kind = item->kind;
    e.definition = item->definition;
    e.level = item->level;
    e.index = item->index;
    e.id = id;
    e.status = status;
    e.cancelledCount = cancelled;
    e.storedCount = stored;
    e.storedInf = storedInf;
    e.otherCount = other;
    e.price = price;
    e.mergedBid = mergedBid;
    o.entries.push_back(e);
    if (makeEditing) {
        o.editing = true;
        o.editingId = id;
        o.editingStatus = status;
        // Tabs 1 to 5 use the status numbers, so this opens the tab that lists the new entry.
        o.tab = status;
        // The price typed for the previous holding must not carry over to this one.
        o.priceText.clear();
        if (w().price) {
            uiEditClear(w().price);
            uiEditTakeFocus(w().price);
        }
        // The field may not exist yet. The panel takes the focus at its next draw, after creating
        // it.
        o.priceFocus = true;
    }
}

// Looks the holding up anew by id and status. The result is null once the holding has gone or
// changed status, even while editing is still set, so callers must test it. The pointer lasts
// until entries changes.
AuctionOwnEntry* auctionOwnEditing() {
    AuctionOwn& o = auctionOwn();
    if (!o.editing) return nullptr;
    for (AuctionOwnEntry& e : o.entries)
        if (e.id == o.editingId && e.status == o.editingStatus) return &e;
    return nullptr;
}

// One entry can give two rows. A for-sale holding with otherCount 2 shows on tab 0 as its own row
// and again as sold (3); on tab 3 just the sold row appears. Bids that already hold items do the
// same with bought (5). Rows carry indices, so they go stale when entries are erased.
std::vector<AuctionOwnRow> auctionOwnRows(int tab) {
    std::vector<AuctionOwnRow> out;
    const auto& entries = auctionOwn().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const AuctionOwnEntry& e = entries[i];
        const bool soldToo = e.status == kAuctionStatusForSale && e.otherCount;
        const bool boughtToo = e.status == kAuctionStatusBidding && e.storedCount;
        if (tab == 0 || e.status == tab) out.push_back({int(i), e.status});
        if ((tab == 0 || tab == 3) && soldToo) out.push_back({int(i), 3});
        if ((tab == 0 || tab == 5) && boughtToo) out.push_back({int(i), 5});
    }
    return out;
}

// Counts by the same conditions as auctionOwnRows, so for tabs 1 to 5 the label agrees with the
// rows listed. The two must be changed together.
int auctionOwnTabCount(int status) {
    int n = 0;
    for (const AuctionOwnEntry& e : auctionOwn().entries) {
        n += e.status == status;
        n += status == 3 && e.status == kAuctionStatusForSale && e.otherCount;
        n += status == 5 && e.status == kAuctionStatusBidding && e.storedCount;
    }
    return n;
}

// Widened before multiplying: 999999999 for each of 10 items is 9999999990, beyond 32 bits. The
// price is that of the edited holding, so the total has meaning for that entry alone.
int64_t auctionPostTotal(const AuctionOwnEntry& e) { return int64_t(auctionDigitsValue(auctionOwn().priceText)) * e.storedCount; }

bool auctionPostAllowed(const AuctionOwnEntry& e, const Character* c) {
    const AuctionOwnEntry* editing = auctionOwnEditing();
    // Compared by address: e must be the element inside auctionOwn().entries, as a copy would be
    // refused.
    if (editing != &e || !c || auctionBanned()) return false;
    const int64_t total = auctionPostTotal(e);
    const int64_t fee = auctionFeeForAmount(total);
    // Both limits are inclusive. Ten items at 200000000 each total exactly 2000000000 and pass if
    // the fee can be paid; at 200000001 each they do not.
    return fee > 0 && fee <= c->influence && total <= kAuctionPostTotalMax;
}

// The button and Enter both post only what passes the button's checks.
void auctionPost(const Character* c) {
    AuctionOwnEntry* e = auctionOwnEditing();
    if (!e || !auctionPostAllowed(*e, c)) return;
    const int64_t fee = auctionFeeForAmount(auctionPostTotal(*e));
    const int price = auctionDigitsValue(auctionOwn().priceText);
    // A fee of 100000 posts at once, while 100001 asks first unless the option hides the warning.
    if (fee <= kAuctionFeeConfirmAbove || option(kOptionHideFeeWarning)) {
        uiNet_sendAuctionChangeitemstatus(e->id, price);
        endEditing();
        return;
    }
    Widgets& g = w();
    // The id alone is kept for the dialog, since the entry pointer would not outlast the next
    // refresh.
    g.post.id = e->id;
    g.feeBox.value = &g.hideFee;
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("LargePostingFee", (long long)fee), nullptr,
              &postConfirmed, nullptr, nullptr, 0, nullptr, &g.feeBox, 1, 0, 0, nullptr);
}

// Moves editing to the next or previous stored holding, wrapping at both ends. Holdings of other
// statuses are passed over, and the typed price is dropped.
void auctionEditNext(int direction) {
    AuctionOwn& o = auctionOwn();
    std::vector<int> stored;
    int at = -1;
    for (size_t i = 0; i < o.entries.size(); ++i) {
        if (o.entries[i].status != kAuctionStatusStored) continue;
        // The position is taken before the push, so it is the edited holding's place within stored
        // and not within entries.
        if (o.editing && o.entries[i].id == o.editingId && o.editingStatus == kAuctionStatusStored) at = int(stored.size());
        stored.push_back(int(i));
    }
    if (stored.empty()) return;
    const int n = int(stored.size());
    // With nothing edited, forward starts at the first and backward at the last. C++ keeps the
    // sign in %, hence the added n: from 0 of 3 going back, -1 % 3 = -1, plus 3 is 2, the last
    // one.
    const int next = at < 0 ? (direction > 0 ? 0 : n - 1) : ((at + direction) % n + n) % n;
    o.editing = true;
    o.editingId = o.entries[size_t(stored[size_t(next)])].id;
    o.editingStatus = kAuctionStatusStored;
    o.priceText.clear();
    if (w().price) uiEditClear(w().price);
}

bool auctionClaimInf(int entry, const Character* c) {
    AuctionOwn& o = auctionOwn();
    if (entry < 0 || size_t(entry) >= o.entries.size()) return false;
    AuctionOwnEntry& e = o.entries[size_t(entry)];
    // Added in 64 bits so that the test itself cannot overflow. Influence 2147483000 plus 647 just
    // reaches the limit and is allowed, plus 648 is refused. A missing character gets the same
    // dialog.
    if (!c || int64_t(c->influence) + e.storedInf > kAuctionInfluenceLimit) {
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf("CannotClaimInf"), nullptr, nullptr, nullptr,
                  nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
        return false;
    }
    uiNet_sendAuctionGetinfstored(e.id);
    // The local entry is emptied without waiting for an answer. With otherCount at 0, a for-sale
    // holding loses its sold row but stays listed while it still has items.
    e.storedInf = 0;
    e.otherCount = 0;
    // Comes last among the uses of e, because the erase invalidates it.
    if (!e.storedCount) o.entries.erase(o.entries.begin() + entry);
    return true;
}

void auctionClaimAllInf(const Character* c) {
    AuctionOwn& o = auctionOwn();
    // Runs backwards because a claim can erase its entry: removing index 2 leaves 0 and 1 where
    // they were. Bids are left out, since claiming their influence is what the CancelBid button
    // does.
    for (int i = int(o.entries.size()) - 1; i >= 0; --i) {
        const AuctionOwnEntry& e = o.entries[size_t(i)];
        if (e.status == 3 || (e.status == kAuctionStatusForSale && e.otherCount)) auctionClaimInf(i, c);
    }
}

void auctionTakeItems(int entry) {
    AuctionOwn& o = auctionOwn();
    if (entry < 0 || size_t(entry) >= o.entries.size()) return;
    AuctionOwnEntry& e = o.entries[size_t(entry)];
    uiNet_sendAuctionGetamtstored(e.id);
    // Ends editing when the holding being priced is taken back, so its typed price goes too. The
    // entries are not touched, so e is still valid below.
    if (e.status == kAuctionStatusStored && o.editing && o.editingId == e.id) endEditing();
    e.storedCount = 0;
    // A bid from which bought items are taken stays listed while it still holds influence.
    removeIfEmpty(size_t(entry));
}

void auctionOwnFind(int entry) {
    const AuctionOwn& o = auctionOwn();
    if (entry < 0 || size_t(entry) >= o.entries.size()) return;
    const AuctionOwnEntry& e = o.entries[size_t(entry)];
    // Hands the search the exact catalogue index along with the translated name and the kind.
    auctionSearch().indices = {e.index};
    auctionSearch().haveIndices = true;
    auctionSetSearch(auctionTr(e.nameKey.c_str()).c_str(), e.kind);
}

// Checks a dropped object against the character's own inventory. An empty place is ignored
// silently, and an item that may not be sold is reported in chat. Inspirations and enhancements
// are stored singly at once, while salvage and recipes go on to the amount slider.
void auctionDropObject(const TrayObj* obj, const Character* c) {
    if (!obj || !c) return;
    switch (obj->type) {
    case kTrayItemType_Inspiration: {
        const int col = obj->iset, row = obj->ipow;
        // Inspirations lie column by column in one array, so the cell is checked against the whole
        // array before it is read.
        const int cell = col * kInspirationRowsMax + row;
        const BasePower* p = col >= 0 && row >= 0 && cell < kInspirationColsMax * kInspirationRowsMax ? c->inspirations[cell] : nullptr;
        if (!p) return;
        if (!basePower_IsBoostTradeable(p)) return report("CannotTradeInspiration");
        // Column and row are packed into one position: column 2, row 3 gives 2 * 65536 + 3 =
        // 131075.
        addStored(auctionItemIdOf(kAuctionKindInspiration, p->pchFullName, 0), col * 65536 + row);
        return;
    }
    case kTrayItemType_Enhancement: {
        const int slot = obj->itemIndex;
        const Boost* b = slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
        if (!b || !b->ppowBase) return;
        if (!basePower_IsBoostTradeable(b->ppowBase)) return report("CannotTradeEnhancement");
        if (b->iNumCombines > 0) return report("CantAuctionCombined");
        addStored(auctionItemIdOf(kAuctionKindEnhancement, b->ppowBase->pchFullName, b->iLevel), slot);
        return;
    }
    case kTrayItemType_Salvage: {
        const int slot = obj->itemIndex;
        const GenericInvItem* held = slot >= 0 && slot < eaSize(&c->salvageInv) ? c->salvageInv[slot] : nullptr;
        const auto* s = held ? static_cast<const Salvage*>(held->item) : nullptr;
        if (!s) return;
        if (s->flags & kSalvageFlag_NoAuction) return report("CannotTradeSalvage");
        const std::string id = auctionItemIdOf(kAuctionKindSalvage, s->pchName, 0);
        const DetailRecipe* recipes[kRecipesKept];
        const auto useful = VTR_HOOK_MEMBER(infoHooks(), workshopRecipesUsing);
        // A missing hook means no useful recipes and so no question. The cap keeps the loop below
        // inside the array.
        const int n = useful ? std::min(useful(s, recipes, kRecipesKept), kRecipesKept) : 0;
        if (n > 0 && !option(kOptionHideUsefulSalvagePrompt)) {
            Widgets& g = w();
            // Recorded before the dialog opens, because salvageConfirmed reads it. The amount is
            // not yet limited and the index not yet known; openSlider settles both.
            g.drop = Pending{0, id, slot, -1, held->amount, kAuctionKindSalvage, s};
            std::string text = localizedPrintf("SellUsefulSalvage", auctionTr(s->pchDisplayName).c_str());
            text += "<br><br>" + auctionTr("SalvageDropUseful") + "<br>";
            for (int i = 0; i < n; ++i)
                if (recipes[i]) text += auctionTr(recipes[i]->pchDisplayName) + "<br>";
            g.salvageBox.value = &g.hideSalvage;
            dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text.c_str(), nullptr, &salvageConfirmed, nullptr,
                      nullptr, 0, nullptr, &g.salvageBox, 1, 0, 0, nullptr);
            return;
        }
        openSlider(id, slot, held->amount, kAuctionKindSalvage, s);
        return;
    }
    case kTrayItemType_Recipe: {
        const auto find = VTR_HOOK_MEMBER(economyHooks(), recipeFindById);
        // Here itemIndex is a recipe id, not a slot, so the amount held is summed over the
        // inventory entries with this definition.
        const DetailRecipe* r = find ? find(obj->itemIndex) : nullptr;
        if (!r) return;
        if (r->flags & kRecipeFlag_NoTrade) return report("CannotTradeRecipe");
        int held = 0;
        for (int i = 0; i < eaSize(&c->recipeInv); ++i)
            if (c->recipeInv[i] && c->recipeInv[i]->item == r) held += c->recipeInv[i]->amount;
        openSlider(auctionItemIdOf(kAuctionKindRecipe, r->pchName, r->level), obj->itemIndex, held, kAuctionKindRecipe, r);
        return;
    }
    default: return;
    }
}

void auctionDropOnWindow(const CBox* window) {
    const EconomyHooks& h = economyHooks();
    const TrayObj* obj = VTR_CALL_HOOK(h, trayDragged);
    if (!obj || !window || !econDropsOn(window)) return;
    // Copied before the drag is ended, because the object belongs to the drag and may not outlast
    // it.
    const TrayObj copy = *obj;
    VTR_CALL_HOOK(h, trayDragEnd);
    auctionDropObject(&copy, auctionPlayer());
}

void auctionOwnPanel(float x, float y, float z, float width, float height, float scale, uint32_t colour) {
    Widgets& g = w();
    AuctionOwn& o = auctionOwn();
    const Character* c = auctionPlayer();
    // Must run before any row or entry reference is taken, since it rebuilds the list.
    auctionOwnRefresh(c);
    if (!g.price) {
        g.price = uiEditCreateSimple();
        // Ten digits are enough for the largest total allowed, 2000000000.
        uiEditSetLimit(g.price, kEditLimitChars, 10);
        g.price->inputHandler = &uiEditNumberInput;
        uiEditSetSingleLine(g.price, true);
    }
    if (o.priceFocus) {
        uiEditTakeFocus(g.price);
        o.priceFocus = false;
    }
    // The tab bar with the counts.
    static const char* const kTabs[] = {"AllString", "StoredString", "SellingString", "SoldString", "BiddingString", "BoughtString"};
    float tx = x + 5 * scale;
    fontSet(&defaultFont);
    for (int t = 0; t < 6; ++t) {
        std::string label;
        if (t == 0) {
            // The total counts holdings, not rows, and is shown against the character's auction
            // slots. A for-sale holding with a sold part counts once here.
            label = localizedPrintf("CategoryCountTotal", auctionTr(kTabs[0]).c_str(), int(o.entries.size()),
                                    c ? c->auctionSlots : 0);
        } else {
            const int n = auctionOwnTabCount(t);
            label = n >= 1 ? localizedPrintf("CategoryCount", auctionTr(kTabs[t]).c_str(), n) : auctionTr(kTabs[t]);
        }
        const float tw = uiTextWidth(kUiFontDefault, scale, label.c_str()) + 12 * scale;
        CBox box;
        BuildCBox(&box, tx, y, tw, 18 * scale);
        drawFramePlain(t == o.tab ? kEditingBack : kRowBack, colour, 1, 4, tx, y, z, tw, 18 * scale, scale);
        rowText(tx + 6 * scale, y + 13 * scale, z + 1, scale, kWhite, label.c_str());
        // The rows are gathered after this, so a click switches the list in the same frame; the
        // tab's highlight follows in the next.
        if (mouseClickHit(&box, kMouseButtonLeft)) o.tab = t;
        tx += tw + 2 * scale;
    }
    // The influence line.
    const int skin = VTR_CALL_HOOK(economyHooks(), uiSkin);
    const char* inf = skin == 2 ? "InfluenceDizavozir" : skin == 1 ? "V_InfluenceString" : "InfluenceString";
    const std::string infLine = auctionTr(inf) + ": " + localizedPrintf("InfluenceWithCommas", c ? c->influence : 0);
    rowText(x + width - 200 * scale, y + 13 * scale, z + 1, scale, kWhite, infLine.c_str());

    const bool barred = auctionBanned();
    const int flags = barred ? kGenericDisabled : 0;
    float ry = y + 22 * scale;
    const std::vector<AuctionOwnRow> rows = auctionOwnRows(o.tab);
    // Actions: 1 find, 2 select for editing, 3 post, 4 take the items, 5 claim influence or cancel
    // a bid.
    int act = -1, action = 0;  // the row and button pressed; acted on after the loop
    for (const AuctionOwnRow& row : rows) {
        if (size_t(row.entry) >= o.entries.size()) break;
        const AuctionOwnEntry& e = o.entries[size_t(row.entry)];
        // Just the holding's own row expands. The extra sold or bought row of the same entry keeps
        // the normal height.
        const bool editing = &e == auctionOwnEditing() && row.asStatus == e.status;
        const float h = (editing ? 100 : 40) * scale;
        CBox box;
        BuildCBox(&box, x, ry, width, h);
        const bool over = mouseCollision(&box);
        const uint32_t back = editing ? kEditingBack : over ? kRowHover : kRowBack;
        drawFramePlain(back, back, 1, 5, x, ry, z, width - 4 * scale, h - 2 * scale, scale);
        auctionItemIcon(e.kind, e.definition, e.level, x, ry, z + 1, scale);
        int count = e.storedCount;
        // Sold and bidding rows show otherCount, the rest storedCount. A for-sale holding with 3
        // left and 2 sold reads 3 on one row and 2 on the other.
        if (row.asStatus == 3 || row.asStatus == 4) count = e.otherCount;
        const AuctionCatalogItem* item = auctionItemById(e.item.c_str());
        const int rarity = item ? auctionItemRarity(*item) : -1;
        const std::string name = auctionTr(e.nameKey.c_str());
        const std::string shown = count >= 2 ? std::to_string(count) + " X " + name : name;
        rowText(x + 55 * scale, ry + 16 * scale, z + 1, scale, rarity >= 0 ? auctionRarityColour(rarity) : 0xCCCCCCFFu,
                shown.c_str());
        fontColor(kWhite, kWhite);
        const float bx = x + width - 100 * scale, by = ry + 20 * scale, tyy = ry + 32 * scale;
        if (drawGenericButton(0, "FindString", nullptr, nullptr, bx - 90 * scale, by, z + 1, 70 * scale, scale, 0)) {
            act = row.entry;
            action = 1;
        }
        switch (row.asStatus) {
        case kAuctionStatusStored: {
            if (editing) {
                // A price changed by code, as when auctionEditNext clears it, is pushed into the
                // field first. Otherwise the read after drawing would bring the old text back.
                if (o.priceText != g.shownPrice) uiEditSetUTF8Text(g.price, o.priceText.c_str());
                const AuctionKey k = auctionEditField(g.price, x + 55 * scale, ry + 22 * scale, z + 1, 90 * scale,
                                                      22 * scale, scale);
                uiEditGetUTF8Text(g.price, &o.priceText);
                g.shownPrice = o.priceText;
                if (e.storedCount >= 2) rowText(x + 150 * scale, ry + 38 * scale, z + 1, scale, kWhite, auctionTr("EachString").c_str());
                const int64_t total = auctionPostTotal(e);
                const int64_t fee = auctionFeeForAmount(total);
                rowText(x + 55 * scale, ry + 60 * scale, z + 1, scale, c && fee > c->influence ? kRed : kWhite,
                        localizedPrintf("TotalFeeColonValue", (long long)fee));
                // Enter takes the same path as the button, and auctionPost repeats the checks.
                if (k.code == INP_RETURN || k.code == INP_NUMPADENTER) action = 3, act = row.entry;
                // Changes the editing state at once, inside the loop. The entries stay in place,
                // so a stored row further down can already draw as the edited one this frame.
                if (k.code == INP_TAB) auctionEditNext((k.modifiers & kInpModShift) ? -1 : 1);
            } else {
                rowText(x + 55 * scale, tyy, z + 1, scale, kWhite, auctionTr("EnterPrice").c_str());
                if (mouseClickHit(&box, kMouseButtonLeft)) act = row.entry, action = 2;
            }
            if (drawGenericButton(0, "PostItem", nullptr, nullptr, bx, by, z + 1, 80 * scale, scale,
                                  auctionPostAllowed(e, c) ? 0 : kGenericDisabled))
                act = row.entry, action = 3;
            if (drawGenericButton(0, "GetFromInv", nullptr, nullptr, bx, by + 24 * scale, z + 1, 80 * scale, scale, flags))
                act = row.entry, action = 4;
            break;
        }
        case kAuctionStatusForSale: {
            // With several items the text gives the total and the single price: 3 at 1000 shows
            // 3000 and 1000. The product is taken in 64 bits.
            const std::string text = e.storedCount >= 2
                                         ? localizedPrintf("ListedForInfEach", (long long)(int64_t(e.storedCount) * e.price), e.price)
                                         : localizedPrintf("ListedForInf", e.price);
            rowText(x + 55 * scale, tyy, z + 1, scale, kWhite, text.c_str());
            if (drawGenericButton(0, "GetFromInv", nullptr, nullptr, bx, by, z + 1, 80 * scale, scale, flags))
                act = row.entry, action = 4;
            break;
        }
        case 3: {
            const auto proceeds = VTR_HOOK_MEMBER(auctionHooks(), saleProceeds);
            // Without the hook the stored influence is shown as it is. When a cancelled holding
            // has no stored influence, the value is negated for the refund text.
            const int64_t p = proceeds ? proceeds(e.price, e.storedInf, e.otherCount, e.cancelledCount) : e.storedInf;
            std::string text;
            if (e.cancelledCount && !e.storedInf) text = localizedPrintf("RefundedInf", (long long)-p);
            else text = localizedPrintf(e.cancelledCount ? "SoldForInfAdjusted" : "SoldForInf", e.storedInf, (long long)p);
            rowText(x + 55 * scale, tyy, z + 1, scale, kWhite, text.c_str());
            if (drawGenericButton(0, "GetInf", nullptr, nullptr, bx, by, z + 1, 80 * scale, scale, flags))
                act = row.entry, action = 5;
            break;
        }
        case kAuctionStatusBidding: {
            std::string text;
            if (e.mergedBid) text = localizedPrintf("NotBiddingForInf", e.storedInf);
            else if (e.storedInf == e.price) text = localizedPrintf("BiddingForInf", e.storedInf);
            else text = localizedPrintf("BiddingForInfEach", e.storedInf, e.price);
            rowText(x + 55 * scale, tyy, z + 1, scale, kWhite, text.c_str());
            if (drawGenericButton(0, "CancelBid", nullptr, nullptr, bx, by, z + 1, 80 * scale, scale, flags))
                act = row.entry, action = 5;
            break;
        }
        case 5: {
            rowText(x + 55 * scale, tyy, z + 1, scale, kWhite, localizedPrintf("PaidInf", e.price));
            if (drawGenericButton(0, "GetFromInv", nullptr, nullptr, bx, by, z + 1, 80 * scale, scale, flags))
                act = row.entry, action = 4;
            break;
        }
        default: break;
        }
        if (editing) {
            // There is one cached description and one view, so drawing it for the edited row alone
            // avoids rebuilding the text for each row in turn.
            auctionItemDescription(e.kind, e.definition, e.level, x + 330 * scale, ry + 4 * scale, z + 1, 200 * scale,
                                   90 * scale, scale);
            if (item) {
                rowText(x + 540 * scale, ry + 16 * scale, z + 1, scale, kWhite,
                        (std::to_string(item->bidding) + " " + auctionTr("BiddingString")).c_str());
                rowText(x + 540 * scale, ry + 30 * scale, z + 1, scale, kWhite,
                        (std::to_string(item->forSale) + " " + auctionTr("ForSale")).c_str());
                float hy = ry + 46 * scale;
                for (const std::string& line : auctionHistoryLines(item->id.c_str())) {
                    // Lines start 46 units down in steps of 13, so 46, 59, 72 and 85 are drawn and
                    // 98 stops the loop: four at most.
                    if (hy > ry + 95 * scale) break;
                    rowText(x + 540 * scale, hy, z + 1, scale * 0.8f, kWhite, line.c_str());
                    hy += 13 * scale;
                }
            }
        } else if (action == 0 && row.asStatus != kAuctionStatusStored && mouseClickHit(&box, kMouseButtonLeft)) {
            // Reached just when no button pressed so far has claimed the click. Stored rows handle
            // their own click above.
            act = row.entry, action = 2;
        }
        ry += h;
    }
    if (ry + 20 * scale < y + height)
        printTextEx(x + width / 2, ry + 20 * scale, z + 1, scale, scale, kPrintCenterX, "DragItemsHere");
    if (o.tab == 3 && drawGenericButton(0, "GetAllInf", nullptr, nullptr, x + width - 100 * scale, y + height - 14 * scale,
                                        z + 1, 90 * scale, scale, flags))
        auctionClaimAllInf(c);
    if (act < 0 || size_t(act) >= o.entries.size()) return;
    switch (action) {
    case 1: auctionOwnFind(act); break;
    case 2: {
        const AuctionOwnEntry& e = o.entries[size_t(act)];
        // Selecting a row asks for the item's price history, which the expanded row then lists.
        uiNet_sendAuctionReqHistoryinfo(e.item.c_str());
        o.editing = true;
        o.editingId = e.id;
        o.editingStatus = e.status;
        break;
    }
    case 3: auctionPost(c); break;
    case 4: auctionTakeItems(act); break;
    case 5: auctionClaimInf(act, c); break;
    default: break;
    }
}

void auctionOwnResetForTests() {
    Widgets& g = w();
    // The field is destroyed before its pointer is cleared; the next panel draw creates a new one.
    if (g.price) uiEditDestroy(g.price);
    g.price = nullptr;
    g.shownPrice.clear();
    g.post = g.drop = Pending{};
    auctionOwn() = AuctionOwn{};
}
