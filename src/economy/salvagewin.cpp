// The salvage window's model: the display cache, tabs, filtering and sorting, the context menus
// and the delete, open and use-now actions. Drawing is salvagedraw.cpp's.
#include "economy/salvagewin.h"
#include "core/standin.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "app/cmdparse.h"
#include "character/chareval.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/infowin.h"
#include "economy/recipedef.h"
#include "economy/trade.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdutil.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// The position in this table is the sort's number: number / 2 picks the key (name, amount, type,
// rarity) and an odd number means descending. salvageSortItems and salvageWindowBuild both
// calculate with this, so entries can't be reordered or inserted singly.
constexpr const char* kSortNames[kSalvageSortNone] = {
    "kSortType_Name_Ascending",   "kSortType_Name_Descending",   "kSortType_Amount_Ascending",
    "kSortType_Amount_Descending", "kSortType_Type_Ascending",    "kSortType_Type_Descending",
    "kSortType_Rarity_Ascending", "kSortType_Rarity_Descending",
};
// Indexed by rarity. Entry 1 doubles as the fallback for values out of range, so it must stay a
// neutral choice.
constexpr const char* kRarityColours[] = {"Gray", "White", "#FFFF00", "#FF5500", "Purple", "Purple"};
constexpr int kRarityCount = 6;

constexpr int kOptionHideDeleteSalvage = 39;
constexpr int kOptionHideUsefulSalvage = 96;
constexpr int kOptionHideOpenSalvage = 107;
// Bits in the flags of the server's use-now reply: refused drops the reply without a dialog,
// notice shows the text with just an OK button.
constexpr uint32_t kUseStatusRefused = 1;
constexpr uint32_t kUseStatusNotice = 2;

struct DisplayTexts {
    std::string name, tab, shortHelp;
};
std::map<const Salvage*, DisplayTexts>& displayCache() {
    static std::map<const Salvage*, DisplayTexts> cache;
    return cache;
}

std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// The first call translates the whole definition list, so later sorts compare ready strings. A
// definition outside that list is added when it is first asked for. Map entries don't move on
// insertion, so the returned reference holds until salvageDisplayCacheReset clears the cache,
// which is also what makes changed translations appear.
const DisplayTexts& textsOf(const Salvage* s) {
    static const DisplayTexts none;
    auto& cache = displayCache();
    if (cache.empty()) {
        for (int i = 0; i < eaSize(&g_SalvageDefs.ppSalvage); ++i)
            if (const Salvage* d = g_SalvageDefs.ppSalvage[i])
                cache[d] = {tr(d->pchDisplayName), tr(d->pchDisplayTabName), tr(d->pchDisplayShortHelp)};
    }
    if (!s) return none;
    auto found = cache.find(s);
    if (found == cache.end())
        found = cache.emplace(s, DisplayTexts{tr(s->pchDisplayName), tr(s->pchDisplayTabName),
                                              tr(s->pchDisplayShortHelp)}).first;
    return found->second;
}

const Salvage* salvageOf(const GenericInvItem* item) {
    return item ? static_cast<const Salvage*>(item->item) : nullptr;
}

// What the menu was opened on: the item as its host knows it.
struct MenuItem {
    const Salvage* salvage = nullptr;
    int host = 0;
    int kind = 0;   // 11 inventory index, 18 stored index, 15 by name
    int index = -1;
    int amount = 0;   // the stack's amount where the menu was opened
    TrayObj tray{};  // the give entries' data
};
// One shared record for both menus. The row callbacks ignore their argument and read this instead,
// so salvageContextMenuOpen must fill it before the menu is displayed.
MenuItem& menuItem() {
    static MenuItem m;
    return m;
}

// The remembered questions: each names its salvage so a re-sorted list cannot move it.
struct Pending {
    const Salvage* del = nullptr;
    int delAmount = 0;
    bool delStack = false;
    bool delFromStorage = false;
    bool delFromBin = false;
    int delBinCount = 0;  // the bin's stack when the menu opened
    const Salvage* open = nullptr;
    const Salvage* useNow = nullptr;
};
// Written when a question is asked and read when it is answered. Each answer handler takes its
// pointer out and clears it before acting, so a second call with no new question does nothing.
Pending& pending() {
    static Pending p;
    return p;
}

SalvageBaseHooks& baseHooks() {
    static SalvageBaseHooks hooks;
    return hooks;
}

int openBin() { return VTR_CALL_HOOK(baseHooks(), openBin); }

// The sign gives the direction: a positive amount goes into the open bin, a negative one comes out
// of it. Without a bin, a salvage or an installed hook nothing happens.
void transfer(const Salvage* s, int amount) {
    const int bin = openBin();
    if (bin && s && VTR_HOOK_INSTALLED(baseHooks(), transferSalvage)) baseHooks().transferSalvage(bin, s, amount);
}

// Where the move rows send the item, by the open windows and the menu's host: into the open
// bin, onto the trade, off the trade (from its window), out of the bin (from its window).
enum class Move { kNone, kToStorage, kToTrade, kFromTrade, kFromStorage };
// The order of the tests decides when several windows are open. With storage and trade both open,
// a menu from the trade window means to storage, and one from the storage window means to trade;
// only with no other destination does an item go back to where it came from. It is worked out anew
// on each call, so it follows windows opened or closed since.
Move moveKind() {
    const int host = menuItem().host;
    if (host != kBaseStorageWindow && windowIsOpen(kBaseStorageWindow)) return Move::kToStorage;
    if (host != kTradeWindow && windowIsOpen(kTradeWindow)) return Move::kToTrade;
    if (host == kTradeWindow) return Move::kFromTrade;
    if (host == kBaseStorageWindow) return Move::kFromStorage;
    return Move::kNone;
}
bool tradeMove(Move m) { return m == Move::kToTrade || m == Move::kFromTrade; }

// Shown from the trade or base storage window, or from window 53 while exactly one of them is
// open. The storage moves need the current bin and its consent; the trade moves do not depend
// on a bin (the trade reports its own refusals).
int moveVisible(void*) {
    const MenuItem& m = menuItem();
    if (!m.salvage) return CM_HIDDEN;
    const bool baseOpen = windowIsOpen(kBaseStorageWindow), tradeOpen = windowIsOpen(kTradeWindow);
    // From window 53 the comparison is an exclusive or: with neither window open there is nowhere
    // to move to, and with both open the destination would be ambiguous, so the rows are hidden.
    const bool hostMoves = m.host == kBaseStorageWindow || m.host == kTradeWindow ||
                           (m.host == kSalvageWindow && baseOpen != tradeOpen);
    if (!hostMoves) return CM_HIDDEN;
    if (tradeMove(moveKind())) return CM_AVAILABLE;
    if (!openBin()) return CM_HIDDEN;
    const int amount = m.host == kBaseStorageWindow || m.host == kTradeWindow ? -1 : 1;
    const bool takes = VTR_CALL_HOOK(baseHooks(), canAddSalvage, openBin(), m.salvage, amount);
    return takes ? CM_AVAILABLE : CM_UNAVAILABLE;
}
const char* moveText(bool stack) {
    switch (moveKind()) {
        case Move::kToStorage: return stack ? "CMSalvageMoveStackToStorage" : "CMSalvageMoveOneToStorage";
        case Move::kToTrade: return stack ? "CMSalvageMoveStackToTrade" : "CMSalvageMoveOneToTrade";
        default:
            // From window 53 this point is reached with no destination open, so there is no text
            // to give. From the trade or storage window the remaining moves lead back to the
            // inventory.
            if (menuItem().host == kSalvageWindow) return "";
            return stack ? "CMSalvageMoveStackToInventory" : "CMSalvageMoveOneToInventory";
    }
}
const char* moveOneText(void*) { return moveText(false); }
const char* moveStackText(void*) { return moveText(true); }
// The trade names salvage by inventory slot: found again by definition when the row is chosen.
int inventorySlot(const Salvage* s) {
    const Character* c = econCharacter();
    return c && s ? character_InventoryIndex(c, kInventoryType_Salvage, s) : -1;
}
// The destination is taken again here, not from when the menu was drawn. Storage moves go by
// definition, with the whole-stack constant standing in for a count; trade moves need an inventory
// slot, and do nothing if the salvage is no longer held.
void move(bool stack) {
    const Salvage* s = menuItem().salvage;
    const int slot = inventorySlot(s);
    switch (moveKind()) {
        case Move::kToStorage: return transfer(s, stack ? kBaseStorageWholeStack : 1);
        case Move::kFromStorage: return transfer(s, stack ? -kBaseStorageWholeStack : -1);
        case Move::kToTrade:
            if (slot >= 0) tradeAddSalvage(econPlayer(), slot, stack ? 0 : 1);  // 0: the whole stack
            return;
        case Move::kFromTrade:
            if (slot >= 0) tradeReduceSalvage(slot, stack ? 0 : 1);
            return;
        case Move::kNone: return;
    }
}
void moveOne(void*) { move(false); }
void moveStack(void*) { move(true); }

bool hasRewards(const Salvage* s) { return s && eaSize(&s->ppchRewardTables) > 0; }
bool immediate(const Salvage* s) { return s && (s->flags & kSalvageFlag_ImmediateUse); }

int shown(bool yes) { return yes ? CM_AVAILABLE : CM_HIDDEN; }
// Open and Use now exclude each other: both need reward tables, and the immediate-use flag decides
// between them. Salvage without reward tables gets neither.
int openVisible(void*) { return shown(hasRewards(menuItem().salvage) && !immediate(menuItem().salvage)); }
int useNowVisible(void*) { return shown(hasRewards(menuItem().salvage) && immediate(menuItem().salvage)); }
// Serves both delete rows. The same flag is tested again in deleteConfirmed and deleteNow, so
// hiding the rows isn't the sole guard.
int deleteVisible(void*) {
    const Salvage* s = menuItem().salvage;
    return shown(s && !(s->flags & kSalvageFlag_NoDelete));
}
const char* menuTitle(void*) {
    // Static because the caller receives a pointer into the string; the text stands until the
    // title is next asked for.
    static std::string t;
    t = textsOf(menuItem().salvage).name;
    return t.c_str();
}
const char* menuSubtitle(void*) {
    static std::string t;
    t = textsOf(menuItem().salvage).shortHelp;
    return t.c_str();
}

// Run once for each variant. Nothing about an item is fixed here: titles, visibility and actions
// are callbacks that read menuItem() when the menu is used. The second variant adds Use now and
// leaves out the give entries.
void buildMenu(ContextMenu* m, bool second) {
    // The titles are translated already.
    contextMenu_addVariableTitleEx(m, &menuTitle, [](void*) { return 0; });
    contextMenu_addVariableTitleEx(m, &menuSubtitle, [](void*) { return 0; });
    contextMenu_addCode(m, &openVisible, nullptr, [](void*) { salvageOpenConfirm(menuItem().salvage); }, nullptr,
                        "CMOpenString", nullptr);
    if (second)
        contextMenu_addCode(m, &useNowVisible, nullptr, [](void*) { salvageUseNowAsk(menuItem().salvage); }, nullptr,
                            "CMUseNowString", nullptr);
    contextMenu_addCode(m, &contextMenu_alwaysAvailable, nullptr,
                        [](void*) { info_Salvage(menuItem().salvage); },
                        nullptr, "CMInfoString", nullptr);
    contextMenu_addCode(m, &deleteVisible, nullptr, [](void*) { salvageDeleteAsk(false); }, nullptr,
                        "CMRemoveSalvage", nullptr);
    contextMenu_addCode(m, &deleteVisible, nullptr, [](void*) { salvageDeleteAsk(true); }, nullptr,
                        "CMRemoveSalvageStack", nullptr);
    contextMenu_addCodeVariableText(m, &moveVisible, nullptr, &moveOne, nullptr, &moveOneText, nullptr, nullptr);
    contextMenu_addCodeVariableText(m, &moveVisible, nullptr, &moveStack, nullptr, &moveStackText, nullptr, nullptr);
    if (!second && VTR_HOOK_INSTALLED(economyHooks(), menuAddGive)) economyHooks().menuAddGive(m);
}

// Sends the request and then lowers the local count by the same amount, in the list the item came
// from. The window is marked dirty so that the grid drops an emptied stack.
void deleteNow(const Salvage* s, int amount, bool fromStorage) {
    if (!s || (s->flags & kSalvageFlag_NoDelete) || amount <= 0) return;
    uiNet_sendDeleteSalvage(s->pchName, amount, fromStorage);
    // Shown lowered at once; the server's update is the final word.
    if (Character* c = econCharacter()) {
        if (fromStorage) character_AdjustStoredSalvage(c, s, -amount);
        else character_AdjustSalvageEx(c, s, -amount, "salvageDelete");
    }
    salvageWindowSetDirty();
}

// The stack's amount where the item is now, found again by its definition.
int heldNow(const Salvage* s, bool fromStorage) {
    const Character* c = econCharacter();
    if (!c || !s) return 0;
    return fromStorage ? character_StoredSalvageCount(c, s)
                       : character_InventoryCount(c, kInventoryType_Salvage, s);
}

void deleteConfirmed(void*) {
    Pending& p = pending();
    // Taken and cleared first, so the branches below can return early without leaving a question
    // behind. The other fields stay as they were, but mean nothing while del is null.
    const Salvage* s = p.del;
    p.del = nullptr;
    if (!s || (s->flags & kSalvageFlag_NoDelete)) return;
    // Asked from the open bin's window: the bin gives the salvage up, not the inventory.
    if (p.delFromBin) {
        const int bin = openBin();
        // The bin's count is the one noted when the menu opened, and it is sent negative because
        // the bin loses the items: a stack of 7 sends -7, a single unit -1. If the bin or its
        // window has closed in the meantime, nothing is sent.
        if (bin && windowIsOpen(kBaseStorageWindow) && s->pchName)
            uiNet_sendBasestoreAdjSalvageFromInv(-(p.delStack ? p.delBinCount : 1), bin, s->pchName);
        return;
    }
    // The amount is measured again at the answer. A stack of 10 that has shrunk to 6 deletes 6; a
    // single unit is min(held, 1), so when none is left it becomes 0 and deleteNow returns.
    const int held = heldNow(s, p.delFromStorage);
    deleteNow(s, std::min(held, p.delStack ? held : p.delAmount), p.delFromStorage);
}

// Reached from the Yes button, or directly from salvageOpenConfirm when the player has turned the
// question off.
void openConfirmed(void*) {
    const Salvage* s = pending().open;
    pending().open = nullptr;
    if (s) uiNet_sendOpenSalvage(s->pchName);
}

void useNowConfirmed(void*) {
    const Salvage* s = pending().useNow;
    pending().useNow = nullptr;
    if (!s) return;
    // Goes through the command parser as if typed, so the name has to pass through gcmdQuotedArg
    // and stand in quotes to arrive as one argument.
    const std::string line = "open_salvage_by_name \"" + gcmdQuotedArg(s->pchName) + "\"";
    cmdParse(line.c_str(), 0, 0);
}

bool optionSet(int id) { return econOption(id) != 0; }

}  // namespace

void salvageSetBaseHooks(const SalvageBaseHooks& hooks) { baseHooks() = hooks; }
const SalvageBaseHooks& salvageBaseHooks() { return baseHooks(); }

void salvageCellClicked(const GenericInvItem* item) {
    // One unit into the open base storage bin, or onto the trade (an item of the salvage
    // inventory only, by its slot there).
    if (windowIsOpen(kBaseStorageWindow)) {
        // Storage comes before trade: with both windows open, a click goes to the bin.
        transfer(salvageOf(item), 1);
    } else if (windowIsOpen(kTradeWindow)) {
        const Character* c = econCharacter();
        const int slot = inventorySlot(salvageOf(item));
        // The slot was found by definition, so the pointer comparison makes sure that the clicked
        // cell is that very inventory stack and not, say, a stored stack of the same salvage. A
        // slot of 0 or more also implies that c isn't null, as inventorySlot gives -1 without a
        // character.
        if (slot >= 0 && c->salvageInv[slot] == item) tradeAddSalvage(econPlayer(), slot, 1);
    }
}

const char* salvageSortName(int sort) { return sort >= 0 && sort < kSalvageSortNone ? kSortNames[sort] : nullptr; }

// The inverse of salvageSortName. The match is exact, including case; a null or unknown name gives
// kSalvageSortNone, which salvageSortItems takes as leave the order alone.
int salvageSortFromName(const char* name) {
    for (int i = 0; i < kSalvageSortNone; ++i)
        if (name && std::strcmp(name, kSortNames[i]) == 0) return i;
    return kSalvageSortNone;
}

// These three return pointers into the display cache, so they must not be kept across
// salvageDisplayCacheReset. A null salvage gives an empty string, not a null pointer.
const char* salvageDisplayName(const Salvage* s) { return textsOf(s).name.c_str(); }
const char* salvageDisplayTab(const Salvage* s) { return textsOf(s).tab.c_str(); }
const char* salvageDisplayShortHelp(const Salvage* s) { return textsOf(s).shortHelp.c_str(); }
void salvageDisplayCacheReset() { displayCache().clear(); }

const char* salvageRarityColour(int rarity) {
    return rarity >= 0 && rarity < kRarityCount ? kRarityColours[rarity] : kRarityColours[1];
}

// Collects the stacks whose untranslated tab key matches, or those of any tab for the All key,
// leaving out empty slots and zero amounts. A null tab matches nothing. The result points at the
// caller's items and owns none of them.
std::vector<const GenericInvItem*> salvageFilterByTab(GenericInvItem* const* list, const char* tab) {
    std::vector<const GenericInvItem*> out;
    const bool all = tab && std::strcmp(tab, kSalvageAllTab) == 0;
    // Walks from the last slot to the first. The name sort below is stable, so stacks with equal
    // names stay in this reversed order: slots 2 and 5 with one name come out as 5, 2.
    for (int i = eaSize(&list) - 1; i >= 0; --i) {
        const GenericInvItem* item = list[i];
        const Salvage* s = salvageOf(item);
        if (!s || item->amount <= 0) continue;
        if (all || (tab && s->pchDisplayTabName && nocase::equal(s->pchDisplayTabName, tab))) out.push_back(item);
    }
    salvageSortItems(&out, kSalvageSortNameAsc);
    return out;
}

void salvageSortItems(std::vector<const GenericInvItem*>* items, int sort) {
    if (!items || sort < 0 || sort >= kSalvageSortNone) return;
    // Sort 5, for example, is 5 / 2 = 2, the type key, with 5 % 2 = 1, descending. An out-of-range
    // sort has already returned, leaving the list untouched.
    const bool descending = sort % 2 == 1;
    // Gives a negative, zero or positive result, like strcmp. It reads both items' salvage without
    // a null test, so the list must hold real salvage stacks, as salvageFilterByTab provides.
    const auto key = [sort](const GenericInvItem* a, const GenericInvItem* b) {
        const Salvage* x = salvageOf(a);
        const Salvage* y = salvageOf(b);
        switch (sort / 2) {
            case 0: return std::strcmp(salvageDisplayName(x), salvageDisplayName(y));
            case 1: return a->amount < b->amount ? -1 : a->amount > b->amount;
            case 2: {
                // Type means the tab's name first and the short help second. Within a single tab
                // the first part ties, so the short help decides.
                const int t = std::strcmp(salvageDisplayTab(x), salvageDisplayTab(y));
                return t ? t : std::strcmp(salvageDisplayShortHelp(x), salvageDisplayShortHelp(y));
            }
            default: return x->rarity < y->rarity ? -1 : x->rarity > y->rarity;
        }
    };
    // Stable, so equal items keep the name order (a merge sort: 500 stacks sort every change).
    std::stable_sort(items->begin(), items->end(), [&](const GenericInvItem* a, const GenericInvItem* b) {
        const int k = key(a, b);
        // Descending tests k > 0 instead of negating the ascending test. Negation would make equal
        // items count as less than each other, which breaks the ordering std::stable_sort requires
        // and the order kept among ties.
        return descending ? k > 0 : k < 0;
    });
}

// The second menu has no give entries, so it serves salvage flagged as not tradable and the two
// storage windows, whatever the item's flags are there.
bool salvageUsesSecondMenu(const Salvage* s, int host) {
    return host == kBaseStorageWindow || host == kStoredSalvageWindow || (s && (s->flags & kSalvageFlag_NoTrade));
}

// Each of the two menus is built on first use and kept, which works because its rows look up the
// current item when they are called.
ContextMenu* salvageContextMenu(bool second) {
    static ContextMenu* menus[2] = {};
    ContextMenu*& m = menus[second ? 1 : 0];
    if (!m) {
        m = contextMenu_Create(nullptr);
        buildMenu(m, second);
    }
    return m;
}

void salvageContextMenuOpen(const GenericInvItem* item, float x, float y, int host) {
    const Salvage* s = salvageOf(item);
    const Character* c = econCharacter();
    if (!s || !c) return;
    MenuItem& m = menuItem();
    // Reset before filling, so an index left from an earlier item can't survive: hosts other than
    // the two inventory windows set no index, and theirs stays -1.
    m = MenuItem{};
    m.salvage = s;
    m.host = host;
    m.amount = item->amount;
    if (host == kSalvageWindow) {
        m.kind = kSalvageDragInventory;
        m.index = character_InventoryIndex(c, kInventoryType_Salvage, s);
    } else if (host == kStoredSalvageWindow) {
        m.kind = kSalvageDragStored;
        m.index = character_InventoryIndex(c, kInventoryType_StoredSalvage, s);
    } else {
        m.kind = kTrayItemType_StoredSalvage;
    }
    m.tray.type = kTrayItemType_Salvage;
    m.tray.invIndex = m.index;
    // The menu receives the address of the shared record's tray object, which outlives this call;
    // a local one would be gone by the time a row is chosen.
    contextMenu_display(&m.tray, salvageContextMenu(salvageUsesSecondMenu(s, host)), x, y);
}

// Records what is to be deleted before any question is shown, since both the dialog's Yes and the
// path without a dialog end in deleteConfirmed, which reads nothing but the pending record.
void salvageDeleteAsk(bool stack) {
    const MenuItem& m = menuItem();
    const Salvage* s = m.salvage;
    if (!s) return;
    Pending& p = pending();
    p.del = s;
    p.delStack = stack;
    p.delAmount = 1;
    p.delFromStorage = m.host == kStoredSalvageWindow;
    p.delFromBin = m.host == kBaseStorageWindow;
    p.delBinCount = m.amount;
    std::string text = stack ? localizedPrintf("ReallyDeleteSalvageStack", salvageDisplayName(s))
                             : localizedPrintf("ReallyDeleteSalvage", salvageDisplayName(s));
    // The checkboxes and their bytes are static because the dialog is still using them after this
    // function has returned.
    static uint8_t hideUseful = 0, hideDelete = 0;
    static DialogCheckBox usefulBox{"HideUsefulSalvagePrompt", &hideUseful, "HideUsefulSalvagePrompt"};
    static DialogCheckBox deleteBox{"HideDeleteSalvagePrompt", &hideDelete, "HideDeleteSalvagePrompt"};
    DialogCheckBox* box = &deleteBox;
    bool ask = true;
    const DetailRecipe** recipes = nullptr;
    Character* c = econCharacter();
    // The two options are independent. Salvage that a recipe uses brings up the warning with the
    // recipe names even when the ordinary delete question is hidden; with the useful warning
    // hidden as well, deletion goes ahead unasked. Each question offers the checkbox that belongs
    // to it.
    if (!optionSet(kOptionHideUsefulSalvage) && c && character_SalvageUsedByRecipe(c, s, &recipes)) {
        text += "<br><br>" + tr("SalvageDropUseful") + "<br>";
        for (int i = 0; i < eaSize(&recipes); ++i)
            if (recipes[i]) text += tr(recipes[i]->pchDisplayName) + "<br>";
        box = &usefulBox;
    } else if (optionSet(kOptionHideDeleteSalvage)) {
        ask = false;
    }
    // The recipe list can go here because the names have already been copied into text. eaDestroy
    // also runs when the lookup was skipped and the list is still null.
    eaDestroy(&recipes);
    econPlayInterfaceSound("Reject5");
    if (!ask) {
        deleteConfirmed(nullptr);
        return;
    }
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text.c_str(), nullptr, &deleteConfirmed, nullptr, nullptr, 0,
              nullptr, box, 1, 0, 0, nullptr);
}

void salvageOpenConfirm(const Salvage* s) {
    if (!s) return;
    // Set before the requirement test and cleared again if the test fails, so a refused salvage
    // can't be opened by a later confirmation.
    pending().open = s;
    Character* c = econCharacter();
    if (eaSize(&s->ppchOpenRequires) && c) {
        // The setup call has to come before the evaluation, which runs the same requirement
        // expression for this character. A failed one shows the definition's own message and ends
        // the matter.
        chareval_Setup(c, s->ppchOpenRequires);
        if (!chareval_Eval("DEFS/INVENTION/SALVAGE.SALVAGE", s->ppchOpenRequires, c)) {
            pending().open = nullptr;
            dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, tr(s->pchDisplayOpenRequiresFailed).c_str(), nullptr, nullptr,
                      nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
            return;
        }
    }
    const std::string text = localizedPrintf("ReallyOpenSalvage", salvageDisplayName(s));
    if (optionSet(kOptionHideOpenSalvage)) {
        openConfirmed(nullptr);
        return;
    }
    static uint8_t hidden = 0;
    static DialogCheckBox box{"HideOpenSalvagePrompt", &hidden, "HideOpenSalvagePrompt"};
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text.c_str(), nullptr, &openConfirmed, nullptr, nullptr, 0,
              nullptr, &box, 1, 0, 0, nullptr);
}

// Asks the server first and shows nothing yet. The dialog comes from salvageImmediateUseStatus
// when the reply arrives, and the salvage waits in pending().useNow until then.
void salvageUseNowAsk(const Salvage* s) {
    if (!s) return;
    pending().useNow = s;
    uiNet_sendGetSalvageImmediateUseStatus(s->pchName);
}

void salvageImmediateUseStatus(const char* name, int flags, const char* key) {
    const Salvage* s = pending().useNow;
    // The reply must name the salvage that is still being waited for. If the player has meanwhile
    // asked about another one, a late answer for the first is ignored and can't confirm the wrong
    // item.
    if ((uint32_t(flags) & kUseStatusRefused) || !s || !name || !s->pchName || std::strcmp(name, s->pchName) != 0)
        return;
    // The key comes from the server: a known one is translated without arguments; any other
    // text is shown as it stands, never as markup.
    const bool known = key && msHasMessage(localizedGetMainStore(), key);
    const std::string text = known ? gcmdTranslateKey(key) : std::string(key ? key : "");
    const uint32_t literal = known ? 0 : DLGFLAG_LITERAL_TEXT;
    // A notice has an OK button and no callback, so nothing gets used. Otherwise Yes leads to
    // useNowConfirmed, which sends the command.
    if (uint32_t(flags) & kUseStatusNotice)
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, text.c_str(), nullptr, nullptr, nullptr, nullptr, literal, nullptr,
                  nullptr, 0, 0, 0, nullptr);
    else
        dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, text.c_str(), nullptr, &useNowConfirmed, nullptr, nullptr,
                  literal, nullptr, nullptr, 0, 0, 0, nullptr);
}

// A linear search that ignores case and returns the first match, or null for a null or unknown
// name. The result belongs to the definition list.
const Salvage* salvageFindByName(const char* name) {
    for (int i = 0; name && i < eaSize(&g_SalvageDefs.ppSalvage); ++i) {
        const Salvage* s = g_SalvageDefs.ppSalvage[i];
        if (s && s->pchName && nocase::equal(s->pchName, name)) return s;
    }
    return nullptr;
}

// ---- Window 53's model

SalvageWindowState& salvageWindowState() {
    static SalvageWindowState w;
    return w;
}

// Returns untranslated keys, since the filter compares those, but orders them by their translated
// names. The All key goes in after the sort so that it stays in front, and salvageWindowBuild
// relies on finding it at index 0.
std::vector<std::string> salvageTabKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < eaSize(&g_SalvageDefs.ppSalvage); ++i) {
        const Salvage* s = g_SalvageDefs.ppSalvage[i];
        if (s && s->pchDisplayTabName && std::find(keys.begin(), keys.end(), s->pchDisplayTabName) == keys.end())
            keys.push_back(s->pchDisplayTabName);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return nocase::compare(tr(a.c_str()).c_str(), tr(b.c_str()).c_str()) < 0;
    });
    keys.insert(keys.begin(), kSalvageAllTab);
    return keys;
}

void salvageWindowBuild(const Character*) {
    SalvageWindowState& w = salvageWindowState();
    // Tabs come from the definitions and not from what the character holds, so one build is
    // enough; salvageWindow may call this on each frame.
    if (w.built) return;
    w.built = true;
    w.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    uiTabControlSetWindow(w.tabs, kSalvageWindow);
    const std::vector<std::string> keys = salvageTabKeys();
    for (size_t t = 0; t < keys.size(); ++t) {
        auto* tab = new SalvageTabState;
        tab->key = keys[t];
        const bool all = t == 0;
        // A sort is offered where it can change the order.
        const char* help = nullptr;
        int rarity = -1;
        bool firstSeen = true;
        for (int i = 0; !all && i < eaSize(&g_SalvageDefs.ppSalvage); ++i) {
            const Salvage* s = g_SalvageDefs.ppSalvage[i];
            if (!s || !s->pchDisplayTabName || !nocase::equal(s->pchDisplayTabName, tab->key.c_str())) continue;
            const char* h = s->pchDisplayShortHelp ? s->pchDisplayShortHelp : "";
            if (firstSeen) {
                help = h;
                rarity = s->rarity;
                firstSeen = false;
                continue;
            }
            // Each later salvage of the tab is compared with the first one seen, and a single
            // difference is enough. Rarities 2, 2, 3 offer the rarity sort; 2, 2, 2 do not,
            // because it would change nothing.
            tab->offersType = tab->offersType || std::strcmp(help, h) != 0;
            tab->offersRarity = tab->offersRarity || rarity != s->rarity;
        }
        // The All tab skips the scan above and offers both, as it mixes salvage from different
        // tabs.
        if (all) tab->offersType = tab->offersRarity = true;
        comboboxInitTitle(&tab->sortCombo, nullptr, 0, 0, 0, 158, 158, 200, kSalvageWindow, 1, 0);
        for (int sort = 0; sort < kSalvageSortNone; ++sort) {
            // Leaves out both directions of a key at once: 4 and 5 are the type sorts, 6 and 7 the
            // rarity sorts. The sort number is stored as the element's id, so gaps in the list
            // don't shift what a choice means.
            if (sort / 2 == 2 && !tab->offersType) continue;
            if (sort / 2 == 3 && !tab->offersRarity) continue;
            comboboxAddElement(&tab->sortCombo, sort == 0, nullptr, kSortNames[sort], nullptr, sort, 0xFFFFFFFFu,
                               0xFFFFFFFFu);
        }
        if (tab->key == kLimitedSalvageTab) w.limitedTab = int(t);
        // The state is pushed in the same order as its tab is added, so the control's current
        // index also serves as an index into tabStates. The state is a raw allocation, freed in
        // salvageWindowResetForTests.
        w.tabStates.push_back(tab);
        uiTabControlAdd(w.tabs, tab->key.c_str(), tab);
    }
    w.dirty = true;
}

void salvageWindowRefill(const Character* c) {
    SalvageWindowState& w = salvageWindowState();
    // Cleared before the early return as well: with no character or no valid tab the grid is left
    // empty and counts as up to date until something marks it dirty again.
    w.dirty = false;
    w.grid.items.clear();
    if (!c || w.currentTab < 0 || w.currentTab >= int(w.tabStates.size())) return;
    const SalvageTabState* tab = w.tabStates[size_t(w.currentTab)];
    w.grid.items = salvageFilterByTab(c->salvageInv, tab->key.c_str());
    // The filter has already sorted by name, and this sort is stable, so stacks that tie on
    // amount, type or rarity stay in name order.
    salvageSortItems(&w.grid.items, tab->sortType);
}

void salvageWindowSetDirty() { salvageWindowState().dirty = true; }
void salvageWindowFlash() { salvageWindowState().flash = 0.0001f; }

void salvageTabColours(int tab, const Character* c, uint32_t* selected, uint32_t* unselected) {
    *selected = 0xFFFFFFFFu;
    *unselected = 0xAAAAAAFFu;
    // The limited tab changes colour once the inventory reaches its capacity: 30 of 30 counts as
    // full, 29 of 30 does not. A negative capacity never counts as full.
    if (tab == salvageWindowState().limitedTab && c && c->salvageCapacity >= 0 &&
        character_InventorySize(c, kInventoryType_Salvage) >= c->salvageCapacity) {
        *selected = 0xFF0000FFu;
        *unselected = 0x990000FFu;
    }
}

void salvageWindowResetForTests() {
    SalvageWindowState& w = salvageWindowState();
    // The tab control goes first because it was given the tab states as its data; they are deleted
    // after it, and the window state is replaced last, which drops the old pointers.
    if (w.tabs) uiTabControlDestroy(w.tabs);
    for (SalvageTabState* t : w.tabStates) delete t;
    w = SalvageWindowState{};
    pending() = Pending{};
    menuItem() = MenuItem{};
    salvageDisplayCacheReset();
}
