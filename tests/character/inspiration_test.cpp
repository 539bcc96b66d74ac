// The inspiration grid (placing, owners' grids, moving, compacting, merging) and the
// enhancement inventory (filling, room, copy-based swaps, set members, slotted levels).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/inspiration.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "charfixtures.h"
#include "core/earray.h"

namespace {

using chartest::LivePowers;
using chartest::TestWorld;

// The inspiration tiers, each with a few of its listed powers and one that is in the set but
// not on the tier's list.
constexpr char kCategories[] = R"(
PowerCategory Inspirations
{
	PowerSets Inspirations.Small Inspirations.Medium Inspirations.Large
}
)";

constexpr char kSets[] = R"(
PowerSet Inspirations.Small
{
	Name Small
	Powers Inspirations.Small.Luck Inspirations.Small.Awaken Inspirations.Small.Sturdy Inspirations.Small.Rugged Inspirations.Small.Veli_Spark
}
PowerSet Inspirations.Medium
{
	Name Medium
	Powers Inspirations.Medium.Good_Luck Inspirations.Medium.Rugged
}
PowerSet Inspirations.Large
{
	Name Large
	Powers Inspirations.Large.Phenomenal_Luck Inspirations.Large.Robust
}
)";

// Adjacent string literals join into one, so both arguments must be literals, not variables.
// INSPIRATION("Small", "Luck") becomes the text of a block headed "Power Inspirations.Small.Luck"
// with the lines "Name Luck" and "Type kInspiration".
#define INSPIRATION(set, name) \
    "Power Inspirations." set "." name "\n{\n\tName " name "\n\tType kInspiration\n}\n"

constexpr char kPowers[] =
    INSPIRATION("Small", "Luck") INSPIRATION("Small", "Awaken") INSPIRATION("Small", "Sturdy")
    // Listed under Medium, misfiled under Small as well: the merge must not take it as Small.
    INSPIRATION("Small", "Rugged") INSPIRATION("Small", "Veli_Spark")
    INSPIRATION("Medium", "Good_Luck") INSPIRATION("Medium", "Rugged")
    INSPIRATION("Large", "Phenomenal_Luck") INSPIRATION("Large", "Robust");

// Fixture with one entity and its character, linked both ways, and a grid of 3 columns by 2 rows
// in use. The members are built in declaration order, so the powers are loaded and the world
// exists before the constructor body adds the entity.
class Inspirations : public ::testing::Test {
protected:
    Inspirations() {
        e = world.add(true);
        c.entity = e;
        // The link back from the entity is needed by calls that start from an entity: a merge is
        // given e, and a pet's removal reaches this character through its owner.
        TestWorld::at(e).character = &c;
        grid(&c, 3, 2);
    }
    // The destructor body runs before the members go, so the character is released while the
    // loaded powers and the world are still there.
    ~Inspirations() override { character_Destroy(&c); }

    // Changes just the two counts. Slots already filled stay where they are, and the values are
    // stored as given, even beyond the record's 5 x 4.
    static void grid(Character* ch, int cols, int rows) {
        ch->inspirationCols = cols;
        ch->inspirationRows = rows;
    }
    static const BasePower* at(const Character* ch, int col, int row) {
        // The record is laid out by column with a fixed stride of kInspirationRowsMax, whatever
        // number of rows is in use: column 2, row 1 is index 2 * 4 + 1 = 9. Changing the grid's
        // size therefore never shifts an entry. There is no range check, but a slot outside the
        // grid in use can be read as long as it lies within the record.
        return ch->inspirations[col * kInspirationRowsMax + row];
    }
    static const BasePower* small(const char* name) {
        return character_GetInspirationByName("Small", name);
    }
    // The names in the grid by column, "-" for an empty slot in use.
    static std::vector<std::string> columns(const Character* ch) {
        std::vector<std::string> out;
        // The loops trust the character's own counts, so call this with a grid of at most 5 x 4. A
        // column with Luck in row 0 and nothing in row 1 reads "Luck -".
        for (int col = 0; col < ch->inspirationCols; ++col) {
            std::string text;
            for (int row = 0; row < ch->inspirationRows; ++row) {
                const BasePower* p = at(ch, col, row);
                text += std::string(row ? " " : "") + (p ? p->pchName : "-");
            }
            out.push_back(text);
        }
        return out;
    }

    LivePowers powers{kCategories, kSets, kPowers};
    TestWorld world;
    Entity* e = nullptr;
    Character c{};
};

TEST_F(Inspirations, ANewInspirationTakesRowZeroAcrossTheColumnsFirst) {
    const BasePower* luck = small("Luck");
    ASSERT_NE(luck, nullptr);
    const std::pair<int, int> expected[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (const auto& [col, row] : expected) {
        // The result is the index in the record, not a running count: the fifth placement goes to
        // column 1, row 1 and returns 1 * 4 + 1 = 5.
        EXPECT_EQ(character_FindInspiration(&c, luck), col * 4 + row);
        EXPECT_EQ(at(&c, col, row), luck);
    }
    EXPECT_EQ(character_FindInspiration(&c, luck), -1);  // full
    EXPECT_TRUE(character_HasFullInspirationRow(&c));
    // Despite its name, this counts the empty inspiration slots of the grid in use; the
    // enhancement inventory has its own count.
    EXPECT_EQ(character_CountEmptyBoostSlots(&c), 0);
    EXPECT_EQ(at(&c, 3, 0), nullptr);  // outside the grid in use

    // A grid larger than the record is held to 5 x 4.
    Character big{};
    grid(&big, 9, 7);
    // 9 x 7 would be 63 slots, but 5 * 4 = 20 placements fill it and the next one is refused.
    for (int i = 0; i < 20; ++i) EXPECT_GE(character_FindInspiration(&big, luck), 0);
    EXPECT_EQ(character_FindInspiration(&big, luck), -1);

    Character none{};  // no columns: nothing fits, and nothing is missing
    EXPECT_EQ(character_FindInspiration(&none, luck), -1);
    EXPECT_TRUE(character_HasFullInspirationRow(&none));
    EXPECT_EQ(character_CountEmptyBoostSlots(&none), 0);
}

TEST_F(Inspirations, ByNameSetRemoveAndMove) {
    // Names match without regard to case. The result is the slot index, so 0 means placed in the
    // first slot and -1 means failure; do not test it as a boolean.
    EXPECT_EQ(character_AddInspirationByName(&c, "Medium", "good_luck"), 0);
    EXPECT_EQ(character_AddInspirationByName(&c, "Medium", "Luck"), -1);  // not in that tier
    EXPECT_EQ(character_GetInspirationByName("Large", "Robust"),
              LivePowers::power("Inspirations.Large.Robust"));
    EXPECT_EQ(character_CountEmptyBoostSlots(&c), 5);
    EXPECT_FALSE(character_HasFullInspirationRow(&c));

    const BasePower* luck = small("Luck");
    character_SetInspiration(2, 1, &c, luck);
    // Setting returns nothing, so a refused position shows only in the slot staying empty. Both
    // positions exist in the 5 x 4 record but lie outside the 3 x 2 in use.
    character_SetInspiration(3, 0, &c, luck);  // column not in use
    character_SetInspiration(0, 2, &c, luck);  // row not in use
    EXPECT_EQ(at(&c, 2, 1), luck);
    EXPECT_EQ(at(&c, 3, 0), nullptr);
    EXPECT_EQ(at(&c, 0, 2), nullptr);

    struct Remove {
        int col, row;
        bool removed;
    } removes[] = {{2, 1, true}, {2, 1, false}, {1, 1, false}, {3, 0, false}, {-1, 0, false}};
    for (const Remove& r : removes)
        EXPECT_EQ(character_RemoveInspiration(&c, r.col, r.row), r.removed) << r.col << "," << r.row;

    // Moves swap within the whole 5 x 4 record; -1 as a source removes the destination.
    EXPECT_TRUE(character_MoveInspiration(&c, 0, 0, 4, 3));
    // Column 4, row 3 is index 19, the last of the record and well outside the 3 x 2 in use: a
    // move may go there, although a set may not.
    EXPECT_EQ(at(&c, 4, 3), LivePowers::power("Inspirations.Medium.Good_Luck"));
    EXPECT_EQ(at(&c, 0, 0), nullptr);
    EXPECT_TRUE(character_MoveInspiration(&c, 4, 3, 1, 0));
    EXPECT_EQ(at(&c, 1, 0), LivePowers::power("Inspirations.Medium.Good_Luck"));
    // One case each for a source column, a source row, a destination row and a destination column
    // out of range. As a destination, a negative value is refused.
    const int outside[][4] = {{5, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 0, -2}, {0, 0, 5, 0}};
    for (const auto& m : outside) EXPECT_FALSE(character_MoveInspiration(&c, m[0], m[1], m[2], m[3]));
    EXPECT_TRUE(character_MoveInspiration(&c, -1, 0, 1, 0));
    EXPECT_EQ(at(&c, 1, 0), nullptr);
}

TEST_F(Inspirations, APetsRemovalsActOnItsOwnersGrid) {
    Entity* petEntity = world.add();
    Character pet{};
    pet.entity = petEntity;
    TestWorld::at(petEntity).character = &pet;
    // The owner reference is what redirects the removals below. The pet gets a 1 x 1 grid so that
    // results decided by its size differ from those decided by the owner's 3 x 2.
    TestWorld::at(petEntity).owner = world.ref(e);
    grid(&pet, 1, 1);
    const BasePower* luck = small("Luck");
    for (int i = 0; i < 6; ++i) character_FindInspiration(&c, luck);
    character_FindInspiration(&pet, luck);  // placing acts on its own grid

    // Column 2, row 1 does not exist in the pet's 1 x 1, so the range check must use the owner's
    // counts.
    EXPECT_TRUE(character_RemoveInspiration(&pet, 2, 1));  // in use on the owner's grid
    EXPECT_EQ(at(&c, 2, 1), nullptr);
    EXPECT_EQ(at(&pet, 0, 0), luck);
    character_ClearInspirations(&pet);  // the owner's slots within the pet's 1 x 1
    // The clear emptied just 0,0, the single slot the pet's size covers; the gap at 2,1 comes from
    // the removal above.
    EXPECT_EQ(columns(&c), (std::vector<std::string>{"- Luck", "Luck Luck", "Luck -"}));
    character_CompactInspirations(&pet);
    // Column 0 closes its gap by moving row 1 up to row 0. That row is beyond the pet's single
    // one, so compacting is not limited by the pet's size as clearing is.
    EXPECT_EQ(columns(&c), (std::vector<std::string>{"Luck -", "Luck Luck", "Luck -"}));

    // An owner that no longer resolves: nothing happens to either grid.
    TestWorld::at(e).gone = true;
    EXPECT_FALSE(character_RemoveInspiration(&pet, 0, 0));
    character_ClearInspirations(&pet);
    EXPECT_EQ(at(&pet, 0, 0), luck);
    TestWorld::at(e).gone = false;
    // The fixture destroys only its own character, so the pet's is released here.
    character_Destroy(&pet);
}

TEST_F(Inspirations, CompactingFillsEachColumnFromTheTopInOrder) {
    grid(&c, 2, 4);
    const BasePower* luck = small("Luck");
    const BasePower* awaken = small("Awaken");
    // Column 0 starts as "- Luck - Awaken" and column 1 as "- - Awaken -". Entries keep their
    // order within a column and never cross to another, even though column 0 has room left.
    character_SetInspiration(0, 1, &c, luck);
    character_SetInspiration(0, 3, &c, awaken);
    character_SetInspiration(1, 2, &c, awaken);
    character_CompactInspirations(&c);
    EXPECT_EQ(columns(&c), (std::vector<std::string>{"Luck Awaken - -", "Awaken - - -"}));
}

TEST_F(Inspirations, MergingTakesThreeOfATierForOneOfTheSameTier) {
    grid(&c, 3, 2);
    const BasePower* luck = small("Luck");
    // Placement by rows puts the fourth Luck at 0,1, so column 0 holds two. That makes column
    // order and row order give different results in the merge below.
    for (int i = 0; i < 4; ++i) character_FindInspiration(&c, luck);
    ASSERT_EQ(columns(&c), (std::vector<std::string>{"Luck Luck", "Luck -", "Luck -"}));

    struct Refused {
        const char *from, *to;
    } refused[] = {
        {"Luck", "Rugged"},      // different tiers (the misfiled Small copy is off its list)
        {"Luck", "Veli_Spark"},  // both in the Small set, but one is not on its list
        {"Luck", "Nobody"},
        {"Sturdy", "Luck"},      // none held
    };
    // A merge returns nothing, so a refusal is seen from the grid being unchanged. The cases share
    // one grid, and each relies on the one before having left it alone.
    for (const Refused& r : refused) {
        character_MergeInspirations(e, r.from, r.to);
        EXPECT_EQ(columns(&c), (std::vector<std::string>{"Luck Luck", "Luck -", "Luck -"}))
            << r.from << " -> " << r.to;
    }

    // The first three in column order go; the new one takes the first free slot by rows.
    character_MergeInspirations(e, "LUCK", "Awaken");
    // Column order takes 0,0, then 0,1, then 1,0, leaving the Luck at 2,0. The three go before
    // Awaken is placed, which is why it can land at 0,0. "LUCK" also shows that case is ignored.
    EXPECT_EQ(columns(&c), (std::vector<std::string>{"Awaken -", "- -", "Luck -"}));
    character_MergeInspirations(e, "Luck", "Awaken");  // only one left
    EXPECT_EQ(columns(&c), (std::vector<std::string>{"Awaken -", "- -", "Luck -"}));

    // "Rugged" is filed under Small and Medium: the larger tier that knows both names wins.
    character_ClearInspirations(&c);
    const BasePower* goodLuck = LivePowers::power("Inspirations.Medium.Good_Luck");
    for (int i = 0; i < 3; ++i) character_FindInspiration(&c, goodLuck);
    character_MergeInspirations(e, "Good_Luck", "Rugged");
    // Comparing with the full name matters: Small has a Rugged too, and both have the same short
    // name.
    EXPECT_EQ(at(&c, 0, 0), LivePowers::power("Inspirations.Medium.Rugged"));
    // Three taken and one placed leaves 6 - 1 = 5 slots empty.
    EXPECT_EQ(character_CountEmptyBoostSlots(&c), 5);

    character_MergeInspirations(nullptr, "Luck", "Awaken");  // no entity: nothing
}

// ---- The enhancement inventory ----

class BoostInventory : public ::testing::Test {
protected:
    BoostInventory() {
        acc.pchName = "Quenti_Acc";
        acc.eType = kPowerType_Boost;
        // Copied after the type is set, so the set piece is an enhancement as well; just its name
        // and set membership then differ.
        setPiece = acc;
        setPiece.pchName = "Quenti_Piece";
        setPiece.pBoostSetMember = &set;
        c.boostInventorySize = 5;
        CharServices services;
        // The lambda captures nothing, so it has to log to a static vector. That vector outlives
        // each fixture, which is why it is emptied for every test.
        services.boostFreeDisplay = [](Boost* b) { s_freedDisplays.push_back(b->idx); };
        charSetServices(services);
        s_freedDisplays.clear();
    }
    ~BoostInventory() override {
        // The character goes first, while the hook is still installed to take any display it
        // holds. The default services are then put back so that the hook does not reach later
        // tests.
        character_Destroy(&c);
        charSetServices(CharServices{});
    }

    // Walks the whole record, not just the first boostInventorySize slots, so boosts placed beyond
    // the size count too.
    int filled() const {
        int n = 0;
        for (const Boost* b : c.boosts) n += b != nullptr;
        return n;
    }

    static inline std::vector<int> s_freedDisplays;
    BoostSet set{"Quenti_Set", nullptr, nullptr};
    BasePower acc{};
    BasePower setPiece{};
    Character c{};
};

TEST_F(BoostInventory, AddingFillsTheFirstEmptySlotUpToTheInventorySize) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(character_AddBoost(&c, &acc, 10 + i), i);
    EXPECT_TRUE(character_BoostInventoryFull(&c));
    EXPECT_EQ(character_AddBoost(&c, &acc, 3), -1);
    // Slot 9 is empty in the record but past the inventory size of 5, so the checked call refuses
    // it.
    EXPECT_EQ(character_AddBoostAt(9, &c, &acc, 3, 0, false), -1);
    EXPECT_EQ(character_AddBoostUnchecked(&c, &acc, 3, 2), 5);  // past the size
    EXPECT_EQ(c.boosts[5]->iNumCombines, 2);
    EXPECT_EQ(c.boosts[3]->iLevel, 13);
    EXPECT_EQ(c.boosts[3]->idx, 3);
    // An inventory boost has no parent power; the slotted boosts in the last test are created with
    // one.
    EXPECT_EQ(c.boosts[3]->ppowParent, nullptr);

    struct At {
        int slot, result;
    } ats[] = {{-1, 6}, {9, 9}, {9, -1}, {69, 69}, {70, -1}, {-2, -1}, {INT32_MIN, -1}};
    for (const At& a : ats)
        EXPECT_EQ(character_AddBoostAtUnchecked(a.slot, &c, &acc, 1, 0), a.result) << a.slot;

    // Free slots never go below 0, whatever the size shrank to.
    EXPECT_EQ(filled(), 9);
    struct Room {
        int size, free;
        bool full;
    } rooms[] = {{12, 3, false}, {9, 0, true}, {4, 0, true}, {-3, 0, true}};
    for (const Room& r : rooms) {
        c.boostInventorySize = r.size;
        EXPECT_EQ(character_CountBoostInventory(&c), r.free) << r.size;
        EXPECT_EQ(character_BoostInventoryFull(&c), r.full) << r.size;
    }
}

TEST_F(BoostInventory, SwapsMoveCopiesSoNoRecordIsShared) {
    const float vars[kBoostVarCount] = {1.5f, 2, 3, 4};
    BoostComponent parts[2] = {{1, "Vora_Dust", 1}, {1, "Teli_Sap", 0}};
    character_SetBoost(&c, 0, &acc, 20, 1, vars, kBoostVarCount, parts, 2);
    character_SetBoost(&c, 1, &setPiece, 30, 2, nullptr, 0, nullptr, 0);
    // Any non-null pointer serves here, since the hook reads just the boost's idx and never
    // follows pDisplay.
    c.boosts[0]->pDisplay = &c;  // the window's record goes with the boost

    character_SwapInventoryBoosts(&c, 0, 1);
    // One entry, because only the boost in slot 0 had a display. It is logged as 0, so the old
    // record still carried its old slot number when its display was freed.
    EXPECT_EQ(s_freedDisplays, std::vector<int>{0});
    ASSERT_NE(c.boosts[0], nullptr);
    ASSERT_NE(c.boosts[1], nullptr);
    EXPECT_NE(c.boosts[0], c.boosts[1]);
    EXPECT_EQ(c.boosts[0]->ppowBase, &setPiece);
    EXPECT_EQ(c.boosts[0]->iLevel, 30);
    // idx must follow the slot after each swap, while level, combines, variables and components
    // travel with the boost.
    EXPECT_EQ(c.boosts[0]->idx, 0);
    EXPECT_EQ(c.boosts[1]->ppowBase, &acc);
    EXPECT_EQ(c.boosts[1]->iNumCombines, 1);
    EXPECT_EQ(c.boosts[1]->idx, 1);
    EXPECT_EQ(c.boosts[1]->afVars[0], 1.5f);
    EXPECT_STREQ(c.boosts[1]->aComponents[1].pchName, "Teli_Sap");
    EXPECT_EQ(c.boosts[1]->pDisplay, nullptr);

    // An occupied slot swapped with an empty one: the boost moves, the first slot empties.
    character_SwapInventoryBoosts(&c, 1, 7);
    EXPECT_EQ(c.boosts[1], nullptr);
    ASSERT_NE(c.boosts[7], nullptr);
    EXPECT_EQ(c.boosts[7]->ppowBase, &acc);
    EXPECT_EQ(c.boosts[7]->idx, 7);
    character_SwapInventoryBoosts(&c, 3, 7);  // and back from the other side
    EXPECT_EQ(c.boosts[7], nullptr);
    EXPECT_EQ(c.boosts[3]->ppowBase, &acc);

    // Source and destination are the same record here, so a swap that freed one side before using
    // the other would lose the boost.
    character_SwapInventoryBoosts(&c, 3, 3);  // with itself: kept
    EXPECT_EQ(c.boosts[3]->ppowBase, &acc);
    EXPECT_EQ(c.boosts[3]->iLevel, 20);
    character_SwapInventoryBoosts(&c, 3, 70);  // outside: nothing
    character_SwapInventoryBoosts(&c, -1, 3);
    EXPECT_EQ(c.boosts[3]->ppowBase, &acc);
    // Left are the set piece in slot 0 and the plain one in slot 3: no swap duplicated or dropped
    // a boost.
    EXPECT_EQ(filled(), 2);
}

TEST_F(BoostInventory, CopyTakeDestroyAndSetMembers) {
    // The empty middle component ends the run of valid ones, so a copy takes just the first of
    // these three.
    BoostComponent parts[3] = {{1, "Vora_Dust", 1}, {}, {1, "Teli_Sap", 1}};
    Boost* source = boost_Create(&acc, 40, nullptr, 12, 3, nullptr, 0, parts, 3);
    Boost* copy = character_SetBoostFromCopy(source, &c, 4);
    ASSERT_NE(copy, nullptr);
    // The source was created with idx 40; the copy takes the number of the slot it goes into.
    EXPECT_EQ(copy->idx, 4);
    EXPECT_EQ(copy->iNumCombines, 3);
    EXPECT_STREQ(copy->aComponents[0].pchName, "Vora_Dust");
    EXPECT_EQ(copy->aComponents[2].pchName, nullptr);  // only the leading valid components
    EXPECT_EQ(character_SetBoostFromCopy(source, &c, 70), nullptr);
    // Copying leaves the source with the caller, who must still destroy it. The copy has its own
    // record and stays usable.
    boost_Destroy(source);

    character_SetBoost(&c, 2, &setPiece, 5, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(character_GetSetBoostAt(&c, 2, true), c.boosts[2]);
    EXPECT_EQ(character_GetSetBoostAt(&c, 2, false), nullptr);
    EXPECT_EQ(character_GetSetBoostAt(&c, 4, true), nullptr);  // in no set
    EXPECT_EQ(character_GetSetBoostAt(&c, 70, true), nullptr);

    // Taking hands over the very record from the slot and empties the slot without destroying the
    // boost, so the caller must destroy it. character_DestroyBoost below does both in one step and
    // ignores a slot out of range.
    Boost* taken = character_TakeBoostFromInventory(4, &c);
    EXPECT_EQ(taken, copy);
    EXPECT_EQ(c.boosts[4], nullptr);
    boost_Destroy(taken);
    EXPECT_EQ(character_TakeBoostFromInventory(70, &c), nullptr);
    character_DestroyBoost(&c, 2);
    character_DestroyBoost(&c, 99);
    EXPECT_EQ(filled(), 0);
}

TEST_F(BoostInventory, AllSlottedLevelsChangeAndEachPowerIsMarked) {
    PowerSet* set = powerset_Create(nullptr);
    eaPush(&c.powerSets, set);
    Power* a = power_Create(&acc);
    Power* b = power_Create(&acc);
    eaPush(&set->ppPowerList, a);
    // Null entries, here between two powers and below among a power's slots, must be skipped
    // without ending the walk: the second power still has to change.
    eaPush(&set->ppPowerList, nullptr);
    eaPush(&set->ppPowerList, b);
    eaPush(&a->ppSlots, boost_Create(&acc, 0, a, 30, 2, nullptr, 0, nullptr, 0));
    eaPush(&a->ppSlots, nullptr);
    eaPush(&b->ppSlots, boost_Create(&acc, 0, b, 12, 1, nullptr, 0, nullptr, 0));
    // Both flags start at 1 so that the drop to 0 can be seen; changing slotted levels makes the
    // power's slot state out of date.
    a->bSlotsCurrent = b->bSlotsCurrent = 1;
    character_AddBoost(&c, &acc, 40);  // the inventory is left alone

    // A negative level is held at 0. The combines are reset as well, from 2 to 0 on the first
    // power's boost.
    character_SetAllBoostLevels(-4, &c);
    EXPECT_EQ(a->ppSlots[0]->iLevel, 0);
    EXPECT_EQ(a->ppSlots[0]->iNumCombines, 0);
    EXPECT_EQ(b->ppSlots[0]->iLevel, 0);
    EXPECT_EQ(a->bSlotsCurrent, 0);
    EXPECT_EQ(b->bSlotsCurrent, 0);
    character_SetAllBoostLevels(25, &c);
    EXPECT_EQ(b->ppSlots[0]->iLevel, 25);
    EXPECT_EQ(c.boosts[0]->iLevel, 40);
}

}  // namespace
