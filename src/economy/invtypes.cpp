// Inventory kinds, room checks, the attribute-variable table, the tabbed item lists and the
// small inventory window.
#include "economy/invtypes.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "character/boostinv.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/invention.h"
#include "character/itemdict.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "economy/recipedef.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "economy/recipetext.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

// Backs the tabbed concept and recipe lists and draws the small inventory window and the recipe
// window. Items are grouped by their attribute variable, and a group number is an index into this
// table, whose row addresses also serve as the tabs' data pointers. inventoryListUpdate creates
// the list on its first call and rebuilds the tabs when it sees the inventory change. Picking a
// tab or a sort then ends in inventoryListSelectSort, which refills `visible` with inventory slot
// numbers in display order. Drawing code reads rows through that vector, so the update has to come
// before the drawing in each pass.
const AttribVar attribVarTable[kAttribVarCount] = {
    {"Var_Taunt_Duration", "E_POG_TAUNT_DURATION"},
    {"Var_Stun_Duration", "E_POG_STUN_DURATION"},
    {"Var_Slow_Movement", "E_POG_SLOW_MOVEMENT"},
    {"Var_Sleep_Duration", "E_POG_SLEEP_DURATION"},
    {"Var_Run_Speed", "E_POG_RUN_SPEED"},
    {"Var_Recovery", "E_POG_RECOVERY"},
    {"Var_Recharge_Time", "E_POG_RECHARGE_TIME"},
    {"Var_Range_Increase", "E_POG_RANGE_INCREASE"},
    {"Var_Radius", "E_POG_RADIUS"},
    {"Var_Leap_Height", "E_POG_LEAP_HEIGHT"},
    {"Var_Knockback_Distance", "E_POG_KNOCKBACK_DISTANCE"},
    {"Var_Jump_Distance", "E_POG_JUMP_DISTANCE"},
    {"Var_Interrupt_Times", "E_POG_INTERRUPT_TIMES"},
    // The misspelling is the key the message files and the interface art use.
    {"Var_Intagibility_Duration", "E_POG_INTAGIBILITY_DURATION"},
    {"Var_Immobilization_Duration", "E_POG_IMMOBILIZATION_DURATION"},
    {"Var_Hold_Duration", "E_POG_HOLD_DURATION"},
    {"Var_Heal", "E_POG_HEAL"},
    {"Var_Fly_Speed", "E_POG_FLY_SPEED"},
    {"Var_Fear_Duration", "E_POG_FEAR_DURATION"},
    {"Var_End_Drain", "E_POG_END_DRAIN"},
    {"Var_End_Discount", "E_POG_END_DISCOUNT"},
    {"Var_Debuff_To_Hit", "E_POG_DEBUFF_TO_HIT"},
    {"Var_Debuff_Defense", "E_POG_DEBUFF_DEFENSE"},
    {"Var_Debuff_Damage", "E_POG_DEBUFF_DAMAGE"},
    {"Var_Damage_Resist", "E_POG_DAMAGE_RESIST"},
    {"Var_Damage", "E_POG_DAMAGE"},
    {"Var_Confusion_Duration", "E_POG_CONFUSION_DURATION"},
    {"Var_Cone_Range", "E_POG_CONE_RANGE"},
    {"Var_Buff_To_Hit", "E_POG_BUFF_TO_HIT"},
    {"Var_Buff_Defense", "E_POG_BUFF_DEFENSE"},
    {"Var_Buff_Damage", "E_POG_BUFF_DAMAGE"},
    {"Var_Accuracy", "E_POG_ACCURACY"},
};

namespace {

// The position in this table is the sort number, so the order has to match ConceptSort, which
// compareSlots switches on.
constexpr const char* kConceptSorts[] = {
    "kSortType_Amount_Ascending", "kSortType_Amount_Descending", "kSortType_Name_Ascending",
    "kSortType_Name_Descending",  "kSortType_Max_Ascending",     "kSortType_Max_Descending",
    "kSortType_Type_Ascending",   "kSortType_Type_Descending"};
// This repeats the concept table from its third entry on, and compareSlots depends on that when it
// shifts a recipe sort by kNameUp. Recipe sort 0 becomes 2 (name ascending) and recipe sort 3
// becomes 5 (max descending).
constexpr const char* kRecipeSorts[] = {"kSortType_Name_Ascending", "kSortType_Name_Descending",
                                        "kSortType_Max_Ascending",  "kSortType_Max_Descending",
                                        "kSortType_Type_Ascending", "kSortType_Type_Descending"};

// Sort numbers of the concept list; the recipe list's are the same from name ascending on.
enum ConceptSort { kAmountUp, kAmountDown, kNameUp, kNameDown, kMaxUp, kMaxDown, kTypeUp, kTypeDown };

GenericInvItem* const* inventoryOf(const Character* c, InventoryListKind kind) {
    if (!c) return nullptr;
    return kind == InventoryListKind::Concept ? c->conceptInv : c->recipeInv;
}

int slotCount(const Character* c, InventoryListKind kind) {
    GenericInvItem* const* inv = inventoryOf(c, kind);
    return eaSize(&inv);
}

// Returns null for an index outside the array, and an occupied index may still hold a null entry,
// so callers test the result through listed() or by hand.
const GenericInvItem* slotAt(const Character* c, InventoryListKind kind, int index) {
    GenericInvItem* const* inv = inventoryOf(c, kind);
    if (index < 0 || index >= eaSize(&inv)) return nullptr;
    return inv[index];
}

// A slot can stay in the array with no item or with a zero amount. Such slots count towards
// slotCount but get neither a row nor a tab.
bool listed(const GenericInvItem* item) { return item && item->item && item->amount != 0; }

const ConceptDef* conceptDef(const GenericInvItem* item) {
    const ConceptItem* ci = item ? static_cast<const ConceptItem*>(item->item) : nullptr;
    return ci ? ci->def : nullptr;
}

// A recipe is grouped by its own pchName, a concept by the name of its first attribute modifier
// group; later groups of a concept play no part. Null means the item has no variable to group by.
const char* groupVariable(InventoryListKind kind, const GenericInvItem* item) {
    if (!item || !item->item) return nullptr;
    if (kind == InventoryListKind::Recipe) return static_cast<const DetailRecipe*>(item->item)->pchName;
    const ConceptDef* def = conceptDef(item);
    if (!def || eaSize(&def->ppAttribModGroups) == 0 || !def->ppAttribModGroups[0]) return nullptr;
    return def->ppAttribModGroups[0]->pchName;
}

// Gives kNoGroup both for an item without a variable and for one whose variable is not in the
// table. Such items appear on the All tab and get no tab of their own.
int groupOf(InventoryListKind kind, const GenericInvItem* item) { return attribVarFind(groupVariable(kind, item)); }

const char* nameKey(InventoryListKind kind, const GenericInvItem* item) {
    if (kind == InventoryListKind::Recipe) return static_cast<const DetailRecipe*>(item->item)->pchDisplayName;
    const ConceptDef* def = conceptDef(item);
    return def ? def->pchDisplayName : nullptr;
}

int sign(int v) { return (v > 0) - (v < 0); }

// Negative puts slot a first. Names compare untranslated and as unsigned bytes; two unnamed
// items keep their inventory order.
int compareSlots(InventoryListKind kind, const Character* c, int sa, int sb, int sort) {
    const GenericInvItem* a = slotAt(c, kind, sa);
    const GenericInvItem* b = slotAt(c, kind, sb);
    if (!a || !b || !a->item || !b->item) return 0;
    // From here on the switch works with concept numbers for both kinds, so a new sort has to keep
    // the two tables aligned.
    if (kind == InventoryListKind::Recipe) sort += kNameUp;  // the recipe table starts at names
    switch (sort) {
    case kAmountUp: return sign(a->amount - b->amount);
    case kAmountDown: return sign(b->amount - a->amount);
    case kNameUp:
    case kNameDown: {
        const char* na = nameKey(kind, a);
        const char* nb = nameKey(kind, b);
        const int r = (na && nb) ? sign(std::strcmp(na, nb)) : sign(sa - sb);
        return sort == kNameUp ? r : -r;
    }
    case kMaxUp:
    case kMaxDown: {
        // Recipes tie under the max sorts, as they do under the type sorts below, so they stay in
        // the name order that inventoryListSelectSort set up first.
        if (kind == InventoryListKind::Recipe) return 0;
        const float va = static_cast<const ConceptItem*>(a->item)->afVars[0];
        const float vb = static_cast<const ConceptItem*>(b->item)->afVars[0];
        // The difference is cut to whole hundredths, so closer values tie: 0.254 against 0.250
        // gives 0.4, which becomes 0, and the earlier order stands.
        const int r = int((va - vb) * 100.0f);
        return sort == kMaxUp ? r : -r;
    }
    case kTypeUp:
    case kTypeDown: {
        if (kind == InventoryListKind::Recipe) return 0;
        const char* ga = groupVariable(kind, a);
        const char* gb = groupVariable(kind, b);
        // Items are compared by type only when both variables are in the table. Otherwise they tie
        // and keep the order they already had.
        if (!ga || !gb || attribVarFind(ga) == kNoGroup || attribVarFind(gb) == kNoGroup) return 0;
        const int r = sign(std::strcmp(ga, gb));
        return sort == kTypeUp ? r : -r;
    }
    default: return 0;
    }
}

// The sort has to be stable, since the caller runs it twice and relies on ties keeping the order
// of the first run. The strict > 0 test provides this: an element never moves past one it ties
// with.
void insertionSort(std::vector<int>& v, InventoryListKind kind, const Character* c, int sort) {
    for (size_t i = 1; i < v.size(); ++i) {
        const int x = v[i];
        size_t j = i;
        while (j > 0 && compareSlots(kind, c, v[j - 1], x, sort) > 0) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

bool inventionActive(const Character* c) { return c && invention_Active(c); }

constexpr float kTabStripHeight = 20;
constexpr float kSelectorRoom = 28;  // the sort selector's band under the list
constexpr int kWindowFrameRadius = 10;
constexpr int kWindowFramePx = 3;
constexpr float kRecipeRowStep = 78;
constexpr float kRecipeRowIconSize = 48;
constexpr uint32_t kAmountColour = 0x00DEFFFF;  // light blue

}  // namespace

const char* inventoryKindName(int kind) {
    if (kind < 0 || kind >= kInventoryType_Count) return nullptr;
    return inventoryType_EnumName(kind);
}

// Case is ignored, so "var_heal" finds row 16. A null or unknown name gives kNoGroup, which
// callers must test for before they index the table.
int attribVarFind(const char* name) {
    if (!name) return kNoGroup;
    for (int i = 0; i < kAttribVarCount; ++i)
        if (strcasecmp(attribVarTable[i].name, name) == 0) return i;
    return kNoGroup;
}

// Returns the message key to show when n more items do not fit, and null when there is nothing to
// refuse, which includes a null character and n of zero or less.
const char* inventoryRoomRefusal(const Character* c, RoomCheck check, int n) {
    if (!c || n <= 0) return nullptr;
    switch (check) {
    case RoomCheck::Salvage:
        // The sum is done in 64 bits so that a large n cannot overflow int. Filling up exactly is
        // allowed: with capacity 10 and 8 used, n = 2 passes (10 < 10 is false) and n = 3 is
        // refused.
        return int64_t(c->salvageCapacity) < int64_t(c->salvageUsed) + n ? "UiInventoryNoInventorySpaceSalvage"
                                                                          : nullptr;
    case RoomCheck::Enhancement:
        return character_CountBoostInventory(c) < n ? "UiInventoryNoInventorySpaceEnhancement" : nullptr;
    case RoomCheck::Recipe:
        return int64_t(c->recipeCapacity) < int64_t(c->recipeUsed) + n ? "UiInventoryNoInventorySpaceRecipe"
                                                                        : nullptr;
    case RoomCheck::Inspiration:
        return character_CountEmptyBoostSlots(c) < n ? "UiInventoryNoInventorySpaceInspiration" : nullptr;
    }
    return nullptr;
}

int inventorySortCount(InventoryListKind kind) {
    return kind == InventoryListKind::Concept ? int(std::size(kConceptSorts)) : int(std::size(kRecipeSorts));
}

const char* inventorySortName(InventoryListKind kind, int sort) {
    if (sort < 0 || sort >= inventorySortCount(kind)) return "<invalid sorttype>";
    return kind == InventoryListKind::Concept ? kConceptSorts[sort] : kRecipeSorts[sort];
}

// Turns a group into the pointer a tab carries, and inventoryGroupOfData turns it back. A group
// outside the table becomes null, and null comes back as kNoGroup, which is how the All tab
// survives the round trip. The const is cast away to fit the void pointer; the table itself must
// not be written through it.
void* inventoryGroupData(int group) {
    if (group < 0 || group >= kAttribVarCount) return nullptr;
    return const_cast<AttribVar*>(&attribVarTable[group]);
}

int inventoryGroupOfData(const void* data) {
    const auto* row = static_cast<const AttribVar*>(data);
    if (row < attribVarTable || row >= attribVarTable + kAttribVarCount) return kNoGroup;
    return int(row - attribVarTable);
}

// Builds a tab record in the list's own memory pool and fills its sort selector. The pool and the
// two shared name lists are made on the first call and reused by later tabs. Returns null if the
// pool gives no memory, so callers test before storing the tab.
TabState* tabStateCreate(InventoryTabList* list, int group) {
    if (!list) return nullptr;
    if (!list->tabPool) {
        list->tabPool = createMemoryPool("TabState", __FILE__, __LINE__);
        initMemoryPool(list->tabPool, sizeof(TabState), kTabStatePoolChunk);
    }
    void* record = mpAlloc(list->tabPool);
    if (!record) return nullptr;
    // Both name lists are filled together, so testing one is enough. The ids are the sort numbers
    // themselves; with 8 concept sorts the reduced list holds ids 0 to 5, and with 6 recipe sorts
    // ids 0 to 3.
    if (list->fullSorts.empty()) {
        const int n = inventorySortCount(list->kind);
        const int typeSorts = n - 2;  // the last two sorts of both tables are by type
        for (int i = 0; i < n; ++i) {
            comboElementListAdd(&list->fullSorts, nullptr, inventorySortName(list->kind, i), nullptr, i, nullptr);
            if (i < typeSorts)
                comboElementListAdd(&list->reducedSorts, nullptr, inventorySortName(list->kind, i), nullptr, i,
                                    nullptr);
        }
    }
    // The pool hands out raw memory, so the object is constructed in place, and tabStateDestroy
    // has to run the destructor by hand. Plain delete must not be used on a tab.
    auto* tab = new (record) TabState{};
    tab->group = group;
    // Each tab remembers its pool so that tabStateDestroy can release it without being given the
    // list.
    tab->pool = list->tabPool;
    // A group tab's items share one type, so its selector leaves out the type sorts.
    const ComboElementList& names = group == kNoGroup ? list->fullSorts : list->reducedSorts;
    comboboxInitMulti(&tab->selector, 0, 0, kSortSelectorDepth, kSortSelectorWidth, kComboRowHeight,
                      kComboRowHeight * float(names.size()), list->windowId);
    for (const auto& e : names) comboboxAddElementSimple(&tab->selector, 0, nullptr, e->text.c_str(), e->id);
    return tab;
}

void tabStateDestroy(TabState* tab) {
    if (!tab) return;
    // The pool pointer is read first because it lives inside the tab and may not be read once the
    // destructor has run.
    MemoryPool* pool = tab->pool;
    comboboxClear(&tab->selector);
    tab->~TabState();
    mpFree(pool, tab);
}

// Makes `sort` the tab's current sort and rebuilds the visible rows from the inventory. An
// out-of-range sort returns before anything changes, so the old rows stay. This also runs when a
// tab is picked, with that tab's remembered sort.
void inventoryListSelectSort(InventoryTabList* list, const Character* c, TabState* tab, int sort) {
    if (!list || !tab || sort < 0 || sort >= inventorySortCount(list->kind)) return;
    list->selectedGroup = tab->group;
    tab->sortType = sort;
    // The sort may come from a tab switch instead of the selector, so the selector is brought into
    // line with it here.
    comboboxSelectById(&tab->selector, sort);
    if (list->kind == InventoryListKind::Recipe) comboboxSetCurrentById(&tab->selector, sort);
    list->visible.clear();
    const int n = slotCount(c, list->kind);
    for (int i = 0; i < n; ++i) {
        const GenericInvItem* item = slotAt(c, list->kind, i);
        if (!listed(item)) continue;
        // The All tab takes every listed item; a group tab takes the items whose variable maps to
        // its group.
        if (tab->group != kNoGroup && groupOf(list->kind, item) != tab->group) continue;
        list->visible.push_back(i);
    }
    const int nameSort = list->kind == InventoryListKind::Concept ? int(kNameUp) : 0;
    // Sorting by name first makes the name the tie-breaker for the second, stable sort. With B x3,
    // C x1 and A x3, the first pass gives A, B, C, and amount ascending then gives C, A, B.
    insertionSort(list->visible, list->kind, c, nameSort);
    insertionSort(list->visible, list->kind, c, sort);
    // While an invention is active, concepts accepted by conceptFits move to the front, and both
    // halves keep their sorted order. If the sorted rows are 4, 7, 2 and slots 7 and 2 fit, the
    // result is 7, 2, 4. It has to follow the sorts, which would undo it.
    if (list->kind == InventoryListKind::Concept && list->conceptFits && inventionActive(c)) {
        std::stable_partition(list->visible.begin(), list->visible.end(), [&](int slot) {
            return list->conceptFits(c, slotAt(c, list->kind, slot));
        });
    }
}

// Selects the tab of a group in the tab control and refills the rows with that tab's own sort. If
// no tab has the group, nothing changes; inventoryListRebuild sets selectedTab to -1 beforehand so
// that it can tell.
void inventoryListSelectTab(InventoryTabList* list, const Character* c, int group) {
    if (!list) return;
    for (int i = int(list->tabs.size()) - 1; i >= 0; --i) {
        if (list->tabs[i]->group != group) continue;
        list->selectedTab = uiTabControlSetCurrentByData(list->tabControl, inventoryGroupData(group))
                                ? uiTabControlGetCurrentIndex(list->tabControl)
                                : -1;
        inventoryListSelectSort(list, c, list->tabs[i], list->tabs[i]->sortType);
        return;
    }
}

// Does nothing on a list already created. The rebuild comes last because it clears and refills the
// tab control made here.
void inventoryListCreate(InventoryTabList* list, const Character* c) {
    if (!list || list->created) return;
    list->created = true;
    list->tabControl = uiTabControlCreate(nullptr, 0, list->onTabSelected, nullptr, nullptr, nullptr, 0);
    if (list->windowId) uiTabControlSetWindow(list->tabControl, list->windowId);
    list->contextMenu = contextMenu_Create(nullptr);
    for (int i = 0; i < kInventoryHoverItems; ++i) list->hovered[i] = nullptr, list->hoverScale[i] = 1;
    inventoryListRebuild(list, c, kNoGroup);
}

void inventoryListDestroy(InventoryTabList* list) {
    if (!list) return;
    // Tabs go before the pool, since each one is returned to it.
    for (TabState* tab : list->tabs) tabStateDestroy(tab);
    list->tabs.clear();
    uiTabControlDestroy(list->tabControl);
    list->tabControl = nullptr;
    if (list->tabPool) destroyMemoryPool(list->tabPool);
    list->tabPool = nullptr;
    // Emptying fullSorts makes the next tabStateCreate refill both name lists, and clearing
    // `created` lets the next update set the list up again.
    list->fullSorts.clear();
    list->reducedSorts.clear();
    list->visible.clear();
    list->created = false;
}

// Throws away all tabs and makes them anew: the All tab first, then one for each group found among
// the listed items. The tabs' chosen sorts go with them, so each new tab starts from a fresh
// TabState. selectedGroup is the group to show afterwards, kNoGroup for All.
void inventoryListRebuild(InventoryTabList* list, const Character* c, int selectedGroup) {
    if (!list) return;
    for (TabState* tab : list->tabs) tabStateDestroy(tab);
    list->tabs.clear();
    list->visible.clear();
    // The slot count and the invention state are recorded so that inventoryListUpdate can compare
    // them with the current ones.
    list->inventoryCount = slotCount(c, list->kind);
    list->selectedGroup = selectedGroup;
    list->inventionActive = inventionActive(c);
    if (TabState* all = tabStateCreate(list, kNoGroup)) list->tabs.push_back(all);
    for (int i = list->inventoryCount - 1; i >= 0; --i) {
        const GenericInvItem* item = slotAt(c, list->kind, i);
        if (!listed(item)) continue;
        const int group = groupOf(list->kind, item);
        // The All tab already carries kNoGroup, so an item without a known variable matches it
        // here and adds no second tab.
        const bool known = std::any_of(list->tabs.begin(), list->tabs.end(),
                                       [&](const TabState* t) { return t->group == group; });
        if (!known)
            if (TabState* tab = tabStateCreate(list, group)) list->tabs.push_back(tab);
        if (selectedGroup == kNoGroup || selectedGroup == group) list->visible.push_back(i);
    }
    // The All tab stays first and the rest are ordered by variable name. The comparison indexes
    // the table without a check, which works because kNoGroup is already taken by the All tab in
    // front.
    if (list->tabs.size() > 1)
        std::stable_sort(list->tabs.begin() + 1, list->tabs.end(), [](const TabState* a, const TabState* b) {
            return strcasecmp(attribVarTable[a->group].name, attribVarTable[b->group].name) < 0;
        });
    uiTabControlClear(list->tabControl);
    for (const TabState* tab : list->tabs)
        uiTabControlAdd(list->tabControl, tab->group == kNoGroup ? "AllTab" : attribVarTable[tab->group].name,
                        inventoryGroupData(tab->group));
    // Cleared before the selection so that a group without a tab leaves it at -1.
    list->selectedTab = -1;
    inventoryListSelectTab(list, c, selectedGroup);
    // A group whose last item went leaves no tab selected and the list empty until a pick.
    if (list->selectedTab < 0) list->visible.clear();
}

// Call this before reading or drawing rows. It rebuilds when the number of slots differs, when a
// visible slot no longer holds an item, or, for concepts, when an invention starts or ends,
// because that changes the row order. The selected group is kept across the rebuild.
void inventoryListUpdate(InventoryTabList* list, const Character* c) {
    if (!list) return;
    if (!list->created) {
        // Creation ends in a rebuild of its own, so there is nothing left to compare on the first
        // call.
        inventoryListCreate(list, c);
        return;
    }
    bool changed = slotCount(c, list->kind) != list->inventoryCount;
    for (int slot : list->visible)
        if (!listed(slotAt(c, list->kind, slot))) changed = true;
    if (list->kind == InventoryListKind::Concept && inventionActive(c) != list->inventionActive) changed = true;
    if (changed) inventoryListRebuild(list, c, list->selectedGroup);
}

// Maps a display row to its inventory slot. Null past the last row is what ends the drawing loop
// in recipeInventoryWindow.
const GenericInvItem* inventoryListItem(const InventoryTabList* list, const Character* c, int row) {
    if (!list || row < 0 || row >= int(list->visible.size())) return nullptr;
    return slotAt(c, list->kind, list->visible[row]);
}

// Finds the tab through the data pointer stored in the tab control and not by position, so it does
// not depend on both lists having the same order. Returns null while no tab is selected.
TabState* inventoryListSelectedTabState(const InventoryTabList* list) {
    if (!list || list->selectedTab < 0 || list->selectedTab >= uiTabControlCount(list->tabControl)) return nullptr;
    const int group = inventoryGroupOfData(list->tabControl->tabs[size_t(list->selectedTab)]->data);
    for (TabState* tab : list->tabs)
        if (tab->group == group) return tab;
    return nullptr;
}

void inventoryListSelectorChosen(InventoryTabList* list, const Character* c, int choice) {
    if (TabState* tab = inventoryListSelectedTabState(list)) inventoryListSelectSort(list, c, tab, choice);
}

void inventoryListDrawSelector(InventoryTabList* list, const Character* c, float x, float y) {
    TabState* tab = inventoryListSelectedTabState(list);
    if (!tab) return;
    comboboxSetPosition(&tab->selector, x, y, kSortSelectorDepth);
    comboboxDisplay(&tab->selector);
    if (!tab->selector.changed) return;
    // The flag is cleared here so that one choice causes one re-sort and not another on each later
    // draw.
    tab->selector.changed = 0;
    const int chosen = comboboxGetSelectedId(&tab->selector);
    if (chosen >= 0 && chosen < inventorySortCount(list->kind)) inventoryListSelectSort(list, c, tab, chosen);
}

// Keeps a short list of recently hovered items, newest first, and moves their scales by one step a
// call: the hovered one grows, the others shrink. A null item lets all of them shrink. The speed
// therefore depends on how often it is called. The pointers are only compared, not followed.
void inventoryHoverStep(const GenericInvItem** hovered, float* scales, const GenericInvItem* item) {
    int at = -1;
    for (int i = 0; i < kInventoryHoverItems; ++i)
        if (item && hovered[i] == item) at = i;
    if (item && at < 0) {
        // A newly hovered item takes the place of the oldest.
        for (int i = kInventoryHoverItems - 1; i > 0; --i) {
            hovered[i] = hovered[i - 1];
            scales[i] = scales[i - 1];
        }
        hovered[0] = item;
        scales[0] = 1;
        at = 0;
    }
    for (int i = 0; i < kInventoryHoverItems; ++i) {
        const float step = i == at ? kInventoryHoverStep : -kInventoryHoverStep;
        // Both ends are clamped, so an item that has shrunk back rests at 1 and keeps its place
        // until newer ones push it out.
        scales[i] = std::clamp(scales[i] + step, 1.0f, kInventoryHoverMax);
    }
}

// An item not in the hover list is drawn at normal size, so one that is pushed out while still
// enlarged drops straight to 1.
float inventoryHoverScaleOf(const GenericInvItem* const* hovered, const float* scales, const GenericInvItem* item) {
    if (!item) return 1;
    for (int i = 0; i < kInventoryHoverItems; ++i)
        if (hovered[i] == item) return scales[i];
    return 1;
}

void inventoryListHover(InventoryTabList* list, const GenericInvItem* item) {
    if (list) inventoryHoverStep(list->hovered, list->hoverScale, item);
}

float inventoryListHoverScale(const InventoryTabList* list, const GenericInvItem* item) {
    return list ? inventoryHoverScaleOf(list->hovered, list->hoverScale, item) : 1;
}

// The fourth button opens the invention window and is counted only while an invention is active.
// It has to stay last in inventoryWindowButton's tables, because the count simply cuts off the
// end.
int inventoryWindowButtonCount(const Character* c) { return inventionActive(c) ? 4 : 3; }

// Either output pointer may be null. A false return leaves both outputs untouched.
bool inventoryWindowButton(int index, const char** label, int* window) {
    static constexpr const char* kLabels[] = {"UiInventoryTypeSalvage", "UiInventoryTypeConcept",
                                              "UiInventoryTypeRecipe", "UiInventoryTypeInvent"};
    static constexpr int kWindows[] = {kWindowSalvage, kWindowConceptInv, kWindowRecipeInv, kWindowInvent};
    if (index < 0 || index > 3) return false;
    if (label) *label = kLabels[index];
    if (window) *window = kWindows[index];
    return true;
}

// Each button takes 20 units of height and the frame adds 6, so at scale 1 three buttons give 66
// and four give 86.
void inventoryWindowSize(int buttons, float scale, float* width, float* height) {
    if (width) *width = (100 + 6 * scale) * scale;
    if (height) *height = (20.0f * buttons + 6) * scale;
}

// A window that is closing is reopened and one that is opening is closed, so a second click during
// the animation reverses it.
void inventoryWindowToggle(int window) {
    const int mode = windowGetMode(window);
    windowSetMode(window, (mode == kWdwClosed || mode == kWdwShrinking) ? kWdwGrowing : kWdwShrinking);
}

int inventoryWindow() {
    float x, y, z, width, height, scale;
    uint32_t colour, back;
    if (!windowGetDims(kWindowInventory, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    Entity* player = entPlayerPtr();
    const Character* c = player ? charEntCharacter(player) : nullptr;
    const int buttons = inventoryWindowButtonCount(c);
    drawFrame(kWindowFrameRadius, kWindowFramePx, x, y, z, width, height, scale, colour, back, kFrameModeNormal);
    UIBox clip{x + 3 * scale, y + 3 * scale, width - 6 * scale, height - 6 * scale};
    clipperPush(&clip);
    for (int i = 0; i < buttons; ++i) {
        const char* label = nullptr;
        int window = 0;
        inventoryWindowButton(i, &label, &window);
        // Button centres lie 20 units apart and each button is 18 high, which leaves a gap of 2
        // between neighbours.
        const float cy = y + (10 + 20 * i) * scale;
        if (drawStdButton(x + 50 * scale, cy, z + 1, 100 * scale, 18 * scale, colour, label, scale, 0) ==
            kStdButtonClicked)
            inventoryWindowToggle(window);
    }
    clipperPop();
    float w = 0, h = 0;
    // The size is worked out again on every call because the button count changes with the
    // invention state. The frame above was already drawn with the old size.
    inventoryWindowSize(buttons, scale, &w, &h);
    windowSetDims(kWindowInventory, x, y, w, h);
    return 0;
}

namespace {

const Character* playerCharacter() {
    Entity* player = entPlayerPtr();
    return player ? charEntCharacter(player) : nullptr;
}

// Called by the tab control with the picked tab's data pointer; null stands for the All tab.
void recipeListTabSelected(void* data) {
    inventoryListSelectTab(&recipeInventoryList(), playerCharacter(), inventoryGroupOfData(data));
}

}  // namespace

// The one recipe list, set up on first use. Only the fields are filled here; the tab control and
// tabs wait for the first inventoryListUpdate.
InventoryTabList& recipeInventoryList() {
    static InventoryTabList list = [] {
        InventoryTabList l;
        l.kind = InventoryListKind::Recipe;
        l.windowId = kWindowRecipeInv;
        l.onTabSelected = &recipeListTabSelected;
        return l;
    }();
    return list;
}

int recipeInventoryWindow() {
    float x, y, z, width, height, scale;
    uint32_t colour, back;
    if (!windowGetDims(kWindowRecipeInv, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    const Character* c = playerCharacter();
    InventoryTabList& list = recipeInventoryList();
    // This has to come before the tab control is drawn, since the first call creates it. It also
    // drops slots that have been emptied, so the row loop below can follow item->item without a
    // test.
    inventoryListUpdate(&list, c);
    drawFrame(kWindowFrameRadius, kWindowFramePx, x, y, z, width, height, scale, colour, back, kFrameModeNormal);
    drawTabControl(list.tabControl, x + 3 * scale, y + 3 * scale, z + 1, width - 6 * scale, kTabStripHeight * scale,
                   scale, colour, colour, 0);

    // The list area below the strip, above the sort selector; one 78-unit row per recipe.
    const float left = x + 3 * scale;
    const float top = y + (3 + kTabStripHeight) * scale;
    const float right = x + width - 3 * scale;
    const float bottom = y + height - (3 + kSelectorRoom) * scale;
    UIBox area{left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    // The content height is in scaled pixels, like the scroll offset. At scale 1, five rows make
    // 390; in an area 300 high the offset can run from 0 to 90.
    const float content = float(list.visible.size()) * kRecipeRowStep * scale;
    if (content > area.height) {
        CBox wheel;
        BuildCBox(&wheel, area.x, area.y, area.width, area.height);
        doScrollBar(&list.scrollBar, int(area.height), int(content), right - 8 * scale, top, z + 2, &wheel, nullptr,
                    scale, scale);
        list.scrollBar.offset = std::clamp(list.scrollBar.offset, 0, int(content - area.height));
    } else {
        // When everything fits there is no scroll bar to move the rows back, so an offset left
        // from a longer list is reset.
        list.scrollBar.offset = 0;
    }
    clipperPush(&area);
    for (int row = 0; const GenericInvItem* item = inventoryListItem(&list, c, row); ++row) {
        const float ry = top + row * kRecipeRowStep * scale - float(list.scrollBar.offset);
        // Rows wholly above the area are skipped and the loop stops at the first one below it.
        // Rows that are partly inside are drawn whole and cut by the clipper.
        if (ry + kRecipeRowStep * scale < top) continue;
        if (ry > bottom) break;
        const auto* recipe = static_cast<const DetailRecipe*>(item->item);
        // The icon is drawn at 48 units by scaling its normal size, and the right-click box below
        // uses the same corner and the same 48 units, so the two have to change together.
        drawRecipeIcon(true, recipe, recipe->level, left + 6 * scale, ry + 6 * scale, z + 1,
                       kRecipeRowIconSize / kRecipeIconSize * scale, kWindowRecipeInv, false);
        fontColor(kAmountColour, kAmountColour);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", item->amount);
        printTextRaw(left + 10 * scale, ry + 21 * scale, z + 2, scale, scale, 0, amount);
        CBox box;
        BuildCBox(&box, left + 6 * scale, ry + 6 * scale, kRecipeRowIconSize * scale, kRecipeRowIconSize * scale);
        if (mouseClickHit(&box, kMouseButtonRight)) contextMenu_displayAtMouse(list.contextMenu);
    }
    // The clip ends before the selector is drawn, because the selector sits in the band below the
    // list area and would be cut off.
    clipperPop();
    // The selector's place is in window units, as the combo box reads it.
    inventoryListDrawSelector(&list, c, (right - x) / scale - kSortSelectorInset, (bottom - y) / scale + 2);
    return 0;
}

int inventEmptyWindow() { return 0; }
