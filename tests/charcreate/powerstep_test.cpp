// The power step over invented power definitions: which set rows are shown, hidden or disabled,
// which powers may be chosen (Available and BuyRequires), the reasons that refuse the next step,
// and what leaving the step gives the character (primary before secondary, first powers, costume
// keys, the weapon regions checked again).
#include "editorfixture.h"

#include "character/character.h"
#include "character/chareval.h"
#include "character/classes.h"
#include "character/powerbuy.h"
#include "character/powers.h"
#include "charcreate/powerstep.h"
#include "entity/entservices.h"
#include "support/character/charkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace editortest;

// Runs the power step over a small invented class, from building the set rows to the sets and
// powers the character ends up owning. The three texts are parsed into the global power
// dictionary, and the fixture makes a character whose primary category is Tide_Blast and whose
// secondary is Tide_Guard. Choices gather in creation() and powerStep(), and the character
// receives its final pair only when they are applied. A choice needs an order: show the side,
// build its rows, choose a set row, let the lists follow, then choose a power. Row numbers count
// shown sets, not entries in the category.
constexpr char kCategories[] = R"(
PowerCategory Tide_Blast
{
	PowerSets Tide_Blast.Surge Tide_Blast.Undertow Tide_Blast.Riptide Tide_Blast.Spray
}
PowerCategory Tide_Guard
{
	PowerSets Tide_Guard.Shoal Tide_Guard.Reef
}
PowerCategory Veraviri_Soldiers
{
	PowerSets Veraviri_Soldiers.Shellback_Soldier
}
)";

// Each set carries at most one special rule, so a failing test points at that rule. Available runs
// parallel to Powers, so Surge's 0 0 10 holds back only its third power, Surge_Storm, until level
// 10. Spray has no rule at all and serves as the plain second primary.
constexpr char kSets[] = R"(
PowerSet Tide_Blast.Surge
{
	Name Surge
	DisplayName SurgeName
	Powers Tide_Blast.Surge.Surge_Bolt Tide_Blast.Surge.Surge_Wave Tide_Blast.Surge.Surge_Storm
	Available 0 0 10
}
PowerSet Tide_Blast.Undertow
{
	Name Undertow
	Powers Tide_Blast.Undertow.Undertow_Pull
	SetBuyRequires 0
}
PowerSet Tide_Blast.Riptide
{
	Name Riptide
	Powers Tide_Blast.Riptide.Riptide_Lash
	SpecializeAt 5
}
PowerSet Tide_Blast.Spray
{
	Name Spray
	Powers Tide_Blast.Spray.Spray_Mist
}
PowerSet Tide_Guard.Shoal
{
	Name Shoal
	Powers Tide_Guard.Shoal.Shoal_Shell Tide_Guard.Shoal.Shoal_Wall
	CostumeKeys Zenkari_Shield
}
PowerSet Tide_Guard.Reef
{
	Name Reef
	Powers Tide_Guard.Reef.Reef_Ward
	ForceLevelBought 3
}
PowerSet Veraviri_Soldiers.Shellback_Soldier
{
	Name Shellback_Soldier
	Powers Veraviri_Soldiers.Shellback_Soldier.Pack_Burst
}
)";

// The first power of a secondary set is the one granted with it, so the order in the sets' Powers
// lists matters to the tests. Surge_Wave has a requirement that is constantly 0, which blocks it
// at every level.
constexpr char kPowers[] = R"(
Power Tide_Blast.Surge.Surge_Bolt
{
	Name Surge_Bolt
	Type kClick
}
Power Tide_Blast.Surge.Surge_Wave
{
	Name Surge_Wave
	Type kClick
	BuyRequires 0
}
Power Tide_Blast.Surge.Surge_Storm
{
	Name Surge_Storm
	Type kClick
}
Power Tide_Blast.Undertow.Undertow_Pull
{
	Name Undertow_Pull
	Type kClick
}
Power Tide_Blast.Riptide.Riptide_Lash
{
	Name Riptide_Lash
	Type kClick
}
Power Tide_Blast.Spray.Spray_Mist
{
	Name Spray_Mist
	Type kClick
}
Power Tide_Guard.Shoal.Shoal_Shell
{
	Name Shoal_Shell
	Type kToggle
}
Power Tide_Guard.Shoal.Shoal_Wall
{
	Name Shoal_Wall
	Type kToggle
}
Power Tide_Guard.Reef.Reef_Ward
{
	Name Reef_Ward
	Type kToggle
}
Power Veraviri_Soldiers.Shellback_Soldier.Pack_Burst
{
	Name Pack_Burst
	Type kClick
}
)";

class PowerStep : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Saved before loading, because the load fills the same global that TearDown puts back.
        savedDict_ = g_PowerDictionary;
        charkit::loadPowerTexts(kCategories, kSets, kPowers);
        // The evaluation context may already exist from an earlier test in the same process, so it
        // is set up only when absent.
        if (!chareval_GetContext()) chareval_Init();
        charkit::installLinks();
        // What the costume keys read of the character's sets (the character subsystem's install).
        EntCharacterServices chars = entSvcCharacter();
        chars.powerSetCount = [](const Entity* e) { return e && e->pchar ? eaSize(&e->pchar->powerSets) : 0; };
        // Relies on the caller staying below powerSetCount, which is where a missing entity or
        // character is caught; an empty slot gives null.
        chars.powerSetAt = [](const Entity* e, int i) -> const BasePowerSet* {
            return e->pchar->powerSets[i] ? e->pchar->powerSets[i]->pDefinition : nullptr;
        };
        chars.powerSetCostumeKeys = [](const BasePowerSet* set) -> const char* const* { return set->ppchCostumeKeys; };
        // The services were copied, three callbacks replaced and the whole table put back, so the
        // other callbacks stay as they were.
        entSvcSetCharacter(chars);
        cls_.pchName = "Class_Tidecaller";
        cls_.pcat[kClassCategory_Primary] = category("Tide_Blast");
        cls_.pcat[kClassCategory_Secondary] = category("Tide_Guard");
        // The character is tied to cls_ by address, so the class has its name and both categories
        // filled in first.
        character_Create(me->pchar, me, nullptr, &cls_);
        powerStepResetForTests();
        powerStepInstall();
        menu(MENU_POWER);
    }
    // Undoes the setup from the outside in. The character goes before the power definitions its
    // sets point to, and the saved dictionary returns only after the test's own definitions are
    // freed.
    void TearDown() override {
        powerStepResetForTests();
        character_Destroy(me->pchar);
        entSvcResetAll();
        charkit::freePowers();
        g_PowerDictionary = savedDict_;
        EditorFixture::TearDown();
    }
    static const PowerCategory* category(const char* name) { return charkit::category(name); }
    static const BasePowerSet* set(const char* full) { return charkit::set(full); }
    static const BasePower* power(const char* full) { return charkit::power(full); }
    // Lists the owned sets in the character's order, which lets tests check primary before
    // secondary. The rfind at position 0 is a prefix test: sets from categories not starting with
    // Tide are left out, as are empty slots.
    std::vector<std::string> ownedSets() const {
        std::vector<std::string> names;
        for (int i = 0; i < eaSize(&me->pchar->powerSets); ++i)
            if (me->pchar->powerSets[i] && me->pchar->powerSets[i]->pDefinition &&
                me->pchar->powerSets[i]->pDefinition->pcatParent &&
                std::string(me->pchar->powerSets[i]->pDefinition->pcatParent->pchName).rfind("Tide", 0) == 0)
                names.push_back(me->pchar->powerSets[i]->pDefinition->pchName);
        return names;
    }
    // The power customisation step's check, as the step table holds it.
    static int customisationCanEnter(int showReasons) {
        int count = 0;
        CreationStep* rows = creationSteps(kNavNew, &count);
        for (int i = 0; i < count; ++i)
            if (rows[i].menu == MENU_POWER_CUST) return rows[i].canEnter(showReasons);
        // Neither 0 nor 1, so a step table without the customisation row fails every expectation
        // instead of looking like a refusal.
        return -1;
    }
    // Chooses the rows as the screen would: side, set row, then the first power.
    void choose(int side, int setRow, int powerRow = -1) {
        powerSideShow(side);
        powerSetRowsBuild();
        // With the change flag still set, following the selection would count as a rebuild and
        // keep the old first power. Clearing it makes the next row count as a real choice.
        powerStep().listsChanged = false;
        powerSetRowChoose(setRow);
        powerSetRowsFollowSelection();
        // Comes last because a power row is an index into the set just chosen; the default of -1
        // chooses the set alone.
        if (powerRow >= 0) powerRowChoose(powerRow);
    }

    // Held by the fixture because the character and the step's builtForClass refer to it by
    // address for the whole test.
    CharacterClass cls_{};
    PowerDictionary savedDict_{};
};

TEST_F(PowerStep, SetRowsAreShownHiddenOrDisabled) {
    powerSetRowsBuild();
    struct Row {
        const char* set;
        bool enabled;
    } expected[] = {{"Surge", true}, {"Undertow", false}, {"Spray", true}};  // Riptide specialises: hidden
    const std::vector<PowerSetRow>& rows = powerStep().setRows;
    // Stops the test on a wrong count, since the loop indexes expected by the row number. Hiding
    // Riptide also makes Spray row 2, though it is fourth in the category.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::string(rows[i].set->pchName), expected[i].set);
        // A null definition in the row's entry is what marks it disabled; the row's set pointer
        // stays filled for display.
        EXPECT_EQ(rows[i].entry.definition != nullptr, expected[i].enabled) << expected[i].set;
    }
    // A disabled row leaves the side's set unchosen, and its powers cannot be chosen.
    choose(0, 1, 0);
    EXPECT_EQ(creation().primarySet, nullptr);
    EXPECT_EQ(creation().firstPower, nullptr);
    // The refused set's single power is still listed, but it cannot be taken.
    EXPECT_EQ(powerStep().powerRows.size(), 1u);
    EXPECT_FALSE(powerRowEnabled(0));
}

TEST_F(PowerStep, PowersFollowAvailableAndBuyRequires) {
    choose(0, 0);
    EXPECT_EQ(creation().primarySet, set("Tide_Blast.Surge"));
    struct Case {
        int level;
        bool bolt, wave, storm;
    } cases[] = {{0, true, false, false}, {10, true, false, true}};
    for (const Case& c : cases) {
        // The level is written straight to the character and no rows are rebuilt, so
        // powerRowEnabled has to judge at the moment of the call. At 10 the storm opens while the
        // wave stays shut.
        me->pchar->level = c.level;
        EXPECT_EQ(powerRowEnabled(0), c.bolt) << c.level;
        EXPECT_EQ(powerRowEnabled(1), c.wave) << c.level;  // BuyRequires that fail
        EXPECT_EQ(powerRowEnabled(2), c.storm) << c.level;  // Available 10
    }
    me->pchar->level = 0;
    // Surge_Wave is refused, so the choice stays null rather than falling back to another power.
    powerRowChoose(1);
    EXPECT_EQ(creation().firstPower, nullptr);
    powerRowChoose(0);
    EXPECT_EQ(creation().firstPower, power("Tide_Blast.Surge.Surge_Bolt"));
    // The secondary side chooses no power: its first comes with the set.
    choose(1, 0);
    powerRowChoose(1);
    EXPECT_EQ(creation().firstPower, power("Tide_Blast.Surge.Surge_Bolt"));
}

TEST_F(PowerStep, SwitchingSidesKeepsTheFirstPowerAndAnotherPrimaryClearsIt) {
    choose(0, 0, 0);
    // The screen's side switch: the lists rebuild with the change flag, which keeps the choice.
    powerSideShow(1);
    powerSetRowsBuild();
    powerSetRowsFollowSelection();
    powerStep().listsChanged = false;
    EXPECT_EQ(ownedSets(), std::vector<std::string>{"Surge"});  // the other side's set, for availability
    powerSideShow(0);
    powerSetRowsBuild();
    // The rebuilt primary list finds its row again from the remembered primary set.
    EXPECT_EQ(powerStep().selectedRow, 0);
    powerSetRowsFollowSelection();
    powerStep().listsChanged = false;
    EXPECT_EQ(creation().firstPower, power("Tide_Blast.Surge.Surge_Bolt"));
    // Row 2 is Spray. The flag is clear by now, so this is a new choice and Surge_Bolt, a power of
    // the old set, is dropped.
    powerSetRowChoose(2);
    powerSetRowsFollowSelection();
    EXPECT_EQ(creation().primarySet, set("Tide_Blast.Spray"));
    EXPECT_EQ(creation().firstPower, nullptr);
}

TEST_F(PowerStep, TheNextStepListsReasonsThreeToFive) {
    struct Case {
        bool primary, secondary, first;
        std::vector<int> orders;
    } cases[] = {
        {false, false, false, {3, 4, 5}},
        {true, false, true, {4}},
        {true, true, false, {5}},
        {true, true, true, {}},
    };
    for (const Case& c : cases) {
        // The cases share one character, so choices left from the previous case would hide a
        // reason.
        powerStepReset();
        if (c.primary) choose(0, 0, c.first ? 0 : -1);
        if (c.secondary) choose(1, 1);
        redirectClear();
        // Reason 3 stands for a missing primary set, 4 for a missing secondary and 5 for a missing
        // first power. With both sets but no power, only 5 is listed and entry is refused.
        EXPECT_EQ(customisationCanEnter(1), c.orders.empty() ? 1 : 0);
        EXPECT_EQ(creationtest::redirectOrders(), c.orders);
    }
    // A secondary row that may not be taken leaves the secondary unchosen.
    choose(1, 0);
    // Both secondary sets in the test data can be taken, so Reef's row is disabled by hand. The
    // last case left the primary and the first power chosen, which makes the secondary the only
    // thing in the way.
    powerStep().setRows[1].entry.definition = nullptr;
    powerSetRowChoose(1);
    powerSetRowsFollowSelection();
    EXPECT_FALSE(powerStep().secondaryAvailable);
    EXPECT_EQ(customisationCanEnter(0), 0);
}

TEST_F(PowerStep, LeavingGivesPrimaryThenSecondaryWithTheirFirstPowers) {
    choose(0, 0, 0);
    choose(1, 0);
    applyPowerChoices();
    EXPECT_EQ(ownedSets(), (std::vector<std::string>{"Surge", "Shoal"}));
    EXPECT_TRUE(character_OwnsPower(me->pchar, power("Tide_Blast.Surge.Surge_Bolt")));
    EXPECT_TRUE(character_OwnsPower(me->pchar, power("Tide_Guard.Shoal.Shoal_Shell")));
    // Only the first power of the secondary comes with the set; Shoal's second one must still be
    // bought.
    EXPECT_FALSE(character_OwnsPower(me->pchar, power("Tide_Guard.Shoal.Shoal_Wall")));
    // The secondary's costume key opens the bucklers, which the weapon check then keeps.
    EXPECT_TRUE(costume_HasUnlockedKey("Zenkari_Shield", 0));
    EXPECT_EQ(region(kShields)->currentBoneSet, 0);
    // Another primary: its set comes back before the secondary, which is added again after it.
    choose(0, 2, 0);
    choose(1, 1);
    applyPowerChoices();
    // Both old sets are gone, and the order is again primary, then secondary.
    EXPECT_EQ(ownedSets(), (std::vector<std::string>{"Spray", "Reef"}));
    EXPECT_FALSE(character_OwnsPower(me->pchar, power("Tide_Blast.Surge.Surge_Bolt")));
    EXPECT_TRUE(character_OwnsPower(me->pchar, power("Tide_Blast.Spray.Spray_Mist")));
    EXPECT_FALSE(costume_HasUnlockedKey("Zenkari_Shield", 0));  // Shoal's key went with it
    EXPECT_EQ(region(kShields)->currentBoneSet, 1);               // and the shields step off
    const PowerSet* reef = character_FindPowerSet(me->pchar, set("Tide_Guard.Reef"));
    ASSERT_NE(reef, nullptr);
    // The level recorded for the set is Reef's forced 3, although the character is still at its
    // starting level.
    EXPECT_EQ(reef->iLevelTaken, 3);  // ForceLevelBought
    // Only the secondary changed: the primary keeps its place.
    choose(1, 0);
    applyPowerChoices();
    EXPECT_EQ(ownedSets(), (std::vector<std::string>{"Spray", "Shoal"}));
}

TEST_F(PowerStep, AClassChangeResetsTheChoicesAndTheSets) {
    choose(0, 0, 0);
    choose(1, 0);
    applyPowerChoices();
    // Makes sure there are two sets to take away, otherwise the empty list below would prove
    // nothing.
    ASSERT_EQ(ownedSets().size(), 2u);
    creationResetPowers();  // what the archetype step runs on a class change
    EXPECT_EQ(creation().primarySet, nullptr);
    EXPECT_EQ(creation().secondarySet, nullptr);
    EXPECT_EQ(creation().firstPower, nullptr);
    EXPECT_TRUE(ownedSets().empty());
    EXPECT_EQ(powerStep().side, 0);
    EXPECT_TRUE(powerStep().setRows.empty());
    // No class is recorded as built, so the lists no longer claim to belong to the class they were
    // made for.
    EXPECT_EQ(powerStep().builtForClass, nullptr);
}

TEST_F(PowerStep, TheScreenOpensScrolledToALateChoice) {
    // Twelve primary sets: the chosen tenth row opens the list at its end.
    std::vector<BasePowerSet> extra(9);
    PowerCategory wide = *category("Tide_Blast");
    // The struct copy shares its set array with the real category. Starting from null gives the
    // copy an array of its own, so the pushes leave the loaded definitions alone.
    wide.ppPowerSets = nullptr;
    for (int i = 0; i < 4; ++i) eaPush(&wide.ppPowerSets, category("Tide_Blast")->ppPowerSets[i]);
    for (BasePowerSet& s : extra) {
        s = *set("Tide_Blast.Spray");
        // Stores the address of a vector element, which stays valid because the vector got its
        // full size up front and never grows.
        eaPush(&wide.ppPowerSets, &s);
    }
    cls_.pcat[kClassCategory_Primary] = &wide;
    creation().primarySet = &extra[6];
    powerSetRowsBuild();
    // The category now holds 13 sets, four real and nine copies. Riptide is hidden, which leaves
    // 12 rows.
    ASSERT_EQ(powerStep().setRows.size(), 12u);
    // Three real rows come before the copies, so extra[6] lands on row 3 + 6 = 9.
    EXPECT_EQ(powerStep().selectedRow, 9);
    // Scrolling is negative and counted in whole rows: the list starts three rows down.
    EXPECT_FLOAT_EQ(powerStep().setScroll, -3 * kPowerRowStep);
    // Frees only the array of pointers; the copied sets belong to the vector.
    eaDestroy(&wide.ppPowerSets);
}

TEST_F(PowerStep, AFrameOfTheScreenBuildsItsListsAndEditNpcFillsTheChoices) {
    powerMenu();
    EXPECT_EQ(powerStep().builtForClass, &cls_);
    EXPECT_EQ(powerStep().setRows.size(), 3u);
    // An ordinary frame builds the lists but chooses nothing for the player.
    EXPECT_EQ(creation().primarySet, nullptr);
    g_editNpc = 1;
    powerMenu();
    // With the NPC editor flag on, one frame takes row 0 on both sides plus the first power,
    // applies them to the character and asks for the body menu.
    EXPECT_EQ(creation().primarySet, set("Tide_Blast.Surge"));
    EXPECT_EQ(creation().firstPower, power("Tide_Blast.Surge.Surge_Bolt"));
    EXPECT_EQ(creation().secondarySet, set("Tide_Guard.Shoal"));
    EXPECT_EQ(menuRequested(), MENU_BODY);
    EXPECT_EQ(ownedSets(), (std::vector<std::string>{"Surge", "Shoal"}));
}

TEST_F(PowerStep, TheShellbackSoldierKeepsTheBackSlot) {
    // Added straight to the character, bypassing the step's choices, because the pack rule looks
    // at owned sets.
    character_AddPowerSet(set("Veraviri_Soldiers.Shellback_Soldier"), me->pchar);
    const int back = bodyPartIndexFromName("Back");
    costume_SetPartGeometry("GEO_Pack", costume, back);
    EXPECT_TRUE(costumeKeepsShellbackPack(me, back));
    // Owning the soldier set protects the back slot alone; the cape gets no exception.
    EXPECT_FALSE(costumeKeepsShellbackPack(me, bodyPartIndexFromName("Cape")));
    costumeMenuValidateAll(false, true);
    costumeMenuRefreshParts(false);
    // The pack geometry has to come through both the validation and the refresh, while the cape
    // ends up as None.
    EXPECT_EQ(text(part("Back")->geometry), text("GEO_Pack"));
    EXPECT_EQ(text(part("Cape")->geometry), text("None"));
}

}  // namespace
