// Generic inventories: slots and their growth bound, used counts and the windows' notices,
// capacity and per-item maximums of salvage and stored salvage, room queries, recipes, concepts
// and base details.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "character/character.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "file/memlog.h"

namespace {

// The id stays 0 until a test or a dictionary index sets it. A maximum of 0 means that the item
// has no maximum of its own.
Salvage salvageDef(const char* name, int type, int max = 0) {
    Salvage s{};
    s.pchName = name;
    s.type = type;
    s.maxInventoryAmount = max;
    return s;
}

// Recipes and base details are other subsystems' records; each begins with its id and name.
const DetailRecipe* asRecipe(ItemDefHeader* def) {
    // The pointer is only a label for the record. The recipe services below cast it back to
    // ItemDefHeader before they read the id.
    return reinterpret_cast<const DetailRecipe*>(def);
}

// The log is a ring and count is the running total of lines written, so the newest line lies at (n
// - 1) % kMemLogLines. The test for 0 keeps the unsigned n - 1 from wrapping when nothing has been
// logged.
std::string lastLogLine() {
    MemLog* log = genericinv_MemLog();
    const uint32_t n = log->count.load();
    return n ? log->lines[(n - 1) % kMemLogLines] : "";
}

// Records what the inventories tell their neighbours; concept items are plain records of the
// double, counted as they come and go.
struct Calls {
    // Option, salvage and recipe calls are kept as lists, not flags, so that a test sees how often
    // a notice came, in which order and with which number.
    std::vector<int> options;  // option numbers set
    std::vector<int> salvageClamps, recipeClamps;
    int treeChanges = 0;
    int conceptsLive = 0;
    int recipeMax = kRecipeDefaultMaxInvAmount;
    std::vector<std::vector<const Salvage*>> components;  // by recipe id
    std::vector<const DetailRecipe*> workshop;
};

// Handed out as a ConceptItem pointer, so it has to be cast back before it is read or deleted.
struct FakeConcept {
    int id;
    float values[kConceptVarCount];
};

// Drives the inventories of one character with every neighbouring subsystem replaced by a double.
// The doubles write to calls, and the tests compare calls, the character's lists and counts, and
// the log.
class Inventories : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambdas below capture nothing and reach the fixture through this static pointer, so
        // it has to be set before the first inventory call.
        s_calls = &calls;
        GenericInvServices s;
        s.optionSet = [](int option, int, int) { s_calls->options.push_back(option); };
        s.tradeClampSalvage = [](Entity*, int slot) { s_calls->salvageClamps.push_back(slot); };
        s.tradeClampRecipe = [](int id, Entity*) { s_calls->recipeClamps.push_back(id); };
        s.incarnateTreeChanged = [] { ++s_calls->treeChanges; };
        s.conceptItemInit = [](int id, ConceptItem* item, const float* values) -> ConceptItem* {
            // A refusal comes before the record is touched, so an unknown id leaves an existing
            // item as it was.
            if (id <= 0 || id > 9 || !values) return nullptr;  // ids 1..9 are known
            auto* record = reinterpret_cast<FakeConcept*>(item);
            // A null item asks for a new record; anything else is refreshed in place and comes
            // back as the same pointer. Only a new record raises the live count.
            if (!record) {
                record = new FakeConcept{};
                ++s_calls->conceptsLive;
            }
            record->id = id;
            std::copy_n(values, kConceptVarCount, record->values);
            return reinterpret_cast<ConceptItem*>(record);
        };
        s.conceptItemDestroy = [](ConceptItem* item) {
            delete reinterpret_cast<FakeConcept*>(item);
            --s_calls->conceptsLive;
        };
        s.recipeMaxInvAmount = [](const DetailRecipe*) { return s_calls->recipeMax; };
        s.recipeComponentCount = [](const DetailRecipe* r) {
            const int id = reinterpret_cast<const ItemDefHeader*>(r)->id;
            // A recipe id past the end of the components list has no components, so the next
            // service is not asked for an index that does not exist.
            return id < int(s_calls->components.size()) ? int(s_calls->components[id].size()) : 0;
        };
        s.recipeComponentSalvage = [](const DetailRecipe* r, int k) {
            return s_calls->components[reinterpret_cast<const ItemDefHeader*>(r)->id][k];
        };
        s.recipesForWorkshop = [](Entity*) {
            // The list starts as null and is built anew on each call; with an empty workshop the
            // answer is null.
            const DetailRecipe** list = nullptr;
            for (const DetailRecipe* r : s_calls->workshop) eaPush(&list, r);
            return list;
        };
        genericinv_SetServices(s);
        genericinv_Flags() = GenericInvFlags{};
    }
    void TearDown() override {
        // The character is freed while the doubles are still installed, because its concept items
        // must go back through conceptItemDestroy to be deleted and counted. The services are
        // replaced before s_calls is cleared, so no double is left that could use a null pointer.
        character_InventoryFree(&c);
        EXPECT_EQ(calls.conceptsLive, 0) << "concept items left behind";
        genericinv_SetServices(GenericInvServices{});
        s_calls = nullptr;
    }

    // Sets a slot directly and checks no capacity: the fixture's character starts with all
    // capacities 0, and amounts still go in. The list is passed by the address of the character's
    // field, since setting a slot may grow and move it.
    void set(int type, int slot, const void* def, int amount) {
        genericinv_SetItem(slot, genericinv_ListOf(&c, type), &c, type, def, amount, "test");
    }

    static inline Calls* s_calls = nullptr;
    Calls calls;
    Character c{};
    // The three salvages cover the three rules: Invention without a maximum, Invention with a
    // maximum of 10, and Base, which the capacity does not count.
    Salvage dust = salvageDef("Vora_Dust", kSalvageType_Invention);
    Salvage sap = salvageDef("Teli_Sap", kSalvageType_Invention, 10);
    Salvage ore = salvageDef("Quen_Ore", kSalvageType_Base);
};

// The cases run on one list, so their order matters and each expected size includes the growth
// before it. The fourth row's capacity of 8192 fits the same 2 x index + 2 with index 4095.
TEST_F(Inventories, SlotsGrowFromAnIndexButNeverToTheWireBound) {
    struct Case {
        int type, index;
        bool ok;
        int size, capacity;
    } cases[] = {
        {kInventoryType_Salvage, 3, true, 4, 8},     // 2 x 3 + 2
        {kInventoryType_Salvage, 5, true, 6, 8},     // room enough: the capacity stays
        {kInventoryType_Salvage, 1, true, 6, 8},     // inside: nothing changes
        {kInventoryType_Salvage, kGenericInvSlotMax - 1, true, kGenericInvSlotMax, 8192},
        {kInventoryType_Salvage, kGenericInvSlotMax, false, kGenericInvSlotMax, 8192},
        {kInventoryType_Salvage, INT_MAX / 2, false, kGenericInvSlotMax, 8192},
        {kInventoryType_Salvage, -1, false, kGenericInvSlotMax, 8192},
        {5, 0, false, kGenericInvSlotMax, 8192},
        {-1, 0, false, kGenericInvSlotMax, 8192},
    };
    GenericInvItem** list = nullptr;
    for (const Case& k : cases) {
        // The bound has to be tested before the capacity is worked out. For INT_MAX / 2 =
        // 1073741823 the formula would give 2147483648, one more than an int can hold.
        EXPECT_EQ(genericinv_EnsureSlot(&list, k.type, k.index), k.ok) << k.type << "/" << k.index;
        EXPECT_EQ(eaSize(&list), k.size) << k.index;
        EXPECT_EQ(eaCapacity(&list), k.capacity) << k.index;
    }
    eaDestroy(&list);

    GenericInvItem** refused = nullptr;
    EXPECT_FALSE(genericinv_EnsureSlot(&refused, 7, 0));
    EXPECT_EQ(refused, nullptr);  // a refused type makes no list

    // A slot past the bound sets nothing and counts nothing.
    set(kInventoryType_Salvage, kGenericInvSlotMax, &dust, 5);
    // The refusal comes before the list is made, so the character still has no list at all and the
    // amount 5 is not counted.
    EXPECT_EQ(c.salvageInv, nullptr);
    EXPECT_EQ(c.salvageUsed, 0);
}

TEST_F(Inventories, UsedCountsFollowEachSetAndOnlyInventionSalvageCounts) {
    set(kInventoryType_Salvage, 0, &dust, 5);
    set(kInventoryType_Salvage, 1, &ore, 7);
    // 5 and not 12: the 7 ore are Base salvage and lie in the list without being counted.
    EXPECT_EQ(c.salvageUsed, 5);
    set(kInventoryType_Salvage, 0, &dust, 2);
    // The old amount is taken off before the new one is added, 5 - 5 + 2 = 2.
    EXPECT_EQ(c.salvageUsed, 2);
    // Emptied through an unknown definition: the Invention amount still leaves the count.
    set(kInventoryType_Salvage, 0, nullptr, 0);
    // What leaves the count is decided by the item the slot held before the call, since the new
    // definition is null. The slot itself stays in the list, without an item and with amount 0.
    EXPECT_EQ(c.salvageUsed, 0);
    EXPECT_EQ(c.salvageInv[0]->item, nullptr);
    EXPECT_EQ(c.salvageInv[0]->amount, 0);
    set(kInventoryType_Salvage, 0, nullptr, 4);  // an amount of nothing holds nothing
    EXPECT_EQ(c.salvageInv[0]->amount, 0);
    EXPECT_EQ(c.salvageUsed, 0);
    // A negative amount empties the slot and takes only what it held.
    set(kInventoryType_Salvage, 2, &sap, 4);
    set(kInventoryType_Salvage, 2, &sap, -9);
    // The slot held 4, so 4 leave the count and it ends at 0. Subtracting the 9 would have made it
    // negative.
    EXPECT_EQ(c.salvageUsed, 0);
    EXPECT_EQ(c.salvageInv[2]->amount, 0);

    ItemDefHeader recipe{4, "Nelo_Plan"};
    set(kInventoryType_Recipe, 3, &recipe, 2);
    set(kInventoryType_StoredSalvage, 0, &ore, 6);  // stored: every type counts
    EXPECT_EQ(c.recipeUsed, 2);
    EXPECT_EQ(c.storedSalvageUsed, 6);
    // Slot 3 needs a list of four entries, so the size tells how far the list reaches and not how
    // much is held.
    EXPECT_EQ(eaSize(&c.recipeInv), 4);

    // Counts saturate rather than wrap on amounts the server sends unchecked.
    set(kInventoryType_StoredSalvage, 1, &dust, INT_MAX);
    // The plain sum would be 6 + INT_MAX, which does not fit in an int.
    EXPECT_EQ(c.storedSalvageUsed, INT_MAX);
}

// One call sets off several notices, and which ones depends on the inventory type, the item and
// whether the slot ends up holding something.
TEST_F(Inventories, SettingTellsTheWindowsOfItsType) {
    set(kInventoryType_Salvage, 2, &dust, 3);
    EXPECT_EQ(calls.options, std::vector<int>{kOptionShowSalvage});
    // For salvage the trade window is told the slot number; for recipes, further down, it is told
    // the recipe's id.
    EXPECT_EQ(calls.salvageClamps, std::vector<int>{2});
    EXPECT_EQ(calls.treeChanges, 1);
    EXPECT_TRUE(genericinv_Flags().salvageChanged);
    EXPECT_TRUE(genericinv_Flags().incarnateRebuild);
    EXPECT_FALSE(genericinv_Flags().storageChanged);
    EXPECT_EQ(lastLogLine(), "test->genericinv_SetItem: setting Vora_Dust to 3");

    set(kInventoryType_Salvage, 2, &dust, 0);  // losing salvage does not raise ShowSalvage
    EXPECT_EQ(calls.options.size(), 1u);
    // The trade clamp is also called on a loss. Only the option that opens the window is left out
    // when the amount becomes 0.
    EXPECT_EQ(calls.salvageClamps, (std::vector<int>{2, 2}));

    const std::string before = lastLogLine();
    set(kInventoryType_Salvage, 3, &ore, 1);  // Base salvage is not logged
    EXPECT_EQ(lastLogLine(), before);

    // The flags stay raised until someone lowers them, so they are reset here to show what the
    // recipe raises by itself.
    genericinv_Flags() = GenericInvFlags{};
    ItemDefHeader recipe{12, "Nelo_Plan"};
    set(kInventoryType_Recipe, 0, &recipe, 1);
    EXPECT_EQ(calls.recipeClamps, std::vector<int>{12});
    EXPECT_TRUE(genericinv_Flags().incarnateRebuild);
    EXPECT_FALSE(genericinv_Flags().salvageChanged);
    set(kInventoryType_StoredSalvage, 0, &dust, 1);
    EXPECT_TRUE(genericinv_Flags().storageChanged);
    EXPECT_EQ(calls.options.size(), 2u);  // the Base salvage above; recipes and storage: never
}

// The search order is the slot already holding the item, then the lowest empty one, then the end
// of the list. The last answer equals the list's size, so the slot has to be ensured before it is
// used.
TEST_F(Inventories, FindSlotTakesTheHolderThenTheLowestEmptySlot) {
    set(kInventoryType_Salvage, 0, &dust, 1);
    set(kInventoryType_Salvage, 1, &sap, 1);
    set(kInventoryType_Salvage, 2, &ore, 1);
    EXPECT_EQ(genericinv_FindSlot(c.salvageInv, &sap), 1);
    Salvage wax = salvageDef("Mero_Wax", kSalvageType_Invention);
    EXPECT_EQ(genericinv_FindSlot(c.salvageInv, &wax), 3);  // the list's size

    // Emptied in the middle: the slot stays in the list and the next new salvage takes it.
    EXPECT_EQ(character_AdjustSalvageEx(&c, &sap, -5, "test"), 1);
    EXPECT_EQ(eaSize(&c.salvageInv), 3);
    EXPECT_EQ(c.salvageInv[1]->item, nullptr);
    EXPECT_EQ(character_AdjustSalvageEx(&c, &wax, 2, "test"), 1);
    EXPECT_EQ(c.salvageInv[1]->item, &wax);
    // 1 dust and 2 wax; the ore in slot 2 is Base salvage. The capacity is still 0 here, so
    // adjusting does not check it.
    EXPECT_EQ(c.salvageUsed, 1 + 2);
    // Each function puts its name after the caller's comment, so the log line shows the whole path
    // of the change.
    EXPECT_EQ(lastLogLine(), "test->character_AdjustSalvageEx->genericinv_SetItem: setting Mero_Wax to 2");
}

// Two rules side by side. Adding must fit exactly, at both ends, while adjusting also accepts a
// change that it will later cut. Both refuse Invention salvage that goes over the capacity.
TEST_F(Inventories, CanAddSalvageChecksCapacityForInventionOnlyThenTheItemMaximum) {
    Salvage capped = salvageDef("Rilo_Gem", kSalvageType_Base, 5);
    set(kInventoryType_Salvage, 0, &sap, 8);    // Invention, max 10
    set(kInventoryType_Salvage, 1, &capped, 4);  // Base, max 5
    struct Case {
        int capacity, used;
        const Salvage* s;
        int n;
        bool canAdd, canAdjust;
    } cases[] = {
        {50, 48, &dust, 3, false, false},   // 51 > 50
        {50, 48, &ore, 3, true, true},      // Base salvage passes any capacity
        {50, 48, &dust, 2, true, true},     // exactly full
        {-1, 900, &dust, 300, true, true},  // no capacity
        {50, 8, &sap, 2, true, true},       // held 8 + 2 = max
        {50, 8, &sap, 3, false, true},      // past the maximum; adjusting is cut instead
        {50, 8, &sap, -8, true, true},
        {50, 8, &sap, -9, false, true},     // below 0 held
        {50, 8, &sap, 0, true, false},
        {50, 8, &capped, 1, true, true},
        {50, 8, &capped, 2, false, true},
        {50, 8, &dust, -1, false, false},   // not held: nothing to take
        {50, 8, &dust, 0, true, true},
        {50, 8, nullptr, 1, false, false},
    };
    for (const Case& k : cases) {
        // The capacity and the count are written directly and the slots are left alone. The held
        // amounts stay 8 sap and 4 gems in every row, whatever the count says.
        c.salvageCapacity = k.capacity;
        c.salvageUsed = k.used;
        const char* name = k.s ? k.s->pchName : "(none)";
        // A change of 0 separates the two rules. For the held sap, adding 0 is allowed and
        // adjusting by 0 is not; for dust, which is not held, both are allowed.
        EXPECT_EQ(character_CanAddSalvage(&c, k.s, k.n), k.canAdd) << name << " " << k.n;
        EXPECT_EQ(character_CanAdjustSalvage(&c, k.s, k.n), k.canAdjust) << name << " " << k.n;
    }
    EXPECT_FALSE(character_CanAddSalvage(nullptr, &dust, 1));
}

// The room is the smaller of what the capacity and the item's maximum leave. With capacity 50, 10
// used and 8 sap held, that is min(40, 2) = 2; with 49 used it is min(1, 2) = 1.
TEST_F(Inventories, SalvageRoomAndFullness) {
    set(kInventoryType_Salvage, 0, &sap, 8);
    struct Case {
        int capacity, used;
        const Salvage* s;
        int room;
        bool full;
    } cases[] = {
        {50, 48, &dust, 2, false},
        {50, 50, &dust, 0, true},
        {50, 50, &ore, INT_MAX, false},  // Base: no capacity, no maximum
        {50, 10, &sap, 2, false},        // the maximum is the smaller room
        {50, 49, &sap, 1, false},
        {-1, 10, &dust, 0, false},       // no capacity: room reports 0, never below
        {40, 45, &dust, 0, true},        // capacity cut below what is held
    };
    for (const Case& k : cases) {
        c.salvageCapacity = k.capacity;
        c.salvageUsed = k.used;
        // Room and fullness have to be asked separately. Without a capacity the room is reported
        // as 0 although the inventory is not full, so a caller must not take 0 room as full.
        EXPECT_EQ(character_SalvageRoom(&c, k.s), k.room) << k.s->pchName << " " << k.capacity;
        EXPECT_EQ(character_SalvageIsFull(&c, k.s), k.full) << k.s->pchName << " " << k.capacity;
    }
    set(kInventoryType_Salvage, 0, &sap, 10);
    c.salvageCapacity = -1;
    // The item's own maximum fills it even without a capacity: 10 of 10 sap are held. A missing
    // salvage or character also counts as full, so the answer then is to add nothing.
    EXPECT_TRUE(character_SalvageIsFull(&c, &sap));  // at its maximum
    EXPECT_TRUE(character_SalvageIsFull(&c, nullptr));
    EXPECT_TRUE(character_SalvageIsFull(nullptr, &dust));
}

// The steps build on each other. The sap goes 0, 7, 10, 0, its slot 0 is then taken by the dust,
// and the last step finds slot 0 occupied and makes slot 1.
TEST_F(Inventories, AdjustingCutsToTheMaximumAndToWhatIsHeld) {
    struct Step {
        const Salvage* s;
        int change, slot, held;
    } steps[] = {
        {&sap, 7, 0, 7},    // max 10
        {&sap, 7, 0, 10},   // cut to the maximum
        {&sap, -25, 0, 0},  // cut to what is held: the slot empties and stays
        {&dust, 4, 0, 4},   // the emptied slot is reused
        {&sap, 0, 1, 0},    // nothing held, nothing changed: a new empty slot
    };
    for (const Step& s : steps) {
        EXPECT_EQ(character_AdjustSalvageEx(&c, s.s, s.change, "test"), s.slot) << s.change;
        EXPECT_EQ(character_InventoryCount(&c, kInventoryType_Salvage, s.s), s.held) << s.change;
    }
    EXPECT_EQ(c.salvageUsed, 4);
    // Without a salvage there is no slot to name, so the answer is -1 and the lists stay as they
    // are.
    EXPECT_EQ(character_AdjustSalvageEx(&c, nullptr, 3, "test"), -1);

    // The delta moves toward 0 until the can-add rule takes it.
    c.salvageCapacity = 6;
    // 4 dust are in use and the capacity is 6, so a wish for 5 is cut to 2. The ore passes whole
    // because Base salvage does not count against the capacity.
    EXPECT_EQ(character_ClampSalvageDelta(&dust, &c, 5), 2);
    EXPECT_EQ(character_ClampSalvageDelta(&ore, &c, 9), 9);
    EXPECT_EQ(character_ClampSalvageDelta(&sap, &c, -3), 0);  // not held: nothing to take
    // Held without a maximum, the rule takes any change; the adjustment cuts it instead.
    EXPECT_EQ(character_ClampSalvageDelta(&dust, &c, -9), -9);
}

// Stored salvage has its own list, count and capacity, and here Base salvage is counted too: 6 ore
// and 10 sap make 16 of 20.
TEST_F(Inventories, StoredSalvageKeepsItsOwnCountsAndRecountsEveryType) {
    c.storedSalvageCapacity = 20;
    EXPECT_EQ(character_AdjustStoredSalvage(&c, &ore, 6), 0);
    EXPECT_EQ(character_AdjustStoredSalvage(&c, &sap, 15), 1);  // cut to its maximum 10
    EXPECT_EQ(c.storedSalvageUsed, 16);
    EXPECT_TRUE(genericinv_Flags().storageChanged);
    EXPECT_EQ(c.salvageUsed, 0);
    EXPECT_EQ(character_StoredSalvageCount(&c, &sap), 10);
    // The name is matched in any case, and the answer is the slot's entry itself.
    EXPECT_EQ(character_FindStoredSalvageByName(&c, "QUEN_ORE"), c.storedSalvageInv[0]);
    EXPECT_EQ(character_FindStoredSalvageByName(&c, "Vora_Dust"), nullptr);
    // 16 + 5 = 21 is over the capacity of 20, while 16 + 4 fills it exactly. The room and the
    // clamped change below give the same 4.
    EXPECT_FALSE(character_CanAddStoredSalvage(&c, &dust, 5));
    EXPECT_TRUE(character_CanAddStoredSalvage(&c, &dust, 4));
    EXPECT_EQ(character_StoredSalvageRoom(&c, &dust), 4);
    EXPECT_EQ(character_ClampStoredSalvageDelta(&dust, &c, 9), 4);

    EXPECT_EQ(character_AdjustStoredSalvage(&c, &ore, -50), 0);  // below 1: empty
    EXPECT_EQ(c.storedSalvageInv[0]->item, nullptr);
    EXPECT_EQ(c.storedSalvageUsed, 10);

    // Recounts: the stored list sums every item, the salvage list only Invention salvage.
    set(kInventoryType_Salvage, 0, &dust, 3);
    set(kInventoryType_Salvage, 1, &ore, 5);
    // The amount is changed behind the functions' back and both counts are then spoiled, so the
    // right sums can only come from walking the lists.
    c.storedSalvageInv[1]->amount = 2;
    set(kInventoryType_StoredSalvage, 2, &ore, 4);
    c.salvageUsed = c.storedSalvageUsed = -7;
    character_RecountSalvage(&c);
    character_RecountStoredSalvage(&c);
    // The salvage count is 3, since the 5 ore are Base salvage. The stored count is 2 sap and 4
    // ore; slot 0 was emptied above and adds nothing.
    EXPECT_EQ(c.salvageUsed, 3);
    EXPECT_EQ(c.storedSalvageUsed, 2 + 4);
}

// The general queries compare one count with one capacity: full when used has reached the
// capacity, and room as the plain difference.
TEST_F(Inventories, RoomQueriesPerType) {
    struct Case {
        int type, capacity, used;
        bool full;
        int room;
    } cases[] = {
        {kInventoryType_Salvage, 30, 30, true, 0},
        {kInventoryType_Salvage, 25, 30, true, -5},  // the capacity was cut
        {kInventoryType_Salvage, 30, 12, false, 18},
        {kInventoryType_Recipe, 10, 10, true, 0},
        {kInventoryType_Recipe, 10, 3, false, 7},
        {kInventoryType_StoredSalvage, 100, 99, false, 1},
        {kInventoryType_StoredSalvage, 100, 101, true, -1},
        {kInventoryType_BaseDetail, 0, 0, false, 0},
        {kInventoryType_Concept, 0, 0, false, kConceptInventoryRoom},  // no concept list
        {9, 0, 0, false, 0},
    };
    for (const Case& k : cases) {
        character_SetInventoryCapacity(&c, k.type, k.capacity);
        // All three counts get the same value, and the expected result depends only on the one
        // that belongs to the row's type.
        c.salvageUsed = c.recipeUsed = c.storedSalvageUsed = k.used;
        EXPECT_EQ(character_InventoryFull(&c, k.type), k.full) << k.type << " " << k.capacity;
        // This room may be negative, 25 - 30 = -5, while character_SalvageRoom stops at 0. A
        // caller must compare it with the wanted amount and not test it for being nonzero.
        EXPECT_EQ(character_InventoryRoom(k.type, &c), k.room) << k.type << " " << k.capacity;
    }
    // Base details never fill, however many are held.
    ItemDefHeader detail{1, "Siva_Lamp"};
    set(kInventoryType_BaseDetail, 40, &detail, 3);
    EXPECT_FALSE(character_InventoryFull(&c, kInventoryType_BaseDetail));
    EXPECT_EQ(character_InventoryRoom(kInventoryType_BaseDetail, &c), 0);
    // Concepts: room by the list's length.
    const float values[kConceptVarCount] = {};
    character_SetConceptItem(&c, 79, 2, 1, values);
    // One concept in slot 79 makes the list 80 entries long, and all 80 count against the room
    // even though 79 of them hold nothing.
    EXPECT_EQ(character_InventoryRoom(kInventoryType_Concept, &c), kConceptInventoryRoom - 80);

    EXPECT_EQ(character_InventoryCapacity(&c, kInventoryType_Concept), -1);
    // The 10 was left by the recipe rows above. Concepts have no capacity field, which is answered
    // with -1.
    EXPECT_EQ(character_InventoryCapacity(&c, kInventoryType_Recipe), 10);
    EXPECT_EQ(character_InventorySize(&c, kInventoryType_Concept), 80);
}

// Salvage is found by id and judged by its own rule, while a recipe is judged only by the room its
// list has left.
TEST_F(Inventories, CanAddInventoryByIdUsesTheListsRuleOrTheRoom) {
    Salvage defs[] = {dust, ore};
    ItemDict& dict = g_SalvageDict;
    // The global dictionary is put aside and an empty one takes its place, so ids count from 1
    // over these definitions. The defs are copies, which keeps the ids written by the index out of
    // the fixture's own salvage.
    const ItemDict saved = dict;
    dict = ItemDict{};
    for (Salvage& s : defs) eaPush(&dict.ppDefs, reinterpret_cast<ItemDefHeader*>(&s));
    ASSERT_TRUE(itemDict_BuildIndex(&dict, nullptr, false));  // ids 1 and 2

    c.salvageCapacity = 50;
    c.salvageUsed = 48;
    c.storedSalvageCapacity = 10;
    c.recipeCapacity = 5;
    // 48 + 3 = 51 is over the capacity of 50. The same amount of ore passes on the next line
    // because it is Base salvage.
    EXPECT_FALSE(character_CanAddInventory(kInventoryType_Salvage, &c, 1, 3));  // Invention
    EXPECT_TRUE(character_CanAddInventory(kInventoryType_Salvage, &c, 2, 3));   // Base
    EXPECT_FALSE(character_CanAddInventory(kInventoryType_Salvage, &c, 3, 1));  // no such id
    EXPECT_FALSE(character_CanAddInventory(kInventoryType_Salvage, &c, -4, 1));
    EXPECT_TRUE(character_CanAddInventory(kInventoryType_StoredSalvage, &c, 1, 3));
    // No recipe 99 exists here, yet 5 pass because the capacity of 5 is unused; the id is not
    // looked up. The sixth would not fit.
    EXPECT_TRUE(character_CanAddInventory(kInventoryType_Recipe, &c, 99, 5));
    EXPECT_FALSE(character_CanAddInventory(kInventoryType_Recipe, &c, 99, 6));
    // Base details never report being full, but their room is 0, so this query refuses them.
    EXPECT_FALSE(character_CanAddInventory(kInventoryType_BaseDetail, &c, 1, 1));

    GenericInvItem*** list = nullptr;
    const void* def = nullptr;
    genericinv_Lookup(kInventoryType_Salvage, 2, &list, &def, &c);
    // The look-up gives the address of the character's list field, not the list, so the caller can
    // still let it grow.
    EXPECT_EQ(list, &c.salvageInv);
    EXPECT_EQ(def, &defs[1]);
    genericinv_Lookup(kInventoryType_Salvage, 0, &list, &def, &c);  // entry 0 holds none
    EXPECT_EQ(def, nullptr);

    // The index is released first, then the list, and only then is the saved dictionary copied
    // back. Restoring it earlier would lose the test's own list and index.
    itemDict_Clear(&dict);
    eaDestroy(&dict.ppDefs);
    dict = saved;
}

// 4 plans are held, so with capacity 10 another 6 fit and with a maximum of 5 only 1 does. A
// maximum of 0 sets no limit, and 0 plans may be added only while none are held.
TEST_F(Inventories, RecipesHonourCapacityAndTheirMaximum) {
    ItemDefHeader plan{1, "Nelo_Plan"}, other{2, "Duro_Plan"};
    c.recipeCapacity = 10;
    set(kInventoryType_Recipe, 0, &plan, 4);
    struct Case {
        ItemDefHeader* recipe;
        int max, n;
        bool ok;
    } cases[] = {
        {&plan, 99, 6, true},  {&plan, 99, 7, false},  // capacity 10
        {&plan, 5, 1, true},   {&plan, 5, 2, false},   // its maximum
        {&plan, 0, 6, true},                           // no maximum
        {&plan, 99, -4, true}, {&plan, 99, -5, false},
        {&plan, 99, 0, false}, {&other, 99, 0, true},
        {&other, 99, -1, false},
    };
    for (const Case& k : cases) {
        calls.recipeMax = k.max;
        EXPECT_EQ(character_CanAddRecipe(&c, asRecipe(k.recipe), k.n), k.ok)
            << k.recipe->name << " max " << k.max << " n " << k.n;
    }
    EXPECT_EQ(character_RecipeCount(&c, asRecipe(&plan)), 4);
    set(kInventoryType_Recipe, 1, &other, 2);
    c.recipeUsed = 0;
    character_RecountRecipes(&c);
    // 4 of one plan and 2 of the other, summed from the list after the count was set to 0.
    EXPECT_EQ(c.recipeUsed, 6);
}

// The recipe ids 0, 1 and 2 are also the positions in components, which is how the double finds a
// recipe's parts.
TEST_F(Inventories, SalvageUsedByRecipeComparesComponentsById) {
    ItemDefHeader r0{0, "Nelo_Plan"}, r1{1, "Duro_Plan"}, r2{2, "Kavi_Plan"};
    dust.id = 7;
    ore.id = 8;
    Salvage dustCopy = dust;  // another record with the same id
    calls.components = {{&ore}, {&dustCopy, &ore}, {&dust}};
    // r1 appears twice in the workshop but only once among the users, in the place of its first
    // appearance.
    calls.workshop = {asRecipe(&r0), asRecipe(&r1), asRecipe(&r2), asRecipe(&r1)};

    // The list of users is optional; with null only the yes or no is given. When a list is asked
    // for, the caller frees it.
    EXPECT_TRUE(character_SalvageUsedByRecipe(&c, &dust, nullptr));
    const DetailRecipe** users = nullptr;
    EXPECT_TRUE(character_SalvageUsedByRecipe(&c, &dust, &users));
    EXPECT_EQ(std::vector<const DetailRecipe*>(users, users + eaSize(&users)),
              (std::vector<const DetailRecipe*>{asRecipe(&r1), asRecipe(&r2)}));
    eaDestroy(&users);
    // The sap still has id 0, which matches neither 7 nor 8.
    EXPECT_FALSE(character_SalvageUsedByRecipe(&c, &sap, nullptr));

    genericinv_SetServices(GenericInvServices{});  // no workshop: nothing uses it
    EXPECT_FALSE(character_SalvageUsedByRecipe(&c, &dust, nullptr));
}

// A concept slot owns its item: setting creates or refreshes it, and reaching amount 0 destroys
// it.
TEST_F(Inventories, ConceptSlotsOwnTheirItems) {
    const float a[kConceptVarCount] = {1, 2, 3, 4}, b[kConceptVarCount] = {5, 6, 7, 8};
    character_SetConceptItem(&c, 2, 3, 1, a);
    ASSERT_EQ(eaSize(&c.conceptInv), 3);
    auto* made = reinterpret_cast<FakeConcept*>(c.conceptInv[2]->item);
    ASSERT_NE(made, nullptr);
    character_SetConceptItem(&c, 2, 4, 2, b);  // refreshed in place
    // The pointer is unchanged after the second call, so no second item was made and the first was
    // not lost.
    EXPECT_EQ(c.conceptInv[2]->item, made);
    EXPECT_EQ(made->id, 4);
    EXPECT_EQ(made->values[3], 8.0f);
    EXPECT_EQ(c.conceptInv[2]->amount, 2);

    character_SetConceptItem(&c, 2, 77, 5, a);  // unknown concept: unchanged
    // The double refuses id 77 and gives null. The slot must then keep its old item and amount;
    // storing the null would lose the record.
    EXPECT_EQ(made->id, 4);
    EXPECT_EQ(c.conceptInv[2]->amount, 2);
    character_SetConceptItem(&c, kGenericInvSlotMax, 3, 1, a);  // past the bound
    EXPECT_EQ(eaSize(&c.conceptInv), 3);

    struct Step {
        int slot, count, taken, left;
    } steps[] = {
        {2, 1, 1, 1}, {2, 5, 1, 0},  // never more than held; at 0 the concept goes
        {2, 1, 0, 0}, {0, 1, 0, 0},  // empty slots
        {9, 1, 0, 0}, {-1, 1, 0, 0},
    };
    // The steps share one character: slot 2 goes from 2 to 1, then gives its last one although 5
    // were asked for. Slots 9 and -1 lie outside the list, which is why the amount is only read
    // back for slot 2.
    for (const Step& s : steps) {
        EXPECT_EQ(character_RemoveConcept(&c, s.slot, s.count), s.taken) << s.slot;
        if (s.slot == 2) {
            EXPECT_EQ(c.conceptInv[2]->amount, s.left);
        }
    }
    EXPECT_EQ(c.conceptInv[2]->item, nullptr);
    EXPECT_EQ(calls.conceptsLive, 0);

    character_SetConceptItem(&c, 0, 1, 3, a);
    // A count of -1 takes everything, here all 3, and does not add.
    EXPECT_EQ(character_RemoveConcept(&c, 0, -1), 3);  // all
    character_SetConceptItem(&c, 1, 1, 3, a);
    character_SetConceptItem(&c, 1, 1, 0, a);  // set to 0: the concept goes
    EXPECT_EQ(c.conceptInv[1]->item, nullptr);
    character_SetConceptItem(&c, 0, 1, 3, a);  // freed with the character (TearDown counts)
    EXPECT_EQ(calls.conceptsLive, 1);
}

// Adding first looks for a slot that already holds the detail. Otherwise it takes the highest
// empty slot other than 0, or goes to the end; salvage, by contrast, takes the lowest empty slot.
TEST_F(Inventories, BaseDetailsReuseTheHighestEmptySlotButTheFirst) {
    ItemDefHeader lamp{0, "Siva_Lamp"}, desk{0, "Oru_Desk"};
    ItemDict& dict = g_BaseDetailDict;
    const ItemDict saved = dict;
    dict = ItemDict{};
    eaPush(&dict.ppDefs, &lamp);
    eaPush(&dict.ppDefs, &desk);
    ASSERT_TRUE(itemDict_BuildIndex(&dict, nullptr, false));  // lamp 1, desk 2

    // With id 0 the detail is found by name, in any case; with a null name it is found by id. If
    // neither finds one, the answer is -1.
    EXPECT_EQ(character_AddBaseDetail(0, "siva_lamp", &c, "test"), 0);
    EXPECT_EQ(character_AddBaseDetail(1, nullptr, &c, "test"), 0);  // by id: held, one more
    EXPECT_EQ(c.baseDetailInv[0]->amount, 2);
    EXPECT_EQ(character_AddBaseDetail(0, "Nobody_Knows", &c, "test"), -1);
    EXPECT_EQ(character_AddBaseDetail(5, nullptr, &c, "test"), -1);

    // Slot 0 is never reused: with only it empty, a new detail goes to the end.
    set(kInventoryType_BaseDetail, 0, nullptr, 0);
    EXPECT_EQ(character_AddBaseDetail(2, nullptr, &c, "test"), 1);
    // [empty, desk, -, lamp]: the lamp is held at 3; an emptied desk comes back at 2.
    set(kInventoryType_BaseDetail, 3, &lamp, 1);
    EXPECT_EQ(character_AddBaseDetail(1, nullptr, &c, "test"), 3);
    EXPECT_EQ(c.baseDetailInv[3]->amount, 2);
    set(kInventoryType_BaseDetail, 1, nullptr, 0);
    // After slot 1 is emptied, both 1 and 2 are free, and the higher one is taken.
    EXPECT_EQ(character_AddBaseDetail(2, nullptr, &c, "test"), 2);
    // Slots are counted, not pieces: two lamps and one desk are three pieces in two slots.
    EXPECT_EQ(character_CountBaseDetails(&c), 2);

    itemDict_Clear(&dict);
    eaDestroy(&dict.ppDefs);
    dict = saved;
}

// Clearing empties the slots but keeps the list's length of 5 and the capacity. For concepts the
// call changes nothing, so they have to be removed in another way.
TEST_F(Inventories, ClearingSetsEveryHeldSlotToZeroButLeavesConcepts) {
    c.salvageCapacity = 30;
    set(kInventoryType_Salvage, 0, &dust, 3);
    set(kInventoryType_Salvage, 4, &ore, 2);
    const float values[kConceptVarCount] = {};
    character_SetConceptItem(&c, 0, 1, 2, values);
    character_ClearInventory(&c, kInventoryType_Salvage);
    character_ClearInventory(&c, kInventoryType_Concept);
    EXPECT_EQ(c.salvageUsed, 0);
    EXPECT_EQ(eaSize(&c.salvageInv), 5);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(genericinv_ItemValid(c.salvageInv[i])) << i;
    EXPECT_EQ(c.salvageCapacity, 30);
    EXPECT_EQ(c.conceptInv[0]->amount, 2);
    // The ore in slot 4 was cleared after the dust, but Base salvage is not logged, so the dust's
    // line is still the newest. The path names character_ReceiveInventories although the test
    // called the clearing itself.
    EXPECT_EQ(lastLogLine(), "character_ReceiveInventories->genericinv_SetItem: setting Vora_Dust to 0");
}

// Held slots are counted, not amounts or list lengths: two salvage, one concept and one base
// detail make the 4, and the 4 stored ore in one slot make the 1.
TEST_F(Inventories, FreeingEmptiesEveryListAndLogsTheCounts) {
    set(kInventoryType_Salvage, 0, &dust, 3);
    set(kInventoryType_Salvage, 2, &ore, 1);
    set(kInventoryType_StoredSalvage, 1, &ore, 4);
    ItemDefHeader detail{1, "Siva_Lamp"};
    set(kInventoryType_BaseDetail, 0, &detail, 1);
    const float values[kConceptVarCount] = {};
    character_SetConceptItem(&c, 0, 1, 1, values);
    // TearDown frees the same character again, so the function must leave null lists and zero
    // counts behind.
    character_InventoryFree(&c);
    for (GenericInvItem** list : {c.salvageInv, c.storedSalvageInv, c.recipeInv, c.conceptInv,
                                  c.baseDetailInv})
        EXPECT_EQ(list, nullptr);
    EXPECT_EQ(c.salvageUsed, 0);
    EXPECT_EQ(c.storedSalvageUsed, 0);
    EXPECT_EQ(calls.conceptsLive, 0);
    MemLog* log = genericinv_MemLog();
    const uint32_t n = log->count.load();
    // The two lines are the last ones written, the ordinary items before the stored ones, so
    // nothing may be logged between the call and this check.
    EXPECT_STREQ(log->lines[(n - 2) % kMemLogLines], "character_InventoryFree: 4 items");
    EXPECT_STREQ(log->lines[(n - 1) % kMemLogLines], "character_InventoryFree: 1 stored items");
}

}  // namespace
