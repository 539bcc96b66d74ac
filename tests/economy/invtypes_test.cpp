// Inventory kinds, the attribute-variable table, room checks, the tabbed concept and recipe
// lists (grouping, sorting, the invention's fit-first order, rebuilds) and window 52's layout.
#include "economy/invtypes.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "economy/recipedef.h"

namespace {

// Builds a character's concept and recipe inventories from local records and runs the tabbed list
// over them. The order is the same throughout: set list.kind, add items, call
// inventoryListUpdate(), then select a tab or sort and compare shown() or tabs(). The kind has to
// match the items added, because it picks the cast used to read them.
class InventoryLists : public ::testing::Test {
protected:
    void TearDown() override {
        // The inventories hold pointers into the deques below, so only the pointer arrays are
        // released here and the records go with the fixture.
        eaDestroy(&c.conceptInv);
        eaDestroy(&c.recipeInv);
        for (ConceptDef& d : defs) eaDestroy(&d.ppAttribModGroups);
        // Covers tests that start an invention and leave it on the character.
        if (c.invention) invention_Destroy(c.invention);
        inventoryListDestroy(&list);
    }
    // A concept whose first modifier names var (null: no modifier), rolled value v.
    void addConcept(const char* name, const char* var, float v, int amount = 1) {
        // The reference and the addresses taken below stay valid as more items are added, because
        // a deque does not move its elements when it grows at the end.
        ConceptDef& d = defs.emplace_back();
        d.pchDisplayName = name;
        if (var) {
            groups.push_back({var, 0, 1, 0});
            eaPush(&d.ppAttribModGroups, &groups.back());
        }
        items.push_back({&d, {v, 0, 0, 0}});
        slots.push_back({&items.back(), amount});
        eaPush(&c.conceptInv, &slots.back());
    }
    // The name chooses the group tab and the display name is what is shown and sorted, so several
    // recipes can share one group.
    void addRecipe(const char* name, const char* display, int amount = 1) {
        DetailRecipe& r = recipes.emplace_back();
        r.pchName = name;
        r.pchDisplayName = display;
        slots.push_back({&r, amount});
        eaPush(&c.recipeInv, &slots.back());
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        // Walks the rows of the selected tab in their displayed order until the list returns null;
        // with no tab selected that is at once.
        for (int i = 0; const GenericInvItem* item = inventoryListItem(&list, &c, i); ++i) {
            if (list.kind == InventoryListKind::Concept)
                out.push_back(static_cast<const ConceptItem*>(item->item)->def->pchDisplayName);
            else
                out.push_back(static_cast<const DetailRecipe*>(item->item)->pchDisplayName);
        }
        return out;
    }
    std::vector<std::string> tabs() const {
        std::vector<std::string> out;
        for (int i = 0; i < uiTabControlCount(list.tabControl); ++i) out.push_back(uiTabControlLabel(list.tabControl, i));
        return out;
    }
    static std::vector<std::string> choices(const TabState* tab) {
        std::vector<std::string> out;
        for (const auto& e : tab->selector.elements) out.push_back(e->text);
        return out;
    }
    // Calls the selector's handler directly with a sort number. The number's meaning depends on
    // list.kind, and the sort applies to the selected tab.
    void selectSort(int sort) { inventoryListSelectorChosen(&list, &c, sort); }

    Character c{};
    InventoryTabList list;
    // These own the records that the character's arrays point to. Replacing a deque with a vector
    // would leave dangling pointers after a reallocation.
    std::deque<ConceptDef> defs;
    std::deque<ConceptAttribModGroup> groups;
    std::deque<ConceptItem> items;
    std::deque<DetailRecipe> recipes;
    // Shared by both kinds in the order added, so slots[1] is the second item and a test can empty
    // it in place.
    std::deque<GenericInvItem> slots;
};

using Names = std::vector<std::string>;

TEST(InventoryKinds, NamesAndAttributeTable) {
    const char* names[] = {"kInventoryType_Salvage", "kInventoryType_Concept", "kInventoryType_Recipe",
                           "kInventoryType_BaseDetail", "kInventoryType_StoredSalvage"};
    // Ties each name to its number, so reordering the kinds breaks this check.
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(inventoryKindName(i), names[i]);
    EXPECT_EQ(inventoryKindName(5), nullptr);
    EXPECT_EQ(inventoryKindName(-1), nullptr);

    EXPECT_STREQ(attribVarTable[0].name, "Var_Taunt_Duration");
    EXPECT_STREQ(attribVarTable[13].name, "Var_Intagibility_Duration");
    EXPECT_STREQ(attribVarTable[13].icon, "E_POG_INTAGIBILITY_DURATION");
    EXPECT_STREQ(attribVarTable[31].name, "Var_Accuracy");
    EXPECT_STREQ(attribVarTable[31].icon, "E_POG_ACCURACY");
    for (int i = 0; i < kAttribVarCount; ++i) {
        // Every icon is the variable's name upper-cased behind "E_POG_".
        std::string icon = "E_POG_";
        // Skips the four characters of "Var_": "Var_Accuracy" becomes "E_POG_ACCURACY".
        for (const char* p = attribVarTable[i].name + 4; *p; ++p) icon += char(std::toupper(*p));
        EXPECT_EQ(icon, attribVarTable[i].icon);
        // Finding each name at its own index also proves that no name occurs twice, since a repeat
        // could return only one of its positions.
        EXPECT_EQ(attribVarFind(attribVarTable[i].name), i);
    }
    // The lookup ignores case, which lets differently written data fall into the same group.
    EXPECT_EQ(attribVarFind("var_accuracy"), 31);
    EXPECT_EQ(attribVarFind("Var_Intangibility_Duration"), kNoGroup);  // the spelt-right name is no key
    EXPECT_EQ(attribVarFind(nullptr), kNoGroup);

    EXPECT_STREQ(inventorySortName(InventoryListKind::Concept, 7), "kSortType_Type_Descending");
    // The same number means different sorts per kind: 0 is by name for recipes but by amount for
    // concepts. Recipes have six sorts, so 6 is already out of range for them while concepts go up
    // to 7.
    EXPECT_STREQ(inventorySortName(InventoryListKind::Recipe, 0), "kSortType_Name_Ascending");
    EXPECT_STREQ(inventorySortName(InventoryListKind::Recipe, 6), "<invalid sorttype>");
    EXPECT_STREQ(inventorySortName(InventoryListKind::Concept, -1), "<invalid sorttype>");
}

TEST(InventoryRoom, ChecksRefuseOnlyWhatCannotFit) {
    Character c{};
    // Each store is set near its limit: salvage has 10 - 9 = 1 place left, recipes none,
    // enhancements two empty slots and inspirations a single cell. The cases then ask for the last
    // amount that fits and for one more.
    c.salvageCapacity = 10;
    c.salvageUsed = 9;
    c.recipeCapacity = 5;
    c.recipeUsed = 5;
    c.boostInventorySize = 2;
    c.inspirationCols = 1;
    c.inspirationRows = 1;
    struct Case {
        RoomCheck check;
        int n;
        const char* refusal;
    } cases[] = {
        {RoomCheck::Salvage, 1, nullptr},
        {RoomCheck::Salvage, 2, "UiInventoryNoInventorySpaceSalvage"},
        {RoomCheck::Recipe, 0, nullptr},  // nothing created: no check
        {RoomCheck::Recipe, 1, "UiInventoryNoInventorySpaceRecipe"},
        {RoomCheck::Enhancement, 2, nullptr},
        {RoomCheck::Enhancement, 3, "UiInventoryNoInventorySpaceEnhancement"},
        {RoomCheck::Inspiration, 1, nullptr},
        {RoomCheck::Inspiration, 2, "UiInventoryNoInventorySpaceInspiration"},
    };
    for (const Case& k : cases) {
        const char* got = inventoryRoomRefusal(&c, k.check, k.n);
        if (k.refusal) EXPECT_STREQ(got, k.refusal) << k.n;
        else EXPECT_EQ(got, nullptr) << k.n;
    }
    c.salvageUsed = 0x7fffffff;  // a total near the top does not wrap into room
    // Adding 5 to the largest 32-bit int would wrap to a negative total, which would look smaller
    // than the capacity of 10.
    EXPECT_STREQ(inventoryRoomRefusal(&c, RoomCheck::Salvage, 5), "UiInventoryNoInventorySpaceSalvage");
}

TEST_F(InventoryLists, EmptyShowsOnlyTheAllTab) {
    list.kind = InventoryListKind::Concept;
    inventoryListUpdate(&list, &c);
    // The all tab exists even without items and is the one selected, so index 0 of the tabs can be
    // used after an update.
    EXPECT_EQ(tabs(), Names{"AllTab"});
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(list.selectedTab, 0);
}

TEST_F(InventoryLists, GroupsBecomeSortedTabsAndUnknownVariablesStayInAll) {
    list.kind = InventoryListKind::Concept;
    addConcept("Ulm", "Var_Recovery", 0.5f);
    addConcept("Bex", "Var_Accuracy", 0.2f);
    addConcept("Kiv", "Var_Nonsense", 0.9f);
    // Written in capitals, yet it shares the tab of "Var_Recovery", and the tab shows the table's
    // spelling.
    addConcept("Ard", "VAR_RECOVERY", 0.1f);
    addConcept("Zed", nullptr, 0.3f);
    inventoryListUpdate(&list, &c);
    // Tabs are in name order, not the order in which their items were added. The unknown variable
    // and the concept without a modifier make no tab of their own.
    EXPECT_EQ(tabs(), (Names{"AllTab", "Var_Accuracy", "Var_Recovery"}));
    EXPECT_EQ(shown(), (Names{"Ard", "Bex", "Kiv", "Ulm", "Zed"}));  // sort 0 after names: equal amounts

    // Takes the group's index in the attribute table, not the tab's position in the strip.
    inventoryListSelectTab(&list, &c, attribVarFind("Var_Recovery"));
    EXPECT_EQ(shown(), (Names{"Ard", "Ulm"}));
}

TEST_F(InventoryLists, ConceptSortsAreStableAndNamedCorrectly) {
    list.kind = InventoryListKind::Concept;
    // Amounts and values contain ties on purpose: Bel and Dun both hold 2, Aba and Bel both rolled
    // 0.70. Only the tie rule can decide their order.
    addConcept("Cor", "Var_Heal", 0.50f, 3);
    addConcept("Aba", "Var_Damage", 0.70f, 1);
    addConcept("Bel", "Var_Heal", 0.70f, 2);
    addConcept("Dun", "Var_Damage", 0.10f, 2);
    inventoryListUpdate(&list, &c);
    struct Case {
        int sort;
        Names order;
    } cases[] = {
        {0, {"Aba", "Bel", "Dun", "Cor"}},  // amount up, names break ties
        {1, {"Cor", "Bel", "Dun", "Aba"}},
        {2, {"Aba", "Bel", "Cor", "Dun"}},
        {3, {"Dun", "Cor", "Bel", "Aba"}},
        {4, {"Dun", "Cor", "Aba", "Bel"}},
        {5, {"Aba", "Bel", "Cor", "Dun"}},  // the largest first; equal values keep name order
        {6, {"Aba", "Dun", "Bel", "Cor"}},
        {7, {"Bel", "Cor", "Aba", "Dun"}},
    };
    // The sorts run one after another on the same list. Sort 4 follows the descending names of
    // sort 3 and still puts Aba before Bel, so ties fall back to ascending names and not to the
    // previous order. Descending sorts reverse the key alone: sort 1 gives Cor (3), then Bel and
    // Dun (2 each) by name, then Aba (1).
    for (const Case& k : cases) {
        selectSort(k.sort);
        EXPECT_EQ(shown(), k.order) << inventorySortName(InventoryListKind::Concept, k.sort);
        EXPECT_EQ(list.tabs[0]->sortType, k.sort);
    }
    selectSort(8);  // outside the table: ignored
    EXPECT_EQ(list.tabs[0]->sortType, 7);
}

TEST_F(InventoryLists, UnnamedItemsKeepInventoryOrder) {
    list.kind = InventoryListKind::Concept;
    addConcept(nullptr, "Var_Heal", 0.1f);
    addConcept("Mid", "Var_Heal", 0.2f);
    addConcept(nullptr, "Var_Heal", 0.3f);
    inventoryListUpdate(&list, &c);
    selectSort(2);
    // The two unnamed ones compare by slot; a named one against an unnamed one does too.
    std::vector<int> want = {0, 1, 2};
    // The visible list holds inventory indexes, which lets the test tell the two unnamed items
    // apart.
    EXPECT_EQ(list.visible, want);
    selectSort(3);
    want = {2, 1, 0};
    EXPECT_EQ(list.visible, want);
}

// Stands in for the invention's own check. The size is tested first because a concept may have no
// modifier to read.
bool fitsHeal(const Character*, const GenericInvItem* item) {
    const ConceptDef* d = static_cast<const ConceptItem*>(item->item)->def;
    return eaSize(&d->ppAttribModGroups) > 0 && std::string(d->ppAttribModGroups[0]->pchName) == "Var_Heal";
}

TEST_F(InventoryLists, FittingConceptsComeFirstWhileInventing) {
    list.kind = InventoryListKind::Concept;
    // Setting the predicate changes nothing yet; the order below stays by name until an invention
    // is under way.
    list.conceptFits = &fitsHeal;
    addConcept("Aba", "Var_Damage", 0.9f);
    addConcept("Bel", "Var_Heal", 0.1f);
    addConcept("Cor", "Var_Damage", 0.5f);
    addConcept("Dun", "Var_Heal", 0.7f);
    inventoryListUpdate(&list, &c);
    EXPECT_EQ(shown(), (Names{"Aba", "Bel", "Cor", "Dun"}));

    c.invention = invention_Create();
    c.invention->state = kInventionState_Starting;
    inventoryListUpdate(&list, &c);  // the invention's start rebuilds the list
    // All amounts are 1, so sort 0 comes down to names. The fitting Bel and Dun move ahead of Aba
    // and Cor, with name order kept inside both halves.
    EXPECT_EQ(shown(), (Names{"Bel", "Dun", "Aba", "Cor"}));
    // The odd numbers are the descending sorts. Reversing the key must not carry the items that do
    // not fit to the front.
    for (int sort : {1, 3, 5, 7}) {
        selectSort(sort);
        const Names got = shown();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_TRUE((got[0] == "Bel" || got[0] == "Dun") && (got[1] == "Bel" || got[1] == "Dun")) << sort;
    }
    selectSort(5);
    // Aba has the largest value of all, 0.9, but does not fit. The fitting pair comes first by
    // value, 0.7 before 0.1, and then the others, 0.9 before 0.5.
    EXPECT_EQ(shown(), (Names{"Dun", "Bel", "Aba", "Cor"}));
}

TEST_F(InventoryLists, UsingUpTheLastItemOfTheSelectedGroupLeavesNoTabSelected) {
    list.kind = InventoryListKind::Concept;
    addConcept("Aba", "Var_Damage", 0.9f);
    addConcept("Bel", "Var_Heal", 0.1f);
    inventoryListUpdate(&list, &c);
    // Applied to the all tab before switching, so the last check can show that the rebuild resets
    // it.
    selectSort(1);
    inventoryListSelectTab(&list, &c, attribVarFind("Var_Heal"));
    // The strip is the all tab, damage, heal, which puts heal at position 2.
    EXPECT_EQ(list.selectedTab, 2);
    EXPECT_EQ(shown(), Names{"Bel"});

    // The used slot stays in the inventory array with no item. The update has to notice the change
    // and skip the empty slot when it builds the groups.
    slots[1].amount = 0;  // the last Heal concept is used
    slots[1].item = nullptr;
    inventoryListUpdate(&list, &c);
    EXPECT_EQ(tabs(), (Names{"AllTab", "Var_Damage"}));
    // The selected group no longer exists and the list does not fall back to the all tab, so code
    // using selectedTab as an index must allow for -1.
    EXPECT_EQ(list.selectedTab, -1);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(list.tabs[0]->sortType, 0);  // the sort starts over
}

TEST_F(InventoryLists, RecipeListsSortByNameOnly) {
    list.kind = InventoryListKind::Recipe;
    addRecipe("Var_Heal", "Ori", 2);
    addRecipe("Var_Damage", "Ada", 5);
    addRecipe("Var_Heal", "Cen", 1);
    addRecipe("Other", "Bri", 1);
    inventoryListUpdate(&list, &c);
    // "Other" is not in the attribute table, so Bri appears under the all tab only.
    EXPECT_EQ(tabs(), (Names{"AllTab", "Var_Damage", "Var_Heal"}));
    EXPECT_EQ(shown(), (Names{"Ada", "Bri", "Cen", "Ori"}));
    // The amounts differ (Ada 5, Ori 2, Cen and Bri 1), but a recipe list does not sort by them.
    for (int sort : {2, 3, 4, 5}) {  // max and type leave the name order
        selectSort(sort);
        EXPECT_EQ(shown(), (Names{"Ada", "Bri", "Cen", "Ori"})) << sort;
    }
    selectSort(1);
    EXPECT_EQ(shown(), (Names{"Ori", "Cen", "Bri", "Ada"}));
    // Two fewer than the all tab's six: names and max in both directions remain.
    EXPECT_EQ(choices(list.tabs[1]).size(), 4u);  // group tabs offer no type sorts
    EXPECT_EQ(choices(list.tabs[0]).size(), 6u);
}

TEST_F(InventoryLists, SelectorsOfferTheirSortsAndTheTabsComeFromOnePool) {
    list.kind = InventoryListKind::Concept;
    addConcept("Aba", "Var_Damage", 0.9f);
    addConcept("Bel", "Var_Heal", 0.1f);
    inventoryListUpdate(&list, &c);
    // The all tab plus one for each of the two variables.
    ASSERT_EQ(list.tabs.size(), 3u);
    EXPECT_EQ(choices(list.tabs[0]).size(), 8u);
    EXPECT_EQ(choices(list.tabs[0])[7], "kSortType_Type_Descending");
    // A group tab's items share their type: no type sorts offered.
    const Names grouped = {"kSortType_Amount_Ascending", "kSortType_Amount_Descending", "kSortType_Name_Ascending",
                           "kSortType_Name_Descending",  "kSortType_Max_Ascending",     "kSortType_Max_Descending"};
    EXPECT_EQ(choices(list.tabs[1]), grouped);
    EXPECT_EQ(list.tabs[0]->selector.width, kSortSelectorWidth);

    selectSort(5);
    EXPECT_TRUE(comboboxIsSelected(&list.tabs[0]->selector, 5));
    // The chosen element and the shown index are separate here: element 5 is marked selected while
    // the index stays at 0.
    EXPECT_EQ(list.tabs[0]->selector.current, 0);  // the concept list leaves the shown choice

    // Every rebuild gives its records back: the pool holds exactly the live tabs.
    EXPECT_STREQ(mpGetName(list.tabPool), "TabState");
    // The item set is unchanged, so the live tabs stay at three. If a rebuild kept its old
    // records, the pool would hold 3 + 3 * 3 = 12 after this loop.
    for (int i = 0; i < 3; ++i) inventoryListRebuild(&list, &c, kNoGroup);
    EXPECT_EQ(mpGetAllocatedCount(list.tabPool), int(list.tabs.size()));

}

TEST_F(InventoryLists, TheRecipeListShowsTheChosenSort) {
    list.kind = InventoryListKind::Recipe;
    addRecipe("Var_Heal", "Ori");
    inventoryListUpdate(&list, &c);
    selectSort(1);
    // The shown index is a position in the selector, so the element is looked up there and its id,
    // the sort number, is compared. Unlike the concept list, this one follows the choice.
    EXPECT_EQ(list.tabs[0]->selector.elements[size_t(list.tabs[0]->selector.current)]->id, 1);
    EXPECT_EQ(choices(list.tabs[1]).size(), 4u);
}

TEST_F(InventoryLists, HoveredItemsGrowToATenthAndShrinkBack) {
    list.kind = InventoryListKind::Concept;
    addConcept("Aba", "Var_Damage", 0.9f);
    addConcept("Bel", "Var_Heal", 0.1f);
    // Scales are kept per inventory item and looked up by its address, so these must be the
    // records in the inventory and not copies.
    const GenericInvItem* a = &slots[0];
    const GenericInvItem* b = &slots[1];
    inventoryListHover(&list, a);
    EXPECT_FLOAT_EQ(inventoryListHoverScale(&list, a), 1.1f);
    inventoryListHover(&list, a);
    EXPECT_FLOAT_EQ(inventoryListHoverScale(&list, a), 1.1f);  // never past 1.1
    // One call does both: it grows the item under the mouse and shrinks the one left behind, each
    // by 0.1.
    inventoryListHover(&list, b);
    EXPECT_FLOAT_EQ(inventoryListHoverScale(&list, b), 1.1f);
    EXPECT_FLOAT_EQ(inventoryListHoverScale(&list, a), 1.0f);  // back by a step, never below 1
    // With nothing hovered the call still matters: it is what brings the last item back to 1.
    inventoryListHover(&list, nullptr);
    EXPECT_FLOAT_EQ(inventoryListHoverScale(&list, b), 1.0f);
}

TEST(InventoryWindow, ButtonsFollowTheInvention) {
    Character c{};
    EXPECT_EQ(inventoryWindowButtonCount(&c), 3);
    c.invention = invention_Create();
    c.invention->state = kInventionState_Starting;
    EXPECT_EQ(inventoryWindowButtonCount(&c), 4);
    c.invention->state = kInventionState_Invent;  // needs its enhancement slot filled
    // The slot named here is empty in this zeroed character, so the state alone does not bring the
    // fourth button.
    c.invention->inventorySlot = 3;
    EXPECT_EQ(inventoryWindowButtonCount(&c), 3);
    // There is no fixture here to release the invention, so the test does it itself.
    invention_Destroy(c.invention);

    const char* label = nullptr;
    int window = 0;
    ASSERT_TRUE(inventoryWindowButton(2, &label, &window));
    EXPECT_STREQ(label, "UiInventoryTypeRecipe");
    EXPECT_EQ(window, kWindowRecipeInv);
    // Valid positions end at 3, the fourth button that appears while inventing.
    EXPECT_FALSE(inventoryWindowButton(4, &label, &window));

    struct Size {
        // A fourth button adds 20 to the height, from 66 to 86. Doubling the scale doubles the
        // height to 132, but the width becomes 224 and not 212, so the width cannot be had by
        // multiplying the unscaled size.
        int buttons;
        float scale, width, height;
    } sizes[] = {{3, 1, 106, 66}, {4, 1, 106, 86}, {3, 2, 224, 132}};
    for (const Size& k : sizes) {
        float w = 0, h = 0;
        inventoryWindowSize(k.buttons, k.scale, &w, &h);
        EXPECT_FLOAT_EQ(w, k.width) << k.buttons << " at " << k.scale;
        EXPECT_FLOAT_EQ(h, k.height) << k.buttons << " at " << k.scale;
    }
}

}  // namespace
